// The update client against a loopback update server, with the questions, the progress pop-up,
// the close request and the program start recorded.
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Clock.h"
#include "terminal/app/Update.h"
#include "terminal/app/UpdatePacket.h"
#include "terminal/util/MyXML.h"
#include "tests/app/UpdateServerKit.h"

using namespace qmupd;
using qmtest::WaitUntil;

namespace {

// Drives the real client, Cdoupdate, through whole updates and compares what it asked, requested,
// wrote and started. A test publishes a signed description and files, builds a client from Env,
// and lets Run wait for its end; the callbacks in Env write to the Recorder from the client's side
// while the test reads it under the same mutex. The program start is real: this script stands in
// for the updater and writes its argument count to "updater-ran" in its own folder, so the file
// shows both that it ran and how.
const char* const kUpdaterScript = "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/updater-ran\"\n";

// Description turns an entry into a listed name and digest, Publish into a served body. Giving the
// two different lists makes a file whose bytes do not match its digest.
struct ServedFile {
    std::string name;
    std::string content;
    std::string digest; // empty: the content's
};

// Shared between the client's thread and the test, with mu guarding what changes during a run.
// okPressed and onAsk are set by the tests without the lock, which holds only because they do so
// before the client starts.
struct Recorder {
    std::mutex mu;
    std::vector<std::string> asked;
    // Taken from the front, one for each question; once empty, Env's Ask falls back to the
    // agreeing answer.
    std::deque<int> answers;
    std::vector<std::string> progress;
    int closeCalls = 0;
    bool okPressed = false;
    std::function<void(const std::string&)> onAsk;

    // Returns a copy, so the caller can compare it without holding the lock while the client may
    // still add questions.
    std::vector<std::string> Asked() {
        std::lock_guard<std::mutex> g(mu);
        return asked;
    }
    std::vector<std::string> Progress() {
        std::lock_guard<std::mutex> g(mu);
        return progress;
    }
};

// Stands in for the pop-up: it is ready at once and keeps just the texts, dropping both flags. It
// holds a reference, so the Recorder must outlive the client that owns it.
class FakeProgress : public IUpdateProgress {
public:
    explicit FakeProgress(Recorder& r) : m_r(r) {}
    bool WaitReady() override { return true; }
    void Show(const std::string& text, bool, bool) override {
        std::lock_guard<std::mutex> g(m_r.mu);
        m_r.progress.push_back(text);
    }
    void ShowDefault(const std::string& text) override { Show(text, false, true); }
    bool OkPressed() const override { return m_r.okPressed; }

private:
    Recorder& m_r;
};

// The callbacks made here capture the fixture. Tests keep their clients as locals of the test
// body, so a client is gone before the members it reports to.
class UpdateRoad : public ::testing::Test {
public:
    void SetUp() override {
        dir = qmtest::MakeTempDir() + "/";
        key.WritePublicPem(dir + "UpdateKey.pem");
        WriteAutoUpdate(server.Port(), "");
    }

    // The ignoreversion element appears only for a non-empty text. Tests call this again to
    // replace the file with another port or a skipped version, before they build the client.
    void WriteAutoUpdate(uint16_t port, const std::string& ignore) {
        std::string x = "<update><ServerIP>127.0.0.1</ServerIP><ServerPort>" + std::to_string(port) +
                        "</ServerPort><updatefile>desc.xml</updatefile>";
        if (!ignore.empty()) x += "<ignoreversion>" + ignore + "</ignoreversion>";
        qmtest::WriteFileBytes(dir + "AutoUpdate.xml", x + "</update>");
    }

    // A null note leaves the element out, which the client reports as a parse error; an empty note
    // writes an empty element, which is accepted. Being static lets the setup lambdas, which
    // capture nothing, call it.
    static std::string Description(const std::string& version, const std::string& vmin, const char* note,
                                   const std::vector<ServedFile>& files) {
        std::string x = "<update><version>" + version + "</version><version_min>" + vmin +
                        "</version_min><version_svrpath>ver2</version_svrpath>";
        if (note) x += std::string("<note>") + note + "</note>";
        x += "<ReplaceFiles>";
        for (const ServedFile& f : files)
            x += "<file sha256=\"" + (f.digest.empty() ? Sha256Hex(f.content.data(), f.content.size()) : f.digest) +
                 "\">" + f.name + "</file>";
        return x + "</ReplaceFiles></update>";
    }

    // Serves the description, its signature and the files.
    void Publish(const std::string& description, const std::vector<ServedFile>& files) {
        server.SetFile("desc.xml", description);
        // The signature covers the exact text, so any change to the description needs a new
        // Publish.
        server.SetFile("desc.xml.sig", key.Sign(description));
        // The "ver2\" prefix has to match the version_svrpath that Description writes, since the
        // client requests files by that joined name.
        for (const ServedFile& f : files) server.SetFile("ver2\\" + f.name, f.content);
    }

    UpdateEnv Env(const std::string& local) {
        UpdateEnv env;
        env.ProgramDir = dir;
        env.LocalVersion = local;
        env.KeyFile = dir + "UpdateKey.pem";
        env.Ask = [this](const std::string& text, int ask, const std::atomic<bool>&) {
            std::function<void(const std::string&)> hook;
            int answer;
            {
                std::lock_guard<std::mutex> g(rec.mu);
                rec.asked.push_back(text);
                // The hook is copied under the lock and called after it is released. The mutex is
                // not recursive, so a hook that used Asked or Progress under the lock would hang.
                hook = rec.onAsk;
                if (!rec.answers.empty()) {
                    answer = rec.answers.front();
                    rec.answers.pop_front();
                } else {
                    // Without a scripted answer each question is agreed to, so an update runs on
                    // to its end unless the test says otherwise.
                    answer = ask == kAskYesNo ? kAnswerYes : kAnswerOk;
                }
            }
            if (hook) hook(text);
            return answer;
        };
        env.MakeProgress = [this]() { return std::unique_ptr<IUpdateProgress>(new FakeProgress(rec)); };
        env.CloseReportWindow = [this]() {
            std::lock_guard<std::mutex> g(rec.mu);
            ++rec.closeCalls;
            return true;
        };
        // Taken from the default environment, so the tests launch a real process and can check the
        // file it leaves.
        env.StartProgram = DefaultUpdateEnv().StartProgram;
        return env;
    }

    // Runs the client until its thread ends or the updater was started.
    void Run(Cdoupdate& u) {
        // A failed ASSERT here leaves only Run; the calling test goes on with its own checks.
        ASSERT_TRUE(u.HasServer());
        u.Start();
        // Two ends are needed: a refused or failed update ends the thread, while after a
        // successful start the thread may still be busy closing the window.
        ASSERT_TRUE(WaitUntil(
            [&] { return u.IsThreadEnded() || u.GetState() == Cdoupdate::STATE_UPDATER_STARTED; }, 20000))
            << "state " << u.GetState() << " requests " << server.Requests().size() << " asked " << rec.Asked().size();
    }

    // Looks below the current dir, which the refusal test changes for each case. stat follows
    // links, so a link to nothing counts as absent.
    bool Exists(const std::string& rel) {
        struct stat st;
        return ::stat((dir + rel).c_str(), &st) == 0;
    }

    std::string dir;
    qmtest::SigningKey key;
    qmtest::UpdateServer server;
    Recorder rec;
};

const std::vector<ServedFile> kTwoFiles = {{"a.dll", "AAAA-content", ""}, {"b.exe", "BBBB-content", ""}};

} // namespace

TEST_F(UpdateRoad, NewerVersionDownloadsBothFilesStartsTheUpdaterAndClosesTheWindow) {
    Publish(Description("1.2.3.10", "1.0.0.0", "fix", kTwoFiles), kTwoFiles);
    // The description does not list the updater, so it has to be in the folder already, and
    // executable, for the start to succeed.
    qmtest::WriteFileBytes(dir + "Renovex", kUpdaterScript);
    ::chmod((dir + "Renovex").c_str(), 0755);
    Cdoupdate u(Env("1.2.3.4"));
    Run(u);
    // The updater's shell makes the file before it writes the count.
    ASSERT_TRUE(WaitUntil([&] { return !qmtest::ReadFileBytes(dir + "updater-ran").empty(); }));

    EXPECT_EQ(std::vector<std::string>({"检测到有更新的版本，是否立即更新？\n\n新版本号  ：1.2.3.10\n本地版本号：1.2.3.4"
                                        "\n\n更新说明  ：fix"}),
              rec.Asked());
    // The signature is fetched right after the description and before any file; the files follow
    // in path order.
    EXPECT_EQ(std::vector<std::string>({"desc.xml", "desc.xml.sig", "ver2\\a.dll", "ver2\\b.exe"}), server.Requests());
    EXPECT_EQ("AAAA-content", qmtest::ReadFileBytes(dir + "update/ver2/a.dll"));
    EXPECT_EQ("BBBB-content", qmtest::ReadFileBytes(dir + "update/ver2/b.exe"));
    // One line to begin, two for each file and one at the end: six for two files.
    EXPECT_EQ(std::vector<std::string>({"开始下载升级文件", "1/2 \t下载a.dll......", "(完成下载a.dll)",
                                        "2/2 \t下载b.exe......", "(完成下载b.exe)", "下载完毕"}),
              rec.Progress());
    EXPECT_EQ("0\n", qmtest::ReadFileBytes(dir + "updater-ran")); // started without arguments
    // The window is closed after the start, on the client's thread: the updater may write first.
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(rec.mu);
        return rec.closeCalls > 0;
    }, 60000));
    {
        std::lock_guard<std::mutex> g(rec.mu);
        EXPECT_EQ(1, rec.closeCalls);  // the first close ends the client's tries
    }
    EXPECT_EQ(Cdoupdate::STATE_UPDATER_STARTED, u.GetState());
}

TEST_F(UpdateRoad, NewUpdaterIsVerifiedPutInPlaceAndAskedAboutAfterTheLogin) {
    // The updater comes with the update this time; the folder holds no Renovex beforehand.
    const std::vector<ServedFile> files = {{"Renovex", kUpdaterScript, ""}, {"a.dll", "A", ""}};
    Publish(Description("2.0.0.0", "1.0.0.0", "", files), files);
    Cdoupdate u(Env("1.2.3.4"));
    // Adds the second question, about closing the terminal. The test above leaves this call out
    // and sees one question.
    u.SetLoginStarted();
    Run(u);
    ASSERT_TRUE(WaitUntil([&] { return Exists("updater-ran"); }));
    const std::vector<std::string> asked = rec.Asked();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(std::string::npos, asked[0].find("更新说明")); // empty note
    EXPECT_EQ("升级程序需要关闭交易终端以完成升级。\n\n点击[确定]将关闭交易终端，点击[取消]将取消此次升级。", asked[1]);
    EXPECT_EQ(kUpdaterScript, qmtest::ReadFileBytes(dir + "Renovex"));
    // The new updater is moved out of the download folder, not copied, so it must be gone from
    // there.
    EXPECT_FALSE(Exists("update/ver2/Renovex"));
    struct stat st;
    ASSERT_EQ(0, ::stat((dir + "Renovex").c_str(), &st));
    // The server delivers only bytes, so the client itself has to make the file executable.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

// Each case offers, downloads or starts nothing, and ends the update with the given questions.
TEST_F(UpdateRoad, RefusalsAndBadDescriptions) {
    const std::string bad(64, 'b');
    struct Case {
        const char* what;
        std::string local;
        // Runs after the folder, key and AutoUpdate.xml are in place and before the client is
        // built, so a case can replace or remove any of them.
        std::function<void(UpdateRoad&)> setup;
        std::vector<int> answers;
        std::vector<std::string> asked;
    };
    const std::string offer = "检测到有更新的版本，是否立即更新？\n\n新版本号  ：1.2.3.10\n本地版本号：1.2.3.4\n\n更新说明  ：n";
    std::vector<Case> cases = {
        {"tampered file", "1.2.3.4",
         [](UpdateRoad& t) {
             std::vector<ServedFile> served = kTwoFiles;
             // The description still lists the digest of "AAAA-content", so the offer is made and
             // the download then fails the check.
             served[0].content = "evil";
             t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), served);
         },
         {}, {offer, "下载升级文件失败，升级不成功。"}},
        {"bad signature", "1.2.3.4",
         [](UpdateRoad& t) {
             t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles);
             // A well-formed signature from the right key, but over another text. The client ends
             // without a question, as it does when the signature or the key is missing.
             t.server.SetFile("desc.xml.sig", t.key.Sign("something else"));
         },
         {}, {}},
        {"missing signature", "1.2.3.4",
         [](UpdateRoad& t) {
             t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles);
             // An empty result lets the server answer with its stored file, so only the signature
             // request fails.
             t.server.Answer = [](const std::string& name) {
                 return name == "desc.xml.sig" ? MakePacket(UPDATE_CMD_FAILURE, "") : std::string();
             };
         },
         {}, {}},
        {"no key beside the program", "1.2.3.4",
         [](UpdateRoad& t) {
             t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles);
             ::unlink((t.dir + "UpdateKey.pem").c_str());
         },
         {}, {}},
        {"equal version", "1.2.3.10",
         [](UpdateRoad& t) { t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles); }, {}, {}},
        {"skipped version written differently", "1.2.3.0",
         [](UpdateRoad& t) {
             t.WriteAutoUpdate(t.server.Port(), "1,2,3,4");
             t.Publish(Description("1.2.3.4", "1.0", "n", kTwoFiles), kTwoFiles);
         },
         {}, {}},
        {"local version below version_min", "1.2.3.4",
         [](UpdateRoad& t) { t.Publish(Description("1.3.0.0", "1.2.4.0", "n", kTwoFiles), kTwoFiles); }, {},
         {"本地版本号过低，不能自动升级。请下载最新版本重新安装。"}},
        {"missing note", "1.2.3.4",
         [](UpdateRoad& t) { t.Publish(Description("1.2.3.10", "1.0", nullptr, kTwoFiles), kTwoFiles); }, {},
         {"升级文件解析错误，升级不成功。"}},
        {"not xml", "1.2.3.4", [](UpdateRoad& t) { t.Publish("garbage, no xml", {}); }, {},
         {"升级文件解析错误，升级不成功。"}},
        {"no files listed", "1.2.3.4", [](UpdateRoad& t) { t.Publish(Description("1.2.3.10", "1.0", "n", {}), {}); },
         {}, {}},
        {"file outside update/", "1.2.3.4",
         [](UpdateRoad& t) {
             // From update/ver2 two steps up lead to the program's folder, so this name would land
             // at dir + "evil". Parsing refuses it before any offer.
             const std::vector<ServedFile> evil = {{"..\\..\\evil", "x", ""}};
             t.Publish(Description("1.2.3.10", "1.0", "n", evil), evil);
         },
         {}, {"升级文件解析错误，升级不成功。"}},
        {"another file than the description", "1.2.3.4",
         [](UpdateRoad& t) {
             t.server.Answer = [](const std::string&) {
                 // A file frame carries the name, a zero byte and then the content. The zero is
                 // added as a char because a string literal would end at it.
                 return MakePacket(UPDATE_CMD_FILE, std::string("other.xml") + '\0' + "x");
             };
         },
         {}, {"升级文件错误，升级不成功。"}},
        {"server closes early", "1.2.3.4", [](UpdateRoad& t) { t.server.Answer = [](const std::string&) { return "close"; }; },
         {}, {}},
        {"refused, version ignored", "1.2.3.4",
         [](UpdateRoad& t) { t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles); },
         {kAnswerNo, kAnswerYes}, {offer, "您选择了不立即更新，以后是否忽略此版本更新？"}},
        {"pop-up OK pressed", "1.2.3.4",
         [](UpdateRoad& t) {
             t.Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles);
             // The offer is accepted by default, then the pressed OK stops the download without a
             // further message.
             t.rec.okPressed = true;
         },
         {}, {offer}},
    };
    std::string refusedDir;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.asked.clear();
        rec.progress.clear();
        rec.okPressed = false;
        // Answer takes precedence over the stored files, so one left from an earlier case would
        // decide this one too.
        server.Answer = nullptr;
        // A new folder keeps a deleted key, a skipped version or downloaded files from reaching
        // the next case.
        dir = qmtest::MakeTempDir() + "/";
        key.WritePublicPem(dir + "UpdateKey.pem");
        WriteAutoUpdate(server.Port(), "");
        rec.answers.assign(c.answers.begin(), c.answers.end());
        c.setup(*this);
        {
            // The inner scope destroys the client before the results are read and before the next
            // case changes the server and the recorder.
            Cdoupdate u(Env(c.local));
            Run(u);
            EXPECT_EQ(Cdoupdate::STATE_STOPPED, u.GetState());
        }
        EXPECT_EQ(c.asked, rec.Asked());
        EXPECT_FALSE(Exists("updater-ran"));
        EXPECT_FALSE(Exists("Renovex"));
        // A correct a.dll may remain after a stopped update; one with any other content may not.
        EXPECT_FALSE(Exists("update/ver2/a.dll") && qmtest::ReadFileBytes(dir + "update/ver2/a.dll") != "AAAA-content");
        EXPECT_FALSE(Exists("evil") || Exists("../evil"));
        // Only the refusal case scripts two answers. Another case with two would take over
        // refusedDir and the check after the loop.
        if (c.answers.size() == 2) refusedDir = dir;
    }
    CMyXML doc((refusedDir + "AutoUpdate.xml").c_str(), true, false);
    EXPECT_EQ("1.2.3.10", doc.GetNodeContentStr("update", "ignoreversion")); // the refusal case
}

// A folder below "update/" that links elsewhere: the download writes nothing through it.
TEST_F(UpdateRoad, NoFileIsWrittenThroughALinkOutOfTheUpdateFolder) {
    const std::string outside = qmtest::MakeTempDir() + "/";
    ASSERT_EQ(0, ::mkdir((dir + "update").c_str(), 0700));
    // The files would normally go to update/ver2, so following this link would put them in the
    // outside folder.
    ASSERT_EQ(0, ::symlink(outside.c_str(), (dir + "update/ver2").c_str()));
    Publish(Description("1.2.3.10", "1.0.0.0", "n", kTwoFiles), kTwoFiles);
    {
        Cdoupdate u(Env("1.2.3.4"));
        Run(u);
        EXPECT_EQ(Cdoupdate::STATE_STOPPED, u.GetState());
    }
    struct stat st;
    // Checked by the outside path itself, where a write through the link would show up.
    EXPECT_NE(0, ::stat((outside + "a.dll").c_str(), &st));
    EXPECT_NE(0, ::stat((outside + "b.exe").c_str(), &st));
    const std::vector<std::string> asked = rec.Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("下载升级文件失败，升级不成功。", asked.back());
    EXPECT_FALSE(Exists("updater-ran"));
}

TEST_F(UpdateRoad, SixtySecondsWithoutDataTimeOut) {
    for (const char* answer : {"silent", "garbage"}) {
        SCOPED_TRACE(answer);
        qm::ManualClock& clock = qmtest::LastingManualClockForUpdate();
        // Declared before the client, so the client is destroyed first and never outlives the
        // manual clock's scope.
        qm::ScopedClock scoped(clock);
        rec.asked.clear();
        server.Answer = [answer](const std::string&) {
            // 300 bytes of "g" hold no frame, so data that never forms a packet has to time out
            // like silence.
            return std::string(answer) == "silent" ? std::string("silent") : std::string(300, 'g');
        };
        Cdoupdate u(Env("1.2.3.4"));
        // Run is not used, since it would wait for an end that comes only when the clock below is
        // moved.
        u.Start();
        // The clock may move only once the client has sent its request; stepping earlier could
        // fall before the wait that is to time out.
        ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
        // Garbage that arrives after a step of the clock counts as data: step again.
        for (int i = 0; i < 3 && !u.IsThreadEnded(); ++i) {
            // One second more than the sixty-second limit.
            clock.Advance(61000);
            WaitUntil([&] { return u.IsThreadEnded(); }, 3000);
        }
        ASSERT_TRUE(u.IsThreadEnded());
        EXPECT_EQ(std::vector<std::string>({"下载升级文件超时，本次升级不成功。"}), rec.Asked());
        server.Answer = nullptr;
    }
}

TEST_F(UpdateRoad, ConnectionFailureIsReportedOnlyWhileDownloading) {
    {
        // No server: nothing is said.
        WriteAutoUpdate(1, "");
        Cdoupdate u(Env("1.2.3.4"));
        Run(u);
        EXPECT_TRUE(rec.Asked().empty());
    }
    WriteAutoUpdate(server.Port(), "");
    Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles);
    // The server goes away while the question is open: the download cannot connect.
    rec.onAsk = [this](const std::string& text) {
        // Only the offer starts with this text. The hook runs before Ask returns its answer, so
        // the server is already gone when the download begins.
        if (text.find("检测到") == 0) server.StopListening();
    };
    Cdoupdate u(Env("1.2.3.4"));
    Run(u);
    const std::vector<std::string> asked = rec.Asked();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("连接服务器失败，本次升级不成功。", asked[1]);
}

TEST_F(UpdateRoad, AFullReceiveBufferEndsTheDownload) {
    Publish(Description("1.2.3.10", "1.0", "n", kTwoFiles), kTwoFiles);
    // A frame that announces a huge length and keeps coming.
    server.Answer = [](const std::string& name) {
        if (name != "ver2\\a.dll") return std::string();
        std::string head = MakePacket(UPDATE_CMD_FILE, "").substr(0, kPacketHeadSize);
        // With the two lines below this gives F0 FF FF 7F, lowest byte first: a length of
        // 2147483632. It is positive, so the frame counts as unfinished rather than bad, and the
        // client keeps collecting.
        head[4] = '\xF0';
        head[5] = head[6] = '\xFF';
        head[7] = '\x7F';
        return head + std::string(20000, 'x');
    };
    UpdateEnv env = Env("1.2.3.4");
    // The 20000 bytes sent exceed this size, so the buffer is full long before the announced
    // length is reached, and the download must end instead of waiting for room.
    env.RecvBufferSize = 8192;
    Cdoupdate u(env);
    Run(u);
    const std::vector<std::string> asked = rec.Asked();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("下载升级文件失败，升级不成功。", asked[1]);
    EXPECT_FALSE(Exists("update/ver2/a.dll"));
}
