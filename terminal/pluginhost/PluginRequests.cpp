// The host's answers to the requests of plug-ins, asked of the current trading service or of
// the configuration and queued to the sender with the request's id. A text is taken from a
// request only when it fits its field with its terminator; it is never cut into another id.
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/pluginhost/PluginReplies.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"

namespace {

using namespace pluginreply;

// A text under 32 bytes, checked by the handler itself: false answers a failure.
bool ShortText(const char* payload, size_t size, std::string& out) {
    // Stricter than FieldText, which accepts a payload as long as the slot if a zero lies inside
    // it. Here 32 bytes are refused even with an early zero, and 31 bytes pass without any zero.
    if (!payload || size == 0 || size >= plugin::kShortSlot) return false;
    // The payload need not be terminated, so the scan is bounded by size. A payload that starts
    // with a zero passes and gives an empty text.
    out.assign(payload, strnlen(payload, size));
    return true;
}

// A zeroed slot of width bytes per text, each cut to width - 1 characters.
std::string Slots(const std::vector<std::string>& texts, size_t width) {
    std::string out;
    // Keeping width - 1 characters leaves the last byte zero, so the receiver can read each slot
    // as a C string. A 40-character text in a 32-byte slot keeps 31 characters.
    for (const std::string& t : texts) out += Fixed(t, width, width - 1);
    return out;
}

// The list reply: the query text in 32 bytes, then each id in 32.
std::string ListReply(const std::string& text, const std::vector<std::string>& ids) {
    // The reply is 32 * (1 + number of ids) bytes: three ids make 128. With no ids the echoed
    // query text goes out alone, still as a success.
    return Fixed(text, plugin::kShortSlot, plugin::kShortSlot - 1) + Slots(ids, plugin::kShortSlot);
}

// Copies the objects' memory as it is, so T must be plain data without pointers or owning members.
// Its layout and padding are part of the message format, and changing a record changes what
// plug-ins receive. The count is not sent; it follows from the payload size.
template <typename T>
std::string Records(const std::vector<T>& records, const std::string& head = std::string()) {
    std::string out = head;
    for (const T& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
    return out;
}

// The same raw copy for a single record, with the same demand on T.
template <typename T>
std::string Record(const T& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Position answers: the record when the service answers 0.
template <typename Get>
bool PositionReply(int32_t sender, uint16_t reply, int32_t requestId, Get get) {
    // Cleared before get runs because the whole record is sent, including fields the service may
    // leave untouched.
    PlatformStru_Position p;
    p.Clear();
    return get(p) == 0 ? Reply(sender, reply, Record(p), requestId) : Fail(sender, reply, requestId);
}

// Id lists: fewer than one id is a failure.
bool IdsReply(int32_t sender, uint16_t reply, int32_t requestId, const std::vector<int>& ids) {
    // Callers leave the list empty when there is no service, so that case and a service without
    // ids both end in this failure.
    if (ids.empty()) return Fail(sender, reply, requestId);
    std::vector<int32_t> out(ids.begin(), ids.end());
    return Reply(sender, reply, plugin::kStatusOk, out.data(), out.size() * 4, requestId);
}

// The periods of 0x6006: trading day and start, trading day and end, one blank between.
std::string TradingSessions(const std::string& day, const std::string& exchangeId, const ServerParamData* params) {
    // With D as the trading day, the CFFEX table gives "D0915D1130 D1300D1515". The day is
    // repeated before every start and end, and it is the same day for both.
    static const std::vector<std::pair<const char*, const char*>> kAllDay = {{"0000", "2400"}};
    static const std::vector<std::pair<const char*, const char*>> kFinancial = {{"0915", "1130"}, {"1300", "1515"}};
    static const std::vector<std::pair<const char*, const char*>> kCommodity = {
        {"0900", "1015"}, {"1030", "1130"}, {"1330", "1500"}};
    // Missing parameters or a missing group count as not simulated, so the exchange then picks the
    // table.
    const ServerGroup* group = params ? params->CurrentGroup() : nullptr;
    // The simulation setting is tested first and overrides the exchange: with CTPSimulate at 1,
    // CFFEX also gets the all-day period. Exchanges other than CFFEX share the commodity table.
    const auto& periods =
        group && group->CTPSimulate == 1 ? kAllDay : (exchangeId == "CFFEX" ? kFinancial : kCommodity);
    std::string text;
    for (const auto& p : periods) {
        // The blank goes before each period but the first, so the text has none at either end.
        if (!text.empty()) text += ' ';
        text += day + p.first + day + p.second;
    }
    return text;
}

} // namespace

// Returns the result of queuing the reply. False also means that the command is not one of this
// handler's or that a malformed request was dropped without an answer, so a caller cannot tell
// these cases apart.
bool CPlusin::OnAccountCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    switch (command) {
    case PLUSIN_CMD_QRY_ACCOUNT_LIST: {
        std::vector<std::string> accounts;
        // A result of 0 means failure for this list call, while GetTradingAccount and GetAccountID
        // below report success with 0. Keep the two conventions apart when copying a branch.
        if (!svr || svr->GetAccountList(accounts) == 0 || accounts.empty())
            return Fail(sender, PLUSIN_CMD_RSP_ACCOUNT_LIST, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_ACCOUNT_LIST, Slots(accounts, plugin::kAccountSlot), requestId);
    }
    case PLUSIN_CMD_QRY_TRADING_ACCOUNT: {
        std::string account;
        // A text that does not fit is dropped before the service is looked at, so the plug-in gets
        // no failure reply for it.
        if (!FieldText(payload, size, plugin::kAccountSlot, account)) return false;
        // The call fills two records, but only info goes to the plug-in.
        PlatformStru_TradingAccountInfo info, queried;
        if (!svr || svr->GetTradingAccount(account, info, queried) != 0)
            return Fail(sender, PLUSIN_CMD_RSP_TRADING_ACCOUNT, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_TRADING_ACCOUNT, Record(info), requestId);
    }
    case PLUSIN_CMD_QRY_ACCOUNT_ID:
    case PLUSIN_CMD_QRY_ACCOUNT_ID2: {
        // Both commands do the same work. The reply code must match the command asked, on failure
        // as well as on success.
        const uint16_t reply =
            command == PLUSIN_CMD_QRY_ACCOUNT_ID ? PLUSIN_CMD_RSP_ACCOUNT_ID : PLUSIN_CMD_RSP_ACCOUNT_ID2;
        char account[plugin::kAccountSlot] = {};
        if (!svr || svr->GetAccountID(account, sizeof account) != 0) return Fail(sender, reply, requestId);
        // Terminates the text even if the service filled the buffer to its last byte. The full
        // slot is sent, not just the text.
        account[sizeof account - 1] = 0;
        return Reply(sender, reply, 0, account, sizeof account, requestId);
    }
    default:
        return false;
    }
}

// Bad texts are treated in two ways here. Branches using FieldText drop the request silently,
// while those using ShortText answer with a failure. Plug-ins can observe the difference, so keep
// each branch on its own check.
bool CPlusin::OnInstrumentCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    std::string text;
    switch (command) {
    case PLUSIN_CMD_QRY_INSTRUMENT_IDS: {
        if (!FieldText(payload, size, plugin::kShortSlot, text)) return false;
        if (!svr) return Fail(sender, PLUSIN_CMD_RSP_INSTRUMENT_IDS, requestId);
        // The set hands the ids over sorted and without duplicates. An empty set is still answered
        // as a success, with an empty payload.
        std::set<std::string> ids;
        svr->GetInstrumentList(ids, text);
        return Reply(sender, PLUSIN_CMD_RSP_INSTRUMENT_IDS,
                     Slots(std::vector<std::string>(ids.begin(), ids.end()), plugin::kInstrumentSlot), requestId);
    }
    case PLUSIN_CMD_QRY_INSTRUMENT_INFO: {
        if (!FieldText(payload, size, plugin::kInstrumentSlot, text)) return false;
        PlatformStru_InstrumentInfo info;
        if (!svr || svr->GetInstrumentInfo(text, info) != 0) return Fail(sender, PLUSIN_CMD_RSP_INSTRUMENT_INFO, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_INSTRUMENT_INFO, Record(info), requestId);
    }
    case PLUSIN_CMD_QRY_PRODUCT_TEXT: {
        if (!svr) return Fail(sender, PLUSIN_CMD_RSP_PRODUCT_TEXT, requestId);
        std::string all;
        // The reply has a fixed size whatever the length of the text: shorter text is padded with
        // zeros, longer text is cut one byte before the end.
        svr->GetProductInfoText(all);
        return Reply(sender, PLUSIN_CMD_RSP_PRODUCT_TEXT,
                     Fixed(all, plugin::kProductTextSize, plugin::kProductTextSize - 1), requestId);
    }
    case PLUSIN_CMD_QRY_PRODUCT_IDS:
    case PLUSIN_CMD_QRY_UNDERLYING_PRODUCT_IDS:
    case PLUSIN_CMD_QRY_OPTIONS_BY_UNDERLYING:
    case PLUSIN_CMD_QRY_INSTRUMENTS_BY_PRODUCT: {
        // Relies on each of these four reply codes being its request code plus one. A command
        // added to this branch must follow the same numbering in the protocol header.
        const uint16_t reply = command + 1;
        if (!ShortText(payload, size, text) || !svr) return Fail(sender, reply, requestId);
        std::vector<std::string> ids;
        // The commands exclude each other, so just one call fills ids. GetProductIDList takes the
        // list first, the other three take the text first. What they return is not looked at, so a
        // text without matches yields a success that holds only the echo.
        if (command == PLUSIN_CMD_QRY_PRODUCT_IDS) svr->GetProductIDList(ids, text);
        if (command == PLUSIN_CMD_QRY_UNDERLYING_PRODUCT_IDS) svr->GetOptionUnderlyingProductIDs(text, ids);
        if (command == PLUSIN_CMD_QRY_OPTIONS_BY_UNDERLYING) svr->GetOptionsByUnderlying(text, ids);
        if (command == PLUSIN_CMD_QRY_INSTRUMENTS_BY_PRODUCT) svr->GetInstrumentListByProductID(text, ids);
        return Reply(sender, reply, ListReply(text, ids), requestId);
    }
    case PLUSIN_CMD_QRY_PRODUCT_INFO: {
        if (!FieldText(payload, size, plugin::kInstrumentSlot, text)) return false;
        PlatformStru_ProductInfo info;
        info.Clear();
        // This call reports success as true, unlike GetInstrumentInfo above, which reports it as
        // 0.
        if (!svr || !svr->GetProductInfoByInstrument(text, info)) return Fail(sender, PLUSIN_CMD_RSP_PRODUCT_INFO, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_PRODUCT_INFO, Record(info), requestId);
    }
    case PLUSIN_CMD_QRY_ALL_PRODUCT_INFO: {
        if (!svr) return Fail(sender, PLUSIN_CMD_RSP_ALL_PRODUCT_INFO, requestId);
        std::vector<ExchangeProductInfoGroup> groups;
        svr->GetExchangeProductInfoGroups(groups);
        std::string out;
        // The groups are flattened into one run of records in group order. The payload has no mark
        // where one group ends and the next begins.
        for (const ExchangeProductInfoGroup& g : groups) out += Records(g.Items);
        return Reply(sender, PLUSIN_CMD_RSP_ALL_PRODUCT_INFO, out, requestId);
    }
    case PLUSIN_CMD_QRY_TRADING_TIMESPAN: {
        if (!ShortText(payload, size, text) || !svr) return Fail(sender, PLUSIN_CMD_RSP_TRADING_TIMESPAN, requestId);
        // Four characters of each start and end, without terminators.
        std::string out = Fixed(text, plugin::kShortSlot, plugin::kShortSlot - 1);
        // Keeping as many characters as the field is wide leaves no terminator, so the receiver
        // must read by fixed width. Each span takes 8 bytes: two spans after the 32-byte text make
        // 48. A time shorter than four characters is padded with zeros.
        for (const auto& span : svr->GetTradingTimespanByInstrument(text))
            out += Fixed(span.first, 4, 4) + Fixed(span.second, 4, 4);
        return Reply(sender, PLUSIN_CMD_RSP_TRADING_TIMESPAN, out, requestId);
    }
    case PLUSIN_CMD_QRY_TRADING_DAY:
        if (!svr) return Fail(sender, PLUSIN_CMD_RSP_TRADING_DAY, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_TRADING_DAY, Slots({svr->GetTradingDay()}, plugin::kShortSlot), requestId);
    case PLUSIN_CMD_QRY_TRADE_BRIEFS: {
        // No payload: every instrument.
        if ((size > 0 && !ShortText(payload, size, text)) || !svr) return Fail(sender, PLUSIN_CMD_RSP_TRADE_BRIEFS, requestId);
        // Without a payload text is still empty here. That empty text is passed to the service,
        // and the reply then starts with 32 zero bytes.
        std::vector<TradeBrief> briefs;
        svr->GetTradeBriefs(text, briefs);
        return Reply(sender, PLUSIN_CMD_RSP_TRADE_BRIEFS, Records(briefs, Fixed(text, plugin::kShortSlot, plugin::kShortSlot - 1)),
                     requestId);
    }
    default:
        return false;
    }
}

bool CPlusin::OnOrderQueryCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    switch (command) {
    case PLUSIN_CMD_QRY_ORDER_IDS: {
        std::vector<int> ids;
        // Without a service the list stays empty, which IdsReply turns into a failure.
        if (svr) svr->GetAllOrderIDs(ids);
        return IdsReply(sender, PLUSIN_CMD_RSP_ORDER_IDS, requestId, ids);
    }
    case PLUSIN_CMD_QRY_ORDER_BY_ID:
    case PLUSIN_CMD_QRY_ORDER_BY_KEY: {
        const bool byId = command == PLUSIN_CMD_QRY_ORDER_BY_ID;
        // The exact size is required before the copies below, which read a fixed number of bytes.
        // A request of another size is dropped without a reply.
        if (size != (byId ? 4 : sizeof(OrderKey))) return false;
        PlatformStru_OrderInfo order;
        order.Clear();
        // Stays at -1 when there is no service, so that case takes the same failure path as an
        // order not found.
        int r = -1;
        if (svr && byId) {
            int32_t id;
            // Copied rather than read through a cast pointer, as the payload may not be aligned
            // for the type.
            std::memcpy(&id, payload, 4);
            r = svr->GetOrderByID(id, order);
        } else if (svr) {
            OrderKey key;
            std::memcpy(&key, payload, sizeof key);
            r = svr->GetOrderByKey(key, order);
        }
        return r == 0 ? Reply(sender, PLUSIN_CMD_RSP_ORDER, Record(order), requestId)
                      : Fail(sender, PLUSIN_CMD_RSP_ORDER, requestId);
    }
    case PLUSIN_CMD_QRY_WAIT_VOLUME:
    case PLUSIN_CMD_QRY_ORDER_PRICE_RANGE:
    case PLUSIN_CMD_QRY_OPEN_WAIT_VOLUME: {
        const uint16_t reply = command + 1;
        // The wait-volume request also carries a direction and a price, so it has its own struct
        // and size. The other two commands send the instrument request.
        const size_t need =
            command == PLUSIN_CMD_QRY_WAIT_VOLUME ? sizeof(PluginDirectionPriceRequest) : sizeof(PluginInstrumentRequest);
        std::string instrument;
        // The size test must stay first: InstrumentOf reads a whole field from the payload and has
        // no size to check against.
        if (size != need || !InstrumentOf(payload, instrument)) return false;
        if (!svr) return Fail(sender, reply, requestId);
        std::vector<PlatformStru_OrderInfo> orders;
        svr->GetWaitOrdersOfInstrument(instrument, orders);
        if (command == PLUSIN_CMD_QRY_ORDER_PRICE_RANGE) {
            // With no waiting orders both values stay DBL_MAX and are sent as a success, so the
            // receiver must test for that before using them.
            double range[2] = {DBL_MAX, DBL_MAX};  // highest, lowest
            for (size_t i = 0; i < orders.size(); ++i) {
                const double p = orders[i].LimitPrice;
                // The first order sets both ends. Without the i == 0 test no price could exceed
                // the starting DBL_MAX, and the highest would never be set. Prices 10, 12 and 9
                // end as 12 and 9.
                if (i == 0 || p > range[0]) range[0] = p;
                if (i == 0 || p < range[1]) range[1] = p;
            }
            return Reply(sender, reply, plugin::kStatusOk, range, sizeof range, requestId);
        }
        int32_t sum = 0;
        if (command == PLUSIN_CMD_QRY_WAIT_VOLUME) {
            PluginDirectionPriceRequest req;
            std::memcpy(&req, payload, size);
            // An invalid price in the request means any price: the volume of every waiting order
            // in that direction is added. A valid price is compared through IsDoubleEqual, not
            // with ==.
            for (const PlatformStru_OrderInfo& o : orders)
                if (o.Direction == req.Direction && (IsInvalidDouble(req.Price) || IsDoubleEqual(o.LimitPrice, req.Price)))
                    sum += o.VolumeTotal;
        } else {
            // Direction and price play no part in this sum. Only the first character of
            // CombOffsetFlag is compared.
            for (const PlatformStru_OrderInfo& o : orders)
                if ((o.OrderStatus == '1' || o.OrderStatus == '3') && o.CombOffsetFlag[0] == '0') sum += o.VolumeTotal;
        }
        // The request as received, the sum, then zero up to the reply's size (120 or 100).
        std::string out(payload, size);
        // The sum comes right after the echoed request: 112 + 4 bytes plus 4 of padding make 120,
        // and 96 + 4 make 100. Receivers find it by position, so the request struct also fixes the
        // reply's layout.
        out.append(reinterpret_cast<const char*>(&sum), 4);
        if (command == PLUSIN_CMD_QRY_WAIT_VOLUME) out.append(4, '\0');
        return Reply(sender, reply, out, requestId);
    }
    default:
        return false;
    }
}

bool CPlusin::OnPositionCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    switch (command) {
    case PLUSIN_CMD_QRY_POSITION_IDS:
    case PLUSIN_CMD_QRY_POSITION_COMB_IDS: {
        std::vector<int> ids;
        // Each query needs a service. Without one ids stays empty and the reply below is a
        // failure.
        if (svr && command == PLUSIN_CMD_QRY_POSITION_IDS) svr->GetAllPositionIDs(ids);
        if (svr && command == PLUSIN_CMD_QRY_POSITION_COMB_IDS) svr->GetAllPositionCombIDs(ids);
        return IdsReply(sender, command + 1, requestId, ids);
    }
    case PLUSIN_CMD_QRY_POSITION_BY_ID:
    case PLUSIN_CMD_QRY_POSITION_COMB_BY_ID: {
        // Both by-id requests are a bare 32-bit id, and the size test guards the 4-byte copy
        // below.
        if (size != 4) return false;
        int32_t id;
        std::memcpy(&id, payload, 4);
        const bool comb = command == PLUSIN_CMD_QRY_POSITION_COMB_BY_ID;
        return PositionReply(sender, comb ? PLUSIN_CMD_RSP_POSITION_COMB : PLUSIN_CMD_RSP_POSITION, requestId,
                             [&](PlatformStru_Position& p) {
                                 // Any non-zero result makes PositionReply answer a failure, so a
                                 // missing service needs no reply code of its own.
                                 if (!svr) return -1;
                                 return comb ? svr->GetPositionCombByID(id, p) : svr->GetPositionByID(id, p);
                             });
    }
    case PLUSIN_CMD_QRY_POSITION_BY_KEY: {
        if (size != sizeof(PositionKey)) return false;
        PositionKey key;
        std::memcpy(&key, payload, sizeof key);
        return PositionReply(sender, PLUSIN_CMD_RSP_POSITION, requestId,
                             [&](PlatformStru_Position& p) { return svr ? svr->GetPositionByKey(key, p) : -1; });
    }
    case PLUSIN_CMD_QRY_POSITIONS_OF_INSTRUMENT: {
        std::string instrument;
        // The size is tested before InstrumentOf for the same reason as in the order queries: it
        // reads the field unchecked.
        if (size != sizeof(PluginInstrumentRequest) || !InstrumentOf(payload, instrument)) return false;
        if (!svr) return Fail(sender, PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT, requestId);
        std::vector<PlatformStru_Position> positions;
        int seq = 0;
        svr->GetPositionsOfInstrument(instrument, positions, seq);
        // An instrument without positions gives a success with an empty payload, whereas the id
        // lists above answer a failure when empty.
        return Reply(sender, PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT, Records(positions), requestId);
    }
    case PLUSIN_CMD_QRY_POSITIONS:
    case PLUSIN_CMD_QRY_POSITION_DETAILS: {
        // The full 32 bytes are demanded in both modes, even when the account text is not going to
        // be read.
        if (size != plugin::kShortSlot) return false;
        const uint16_t reply = command + 1;
        // With multi-account trading the account text chooses the service.
        if (PlatformCfg::NetVersion || PlatformCfg::LocalVersion) {
            std::string account;
            if (!FieldText(payload, size, plugin::kShortSlot, account)) return false;
            CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
            // Replaces the current service. If there is no manager or it returns null, the request
            // fails below; it does not fall back to the current service, which could answer with
            // another account's positions.
            svr = mgr ? mgr->GetSvrByAccount(account) : nullptr;
        }
        if (!svr) return Fail(sender, reply, requestId);
        int seq = 0;
        if (command == PLUSIN_CMD_QRY_POSITIONS) {
            std::vector<PlatformStru_Position> positions;
            svr->GetPositions(positions);
            return Reply(sender, reply, Records(positions), requestId);
        }
        std::vector<PlatformStru_PositionDetail> details;
        svr->GetPositionDetails(details, seq);
        return Reply(sender, reply, Records(details), requestId);
    }
    default:
        return false;
    }
}

bool CPlusin::OnExchangeCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    std::string exchange;
    switch (command) {
    case PLUSIN_CMD_QRY_EXCHANGE_IDS: {
        std::vector<std::string> ids;
        // As with the account list, a result of 0 is the failure here.
        if (!svr || svr->GetExchangeIDList(ids) == 0 || ids.empty()) return Fail(sender, PLUSIN_CMD_RSP_EXCHANGE_IDS, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_EXCHANGE_IDS, Slots(ids, plugin::kShortSlot), requestId);
    }
    case PLUSIN_CMD_QRY_EXCHANGE_TIME: {
        // Without a service no reply at all.
        if (!svr || !FieldText(payload, size, plugin::kShortSlot, exchange)) return false;
        const std::string day = svr->GetTradingDay();
        std::string time;
        PluginExchangeTime out;
        // The struct is sent whole, so any padding must be zeroed too, and the date text relies on
        // these zeros for its terminator.
        std::memset(&out, 0, sizeof out);
        // One call supplies both parts of the answer: its return value goes into the record, and
        // the text it fills is joined to the day below.
        out.ExchangeTime = svr->GetExchangeTime(exchange, time);
        if (day.empty() || time.empty()) return Fail(sender, PLUSIN_CMD_RSP_EXCHANGE_TIME, requestId);
        const std::string text = day + " " + time;
        // At most all but the last byte is written, so the zero left by memset ends the text even
        // when it is cut.
        text.copy(out.DayAndTime, std::min(text.size(), sizeof out.DayAndTime - 1));
        return Reply(sender, PLUSIN_CMD_RSP_EXCHANGE_TIME, Record(out), requestId);
    }
    case PLUSIN_CMD_QRY_TRADING_SESSIONS: {
        if (!FieldText(payload, size, plugin::kShortSlot, exchange)) return false;
        if (!svr) return Fail(sender, PLUSIN_CMD_RSP_TRADING_SESSIONS, requestId);
        const std::string text = TradingSessions(svr->GetTradingDay(), exchange, svr->GetServerParamData());
        if (text.empty()) return Fail(sender, PLUSIN_CMD_RSP_TRADING_SESSIONS, requestId);
        // Sent without a terminator, so the payload size is the text's length. With an 8-character
        // day each period takes 24 bytes: the three commodity periods and two blanks make 74.
        return Reply(sender, PLUSIN_CMD_RSP_TRADING_SESSIONS, text, requestId);
    }
    default:
        return false;
    }
}

// Subscribing and unsubscribing change the list of subscribers from which OnBusinessPackage picks
// the receivers of each quote. The service is told separately, under the host's id rather than the
// plug-in's.
bool CPlusin::OnQuoteCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    std::string instrument;
    switch (command) {
    case PLUSIN_CMD_SUBSCRIBE_QUOTE:
        if (!FieldText(payload, size, plugin::kInstrumentSlot, instrument)) return false;
        // Only Added gets a success reply and goes on to the service. Joined ends without any
        // reply, and Full answers with the no-quote status instead of the general failure.
        switch (AddQuoteSubscriber(instrument, sender, PlatformCfg::MaxSubscribeCountInPlugins)) {
        case QuoteJoin::Joined:
            return false;
        case QuoteJoin::Full:
            return Fail(sender, PLUSIN_CMD_SUBSCRIBE_QUOTE_RSP, requestId, plugin::kStatusNoQuote);
        case QuoteJoin::Added:
            break;
        }
        {
            // The reply is queued before the service is asked, so the acknowledgement does not
            // wait for that call. Without a service the plug-in stays on the list and still gets
            // its success.
            const bool queued = Reply(sender, PLUSIN_CMD_SUBSCRIBE_QUOTE_RSP, std::string(), requestId);
            if (svr) svr->SetSubscribeStatus(instrument, GID_PLUGIN_HOST, 0);
            return queued;
        }
    // The order of the tests matters. The subscriber is removed before svr is tested, so it leaves
    // the list even without a service. The service is told, with 1 where subscribing passes 0,
    // only when the removal returns true.
    case PLUSIN_CMD_UNSUBSCRIBE_QUOTE:
        // Never answered.
        if (FieldText(payload, size, plugin::kInstrumentSlot, instrument) &&
            RemoveQuoteSubscriber(instrument, sender) && svr)
            svr->SetSubscribeStatus(instrument, GID_PLUGIN_HOST, 1);
        return false;
    case PLUSIN_CMD_QRY_QUOTE: {
        if (!FieldText(payload, size, plugin::kInstrumentSlot, instrument)) return false;
        PlatformStru_DepthMarketData quote;
        // A missing service and a missing quote share the no-quote status, so the plug-in cannot
        // tell them apart.
        if (!svr || svr->GetQuotInfo(instrument, quote) != 0)
            return Fail(sender, PLUSIN_CMD_RSP_QUOTE, requestId, plugin::kStatusNoQuote);
        return Reply(sender, PLUSIN_CMD_RSP_QUOTE, Record(quote), requestId);
    }
    case PLUSIN_CMD_QRY_SIMULATION_FLAG: {
        const ServerParamData* params = svr ? svr->GetServerParamData() : nullptr;
        const ServerGroup* group = params ? params->CurrentGroup() : nullptr;
        if (!group) return Fail(sender, PLUSIN_CMD_RSP_SIMULATION_FLAG, requestId);
        // Copied into a 32-bit variable so that the reply is 4 bytes whatever the member's own
        // type.
        const int32_t simulate = group->CTPSimulate;
        return Reply(sender, PLUSIN_CMD_RSP_SIMULATION_FLAG, 0, &simulate, 4, requestId);
    }
    case PLUSIN_CMD_QRY_OWN_GROUP_INSTRUMENTS: {
        // The group comes from the configuration, yet without a service it is not consulted and
        // the answer is a failure.
        CfgMgr* cfg = svr ? CfgMgr::GetInstance() : nullptr;
        const std::vector<std::string>* ids = cfg ? cfg->GetCurrentGroupInstruments() : nullptr;
        // No group, or an empty one, is a failure.
        if (!ids || ids->empty()) return Fail(sender, PLUSIN_CMD_RSP_OWN_GROUP_INSTRUMENTS, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_OWN_GROUP_INSTRUMENTS, Slots(*ids, plugin::kShortSlot), requestId);
    }
    default:
        return false;
    }
}

bool CPlusin::OnSettingCmd(int32_t sender, uint16_t command, const char*, size_t, int32_t requestId) {
    if (command != PLUSIN_CMD_QRY_SETTING_FLAG1 && command != PLUSIN_CMD_QRY_SETTING_FLAG2 &&
        command != PLUSIN_CMD_QRY_ORDER_SETTINGS)
        return false;
    // Without the configuration the settings commands are not served at all.
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    // Holds for the three commands let through above: each reply code is the request code plus
    // one.
    const uint16_t reply = command + 1;
    const OrderCfg* order = cfg->GetOrderCfg();
    if (!order) return Fail(sender, reply, requestId);
    if (command == PLUSIN_CMD_QRY_ORDER_SETTINGS)
        return Reply(sender, reply, 0, order->Volume.v, sizeof order->Volume.v, requestId);
    // Flag 1: pick the instrument from a list; flag 2: pick the volume from a list.
    const char flag = (command == PLUSIN_CMD_QRY_SETTING_FLAG1 ? order->bMouseInputInstrumentId.value
                                                               : order->bMouseInputVolume.value)
                          ? 1
                          : 0;
    // The payload is a single byte, 0 or 1, not a 4-byte integer like the simulation flag.
    return Reply(sender, reply, 0, &flag, 1, requestId);
}
