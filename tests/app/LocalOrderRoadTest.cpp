// The local order engine inside the built program: the day's file of the demo user, written
// by the engine before the start, is loaded after the login and subscribed; the close asks
// the local-order question while a record still works and writes the file back.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kHasLocalBox = "MODALBOX\t" + kQuitTitle + "\t\xE8\xBF\x98\xE6\x9C\x89\xE6\x9C\xAA\xE8\xA7\xA6\xE5\x8F\x91\xE7\x9A\x84\xE6\x9C\xAC\xE5\x9C\xB0\xE5\x8D\x95\xEF\xBC\x8C\xE7\xA1\xAE\xE5\xAE\x9A\xE8\xA6\x81\xE9\x80\x80\xE5\x87\xBA\xE4\xBA\xA4\xE6\x98\x93\xE7\xBB\x88\xE7\xAB\xAF\xE5\x90\x97\xEF\xBC\x9F\n";  // 还有未触发的本地单，确定要退出交易终端吗？
const std::string kPlainBox = "MODALBOX\t" + kQuitTitle + "\t\xE7\xA1\xAE\xE5\xAE\x9A\xE8\xA6\x81\xE9\x80\x80\xE5\x87\xBA\xE4\xBA\xA4\xE6\x98\x93\xE7\xBB\x88\xE7\xAB\xAF\xE5\x90\x97\xEF\xBC\x9F\n";  // 确定要退出交易终端吗？

// The parked array's bytes of a saved file.
std::string ParkedBytes(const std::string& file) {
    LocalOrderDataFileHeader h;
    if (file.size() < sizeof h) return std::string();
    std::memcpy(&h, file.data(), sizeof h);
    const size_t end = static_cast<size_t>(h.Parked.nOffset) + static_cast<size_t>(h.Parked.nCount) * sizeof(LocalParkedOrder);
    if (h.Parked.nCount != 1 || end > file.size()) return std::string();
    return file.substr(h.Parked.nOffset, sizeof(LocalParkedOrder));
}

} // namespace

// Declared with the road helpers; here beside the engine it needs.
std::string WritePausedParkedOrder(const ProgramRun& run, const std::string& day) {
    qm::ScopedProgramDir dir(run.Dir());
    CLocalOrderService engine;
    engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
    CCritSecGuard guard(engine.GetMutex());
    LocalParkedOrder order{};
    order.nStatus = 0;
    order.bAutoSend = 1;
    std::strcpy(order.ExchangeID, "SHFE");
    std::strcpy(order.req.InstrumentID, "rb2510");
    order.req.Direction = '0';
    order.req.CombOffsetFlag[0] = '0';
    order.req.CombHedgeFlag[0] = '1';
    order.req.OrderPriceType = '2';
    order.req.LimitPrice = 3500;
    order.req.VolumeTotalOriginal = 1;
    EXPECT_EQ(1, engine.OrderParkedAdd(order));
    EXPECT_EQ(1, engine.SaveDataFile());
    return engine.DataFilePath();
}

TEST(LocalOrderRoad, PausedParkedOrderIsLoadedAskedAboutAndWrittenBack) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    const std::string day = FrontTradingDay(run);
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    const std::string path = WritePausedParkedOrder(run, day);
    const std::string file = "userdata/880001_" + day + ".Dat";
    ASSERT_EQ(run.Dir() + "/" + file, path);
    const std::string before = ParkedBytes(run.Read(file));
    ASSERT_EQ(sizeof(LocalParkedOrder), before.size());

    // The real box is shown (and its text written to standard error).
    run.SetModalAnswers("show");
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    // Loaded for the demo user and the front's day, then subscribed at the data center.
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string all = run.ReadAll("");
            return all.find("LoadDataFile: " + path + " parked=1 condition=0") != std::string::npos &&
                   all.find("Init: user 880001, trading day " + day) != std::string::npos;
        },
        60s))
        << run.ReadAll("");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    unsigned long box = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kQuitTitle, &box).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    EXPECT_NE(std::string::npos, run.Stderr().find(kHasLocalBox)) << run.Stderr();
    const wxRect rect = xdrive::FindWindowRect(kQuitTitle);
    xdrive::WaitScreenStable(rect, 300ms, 10s);
    xdrive::Screenshot(rect, "LocalOrderRoad_CloseQuestion");
    xdrive::Focus(box);
    xdrive::Key(WXK_RETURN);

    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(before, ParkedBytes(run.Read(file)));
}

TEST(LocalOrderRoad, WithoutLocalOrdersThePlainQuestionIsAsked) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_NE(std::string::npos, run.Stderr().find(kPlainBox)) << run.Stderr();
    EXPECT_EQ(std::string::npos, run.Stderr().find(kHasLocalBox)) << run.Stderr();
}
