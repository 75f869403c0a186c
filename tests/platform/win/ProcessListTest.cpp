#include "platform/win/ProcessList.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <utility>

extern char** environ;

namespace {

TEST(ProcessList, ListsThisProcessWithItsProgramAndOwner)
{
    char self[PATH_MAX] = {0};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    bool found = false;
    for (const qm::ProcessInfo& p : qm::ListProcesses()) {
        if (p.Pid != getpid()) continue;
        found = true;
        EXPECT_EQ(self, p.ExePath);
        EXPECT_EQ(geteuid(), p.Uid);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(self, qm::ProcessExePath(getpid()));
    EXPECT_TRUE(qm::IsProcessAlive(getpid()));
    EXPECT_EQ(1u, qm::ListProcesses(1).size());
}

TEST(ProcessList, EndedAndUnknownProcesses)
{
    pid_t child = 0;
    char arg0[] = "true";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(0, posix_spawnp(&child, "true", nullptr, nullptr, argv, environ));
    // Until it is reaped the child is a zombie, which counts as ended.
    siginfo_t info{};
    ASSERT_EQ(0, waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT));
    EXPECT_FALSE(qm::IsProcessAlive(child));
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(qm::IsProcessAlive(child));
    EXPECT_EQ("", qm::ProcessExePath(child));
    EXPECT_EQ("", qm::ProcessExePath(-1));
}

// A watch holds its process from the start: it sees it end, also once it has been reaped; one
// started after the end sees it ended; without a process nothing is watched.
TEST(ProcessList, WatchSeesTheProcessEnd)
{
    EXPECT_FALSE(qm::ProcessWatch(getpid()).Ended());
    const qm::ProcessWatch none(0);
    EXPECT_FALSE(none.Watching());
    EXPECT_FALSE(none.Ended());

    int go[2];
    ASSERT_EQ(0, pipe(go));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char b;
        _exit(read(go[0], &b, 1) == 1 ? 0 : 1);
    }
    close(go[0]);
    qm::ProcessWatch watch(child);
    EXPECT_TRUE(watch.Watching());
    EXPECT_FALSE(watch.Ended());
    ASSERT_EQ(1, write(go[1], "x", 1));
    close(go[1]);
    siginfo_t info{};
    ASSERT_EQ(0, waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT));
    EXPECT_TRUE(watch.Ended());
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(watch.Ended());
    const qm::ProcessWatch late(child);
    EXPECT_TRUE(late.Ended());
    // Moved, the watch goes with it.
    qm::ProcessWatch moved(std::move(watch));
    EXPECT_TRUE(moved.Ended());
    EXPECT_FALSE(watch.Watching());
}

} // namespace
