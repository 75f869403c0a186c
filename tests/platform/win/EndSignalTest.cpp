#include "platform/win/EndSignal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>

namespace {

// In a child of its own, as SIGTERM is the process's: each SIGTERM reaches the function on the
// watch's thread instead of ending the process; a second watch is refused; a watch started again
// after one ended takes each SIGTERM once; after the watch ends SIGTERM ends the process again.
// The child reports what it saw through a pipe.
TEST(EndSignal, SigtermRunsTheFunctionUntilTheWatchEnds)
{
    int report[2];
    ASSERT_EQ(0, ::pipe(report));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        std::mutex lock;
        std::condition_variable cond;
        int calls = 0;
        const auto count = [&] {
            std::lock_guard<std::mutex> g(lock);
            ++calls;
            cond.notify_all();
        };
        const auto terminate = [&](int expected) {
            ::kill(::getpid(), SIGTERM);
            std::unique_lock<std::mutex> g(lock);
            if (!cond.wait_for(g, std::chrono::seconds(30), [&] { return calls >= expected; })) ::_exit(3);
        };
        const bool watched = qm::WatchEndSignal(count);
        const bool second = qm::WatchEndSignal([] {});
        terminate(1);
        terminate(2);
        qm::StopWatchingEndSignal();
        const bool again = qm::WatchEndSignal(count);
        terminate(3);
        qm::StopWatchingEndSignal();
        std::string seen = std::string(watched ? "w" : "-") + (second ? "s" : "-") + (again ? "w" : "-");
        {
            std::lock_guard<std::mutex> g(lock);
            seen += std::to_string(calls);
        }
        if (::write(report[1], seen.data(), seen.size()) != static_cast<ssize_t>(seen.size())) ::_exit(4);
        ::kill(::getpid(), SIGTERM);
        ::_exit(5);
    }
    ::close(report[1]);
    std::string seen;
    char buf[16];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ("w-w3", seen);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(SIGTERM, WTERMSIG(status));
}

} // namespace
