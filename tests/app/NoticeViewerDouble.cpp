// A stand-in of the notice viewer for the road tests: started by the terminal with the main
// window's handle, it asks for the notice text once with a malformed request and once as the
// channel wants it, writes what it was given beside itself and says that its window is gone.
// "heraldane.log" gets one line per start and per message received; "heraldane.txt" the text.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/desktop/PeerWindows.h"

namespace {
constexpr uint64_t kNoticeChannel = 0x4945;

void Append(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text;
}
} // namespace

int main(int argc, char** argv) {
    Append("heraldane.log", "start " + std::to_string(argc - 1) + " " + (argc > 1 ? argv[1] : "") + "\n");
    if (argc != 2) return 2;
    const int32_t mainWindow = static_cast<int32_t>(std::atol(argv[1]));
    std::mutex lock;
    std::condition_variable cond;
    bool got = false;
    qm::PeerWindow own(
        [&](const qm::PeerMessage& m) -> int64_t {
            std::lock_guard<std::mutex> g(lock);
            const bool text = m.message == qm::PEER_WM_COPYDATA && m.wParam == kNoticeChannel && m.dwData == 2;
            // The text is on disk before the line that tells the test it came.
            if (text) Append("heraldane.txt", m.data);
            Append("heraldane.log", "message " + std::to_string(m.message) + " " + std::to_string(m.dwData) + " " +
                                        std::to_string(m.data.size()) + "\n");
            if (text) {
                got = true;
                cond.notify_all();
            }
            return 0;
        },
        [](std::function<void()> job) { job(); });
    const int32_t handle = own.Handle();
    const int32_t wrong[2] = {handle, 0};
    qm::SendPeerMessage(mainWindow, qm::PEER_WM_COPYDATA, kNoticeChannel, 1, wrong, sizeof(wrong), 5000);
    qm::SendPeerMessage(mainWindow, qm::PEER_WM_COPYDATA, kNoticeChannel, 1, &handle, sizeof(handle), 5000);
    {
        std::unique_lock<std::mutex> g(lock);
        cond.wait_for(g, std::chrono::seconds(20), [&] { return got; });
    }
    const char gone = 0;
    qm::SendPeerMessage(mainWindow, qm::PEER_WM_COPYDATA, kNoticeChannel, 3, &gone, 1, 5000);
    return got ? 0 : 1;
}
