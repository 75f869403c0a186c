/*
 * Sets up and drives the terminal for the road tests in two ways: order files are written straight
 * to disk by an engine run inside the test, and the window is worked by clicks and keys at fixed
 * offsets. The file writers need the trading day that the started front reports, and the tests
 * call them before starting the terminal. After login the main window is brought to a known size
 * first, because the later click points are measured from its corner. Failed steps come back as an
 * empty string, an empty rectangle or 0, which callers test before going on.
 */
#include "tests/localorderpanels/road/LocalOrderRoad.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

// The trading day is asked for only once the front has started, so a caller that asserts eight
// characters covers both steps.
std::string StartFrontForKeys(ProgramRun& run, const std::vector<std::string>& frontSwitches)
{
    KeyboardOnlyInput(run);
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.SetModalAnswers("yes");
    return run.StartFront(frontSwitches) ? FrontTradingDay(run) : std::string();
}

void ClosePopups()
{
    const std::string titles = xdrive::MappedTitles();
    // Titles are listed in brackets, and those opening with a parenthesis are picked out: "[(x) y]
    // " at 0 has its "] " at 6, so five characters from 1 give "(x) y". The list is a snapshot,
    // hence the rectangle check before closing.
    for (size_t at = titles.find("[("); at != std::string::npos; at = titles.find("[(", at + 1)) {
        const std::string title = titles.substr(at + 1, titles.find("] ", at) - at - 1);
        unsigned long window = 0;
        if (!xdrive::FindWindowRect(title, &window).IsEmpty()) xdrive::SendCloseRequest(window);
    }
    // This box's title has no leading parenthesis, so the loop above passes it by.
    unsigned long placed = 0;
    if (!xdrive::FindWindowRect("\xE4\xB8\x8B\xE5\x8D\x95\xE6\x88\x90\xE5\x8A\x9F", &placed).IsEmpty())  // 下单成功
        xdrive::SendCloseRequest(placed);
}

wxRect ShowLocalOrders(unsigned long window)
{
    xdrive::MoveResize(window, wxRect(0, 0, 1270, 1000));
    // The resize is only a request, so the width is polled before any offset is used.
    if (!xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).width == 1270; }, 60s)) return wxRect();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    // The local orders tab, last of the lower left notebook.
    if (!ShowTab(wxPoint(main.x + 390, main.y + 544))) return wxRect();
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    return main;
}

unsigned long OpenLocalOrders(ProgramRun& run, wxRect& main)
{
    const unsigned long window = LogInToMainWindow(run);
    if (!window) return 0;
    main = ShowLocalOrders(window);
    return main.IsEmpty() ? 0 : window;
}

unsigned long OpenMainWindow(ProgramRun& run, wxRect& main)
{
    const unsigned long window = OpenLocalOrders(run, main);
    if (!window) return 0;
    if (!TickMark(ParkedRadio(main), ParkedRadio(main))) return 0;
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    return window;
}

void WriteConditionOrder(const ProgramRun& run, const std::string& day)
{
    // Declared first and so destroyed last: the guard unlocks, then the engine goes, both while
    // this directory scope still holds.
    qm::ScopedProgramDir dir(run.Dir());
    CLocalOrderService engine;
    engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
    CCritSecGuard guard(engine.GetMutex());
    LocalConditionOrder o;
    // Fields not set below stay 0, among them nSendState, which the window test expects to become
    // non-zero on sending.
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    std::strcpy(o.InstrumentID, "rb2510");
    std::strcpy(o.orderSrc.InstrumentID, "rb2510");
    o.orderSrc.nSourceKind = 1;
    o.orderSrc.bIsBuy = 1;
    o.orderSrc.fPrice = 3000;
    o.orderSrc.nVolume = 1;
    o.nPriceType = 1;
    o.nConditionType = 1;
    o.fConditionPrice = 1;
    o.nStatus = 1;
    EXPECT_EQ(1, engine.OrderConditionAdd(o));
    EXPECT_EQ(1, engine.SaveDataFile());
}

LocalParkedOrder ParkedBuy(const char* contract, double price, int autoSend)
{
    LocalParkedOrder o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    std::strcpy(o.req.InstrumentID, contract);
    std::strcpy(o.req.BrokerID, "9999");
    std::strcpy(o.req.InvestorID, "880001");
    std::strcpy(o.ExchangeID, "SHFE");
    // These codes are characters, so '0' differs from the zero byte memset leaves and has to be
    // set explicitly.
    o.req.OrderPriceType = '2';
    o.req.Direction = '0';
    o.req.CombOffsetFlag[0] = '0';
    o.req.CombHedgeFlag[0] = '1';
    o.req.LimitPrice = price;
    o.req.VolumeTotalOriginal = 1;
    o.req.TimeCondition = '3';
    o.req.VolumeCondition = '1';
    o.req.MinVolume = 1;
    o.req.ContingentCondition = '1';
    o.req.ForceCloseReason = '0';
    o.nStatus = 1;
    o.bAutoSend = autoSend;
    return o;
}

void WriteParkedOrders(const ProgramRun& run, const std::string& day, std::vector<LocalParkedOrder> orders)
{
    qm::ScopedProgramDir dir(run.Dir());
    CLocalOrderService engine;
    engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
    CCritSecGuard guard(engine.GetMutex());
    // Vector order matters: the parked test finds its automatic order at index 0 of the saved
    // table.
    for (LocalParkedOrder& o : orders) engine.OrderParkedAdd(o);
    EXPECT_EQ(1, engine.SaveDataFile());
}

wxRect TypeConditionOrder(const wxRect& main, const std::string& contract, const std::string& trigger, bool server)
{
    xdrive::Click(wxPoint(main.x + 243, main.y + 49));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    // The search is kept to the lower right quarter: for a 1270 by 1000 window at 0,0 that is
    // 635,500 sized 635 by 500.
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    if (!xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s)) return wxRect();
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), contract);
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3000");
    TypeInto(wxPoint(panel.x + 120, panel.y + 157), trigger);
    if (server) xdrive::Click(wxPoint(panel.x + 12, panel.y + 181));
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    return panel;
}

wxRect TypeServerConditionOrder(const wxRect& main) { return TypeConditionOrder(main, "rb2510", "3000", true); }

// Types nothing itself, so repeated calls send the same contents, as the quota test does three
// times with one panel rectangle.
void SendConditionOrder(const wxRect& panel)
{
    ClosePopups();
    xdrive::Click(wxPoint(panel.x + 40, panel.y + 212));
}
