// The synchronous request wrappers: each refuses unless the trade side is ready, stamps the
// account's identity and the next reference into the record, calls the CTP request on the
// caller's thread, logs it and returns the library's code.
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceLog.h"

namespace {

// Turns the terminal's order, cancel, password, settlement, parked-order, bank-transfer, quote and
// exercise requests into CTP trader API calls. Password and settlement requests build a fresh
// zeroed record, while the others stamp the caller's record in place, so the caller can read back
// a generated reference. Several then send a copy whose texts have been terminated, which makes it
// fit for logging as C strings. A cancel by key is first resolved through the data centre and then
// takes the ordinary order-action path. The login information, the API pointer and the reference
// counters are shared by the wrappers. kNotReady is what they return when no call was made.
constexpr int32_t kNotReady = -999;

// Copies at most N-1 characters of text and zeroes the rest of the field.
template <size_t N>
void PutText(char (&dst)[N], const char* text)
{
    // The field is cleared first, so text must not point into dst: it would be wiped before it was
    // read. A null text leaves the field empty.
    std::memset(dst, 0, N);
    // strnlen stops at N-1, so at least one zero from the memset remains as terminator. With N =
    // 5, "ABCDEFG" is stored as "ABCD".
    if (text) std::memcpy(dst, text, strnlen(text, N - 1));
}
// Strings go through their C form, so an embedded zero character ends the copied text early.
template <size_t N>
void PutText(char (&dst)[N], const std::string& text)
{
    PutText(dst, text.c_str());
}
// Copies a field of the caller's record, cut to the destination's width less one character.
template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M])
{
    std::memset(dst, 0, N);
    // The smaller of the two widths sets the limit, which keeps both the read and the write in
    // bounds. With N = 9 and M = 5, or the reverse, at most 4 characters are taken.
    const size_t max = (N < M ? N : M) - 1;
    // The scan is bounded by max as well as by a zero, so a source slot filled to its last byte
    // without a terminator is still read within its bounds.
    size_t n = 0;
    while (n < max && src[n]) ++n;
    std::memcpy(dst, src, n);
}
// A text field of the caller's record ends within its slot.
template <size_t N>
void Terminate(char (&field)[N])
{
    // Gives up the last character of a completely full slot; a shorter text keeps its value, since
    // its own terminator comes earlier.
    field[N - 1] = '\0';
}

// Writes a reference as decimal text right-aligned in 12 characters, so 42 becomes ten spaces
// followed by "42". The fixed width makes non-negative references sort as text in the same order
// as they do as numbers.
template <size_t N>
void PutRef(char (&dst)[N], int32_t ref)
{
    // Twelve characters plus the terminator need 13 bytes. In a narrower field PutText would cut
    // digits off the right end and different references could become equal, so this is refused at
    // compile time. An int32_t needs at most 11 characters, so the width of 12 is never exceeded.
    static_assert(N >= 13, "reference fields hold 12 characters");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12d", ref);
    PutText(dst, buf);
}

// The detailed log form: name=[value] pairs separated by ",\t ", five to a line.
class DetailText {
public:
    // The value must be non-null and zero-terminated, because it is appended as a C string. This
    // is why callers terminate record fields before describing them.
    void Text(const char* name, const char* value) { Add(name, value); }
    // Prints the character's numeric code, so '0' appears as 48. An unset code of zero then shows
    // as 0 instead of putting a zero byte in the text, and the unsigned cast keeps high codes from
    // turning negative.
    void Code(const char* name, char value) { Int(name, static_cast<unsigned char>(value)); }
    void Int(const char* name, int32_t value)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d", value);
        Add(name, buf);
    }
    // The cast prints the 32-bit pattern, so a negative session number such as -1 appears as
    // 0xffffffff.
    void Hex(const char* name, int32_t value)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%#x", static_cast<unsigned>(value));
        Add(name, buf);
    }
    // %g keeps six significant digits and switches to exponent form for extreme values, so
    // 123456.7 is logged as 123457. Only the log text is rounded; the record keeps its full value.
    void Price(const char* name, double value)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", value);
        Add(name, buf);
    }
    // Takes no value at all, so the content and its length cannot reach the log; the field's name
    // still shows that it belongs to the record.
    void Secret(const char* name) { Add(name, "******"); }
    // The pointer belongs to this object and stays valid only until the next field is added or the
    // object is destroyed.
    const char* c_str() const { return m_Text.c_str(); }

private:
    void Add(const char* name, const char* value)
    {
        // The separator is written before a field, not after it, so the text never ends in a
        // comma. The count is that of the fields already present: at 5 the sixth field starts a
        // new line, and at 0 nothing is written, because m_Text already begins with a line break
        // and indent.
        if (m_Count > 0) m_Text += (m_Count % 5 == 0) ? ",\n\t\t\t " : ",\t ";
        m_Text += name;
        m_Text += "=[";
        m_Text += value;
        m_Text += "]";
        ++m_Count;
    }
    std::string m_Text = "\n\t\t\t ";
    int m_Count = 0;
};

// The fields an order and a parked order share, in their order; the price type is the caller's,
// before the CFFEX any-price rule.
template <class Order>
void DescribeInputOrder(DetailText& d, const Order& o, char priceType)
{
    d.Text("BrokerID", o.BrokerID);
    d.Text("InvestorID", o.InvestorID);
    d.Text("InstrumentID", o.InstrumentID);
    d.Text("OrderRef", o.OrderRef);
    d.Text("UserID", o.UserID);
    // Taken from the argument and not from o: the parked-order caller passes its outgoing copy as
    // o, where the price type may already have been rewritten.
    d.Code("OrderPriceType", priceType);
    d.Code("Direction", o.Direction);
    d.Text("CombOffsetFlag", o.CombOffsetFlag);
    d.Text("CombHedgeFlag", o.CombHedgeFlag);
    d.Price("LimitPrice", o.LimitPrice);
    d.Int("VolumeTotalOriginal", o.VolumeTotalOriginal);
    d.Code("TimeCondition", o.TimeCondition);
    d.Text("GTDDate", o.GTDDate);
    d.Code("VolumeCondition", o.VolumeCondition);
    d.Int("MinVolume", o.MinVolume);
    d.Code("ContingentCondition", o.ContingentCondition);
    d.Price("StopPrice", o.StopPrice);
    d.Code("ForceCloseReason", o.ForceCloseReason);
    d.Int("IsAutoSuspend", o.IsAutoSuspend);
    d.Text("BusinessUnit", o.BusinessUnit);
    d.Int("RequestID", o.RequestID);
    d.Int("UserForceClose", o.UserForceClose);
}

// Takes separate values instead of a record because the order action and the parked order action
// are different CTP types without a common base. Both callers must pass the arguments in the same
// order, as neighbouring parameters of the same type would be swapped without a compile error.
void DescribeOrderAction(DetailText& d, const char* brokerId, const char* investorId, int32_t actionRef,
                         const char* orderRef, int32_t requestId, int32_t frontId, int32_t sessionId,
                         const char* exchangeId, const char* orderSysId, char actionFlag, double limitPrice,
                         int32_t volumeChange, const char* userId, const char* instrumentId)
{
    d.Text("BrokerID", brokerId);
    d.Text("InvestorID", investorId);
    d.Int("OrderActionRef", actionRef);
    d.Text("OrderRef", orderRef);
    d.Int("RequestID", requestId);
    d.Int("FrontID", frontId);
    d.Hex("SessionID", sessionId);
    d.Text("ExchangeID", exchangeId);
    d.Text("OrderSysID", orderSysId);
    d.Code("ActionFlag", actionFlag);
    d.Price("LimitPrice", limitPrice);
    d.Int("VolumeChange", volumeChange);
    d.Text("UserID", userId);
    d.Text("InstrumentID", instrumentId);
}

} // namespace

// Both conditions matter: the wrappers call through the API pointer, and an existing API object
// alone does not mean that the login has been completed.
bool CPlatFormService::TradeReady() const
{
    return m_pTraderApi.load() != nullptr && m_LoginInfo.TradeStatus.load() == TradeStatus_Ready;
}

// The logging form of TradeReady, used as the first step of a wrapper so that a refusal changes
// neither the caller's record nor a reference counter.
bool CPlatFormService::CheckTradeReady()
{
    if (TradeReady()) return true;
    SVC_LOG("交易API还未准备就绪, 可能登入未成功或正在重连");
    return false;
}

// Without a data centre the answer is an empty string. The CFFEX comparison then fails and an
// any-price order goes out with its price type unchanged.
std::string CPlatFormService::ExchangeOf(const char* instrumentId)
{
    return m_pDataCenter ? m_pDataCenter->GetExchangeID(instrumentId) : std::string();
}

// Only the two passwords come from the caller's record; its broker and user are ignored in favour
// of the logged-in ones. The caller's record is left unchanged, and the log line carries the
// identity but no password.
int32_t CPlatFormService::ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    CThostFtdcUserPasswordUpdateField req{};
    PutText(req.BrokerID, m_LoginInfo.BrokerID);
    PutText(req.UserID, m_LoginInfo.UserID);
    CopyText(req.OldPassword, field.OldPassword);
    CopyText(req.NewPassword, field.NewPassword);
    const int32_t ret = m_pTraderApi.load()->ReqUserPasswordUpdate(&req, requestId);
    SVC_LOG("ReqUserPasswordUpdate(用户口令更新请求):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],UserID=[%s]", ret,
            requestId, req.BrokerID, req.UserID);
    return ret;
}

// For a password change that must precede a successful login, so it asks only for an API object
// and not for the ready status. The user is therefore taken from the caller's record.
int32_t CPlatFormService::ReqUserPasswordUpdate_nologin(CThostFtdcUserPasswordUpdateField& field, int32_t requestId)
{
    // Loaded once, so the null test and the call below use the same pointer.
    CThostFtdcTraderApi* api = m_pTraderApi.load();
    if (!api) return kNotReady;
    CThostFtdcUserPasswordUpdateField req{};
    // The forced change of a first login belongs to the broker of this login.
    PutText(req.BrokerID, m_LoginInfo.BrokerID);
    CopyText(req.UserID, field.UserID);
    CopyText(req.OldPassword, field.OldPassword);
    CopyText(req.NewPassword, field.NewPassword);
    const int32_t ret = api->ReqUserPasswordUpdate(&req, requestId);
    SVC_LOG("ReqUserPasswordUpdate_nologin(用户口令更新请求):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],UserID=[%s]",
            ret, requestId, req.BrokerID, req.UserID);
    return ret;
}

int32_t CPlatFormService::ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& field,
                                                          int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    CThostFtdcTradingAccountPasswordUpdateField req{};
    PutText(req.BrokerID, m_LoginInfo.BrokerID);
    // The funds account is identified by the login's UserID here, whereas the bank transfers below
    // fill AccountID from InvestorID.
    PutText(req.AccountID, m_LoginInfo.UserID);
    CopyText(req.OldPassword, field.OldPassword);
    CopyText(req.NewPassword, field.NewPassword);
    CopyText(req.CurrencyID, field.CurrencyID);
    const int32_t ret = m_pTraderApi.load()->ReqTradingAccountPasswordUpdate(&req, requestId);
    SVC_LOG("ReqTradingAccountPasswordUpdate(资金账户口令更新请求):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],"
            "AccountID=[%s]",
            ret, requestId, req.BrokerID, req.AccountID);
    return ret;
}

// Works in two stages: the caller's order is stamped in place, then copied field by field into the
// CTP record, because the two are different types. The caller gets back RequestID and OrderRef for
// matching later answers. Whatever it had put in the identity fields is overwritten.
int32_t CPlatFormService::ReqOrderInsert(PlatformStru_InputOrder& order, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;

    order.RequestID = requestId;
    PutText(order.BrokerID, m_LoginInfo.BrokerID);
    PutText(order.InvestorID, m_LoginInfo.InvestorID);
    PutText(order.UserID, m_LoginInfo.UserID);
    // Incremented before use: if the counter stands at 41, this order gets 42. Parked orders draw
    // from the same counter, so the two kinds do not share a number. The reference stays used even
    // if the call below fails.
    PutRef(order.OrderRef, ++m_CurOrderRef);

    // Zero-initialised so that CTP fields without a counterpart in the copy below go out empty. A
    // field newly added to the platform's order must also be copied here to reach the exchange
    // side.
    CThostFtdcInputOrderField req{};
    CopyText(req.BrokerID, order.BrokerID);
    CopyText(req.InvestorID, order.InvestorID);
    CopyText(req.InstrumentID, order.InstrumentID);
    CopyText(req.OrderRef, order.OrderRef);
    CopyText(req.UserID, order.UserID);
    req.OrderPriceType = order.OrderPriceType;
    req.Direction = order.Direction;
    CopyText(req.CombOffsetFlag, order.CombOffsetFlag);
    CopyText(req.CombHedgeFlag, order.CombHedgeFlag);
    req.LimitPrice = order.LimitPrice;
    req.VolumeTotalOriginal = order.VolumeTotalOriginal;
    req.TimeCondition = order.TimeCondition;
    CopyText(req.GTDDate, order.GTDDate);
    req.VolumeCondition = order.VolumeCondition;
    req.MinVolume = order.MinVolume;
    req.ContingentCondition = order.ContingentCondition;
    req.StopPrice = order.StopPrice;
    req.ForceCloseReason = order.ForceCloseReason;
    req.IsAutoSuspend = order.IsAutoSuspend;
    CopyText(req.BusinessUnit, order.BusinessUnit);
    req.RequestID = order.RequestID;
    req.UserForceClose = order.UserForceClose;
    req.IsSwapOrder = order.IsSwapOrder;
    // CFFEX takes no any-price orders: they go out as best-price orders.
    if (req.OrderPriceType == CtpOrderPriceType::AnyPrice && ExchangeOf(req.InstrumentID) == "CFFEX")
        req.OrderPriceType = CtpOrderPriceType::BestPrice;

    // A zero result means only that the request was handed over; acceptance or rejection of the
    // order arrives later through the API's callbacks.
    const int32_t ret = m_pTraderApi.load()->ReqOrderInsert(&req, requestId);

    if (PlatformCfg::Log::ReqOrderInsert) {
        DetailText d;
        // Describes the caller's order, not req, so for a CFFEX any-price order the log shows the
        // type that was asked for and not the best-price type that was sent.
        DescribeInputOrder(d, order, order.OrderPriceType);
        d.Int("IsSwapOrder", order.IsSwapOrder);
        SVC_LOG("ReqOrderInsert(报单录入请求):ret=[%d],nRequestID=[%d]%s", ret, requestId, d.c_str());
    } else {
        SVC_LOG("ReqOrderInsert(报单录入请求):ret=[%d],nRequestID=[%d]\n\t\t\t OrderRef=[%s],\n\t\t\t RequestID=[%d]",
                ret, requestId, order.OrderRef, order.RequestID);
    }
    return ret;
}

// Follows ReqOrderInsert, but the caller already supplies the CTP type, so the outgoing record is
// a whole copy instead of a field-by-field one.
int32_t CPlatFormService::ReqParkedOrderInsert(CThostFtdcParkedOrderField& order, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;

    order.RequestID = requestId;
    PutText(order.BrokerID, m_LoginInfo.BrokerID);
    PutText(order.InvestorID, m_LoginInfo.InvestorID);
    PutText(order.UserID, m_LoginInfo.UserID);
    PutRef(order.OrderRef, ++m_CurOrderRef);

    // The copy is taken after stamping so that it carries the new identity and reference.
    // Terminating texts and changing the price type then affect the copy alone. The stamped fields
    // need no Terminate, as PutText has already ended them.
    CThostFtdcParkedOrderField req = order;
    Terminate(req.InstrumentID);
    Terminate(req.CombOffsetFlag);
    Terminate(req.CombHedgeFlag);
    Terminate(req.GTDDate);
    Terminate(req.BusinessUnit);
    Terminate(req.ExchangeID);
    Terminate(req.ParkedOrderID);
    Terminate(req.ErrorMsg);
    // The same CFFEX rule as for a direct order. InstrumentID has to be terminated before this,
    // because ExchangeOf reads it as a C string.
    if (req.OrderPriceType == CtpOrderPriceType::AnyPrice && ExchangeOf(req.InstrumentID) == "CFFEX")
        req.OrderPriceType = CtpOrderPriceType::BestPrice;

    const int32_t ret = m_pTraderApi.load()->ReqParkedOrderInsert(&req, requestId);

    if (PlatformCfg::Log::ReqParkedOrderInsert) {
        DetailText d;
        // The texts come from the terminated copy, while the price type comes from the caller's
        // order, so the log shows it as it was before the CFFEX rule.
        DescribeInputOrder(d, req, order.OrderPriceType);
        d.Text("ExchangeID", req.ExchangeID);
        d.Text("ParkedOrderID", req.ParkedOrderID);
        d.Code("UserType", req.UserType);
        d.Code("Status", req.Status);
        d.Int("ErrorID", req.ErrorID);
        d.Text("ErrorMsg", req.ErrorMsg);
        d.Int("IsSwapOrder", req.IsSwapOrder);
        SVC_LOG("ReqOrderInsert(预埋报单录入请求):ret=[%d],nRequestID=[%d]%s", ret, requestId, d.c_str());
    } else {
        SVC_LOG("ReqOrderInsert(预埋报单录入请求):ret=[%d],nRequestID=[%d]\n\t\t\t OrderRef=[%s],\n\t\t\t RequestID=[%d]",
                ret, requestId, order.OrderRef, order.RequestID);
    }
    return ret;
}

// Stamps and sends the caller's own record. OrderActionRef, UserID and the fields identifying the
// order stay as the caller filled them.
int32_t CPlatFormService::ReqParkedOrderAction(CThostFtdcParkedOrderActionField& action, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    action.RequestID = requestId;
    PutText(action.BrokerID, m_LoginInfo.BrokerID);
    PutText(action.InvestorID, m_LoginInfo.InvestorID);
    // CTP's delete flag. It replaces whatever the caller set, so this wrapper can only cancel, not
    // modify; the log shows it as 48.
    action.ActionFlag = '0';
    const int32_t ret = m_pTraderApi.load()->ReqParkedOrderAction(&action, requestId);
    if (PlatformCfg::Log::ReqParkedOrderAction) {
        DetailText d;
        DescribeOrderAction(d, action.BrokerID, action.InvestorID, action.OrderActionRef, action.OrderRef,
                            action.RequestID, action.FrontID, action.SessionID, action.ExchangeID, action.OrderSysID,
                            action.ActionFlag, action.LimitPrice, action.VolumeChange, action.UserID,
                            action.InstrumentID);
        SVC_LOG("ReqParkedOrderAction(预埋撤单录入请求):ret=[%d],nRequestID=[%d]%s", ret, requestId, d.c_str());
    } else {
        SVC_LOG("ReqParkedOrderAction(预埋撤单录入请求):ret=[%d],nRequestID=[%d]\n\t\t\t OrderActionRef=[%d],\t "
                "OrderRef=[%s],\t RequestID=[%d],\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t OrderSysID=[%s],\t "
                "ActionFlag=[%d],\n",
                ret, requestId, action.OrderActionRef, action.OrderRef, action.RequestID, action.FrontID,
                static_cast<unsigned>(action.SessionID), action.OrderSysID, action.ActionFlag);
    }
    return ret;
}

// Rebuilds the action from the stored order, so the caller needs only the key. An order that is
// not found, or a missing data centre, gives -1 before readiness is even checked; otherwise
// ReqOrderAction checks readiness, stamps the identity and sends.
int32_t CPlatFormService::ReqCancelOrder(const OrderKey& key, int32_t requestId)
{
    PlatformStru_OrderInfo order;
    if (!m_pDataCenter || !m_pDataCenter->GetOrder(key, order)) return -1;
    CThostFtdcInputOrderActionField action;
    // Leaves the fields not set below at zero, among them LimitPrice, VolumeChange and
    // OrderActionRef.
    std::memset(&action, 0, sizeof action);
    // Copies the full destination width, terminator and padding included, so the stored order's
    // field must be at least as wide as the action's. The same holds for the three text copies
    // below.
    std::memcpy(action.OrderRef, order.OrderRef, sizeof action.OrderRef);
    // FrontID and SessionID together with OrderRef identify an order in CTP, since a reference is
    // only meaningful within its session. ExchangeID with OrderSysID is the exchange's own
    // identification; both are supplied.
    action.FrontID = order.FrontID;
    action.SessionID = order.SessionID;
    std::memcpy(action.ExchangeID, order.ExchangeID, sizeof action.ExchangeID);
    std::memcpy(action.OrderSysID, order.OrderSysID, sizeof action.OrderSysID);
    std::memcpy(action.InstrumentID, order.InstrumentID, sizeof action.InstrumentID);
    return ReqOrderAction(action, requestId);
}

// The common end of every order cancel here, whether it comes by key or with a record filled by
// the caller. That record is changed in place: request number, broker, investor and action flag
// are overwritten.
int32_t CPlatFormService::ReqOrderAction(CThostFtdcInputOrderActionField& action, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    action.RequestID = requestId;
    PutText(action.BrokerID, m_LoginInfo.BrokerID);
    PutText(action.InvestorID, m_LoginInfo.InvestorID);
    // Forces the delete action here too, so a caller cannot use this wrapper to modify an order.
    action.ActionFlag = '0';
    const int32_t ret = m_pTraderApi.load()->ReqOrderAction(&action, requestId);
    if (PlatformCfg::Log::ReqOrderAction) {
        DetailText d;
        DescribeOrderAction(d, action.BrokerID, action.InvestorID, action.OrderActionRef, action.OrderRef,
                            action.RequestID, action.FrontID, action.SessionID, action.ExchangeID, action.OrderSysID,
                            action.ActionFlag, action.LimitPrice, action.VolumeChange, action.UserID,
                            action.InstrumentID);
        SVC_LOG("ReqOrderAction(报单操作请求):ret=[%d],nRequestID=[%d]%s", ret, requestId, d.c_str());
    } else {
        SVC_LOG("ReqOrderAction(报单操作请求):ret=[%d],nRequestID=[%d]\n\t\t\t OrderActionRef=[%d],\t OrderRef=[%s],\t "
                "RequestID=[%d],\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t OrderSysID=[%s],\t ActionFlag=[%d]",
                ret, requestId, action.OrderActionRef, action.OrderRef, action.RequestID, action.FrontID,
                static_cast<unsigned>(action.SessionID), action.OrderSysID, action.ActionFlag);
    }
    return ret;
}

// Clears the pending mark only if it still holds this request's number. If request 8 is pending
// and the answer to 7 arrives late, the mark stays at 8. On a mismatch the exchange writes the
// current value into requestId, which is just this function's copy.
void CPlatFormService::ConfirmationAnswered(int32_t requestId)
{
    m_ConfirmPendingID.compare_exchange_strong(requestId, -1);
}

// Takes no request number from the caller but draws one from the login information, and keeps it
// in m_ConfirmPendingID until the answer arrives; -1 there means that nothing is pending.
int32_t CPlatFormService::ReqSettlementInfoConfirm()
{
    if (!CheckTradeReady()) return kNotReady;
    CThostFtdcSettlementInfoConfirmField req{};
    PutText(req.BrokerID, m_LoginInfo.BrokerID);
    PutText(req.InvestorID, m_LoginInfo.InvestorID);
    const int32_t requestId = m_LoginInfo.NextRequestID();
    // Marked before it goes: the answer may come before the call returns.
    m_ConfirmPendingID = requestId;
    const int32_t ret = m_pTraderApi.load()->ReqSettlementInfoConfirm(&req, requestId);
    // No answer will follow a request that was not sent, so the mark is withdrawn here. Going
    // through the conditional clear keeps a newer confirmation's mark intact.
    if (ret != 0) ConfirmationAnswered(requestId);
    // ConfirmDate and ConfirmTime are not filled in before sending, so they normally appear empty
    // in this line.
    SVC_LOG("ReqSettlementInfoConfirm(投资者结算结果确认):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
            "InvestorID=[%s],\t ConfirmDate=[%s],\t ConfirmTime=[%s]",
            ret, requestId, req.BrokerID, req.InvestorID, req.ConfirmDate, req.ConfirmTime);
    return ret;
}

// The caller chooses the parked order through ParkedOrderID; the broker and investor are replaced
// by those of the login.
int32_t CPlatFormService::ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.InvestorID, m_LoginInfo.InvestorID);
    const int32_t ret = m_pTraderApi.load()->ReqRemoveParkedOrder(&field, requestId);
    // Needed for the %s below. It runs after the call, so the library receives the ID exactly as
    // the caller filled it.
    Terminate(field.ParkedOrderID);
    SVC_LOG("ReqRemoveParkedOrder(请求删除预埋单):ret=[%d],nRequestID=[%d]\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
            "ParkedOrderID=[%s]",
            ret, requestId, field.BrokerID, field.InvestorID, field.ParkedOrderID);
    return ret;
}

// The counterpart for a parked cancel, which is identified by ParkedOrderActionID instead of
// ParkedOrderID.
int32_t CPlatFormService::ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField& field,
                                                     int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.InvestorID, m_LoginInfo.InvestorID);
    const int32_t ret = m_pTraderApi.load()->ReqRemoveParkedOrderAction(&field, requestId);
    // Ends the ID for the log line, again only once the request has been passed on.
    Terminate(field.ParkedOrderActionID);
    SVC_LOG("ReqRemoveParkedOrderAction(请求删除预埋撤单):ret=[%d],nRequestID=[%d]\n\t\t\t BrokerID=[%s],\t "
            "InvestorID=[%s],\t ParkedOrderActionID=[%s]",
            ret, requestId, field.BrokerID, field.InvestorID, field.ParkedOrderActionID);
    return ret;
}

// Sets only the broker and account; bank details, amount, currency and passwords must already be
// in the caller's record, which is sent as it stands.
int32_t CPlatFormService::ReqFromBankToFutureByFuture(CThostFtdcReqTransferField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.AccountID, m_LoginInfo.InvestorID);
    const int32_t ret = m_pTraderApi.load()->ReqFromBankToFutureByFuture(&field, requestId);
    if (PlatformCfg::Log::ReqFromBankToFutureByFuture) {
        // A copy made only for the log: terminating its texts leaves the caller's record
        // untouched. The masked fields are not terminated because their contents are never read.
        CThostFtdcReqTransferField f = field;
        Terminate(f.TradeCode);
        Terminate(f.BankID);
        Terminate(f.BankBranchID);
        Terminate(f.BrokerBranchID);
        Terminate(f.TradeDate);
        Terminate(f.TradeTime);
        Terminate(f.BankSerial);
        Terminate(f.TradingDay);
        Terminate(f.UserID);
        Terminate(f.CurrencyID);
        Terminate(f.Message);
        Terminate(f.DeviceID);
        Terminate(f.BrokerIDByBank);
        Terminate(f.OperNo);
        DetailText d;
        d.Text("TradeCode", f.TradeCode);
        d.Text("BankID", f.BankID);
        d.Text("BankBranchID", f.BankBranchID);
        d.Text("BrokerID", f.BrokerID);
        d.Text("BrokerBranchID", f.BrokerBranchID);
        d.Text("TradeDate", f.TradeDate);
        d.Text("TradeTime", f.TradeTime);
        d.Text("BankSerial", f.BankSerial);
        d.Text("TradingDay", f.TradingDay);
        d.Int("PlateSerial", f.PlateSerial);
        d.Code("LastFragment", f.LastFragment);
        d.Hex("SessionID", f.SessionID);
        // Names, document and account numbers, passwords and the digest are logged as a fixed
        // mask. A sensitive field added to this list must use Secret too, not Text.
        d.Secret("CustomerName");
        d.Code("IdCardType", f.IdCardType);
        d.Secret("IdentifiedCardNo");
        d.Code("CustType", f.CustType);
        d.Secret("BankAccount");
        d.Secret("BankPassWord");
        d.Text("AccountID", f.AccountID);
        d.Secret("Password");
        d.Int("InstallID", f.InstallID);
        d.Int("FutureSerial", f.FutureSerial);
        d.Text("UserID", f.UserID);
        d.Code("VerifyCertNoFlag", f.VerifyCertNoFlag);
        d.Text("CurrencyID", f.CurrencyID);
        d.Price("TradeAmount", f.TradeAmount);
        d.Price("FutureFetchAmount", f.FutureFetchAmount);
        d.Code("FeePayFlag", f.FeePayFlag);
        d.Price("CustFee", f.CustFee);
        d.Price("BrokerFee", f.BrokerFee);
        d.Text("Message", f.Message);
        d.Secret("Digest");
        d.Code("BankAccType", f.BankAccType);
        d.Text("DeviceID", f.DeviceID);
        d.Code("BankSecuAccType", f.BankSecuAccType);
        d.Text("BrokerIDByBank", f.BrokerIDByBank);
        d.Secret("BankSecuAcc");
        d.Code("BankPwdFlag", f.BankPwdFlag);
        d.Code("SecuPwdFlag", f.SecuPwdFlag);
        d.Text("OperNo", f.OperNo);
        d.Int("RequestID", f.RequestID);
        d.Int("TID", f.TID);
        d.Code("TransferStatus", f.TransferStatus);
        SVC_LOG("ReqFromBankToFutureByFuture(期货发起银行资金转期货请求) : ret=[%d],nRequestID=[%d]%s", ret, requestId,
                d.c_str());
    } else {
        SVC_LOG("ReqFromBankToFutureByFuture(期货发起银行资金转期货请求) : ret=[%d],nRequestID=[%d]", ret, requestId);
    }
    return ret;
}

// The opposite direction of the transfer above, with the same two fields stamped and the remaining
// details left to the caller.
int32_t CPlatFormService::ReqFromFutureToBankByFuture(CThostFtdcReqTransferField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.AccountID, m_LoginInfo.InvestorID);
    return m_pTraderApi.load()->ReqFromFutureToBankByFuture(&field, requestId);
}

int32_t CPlatFormService::ReqForQuoteInsert(CThostFtdcInputForQuoteField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.InvestorID, m_LoginInfo.InvestorID);
    PutText(field.UserID, m_LoginInfo.UserID);
    // Quote requests count on their own, so a ForQuoteRef may equal an OrderRef without the two
    // being related.
    PutRef(field.ForQuoteRef, ++m_CurForQuoteRef);
    // The copy is sent and logged, while the caller's record keeps its texts as given and gains
    // the identity and the new ForQuoteRef.
    CThostFtdcInputForQuoteField req = field;
    Terminate(req.InstrumentID);
    Terminate(req.ExchangeID);
    Terminate(req.InvestUnitID);
    Terminate(req.IPAddress);
    Terminate(req.MacAddress);
    const int32_t ret = m_pTraderApi.load()->ReqForQuoteInsert(&req, requestId);
    char fields[512];
    // snprintf limits the text to the buffer and always terminates it, so overlong content would
    // shorten the log line and not affect the request, which has already gone out.
    std::snprintf(fields, sizeof fields,
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ForQuoteRef=[%s],\t UserID=[%s],\t "
                  "ExchangeID=[%s],\t InvestUnitID=[%s],\t IPAddress=[%s],\t MacAddress=[%s]",
                  req.BrokerID, req.InvestorID, req.InstrumentID, req.ForQuoteRef, req.UserID, req.ExchangeID,
                  req.InvestUnitID, req.IPAddress, req.MacAddress);
    // The prepared text is passed as an argument and not as the format, so a percent sign inside a
    // field is printed literally.
    SVC_LOG("ReqForQuoteInsert(请求询价录入):ret=[%d],nRequestID=[%d]\n%s", ret, requestId, fields);
    return ret;
}

// Prepares an option exercise like a parked order: stamp the caller's record, copy it, terminate
// the texts the caller supplied, send the copy. ExecOrderRef has its own counter and comes back in
// the caller's record.
int32_t CPlatFormService::ReqExecOrderInsert(CThostFtdcInputExecOrderField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    field.RequestID = requestId;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.InvestorID, m_LoginInfo.InvestorID);
    PutText(field.UserID, m_LoginInfo.UserID);
    PutRef(field.ExecOrderRef, ++m_CurExecOrderRef);
    CThostFtdcInputExecOrderField req = field;
    Terminate(req.InstrumentID);
    Terminate(req.BusinessUnit);
    Terminate(req.ExchangeID);
    Terminate(req.InvestUnitID);
    Terminate(req.AccountID);
    Terminate(req.CurrencyID);
    Terminate(req.ClientID);
    Terminate(req.IPAddress);
    Terminate(req.MacAddress);
    const int32_t ret = m_pTraderApi.load()->ReqExecOrderInsert(&req, requestId);
    char fields[1024];
    // Single-character codes such as OffsetFlag are printed with %d, so '1' appears as 49 and an
    // unset code as 0.
    std::snprintf(fields, sizeof fields,
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ExecOrderRef=[%s],\t UserID=[%s],\t "
                  "Volume=[%d],\t RequestID=[%d],\t BusinessUnit=[%s],\t OffsetFlag=[%d],\t HedgeFlag=[%d],\t "
                  "ActionType=[%d],\t PosiDirection=[%d],\t ReservePositionFlag=[%d],\t CloseFlag=[%d],\t "
                  "ExchangeID=[%s],\t InvestUnitID=[%s],\t AccountID=[%s],\t CurrencyID=[%s],\t ClientID=[%s],\t "
                  "IPAddress=[%s],\t MacAddress=[%s]",
                  req.BrokerID, req.InvestorID, req.InstrumentID, req.ExecOrderRef, req.UserID, req.Volume,
                  req.RequestID, req.BusinessUnit, req.OffsetFlag, req.HedgeFlag, req.ActionType, req.PosiDirection,
                  req.ReservePositionFlag, req.CloseFlag, req.ExchangeID, req.InvestUnitID, req.AccountID,
                  req.CurrencyID, req.ClientID, req.IPAddress, req.MacAddress);
    SVC_LOG("ReqExecOrderInsert(执行宣告录入请求):ret=[%d],nRequestID=[%d]\n%s", ret, requestId, fields);
    return ret;
}

// Acts on an exercise request that the caller identifies through its reference, front, session or
// exchange number. Unlike the order actions above, it leaves ActionFlag as the caller set it.
int32_t CPlatFormService::ReqExecOrderAction(CThostFtdcInputExecOrderActionField& field, int32_t requestId)
{
    if (!CheckTradeReady()) return kNotReady;
    field.RequestID = requestId;
    PutText(field.BrokerID, m_LoginInfo.BrokerID);
    PutText(field.InvestorID, m_LoginInfo.InvestorID);
    PutText(field.UserID, m_LoginInfo.UserID);
    // The action's own reference is an integer field, so the counter value is stored directly
    // without PutRef's padding.
    field.ExecOrderActionRef = ++m_CurExecOrderActionRef;
    CThostFtdcInputExecOrderActionField req = field;
    // Here ExecOrderRef names the existing request and comes from the caller, so it needs
    // terminating; in ReqExecOrderInsert it was freshly written by PutRef.
    Terminate(req.ExecOrderRef);
    Terminate(req.ExchangeID);
    Terminate(req.ExecOrderSysID);
    Terminate(req.InstrumentID);
    const int32_t ret = m_pTraderApi.load()->ReqExecOrderAction(&req, requestId);
    char fields[512];
    // SessionID is printed in decimal here but in hexadecimal by the order-action logs, so session
    // 255 reads 255 here and 0xff there when lines are compared.
    std::snprintf(fields, sizeof fields,
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ExecOrderActionRef=[%d],\t "
                  "ExecOrderRef=[%s],\t UserID=[%s],\t RequestID=[%d],\t FrontID=[%d],\t SessionID=[%d],\t "
                  "ExchangeID=[%s],\t ExecOrderSysID=[%s],\t ActionFlag=[%d]",
                  req.BrokerID, req.InvestorID, req.InstrumentID, req.ExecOrderActionRef, req.ExecOrderRef, req.UserID,
                  req.RequestID, req.FrontID, req.SessionID, req.ExchangeID, req.ExecOrderSysID, req.ActionFlag);
    SVC_LOG("ReqExecOrderAction(执行宣告操作请求):ret=[%d],nRequestID=[%d]\n%s", ret, requestId, fields);
    return ret;
}
