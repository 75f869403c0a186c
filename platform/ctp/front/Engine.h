// The front's trading engine: orders matched against the current quote,
// trades, positions with today and yesterday parts, margin, commission and funds.
// Not thread-safe: the front's server thread owns it.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/ctp/front/Data.h"

namespace qm::ctpfront {

struct OrderInput {
    std::string instrument;
    std::string orderRef;
    std::string userId;
    char direction = '0';   // '0' buy, '1' sell
    char offset = '0';      // '0' open, '1' close, '3' close today, '4' close yesterday
    char hedge = '1';
    char priceType = '2';   // '1' any price, '2' limit, '3' best price, 'G' five levels
    char timeCondition = '3';    // '1' immediate or cancel, '2' good for the section, '3' good for the day
    char volumeCondition = '1';  // '1' any volume, '2' minimum volume, '3' all
    double limitPrice = 0;
    int volume = 0;
    int minVolume = 0;
    // '1' at once; '2' stop-loss, '3' take-profit (held by the exchange); '5'..'H' held by the
    // front until the price condition holds.
    char contingent = '1';
    double stopPrice = 0;
    int requestId = 0;
    int frontId = 0;
    int sessionId = 0;
};

struct Order {
    int account = -1;
    OrderInput in;
    std::string exchange;
    std::string orderSysId;
    std::string localId;
    int traded = 0;
    char status = 'a';        // CTP order status
    char submitStatus = '0';  // CTP submit status
    std::string insertDate, insertTime, updateTime, cancelTime;
    std::string statusMsg;    // GBK
    // The last order notice sent (CTP sends it again before some of the exchange's).
    char shownStatus = 0, shownSubmit = 0;
    std::string shownMsg, shownSysId;
    int shownTraded = 0;
    int sequenceNo = 0;
    int brokerSeq = 0;
    // Frozen funds per untraded lot (open orders) and closing volume held (close orders).
    double frozenMarginPerLot = 0;
    double frozenCommissionPerLot = 0;
    double frozenCashPerLot = 0;  // option premium of a buy
    int frozenYd = 0;
    int frozenTd = 0;

    int Remaining() const { return in.volume - traded; }
    bool Active() const { return status == '1' || status == '3'; }
    // Working orders and stop orders waiting at the exchange hold funds and positions.
    bool Holds() const { return Active() || (status == 'b' && (in.contingent == '2' || in.contingent == '3')); }
};

struct Trade {
    int account = -1;
    int order = -1;
    std::string tradeId;
    double price = 0;
    int volume = 0;
    char offset = '0';
    std::string instrument;  // a combination's leg; empty: the order's instrument
    char direction = 0;      // a leg's direction; 0: the order's
    std::string tradeDate, tradeTime;
    int sequenceNo = 0;
    char tradeType = '0';  // '4': a leg of a combination trade
};

struct Detail {
    std::string openDate;
    std::string tradeId;
    int volume = 0;
    double openPrice = 0;
    bool today = false;
    char tradeType = '0';  // '4': a leg of a combination trade
};

struct Position {
    std::string instrument;
    char posiDir = '2';  // '2' long, '3' short
    char hedge = '1';
    std::deque<Detail> details;  // oldest first
    int frozenYd = 0;            // held by pending close orders
    int frozenTd = 0;
    int openVolume = 0, closeVolume = 0;
    double openAmount = 0, closeAmount = 0;
    double closeProfitByDate = 0, closeProfitByTrade = 0;
    double commission = 0;
    // DCE, CZCE, CFFEX: lots opened today not yet charged as closed today.
    int closeTodayQuota = 0;

    int Yd() const;
    int Td() const;
    int Total() const { return Yd() + Td(); }
};

struct PositionFigures {
    double openCost = 0;      // open price basis
    double positionCost = 0;  // yesterday at pre-settlement, today at open price
    double margin = 0;
    double positionProfit = 0;  // against the last price
    double preMargin = 0;       // yesterday part at pre-settlement
};

struct Funds {
    double preBalance = 0, deposit = 0, withdraw = 0, cashIn = 0, frozenCash = 0;
    double closeProfit = 0, positionProfit = 0, commission = 0;
    double currMargin = 0, frozenMargin = 0, frozenCommission = 0, preMargin = 0;
    double balance = 0, available = 0, withdrawQuota = 0;
};

// One combination trade: its two legs as position details.
struct ComboDetail {
    std::string comTradeId;
    std::string combo;
    std::string legTradeId[2];
    std::string legInstrument[2];
    char legDirection[2] = {'0', '1'};
    int volume = 0;
    char hedge = '1';
    std::string openDate;
};

// SHFE and INE keep today's and yesterday's lots apart.
bool SplitsToday(const std::string& exchange);

struct Account {
    AccountData data;
    bool confirmed = false;
    std::string confirmDate, confirmTime;
    double deposit = 0, withdraw = 0, closeProfit = 0, commission = 0;
    double cashIn = 0;  // option premiums received less paid
    std::vector<ComboDetail> combos;
    std::map<std::string, Position> positions;  // key: instrument + posiDir + hedge
    std::vector<int> orders;
    std::vector<int> trades;
    int maxOrderRef = 0;
};

// What changed in one engine call, in order; the front turns it into notices.
// Each event carries the record as it was at that moment.
struct EngineEvent {
    // ConditionalRefused: a condition order held by the front fired and CTP refused the
    // order it makes (errorId).
    enum Type { OrderChanged, TradeAdded, ConditionalRefused } type;
    int index;  // into Engine::Orders() or Engine::Trades()
    Order order;
    Trade trade;
    int errorId = 0;
};

class Engine {
public:
    explicit Engine(FrontData data);

    FrontData& Data() { return m_data; }
    const FrontData& Data() const { return m_data; }
    std::vector<Account>& Accounts() { return m_accounts; }
    const std::vector<Order>& Orders() const { return m_orders; }
    const std::vector<Trade>& Trades() const { return m_trades; }

    // Enters an order. Returns 0 and the order's index, or a refusal error id.
    int Insert(int account, const OrderInput& in, int& orderIndex, std::vector<EngineEvent>& events);
    // Cancels an active order. Returns 0 or an error id.
    int Cancel(int account, int orderIndex, std::vector<EngineEvent>& events);
    // Finds an order by (front, session, order ref) or by (exchange, order system id).
    int FindOrder(int account, int frontId, int sessionId, const std::string& orderRef) const;
    int FindOrderBySysId(int account, const std::string& exchange, const std::string& sysId) const;

    // Moves the quote one random step inside the limits and fills resting orders it crosses.
    void Step(Instrument& ins, std::vector<EngineEvent>& events);
    // Sets the best prices of an instrument (tests) and fills resting orders it crosses.
    void SetQuote(Instrument& ins, double bid, int bidVol, double ask, int askVol, std::vector<EngineEvent>& events);

    // Instruments with resting orders (their quotes keep moving even without subscribers).
    std::vector<std::string> RestingInstruments() const;
    // Combinations that have this instrument as a leg.
    const std::vector<int>& CombosOf(const std::string& leg) const;
    // Recomputes a combination's quote from its legs and fills resting orders it crosses.
    void DeriveCombo(Instrument& combo, std::vector<EngineEvent>& events);

    // Trading state of an instrument ('2' continuous unless set).
    char Status(const std::string& instrument) const;
    void SetStatus(const std::string& instrument, char status) { m_status[instrument] = status; }

    // Holds long option lots for an exercise; 0 or an error id.
    int HoldForExercise(int account, const std::string& option, char hedge, int volume, int& yd, int& td);
    void ReleaseHold(int account, const std::string& option, char hedge, int yd, int td);
    // Exercises held lots: they leave the option position and open the underlying at the strike.
    void Exercise(int account, const std::string& option, char hedge, int yd, int td);
    // Margin of one short option lot.
    double OptionMarginPerLot(const Instrument& option) const;
    // The most lots an order could have now.
    int MaxOrderVolume(int account, const std::string& instrument, char direction, char offset, char hedge) const;
    // Money in (positive) or out (negative) of the account.
    void Transfer(int account, double amount);

    // The price positions are valued at: the last price once the day has traded, else the pre-settlement price.
    static double RefPrice(const Instrument& ins) { return ins.quote.volume > 0 ? ins.quote.last : ins.preSettle; }
    PositionFigures Figures(const Position& p) const;
    Funds AccountFunds(int account) const;
    // Margin and commission rates of an instrument for the account.
    const Product& ProductOf(const Instrument& ins) const { return m_data.products[static_cast<size_t>(ins.product)]; }
    void Confirm(int account, const std::string& date, const std::string& time);

    static std::string PositionKey(const std::string& instrument, char posiDir, char hedge);

    // Condition orders the investor may have waiting on the front; below 0 no limit.
    void SetConditionQuota(int account, int quota) { m_accounts[static_cast<size_t>(account)].data.conditionQuota = quota; }

private:
    friend struct EngineDay;  // settlement, the next day and the saved state (Settlement.cpp, State.cpp)
    void InitQuote(Instrument& ins);
    int Freeze(Order& o);
    // Sends an order CTP took to its exchange: refused there, or held, or matched.
    void ToExchange(int orderIndex, std::vector<EngineEvent>& events);
    // Matches an order the exchange took and sends the exchange's notices.
    void Work(int orderIndex, std::vector<EngineEvent>& events);
    // Matches a queueing order against a new quote.
    void MatchResting(int orderIndex, std::vector<EngineEvent>& events);
    // Sends the notices of the exchange's sequence for what happened to the order.
    void Play(int orderIndex, int tradedBefore, int scenario, std::vector<EngineEvent>& events);
    void Emit(int orderIndex, char status, char submit, const std::string& msg, int traded,
              std::vector<EngineEvent>& events);
    void FlushTrades(std::vector<EngineEvent>& events);
    int WaitingConditions(int account) const;
    void CheckConditions(Instrument& ins, std::vector<EngineEvent>& events);
    void AfterQuote(Instrument& ins, std::vector<EngineEvent>& events);
    void FillCombo(int orderIndex, double price, int volume, std::vector<EngineEvent>& events);
    void OpenDetail(Account& a, const std::string& instrument, char posiDir, char hedge, const std::string& tradeId,
                    int volume, double price, char tradeType);
    bool IsOption(const Instrument& ins) const { return ProductOf(ins).productClass == '2'; }
    void Match(int orderIndex, std::vector<EngineEvent>& events, bool fromQuote);
    void Fill(int orderIndex, double price, int volume, std::vector<EngineEvent>& events);
    void ReleaseFrozen(Order& o, int lots);
    // Calls f with every other working close order of o's position.
    template <class F>
    void ForEachCloseOrder(const Order& o, int orderIndex, F f);
    void Stamp(Instrument& ins);
    double Commission(const Product& p, char offset, bool today, double price, int volume) const;
    // Commission of a closing trade: todayLots at the close-today ratios, the rest at the close ratios.
    double CloseCommission(const Product& p, double price, int volume, int todayLots) const;
    double MarginRate(const Product& p, char posiDir) const;
    double FreeAvailable(int account) const;

    FrontData m_data;
    std::vector<Account> m_accounts;
    std::vector<Order> m_orders;
    std::vector<Trade> m_trades;
    int m_nextSysId = 1;
    int m_nextConditionId = 1;
    std::vector<int> m_newTrades;  // trades of the current match, not yet notified
    int m_nextTradeId = 1;
    int m_nextSeq = 1;
    std::mt19937 m_rng{20250612};
    std::map<std::string, std::vector<int>> m_activeByInstrument;  // resting orders
    std::map<std::string, std::vector<int>> m_conditional;         // untouched condition orders
    std::map<std::string, std::vector<int>> m_combosByLeg;         // leg -> combination instruments
    std::map<std::string, char> m_status;
};

// Local time of qm::Clock as "HH:MM:SS" and "YYYYMMDD".
std::string NowTime();
std::string NowDate();

} // namespace qm::ctpfront
