// The notices the all-orders window makes of order returns, trades, refused orders, refused
// cancels, requests for quote and exercise orders: their texts, the decisions which notice a
// return gives, and their delivery to the trade-information dialog, the order log and the beep.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/views/OrderTradeInfo.h"

class IPlatformSingleSvr;
struct PlatformStru_OrderInfo;
struct PlatformStru_TradeInfo;
class CancelRequestTimes;

namespace ordernotice {

// A printf argument: a text, or a number for an integer conversion.
struct Arg {
    Arg(const std::string& s) : text(s) {}
    Arg(const char* s) : text(s) {}
    Arg(int32_t n) : text(std::to_string(n)), number(n), isNumber(true) {}
    std::string text;
    int32_t number = 0;
    bool isNumber = false;
};
// Fills a printf format from the arguments, each conversion taking the next one: text
// conversions a text, integer ones a number (a text argument is read as a number). Missing
// arguments give empty texts; other conversions are written as they stand.
std::string Format(const std::string& format, const std::vector<Arg>& args);

// GBK form of a UTF-8 literal.
std::string Gbk(const char* utf8);
// The language text of a key (GBK; the key itself without an entry or a configuration).
std::string Text(const std::string& key);
// The key's text when its conversions match the default's, else the default.
std::string TextWithFormatCheck(const std::string& key, const std::string& defaultFormat);
// "%.Nf" without trailing zeros and point; empty for an unset value.
std::string ValueToString(double value, int decimals);

// The settings that govern the order status notices.
struct Flags {
    bool orderSuccessDlg = true, orderSuccessSound = true;
    bool orderFailDlg = true, orderFailSound = true;
    bool cancelSuccessDlg = true, cancelSuccessSound = true;
    static Flags Current();
};

// One notice to make: title key, pop-up flag, beep code (-1 none), filed under the message key.
struct StatusNotice {
    std::string titleKey;
    bool popup = false;
    int beep = -1;
    bool keyed = false;
};
// The notices an order return gives (none, one or two). The cancel table entry of an accepted or
// traded return is taken whatever the result.
std::vector<StatusNotice> DecideStatusNotices(const PlatformStru_OrderInfo& order, const Flags& flags,
                                              CancelRequestTimes& cancels);

// The order message of the status notices and its log record.
std::string OrderMessage(const PlatformStru_OrderInfo& order, double tick);
LogMessage OrderLog(const PlatformStru_OrderInfo& order, double tick);
// The instrument's price tick (0 when the service does not know it).
double TickOf(IPlatformSingleSvr* svr, const char* instrumentId);

// Delivers the status notices of an order return: nothing without a service or a dialog.
void ShowOrderStatusNotice(IPlatformSingleSvr* svr, const PlatformStru_OrderInfo& order);
// The fill notice of a trade (always popped up; no beep).
void ShowFillNotice(IPlatformSingleSvr* svr, const PlatformStru_TradeInfo& trade);
// A refused order insert (business ids 4 and 5, the 384-byte package).
bool IsSilentInsertFailure(const char* package);
void ShowOrderInsertFailNotice(const char* package, const std::string& titleKey, bool popup);
// A notice whose title and text are language texts; log record without fields; no beep.
void ShowKeyedNotice(const std::string& titleKey, const std::string& textKey, bool popup);

// A notice of business ids 6, 7, 53, 57, 60, 54, 58, 55 and 59.
struct EventNotice {
    std::string titleKey;
    std::string text;
    bool popup = false;
    bool sound = false;
    int beep = -1;
    bool clearQuoteFlag = false;  // requests for quote: the service may be asked again at once
    LogMessage log;
};
// False for another business id or a package of another size.
bool BuildEventNotice(int bid, const char* package, int size, IPlatformSingleSvr* svr, EventNotice& out);
// Dialog line, log record, quote flag, beep; nothing without a dialog.
void DeliverEventNotice(const EventNotice& notice, IPlatformSingleSvr* currentSvr);

} // namespace ordernotice
