// The terminal's main window for the link tests: a wx program with a window endpoint (10 s for
// its GUI thread) and a panel that takes plug-in windows. It prints "host <handle>" and then one
// line per event on stdout, and reads commands on stdin: "resize W H", "shot PATH", "quit".
// --no-x11: the embedding module answers "not X11".
#include "platform/desktop/PeerWindows.h"
#include "platform/embed/ForeignWindow.h"
#include "shared/PluginProtocol.h"

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

// Prints one line and flushes it at once, since stdout into a pipe is block-buffered and a test
// waiting for the line would otherwise not see it.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Commands from stdin and jobs from the endpoint both go through CallAfter, so the frame, the
// panel and m_embedded are touched on the GUI thread. Other threads do just the blocking work:
// reading stdin and sending answers to plug-ins.
class HostApp : public wxApp {
public:
    bool OnInit() override {
        for (int i = 1; i < argc; ++i)
            if (wxString(argv[i]) == "--no-x11") qm_embed::SetUnavailableForTest(true);
        // The PNG handler must be registered before "shot" can save a picture.
        wxInitAllImageHandlers();
        m_frame = new wxFrame(nullptr, wxID_ANY, "host double", wxPoint(300, 60), wxSize(520, 420));
        m_panel = new wxPanel(m_frame, wxID_ANY, wxPoint(10, 10), wxSize(300, 200));
        m_panel->SetBackgroundColour(wxColour(200, 200, 220));
        m_frame->SetBackgroundColour(wxColour(90, 90, 90));
        // Keeps an embedded plug-in window as large as the panel; until one is embedded there is
        // nothing to fit. Skip lets wx carry on with its own size handling.
        m_panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            if (m_embedded) qm_embed::FitForeignWindow(m_embedded, e.GetSize().x, e.GetSize().y);
            e.Skip();
        });
        m_frame->Show();
        m_endpoint.reset(new qm::PeerWindow([this](const qm::PeerMessage& m) { return OnMessage(m); },
                                            [](std::function<void()> job) {
                                                if (wxTheApp) wxTheApp->CallAfter(job);
                                            },
                                            qm::kPeerSendLimitMs));
        // Printed once the endpoint exists, so whoever reads the handle can send to it straight
        // away.
        Say("host " + std::to_string(m_endpoint->Handle()));
        // getline blocks, so it needs a thread of its own, detached because it may still be
        // waiting for input when the program ends. The line is captured by copy, as the next read
        // overwrites it. After "quit" the loop stops and leaves the closing application alone.
        std::thread([] {
            std::string line;
            while (std::getline(std::cin, line)) {
                if (!wxTheApp) break;
                wxTheApp->CallAfter([line] { static_cast<HostApp*>(wxTheApp)->Command(line); });
                if (line == "quit") break;
            }
        }).detach();
        return true;
    }

    void Command(const std::string& line) {
        int w = 0, h = 0;
        char path[512] = {0};
        if (std::sscanf(line.c_str(), "resize %d %d", &w, &h) == 2) {
            m_panel->SetSize(w, h);
            // Lets pending size events run first, so the size reported, and any embedded window,
            // reflect the resize.
            wxYield();
            const wxSize s = m_panel->GetSize();
            Say("resized " + std::to_string(s.x) + " " + std::to_string(s.y));
        } else if (std::sscanf(line.c_str(), "shot %511s", path) == 1) {
            // The picture is copied from the screen, not from the window, so the frame has to be
            // on top and painted before the blit.
            m_frame->Raise();
            wxYield();
            const wxRect r = m_frame->GetScreenRect();
            wxBitmap bmp(r.width, r.height);
            wxMemoryDC mem(bmp);
            wxScreenDC screen;
            mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
            // The bitmap must be released from the memory DC before it is saved.
            mem.SelectObject(wxNullBitmap);
            Say(std::string("shot ") + (bmp.SaveFile(path, wxBITMAP_TYPE_PNG) ? "saved" : "failed"));
        } else if (line == "quit") {
            // The endpoint goes first, because its handler uses the frame and the panel.
            // Destroying the frame, the last top-level window, then ends the wx main loop.
            m_endpoint.reset();
            m_frame->Destroy();
        }
    }

    // Handles one message; the return value is the reply to the sender. The body starts with an id
    // followed by the payload, and wParam names the endpoint to which answers are sent.
    int64_t OnMessage(const qm::PeerMessage& m) {
        const uint16_t command = plugin::CommandOf(m.dwData);
        int32_t id = 0;
        const char* payload = nullptr;
        size_t size = 0;
        if (!plugin::SplitBody(m.data.data(), m.data.size(), &id, &payload, &size)) {
            Say("short body");
            return 0;
        }
        const int32_t from = static_cast<int32_t>(m.wParam);
        if (command == PLUSIN_CMD_QRY_INSTRUMENT_INFO) {
            // Answered from another thread while this GUI thread waits: the plug-in takes the
            // answer during its own send.
            std::string answer(456, '\0');
            // A pattern the receiver can recompute: byte 0 is 3, byte 1 is 10, and byte 37 is 262,
            // which wraps to 6. A shifted or cut answer therefore shows.
            for (size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<char>(i * 7 + 3);
            const std::string body = plugin::MakeBody(id, answer.data(), answer.size());
            qm::PeerSend sent = qm::PeerSend::Gone;
            std::thread t([&] {
                sent = qm::SendPeer(from, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(m_endpoint->Handle()),
                                    PLUSIN_CMD_RSP_INSTRUMENT_INFO, body.data(), static_cast<uint32_t>(body.size()));
            });
            // The thread uses locals by reference, so it has to end before they go out of scope.
            // The join is also what keeps the GUI thread waiting during the send.
            t.join();
            Say(std::string("answered ") + (sent == qm::PeerSend::Delivered ? "delivered" : "not delivered"));
            return 1;
        }
        if (command == PLUSIN_CMD_REGISTER) return Register(m, from, payload, size);
        if (command == 0x0FF0) {
            Say("hello pid " + std::to_string(m.senderPid) + " endpoint " + std::to_string(from));
            return 1;
        }
        if (command == 0x0FF2) {
            // Prints the process that sent the message beside the owner of the endpoint it names,
            // so a test can tell when the two differ.
            Say("third sender " + std::to_string(m.senderPid) + " named " + std::to_string(from) + " owner " +
                std::to_string(qm::PeerWindowPid(from)));
            return 1;
        }
        if (command == 4) {
            // A 4-byte request answered at once (the benchmark's round trip).
            return id;
        }
        Say("command " + std::to_string(command));
        return 0;
    }

    // Decides what to do with the plug-in's window, prints the outcome and sends the status back
    // as a separate message. The checks run from cheap to specific: size, position, embedding
    // available, owner, and then the window is owned or embedded.
    int64_t Register(const qm::PeerMessage& m, int32_t from, const char* payload, size_t size) {
        uint16_t status = plugin::kStatusOk;
        std::string what;
        // Has to come before the memcpy, which reads a full PluginRegisterInfo from the payload.
        if (size != sizeof(PluginRegisterInfo)) {
            status = plugin::kStatusFailed;
            what = "size";
        } else {
            PluginRegisterInfo info;
            std::memcpy(&info, payload, sizeof(info));
            // Going through uint32_t stops a negative 32-bit value from being sign-extended if the
            // id type is wider: -1 becomes 4294967295.
            const auto window = static_cast<qm_embed::ForeignId>(static_cast<uint32_t>(info.PluginWindow));
            if (info.DisplayPos == plugin::kPosFree) {
                what = "free";
            } else if (info.DisplayPos < plugin::kPosFree || info.DisplayPos > plugin::kPosOwned) {
                status = plugin::kStatusFailed;
                what = "position";
            } else if (!qm_embed::Available()) {
                what = "floating";
            } else if (qm_embed::ForeignWindowOwnerPid(window) != m.senderPid) {
                // Only a window of the process that asked is taken in.
                status = plugin::kStatusFailed;
                what = "owner " + std::to_string(qm_embed::ForeignWindowOwnerPid(window));
            } else if (info.DisplayPos == plugin::kPosOwned) {
                what = qm_embed::OwnForeignWindow(m_frame, window) ? "owned" : "not owned";
            } else if (qm_embed::EmbedForeignWindow(m_panel, window)) {
                // From here on the panel's size handler resizes this window too.
                m_embedded = window;
                what = "embedded";
            } else {
                status = plugin::kStatusFailed;
                what = "not embedded";
            }
            if (status == plugin::kStatusOk) what += " title " + qm_embed::ForeignWindowTitle(window);
        }
        // The native ids let a test compare the plug-in window's actual parent or owner with the
        // panel and the frame.
        Say("register " + what + " panel " + std::to_string(qm_embed::NativeWindowId(m_panel)) + " frame " +
            std::to_string(qm_embed::NativeWindowId(m_frame)));
        const std::string body = plugin::MakeBody(0, nullptr, 0);
        // Sent from a detached thread so that this handler can return 1 without waiting for the
        // plug-in to take the response. Everything is captured by value, the endpoint's handle
        // included, because the thread may outlive this call and the endpoint.
        std::thread([from, status, body, self = m_endpoint->Handle()] {
            qm::SendPeer(from, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(self),
                         plugin::JoinCommand(PLUSIN_CMD_REGISTER_RSP, status), body.data(),
                         static_cast<uint32_t>(body.size()));
        }).detach();
        return 1;
    }

private:
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    // Zero means that no window is embedded.
    qm_embed::ForeignId m_embedded = 0;
    std::unique_ptr<qm::PeerWindow> m_endpoint;
};

} // namespace

// Leaves out the main that wx would generate; the one below passes control to wxEntry, which
// creates HostApp, calls OnInit and runs the event loop.
wxIMPLEMENT_APP_NO_MAIN(HostApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
