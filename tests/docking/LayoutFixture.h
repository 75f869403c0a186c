// A main-window stand-in with a layout host whose provider hands out plain panels that carry
// their module ids.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "WxTestSupport.h"
#include "terminal/docking/LayoutHost.h"

// A host whose maximised state the test sets.
class TestHost : public ybAuiNotebook {
public:
    using ybAuiNotebook::ybAuiNotebook;
    bool maximized = false;

protected:
    bool IsMainWindowMaximized() const override { return maximized; }
};

class LayoutFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!wxtest::HaveDisplay()) GTEST_SKIP() << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(1000, 700));
        host = new TestHost(frame);
        host->SetModuleProvider([this](int id, wxWindow*& window, wxString& caption) {
            if (missing.count(id)) return false;
            window = Module(id);
            caption = wxString::Format("M%d", id);
            ++asked[id];
            return true;
        });
        frame->Show();
        wxtest::WaitFor([&] { return host->GetClientSize().y > 0; });
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); });
    }

    wxWindow* Module(int id)
    {
        auto it = modules.find(id);
        if (it != modules.end()) return it->second;
        auto* panel = new wxPanel(host, id);
        panel->SetBackgroundColour(wxColour(200 + id % 5 * 10, 220, 240 - id % 7 * 10));
        new wxStaticText(panel, wxID_ANY, wxString::Format("module %d", id), wxPoint(10, 10));
        modules[id] = panel;
        return panel;
    }

    // Builds and lets the first idle time apply the ratios.
    void Settle()
    {
        ASSERT_TRUE(wxtest::WaitFor([&] { return !host->NeedsRatios(); }));
        wxtest::Settle(frame);
    }

    struct DefaultTree {
        wxSplitterWindow* root;
        wxSplitterWindow* lower;
        wxAuiNotebook* left;
        wxAuiNotebook* right;
    };
    // The default layout after its first idle time, with the focus on the order entry page.
    DefaultTree BuildDefault()
    {
        host->BuildDefaultLayout();
        Settle();
        DefaultTree t{};
        t.root = host->FindRootSplitter();
        t.lower = dynamic_cast<wxSplitterWindow*>(t.root->GetWindow2());
        t.left = dynamic_cast<wxAuiNotebook*>(t.lower->GetWindow1());
        t.right = dynamic_cast<wxAuiNotebook*>(t.lower->GetWindow2());
        frame->Raise();
        Module(8101)->SetFocus();
        wxtest::WaitFor([&] { return IsFocusWithin(Module(8101)); }, 2000);
        return t;
    }

    // Moves the pointer with XTest and lets the program handle the motion.
    static void PointerTo(const wxPoint& to)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(to);
        int rounds = 0;
        wxtest::WaitFor([&] { return wxGetMousePosition() == to && ++rounds > 4; }, 2000);
    }
    // Presses at from and drags in steps to to; the button stays down until Release.
    static void DragTo(const wxPoint& from, const wxPoint& to, int steps = 16)
    {
        PointerTo(from);
        wxUIActionSimulator sim;
        sim.MouseDown();
        for (int i = 1; i <= steps; ++i) PointerTo(from + (to - from) * i / steps);
    }
    static void Release()
    {
        wxUIActionSimulator sim;
        sim.MouseUp();
        int rounds = 0;
        wxtest::WaitFor([&] { return ++rounds > 10; }, 2000);
    }

    static std::vector<int> PageIds(wxWindow* notebook)
    {
        std::vector<int> ids;
        auto* nb = dynamic_cast<wxAuiNotebook*>(notebook);
        if (!nb) return ids;
        for (size_t i = 0; i < nb->GetPageCount(); ++i) ids.push_back(nb->GetPage(i)->GetId());
        return ids;
    }

    wxFrame* frame = nullptr;
    TestHost* host = nullptr;
    std::map<int, wxWindow*> modules;
    std::map<int, int> asked;
    std::set<int> missing;
};
