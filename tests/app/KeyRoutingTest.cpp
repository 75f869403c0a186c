// Key routing of the main window on the display, keys pressed through XTest: a panel shortcut
// selects its tab even when a later step takes the key, the open-orders list and the order
// entry are asked in turn, key orders fire by their action area and only while keyboard orders
// are on; the captions carry their shortcut key; the automatic lock's timing.
#include <cstring>
#include <map>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "platform/desktop/InputActivity.h"
#include "terminal/app/MainFrame.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "tests/config/ConfigTestUtil.h"
#include "tests/widgets/WxTestSupport.h"

extern int qm_OrderEntryLinked;

namespace {

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
}

struct Seen {
    int shortcuts = 0, entryCarriers = 0, listCarriers = 0;
    std::vector<std::string> keyOrders;  // instrument and key of each key order
};

// A page that counts what reaches it; the open-orders list takes only 'L', the order entry
// takes nothing.
ModuleCreator Page(int id, Seen& seen, wxTextCtrl** editor = nullptr) {
    return [id, &seen, editor](wxWindow* host) -> wxWindow* {
        wxPanel* page = new wxPanel(host, id);
        wxTextCtrl* text = new wxTextCtrl(page, wxID_ANY, "", wxPoint(4, 4), wxSize(120, 24));
        if (editor) *editor = text;
        page->Bind(wxEVT_PANEL_SHORTCUT, [&seen](wxCommandEvent&) { ++seen.shortcuts; });
        page->Bind(wxEVT_KEY_CARRIER, [id, &seen](wxCommandEvent& e) {
            const wxKeyEvent* key = CarriedCopy<wxKeyEvent>(e);
            if (id == GID_OPEN_ORDER) {
                ++seen.listCarriers;
                e.Skip(key->GetKeyCode() != 'L');
            } else {
                ++seen.entryCarriers;
                e.Skip();
            }
        });
        page->Bind(wxEVT_KEY_ORDER, [&seen](wxCommandEvent& e) {
            std::string name;
            KeyOrderItem item{};
            int32_t length = 0;
            ASSERT_TRUE(GetShareData(e.GetInt(), &name, &item, &length, sizeof(item), nullptr));
            RemoveShareData(e.GetInt());
            seen.keyOrders.push_back(name + ":" + item.ShortKey + ":" + std::to_string(item.ActionArea));
        });
        return page;
    };
}

// Presses the key and waits until the routing asked the open-orders list, which sees every key.
void Press(int key, const Seen& seen) {
    const int before = seen.listCarriers;
    wxUIActionSimulator sim;
    sim.Char(key);
    EXPECT_TRUE(wxtest::WaitFor([&] { return seen.listCarriers > before; }, 5000)) << key;
}

} // namespace

TEST(KeyRouting, ShortcutsListsEntryAndKeyOrders) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    for (const bool keyboardOrders : {true, false}) {
        SCOPED_TRACE(keyboardOrders);
        cfgtest::ProgramDirFixture dir;
        std::string sys = cfgtest::ReadFile("syscfg.xml");
        Replace(sys, "<item id=\"8102\" ShortKey=\"\"", "<item id=\"8102\" ShortKey=\"F3\"");
        Replace(sys, "ShowPanelShortKey=\"0\"", "ShowPanelShortKey=\"1\"");
        Replace(sys, "<bOpenQuotKeyBoardOrder>1</bOpenQuotKeyBoardOrder>",
                std::string("<bOpenQuotKeyBoardOrder>") + (keyboardOrders ? "1" : "0") + "</bOpenQuotKeyBoardOrder>");
        dir.Write("syscfg.xml", sys);
        dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        // Three key orders F1, F2, F1 (the loader would clear a repeated key; set in memory).
        OrderCfg* orders = CfgMgr::GetInstance()->GetOrderCfg();
        ASSERT_NE(nullptr, orders);
        const std::pair<const char*, int> keyOrders[] = {{"F1", 0}, {"F2", 0}, {"F1", 1}};
        orders->KeyOrderDataNum = 3;
        for (int i = 0; i < 3; ++i) {
            orders->KeyOrderData[i] = KeyOrderItem{};
            std::strcpy(orders->KeyOrderData[i].ShortKey, keyOrders[i].first);
            orders->KeyOrderData[i].ActionArea = keyOrders[i].second;
        }

        Seen seen;
        wxTextCtrl* quoteEditor = nullptr;
        wxTextCtrl* tradeEditor = nullptr;
        const int ids[] = {GID_QUOT_TABLE, GID_ORDER_INSERT_PANEL, GID_THRADE_RECORD, GID_OPEN_ORDER};
        std::map<int, ModuleCreator> saved;
        for (int id : ids) saved[id] = GetModuleCreator(id);
        SetModuleCreator(GID_QUOT_TABLE, Page(GID_QUOT_TABLE, seen, &quoteEditor));
        SetModuleCreator(GID_ORDER_INSERT_PANEL, Page(GID_ORDER_INSERT_PANEL, seen));
        SetModuleCreator(GID_THRADE_RECORD, Page(GID_THRADE_RECORD, seen, &tradeEditor));
        SetModuleCreator(GID_OPEN_ORDER, Page(GID_OPEN_ORDER, seen));
        SetSelectedInstrumentReader([](wxWindow*) { return std::string("rb2510"); });

        MainFrame* frame = new MainFrame;
        ASSERT_TRUE(frame->Initialize(wxSize(900, 600), "frame"));
        for (int id : ids) ASSERT_NE(nullptr, frame->GetModuleWindow(id)) << id;
        frame->Show();
        frame->Raise();
        wxtest::Settle(frame);
        ybAuiNotebook* host = frame->GetNotebook();
        // The caption carries the shortcut key; the key orders: F1 (the later one) and F2.
        const int tradePage = host->FindPageIndex(frame->GetModuleWindow(GID_THRADE_RECORD));
        if (tradePage >= 0) {
            EXPECT_TRUE(host->GetPageCaption(tradePage).EndsWith("(F3)")) << host->GetPageCaption(tradePage);
        }
        std::string keys;
        for (const auto& k : frame->KeyOrders()) keys += "[" + k.first + "]";
        ASSERT_EQ(2u, frame->KeyOrders().size()) << keys;
        ASSERT_EQ(1u, frame->KeyOrders().count("F1")) << keys;
        EXPECT_EQ(1, frame->KeyOrders().at("F1").ActionArea);
        EXPECT_EQ(1u, frame->PanelShortcutKeys().count(GID_THRADE_RECORD));

        // F3 with the focus in the quotes: the trade records' tab is chosen and told once,
        // although the open-orders list is asked later.
        quoteEditor->SetFocus();
        wxtest::WaitFor([&] { return wxWindow::FindFocus() == quoteEditor; }, 3000);
        Press(WXK_F3, seen);
        EXPECT_EQ(1, seen.shortcuts);
        EXPECT_TRUE(frame->GetModuleWindow(GID_THRADE_RECORD)->IsShownOnScreen());

        // The open-orders list takes 'L': the order entry never hears it, nor the editor.
        quoteEditor->SetFocus();
        wxtest::WaitFor([&] { return wxWindow::FindFocus() == quoteEditor; }, 3000);
        const int listBefore = seen.listCarriers, entryBefore = seen.entryCarriers;
        Press('L', seen);
        EXPECT_EQ(listBefore + 1, seen.listCarriers);
        EXPECT_EQ(entryBefore, seen.entryCarriers);
        EXPECT_EQ("", quoteEditor->GetValue());
        // 'k' goes past both and on to the focused editor.
        Press('k', seen);
        EXPECT_EQ(entryBefore + 1, seen.entryCarriers);
        EXPECT_TRUE(wxtest::WaitFor([&] { return quoteEditor->GetValue() == "k"; }, 3000)) << quoteEditor->GetValue();

        // Key orders: F1 (area 1) with the focus in the quotes, F2 (area 0) anywhere; F1 outside
        // the quotes does nothing.
        seen.keyOrders.clear();
        Press(WXK_F1, seen);
        if (tradeEditor && tradeEditor->IsShownOnScreen()) {
            tradeEditor->SetFocus();
            wxtest::WaitFor([&] { return wxWindow::FindFocus() == tradeEditor; }, 3000);
            Press(WXK_F1, seen);
            Press(WXK_F2, seen);
        }
        if (keyboardOrders) {
            EXPECT_EQ((std::vector<std::string>{"rb2510:F1:1", "rb2510:F2:0"}), seen.keyOrders);
        } else {
            EXPECT_TRUE(seen.keyOrders.empty());
        }

        delete frame;
        wxTheApp->ProcessPendingEvents();
        for (int id : ids) SetModuleCreator(id, saved[id]);
        SetSelectedInstrumentReader(nullptr);
    }
}

TEST(AutoLock, DueAfterThreeHundredQuietSecondsWhileSeen) {
    struct Case {
        const char* name;
        uint32_t now, last;
        bool shown, tray, due;
    };
    const Case cases[] = {
        {"300 s", 1300000, 1000000, true, false, true},
        {"299.999 s", 1299999, 1000000, true, false, false},
        {"wrap between input and now", 299000, 0xFFFFFFFFu - 999, true, false, true},
        {"wrap, 299 s", 298000, 0xFFFFFFFFu - 999, true, false, false},
        {"hidden in the tray", 1300000, 1000000, false, true, true},
        {"hidden outside the tray", 1300000, 1000000, false, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.due, qm::AutoLockDue(c.now, c.last, 300, c.shown, c.tray)) << c.name;
}

TEST(KeyRouting, TabCloseFloatsTheOrderEntryWhichHearsEveryKeyFirst) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Seen seen;
    wxTextCtrl* quoteEditor = nullptr;
    const int ids[] = {GID_QUOT_TABLE, GID_ORDER_INSERT_PANEL, GID_OPEN_ORDER};
    std::map<int, ModuleCreator> saved;
    for (int id : ids) saved[id] = GetModuleCreator(id);
    SetModuleCreator(GID_QUOT_TABLE, Page(GID_QUOT_TABLE, seen, &quoteEditor));
    SetModuleCreator(GID_OPEN_ORDER, Page(GID_OPEN_ORDER, seen));
    // The order entry takes 'E' and lets every other key go on.
    SetModuleCreator(GID_ORDER_INSERT_PANEL, [&seen](wxWindow* host) -> wxWindow* {
        wxPanel* page = new wxPanel(host, GID_ORDER_INSERT_PANEL);
        page->Bind(wxEVT_KEY_CARRIER, [&seen](wxCommandEvent& e) {
            ++seen.entryCarriers;
            e.Skip(CarriedCopy<wxKeyEvent>(e)->GetKeyCode() != 'E');
        });
        return page;
    });
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(900, 600), "frame"));
    for (int id : ids) ASSERT_NE(nullptr, frame->GetModuleWindow(id)) << id;
    frame->Show();
    wxtest::Settle(frame);
    wxWindow* entry = frame->GetModuleWindow(GID_ORDER_INSERT_PANEL);
    const int pages = frame->GetNotebook()->GetPageCount();

    // The close button of a tab: the page-close request is refused, the order entry floats.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, wxID_ANY);
    close.SetSelection(0);
    frame->ProcessWindowEvent(close);
    EXPECT_FALSE(close.IsAllowed());
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxGetTopLevelParent(entry) != frame; }, 5000));
    EXPECT_TRUE(frame->IsSmallWindowKeyRouting());
    EXPECT_EQ(pages, frame->GetNotebook()->GetPageCount()) << "no page closed";

    // With the focus in the main window, 'E' goes to the order entry first and no further.
    frame->Raise();
    quoteEditor->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == quoteEditor; }, 3000));
    const int lists = seen.listCarriers;
    wxUIActionSimulator sim;
    sim.Char('E');
    EXPECT_TRUE(wxtest::WaitFor([&] { return seen.entryCarriers == 1; }, 5000));
    // A key the order entry leaves goes the ordinary way on to the lists and the editor.
    Press('q', seen);
    EXPECT_EQ(lists + 1, seen.listCarriers);
    EXPECT_TRUE(wxtest::WaitFor([&] { return quoteEditor->GetValue() == "q"; }, 3000)) << quoteEditor->GetValue();

    // Docking back ends the small window's key route.
    EXPECT_TRUE(CloseFloatingFrame(entry));
    EXPECT_TRUE(wxtest::WaitFor([&] { return !frame->IsSmallWindowKeyRouting(); }, 5000));

    delete frame;
    wxTheApp->ProcessPendingEvents();
    for (int id : ids) SetModuleCreator(id, saved[id]);
}

// The small window is 355 wide while the order entry is in one of its modes; an order entry
// window without a mode floats as wide as the main window.
TEST(KeyRouting, SmallWindowWidthFollowsTheOrderEntrysMode) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    ASSERT_EQ(0, qm_OrderEntryLinked);  // the order entry's mode reader is linked in
    struct Case {
        const char* name;
        ModuleCreator entry;
        bool wide;
    };
    const Case cases[] = {
        {"order entry in mode 0", [](wxWindow* host) -> wxWindow* { return CreateOrderInsertPanel(host); }, false},
        {"window without a mode",
         [](wxWindow* host) -> wxWindow* { return new wxPanel(host, GID_ORDER_INSERT_PANEL); }, true},
    };
    const ModuleCreator saved = GetModuleCreator(GID_ORDER_INSERT_PANEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetModuleCreator(GID_ORDER_INSERT_PANEL, c.entry);
        MainFrame* frame = new MainFrame;
        ASSERT_TRUE(frame->Initialize(wxSize(900, 600), "frame"));
        frame->Show();
        wxtest::Settle(frame);
        wxWindow* entry = frame->GetModuleWindow(GID_ORDER_INSERT_PANEL);
        ASSERT_NE(nullptr, entry);
        const int width = c.wide ? frame->GetSize().GetWidth() : 355;
        wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, wxID_ANY);
        close.SetSelection(0);
        frame->ProcessWindowEvent(close);
        EXPECT_FALSE(close.IsAllowed());
        ASSERT_TRUE(wxtest::WaitFor([&] { return wxGetTopLevelParent(entry) != frame; }, 5000));
        wxWindow* small = wxGetTopLevelParent(entry);
        EXPECT_TRUE(wxtest::WaitFor([&] { return small->GetSize().GetWidth() == width; }, 3000))
            << small->GetSize().GetWidth() << " for " << width;
        wxtest::Settle(small);
        wxtest::SaveScreenshot(small, c.wide ? "KeyRouting_SmallWindowWide" : "KeyRouting_SmallWindow");
        EXPECT_TRUE(CloseFloatingFrame(entry));
        EXPECT_TRUE(wxtest::WaitFor([&] { return !frame->IsSmallWindowKeyRouting(); }, 5000));
        delete frame;
        wxTheApp->ProcessPendingEvents();
    }
    SetModuleCreator(GID_ORDER_INSERT_PANEL, saved);
}
