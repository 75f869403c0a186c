/*
 * Checks the log writer: which file a line goes to, what prefix it carries, and what happens when
 * it is too long or cannot be written. A call formats the text, puts the clock's time in front,
 * builds the path below the log folder, creates missing folders and appends one line ending in CR
 * LF. Tests read the resulting files back and compare them whole, so stray output shows as well.
 * The fixture supplies the folders and the manual clock, which stands at 2024-03-05 09:08:07.006
 * unless a test moves it. The last test covers CreateDirectories by itself.
 */
#include "terminal/util/FileOpr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "terminal/util/TextScrambler.h"
#include "tests/util/LogTestFixture.h"

namespace {

using FileOprTest = LogTestFixture;

TEST_F(FileOprTest, FileNamesAndLinePrefixes) {
    CFileOpr* log = CFileOpr::GetInstance();
    // A daily log has the date in its file name and only the time in the line; a named log has no
    // date in its name, so the line carries it. A null or empty folder means log, and the log
    // folder's own name, in upper or lower case, puts the file directly into it.
    struct Case {
        const char* what;
        std::function<bool()> write;
        const char* file;
        const char* line;
    } cases[] = {
        {"daily", [&] { return log->FormatDailyLog("log", "socketbase", "connect %s:%d", "10.0.0.1", 41205); },
         "/log/socketbase-20240305.log", "09:08:07.006 , connect 10.0.0.1:41205\r\n"},
        {"named", [&] { return log->FormatLog("threadid", "TID:\t%8u\t%s", 4242u, "CTcpClientWorker::Run"); },
         "/log/threadid.log", "2024-03-05 09:08:07.006 , TID:\t    4242\tCTcpClientWorker::Run\r\n"},
        {"null folder", [&] { return log->FormatDailyLog(nullptr, "QryQueue", "q"); }, "/log/QryQueue-20240305.log",
         "09:08:07.006 , q\r\n"},
        {"empty folder", [&] { return log->FormatDailyLog("", "myxml", "x"); }, "/log/myxml-20240305.log",
         "09:08:07.006 , x\r\n"},
        {"name ending in .log",
         [&] { return log->FormatLog("\xe8\xae\xa1\xe7\xae\x97\xe7\xbb\x84\xe5\x90\x88.log", "c"); },
         "/log/\xe8\xae\xa1\xe7\xae\x97\xe7\xbb\x84\xe5\x90\x88.log.log", "2024-03-05 09:08:07.006 , c\r\n"},
        {"missing folder is made", [&] { return log->FormatDailyLog("CondOrder", "ConditionOrder", "%d", 1); },
         "/CondOrder/ConditionOrder-20240305.log", "09:08:07.006 , 1\r\n"},
        {"nested folders", [&] { return log->FormatDailyLog("a/b/c/d", "n", "deep"); }, "/a/b/c/d/n-20240305.log",
         "09:08:07.006 , deep\r\n"},
        {"the log folder's own name", [&] { return log->FormatDailyLog("log_Quillmarsh", "log", "main"); },
         "/log-20240305.log", "09:08:07.006 , main\r\n"},
        {"the log folder's name in another case", [&] { return log->FormatDailyLog("LOG_quillmarsh", "Strikegrid", "s"); },
         "/Strikegrid-20240305.log", "09:08:07.006 , s\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.write());
        // The whole file is compared, which works because no two cases write to the same one.
        EXPECT_EQ(Read(logs + c.file), c.line);
    }
    // Lines append.
    EXPECT_TRUE(log->FormatDailyLog("log", "socketbase", "second"));
    EXPECT_EQ(Read(logs + "/log/socketbase-20240305.log"),
              "09:08:07.006 , connect 10.0.0.1:41205\r\n09:08:07.006 , second\r\n");
}

// The files stay open between lines; each line still goes to the file of the log's name: made
// again when removed meanwhile (by hand, by a clean-up), the new one after a rename.
TEST_F(FileOprTest, EachLineGoesToTheFileOfItsNameAlsoAfterARemoveOrRename) {
    CFileOpr* log = CFileOpr::GetInstance();
    const std::string file = logs + "/log/kept-20240305.log";
    EXPECT_TRUE(log->FormatDailyLog("log", "kept", "one"));
    // The name is gone but a descriptor may still be open. Writing on through it would lose the
    // line, so the file has to be made again.
    ASSERT_EQ(0, unlink(file.c_str()));
    EXPECT_TRUE(log->FormatDailyLog("log", "kept", "two"));
    EXPECT_EQ(Read(file), "09:08:07.006 , two\r\n");
    ASSERT_EQ(0, rename(file.c_str(), (file + ".old").c_str()));
    EXPECT_TRUE(log->FormatDailyLog("log", "kept", "three"));
    EXPECT_EQ(Read(file + ".old"), "09:08:07.006 , two\r\n");
    EXPECT_EQ(Read(file), "09:08:07.006 , three\r\n");
    // Now a different file stands under the name. Checking that the name exists would not be
    // enough; the line must follow the content already there.
    std::ofstream(file + ".new") << "other\r\n";
    ASSERT_EQ(0, rename((file + ".new").c_str(), file.c_str()));
    EXPECT_TRUE(log->FormatDailyLog("log", "kept", "four"));
    EXPECT_EQ(Read(file), "other\r\n09:08:07.006 , four\r\n");
}

TEST_F(FileOprTest, MidnightAndUnsetClock) {
    CFileOpr* log = CFileOpr::GetInstance();
    SetLocal(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_TRUE(log->FormatDailyLog("log", "d", "before"));
    // One millisecond crosses midnight on a leap day, so the next line belongs in a new file,
    // dated 1 March.
    clock.Advance(1);
    EXPECT_TRUE(log->FormatDailyLog("log", "d", "after"));
    EXPECT_EQ(Read(logs + "/log/d-20240229.log"), "23:59:59.999 , before\r\n");
    EXPECT_EQ(Read(logs + "/log/d-20240301.log"), "00:00:00.000 , after\r\n");

    // A clock at zero counts as unset: date and time are written as zeros, not as 1970.
    clock.SetWallMs(0);
    EXPECT_TRUE(log->FormatDailyLog("log", "d", "zero"));
    EXPECT_TRUE(log->FormatLog("z", "zero"));
    EXPECT_EQ(Read(logs + "/log/d-00000000.log"), "00:00:00.000 , zero\r\n");
    EXPECT_EQ(Read(logs + "/log/z.log"), "0000-00-00 00:00:00.000 , zero\r\n");
}

// The limit covers the text alone; the time prefix and the line end come on top of it.
TEST_F(FileOprTest, LongTextIsCutAt20479Characters) {
    CFileOpr* log = CFileOpr::GetInstance();
    struct Case {
        size_t len, kept;
    } cases[] = {{20478, 20478}, {20479, 20479}, {20480, 20479}, {30000, 20479}};
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        const std::string name = "long" + std::to_string(i++);
        const std::string text(c.len, 'x');
        EXPECT_TRUE(log->FormatDailyLog("log", name.c_str(), "%s", text.c_str()));
        EXPECT_EQ(Read(logs + "/log/" + name + "-20240305.log"),
                  "09:08:07.006 , " + std::string(c.kept, 'x') + "\r\n");
    }
}

TEST_F(FileOprTest, ScrambledUserOperationLine) {
    CFileOpr* log = CFileOpr::GetInstance();
    EXPECT_TRUE(log->FormatDailyLogEx(true, "UserOper", "UserOperate", "[Send] %s vol=%d\tprice=%.1f", "rb2405", 3,
                                      3850.0));
    clock.Advance(1500);
    EXPECT_TRUE(log->FormatDailyLogEx(true, "UserOper", "UserOperate", "second"));
    EXPECT_TRUE(log->FormatDailyLogEx(false, "UserOper", "UserOperate", "plain"));

    const std::string file = Read(logs + "/UserOper/UserOperate-20240305.log");
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < file.size();) {
        const size_t end = file.find("\r\n", pos);
        // Splitting works only if line ends stay unscrambled and the scrambled text holds no CR LF
        // of its own; the count of three lines below confirms both.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(file.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u);
    const std::string plain[] = {"09:08:07.006 , [Send] rb2405 vol=3\tprice=3850.0", "09:08:08.506 , second"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(lines[i], plain[i]);
        // Scrambling keeps the length, so a line can be restored in place.
        EXPECT_EQ(lines[i].size(), plain[i].size());
        std::string back = lines[i];
        // The whole line is restored, time prefix included. The function gets a bare pointer to a
        // copy, so the original line stays available for comparison.
        UnscrambleText(GetUnscrambleTable(), &back[0]);
        EXPECT_EQ(back, plain[i]);
    }
    // The flag works per line: plain and scrambled lines can share a file.
    EXPECT_EQ(lines[2], "09:08:08.506 , plain");
}

// A name of len characters made of folder levels short enough for the file system.
std::string LongName(size_t len) {
    std::string name;
    // A slash goes in at positions 99, 199 and so on, which makes levels of 99 characters, well
    // below the usual limit of 255 for one name.
    while (name.size() < len)
        name += name.size() % 100 == 99 ? '/' : 'n';
    return name;
}

TEST_F(FileOprTest, OverlongPathsWriteNothingAnywhere) {
    CFileOpr* log = CFileOpr::GetInstance();
    const size_t progLen = bin.size();
    // program folder + name + 32 must stay below 512
    const std::string fits = LongName(512 - 32 - progLen - 1), refused = LongName(512 - 32 - progLen);
    // With a program folder of 40 characters, for example, the longest accepted name has 439, as
    // 40 + 439 + 32 = 511; one more reaches 512 and is refused.
    EXPECT_TRUE(log->FormatLog(fits.c_str(), "ok"));
    EXPECT_EQ(Read(logs + "/log/" + fits + ".log"), "2024-03-05 09:08:07.006 , ok\r\n");
    EXPECT_FALSE(log->FormatLog(refused.c_str(), "no"));
    EXPECT_FALSE(Exists(logs + "/log/" + refused + ".log"));
    // A folder that makes the path longer than 511 characters: refused, not cut.
    const std::string longFolder = LongName(500);
    EXPECT_FALSE(log->FormatDailyLog(longFolder.c_str(), "n", "no"));
    // Not even the first level of the folder, its first 99 characters, may exist: the length is
    // checked before folders are made.
    EXPECT_FALSE(Exists(logs + "/" + longFolder.substr(0, 99)));
    EXPECT_FALSE(log->FormatDailyLog("log", nullptr, "no"));
    EXPECT_TRUE(Tree(root + "/tmp").empty());  // no fallback line either
}

TEST_F(FileOprTest, UnwritableFileLeavesALineInTheTemporaryFolder) {
    ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
    // A plain file under the folder's name blocks the folder for any user, root included, which
    // permission bits would not do.
    std::ofstream(logs + "/blocked") << "a file where a folder should be";
    EXPECT_FALSE(CFileOpr::GetInstance()->FormatDailyLog("blocked", "n", "lost"));
    const std::string fallback = root + "/tmp/quillmarsh-" + std::to_string(geteuid()) + "/fileopr.log";
    // The fallback line names the path that could not be opened, but the lost text itself is not
    // in it.
    EXPECT_EQ(Read(fallback), "20240305 09:08:07.006: !FILE_ISVALID(fd) filename=" + logs + "/blocked/n-20240305.log\r\n");
    EXPECT_EQ(Read(logs + "/blocked"), "a file where a folder should be");
}

TEST_F(FileOprTest, ConsoleLineGoesToStderrOnly) {
    setenv("QM_DEBUG_OUTPUT", "1", 1);  // the debugger's channel, shown
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(STDERR_FILENO);
    // From here on standard error runs into the pipe. Nothing reads it until both calls are done,
    // so their output, 9 + 20479 bytes, has to fit in the pipe's buffer.
    dup2(fds[1], STDERR_FILENO);
    const bool ok = CFileOpr::GetInstance()->FormatConsoleLog("state=%d", 3);
    const bool okLong = CFileOpr::GetInstance()->FormatConsoleLog("%s", std::string(30000, 'y').c_str());
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The read loop ends only when no write end is open. Restoring standard error closed one copy,
    // and this closes the other.
    close(fds[1]);
    unsetenv("QM_DEBUG_OUTPUT");
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(okLong);
    // Here the limit of 20479 characters includes the line end, so 20477 remain for the text, two
    // fewer than in a file.
    EXPECT_EQ(got, "state=3\r\n" + std::string(20477, 'y') + "\r\n");
    EXPECT_TRUE(Tree(bin).empty());
}

TEST_F(FileOprTest, ThreadsShareOneInstanceAndWriteWholeLines) {
    std::vector<CFileOpr*> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            seen[t] = CFileOpr::GetInstance();
            // Lengths run from 100 to 1493 characters and the fill letter differs by thread, so a
            // line mixed from two writers cannot match.
            for (int i = 0; i < 200; ++i)
                seen[t]->FormatDailyLog("log", "mt", "t%d-%d-%s", t, i, std::string(100 + i * 7, 'a' + t).c_str());
        });
    for (auto& th : threads)
        th.join();
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    std::istringstream in(Read(logs + "/log/mt-20240305.log"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        // Thread and round are read from the line itself, since the order between threads is not
        // fixed; the full line is then rebuilt from them.
        ASSERT_EQ(std::sscanf(line.c_str(), "09:08:07.006 , t%d-%d-", &t, &i), 2) << line.substr(0, 40);
        // Reading by line removes only the LF, so the CR is still expected at the end.
        const std::string expect = "09:08:07.006 , t" + std::to_string(t) + "-" + std::to_string(i) + "-" +
                                   std::string(100 + i * 7, 'a' + t) + "\r";
        ASSERT_TRUE(line == expect) << "torn line " << count;
        ++count;
    }
    // Eight threads with 200 lines each: none may be missing.
    EXPECT_EQ(count, 1600);
}

TEST(CreateDirectories, LimitsAndResults) {
    EXPECT_FALSE(CreateDirectories(nullptr));
    EXPECT_FALSE(CreateDirectories(std::string(1023, 'a').c_str()));
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/qm_dirs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    // The second path starts with its own folder x, so the folders made by the first call do not
    // reduce what it has to create. Twenty new levels are accepted and 21 are refused.
    std::string twenty = root, twentyOne = root + "/x";
    for (int i = 0; i < 20; ++i) {
        twenty += "/l" + std::to_string(i);
        twentyOne += "/l" + std::to_string(i);
    }
    EXPECT_TRUE(CreateDirectories(twenty.c_str()));
    EXPECT_FALSE(CreateDirectories(twentyOne.c_str()));
    std::system(("rm -rf '" + root + "'").c_str());
}

} // namespace
