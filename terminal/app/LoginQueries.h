// The post-login query sequence of the login dialog: the 100 ms tick logic (trade state,
// time-out, settlement-confirmation wait, start-up queries and their stages), the gauge bands,
// the eight answer callbacks under the login query lock and the instrument-code map.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/util/CritSec.h"

class IPlatformSingleSvr;
struct PlatformStru_InstrumentInfo;

// What the sequence needs of the service; ProxyLoginService forwards to the current proxy.
class ILoginService {
public:
    virtual ~ILoginService() = default;
    // 0 not logged in, 1 logging in, 2 refused, 3 ready, 4 other.
    virtual int GetTradeStatus() = 0;
    virtual bool GetSettlementConfirmInfo() = 0;
    virtual bool IsSettlementInfoConfirmed() = 0;
    virtual bool IsSupportLoginProgress() = 0;
    virtual int GetProductCount() = 0;
    virtual int GetInstrumentCount() = 0;
    virtual void GetInstrumentList(std::set<std::string>& out) = 0;
    virtual bool GetInstrumentExchangeAndID(const std::string& id, std::string& exchange, std::string& instrument) = 0;
    virtual void SetInstrumentIDList(const std::map<std::string, std::string>& map) = 0;
    virtual void Subscribe(int bid) = 0;
    virtual void Unsubscribe(int bid) = 0;
    virtual void NotifyInitQryStart() = 0;
    // Queues the all-zero query of a business id's answer (32, 31, 23, 21, 20, 34, 22, 37) or,
    // for 0, the product query.
    virtual void QueueQuery(int answerBid) = 0;
    // The error id of the last refused login (0 when none).
    virtual int GetLoginErrorID() = 0;
    // Sends a password change on the trading connection, logged in or refused (texts GBK);
    // the request's result (0 sent).
    virtual int RequestPasswordChange(const std::string& broker, const std::string& account, const std::string& oldPw,
                                      const std::string& newPw) = 0;
};

// The login dialog as the sequence drives it (GUI thread).
class ILoginView {
public:
    virtual ~ILoginView() = default;
    virtual void SetStatusText(const std::string& key) = 0;  // the text of the key
    virtual int GetGaugeValue() = 0;
    virtual int GetGaugeRange() = 0;
    virtual void SetGaugeValue(int v) = 0;
    virtual void PulseGauge() = 0;
    virtual void SetPendingFailureText(const std::string& key) = 0;  // the text of the key
    // The failure path with an empty message (GUI thread).
    virtual void LoginFailed() = 0;
    // A callback of the data-center thread asks for the failure path; the view hands it to
    // the GUI thread, where it runs LoginFailed.
    virtual void PostLoginFailed() = 0;
    virtual void FinishOK() = 0;  // stop the timer, end the dialog with 5100
    // The failure path showing a text of its own (GBK), once per attempt.
    virtual void LoginFailedWith(const std::string& message) = 0;
    // The phase of the key (a status text key) saw no answer for the seconds: the failure path
    // with a message that says so, once per attempt.
    virtual void LoginUnanswered(const std::string& phaseKey, int seconds) = 0;
    // A password change went through after the login was refused for it: the same login again
    // with the new password (GBK).
    virtual void LogInAgain(const std::string& newPassword) = 0;
};

// Business ids of the eight stages, in flag order, and their subscription order.
extern const int kLoginStageBids[8];
extern const int kLoginStageNumbers[8];
extern const char* const kLoginStageKeys[8];
extern const int kLoginSubscribeOrder[8];
extern const int kLoginUnsubscribeOrder[8];
constexpr int kLoginQueryGID = 8112;
constexpr int kLoginTimeoutTicks = 6000;
// Once the login is answered, a phase that waits for the front (the settlement-confirmation
// answer, a start-up query, a password change) and hears nothing this long ends the attempt.
constexpr int64_t kLoginAnswerBoundMs = 30000;
// Login refusals after which the session may only change the password.
bool MustChangePasswordFirst(int errorId);

// The next gauge value for the stage number a (stage + 1).
int NextGaugeValue(int a, int range, int value);

// The decade digit of a CZCE contract's year digit seen in the given year: that of the first
// year from the given one on whose last digit is the year digit.
int CzceDecadeDigit(int yearDigit, int currentYear);

// Instrument-code map: CZCE contracts get a second key with a two-digit year; every id its
// own lower-case key (which wins over an equal first-pass key).
void BuildInstrumentIdMap(ILoginService& svc, int currentYear, std::map<std::string, std::string>& map);

class LoginQuerySequence {
public:
    LoginQuerySequence(ILoginService* svc, ILoginView* view, bool useComb);
    ~LoginQuerySequence();

    // One tick of the login timer.
    void OnTimer();
    // A new attempt: the tick counter starts at 0, failures are accepted again and no password
    // change is pending.
    void BeginAttempt();
    // The attempt carries a password change (texts GBK): it is sent when the login is refused
    // for a password that must change (then the login runs again with the new password) or
    // when the login is ready (then the queries follow its answer).
    void SetPasswordChange(const std::string& broker, const std::string& account, const std::string& oldPw,
                           const std::string& newPw);
    bool PasswordChangeSent() const { return m_change == Change::Sent; }
    // The failure path asks: true once per attempt (later calls answer false).
    bool TakeFailure();
    // Unsubscribes the eight ids (failure path and finish).
    void UnsubscribeAll();
    // The failure path clears the started flag.
    void ClearStarted() { m_started = false; }

    // The products and instruments are queried even when some are known (a new trading day).
    void QueryReferenceDataAnew() { m_referenceAnew = true; }

    void StartLoginQueries();
    void FinishLoginQueries();

    int Ticks() const { return m_ticks; }
    int Stage() const { return m_stage; }
    bool Started() const { return m_started; }
    bool Flag(int i) const { return m_flags[i].load(); }

    // The answer callbacks (data-center thread); they reach the active sequence.
    static int OnLoginQryPackage(int32_t GID, char* pPackage);
    static LoginQuerySequence* Active();
    static int CurrentYear();

private:
    enum class Change { None, Pending, Sent };

    int HandlePackage(const char* pkg);
    void SubscribeLoginQueries();
    void SendPasswordChange(bool afterRefusal);
    // The tick while the change waits for its answer; false lets the tick go on.
    bool PasswordChangeTick();
    void DropPasswordChange();
    // True (and the failure path taken) when the phase has waited past the bound.
    bool Unanswered(const char* phaseKey);

    ILoginService* m_svc;
    ILoginView* m_view;
    bool m_useComb;
    bool m_referenceAnew = false;
    int m_ticks = 0;
    int m_stage = -1;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_flags[8];
    std::atomic<bool> m_failureTaken{false};
    // Steady time of the last sign of life of the phase waited for; -1 while none is waited for.
    std::atomic<int64_t> m_waitSince{-1};
    Change m_change = Change::None;
    bool m_changeAfterRefusal = false;
    std::string m_changeBroker, m_changeAccount, m_changeOld, m_changeNew;
    // The change's answer, written on the data-center thread under the query lock.
    std::atomic<bool> m_changeAnswered{false};
    int32_t m_changeError = 0;
    std::string m_changeMessage;
};

// Forwards to a service proxy.
class ProxyLoginService : public ILoginService {
public:
    explicit ProxyLoginService(IPlatformSingleSvr* svr) : m_svr(svr) {}
    int GetTradeStatus() override;
    bool GetSettlementConfirmInfo() override;
    bool IsSettlementInfoConfirmed() override;
    bool IsSupportLoginProgress() override;
    int GetProductCount() override;
    int GetInstrumentCount() override;
    void GetInstrumentList(std::set<std::string>& out) override;
    bool GetInstrumentExchangeAndID(const std::string& id, std::string& exchange, std::string& instrument) override;
    void SetInstrumentIDList(const std::map<std::string, std::string>& map) override;
    void Subscribe(int bid) override;
    void Unsubscribe(int bid) override;
    void NotifyInitQryStart() override;
    void QueueQuery(int answerBid) override;
    int GetLoginErrorID() override;
    int RequestPasswordChange(const std::string& broker, const std::string& account, const std::string& oldPw,
                              const std::string& newPw) override;

private:
    IPlatformSingleSvr* m_svr;
};
