// The shell's logic without windows: command lines, the server list file, the post-login
// stages driven tick by tick, gauge bands, the instrument-code map, old logs, the
// option-expiry text, verification codes, the keyboard's blocks, the beep thread, crash dumps.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/win/Beeper.h"
#include "platform/win/Clock.h"
#include "platform/win/CrashDump.h"
#include "terminal/app/BeepThread.h"
#include "terminal/app/CommandLine.h"
#include "terminal/app/DayRollover.h"
#include "terminal/app/LoginQueries.h"
#include "terminal/app/ServerParamFile.h"
#include "terminal/app/StartupSupport.h"
#include "terminal/app/VerifyCode.h"
#include "terminal/app/VirtualKeyboard.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServerParam.h"

namespace {

std::string TempDir() {
    std::string tmpl = ::testing::TempDir() + "qm_shell_XXXXXX";
    return ::mkdtemp(&tmpl[0]);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

// --- command line

TEST(CommandLine, FormsAndArgumentCounts) {
    struct Case {
        std::vector<std::string> args;
        bool console;
        int32_t wnd;
        std::string account;
        bool restart;
    };
    const Case cases[] = {
        {{"qm"}, false, 0, "", false},
        {{"qm", "ConsoleStart"}, false, 0, "", false},
        {{"qm", "ConsoleStart", "77"}, false, 77, "", false},  // the restart-sized form reads no missing argument
        {{"qm", "ConsoleStart", "77", "880001"}, false, 77, "880001", false},
        {{"qm", "consolestart", "77", "880001", "ignored"}, true, 77, "880001", false},
        {{"qm", "CONSOLESTART", "12", "a", "b", "extra"}, false, 12, "a", false},
        {{"qm", "KillOldAfterStartup", "4660"}, false, 4660, "", true},
        {{"qm", "killoldafterstartup", "4660"}, false, 4660, "", false},
        {{"qm", "Other", "5", "x", "y"}, false, 5, "x", false},
    };
    for (const Case& c : cases) {
        const CommandLineValues v = ParseCommandLine(c.args);
        SCOPED_TRACE(c.args.size());
        EXPECT_EQ(c.console, v.ConsoleStartMode);
        EXPECT_EQ(c.wnd, v.ConsoleLauncherWnd);
        EXPECT_EQ(c.account, v.ConsoleAccount);
        EXPECT_EQ(c.restart, v.RestartMode);
    }
}

// --- ServerParam.xml

TEST(ServerParamFile, ReadingCases) {
    // 40 000 levels whose end tags hide in comments.
    std::string deep = "<r><Server><Name>A</Name></Server>";
    for (int i = 0; i < 40000; ++i) deep += "<a><!--</a></a>-->";
    for (int i = 0; i < 40000; ++i) deep += "</a>";
    deep += "</r>";
    struct Case {
        const char* name;
        const char* xml;
        bool ok;
        size_t groups;
        int32_t current;
    };
    const Case cases[] = {
        {"any order, appending lists",
         "<r current='1' language='7'><Server><Trading><a>t1</a><b>t2</b></Trading><Name>A</Name>"
         "<MarketData><x>m1</x></MarketData><BrokerID>9999</BrokerID><Trading><c>t3</c></Trading></Server>"
         "<VersionStr>v</VersionStr><Server><Name>B</Name><CTPSimulate>1</CTPSimulate></Server></r>",
         true, 2, 1},
        {"repeated names both read", "<r><Server><Name>A</Name></Server><Server><Name>A</Name></Server></r>", true, 2, 0},
        {"no groups", "<r current='0'><VersionStr>v</VersionStr></r>", false, 0, 0},
        {"non-numeric", "<r current='x'><Server><Name>A</Name><CTPSimulate>yes</CTPSimulate></Server></r>", true, 1, 0},
        {"empty file", "", false, 0, 0},
        {"binary", "\x01\x02\xff\xfe<<", false, 0, 0},
        {"nested too deep for the parser's stack", deep.c_str(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir();
        WriteFile(dir + "/ServerParam.xml", c.xml);
        ServerParamData data;
        data.language = 5;
        EXPECT_EQ(c.ok, ReadServerParamFile(dir + "/ServerParam.xml", data));
        EXPECT_EQ(c.groups, data.groups.size());
        EXPECT_EQ(c.current, data.current);
        if (c.ok) {
            EXPECT_EQ(2, data.language);
        }
    }
    // The first case's details.
    const std::string dir = TempDir();
    WriteFile(dir + "/ServerParam.xml", cases[0].xml);
    ServerParamData data;
    ASSERT_TRUE(ReadServerParamFile(dir + "/ServerParam.xml", data));
    EXPECT_EQ((std::vector<std::string>{"t1", "t2", "t3"}), data.groups[0].Trading);
    EXPECT_EQ((std::vector<std::string>{"m1"}), data.groups[0].MarketData);
    EXPECT_EQ("9999", data.groups[0].BrokerID);
    EXPECT_EQ(1, data.groups[1].CTPSimulate);
    EXPECT_EQ("v", data.VersionStr);
}

TEST(ServerParamFile, WritingKeepsAllButCurrentLanguageAndAccounts) {
    const std::string dir = TempDir(), path = dir + "/ServerParam.xml";
    WriteFile(path,
              "<?xml version=\"1.0\" encoding=\"GB2312\" ?><r current='0' language='9'><ProxyPwd>secret</ProxyPwd>"
              "<Server><Name>A</Name><InvestorID>old</InvestorID></Server>"
              "<Server><Name>A</Name></Server><Server><Name>B</Name></Server><Other/></r>");
    ServerParamData data;
    ASSERT_TRUE(ReadServerParamFile(path, data));
    data.current = 7;  // out of range: written as it stands
    data.groups[0].InvestorID = "first";
    data.groups[1].InvestorID = "second";  // same name: each group keeps its own element
    data.groups[2].InvestorID = "";
    data.groups[2].BrokerID = "changed";  // never written
    ServerGroup added;
    added.Name = "C";
    added.InvestorID = "lost";
    data.groups.push_back(added);
    ASSERT_TRUE(WriteServerParamFile(path, data));
    ServerParamData back;
    ASSERT_TRUE(ReadServerParamFile(path, back));
    ASSERT_EQ(3u, back.groups.size());
    EXPECT_EQ(7, back.current);
    EXPECT_EQ("first", back.groups[0].InvestorID);
    EXPECT_EQ("second", back.groups[1].InvestorID);
    EXPECT_EQ("", back.groups[2].InvestorID);
    EXPECT_EQ("", back.groups[2].BrokerID);
    EXPECT_EQ("secret", back.ProxyPwd);
    // The next close writes what was read back: both accounts stay.
    ASSERT_TRUE(WriteServerParamFile(path, back));
    ServerParamData again;
    ASSERT_TRUE(ReadServerParamFile(path, again));
    ASSERT_EQ(3u, again.groups.size());
    EXPECT_EQ("first", again.groups[0].InvestorID);
    EXPECT_EQ("second", again.groups[1].InvestorID);
    const std::string text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("language=\"2\""));
    EXPECT_NE(std::string::npos, text.find("<Other"));
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);  // it may hold the proxy password
    EXPECT_NE(0, ::access((path + ".tmp").c_str(), F_OK));
    // A missing file writes nothing.
    EXPECT_FALSE(WriteServerParamFile(dir + "/missing.xml", data));
    EXPECT_NE(0, ::access((dir + "/missing.xml").c_str(), F_OK));
}

TEST(ServerParamFile, EachGroupWritesOnlyItsOwnServerElement) {
    // Two groups "X" (accounts a0 and b0 on disk), then "B".
    const char* xml =
        "<r><Server><Name>X</Name><InvestorID>a0</InvestorID></Server>"
        "<Server><Name>X</Name><InvestorID>b0</InvestorID></Server><Server><Name>B</Name></Server></r>";
    struct Case {
        const char* name;
        std::function<void(std::vector<ServerGroup>&)> edit;
        std::vector<std::string> accounts;  // of the file's Server elements after the close
    };
    const Case cases[] = {
        {"both of one name", [](std::vector<ServerGroup>& g) { g[0].InvestorID = "a"; g[1].InvestorID = "b"; },
         {"a", "b", ""}},
        {"first of the name deleted",
         [](std::vector<ServerGroup>& g) {
             g[1].InvestorID = "b";
             g.erase(g.begin());
         },
         {"a0", "b", ""}},
        {"first of the name renamed",
         [](std::vector<ServerGroup>& g) {
             g[0].Name = "Y";
             g[0].InvestorID = "a";
             g[1].InvestorID = "b";
         },
         {"a0", "b", ""}},
        {"renamed onto a name in the file",
         [](std::vector<ServerGroup>& g) {
             g[2].Name = "X";
             g[2].InvestorID = "c";
         },
         {"a0", "b0", ""}},
        {"added with a name in the file",
         [](std::vector<ServerGroup>& g) {
             g.erase(g.begin());
             ServerGroup added;
             added.Name = "X";
             added.InvestorID = "n";
             g.insert(g.begin(), added);
         },
         {"a0", "b0", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir(), path = dir + "/ServerParam.xml";
        WriteFile(path, xml);
        ServerParamData data;
        ASSERT_TRUE(ReadServerParamFile(path, data));
        c.edit(data.groups);
        ASSERT_TRUE(WriteServerParamFile(path, data));
        // Restart, then close again without changes: the accounts stay where they are.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ServerParamData back;
            ASSERT_TRUE(ReadServerParamFile(path, back));
            ASSERT_EQ(c.accounts.size(), back.groups.size());
            for (size_t i = 0; i < c.accounts.size(); ++i) EXPECT_EQ(c.accounts[i], back.groups[i].InvestorID) << i;
            ASSERT_TRUE(WriteServerParamFile(path, back));
        }
    }
}

// --- post-login stages

namespace {

class FakeService : public ILoginService {
public:
    int status = 1;
    bool confirmInfo = false, confirmed = false, progress = true;
    int products = 0, instruments = 0;
    std::vector<int> queued, subscribed, unsubscribed;
    std::map<std::string, std::string> lastMap;
    std::map<std::string, std::pair<std::string, std::string>> store;  // id -> exchange, instrument

    int GetTradeStatus() override { return status; }
    bool GetSettlementConfirmInfo() override { return confirmInfo; }
    bool IsSettlementInfoConfirmed() override { return confirmed; }
    bool IsSupportLoginProgress() override { return progress; }
    int GetProductCount() override { return products; }
    int GetInstrumentCount() override { return instruments; }
    void GetInstrumentList(std::set<std::string>& out) override {
        for (auto& kv : store) out.insert(kv.first);
    }
    bool GetInstrumentExchangeAndID(const std::string& id, std::string& ex, std::string& inst) override {
        auto it = store.find(id);
        if (it == store.end()) return false;
        ex = it->second.first;
        inst = it->second.second;
        return true;
    }
    void SetInstrumentIDList(const std::map<std::string, std::string>& map) override { lastMap = map; }
    void Subscribe(int bid) override { subscribed.push_back(bid); }
    void Unsubscribe(int bid) override { unsubscribed.push_back(bid); }
    void NotifyInitQryStart() override {}
    void QueueQuery(int bid) override { queued.push_back(bid); }

    int loginError = 0;
    int changeResult = 0;
    std::vector<std::string> changes;  // "broker account old new" of each change sent
    int GetLoginErrorID() override { return loginError; }
    int RequestPasswordChange(const std::string& broker, const std::string& account, const std::string& oldPw,
                              const std::string& newPw) override {
        changes.push_back(broker + " " + account + " " + oldPw + " " + newPw);
        return changeResult;
    }
};

class FakeView : public ILoginView {
public:
    std::vector<std::string> statusTexts;
    int gauge = 0;
    int failures = 0, posted = 0, finished = 0;
    std::string pending;
    LoginQuerySequence* seq = nullptr;

    void SetStatusText(const std::string& key) override { statusTexts.push_back(key); }
    int GetGaugeValue() override { return gauge; }
    int GetGaugeRange() override { return 1000; }
    void SetGaugeValue(int v) override { gauge = v; }
    void PulseGauge() override {}
    void SetPendingFailureText(const std::string& key) override { pending = key; }
    void LoginFailed() override {
        if (seq->TakeFailure()) {
            ++failures;
            seq->ClearStarted();
        }
    }
    void PostLoginFailed() override { ++posted; }
    void FinishOK() override { ++finished; }

    std::vector<std::string> failedWith, again;
    std::vector<std::pair<std::string, int>> unanswered;
    void LoginFailedWith(const std::string& message) override {
        if (seq->TakeFailure()) {
            failedWith.push_back(message);
            seq->ClearStarted();
        }
    }
    void LoginUnanswered(const std::string& phaseKey, int seconds) override {
        if (seq->TakeFailure()) {
            unanswered.emplace_back(phaseKey, seconds);
            seq->ClearStarted();
        }
    }
    void LogInAgain(const std::string& newPassword) override { again.push_back(newPassword); }
};

// A query answer package of the business id.
std::vector<char> Answer(int bid, bool last, int32_t errorId) {
    const BusinessPackageInfo* info = GetBusinessPackageInfo(bid);
    std::vector<char> pkg(static_cast<size_t>(info->Size), 0);
    BusinessHead head{bid, 0, info->Size};
    std::memcpy(pkg.data(), &head, sizeof(head));
    pkg[16] = last ? 1 : 0;
    std::memcpy(pkg.data() + info->RspInfoOffset, &errorId, sizeof(errorId));
    return pkg;
}

int Deliver(int bid, bool last, int32_t errorId) {
    std::vector<char> pkg = Answer(bid, last, errorId);
    return LoginQuerySequence::OnLoginQryPackage(kLoginQueryGID, pkg.data());
}

// The answer to a password change: its error id and text.
int DeliverChangeAnswer(int32_t errorId, const char* text) {
    std::vector<char> pkg = Answer(BID_RspUserPasswordUpdate, true, errorId);
    const BusinessPackageInfo* info = GetBusinessPackageInfo(BID_RspUserPasswordUpdate);
    std::strncpy(pkg.data() + info->RspInfoOffset + 4, text, 80);
    return LoginQuerySequence::OnLoginQryPackage(kLoginQueryGID, pkg.data());
}

struct Stages : ::testing::Test {
    qm::ManualClock clock;
    qm::ScopedClock scopedClock{clock};
    FakeService svc;
    FakeView view;
    std::unique_ptr<LoginQuerySequence> seq;
    void Make(bool useComb) {
        seq.reset(new LoginQuerySequence(&svc, &view, useComb));
        view.seq = seq.get();
        seq->BeginAttempt();
    }
};

} // namespace

TEST_F(Stages, TimeOutCountsOnlyLoggingInTicksAndRestartsAtZero) {
    Make(true);
    svc.status = 1;
    for (int i = 0; i < kLoginTimeoutTicks - 1; ++i) seq->OnTimer();
    EXPECT_EQ(0, view.failures);
    svc.status = 3;  // ready, waiting for the confirmation answer: no ticks counted
    for (int i = 0; i < 100; ++i) seq->OnTimer();
    EXPECT_EQ(kLoginTimeoutTicks - 1, seq->Ticks());
    svc.status = 1;
    seq->OnTimer();
    EXPECT_EQ(1, view.failures);
    EXPECT_EQ("USERLOGINDLG_LOGINTIMEOUT", view.pending);
    seq->BeginAttempt();  // the next attempt
    EXPECT_EQ(0, seq->Ticks());
    seq->OnTimer();
    EXPECT_EQ(1, seq->Ticks());
}

TEST_F(Stages, RefusedOrNotLoggedInFailsAtOnce) {
    for (int status : {0, 2}) {
        Make(true);
        view.failures = 0;
        svc.status = status;
        seq->OnTimer();
        EXPECT_EQ(1, view.failures) << status;
    }
}

TEST_F(Stages, WalksTheStagesInOrderAndFinishes) {
    Make(true);
    svc.status = 3;
    seq->OnTimer();
    EXPECT_FALSE(seq->Started());  // the confirmation answer is not in yet
    svc.confirmInfo = true;
    seq->OnTimer();
    ASSERT_TRUE(seq->Started());
    EXPECT_EQ((std::vector<int>{32, 31, 23, 21, 20, 34, 22, 37}), svc.subscribed);
    EXPECT_EQ((std::vector<int>{32, 0, 31, 23, 21, 20, 34, 22, 37}), svc.queued);
    seq->OnTimer();
    EXPECT_EQ("USERLOGINDLG_QRYSTL", view.statusTexts.back());
    EXPECT_EQ(0, Deliver(32, false, 0));  // a non-last answer leaves the stage open
    seq->OnTimer();
    EXPECT_EQ(0, seq->Stage());
    EXPECT_EQ(0, Deliver(32, true, 0));
    seq->OnTimer();
    EXPECT_EQ("USERLOGINDLG_QRYINST", view.statusTexts.back());
    EXPECT_EQ(2, seq->Stage());
    const size_t shown = view.statusTexts.size();
    seq->OnTimer();
    EXPECT_EQ(shown, view.statusTexts.size());  // unchanged stage, unchanged text
    svc.store["SR509"] = {"CZCE", "SR509"};
    Deliver(31, true, 0);
    EXPECT_EQ("SR509", svc.lastMap["sr509"]);
    for (int bid : {23, 21, 20, 34, 22}) Deliver(bid, true, kNoRecordErrorID);  // empty answers complete
    seq->OnTimer();
    EXPECT_EQ("USERLOGINDLG_QRYPOSCOMB", view.statusTexts.back());
    Deliver(37, true, 0);
    seq->OnTimer();
    EXPECT_EQ(1, view.finished);
    EXPECT_EQ((std::vector<int>{32, 31, 23, 21, 34, 37, 22, 20}), svc.unsubscribed);
    EXPECT_EQ(0, view.failures);
}

TEST_F(Stages, ConfirmedDayCachedDataAndNoCombination) {
    Make(false);
    svc.status = 3;
    svc.confirmInfo = svc.confirmed = true;
    svc.products = 3;
    svc.instruments = 2;
    svc.store["CF001"] = {"CZCE", "CF001"};
    seq->OnTimer();
    EXPECT_EQ((std::vector<int>{23, 21, 20, 34, 22}), svc.queued);
    EXPECT_TRUE(seq->Flag(0));
    EXPECT_TRUE(seq->Flag(1));
    EXPECT_TRUE(seq->Flag(7));
    EXPECT_FALSE(svc.lastMap.empty());  // the map exists before any answer
    seq->OnTimer();
    EXPECT_EQ("USERLOGINDLG_QRYFUND", view.statusTexts.back());
    for (const std::string& t : view.statusTexts) EXPECT_NE("USERLOGINDLG_QRYSTL", t);
    // Instruments cached but no products: only the product query is added.
    FakeService svc2;
    svc2.status = 3;
    svc2.confirmInfo = true;
    svc2.instruments = 1;
    FakeView view2;
    LoginQuerySequence seq2(&svc2, &view2, false);
    view2.seq = &seq2;
    seq2.OnTimer();
    EXPECT_EQ((std::vector<int>{32, 0, 23, 21, 20, 34, 22}), svc2.queued);
}

// After a login on a new trading day the old day's products and instruments are known, and the
// new day's are asked for all the same; the stage waits for their answer.
TEST_F(Stages, NewDayAsksForTheReferenceDataAgain) {
    Make(false);
    seq->QueryReferenceDataAnew();
    svc.status = 3;
    svc.confirmInfo = true;
    svc.products = 3;
    svc.instruments = 2;
    seq->OnTimer();
    EXPECT_EQ((std::vector<int>{32, 0, 31, 23, 21, 20, 34, 22}), svc.queued);
    EXPECT_FALSE(seq->Flag(1));
    Deliver(BID_RspQryInstrument, true, 0);
    EXPECT_TRUE(seq->Flag(1));
}

// Which login after a reconnect starts a new day for the session.
TEST(DayRolloverRule, AnotherDayOrAnUnconfirmedStatement) {
    struct Case {
        const char* session;
        const char* login;
        bool confirmed;
        bool rollover;
    } cases[] = {
        {"20261214", "20261215", true, true},    // the day settled while logged in
        {"20261214", "20261215", false, true},
        {"20261214", "20261214", false, true},   // the statement of the day not confirmed
        {"20261214", "20261214", true, false},   // a plain reconnect
        {"20261214", "", true, false},           // no day in the answer
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rollover, IsDayRollover(c.session, c.login, c.confirmed)) << c.session << " " << c.login << " " << c.confirmed;
}

TEST_F(Stages, TwoErrorAnswersGiveOneFailure) {
    Make(true);
    svc.status = 3;
    svc.confirmInfo = true;
    seq->OnTimer();
    EXPECT_EQ(-1, Deliver(21, true, 90));
    EXPECT_EQ(-1, Deliver(20, true, 91));
    EXPECT_EQ(1, view.posted);
    // Another size or id is ignored.
    std::vector<char> pkg = Answer(23, true, 90);
    int32_t wrong = 5;
    std::memcpy(pkg.data() + 8, &wrong, sizeof(wrong));
    EXPECT_EQ(0, LoginQuerySequence::OnLoginQryPackage(kLoginQueryGID, pkg.data()));
    // An answer after the dialog is gone reaches nothing.
    seq.reset();
    EXPECT_EQ(0, Deliver(21, true, 90));
}

// Once the login is answered, a phase that hears nothing from the front for the bound ends the
// attempt with its own message; every answer, a partial one too, starts the wait again. The
// logging-in state keeps only its own tick limit.
TEST_F(Stages, PhaseWithoutAnswerEndsTheAttemptAfterTheBound) {
    struct Case {
        const char* name;
        bool confirmInfo;
        std::vector<int> answered;
        int stalled;  // the stage that gets a partial answer, then nothing
        const char* phase;
    };
    const Case cases[] = {
        {"settlement-confirmation answer", false, {}, 0, "USERLOGINDLG_QRYSTLCONFIRM"},
        {"funds", true, {32, 31}, 23, "USERLOGINDLG_QRYFUND"},
        {"combination details", true, {32, 31, 23, 21, 20, 34, 22}, 37, "USERLOGINDLG_QRYPOSCOMB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc = FakeService();
        view = FakeView();
        Make(true);
        svc.status = 3;
        svc.confirmInfo = c.confirmInfo;
        seq->OnTimer();
        for (int bid : c.answered) Deliver(bid, true, 0);
        seq->OnTimer();
        clock.Advance(kLoginAnswerBoundMs - 100);
        seq->OnTimer();
        EXPECT_TRUE(view.unanswered.empty());
        if (c.stalled) {
            Deliver(c.stalled, false, 0);
            clock.Advance(kLoginAnswerBoundMs - 100);
            seq->OnTimer();
            EXPECT_TRUE(view.unanswered.empty());
        }
        clock.Advance(100);
        seq->OnTimer();
        ASSERT_EQ(1u, view.unanswered.size());
        EXPECT_EQ(c.phase, view.unanswered[0].first);
        EXPECT_EQ(kLoginAnswerBoundMs / 1000, view.unanswered[0].second);
        EXPECT_FALSE(seq->Started());
        seq->OnTimer();
        EXPECT_EQ(1u, view.unanswered.size());
        EXPECT_EQ(0, view.finished);
    }
    // Logging in counts ticks, not this bound.
    svc = FakeService();
    view = FakeView();
    Make(true);
    svc.status = 1;
    clock.Advance(10 * kLoginAnswerBoundMs);
    seq->OnTimer();
    EXPECT_TRUE(view.unanswered.empty());
    EXPECT_EQ(0, view.failures);
}

// A password change carried by the attempt: sent when the front refuses the login for a password
// that must change (then the same login again with the new password) or once the login is ready
// (then the queries); an error answer, a refused request or silence end the attempt.
TEST_F(Stages, PasswordChangeCarriedByTheAttempt) {
    enum class Then { LogInAgain, Queries, FailsWithAnswer, Fails, Unanswered };
    struct Case {
        const char* name;
        int status;
        int loginError;
        int requestResult;
        int answer;  // -1: none
        Then then;
    };
    const Case cases[] = {
        {"expired, change accepted", 2, 141, 0, 0, Then::LogInAgain},
        {"first login, change accepted", 2, 140, 0, 0, Then::LogInAgain},
        {"weak password, change refused", 2, 131, 0, 142, Then::FailsWithAnswer},
        {"wrong password", 2, 3, 0, -1, Then::Fails},
        {"ready login", 3, 0, 0, 0, Then::Queries},
        {"request refused", 2, 141, -999, -1, Then::Fails},
        {"no answer", 2, 141, 0, -1, Then::Unanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc = FakeService();
        view = FakeView();
        Make(true);
        seq->SetPasswordChange("9999", "880006", "old8pass", "new8pass");
        svc.status = c.status;
        svc.confirmInfo = true;
        svc.loginError = c.loginError;
        svc.changeResult = c.requestResult;
        seq->OnTimer();
        const bool sent = c.then != Then::Fails || c.requestResult != 0;
        EXPECT_EQ(sent ? 1u : 0u, svc.changes.size());
        if (sent) { EXPECT_EQ("9999 880006 old8pass new8pass", svc.changes[0]); }
        if (c.answer >= 0) { EXPECT_EQ(0, DeliverChangeAnswer(c.answer, c.answer ? "CTP:too weak" : "")); }
        if (c.then == Then::Unanswered) {
            seq->OnTimer();
            EXPECT_TRUE(view.unanswered.empty());  // the refused login waits for the change
            EXPECT_EQ(0, view.failures);
            clock.Advance(kLoginAnswerBoundMs);
        }
        seq->OnTimer();
        EXPECT_EQ(c.then == Then::LogInAgain ? std::vector<std::string>{"new8pass"} : std::vector<std::string>{},
                  view.again);
        EXPECT_EQ(c.then == Then::FailsWithAnswer ? std::vector<std::string>{"CTP:too weak"} : std::vector<std::string>{},
                  view.failedWith);
        EXPECT_EQ(c.then == Then::Fails ? 1 : 0, view.failures);
        EXPECT_EQ(c.then == Then::Unanswered ? 1u : 0u, view.unanswered.size());
        if (c.then == Then::Unanswered) { EXPECT_EQ("USERLOGINDLG_CHANGEPWD", view.unanswered[0].first); }
        if (c.then == Then::Queries) {
            seq->OnTimer();
            EXPECT_TRUE(seq->Started());
        }
        EXPECT_FALSE(seq->PasswordChangeSent());
        // The answer's subscription ends with the change.
        const auto count = [](const std::vector<int>& v, int bid) { return std::count(v.begin(), v.end(), bid); };
        EXPECT_EQ(count(svc.subscribed, BID_RspUserPasswordUpdate), count(svc.unsubscribed, BID_RspUserPasswordUpdate));
        // The change is sent once: a later refusal fails the attempt.
        svc.status = 2;
        svc.loginError = 141;
        const size_t changes = svc.changes.size();
        seq->OnTimer();
        EXPECT_EQ(changes, svc.changes.size());
    }
}

TEST(GaugeBands, StepAndBandEdges) {
    struct Case {
        int a, value, expect;
    };
    const Case cases[] = {
        {0, 0, 2},       {0, 99, 100},    {0, 100, 100}, {1, 0, 100},  {1, 150, 152},
        {3, 120, 300},   {9, 998, 1000},  {9, 1000, 1000}, {1, -1, 100}, {0, 2147483646, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expect, NextGaugeValue(c.a, 1000, c.value)) << c.a << " " << c.value;
}

TEST(InstrumentIdMap, CzceDecadeAndOwnKeys) {
    struct Case {
        int year;
        const char* id;
        const char* key;
    };
    const Case cases[] = {
        {2015, "SR509", "sr1509"}, {2010, "SR509", "sr1509"}, {2018, "SR509", "sr2509"},
        {2029, "SR001", "sr3001"}, {2029, "SR909", "sr2909"}, {2025, "AP601", "ap2601"},
    };
    for (const Case& c : cases) {
        FakeService svc;
        svc.store[c.id] = {"CZCE", c.id};
        svc.store["rb2510"] = {"SHFE", "rb2510"};
        svc.store["TA"] = {"CZCE", "TA"};  // no digit: only its own key
        std::map<std::string, std::string> map;
        BuildInstrumentIdMap(svc, c.year, map);
        EXPECT_EQ(c.id, map[c.key]) << c.year;
        std::string own = c.id;
        for (char& ch : own) ch = static_cast<char>(std::tolower(ch));
        EXPECT_EQ(c.id, map[own]);
        EXPECT_EQ("rb2510", map["rb2510"]);
        EXPECT_EQ(4u, map.size());  // the CZCE key, the own keys of the three ids
        EXPECT_EQ("TA", map["ta"]);
    }
}

// --- start-up routines

TEST(PurgeOldLogs, HourlyFilesOlderThanSixDays) {
    const std::string dir = TempDir();
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 20;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    const std::time_t now = std::mktime(&t);
    for (const char* name : {"2026011223.log", "2026011300.log", "2026011400.log", "20260110.log", "ab26011000.log",
                             "2026011000.txt"})
        WriteFile(dir + "/" + name, "x");
    ::mkdir((dir + "/2026010100.log").c_str(), 0700);  // a folder is no file
    PurgeOldLogs(dir, now);
    EXPECT_NE(0, ::access((dir + "/2026011223.log").c_str(), F_OK));
    for (const char* kept : {"2026011400.log", "20260110.log", "ab26011000.log", "2026011000.txt", "2026010100.log"})
        EXPECT_EQ(0, ::access((dir + "/" + kept).c_str(), F_OK)) << kept;
    // The limit is YYYYMMDD00 of six days before (2026011400): that file stays, the day before goes.
    EXPECT_NE(0, ::access((dir + "/2026011300.log").c_str(), F_OK));
}

// Days to an option's expiry are counted from the trading day, whatever the clock says; an
// expired option gets no line (never a negative count).
TEST(OptionExpiry, DaysCountedFromTheTradingDay) {
    struct Case {
        const char* tradingDay;
        const char* expiry;
        int maxDays;
        int days;  // -1: no line
    } const cases[] = {
        {"20250612", "20250725", 30, -1},  // 43 days: not due
        {"20250625", "20250725", 30, 30},  // at the bound
        {"20250626", "20250725", 30, 29},  // due
        {"20250725", "20250725", 30, 0},   // the last day
        {"20250728", "20250725", 30, -1},  // expired
        {"20241231", "20250101", 30, 1},   // year boundary
        {"20250131", "20250303", 30, -1},  // 31 days over a short February: not due
        {"20250131", "20250302", 30, 30},  // February 2025 has 28 days
        {"20240228", "20240301", 30, 2},   // a leap day between
        {"20250630", "20250701", 30, 1},   // month boundary
        {"20250325", "20250401", 30, 7},   // across the spring clock change
        {"20251020", "20251103", 30, 14},  // across the autumn one
        {"", "20250725", 30, -1},          // no trading day known
        {"20250612", "", 30, -1},          // no expiry date
    };
    for (const Case& c : cases) {
        const std::vector<ExpiringOption> one = {{"cu2508C80000", c.expiry, '2'}};
        const std::string text = OptionExpiryText(one, c.maxDays, c.tradingDay);
        const std::string want = c.days < 0 ? std::string()
                                            : "\xB3\xD6\xB2\xD6\xC6\xDA\xC8\xA8\xBA\xCF\xD4\xBC" "cu2508C80000"
                                              "\xBB\xB9\xD3\xD0" + std::to_string(c.days) + "\xCC\xEC\xB5\xBD\xC6\xDA\n";
        EXPECT_EQ(want, text) << c.tradingDay << " -> " << c.expiry;
    }
}

// The demo holding on its trading day: every expiry lies 43 to 67 days ahead, so no
// warning at 30 days, whatever this machine's date; one instrument held twice gives one line;
// futures get none; the text is cut at 10240 bytes.
TEST(OptionExpiry, LinesPerInstrumentAndCut) {
    const std::vector<ExpiringOption> demo = {
        {"SR509P5900", "20250813", '2'}, {"cu2508C80000", "20250725", '2'}, {"m2509-C-3000", "20250818", '2'}};
    EXPECT_EQ("", OptionExpiryText(demo, 30, "20250612"));
    std::vector<ExpiringOption> positions = {
        {"m2607-C-3000", "20260612", '2'}, {"m2607-C-3000", "20260612", '2'},  // one line per instrument
        {"rb2610", "20260611", '1'},                                           // futures: none
        {"au2608C600", "20260720", '6'},                                       // too far
    };
    const std::string text = OptionExpiryText(positions, 3, "20260610");
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n'));
    EXPECT_NE(std::string::npos, text.find("m2607-C-3000\xBB\xB9\xD3\xD0" "2"));
    std::vector<ExpiringOption> many;
    for (int i = 0; i < 1000; ++i) many.push_back({"opt" + std::to_string(i), "20260611", '2'});
    EXPECT_EQ(10239u, OptionExpiryText(many, 3, "20260610").size());
    EXPECT_TRUE(OptionExpiryText(positions, 0, "20260610").empty());
}

// The flow check looks at the private folder's flow/ only: it is made when missing, a flow/
// that cannot be a writable folder fails the check, and nothing appears beside the program.
TEST(FlowFiles, CheckedInThePrivateFolderOnly) {
    struct Case {
        const char* name;
        std::function<void(const std::string& priv)> setup;
        bool writable;
    };
    const Case cases[] = {
        {"fresh folder", [](const std::string&) {}, true},
        {"flow/ already there", [](const std::string& priv) { ::mkdir((priv + "/flow").c_str(), 0700); }, true},
        {"flow is a file", [](const std::string& priv) { WriteFile(priv + "/flow", ""); }, false},
        {"flow links nowhere",
         [](const std::string& priv) { ::symlink("/nonexistent/folder", (priv + "/flow").c_str()); }, false},
        // Root writes into any folder: the mode speaks only to other users.
        {"private folder read-only", [](const std::string& priv) { ::chmod(priv.c_str(), 0500); }, ::geteuid() == 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir();
        const std::string priv = dir + "/quillmarsh-" + std::to_string(::geteuid());
        ASSERT_EQ(0, ::mkdir(priv.c_str(), 0700));
        c.setup(priv);
        {
            qm::ScopedProgramDir program(dir);
            EXPECT_EQ(c.writable, CheckFlowFilesWritable());
        }
        struct stat st;
        if (c.writable) { EXPECT_TRUE(::stat((priv + "/flow").c_str(), &st) == 0 && S_ISDIR(st.st_mode)); }
        std::vector<std::string> beside;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.') beside.push_back(e->d_name);
            ::closedir(d);
        }
        EXPECT_EQ(std::vector<std::string>{"quillmarsh-" + std::to_string(::geteuid())}, beside);
        ::chmod(priv.c_str(), 0700);
    }
}

// --- verification code and keyboard

TEST(VerifyCodes, AlphabetAndComparison) {
    std::srand(7);
    for (int i = 0; i < 200; ++i) {
        const std::string code = VerifyCode::Draw(32);
        ASSERT_EQ(4u, code.size());
        EXPECT_EQ(std::string::npos, code.find_first_of("ilozILOZ")) << code;
        const std::string digits = VerifyCode::Draw(10);
        EXPECT_EQ(std::string::npos, digits.find_first_not_of("0123456789")) << digits;
    }
    struct Case {
        const char* typed;
        const char* code;
        bool ok;
    };
    const Case cases[] = {{"ab3x", "ab3x", true}, {"AB3X", "ab3x", true}, {"ab3x  ", "ab3x", true},
                          {"ab3", "ab3x", false}, {" ab3x", "ab3x", false}, {"ab3y", "ab3x", false}, {"", "ab3x", false}};
    for (const Case& c : cases) EXPECT_EQ(c.ok, VerifyCode::Matches(c.typed, c.code)) << c.typed;
}

TEST(VirtualKeys, BlocksShuffledSeparately) {
    std::srand(11);
    const std::string a = ShuffledKeyCharacters(), b = ShuffledKeyCharacters();
    ASSERT_EQ(68u, a.size());
    for (const std::string& s : {a, b}) {
        std::string digits = s.substr(0, 10), letters = s.substr(10, 26), symbols = s.substr(36);
        std::sort(digits.begin(), digits.end());
        std::sort(letters.begin(), letters.end());
        EXPECT_EQ("0123456789", digits);
        EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWXYZ", letters);
        EXPECT_EQ(32u, symbols.size());
        EXPECT_NE(std::string::npos, symbols.find('&'));
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(wxPoint(1, 1), CharacterKeyPosition(0));
    EXPECT_EQ(wxPoint(1 + 26 * 11, 1), CharacterKeyPosition(11));
    EXPECT_EQ(wxPoint(1 + 26 * 7, 131), CharacterKeyPosition(67));
}

// --- beep thread

TEST(BeepThread, CollapsesRequestsAndStopsWithinAPass) {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<int> beeps;
    bool hold = true;
    qm::SetBeeper([&](int32_t, int32_t ms) {
        std::unique_lock<std::mutex> lk(lock);
        beeps.push_back(ms);
        cv.notify_all();
        cv.wait(lk, [&] { return !hold || ms != 1200; });  // the long beep lasts until released
    });
    CBeepThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Request(1));
    {
        std::unique_lock<std::mutex> lk(lock);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(10), [&] { return beeps.size() == 1; }));
    }
    // Taken in one pass: 1, then 2 gives the two short beeps; 3 alone gives nothing.
    ASSERT_TRUE(thread.Request(1));
    ASSERT_TRUE(thread.Request(2));
    {
        std::lock_guard<std::mutex> lk(lock);
        hold = false;
    }
    cv.notify_all();
    {
        std::unique_lock<std::mutex> lk(lock);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(10), [&] { return beeps.size() == 3; }));
    }
    ASSERT_TRUE(thread.Request(3));
    thread.Stop();
    EXPECT_EQ((std::vector<int>{1200, 300, 300}), beeps);
    EXPECT_FALSE(thread.Request(1));
    qm::SetBeeper(nullptr);
}

// --- crash handler

namespace {
// A real invalid write: the undefined-behaviour checker of the sanitizer build would end the
// child before the fault.
__attribute__((no_sanitize_undefined)) void WriteThroughNull() {
    // The pointer itself volatile: an optimiser may not drop or replace the write.
    volatile int* volatile p = nullptr;
    *p = 1;
}

// The child crashes; with asUser it first becomes an unprivileged user (root writes anywhere).
int CrashChild(const std::string& dir, bool asUser = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (asUser && ::geteuid() == 0 && ::setgid(65534) != 0) ::_exit(2);
        if (asUser && ::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
        qm::InstallCrashHandler(dir);
        WriteThroughNull();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}
} // namespace

TEST(CrashHandler, TextDumpThenTheSignalsDefault) {
    const std::string dir = TempDir() + "/";
    EXPECT_EQ(SIGSEGV, CrashChild(dir));
    const std::string dump = ReadFile(dir + "Exception.dmp");
    EXPECT_NE(std::string::npos, dump.find("SIGSEGV"));
    EXPECT_NE(std::string::npos, dump.find("backtrace"));
    struct stat st;
    ASSERT_EQ(0, ::stat((dir + "Exception.dmp").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(0, ::access((dir + "Exception.log").c_str(), F_OK));
    const std::string ro = TempDir() + "/";
    ::chmod(ro.c_str(), 0555);
    EXPECT_EQ(SIGSEGV, CrashChild(ro, true));
    EXPECT_NE(0, ::access((ro + "Exception.dmp").c_str(), F_OK));
    EXPECT_NE(0, ::access((ro + "Exception.log").c_str(), F_OK));
}
