// A stand-in trading service for the move service, a dialog stand-in that collects its events,
// and builders of task records and of the packages the data center hands to the callbacks.
#pragma once
#include <cfloat>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/trading/BusinessData.h"
#include "tests/RecordText.h"

namespace movetest {

using qmtest::Put;

// Lets the move service be tested without a trading connection. FakePort answers the service's
// questions from flags and maps that the test sets, and records the orders and cancels sent to it.
// MakeMove turns a MoveSpec into a task record. The Deliver functions hand a notice to the
// service's static callbacks and then drain the wx event queue, so posted events have reached a
// Window by the time they return.
struct FakePort : IMovePositionPort {
    bool service = true;
    bool simulateSwitch = false;
    int insertResult = 0;
    int cancelResult = 0;
    // Inserts and cancels share this counter, which is raised before use: the first request gets
    // 101, and a cancel right after it 102.
    int lastRequest = 100;
    std::map<std::string, PlatformStru_DepthMarketData> quotes;
    std::map<std::string, std::string> exchanges;
    std::vector<PlatformStru_InputOrder> inserts;
    std::vector<CThostFtdcInputOrderActionField> cancels;
    std::set<std::string> ownSysIds;  // orders of this terminal, by OrderSysID

    bool HasService() override { return service; }
    // An unknown contract yields -1 and a zeroed record, so nothing left over in the caller's
    // struct can pass for a price.
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override {
        auto it = quotes.find(id);
        if (it == quotes.end()) {
            std::memset(static_cast<void*>(&out), 0, sizeof out);
            return -1;
        }
        out = it->second;
        return 0;
    }
    // Needs an entry in exchanges, even for a contract that already has a quote. Apart from the
    // contract id and the exchange, the fields stay zero.
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        std::memset(static_cast<void*>(&out), 0, sizeof out);
        auto it = exchanges.find(id);
        if (it == exchanges.end())
            return -1;
        Put(out.InstrumentID, id);
        Put(out.ExchangeID, it->second);
        return 0;
    }
    bool IsOrderTypeEnabled(int index) override { return index == 7 && simulateSwitch; }
    // The RequestID is written through the reference before the copy is recorded, so the caller
    // and inserts agree on it. The order is recorded even when insertResult reports a failure, so
    // the size of inserts counts attempts.
    int InsertOrder(PlatformStru_InputOrder& order) override {
        order.RequestID = ++lastRequest;
        inserts.push_back(order);
        return insertResult;
    }
    int CancelOrder(CThostFtdcInputOrderActionField& action) override {
        action.RequestID = ++lastRequest;
        cancels.push_back(action);
        return cancelResult;
    }
    // Matches the front and session defaults of OrderNotice; a notice with other numbers counts as
    // foreign.
    bool IsOwnSession(int32_t frontId, int32_t sessionId) override { return frontId == 1 && sessionId == 7; }
    // DeliverTrade fills in no session, so ownership goes by OrderSysID. The id has to be in
    // ownSysIds before the trade is delivered.
    bool IsOwnOrder(const PlatformStru_TradeInfo& trade) override {
        return ownSysIds.count(std::string(trade.OrderSysID)) > 0;
    }

    // Replaces the whole quote of the contract; fields without a parameter become zero.
    void SetQuote(const std::string& id, double last, double bid, double ask, double upper, double lower) {
        PlatformStru_DepthMarketData q;
        std::memset(static_cast<void*>(&q), 0, sizeof q);
        Put(q.InstrumentID, id);
        q.LastPrice = last;
        q.BidPrice1 = bid;
        q.AskPrice1 = ask;
        q.UpperLimitPrice = upper;
        q.LowerLimitPrice = lower;
        quotes[id] = q;
    }
};

// What a dialog receives: event type, int, extra long and the store entry's name.
struct Seen {
    wxEventType type;
    // The status code for a status event, otherwise the key of a share-store entry that OnEvent
    // has already removed.
    int value;
    long extra;
    std::string name;
    int32_t entryValue;
    int32_t length;
};

class Window : public wxEvtHandler {
public:
    Window() {
        Bind(wxEVT_MOVEPOSITION_TIMER, &Window::OnEvent, this);
        Bind(wxEVT_MOVEPOSITION_ORDER, &Window::OnEvent, this);
        Bind(wxEVT_MOVEPOSITION_TRADE, &Window::OnEvent, this);
        Bind(wxEVT_MOVEPOSITION_STATUS, &Window::OnEvent, this);
    }
    std::vector<Seen> seen;
    std::vector<Seen> Of(wxEventType type) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.type == type)
                out.push_back(s);
        return out;
    }
    std::vector<int> Statuses() const {
        std::vector<int> out;
        for (const Seen& s : Of(wxEVT_MOVEPOSITION_STATUS))
            out.push_back(s.value);
        return out;
    }

private:
    void OnEvent(wxCommandEvent& e) {
        Seen s{e.GetEventType(), e.GetInt(), e.GetExtraLong(), "", 0, 0};
        // A status event carries its code in the int itself; the other three carry a store key
        // there. The entry is removed once read, so that entries don't pile up between tests. The
        // event is recorded even if no entry is found.
        if (e.GetEventType() != wxEVT_MOVEPOSITION_STATUS) {
            std::vector<char> buf(1024);
            if (GetShareData(e.GetInt(), &s.name, buf.data(), &s.length, 1024, &s.entryValue))
                RemoveShareData(e.GetInt());
        }
        seen.push_back(s);
    }
};

// Runs every queued event of the service and of the windows.
inline void Drain() {
    // A handler may queue new events, so one pass is not enough. The limit of 100 passes keeps
    // handlers that go on posting from hanging the test.
    for (int i = 0; i < 100 && wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->HasPendingEvents(); ++i)
        wxAppConsole::GetInstance()->ProcessPendingEvents();
}

typedef BusinessRtnPackage<PlatformStru_OrderInfo> RtnOrderPackage;
typedef BusinessRtnPackage<PlatformStru_TradeInfo> RtnTradePackage;

struct OrderNotice {
    // The number InsertOrder gave the order, 101 for the first one.
    int requestId;
    char status;
    const char* sysId;
    int volumeTotal;
    int front = 1;
    int session = 7;
    const char* investor = "880001";
};

// Hands an RtnOrder to the service as the data center would, and runs the handlers.
inline void DeliverOrder(const OrderNotice& n, const char* instrument = "rb2510") {
    RtnOrderPackage p;
    std::memset(&p.Head, 0, sizeof p.Head);
    p.Head.BID = BID_RtnOrder;
    p.Head.Size = sizeof p;
    p.Record.bInvalid = 0;
    Put(p.Record.InstrumentID, instrument);
    Put(p.Record.InvestorID, n.investor);
    Put(p.Record.OrderRef, "           9");
    Put(p.Record.ExchangeID, "SHFE");
    Put(p.Record.OrderSysID, n.sysId ? n.sysId : "");
    p.Record.RequestID = n.requestId;
    p.Record.OrderStatus = n.status;
    p.Record.VolumeTotal = n.volumeTotal;
    p.Record.FrontID = n.front;
    p.Record.SessionID = n.session;
    // The callback receives raw bytes, so the head's BID and Size must be set before the call. The
    // package lives in this stack frame, and Drain runs the handlers before it goes.
    CMovePositionServiceThread::OrderCallBackFunc(8127, reinterpret_cast<char*>(&p));
    Drain();
}

inline void DeliverTrade(const char* sysId, const char* tradeId, double price, int volume) {
    RtnTradePackage p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.Head.BID = BID_RtnTrade;
    p.Head.Size = sizeof p;
    Put(p.Record.OrderSysID, sysId);
    Put(p.Record.TradeID, tradeId);
    p.Record.Price = price;
    p.Record.Volume = volume;
    CMovePositionServiceThread::TradeCallBackFunc(8127, reinterpret_cast<char*>(&p));
    Drain();
}

struct MoveSpec {
    const char* source = "rb2510";
    const char* target = "rb2601";
    bool longPosition = true;
    int yesterday = 6;
    int today = 4;
    int operateOrder = 0;
    int outTimeSec = 10;
    int retryTimes = 5;
    int sourcePriceType = PRICE_BIDASK;
    int targetPriceType = PRICE_BIDASK;
    int priceOffset = 0;
    int notDealAction = NOTDEAL_BIDASK;
    int notDealOffset = 1;
    int simulateMarket = 0;
    double specifiedPrice = 0;
    double tick = 1;
};

// The task record as the move dialog fills it.
inline MovePositionTask MakeMove(const MoveSpec& s, wxEvtHandler* window) {
    MovePositionTask t;
    // Zeroing first leaves TaskID and the legs that are not filled below at 0.
    std::memset(&t, 0, sizeof t);
    t.NotifyWindow = window;
    t.OperateOrder = s.operateOrder;
    t.OutTimeSec = s.outTimeSec;
    t.RetryTimes = s.retryTimes;
    // Closing a long position sells, so closeBuy is 0 and the open side, 1 - closeBuy, buys. A
    // short position swaps the two.
    const int closeBuy = s.longPosition ? 0 : 1;
    auto group = [&](MovePositionOrderGroup& g, const char* id, int isBuy, int isClose, int priceType) {
        Put(g.InstrumentID, id);
        g.PriceTick = s.tick;
        g.IsBuy = isBuy;
        g.IsClose = isClose;
        g.PriceType = priceType;
        g.SimulateMarket = s.simulateMarket;
        g.SpecifiedPrice = s.specifiedPrice;
        g.PriceOffset = s.priceOffset;
        g.TotalVolume = s.yesterday + s.today;
        g.NotDealAction = s.notDealAction;
        g.NotDealPriceOffset = s.notDealOffset;
    };
    group(t.CloseGroup, s.source, closeBuy, 1, s.sourcePriceType);
    group(t.OpenGroup, s.target, 1 - closeBuy, 0, s.targetPriceType);
    // Yesterday's and today's lots close through separate legs, because their orders differ in the
    // offset argument, 2 and 1. With the defaults these legs hold 6 and 4 lots, while the open
    // side takes one leg of 10. A volume of 0 still builds its leg.
    t.CloseGroup.Legs[0].RemainVolume = s.yesterday;
    CMovePositionServiceThread::BuildInputOrder(closeBuy, 2, s.yesterday, 0, 0, 0, 0, s.source,
                                                t.CloseGroup.Legs[0].InputOrder);
    t.CloseGroup.Legs[1].RemainVolume = s.today;
    CMovePositionServiceThread::BuildInputOrder(closeBuy, 1, s.today, 0, 0, 0, 0, s.source,
                                                t.CloseGroup.Legs[1].InputOrder);
    t.OpenGroup.Legs[0].RemainVolume = s.yesterday + s.today;
    CMovePositionServiceThread::BuildInputOrder(1 - closeBuy, 0, s.yesterday + s.today, 0, 0, 0, 0, s.target,
                                                t.OpenGroup.Legs[0].InputOrder);
    return t;
}

}  // namespace movetest
