// The host's answers to the trading requests of plug-ins (order insert, cancels, the current
// instrument) and to the colour query.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shared/PlatformRecords.h"
#include "terminal/pluginhost/PluginReplies.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/Tools.h"

using namespace pluginreply;

namespace {

// Copies a fixed text field of the order into the action's, terminated.
template <size_t N, size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
    // Only the bytes both arrays hold are copied, so neither side is overrun. With two 9-byte
    // arrays all 9 are copied, and the next line overwrites the last, leaving at most 8 characters
    // of text.
    std::memcpy(to, from, std::min(N, M));
    to[N - 1] = 0;
}

// 0x8009, 0x8010, 0x8013: one 0x8005 per matching working order.
bool CancelMatching(IPlatformSingleSvr* svr, int32_t sender, uint16_t command, const char* payload, size_t size,
                    int32_t requestId) {
    // Each of the three commands has its own record, and the payload must match that record's size
    // exactly. A request of another size, or one InstrumentOf rejects, ends with false and no
    // reply, before any order is looked up.
    size_t need = sizeof(PluginInstrumentRequest);
    if (command == PLUSIN_CMD_CANCEL_BY_PRICE) need = sizeof(PluginPriceRequest);
    if (command == PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION) need = sizeof(PluginDirectionPriceRequest);
    std::string instrument;
    if (size != need || !InstrumentOf(payload, instrument)) return false;
    PluginDirectionPriceRequest req{};
    // The size check above bounds this copy. A shorter record fills only the front of req and
    // leaves the rest zero, so req.Price and req.Direction are read for the price-and-direction
    // command alone.
    std::memcpy(&req, payload, size);
    double price = 0;
    // The price-only record is read at its own field offset instead of through req, whose type
    // describes a different record. memcpy also avoids assuming that the payload is aligned for a
    // double.
    if (command == PLUSIN_CMD_CANCEL_BY_PRICE) std::memcpy(&price, payload + offsetof(PluginPriceRequest, Price), 8);
    std::vector<PlatformStru_OrderInfo> orders;
    svr->GetWaitOrdersOfInstrument(instrument, orders);
    bool any = false;
    for (const PlatformStru_OrderInfo& o : orders) {
        // For a request at 3500, an order at 3500 goes on to the cancel and one at 3510 is
        // skipped. The instrument-only command passes both price tests, so every order returned
        // for the instrument is cancelled.
        if (command == PLUSIN_CMD_CANCEL_BY_PRICE && !IsDoubleEqual(o.LimitPrice, price)) continue;
        if (command == PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION &&
            (!IsDoubleEqual(o.LimitPrice, req.Price) || o.Direction != req.Direction))
            continue;
        CThostFtdcInputOrderActionField a{};
        a.FrontID = o.FrontID;
        a.SessionID = o.SessionID;
        CopyField(a.ExchangeID, o.ExchangeID);
        CopyField(a.OrderSysID, o.OrderSysID);
        CopyField(a.InstrumentID, o.InstrumentID);
        const int r = svr->ReqOrderAction(a, 0);
        // The reply stands left of the || so that it is evaluated for each order. With any first,
        // one successful reply would short-circuit the rest and later cancels would go unanswered.
        any = (r == 0 ? Reply(sender, PLUSIN_CMD_ORDER_ACTION_RSP, 0, &a, sizeof a, requestId)
                      : Fail(sender, PLUSIN_CMD_ORDER_ACTION_RSP, requestId, r)) ||
              any;
    }
    // True when at least one reply call succeeded, even if that reply reported a failed cancel.
    // With no matching order nothing is sent and the result is false.
    return any;
}

} // namespace

bool CPlusin::OnTradeCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId) {
    IPlatformSingleSvr* svr = Service();
    if (command == PLUSIN_CMD_QRY_CURRENT_INSTRUMENT) {
        // Without a service it fails like the reference requests.
        const std::string current = svr ? GetCurrentInstrument() : std::string();
        // No service and no instrument chosen yet both arrive here as an empty string, and both
        // get a failure reply.
        if (current.empty()) return Fail(sender, PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, requestId);
        return Reply(sender, PLUSIN_CMD_RSP_CURRENT_INSTRUMENT,
                     Fixed(current, plugin::kInstrumentSlot, plugin::kInstrumentSlot - 1), requestId);
    }
    // While a filter is attached, 0x8001 goes to it unanswered.
    if (command == PLUSIN_CMD_ORDER_INSERT && size == sizeof(PlatformStru_InputOrder) &&
        ForwardOrderToFilter(payload, size))
        return false;
    // Without a service the trading requests get no reply.
    if (!svr) return false;
    switch (command) {
    case PLUSIN_CMD_ORDER_INSERT:
    // Both inserts share this path and differ in reply code. Only the plain insert can be diverted
    // to a filter above; it gets here when no filter is attached, the push to it failed or the
    // size is wrong, and a wrong size is then refused.
    case PLUSIN_CMD_ORDER_INSERT_DIRECT: {
        if (size != sizeof(PlatformStru_InputOrder)) return false;
        const uint16_t reply =
            command == PLUSIN_CMD_ORDER_INSERT ? PLUSIN_CMD_ORDER_INSERT_RSP : PLUSIN_CMD_ORDER_INSERT_DIRECT_RSP;
        PlatformStru_InputOrder order;
        std::memcpy(&order, payload, size);
        const int r = svr->ReqOrderInsert(order, svr->GetNextRequestID());
        // Zero from the service echoes the order record under the matching reply code; any other
        // result is handed to Fail as the error. The plug-in's requestId is used for the answer,
        // not the number drawn for the service.
        return r == 0 ? Reply(sender, reply, 0, &order, sizeof order, requestId) : Fail(sender, reply, requestId, r);
    }
    case PLUSIN_CMD_ORDER_ACTION: {
        if (size != sizeof(CThostFtdcInputOrderActionField)) return false;
        CThostFtdcInputOrderActionField action;
        std::memcpy(&action, payload, size);
        const int r = svr->ReqOrderAction(action, svr->GetNextRequestID());
        return r == 0 ? Reply(sender, PLUSIN_CMD_ORDER_ACTION_RSP, 0, &action, sizeof action, requestId)
                      : Fail(sender, PLUSIN_CMD_ORDER_ACTION_RSP, requestId, r);
    }
    case PLUSIN_CMD_CANCEL_BY_INSTRUMENT:
    case PLUSIN_CMD_CANCEL_BY_PRICE:
    case PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION:
        return CancelMatching(svr, sender, command, payload, size, requestId);
    default:
        return false;
    }
}
