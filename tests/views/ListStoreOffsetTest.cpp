// The order lists and the trade list over the real order and trade stores, fed seeded random
// days of notices shaped as the front sends them: each exchange's status sequence, trades,
// resting orders filled or cancelled later, re-sent notices, full re-queries whose answers
// interleave with new notices, settlements and new sessions, a second account. Between them the
// lists do what their pages do: updates by key and by contract, removals from the working
// orders' list, filter changes, heading clicks and column settings applied again, with the
// pages' events handled later than the stores changed. After every step each row's item data
// names a record the list holds, the row shows that record's offset and number, the record's key
// is one the front gave, and its offset and number are the front's for that key; once every
// event is handled each row holds the store's record of its key and the rows are the store's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "WxTestSupport.h"
#include "tests/datamgr/StoreFixture.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/datamgr/PlatformDataMgr_Orders.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/views/AllOrdersPanel.h"
#include "terminal/views/OrderItemText.h"
#include "terminal/views/OrderListReads.h"
#include "terminal/views/TradeRecordPanel.h"
#include "terminal/views/TradeRecordText.h"

namespace {

// The exchange text steers more than the notice's field: NewOrder picks the offset flags and the
// sequence of notices by it, and the order and trade numbers are counted per exchange.
struct Contract {
    const char* id;
    const char* exchange;
};
// The position counts: the constructor gives margin and commission rates to the even entries,
// m2509, rb2510 and IF2509, while the odd ones start without until Rates sets one. Reordering the
// table changes which contracts begin without rates.
const Contract kContracts[] = {{"m2509", "DCE"},  {"y2509", "DCE"},    {"rb2510", "SHFE"},
                               {"SR509", "CZCE"}, {"IF2509", "CFFEX"}, {"sc2510", "INE"}};
constexpr int kContractCount = sizeof kContracts / sizeof kContracts[0];

// The array's own size bounds the read, so a field filled to its last byte with no terminator
// still ends at N.
template <size_t N>
std::string FieldOf(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

// Strips spaces alone, and a text that is empty or all spaces gives an empty string. CheckOrders
// uses it for its messages; its comparisons keep the padding.
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One notice the front still has to send for an order: an order notice ('N') with its status,
// submit status and the lots it fills, or the trade ('T') of lots filled.
struct FrontStep {
    char kind;
    char status;
    char submit;
    // On an 'N' step these lots are added to the order's traded count; on a 'T' step they become
    // the trade's volume and leave the count alone. A fill therefore stands in both steps of a
    // script, and counting it in both would double it.
    int fill;
};

// An order as the front holds it.
struct FrontOrder {
    int account;
    int contract;
    int frontId, sessionId;
    int ref;
    int sysId = 0;  // none before the exchange's first notice
    char direction, offset;
    // Rises with order notices, not with trades, so between a fill's notice and its trade the
    // order already shows the lots as traded.
    int volume, traded = 0;
    char status = 'a', submit = '0';
    int day;
    // Keeps sysId at 0 although the order's last status is not 'a', so its notices carry an empty
    // order number to the end.
    bool refused = false;
    bool resting = false;  // waits for a fill or a cancel
    double price;
    // The script still to be sent, taken from the front of the queue. Empty means the front has
    // nothing more to say unless FillOrCancelResting or nobody writes a new one.
    std::deque<FrontStep> steps;
};

// Copies the order's fields at the moment of the trade, so later changes of the order do not alter
// the trade that queries answer with and checks compare against.
struct FrontTrade {
    int account;
    int contract;
    int tradeId;
    int day;
    char direction, offset;
    int volume;
    int sysId;
    int ref;
    double price;
};

// Adds the day number to 901 and prints it in four digits: day 0 gives 20250901, day 3 gives
// 20250904.
std::string DayText(int day)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "2025%04d", 901 + day);
    return buf;
}

// Right-aligns the number in twelve columns, so 57 becomes ten spaces and 57. The checks compare
// this padded form with the record's field, so both sides must keep the same width.
std::string SysText(int sysId)
{
    if (sysId == 0) return std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12d", sysId);
    return buf;
}

// The flag tells which of the two records counts; the other is default-made and must not be read.
struct Notice {
    bool trade;
    PlatformStru_OrderInfo order;
    PlatformStru_TradeInfo fill;
};

// Holds the stores by unique_ptr, so an Account can be moved into the vector but not copied, and a
// terminal restart can swap the stores while the account's session and reference counters go on.
struct Account {
    std::string id;
    std::unique_ptr<CPlatformDataMgr_Orders> orders;
    std::unique_ptr<CPlatformDataMgr_Trades> trades;
    int frontId = 1, sessionId = 0, nextRef = 1;
    std::vector<Notice> history;  // the day's private stream
    // Indexes into m_orders, not copies: an order filled between the query and its answer is
    // answered as filled.
    std::deque<int> orderAnswers;  // the front's orders the query answers, in the state they have when answered
    // Ready notices rather than indexes, since a trade does not change once made.
    std::deque<PlatformStru_TradeInfo> tradeAnswers;
    // Set by Query and cleared with the last answer. While one is set, a second query of that kind
    // is skipped; the two kinds do not block each other.
    bool orderQuery = false, tradeQuery = false;
};

// A page's event, handled when the page's turn comes.
struct Event {
    // The kind decides which fields count: RtnOrder reads orderKey, RtnTrade reads tradeKey, and
    // Commission, Margin and Quote read instrument. No event carries a record, so the handler
    // reads the store as it is at that later moment.
    enum Kind { RtnOrder, RtnTrade, QryOrderDone, QryTradeDone, Commission, Margin, Quote } kind;
    int account = 0;
    OrderKey orderKey;
    TradeKey tradeKey;
    std::string instrument;
};

struct OrderView {
    OrderListCtrl* list = nullptr;
    OrderListCtrl::ItemTextCallback callback;
    int kind;     // 0 all orders, 1 working orders
    char filter;  // 'A', 'O', 'T', 'C'
    // The count of column ids the callback is asked for, which run from 0 to one less: 27 means
    // ids 0 to 26.
    int columnIds;
};

// Plays three sides on one thread. The front's model (m_orders, m_trades_) is the truth the checks
// go by, the stores take its notices and answers at once, and the lists follow when Pump handles
// the queued events. Step mixes these at random and checks what must hold even while the lists
// lag; Drain brings all three level and checks them fully.
class ListStoreDay {
public:
    // The seed fixes every draw, so a failing seed can be run again by itself. The order matters:
    // the reference data comes before the stores that point to it, and the stores before the
    // lists, because MakeLists fills the lists from them at once.
    ListStoreDay(wxFrame* frame, unsigned seed, bool twoAccounts) : m_frame(frame), m_rng(seed)
    {
        for (int i = 0; i < kContractCount; ++i) {
            m_refs.AddInstrument(kContracts[i].id, kContracts[i].exchange, '1', 10);
            if (i % 2 == 0) {
                m_refs.SetMargin(kContracts[i].id, 0.1, 0.1);
                m_refs.SetCommission(kContracts[i].id, 0.0001, 0.0001, 0.0002);
            }
            m_refs.SetQuote(kContracts[i].id, 3000, 3000, 10);
        }
        m_params.MarginPriceType = '4';
        for (int a = 0; a < (twoAccounts ? 2 : 1); ++a) {
            Account acc;
            acc.id = a == 0 ? "880001" : "880002";
            m_accounts.push_back(std::move(acc));
            // Works on the element inside the vector, since acc has been moved from by now.
            NewStores(m_accounts.back());
            NewSession(m_accounts.back(), false);
        }
        // The first view starts with filter 'A' and gets other filters from ChangeFilter; the
        // second keeps 'O' for the whole run.
        m_views[0] = {nullptr, &AllOrdersItemText, 0, 'A', 27};
        m_views[1] = {nullptr, &OpenOrdersItemText, 1, 'O', 28};
        MakeLists();
    }
    ~ListStoreDay() { DestroyLists(); }

    std::string trail;  // the steps so far, for a failure's message

    // One random step; false once a check failed.
    bool Step()
    {
        // One draw splits the steps by percent: 0 to 21 makes an order, 22 to 51 delivers, and so
        // on. A terminal restart needs 86 and then a one-in-four second draw, about one step in
        // 400; when that draw fails the step goes to the last Pump, as 87 to 99 do.
        const int pick = (int)(m_rng() % 100);
        if (pick < 22) NewOrder();
        else if (pick < 52) Deliver();
        else if (pick < 62) Pump((int)(m_rng() % 4));
        else if (pick < 65) Query(true);
        else if (pick < 68) Query(false);
        else if (pick < 73) Rates();
        else if (pick < 76) FillOrCancelResting();
        else if (pick < 79) SortClick();
        else if (pick < 81) ReapplyColumns();
        else if (pick < 83) ChangeFilter();
        else if (pick < 84) Resend();
        else if (pick < 85) Settle();
        else if (pick < 86) FrontRestart();
        else if (pick < 87 && m_rng() % 4 == 0) TerminalRestart();
        else Pump(1 + (int)(m_rng() % 8));
        // The lists may lag behind the stores here, so this check compares rows with the list's
        // own records and with the front, not with the stores.
        return Check(false);
    }

    // Delivers every pending notice and answer and handles every event, then the full check.
    bool Drain()
    {
        // One kind of work makes more of another: answers and notices queue events, so the rounds
        // go on until one finds nothing to do. The guard ends the loop should that never come.
        for (int guard = 0; guard < 100000; ++guard) {
            bool busy = false;
            for (size_t a = 0; a < m_accounts.size(); ++a) {
                Account& acc = m_accounts[a];
                if (acc.orderQuery || acc.tradeQuery) {
                    AnswerQueries((int)a, true);
                    busy = true;
                }
            }
            // Sends one step per order and round, so the scripts of several orders interleave; an
            // order with five steps takes five rounds.
            for (FrontOrder& o : m_orders)
                if (!o.steps.empty()) {
                    SendStep(o);
                    busy = true;
                }
            if (!m_events.empty()) {
                Pump((int)m_events.size());
                busy = true;
            }
            if (!busy) break;
        }
        trail += "drain; ";
        return Check(true) && CheckDay();
    }

private:
    // The reference stays good because m_accounts grows in the constructor alone.
    Account& Acc(int a) { return m_accounts[(size_t)a]; }

    void NewStores(Account& acc)
    {
        // Both accounts' stores get the same two counters and reference data. The lists merge the
        // accounts and find rows by RecordID, so two stores counting separately could give one
        // number to two rows.
        acc.orders.reset(new CPlatformDataMgr_Orders(&m_ids, &m_seqs, &m_refs.instruments, &m_refs.rates,
                                                     &m_refs.quots, 3, 3, false));
        acc.trades.reset(new CPlatformDataMgr_Trades(&m_ids, &m_seqs, &m_refs.instruments, &m_refs.rates));
        // Whatever was on its way to the old stores goes with them: the replayable stream, the
        // unsent answers and the query flags. Left set, a flag would make the next Query return
        // without doing anything.
        acc.history.clear();
        acc.orderAnswers.clear();
        acc.tradeAnswers.clear();
        acc.orderQuery = acc.tradeQuery = false;
    }

    // A new login: the front gives a new session; the order reference goes on from the front's
    // highest of the day or, after a settlement, starts again at 1.
    void NewSession(Account& acc, bool restartRefs)
    {
        // m_lastSession starts at 100, so the first login gets 101. The accounts draw from the
        // same counter, so two logins do not share a session number.
        acc.sessionId = ++m_lastSession;
        if (restartRefs) acc.nextRef = 1;
    }

    void MakeLists()
    {
        // Setting the columns also fills the rows, so the stores must exist before this runs.
        for (OrderView& v : m_views) {
            v.list = new OrderListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxSize(880, 380), v.callback);
            ApplyOrderColumns(v);
        }
        m_trades = new TradeListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxSize(880, 380), &TradeInfoItemText);
        ApplyTradeColumns();
    }
    void DestroyLists()
    {
        // The pointers keep their old values after Destroy, so a caller that goes on using the
        // lists has to run MakeLists next, as TerminalRestart does.
        for (OrderView& v : m_views)
            if (v.list) v.list->Destroy();
        if (m_trades) m_trades->Destroy();
    }

    // Column ids in a random order, some left out; the number and the offset always shown.
    std::vector<int> RandomColumns(int count, std::initializer_list<int> kept)
    {
        std::vector<int> ids;
        // A kept id passes without a draw; the others have seven chances in ten.
        for (int id = 0; id < count; ++id)
            if (std::find(kept.begin(), kept.end(), id) != kept.end() || m_rng() % 10 < 7) ids.push_back(id);
        // The shuffled order becomes the display order, so a column's id and its position differ
        // in most layouts, and code that mixes up the two shows wrong cells.
        std::shuffle(ids.begin(), ids.end(), m_rng);
        return ids;
    }

    // As the all-orders page applies its list settings.
    void ApplyOrderColumns(OrderView& v)
    {
        OrderListCtrl* list = v.list;
        list->ClearAll();
        if (list->GetColumnCount() > 0) list->DeleteAllColumns();
        list->m_mapColumnIndex.clear();
        std::map<int, int> map;
        // Ids 0 and 3 are the number and the offset, the two that CheckOrders compares after each
        // step; without them here most checks would have nothing to look at.
        for (int id : RandomColumns(v.columnIds, {0, 3})) {
            wxExtListItem col;
            col.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH;
            col.m_text = wxString::Format("c%d", id);
            col.m_format = wxLIST_FORMAT_RIGHT;
            col.m_width = 40;
            col.m_columnId = id;
            // The column count before the insert is the new column's position: with ids shuffled
            // to 5, 0, 3 the map becomes 5 to 0, 0 to 1 and 3 to 2.
            const int pos = list->GetColumnCount();
            list->InsertColumn(pos, col);
            map[id] = pos;
        }
        // The finished map goes in before RefreshAll puts the rows back, so no row is set while
        // the map lacks a column or names an old position.
        list->m_mapColumnIndex = map;
        RefreshAll(v);
    }

    // As the trade page applies its list settings.
    void ApplyTradeColumns()
    {
        m_trades->DeleteAllItems();
        {
            // The mutex is recursive, so a call below that takes it again on this thread does not
            // block.
            std::lock_guard<std::recursive_mutex> lock(m_trades->GetLock());
            m_trades->ClearAll();
        }
        m_trades->DeleteAllColumns();
        std::map<int, int> map;
        for (int id : RandomColumns(14, {2, 9})) {
            // Id 12 is dropped after its draw. The position comes from the column count and not
            // from the loop, so the skip leaves no gap in the map.
            if (id == 12) continue;
            const int pos = m_trades->GetColumnCount();
            m_trades->InsertColumn(pos, wxString::Format("c%d", id), wxLIST_FORMAT_RIGHT, 40);
            map[id] = pos;
        }
        m_trades->m_mapColumnIndex = map;
        FullRefresh();
    }

    // --- the pages' reads, the pages' own ---

    bool GetOne(Account& a, const OrderView& v, const OrderKey& key, PlatformStru_OrderInfo& out)
    {
        // False covers two cases the callers treat alike: the store has no such order, or the
        // order does not pass the view's filter.
        return orderlist::GetOneByFilter(*a.orders, v.kind, v.filter, key, out);
    }

    // Gathers all accounts before one SetData, because a SetData per account would leave the last
    // account's rows. The loop relies on each read replacing what the vector held before.
    void RefreshAll(OrderView& v)
    {
        std::vector<PlatformStru_OrderInfo> all, one;
        for (Account& a : m_accounts) {
            orderlist::GetAllByFilter(*a.orders, v.filter, one);
            all.insert(all.end(), one.begin(), one.end());
        }
        v.list->SetData(all);
    }
    // The trade list's counterpart of RefreshAll; it has no filter, so it takes all trades of all
    // accounts.
    void FullRefresh()
    {
        std::vector<PlatformStru_TradeInfo> all, one;
        for (Account& a : m_accounts) {
            a.trades->GetAllTrades(one);
            all.insert(all.end(), one.begin(), one.end());
        }
        m_trades->SetData(all);
    }

    void Handle(const Event& e)
    {
        Account& a = Acc(e.account);
        switch (e.kind) {
        case Event::RtnOrder:
            for (OrderView& v : m_views) {
                PlatformStru_OrderInfo found;
                // An order that has left the filter, or a store just emptied by a query, loses its
                // row here. In the second case the row returns with a later event of that order or
                // with QryOrderDone.
                if (GetOne(a, v, e.orderKey, found)) v.list->UpdateOne(found);
                else v.list->DeleteOne(e.orderKey);
            }
            break;
        case Event::RtnTrade: {
            PlatformStru_TradeInfo t;
            // A trade not found leaves the list untouched, so rows from before a query stay until
            // QryTradeDone refills the list. That is why a row may name a record the store no
            // longer has until all events are handled.
            if (a.trades->GetTradeInfo(e.tradeKey, t)) m_trades->UpdateOne(t);
            break;
        }
        case Event::QryOrderDone:
            for (OrderView& v : m_views) RefreshAll(v);
            break;
        case Event::QryTradeDone: FullRefresh(); break;
        case Event::Commission: {
            std::vector<PlatformStru_TradeInfo> trades, one;
            // Reads the contract's trades from both accounts, whereas the order views below take
            // them from the event's account alone.
            for (Account& each : m_accounts) {
                each.trades->GetTradesOfInstrument(e.instrument, one);
                trades.insert(trades.end(), one.begin(), one.end());
            }
            if (!trades.empty()) m_trades->UpdateData(trades);
        }
            // A commission rate also changes the commission frozen for orders, which Rates has
            // recomputed in the order store, so the order views need the update too.
            [[fallthrough]];
        case Event::Margin:
        case Event::Quote:
            for (OrderView& v : m_views) {
                std::vector<PlatformStru_OrderInfo> orders;
                orderlist::GetByInstrument(*a.orders, v.filter, e.instrument, orders);
                if (!orders.empty()) v.list->UpdateData(orders);
            }
            break;
        }
    }

    // Handles events in the order they were queued and stops early when none are left. A smaller
    // count than the queue's length is what keeps the lists behind the stores.
    void Pump(int count)
    {
        trail += "pump " + std::to_string(count) + "; ";
        for (int i = 0; i < count && !m_events.empty(); ++i) {
            // A copy, since pop_front destroys the element a reference would point to.
            const Event e = m_events.front();
            m_events.pop_front();
            Handle(e);
        }
    }

    // --- the front ---

    PlatformStru_OrderInfo OrderNotice(const FrontOrder& f)
    {
        // Builds the record from the order's present state, so live notices, query answers and
        // KeyOf agree by construction. A notice that must keep an earlier state has to be stored
        // as a record, as the history does.
        Account& a = Acc(f.account);
        const Contract& c = kContracts[f.contract];
        PlatformStru_OrderInfo o;
        SetText(o.BrokerID, "9999");
        SetText(o.InvestorID, a.id);
        SetText(o.Account, a.id);
        SetText(o.InstrumentID, c.id);
        SetText(o.ExchangeID, c.exchange);
        SetText(o.OrderRef, std::to_string(f.ref));
        SetText(o.OrderSysID, SysText(f.sysId));
        SetText(o.TradingDay, DayText(f.day));
        SetText(o.InsertDate, DayText(f.day));
        SetText(o.InsertTime, "09:30:00");
        o.FrontID = f.frontId;
        o.SessionID = f.sessionId;
        o.Direction = f.direction;
        o.CombOffsetFlag[0] = f.offset;
        o.CombHedgeFlag[0] = '1';
        o.OrderPriceType = '2';
        o.TimeCondition = '3';
        o.VolumeCondition = '1';
        o.ContingentCondition = '1';
        o.ForceCloseReason = '0';
        o.LimitPrice = f.price;
        o.VolumeTotalOriginal = f.volume;
        o.VolumeTraded = f.traded;
        // Lots still open: an order of 3 with 1 traded gives 2 here, and both volume fields
        // together make the original volume.
        o.VolumeTotal = f.volume - f.traded;
        o.OrderStatus = f.status;
        o.OrderSubmitStatus = f.submit;
        o.BrokerOrderSeq = f.sysId;
        o.EmptyFlag = 0;
        return o;
    }

    PlatformStru_TradeInfo TradeNotice(const FrontTrade& t)
    {
        Account& a = Acc(t.account);
        const Contract& c = kContracts[t.contract];
        PlatformStru_TradeInfo r;
        SetText(r.BrokerID, "9999");
        SetText(r.InvestorID, a.id);
        SetText(r.Account, a.id);
        SetText(r.InstrumentID, c.id);
        SetText(r.ExchangeID, c.exchange);
        SetText(r.TradeID, std::to_string(t.tradeId));
        SetText(r.OrderSysID, SysText(t.sysId));
        SetText(r.OrderRef, std::to_string(t.ref));
        SetText(r.TradeDate, DayText(t.day));
        SetText(r.TradingDay, DayText(t.day));
        SetText(r.TradeTime, "09:30:01");
        r.Direction = t.direction;
        r.OffsetFlag = t.offset;
        r.HedgeFlag = '1';
        r.TradeType = '0';
        r.Price = t.price;
        r.Volume = t.volume;
        // An open has 0 and a close with flag '3' has its whole volume, so 2 lots give 2. The
        // other closes leave it unset, and the store gets no split from the front.
        r.CloseTodayVolume = t.offset == '0' ? 0 : t.offset == '3' ? t.volume : UNSET_INT;
        return r;
    }

    void ApplyOrderNotice(int account, PlatformStru_OrderInfo o)
    {
        // The notice came by value, so whatever the store writes into it does not reach the
        // caller's history. The event is queued and not handled here; the lists learn of the
        // change when Pump gets to it.
        Account& a = Acc(account);
        PlatformStru_OrderInfo previous;
        a.orders->OnRtnOrder(o, previous, m_refs.Instrument(FieldOf(o.InstrumentID)), m_params);
        Event e;
        e.kind = Event::RtnOrder;
        e.account = account;
        e.orderKey = OrderKey(o);
        m_events.push_back(e);
    }
    void ApplyTradeNotice(int account, PlatformStru_TradeInfo t)
    {
        Account& a = Acc(account);
        const PlatformStru_InstrumentInfo inst = m_refs.Instrument(FieldOf(t.InstrumentID));
        // The store writes the RecordID into t, and SetCloseInfo needs it, so the order of the two
        // calls is fixed. A close of 3 lots passes 3 / 2 = 1 and an open passes 0. The event below
        // is queued even when the store returns false.
        if (a.trades->OnRtnTrade(t, inst)) {
            double commission = 0;
            a.trades->SetCloseInfo(t.RecordID, inst, t.OffsetFlag == '0' ? 0 : t.Volume / 2, 1.0, 2.0, &commission);
        }
        Event e;
        e.kind = Event::RtnTrade;
        e.account = account;
        e.tradeKey = TradeKey(t);
        m_events.push_back(e);
    }

    // A new exchange starts from the map's 0, so its first number is 1. Contracts of one exchange
    // share the count, while orders of two exchanges can carry the same number, which the lists
    // must keep apart.
    int NextSysId(int contract) { return ++m_sysIds[kContracts[contract].exchange]; }

    // Creates the order and its script at the front without sending anything; the stores first
    // hear of it from Deliver, Drain or a query's answer.
    void NewOrder()
    {
        FrontOrder f;
        f.account = (int)(m_rng() % m_accounts.size());
        f.contract = (int)(m_rng() % kContractCount);
        Account& a = Acc(f.account);
        f.frontId = a.frontId;
        f.sessionId = a.sessionId;
        f.ref = a.nextRef++;
        f.direction = m_rng() % 2 ? '1' : '0';
        const std::string exchange = kContracts[f.contract].exchange;
        const bool shfe = exchange == "SHFE" || exchange == "INE";
        switch (m_rng() % 4) {
        case 0:
        case 1: f.offset = '0'; break;
        case 2: f.offset = '1'; break;
        // SHFE and INE closes split into '3' and '4' in this quarter of the draws; elsewhere it
        // adds to '1', so other exchanges see half opens and half '1'.
        default: f.offset = shfe ? (m_rng() % 2 ? '3' : '4') : '1'; break;
        }
        f.volume = 1 + (int)(m_rng() % 3);
        f.price = 3000 + (int)(m_rng() % 20);
        f.day = m_day;
        const bool dce = exchange == "DCE";
        const int v = f.volume;
        switch (m_rng() % 5) {
        case 0:  // rests
            // The exchanges other than DCE get the same '3' notice twice, which tests that a
            // notice with no change leaves one row with the same content.
            f.steps = {{'N', 'a', '0', 0}, {'N', '3', '3', 0}};
            if (!dce) f.steps.push_back({'N', '3', '3', 0});
            f.resting = true;
            break;
        case 1:  // refused by the exchange
            f.steps = {{'N', 'a', '0', 0}, {'N', '5', '4', 0}};
            f.refused = true;
            break;
        case 2:  // FAK part filled
            // DCE reports the part fill, then the trade, then the end of the order. The others
            // report the end with the fill in it, repeat it, and send the trade last, so that
            // trade reaches an order already finished.
            if (dce) f.steps = {{'N', 'a', '0', 0}, {'N', '3', '3', 0}, {'N', '1', '3', 1}, {'T', 0, 0, 1}, {'N', '5', '3', 0}};
            else f.steps = {{'N', 'a', '0', 0}, {'N', '5', '3', 1}, {'N', '5', '3', 0}, {'T', 0, 0, 1}};
            break;
        default:  // marketable, filled at once
            // With 3 lots on DCE the steps are accepted, resting, filled 3, trade of 3. Elsewhere
            // the '0' notice is the first that brings the order number, right after two 'a'
            // notices without one.
            if (dce) f.steps = {{'N', 'a', '0', 0}, {'N', '3', '3', 0}, {'N', '0', '3', v}, {'T', 0, 0, v}};
            else f.steps = {{'N', 'a', '0', 0}, {'N', 'a', '0', 0}, {'N', '0', '3', v}, {'T', 0, 0, v}};
            break;
        }
        m_orders.push_back(f);
        // The key is taken while sysId is still 0 and looked up by CheckOrders after the number
        // has come, so it must rest on fields fixed at creation.
        m_ordersByKey.insert({KeyOf(m_orders.back()), (int)m_orders.size() - 1});
        trail += "order " + std::to_string(m_orders.size() - 1) + " " + kContracts[f.contract].id + " " + f.direction +
                 f.offset + "; ";
    }

    OrderKey KeyOf(const FrontOrder& f) { return OrderKey(OrderNotice(f)); }

    void SendStep(FrontOrder& f)
    {
        const FrontStep s = f.steps.front();
        f.steps.pop_front();
        if (s.kind == 'T') {
            FrontTrade t;
            t.account = f.account;
            t.contract = f.contract;
            // Counted per exchange like the order numbers, but in a separate map, so an order and
            // a trade may have equal numbers.
            t.tradeId = ++m_tradeIds[kContracts[f.contract].exchange];
            t.day = f.day;
            t.direction = f.direction;
            t.offset = f.offset;
            t.volume = s.fill;
            t.sysId = f.sysId;
            t.ref = f.ref;
            t.price = f.price;
            // The trade goes into m_trades_ and m_tradeByKey before the store sees it, so a check
            // never meets a row whose key the front has not yet recorded.
            m_trades_.push_back(t);
            const PlatformStru_TradeInfo notice = TradeNotice(t);
            m_tradeByKey[TradeKey(notice)] = (int)m_trades_.size() - 1;
            Acc(f.account).history.push_back({true, PlatformStru_OrderInfo(), notice});
            ApplyTradeNotice(f.account, notice);
            return;
        }
        // The first notice with a status other than 'a' brings the number, and later ones keep it.
        // The scripts put such a notice before any 'T', so a trade always has its order's number.
        if (s.status != 'a' && f.sysId == 0 && !f.refused) f.sysId = NextSysId(f.contract);
        f.status = s.status;
        f.submit = s.submit;
        // State and count change before the notice is built, so the notice and any later query
        // answer show the fill.
        f.traded += s.fill;
        const PlatformStru_OrderInfo notice = OrderNotice(f);
        Acc(f.account).history.push_back({false, notice, PlatformStru_TradeInfo()});
        ApplyOrderNotice(f.account, notice);
    }

    // The next notice of a random order that has one, or an answer of a query in flight.
    void Deliver()
    {
        std::vector<int> pending;
        for (size_t i = 0; i < m_orders.size(); ++i)
            if (!m_orders[i].steps.empty()) pending.push_back((int)i);
        const int queries = (int)std::count_if(m_accounts.begin(), m_accounts.end(),
                                               [](const Account& a) { return a.orderQuery || a.tradeQuery; });
        if (pending.empty() && queries == 0) return;
        // With notices also waiting, an answer goes out one time in three, so new notices fall
        // between the answers of one query. The first account with an open query is served first.
        if (queries > 0 && (pending.empty() || m_rng() % 3 == 0)) {
            for (size_t a = 0; a < m_accounts.size(); ++a)
                if (m_accounts[a].orderQuery || m_accounts[a].tradeQuery) {
                    AnswerQueries((int)a, false);
                    return;
                }
        }
        // Not empty at this point: with nothing pending the method has already returned, either
        // for want of queries or after an answer, so the remainder has a divisor above zero.
        const int i = pending[m_rng() % pending.size()];
        trail += "send " + std::to_string(i) + "; ";
        SendStep(m_orders[(size_t)i]);
    }

    void FillOrCancelResting()
    {
        std::vector<int> resting;
        // Leaves out orders whose last script is still being sent; overwriting that script would
        // lose notices the stores need.
        for (size_t i = 0; i < m_orders.size(); ++i)
            if (m_orders[i].resting && m_orders[i].steps.empty() && m_orders[i].day == m_day) resting.push_back((int)i);
        if (resting.empty()) return;
        FrontOrder& f = m_orders[(size_t)resting[m_rng() % resting.size()]];
        // Cleared in advance, and set again only by the part fill, so a filled or cancelled order
        // is not picked twice.
        f.resting = false;
        const int rest = f.volume - f.traded;
        switch (m_rng() % 3) {
        case 0: f.steps = {{'N', '0', '3', rest}, {'T', 0, 0, rest}}; break;
        // Fills one lot when more than one is left and keeps the order resting. With a single lot
        // left it falls through to the cancel, since a part fill would complete the order under a
        // part-filled status.
        case 1:
            if (rest > 1) {
                f.steps = {{'N', '1', '3', 1}, {'T', 0, 0, 1}};
                f.resting = true;
                break;
            }
            [[fallthrough]];
        default: f.steps = {{'N', '3', '1', 0}, {'N', '5', '3', 0}}; break;
        }
        trail += "act on resting; ";
    }

    // A query of every order (or trade) of the day: the store is emptied for it when it is
    // sent; the answers come one by one, each in the state the order has when it is sent.
    void Query(bool orders, int account = -1)
    {
        if (account < 0) account = (int)(m_rng() % m_accounts.size());
        Account& a = Acc(account);
        // A second query would empty the store and restart the answers in the middle of the first
        // one.
        if (orders ? a.orderQuery : a.tradeQuery) return;
        trail += orders ? "query orders; " : "query trades; ";
        if (orders) {
            // Emptied at the sending, not at the first answer, so notices that arrive in between
            // are stored and then met by answers with the same keys.
            a.orders->Clear();
            a.orderQuery = true;
            a.orderAnswers.clear();
            // Fixes which orders will be answered, not their state. An order whose first notice is
            // still unsent is included, so the store can learn of it by the answer first; one made
            // later comes by its notices alone.
            for (size_t i = 0; i < m_orders.size(); ++i)
                if (m_orders[i].account == account && m_orders[i].day == m_day) a.orderAnswers.push_back((int)i);
        } else {
            a.trades->Clear();
            a.tradeQuery = true;
            a.tradeAnswers.clear();
            for (const FrontTrade& t : m_trades_)
                if (t.account == account && t.day == m_day) a.tradeAnswers.push_back(TradeNotice(t));
        }
    }

    void AnswerQueries(int account, bool all)
    {
        Account& a = Acc(account);
        auto orderAnswer = [&] {
            PlatformStru_OrderInfo o;
            // A day without orders still makes one call, with a blank record, 1 as the second
            // argument and last set. Without that call the query would stay open and its done
            // event would never be queued.
            const bool none = a.orderAnswers.empty();
            if (!none) {
                o = OrderNotice(m_orders[(size_t)a.orderAnswers.front()]);
                a.orderAnswers.pop_front();
            }
            // Taken after the pop, so the last real order carries the flag itself: two orders give
            // false, then true.
            const bool last = a.orderAnswers.empty();
            a.orders->OnRspQryOrder(o, none ? 1 : 0, last, m_params);
            if (last) {
                a.orderQuery = false;
                Event e;
                e.kind = Event::QryOrderDone;
                e.account = account;
                m_events.push_back(e);
            }
        };
        auto tradeAnswer = [&] {
            PlatformStru_TradeInfo t;
            const bool none = a.tradeAnswers.empty();
            if (!none) {
                t = a.tradeAnswers.front();
                a.tradeAnswers.pop_front();
            }
            const bool last = a.tradeAnswers.empty();
            a.trades->OnRspQryTrade(t, none ? 1 : 0, last);
            if (last) {
                a.tradeQuery = false;
                Event e;
                e.kind = Event::QryTradeDone;
                e.account = account;
                m_events.push_back(e);
            }
        };
        // One round gives one answer to each open query of the account; with all set, the shorter
        // query ends first and the longer one goes on.
        do {
            trail += "answer; ";
            if (a.orderQuery) orderAnswer();
            if (a.tradeQuery) tradeAnswer();
        } while (all && (a.orderQuery || a.tradeQuery));
    }

    void Rates()
    {
        const int account = (int)(m_rng() % m_accounts.size());
        Account& a = Acc(account);
        const Contract& c = kContracts[m_rng() % kContractCount];
        const PlatformStru_InstrumentInfo inst = m_refs.Instrument(c.id);
        Event e;
        e.account = account;
        e.instrument = c.id;
        // In each case the shared rate or quote is set first, then the chosen account's stores
        // recompute from it, and the event comes last. Recomputing first would use the old value.
        switch (m_rng() % 3) {
        case 0: {
            // Draws 0.0001, 0.0002 or 0.0003, so the rate may come out unchanged.
            const PlatformStru_InstrumentCommissionRate r = m_refs.CommissionRate(c.id, 0.0001 * (1 + m_rng() % 3), 0.0001, 0.0002);
            m_refs.rates.SetCommissionRate(c.id, r);
            a.orders->UpdateFrozenCommissionByRate(c.id, inst);
            a.trades->UpdateCommissionByRate(c.id, inst, r);
            e.kind = Event::Commission;
            break;
        }
        case 1:
            m_refs.SetMargin(c.id, 0.1 + 0.01 * (m_rng() % 3), 0.1);
            a.orders->UpdateFrozenMarginByRate(c.id, inst, m_params);
            e.kind = Event::Margin;
            break;
        default:
            m_refs.SetQuote(c.id, 3000, 3000 + (int)(m_rng() % 10), 10);
            // A new price can move both the frozen margin and the frozen commission, so both are
            // recomputed under one event.
            a.orders->UpdateFrozenMarginByRate(c.id, inst, m_params);
            a.orders->UpdateFrozenCommissionByRate(c.id, inst);
            e.kind = Event::Quote;
            break;
        }
        trail += std::string("rate ") + c.id + "; ";
        m_events.push_back(e);
    }

    // The private stream of the day sent again, as after a new login that resumes it.
    void Resend()
    {
        const int account = (int)(m_rng() % m_accounts.size());
        Account& a = Acc(account);
        // With five notices and a start of 3 the last two are sent again. An empty history starts
        // at 0 and sends nothing, which also avoids a remainder by zero.
        const size_t from = a.history.empty() ? 0 : m_rng() % a.history.size();
        trail += "resend from " + std::to_string(from) + "; ";
        const std::vector<Notice> again(a.history.begin() + (long)from, a.history.end());
        for (const Notice& n : again) {
            // Goes to the store without SendStep, so the front's counts, numbers and history do
            // not grow from a repeat.
            if (n.trade) ApplyTradeNotice(account, n.fill);
            else ApplyOrderNotice(account, n.order);
        }
    }

    // The settlement: the day's working orders end, a new day starts with new sessions; the
    // terminal stays logged in and queries again or not.
    void Settle()
    {
        trail += "settle; ";
        for (FrontOrder& f : m_orders) {
            // Drops notices not yet sent, so the old day's orders stay in the state they last had
            // and are not picked by FillOrCancelResting.
            f.steps.clear();
            f.resting = false;
        }
        // Comes before the queries below, which gather orders of m_day: they find none yet and end
        // with one empty answer. An account that does not query keeps the old day's records in its
        // stores and lists.
        ++m_day;
        for (size_t i = 0; i < m_accounts.size(); ++i) {
            Account& a = m_accounts[i];
            a.history.clear();
            NewSession(a, true);
            if (m_rng() % 2) {
                Query(true, (int)i);
                Query(false, (int)i);
            }
        }
    }

    // The front killed and started again: a new session resumes the private stream.
    void FrontRestart()
    {
        trail += "front restart; ";
        for (size_t i = 0; i < m_accounts.size(); ++i) {
            Account& a = m_accounts[i];
            // Orders already made keep the session they were sent under, so their keys do not
            // change; new orders get the new session with references that go on counting.
            NewSession(a, false);
            const std::vector<Notice> again = a.history;
            for (const Notice& n : again) {
                if (n.trade) ApplyTradeNotice((int)i, n.fill);
                else ApplyOrderNotice((int)i, n.order);
            }
            if (m_rng() % 2) {
                Query(true, (int)i);
                Query(false, (int)i);
            }
        }
    }

    // The terminal started again: new stores and lists, every record numbered anew.
    void TerminalRestart()
    {
        trail += "terminal restart; ";
        // The waiting events belong to the old stores, and their Done kinds would refill the new
        // lists before the new queries end. The front's orders, trades and unsent steps stay, as
        // it did not restart.
        m_events.clear();
        DestroyLists();
        // Starting the numbers over makes new records reuse old RecordIDs, which is why the old
        // lists have to be gone and new ones made.
        m_ids = 1;
        m_seqs = 1;
        for (Account& a : m_accounts) {
            NewStores(a);
            NewSession(a, false);
        }
        // The lists start over empty stores and fill when the answers' events are handled.
        MakeLists();
        for (size_t i = 0; i < m_accounts.size(); ++i) {
            Query(true, (int)i);
            Query(false, (int)i);
        }
    }

    void SortClick()
    {
        wxExtListCtrl* lists[] = {m_views[0].list, m_views[1].list, m_trades};
        wxExtListCtrl* list = lists[m_rng() % 3];
        if (list->GetColumnCount() == 0) return;
        const int col = (int)(m_rng() % list->GetColumnCount());
        list->GetHeaderWindow()->PressColumn(col);
        // Sorts now instead of waiting for the list to do it later, so the check after this step
        // sees the rows in the new order.
        list->ResortByHeader();
        trail += "sort " + std::to_string(col) + "; ";
    }

    void ReapplyColumns()
    {
        const int which = (int)(m_rng() % 3);
        trail += "columns " + std::to_string(which) + "; ";
        if (which < 2) ApplyOrderColumns(m_views[which]);
        else ApplyTradeColumns();
    }

    void ChangeFilter()
    {
        const char filters[] = {'A', 'O', 'T', 'C'};
        // May draw the filter already in use; the refill then has to give the same rows.
        m_views[0].filter = filters[m_rng() % 4];
        trail += std::string("filter ") + m_views[0].filter + "; ";
        RefreshAll(m_views[0]);
    }

    // --- checks ---

    int AccountOf(const char* id) const
    {
        // Gives -1 for an unknown account, which callers test before they use it as an index.
        for (size_t a = 0; a < m_accounts.size(); ++a)
            if (m_accounts[a].id == id) return (int)a;
        return -1;
    }

    // Runs the list's own callback on the stored record and compares the text with the cell on
    // screen, so it finds a row painted from another record without knowing any column's format.
    // Columns for which the callback returns false are skipped.
    template <class List, class Record>
    bool ShowsRecord(List* list, typename List::ItemTextCallback callback, long row, const Record& r, bool every,
                     std::initializer_list<int> ids, const char* what)
    {
        for (const auto& [id, index] : list->m_mapColumnIndex) {
            if (!every && std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
            wxExtListItem item;
            if (!callback(&r, &r, 0, id, index, (int)row, true, &item)) continue;
            const wxString shown = list->GetItemText(row, index);
            if (shown != item.GetText()) {
                ADD_FAILURE() << what << " row " << row << " column id " << id << " shows '" << shown.ToStdString(wxConvUTF8)
                              << "', its record (RecordID " << r.RecordID << ") '" << item.GetText().ToStdString(wxConvUTF8)
                              << "' after " << trail;
                return false;
            }
        }
        return true;
    }

    // Goes from the row outward: its record, the way back from the record to the row, the key's
    // uniqueness, the cells, then the front's order. The quiet part adds the store, which is
    // comparable only when no event waits.
    bool CheckOrders(OrderView& v, bool quiet)
    {
        OrderListCtrl* list = v.list;
        std::set<OrderKey> keys;
        for (long row = 0; row < list->GetItemCount(); ++row) {
            PlatformStru_OrderInfo s;
            if (!list->GetValueByRow((int)row, s)) {
                ADD_FAILURE() << "order row " << row << " names no record: " << list->GetItemData(row) << " after " << trail;
                return false;
            }
            // The way back must end at the same row; a stale index would let an update by RecordID
            // write into another order's row.
            if (list->FindItemByData(s.RecordID) != row) {
                ADD_FAILURE() << "order row " << row << " is not found by its RecordID after " << trail;
                return false;
            }
            const OrderKey key(s);
            if (!keys.insert(key).second) {
                ADD_FAILURE() << "two order rows of one key, row " << row << " after " << trail;
                return false;
            }
            // Quiet checks and each sixteenth one compare all shown columns; the others compare
            // ids 0 and 3.
            if (!ShowsRecord(list, v.callback, row, s, quiet || m_checks % 16 == 0, {0, 3}, "order")) return false;
            // One of the front's orders of that key has the row's number, direction and offset.
            const std::string sys = FieldOf(s.OrderSysID);
            const auto range = m_ordersByKey.equal_range(key);
            // One matching order of the key is enough. A row that lags may still have no number,
            // so an empty one passes on offset and direction; once present it must equal the
            // front's.
            const bool own = std::any_of(range.first, range.second, [&](const std::pair<const OrderKey, int>& k) {
                const FrontOrder& fo = m_orders[(size_t)k.second];
                return s.CombOffsetFlag[0] == fo.offset && s.Direction == fo.direction &&
                       (sys.empty() || sys == SysText(fo.sysId));
            });
            if (!own) {
                ADD_FAILURE() << "order row " << row << " (" << Trim(sys) << ") shows offset " << s.CombOffsetFlag[0]
                              << ", no order of the front with its key and number has it; after " << trail;
                return false;
            }
            if (quiet) {
                PlatformStru_OrderInfo stored;
                const int a = AccountOf(s.Account);
                // The account test comes first because Acc would index with -1. Equal RecordID and
                // UpdateSeq show that the row holds the store's latest version, not an earlier
                // state of the same order.
                if (a < 0 || !GetOne(Acc(a), v, key, stored) || stored.RecordID != s.RecordID ||
                    stored.UpdateSeq != s.UpdateSeq) {
                    ADD_FAILURE() << "order row " << row << " (" << Trim(sys) << ") is not the store's record, after "
                                  << trail;
                    return false;
                }
            }
        }
        if (quiet) {
            size_t stored = 0;
            std::vector<PlatformStru_OrderInfo> one;
            for (Account& a : m_accounts) {
                orderlist::GetAllByFilter(*a.orders, v.filter, one);
                stored += one.size();
            }
            // Each row has been found in a store under its own key, so equal counts mean that no
            // stored order is missing from the list.
            if (stored != keys.size()) {
                ADD_FAILURE() << "order list of " << v.filter << " has " << keys.size() << " rows, the stores "
                              << stored << ", after " << trail;
                return false;
            }
        }
        return true;
    }

    // Follows CheckOrders, but a trade key leads to one front trade, and the order number must
    // match exactly, since a trade is not sent before its order has one.
    bool CheckTrades(bool quiet)
    {
        std::set<TradeKey> keys;
        for (long row = 0; row < m_trades->GetItemCount(); ++row) {
            PlatformStru_TradeInfo s;
            if (!m_trades->GetValueByRow((int)row, s)) {
                ADD_FAILURE() << "trade row " << row << " names no record after " << trail;
                return false;
            }
            if (m_trades->FindItemByData(s.RecordID) != row) {
                ADD_FAILURE() << "trade row " << row << " is not found by its RecordID after " << trail;
                return false;
            }
            const TradeKey key(s);
            if (!keys.insert(key).second) {
                ADD_FAILURE() << "two trade rows of one key, row " << row << " after " << trail;
                return false;
            }
            if (!ShowsRecord(m_trades, &TradeInfoItemText, row, s, quiet || m_checks % 16 == 0, {2, 9}, "trade"))
                return false;
            auto f = m_tradeByKey.find(key);
            if (f == m_tradeByKey.end()) {
                ADD_FAILURE() << "trade row " << row << " has a key the front never gave, after " << trail;
                return false;
            }
            const FrontTrade& ft = m_trades_[(size_t)f->second];
            if (s.OffsetFlag != ft.offset || FieldOf(s.OrderSysID) != SysText(ft.sysId)) {
                ADD_FAILURE() << "trade row " << row << " (" << FieldOf(s.TradeID) << ") offset " << s.OffsetFlag
                              << ", the front's trade offset " << ft.offset << " after " << trail;
                return false;
            }
            if (quiet) {
                PlatformStru_TradeInfo stored;
                const int a = AccountOf(s.Account);
                if (a < 0 || !Acc(a).trades->GetTradeInfo(key, stored) || stored.RecordID != s.RecordID ||
                    stored.UpdateSeq != s.UpdateSeq) {
                    ADD_FAILURE() << "trade row " << row << " (" << FieldOf(s.TradeID)
                                  << ") is not the store's record, after " << trail;
                    return false;
                }
            }
        }
        if (quiet) {
            size_t stored = 0;
            std::vector<PlatformStru_TradeInfo> one;
            for (Account& a : m_accounts) stored += (size_t)a.trades->GetAllTrades(one);
            if (stored != keys.size()) {
                ADD_FAILURE() << "trade list has " << keys.size() << " rows, the stores " << stored << ", after "
                              << trail;
                return false;
            }
        }
        return true;
    }

    // Once everything is delivered the stores hold every order and trade of the day in the
    // front's last state.
    bool CheckDay()
    {
        // Holds after Drain alone: earlier, an order may have unsent steps or a store may be
        // waiting for answers. Orders of past days are passed over, because a query may have
        // cleared them.
        for (const FrontOrder& f : m_orders) {
            if (f.day != m_day) continue;
            PlatformStru_OrderInfo stored;
            const bool found = Acc(f.account).orders->GetOrder(KeyOf(f), stored);
            if (!found || stored.OrderStatus != f.status || stored.VolumeTraded != f.traded ||
                FieldOf(stored.OrderSysID) != SysText(f.sysId)) {
                ADD_FAILURE() << "the store lacks " << kContracts[f.contract].exchange << " order " << f.sysId
                              << " (ref " << f.ref << ") in its last state " << f.status << "/" << f.traded
                              << (found ? ", it holds " : ", it holds none") << (found ? stored.OrderStatus : ' ')
                              << "/" << stored.VolumeTraded << " '" << FieldOf(stored.OrderSysID) << "', after "
                              << trail;
                return false;
            }
        }
        for (const FrontTrade& t : m_trades_) {
            PlatformStru_TradeInfo stored;
            if (t.day == m_day && !Acc(t.account).trades->GetTradeInfo(TradeKey(TradeNotice(t)), stored)) {
                ADD_FAILURE() << "the store lacks trade " << t.tradeId << ", after " << trail;
                return false;
            }
        }
        return true;
    }

    // Counts first, so the sixteenth call is the first with all columns. The && stops at the first
    // list that fails, and the trail in its message ends with the step that broke it.
    bool Check(bool quiet)
    {
        ++m_checks;
        return CheckOrders(m_views[0], quiet) && CheckOrders(m_views[1], quiet) && CheckTrades(quiet);
    }

    wxFrame* m_frame;
    std::mt19937 m_rng;
    RefStores m_refs;
    // Declared before m_accounts, as m_refs is: members are destroyed in reverse order, so the
    // stores go before the counters and tables they point to.
    std::atomic<int> m_ids{1}, m_seqs{1};
    PlatformStru_BrokerTradingParams m_params;
    std::vector<Account> m_accounts;
    OrderView m_views[2];
    TradeListCtrl* m_trades = nullptr;
    std::deque<Event> m_events;
    // Grows and never shrinks, and the key maps and answer queues hold indexes into it, since
    // growth can move the elements and leave pointers dangling.
    std::vector<FrontOrder> m_orders;
    std::vector<FrontTrade> m_trades_;
    std::multimap<OrderKey, int> m_ordersByKey;  // a session number given again repeats a key
    std::map<TradeKey, int> m_tradeByKey;
    std::map<std::string, int> m_sysIds, m_tradeIds;
    int m_day = 0;
    long m_checks = 0;
    int m_lastSession = 100;
};

// An unset or empty variable gives the fallback. Text that is not a number becomes 0 through atoi,
// and 0 seeds runs no day at all.
int EnvNumber(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace

// Runs one ListStoreDay per seed and stops at the first seed that fails, so the log shows one
// trail. The three environment numbers set how many seeds run, how many steps each has and where
// the seeds start, so a failing seed can be repeated alone.
TEST(ListStoreOffset, EveryRowShowsItsOwnRecordsOffsetThroughRandomDaysOfNotices)
{
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(900, 400));
    frame->Show();
    // The limit is a setting shared by the whole program, so it is put back at the end; otherwise
    // later tests would run with 12 or 200.
    const int32_t resortLimit = PlatformCfg::MaxItemCountForAutoResort;
    const int seeds = EnvNumber("QM_LIST_DAYS_SEEDS", 16), steps = EnvNumber("QM_LIST_DAYS_STEPS", 600);
    const unsigned first = (unsigned)EnvNumber("QM_LIST_DAYS_FIRST_SEED", 1);
    for (unsigned seed = first; seed < first + (unsigned)seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Every other seed drops the sort once a few rows are listed.
        PlatformCfg::MaxItemCountForAutoResort = seed % 2 ? 12 : 200;
        // Seeds divisible by 3 run with one account and the rest with two. The object ends with
        // each pass, so its lists are destroyed before the frame that holds them.
        ListStoreDay day(frame, seed, seed % 3 != 0);
        bool ok = true;
        for (int n = 0; n < steps && ok; ++n) {
            ok = day.Step();
            // Drains after steps 50, 100 and so on; 600 steps give twelve drains, and the one
            // after the loop covers any steps left over.
            if (ok && n % 50 == 49) ok = day.Drain();
        }
        if (ok) ok = day.Drain();
        if (!ok) break;
    }
    PlatformCfg::MaxItemCountForAutoResort = resortLimit;
    frame->Destroy();
}
