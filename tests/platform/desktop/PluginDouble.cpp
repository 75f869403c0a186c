// A plug-in process for the link tests: a queue endpoint, optionally a wx frame.
// plugin_double [HOST] [switches...]; unknown arguments are ignored (the launch tests read the
// argument vector from /proc). Switches:
//   --report H        send a report (command 0x0FF1, text) to endpoint H when done
//   --hello           send 0x0FF0 with its own endpoint handle to HOST at start
//   --roundtrip       send 0x3003 with request id 7 to HOST and report how it went
//   --pushes N        send N pushes of 672 bytes to HOST from one thread, then report
//   --register POS    send 0x1004 with its record (window: its frame) to HOST
//   --sleep-first MS  the handler sleeps MS on the first message it receives
//   --die-on-first    the process dies (SIGKILL) at its first message
//   --ignore-term     SIGTERM is ignored
//   --as-user UID     run as that user (when started as root)
//   --frame           show a wx frame and give its X id
//   --third H         send 0x0FF2 to HOST naming endpoint H in wParam
//   --window ID       register ID as its window instead of its own frame
// Started by the terminal it has no switches: PLUGIN_DOUBLE_REGISTER=POS and
// PLUGIN_DOUBLE_REPORT=H in its environment stand for --register and --forward.
//   --forward H       forward every message received (command word and body) to endpoint H
// Its handler answers the count of messages received so far, or for 0x0FF3 a digest of the body.
#include "platform/desktop/PeerWindows.h"
#include "platform/embed/ForeignWindow.h"
#include "shared/PluginProtocol.h"

#include <signal.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int32_t host = 0;
    int32_t report = 0;
    int32_t third = 0;
    bool hello = false;
    bool roundtrip = false;
    int pushes = 0;
    int registerPos = -1;
    int sleepFirst = 0;
    bool dieOnFirst = false;
    bool ignoreTerm = false;
    int asUser = -1;
    bool frame = false;
    unsigned long window = 0;
    int32_t forward = 0;
};

Options g_opt;
std::mutex g_lock;
std::condition_variable g_cond;
std::vector<qm::PeerMessage> g_received;
std::atomic<int> g_count{0};
std::atomic<bool> g_quit{false};

const char* SendName(qm::PeerSend s) {
    switch (s) {
    case qm::PeerSend::Delivered: return "delivered";
    case qm::PeerSend::TimedOut: return "timedout";
    case qm::PeerSend::Gone: return "gone";
    case qm::PeerSend::Refused: return "refused";
    }
    return "?";
}

} // namespace

// FNV-1a of the body and its size, as the link tests compute it.
int64_t BodyDigest(const std::string& data) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : data) h = (h ^ c) * 1099511628211ull;
    return static_cast<int64_t>((h ^ data.size()) & 0x7FFFFFFFFFFFFFFFull);
}

namespace {

int64_t OnMessage(const qm::PeerMessage& m) {
    if (plugin::CommandOf(m.dwData) == 0x0FF3) return BodyDigest(m.data);
    if (g_opt.forward > 0 && m.message == qm::PEER_WM_COPYDATA)
        qm::SendPeer(g_opt.forward, qm::PEER_WM_COPYDATA, m.wParam, m.dwData, m.data.data(),
                     static_cast<uint32_t>(m.data.size()));
    const int n = ++g_count;
    if (n == 1 && g_opt.dieOnFirst) ::kill(::getpid(), SIGKILL);
    if (n == 1 && g_opt.sleepFirst > 0) std::this_thread::sleep_for(std::chrono::milliseconds(g_opt.sleepFirst));
    if (m.message == qm::PEER_WM_COPYDATA && plugin::CommandOf(m.dwData) == PLUSIN_CMD_QUIT) g_quit = true;
    std::lock_guard<std::mutex> g(g_lock);
    g_received.push_back(m);
    g_cond.notify_all();
    return n;
}

void Report(const std::string& text) {
    if (g_opt.report > 0)
        qm::SendPeer(g_opt.report, qm::PEER_WM_COPYDATA, 0, 0x0FF1, text.data(), static_cast<uint32_t>(text.size()));
}

std::string RoundTrip(int32_t own) {
    const char id[] = "cu2601";
    const std::string body = plugin::MakeBody(7, id, sizeof(id));
    const qm::PeerSend result = qm::SendPeer(g_opt.host, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(own),
                                             PLUSIN_CMD_QRY_INSTRUMENT_INFO, body.data(),
                                             static_cast<uint32_t>(body.size()));
    // The answer must be here before the send returned.
    std::string answer = "none";
    std::lock_guard<std::mutex> g(g_lock);
    for (const qm::PeerMessage& m : g_received) {
        if (plugin::CommandOf(m.dwData) != PLUSIN_CMD_RSP_INSTRUMENT_INFO) continue;
        int32_t rid = 0;
        const char* payload = nullptr;
        size_t size = 0;
        bool exact = plugin::SplitBody(m.data.data(), m.data.size(), &rid, &payload, &size) && size == 456;
        for (size_t i = 0; exact && i < size; ++i) exact = payload[i] == static_cast<char>(i * 7 + 3);
        answer = "id=" + std::to_string(rid) + " status=" + std::to_string(plugin::StatusOf(m.dwData)) +
                 " exact=" + (exact ? "1" : "0") + " from=" + std::to_string(m.senderPid);
    }
    return std::string("send=") + SendName(result) + " " + answer;
}

std::string Pushes(int32_t own) {
    std::string body(4 + 672, '\0');
    int delivered = 0;
    for (int i = 0; i < g_opt.pushes; ++i) {
        std::memcpy(&body[0], &i, 4);
        for (size_t k = 4; k < body.size(); ++k) body[k] = static_cast<char>((i + k) & 0xFF);
        if (qm::SendPeer(g_opt.host, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(own), PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA,
                         body.data(), static_cast<uint32_t>(body.size())) == qm::PeerSend::Delivered)
            ++delivered;
    }
    return "pushes delivered=" + std::to_string(delivered);
}

void Register(int32_t own, unsigned long window) {
    PluginRegisterInfo info;
    std::memset(&info, 0, sizeof(info));
    std::snprintf(info.AppID, sizeof(info.AppID), "%s", "Double");
    std::snprintf(info.Identity2, sizeof(info.Identity2), "%s", "123");
    const ssize_t n = ::readlink("/proc/self/exe", info.ExePath, sizeof(info.ExePath) - 1);
    if (n < 0) info.ExePath[0] = 0;
    info.PluginWindow = static_cast<int32_t>(g_opt.window ? g_opt.window : window);
    info.DisplayPos = g_opt.registerPos;
    info.Version = plugin::kLibraryVersion;
    const std::string body = plugin::MakeBody(0, &info, sizeof(info));
    qm::SendPeer(g_opt.host, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(own), PLUSIN_CMD_REGISTER, body.data(),
                 static_cast<uint32_t>(body.size()));
}

// What the double does once its endpoint (and frame) exist; runs on a thread of its own.
void Act(int32_t own, unsigned long window) {
    if (g_opt.hello && g_opt.host > 0) {
        const std::string body = plugin::MakeBody(0, &window, sizeof(int32_t));
        qm::SendPeer(g_opt.host, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(own), 0x0FF0, body.data(),
                     static_cast<uint32_t>(body.size()));
    }
    if (g_opt.third > 0 && g_opt.host > 0)
        qm::SendPeer(g_opt.host, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(g_opt.third), 0x0FF2, "x", 1);
    if (g_opt.registerPos >= 0 && g_opt.host > 0) Register(own, window);
    if (g_opt.roundtrip) Report(RoundTrip(own));
    if (g_opt.pushes > 0) Report(Pushes(own));
}

class DoubleApp : public wxApp {
public:
    bool OnInit() override {
        m_endpoint.reset(new qm::PeerWindow(OnMessage, qm::PeerQueue{}));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "plug-in double", wxPoint(40, 40), wxSize(240, 160));
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(wxColour(40, 140, 60));
        new wxStaticText(panel, wxID_ANY, "plug-in double", wxPoint(10, 10));
        frame->Show();
        // The X id once the frame is mapped.
        CallAfter([this, frame] {
            const unsigned long xid = qm_embed::NativeWindowId(frame);
            std::printf("endpoint %d window %lu\n", m_endpoint->Handle(), xid);
            std::fflush(stdout);
            std::thread(Act, m_endpoint->Handle(), xid).detach();
        });
        m_timer.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            if (g_quit) wxTheApp->ExitMainLoop();
        });
        m_timer.Start(50);
        return true;
    }

private:
    std::unique_ptr<qm::PeerWindow> m_endpoint;
    wxTimer m_timer;
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> long { return i + 1 < argc ? std::strtol(argv[++i], nullptr, 10) : 0; };
        if (a == "--report") g_opt.report = static_cast<int32_t>(next());
        else if (a == "--third") g_opt.third = static_cast<int32_t>(next());
        else if (a == "--hello") g_opt.hello = true;
        else if (a == "--roundtrip") g_opt.roundtrip = true;
        else if (a == "--pushes") g_opt.pushes = static_cast<int>(next());
        else if (a == "--register") g_opt.registerPos = static_cast<int>(next());
        else if (a == "--sleep-first") g_opt.sleepFirst = static_cast<int>(next());
        else if (a == "--die-on-first") g_opt.dieOnFirst = true;
        else if (a == "--ignore-term") g_opt.ignoreTerm = true;
        else if (a == "--as-user") g_opt.asUser = static_cast<int>(next());
        else if (a == "--frame") g_opt.frame = true;
        else if (a == "--forward") g_opt.forward = static_cast<int32_t>(next());
        else if (a == "--window") g_opt.window = static_cast<unsigned long>(next());
        else if (i == 1) g_opt.host = static_cast<int32_t>(std::strtol(argv[i], nullptr, 10));
    }
    if (const char* pos = std::getenv("PLUGIN_DOUBLE_REGISTER")) g_opt.registerPos = std::atoi(pos);
    if (const char* to = std::getenv("PLUGIN_DOUBLE_REPORT")) g_opt.forward = std::atoi(to);
    if (g_opt.ignoreTerm) ::signal(SIGTERM, SIG_IGN);
    if (g_opt.asUser >= 0 && ::getuid() == 0) {
        if (::setgid(static_cast<gid_t>(g_opt.asUser)) != 0 || ::setuid(static_cast<uid_t>(g_opt.asUser)) != 0) return 3;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    if (g_opt.frame) {
        wxApp::SetInstance(new DoubleApp);
        return wxEntry(argc, argv);
    }
    qm::PeerWindow endpoint(OnMessage, qm::PeerQueue{});
    if (endpoint.Handle() == 0) return 2;
    std::printf("endpoint %d window 0\n", endpoint.Handle());
    std::fflush(stdout);
    std::thread(Act, endpoint.Handle(), 0ul).detach();
    while (!g_quit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}
