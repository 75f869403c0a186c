// What the order lists send to the trade-information dialog and the main window.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "terminal/views/OrderTradeInfo.h"
#include "tests/widgets/WxTestSupport.h"

namespace ordertest {

// Runs the event loop until cond() holds or timeoutMs passed; the result of cond().
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 8000);

// Records the dialog lines while it is registered.
class FakeTradeInfoDlg : public ITradeInfoDlg {
public:
    struct Line {
        std::string message, title, key;
        bool popup, keyed;
    };
    FakeTradeInfoDlg() { SetTradeInfoDlg(this); }
    ~FakeTradeInfoDlg() override { SetTradeInfoDlg(nullptr); }
    void AddMessage(const std::string& m, const std::string& t, bool popup) override
    {
        lines.push_back({m, t, "", popup, false});
    }
    void AddMessageWithKey(const std::string& m, const std::string& t, bool popup, const std::string& k) override
    {
        lines.push_back({m, t, k, popup, true});
    }
    std::vector<Line> lines;
};

// The application's top window, catching the order log records and the beeps.
class TopFrame : public wxFrame {
public:
    TopFrame();
    ~TopFrame() override;
    std::vector<LogMessage> logs;
    std::vector<int> beeps;
    // (1 replace or 2 quick order, the event's integer) of the order hand-overs
    std::vector<std::pair<int, int>> handoffs;
};

} // namespace ordertest
