/*
 * Plays both CTP and the exchange for the simulated accounts: it takes orders, freezes funds and
 * lots, matches against five quote levels and keeps the positions. An order goes from Insert
 * through Freeze and ToExchange to Work, which matches it, plays its notices and leaves a
 * remainder resting. Step and SetQuote move a price, then try the resting orders, the waiting
 * conditions and the combinations built on the instrument. Orders and trades are referred to by
 * index into their vectors. Changes are appended as events to the caller's list, in the order
 * clients are to see them.
 */
#include "platform/ctp/front/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/Exchanges.h"
#include "platform/win/Clock.h"

namespace qm::ctpfront {

// On these exchanges a close must say which lots it means: offset '3' takes today's lots, and in
// Freeze any other close reaches only yesterday's.
bool SplitsToday(const std::string& exchange) { return exchange == "SHFE" || exchange == "INE"; }

namespace {

// Exchanges that charge a plain close as closed today for as many lots as were opened today.
bool ChargesDayTrades(const std::string& exchange)
{
    return exchange == "DCE" || exchange == "CZCE" || exchange == "CFFEX";
}


} // namespace

// Local time of qm::Clock, so order and trade times follow the same clock as the day's schedule.
std::string NowTime()
{
    time_t t = static_cast<time_t>(qm::Clock().WallMs() / 1000);
    tm lt{};
    localtime_r(&t, &lt);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
    return buf;
}

// The calendar date, which differs from the trading day during a night session; orders and trades
// are dated with m_data.tradingDay instead.
std::string NowDate()
{
    time_t t = static_cast<time_t>(qm::Clock().WallMs() / 1000);
    tm lt{};
    localtime_r(&t, &lt);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    return buf;
}

// Includes lots held by working orders; what is free to close is Yd() - frozenYd, and likewise for
// Td.
int Position::Yd() const
{
    int n = 0;
    for (const auto& d : details)
        if (!d.today)
            n += d.volume;
    return n;
}

int Position::Td() const
{
    int n = 0;
    for (const auto& d : details)
        if (d.today)
            n += d.volume;
    return n;
}

// A long speculative position in m2509 has the key "m2509|21": direction '2', then hedge '1'. Both
// sides of an instrument are therefore separate positions.
std::string Engine::PositionKey(const std::string& instrument, char posiDir, char hedge)
{
    return instrument + '|' + posiDir + hedge;
}

Engine::Engine(FrontData data) : m_data(std::move(data))
{
    // All plain quotes must stand before the next loop, because DeriveCombo computes a combination
    // from the quotes of its legs.
    for (auto& ins : m_data.instruments)
        InitQuote(ins);
    // DeriveCombo needs a list for events, but no order exists yet, so it stays empty.
    std::vector<EngineEvent> none;
    for (size_t i = 0; i < m_data.instruments.size(); ++i) {
        Instrument& ins = m_data.instruments[i];
        if (ins.leg1.empty())
            continue;
        m_combosByLeg[ins.leg1].push_back(static_cast<int>(i));
        m_combosByLeg[ins.leg2].push_back(static_cast<int>(i));
        DeriveCombo(ins, none);
    }
    for (const auto& a : m_data.accounts) {
        Account acc;
        acc.data = a;
        for (const auto& y : a.ydDetails) {
            // Several of yesterday's entries with the same key join one position as separate
            // details. They keep the order of the data, which is the order in which closes use
            // them up.
            Position& p = acc.positions[PositionKey(y.instrument, y.posiDir, y.hedge)];
            p.instrument = y.instrument;
            p.posiDir = y.posiDir;
            p.hedge = y.hedge;
            p.details.push_back(Detail{y.openDate, y.tradeId, y.volume, y.openPrice, false});
        }
        m_accounts.push_back(std::move(acc));
    }
}

void Engine::Stamp(Instrument& ins)
{
    ins.quote.updateTime = NowTime();
    ins.quote.updateMs = static_cast<int>(qm::Clock().WallMs() % 1000);
}

// Gives a first book around the pre-settlement price: at 3000 with tick 1 the bids run 3000, 2999
// and so on, the asks 3001, 3002 and so on, cut off at the daily limits. Volume stays 0, so the
// instrument counts as untraded.
void Engine::InitQuote(Instrument& ins)
{
    const Product& p = ProductOf(ins);
    Quote& q = ins.quote;
    q.last = RoundToTick(ins.preSettle, p.tick);
    q.open = q.high = q.low = q.last;
    q.openInterest = ins.preOpenInterest;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = std::max(ins.lower, q.last - k * p.tick);
        q.ask[k] = std::min(ins.upper, q.last + (k + 1) * p.tick);
        q.bidVol[k] = 10 + 5 * k;
        q.askVol[k] = 12 + 5 * k;
    }
    Stamp(ins);
}

void Engine::Step(Instrument& ins, std::vector<EngineEvent>& events)
{
    // A combination has no random walk of its own; its prices follow from its legs.
    if (!ins.leg1.empty()) {
        DeriveCombo(ins, events);
        return;
    }
    const Product& p = ProductOf(ins);
    Quote& q = ins.quote;
    std::uniform_int_distribution<int> move(-2, 2), vol(1, 60), traded(0, 20), oi(-5, 5), half(0, 1);
    // The outermost level lies up to five ticks from the last price, so a margin of six keeps the
    // whole book inside the daily limits. When the limits are too close together for that, lo
    // exceeds hi and only the levels themselves are cut off.
    double lo = ins.lower + 6 * p.tick, hi = ins.upper - 6 * p.tick;
    double last = RoundToTick(q.last + move(m_rng) * p.tick, p.tick);
    if (lo <= hi)
        last = std::min(hi, std::max(lo, last));
    q.last = last;
    q.high = std::max(q.high, last);
    q.low = std::min(q.low, last);
    int v = traded(m_rng);
    q.volume += v;
    q.turnover += v * last * p.multiplier;
    q.openInterest = std::max(0.0, q.openInterest + oi(m_rng));
    // Half the time the last price is the best bid, otherwise the best ask: at 3000 with tick 1
    // the book is 3000/3001 or 2999/3000.
    double bid1 = half(m_rng) ? last : last - p.tick;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = RoundToTick(std::max(ins.lower, bid1 - k * p.tick), p.tick);
        q.ask[k] = RoundToTick(std::min(ins.upper, bid1 + (k + 1) * p.tick), p.tick);
        q.bidVol[k] = vol(m_rng);
        q.askVol[k] = vol(m_rng);
    }
    Stamp(ins);
    // Works on a copy because Match removes filled orders from the list. Orders are tried in the
    // order they came to rest, and each takes its volume out of the quote before the next one
    // looks.
    for (int idx : std::vector<int>(m_activeByInstrument[ins.id]))
        MatchResting(idx, events);
    AfterQuote(ins, events);
}

// Sets the book by hand: the levels step away from the given prices by one tick, with the same
// volume on each. The last price becomes the rounded middle, 3001 for 3000/3002, while traded
// volume and turnover stay as they were.
void Engine::SetQuote(Instrument& ins, double bid, int bidVol, double ask, int askVol, std::vector<EngineEvent>& events)
{
    const Product& p = ProductOf(ins);
    Quote& q = ins.quote;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = RoundToTick(std::max(ins.lower, bid - k * p.tick), p.tick);
        q.ask[k] = RoundToTick(std::min(ins.upper, ask + k * p.tick), p.tick);
        q.bidVol[k] = bidVol;
        q.askVol[k] = askVol;
    }
    q.last = RoundToTick((bid + ask) / 2, p.tick);
    q.high = std::max(q.high, q.last);
    q.low = std::min(q.low, q.last);
    Stamp(ins);
    for (int idx : std::vector<int>(m_activeByInstrument[ins.id]))
        MatchResting(idx, events);
    AfterQuote(ins, events);
}

// Called after the resting orders are matched, so conditions and combinations see the volumes
// those orders left.
void Engine::AfterQuote(Instrument& ins, std::vector<EngineEvent>& events)
{
    CheckConditions(ins, events);
    auto it = m_combosByLeg.find(ins.id);
    if (it == m_combosByLeg.end())
        return;
    for (int c : it->second)
        DeriveCombo(m_data.instruments[static_cast<size_t>(c)], events);
}

// The static empty list lets an unknown leg be answered with a reference too.
const std::vector<int>& Engine::CombosOf(const std::string& leg) const
{
    static const std::vector<int> none;
    auto it = m_combosByLeg.find(leg);
    return it == m_combosByLeg.end() ? none : it->second;
}

// Prices the spread from what both legs offer right now: selling it means selling the first leg at
// its bid and buying the second at its ask. Legs at 3000/3001 and 2950/2952 give a bid of 48 and
// an ask of 51, with the smaller of the two volumes. If a leg is unknown, the quote stays as it
// is.
void Engine::DeriveCombo(Instrument& combo, std::vector<EngineEvent>& events)
{
    const Instrument* l1 = m_data.FindInstrument(combo.leg1);
    const Instrument* l2 = m_data.FindInstrument(combo.leg2);
    if (!l1 || !l2)
        return;
    const Product& p = ProductOf(combo);
    const Quote &a = l1->quote, &b = l2->quote;
    Quote& q = combo.quote;
    q.last = a.last - b.last;
    double bid = a.bid[0] - b.ask[0], ask = a.ask[0] - b.bid[0];
    int bidVol = std::min(a.bidVol[0], b.askVol[0]), askVol = std::min(a.askVol[0], b.bidVol[0]);
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = RoundToTick(bid - k * p.tick, p.tick);
        q.ask[k] = RoundToTick(ask + k * p.tick, p.tick);
        q.bidVol[k] = bidVol;
        q.askVol[k] = askVol;
    }
    // InitQuote has set the range from the pre-settlement price. While nothing has traded and the
    // range is still one point, it is moved to the derived price, so that the starting value does
    // not remain as a false high or low.
    if (q.volume == 0 && q.high == q.low && q.open == q.high)
        q.open = q.high = q.low = q.last;
    q.high = std::max(q.high, q.last);
    q.low = std::min(q.low, q.last);
    q.volume = std::min(a.volume, b.volume);
    Stamp(combo);
    for (int idx : std::vector<int>(m_activeByInstrument[combo.id]))
        MatchResting(idx, events);
}

// An instrument without a recorded state counts as in continuous trading, so orders match until
// SetStatus says otherwise.
char Engine::Status(const std::string& instrument) const
{
    auto it = m_status.find(instrument);
    return it == m_status.end() ? '2' : it->second;
}

// Triggers the waiting orders of one instrument and rebuilds its list from those that go on
// waiting. Orders held by the exchange already have funds and a number and go straight to Work;
// those held by CTP freeze funds only now and then take the path of a new order.
void Engine::CheckConditions(Instrument& ins, std::vector<EngineEvent>& events)
{
    auto it = m_conditional.find(ins.id);
    if (it == m_conditional.end() || it->second.empty())
        return;
    const Quote& q = ins.quote;
    std::vector<int> waiting;
    for (int idx : std::vector<int>(it->second)) {
        // The reference stays valid because nothing in this loop adds to m_orders; inserting an
        // order from here would break it.
        Order& o = m_orders[static_cast<size_t>(idx)];
        if (o.status != 'b')
            continue;
        double stop = o.in.stopPrice;
        bool hit = false;
        bool buy = o.in.direction == '0';
        // Cases '2' and '3' depend on the side: a sell stop-loss at 2990 triggers once the last
        // price is 2990 or lower, a sell take-profit at 3010 once it is 3010 or higher. The others
        // compare last, ask or bid with the stop price whatever the side.
        switch (o.in.contingent) {
        case '2': hit = buy ? q.last >= stop : q.last <= stop; break;  // stop-loss
        case '3': hit = buy ? q.last <= stop : q.last >= stop; break;  // take-profit
        case '5': hit = q.last > stop; break;
        case '6': hit = q.last >= stop; break;
        case '7': hit = q.last < stop; break;
        case '8': hit = q.last <= stop; break;
        case '9': hit = q.ask[0] > stop; break;
        case 'A': hit = q.ask[0] >= stop; break;
        case 'B': hit = q.ask[0] < stop; break;
        case 'C': hit = q.ask[0] <= stop; break;
        case 'D': hit = q.bid[0] > stop; break;
        case 'E': hit = q.bid[0] >= stop; break;
        case 'F': hit = q.bid[0] < stop; break;
        case 'H': hit = q.bid[0] <= stop; break;
        default: break;
        }
        // A last price of zero or less counts as no price, so the order goes on waiting.
        if (!hit || q.last <= 0) {
            waiting.push_back(idx);
            continue;
        }
        o.updateTime = NowTime();
        o.status = 'c';
        o.statusMsg = Gbk("已触发");
        Emit(idx, 'c', o.submitStatus, o.statusMsg, 0, events);
        if (HeldByExchange(o.in.contingent)) {
            Work(idx, events);
            continue;
        }
        // CTP now checks and sends the order it holds like a new one.
        int err = Freeze(o);
        if (err != 0) {
            // The order is not put back among the waiting ones, so a refusal for funds or lots
            // ends it here.
            events.push_back({EngineEvent::ConditionalRefused, idx, o, {}, err});
            continue;
        }
        // The TJBD number belonged to the waiting order; ToExchange gives the exchange's own. It
        // must be empty for the next Emit, which then shows the order as not yet seen by the
        // exchange.
        o.orderSysId.clear();
        o.insertTime = o.updateTime;
        o.status = 'a';
        o.submitStatus = '0';
        Emit(idx, 'a', '0', std::string(Gbk("报单已提交")), 0, events);
        ToExchange(idx, events);
    }
    // Also drops orders that had already left status 'b' when the loop reached them.
    it->second = waiting;
}

// Lists stay in the map after their last order is gone, so empty ones are skipped.
std::vector<std::string> Engine::RestingInstruments() const
{
    std::vector<std::string> out;
    for (const auto& kv : m_activeByInstrument)
        if (!kv.second.empty())
            out.push_back(kv.first);
    return out;
}

double Engine::MarginRate(const Product& p, char posiDir) const
{
    return posiDir == '2' ? p.longMarginByMoney : p.shortMarginByMoney;
}

// The money part is a share of turnover, the volume part a sum per lot. Opening 2 lots at 3000
// with multiplier 10 and a ratio of 0.0001 costs 6 plus twice openByVolume. today has no effect on
// an open.
double Engine::Commission(const Product& p, char offset, bool today, double price, int volume) const
{
    double money = price * p.multiplier * volume;
    if (offset == '0')
        return p.openByMoney * money + p.openByVolume * volume;
    if (today)
        return p.closeTodayByMoney * money + p.closeTodayByVolume * volume;
    return p.closeByMoney * money + p.closeByVolume * volume;
}

// Charges todayLots at the close-today ratios and the rest at the close ratios: 5 lots with
// todayLots 2 make 2 and 3. todayLots must not exceed volume.
double Engine::CloseCommission(const Product& p, double price, int volume, int todayLots) const
{
    double m = p.multiplier;
    int t = todayLots, y = volume - todayLots;
    return ((t * price * m * p.closeTodayByMoney + t * p.closeTodayByVolume) + y * price * m * p.closeByMoney) +
           y * p.closeByVolume;
}

// Yesterday's lots are valued from the pre-settlement price, today's from their open price. A long
// lot opened yesterday at 2900, settled at 3000 and now at 3020 shows a profit of 20 times the
// multiplier, not 120. Of options only the short side needs margin. An unknown instrument gives
// all zeros.
PositionFigures Engine::Figures(const Position& pos) const
{
    PositionFigures f;
    const Instrument* ins = m_data.FindInstrument(pos.instrument);
    if (!ins)
        return f;
    const Product& p = ProductOf(*ins);
    double rate = MarginRate(p, pos.posiDir);
    double sign = pos.posiDir == '2' ? 1 : -1;
    bool option = IsOption(*ins);
    for (const auto& d : pos.details) {
        double basis = d.today ? d.openPrice : ins->preSettle;
        f.openCost += d.openPrice * d.volume * p.multiplier;
        f.positionCost += basis * d.volume * p.multiplier;
        if (option)
            f.margin += pos.posiDir == '3' ? OptionMarginPerLot(*ins) * d.volume : 0;
        else
            f.margin += basis * d.volume * p.multiplier * rate;
        if (!option)  // an option's value is not in the balance
            f.positionProfit += sign * (RefPrice(*ins) - basis) * d.volume * p.multiplier;
    }
    return f;
}

// Computes everything anew from positions and orders at each call, so no running total of frozen
// money has to be kept in step.
Funds Engine::AccountFunds(int account) const
{
    const Account& a = m_accounts[static_cast<size_t>(account)];
    Funds f;
    f.preBalance = a.data.preBalance;
    f.deposit = a.deposit;
    f.withdraw = a.withdraw;
    f.closeProfit = a.closeProfit;
    f.commission = a.commission;
    f.cashIn = a.cashIn;
    for (const auto& kv : a.positions) {
        PositionFigures pf = Figures(kv.second);
        f.currMargin += pf.margin;
        f.positionProfit += pf.positionProfit;
    }
    // Taken from the day's opening positions, so closing them during the day does not change it.
    for (const auto& y : a.data.ydDetails) {
        const Instrument* ins = m_data.FindInstrument(y.instrument);
        if (ins)
            f.preMargin += ins->preSettle * y.volume * ProductOf(*ins).multiplier * MarginRate(ProductOf(*ins), y.posiDir);
    }
    for (int idx : a.orders) {
        const Order& o = m_orders[static_cast<size_t>(idx)];
        // Frozen money is counted per lot still open, so a fill gives back its share just by
        // raising traded.
        if (o.Holds()) {
            f.frozenMargin += o.Remaining() * o.frozenMarginPerLot;
            f.frozenCommission += o.Remaining() * o.frozenCommissionPerLot;
            f.frozenCash += o.Remaining() * o.frozenCashPerLot;
        }
    }
    // With a balance of 100000 that includes a floating profit of 500, and a margin of 3000, 96500
    // is available. A floating loss of 500 is already inside the balance and is not taken off
    // twice.
    f.balance = f.preBalance + f.deposit - f.withdraw + f.closeProfit + f.positionProfit - f.commission + f.cashIn;
    // A floating loss reduces what is available, a floating profit is not available.
    f.available = f.balance - f.currMargin - f.frozenMargin - f.frozenCommission - f.frozenCash -
                  std::max(f.positionProfit, 0.0);
    // Never more than what is available, also when a loss has taken it below zero.
    f.withdrawQuota = f.available;
    return f;
}

double Engine::FreeAvailable(int account) const
{
    return AccountFunds(account).available;
}

// An order reference is unique only within one front and session, so all three must match. The
// reference is compared as text.
int Engine::FindOrder(int account, int frontId, int sessionId, const std::string& orderRef) const
{
    const Account& a = m_accounts[static_cast<size_t>(account)];
    for (int idx : a.orders) {
        const Order& o = m_orders[static_cast<size_t>(idx)];
        if (o.in.frontId == frontId && o.in.sessionId == sessionId && o.in.orderRef == orderRef)
            return idx;
    }
    return -1;
}

// An empty exchange matches any. Numbers are compared with their padding: 7 is stored
// right-aligned in twelve characters. sysId must not be empty, since orders without a number would
// match it.
int Engine::FindOrderBySysId(int account, const std::string& exchange, const std::string& sysId) const
{
    const Account& a = m_accounts[static_cast<size_t>(account)];
    for (int idx : a.orders) {
        const Order& o = m_orders[static_cast<size_t>(idx)];
        if (o.orderSysId == sysId && (exchange.empty() || o.exchange == exchange))
            return idx;
    }
    return -1;
}

// An error returned here means CTP refused the order: nothing is recorded and orderIndex stays -1.
// A refusal by the exchange returns 0 instead, and the order exists with status '5' and its own
// notice.
int Engine::Insert(int account, const OrderInput& in, int& orderIndex, std::vector<EngineEvent>& events)
{
    orderIndex = -1;
    Account& a = m_accounts[static_cast<size_t>(account)];
    if (!a.confirmed)
        return ERR_SETTLEMENT_NOT_CONFIRMED;
    Instrument* ins = m_data.FindInstrument(in.instrument);
    if (!ins)
        return ERR_INSTRUMENT_NOT_FOUND;
    const Product& p = ProductOf(*ins);
    // CTP's own checks: well-formed fields, the order reference, condition quota, funds and positions.
    // What the exchange refuses (type, volume, price limits, trading state) is refused there.
    auto oneOf = [](const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; };
    // oneOf tests for zero itself because strchr also finds the terminating zero of the set, which
    // would let an unset field pass. A minimum volume is checked only for volume condition '2'.
    if (in.volume <= 0 || !oneOf("01", in.direction) || !oneOf("0134", in.offset) ||
        !oneOf("123456789ABCDEFG", in.priceType) || !oneOf("123456", in.timeCondition) ||
        !oneOf("123", in.volumeCondition) || (in.volumeCondition == '2' && (in.minVolume <= 0 || in.minVolume > in.volume)))
        return ERR_BAD_FIELD;
    // A contingent condition is one that CTP holds, one that the exchange holds, or '1' for none;
    // the first two need a stop price that is finite and not zero.
    bool held = HeldByFront(in.contingent);
    if (!held && !HeldByExchange(in.contingent) && in.contingent != '1')
        return ERR_BAD_FIELD;
    if ((held || HeldByExchange(in.contingent)) && (!std::isfinite(in.stopPrice) || in.stopPrice == 0))
        return ERR_BAD_FIELD;
    if (!ins->leg1.empty() && in.offset != '0')
        return ERR_UNSUPPORTED;  // combinations are opened here; their legs are closed one by one
    if (FindOrder(account, in.frontId, in.sessionId, in.orderRef) >= 0)
        return ERR_DUPLICATE_ORDER_REF;
    // The price must be a multiple of the tick, give or take a millionth of a tick for
    // floating-point error. With tick 0.2, 3000.4 passes and 3000.5 does not.
    if (in.priceType == '2' &&
        (!std::isfinite(in.limitPrice) || std::fabs(RoundToTick(in.limitPrice, p.tick) - in.limitPrice) > p.tick * 1e-6))
        return ERR_BAD_FIELD;
    if (held && a.data.conditionQuota >= 0 && WaitingConditions(account) >= a.data.conditionQuota)
        return ERR_CONDITION_QUOTA;

    Order o;
    o.account = account;
    o.in = in;
    o.exchange = ins->exchange;
    // A conditional order held by CTP freezes nothing while it waits; CheckConditions does it at
    // the trigger. For the others a failed Freeze leaves before anything is recorded.
    if (!held) {
        int err = Freeze(o);
        if (err != 0)
            return err;
    }

    char buf[32];
    // The local id uses up one number, and ToExchange takes another for the exchange's id, so the
    // two differ.
    std::snprintf(buf, sizeof buf, "%12d", m_nextSysId);
    o.localId = buf;
    o.insertDate = m_data.tradingDay;
    o.insertTime = o.updateTime = NowTime();
    o.brokerSeq = m_nextSysId++;
    orderIndex = static_cast<int>(m_orders.size());
    m_orders.push_back(o);
    a.orders.push_back(orderIndex);
    // A reference that is not a number counts as 0. The maximum only grows, whatever order the
    // references come in.
    int ref = std::atoi(in.orderRef.c_str());
    a.maxOrderRef = std::max(a.maxOrderRef, ref);

    // Taken after push_back, which may move the whole vector and leave earlier references
    // dangling.
    Order& acc = m_orders.back();
    if (held) {
        // Held by CTP: its own number, no exchange yet.
        std::snprintf(buf, sizeof buf, "TJBD_%d", m_nextConditionId++);
        acc.orderSysId = buf;
        acc.status = 'b';
        acc.submitStatus = '0';
        acc.statusMsg = Gbk("尚未触发");
        Emit(orderIndex, 'b', '0', acc.statusMsg, 0, events);
        // The order must be in the list before the check, because a condition that already holds
        // triggers within this same call.
        m_conditional[in.instrument].push_back(orderIndex);
        CheckConditions(*ins, events);
        return 0;
    }
    acc.status = 'a';
    acc.submitStatus = '0';
    Emit(orderIndex, 'a', '0', std::string(Gbk("报单已提交")), 0, events);
    ToExchange(orderIndex, events);
    return 0;
}

// Counts only conditions held by CTP, the ones the quota limits; stop orders waiting at the
// exchange do not use it up.
int Engine::WaitingConditions(int account) const
{
    int n = 0;
    for (int idx : m_accounts[static_cast<size_t>(account)].orders) {
        const Order& o = m_orders[static_cast<size_t>(idx)];
        n += o.status == 'b' && HeldByFront(o.in.contingent) ? 1 : 0;
    }
    return n;
}

// Sends a copy of the order as the notice shall show it, which may lag behind the order itself:
// after a full fill, the first notice can still say that nothing is traded.
void Engine::Emit(int orderIndex, char status, char submit, const std::string& msg, int traded,
                  std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    Order shown = o;
    shown.status = status;
    shown.submitStatus = submit;
    shown.statusMsg = msg;
    shown.traded = traded;
    // CTP's first notice has no exchange number yet, an exchange's refusal none at all;
    // only a cancel has a time.
    if (submit == '4')
        shown.orderSysId.clear();
    if (status != '5' || submit == '4')
        shown.cancelTime.clear();
    // CTP's notice of an order it took, before the exchange has seen it, has no update time either.
    if (status == 'a' && shown.orderSysId.empty())
        shown.updateTime.clear();
    // Order notices and trades draw on the same counter. The shown fields remember what was last
    // said, for Play to repeat and for Cancel to build on.
    shown.sequenceNo = o.sequenceNo = m_nextSeq++;
    o.shownStatus = status;
    o.shownSubmit = submit;
    o.shownMsg = msg;
    o.shownTraded = traded;
    o.shownSysId = shown.orderSysId;
    events.push_back({EngineEvent::OrderChanged, orderIndex, shown, {}});
}

// Fill only collects its trades; they become events here, at the place Play gives them among the
// order notices. Clearing the list keeps a trade from being reported twice.
void Engine::FlushTrades(std::vector<EngineEvent>& events)
{
    for (int t : m_newTrades)
        events.push_back({EngineEvent::TradeAdded, t, {}, m_trades[static_cast<size_t>(t)]});
    m_newTrades.clear();
}

// The order reaches the exchange, which refuses it, keeps it waiting for its condition, or puts it
// to work. Only an order that is not refused gets an exchange number.
void Engine::ToExchange(int orderIndex, std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    const Instrument* ins = m_data.FindInstrument(o.in.instrument);
    std::string refusal = ExchangeRefusal(*ins, ProductOf(*ins), o.in, Status(o.in.instrument));
    if (!refusal.empty()) {
        o.status = '5';
        o.submitStatus = '4';
        o.statusMsg = refusal;
        o.updateTime = NowTime();
        // Lots held by a refused close must go back to the position, or they could not be closed
        // again today.
        ReleaseFrozen(o, o.Remaining());
        Emit(orderIndex, '5', '4', refusal, o.traded, events);
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12d", m_nextSysId++);
    o.orderSysId = buf;
    if (HeldByExchange(o.in.contingent)) {
        // Stop-loss and take-profit orders wait at the exchange.
        o.status = 'b';
        o.submitStatus = '3';
        o.statusMsg = Gbk("尚未触发");
        Emit(orderIndex, 'b', '3', o.statusMsg, 0, events);
        m_conditional[o.in.instrument].push_back(orderIndex);
        CheckConditions(*m_data.FindInstrument(o.in.instrument), events);
        return;
    }
    Work(orderIndex, events);
}

// First try at the market: matches at once, cancels or rests what is left, and picks the notices
// that tell this outcome.
void Engine::Work(int orderIndex, std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    Instrument* ins = m_data.FindInstrument(o.in.instrument);
    if (!MarketLike(o.in) && o.in.priceType != '2') {
        // Best price or five levels for the day: a limit order at the best or the fifth price.
        bool buy = o.in.direction == '0';
        // With asks from 3001 to 3005, a buy at best price becomes a limit order at 3001 and a
        // five-level buy one at 3005. An empty level falls back to the daily limit. The price is
        // stored in the order, so a remainder rests at it.
        const Quote& q = ins->quote;
        double px = o.in.priceType == '3' ? (buy ? q.ask[0] : q.bid[0]) : (buy ? q.ask[4] : q.bid[4]);
        o.in.limitPrice = px > 0 ? px : (buy ? ins->upper : ins->lower);
    }
    int before = o.traded;
    o.status = '3';
    o.submitStatus = '3';
    if (Status(o.in.instrument) != '3')  // the call auction collects orders until the open
        Match(orderIndex, events, false);
    // Of 5 lots with 3 filled, an immediate-or-cancel order ends as FakPart and another as
    // PartRests; with none filled they are FakNone and Rests.
    Order& after = m_orders[static_cast<size_t>(orderIndex)];
    bool ioc = after.in.timeCondition == '1' || MarketLike(after.in);
    Scenario sc;
    if (after.traded == before)
        sc = ioc ? Scenario::FakNone : Scenario::Rests;
    else if (after.traded >= after.in.volume)
        sc = Scenario::FillsAtOnce;
    else
        sc = ioc ? Scenario::FakPart : Scenario::PartRests;
    // The remainder is cancelled before Play, so the final state and the returned lots stand when
    // the notices are made.
    if (ioc && after.Active()) {
        after.status = '5';
        after.cancelTime = after.updateTime = NowTime();
        ReleaseFrozen(after, after.Remaining());
    }
    Play(orderIndex, before, static_cast<int>(sc), events);
    // Joins the end of the list, so earlier orders are served first when the quote next moves.
    if (m_orders[static_cast<size_t>(orderIndex)].Active())
        m_activeByInstrument[o.in.instrument].push_back(orderIndex);
}

// Notices are played only when this quote filled something; otherwise the order stays silent.
void Engine::MatchResting(int orderIndex, std::vector<EngineEvent>& events)
{
    int before = m_orders[static_cast<size_t>(orderIndex)].traded;
    Match(orderIndex, events, true);
    if (m_orders[static_cast<size_t>(orderIndex)].traded != before)
        Play(orderIndex, before, static_cast<int>(Scenario::FillsLater), events);
}

// Tells clients what Match has already done, in the sequence the exchange is known for. 'T' sends
// the waiting trades, 'R' repeats the last notice, and the other steps send a new order state.
void Engine::Play(int orderIndex, int tradedBefore, int scenario, std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    for (const NoticeStep& step : NoticeSequence(o.exchange, static_cast<Scenario>(scenario))) {
        if (step.kind == 'T') {
            FlushTrades(events);
        } else if (step.kind == 'R') {
            Order& cur = m_orders[static_cast<size_t>(orderIndex)];
            Emit(orderIndex, cur.shownStatus, cur.shownSubmit, cur.shownMsg, cur.shownTraded, events);
        } else {
            // Status 'F' stands for filled and becomes '0' when complete or '1' when partial. A
            // '3' notice shows the count before this match, so an order for 5 filled at once is
            // first shown as accepted with 0, then as filled with 5.
            char st = step.status;
            if (st == 'F')
                st = o.traded >= o.in.volume ? '0' : '1';
            std::string msg(Gbk(step.msg ? step.msg : st == '0' ? "全部成交" : "部分成交"));
            Emit(orderIndex, st, step.submit, msg, st == '3' ? tradedBefore : o.traded, events);
        }
    }
    // Sends trades the sequence had no step for, so that none is left over for another order's
    // notices.
    FlushTrades(events);
    // What a query shows is what the last notice said.
    o.submitStatus = o.shownSubmit;
    o.statusMsg = o.shownMsg;
}

// Works out what an order holds. For an open it sets amounts per lot in the order, which
// AccountFunds adds up; for a close it reserves lots in both order and position. On an error no
// lots have been reserved.
int Engine::Freeze(Order& o)
{
    const OrderInput& in = o.in;
    Account& a = m_accounts[static_cast<size_t>(o.account)];
    const Instrument* ins = m_data.FindInstrument(in.instrument);
    const Product& p = ProductOf(*ins);
    // Orders without a price of their own (market, best price, five levels) freeze at the limit.
    bool market = in.priceType != '2';
    if (in.offset == '0') {
        double price = market ? (in.direction == '0' ? ins->upper : ins->lower) : in.limitPrice;
        char posiDir = in.direction == '0' ? '2' : '3';
        if (IsOption(*ins)) {
            // The buyer of an option pays the premium in full, so cash is frozen; the seller owes
            // margin instead.
            if (in.direction == '0')
                o.frozenCashPerLot = price * p.multiplier;
            else
                o.frozenMarginPerLot = OptionMarginPerLot(*ins);
        } else if (!ins->leg1.empty()) {
            // Margin is taken on both legs at their pre-settlement prices, since the spread price
            // itself may be near zero or negative.
            const Instrument* l1 = m_data.FindInstrument(ins->leg1);
            const Instrument* l2 = m_data.FindInstrument(ins->leg2);
            o.frozenMarginPerLot = (l1->preSettle + l2->preSettle) * p.multiplier * MarginRate(p, posiDir);
        } else {
            o.frozenMarginPerLot = price * p.multiplier * MarginRate(p, posiDir);
        }
        // The absolute price keeps a negative spread from giving a negative commission.
        o.frozenCommissionPerLot = Commission(p, '0', false, std::fabs(price), 1);
        if (FreeAvailable(o.account) <
            in.volume * (o.frozenMarginPerLot + o.frozenCommissionPerLot + o.frozenCashPerLot))
            return ERR_INSUFFICIENT_MONEY;
        return 0;
    }
    // A close freezes its commission too: the close-today ratios for a close-today order where
    // the exchange takes the flag, the close ratios otherwise.
    {
        // This commission is frozen without comparing it with the available funds, so lack of
        // money does not block a close.
        double price = market ? (in.direction == '0' ? ins->upper : ins->lower) : in.limitPrice;
        bool closeToday = in.offset == '3' && SplitsToday(ins->exchange);
        o.frozenCommissionPerLot = CloseCommission(p, std::fabs(price), 1, closeToday ? 1 : 0);
    }
    // Buying closes a short position and selling closes a long one, hence the opposite direction
    // from an open.
    char posiDir = in.direction == '0' ? '3' : '2';
    auto it = a.positions.find(PositionKey(in.instrument, posiDir, in.hedge));
    int freeYd = 0, freeTd = 0;
    if (it != a.positions.end()) {
        freeYd = it->second.Yd() - it->second.frozenYd;
        freeTd = it->second.Td() - it->second.frozenTd;
    }
    if (SplitsToday(ins->exchange)) {
        if (in.offset == '3') {
            if (freeTd < in.volume)
                return ERR_OVER_CLOSETODAY_POSITION;
            o.frozenTd = in.volume;
        } else {
            if (freeYd < in.volume)
                return ERR_OVER_CLOSEYESTERDAY_POSITION;
            o.frozenYd = in.volume;
        }
    } else if (in.offset == '4') {
        if (freeYd < in.volume)
            return ERR_OVER_CLOSEYESTERDAY_POSITION;
        o.frozenYd = in.volume;
    } else {
        if (freeYd + freeTd < in.volume)
            return ERR_OVER_CLOSE_POSITION;
        // Yesterday's lots are held first: with 3 of them free and 4 of today's, a close of 5
        // holds 3 and 2.
        o.frozenYd = std::min(freeYd, in.volume);
        o.frozenTd = in.volume - o.frozenYd;
    }
    // A position exists here: without one both free counts are 0 and the positive volume has been
    // refused above.
    it->second.frozenYd += o.frozenYd;
    it->second.frozenTd += o.frozenTd;
    return 0;
}

// Fills the order from the opposite side of the quote. fromQuote tells a resting order from a new
// one, as the all-or-none and minimum volume conditions apply only on arrival.
void Engine::Match(int orderIndex, std::vector<EngineEvent>& events, bool fromQuote)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    if (!o.Active())
        return;
    Instrument* ins = m_data.FindInstrument(o.in.instrument);
    if (!ins)
        return;
    Quote& q = ins->quote;
    bool buy = o.in.direction == '0';
    bool market = MarketLike(o.in);
    // Pointers into the live quote, so the volume taken here is gone for the orders that follow
    // until the quote is set again.
    double* px = buy ? q.ask : q.bid;
    int* vol = buy ? q.askVol : q.bidVol;
    bool spread = !ins->leg1.empty();  // a spread's prices may be zero or negative
    auto crosses = [&](double level) {
        if (level <= 0 && !spread)
            return false;
        if (market)
            return true;
        // The small tolerance lets prices that are equal but for floating-point error still cross.
        double eps = 1e-9 * std::max(1.0, std::fabs(level));
        return buy ? level <= o.in.limitPrice + eps : level >= o.in.limitPrice - eps;
    };
    int avail = 0;
    for (int k = 0; k < 5; ++k)
        if (crosses(px[k]))
            avail += vol[k];
    // Decided before the first fill: an all-or-none order for 10 with 7 on offer gets nothing at
    // all.
    if (!fromQuote) {
        if (o.in.volumeCondition == '3' && avail < o.Remaining())
            return;
        if (o.in.volumeCondition == '2' && avail < o.in.minVolume)
            return;
    }
    // Walks from the best level and fills at that level's price, not at the limit. A buy of 8 at
    // 3002 against 5 at 3001 and 10 at 3002 makes two trades, of 5 and 3.
    for (int k = 0; k < 5 && o.Remaining() > 0; ++k) {
        if (!crosses(px[k]) || vol[k] <= 0)
            continue;
        int qty = std::min(vol[k], o.Remaining());
        vol[k] -= qty;
        Fill(orderIndex, px[k], qty, events);
    }
    if (!m_orders[static_cast<size_t>(orderIndex)].Active()) {
        auto& list = m_activeByInstrument[o.in.instrument];
        list.erase(std::remove(list.begin(), list.end(), orderIndex), list.end());
    }
}

// Books one trade in position, account and order. The order's status changes here, but notices and
// trade events wait for Play and FlushTrades.
void Engine::Fill(int orderIndex, double price, int volume, std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    Account& a = m_accounts[static_cast<size_t>(o.account)];
    Instrument* ins = m_data.FindInstrument(o.in.instrument);
    if (!ins->leg1.empty()) {
        FillCombo(orderIndex, price, volume, events);
        return;
    }
    const Product& p = ProductOf(*ins);
    bool buy = o.in.direction == '0';
    bool option = IsOption(*ins);
    std::string now = NowTime();
    // Option premiums move cash directly: out for the buyer, in for the seller. That is why
    // options have no close profit further down.
    if (option)
        a.cashIn += (buy ? -1 : 1) * price * p.multiplier * volume;

    Trade t;
    t.account = o.account;
    t.order = orderIndex;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12d", m_nextTradeId++);
    t.tradeId = buf;
    t.price = price;
    t.volume = volume;
    t.offset = o.in.offset;
    t.tradeDate = m_data.tradingDay;
    t.tradeTime = now;
    t.sequenceNo = m_nextSeq++;

    if (o.in.offset == '0') {
        char posiDir = buy ? '2' : '3';
        // The position may be created by this access, so its identifying fields are set each time.
        Position& pos = a.positions[PositionKey(o.in.instrument, posiDir, o.in.hedge)];
        pos.instrument = o.in.instrument;
        pos.posiDir = posiDir;
        pos.hedge = o.in.hedge;
        pos.details.push_back(Detail{m_data.tradingDay, t.tradeId, volume, price, true});
        pos.openVolume += volume;
        pos.openAmount += price * volume * p.multiplier;
        // Remembers how many lots opened today can still be charged as a day trade when closed.
        if (ChargesDayTrades(ins->exchange))
            pos.closeTodayQuota += volume;
        double comm = Commission(p, '0', true, price, volume);
        pos.commission += comm;
        a.commission += comm;
    } else {
        char posiDir = buy ? '3' : '2';
        Position& pos = a.positions[PositionKey(o.in.instrument, posiDir, o.in.hedge)];
        // The order's own hold is given back first, in order and position alike, so that the
        // position's frozen counts stay the sum of what its orders hold.
        int useYd = std::min(volume, o.frozenYd);
        int useTd = volume - useYd;
        o.frozenYd -= useYd;
        o.frozenTd -= useTd;
        pos.frozenYd -= useYd;
        pos.frozenTd -= useTd;
        // Where no flag tells today's lots apart, the exchange closes the oldest lots first,
        // whichever order held them; only lots held by close-yesterday orders stay.
        bool fifo = !SplitsToday(ins->exchange) && o.in.offset != '4';
        if (fifo) {
            // With 5 of yesterday's lots, 2 of them held by a close-yesterday order, a close of 4
            // takes 3 of yesterday's and 1 of today's, whatever this order itself had held.
            int heldYd = 0;
            ForEachCloseOrder(o, orderIndex, [&](Order& other) {
                if (other.in.offset == '4')
                    heldYd += other.frozenYd;
            });
            useYd = std::min(volume, std::max(0, pos.Yd() - heldYd));
            useTd = volume - useYd;
        }
        double sign = posiDir == '2' ? 1 : -1;
        int todayLots = 0;
        // Takes lots from the front of the details and removes the used-up ones. A long lot opened
        // yesterday at 2900, settled at 3000 and sold at 3010 earns 10 per unit by date and 110 by
        // trade. The account books the figure by date, on the same basis as Figures, so closing at
        // the current price turns floating into closed profit without counting it twice.
        auto close = [&](bool today, int want) {
            for (auto it = pos.details.begin(); it != pos.details.end() && want > 0;) {
                if (it->today != today) {
                    ++it;
                    continue;
                }
                int n = std::min(want, it->volume);
                double basis = today ? it->openPrice : ins->preSettle;
                double byDate = sign * (price - basis) * n * p.multiplier;
                double byTrade = sign * (price - it->openPrice) * n * p.multiplier;
                if (!option) {  // an option's result is in its premiums
                    pos.closeProfitByDate += byDate;
                    pos.closeProfitByTrade += byTrade;
                    a.closeProfit += byDate;
                }
                if (today)
                    todayLots += n;
                it->volume -= n;
                want -= n;
                if (it->volume == 0)
                    it = pos.details.erase(it);
                else
                    ++it;
            }
        };
        close(false, useYd);
        close(true, useTd);
        // Say order A holds 3 of yesterday's lots and B 3 of today's. If B fills first it uses up
        // yesterday's lots, so A's hold of 3 moves to today's; otherwise A would hold lots that no
        // longer exist.
        if (fifo && pos.frozenYd > pos.Yd()) {
            // Yesterday's lots held by other closes are gone: they hold today's lots instead.
            int excess = pos.frozenYd - pos.Yd();
            ForEachCloseOrder(o, orderIndex, [&](Order& other) {
                int m = other.in.offset == '4' ? 0 : std::min(excess, other.frozenYd);
                other.frozenYd -= m;
                other.frozenTd += m;
                pos.frozenYd -= m;
                pos.frozenTd += m;
                excess -= m;
            });
        }
        // With 3 of yesterday's lots and 4 opened today, a plain close of 5 pays close-today for 4
        // and close for 1, although the lots removed are 3 and 2. Close-today orders may take the
        // quota below zero, hence the lower bound.
        if (ChargesDayTrades(ins->exchange)) {
            // These exchanges close the oldest lots first but charge the day's round trips
            // at the close-today ratios.
            todayLots = o.in.offset == '3' ? volume : std::min(volume, std::max(pos.closeTodayQuota, 0));
            pos.closeTodayQuota -= todayLots;
        }
        double comm = CloseCommission(p, price, volume, todayLots);
        pos.commission += comm;
        a.commission += comm;
        pos.closeVolume += volume;
        pos.closeAmount += price * volume * p.multiplier;
    }

    o.traded += volume;
    o.updateTime = now;
    // '0' is fully and '1' partly filled; Match stops asking the quote once nothing remains.
    o.status = o.traded >= o.in.volume ? '0' : '1';
    int tradeIndex = static_cast<int>(m_trades.size());
    m_trades.push_back(t);
    a.trades.push_back(tradeIndex);
    m_newTrades.push_back(tradeIndex);
}

// Calls f for the account's other orders that hold lots of the same position: same instrument,
// direction and hedge, and not an open. f may change the order it is given but must not add
// orders, which would upset the loop.
template <class F>
void Engine::ForEachCloseOrder(const Order& o, int orderIndex, F f)
{
    for (int idx : m_accounts[static_cast<size_t>(o.account)].orders) {
        Order& other = m_orders[static_cast<size_t>(idx)];
        if (idx != orderIndex && other.Holds() && other.in.offset != '0' && other.in.instrument == o.in.instrument &&
            other.in.direction == o.in.direction && other.in.hedge == o.in.hedge)
            f(other);
    }
}

// Adds lots of today to a position without touching commission, cash or trades; the callers see to
// those. The instrument must exist, since its multiplier is read.
void Engine::OpenDetail(Account& a, const std::string& instrument, char posiDir, char hedge, const std::string& tradeId,
                        int volume, double price, char tradeType)
{
    const Instrument* ins = m_data.FindInstrument(instrument);
    Position& pos = a.positions[PositionKey(instrument, posiDir, hedge)];
    pos.instrument = instrument;
    pos.posiDir = posiDir;
    pos.hedge = hedge;
    pos.details.push_back(Detail{m_data.tradingDay, tradeId, volume, price, true, tradeType});
    pos.openVolume += volume;
    pos.openAmount += price * volume * ProductOf(*ins).multiplier;
}

// A combination fills as two leg trades: the first leg at its own best price, the second
// at the price that makes the spread.
void Engine::FillCombo(int orderIndex, double price, int volume, std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    Account& a = m_accounts[static_cast<size_t>(o.account)];
    const Instrument* combo = m_data.FindInstrument(o.in.instrument);
    const Instrument* l1 = m_data.FindInstrument(combo->leg1);
    const Product& cp = ProductOf(*combo);
    bool buy = o.in.direction == '0';
    // A spread bought at 51 with the first leg's ask at 3001 puts the second leg at 3001 - 51 =
    // 2950. Without a best price the last one serves.
    double p1 = buy ? l1->quote.ask[0] : l1->quote.bid[0];
    if (p1 <= 0)
        p1 = l1->quote.last;
    double legPrice[2] = {p1, RoundToTick(p1 - price, ProductOf(*l1).tick)};
    char legDir[2] = {o.in.direction, buy ? '1' : '0'};
    std::string now = NowTime();
    ComboDetail cd;
    char buf[32];
    // The combination takes the first number and its legs the next two, for example 10, then 11
    // and 12.
    std::snprintf(buf, sizeof buf, "%12d", m_nextTradeId++);
    cd.comTradeId = buf;
    cd.combo = combo->id;
    cd.volume = volume;
    cd.hedge = o.in.hedge;
    cd.openDate = m_data.tradingDay;
    for (int leg = 0; leg < 2; ++leg) {
        const std::string& id = leg == 0 ? combo->leg1 : combo->leg2;
        Trade t;
        t.account = o.account;
        t.order = orderIndex;
        std::snprintf(buf, sizeof buf, "%12d", m_nextTradeId++);
        t.tradeId = buf;
        t.price = legPrice[leg];
        t.volume = volume;
        t.offset = '0';
        t.instrument = id;
        t.direction = legDir[leg];
        t.tradeDate = m_data.tradingDay;
        t.tradeTime = now;
        t.sequenceNo = m_nextSeq++;
        t.tradeType = '4';
        OpenDetail(a, id, legDir[leg] == '0' ? '2' : '3', o.in.hedge, t.tradeId, volume, legPrice[leg], '4');
        // Each leg pays the opening commission of the combination's product on its own leg price.
        double comm = Commission(cp, '0', true, legPrice[leg], volume);
        Position& legPos = a.positions[PositionKey(id, legDir[leg] == '0' ? '2' : '3', o.in.hedge)];
        legPos.commission += comm;
        const Instrument* legIns = m_data.FindInstrument(id);
        if (legIns && ChargesDayTrades(legIns->exchange))
            legPos.closeTodayQuota += volume;
        a.commission += comm;
        cd.legTradeId[leg] = t.tradeId;
        cd.legInstrument[leg] = id;
        cd.legDirection[leg] = legDir[leg];
        int tradeIndex = static_cast<int>(m_trades.size());
        m_trades.push_back(t);
        a.trades.push_back(tradeIndex);
        // The order counts spreads, not legs, so the volume is added once for both trades.
        if (leg == 0) {
            o.traded += volume;
            o.updateTime = now;
            o.status = o.traded >= o.in.volume ? '0' : '1';
        }
        m_newTrades.push_back(tradeIndex);
    }
    a.combos.push_back(cd);
}

// Margin for selling one lot: the premium plus the underlying's margin less half the
// out-of-the-money amount, but at least half that margin. A call with strike 3100, underlying at
// 3000, option at 50, multiplier 10 and rate 0.1 gives 500 + max(3000 - 500, 1500) = 3000. An
// unknown underlying gives 0.
double Engine::OptionMarginPerLot(const Instrument& option) const
{
    const Instrument* under = m_data.FindInstrument(option.underlying);
    if (!under)
        return 0;
    const Product& op = ProductOf(option);
    const Product& up = ProductOf(*under);
    double settle = under->preSettle;
    double underMargin = settle * up.multiplier * up.shortMarginByMoney;
    double outOfMoney = option.optionsType == '1' ? std::max(option.strike - settle, 0.0)
                                                  : std::max(settle - option.strike, 0.0);
    // The premium part at the pre-settlement price, as the broker parameters' royalty price type says.
    double premium = option.preSettle * op.multiplier;
    return premium + std::max(underMargin - 0.5 * outOfMoney * op.multiplier, 0.5 * underMargin);
}

// Reserves long option lots for an exercise order, yesterday's first. The counts returned in yd
// and td must later go unchanged to ReleaseHold or Exercise; both are 0 when the hold is refused.
int Engine::HoldForExercise(int account, const std::string& option, char hedge, int volume, int& yd, int& td)
{
    Account& a = m_accounts[static_cast<size_t>(account)];
    auto it = a.positions.find(PositionKey(option, '2', hedge));
    yd = td = 0;
    if (it == a.positions.end() || volume <= 0)
        return ERR_OVER_CLOSE_POSITION;
    Position& p = it->second;
    int freeYd = p.Yd() - p.frozenYd, freeTd = p.Td() - p.frozenTd;
    if (freeYd + freeTd < volume)
        return ERR_OVER_CLOSE_POSITION;
    yd = std::min(freeYd, volume);
    td = volume - yd;
    p.frozenYd += yd;
    p.frozenTd += td;
    return 0;
}

// Gives back just the counts it is passed, without comparing them with what is held.
void Engine::ReleaseHold(int account, const std::string& option, char hedge, int yd, int td)
{
    Account& a = m_accounts[static_cast<size_t>(account)];
    auto it = a.positions.find(PositionKey(option, '2', hedge));
    if (it == a.positions.end())
        return;
    it->second.frozenYd -= yd;
    it->second.frozenTd -= td;
}

// Turns held long options into futures at the strike: a call gives a long position, a put a short
// one, lot for lot. Two calls with strike 3000 become 2 long lots opened today at 3000, so the
// gain then shows as their floating profit.
void Engine::Exercise(int account, const std::string& option, char hedge, int yd, int td)
{
    ReleaseHold(account, option, hedge, yd, td);
    const Instrument* opt = m_data.FindInstrument(option);
    Account& a = m_accounts[static_cast<size_t>(account)];
    auto it = a.positions.find(PositionKey(option, '2', hedge));
    if (!opt || it == a.positions.end())
        return;
    Position& pos = it->second;
    // Removes lots from the front of the details, of one age at a time, just as many as the hold
    // had counted.
    auto take = [&](bool today, int want) {
        for (auto d = pos.details.begin(); d != pos.details.end() && want > 0;) {
            if (d->today != today) {
                ++d;
                continue;
            }
            int n = std::min(want, d->volume);
            d->volume -= n;
            want -= n;
            d = d->volume == 0 ? pos.details.erase(d) : d + 1;
        }
    };
    take(false, yd);
    take(true, td);
    pos.closeVolume += yd + td;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12d", m_nextTradeId++);
    OpenDetail(a, opt->underlying, opt->optionsType == '1' ? '2' : '3', hedge, buf, yd + td, opt->strike, '1');
}

// The largest order that free lots or available funds allow, capped at the product's limit-order
// volume, or at 1000 when none is set. An unknown instrument or a missing position gives 0.
int Engine::MaxOrderVolume(int account, const std::string& instrument, char direction, char offset, char hedge) const
{
    const Instrument* ins = m_data.FindInstrument(instrument);
    if (!ins)
        return 0;
    const Product& p = ProductOf(*ins);
    const Account& a = m_accounts[static_cast<size_t>(account)];
    int cap = p.maxLimitVolume > 0 ? p.maxLimitVolume : 1000;
    if (offset != '0') {
        auto it = a.positions.find(PositionKey(instrument, direction == '0' ? '3' : '2', hedge));
        if (it == a.positions.end())
            return 0;
        const Position& pos = it->second;
        int yd = pos.Yd() - pos.frozenYd, td = pos.Td() - pos.frozenTd;
        // Close-today takes today's free lots and close-yesterday the older ones; a plain close
        // takes both, except where the exchange splits them and it reaches only yesterday's.
        int n = offset == '3' ? td : offset == '4' ? yd : (SplitsToday(ins->exchange) ? yd : yd + td);
        return std::max(0, std::min(n, cap));
    }
    double perLot = 0;
    char posiDir = direction == '0' ? '2' : '3';
    double price = direction == '0' ? ins->upper : ins->lower;
    if (IsOption(*ins))
        perLot = direction == '0' ? price * p.multiplier : OptionMarginPerLot(*ins);
    else
        perLot = std::fabs(price) * p.multiplier * MarginRate(p, posiDir);
    perLot += Commission(p, '0', false, std::fabs(price), 1);
    double free = FreeAvailable(account);
    if (perLot <= 0)
        return cap;
    // 10000 available at 3605 per lot gives 2. Negative funds give 0, and a lot that costs nothing
    // has been answered with the cap above.
    return std::max(0, std::min(cap, static_cast<int>(std::floor(free / perLot))));
}

// A negative amount is a withdrawal, and subtracting it makes the total grow: -500 raises withdraw
// by 500. The funds are not checked here.
void Engine::Transfer(int account, double amount)
{
    Account& a = m_accounts[static_cast<size_t>(account)];
    if (amount >= 0)
        a.deposit += amount;
    else
        a.withdraw -= amount;
}

// Returns whatever lots a close still holds; Fill has already taken off the filled part, so the
// order's own counts are the remainder. Opens hold only money, which AccountFunds works out from
// the orders. Clearing the counts makes a second call do nothing.
void Engine::ReleaseFrozen(Order& o, int lots)
{
    if (o.in.offset == '0' || lots <= 0)
        return;
    Account& a = m_accounts[static_cast<size_t>(o.account)];
    char posiDir = o.in.direction == '0' ? '3' : '2';
    auto it = a.positions.find(PositionKey(o.in.instrument, posiDir, o.in.hedge));
    if (it != a.positions.end()) {
        it->second.frozenYd -= o.frozenYd;
        it->second.frozenTd -= o.frozenTd;
    }
    o.frozenYd = o.frozenTd = 0;
}

// Withdraws a working or waiting order and gives two notices: first the old status with submit
// status '1', the cancel being on its way, then '5' with '3'. Another account's order is answered
// as not found.
int Engine::Cancel(int account, int orderIndex, std::vector<EngineEvent>& events)
{
    if (orderIndex < 0 || static_cast<size_t>(orderIndex) >= m_orders.size() ||
        m_orders[static_cast<size_t>(orderIndex)].account != account)
        return ERR_ORDER_NOT_FOUND;
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    if (!o.Active() && o.status != 'b')
        return ERR_UNSUITABLE_ORDER_STATUS;
    // Taken out of the waiting list so that a later quote does not look at it again.
    if (o.status == 'b') {
        auto& waiting = m_conditional[o.in.instrument];
        waiting.erase(std::remove(waiting.begin(), waiting.end(), orderIndex), waiting.end());
    }
    Emit(orderIndex, o.status, '1', o.shownMsg, o.traded, events);
    o.status = '5';
    o.submitStatus = '3';
    o.cancelTime = o.updateTime = NowTime();
    o.statusMsg = Gbk("已撤单");
    ReleaseFrozen(o, o.Remaining());
    // A conditional order is not in this list, and removing an absent index changes nothing.
    auto& list = m_activeByInstrument[o.in.instrument];
    list.erase(std::remove(list.begin(), list.end(), orderIndex), list.end());
    Emit(orderIndex, '5', '3', o.statusMsg, o.traded, events);
    return 0;
}

// Insert refuses the account's orders until this has been called.
void Engine::Confirm(int account, const std::string& date, const std::string& time)
{
    Account& a = m_accounts[static_cast<size_t>(account)];
    a.confirmed = true;
    a.confirmDate = date;
    a.confirmTime = time;
}

} // namespace qm::ctpfront
