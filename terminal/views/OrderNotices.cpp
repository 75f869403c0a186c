/*
 * Turns order returns, fills and refusals into a dialog line, a log record and, for some, a beep.
 * Status returns are judged by DecideStatusNotices, which also takes entries from the cancel
 * table, and shown by ShowOrderStatusNotice; fills and refused inserts have Show functions of
 * their own. The other events take two steps: BuildEventNotice decodes a raw package into an
 * EventNotice and DeliverEventNotice sends it out. Format fills the dialog texts here, while a log
 * record carries a format and separate fields.
 */
#include "terminal/views/OrderNotices.h"

#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/string.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/RecordKeyMakers.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/CancelRequestTimes.h"
#include "terminal/views/OrderItemText.h"
#include "terminal/views/OrderSettings.h"

namespace ordernotice {

namespace {

// Reads at most N characters, so a field filled to its last byte, with no terminating zero, still
// ends at its own edge.
template <size_t N>
std::string Field(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

// Copies the record of a package out of its (possibly unaligned) place.
template <class R>
R RecordAt(const char* package, int offset)
{
    // Copying avoids a misaligned read: the quote answer's record, for one, starts at byte 17. The
    // caller must already know that offset + sizeof(R) lies inside the package.
    R r;
    std::memcpy(static_cast<void*>(&r), package + offset, sizeof(R));
    return r;
}

// The CTP response field takes 88 bytes (4 for the error id, 81 for the text, 3 of padding), so
// one at offset 296 ends at 384.
CThostFtdcRspInfoField RspAt(const char* package, int offset) { return RecordAt<CThostFtdcRspInfoField>(package, offset); }

std::string ErrorText(const CThostFtdcRspInfoField& rsp) { return Field(rsp.ErrorMsg); }

std::string PriceTypeText(char c) { return CFieldValueTool::OrderPriceType2String(c); }

} // namespace

// Collects the flags, width and precision of each conversion into spec and lets snprintf print
// that one piece. Scanning GBK byte by byte works because the second byte of a character is 0x40
// or higher and cannot pass for '%' (0x25). Example: "%s:%03d" with "a" and 7 gives "a:007".
std::string Format(const std::string& format, const std::vector<Arg>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        size_t j = i + 1;
        // Length letters such as l are skipped and left out of spec, because snprintf is handed a
        // plain int or double: "%ld" is printed as "%d".
        std::string spec = "%";
        while (j < format.size() && std::strchr("-+ #0", format[j])) spec += format[j++];
        while (j < format.size() && std::isdigit((unsigned char)format[j])) spec += format[j++];
        if (j < format.size() && format[j] == '.') {
            spec += format[j++];
            while (j < format.size() && std::isdigit((unsigned char)format[j])) spec += format[j++];
        }
        while (j < format.size() && std::strchr("hlLqjzt", format[j])) ++j;
        // The format ends inside a conversion: the rest is copied as it stands, so "50%" stays
        // "50%".
        if (j >= format.size()) {
            out += format.substr(i);
            break;
        }
        const char conv = format[j];
        const Arg* a = next < args.size() ? &args[next] : nullptr;
        char buf[512];
        buf[0] = 0;
        if (conv == 's') {
            ++next;
            std::snprintf(buf, sizeof buf, (spec + "s").c_str(), a ? a->text.c_str() : "");
            // A full buffer (511 characters) may hold a cut text, so the argument's whole text is
            // added instead, without width or precision.
            out += (std::strlen(buf) + 1 < sizeof buf) ? std::string(buf) : (a ? a->text : std::string());
        } else if (std::strchr("diouxXc", conv)) {
            ++next;
            const int n = a ? (a->isNumber ? a->number : std::atoi(a->text.c_str())) : 0;
            std::snprintf(buf, sizeof buf, (spec + conv).c_str(), n);
            out += buf;
        } else if (std::strchr("fFeEgG", conv)) {
            ++next;
            const double d = a ? (a->isNumber ? a->number : std::strtod(a->text.c_str(), nullptr)) : 0.0;
            std::snprintf(buf, sizeof buf, (spec + conv).c_str(), d);
            out += buf;
        } else {
            // An unknown conversion is copied and takes no argument. A star counts as one: "%*d"
            // yields "%*" here and then "d" as ordinary text.
            out += format.substr(i, j - i + 1);
        }
        i = j;
    }
    return out;
}

std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

std::string Text(const std::string& key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetText(key) : key;
}

std::string TextWithFormatCheck(const std::string& key, const std::string& defaultFormat)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetTextWithFormatCheck(key, defaultFormat) : defaultFormat;
}

// Empty for the unset marks DBL_MAX and -DBL_MAX and for NaN, the one value unequal to itself. A
// count of 2 gives two decimals, any other count four: 3512.5 becomes "3512.5000" and then
// "3512.5", and 4000 ends as "4000".
std::string ValueToString(double value, int decimals)
{
    if (value == DBL_MAX || value == -DBL_MAX || value != value) return std::string();
    char buf[64];
    std::snprintf(buf, sizeof buf, decimals == 2 ? "%.2f" : "%.4f", value);
    std::string s = buf;
    // Only a text with a point may lose zeros at its end; otherwise 100 would shrink to 1.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

Flags Flags::Current()
{
    Flags f;
    f.orderSuccessDlg = IsOrderSuccessDlgEnabled();
    f.orderSuccessSound = IsOrderSuccessSoundEnabled();
    f.orderFailDlg = IsOrderFailDlgEnabled();
    f.orderFailSound = IsOrderFailSoundEnabled();
    f.cancelSuccessDlg = IsCancelSuccessDlgEnabled();
    f.cancelSuccessSound = IsCancelSuccessSoundEnabled();
    return f;
}

// The two tests are independent, so a return can pass both: status '3' with submit status '4'
// gives a failure and, unless the cancel table holds it back, an acceptance too. In CTP's letters
// '5' is cancelled and submit status '4' a rejected insert; '0' is fully traded, '1' partly traded
// and still queueing, '3' untraded and queueing.
std::vector<StatusNotice> DecideStatusNotices(const PlatformStru_OrderInfo& o, const Flags& flags,
                                              CancelRequestTimes& cancels)
{
    std::vector<StatusNotice> out;
    if (o.OrderStatus == '5' || o.OrderStatus > 'c' || o.OrderSubmitStatus == '4') {
        const bool hasSysId = strnlen(o.OrderSysID, sizeof o.OrderSysID) > 0;
        // An order with an exchange number and no rejection did exist and was cancelled. Status
        // '5' with an empty OrderSysID is therefore titled as a failed send.
        const bool cancelled = hasSysId && o.OrderSubmitStatus != '4';
        StatusNotice n;
        n.popup = hasSysId ? flags.cancelSuccessDlg : flags.orderFailDlg;
        n.titleKey = cancelled ? "CANCEL_ORDER_OK" : "OLS_SEND_ORDER_FAIL";
        if (cancelled) n.beep = flags.cancelSuccessSound ? 3 : -1;
        else n.beep = flags.orderFailSound ? 1 : -1;
        out.push_back(n);
    }
    if (o.OrderStatus == '0' || o.OrderStatus == '1' || o.OrderStatus == '3') {
        // Asked before the flags are looked at, so the table entry is used up even when pop-up and
        // sound are both off.
        if (!cancels.TakeQuiet(CancelRequestTimes::KeyOf(o))) {
            StatusNotice n;
            n.titleKey = "SEND_ORDER_OK";
            n.popup = flags.orderSuccessDlg;
            n.keyed = true;
            n.beep = flags.orderSuccessSound ? 0 : -1;
            out.push_back(n);
        }
    }
    return out;
}

double TickOf(IPlatformSingleSvr* svr, const char* instrumentId)
{
    PlatformStru_InstrumentInfo info;
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    // Reads at most 31 characters of the id. Any nonzero answer from the service counts as a
    // failure.
    if (!svr || svr->GetInstrumentInfo(std::string(instrumentId, strnlen(instrumentId, 31)), info) != 0) return 0.0;
    return info.PriceTick;
}

// The seven values must stay in the order of OrderLog's Params, as both go with
// CANCEL_ORDER_FORMAT. A configured text with other conversions gives way to the default of seven
// %s.
std::string OrderMessage(const PlatformStru_OrderInfo& o, double tick)
{
    const std::string format = TextWithFormatCheck("CANCEL_ORDER_FORMAT", "%s%s%s%s%s%s%s");
    return Format(format, {Field(o.InstrumentID), CFieldValueTool::Direction2String(o.Direction),
                           CFieldValueTool::OffsetFlag2String(o.CombOffsetFlag[0]), Int2String(o.VolumeTotalOriginal),
                           PriceTypeText(o.OrderPriceType), FormatPriceByTick(o.LimitPrice, tick),
                           ordertext::StatusMsgText(o.StatusMsg, sizeof o.StatusMsg)});
}

// Stores letters and the raw status text with their kinds instead of finished words, leaving the
// wording to the log view. Volume and price go in as finished text.
LogMessage OrderLog(const PlatformStru_OrderInfo& o, double tick)
{
    LogMessage log;
    log.Title = "ORDERSTATUS";
    log.FormatKey = "CANCEL_ORDER_FORMAT";
    log.Params = {MakeTextItem(Field(o.InstrumentID)),
                  MakeCharFieldItem(o.Direction, kLogDirection),
                  MakeCharFieldItem(o.CombOffsetFlag[0], kLogOffsetFlag),
                  MakeTextItem(Int2String(o.VolumeTotalOriginal)),
                  MakeCharFieldItem(o.OrderPriceType, kLogPriceType),
                  MakeTextItem(FormatPriceByTick(o.LimitPrice, tick)),
                  MakeTextItem(Field(o.StatusMsg), kLogMessage)};
    return log;
}

void ShowOrderStatusNotice(IPlatformSingleSvr* svr, const PlatformStru_OrderInfo& order)
{
    if (!svr) return;
    // Must come before the dialog test: the call also takes the order's entry from the cancel
    // table, which has to happen even if nothing can be shown. Without a service this point is not
    // reached and the entry stays.
    const std::vector<StatusNotice> notices =
        DecideStatusNotices(order, Flags::Current(), CancelRequestTimes::Instance());
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg || notices.empty()) return;
    const double tick = TickOf(svr, order.InstrumentID);
    const std::string message = OrderMessage(order, tick);
    // Every notice posts its own log record, so a return with two notices is logged twice with the
    // same content.
    for (const StatusNotice& n : notices) {
        if (n.keyed) dlg->AddMessageWithKey(message, Text(n.titleKey), n.popup, Field(order.OrderSysID));
        else dlg->AddMessage(message, Text(n.titleKey), n.popup);
        PostTradeInfo(OrderLog(order, tick));
        if (n.beep >= 0) PostOrderBeep(n.beep);
    }
}

void ShowFillNotice(IPlatformSingleSvr* svr, const PlatformStru_TradeInfo& t)
{
    if (!svr) return;
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    const double tick = TickOf(svr, t.InstrumentID);
    const std::string price = FormatPriceByTick(t.Price, tick);
    const std::string format = TextWithFormatCheck("CBSOCQP_FORMAT", "%s%s%s%s%s");
    const std::string message = CfgMgr::StripMarkers(
        Format(format, {Field(t.InstrumentID), CFieldValueTool::Direction2String(t.Direction),
                        CFieldValueTool::OffsetFlag2String(t.OffsetFlag), Int2String(t.Volume), price}));
    dlg->AddMessage(message, Text("FILL_MESSAGE"), true);
    LogMessage log;
    log.Title = "FILL_MESSAGE";
    log.FormatKey = "CBSOCQP_FORMAT";
    log.Params = {MakeTextItem(Field(t.InstrumentID)),
                  MakeCharFieldItem(t.Direction, kLogDirection),
                  MakeCharFieldItem(t.OffsetFlag, kLogOffsetFlag),
                  MakeTextItem(Int2String(t.Volume)), MakeTextItem(price)};
    PostTradeInfo(log);
}

// Both tests must hold: error 53 on an immediate order (condition '1' in CTP) gives false, and so
// does another error on a condition of '5' or higher.
bool IsSilentInsertFailure(const char* package)
{
    const auto order = RecordAt<CThostFtdcInputOrderField>(package, 24);
    return RspAt(package, 296).ErrorID == 53 && order.ContingentCondition >= '5';
}

void ShowOrderInsertFailNotice(const char* package, const std::string& titleKey, bool popup)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    const auto o = RecordAt<CThostFtdcInputOrderField>(package, 24);
    const auto rsp = RspAt(package, 296);
    const std::string volume = Int2String(o.VolumeTotalOriginal);
    // There is no service here to ask for a tick, so the price gets up to four decimals; an unset
    // price comes out empty.
    const std::string price = ValueToString(o.LimitPrice, 4);
    const std::string format = TextWithFormatCheck("CDOCQPM_FORMAT", "%s%s%s%s%s%s");
    const std::string text =
        Format(format, {Field(o.InstrumentID), CFieldValueTool::Direction2String(o.Direction),
                        CFieldValueTool::OffsetFlag2String(o.CombOffsetFlag[0]), volume, price, ErrorText(rsp)});
    dlg->AddMessage(text, Text(titleKey), popup);
    LogMessage log;
    log.Title = titleKey;
    log.FormatKey = "CDOCQPM_FORMAT";
    log.Params = {MakeTextItem(Field(o.InstrumentID)),
                  MakeCharFieldItem(o.Direction, kLogDirection),
                  MakeCharFieldItem(o.CombOffsetFlag[0], kLogOffsetFlag),
                  MakeTextItem(volume), MakeTextItem(price),
                  MakeTextItem(ErrorText(rsp))};
    PostTradeInfo(log);
}

void ShowKeyedNotice(const std::string& titleKey, const std::string& textKey, bool popup)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    // Only the dialog line depends on the dialog; the log record below is posted without one too.
    if (dlg) dlg->AddMessage(Text(textKey), Text(titleKey), popup);
    LogMessage log;
    log.Title = titleKey;
    log.FormatKey = textKey;
    PostTradeInfo(log);
}

namespace {

// The third conversion is %d, so the volume has to travel as a number: an int32_t Arg for the
// dialog and MakeNumberItem for the log.
const char* kExecFormat = "合约: %s\n行权: %s\n数量: %d\n状态信息: \n%s";

std::string ActionWord(char actionType) { return Gbk(actionType == '1' ? "执行" : "放弃"); }

// Fills the notice of an exercise return or refusal; success selects both the settings and the
// beep code. The title is finished GBK text rather than a key, which works because Text gives back
// a key that has no entry.
void Exercise(EventNotice& n, const char* title, const std::string& instrument, char actionType, int32_t volume,
              const std::string& msg, bool success)
{
    n.titleKey = Gbk(title);
    const std::string format = Gbk(kExecFormat);
    // The configured text counts only if its conversions match this format. One with seven %s, as
    // the order notices use, does not, and the format above is taken.
    n.text = Format(TextWithFormatCheck("CANCEL_ORDER_FORMAT", format), {instrument, ActionWord(actionType), volume, msg});
    n.popup = success ? IsOrderSuccessDlgEnabled() : IsOrderFailDlgEnabled();
    n.sound = success ? IsOrderSuccessSoundEnabled() : IsOrderFailSoundEnabled();
    n.beep = success ? 0 : 1;
    n.log.Title = n.titleKey;
    n.log.FormatKey = format;
    n.log.Params = {MakeTextItem(instrument), MakeTextItem(ActionWord(actionType)),
                    MakeNumberItem(volume), MakeTextItem(msg, kLogMessage)};
}

void ExerciseCancel(EventNotice& n, const std::string& instrument, const std::string& exchange,
                    const std::string& sysId, const std::string& msg)
{
    n.titleKey = Gbk("期权行权撤销错误");
    const std::string format = Gbk("合约: %s\n交易所: %s, 行权编号: %s\n错误信息: \n%s");
    n.text = Format(TextWithFormatCheck("CANCEL_ORDER_FORMAT", format), {instrument, exchange, sysId, msg});
    n.popup = IsOrderFailDlgEnabled();
    n.sound = IsOrderFailSoundEnabled();
    n.beep = 1;
    n.log.Title = n.titleKey;
    n.log.FormatKey = format;
    n.log.Params = {MakeTextItem(instrument), MakeTextItem(exchange),
                    MakeTextItem(sysId), MakeTextItem(msg, kLogMessage)};
}

// The refusal names its order only by key, so direction, offset, volume and price come from the
// service. An order the service does not find is cleared, so that no leftover fields are shown.
void CancelFailure(EventNotice& n, const std::string& instrument, const OrderKey& key, std::string error,
                   IPlatformSingleSvr* svr)
{
    PlatformStru_OrderInfo order;
    if (svr && !svr->GetOrder(key, order)) order.Clear();
    const double tick = TickOf(svr, instrument.c_str());
    // When the error maps to a local order status (a code above 0), the dialog shows that status's
    // wording; the log record keeps the error as it came.
    const int32_t code = CFieldValueTool::String2LocalOrderStatus(error);
    const std::string shown = code > 0 ? CFieldValueTool::LocalOrderStatus2String(code) : error;
    const std::string volume = Int2String(order.VolumeTotalOriginal);
    const std::string price = FormatPriceByTick(order.LimitPrice, tick);
    n.titleKey = "OLS_CANCEL_ORDER_FAIL";
    n.text = Format(TextWithFormatCheck("CANCEL_ORDER_FORMAT", "%s%s%s%s%s%s%s"),
                    {instrument, CFieldValueTool::Direction2String(order.Direction),
                     CFieldValueTool::OffsetFlag2String(order.CombOffsetFlag[0]), volume,
                     PriceTypeText(order.OrderPriceType), price, shown});
    n.popup = IsCancelFailDlgEnabled();
    n.sound = IsCancelFailSoundEnabled();
    n.beep = 4;
    n.log.Title = "OLS_CANCEL_ORDER_FAIL";
    n.log.FormatKey = "CVOLPRC_FORMAT";
    n.log.Params = {MakeTextItem(instrument),
                    MakeCharFieldItem(order.Direction, kLogDirection),
                    MakeCharFieldItem(order.CombOffsetFlag[0], kLogOffsetFlag),
                    MakeTextItem(volume),
                    MakeCharFieldItem(order.OrderPriceType, kLogPriceType),
                    MakeTextItem(price), MakeTextItem(error, kLogMessage)};
}

} // namespace

// The size is checked first because every case reads at fixed offsets; a mismatch leaves n
// untouched. After that n is reset, so a later false leaves a blank notice with nothing of an
// earlier one.
bool BuildEventNotice(int bid, const char* p, int size, IPlatformSingleSvr* svr, EventNotice& n)
{
    if (!p || size != GetBusinessPackageSize(bid)) return false;
    n = EventNotice();
    switch (bid) {
    case BID_RspOrderAction: {
        // An answer with error 0 reports no failure (error notices below are refusals whatever their id).
        const auto rsp = RspAt(p, 232);
        if (rsp.ErrorID == 0) return false;
        const auto a = RecordAt<CThostFtdcInputOrderActionField>(p, 24);
        OrderKey key;
        MakeOrderKey(key, a.InvestorID, a.InstrumentID, a.FrontID, a.SessionID, a.OrderRef);
        CancelFailure(n, Field(a.InstrumentID), key, ErrorText(rsp), svr);
        return true;
    }
    case BID_ErrRtnOrderAction: {
        const auto a = RecordAt<CThostFtdcOrderActionField>(p, 16);
        OrderKey key;
        MakeOrderKey(key, a.InvestorID, a.InstrumentID, a.FrontID, a.SessionID, a.OrderRef);
        std::string error = ErrorText(RspAt(p, 424));
        // When the response carries no message, the record's own status text takes its place.
        if (error.empty()) error = Field(a.StatusMsg);
        CancelFailure(n, Field(a.InstrumentID), key, error, svr);
        return true;
    }
    case BID_RspForQuoteInsert:
    case BID_ErrRtnForQuoteInsert: {
        // The two packages differ in layout: the answer has its record at 17 and its response at
        // 164, the error return at 12 and 160.
        const bool rsp = bid == BID_RspForQuoteInsert;
        const auto q = RecordAt<CThostFtdcInputForQuoteField>(p, rsp ? 17 : 12);
        const std::string instrument = Field(q.InstrumentID), error = ErrorText(RspAt(p, rsp ? 164 : 160));
        n.titleKey = Gbk(rsp ? "询价失败回报" : "询价失败");
        n.text = rsp ? Format(TextWithFormatCheck("CONMENO_FORMAT", "%s\n%s"), {instrument, error})
                     : Format(TextWithFormatCheck("CANCEL_ORDER_FORMAT", Gbk("合约: %s\n错误信息: \n%s")),
                              {instrument, error});
        n.popup = rsp ? IsOrderSuccessDlgEnabled() : IsOrderFailDlgEnabled();
        n.sound = rsp ? IsOrderSuccessSoundEnabled() : IsOrderFailSoundEnabled();
        n.beep = rsp ? 0 : 1;
        n.clearQuoteFlag = true;
        n.log.Title = n.titleKey;
        n.log.FormatKey = rsp ? std::string("CONMENO_FORMAT") : Gbk("合约: %s, 错误信息: %s");
        n.log.Params = {MakeTextItem(instrument), MakeTextItem(error, kLogMessage)};
        return true;
    }
    case BID_RtnExecOrder: {
        const auto e = RecordAt<PlatformStru_ExecOrderField>(p, 12);
        Exercise(n, "期权执行回报", Field(e.InstrumentID), e.ActionType, e.Volume, Field(e.StatusMsg), true);
        return true;
    }
    case BID_RspExecOrderInsert:
    case BID_ErrRtnExecOrderInsert: {
        const bool answer = bid == BID_RspExecOrderInsert;
        // In the answer both parts lie 8 bytes later: the record at 20 against 12, the response at
        // 232 against 224.
        const auto rsp = RspAt(p, answer ? 232 : 224);
        if (answer && rsp.ErrorID == 0) return false;
        const auto e = RecordAt<CThostFtdcInputExecOrderField>(p, answer ? 20 : 12);
        Exercise(n, "期权执行错误", Field(e.InstrumentID), e.ActionType, e.Volume, ErrorText(rsp), false);
        return true;
    }
    case BID_RspExecOrderAction: {
        const auto rsp = RspAt(p, 156);
        if (rsp.ErrorID == 0) return false;
        const auto a = RecordAt<CThostFtdcInputExecOrderActionField>(p, 20);
        ExerciseCancel(n, Field(a.InstrumentID), Field(a.ExchangeID), Field(a.ExecOrderSysID), ErrorText(rsp));
        return true;
    }
    case BID_ErrRtnExecOrderAction: {
        const auto a = RecordAt<CThostFtdcExecOrderActionField>(p, 12);
        std::string error = ErrorText(RspAt(p, 344));
        if (error.empty()) error = Field(a.StatusMsg);
        ExerciseCancel(n, Field(a.InstrumentID), Field(a.ExchangeID), Field(a.ExecOrderSysID), error);
        return true;
    }
    }
    return false;
}

// Without a dialog the whole delivery is dropped, quote flag and beep included. An event notice
// carries its beep code even when sound is off, so the sound flag has to be tested here, not the
// code as for status notices.
void DeliverEventNotice(const EventNotice& n, IPlatformSingleSvr* currentSvr)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    dlg->AddMessage(n.text, Text(n.titleKey), n.popup);
    PostTradeInfo(n.log);
    if (n.clearQuoteFlag && currentSvr) currentSvr->SetProxyFlag(0);
    if (n.sound) PostOrderBeep(n.beep);
}

} // namespace ordernotice
