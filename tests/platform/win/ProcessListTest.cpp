#include "platform/win/ProcessList.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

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

} // namespace
