/*
 * Carries out one command record from the console: it cancels waiting orders or enters an order,
 * and draws many of the values the record leaves open from rnd. The service is reached through a
 * ConsolePort, so the same rules run against another implementation as well. A command long enough
 * to hold a sequence is answered twice, first with 0 for received, then with 1 when something was
 * sent or 2 when nothing was. The last two functions interpret notice messages and build the
 * notice viewer's arguments.
 */
#include "terminal/app/ConsoleChannel.h"

#include <algorithm>
#include <cstring>

#include "terminal/shell/CurrentService.h"
#include "terminal/trading/OrderHelpers.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/trading/PlatformStru_Positions.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

// The current service is looked up anew in each call and not kept, so it may change or vanish
// between two calls. Without one the lists stay as they were, GetQuote answers false, the requests
// answer -1 and the request id is 0.
class CurrentServiceConsolePort : public ConsolePort {
public:
    bool HasService() override { return CurrentSvr() != nullptr; }
    void GetInstrumentList(std::set<std::string>& out) override {
        if (CServiceProxy* svr = CurrentSvr()) svr->GetInstrumentList(out, std::string());
    }
    bool GetQuote(const std::string& id, PlatformStru_DepthMarketData& out) override {
        CServiceProxy* svr = CurrentSvr();
        return svr && svr->GetQuotInfo(id, out) == 0;
    }
    void GetPositions(std::vector<PlatformStru_Position>& out) override {
        if (CServiceProxy* svr = CurrentSvr()) svr->GetPositions(out);
    }
    void GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) override {
        if (CServiceProxy* svr = CurrentSvr()) svr->GetWaitOrders(out);
    }
    int ReqOrderAction(CThostFtdcInputOrderActionField& action, int requestId) override {
        CServiceProxy* svr = CurrentSvr();
        return svr ? svr->ReqOrderAction(action, requestId) : -1;
    }
    int GetNextRequestID() override {
        CServiceProxy* svr = CurrentSvr();
        return svr ? svr->GetNextRequestID() : 0;
    }
    int ReqOrderInsert(PlatformStru_InputOrder& order, int requestId) override {
        CServiceProxy* svr = CurrentSvr();
        return svr ? svr->ReqOrderInsert(order, requestId) : -1;
    }
};

// Copies at most 31 characters and fewer if the target is smaller; a 35-character id put into a
// 32-byte array is cut to 31. The zeroed rest provides the terminator.
template <size_t N, size_t M>
void CopyId(char (&to)[N], const char (&from)[M]) {
    const size_t n = std::min({strnlen(from, M), N - 1, static_cast<size_t>(31)});
    std::memset(to, 0, N);
    std::memcpy(to, from, n);
}

// Price mode '0' takes the limit at which the order trades most readily: the upper one for a buy,
// the lower one for a sell. Another mode swaps the two. Without a quote the price is 0.
double LimitPrice(ConsolePort& port, const char* instrument, bool buy, char priceMode) {
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (!port.GetQuote(instrument, quote)) return 0.0;
    const bool upper = (priceMode == '0') == buy;
    return upper ? quote.UpperLimitPrice : quote.LowerLimitPrice;
}

} // namespace

// Built at the first call and shared by later callers, who must not delete it.
ConsolePort& CurrentServicePort() {
    static CurrentServiceConsolePort port;
    return port;
}

void RunConsoleCommand(const void* data, size_t size, ConsolePort& port,
                       const std::function<void(int32_t, int32_t)>& reply, const std::function<int()>& rnd) {
    if (!data) return;
    if (size < sizeof(ConsoleCommandRecord)) {
        // A short block is never carried out; its sequence, when there, learns so.
        if (size >= sizeof(int32_t)) {
            int32_t sequence;
            std::memcpy(&sequence, data, sizeof sequence);
            reply(sequence, 0);
            reply(sequence, 2);
        }
        return;
    }
    ConsoleCommandRecord cmd;
    std::memcpy(&cmd, data, sizeof cmd);
    // The record comes from outside and may fill the array, so a terminator is forced before the
    // id is used as a string.
    cmd.InstrumentID[31] = '\0';
    reply(cmd.Sequence, 0);
    // A kind other than 1 or 2 is drawn: 7 gives 1 + 7 % 2 = 2, a cancel. rnd must not answer
    // negative numbers, because the same remainders pick list positions further down.
    if (cmd.Kind != 1 && cmd.Kind != 2) cmd.Kind = 1 + rnd() % 2;

    if (cmd.Kind == 2) {
        int sent = 0;
        if (port.HasService()) {
            std::vector<PlatformStru_OrderInfo> orders;
            port.GetWaitOrders(orders);
            // One action is reused for the orders, as each round overwrites the same fields. The
            // copies take the size of the target, so the arrays of the order must be at least as
            // long.
            CThostFtdcInputOrderActionField action;
            std::memset(&action, 0, sizeof action);
            for (const PlatformStru_OrderInfo& o : orders) {
                std::memcpy(action.OrderRef, o.OrderRef, sizeof action.OrderRef);
                action.FrontID = o.FrontID;
                action.SessionID = o.SessionID;
                std::memcpy(action.ExchangeID, o.ExchangeID, sizeof action.ExchangeID);
                std::memcpy(action.OrderSysID, o.OrderSysID, sizeof action.OrderSysID);
                std::memcpy(action.InstrumentID, o.InstrumentID, sizeof action.InstrumentID);
                port.ReqOrderAction(action, 0);
                ++sent;
                // Scope '0' ends after the first waiting order; with another scope the loop goes
                // through them all.
                if (cmd.CancelScope == '0') break;
            }
        }
        reply(cmd.Sequence, sent > 0 ? 1 : 2);
        return;
    }

    if (cmd.OpenClose != '0' && cmd.OpenClose != '1') cmd.OpenClose = static_cast<char>('0' + rnd() % 2);
    // Stays 0 for an opening order; closing sets it to 1 for today's volume or 2 for the earlier
    // one.
    int offsetKind = 0;
    double price = 0.0;
    if (cmd.OpenClose == '0') {
        if (!cmd.InstrumentID[0]) {
            std::set<std::string> ids;
            port.GetInstrumentList(ids);
            if (!ids.empty()) {
                auto it = ids.begin();
                // With three ids a draw of 7 gives 7 % 3 = 1, the second id in sorted order.
                std::advance(it, rnd() % static_cast<int>(ids.size()));
                const size_t n = std::min<size_t>(it->size(), 31);
                std::memcpy(cmd.InstrumentID, it->data(), n);
                cmd.InstrumentID[n] = '\0';
            }
        }
        if (cmd.Direction != '0' && cmd.Direction != '1') cmd.Direction = static_cast<char>('0' + rnd() % 2);
        // Gives 1 to 50: a draw of 120 becomes 20 + 1 = 21.
        if (cmd.Volume < 1) cmd.Volume = rnd() % 50 + 1;
        if (!port.HasService()) {
            reply(cmd.Sequence, 2);
            return;
        }
        price = LimitPrice(port, cmd.InstrumentID, cmd.Direction == '0', cmd.PriceMode);
    } else {
        // Stays false until a held position has been picked; then instrument, direction, offset
        // and price all come from that position, and otherwise the answer is 2.
        bool taken = false;
        if (!cmd.InstrumentID[0] && port.HasService()) {
            std::vector<PlatformStru_Position> all, held;
            port.GetPositions(all);
            for (const PlatformStru_Position& p : all)
                if (p.Position > 0) held.push_back(p);
            if (!held.empty()) {
                const PlatformStru_Position& p = held[static_cast<size_t>(rnd() % static_cast<int>(held.size()))];
                CopyId(cmd.InstrumentID, p.InstrumentID);
                // A long position ('2') is closed by selling ('1'), another one by buying ('0').
                cmd.Direction = p.PosiDirection == '2' ? '1' : '0';
                // Today's volume goes first, and the earlier one is used when nothing of today can
                // be closed. A negative volume stands for as much as possible up to 50: 80
                // closable lots give 50, 12 give 12.
                if (p.CanCloseTodayVolume > 0) {
                    offsetKind = 1;
                    if (cmd.Volume < 0) cmd.Volume = std::min(p.CanCloseTodayVolume, 50);
                } else {
                    offsetKind = 2;
                    if (cmd.Volume < 0) cmd.Volume = std::min(p.CanCloseYdVolume, 50);
                }
                price = LimitPrice(port, cmd.InstrumentID, cmd.Direction == '0', cmd.PriceMode);
                taken = true;
            }
        }
        if (!taken) {
            reply(cmd.Sequence, 2);
            return;
        }
    }

    // Asked again because the service may have gone since the branches above looked.
    if (!port.HasService()) {
        reply(cmd.Sequence, 2);
        return;
    }
    OrderInsertParam param;
    std::memset(&param, 0, sizeof param);
    std::memcpy(param.InstrumentID, cmd.InstrumentID, strnlen(cmd.InstrumentID, 31));
    param.Buy = cmd.Direction == '0' ? 1 : 0;
    param.OffsetChoice = offsetKind;
    param.Volume = cmd.Volume;
    param.LimitPrice = price;
    param.TriggerPrice = 0.0;
    param.HedgeChoice = 0;
    param.Market = 0;
    param.MinVolume = 1;
    PlatformStru_InputOrder order;
    std::memset(&order, 0, sizeof order);
    BuildInputOrderField(param, order, 1);
    port.ReqOrderInsert(order, port.GetNextRequestID());
    reply(cmd.Sequence, 1);
}

// handle is written for SendContent alone; in the other cases the caller's value stays. Type 1
// needs exactly four bytes, read in the machine's byte order, and with another length it is
// ignored.
NoticeAction NoticeMessageAction(uint32_t dwData, const std::string& data, int32_t& handle) {
    if (dwData == 1 && data.size() == 4) {
        std::memcpy(&handle, data.data(), sizeof handle);
        return NoticeAction::SendContent;
    }
    if (dwData == 3) return NoticeAction::ViewerGone;
    return NoticeAction::Ignore;
}

// programDir must end with its separator, since the program name is appended directly.
std::vector<std::string> NoticeViewerArgs(const std::string& programDir, int32_t mainHandle) {
    return {programDir + "Heraldane", std::to_string(mainHandle)};
}
