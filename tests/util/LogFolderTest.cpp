// The program's one log folder: what earlier runs logged beside the program joins it at start.
#include "terminal/util/LogSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/time.h>

#include <map>

#include "terminal/util/FileOpr.h"
#include "terminal/util/WriteLog.h"
#include "tests/util/LogTestFixture.h"

namespace {

using LogFolderTest = LogTestFixture;

using Files = std::map<std::string, std::string>;  // path below the program folder -> content ("/" for a folder)

// The cases start from an empty program folder, run the gathering once and compare the complete
// tree, so a lost, leftover or needlessly created entry shows up as a map difference. The merge
// case needs a file system that tells upper from lower case, since both spellings of the folder
// exist at once.
TEST_F(LogFolderTest, OldLogsJoinTheLogFolderAndNoLineIsLost) {
    const struct {
        const char* what;
        Files before, after;
        // The expected counts match the log files that end up in a new place: 2 in the merge case,
        // where one of them is appended to an existing file, and 5 in the last case.
        int moved;
    } cases[] = {
        {"nothing to gather: no log folder is made", {{"usercfg.xml", "u"}}, {{"usercfg.xml", "u"}}, 0},
        {"a folder named in another case becomes the log folder",
         {{"log_quillmarsh/log-20240304.log", "main"}},
         {{"log_Quillmarsh", "/"}, {"log_Quillmarsh/log-20240304.log", "main"}},
         1},
        {"a folder named in another case is merged, a file of the same name appended",
         {{"log_Quillmarsh/2024030509.log", "new\r\n"},
          {"log_QUILLMARSH/2024030509.log", "old\r\n"},
          {"log_QUILLMARSH/Strikegrid-20240304.log", "s"}},
         {{"log_Quillmarsh", "/"},
          {"log_Quillmarsh/2024030509.log", "new\r\nold\r\n"},
          {"log_Quillmarsh/Strikegrid-20240304.log", "s"}},
         2},
        {"daily folders and named files beside the program move in; other files stay",
         {{"QryQueue.log", ""},
          {"PositionInfoList.log", "p"},
          {"log/myxml-20240304.log", "m"},
          {"CondOrder/ConditionOrder-20240304.log", "c"},
          {"UserOper/UserOperate-20240304.log", "u"},
          {"usercfg.xml", "keep"}},
         {{"log_Quillmarsh", "/"},
          {"log_Quillmarsh/QryQueue.log", ""},
          {"log_Quillmarsh/PositionInfoList.log", "p"},
          {"log_Quillmarsh/log", "/"},
          {"log_Quillmarsh/log/myxml-20240304.log", "m"},
          {"log_Quillmarsh/CondOrder", "/"},
          {"log_Quillmarsh/CondOrder/ConditionOrder-20240304.log", "c"},
          {"log_Quillmarsh/UserOper", "/"},
          {"log_Quillmarsh/UserOper/UserOperate-20240304.log", "u"},
          {"usercfg.xml", "keep"}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The star stands outside the single quotes so the shell expands it; the folder itself
        // survives for the next case.
        ASSERT_EQ(std::system(("rm -rf '" + bin + "'/*").c_str()), 0);
        for (const auto& [path, content] : c.before) {
            const size_t slash = path.rfind('/');
            // Makes one level only, which is enough for the paths in the table. The result is
            // ignored because two files can share a folder, and the second mkdir then fails
            // harmlessly with "already exists".
            if (slash != std::string::npos) mkdir((bin + "/" + path.substr(0, slash)).c_str(), 0700);
            std::ofstream(bin + "/" + path, std::ios::binary) << content;
        }
        EXPECT_EQ(c.moved, qm_log::GatherOldLogs());
        Files now;
        for (const std::string& rel : Tree(bin)) {
            struct stat st;
            ASSERT_EQ(stat((bin + rel).c_str(), &st), 0);
            // Tree gives "/usercfg.xml", so dropping the first character yields the key form used
            // in the table. Folders are recorded too, which makes an unexpected empty folder
            // visible.
            now[rel.substr(1)] = S_ISDIR(st.st_mode) ? "/" : Read(bin + rel);
        }
        EXPECT_EQ(c.after, now);
    }
}

// Two waiting condition orders log a quote line and an order line each for every quote. Beside
// days of earlier logs, 10000 quotes through the condition-order log and the module log leave the
// folder within its cap: the oldest files went first, the newest lines stay, and a file beside the
// program is not the folder's.
TEST_F(LogFolderTest, TheFolderKeepsWithinItsCapOldestFilesFirst) {
    // 1048576 bytes. The four earlier files hold 4 * 102400 = 409600 bytes, so they fit at first
    // and only the new lines can push them out.
    constexpr int64_t kCap = 1 << 20;
    qm_log::SetLogFolderCap(kCap);
    const std::string old(100 * 1024, 'x');
    const char* const earlier[] = {"/2024030109.log", "/CondOrder/ConditionOrder-20240301.log",
                                   "/UserOper/UserOperate-20240302.log", "/log/log-20240303.log"};
    ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
    for (const char* sub : {"/CondOrder", "/UserOper", "/log"}) ASSERT_EQ(mkdir((logs + sub).c_str(), 0700), 0);
    int daysAgo = 4;
    for (const char* name : earlier) {
        ASSERT_NE(Write("log_Quillmarsh" + std::string(name), old), "");
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        // Ages run from 4 days down to 1, making the array order oldest first. They count back
        // from the system time, not the fixture's clock, because the system also stamps the files
        // written later.
        times[0].tv_sec -= 86400 * daysAgo--;
        times[1] = times[0];
        ASSERT_EQ(utimes((logs + name).c_str(), times), 0);
    }
    Write("beside.log", old);

    // Adds up regular files only; lstat keeps links from being followed, and the sizes of the
    // folders themselves do not count.
    auto folderBytes = [this] {
        int64_t total = 0;
        for (const std::string& rel : Tree(logs)) {
            struct stat st;
            if (lstat((logs + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                total += st.st_size;
        }
        return total;
    };
    CWriteLog module;
    CFileOpr* log = CFileOpr::GetInstance();
    int64_t most = 0;
    // Three condition-order lines per quote make 30000 lines of more than 80 characters each, over
    // 2.4 million bytes, so the cap is certainly exceeded.
    for (int q = 0; q < 10000; ++q) {
        log->FormatDailyLog("CondOrder", "ConditionOrder",
                            "CLocalOrderService::DoConditionOrder() --> DepthMarket(InstrumentID[%s],ExchangeID[%s],"
                            "LastPrice[%g],BidPrice1[%g],AskPrice1[%g])",
                            "rb2510", "SHFE", 3140.0 + q % 7, 3139.0, 3141.0);
        // The 3300 order logs last, so the final line of the run is its line for quote 9999, which
        // the last check looks for.
        for (double trigger : {3000.0, 3300.0})
            log->FormatDailyLog("CondOrder", "ConditionOrder",
                                "CLocalOrderService::DoConditionOrder() --> m_mapConditionOrder.it(conCondActive)("
                                "orderSrc.InstrumentID[%s], cond.nPriceType[%d], cond.nConditionType[%d], "
                                "cond.fConditionPrice[%g]) quote %d",
                                "rb2510", 1, 1, trigger, q);
        if (q % 50 == 0)
            CWriteLog::WriteLog(&module, "CDataCenter", 2, "quote %d", q);
        // Sampling during the run, 20 times, catches a folder that grows too large and is trimmed
        // only at the end.
        if (q % 500 == 0)
            most = std::max(most, folderBytes());
    }
    const int64_t held = folderBytes();
    qm_log::SetLogFolderCap(0);
    EXPECT_LE(std::max(most, held), kCap + 1024);
    // A lower bound of 262144 bytes, so that emptying the folder outright would not pass as
    // keeping within the cap.
    EXPECT_GT(held, kCap / 4);
    for (const char* name : earlier) EXPECT_FALSE(Exists(logs + name)) << name;
    EXPECT_EQ(Read(bin + "/beside.log"), old);
    // The fixture's clock stands still on 5 March 2024, so the run's condition-order lines belong
    // to this one daily file.
    const std::string last = Read(logs + "/CondOrder/ConditionOrder-20240305.log");
    EXPECT_NE(last.find("cond.fConditionPrice[3300]) quote 9999\r\n"), std::string::npos);
}

}  // namespace
