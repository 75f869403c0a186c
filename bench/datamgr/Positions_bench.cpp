// One quote through CPlatformDataMgr::OnRtnDepthMarketData with the real stores (instruments,
// quotes, rates, orders, trades, details, positions, funds), as the data-center thread applies
// it. Shapes:
// - one instrument held in 200 accounts (multi-account mode: every account's lots in one set
//   of stores);
// - one account with 100 instruments x 2 sides, all futures, or half of them options;
// - anchor: a quote of an instrument nobody holds (the road without position work).
// "allocs/quote" counts the heap allocations made on the quote path once the instrument has
// been seen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/BusinessData.h"
#include "AccountDayRecords.h"

namespace {
std::atomic<long> g_Allocs{0};
}

// Counting replacements of the global allocation functions (malloc and free underneath).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_Allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using dayrecords::Put;

struct Instrument {
    std::string ID;
    bool Option;
    double PreSettlement;
};

class Account {
public:
    explicit Account(char royaltyPriceType = '1') {
        CThostFtdcRspUserLoginField login;
        std::memset(&login, 0, sizeof login);
        Put(login.TradingDay, "20250612");
        Put(login.BrokerID, "9999");
        Put(login.UserID, "880001");
        m.OnTradeLogin(login, 1000);
        PlatformStru_BrokerTradingParams params;
        Put(params.BrokerID, "9999");
        params.MarginPriceType = '1';
        params.Algorithm = '1';
        params.AvailIncludeCloseProfit = '0';
        params.OptionRoyaltyPriceType = royaltyPriceType;
        Put(params.CurrencyID, "CNY");
        m.SetBrokerTradingParams(params);
    }

    void AddInstrument(const Instrument& i, bool last) {
        PlatformStru_InstrumentInfo info;
        Put(info.InstrumentID, i.ID);
        Put(info.ExchangeID, "SHFE");
        Put(info.ProductID, i.Option ? "cu_o" : "rb");
        info.ProductClass = i.Option ? '2' : '1';
        info.VolumeMultiple = 10;
        info.PriceTick = 1;
        Put(info.UnderlyingInstrID, i.Option ? "cu2509" : "");
        info.OptionsType = i.Option ? '1' : 0;
        m.OnRspQryInstrument(info, false, last);
        m_Instruments.push_back(i);
    }

    void Rates() {
        for (const Instrument& i : m_Instruments) {
            Quote(i.ID, i.PreSettlement, 0);
            PlatformStru_InstrumentMarginRate r;
            Put(r.InstrumentID, i.ID);
            r.HedgeFlag = '1';
            if (i.Option) {
                r.FixedMargin = 3000;
                r.MiniMargin = 1500;
                r.ExchFixedMargin = 2800;
                r.ExchMiniMargin = 1400;
            } else {
                r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = 0.1;
                r.LongMarginRatioByVolume = r.ShortMarginRatioByVolume = 0;
            }
            bool changed = false;
            m.OnRspQryInstrumentMarginRate(r, 0, changed);
            PlatformStru_InstrumentCommissionRate c;
            Put(c.InstrumentID, i.ID);
            c.OpenRatioByMoney = c.CloseRatioByMoney = c.CloseTodayRatioByMoney = 0.0001;
            c.OpenRatioByVolume = c.CloseRatioByVolume = c.CloseTodayRatioByVolume = 0;
            m.OnRspQryInstrumentCommissionRate(c, 0);
        }
    }

    // One lot of yesterday per (account, instrument, side), as the queries answer it.
    struct Lot {
        std::string Account;
        Instrument Inst;
        char Side;
    };
    void Lots(const std::vector<Lot>& lots) {
        std::vector<dayrecords::YesterdayLot> answers;
        for (const Lot& l : lots) {
            dayrecords::YesterdayLot y;
            y.Account = l.Account;
            y.InstrumentID = l.Inst.ID;
            y.ExchangeID = "SHFE";
            y.Side = l.Side;
            y.Volume = 2;
            y.OpenPrice = l.Inst.PreSettlement - 10;
            y.PreSettlement = l.Inst.PreSettlement;
            y.VolumeMultiple = 10;
            y.Margin = l.Inst.Option && l.Side == '2' ? 0 : 6000;
            y.MarginRateByMoney = 0.1;
            answers.push_back(y);
        }
        dayrecords::AnswerLots(m, answers, 7000);
        dayrecords::EndInitialQueries(m, 1e8);
    }

    void Quote(const std::string& id, double price, int volume) {
        PlatformStru_DepthMarketData q;
        Put(q.TradingDay, "20250612");
        Put(q.InstrumentID, id);
        Put(q.ExchangeID, "SHFE");
        q.LastPrice = price;
        q.PreSettlementPrice = price;
        q.Volume = volume;
        q.SettlementPrice = q.ClosePrice = DBL_MAX;
        q.BidPrice1 = price - 1;
        q.AskPrice1 = price + 1;
        m.OnRtnDepthMarketData(q);
    }

    CPlatformDataMgr m{PlatformDataMgrParams()};
    std::vector<Instrument> m_Instruments;
};

// Quotes of the given instruments in turn, prices moving by a tick; every instrument has been
// quoted before timing.
void RunQuotes(benchmark::State& state, Account& account, const std::vector<Instrument>& quoted) {
    std::vector<PlatformStru_DepthMarketData> quotes(quoted.size());
    for (size_t k = 0; k < quoted.size(); ++k) {
        PlatformStru_DepthMarketData& q = quotes[k];
        Put(q.TradingDay, "20250612");
        Put(q.InstrumentID, quoted[k].ID);
        Put(q.ExchangeID, "SHFE");
        q.PreSettlementPrice = quoted[k].PreSettlement;
        q.LastPrice = quoted[k].PreSettlement;
        q.Volume = 100;
        q.SettlementPrice = q.ClosePrice = DBL_MAX;
        account.m.OnRtnDepthMarketData(q);
    }
    size_t n = 0;
    long tick = 0;
    const long before = g_Allocs.load();
    for (auto _ : state) {
        PlatformStru_DepthMarketData& q = quotes[n];
        q.LastPrice = q.PreSettlementPrice + (++tick % 20);
        q.BidPrice1 = q.LastPrice - 1;
        q.AskPrice1 = q.LastPrice + 1;
        ++q.Volume;
        account.m.OnRtnDepthMarketData(q);
        if (++n == quotes.size()) n = 0;
    }
    state.counters["allocs/quote"] =
        static_cast<double>(g_Allocs.load() - before) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_QuoteOn200Accounts(benchmark::State& state) {
    Account a;
    const Instrument rb{"rb2510", false, 3140};
    a.AddInstrument(rb, false);
    a.AddInstrument({"rb2601", false, 3200}, true);
    a.Rates();
    std::vector<Account::Lot> lots;
    for (int i = 0; i < 200; ++i) lots.push_back({"acc" + std::to_string(100000 + i), rb, i % 2 ? '3' : '2'});
    a.Lots(lots);
    RunQuotes(state, a, {rb});
}
BENCHMARK(BM_QuoteOn200Accounts)->Unit(benchmark::kMicrosecond);

// 100 instruments, both sides held; with options, every second instrument is a call. The
// second argument 1 values short options at the last price (royalty price type '5'), which
// recomputes the frozen and position margins on every quote.
void BM_QuoteOnAccount100x2(benchmark::State& state) {
    const bool options = state.range(0) != 0;
    const bool lastPrice = state.range(1) != 0;
    Account a(lastPrice ? '5' : '1');
    std::vector<Instrument> held;
    for (int i = 0; i < 100; ++i) {
        const bool option = options && i % 2 == 1;
        char id[32];
        std::snprintf(id, sizeof id, option ? "cu2509C%d" : "rb%04d", option ? 70000 + i * 100 : 2000 + i);
        held.push_back({id, option, option ? 1200.0 : 3000.0 + i});
    }
    for (size_t k = 0; k < held.size(); ++k) a.AddInstrument(held[k], false);
    a.AddInstrument({"cu2509", false, 78000}, true);
    a.Rates();
    std::vector<Account::Lot> lots;
    for (const Instrument& i : held)
        for (char side : {'2', '3'}) lots.push_back({"880001", i, side});
    a.Lots(lots);
    state.SetLabel(std::string(options ? "half options" : "no option") + (lastPrice ? ", last-price margin" : ""));
    RunQuotes(state, a, held);
}
BENCHMARK(BM_QuoteOnAccount100x2)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// Anchor: a listed instrument that no account holds, on the 100 x 2 account.
void BM_QuoteUnheldInstrument(benchmark::State& state) {
    Account a;
    std::vector<Instrument> held;
    for (int i = 0; i < 100; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "rb%04d", 2000 + i);
        held.push_back({id, false, 3000.0 + i});
    }
    for (const Instrument& i : held) a.AddInstrument(i, false);
    const Instrument free{"ag2512", false, 7000};
    a.AddInstrument(free, true);
    a.Rates();
    std::vector<Account::Lot> lots;
    for (const Instrument& i : held)
        for (char side : {'2', '3'}) lots.push_back({"880001", i, side});
    a.Lots(lots);
    RunQuotes(state, a, {free});
}
BENCHMARK(BM_QuoteUnheldInstrument)->Unit(benchmark::kMicrosecond);

// Finding each of 200 position keys of one instrument (200 accounts) in the positions' key
// order: operator< against the anchor comparing through CompareFixedString, as the keys did.
struct FixedStringLess {
    bool operator()(const PositionKey& a, const PositionKey& b) const {
        int c = CompareFixedString(a.Account, b.Account, 32);
        if (!c) c = CompareFixedString(a.InstrumentID, b.InstrumentID, 32);
        if (!c) c = (unsigned char)a.PosiDirection - (unsigned char)b.PosiDirection;
        if (!c) c = (unsigned char)a.HedgeFlag - (unsigned char)b.HedgeFlag;
        return c < 0;
    }
};

template <class Less>
void FindKeys(benchmark::State& state) {
    std::vector<PositionKey> keys;
    for (int i = 0; i < 200; ++i)
        keys.emplace_back(("acc" + std::to_string(100000 + i)).c_str(), "rb2510", i % 2 ? '3' : '2', '1');
    std::map<PositionKey, int, Less> map;
    for (size_t k = 0; k < keys.size(); ++k) map[keys[k]] = static_cast<int>(k);
    long found = 0;
    for (auto _ : state)
        for (const PositionKey& k : keys) found += map.find(k)->second;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
void BM_PositionKeyFind(benchmark::State& state) { FindKeys<std::less<PositionKey>>(state); }
void BM_PositionKeyFindAnchorFixedString(benchmark::State& state) { FindKeys<FixedStringLess>(state); }
BENCHMARK(BM_PositionKeyFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionKeyFindAnchorFixedString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
