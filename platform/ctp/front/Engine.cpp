#include "platform/ctp/front/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/ctp/front/Errors.h"
#include "platform/win/Clock.h"

namespace qm::ctpfront {

namespace {

bool SplitsToday(const std::string& exchange) { return exchange == "SHFE" || exchange == "INE"; }

std::string Fmt(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

} // namespace

std::string NowTime()
{
    time_t t = static_cast<time_t>(qm::Clock().WallMs() / 1000);
    tm lt{};
    localtime_r(&t, &lt);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
    return buf;
}

std::string NowDate()
{
    time_t t = static_cast<time_t>(qm::Clock().WallMs() / 1000);
    tm lt{};
    localtime_r(&t, &lt);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    return buf;
}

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

std::string Engine::PositionKey(const std::string& instrument, char posiDir, char hedge)
{
    return instrument + '|' + posiDir + hedge;
}

Engine::Engine(FrontData data) : m_data(std::move(data))
{
    for (auto& ins : m_data.instruments)
        InitQuote(ins);
    for (const auto& a : m_data.accounts) {
        Account acc;
        acc.data = a;
        for (const auto& y : a.ydDetails) {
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
    const Product& p = ProductOf(ins);
    Quote& q = ins.quote;
    std::uniform_int_distribution<int> move(-2, 2), vol(1, 60), traded(0, 20), oi(-5, 5), half(0, 1);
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
    double bid1 = half(m_rng) ? last : last - p.tick;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = RoundToTick(std::max(ins.lower, bid1 - k * p.tick), p.tick);
        q.ask[k] = RoundToTick(std::min(ins.upper, bid1 + (k + 1) * p.tick), p.tick);
        q.bidVol[k] = vol(m_rng);
        q.askVol[k] = vol(m_rng);
    }
    Stamp(ins);
    for (int idx : std::vector<int>(m_activeByInstrument[ins.id]))
        Match(idx, events, true);
}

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
        Match(idx, events, true);
}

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

double Engine::Commission(const Product& p, char offset, bool today, double price, int volume) const
{
    double money = price * p.multiplier * volume;
    if (offset == '0')
        return p.openByMoney * money + p.openByVolume * volume;
    if (today)
        return p.closeTodayByMoney * money + p.closeTodayByVolume * volume;
    return p.closeByMoney * money + p.closeByVolume * volume;
}

PositionFigures Engine::Figures(const Position& pos) const
{
    PositionFigures f;
    const Instrument* ins = m_data.FindInstrument(pos.instrument);
    if (!ins)
        return f;
    const Product& p = ProductOf(*ins);
    double rate = MarginRate(p, pos.posiDir);
    double sign = pos.posiDir == '2' ? 1 : -1;
    for (const auto& d : pos.details) {
        double basis = d.today ? d.openPrice : ins->preSettle;
        f.openCost += d.openPrice * d.volume * p.multiplier;
        f.positionCost += basis * d.volume * p.multiplier;
        f.margin += basis * d.volume * p.multiplier * rate;
        f.positionProfit += sign * (ins->quote.last - basis) * d.volume * p.multiplier;
    }
    return f;
}

Funds Engine::AccountFunds(int account) const
{
    const Account& a = m_accounts[static_cast<size_t>(account)];
    Funds f;
    f.preBalance = a.data.preBalance;
    f.deposit = a.deposit;
    f.withdraw = a.withdraw;
    f.closeProfit = a.closeProfit;
    f.commission = a.commission;
    for (const auto& kv : a.positions) {
        PositionFigures pf = Figures(kv.second);
        f.currMargin += pf.margin;
        f.positionProfit += pf.positionProfit;
    }
    for (const auto& y : a.data.ydDetails) {
        const Instrument* ins = m_data.FindInstrument(y.instrument);
        if (ins)
            f.preMargin += ins->preSettle * y.volume * ProductOf(*ins).multiplier * MarginRate(ProductOf(*ins), y.posiDir);
    }
    for (int idx : a.orders) {
        const Order& o = m_orders[static_cast<size_t>(idx)];
        if (o.Active() && o.in.offset == '0') {
            f.frozenMargin += o.Remaining() * o.frozenMarginPerLot;
            f.frozenCommission += o.Remaining() * o.frozenCommissionPerLot;
        }
    }
    f.balance = f.preBalance + f.deposit - f.withdraw + f.closeProfit + f.positionProfit - f.commission;
    f.available = f.balance - f.currMargin - f.frozenMargin - f.frozenCommission;
    f.withdrawQuota = std::max(0.0, f.available);
    return f;
}

double Engine::FreeAvailable(int account) const
{
    return AccountFunds(account).available;
}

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
    bool market = in.priceType == '1' || in.priceType == '3';
    if (in.volume <= 0 || (in.direction != '0' && in.direction != '1') ||
        (in.offset != '0' && in.offset != '1' && in.offset != '3' && in.offset != '4') ||
        (!market && in.priceType != '2') || (in.timeCondition != '1' && in.timeCondition != '3') ||
        (in.volumeCondition != '1' && in.volumeCondition != '2' && in.volumeCondition != '3') ||
        (in.volumeCondition == '2' && (in.minVolume <= 0 || in.minVolume > in.volume)))
        return ERR_BAD_FIELD;
    if (FindOrder(account, in.frontId, in.sessionId, in.orderRef) >= 0)
        return ERR_DUPLICATE_ORDER_REF;
    if (!market) {
        if (!std::isfinite(in.limitPrice) || std::fabs(RoundToTick(in.limitPrice, p.tick) - in.limitPrice) > p.tick * 1e-6)
            return ERR_BAD_FIELD;
        if (in.limitPrice > ins->upper + p.tick * 1e-6 || in.limitPrice < ins->lower - p.tick * 1e-6)
            return ERR_PRICE_OUT_OF_LIMIT;
    }

    Order o;
    o.account = account;
    o.in = in;
    o.exchange = ins->exchange;
    if (in.offset == '0') {
        double price = market ? (in.direction == '0' ? ins->upper : ins->lower) : in.limitPrice;
        char posiDir = in.direction == '0' ? '2' : '3';
        o.frozenMarginPerLot = price * p.multiplier * MarginRate(p, posiDir);
        o.frozenCommissionPerLot = Commission(p, '0', false, price, 1);
        if (FreeAvailable(account) < in.volume * (o.frozenMarginPerLot + o.frozenCommissionPerLot))
            return ERR_INSUFFICIENT_MONEY;
    } else {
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
            o.frozenYd = std::min(freeYd, in.volume);
            o.frozenTd = in.volume - o.frozenYd;
        }
        it->second.frozenYd += o.frozenYd;
        it->second.frozenTd += o.frozenTd;
    }

    char buf[32];
    std::snprintf(buf, sizeof buf, "%12d", m_nextSysId);
    o.localId = buf;
    o.insertDate = m_data.tradingDay;
    o.insertTime = o.updateTime = NowTime();
    o.brokerSeq = m_nextSysId;
    o.sequenceNo = m_nextSeq++;
    o.status = 'a';
    o.submitStatus = '0';
    o.statusMsg = Gbk("报单已提交");
    orderIndex = static_cast<int>(m_orders.size());
    m_orders.push_back(o);
    a.orders.push_back(orderIndex);
    int ref = std::atoi(in.orderRef.c_str());
    a.maxOrderRef = std::max(a.maxOrderRef, ref);
    events.push_back({EngineEvent::OrderChanged, orderIndex, m_orders.back(), {}});

    Order& acc = m_orders.back();
    std::snprintf(buf, sizeof buf, "%12d", m_nextSysId++);
    acc.orderSysId = buf;
    acc.status = '3';
    acc.submitStatus = '3';
    acc.statusMsg = Gbk("未成交");
    events.push_back({EngineEvent::OrderChanged, orderIndex, acc, {}});
    Match(orderIndex, events, false);

    Order& after = m_orders[static_cast<size_t>(orderIndex)];
    if (after.Active() && after.in.timeCondition == '1') {
        after.status = '5';
        after.cancelTime = after.updateTime = NowTime();
        after.statusMsg = Gbk("已撤单");
        ReleaseFrozen(after, after.Remaining());
        events.push_back({EngineEvent::OrderChanged, orderIndex, after, {}});
    } else if (after.Active()) {
        m_activeByInstrument[after.in.instrument].push_back(orderIndex);
    }
    return 0;
}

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
    bool market = o.in.priceType == '1' || o.in.priceType == '3';
    double* px = buy ? q.ask : q.bid;
    int* vol = buy ? q.askVol : q.bidVol;
    auto crosses = [&](double level) {
        if (level <= 0)
            return false;
        if (market)
            return true;
        double eps = 1e-9 * std::max(1.0, std::fabs(level));
        return buy ? level <= o.in.limitPrice + eps : level >= o.in.limitPrice - eps;
    };
    int avail = 0;
    for (int k = 0; k < 5; ++k)
        if (crosses(px[k]))
            avail += vol[k];
    if (!fromQuote) {
        if (o.in.volumeCondition == '3' && avail < o.Remaining())
            return;
        if (o.in.volumeCondition == '2' && avail < o.in.minVolume)
            return;
    }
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

void Engine::Fill(int orderIndex, double price, int volume, std::vector<EngineEvent>& events)
{
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    Account& a = m_accounts[static_cast<size_t>(o.account)];
    Instrument* ins = m_data.FindInstrument(o.in.instrument);
    const Product& p = ProductOf(*ins);
    bool buy = o.in.direction == '0';
    std::string now = NowTime();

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
        Position& pos = a.positions[PositionKey(o.in.instrument, posiDir, o.in.hedge)];
        pos.instrument = o.in.instrument;
        pos.posiDir = posiDir;
        pos.hedge = o.in.hedge;
        pos.details.push_back(Detail{m_data.tradingDay, t.tradeId, volume, price, true});
        pos.openVolume += volume;
        pos.openAmount += price * volume * p.multiplier;
        double comm = Commission(p, '0', true, price, volume);
        pos.commission += comm;
        a.commission += comm;
    } else {
        char posiDir = buy ? '3' : '2';
        Position& pos = a.positions[PositionKey(o.in.instrument, posiDir, o.in.hedge)];
        int useYd = std::min(volume, o.frozenYd);
        int useTd = volume - useYd;
        o.frozenYd -= useYd;
        o.frozenTd -= useTd;
        pos.frozenYd -= useYd;
        pos.frozenTd -= useTd;
        double sign = posiDir == '2' ? 1 : -1;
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
                pos.closeProfitByDate += byDate;
                pos.closeProfitByTrade += byTrade;
                a.closeProfit += byDate;
                double comm = Commission(p, o.in.offset, today && SplitsToday(ins->exchange), price, n);
                pos.commission += comm;
                a.commission += comm;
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
        pos.closeVolume += volume;
        pos.closeAmount += price * volume * p.multiplier;
    }

    o.traded += volume;
    o.updateTime = now;
    o.status = o.traded >= o.in.volume ? '0' : '1';
    o.statusMsg = Gbk(o.status == '0' ? "全部成交" : "部分成交");
    o.sequenceNo = m_nextSeq++;
    int tradeIndex = static_cast<int>(m_trades.size());
    m_trades.push_back(t);
    a.trades.push_back(tradeIndex);
    events.push_back({EngineEvent::OrderChanged, orderIndex, o, {}});
    events.push_back({EngineEvent::TradeAdded, tradeIndex, {}, t});
}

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

int Engine::Cancel(int account, int orderIndex, std::vector<EngineEvent>& events)
{
    if (orderIndex < 0 || static_cast<size_t>(orderIndex) >= m_orders.size() ||
        m_orders[static_cast<size_t>(orderIndex)].account != account)
        return ERR_ORDER_NOT_FOUND;
    Order& o = m_orders[static_cast<size_t>(orderIndex)];
    if (!o.Active())
        return ERR_UNSUITABLE_ORDER_STATUS;
    o.submitStatus = '1';
    o.sequenceNo = m_nextSeq++;
    events.push_back({EngineEvent::OrderChanged, orderIndex, o, {}});
    o.status = '5';
    o.submitStatus = '3';
    o.cancelTime = o.updateTime = NowTime();
    o.statusMsg = Gbk("已撤单");
    o.sequenceNo = m_nextSeq++;
    ReleaseFrozen(o, o.Remaining());
    auto& list = m_activeByInstrument[o.in.instrument];
    list.erase(std::remove(list.begin(), list.end(), orderIndex), list.end());
    events.push_back({EngineEvent::OrderChanged, orderIndex, o, {}});
    return 0;
}

void Engine::Confirm(int account, const std::string& date, const std::string& time)
{
    Account& a = m_accounts[static_cast<size_t>(account)];
    a.confirmed = true;
    a.confirmDate = date;
    a.confirmTime = time;
}

std::string Engine::SettlementText(int account) const
{
    const Account& a = m_accounts[static_cast<size_t>(account)];
    std::string positions;
    double preMargin = 0;
    for (const auto& y : a.data.ydDetails) {
        const Instrument* ins = m_data.FindInstrument(y.instrument);
        if (!ins)
            continue;
        const Product& p = ProductOf(*ins);
        double m = ins->preSettle * y.volume * p.multiplier * MarginRate(p, y.posiDir);
        preMargin += m;
        char line[160];
        std::snprintf(line, sizeof line, "%-10s %-4s %6d %12.3f %12.3f %14.2f\n", y.instrument.c_str(),
                      y.posiDir == '2' ? "Buy" : "Sell", y.volume, y.openPrice, ins->preSettle, m);
        positions += line;
    }
    std::string text = m_data.settlementTemplate;
    ReplaceAll(text, "{PreTradingDay}", m_data.preTradingDay);
    ReplaceAll(text, "{TradingDay}", m_data.tradingDay);
    ReplaceAll(text, "{BrokerID}", a.data.broker);
    ReplaceAll(text, "{InvestorID}", a.data.investor);
    ReplaceAll(text, "{InvestorName}", a.data.name);
    ReplaceAll(text, "{PreBalance}", Fmt("%.2f", a.data.preBalance));
    ReplaceAll(text, "{PreMargin}", Fmt("%.2f", preMargin));
    ReplaceAll(text, "{Available}", Fmt("%.2f", a.data.preBalance - preMargin));
    ReplaceAll(text, "{Positions}", positions);
    return text;
}

} // namespace qm::ctpfront
