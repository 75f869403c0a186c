// The sample plug-in: a small window that links Hookline, registers with the terminal named on
// its command line and shows what the terminal sends it. It is what a plug-in program needs at
// the least: Init and Start on the GUI thread, the callback handing each message to that thread,
// 0x1007 raising the window and 0x1006 closing it.
// SamplePlugin <terminal handle> [CurrentInstrumentID=<id>]; switches in its environment:
// SAMPLE_PLUGIN_POSITION (display position, default 0; at 6 it asks for its panel's refresh once registered), SAMPLE_PLUGIN_NO_HEARTBEAT (its GUI
// thread hangs after the start, so it beats no more), SAMPLE_PLUGIN_MUTE (takes messages but
// never handles them), SAMPLE_PLUGIN_TRADE=<instrument>,<price> (once registered: asks the
// account id, sends three limit buys of one lot at the price, asks their pending volume, then
// cancels them with one request, asks again until none is pending, buys one lot at the fill
// price and then tries to close thirty of the close instrument at any price; each reply and push is logged with the fields it carries),
// SAMPLE_PLUGIN_QUOTES=<instrument>,<instrument> (once registered: lists every instrument,
// subscribes the two and logs each quote pushed), SAMPLE_PLUGIN_ORDER=<instrument>,<price> (once
// registered: one limit buy of one lot, request id 95).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "hookline/Hookline.h"
#include "platform/embed/ForeignWindow.h"
#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "shared/SharedRecords.h"

namespace {

wxDEFINE_EVENT(EVT_FROM_TERMINAL, wxThreadEvent);

wxWindow* g_frame = nullptr;
// The last pending volume the terminal answered (written before the event is queued).
int g_lastPending = 0;

const char* CommandName(int command) {
    switch (command) {
    case PLUSIN_CMD_REGISTER_RSP: return "0x1005 registered";
    case PLUSIN_CMD_QUIT: return "0x1006 quit";
    case PLUSIN_CMD_ACTIVATE: return "0x1007 activate";
    default: return "";
    }
}

// What the replies of the trading script carry, for the log.
std::string Detail(int command, const void* payload, int length) {
    const char* p = static_cast<const char*>(payload);
    char text[200] = "";
    if ((command == PLUSIN_CMD_RSP_ACCOUNT_ID) && length == 13)
        std::snprintf(text, sizeof text, " account %.12s", p);
    if (command == PLUSIN_CMD_ORDER_INSERT_RSP && length == sizeof(PlatformStru_InputOrder)) {
        PlatformStru_InputOrder o;
        std::memcpy(&o, p, sizeof o);
        std::snprintf(text, sizeof text, " broker %.10s investor %.12s ref %.12s", o.BrokerID, o.InvestorID, o.OrderRef);
    }
    if (command == PLUSIN_CMD_PUSH_ORDER_INSERT_RSP && length == sizeof(PluginOrderResponse)) {
        PluginOrderResponse r;
        std::memcpy(&r, p, sizeof r);
        std::snprintf(text, sizeof text, " error %d", r.ErrorID);
    }
    if (command == PLUSIN_CMD_PUSH_GROUP_INSTRUMENTS && length % 64 == 0 && length > 0)
        std::snprintf(text, sizeof text, " group %d first %.30s", length / 64, p);
    if (command == PLUSIN_CMD_PUSH_CURRENT_INSTRUMENT && length == 64) std::snprintf(text, sizeof text, " current %.30s", p);
    if (command == PLUSIN_CMD_RSP_INSTRUMENT_IDS) std::snprintf(text, sizeof text, " instruments %d", length / 64);
    if (command == PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT)
        std::snprintf(text, sizeof text, " positions %d", length / static_cast<int>(sizeof(PlatformStru_Position)));
    if (command == PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA && length == sizeof(PlatformStru_DepthMarketData)) {
        double last;
        std::memcpy(&last, p + offsetof(PlatformStru_DepthMarketData, LastPrice), sizeof last);
        std::snprintf(text, sizeof text, " quote %.30s last %g", p + offsetof(PlatformStru_DepthMarketData, InstrumentID),
                      last);
    }
    if (command == PLUSIN_CMD_PUSH_ORDER && length == sizeof(PlatformStru_OrderInfo)) {
        const char submit = p[offsetof(PlatformStru_OrderInfo, OrderSubmitStatus)];
        std::snprintf(text, sizeof text, " order %.30s status %c submit %c", p + offsetof(PlatformStru_OrderInfo, InstrumentID),
                      p[offsetof(PlatformStru_OrderInfo, OrderStatus)], submit ? submit : '-');
    }
    if (command == PLUSIN_CMD_RSP_WAIT_VOLUME && length == sizeof(PluginDirectionPriceRequest) + 8) {
        int32_t sum = 0;
        std::memcpy(&sum, p + sizeof(PluginDirectionPriceRequest), 4);
        std::snprintf(text, sizeof text, " pending %d", sum);
        g_lastPending = sum;
    }
    return text;
}

// On Hookline's thread: copies and posts to the GUI thread.
int OnTerminal(int command, int status, const void* payload, int length, int requestId) {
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
    e->SetString(line + Detail(command, payload, length));
    std::fprintf(stderr, "SamplePlugin: %s\n", e->GetString().utf8_str().data());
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
        Bind(wxEVT_TIMER, &SampleFrame::OnRetry, this, 1);
        Bind(wxEVT_TIMER, &SampleFrame::OnPositions, this, 2);
    }

private:
    void OnTerminalMessage(wxThreadEvent& e) {
        m_log->Append(e.GetString());
        if (e.GetInt() == PLUSIN_CMD_REGISTER_RSP)
            m_state->SetLabel(e.GetExtraLong() == 0 ? "registered with the terminal" : "refused by the terminal");
        // In the quote area: asks for its panel's refresh, which brings the group's instruments.
        const char* pos = std::getenv("SAMPLE_PLUGIN_POSITION");
        if (e.GetInt() == PLUSIN_CMD_REGISTER_RSP && e.GetExtraLong() == 0 && pos && std::atoi(pos) == 6)
            Hookline::GetInstance()->Send(PLUSIN_CMD_REFRESH_HOST_PANEL, nullptr, 0, 90);
        if (e.GetInt() == PLUSIN_CMD_ACTIVATE) {
            Show();
            Raise();
        }
        if (e.GetInt() == PLUSIN_CMD_QUIT) Close(true);
        if (const char* trade = std::getenv("SAMPLE_PLUGIN_TRADE")) Script(trade, e.GetInt(), e.GetExtraLong());
        if (const char* quotes = std::getenv("SAMPLE_PLUGIN_QUOTES")) QuoteScript(quotes, e.GetInt(), e.GetExtraLong());
        const char* order = std::getenv("SAMPLE_PLUGIN_ORDER");
        if (order && e.GetInt() == PLUSIN_CMD_REGISTER_RSP && e.GetExtraLong() == 0) {
            const std::string text = order;
            const size_t comma = text.find(',');
            PlatformStru_InputOrder o =
                LimitBuy(text.substr(0, comma), comma == std::string::npos ? 0 : std::atof(text.c_str() + comma + 1));
            Hookline::GetInstance()->Send(PLUSIN_CMD_ORDER_INSERT, &o, sizeof o, 95);
        }
    }
    // Every instrument, then the quotes of two.
    static void QuoteScript(const std::string& ids, int command, long status) {
        if (command != PLUSIN_CMD_REGISTER_RSP || status != 0) return;
        Hookline* h = Hookline::GetInstance();
        h->Send(PLUSIN_CMD_QRY_INSTRUMENT_IDS, "", 1, 70);
        size_t start = 0;
        for (int i = 0; i < 2 && start <= ids.size(); ++i) {
            const size_t comma = ids.find(',', start);
            const std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            h->Send(PLUSIN_CMD_SUBSCRIBE_QUOTE, id.c_str(), static_cast<int>(id.size() + 1), 71 + i);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    static PlatformStru_InputOrder LimitBuy(const std::string& instrument, double price) {
        PlatformStru_InputOrder o{};
        std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "%s", instrument.c_str());
        o.OrderPriceType = '2';
        o.Direction = '0';
        o.CombOffsetFlag[0] = '0';
        o.CombHedgeFlag[0] = '1';
        o.LimitPrice = price;
        o.VolumeTotalOriginal = 1;
        o.TimeCondition = '3';
        o.VolumeCondition = '1';
        o.MinVolume = 1;
        o.ContingentCondition = '1';
        o.ForceCloseReason = '0';
        return o;
    }
    // The trading script: each step sent on the reply of the one before.
    void Script(const std::string& trade, int command, long status) {
        const size_t comma = trade.find(',');
        const std::string instrument = trade.substr(0, comma);
        char* end = nullptr;
        const double price = comma == std::string::npos ? 0 : std::strtod(trade.c_str() + comma + 1, &end);
        const double fill = end && *end == ',' ? std::strtod(end + 1, nullptr) : 0;
        Hookline* h = Hookline::GetInstance();
        if (command == PLUSIN_CMD_REGISTER_RSP && status == 0) h->Send(PLUSIN_CMD_QRY_ACCOUNT_ID, nullptr, 0, 1);
        if (command == PLUSIN_CMD_RSP_ACCOUNT_ID) {
            for (int i = 0; i < 3; ++i) {
                PlatformStru_InputOrder o = LimitBuy(instrument, price);
                h->Send(PLUSIN_CMD_ORDER_INSERT, &o, sizeof o, 10 + i);
            }
        }
        // After the fill: closing thirty lots, more than is held.
        if (command == PLUSIN_CMD_ORDER_INSERT_RSP && m_cancelled == 3) {
            const size_t last = trade.rfind(',');
            PlatformStru_InputOrder o = LimitBuy(trade.substr(last + 1), 0);
            o.OrderPriceType = '1';
            o.Direction = '1';
            o.CombOffsetFlag[0] = '1';
            o.VolumeTotalOriginal = 30;
            h->Send(PLUSIN_CMD_ORDER_INSERT, &o, sizeof o, 60);
            m_cancelled = 4;
        }
        PluginDirectionPriceRequest r{};
        std::snprintf(r.Head.InstrumentID, sizeof r.Head.InstrumentID, "%s", instrument.c_str());
        r.Direction = '0';
        r.Price = price;
        m_pendingRequest = r;
        // The orders reach the terminal's order table with the front's answers: asked again
        // every 200 ms until all three are pending.
        if (command == PLUSIN_CMD_ORDER_INSERT_RSP && ++m_inserted == 3) m_retry.StartOnce(200);
        if (command == PLUSIN_CMD_RSP_WAIT_VOLUME && ++m_pendingAsked < 100) {
            if (!m_cancelling && g_lastPending < 3) m_retry.StartOnce(200);
            if (!m_cancelling && g_lastPending >= 3) {
                m_cancelling = true;
                h->Send(PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION, &r, sizeof r, 30);
            }
            // After the cancels: asked again until none is pending, then one buy at the fill price.
            if (m_cancelled == 3 && g_lastPending > 0) m_retry.StartOnce(200);
            if (m_cancelled == 3 && g_lastPending == 0 && fill > 0) {
                PlatformStru_InputOrder o = LimitBuy(instrument, fill);
                h->Send(PLUSIN_CMD_ORDER_INSERT, &o, sizeof o, 50);
            }
        }
        if (command == PLUSIN_CMD_ORDER_ACTION_RSP && ++m_cancelled == 3) m_retry.StartOnce(200);
        // After the fill the instrument's positions, as the terminal now holds them.
        if (command == PLUSIN_CMD_PUSH_TRADE && !m_positionsAsked) {
            m_positionsAsked = true;
            m_positions.StartOnce(500);
        }
    }
    void OnPositions(wxTimerEvent&) {
        Hookline::GetInstance()->Send(PLUSIN_CMD_QRY_POSITIONS_OF_INSTRUMENT, &m_pendingRequest.Head,
                                      sizeof m_pendingRequest.Head, 80);
    }
    void OnRetry(wxTimerEvent&) {
        Hookline::GetInstance()->Send(PLUSIN_CMD_QRY_WAIT_VOLUME, &m_pendingRequest, sizeof m_pendingRequest,
                                      m_cancelled == 3 ? 40 : 20);
    }
    bool m_cancelling = false;
    bool m_positionsAsked = false;
    wxTimer m_positions{this, 2};
    int m_cancelled = 0;
    wxTimer m_retry{this, 1};
    PluginDirectionPriceRequest m_pendingRequest{};
    int m_inserted = 0;
    int m_pendingAsked = 0;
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
