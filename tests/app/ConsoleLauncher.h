// The console launcher's end of the channel as the road tests play it: its window keeps the
// terminal's announcement and every reply; commands go to the terminal's main window.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/desktop/PeerWindows.h"

constexpr uint64_t kConsole = 0x4946;

#pragma pack(push, 1)
struct Command {
    int32_t Sequence;
    int32_t Kind;
    int32_t Volume;
    int32_t Reserved;
    char OpenClose, Direction, PriceMode, CancelScope;
    char InstrumentID[32];
};
#pragma pack(pop)
static_assert(sizeof(Command) == 52, "the launcher's record");

class Launcher {
public:
    Launcher();
    int32_t Handle() const { return m_window.Handle(); }

    // The terminal's main window from its announcement, 0 at the deadline.
    int32_t WaitAnnouncement(std::chrono::milliseconds deadline);
    // The statuses replied to the sequence, once count have come or at the deadline.
    std::vector<int32_t> WaitReplies(int32_t sequence, size_t count, std::chrono::milliseconds deadline);
    int32_t AnnouncedPid();

private:
    int64_t Receive(const qm::PeerMessage& m);

    std::mutex m_lock;
    std::condition_variable m_cond;
    int32_t m_terminalWindow = 0, m_terminalPid = 0;
    std::map<int32_t, std::vector<int32_t>> m_replies;
    qm::PeerWindow m_window;
};

// A buy-open of the instrument at the upper limit.
Command Order(int32_t sequence, const char* instrument, int32_t volume);
bool Send(int32_t window, uint32_t dwData, const void* data, uint32_t size);
