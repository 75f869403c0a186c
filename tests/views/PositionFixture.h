// The position windows over fake services: a program folder with the shipped settings, one or
// two accounts in a fake registry, and the top window that records the hand-overs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <wx/app.h>

#include "PositionTestSupport.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/views/OrderCancel.h"
#include "terminal/views/PositionLists.h"
#include "terminal/views/PositionPanel.h"
#include "tests/widgets/WxTestSupport.h"

namespace positiontest {

// A package of the business id with the record at its place; last flag and quote flag as given.
template <class P, class R>
std::vector<char> MakePackage(int bid, const R& record, bool last = true, bool quoteFlag = false,
                              const std::string& filter = "")
{
    // The record is placed through the typed package, so its offset follows the real layout, and
    // the whole is then copied to bytes. Zeroing first makes all fields that are not set here read
    // as 0.
    P p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.Head.BID = bid;
    p.Head.Size = (int32_t)sizeof p;
    std::memcpy(static_cast<void*>(&p.Record), &record, sizeof record);
    std::vector<char> bytes(sizeof p);
    std::memcpy(bytes.data(), &p, sizeof p);
    // Only a quote package has its flag byte here. Left at 0, the router drops the quote.
    if (bid == BID_RtnDepthMarketData && quoteFlag && bytes.size() > 688) bytes.at(688) = 1;
    if (bid == BID_RspQryInvestorPosition || bid == BID_RspQryInvestorPositionDetail ||
        bid == BID_RspQryInvestorPositionCombDetail) {
        bytes[16] = last ? 1 : 0;
        // The filter occupies the last 32 bytes. At most 31 are copied, so the zero from the
        // memset ends the text: a filter of 40 characters keeps its first 31.
        std::memcpy(bytes.data() + sizeof p - 32, filter.data(), std::min<size_t>(filter.size(), 31));
    }
    if (bid == BID_RspQryInstrumentMarginRate) bytes[16] = last ? 1 : 0;
    return bytes;
}

// Tests fill the fake services first and then call MakePanel, because the lists take their rows
// when they are built. Service b exists from the start but is not in the registry until a test
// adds it.
class PositionFixture : public ::testing::Test {
protected:
    std::string root;
    FakeRegistry registry;
    FakePositionService a{"880001", 0}, b{"880002", 1};
    PositionTop* top = nullptr;
    PositionPanel* panel = nullptr;
    int32_t savedRunMode = 1;
    bool savedComb = false;
    std::vector<std::pair<std::string, std::string>> boxes;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        char tmpl[] = "/tmp/qm_positions_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Set before the settings are loaded, so that the program folder is already the temporary
        // one. Only the folder part matters; no such program file is created.
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"})
            ASSERT_EQ(std::system(("cp " + std::string(f) + " '" + root + "/'").c_str()), 0) << f;
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        // These are process-wide settings. They are saved here and put back in TearDown, so tests
        // may change them freely.
        savedRunMode = PlatformCfg::RunMode;
        savedComb = PlatformCfg::UseComb;
        PlatformCfg::UseComb = true;
        registry.services = {&a};
        registry.current = &a;
        // The lambda holds this fixture, so TearDown must remove it before the object dies. It
        // records the box and answers OK without blocking.
        ordercancel::SetMessageBoxFn([this](const std::string& text, const std::string& caption, long) {
            boxes.push_back({text, caption});
            return wxOK;
        });
        top = new PositionTop();
    }

    void TearDown() override
    {
        ordercancel::SetMessageBoxFn(nullptr);
        SetPositionDialogFactory(PositionDialogFactory());
        // The frame is deleted later by the event loop and takes the panel with it. The settings
        // may go only when no window is left to read them.
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CfgMgr::DestroyInstance();
        PlatformCfg::RunMode = savedRunMode;
        PlatformCfg::UseComb = savedComb;
        PlatformCfg::NetVersion = false;
        qm::SetModuleFilePathOverride(nullptr);
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }

    void MakePanel()
    {
        panel = new PositionPanel(top);
        top->Show();
        top->SendSizeEvent();
        wxtest::Settle(top);
    }

    // Hands the package to the panel's subscription as a data center would, then lets the lists act.
    void Deliver(const std::vector<char>& package)
    {
        // Dispatch gets a writable buffer, so it works on a copy and the same package can be
        // delivered again.
        std::vector<char> copy = package;
        BusinessHead h;
        std::memcpy(&h, copy.data(), sizeof h);
        PositionPanel::Dispatch(h.BID, PositionPanel::kModuleId, copy.data());
        // The condition never holds, so the event loop runs for the full 30 ms and the events
        // queued by Dispatch reach the lists.
        wxtest::WaitFor([] { return false; }, 30);
    }

    // Finds the visible position of the column id first, since the settings decide which columns
    // show and in what order. A hidden column gives "?", which no expected cell text equals.
    static std::string Cell(wxExtGenericListCtrl* list, long row, int columnId, int listId)
    {
        CfgMgr* cfg = CfgMgr::GetInstance();
        const int n = cfg->GetListVisibleColumnCount(listId);
        for (int i = 0; i < n; ++i)
            if (cfg->GetListVisibleColumn(listId, i)->id == columnId) return list->GetItemText(row, i).ToStdString();
        return "?";
    }
};

} // namespace positiontest
