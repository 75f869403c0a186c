/*
 * Turns raw packages arriving on the data-center thread into wx events for the main window. Each
 * callback first has Accept compare the id and size fields, then reads fixed offsets, and its data
 * leaves in a PackageEvent, in the shared data store under an id, or as a number in the event.
 * Posts and changes of target share one lock, so the target must be set before the first
 * subscription and cleared before the window goes. The functions further down are plain rules on
 * text and numbers that touch no shared state.
 */
#include "terminal/app/MainCallbacks.h"

#include <cctype>
#include <cstring>
#include <mutex>

#include <wx/event.h>

#include "terminal/app/PackageEvent.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// The data-center thread posts under this lock, so clearing the target waits for a post in flight.
std::mutex g_targetLock;
// Not owned. While it is null, Post deletes events instead of queueing them.
wxEvtHandler* g_target = nullptr;

// Goes through memcpy because a field inside a byte package need not be aligned for an int32_t.
int32_t ReadInt(const char* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The package's id and size fields match exactly.
bool Accept(const char* package, int bid, int size) {
    // Every callback reads at fixed offsets after this check, so a package whose size field
    // differs is dropped before any field is touched.
    if (!package) return false;
    return ReadInt(package) == bid && ReadInt(package + 8) == size;
}

// Posting hands the event (and the copy it owns) to the target; without one it goes at once.
void Post(wxCommandEvent* ev) {
    std::lock_guard<std::mutex> g(g_targetLock);
    if (g_target) {
        wxQueueEvent(g_target, ev);
        return;
    }
    delete ev;
}

void PostCopy(const wxEventType& type, int intValue, const char* from, size_t size) {
    PackageEvent* ev = new PackageEvent(type, wxID_ANY, from, size);
    ev->SetInt(intValue);
    Post(ev);
}

// The data goes into the shared store and the event carries just the id that PutShareData fills
// in. The connect and disconnect callbacks pass no data and length 0; the login callback passes
// its whole package.
void PostLinkLog(const char* key, const void* data, int32_t length, int32_t value) {
    int32_t id = 0;
    PutShareData(key, data, id, length, value);
    wxCommandEvent* ev = new wxCommandEvent(wxEVT_LINK_LOG, wxID_ANY);
    ev->SetInt(id);
    Post(ev);
}

} // namespace

// Each size must equal the one its callback hands to Accept; if the two drift apart, the callback
// silently ignores its packages.
const MainSubscription kMainSubscriptions[8] = {
    {BID_RtnInstrumentStatus, 120, InstrumentStatusCallBackFunc},
    {BID_FrontDisconnected, 20, FrontDisconnectedCallBackFunc},
    {BID_FrontConnected, 16, FrontConnectedCallBackFunc},
    {BID_RspUserLogin, kLoginPackage, LoginCallBackFunc},
    {BID_RtnTradingNotice, 572, TradingNoticeCallBackFunc},
    {BID_AlertMessage, 528, AlertMessageCallBackFunc},
    {BID_RspQryNotice, kNoticePackage, NoticeCallBackFunc},
    {BID_RspQrySettlementInfoConfirm, 176, SettlementConfirmCallBackFunc},
};

// Once this returns, no callback can still be posting to the previous target, because Post holds
// the same lock while it queues.
void SetMainCallbackTarget(wxEvtHandler* target) {
    std::lock_guard<std::mutex> g(g_targetLock);
    g_target = target;
}

int InstrumentStatusCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_RtnInstrumentStatus, 120)) return 0;
    // The record is the tail of the package: 20 bytes of head plus 100 make the 120 checked above.
    PostCopy(wxEVT_INSTRUMENT_STATUS_LOG, 0, package + 20, kInstrumentStatusRecord);
    return 0;
}

int FrontDisconnectedCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_FrontDisconnected, 20)) return 0;
    const bool trading = package[12] != 0;
    wxCommandEvent* ev = new wxCommandEvent(wxEVT_FRONT_DISCONNECTED, wxID_ANY);
    // The reason travels as a number in the client-data field.
    ev->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(ReadInt(package + 16))));
    Post(ev);
    PostLinkLog(trading ? "LOG_STR_HOST_SERVER_DISCONNECTED" : "LOG_STR_QUOTE_SERVER_DISCONNECTED", nullptr, 0, 1);
    return 0;
}

int FrontConnectedCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_FrontConnected, 16)) return 0;
    PostLinkLog(package[12] != 0 ? "LOG_STR_HOST_SERVER_CONNECTED" : "LOG_STR_QUOTE_SERVER_CONNECTED", nullptr, 0, 0);
    return 0;
}

int LoginCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_RspUserLogin, kLoginPackage)) return 0;
    const bool trading = package[12] != 0;
    const std::string user = FieldText(package + 57, 16), day = FieldText(package + 28, 9);
    // Every login records its session, so the engines know the orders this terminal entered.
    if (ReadInt(package + 184) == 0 && !user.empty()) {
        SetOwnSessionUser(user, day);
        AddOwnSession(ReadInt(package + 116), ReadInt(package + 120));
    }
    // Posted whatever the login's result, with the full package, so the handler can read the error
    // fields itself.
    PostLinkLog(trading ? "LOG_STR_HOST_SERVER_LOGON" : "LOG_STR_QUOTE_SERVER_LOGON", package, kLoginPackage, 2);
    return 0;
}

int TradingNoticeCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_RtnTradingNotice, 572)) return 0;
    PostCopy(wxEVT_TRADING_NOTICE_ALERT, 0, package + 12, kTradingNoticeRecord);
    return 0;
}

int AlertMessageCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_AlertMessage, 528)) return 0;
    // Alerts share the event type of the trading notices; the int value 1 tells them apart from a
    // notice's 0. The copy takes 514 bytes from offset 12.
    PostCopy(wxEVT_TRADING_NOTICE_ALERT, 1, package + 12, kAlertMessageRecord);
    return 0;
}

int NoticeCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_RspQryNotice, kNoticePackage)) return 0;
    PostCopy(wxEVT_NOTICE_ARRIVED, 0, package, kNoticePackage);
    return 0;
}

int SettlementConfirmCallBackFunc(int32_t, char* package) {
    if (!Accept(package, BID_RspQrySettlementInfoConfirm, 176)) return 0;
    // Carries no data: the event just says that the answer has arrived.
    Post(new wxCommandEvent(wxEVT_SETTLEMENT_CONFIRM_QUERIED, 0));
    return 0;
}

const char* InstrumentStatusKey(char status) {
    switch (status) {
    case '0': return "LOG_STR_BEFORE_TRADE";
    case '1': return "LOG_STR_NO_TRADE";
    case '2': return "LOG_STR_CONTINOUS";
    case '3': return "LOG_STR_AUCTION_ORDERING";
    case '4': return "LOG_STR_AUCTION_BALANCE";
    case '5': return "LOG_STR_AUCTION_MATCH";
    case '6': return "LOG_STR_CLOSE";
    default: return "";
    }
}

int NoticeIndexOf(const char* label) {
    int i = 0;
    while (i < 2 && label[i] == ' ') ++i;
    // Stays -1 until a digit is seen. "12" gives 1 and then 12, " 7" skips the blank and gives 7,
    // "3a" stops at 3, and "a1" leaves -1.
    int value = -1;
    for (; i < 2 && label[i] >= '0' && label[i] <= '9'; ++i) value = (value < 0 ? 0 : value * 10) + (label[i] - '0');
    return value;
}

bool LoginMessageShown(int32_t errorId, const std::string& msg) {
    if (errorId != 0 || msg.empty()) return false;
    std::string lower = msg;
    // Only ASCII letters are folded; GBK's two-byte characters stay as they are.
    for (size_t i = 0; i < lower.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(lower[i]);
        if (c >= 0x80) {
            // Steps over the second byte too, since a GBK trail byte can fall in the range of
            // ASCII letters and folding it would change the character.
            ++i;
            continue;
        }
        lower[i] = static_cast<char>(std::tolower(c));
    }
    return lower.find("no error") == std::string::npos && lower.find("\xD5\xFD\xC8\xB7") == std::string::npos;  // 正确
}

// Empty pages do not count. With counts 30, 0 and 25 and a limit of 20 there are 2 pages and 55
// records, and 55 > 40 asks; with 15, 0 and 25 the sum 40 does not.
bool NeedsRequeryPrompt(const std::vector<long>& counts, int maxItemCount) {
    long pages = 0, sum = 0;
    for (long c : counts)
        if (c > 0) {
            ++pages;
            sum += c;
        }
    return pages > 0 && sum > pages * static_cast<long>(maxItemCount);
}

// A field that fills its width has no terminator, so the length is bounded by the width.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// A send time of "09:30:00" puts "09:30:00:" and a line break before the content; an empty one
// leaves the content alone.
std::string TradingNoticeText(const char* record) {
    const std::string sendTime = FieldText(record + 24, 9);
    std::string text;
    if (!sendTime.empty()) text = sendTime + ":\r\n";
    return text + FieldText(record + 33, kTradingNoticeRecord - 33);
}

void InitNoticePackage(char* package) {
    std::memset(package, 0, kNoticePackage);
    // With id and size filled in, the package passes the check in NoticeCallBackFunc like a
    // received one.
    const int32_t bid = BID_RspQryNotice, size = kNoticePackage;
    std::memcpy(package, &bid, 4);
    std::memcpy(package + 8, &size, 4);
    package[16] = 1;
}
