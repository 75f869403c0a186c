// Business events of the trading service pushed to plug-ins: the host subscribes under its own
// id and turns each package of the right size into one push per instance.
#include <cstring>
#include <string>
#include <vector>

#include "shared/PluginProtocol.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

// One business id: the package size it must have, whether only the last answer pushes, the
// push and the byte ranges of the package it carries (none: no payload). The quote goes to the
// instrument's subscribers, everything else to every instance.
struct PushRule {
    int32_t bid;
    int32_t size;
    bool lastOnly;
    uint16_t push;
    size_t from1, size1, from2, size2;
};

constexpr size_t kLastFlagAt = 16;
// The quote's InstrumentID: the record at 16, its id at 9.
constexpr size_t kQuoteInstrumentAt = 25;
constexpr size_t kQuoteInstrumentSize = 64;

// In the order the host subscribes them.
const PushRule kRules[] = {
    {BID_RtnDepthMarketData, 696, false, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, 16, 672, 0, 0},
    {BID_RtnTrade, 416, false, PLUSIN_CMD_PUSH_TRADE, 16, 400, 0, 0},
    {BID_RtnOrder, 936, false, PLUSIN_CMD_PUSH_ORDER, 16, 920, 0, 0},
    {BID_RspQryInvestorPosition, 736, true, PLUSIN_CMD_NTF_POSITION_READY, 0, 0, 0, 0},
    {BID_RspQryInvestorPositionCombDetail, 400, true, PLUSIN_CMD_NTF_POSITION_COMB_DETAIL_READY, 0, 0, 0, 0},
    {BID_RspQryOrder, 1032, true, PLUSIN_CMD_NTF_ORDER_READY, 0, 0, 0, 0},
    {BID_RspQryTradingAccount, 888, true, PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY, 0, 0, 0, 0},
    {BID_RspOrderAction, 320, false, PLUSIN_CMD_PUSH_ORDER_ACTION_RSP, 24, 208, 232, 88},
    {BID_ErrRtnOrderAction, 512, false, PLUSIN_CMD_PUSH_ORDER_ACTION_ERR, 16, 208, 424, 88},
    {BID_RspOrderInsert, 384, false, PLUSIN_CMD_PUSH_ORDER_INSERT_RSP, 24, 208, 296, 88},
    {BID_ErrRtnOrderInsert, 384, false, PLUSIN_CMD_PUSH_ORDER_INSERT_RSP, 24, 208, 296, 88},
};

} // namespace

// On the data-center thread: checks the package against its rule and only queues.
int CPlusin::OnBusinessPackage(int32_t, char* package) {
    if (!package) return 0;
    BusinessHead head;
    std::memcpy(&head, package, sizeof head);
    for (const PushRule& r : kRules) {
        if (r.bid != head.BID) continue;
        if (head.Size != r.size) return 0;
        if (r.lastOnly && package[kLastFlagAt] == 0) return 0;
        std::vector<int32_t> receivers;
        if (r.bid == BID_RtnDepthMarketData) {
            // Most quotes are of instruments no plug-in asked for: leave before copying.
            if (CPlusin::QuoteCount() == 0) return 0;
            const char* id = package + kQuoteInstrumentAt;
            receivers = CPlusin::QuoteSubscribers(std::string(id, strnlen(id, kQuoteInstrumentSize)));
        } else {
            receivers = CPlusin::InstanceReceivers();
        }
        if (receivers.empty()) return 0;
        std::string payload;
        payload.append(package + r.from1, r.size1);
        payload.append(package + r.from2, r.size2);
        CPlusin::PushMessages(receivers, r.push, payload.data(), payload.size(), 0);
        return 0;
    }
    return 0;
}

void CPlusin::SubscribeBusinessData() {
    IPlatformSingleSvr* svr = CurrentSvr();
    if (!svr) return;
    for (const PushRule& r : kRules) svr->SubscribeBusinessData(r.bid, GID_PLUGIN_HOST, &CPlusin::OnBusinessPackage, false);
}

void CPlusin::UnsubscribeBusinessData() {
    IPlatformSingleSvr* svr = CurrentSvr();
    if (!svr) return;
    for (const PushRule& r : kRules) svr->UnSubscribeBusinessData(r.bid, GID_PLUGIN_HOST);
}
