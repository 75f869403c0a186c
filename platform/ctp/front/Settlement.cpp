/*
 * Ends an engine's trading day, starts the next one and writes the account statements. Settle
 * first fixes settlement prices from the day's trades, then works out each account against the old
 * pre-settlement prices, and only then has StartTradingDay replace the instruments. After that it
 * rolls the positions over and clears the day's orders and trades. That order is needed because
 * the replaced instruments no longer carry the old prices. The remaining functions cover refused
 * cancels, matching of collected orders and the statement at the opening.
 */
#include "platform/ctp/front/Settlement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/Products.h"

namespace qm::ctpfront {

namespace {

std::string Money(double v)
{
    char buf[64];
    // Amounts under half a cent are printed as zero, or a residue of -0.001 would show as "-0.00".
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return buf;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // cannot loop forever. The text searched for must not be empty.
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

} // namespace

bool TakesCancels(char state)
{
    // These are the states DaySchedule gives to continuous trading and to the auction while it
    // takes orders. The matching minute, breaks and the close refuse cancels.
    return state == '2' || state == '3';
}

std::string ForbiddenNowText(const std::string& exchange)
{
    return exchange + std::string(Gbk(":当前状态禁止此项操作"));
}

std::string StatementLine(const std::string& instrument, char posiDir, int volume, double openPrice, double settle,
                          double margin)
{
    char line[200];
    std::snprintf(line, sizeof line, "%-10s %-4s %6d %12.3f %12.3f %14.2f\n", instrument.c_str(),
                  posiDir == '2' ? "Buy" : "Sell", volume, openPrice, settle, margin);
    return line;
}

std::string RenderStatement(const std::string& tmpl, const StatementFigures& f)
{
    // Works on a copy, so the template keeps its placeholders for the next account. A placeholder
    // the template lacks is passed over.
    std::string text = tmpl;
    ReplaceAll(text, "{Day}", f.day);
    ReplaceAll(text, "{BrokerID}", f.broker);
    ReplaceAll(text, "{InvestorID}", f.investor);
    ReplaceAll(text, "{InvestorName}", f.name);
    ReplaceAll(text, "{BalanceBF}", Money(f.balanceBF));
    ReplaceAll(text, "{InOut}", Money(f.inOut));
    ReplaceAll(text, "{CloseProfit}", Money(f.closeProfit));
    ReplaceAll(text, "{PositionProfit}", Money(f.positionProfit));
    ReplaceAll(text, "{CashIn}", Money(f.cashIn));
    ReplaceAll(text, "{Commission}", Money(f.commission));
    ReplaceAll(text, "{BalanceCF}", Money(f.balanceCF));
    ReplaceAll(text, "{Margin}", Money(f.margin));
    ReplaceAll(text, "{Available}", Money(f.balanceCF - f.margin));
    ReplaceAll(text, "{Positions}", f.positions);
    return text;
}

void EngineDay::RefuseCancelByExchange(Engine& e, int orderIndex, const std::string& exchangeText,
                                       std::vector<EngineEvent>& events)
{
    Order& o = e.m_orders[static_cast<size_t>(orderIndex)];
    std::string msg = std::string(Gbk("撤单报单被拒绝")) + exchangeText;
    // Only the submit status records the refusal. The order's own status and traded volume go out
    // unchanged, because the order stays as it was.
    o.submitStatus = '5';
    o.statusMsg = msg;
    o.updateTime = NowTime();
    e.Emit(orderIndex, o.status, '5', msg, o.traded, events);
}

void EngineDay::MatchCollected(Engine& e, const std::string& product, std::vector<EngineEvent>& events)
{
    for (const auto& ins : e.m_data.instruments) {
        if (ins.productId != product)
            continue;
        auto it = e.m_activeByInstrument.find(ins.id);
        // Runs over a copy of the order indexes, so that changes to the active list during
        // matching cannot upset the loop.
        if (it != e.m_activeByInstrument.end())
            for (int idx : std::vector<int>(it->second))
                e.MatchResting(idx, events);
    }
}

namespace {

// Margin of position lots at the instrument's pre-settlement price.
double DetailMargin(const Engine& e, const Instrument& ins, char posiDir, int volume)
{
    const Product& p = e.ProductOf(ins);
    // Bought options carry no margin; sold ones, direction '3', are charged per lot.
    if (p.productClass == '2')
        return posiDir == '3' ? e.OptionMarginPerLot(ins) * volume : 0;
    double rate = posiDir == '2' ? p.longMarginByMoney : p.shortMarginByMoney;
    // Two lots at 5700 with a multiplier of 10 and a rate of 0.07 need 5700 * 2 * 10 * 0.07 =
    // 7980.
    return ins.preSettle * volume * p.multiplier * rate;
}

} // namespace

// Gives the statement for the day before the current one, built from the loaded balance and
// carried lots. Nothing has moved the balance yet, so the brought and carried figures are equal.
// Lots whose instrument is not listed are left out, as there is no price for them.
std::string EngineDay::OpeningStatement(const Engine& e, int account)
{
    const Account& a = e.m_accounts[static_cast<size_t>(account)];
    StatementFigures f;
    f.day = e.m_data.preTradingDay;
    f.broker = a.data.broker;
    f.investor = a.data.investor;
    f.name = a.data.name;
    f.balanceBF = f.balanceCF = a.data.preBalance;
    for (const auto& y : a.data.ydDetails) {
        const Instrument* ins = e.m_data.FindInstrument(y.instrument);
        if (!ins)
            continue;
        double m = DetailMargin(e, *ins, y.posiDir, y.volume);
        f.margin += m;
        f.positions += StatementLine(y.instrument, y.posiDir, y.volume, y.openPrice, ins->preSettle, m);
    }
    return RenderStatement(e.m_data.settlementTemplate, f);
}

void EngineDay::NewInstruments(Engine& e)
{
    // The map holds positions in the instrument vector, so it is stale as soon as the vector is
    // replaced.
    e.m_combosByLeg.clear();
    // Every quote is set up before the first combination is derived, so the legs are ready
    // wherever they stand in the list.
    for (auto& ins : e.m_data.instruments)
        e.InitQuote(ins);
    // Events raised while combinations are derived are collected here and dropped.
    std::vector<EngineEvent> none;
    for (size_t i = 0; i < e.m_data.instruments.size(); ++i) {
        Instrument& ins = e.m_data.instruments[i];
        if (ins.leg1.empty())
            continue;
        e.m_combosByLeg[ins.leg1].push_back(static_cast<int>(i));
        e.m_combosByLeg[ins.leg2].push_back(static_cast<int>(i));
        e.DeriveCombo(ins, none);
    }
}

// Returns false before an account, position or order has been touched: the figures are gathered in
// locals, and StartTradingDay leaves the data alone when it fails.
bool EngineDay::Settle(Engine& e, const std::string& nextDay, std::vector<std::string>& statements, std::string& err)
{
    FrontData& d = e.m_data;
    // Settlement price: the volume-weighted price of the day's trades, else the valuation price.
    std::map<std::string, std::pair<double, int>> fills;
    for (const Trade& t : e.m_trades) {
        // A trade without an instrument of its own takes its order's, so this has to run before
        // the orders are cleared.
        const std::string& id = t.instrument.empty() ? e.m_orders[static_cast<size_t>(t.order)].in.instrument : t.instrument;
        fills[id].first += t.price * t.volume;
        fills[id].second += t.volume;
    }
    PriorPrices prior;  // what the next day is made from
    for (const auto& ins : d.instruments) {
        // Combinations get no entry, since their next prices are computed from their legs. Options
        // do get one, which keeps their strikes listed the next day.
        if (!ins.leg1.empty())
            continue;
        auto it = fills.find(ins.id);
        double px = it != fills.end() && it->second.second > 0 ? it->second.first / it->second.second : Engine::RefPrice(ins);
        // Two lots at 5700 and one at 5703 average 17103 / 3 = 5701. An average between ticks must
        // be rounded, because AddFutures refuses a settlement price off the tick.
        prior[ins.id] = PriorPrice{RoundToTick(px, e.ProductOf(ins).tick), ins.quote.last, ins.quote.openInterest};
    }

    // The day's figures of every account against the old pre-settlement prices.
    std::vector<StatementFigures> figures(e.m_accounts.size());
    for (size_t i = 0; i < e.m_accounts.size(); ++i) {
        const Account& a = e.m_accounts[i];
        StatementFigures& f = figures[i];
        f.day = d.tradingDay;
        f.broker = a.data.broker;
        f.investor = a.data.investor;
        f.name = a.data.name;
        f.balanceBF = a.data.preBalance;
        f.inOut = a.deposit - a.withdraw;
        f.closeProfit = a.closeProfit;
        f.commission = a.commission;
        f.cashIn = a.cashIn;
        for (const auto& kv : a.positions) {
            const Position& pos = kv.second;
            const Instrument* ins = d.FindInstrument(pos.instrument);
            // Options are not marked to the settlement price, so they add nothing to the position
            // profit.
            if (!ins || e.IsOption(*ins))
                continue;
            double sign = pos.posiDir == '2' ? 1 : -1;
            double px = prior[pos.instrument].settle;
            // Lots opened today gain from their open price, older ones from the last
            // pre-settlement, as the profit up to there is already in the balance. Settling at
            // 5710 with a multiplier of 10, a long lot opened today at 5700 and one carried at
            // 5690 make (10 + 20) * 10 = 300.
            for (const auto& det : pos.details)
                f.positionProfit +=
                    sign * (px - (det.today ? det.openPrice : ins->preSettle)) * det.volume * e.ProductOf(*ins).multiplier;
        }
        f.balanceCF = f.balanceBF + f.inOut + f.closeProfit + f.positionProfit - f.commission + f.cashIn;
    }

    // The next day's instruments: prices and limits from the settlement, contracts the
    // exchanges list that day. Nothing changes when they cannot be made.
    if (!StartTradingDay(d, nextDay, prior, err))
        return false;
    // From here on FindInstrument answers from the new day's list, and instrument pointers taken
    // earlier are no longer valid.
    NewInstruments(e);

    // Positions become yesterday's at the settlement price; the statement lists them. Lots of
    // a contract no longer listed leave at its settlement price (delivered).
    statements.clear();
    for (size_t i = 0; i < e.m_accounts.size(); ++i) {
        Account& a = e.m_accounts[i];
        StatementFigures& f = figures[i];
        std::vector<YdDetail> yd;
        for (auto it = a.positions.begin(); it != a.positions.end();) {
            Position& pos = it->second;
            const Instrument* ins = d.FindInstrument(pos.instrument);
            // Emptying the lots also keeps the loop below from using the null instrument, and lets
            // the position be erased at the end. Its futures profit is already in the figures.
            if (!ins)
                pos.details.clear();
            for (auto& det : pos.details) {
                // Clearing the flag makes the next settlement count this lot from the
                // pre-settlement price instead of its open price.
                det.today = false;
                if (det.volume <= 0)
                    continue;
                // Margin is taken at the new pre-settlement price, while the statement and the
                // carried lot keep the original open price.
                double m = DetailMargin(e, *ins, pos.posiDir, det.volume);
                f.margin += m;
                f.positions += StatementLine(pos.instrument, pos.posiDir, det.volume, det.openPrice, ins->preSettle, m);
                yd.push_back(YdDetail{pos.instrument, pos.posiDir, pos.hedge, det.volume, det.openPrice, det.openDate,
                                      det.tradeId});
            }
            // Frozen volume belongs to orders that are dropped below, so nothing may stay frozen.
            pos.frozenYd = pos.frozenTd = 0;
            pos.openVolume = pos.closeVolume = 0;
            pos.openAmount = pos.closeAmount = 0;
            pos.closeProfitByDate = pos.closeProfitByTrade = 0;
            pos.commission = 0;
            pos.closeTodayQuota = 0;
            // erase returns the following element, so the loop moves on without touching the
            // removed one.
            it = pos.Total() == 0 ? a.positions.erase(it) : std::next(it);
        }
        // A combined position needs both legs, so it goes as soon as either contract is no longer
        // listed.
        a.combos.erase(std::remove_if(a.combos.begin(), a.combos.end(),
                                      [&](const ComboDetail& c) {
                                          return !d.FindInstrument(c.legInstrument[0]) ||
                                                 !d.FindInstrument(c.legInstrument[1]);
                                      }),
                       a.combos.end());
        statements.push_back(RenderStatement(d.settlementTemplate, f));
        a.data.preBalance = f.balanceCF;
        a.data.ydDetails = yd;
        // The loaded data keeps the same balance and lots as the engine's account of the same
        // index; accounts beyond that list have no counterpart.
        if (i < d.accounts.size()) {
            d.accounts[i].preBalance = f.balanceCF;
            d.accounts[i].ydDetails = yd;
        }
        // These amounts are now part of the carried balance and would be counted twice at the next
        // settlement if they stayed.
        a.deposit = a.withdraw = a.closeProfit = a.commission = a.cashIn = 0;
        a.confirmed = false;
        a.confirmDate.clear();
        a.confirmTime.clear();
        a.orders.clear();
        a.trades.clear();
        a.maxOrderRef = 0;
    }
    // Trades and the active lists refer to orders by position in m_orders, so they have to be
    // emptied together with it.
    e.m_orders.clear();
    e.m_trades.clear();
    e.m_newTrades.clear();
    e.m_activeByInstrument.clear();
    e.m_conditional.clear();
    e.m_status.clear();
    return true;
}

} // namespace qm::ctpfront
