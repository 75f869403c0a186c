// The host's answers to the account, order-query and trading requests of plug-ins, asked of
// the current trading service and queued to the sender with the request's id.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"

namespace {

IPlatformSingleSvr* Service() { return CurrentSvr(); }

bool Reply(int32_t sender, uint16_t command, int32_t status, const void* payload, size_t size, int32_t requestId) {
    return CPlusin::PushMessage(sender, plugin::JoinCommand(command, status), payload, size, requestId);
}

bool Fail(int32_t sender, uint16_t command, int32_t requestId) {
    return Reply(sender, command, plugin::kStatusFailed, nullptr, 0, requestId);
}

// The instrument of an instrument request: its text up to the first zero of the 32-byte field.
std::string InstrumentOf(const PluginInstrumentRequest& r) {
    return std::string(r.InstrumentID, strnlen(r.InstrumentID, sizeof r.InstrumentID));
}

// 0x8009, 0x8010, 0x8013: one 0x8005 per matching working order.
bool CancelMatching(IPlatformSingleSvr* svr, int32_t sender, uint16_t command, const char* payload, size_t size,
                    int32_t requestId) {
    size_t need = sizeof(PluginInstrumentRequest);
    if (command == PLUSIN_CMD_CANCEL_BY_PRICE) need = sizeof(PluginPriceRequest);
    if (command == PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION) need = sizeof(PluginDirectionPriceRequest);
    if (size != need) return false;
    PluginDirectionPriceRequest req{};
    std::memcpy(&req, payload, size);
    double price = 0;
    if (command == PLUSIN_CMD_CANCEL_BY_PRICE) std::memcpy(&price, payload + offsetof(PluginPriceRequest, Price), 8);
    std::vector<PlatformStru_OrderInfo> orders;
    svr->GetWaitOrdersOfInstrument(InstrumentOf(req.Head), orders);
    bool any = false;
    for (const PlatformStru_OrderInfo& o : orders) {
        if (command == PLUSIN_CMD_CANCEL_BY_PRICE && !IsDoubleEqual(o.LimitPrice, price)) continue;
        if (command == PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION &&
            (!IsDoubleEqual(o.LimitPrice, req.Price) || o.Direction != req.Direction))
            continue;
        CThostFtdcInputOrderActionField a{};
        a.FrontID = o.FrontID;
        a.SessionID = o.SessionID;
        std::memcpy(a.ExchangeID, o.ExchangeID, std::min(sizeof a.ExchangeID, sizeof o.ExchangeID));
        a.ExchangeID[sizeof a.ExchangeID - 1] = 0;
        std::memcpy(a.OrderSysID, o.OrderSysID, std::min(sizeof a.OrderSysID, sizeof o.OrderSysID));
        a.OrderSysID[sizeof a.OrderSysID - 1] = 0;
        std::memcpy(a.InstrumentID, o.InstrumentID, std::min(sizeof a.InstrumentID, sizeof o.InstrumentID));
        a.InstrumentID[sizeof a.InstrumentID - 1] = 0;
        const int r = svr->ReqOrderAction(a, 0);
        any = (r == 0 ? Reply(sender, PLUSIN_CMD_ORDER_ACTION_RSP, 0, &a, sizeof a, requestId)
                      : Reply(sender, PLUSIN_CMD_ORDER_ACTION_RSP, r, nullptr, 0, requestId)) ||
              any;
    }
    return any;
}

} // namespace

bool CPlusin::OnAccountCmd(int32_t sender, uint16_t command, const char*, size_t, int32_t requestId) {
    if (command != PLUSIN_CMD_QRY_ACCOUNT_ID && command != PLUSIN_CMD_QRY_ACCOUNT_ID2) return false;
    const uint16_t reply = command == PLUSIN_CMD_QRY_ACCOUNT_ID ? PLUSIN_CMD_RSP_ACCOUNT_ID : PLUSIN_CMD_RSP_ACCOUNT_ID2;
    IPlatformSingleSvr* svr = Service();
    char account[plugin::kAccountSlot] = {};
    if (!svr || svr->GetAccountID(account, sizeof account) != 0) return Fail(sender, reply, requestId);
    account[sizeof account - 1] = 0;
    return Reply(sender, reply, 0, account, sizeof account, requestId);
}

bool CPlusin::OnOrderQueryCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    if (command != PLUSIN_CMD_QRY_WAIT_VOLUME) return false;
    if (size != sizeof(PluginDirectionPriceRequest)) return false;
    IPlatformSingleSvr* svr = Service();
    if (!svr) return Fail(sender, PLUSIN_CMD_RSP_WAIT_VOLUME, requestId);
    char reply[sizeof(PluginDirectionPriceRequest) + 8] = {};
    std::memcpy(reply, payload, size);
    PluginDirectionPriceRequest req;
    std::memcpy(&req, payload, size);
    std::vector<PlatformStru_OrderInfo> orders;
    svr->GetWaitOrdersOfInstrument(InstrumentOf(req.Head), orders);
    int32_t sum = 0;
    for (const PlatformStru_OrderInfo& o : orders)
        if (o.Direction == req.Direction && (IsInvalidDouble(req.Price) || IsDoubleEqual(o.LimitPrice, req.Price)))
            sum += o.VolumeTotal;
    std::memcpy(reply + size, &sum, 4);
    return Reply(sender, PLUSIN_CMD_RSP_WAIT_VOLUME, 0, reply, sizeof reply, requestId);
}

bool CPlusin::OnTradeCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    // While a filter is attached, 0x8001 goes to it unanswered.
    if (command == PLUSIN_CMD_ORDER_INSERT && size == sizeof(PlatformStru_InputOrder) &&
        ForwardOrderToFilter(payload, size))
        return false;
    IPlatformSingleSvr* svr = Service();
    // Without a service the trading requests get no reply.
    if (!svr) return false;
    switch (command) {
    case PLUSIN_CMD_ORDER_INSERT:
    case PLUSIN_CMD_ORDER_INSERT_DIRECT: {
        if (size != sizeof(PlatformStru_InputOrder)) return false;
        const uint16_t reply =
            command == PLUSIN_CMD_ORDER_INSERT ? PLUSIN_CMD_ORDER_INSERT_RSP : PLUSIN_CMD_ORDER_INSERT_DIRECT_RSP;
        PlatformStru_InputOrder order;
        std::memcpy(&order, payload, size);
        const int r = svr->ReqOrderInsert(order, svr->GetNextRequestID());
        return r == 0 ? Reply(sender, reply, 0, &order, sizeof order, requestId)
                      : Reply(sender, reply, r, nullptr, 0, requestId);
    }
    case PLUSIN_CMD_ORDER_ACTION: {
        if (size != sizeof(CThostFtdcInputOrderActionField)) return false;
        CThostFtdcInputOrderActionField action;
        std::memcpy(&action, payload, size);
        const int r = svr->ReqOrderAction(action, svr->GetNextRequestID());
        return r == 0 ? Reply(sender, PLUSIN_CMD_ORDER_ACTION_RSP, 0, &action, sizeof action, requestId)
                      : Reply(sender, PLUSIN_CMD_ORDER_ACTION_RSP, r, nullptr, 0, requestId);
    }
    case PLUSIN_CMD_CANCEL_BY_INSTRUMENT:
    case PLUSIN_CMD_CANCEL_BY_PRICE:
    case PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION:
        return CancelMatching(svr, sender, command, payload, size, requestId);
    default:
        return false;
    }
}
