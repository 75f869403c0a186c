// The simulated CTP front: serves trader and market-data connections on one
// port, each on its own session, from the data folder of one trading day.
// Tests start it in-process on port 0; the ctpfront program wraps it.
#pragma once
#include <cstdint>
#include <vector>
#include <memory>
#include <string>

namespace qm::ctpfront {

// How the front's day runs on qm::Clock (see Front::SetDayMode).
enum class DayMode {
    Manual,      // every instrument continuous unless set; settlement only when asked
    AlwaysOpen,  // every instrument continuous; settlement at the settlement time
    Sessions,    // the trading sessions of the data, and settlement at the settlement time
};

struct FundsView {
    double balance = 0, available = 0, currMargin = 0, frozenMargin = 0;
    double commission = 0, closeProfit = 0, positionProfit = 0;
    double deposit = 0, withdraw = 0, cashIn = 0;  // cashIn: option premiums received less paid
};

class FrontCore;

class Front {
public:
    Front();
    ~Front();
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    // Loads dataDir and listens on host:port (port 0: the system chooses).
    bool Start(int port, const std::string& dataDir, std::string* err = nullptr, const std::string& host = "127.0.0.1");
    int Port() const;
    // Closes every connection and ends the server thread.
    void Stop();

    // Writes one line per connection, login and refusal to stderr (passwords never).
    void SetVerbose(bool on);

    // Quote rounds per second of the random walk (each round moves every
    // subscribed instrument one step); 0 stops it.
    void SetQuoteRate(double roundsPerSecond);
    // Sets the best prices of an instrument and sends the quote to its subscribers;
    // resting orders it crosses are filled. False for an unknown instrument.
    bool SetQuote(const std::string& instrument, double bid, int bidVolume, double ask, int askVolume);
    // Client-side flow control of queries: at most maxInFlight unanswered (-2)
    // and maxPerSecond per second (-3); 0 means no limit. By default, as a broker's front,
    // one query may be unanswered and the front runs one query a second per session,
    // answering faster ones with error 90 through OnRspError.
    void SetFlowControl(int maxInFlight, int maxPerSecond);
    // Lifts (true) the default flow control of queries, for tests that send bursts, or
    // brings it back (false).
    void RelaxFlowControl(bool relaxed);
    // Answers every request of this name ("ReqQryOrder", "ReqOrderInsert", ...) with
    // the error id instead of serving it; 0 clears. False for an unknown name.
    bool SetErrorAnswer(const std::string& requestName, int errorId);
    // Closes every client connection now (the clients reconnect by themselves).
    void DropConnections();

    // Fault switches. The library itself returns code (-2 or -3) for every request of this
    // name, as when its limits are reached; 0 lifts it. False for an unknown name or code.
    bool SetRefusal(const std::string& requestName, int code);
    // The next `times` requests of this name are answered with error 90 through OnRspError
    // ("query not ready, try again"). False for an unknown name.
    bool SetBusyAnswers(const std::string& requestName, int times);
    // Requests of this name are read and never answered (as from a front whose query server
    // hangs); false lifts it. False for an unknown name.
    bool SetUnanswered(const std::string& requestName, bool on);
    // Holds every answer back this many milliseconds of qm::Clock's steady time (0: none).
    void SetAnswerDelay(int ms);
    int DelayedAnswers() const;
    // On: notices go out while answers are held, as from a real front whose query server lags
    // behind its trading server. Off (the default): a session receives everything in order.
    void SetNoticesPassHeldAnswers(bool on);
    // A connection is closed after it has been served this many requests (0: never);
    // counting starts again for every connection.
    void DropAfterRequests(int requests);
    // Closes every connection once qm::Clock's wall time reaches wallMs (0: cancels).
    void DropConnectionsAt(int64_t wallMs);
    // Stops (true) or resumes the quotes to market-data clients.
    void StopQuotes(bool stop);
    // Sets the trading state ('0'..'6', '2' continuous, '6' closed) of an instrument, every
    // instrument of a product, or of an exchange, and sends the state notices. Opening sends
    // the parked orders; closing an option runs its exercise orders. False when nothing matches.
    bool SetInstrumentStatus(const std::string& instrumentProductOrExchange, char status);
    // Sends a trading notice (GBK text) to one investor of a broker, or to every investor of
    // the broker when investor is empty; the trading-notice query lists it. False: no such account.
    bool SendTradingNotice(const std::string& broker, const std::string& investor, const std::string& text);
    // Adds a bulletin (GBK text) of a broker, listed by the notice query.
    void AddBulletin(const std::string& broker, const std::string& text);
    // Sets how many condition orders CTP holds for an investor at once (below 0: no limit, the
    // default); one more is refused at insert with 53. False: no such account.
    bool SetConditionQuota(const std::string& broker, const std::string& investor, int quota);
    // Lets the server thread look at the clock again (after a test moved qm::ManualClock)
    // and apply the state changes and the settlement that are due.
    void Poke();

    // The day on the clock (after Start). Manual, the default: every instrument in continuous
    // trading unless set, settlement only by Settle(). AlwaysOpen: settlement at the settlement
    // time. Sessions: the trading sessions of the data with their state notices, too; orders
    // and cancels outside them are refused by the exchange.
    void SetDayMode(DayMode mode);
    // Time of day of the settlement ("HH:MM:SS", default 15:30:00; after Start). False with a
    // reason when malformed or not between the data's last day close and its night auction.
    bool SetSettleTime(const std::string& hhmmss, std::string* err = nullptr);
    // Seconds of the day of the settlement.
    int SettleTime() const;
    // Settles the trading day now and moves to the next one: positions become yesterday's at
    // the settlement prices, the day's statement is kept, clients are disconnected and must
    // confirm the new statement after their next login. False, and the day stays, when the
    // next day cannot be made (its year's holidays are not in the data).
    bool Settle();
    // Runs every exercise order still pending, as the exchange does when the options expire.
    void RunPendingExercises();
    // The trading day (and the previous one); empty before Start.
    std::string TradingDay(std::string* preTradingDay = nullptr) const;
    // Keeps the day (accounts, positions, orders, trades, funds, statements) in dir across
    // restarts; set before Start. A state there of another version or cut short makes Start fail.
    void SetStateDir(const std::string& dir);
    int ConnectionCount() const;

    // Inspection for tests.
    bool GetFunds(const std::string& broker, const std::string& investor, FundsView& out) const;
    // Long ('2') or short ('3') position of an instrument: total volume, -1 when unknown account.
    int PositionVolume(const std::string& broker, const std::string& investor, const std::string& instrument,
                       char posiDir) const;

private:
    std::unique_ptr<FrontCore> m_core;
};

} // namespace qm::ctpfront
