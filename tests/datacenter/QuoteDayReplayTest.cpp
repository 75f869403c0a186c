// A recorded trading day replayed through the data manager: two accounts, futures of SHFE and
// DCE, calls and puts of SHFE, yesterday's lots from the queries, then quotes (no-value prices
// and an unknown instrument among them), orders, cancels, trades, and re-queries of one
// instrument's positions and details answered between bursts of its quotes. At checkpoints the
// positions, the open details and the funds are printed to the cent and compared with the
// figures recorded in QuoteDayReplay.golden.inc. QM_WRITE_QUOTE_DAY=<file> writes the figures
// of the current build instead of comparing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/LogSupport.h"
#include "AccountDayRecords.h"

namespace {

#include "QuoteDayReplay.golden.inc"

using dayrecords::Put;

// The no-value check comes first because DBL_MAX printed with %.2f runs to over 300 digits and
// would be cut off in buf; v != v is true only for NaN. A tiny negative such as -0.001 prints as
// "-0.00" and is turned into "0.00", so rounding noise around zero cannot make a line differ from
// the recorded one.
std::string Money(double v) {
    if (v == DBL_MAX || v == -DBL_MAX || v != v) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::strcmp(buf, "-0.00") == 0 ? "0.00" : buf;
}

// One row of the instrument table. Class '2' marks an option, and Start gives it fixed-amount
// margin and per-lot commission where a future gets ratios. PreSettlement also serves as the
// opening price of the replay.
struct Inst {
    const char* ID;
    const char* Exchange;
    const char* Product;
    char Class;
    int Multiple;
    double Tick;
    double PreSettlement;
    const char* Underlying;
    char OptionsType;
    double Strike;
};

// The order and the number of rows matter: the lots in Start, the random draw Below(5), the
// re-query choice in Run and the option value test all pick rows by index. Inserting or moving a
// row changes the whole replayed day and with it the recorded figures.
const Inst kInstruments[] = {
    {"rb2510", "SHFE", "rb", '1', 10, 1, 3140, "", 0, 0},
    {"m2509", "DCE", "m", '1', 10, 1, 2950, "", 0, 0},
    {"cu2509", "SHFE", "cu", '1', 5, 10, 78000, "", 0, 0},
    {"cu2509C80000", "SHFE", "cu_o", '2', 5, 2, 1200, "cu2509", '1', 80000},
    {"cu2509P76000", "SHFE", "cu_o", '2', 5, 2, 900, "cu2509", '2', 76000},
};
const char* kAccounts[] = {"880001", "880002"};

// A small deterministic generator, the same on every machine.
struct Lcg {
    // The multiplication wraps modulo 2^32, which is defined for unsigned arithmetic, so one seed
    // gives one sequence everywhere. Below drops the low eight bits, since in a generator of this
    // kind they repeat with short periods, and returns 0 to n - 1; n must be positive.
    uint32_t s;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    int Below(int n) { return static_cast<int>((Next() >> 8) % static_cast<uint32_t>(n)); }
};

// Drives one data manager with a scripted day and keeps its own count of the lots held. Start must
// run once before anything else; Run calls it itself, so a test uses either Run or Start followed
// by its own quotes and orders. A second Start would add yesterday's lots to the counts again.
class ReplayDay {
public:
    explicit ReplayDay(char royaltyPriceType) : m_Royalty(royaltyPriceType) {}

    // Each step draws four numbers for a quote or seven for an order. Adding, removing or
    // reordering a draw shifts all later steps, so the recorded figures would have to be written
    // anew. The result is the text of eight dumps, one after every 60 steps.
    std::string Run() {
        Start();
        Lcg rng{20250612u};
        std::map<std::string, double> last;
        for (const Inst& i : kInstruments) last[i.ID] = i.PreSettlement;
        std::string out;
        for (int step = 1; step <= 480; ++step) {
            const int what = rng.Below(100);
            const Inst& inst = kInstruments[rng.Below(5)];
            if (what < 62) {
                double& price = last[inst.ID];
                // Moves the price by -3 to +3 ticks: rb2510 at 3140 with a draw of 6 goes to 3143.
                // The walk moves on even when the quote sent below is the unknown instrument or
                // has no price, so a later order can carry a price the stores have not yet seen
                // for that instrument.
                price += (rng.Below(7) - 3) * inst.Tick;
                if (price < inst.Tick) price = inst.Tick;
                const int kind = rng.Below(40);
                // One quote in 40 on average names an unlisted instrument and one in 40 has no
                // price.
                if (kind == 0)
                    Quote("zz999", price, 10);
                else if (kind == 1)
                    Quote(inst.ID, DBL_MAX, 0);  // no trade yet: no last price
                else
                    Quote(inst.ID, price, 100 + step);
            } else {
                const std::string account = kAccounts[rng.Below(2)];
                const bool buy = rng.Below(2) == 0;
                const int volume = 1 + rng.Below(3);
                const double price = last[inst.ID];
                // Drawn before the choice between closing and opening, like the other order
                // values, so the random sequence does not depend on whether Close finds anything
                // to close.
                const int fate = rng.Below(4);  // 0 waits, 1 cancelled, else traded
                if (rng.Below(3) == 0)
                    Close(account, inst, buy, volume, price, fate);
                else
                    Order(account, inst, buy, '0', volume, price, fate);
            }
            // Steps 160, 320 and 480 re-query rows 1, 2 and 3: m2509, cu2509 and the call. At step
            // 480 the re-query comes before the dump, so the last figures include the merged
            // answers.
            if (step % 160 == 0) Requery(kInstruments[step / 160 % 5], last[kInstruments[step / 160 % 5].ID]);
            if (step % 60 == 0) out += Dump("step " + std::to_string(step));
        }
        return out;
    }

    // Brings the manager to the state after the morning's queries: login, instruments, trading
    // parameters, then a first quote and the rates of each instrument, and finally the lots. Each
    // instrument is quoted before the positions arrive, so a price is already there to value them
    // with.
    void Start() {
        CThostFtdcRspUserLoginField login;
        std::memset(&login, 0, sizeof login);
        Put(login.TradingDay, "20250612");
        Put(login.BrokerID, "9999");
        Put(login.UserID, "880001");
        Put(login.LoginTime, "08:50:00");
        m.OnTradeLogin(login, 1000);
        for (size_t k = 0; k < sizeof kInstruments / sizeof kInstruments[0]; ++k) {
            const Inst& i = kInstruments[k];
            PlatformStru_InstrumentInfo info;
            Put(info.InstrumentID, i.ID);
            Put(info.ExchangeID, i.Exchange);
            Put(info.ExchangeInstID, i.ID);
            Put(info.ProductID, i.Product);
            info.ProductClass = i.Class;
            info.VolumeMultiple = i.Multiple;
            info.PriceTick = i.Tick;
            info.IsTrading = 1;
            info.PositionType = '2';
            info.PositionDateType = '1';
            info.LongMarginRatio = info.ShortMarginRatio = 0.1;
            Put(info.UnderlyingInstrID, i.Underlying);
            info.OptionsType = i.OptionsType;
            info.StrikePrice = i.Strike;
            info.UnderlyingMultiple = 1;
            info.CloseTodayInstructionSupport = info.CloseInstructionSupport = 1;
            // The last argument is true for the final instrument only and marks the end of the
            // answer.
            m.OnRspQryInstrument(info, false, k + 1 == sizeof kInstruments / sizeof kInstruments[0]);
        }
        PlatformStru_BrokerTradingParams params;
        Put(params.BrokerID, "9999");
        Put(params.InvestorID, "880001");
        params.MarginPriceType = '1';
        params.Algorithm = '1';
        params.AvailIncludeCloseProfit = '0';
        params.OptionRoyaltyPriceType = m_Royalty;
        Put(params.CurrencyID, "CNY");
        m.SetBrokerTradingParams(params);
        for (const Inst& i : kInstruments) {
            Quote(i.ID, i.PreSettlement, 0);
            bool changed = false;
            PlatformStru_InstrumentMarginRate r;
            Put(r.InstrumentID, i.ID);
            Put(r.BrokerID, "9999");
            r.InvestorRange = '1';
            r.HedgeFlag = '1';
            // Options carry margin as amounts, futures as 10% of the contract value. The
            // commission below splits the same way: 5 a lot for options, a share of turnover for
            // futures, doubled when closing today's lots.
            if (i.Class == '2') {
                r.FixedMargin = 3000;
                r.MiniMargin = 1500;
                r.Royalty = 0;
                r.ExchFixedMargin = 2800;
                r.ExchMiniMargin = 1400;
            } else {
                r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = 0.1;
                r.LongMarginRatioByVolume = r.ShortMarginRatioByVolume = 0;
                r.IsRelative = 0;
            }
            m.OnRspQryInstrumentMarginRate(r, 0, changed);
            PlatformStru_InstrumentCommissionRate c;
            Put(c.InstrumentID, i.ID);
            Put(c.BrokerID, "9999");
            c.InvestorRange = '1';
            c.OpenRatioByMoney = c.CloseRatioByMoney = i.Class == '2' ? 0 : 0.0001;
            c.OpenRatioByVolume = c.CloseRatioByVolume = i.Class == '2' ? 5 : 0;
            c.CloseTodayRatioByMoney = i.Class == '2' ? 0 : 0.0002;
            c.CloseTodayRatioByVolume = i.Class == '2' ? 5 : 0;
            c.StrikeRatioByMoney = c.StrikeRatioByVolume = 0;
            m.OnRspQryInstrumentCommissionRate(c, 0);
        }
        // Yesterday's lots: (account, instrument, side, volume, open price).
        struct Lot {
            // Inst is an index into kInstruments. Side '2' is long and '3' is short, the same
            // codes Order uses when it books a trade.
            const char* Account;
            int Inst;
            char Side;
            int Volume;
            double OpenPrice;
        } lots[] = {
            {"880001", 0, '2', 5, 3098}, {"880001", 1, '3', 3, 2980}, {"880001", 2, '2', 1, 77500},
            {"880002", 3, '3', 2, 1300}, {"880002", 4, '2', 1, 850},  {"880002", 0, '3', 4, 3160},
            {"880002", 2, '3', 2, 78300},
        };
        std::vector<dayrecords::YesterdayLot> answers;
        for (const Lot& l : lots) {
            const Inst& i = kInstruments[l.Inst];
            dayrecords::YesterdayLot y;
            y.Account = l.Account;
            y.InstrumentID = i.ID;
            y.ExchangeID = i.Exchange;
            y.Side = l.Side;
            y.Volume = l.Volume;
            y.OpenPrice = l.OpenPrice;
            y.PreSettlement = i.PreSettlement;
            y.VolumeMultiple = i.Multiple;
            // A long option needs no margin and a short one 3000 a lot, so the two short calls
            // give 6000. Futures use yesterday's settlement: five lots of rb2510 give 3140 * 10 *
            // 5 * 0.1 = 15700.
            y.Margin = i.Class == '2' ? (l.Side == '3' ? 3000.0 * l.Volume : 0.0)
                                      : i.PreSettlement * i.Multiple * l.Volume * 0.1;
            y.MarginRateByMoney = i.Class == '2' ? 0 : 0.1;
            answers.push_back(y);
            // The replay's own count must start from the same lots the manager is told about, or
            // Close would order volumes that the stores do not hold.
            m_Yd[Side(l.Account, i.ID, l.Side)] += l.Volume;
        }
        dayrecords::AnswerLots(m, answers, 7000);
        dayrecords::EndInitialQueries(m, 2000000);
    }

    // A re-query of one instrument's positions and details whose answers (the stored records
    // as the front would send them again) arrive between quotes of that instrument.
    void Requery(const Inst& inst, double price) {
        std::vector<PlatformStru_Position> positions;
        long seq = 0;
        m.Positions().GetPositionsOfInstrument(inst.ID, positions, seq);
        std::vector<PlatformStru_PositionDetail> details;
        std::set<int> ids;
        int dseq = -1;
        m.PositionDetails().GetPositionDetailsOfInstrument(inst.ID, ids, details, dseq);
        m.PrepareQuery(QryStoreKind::Positions, inst.ID);
        m.PrepareQuery(QryStoreKind::PositionDetails, inst.ID);
        int tick = 0;
        // Sends one quote ahead of each record. tick is shared by both calls, so the price keeps
        // cycling through one, two and zero ticks above the given price: 3140 with a tick of 1
        // gives 3141, 3142, 3140. Each record is copied before sending because the handlers take
        // it by non-const reference.
        auto answer = [&](auto& records, auto send) {
            for (size_t k = 0; k < records.size(); ++k) {
                ++tick;
                Quote(inst.ID, price + (tick % 3) * inst.Tick, 1000 + tick);
                auto record = records[k];
                send(record, 0, k + 1 == records.size());
            }
            // With no records the loop never sends a last flag, so an empty record with the
            // no-record error closes the query instead. decay_t is needed because
            // decltype(records) is a reference, which has no value_type.
            if (records.empty()) {
                typename std::decay_t<decltype(records)>::value_type none;
                send(none, kNoRecordErrorID, true);
            }
        };
        answer(positions, [&](PlatformStru_Position& p, int error, bool last) {
            m.OnRspQryInvestorPosition(p, error, last);
        });
        answer(details, [&](PlatformStru_PositionDetail& d, int error, bool last) {
            m.OnRspQryInvestorPositionDetail(d, error, last);
        });
        // Returns the stored price to the one the walk holds, so the cycling above does not show
        // in the next dump.
        Quote(inst.ID, price, 2000);
    }

    // A quote query answer for the instrument.
    void QuoteAnswer(const std::string& id, double price, int volume) {
        PlatformStru_DepthMarketData q;
        Put(q.InstrumentID, id);
        Put(q.ExchangeID, "SHFE");
        q.LastPrice = price;
        q.PreSettlementPrice = price;
        q.Volume = volume;
        m.OnRspQryDepthMarketData(q);
    }

    // There is one funds record for both accounts, so the value covers the options of 880001 and
    // 880002 together.
    double OptionMarketValue() {
        PlatformStru_TradingAccountInfo a;
        m.TradingAccount().GetTradingAccount(a);
        return a.OptionMarketValue;
    }

    // Builds the key of m_Td and m_Yd, for example "880001/rb2510/2". Start, Close and Order must
    // all build it here so that they reach the same count.
    static std::string Side(const std::string& account, const std::string& id, char side) {
        return account + "/" + id + "/" + side;
    }

    // An id that is not in the table leaves inst null and falls back to SHFE, a previous
    // settlement of 100 and a tick of 1; that is how the unknown instrument gets a complete quote.
    void Quote(const std::string& id, double price, int volume) {
        PlatformStru_DepthMarketData q;
        const Inst* inst = nullptr;
        for (const Inst& i : kInstruments)
            if (id == i.ID) inst = &i;
        Put(q.TradingDay, "20250612");
        Put(q.InstrumentID, id);
        Put(q.ExchangeID, inst ? inst->Exchange : "SHFE");
        q.LastPrice = price;
        q.PreSettlementPrice = inst ? inst->PreSettlement : 100;
        q.PreClosePrice = q.PreSettlementPrice;
        q.OpenPrice = q.HighestPrice = q.LowestPrice = price;
        q.Volume = volume;
        q.SettlementPrice = DBL_MAX;
        q.ClosePrice = DBL_MAX;
        q.UpperLimitPrice = q.PreSettlementPrice * 1.1;
        q.LowerLimitPrice = q.PreSettlementPrice * 0.9;
        // Bid and ask lie one tick either side of the last price. A quote without a last price has
        // neither, so the no-value marker is passed on rather than used in arithmetic.
        q.BidPrice1 = price == DBL_MAX ? DBL_MAX : price - (inst ? inst->Tick : 1);
        q.AskPrice1 = price == DBL_MAX ? DBL_MAX : price + (inst ? inst->Tick : 1);
        q.BidVolume1 = q.AskVolume1 = 5;
        Put(q.UpdateTime, "10:00:00");
        m.OnRtnDepthMarketData(q);
    }

    // A closing order for what the side holds (today's lots first on SHFE).
    void Close(const std::string& account, const Inst& inst, bool buy, int volume, double price, int fate) {
        const char side = buy ? '3' : '2';
        const std::string key = Side(account, inst.ID, side);
        const int td = m_Td[key], yd = m_Yd[key];
        char offset = '1';
        int can = td + yd;
        // A SHFE order names either today's lots ('3') or yesterday's ('4') and never spans both.
        // With 2 of today, 5 of yesterday and a volume of 3, it closes today's 2. On DCE the plain
        // close '1' may draw on the sum.
        if (std::strcmp(inst.Exchange, "SHFE") == 0) {
            offset = td > 0 ? '3' : '4';
            can = td > 0 ? td : yd;
        }
        if (can <= 0) return;
        Order(account, inst, buy, offset, std::min(volume, can), price, fate);
    }

    // Plays one order through its returns: accepted first, then by fate left waiting (0),
    // cancelled (1), or filled in full and followed by its trade. A caller passing a closing
    // offset must keep the volume within what is held, as Close does, or the counts go negative.
    void Order(const std::string& account, const Inst& inst, bool buy, char offset, int volume, double price,
               int fate) {
        // Makes the order reference and the system number unique across both accounts: the first
        // order is "1" and "500001". The trade below repeats both, which ties it to its order.
        ++m_Ref;
        PlatformStru_OrderInfo o;
        Put(o.BrokerID, "9999");
        Put(o.InvestorID, account);
        Put(o.Account, account);
        Put(o.InstrumentID, inst.ID);
        Put(o.OrderRef, std::to_string(m_Ref));
        Put(o.UserID, account);
        o.OrderPriceType = '2';
        o.Direction = buy ? '0' : '1';
        o.CombOffsetFlag[0] = offset;
        o.CombHedgeFlag[0] = '1';
        o.LimitPrice = price;
        o.VolumeTotalOriginal = volume;
        o.TimeCondition = '3';
        o.VolumeCondition = '1';
        o.MinVolume = 1;
        o.ContingentCondition = '1';
        o.ForceCloseReason = '0';
        Put(o.ExchangeID, inst.Exchange);
        Put(o.ExchangeInstID, inst.ID);
        o.OrderSubmitStatus = '3';
        Put(o.TradingDay, "20250612");
        Put(o.OrderSysID, std::to_string(500000 + m_Ref));
        o.OrderStatus = '3';
        o.VolumeTraded = 0;
        o.VolumeTotal = volume;
        Put(o.InsertDate, "20250612");
        Put(o.InsertTime, "10:00:00");
        o.FrontID = 1;
        o.SessionID = 77;
        o.bInvalid = 0;
        // o is reused for the later states, so the handler gets a copy and nothing it does to its
        // argument can reach the next return.
        PlatformStru_OrderInfo copy = o;
        m.OnRtnOrder(copy);
        if (fate == 0) return;
        if (fate == 1) {
            o.OrderStatus = '5';
            copy = o;
            m.OnRtnOrder(copy);
            return;
        }
        o.OrderStatus = '0';
        o.VolumeTraded = volume;
        o.VolumeTotal = 0;
        copy = o;
        m.OnRtnOrder(copy);
        ++m_TradeSeq;
        PlatformStru_TradeInfo t;
        Put(t.BrokerID, "9999");
        Put(t.InvestorID, account);
        Put(t.Account, account);
        Put(t.InstrumentID, inst.ID);
        Put(t.OrderRef, std::to_string(m_Ref));
        Put(t.UserID, account);
        Put(t.ExchangeID, inst.Exchange);
        Put(t.TradeID, std::to_string(900000 + m_TradeSeq));
        t.Direction = o.Direction;
        Put(t.OrderSysID, std::to_string(500000 + m_Ref));
        t.TradingRole = '1';
        Put(t.ExchangeInstID, inst.ID);
        t.OffsetFlag = offset;
        t.HedgeFlag = '1';
        t.Price = price;
        t.Volume = volume;
        Put(t.TradeDate, "20250612");
        char time[16];
        // Gives each trade its own second after 09:00:00, so times rise with the trade number:
        // trade 1 is at 09:00:01 and trade 61 at 09:01:01.
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", 9 + m_TradeSeq / 3600, (m_TradeSeq / 60) % 60,
                      m_TradeSeq % 60);
        Put(t.TradeTime, time);
        t.TradeType = '0';
        t.PriceSource = '0';
        Put(t.TradingDay, "20250612");
        t.SettlementID = 1;
        // Only an opening trade and a close of today's lots state how many of today's lots they
        // close. The plain close and the close of yesterday's lots leave it unset.
        t.CloseTdVolume = offset == '0' ? 0 : (offset == '3' ? volume : UNSET_INT);
        m.OnRtnTrade(t);
        // An opening buy adds to the long side, while a closing buy takes from the short side,
        // hence the swapped codes.
        const std::string key = Side(account, inst.ID, offset == '0' ? (buy ? '2' : '3') : (buy ? '3' : '2'));
        if (offset == '0') {
            m_Td[key] += volume;
        } else if (offset == '3') {
            m_Td[key] -= volume;
        } else if (offset == '4') {
            m_Yd[key] -= volume;
        } else {  // DCE closes yesterday's lots first
            // With 3 lots of yesterday, 2 of today and a volume of 4, this takes 3 from yesterday
            // and 1 from today.
            const int fromYd = std::min(volume, m_Yd[key]);
            m_Yd[key] -= fromYd;
            m_Td[key] -= volume - fromYd;
        }
    }

private:
    // Prints a "P" line per position, a "D" line per detail and one "F" line for the funds.
    // Labels, field order and line order are all part of the comparison, so any change here needs
    // newly written figures. Positions follow the order of the key set; details come in the order
    // the store returns them.
    std::string Dump(const std::string& title) {
        std::ostringstream s;
        s << "== " << title << "\n";
        std::set<PositionKey> keys;
        m.Positions().GetPositionKeys(keys);
        for (const PositionKey& k : keys) {
            PlatformStru_Position p;
            if (m.Positions().GetPositionByKey(k, p) != 0) continue;
            s << "P " << k.Account << " " << k.InstrumentID << " " << k.PosiDirection << " pos " << p.Position << " td "
              << p.TodayPosition << " ydr " << p.YdPositionRemain << " can " << p.CanCloseVolume << " cf "
              << p.CloseFrozenVolume << " profit " << Money(p.PositionProfit) << " bytrade "
              << Money(p.PositionProfitByTrade) << " close " << Money(p.CloseProfit) << " margin "
              << Money(p.UseMargin) << " exch " << Money(p.ExchangeMargin) << " marginex " << Money(p.UseMarginEx)
              << " cost " << Money(p.PositionCost) << " opencost " << Money(p.OpenCost) << " frozen "
              << Money(p.FrozenMargin) << " frozencomm " << Money(p.FrozenCommission) << " comm "
              << Money(p.Commission) << " avg " << Money(p.AvgPositionPrice) << " price " << Money(p.ValuationPrice)
              << "\n";
        }
        std::vector<PlatformStru_PositionDetail> details;
        int seq = -1;
        m.PositionDetails().GetPositionDetails(details, seq);
        for (const PlatformStru_PositionDetail& d : details)
            s << "D " << d.Account << " " << d.InstrumentID << " " << d.TradeID << " " << d.Direction << " vol "
              << d.Volume << " bydate " << Money(d.PositionProfitByDate) << " bytrade "
              << Money(d.PositionProfitByTrade) << " closebydate " << Money(d.CloseProfitByDate) << " margin "
              << Money(d.Margin) << " exch " << Money(d.ExchMargin) << " marginex " << Money(d.MarginEx)
              << " closevol " << d.CloseVolume << "\n";
        PlatformStru_TradingAccountInfo a;
        m.TradingAccount().GetTradingAccount(a);
        s << "F profit " << Money(a.PositionProfit) << " close " << Money(a.CloseProfit) << " comm "
          << Money(a.Commission) << " margin " << Money(a.CurrMargin) << " marginex " << Money(a.CurrMarginEx)
          << " frozen " << Money(a.FrozenMargin) << " frozencomm " << Money(a.FrozenCommission) << " frozencash "
          << Money(a.FrozenCash) << " dynamic " << Money(a.DynamicProfit) << " available " << Money(a.Available)
          << " withdraw " << Money(a.WithdrawQuota) << " factorwithdraw " << Money(a.FactorWithdrawQuota)
          << " risk " << Money(a.RiskDegree) << " premium " << Money(a.OptionPremium) << " optionvalue "
          << Money(a.OptionMarketValue) << " mvequity " << Money(a.MarketValueEquity) << " mvavailable "
          << Money(a.MarketValueAvailable) << " mvrisk " << Money(a.MarketValueRiskDegree) << "\n";
        return s.str();
    }

    char m_Royalty;
    CPlatformDataMgr m{PlatformDataMgrParams()};
    // Today's and yesterday's lots by account, instrument and side. They are never read back from
    // the manager, so a wrong figure in the stores shows up in the dump without changing which
    // orders are sent.
    std::map<std::string, int> m_Td, m_Yd;
    int m_Ref = 0;
    int m_TradeSeq = 0;
};

// Dropping empty lines keeps a line break at the start or end of the recorded text from shifting
// the comparison.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

// The same day under both option royalty price types (settlement price and last price): every
// position, open detail and funds figure equals the recorded one to the cent.
TEST(QuoteDayReplay, PositionsDetailsAndFundsMatchTheRecordedDay) {
    struct Case {
        char Royalty;
        const char* Golden;
    } cases[] = {{'1', kQuoteDayGoldenSettlement}, {'5', kQuoteDayGoldenLastPrice}};
    const char* write = std::getenv("QM_WRITE_QUOTE_DAY");
    std::string written;
    for (const Case& c : cases) {
        // A fresh replay for each case, so nothing stored under one price type carries over to the
        // other.
        ReplayDay day(c.Royalty);
        const std::string got = day.Run();
        if (write) {
            // The "// royalty" line only separates the two cases in the written file. Dump does
            // not print it, so inside a golden constant it would count as a difference.
            written += std::string("// royalty ") + c.Royalty + "\n" + got;
            continue;
        }
        const std::vector<std::string> want = Lines(c.Golden), have = Lines(got);
        ASSERT_GT(want.size(), 100u);
        for (size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
            const std::string w = i < want.size() ? want[i] : "<none>";
            const std::string h = i < have.size() ? have[i] : "<none>";
            ASSERT_EQ(h, w) << "royalty type " << c.Royalty << ", line " << i + 1;
        }
    }
    if (write) std::ofstream(write) << written;
}

// The stores' calculation logs of a day are named in the file system's own (UTF-8) text.
TEST(QuoteDayReplay, CalculationLogsCarryReadableNames) {
    char folder[4096];
    ASSERT_TRUE(qm_log::LogFolder(folder, sizeof folder));
    ReplayDay day('1');
    // Run only to make the stores calculate; its text is not needed. The folder is joined directly
    // with "log/", so it has to end in a separator, and u8path reads the names as UTF-8 whatever
    // the locale.
    day.Run();
    for (const char* name : {"报单冻结计算.log", "计算期权保证金.log"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(std::string(folder) + "log/" + name))) << name << " in " << folder;
}

// The funds value the options at the latest stored price, whichever way it was stored: a quote,
// a quote query answer, or the price known when a trade opened a new option position.
TEST(QuoteDayReplay, OptionMarketValueFollowsEveryStoredPrice) {
    ReplayDay day('1');
    day.Start();  // 880002: one long put, two short calls; every option quoted at 1200 / 900 untraded
    const Inst& call = kInstruments[3];
    day.Quote("cu2509P76000", 950, 10);
    // The multiple is 5, long options count as positive and short ones as negative: 4750 - 12000 =
    // -7250.
    EXPECT_DOUBLE_EQ(950.0 * 5 - 1200.0 * 5 * 2, day.OptionMarketValue());

    day.QuoteAnswer("cu2509P76000", 1000, 20);
    day.Quote("rb2510", 3150, 10);  // the funds are recomputed on a held instrument's quote
    EXPECT_DOUBLE_EQ(1000.0 * 5 - 1200.0 * 5 * 2, day.OptionMarketValue());

    day.Order("880001", call, true, '0', 1, 1250, 2);  // a new long call position, traded
    // The new call counts at the stored price of 1200, not at its trade price of 1250: 5000 + 6000
    // - 12000 = -1000. The quote at 1300 then revalues the long and the short calls together,
    // giving -1500.
    EXPECT_DOUBLE_EQ(1000.0 * 5 + 1200.0 * 5 - 1200.0 * 5 * 2, day.OptionMarketValue());
    day.Quote("cu2509C80000", 1300, 30);
    EXPECT_DOUBLE_EQ(1000.0 * 5 + 1300.0 * 5 - 1300.0 * 5 * 2, day.OptionMarketValue());
}
