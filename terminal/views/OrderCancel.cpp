/*
 * Supplies what a cancel command needs around the request itself: the status test, the
 * confirmation text, the filled action record, the message box and the log line. Orders come in by
 * reference and results go out as values or in the caller's record, so no order is kept between
 * calls. The shared state is two replaceable callbacks: one stands in for the message box, the
 * other delivers the profit-and-loss references and is kept under a mutex.
 */
#include "terminal/views/OrderCancel.h"

#include <cstring>
#include <mutex>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/FileOpr.h"
#include "terminal/views/OrderNotices.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"


namespace ordercancel {

namespace {

std::mutex g_sourceLock;
MessageBoxFn g_messageBox;
PLOrderSource g_source;

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

template <size_t N>
std::string Field(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

// Copies up to the source's terminator or its end, cuts what does not fit and always terminates
// dst: with N = 13 and 20 characters in src, n is 12 and dst[12] becomes 0.
template <size_t N, size_t M>
void Copy(char (&dst)[N], const char (&src)[M])
{
    const size_t n = strnlen(src, M) < N - 1 ? strnlen(src, M) : N - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

template <class A>
void FillSix(const PlatformStru_OrderInfo& o, A& a)
{
    // Zeroing first leaves the fields not copied below, and the bytes behind each copied text, at
    // zero.
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    Copy(a.OrderRef, o.OrderRef);
    a.FrontID = o.FrontID;
    a.SessionID = o.SessionID;
    Copy(a.ExchangeID, o.ExchangeID);
    Copy(a.OrderSysID, o.OrderSysID);
    Copy(a.InstrumentID, o.InstrumentID);
}

} // namespace

// 'b': a stop order waiting untouched at the front is withdrawn like a queueing one.
bool IsCancellable(char s) { return s == '1' || s == '3' || s == 'a' || s == 'b'; }

std::string ConfirmLine(IPlatformSingleSvr* svr, const PlatformStru_OrderInfo& o, bool parked)
{
    const double tick = ordernotice::TickOf(svr, o.InstrumentID);
    const std::string format = ordernotice::TextWithFormatCheck(parked ? "PARKEDCANCELQTYPRC_FORMAT" : "CANCELQTYPRC_FORMAT",
                                                                "%s%s%s%s%s%s%s");
    // The seven texts fill the seven %s of the format one by one, so their order and number must
    // stay.
    return CfgMgr::StripMarkers(ordernotice::Format(
        format, {Trim(Field(o.OrderSysID)), CFieldValueTool::OffsetFlag2String(o.CombOffsetFlag[0]),
                 CFieldValueTool::Direction2String(o.Direction), Field(o.InstrumentID), Int2String(o.VolumeTotalOriginal),
                 FormatPriceByTick(o.LimitPrice, tick), CFieldValueTool::HedgeFlag2String(o.CombHedgeFlag[0])}));
}

void FillAction(const PlatformStru_OrderInfo& o, CThostFtdcInputOrderActionField& a) { FillSix(o, a); }
void FillParkedAction(const PlatformStru_OrderInfo& o, CThostFtdcParkedOrderActionField& a) { FillSix(o, a); }

void SetMessageBoxFn(MessageBoxFn fn) { g_messageBox = std::move(fn); }

int ShowMessageBox(const std::string& textKey, const std::string& captionKey, long style)
{
    if (g_messageBox) return g_messageBox(textKey, captionKey, style);
    return ShowModalBox(YbText(textKey.c_str()), YbText(captionKey.c_str()), style, nullptr);
}

void SetPLOrderSource(PLOrderSource source)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    g_source = std::move(source);
}

std::vector<PLOrderRef> ReadPLOrders()
{
    // The reader is copied out and called after the lock is released, so a reader that takes its
    // own lock does not do so while this one is held.
    PLOrderSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceLock);
        source = g_source;
    }
    return source ? source() : std::vector<PLOrderRef>();
}

int CountAttachedPLOrders(const PlatformStru_OrderInfo& o, const std::vector<PLOrderRef>& refs)
{
    const bool hasSysId = o.OrderSysID[0] != 0;
    int n = 0;
    for (const PLOrderRef& r : refs) {
        // Once the order has a system id, that id alone decides. It is compared over the whole
        // array, so padding and bytes behind the terminator must match too, while OrderRef counts
        // only up to its terminator.
        if (hasSysId) {
            if (std::memcmp(r.OrderSysID, o.OrderSysID, sizeof r.OrderSysID) == 0) ++n;
        } else if (r.FrontID == o.FrontID && r.SessionID == o.SessionID &&
                   std::strncmp(r.OrderRef, o.OrderRef, sizeof r.OrderRef) == 0) {
            ++n;
        }
    }
    return n;
}

std::string UserLogLine(int kind, bool openOrders, bool asked, bool yes, const std::string& title,
                        const std::string& text)
{
    using ordernotice::Gbk;
    static const char* const heads[3][2] = {
        {"用户单击%s按钮[撤单]并且无需确认", "用户单击%s按钮[撤单]并且选择[%s]确认"},
        {"用户单击%s按钮[预埋撤单]并且无需确认", "用户单击%s按钮[预埋撤单]并且选择[%s]确认"},
        {"用户单击%s按钮[全撤]并且不需要确认", "用户单击%s按钮[全撤]并且选择[%s]确认"},
    };
    // A kind outside 0 to 2 falls back to the plain cancel text. The asked column also decides the
    // number of %s: four with an answer, three without, which the two calls below must match.
    const std::string format = Gbk(heads[kind < 0 || kind > 2 ? 0 : kind][asked ? 1 : 0]) + "\n\"\n%s\n%s\n\"";
    const std::string module = Gbk(openOrders ? "委托模块" : "挂单模块");
    if (asked) return ordernotice::Format(format, {module, Gbk(yes ? "是" : "否"), title, text});
    return ordernotice::Format(format, {module, title, text});
}

void WriteUserLog(const std::string& line)
{
    CFileOpr* log = CFileOpr::GetInstance();
    if (log) log->FormatDailyLogEx(true, "UserOper", "UserOperate", "%s", line.c_str());
}

} // namespace ordercancel
