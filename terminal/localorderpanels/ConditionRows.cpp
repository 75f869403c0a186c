/*
 * Decides which condition orders get a row and turns order records into the text of single list
 * cells. Local, server and batch orders each have a cell function that handles its own columns;
 * the server and batch ones pass the rest to one shared template, so columns 5 to 10 read alike.
 * Labels come from the language table, through index tables for states and comparisons. Nothing is
 * stored between calls, and the row keys built at the end let a page find the record behind a row
 * again.
 */
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/ConditionRows.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/GbkText.h"

namespace condrows {

using lofields::Field;

namespace {

wxString Text(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Without a configuration the key itself is shown, so a cell is never blank for lack of a
    // language table.
    return cfg ? qm::LanguageTextToWx(cfg->GetText(key)) : wxString(key);
}

// The language format of the key with one value; the default when the table's text does not fit.
template <class T>
wxString Formatted(const char* key, const char* defaultFormat, T value)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string format = cfg ? cfg->GetTextWithFormatCheck(key, defaultFormat) : std::string(defaultFormat);
    char buf[512];
    // The value goes through a variadic call, so its type must fit the default format: an int for
    // "%d", a char pointer for "%s". Output beyond 511 characters is cut.
    std::snprintf(buf, sizeof buf, format.c_str(), value);
    return qm::LanguageTextToWx(buf);
}

// Indexed by nStatus, so the order is fixed: 0 is paused, 1 active, 2 deleted, up to 6 for
// expired.
const char* const kLocalStatus[] = {"OIP_PAUSE",     "OIP_ACTIVE",   "OIP_DELETEED", "OIP_SUBMITORDER",
                                    "OIP_SYSCANCEL", "OIP_COMPLETE", "OIP_EXPIRED"};
// Catches a status added without a text, but not two texts swapped. The same holds for the send
// states below.
static_assert(sizeof kLocalStatus / sizeof kLocalStatus[0] == kCondStatusCount, "a text per status");
const char* const kSendState[] = {"OIP_NOTOUCH", "OIP_SNEDOK", "OIP_SNEDFAIL", "OIP_RESPOK",
                                  "OIP_RESPFAIL", "OIP_NOFILL", "OIP_FILLED"};
static_assert(sizeof kSendState / sizeof kSendState[0] == kSendStateCount, "a text per send state");
// Indexed by nConditionType minus 1: type 1 gives "<=" and type 4 gives ">".
const char* const kCompare[] = {"<=", ">=", "<", ">"};

struct ServerCondition {
    char code;
    const char* priceKey;
    const char* op;
};
// Maps the trading interface's contingent condition codes to a price name and an operator, which
// brings its own spaces. The codes step from 'F' to 'H', so the table is searched by code and not
// indexed.
const ServerCondition kServerConditions[] = {
    {'5', "OIP_LASTPRICE", " > "}, {'6', "OIP_LASTPRICE", " >= "}, {'7', "OIP_LASTPRICE", " < "},
    {'8', "OIP_LASTPRICE", " <= "}, {'9', "OIP_ASKPRICE", " > "},  {'A', "OIP_ASKPRICE", " >= "},
    {'B', "OIP_ASKPRICE", " < "},  {'C', "OIP_ASKPRICE", " <= "}, {'D', "OIP_BIDPRICE", " > "},
    {'E', "OIP_BIDPRICE", " >= "}, {'F', "OIP_BIDPRICE", " < "},  {'H', "OIP_BIDPRICE", " <= "},
};

} // namespace

bool ShowLocal(const LocalConditionOrder& o, bool showSent, bool showDeleted)
{
    // Id 0 and legs never show. Statuses above 2 need showSent, while 2 needs only showDeleted: a
    // completed order with status 5 is hidden with showSent off, whatever the other flag says.
    return o.QMID != 0 && o.bIsPLLeg != 1 && (showSent || o.nStatus <= 2) && (showDeleted || o.nStatus != 2);
}

bool ShowServer(const PlatformStru_OrderInfo& o, bool showSent, bool showDeleted,
                const std::set<std::string>& plLegSysIds)
{
    // Status '5' is a cancelled order and 'c' a triggered one, each shown only with its own flag.
    // Legs stay hidden under both.
    return IsServerCondition(o.ContingentCondition) && (showDeleted || o.OrderStatus != '5') &&
           (showSent || o.OrderStatus != 'c') && plLegSysIds.count(Field(o.OrderSysID)) == 0;
}

std::set<std::string> ServerLegSysIds(const std::map<int, LocalPLDetail>& details)
{
    std::set<std::string> ids;
    for (const auto& entry : details) {
        const LocalPLDetail& d = entry.second;
        // The two sides are tested separately, since a detail may have one leg at the front and
        // the other in the engine. Only front legs have an order id to match here.
        if (d.bGainIsServ) ids.insert(Field(d.refGain.OrderSysID));
        if (d.bLoseIsServ) ids.insert(Field(d.refLose.OrderSysID));
    }
    // A leg without an order id yet adds an empty string, which would otherwise hide every server
    // order that also has none.
    ids.erase(std::string());
    return ids;
}

wxString LocalCell(const LocalConditionOrder& o, int columnId)
{
    switch (columnId) {
    case 1: return Formatted("OIP_LOCALCONDORD", "%d", o.QMID);
    // The range test comes before the table lookup, so an unknown status gives an empty cell and
    // not a read outside the table.
    case 2: return o.nStatus >= 0 && o.nStatus < kCondStatusCount ? Text(kLocalStatus[o.nStatus]) : wxString();
    case 3: return qm::GbkToWx(Field(o.ref.OrderSysID));
    case 4: return o.nSendState >= 0 && o.nSendState < kSendStateCount ? Text(kSendState[o.nSendState]) : wxString();
    case 5: return qm::GbkToWx(Field(o.InstrumentID));
    case 6: return Text(o.orderSrc.bIsBuy ? "OLS_BUY" : "OLS_SELL");
    case 7:
        return Text(o.orderSrc.nOffsetKind == 0 ? "OLS_OPEN" : o.orderSrc.nOffsetKind == 1 ? "OLS_CLOSE_TODAY" : "OLS_CLOSE");
    // The engine counts hedge kinds from 0 and the interface from the character '1', so 0 becomes
    // '1' and 2 becomes '3'.
    case 8: return qm::LanguageTextToWx(CFieldValueTool::HedgeFlag2String(static_cast<char>(o.orderSrc.nHedgeStatus + '1')));
    case 9: return wxString::Format("%d", o.orderSrc.nVolume);
    case 10: return o.orderSrc.bIsMarket ? Text("OLS_MARKET") : wxString(Double2String(o.orderSrc.fPrice));
    case 12: {
        const char* price = o.nPriceType == 1 ? "OIP_LASTPRICE" : o.nPriceType == 2 ? "OLS_BIDPRICE" : "OLS_ASKPRICE";
        wxString text = Text(price) + " ";
        // A comparison type outside 1 to 4 leaves just the price name. Price type 1 with
        // comparison 2 reads as the last price, then ">=" and the condition price.
        if (o.nConditionType >= 1 && o.nConditionType <= 4)
            text += wxString::Format("%s %s", kCompare[o.nConditionType - 1], Double2String(o.fConditionPrice));
        return text;
    }
    case 13: return TimeText(o.nCreateTime);
    case 14: return qm::GbkToWx(Field(o.szResult));
    default: return wxString();
    }
}

namespace {

// A template because the three order structures share field names but no base class. The overloads
// below are its only entrances, one for each structure.
template <class Order>
wxString OrderFields(const Order& o, int columnId)
{
    switch (columnId) {
    case 5: return qm::GbkToWx(Field(o.InstrumentID));
    // The interface's codes are characters: direction '0' is buy, offset '0' open and '3' close
    // today. Any other offset counts as a plain close.
    case 6: return Text(o.Direction == '0' ? "OLS_BUY" : "OLS_SELL");
    case 7:
        return Text(o.CombOffsetFlag[0] == '0' ? "OLS_OPEN" : o.CombOffsetFlag[0] == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE");
    case 8: return qm::LanguageTextToWx(CFieldValueTool::HedgeFlag2String(o.CombHedgeFlag[0]));
    case 9: return wxString::Format("%d", o.VolumeTotalOriginal);
    case 10: {
        wxString text = o.OrderPriceType == '1' ? Text("OLS_MARKET") : wxString(Double2String(o.LimitPrice));
        return text.Trim(true);
    }
    default: return wxString();
    }
}

} // namespace

wxString OrderFieldCell(const PlatformStru_OrderInfo& order, int columnId) { return OrderFields(order, columnId); }
wxString OrderFieldCell(const PlatformStru_InputOrder& order, int columnId) { return OrderFields(order, columnId); }
wxString OrderFieldCell(const CThostFtdcParkedOrderField& order, int columnId) { return OrderFields(order, columnId); }

wxString ServerCell(const PlatformStru_OrderInfo& o, int columnId)
{
    switch (columnId) {
    case 1: return Formatted("OIP_SERVERCONDORD", "%s", Field(o.OrderSysID).c_str());
    case 2: return qm::LanguageTextToWx(CFieldValueTool::OrderStatus2String(o.OrderStatus));
    case 12: {
        // Contingent codes missing from the table still show their stop price, just without a
        // price name or operator.
        for (const ServerCondition& c : kServerConditions)
            if (c.code == o.ContingentCondition) return Text(c.priceKey) + c.op + Double2String(o.StopPrice);
        return wxString(Double2String(o.StopPrice));
    }
    case 13: return qm::GbkToWx(Field(o.InsertTime));
    case 14: return qm::GbkToWx(Field(o.StatusMsg));
    default: return OrderFieldCell(o, columnId);
    }
}

wxString BatchCell(const LocalBatchOrder& o, int columnId)
{
    switch (columnId) {
    case 1: return wxString::Format("%d", o.nBatchNum);
    case 2: return wxString::Format("%d", o.nSequence);
    case 3: return wxString::Format("%d", o.RequestID);
    case 4: return o.nSendState >= 0 && o.nSendState < kSendStateCount ? Text(kSendState[o.nSendState]) : wxString();
    // The batch columns come from the record itself and the order columns from the request it
    // holds.
    default: return OrderFieldCell(o.req, columnId);
    }
}

wxString TimeText(int32_t seconds)
{
    // Zero means no time was recorded, so the cell stays empty and doesn't show the start of the
    // epoch.
    if (seconds == 0) return wxString();
    const time_t t = seconds;
    struct tm local;
    // The result is in the machine's time zone: 3661 reads "01:01:01" under UTC. The reentrant
    // call avoids the static buffer that localtime shares between threads.
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

// The prefix keeps the two kinds apart: local order 17 is "0,17" and a server order with id 17 is
// "1,17".
std::string LocalKey(int qmid) { return "0," + std::to_string(qmid); }

std::string ServerKey(const PlatformStru_OrderInfo& o) { return "1," + Field(o.OrderSysID); }

} // namespace condrows
