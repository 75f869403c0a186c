// The day's end of the simulated front: settlement prices, positions marked and
// rolled into yesterday's, the day's statement, the next trading day; the
// exchange's refusals outside trading; the state kept across restarts.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/ctp/front/Desk.h"
#include "platform/ctp/front/Engine.h"

namespace qm::ctpfront {

// Trading states in which the exchange takes cancels of resting orders.
bool TakesCancels(char state);
// The exchange's text (GBK) for a cancel its current state forbids.
std::string ForbiddenNowText(const std::string& exchange);

// Fills a statement template: {Day} {BrokerID} {InvestorID} {InvestorName} {BalanceBF}
// {InOut} {CloseProfit} {PositionProfit} {CashIn} {Commission} {BalanceCF} {Margin}
// {Available} {Positions}.
struct StatementFigures {
    std::string day, broker, investor, name;
    double balanceBF = 0, inOut = 0, closeProfit = 0, positionProfit = 0, cashIn = 0, commission = 0;
    double balanceCF = 0, margin = 0;
    std::string positions;  // one line per position detail
};
std::string RenderStatement(const std::string& tmpl, const StatementFigures& f);
// One line of the positions part: instrument, Buy/Sell, lots, open price, settlement price, margin.
std::string StatementLine(const std::string& instrument, char posiDir, int volume, double openPrice, double settle,
                          double margin);

// Kept statements: day -> "broker|investor" -> statement text (GBK).
using Statements = std::map<std::string, std::map<std::string, std::string>>;
std::string StatementKey(const std::string& broker, const std::string& investor);

// The next number of each counter whose numbers go out to clients. A state keeps, beside
// the counters, marks up to which numbers may have gone out after it was written; a restart
// goes on from the marks, so that no number of the day is given twice after a kill.
struct NumberMarks {
    int sysId = 0, tradeId = 0, seq = 0, conditionId = 0, parkedId = 0, execId = 0, plateSerial = 0, sessionId = 0;
};

struct EngineDay {
    // The exchange refuses a cancel: the order stays as it is, submit status '5'.
    static void RefuseCancelByExchange(Engine& e, int orderIndex, const std::string& exchangeText,
                                       std::vector<EngineEvent>& events);
    // At the end of a section (a break or the close): the exchange cancels the product's
    // good-for-the-section orders still working.
    static void EndSection(Engine& e, const std::string& product, std::vector<EngineEvent>& events);
    // At the open: the orders the call auction collected meet the quote.
    static void MatchCollected(Engine& e, const std::string& product, std::vector<EngineEvent>& events);
    // The statement of the previous trading day as the data gives it.
    static std::string OpeningStatement(const Engine& e, int account);
    // Settles the trading day and moves the engine to nextDay: settlement prices fixed,
    // positions marked and rolled into yesterday's, the day's orders and trades ended, the
    // next day's instruments made, statements to confirm again. Gives each account's
    // statement of the settled day; false with a reason, nothing changed, when the next
    // day's instruments cannot be made.
    static bool Settle(Engine& e, const std::string& nextDay, std::vector<std::string>& statements,
                       std::string& err);
    // After the instruments changed: quotes from their prices, the combinations' legs.
    static void NewInstruments(Engine& e);
    // The engine's day, the parked orders and the kept statements as versioned text, and back. Load changes
    // nothing and gives a reason when the text is of another version, not whole, or of other data.
    // With marks, Save keeps them and Load goes on from them (a state without them: from its counters)
    // and gives them (zero when the state has none).
    static std::string Save(const Engine& e, const Desk& desk, const Statements& kept,
                            const NumberMarks* marks = nullptr);
    static bool Load(Engine& e, Desk& desk, Statements& kept, const std::string& text, std::string& err,
                     NumberMarks* marks = nullptr);
    // The next numbers of the engine's and the desk's counters, with the next session id.
    static NumberMarks NextNumbers(const Engine& e, const Desk& desk, int nextSessionId);
};

} // namespace qm::ctpfront
