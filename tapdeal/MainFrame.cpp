/*
 * Runs a frame that takes the terminal's messages and hands them to the order windows.
 * OnPluginMessage copies a message into an event, OnApiMsgEvent takes it up in the event loop, and
 * RouteOf decides whether it concerns the session, the shared lists, one contract, one request or
 * all windows. After registration the lists load as a chain: exchanges first, then the contracts
 * of one exchange at a time, then the trading day, whose change starts a reload. The window set
 * and the lists in State() are guarded by windowListMutex, which is recursive because handlers
 * call one another while holding it.
 */
#include "tapdeal/MainFrame.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "hookline/Hookline.h"
#include "platform/desktop/PeerWindows.h"
#include "platform/embed/ForeignWindow.h"
#include "platform/win/ProcessList.h"
#include "shared/PluginProtocol.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealCore.h"
#include "tapdeal/TapdealDialog.h"
#include "tapdeal/TapdealState.h"
#include "tapdeal/TapdealText.h"
#include "terminal/util/gui/GbkText.h"

using namespace tapdeal;

wxDEFINE_EVENT(EVT_TAPDEAL_APIMSG_ARRIVE, ApiMsgEvent);
wxDEFINE_EVENT(EVT_TAPDEAL_DIALOG_CLOSE, ApiMsgEvent);

namespace {

// Atomic because the link's callback reads it independently of the frame's life. It is set in
// OnCreate and cleared when the frame closes.
std::atomic<CMainFrame*> g_frame{nullptr};

// How often the terminal's process is looked at, and how long a window says that it has gone
// before the program closes.
constexpr int kTerminalWatchMs = 1000;
constexpr int kGoneCloseMs = 4000;


// Session is the link's own life, Reference the lists shared by all windows, Instrument the pushes
// for the windows of one contract, Broadcast news for every open window, and Request a reply for
// the window that asked. Drop is turned away before it is queued.
enum class Route { Drop, Session, Reference, Instrument, Broadcast, Request };

// A command has to be named here to be handled at all: OnPluginMessage refuses whatever ends up as
// Drop. The session range is accepted as a whole, and OnSessionMessage ignores the commands it
// does not know.
Route RouteOf(int command) {
    if (command >= 0x1000 && command <= 0x1FFF) return Route::Session;
    switch (command) {
    case PLUSIN_CMD_RSP_INSTRUMENT_IDS:
    case PLUSIN_CMD_RSP_PRODUCT_TEXT:
    case PLUSIN_CMD_RSP_ALL_PRODUCT_INFO:
    case PLUSIN_CMD_RSP_EXCHANGE_IDS:
    case PLUSIN_CMD_PUSH_CURRENT_INSTRUMENT:
    case PLUSIN_CMD_RSP_CURRENT_INSTRUMENT:
    case PLUSIN_CMD_RSP_TRADING_DAY:
        return Route::Reference;
    case PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA:
    case PLUSIN_CMD_PUSH_ORDER:
    case PLUSIN_CMD_PUSH_TRADE:
        return Route::Instrument;
    case PLUSIN_CMD_PUSH_COLOR_MODE:
    case PLUSIN_CMD_NTF_SETTINGS_CHANGED:
    // The terminal's figures of the account asked anew (a new trading day among them).
    case PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY:
    case PLUSIN_CMD_NTF_ORDER_READY:
    case PLUSIN_CMD_NTF_POSITION_READY:
        return Route::Broadcast;
    case PLUSIN_CMD_RSP_TRADING_ACCOUNT:
    case PLUSIN_CMD_RSP_ACCOUNT_ID:
    case PLUSIN_CMD_RSP_ACCOUNT_ID2:
    case PLUSIN_CMD_RSP_INSTRUMENT_INFO:
    case PLUSIN_CMD_RSP_TRADE_BRIEFS:
    case PLUSIN_CMD_RSP_ORDER_IDS:
    case PLUSIN_CMD_RSP_ORDER:
    case PLUSIN_CMD_RSP_WAIT_VOLUME:
    case PLUSIN_CMD_RSP_ORDER_PRICE_RANGE:
    case PLUSIN_CMD_RSP_POSITION:
    case PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT:
    case PLUSIN_CMD_RSP_QUOTE:
    case PLUSIN_CMD_RSP_SETTING_FLAG1:
    case PLUSIN_CMD_RSP_SETTING_FLAG2:
    case PLUSIN_CMD_RSP_ORDER_SETTINGS:
        return Route::Request;
    default:
        return Route::Drop;
    }
}

// The record size of a push and the offset of its InstrumentID.
bool PushRecord(int command, int* size, int* offset) {
    // The size lets the caller refuse a push that is not a whole number of records, and the offset
    // tells it where to read the contract.
    switch (command) {
    case PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA:
        *size = sizeof(PlatformStru_DepthMarketData);
        *offset = offsetof(PlatformStru_DepthMarketData, InstrumentID);
        return true;
    case PLUSIN_CMD_PUSH_ORDER:
        *size = sizeof(PlatformStru_OrderInfo);
        *offset = offsetof(PlatformStru_OrderInfo, InstrumentID);
        return true;
    case PLUSIN_CMD_PUSH_TRADE:
        *size = sizeof(PlatformStru_TradeInfo);
        *offset = offsetof(PlatformStru_TradeInfo, InstrumentID);
        return true;
    default:
        return false;
    }
}

// Contract ids that differ only in case count as the same contract throughout.
bool SameInstrument(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Without a link the query is dropped, not kept for later. The request id is not remembered here,
// since replies to the frame's own queries are recognised by their command.
void Send(uint16_t command, const void* payload, int length) {
    if (Link()) SendToTerminal(command, payload, length, NextRequestId());
}

} // namespace

CChildView::CChildView(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}

// Null until OnCreate has got as far as publishing the frame, and again once it closes.
CMainFrame* MainFrame() { return g_frame.load(); }

bool AcceptedCommand(int command) { return RouteOf(command) != Route::Drop; }

// Returns -1 for a command that is not accepted. A message that comes while there is no frame is
// dropped with 0.
int OnPluginMessage(int command, int status, const void* payload, int length, int requestId) {
    TraceReceived(command, status, length, requestId);
    if (!AcceptedCommand(command)) return -1;
    CMainFrame* frame = g_frame.load();
    if (!frame) return 0;
    ApiMsgBlock block;
    block.requestId = requestId;
    block.command = command;
    block.status = status;
    block.length = length;
    // Copied because the event is handled after this call has returned. A positive length with a
    // null payload keeps its length but carries no bytes, so the frame's handlers test the pointer
    // as well.
    if (length > 0 && payload) block.payload.assign(static_cast<const char*>(payload), static_cast<const char*>(payload) + length);
    // wxQueueEvent may be called from any thread; the handler runs later in the frame's event
    // loop.
    wxQueueEvent(frame, new ApiMsgEvent(EVT_TAPDEAL_APIMSG_ARRIVE, std::move(block)));
    return 0;
}

// A GTK window has a native id only once it is realized, which normally happens when it is shown.
// The function is looked up at run time, once, and the step is skipped if it is not found or the
// window has no handle yet.
unsigned long RealizeWithoutShowing(wxWindow* window) {
    using Realize = void (*)(void*);
    static const Realize realize = reinterpret_cast<Realize>(dlsym(RTLD_DEFAULT, "gtk_widget_realize"));
    if (realize && window->GetHandle()) realize(window->GetHandle());
    return qm_embed::NativeWindowId(window);
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    CMainFrame* self = this;
    // Clears the pointer only if it still names this frame, so one published since stays in place.
    // The exchange writes into its first argument on failure, hence the local copy.
    g_frame.compare_exchange_strong(self, nullptr);
}

bool CMainFrame::OnCreate(bool link) {
    // Placed far off the screen, one pixel in size and without a taskbar entry: the frame serves
    // to receive events and to lend its native id to the link.
    if (!Create(nullptr, wxID_ANY, U("一件下单"), wxPoint(-10000, -10000), wxSize(1, 1),
                wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR))
        return false;
    m_wndView = new CChildView(this);
    Bind(EVT_TAPDEAL_APIMSG_ARRIVE, &CMainFrame::OnApiMsgEvent, this);
    Bind(EVT_TAPDEAL_DIALOG_CLOSE, &CMainFrame::OnDialogCloseEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseFrame, this);
    // Without an id given, SetOwner assigns a new one to each timer, which is how OnTimer tells
    // the two apart.
    m_terminalTimer.SetOwner(this);
    m_goneTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
    const unsigned long xid = RealizeWithoutShowing(this);
    // Published after the handlers are bound and before the link starts, so that a message
    // arriving during Start already finds a frame able to take it.
    g_frame = this;
    if (!link) return true;
    Hookline* h = Hookline::GetInstance();
    SetLink(h);
    h->Init("Tapdeal", "123", OnPluginMessage, State().hostWindow, 0, static_cast<int32_t>(xid));
    if (!h->Start()) return false;
    WatchTerminal(qm::PeerWindowPid(State().hostWindow));
    return true;
}

void CMainFrame::WatchTerminal(int32_t pid) {
    m_terminal = qm::ProcessWatch(pid);
    // The host window is the fallback when the process cannot be watched. With neither at hand
    // nothing is watched and the timer stops. A further call replaces the earlier watch.
    m_bWatchHostWindow = !m_terminal.Watching() && State().hostWindow != 0;
    if (m_terminal.Watching() || m_bWatchHostWindow) m_terminalTimer.Start(kTerminalWatchMs);
    else m_terminalTimer.Stop();
}

// True as long as the terminal is not known to have gone, which includes the case that nothing is
// watched. Once it has gone the answer stays false without another look.
bool CMainFrame::CheckTerminal() {
    if (State().terminalGone) return false;
    const bool ended = m_terminal.Watching() ? m_terminal.Ended()
                                             : m_bWatchHostWindow && !qm::IsPeerWindow(State().hostWindow);
    if (!ended) return true;
    OnTerminalGone();
    return false;
}

void CMainFrame::OnTerminalGone() {
    ProcessState& s = State();
    // Runs once: later calls, or one during closing, change nothing.
    if (s.terminalGone || m_bClosing) return;
    s.terminalGone = true;
    m_terminalTimer.Stop();
    TraceShown("terminal gone");
    {
        std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
        // The handlers may close windows and so change the set, which would break a loop over it.
        // The loop runs over a copy and asks the set whether a pointer is still in it before using
        // it. The other loops that call into windows do the same.
        const std::vector<CTapdealDialog*> all(s.windows.begin(), s.windows.end());
        for (CTapdealDialog* w : all)
            if (s.windows.count(w) && !w->m_bClosing) w->OnTerminalGone();
    }
    // Fires once. OnTimer then quits, unless closing has already begun.
    m_goneTimer.StartOnce(kGoneCloseMs);
}

void CMainFrame::OnTimer(wxTimerEvent& e) {
    if (e.GetId() == m_terminalTimer.GetId()) CheckTerminal();
    else if (e.GetId() == m_goneTimer.GetId() && !m_bClosing) Quit();
}

void CMainFrame::OnApiMsgEvent(ApiMsgEvent& e) {
    // Events queued before Quit can still arrive after it and are dropped here.
    if (m_bClosing) return;
    const ApiMsgBlock& b = e.Block();
    OnApiMsgArrive(b.status, b.command, b.payload.empty() ? nullptr : b.payload.data(), b.length, b.requestId);
}

void CMainFrame::OnDialogCloseEvent(ApiMsgEvent& e) { OnDialogClose(e.Window()); }

void CMainFrame::OnDialogClose(CTapdealDialog* window) {
    if (m_bClosing) return;
    ProcessState& s = State();
    std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
    // A second close event for the same window finds nothing to erase and ends here, before the
    // pointer is used.
    if (!s.windows.erase(window)) return;
    // The size of the window closed last is kept in the process state.
    const wxSize size = window->GetSize();
    s.dlgWidth = size.x;
    s.dlgHeight = size.y;
    // Done before the window goes, so that a late reply is not matched to it.
    ForgetWindowRequests(window);
    window->m_bClosing = true;
    window->Destroy();
}

void CMainFrame::OnCloseFrame(wxCloseEvent&) {
    // Cleared first, so that no further message is queued to a frame about to be destroyed.
    if (g_frame.load() == this) g_frame = nullptr;
    Destroy();
}

void CMainFrame::OnApiMsgArrive(int status, int command, const char* payload, int length, int requestId) {
    ProcessState& s = State();
    switch (RouteOf(command)) {
    case Route::Session:
        OnSessionMessage(command, status);
        return;
    case Route::Reference:
        OnReferenceReply(status, length, command, payload);
        return;
    case Route::Request: {
        std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
        CTapdealDialog* w = FindRequestWindow(requestId);
        if (!w) return;
        // A handled reply leaves the map; a closed window's replies are dropped.
        ForgetRequest(requestId);
        // The pointer comes from the request map, so it is looked up in the window set before
        // anything of the window is read.
        if (s.windows.count(w) && !w->m_bClosing) w->OnApiMessage(command, length, payload, status, requestId);
        return;
    }
    case Route::Broadcast: {
        // The account's figures asked anew: a new trading day lists other contracts.
        if (command == PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY && g_bInstrumentsLoaded)
            Send(PLUSIN_CMD_QRY_TRADING_DAY, nullptr, 0);
        std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
        const std::vector<CTapdealDialog*> all(s.windows.begin(), s.windows.end());
        for (CTapdealDialog* w : all)
            if (s.windows.count(w) && !w->m_bClosing) w->OnApiMessage(command, length, payload, status, requestId);
        return;
    }
    case Route::Instrument: {
        int size = 0, offset = 0;
        // Failed pushes and those with a broken length are ignored. A length of several whole
        // records passes: contract and quote are read from the first, and the windows get the
        // whole payload.
        if (status != 0 || !payload || !PushRecord(command, &size, &offset) || length <= 0 || length % size != 0) return;
        // The smaller of the two lengths keeps the read inside the record.
        const std::string instrument = FieldText(payload + offset, std::min(64, size - offset));
        std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
        if (command == PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA) {
            PlatformStru_DepthMarketData quote;
            // The payload is a plain byte buffer with no promise of alignment for the record's
            // doubles, so it is copied instead of cast.
            std::memcpy(&quote, payload, sizeof quote);
            // Runs ahead of the windows and whether or not one shows this contract, so an order
            // does not depend on its window being open.
            TriggerConditionalOrders(quote);
        }
        const std::vector<CTapdealDialog*> all(s.windows.begin(), s.windows.end());
        for (CTapdealDialog* w : all)
            if (s.windows.count(w) && !w->m_bClosing && SameInstrument(w->m_strInstrumentID, instrument))
                w->OnApiMessage(command, length, payload, 0, requestId);
        return;
    }
    case Route::Drop:
        return;
    }
}

void CMainFrame::OnSessionMessage(int command, int status) {
    if (command == PLUSIN_CMD_REGISTER_RSP) {
        if (status != 0) {
            // A quit during the box destroys the frame.
            const wxWeakRef<CMainFrame> alive(this);
            TapdealMessageBox(nullptr, U("一键下单功能初始化失败，无法登录到Quillmarsh"), U("错误提示"),
                              wxOK | wxICON_ERROR);
            // Closing is left until this handler has returned, since it destroys the frame.
            if (alive) CallAfter([this] { Close(true); });
            return;
        }
        Send(PLUSIN_CMD_QRY_PRODUCT_TEXT, nullptr, 0);
        // The answer to this one starts the chain that loads the contracts.
        Send(PLUSIN_CMD_QRY_EXCHANGE_IDS, nullptr, 0);
        Send(PLUSIN_CMD_QRY_ALL_PRODUCT_INFO, nullptr, 0);
    } else if (command == PLUSIN_CMD_ACTIVATE) {
        // Remembered because the activation may come before the contracts are loaded. In that case
        // the end of the first load asks for the current instrument.
        m_bActivationPending = 1;
        if (g_bInstrumentsLoaded) ReqCurrentInstrument();
    } else if (command == PLUSIN_CMD_QUIT) {
        Quit();
    }
}

void CMainFrame::Quit() {
    // Set before anything is closed, so that messages and close events still queued are ignored.
    // Windows closed from here therefore do not pass through OnDialogClose and leave the saved
    // size alone.
    m_bClosing = 1;
    CloseProcessDialogs();
    {
        std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
        CloseAllWindows();
    }
    CloseProcessDialogs();
    // Deferred so that the handler or timer that called Quit can finish before the frame is
    // destroyed.
    CallAfter([this] { Close(true); });
}

void CMainFrame::OnReferenceReply(int status, int length, int command, const char* payload) {
    ProcessState& s = State();
    switch (command) {
    case PLUSIN_CMD_RSP_PRODUCT_TEXT:
        if (status == 0 && length >= 1 && payload) s.productText = FieldText(payload, static_cast<size_t>(length));
        return;
    case PLUSIN_CMD_RSP_ALL_PRODUCT_INFO: {
        const int size = sizeof(PlatformStru_ProductInfo);
        if (status != 0 || !payload || length % size != 0) return;
        for (int at = 0; at + size <= length; at += size) {
            std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
            // The first 52 bytes of a record are the key and the next 9 its exchange. emplace
            // keeps the entry filed first, so a repeated answer leaves known products as they are.
            s.productExchange.emplace(FieldText(payload + at, 52), FieldText(payload + at + 52, 9));
        }
        return;
    }
    case PLUSIN_CMD_RSP_EXCHANGE_IDS: {
        const int size = plugin::kShortSlot;
        // An empty answer is taken on the first load but ends a reload, because it would replace
        // working lists with nothing.
        if (status != 0 || !payload || length % size != 0 || (m_bReloading && length == 0)) {
            if (m_bReloading) AbandonReload();
            return;
        }
        m_exchangeQueue.clear();
        std::set<std::string> ids;
        for (int at = 0; at + size <= length; at += size) {
            const std::string id = FieldText(payload + at, size);
            m_exchangeQueue.push_back(id);
            ids.insert(id);
        }
        if (m_bReloading) {
            // Kept aside until the contracts are complete, so that the windows do not see new
            // exchanges with old contracts.
            m_freshExchanges = ids;
        } else {
            std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
            s.exchangeIds = ids;
        }
        // One exchange is asked at a time. With A and B in the queue, A goes out now and B when
        // the contracts of A have come, so an empty queue at that point means the last answer is
        // in.
        if (!m_exchangeQueue.empty()) {
            const std::string first = m_exchangeQueue.front();
            m_exchangeQueue.pop_front();
            ReqInstrumentIds(first);
        }
        return;
    }
    case PLUSIN_CMD_RSP_INSTRUMENT_IDS: {
        const int size = plugin::kInstrumentSlot;
        // Length 0 is accepted: an exchange without contracts must not stop the chain.
        if (status != 0 || length < 0 || length % size != 0 || (length > 0 && !payload)) {
            if (m_bReloading) AbandonReload();
            return;
        }
        for (int at = 0; at + size <= length; at += size) {
            const std::string id = FieldText(payload + at, size);
            if (m_bReloading) {
                m_freshIds.insert(id);
                continue;
            }
            std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
            s.instrumentIds.insert(id);
        }
        if (!m_exchangeQueue.empty()) {
            const std::string next = m_exchangeQueue.front();
            m_exchangeQueue.pop_front();
            ReqInstrumentIds(next);
        } else if (m_bReloading) {
            m_bReloading = false;
            // Set only when a reload is complete. If the reload for a new day is abandoned, the
            // old day stays and the next answer naming the new one starts it again.
            m_listsDay = m_reloadDay;
            std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
            // After the swap m_freshIds holds the former contracts, which is what TellDelisted
            // compares with the new ones. The lock covers both swaps and the comparison, so other
            // holders of it see the lists change together.
            s.instrumentIds.swap(m_freshIds);
            s.exchangeIds.swap(m_freshExchanges);
            TellDelisted(m_freshIds);
            m_freshIds.clear();
            m_freshExchanges.clear();
            TraceShown("contracts of trading day " + m_listsDay + ": " + std::to_string(s.instrumentIds.size()));
        } else {
            // End of the first load. From here on an activation is answered at once instead of
            // waiting.
            g_bInstrumentsLoaded = true;
            if (m_bActivationPending) ReqCurrentInstrument();
            Send(PLUSIN_CMD_QRY_TRADING_DAY, nullptr, 0);  // the day the lists belong to
        }
        return;
    }
    case PLUSIN_CMD_RSP_TRADING_DAY: {
        if (m_bReloading) return;  // one reload at a time
        const std::string day =
            status == 0 && payload && length > 0 ? FieldText(payload, static_cast<size_t>(std::min(length, 32))) : "";
        if (day.empty()) {
            // Lists of a day not known: the first day named loads them again.
            if (m_listsDay.empty() && g_bInstrumentsLoaded) m_listsDay = kUnknownDay;
            return;
        }
        // The first day named is only noted, as the lists have just been loaded.
        if (m_listsDay.empty()) {
            m_listsDay = day;
            return;
        }
        // If the lists are of day A and B is named, they reload and the flag is set. The next
        // answer B reloads once more and clears it, and further answers B end here.
        if (day == m_listsDay) {
            // The terminal may still have been taking in the new day's contracts at the first
            // reload: once more, at the next answer of that day.
            if (!m_bCheckAgain) return;
            m_bCheckAgain = false;
        } else {
            m_bCheckAgain = true;
        }
        // The old lists stay in use until all the new ones have come.
        m_bReloading = true;
        m_reloadDay = day;
        m_freshIds.clear();
        m_freshExchanges.clear();
        Send(PLUSIN_CMD_QRY_EXCHANGE_IDS, nullptr, 0);
        return;
    }
    case PLUSIN_CMD_RSP_CURRENT_INSTRUMENT: {
        if (!m_bActivationPending) return;
        // Cleared before any box opens, so that a second answer arriving meanwhile is ignored.
        m_bActivationPending = 0;
        // A quit during a box destroys the frame: nothing of it is touched after one.
        const wxWeakRef<CMainFrame> alive(this);
        std::string id;
        // Any other length counts as a failed answer.
        if (status == 0 && payload && length == plugin::kInstrumentSlot) {
            id = FieldText(payload, plugin::kInstrumentSlot);
            if (id.empty())
                TapdealMessageBox(nullptr, U("未正确选择合约，相关功能暂无法生效"), U("错误提示"),
                                  wxOK | wxICON_WARNING);
        } else {
            TapdealMessageBox(nullptr, U("未正确选择合约，相关功能暂无法生效"), U("错误提示"), wxOK | wxICON_WARNING);
        }
        // The id may be empty here: after the warning a window without a contract is opened, where
        // one can still be chosen.
        if (alive && !m_bClosing) OpenInstrumentWindow(id);
        return;
    }
    default:
        return;
    }
}

// Works on the lists already swapped. With former contracts a and b, c dropped earlier and a new
// list of b and c, the result is a alone: b is still listed and c is listed again.
void CMainFrame::TellDelisted(const std::set<std::string>& before) {
    ProcessState& s = State();
    std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
    // Those dropped earlier stay dropped until a day lists them again.
    std::set<std::string> dropped;
    const auto drop = [&](const std::set<std::string>& ids) {
        for (const std::string& id : ids)
            if (!ListedInstrument(s.instrumentIds, id)) dropped.insert(id);
    };
    drop(s.delistedIds);
    drop(before);
    s.delistedIds.swap(dropped);
    // Their conditional orders would be sent at a late quote.
    for (const std::string& id : s.delistedIds) RemoveConditionalOrdersOf(id);
    const std::vector<CTapdealDialog*> all(s.windows.begin(), s.windows.end());
    // A window already marked as delisted is passed over, so it is not told again at the next
    // reload. One without a contract has nothing to lose.
    for (CTapdealDialog* w : all) {
        const std::string& id = w->m_strInstrumentID;
        if (s.windows.count(w) && !w->m_bClosing && !w->m_bDelisted && !id.empty() &&
            ListedInstrument(s.delistedIds, id)) {
            TraceShown("no longer listed " + id);
            w->OnContractDelisted();
        }
    }
}

bool ListedInstrument(const std::set<std::string>& ids, const std::string& instrument) {
    // The exact lookup is quick and settles the usual case. The set is sorted with regard to case,
    // so a match without it needs the full pass below.
    if (ids.count(instrument)) return true;
    for (const std::string& id : ids)
        if (SameInstrument(id, instrument)) return true;
    return false;
}

// Touches only what the reload had gathered: the lists in use and their day stay as they were.
void CMainFrame::AbandonReload() {
    // The answer just come was the one awaited: nothing more of this reload is on its way.
    m_bReloading = false;
    m_exchangeQueue.clear();
    m_freshIds.clear();
    m_freshExchanges.clear();
}

// The whole fixed-size slot is sent, however short the id.
void ReqInstrumentIds(const std::string& exchangeId) {
    char field[plugin::kShortSlot];
    PutText(field, sizeof field, exchangeId);
    Send(PLUSIN_CMD_QRY_INSTRUMENT_IDS, field, sizeof field);
}

// The answer has an effect only while m_bActivationPending is set.
void ReqCurrentInstrument() { Send(PLUSIN_CMD_QRY_CURRENT_INSTRUMENT, nullptr, 0); }

void BringWindowToFront(wxWindow* window) {
    if (!window) return;
    window->Show();
    // The toolkit's raise; the window manager decides about the focus.
    window->Raise();
}

// Prefers a window that already shows the contract, then one without a contract, and creates a new
// one last. An empty contract asks for an empty window.
void OpenInstrumentWindow(const std::string& instrument) {
    ProcessState& s = State();
    CTapdealDialog* empty = nullptr;
    CTapdealDialog* same = nullptr;
    size_t open = 0;
    {
        std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
        for (CTapdealDialog* w : s.windows) {
            if (w->m_strInstrumentID.empty()) empty = w;
            if (!same && SameInstrument(w->m_strInstrumentID, instrument)) same = w;
        }
        open = s.windows.size();
    }
    // Two empty ids also compare as equal, so an empty request must not count as a match here.
    if (same && !instrument.empty()) {
        BringWindowToFront(same);
        return;
    }
    // Tested before an empty window is reused, so that one counts towards the limit as well.
    if (open >= 4) {
        TapdealMessageBox(nullptr, U("已打开窗口过多，请先关闭一键下单窗口后再尝试此操作"), U("警告"),
                          wxOK | wxICON_WARNING);
        return;
    }
    CTapdealDialog* w = empty;
    if (w && instrument.empty()) return;
    if (!w) {
        w = new CTapdealDialog();
        if (!w->CreateWindow()) {
            // Not yet in the window set, so nothing else refers to it and it can be deleted
            // directly.
            delete w;
            return;
        }
    }
    BindWindowToInstrument(w, instrument);
    w->LayoutForClientSize();
    w->Refresh();
    BringWindowToFront(w);
    std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
    // Inserted last, when the window is bound and laid out. For a reused window this changes
    // nothing, as the set holds it already.
    s.windows.insert(w);
}

void BindWindowToInstrument(CTapdealDialog* window, const std::string& instrument) {
    // Switched off while the text is set by code, so that the edit does not react as if the user
    // had typed it.
    window->m_bEditReaction = false;
    window->SetInstrumentText(instrument);
    window->m_bEditReaction = true;
    window->SetCaption(U("一键下单 -- ") + qm::GbkToWx(instrument));
    window->ReqInstrumentInfo(instrument);
    window->SubscribeQuote(instrument);
    window->ReqLastQuote(instrument);
    // Pushes are matched against this field, so from here on the window receives those of the new
    // contract.
    window->m_strInstrumentID = instrument;
    window->MarkIfDelisted();
}

void CloseAllWindows() {
    ProcessState& s = State();
    std::lock_guard<std::recursive_mutex> g(s.windowListMutex);
    // All are hidden before the first is destroyed, so that they leave the screen together.
    for (CTapdealDialog* w : s.windows) w->Hide();
    wxMilliSleep(20);
    const std::vector<CTapdealDialog*> all(s.windows.begin(), s.windows.end());
    // Emptied before the windows are destroyed, so a close event still on its way finds nothing in
    // the set.
    s.windows.clear();
    for (CTapdealDialog* w : all) {
        w->m_bClosing = true;
        w->Destroy();
    }
    // Taken inside the window list lock. Code that needs both has to keep this order, or two
    // threads could block each other.
    std::lock_guard<std::recursive_mutex> r(s.requestMapMutex);
    s.requests.clear();
}
