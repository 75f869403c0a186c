// The move and swap dialogs over a fake account service: a program folder with the shipped
// settings, a registry of one service that knows a few contracts and quotes, the move service
// on a recording port, the message boxes answered from a queue and a recording trade pop-up.
#pragma once
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <wx/textctrl.h>

#include "platform/win/ModulePath.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "tests/positionops/MoveServiceTestUtil.h"
#include "tests/views/PositionTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

namespace posopstest {

// Gives the UTF-8 bytes of a wx string, so a control's text compares byte for byte with the
// Chinese literals in the tests.
inline std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// The service of account 880001 with contracts, quotes and subscriptions of its own.
class OpsService : public positiontest::FakePositionService {
public:
    OpsService() : FakePositionService("880001", 0) { plugins = true; }
    std::map<std::string, PlatformStru_InstrumentInfo> infos;
    std::map<std::string, PlatformStru_DepthMarketData> quotes;
    std::vector<std::tuple<std::string, int, int>> subscriptions;
    bool simulate = false;

    // DBL_MAX for last means a contract without a quote: infos gets an entry, quotes does not, and
    // GetQuotInfo then returns -1 for that id. Both structs are zeroed before filling, so fields
    // not named here read as 0 or empty text. Adding the same id again replaces its entry.
    void AddInstrument(const std::string& id, const std::string& product, const std::string& exchange, double tick,
                       double last = DBL_MAX) {
        PlatformStru_InstrumentInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        movetest::Put(info.InstrumentID, id);
        movetest::Put(info.ProductID, product);
        movetest::Put(info.ExchangeID, exchange);
        info.PriceTick = tick;
        info.ProductClass = '1';
        infos[id] = info;
        if (last != DBL_MAX) {
            PlatformStru_DepthMarketData q;
            std::memset(static_cast<void*>(&q), 0, sizeof q);
            movetest::Put(q.InstrumentID, id);
            q.LastPrice = last;
            quotes[id] = q;
        }
    }
    // Inserts without clearing out first, so the returned size also counts ids the caller had
    // already put in. The filter argument is ignored.
    int GetInstrumentList(std::set<std::string>& out, std::string) override {
        for (const auto& i : infos) out.insert(i.first);
        return static_cast<int>(out.size());
    }
    // An unknown id returns -1 and leaves out as the caller passed it. GetQuotInfo follows the
    // same rule.
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        auto it = infos.find(id);
        if (it == infos.end()) return -1;
        out = it->second;
        return 0;
    }
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override {
        auto it = quotes.find(id);
        if (it == quotes.end()) return -1;
        out = it->second;
        return 0;
    }
    // Records the request and does nothing else; no quote is pushed in answer to a subscription.
    void SetSubscribeStatus(const std::string& id, int gid, int action) override {
        subscriptions.emplace_back(id, gid, action);
    }
    std::vector<std::pair<int, int>> businessSubscriptions;  // (business id, subscriber id)
    // The call is noted and then passed on to the base fake, so callback and replay are still
    // handled there.
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) override {
        businessSubscriptions.emplace_back(BID, GID);
        return FakePositionService::SubscribeBusinessData(BID, GID, callback, replay);
    }
    // Index 7 is off until a test sets simulate; any other index stays off even then.
    bool IsOrderTypeEnabled(int index) override { return index == 7 && simulate; }
    // The prefix lets a test tell a looked-up exchange name from the raw id: "SHFE" becomes
    // "X-SHFE". An empty id gives an empty name.
    std::string GetExchangeName(const std::string& id) override { return id.empty() ? "" : "X-" + id; }
};

class RecordingPopup : public ITradeInfoPopup {
public:
    std::vector<std::string> messages;  // "title:detail" (UTF-8)
    void AddMessage(const wxString& detail, const wxString& title, bool) override {
        messages.push_back(U(title) + ":" + U(detail));
    }
    wxWindow* Window() override { return nullptr; }
};

// Splits the volume into today's and yesterday's part: Held("rb2510", '2', 5, 2) has TodayPosition
// 2 and YdPosition 3. today must not exceed volume, or YdPosition goes negative.
// TotalCloseOrderVolume starts at 0 because the swap dialog refuses to start on a position with
// working close orders; a test that wants this refusal sets the field afterwards.
inline PlatformStru_Position Held(const std::string& id, char direction, int volume, int today = 0, char hedge = '1') {
    PlatformStru_Position p = positiontest::Position("880001", id, direction, volume, 1);
    p.TodayPosition = today;
    p.YdPosition = volume - today;
    p.HedgeFlag = hedge;
    p.TotalCloseOrderVolume = 0;
    return p;
}

class PositionOpsFixture : public ::testing::Test {
protected:
    std::string root;
    positiontest::FakeRegistry registry;
    OpsService svc;
    movetest::FakePort port;
    CMovePositionServiceThread* service = nullptr;
    RecordingPopup popup;
    positiontest::PositionTop* top = nullptr;
    // Boxes seen ("caption|text", UTF-8) and the answers of the Yes/No boxes to come (Yes when empty).
    std::vector<std::string> boxes;
    std::deque<int> answers;
    // Runs inside a box before it answers (the box's own event loop).
    std::function<void()> insideBox;

    // The order counts: the module path points into the temporary folder and the settings files
    // are copied there before CfgMgr loads them, and the port is set before the service is
    // fetched. A failed ASSERT ends SetUp early and gtest skips the test body but still runs
    // TearDown, which therefore checks top and root.
    void SetUp() override {
        ASSERT_TRUE(wxtest::HaveDisplay());
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/qm_posops_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        // The names are relative, so the test has to run in the folder that holds these three
        // files; otherwise cp returns a non-zero status and SetUp fails.
        for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"})
            ASSERT_EQ(std::system(("cp " + std::string(f) + " '" + root + "/'").c_str()), 0) << f;
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        InitShareDataStore();
        // The registry and the port get raw pointers to members of this fixture, which stay valid
        // until after TearDown.
        registry.services = {&svc};
        registry.current = &svc;
        svc.AddInstrument("rb2510", "rb", "SHFE", 1, 3100);
        svc.AddInstrument("rb2605", "rb", "SHFE", 1, 3150);
        svc.AddInstrument("rb2601", "rb", "SHFE", 1, 3120);
        svc.AddInstrument("cu2508", "cu", "SHFE", 10, 78000);
        svc.AddInstrument("SR601", "SR", "CZCE", 1, 5600);
        svc.AddInstrument("SR605", "SR", "CZCE", 1, 5650);
        // The two SR contracts are left out here, so the port has quotes for them but no exchange
        // entry.
        for (const char* id : {"rb2510", "rb2601", "rb2605", "cu2508"}) port.exchanges[id] = "SHFE";
        // The port gets copies with a spread and limits around the last price. For rb2510 at 3100
        // that is bid 3099, ask 3101 and limits near 3410 and 2790. The quotes in svc keep just
        // the last price, with 0 in the other prices.
        for (const auto& q : svc.quotes) {
            PlatformStru_DepthMarketData d = q.second;
            d.BidPrice1 = d.LastPrice - 1;
            d.AskPrice1 = d.LastPrice + 1;
            d.UpperLimitPrice = d.LastPrice * 1.1;
            d.LowerLimitPrice = d.LastPrice * 0.9;
            port.quotes[q.first] = d;
        }
        CMovePositionServiceThread::SetPort(&port);
        service = CMovePositionServiceThread::GetInstance();
        // Stands in for the modal boxes. The text is recorded first, then insideBox runs, and the
        // answer is picked last, so insideBox may still change answers. A box without Yes/No
        // returns wxOK and takes nothing from the queue.
        SetModalBoxHook([this](const wxString& text, const wxString& caption, long style) {
            boxes.push_back(U(caption) + "|" + U(text));
            if (insideBox) insideBox();
            if (!(style & wxYES_NO)) return wxOK;
            if (answers.empty()) return wxYES;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        // The factory hands out the fixture's own popup, so it has to be set before
        // CreateTradeInfoDlg asks for one.
        AuxDialogs().TradeInfoDlg = [this](wxWindow*) -> ITradeInfoPopup* { return &popup; };
        CreateTradeInfoDlg(nullptr);
        top = new positiontest::PositionTop();
        top->Show();
    }

    void TearDown() override {
        // The hook captures this fixture, so it is removed first. The windows go before the
        // service and the service before its port, so neither is left pointing at something
        // already gone.
        SetModalBoxHook(nullptr);
        DestroyTradeInfoDlg();
        AuxDialogs().TradeInfoDlg = nullptr;
        if (top) top->Destroy();
        // Destroy on a top-level window merely queues the deletion for idle time, so the event
        // loop has to run until the list of top-level windows is empty.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CMovePositionServiceThread::DestroyInstance();
        CMovePositionServiceThread::SetPort(nullptr);
        CfgMgr::DestroyInstance();
        qm::SetModuleFilePathOverride(nullptr);
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }

    // The text of a control below the window, by id (UTF-8).
    static std::string TextOf(wxWindow* w, int id) {
        wxWindow* c = w->FindWindow(id);
        // A missing control yields "?", which shows up as a failed comparison instead of a crash.
        if (!c) return "?";
        if (auto* t = dynamic_cast<wxTextCtrl*>(c)) return U(t->GetValue());
        return U(c->GetLabel());
    }
    static void SetTextOf(wxWindow* w, int id, const std::string& utf8) {
        // SetValue on a text control sends the text event as typing does, so the dialog's handlers
        // run. The cast is unchecked: the id must belong to an existing text control.
        static_cast<wxTextCtrl*>(w->FindWindow(id))->SetValue(wxString::FromUTF8(utf8.c_str()));
    }
    // IsShown looks at the control's own flag and not at its parents, so a control on a hidden
    // page still counts as shown. A missing control counts as hidden.
    static bool Shown(wxWindow* w, int id) {
        wxWindow* c = w->FindWindow(id);
        return c && c->IsShown();
    }
    // Unlike IsShown, IsEnabled also takes the parents into account: a control inside a disabled
    // panel counts as disabled.
    static bool Enabled(wxWindow* w, int id) {
        wxWindow* c = w->FindWindow(id);
        return c && c->IsEnabled();
    }
    // Runs the events the service and the windows queued.
    static void Pump() { wxtest::WaitFor([] { return false; }, 20); }
    // Puts a progress text for the task into the store and sends its event to the window.
    static void SendText(wxEvtHandler* to, wxEventType type, const std::string& text) {
        // The event carries just the store id that PutShareData writes into id; the receiver looks
        // the text up with it. ProcessEvent runs the handler before it returns, so the caller can
        // check the window at once.
        int32_t id = 0;
        PutShareData(text.c_str(), nullptr, id, 0, 0);
        wxCommandEvent e(type, 0);
        e.SetInt(id);
        to->ProcessEvent(e);
    }
    // A status needs no store entry: the code travels in the int and the task id in the extra
    // long.
    static void SendStatus(wxEvtHandler* to, int code, int taskId) {
        wxCommandEvent e(wxEVT_MOVEPOSITION_STATUS, 0);
        e.SetInt(code);
        e.SetExtraLong(taskId);
        to->ProcessEvent(e);
    }
    // Unlike a progress text, an order goes into the store as a binary package, with the task id
    // as its text and the group as a separate number. Contract, price and volume are fixed; the
    // tests vary the task, group, request, status and system id.
    static void SendOrder(wxEvtHandler* to, int taskId, int group, int requestId, char status, const char* sysId) {
        movetest::RtnOrderPackage p;
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        movetest::Put(p.Record.InstrumentID, "rb2510");
        movetest::Put(p.Record.OrderSysID, sysId);
        movetest::Put(p.Record.ExchangeID, "SHFE");
        p.Record.RequestID = requestId;
        p.Record.OrderStatus = status;
        p.Record.Direction = '1';
        p.Record.LimitPrice = 3100;
        p.Record.VolumeTotalOriginal = 5;
        int32_t id = 0;
        PutShareData(std::to_string(taskId).c_str(), &p, id, sizeof p, group);
        wxCommandEvent e(wxEVT_MOVEPOSITION_ORDER, 0);
        e.SetInt(id);
        to->ProcessEvent(e);
    }
    // For insideBox: the service's lock must be free while a box runs; the box's loop then runs
    // the service's tick, counted.
    std::function<void()> TickInsideBox(int& ticks) {
        // The function keeps a reference to ticks, so the counter must outlive its use as
        // insideBox. If the lock is taken, the ASSERT leaves the lambda before the tick and ticks
        // stays unchanged, which the test's count also shows.
        return [this, &ticks] {
            ASSERT_TRUE(service->m_Lock.try_lock()) << "a box runs while the dialog holds the service's lock";
            service->m_Lock.unlock();
            service->OnTimer();
            ++ticks;
        };
    }
    // Fills out under the service's lock. It shows the task at that moment, so a test calls it
    // again after a tick or a click to see the change.
    bool TaskOf(int taskId, MovePositionTask& out) {
        CMovePositionLock lock(service);
        return service->GetTask(taskId, out);
    }
};

} // namespace posopstest
