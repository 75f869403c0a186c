/*
 * Starts real child processes and checks that they are found by full path, ended by signal, and
 * recognised as running by file name. The fixture copies the shell into a temporary folder, starts
 * it with a script that blocks on a pipe, and records each child with the pipe end that keeps it
 * waiting. A test first waits until the child shows up under its path, then kills by path and asks
 * EndSignal how the child ended. Children that a test has not reaped are killed and reaped in
 * TearDown.
 */
#include "terminal/util/ProcessTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

namespace {

// Copies of /bin/sh under unique names, so that only the test's own processes match.
class KillProcess : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qm_kill_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        m_dir = tmpl;
        m_shell = m_dir + "/shcopy";
        m_other = m_dir + "/shother";
        CopyFile("/bin/sh", m_shell);
        CopyFile("/bin/sh", m_other);
    }
    void TearDown() override
    {
        // Entries still here were not reaped by EndSignal, so their process ids still belong to
        // the test's children. SIGKILL cannot be ignored, which keeps the blocking waitpid short
        // even for a shell that traps SIGTERM.
        for (auto& c : m_children) {
            kill(c.first, SIGKILL);
            waitpid(c.first, nullptr, 0);
            close(c.second);
        }
        unlink(m_shell.c_str());
        unlink(m_other.c_str());
        rmdir(m_dir.c_str());
    }
    static void CopyFile(const std::string& from, const std::string& to)
    {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
        // Closing flushes the copy, so the file is complete before it is made executable.
        out.close();
        chmod(to.c_str(), 0755);
    }
    // Starts the program with a script that blocks reading a pipe the test holds open.
    pid_t Start(const std::string& program, const char* script)
    {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child reads its standard input from the pipe and drops its copy of the write end.
        // "read x" then blocks because the test keeps the other write end open and sends nothing.
        posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
        posix_spawn_file_actions_addclose(&fa, fds[1]);
        std::string a0 = program, a1 = "-c", a2 = script;
        // posix_spawn wants an array of writable char pointers ended by null, hence the local
        // strings instead of literals.
        char* argv[] = {&a0[0], &a1[0], &a2[0], nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[0]);
        if (rc != 0) {
            close(fds[1]);
            return -1;
        }
        // The write end stays open for the child's lifetime. Closing it here could end the
        // script's read and let the shell exit before the test signals it.
        m_children.emplace_back(pid, fds[1]);
        return pid;
    }
    // Waits until the child runs the copied program (after exec).
    static bool WaitUntilRunning(pid_t pid, const std::string& program)
    {
        // Polls up to 500 times with 10 ms pauses, about 5 seconds. Right after the spawn the
        // child may not yet be listed under the new path.
        for (int i = 0; i < 500; ++i) {
            const auto found = FindProcessesByPath(program.c_str());
            if (std::find(found.begin(), found.end(), pid) != found.end()) return true;
            usleep(10000);
        }
        return false;
    }
    // The child has ended (reaps it); returns its terminating signal, or -1.
    int EndSignal(pid_t pid)
    {
        int status = 0;
        // WNOHANG does not wait, so a child that is still running gives -1. A test that expects a
        // signal right after KillProcessByName therefore also requires that call to return only
        // once the child has ended.
        if (waitpid(pid, &status, WNOHANG) != pid) return -1;
        // A reaped process id may be given to an unrelated process. Dropping the entry keeps
        // TearDown from signalling it, and the pipe end is closed along the way.
        m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                        [&](const std::pair<pid_t, int>& c) {
                                            if (c.first != pid) return false;
                                            close(c.second);
                                            return true;
                                        }),
                         m_children.end());
        // A child that exited by itself gives 0, which differs from both a signal number and the
        // -1 of a running one.
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    std::string m_dir, m_shell, m_other;
    std::vector<std::pair<pid_t, int>> m_children;
};

TEST_F(KillProcess, NoMatchingProgram)
{
    EXPECT_FALSE(KillProcessByName((m_dir + "/nothing").c_str()));
    EXPECT_FALSE(KillProcessByName(nullptr));
    EXPECT_FALSE(KillProcessByName(""));
    EXPECT_TRUE(FindProcessesByPath("sh").empty()); // a bare name is no path
}

TEST_F(KillProcess, EndsOnlyTheExactPathWithTerm)
{
    // Two children share one path and a third runs an identical program under another name, so a
    // match by content or by folder would show up as a wrong count or a dead third child.
    const pid_t first = Start(m_shell, "read x");
    const pid_t second = Start(m_shell, "read x");
    const pid_t other = Start(m_other, "read x");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitUntilRunning(first, m_shell));
    ASSERT_TRUE(WaitUntilRunning(second, m_shell));
    ASSERT_TRUE(WaitUntilRunning(other, m_other));
    EXPECT_EQ(2u, FindProcessesByPath(m_shell.c_str()).size());

    EXPECT_TRUE(KillProcessByName(m_shell.c_str()));
    EXPECT_EQ(SIGTERM, EndSignal(first));
    EXPECT_EQ(SIGTERM, EndSignal(second));
    EXPECT_EQ(-1, EndSignal(other)); // another program: still running
    EXPECT_TRUE(FindProcessesByPath(m_shell.c_str()).empty());
    EXPECT_FALSE(KillProcessByName(m_shell.c_str()));
}

TEST_F(KillProcess, KillsWhatIgnoresTerm)
{
    const std::string ready = m_dir + "/ready";
    // The shell ignores SIGTERM first and creates the ready file second, so the file's existence
    // proves that the trap is set. A signal sent earlier would end the shell by SIGTERM and the
    // final check would fail.
    const std::string script = "trap '' TERM; : > " + ready + "; read x";
    const pid_t stubborn = Start(m_shell, script.c_str());
    ASSERT_GT(stubborn, 0);
    bool trapped = false;
    for (int i = 0; i < 500 && !trapped; ++i) {
        trapped = access(ready.c_str(), F_OK) == 0;
        if (!trapped) usleep(10000);
    }
    ASSERT_TRUE(trapped);
    unlink(ready.c_str());
    EXPECT_TRUE(KillProcessByName(m_shell.c_str(), 0));
    EXPECT_EQ(SIGKILL, EndSignal(stubborn));
}

} // namespace

// The file-name part decides, with its letter case; the folder does not matter.
TEST(ProcessRunning, MatchesTheProgramFileNameExactly)
{
    // readlink adds no terminating zero. The zeroed buffer and the one byte held back supply it.
    char self[1024] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string name = self;
    name = name.substr(name.rfind('/') + 1);
    std::string upper = name;
    // The uppercase case expects no match, which only works while the test program's own file name
    // contains a lowercase letter.
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        std::string path;
        bool running;
    } cases[] = {
        {self, true},
        {"C:\\Program Files\\" + name, true},
        {"/elsewhere/" + upper, false},
        {"/elsewhere/no-such-program-name", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.running, IsProcessRunning(c.path.c_str())) << c.path;
}
