/*
 * Checks where CWriteLog puts its lines, how they look, and that they stay whole when two
 * processes append to the same file. An object without a file name picks its file by the hour of
 * the clock at each write, while mode 1 with a name writes to that file. LogTestFixture supplies
 * the folders, the settable clock and the reading helpers; with the time fixed, the tests can
 * compare whole files byte by byte. The last test also covers the logs of CFileOpr, which follow
 * the same rule on permissions.
 */
#include "terminal/util/WriteLog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "terminal/util/FileOpr.h"
#include "tests/util/LogTestFixture.h"

namespace {

using WriteLogTest = LogTestFixture;

TEST_F(WriteLogTest, HourlyFolderIsNamedAfterTheProgram) {
    // Only the last extension is dropped: "my.app.v2" becomes "my.app", and a name without a point
    // stays whole.
    struct Case {
        const char* program;
        const char* folder;
    } cases[] = {{"/Quillmarsh", "/log_Quillmarsh"}, {"/app.exe", "/log_app"}, {"/my.app.v2", "/log_my.app"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // The path must be set before the object is built, since the constructor already uses it
        // to make the file.
        qm::SetModuleFilePathOverride((bin + c.program).c_str());
        CWriteLog log;
        // Construction already makes the file of the hour, empty.
        EXPECT_TRUE(Exists(bin + c.folder + "/2024030509.log"));
        EXPECT_EQ(Read(bin + c.folder + "/2024030509.log"), "");
    }
}

TEST_F(WriteLogTest, HourlyFilesAndLineLayout) {
    SetLocal(2024, 3, 5, 9, 59, 59, 999);
    CWriteLog log;
    CWriteLog::WriteLog(&log, "CTraderSpi", 2, "OnRtnOrder ref=[%12d]", 17);
    CWriteLog::WriteLog(&log, nullptr, 2, "no category");
    // One millisecond turns 09:59:59.999 into 10:00:00.000, so the same object must move on to the
    // file of hour 10.
    clock.Advance(1);
    CWriteLog::WriteLog(&log, "wxDialog:Create", 2, "[%s][%d]:HWND=[%08X],ID=[%d]", "Dlg.cpp", 42, 0xbeefu, 8130);
    SetLocal(2024, 12, 31, 23, 0, 0, 5);
    CWriteLog::WriteLog(&log, "CDataCenter", -3, "%s", "");
    CWriteLog::WriteLog(nullptr, "x", 2, "nothing");

    // The level takes at least two places, so 2 prints as 02 and -3 as it is. A null category goes
    // together with its comma, and an empty text still makes a line.
    const std::map<std::string, std::string> expect = {
        {"/log_Quillmarsh/2024030509.log",
         "2024-03-05 09:59:59.999 : CTraderSpi,02,OnRtnOrder ref=[          17]\r\n"
         "2024-03-05 09:59:59.999 : 02,no category\r\n"},
        {"/log_Quillmarsh/2024030510.log",
         "2024-03-05 10:00:00.000 : wxDialog:Create,02,[Dlg.cpp][42]:HWND=[0000BEEF],ID=[8130]\r\n"},
        {"/log_Quillmarsh/2024123123.log", "2024-12-31 23:00:00.005 : CDataCenter,-3,\r\n"},
    };
    for (const auto& [file, content] : expect)
        EXPECT_EQ(Read(bin + file), content) << file;
    // Comparing the whole tree shows that the call with a null object made no file of its own.
    EXPECT_EQ(Tree(bin), (std::set<std::string>{"/log_Quillmarsh", "/log_Quillmarsh/2024030509.log",
                                                 "/log_Quillmarsh/2024030510.log", "/log_Quillmarsh/2024123123.log"}));
}

TEST_F(WriteLogTest, NamedFiles) {
    struct Case {
        const char* what;
        int32_t mode;
        std::string name;
        std::string file;  // empty: no line anywhere
    } cases[] = {
        {"in the log folder", 1, "QryQueue.log", logs + "/QryQueue.log"},
        {"mode 0 stays hourly", 0, "QryQueue.log", bin + "/log_Quillmarsh/2024030509.log"},
        {"relative with a folder", 1, "lists/DataListCtrl.log", logs + "/lists/DataListCtrl.log"},
        {"absolute, missing folder made", 1, root + "/logs/a.log", root + "/logs/a.log"},
        {"two missing levels: only one is made", 1, root + "/logs2/sub/a.log", ""},
        {"path longer than 259", 1, root + "/" + std::string(300, 'p') + ".log", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWriteLog log(c.mode, c.name.c_str());
        CWriteLog::WriteLog(&log, "CQryQueue", 2, "%s", c.what);
        if (!c.file.empty()) {
            // Looks for the line inside the content instead of comparing all of it, so other lines
            // in the file do not matter.
            const std::string content = Read(c.file);
            EXPECT_NE(content.find(std::string(",02,") + c.what + "\r\n"), std::string::npos) << content;
        }
    }
    // Only the last folder of a path is made. logs2/sub would need two, so not even the first may
    // appear.
    EXPECT_FALSE(Exists(root + "/logs2"));
    // A path that is too long must be given up, not shortened to a name of 255 bytes, the longest
    // that common Linux file systems take.
    EXPECT_FALSE(Exists(root + "/" + std::string(255, 'p')));
    // A null name keeps the object as it was.
    CWriteLog log(1, "kept.log");
    log.SetLogFile(nullptr);
    CWriteLog::WriteLog(&log, nullptr, 2, "still here");
    EXPECT_EQ(Read(logs + "/kept.log"), "2024-03-05 09:08:07.006 : 02,still here\r\n");
}

// Texts come in GBK; the files hold UTF-8, one encoding for every line.
TEST_F(WriteLogTest, GbkTextsAreWrittenInUtf8) {
    // A byte that starts no character becomes one question mark, and so does a lead byte whose
    // second half was cut off, so the line is still valid UTF-8.
    struct Case {
        const char* what;
        std::string text;  // GBK
        std::string line;  // as the file holds it
    } cases[] = {
        {"ascii", "ReqOrderInsert ret=[0]", "ReqOrderInsert ret=[0]"},
        {"chinese", "\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6 rb2510",  // 登录请求响应
         "\xE7\x99\xBB\xE5\xBD\x95\xE8\xAF\xB7\xE6\xB1\x82\xE5\x93\x8D\xE5\xBA\x94 rb2510"},
        {"a byte that starts no character", "a\x80z", "a?z"},
        {"cut inside a character", "ok\xB5", "ok?"},
    };
    CWriteLog log(1, "utf8.log");
    std::string expect;
    for (const Case& c : cases) {
        CWriteLog::WriteLog(&log, "CTraderSpi", 2, "%s", c.text.c_str());
        expect += "2024-03-05 09:08:07.006 : CTraderSpi,02," + c.line + "\r\n";
    }
    EXPECT_EQ(Read(logs + "/utf8.log"), expect);
}

TEST_F(WriteLogTest, LongTextIsCutAndLongProgramFolderWritesNothing) {
    CWriteLog log(1, "long.log");
    CWriteLog::WriteLog(&log, nullptr, 2, "%s", std::string(30000, 'z').c_str());
    // Of the 30000 characters 20479 remain. The time and level in front are not counted against
    // that, and the line end still follows, so the next line would start on its own.
    EXPECT_EQ(Read(logs + "/long.log"), "2024-03-05 09:08:07.006 : 02," + std::string(20479, 'z') + "\r\n");

    // A name of 240 characters can still be created, but with its slash it takes 241, and
    // "/log_Quillmarsh/2024030509.log" adds 30. That makes 271 even without bin, past the 259 used
    // as the limit for named files.
    const std::string deep = bin + "/" + std::string(240, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    qm::SetModuleFilePathOverride((deep + "/Quillmarsh").c_str());
    CWriteLog hourly;
    CWriteLog::WriteLog(&hourly, nullptr, 2, "lost");
    EXPECT_TRUE(Tree(deep).empty());
}

TEST_F(WriteLogTest, TwoProcessesWriteWholeLines) {
    constexpr int kLines = 1500;
    // Built before the fork, so both children write through a copy of the same object, while each
    // child builds its own hourly one. Both ways of sharing a file are covered.
    CWriteLog named(1, "shared.log");
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CWriteLog hourly;
            // Each process fills with its own letter, so bytes of one inside a line of the other
            // show up.
            const std::string filler(4000, 'a' + p);
            for (int i = 0; i < kLines; ++i) {
                // lengths vary from a few bytes to several pages
                CWriteLog::WriteLog(&named, "P", 2, "%d-%d-%.*s", p, i, (i * 37) % 4000, filler.c_str());
                CWriteLog::WriteLog(&hourly, nullptr, 2, "%d-%d-%.*s", p, i, (i * 53) % 4000, filler.c_str());
            }
            // Ends the child without running the parent's destructors and exit handlers or the
            // rest of the test. Buffered streams are not flushed either, so every line must have
            // left the process when WriteLog returned.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    struct File {
        std::string path, head;
        int mul;
    } files[] = {{logs + "/shared.log", "2024-03-05 09:08:07.006 : P,02,", 37},
                 {bin + "/log_Quillmarsh/2024030509.log", "2024-03-05 09:08:07.006 : 02,", 53}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        const std::string content = Read(f.path);
        // The number expected next from each process. Lines of the two may mix in any order, but
        // each one's own numbers must run without gap or repeat.
        std::vector<int> next(2, 0);
        size_t pos = 0;
        int count = 0;
        while (pos < content.size()) {
            const size_t end = content.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            const std::string line = content.substr(pos, end - pos);
            pos = end + 2;
            ASSERT_EQ(line.compare(0, f.head.size(), f.head), 0) << "line " << count;
            int p = -1, i = -1;
            ASSERT_EQ(std::sscanf(line.c_str() + f.head.size(), "%d-%d-", &p, &i), 2) << "line " << count;
            ASSERT_TRUE(p == 0 || p == 1);
            ASSERT_EQ(i, next[p]) << "lines of one process keep their order";
            ++next[p];
            const std::string expect = f.head + std::to_string(p) + "-" + std::to_string(i) + "-" +
                                       std::string((i * f.mul) % 4000, 'a' + p);
            ASSERT_TRUE(line == expect) << "torn line " << count;
            ++count;
        }
        // Together with the running numbers this shows that no line was lost: 1500 from each
        // process, 3000 in all.
        EXPECT_EQ(count, 2 * kLines);
    }
}

} // namespace

namespace {

// Logs hold account data: both writers create their files 0600 and their folders 0700 whatever
// the process's umask, and restrict a file an older run left readable by others.
TEST_F(WriteLogTest, LogFilesAndFoldersAreTheUsersOwn) {
    // With an empty umask the modes asked for at creation arrive unchanged, so a writer that
    // counted on the umask to remove rights would be caught.
    const mode_t old = umask(0);
    struct Case {
        const char* what;
        // For the two CWriteLog cases each call builds a new object, which lives until the end of
        // the statement. The second write therefore meets the existing file as a newly started
        // program would.
        std::function<void()> write;
        const char* file;
        const char* folder;
    } cases[] = {
        {"hourly", [] { CWriteLog::WriteLog(std::make_unique<CWriteLog>().get(), "c", 2, "x"); },
         "/log_Quillmarsh/2024030509.log", "/log_Quillmarsh"},
        {"named", [] { CWriteLog::WriteLog(std::make_unique<CWriteLog>(1, "sub/QryQueue.log").get(), "c", 2, "x"); },
         "/log_Quillmarsh/sub/QryQueue.log", "/log_Quillmarsh/sub"},
        {"process log", [] { CFileOpr::GetInstance()->FormatLog("TradingInfo", "x"); }, "/log_Quillmarsh/log/TradingInfo.log",
         "/log_Quillmarsh/log"},
        {"process daily log", [] { CFileOpr::GetInstance()->FormatDailyLog("a/b", "n", "x"); }, "/log_Quillmarsh/a/b/n-20240305.log",
         "/log_Quillmarsh/a/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        struct stat st;
        ASSERT_EQ(stat((bin + c.file).c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(stat((bin + c.folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Opens the file to other readers by hand; the next write has to take that back, not only
        // set the mode at creation.
        ASSERT_EQ(chmod((bin + c.file).c_str(), 0644), 0);
        c.write();
        ASSERT_EQ(stat((bin + c.file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    umask(old);
}

}  // namespace
