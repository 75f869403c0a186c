/*
 * Carries a login from its first status check through an optional password change to the initial
 * queries. OnTimer is the driver: on each tick it reads the trade status and takes at most one
 * step, reporting to the view. Answers come in separately through the static OnLoginQryPackage,
 * which finds the active sequence under a lock and lets HandlePackage set one completion flag per
 * query; the timer sees progress by reading these flags. The sequence talks to an abstract
 * service, and ProxyLoginService at the end implements it over the service proxy, tolerating a
 * null one.
 */
#include "terminal/app/LoginQueries.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/win/Clock.h"
#include "terminal/app/ChangePwdRules.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru.h"

// These three arrays and m_flags share one index: index 1 is the instrument query, stage 2, with
// the text key USERLOGINDLG_QRYINST. A change of order must be made in all of them.
const int kLoginStageBids[8] = {BID_RspQrySettlementInfo, BID_RspQryInstrument, BID_RspQryTradingAccount,
                                BID_RspQryTrade, BID_RspQryOrder, BID_RspQryInvestorPositionDetail,
                                BID_RspQryInvestorPosition, BID_RspQryInvestorPositionCombDetail};
const int kLoginStageNumbers[8] = {0, 2, 3, 4, 5, 6, 7, 8};
const char* const kLoginStageKeys[8] = {"USERLOGINDLG_QRYSTL",    "USERLOGINDLG_QRYINST",  "USERLOGINDLG_QRYFUND",
                                        "USERLOGINDLG_QRYTRADER", "USERLOGINDLG_QRYORDER", "USERLOGINDLG_QRYPOSDETA",
                                        "USERLOGINDLG_QRYPOS",    "USERLOGINDLG_QRYPOSCOMB"};
const int kLoginSubscribeOrder[8] = {32, 31, 23, 21, 20, 34, 22, 37};
// The same eight ids as in the subscribe list, in another order, so each subscription is undone.
const int kLoginUnsubscribeOrder[8] = {32, 31, 23, 21, 34, 37, 22, 20};

namespace {

CCritSec& QueryLock() {
    static CCritSec lock;
    return lock;
}

std::atomic<LoginQuerySequence*> g_active{nullptr};

// Returns -1 for an id that is not one of the eight queries, such as the password change answer.
int FlagIndexOfBid(int bid) {
    for (int i = 0; i < 8; ++i)
        if (kLoginStageBids[i] == bid) return i;
    return -1;
}

} // namespace

bool MustChangePasswordFirst(int errorId) { return errorId == 131 || errorId == 140 || errorId == 141; }

namespace {
void Wipe(std::string& s) {
    // Overwrites the characters in place first, since clear() alone would only set the length to
    // zero and leave the password in the buffer.
    s.assign(s.size(), '\0');
    s.clear();
}
} // namespace

// Moves the gauge by 2 within the tenth of the range that belongs to a. With range 100 and a = 3
// the band is 30 to 40: 12 jumps to 30, 33 becomes 35, and 39 stops at 40 until the next stage.
// The 64-bit arithmetic keeps large ranges from overflowing.
int NextGaugeValue(int a, int range, int value) {
    long long upper = static_cast<long long>(range) * (a + 1) / 10;
    if (upper > range) upper = range;
    long long n = value >= INT_MAX - 1 ? value : static_cast<long long>(value) + 2;
    const long long lower = static_cast<long long>(a) * range / 10;
    if (n < lower) n = lower;
    if (n > upper) n = upper;
    return static_cast<int>(n);
}

// Finds the first year from the current one on that ends in the digit. In 2024, digit 5 means 2025
// and gives 2, while digit 3 means 2033 and gives 3. The digit must be 0 to 9, or the search would
// not end.
int CzceDecadeDigit(int yearDigit, int currentYear) {
    int year = currentYear;
    while (year % 10 != yearDigit) ++year;
    return (year / 10) % 10;
}

// Maps lower-case codes to the listed spelling. CZCE codes carry one year digit, so they also get
// a key with two: in 2024, SR501 is entered under "sr2501" as well as "sr501". An empty instrument
// list leaves the map untouched.
void BuildInstrumentIdMap(ILoginService& svc, int currentYear, std::map<std::string, std::string>& map) {
    std::set<std::string> ids;
    svc.GetInstrumentList(ids);
    if (ids.empty()) return;
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const std::string& id : ids) {
        std::string exchange, instrument;
        if (!svc.GetInstrumentExchangeAndID(id, exchange, instrument)) continue;
        if (exchange != "CZCE" || instrument.empty()) continue;
        size_t pos = 0;
        while (pos < instrument.size() && !std::isdigit(static_cast<unsigned char>(instrument[pos]))) ++pos;
        if (pos >= instrument.size()) continue;
        const int yearDigit = instrument[pos] - '0';
        std::string key = instrument.substr(0, pos);
        key += static_cast<char>('0' + CzceDecadeDigit(yearDigit, currentYear));
        key += instrument[pos];
        key += instrument.substr(pos + 1, 2);
        map[lower(key)] = instrument;
    }
    // Runs after the derived keys, so where a derived key equals a listed id the listed id wins.
    for (const std::string& id : ids) map[lower(id)] = id;
}

LoginQuerySequence::LoginQuerySequence(ILoginService* svc, ILoginView* view, bool useComb)
    : m_svc(svc), m_view(view), m_useComb(useComb) {
    for (auto& f : m_flags) f = false;
    // The newest sequence takes over the incoming answers from any earlier one.
    g_active = this;
}

LoginQuerySequence::~LoginQuerySequence() {
    DropPasswordChange();
    // Waits for an answer being handled on another thread, so the object is not destroyed under
    // it. The exchange clears the pointer only if it still names this object, leaving a newer
    // sequence in place.
    CCritSecGuard guard(QueryLock());
    LoginQuerySequence* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

LoginQuerySequence* LoginQuerySequence::Active() { return g_active.load(); }

int LoginQuerySequence::CurrentYear() {
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    return tmv.tm_year + 1900;
}

// Resets what belongs to a single attempt, including the failure latch. The query flags are not
// touched here; SubscribeLoginQueries clears them.
void LoginQuerySequence::BeginAttempt() {
    m_ticks = 0;
    m_failureTaken = false;
    m_waitSince = -1;
    DropPasswordChange();
}

// Only stores the request. OnTimer sends it, either when the login is refused with an error that
// demands a new password or when the login is ready.
void LoginQuerySequence::SetPasswordChange(const std::string& broker, const std::string& account,
                                           const std::string& oldPw, const std::string& newPw) {
    DropPasswordChange();
    m_changeBroker = broker;
    m_changeAccount = account;
    m_changeOld = oldPw;
    m_changeNew = newPw;
    m_change = Change::Pending;
}

void LoginQuerySequence::DropPasswordChange() {
    // Only a sent change holds a subscription; a pending one has nothing to undo.
    if (m_change == Change::Sent && m_svc) m_svc->Unsubscribe(BID_RspUserPasswordUpdate);
    m_change = Change::None;
    Wipe(m_changeOld);
    Wipe(m_changeNew);
}

void LoginQuerySequence::SendPasswordChange(bool afterRefusal) {
    // The answer flag is cleared and the subscription made before the request, so that a quick
    // answer is neither missed nor erased.
    m_changeAnswered = false;
    m_svc->Subscribe(BID_RspUserPasswordUpdate);
    if (m_svc->RequestPasswordChange(m_changeBroker, m_changeAccount, m_changeOld, m_changeNew) != 0) {
        // The state is still Pending here, so DropPasswordChange would not end the subscription by
        // itself.
        m_svc->Unsubscribe(BID_RspUserPasswordUpdate);
        DropPasswordChange();
        m_view->LoginFailed();
        return;
    }
    m_change = Change::Sent;
    m_changeAfterRefusal = afterRefusal;
    m_waitSince = qm::SteadyMs();
    m_view->SetStatusText("USERLOGINDLG_CHANGEPWD");
}

// Returns true on every path, which ends the timer tick in OnTimer.
bool LoginQuerySequence::PasswordChangeTick() {
    if (!m_changeAnswered) {
        Unanswered("USERLOGINDLG_CHANGEPWD");
        return true;
    }
    int32_t error = 0;
    std::string message;
    {
        // HandlePackage writes the error and its text under the same lock, so the two copied here
        // belong together.
        CCritSecGuard guard(QueryLock());
        error = m_changeError;
        message = m_changeMessage;
    }
    // DropPasswordChange wipes the stored password, which LogInAgain still needs.
    std::string newPw = m_changeNew;
    const bool again = m_changeAfterRefusal;
    DropPasswordChange();
    if (error != 0) {
        m_view->LoginFailedWith(message);
    } else if (again) {
        m_ticks = 0;
        m_waitSince = -1;
        m_view->LogInAgain(newPw);
    } else {
        m_waitSince = qm::SteadyMs();  // the queries of the ready login follow
    }
    Wipe(newPw);
    return true;
}

// Reports a missing answer once the time bound has passed and returns whether it did. A start of
// -1 means that no wait is running; the value is read once, as the answer handler can change it
// meanwhile.
bool LoginQuerySequence::Unanswered(const char* phaseKey) {
    const int64_t since = m_waitSince;
    if (since < 0 || qm::SteadyMs() - since < kLoginAnswerBoundMs) return false;
    m_waitSince = -1;
    DropPasswordChange();
    m_view->LoginUnanswered(phaseKey, static_cast<int>(kLoginAnswerBoundMs / 1000));
    return true;
}

// The exchange lets just one caller per attempt see true, even when several failing answers arrive
// close together.
bool LoginQuerySequence::TakeFailure() { return !m_failureTaken.exchange(true); }

void LoginQuerySequence::OnTimer() {
    if (m_view) {
        if (m_svc && m_svc->IsSupportLoginProgress()) {
            const int v = m_view->GetGaugeValue();
            const int n = NextGaugeValue(m_stage + 1, m_view->GetGaugeRange(), v);
            if (n != v) m_view->SetGaugeValue(n);
        } else {
            m_view->PulseGauge();
        }
    }
    // Statuses 0 and 2 are handled as failure, 1 as still logging in and 3 as ready. A missing
    // service counts as 0.
    const int t = m_svc ? m_svc->GetTradeStatus() : 0;
    // Must come before the status checks: after a refusal the status can still be 2 while the
    // change is under way, and would end the attempt as failed.
    if (m_change == Change::Sent && PasswordChangeTick()) return;
    if (t == 2 && m_change == Change::Pending && MustChangePasswordFirst(m_svc->GetLoginErrorID())) {
        SendPasswordChange(true);
        return;
    }
    if (t == 0 || t == 2) {
        DropPasswordChange();
        m_view->LoginFailed();
        return;
    }
    if (t == 1) {
        // This phase is bounded by a count of ticks, while the later ones are bounded by elapsed
        // time in Unanswered.
        if (++m_ticks >= kLoginTimeoutTicks) {
            DropPasswordChange();
            m_view->SetPendingFailureText("USERLOGINDLG_LOGINTIMEOUT");
            m_view->LoginFailed();
        }
        return;
    }
    if (t != 3) return;
    if (m_change == Change::Pending) {
        SendPasswordChange(false);
        return;
    }
    // Starts the clock on the first ready tick, unless a password change has just set it.
    if (m_waitSince < 0) m_waitSince = qm::SteadyMs();
    // No query goes out until the settlement confirmation information is there.
    if (!m_svc->GetSettlementConfirmInfo()) {
        Unanswered("USERLOGINDLG_QRYSTLCONFIRM");
        return;
    }
    if (!m_started) {
        StartLoginQueries();
        return;
    }
    int first = -1;
    // Answers may come in any order; the first flag still unset names the stage. If trades are
    // complete but funds are not, the dialog shows the funds text.
    for (int i = 0; i < 8; ++i)
        if (!m_flags[i]) {
            first = i;
            break;
        }
    if (first < 0) {
        FinishLoginQueries();
        return;
    }
    const int stage = kLoginStageNumbers[first];
    if (stage != m_stage) {
        m_stage = stage;
        m_view->SetStatusText(kLoginStageKeys[first]);
    }
    Unanswered(kLoginStageKeys[first]);
}

void LoginQuerySequence::SubscribeLoginQueries() {
    // Cleared before subscribing, so that an early answer is not wiped out again.
    for (auto& f : m_flags) f = false;
    for (int bid : kLoginSubscribeOrder) m_svc->Subscribe(bid);
    m_svc->NotifyInitQryStart();
}

void LoginQuerySequence::StartLoginQueries() {
    if (!m_svc) return;
    SubscribeLoginQueries();
    m_started = true;
    // A settlement already confirmed needs no query, so its flag is set at once and the timer does
    // not wait for it.
    if (m_svc->IsSettlementInfoConfirmed()) m_flags[0] = true;
    else m_svc->QueueQuery(BID_RspQrySettlementInfo);
    if (!m_flags[1]) {
        const int products = m_svc->GetProductCount();
        const int instruments = m_svc->GetInstrumentCount();
        // Answer id 0 stands for the product query in QueueQuery. It has no flag, so the login
        // does not wait for it.
        if (products <= 0 || m_referenceAnew) m_svc->QueueQuery(0);
        if (instruments <= 0 || m_referenceAnew) {
            m_svc->QueueQuery(BID_RspQryInstrument);
        } else {
            // With the instruments already loaded no answer will come to build the code map, so it
            // is built here, as HandlePackage does after the last instrument record.
            m_flags[1] = true;
            std::map<std::string, std::string> map;
            BuildInstrumentIdMap(*m_svc, CurrentYear(), map);
            m_svc->SetInstrumentIDList(map);
        }
    }
    m_svc->QueueQuery(BID_RspQryTradingAccount);
    m_svc->QueueQuery(BID_RspQryTrade);
    m_svc->QueueQuery(BID_RspQryOrder);
    m_svc->QueueQuery(BID_RspQryInvestorPositionDetail);
    m_svc->QueueQuery(BID_RspQryInvestorPosition);
    if (m_useComb) m_svc->QueueQuery(BID_RspQryInvestorPositionCombDetail);
    else m_flags[7] = true;
    // No stage has the number -1, so the next tick is sure to set the status text.
    m_stage = -1;
    m_waitSince = qm::SteadyMs();
    m_view->SetStatusText("");
}

void LoginQuerySequence::UnsubscribeAll() {
    if (!m_svc) return;
    for (int bid : kLoginUnsubscribeOrder) m_svc->Unsubscribe(bid);
}

void LoginQuerySequence::FinishLoginQueries() {
    UnsubscribeAll();
    m_view->FinishOK();
    m_started = false;
}

// Runs under the query lock taken by OnLoginQryPackage. Returns -1 for a failed query and 0
// otherwise, including for packages it ignores.
int LoginQuerySequence::HandlePackage(const char* pkg) {
    BusinessHead head;
    // Copied out because the bytes need not be aligned for the structure.
    std::memcpy(&head, pkg, sizeof(head));
    const int index = FlagIndexOfBid(head.BID);
    const BusinessPackageInfo* info = GetBusinessPackageInfo(head.BID);
    // An unknown id, a size that differs from the table or a package without response information
    // is ignored, so the offsets read below come from a known layout.
    if (!info || info->Size != head.Size || info->RspInfoOffset <= 0) return 0;
    if (head.BID == BID_RspUserPasswordUpdate) {
        // The response information: the error id, then its 81-byte text.
        std::memcpy(&m_changeError, pkg + info->RspInfoOffset, sizeof(m_changeError));
        const char* text = pkg + info->RspInfoOffset + sizeof(int32_t);
        m_changeMessage.assign(text, strnlen(text, 81));
        // Set after the error and text are in place, as PasswordChangeTick reads them once it sees
        // this flag.
        m_changeAnswered = true;
        return 0;
    }
    if (index < 0) return 0;
    // Each answer restarts the wait, so the bound measures silence and not the total length of a
    // long series.
    m_waitSince = qm::SteadyMs();
    int32_t errorId = 0;
    std::memcpy(&errorId, pkg + info->RspInfoOffset, sizeof(errorId));
    const bool last = pkg[16] != 0;
    // An empty result completes the query as well, whatever the last-record byte says.
    if (errorId == kNoRecordErrorID) {
        m_flags[index] = true;
    } else if (errorId != 0) {
        // Posts the failure to the view instead of calling LoginFailed directly, as the timer
        // does.
        if (m_view && TakeFailure()) m_view->PostLoginFailed();
        return -1;
    } else if (last) {
        // The map is in place before the flag is set, because the flag allows the timer to finish
        // the login.
        if (index == 1 && m_svc) {
            std::map<std::string, std::string> map;
            BuildInstrumentIdMap(*m_svc, CurrentYear(), map);
            m_svc->SetInstrumentIDList(map);
        }
        m_flags[index] = true;
    }
    return 0;
}

// Static, so it can serve as a plain callback; it looks up the sequence under the lock and does
// nothing once that has been destroyed.
int LoginQuerySequence::OnLoginQryPackage(int32_t GID, char* pPackage) {
    if (!pPackage) return 0;
    CCritSecGuard guard(QueryLock());
    LoginQuerySequence* seq = g_active.load();
    return seq ? seq->HandlePackage(pPackage) : 0;
}

// --- ProxyLoginService

namespace {
// The instrument-code map of the current login; typed codes are resolved through it.
std::mutex g_codeMapLock;
std::map<std::string, std::string> g_codeMap;
} // namespace

// Without a proxy the status is 0, which OnTimer reports as a failed login.
int ProxyLoginService::GetTradeStatus() { return m_svr ? m_svr->GetTradeStatus(nullptr, nullptr) : 0; }
bool ProxyLoginService::GetSettlementConfirmInfo() {
    int64_t t = 0;
    return m_svr && m_svr->GetSettlementConfirmInfo(t);
}
bool ProxyLoginService::IsSettlementInfoConfirmed() { return m_svr && m_svr->IsSettlementInfoConfirmed(); }
bool ProxyLoginService::IsSupportLoginProgress() { return m_svr && m_svr->IsSupportLoginProgress(); }
int ProxyLoginService::GetProductCount() {
    std::vector<std::string> v;
    if (m_svr) m_svr->GetProductIDList(v, "");
    return static_cast<int>(v.size());
}
int ProxyLoginService::GetInstrumentCount() {
    std::vector<std::string> v;
    if (m_svr) m_svr->GetInstrumentVector(v, "");
    return static_cast<int>(v.size());
}
void ProxyLoginService::GetInstrumentList(std::set<std::string>& out) {
    if (m_svr) m_svr->GetInstrumentList(out, "");
}
bool ProxyLoginService::GetInstrumentExchangeAndID(const std::string& id, std::string& exchange,
                                                   std::string& instrument) {
    if (!m_svr) return false;
    PlatformStru_InstrumentInfo info;
    if (m_svr->GetInstrumentInfo(id, info) != 0) return false;
    // The length is bounded by the array, as a field filled to its full width may have no
    // terminator.
    exchange = std::string(info.ExchangeID, strnlen(info.ExchangeID, sizeof(info.ExchangeID)));
    instrument = std::string(info.InstrumentID, strnlen(info.InstrumentID, sizeof(info.InstrumentID)));
    return true;
}
void ProxyLoginService::SetInstrumentIDList(const std::map<std::string, std::string>& map) {
    // Replaces the whole map under the lock, so codes from an earlier login do not linger.
    std::lock_guard<std::mutex> guard(g_codeMapLock);
    g_codeMap = map;
}
void ProxyLoginService::Subscribe(int bid) {
    // All ids share one callback, which tells them apart by the package head.
    if (m_svr) m_svr->SubscribeBusinessData(bid, kLoginQueryGID, &LoginQuerySequence::OnLoginQryPackage, false);
}
void ProxyLoginService::Unsubscribe(int bid) {
    if (m_svr) m_svr->UnSubscribeBusinessData(bid, kLoginQueryGID);
}
void ProxyLoginService::NotifyInitQryStart() {
    if (m_svr) m_svr->NotifyInitQryStart();
}
int ProxyLoginService::GetLoginErrorID() {
    int id = 0;
    if (m_svr) m_svr->GetLoginErrorID(id);
    return id;
}
int ProxyLoginService::RequestPasswordChange(const std::string& broker, const std::string& account,
                                             const std::string& oldPw, const std::string& newPw) {
    // A non-zero result makes SendPasswordChange give up and fail the login.
    if (!m_svr) return -1;
    CThostFtdcUserPasswordUpdateField field = BuildFirstLoginPwdUpdate(broker, account, oldPw, newPw);
    const int rc = m_svr->ReqUserPasswordUpdate_nologin(field, 0);
    std::memset(&field, 0, sizeof field);
    return rc;
}
// The request is chosen by the id of the answer it brings, so callers use one set of ids for
// subscribing, asking and flagging. The request fields are zero-initialised, and an unknown id
// sends nothing.
void ProxyLoginService::QueueQuery(int answerBid) {
    if (!m_svr) return;
    switch (answerBid) {
    case 0: { CThostFtdcQryProductField f{}; m_svr->ReqQryProduct(f, 0); break; }
    case BID_RspQrySettlementInfo: { CThostFtdcQrySettlementInfoField f{}; m_svr->ReqQrySettlementInfo(f, 0); break; }
    case BID_RspQryInstrument: { CThostFtdcQryInstrumentField f{}; m_svr->ReqQryInstrument(f, 0); break; }
    case BID_RspQryTradingAccount: { CThostFtdcQryTradingAccountField f{}; m_svr->ReqQryTradingAccount(f, 0); break; }
    case BID_RspQryTrade: { CThostFtdcQryTradeField f{}; m_svr->ReqQryTrade(f, 0); break; }
    case BID_RspQryOrder: { CThostFtdcQryOrderField f{}; m_svr->ReqQryOrder(f, 0); break; }
    case BID_RspQryInvestorPositionDetail: {
        CThostFtdcQryInvestorPositionDetailField f{};
        m_svr->ReqQryInvestorPositionDetail(f, 0);
        break;
    }
    case BID_RspQryInvestorPosition: { CThostFtdcQryInvestorPositionField f{}; m_svr->ReqQryInvestorPosition(f, 0); break; }
    case BID_RspQryInvestorPositionCombDetail: {
        CThostFtdcQryInvestorPositionCombineDetailField f{};
        m_svr->ReqQryInvestorPositionCombineDetail(f, 0);
        break;
    }
    default: break;
    }
}
