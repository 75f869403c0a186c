// The demo program in its live mode against a spawned ctpfront: the first group's instruments
// show prices that change in their cells while keys scroll the grid.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/XDriver.h"

namespace {


size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Pixels of the two images that differ.
long Differ(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return -1;
    long n = 0;
    const unsigned char *p = a.GetData(), *q = b.GetData();
    for (long i = 0; i < long(a.GetWidth()) * a.GetHeight() * 3; ++i) n += p[i] != q[i];
    return n;
}

// The demo with its arguments, its standard error in err; ended with the test.
struct Demo {
    pid_t pid = -1;
    Demo(const std::vector<std::string>& args, const std::string& err)
    {
        pid = fork();
        if (pid == 0) {
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            ::setenv("GDK_BACKEND", "x11", 1);
            ::setenv("NO_AT_BRIDGE", "1", 1);
            // The copy beside this program, which has the data files beside it.
            char self[4096] = {};
            const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
            std::string bin = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
            bin = bin.substr(0, bin.rfind('/') + 1) + "griddemo";
            std::vector<char*> argv{const_cast<char*>(bin.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Demo()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    // The exit status once the demo ended by itself; -1 when it still runs at the deadline.
    int WaitExit(std::chrono::seconds deadline)
    {
        int status = 0;
        const bool ended = xdrive::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, deadline);
        if (!ended) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// The demo in its live mode against the run's front.
struct LiveDemo : Demo {
    LiveDemo(ProgramRun& run, const std::string& err)
        : Demo({"--front", "tcp://127.0.0.1:" + std::to_string(run.FrontPort()), "--flow", run.Dir()}, err)
    {
    }
};

// The ids and the column texts of the rows of the demo's "header N sorted M: id=text ..." line.
void SortedLine(const std::string& line, std::vector<std::string>& ids, std::vector<std::string>& texts)
{
    std::istringstream fields(line.substr(line.find(": ", 10) + 2));
    for (std::string f; fields >> f;) {
        ids.push_back(f.substr(0, f.find('=')));
        texts.push_back(f.substr(f.find('=') + 1));
    }
}

} // namespace

TEST(GridDemoRoad, LiveQuotesChangeWhileKeysScroll)
{
    using std::chrono::seconds;
    ProgramRun run;
    ASSERT_TRUE(run.StartFront()) << run.Read("front.err");
    const std::string err = run.Dir() + "/griddemo.err";
    const LiveDemo demo(run, err);
    ASSERT_GT(demo.pid, 0);
    unsigned long window = 0;
    const wxRect rect = xdrive::WaitForWindow("Grid demo", seconds(60));
    ASSERT_FALSE(rect.IsEmpty()) << "awaited the demo's window: " << xdrive::MappedTitles() << Slurp(err);
    xdrive::FindWindowRect("Grid demo", &window);
    // Quotes of every instrument of the first group arrive.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(Slurp(err), "griddemo: quote") >= 10; }, seconds(60)))
        << "awaited ten quotes: " << Slurp(err);
    const std::string log = Slurp(err);
    EXPECT_NE(std::string::npos, log.find("shown with 9 rows")) << log;  // 7 instruments under 2 fixed rows
    for (const char* id : {"rb2510", "cu2508", "ru2509"}) EXPECT_NE(std::string::npos, log.find(id)) << id;
    // The price cells change on screen: two pictures a while apart differ.
    const wxRect prices(rect.x + 90, rect.y + 34, 300, 7 * 18);
    const wxImage before = xdrive::GrabScreen(prices);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Differ(before, xdrive::GrabScreen(prices)) > 20; }, seconds(60)))
        << "awaited new prices on the screen";
    xdrive::Screenshot(rect, "grid_demo_live");
    // The fixed header rows right of the first scrolling column: they move only with a scroll.
    const wxRect corner(3, 3, 80, 28), body(200, 4, 300, 30);
    const wxRect header(rect.GetTopLeft() + body.GetTopLeft(), body.GetSize());
    const wxImage first = xdrive::GrabScreen(header);
    // Keys scroll the grid to its last column while quotes go on.
    xdrive::Focus(window);
    const size_t quotes = Count(Slurp(err), "griddemo: quote");
    for (int i = 0; i < 22; ++i) xdrive::KeyWith(WXK_RIGHT, 0);
    for (int i = 0; i < 8; ++i) xdrive::KeyWith(WXK_DOWN, 0);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(Slurp(err), "griddemo: quote") > quotes + 5; }, seconds(60)))
        << "awaited more quotes after the keys: " << Slurp(err);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Differ(xdrive::GrabScreen(header), first) > 50; }, seconds(60)))
        << "awaited the header rows scrolled to the right";
    xdrive::WaitScreenStable(rect, std::chrono::milliseconds(100), seconds(3));
    const wxImage scrolled = xdrive::GrabScreen(rect);
    xdrive::Screenshot(rect, "grid_demo_live_scrolled");
    // Back to the first column: the header rows as they were, the fixed corner never moved.
    for (int i = 0; i < 22; ++i) xdrive::KeyWith(WXK_LEFT, 0);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Differ(xdrive::GrabScreen(header), first) == 0; }, seconds(60)))
        << "awaited the header rows scrolled back to the first column";
    const wxImage home = xdrive::GrabScreen(rect);
    EXPECT_EQ(0, Differ(scrolled.GetSubImage(corner), home.GetSubImage(corner)));
    EXPECT_GT(Differ(scrolled.GetSubImage(body), home.GetSubImage(body)), 50);
}

// A header click sorts the rows by last price while quotes keep arriving; each quote still
// goes into its own instrument's row.
TEST(GridDemoRoad, HeaderClickSortsWhileQuotesArrive)
{
    ProgramRun run;
    ASSERT_TRUE(run.StartFront()) << run.Read("front.err");
    const std::string err = run.Dir() + "/griddemo.err";
    const LiveDemo demo(run, err);
    ASSERT_GT(demo.pid, 0);
    const wxRect rect = xdrive::WaitForWindow("Grid demo", std::chrono::seconds(20));
    ASSERT_FALSE(rect.IsEmpty()) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(Slurp(err), "griddemo: quote") >= 14; }, std::chrono::seconds(30)));
    // The 最新价 header: column 1, right of the 90-pixel instrument column, in the first row.
    xdrive::Click(wxPoint(rect.x + 90 + 40, rect.y + 8));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Slurp(err).find("griddemo: header 1") != std::string::npos; },
                                  std::chrono::seconds(10)))
        << Slurp(err);
    std::string log = Slurp(err);
    const size_t at = log.find("griddemo: header 1");
    const std::string line = log.substr(at, log.find('\n', at) - at);
    // The rows in byte order of their last prices: "10..." before "9...".
    std::vector<std::string> ids, prices;
    SortedLine(line, ids, prices);
    ASSERT_EQ(7u, ids.size()) << line;
    EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end())) << line;
    // Later quotes go to the row where the sort put their instrument.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(Slurp(err).substr(at), "griddemo: quote") >= 10; },
                                  std::chrono::seconds(20)));
    xdrive::WaitScreenStable(rect, std::chrono::milliseconds(100), std::chrono::seconds(3));
    xdrive::Screenshot(rect, "grid_demo_live_sorted");
    log = Slurp(err).substr(at);
    std::istringstream lines(log);
    int checked = 0;
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("griddemo: quote", 0) != 0) continue;
        std::istringstream q(l.substr(16));
        int n = 0, row = -1;
        std::string id, price, word;
        q >> n >> id >> price >> word >> row;
        const auto it = std::find(ids.begin(), ids.end(), id);
        ASSERT_NE(ids.end(), it) << l;
        EXPECT_EQ(2 + int(it - ids.begin()), row) << l;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

// The table without a front: a header click sorts it too, and printing ends with status 0.
TEST(GridDemoRoad, TableSortsOnHeaderClickAndPrintsWithExitZero)
{
    ProgramRun run;
    const std::string err = run.Dir() + "/griddemo.err";
    {
        Demo demo({}, err);
        ASSERT_GT(demo.pid, 0);
        const wxRect rect = xdrive::WaitForWindow("Grid demo", std::chrono::seconds(20));
        ASSERT_FALSE(rect.IsEmpty()) << xdrive::MappedTitles() << Slurp(err);
        ASSERT_TRUE(xdrive::WaitUntil([&] { return Slurp(err).find("shown with 200 rows") != std::string::npos; },
                                      std::chrono::seconds(20)))
            << Slurp(err);
        xdrive::WaitScreenStable(rect, std::chrono::milliseconds(100), std::chrono::seconds(5));
        // The header of column 1, right of the 90-pixel first column.
        xdrive::Click(wxPoint(rect.x + 90 + 40, rect.y + 8));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return Slurp(err).find("griddemo: header 1") != std::string::npos; },
                                      std::chrono::seconds(10)))
            << "awaited the header click's line: " << Slurp(err);
        const std::string log = Slurp(err);
        const size_t at = log.find("griddemo: header 1");
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(std::string::npos, line.find("sorted 1:")) << line.substr(0, 80);
        std::vector<std::string> ids, texts;
        SortedLine(line, ids, texts);
        ASSERT_EQ(198u, texts.size());
        // Byte order: "10.1" before "2.1", which the unsorted table does not have.
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << line.substr(0, 200);
        xdrive::WaitScreenStable(rect, std::chrono::milliseconds(100), std::chrono::seconds(3));
        xdrive::Screenshot(rect, "grid_demo_table_sorted");
    }
    const std::string ps = run.Dir() + "/grid.ps";
    Demo print({"--print", ps}, err);
    ASSERT_GT(print.pid, 0);
    EXPECT_EQ(0, print.WaitExit(std::chrono::seconds(60))) << Slurp(err);
    EXPECT_EQ(0u, Slurp(ps).rfind("%!PS", 0)) << Slurp(err);
    EXPECT_NE(std::string::npos, Slurp(err).find("griddemo: printed")) << Slurp(err);
}
