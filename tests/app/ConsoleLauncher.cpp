/*
 * Plays the launcher's side of the console channel. The window's callback sorts eight-byte
 * messages under one lock into the announcement or the replies filed by sequence, then wakes the
 * waiting calls, which return when their condition holds or the deadline passes. Order and Send
 * build and deliver commands.
 */
#include "tests/app/ConsoleLauncher.h"

#include <cstring>

// m_window is declared last, so the lock, condition and map exist before Receive can run and
// outlive the window. Jobs run at once on the thread that hands them over.
Launcher::Launcher()
    : m_window([this](const qm::PeerMessage& m) { return Receive(m); }, [](std::function<void()> job) { job(); }) {}

int32_t Launcher::WaitAnnouncement(std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> g(m_lock);
    m_cond.wait_for(g, deadline, [&] { return m_terminalWindow != 0; });
    return m_terminalWindow;
}

std::vector<int32_t> Launcher::WaitReplies(int32_t sequence, size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> g(m_lock);
    // At the deadline the caller gets whatever has come, possibly nothing; operator[] creates an
    // empty list for an unknown sequence.
    m_cond.wait_for(g, deadline, [&] { return m_replies[sequence].size() >= count; });
    return m_replies[sequence];
}

int32_t Launcher::AnnouncedPid() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_terminalPid;
}

int64_t Launcher::Receive(const qm::PeerMessage& m) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m.message != qm::PEER_WM_COPYDATA || m.wParam != kConsole || m.data.size() != 8) return 0;
    int32_t a, b;
    std::memcpy(&a, m.data.data(), 4);
    std::memcpy(&b, m.data.data() + 4, 4);
    if (m.dwData == 0) {
        m_terminalPid = a;
        m_terminalWindow = b;
    } else if (m.dwData == 1) {
        m_replies[a].push_back(b);
    }
    m_cond.notify_all();
    return 0;
}

Command Order(int32_t sequence, const char* instrument, int32_t volume) {
    Command c{};
    c.Sequence = sequence;
    c.Kind = 1;
    c.Volume = volume;
    c.OpenClose = '0';
    c.Direction = '0';
    c.PriceMode = '0';
    std::strcpy(c.InstrumentID, instrument);
    return c;
}

bool Send(int32_t window, uint32_t dwData, const void* data, uint32_t size) {
    return qm::SendPeerMessage(window, qm::PEER_WM_COPYDATA, kConsole, dwData, data, size, 10000);
}
