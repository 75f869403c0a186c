// The sample plug-in: a small window that links Hookline, registers with the terminal named on
// its command line and shows what the terminal sends it. It is what a plug-in program needs at
// the least: Init and Start on the GUI thread, the callback handing each message to that thread,
// 0x1007 raising the window and 0x1006 closing it.
// SamplePlugin <terminal handle> [CurrentInstrumentID=<id>]; switches in its environment:
// SAMPLE_PLUGIN_POSITION (display position, default 0), SAMPLE_PLUGIN_NO_HEARTBEAT (its GUI
// thread hangs after the start, so it beats no more), SAMPLE_PLUGIN_MUTE (takes messages but
// never handles them).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "hookline/Hookline.h"
#include "platform/embed/ForeignWindow.h"
#include "shared/PluginProtocol.h"

namespace {

wxDEFINE_EVENT(EVT_FROM_TERMINAL, wxThreadEvent);

wxWindow* g_frame = nullptr;

const char* CommandName(int command) {
    switch (command) {
    case PLUSIN_CMD_REGISTER_RSP: return "0x1005 registered";
    case PLUSIN_CMD_QUIT: return "0x1006 quit";
    case PLUSIN_CMD_ACTIVATE: return "0x1007 activate";
    default: return "";
    }
}

// On Hookline's dispatch thread: copies and posts to the GUI thread.
int OnTerminal(int command, int status, const void*, int length, int requestId) {
    if (std::getenv("SAMPLE_PLUGIN_MUTE")) {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    if (!g_frame) return 0;
    auto* e = new wxThreadEvent(EVT_FROM_TERMINAL);
    e->SetInt(command);
    e->SetExtraLong(status);
    char line[128];
    std::snprintf(line, sizeof(line), "0x%04X status %d id %d, %d bytes %s", command, status, requestId, length,
                  CommandName(command));
    e->SetString(line);
    std::fprintf(stderr, "SamplePlugin: %s\n", line);
    wxQueueEvent(g_frame, e);
    return 0;
}

class SampleFrame : public wxFrame {
public:
    SampleFrame(int32_t terminal, const wxString& instrument)
        : wxFrame(nullptr, wxID_ANY, "SamplePlugin", wxPoint(60, 60), wxSize(360, 240)) {
        auto* panel = new wxPanel(this);
        panel->SetBackgroundColour(wxColour(32, 48, 64));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_state = new wxStaticText(panel, wxID_ANY, wxString::Format("terminal %d: registering", terminal));
        m_state->SetForegroundColour(*wxWHITE);
        auto* inst = new wxStaticText(panel, wxID_ANY, "instrument: " + (instrument.empty() ? wxString("-") : instrument));
        inst->SetForegroundColour(*wxWHITE);
        m_log = new wxListBox(panel, wxID_ANY);
        sizer->Add(m_state, 0, wxALL, 6);
        sizer->Add(inst, 0, wxLEFT | wxRIGHT, 6);
        sizer->Add(m_log, 1, wxEXPAND | wxALL, 6);
        panel->SetSizer(sizer);
        Bind(EVT_FROM_TERMINAL, &SampleFrame::OnTerminalMessage, this);
    }

private:
    void OnTerminalMessage(wxThreadEvent& e) {
        m_log->Append(e.GetString());
        if (e.GetInt() == PLUSIN_CMD_REGISTER_RSP)
            m_state->SetLabel(e.GetExtraLong() == 0 ? "registered with the terminal" : "refused by the terminal");
        if (e.GetInt() == PLUSIN_CMD_ACTIVATE) {
            Show();
            Raise();
        }
        if (e.GetInt() == PLUSIN_CMD_QUIT) Close(true);
    }
    wxStaticText* m_state;
    wxListBox* m_log;
};

class SampleApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        const int32_t terminal = static_cast<int32_t>(std::strtol(argv[1].mb_str(), nullptr, 10));
        wxString instrument;
        if (argc > 2 && wxString(argv[2]).StartsWith("CurrentInstrumentID=", &instrument)) {
        }
        auto* frame = new SampleFrame(terminal, instrument);
        g_frame = frame;
        frame->Show();
        const char* pos = std::getenv("SAMPLE_PLUGIN_POSITION");
        const int position = pos ? std::atoi(pos) : 0;
        Hookline* h = Hookline::GetInstance();
        h->Init("SamplePlugin", "1", OnTerminal, terminal, position,
                static_cast<int32_t>(qm_embed::NativeWindowId(frame)));
        if (!h->Start()) {
            std::fprintf(stderr, "SamplePlugin: terminal %d not reached\n", terminal);
            return false;
        }
        // A GUI thread that hangs beats no more.
        if (std::getenv("SAMPLE_PLUGIN_NO_HEARTBEAT"))
            CallAfter([] {
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
            });
        return true;
    }
    int OnExit() override {
        g_frame = nullptr;
        Hookline::DestroyInstance();
        return 0;
    }
};

} // namespace

wxIMPLEMENT_APP(SampleApp);
