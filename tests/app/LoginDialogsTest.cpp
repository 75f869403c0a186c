// The password, proxy and link-status dialogs in this process under the test display: the
// change dialog's checks and fields, the forced change's answers from the data-center thread,
// the proxy dialog's working copy, and the link-status rows.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/app/ChangePwdDlg.h"
#include "terminal/app/LinkStatusDlg.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/ModifyPwdDlg.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/app/ProxySvrSetupDlg.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/LanguageTable.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// Captures the message boxes the dialogs show.
struct Boxes {
    std::vector<std::string> texts, captions;
    Boxes() {
        SetModalBoxHook([this](const wxString& text, const wxString& caption, long) {
            texts.push_back(text.utf8_string());
            captions.push_back(caption.utf8_string());
            return wxOK;
        });
    }
    ~Boxes() { SetModalBoxHook(nullptr); }
};

template <class T>
T* Child(wxWindow* parent, int id) {
    return dynamic_cast<T*>(parent->FindWindow(id));
}

void Press(wxWindow* dlg, int id) {
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(dlg->FindWindow(id));
    dlg->GetEventHandler()->ProcessEvent(ev);
}

} // namespace

TEST(ChangePasswordDialog, ChecksInOrderClearFieldsAndReportThePasswords) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    struct Case {
        const char *oldPwd, *newPwd, *confirm;
        const char* box;            // language text shown; empty: accepted
        const char *newAfter, *confirmAfter;
    };
    const Case cases[] = {
        {"", "", "", "PWDNOTEMPTY", "", ""},
        {"old1", "", "", "PWDNOTEMPTY", "", ""},
        {"old1", "abc1", "abc2", "PWDNOTSAME", "abc1", ""},  // the confirmation emptied
        {"abc1", "abc1", "abc1", "PWDNOTCHANGE", "", ""},
        {"old1", "1abc", "1abc", "PWNNOTALPHA", "", ""},
        {"old1", "ab_c", "ab_c", "PWNNOTALPHA", "", ""},
        {"old1", "ab c", "ab c", "PWNNOTALPHA", "", ""},
        {"old1", "abc123", "abc123", "", "abc123", "abc123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldPwd) + "/" + c.newPwd + "/" + c.confirm);
        Boxes boxes;
        ChangePWDDlg* dlg = new ChangePWDDlg(nullptr, "given");
        Child<wxTextCtrl>(dlg, ChangePWDDlg::ID_OLD)->ChangeValue(c.oldPwd);
        Child<wxTextCtrl>(dlg, ChangePWDDlg::ID_NEW)->ChangeValue(c.newPwd);
        Child<wxTextCtrl>(dlg, ChangePWDDlg::ID_CONFIRM)->ChangeValue(c.confirm);
        // OK pressed while the dialog runs modally; a refused input leaves it open until Esc.
        dlg->CallAfter([&] {
            Press(dlg, wxID_OK);
            if (dlg->IsModal()) dlg->EndModal(wxID_CANCEL);
        });
        const int result = dlg->ShowModal();
        EXPECT_EQ(*c.box ? wxID_CANCEL : wxID_OK, result);
        if (*c.box) {
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(c.box, boxes.texts[0]);
            EXPECT_EQ("Message", boxes.captions[0]);
            EXPECT_EQ("given", dlg->GetOldPassword());
            EXPECT_EQ("", dlg->GetNewPassword());
        } else {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(c.oldPwd, dlg->GetOldPassword());
            EXPECT_EQ(c.newPwd, dlg->GetNewPassword());
        }
        EXPECT_EQ(c.newAfter, Child<wxTextCtrl>(dlg, ChangePWDDlg::ID_NEW)->GetValue());
        EXPECT_EQ(c.confirmAfter, Child<wxTextCtrl>(dlg, ChangePWDDlg::ID_CONFIRM)->GetValue());
        dlg->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
}

namespace {

std::vector<char> PasswordAnswer(int32_t size, int32_t errorId, const char* message) {
    std::vector<char> p(216, 0);
    const int32_t head[3] = {BID_RspUserPasswordUpdate, 0, size};
    std::memcpy(p.data(), head, sizeof head);
    std::memcpy(p.data() + 128, &errorId, sizeof errorId);
    std::strncpy(p.data() + 132, message, 80);
    return p;
}

// Delivered from another thread, as the data center does.
void Deliver(std::vector<char> package) {
    std::thread([&] { ModifyPwdDlg_loginfirsttime::PasswordUpdateRspCallback(8115, package.data()); }).join();
}

} // namespace

TEST(FirstLoginPasswordDialog, AnswersFromTheDataCenterThread) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    Boxes boxes;
    auto* dlg = new ModifyPwdDlg_loginfirsttime(nullptr, "880004", "title", "9999", "CTP:first login");
    dlg->SetReturnCode(0);
    EXPECT_EQ(375, dlg->GetSize().x);
    EXPECT_EQ(265, dlg->GetSize().y);

    // Another size is ignored; an error answer shows the front's text and keeps the dialog.
    Deliver(PasswordAnswer(215, 0, ""));
    Deliver(PasswordAnswer(216, 131, "CTP:too short"));
    wxtest::WaitFor([&] { return !boxes.texts.empty(); });
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("CTP:too short", boxes.texts[0]);
    EXPECT_EQ(0, dlg->GetReturnCode());

    // The checks: an unchanged password first, then an empty new one; neither is sent.
    Press(dlg, ModifyPwdDlg_loginfirsttime::ID_MODIFY);
    Child<wxTextCtrl>(dlg, ModifyPwdDlg_loginfirsttime::ID_OLD)->ChangeValue("qm888888");
    Press(dlg, ModifyPwdDlg_loginfirsttime::ID_MODIFY);
    ASSERT_EQ(3u, boxes.texts.size());
    EXPECT_EQ(boxes.captions[1], boxes.texts[1]);  // "PWDNOTCHANGE" as caption and text
    EXPECT_EQ(0, dlg->GetRequestCount());
    Child<wxTextCtrl>(dlg, ModifyPwdDlg_loginfirsttime::ID_NEW)->ChangeValue("newPass88");
    Child<wxTextCtrl>(dlg, ModifyPwdDlg_loginfirsttime::ID_CONFIRM)->ChangeValue("newPass88");
    Press(dlg, ModifyPwdDlg_loginfirsttime::ID_MODIFY);
    Press(dlg, ModifyPwdDlg_loginfirsttime::ID_MODIFY);
    EXPECT_EQ(2, dlg->GetRequestCount());

    // Success ends the dialog with OK.
    Deliver(PasswordAnswer(216, 0, ""));
    wxtest::WaitFor([&] { return dlg->GetReturnCode() == wxID_OK; });
    EXPECT_EQ(wxID_OK, dlg->GetReturnCode());
    EXPECT_EQ(4u, boxes.texts.size());

    // Cancel-and-exit answers 5.
    Press(dlg, ModifyPwdDlg_loginfirsttime::ID_CANCEL_EXIT);
    EXPECT_EQ(5, dlg->GetReturnCode());

    // An answer queued but not handled before the dialog goes, and one after it went: dropped.
    Deliver(PasswordAnswer(216, 0, ""));
    delete dlg;
    Deliver(PasswordAnswer(216, 0, ""));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(4u, boxes.texts.size());
}

namespace {

ServerParamData SampleParams() {
    ServerParamData d;
    d.VersionStr = "demo";
    d.ProxyType = "SOCKS5";
    d.ProxyAddr = "10.0.0.1";
    d.ProxyPort = "1080";
    d.ProxyUser = "u";
    d.ProxyPwd = "secret";
    ServerGroup a;
    a.Name = "A";
    a.BrokerID = "9999";
    a.Trading = {"tcp://127.0.0.1:41205", "no-colon"};
    a.MarketData = {"tcp://127.0.0.1:41206"};
    ServerGroup b;
    b.Name = "B";
    b.BrokerID = "8888";
    b.Trading = {"tcp://localhost:41205"};
    d.groups = {a, b};
    return d;
}

bool SameParams(const ServerParamData& a, const ServerParamData& b) {
    if (a.ProxyType != b.ProxyType || a.ProxyAddr != b.ProxyAddr || a.ProxyPort != b.ProxyPort ||
        a.ProxyUser != b.ProxyUser || a.ProxyPwd != b.ProxyPwd || a.groups.size() != b.groups.size())
        return false;
    for (size_t i = 0; i < a.groups.size(); ++i)
        if (a.groups[i].Name != b.groups[i].Name || a.groups[i].BrokerID != b.groups[i].BrokerID ||
            a.groups[i].Trading != b.groups[i].Trading || a.groups[i].MarketData != b.groups[i].MarketData ||
            a.groups[i].CTPSimulate != b.groups[i].CTPSimulate)
            return false;
    return true;
}

void EditCell(wxGrid* grid, int row, int col, const wxString& text) {
    grid->SetCellValue(row, col, text);
    wxGridEvent ev(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
    grid->GetEventHandler()->ProcessEvent(ev);
}

} // namespace

TEST(ProxySetupDialog, WorkingCopyEditsAndCancel) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    ServerParamData data = SampleParams();
    const ServerParamData before = data;
    auto* dlg = new CProxySvrSetupDlg(&data);
    auto* type = Child<wxChoice>(dlg, CProxySvrSetupDlg::ID_TYPE);
    auto* groups = Child<wxGrid>(dlg, CProxySvrSetupDlg::ID_GROUPS);
    auto* trading = Child<wxGrid>(dlg, CProxySvrSetupDlg::ID_TRADING);
    auto* market = Child<wxGrid>(dlg, CProxySvrSetupDlg::ID_MARKETDATA);
    // An unknown type (case differs) opens with item 0 and disabled fields that keep their texts.
    EXPECT_EQ(0, type->GetSelection());
    EXPECT_FALSE(Child<wxTextCtrl>(dlg, CProxySvrSetupDlg::ID_ADDR)->IsEnabled());
    EXPECT_EQ("10.0.0.1", Child<wxTextCtrl>(dlg, CProxySvrSetupDlg::ID_ADDR)->GetValue());
    ASSERT_EQ(2, groups->GetNumberRows());
    EXPECT_EQ("9999", groups->GetCellValue(0, 1));
    // The first group's fronts, split at the last colon; no colon leaves the row empty.
    ASSERT_EQ(2, trading->GetNumberRows());
    EXPECT_EQ("tcp://127.0.0.1", trading->GetCellValue(0, 0));
    EXPECT_EQ("41205", trading->GetCellValue(0, 1));
    EXPECT_EQ("", trading->GetCellValue(1, 0));
    EXPECT_EQ(1, market->GetNumberRows());
    wxtest::Settle(dlg);
    // The type choice shows each item whole beside its arrow button and frame, about 48 pixels
    // under GTK, clear of the address field.
    wxClientDC dc(dlg);
    dc.SetFont(dlg->GetFont());
    for (unsigned i = 0; i < type->GetCount(); ++i)
        EXPECT_GE(type->GetSize().x, dc.GetTextExtent(type->GetString(i)).x + 48) << i;
    EXPECT_LT(type->GetRect().GetRight(), Child<wxTextCtrl>(dlg, CProxySvrSetupDlg::ID_ADDR)->GetPosition().x);
    wxtest::SaveScreenshot(dlg, "ProxySetupDialog");

    // Edits of the working copy: a port, a name, an added group (CTPSimulate 1: "demo" lacks
    // "simu"), a front added to it once it is clicked.
    EditCell(trading, 0, 1, "41299");
    EXPECT_EQ("tcp://127.0.0.1:41299", dlg->GetWorkingGroups()[0].Trading[0]);
    EditCell(groups, 1, 0, "Renamed");
    Press(dlg, CProxySvrSetupDlg::ID_ADD_GROUP);
    ASSERT_EQ(3u, dlg->GetWorkingGroups().size());
    EXPECT_EQ(1, dlg->GetWorkingGroups()[2].CTPSimulate);
    EXPECT_EQ(0, dlg->GetSelectedGroup());
    // Cancel: nothing written.
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(SameParams(before, data));
}

TEST(ProxySetupDialog, OkWritesProxyAndGroupsDeletingAllGroupsEmptiesTheFronts) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    ServerParamData data = SampleParams();
    data.VersionStr = "simulation";
    auto* dlg = new CProxySvrSetupDlg(&data);
    auto* groups = Child<wxGrid>(dlg, CProxySvrSetupDlg::ID_GROUPS);
    auto* trading = Child<wxGrid>(dlg, CProxySvrSetupDlg::ID_TRADING);
    auto* market = Child<wxGrid>(dlg, CProxySvrSetupDlg::ID_MARKETDATA);
    // Nothing selected: deleting does nothing.
    Press(dlg, CProxySvrSetupDlg::ID_DEL_GROUPS);
    Press(dlg, CProxySvrSetupDlg::ID_DEL_TRADING);
    EXPECT_EQ(2, groups->GetNumberRows());
    EXPECT_EQ(2, trading->GetNumberRows());
    // A selected front row goes from the grid and the group.
    trading->SelectBlock(1, 0, 1, 1);
    Press(dlg, CProxySvrSetupDlg::ID_DEL_TRADING);
    EXPECT_EQ(1, trading->GetNumberRows());
    EXPECT_EQ(1u, dlg->GetWorkingGroups()[0].Trading.size());
    // Every group deleted: both front grids empty, adding a front does nothing.
    groups->SelectBlock(0, 0, 1, 1);
    Press(dlg, CProxySvrSetupDlg::ID_DEL_GROUPS);
    EXPECT_EQ(0, groups->GetNumberRows());
    EXPECT_EQ(0, trading->GetNumberRows());
    EXPECT_EQ(0, market->GetNumberRows());
    EXPECT_EQ(-1, dlg->GetSelectedGroup());
    Press(dlg, CProxySvrSetupDlg::ID_ADD_TRADING);
    EXPECT_EQ(0, trading->GetNumberRows());
    // A new group ("simu" in the version: CTPSimulate 0) takes fronts once clicked.
    Press(dlg, CProxySvrSetupDlg::ID_ADD_GROUP);
    wxGridEvent click(groups->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, groups, 0, 0);
    groups->GetEventHandler()->ProcessEvent(click);
    Press(dlg, CProxySvrSetupDlg::ID_ADD_MARKETDATA);
    EditCell(market, 0, 0, "tcp://h");
    EditCell(market, 0, 1, "");
    // socks5 chosen, a port that is no number: written as typed.
    auto* type = Child<wxChoice>(dlg, CProxySvrSetupDlg::ID_TYPE);
    type->SetSelection(2);
    wxCommandEvent choice(wxEVT_CHOICE, CProxySvrSetupDlg::ID_TYPE);
    choice.SetInt(2);
    type->GetEventHandler()->ProcessEvent(choice);
    EXPECT_TRUE(Child<wxTextCtrl>(dlg, CProxySvrSetupDlg::ID_PORT)->IsEnabled());
    Child<wxTextCtrl>(dlg, CProxySvrSetupDlg::ID_PORT)->ChangeValue("12ab");
    Press(dlg, wxID_OK);
    EXPECT_EQ(wxID_OK, dlg->GetReturnCode());
    EXPECT_EQ("socks5", data.ProxyType);
    EXPECT_EQ("12ab", data.ProxyPort);
    EXPECT_EQ("secret", data.ProxyPwd);
    ASSERT_EQ(1u, data.groups.size());
    EXPECT_EQ(0, data.groups[0].CTPSimulate);
    EXPECT_EQ(std::vector<std::string>{"tcp://h:"}, data.groups[0].MarketData);
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(ProxySetupDialog, LocalVersionShowsOnlyTheProxyBox) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    ServerParamData data = SampleParams();
    const bool saved = PlatformCfg::LocalVersion;
    PlatformCfg::LocalVersion = true;
    auto* dlg = new CProxySvrSetupDlg(&data);
    PlatformCfg::LocalVersion = saved;
    EXPECT_FALSE(dlg->HasGroupEditor());
    EXPECT_EQ(nullptr, dlg->FindWindow(CProxySvrSetupDlg::ID_GROUPS));
    EXPECT_EQ(wxSize(570, 200), dlg->GetSize());
    EXPECT_EQ(120, dlg->FindWindow(wxID_OK)->GetPosition().y);
    Press(dlg, wxID_OK);
    EXPECT_EQ("", data.ProxyType);  // the unknown "SOCKS5" is dropped
    EXPECT_EQ(2u, data.groups.size());
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

namespace {

std::vector<char> LinkRecord(int32_t size, const char* type, const char* exchange, const char* name,
                             const char* status, const char* severity) {
    std::vector<char> p(316, 0);
    const int32_t head[3] = {BID_ConnectivityStatus, 0, size};
    std::memcpy(p.data(), head, sizeof head);
    std::strncpy(p.data() + 12, type, 3);
    std::strncpy(p.data() + 15, exchange, 20);
    std::strncpy(p.data() + 35, name, 20);
    std::strncpy(p.data() + 55, "comment", 255);
    std::memcpy(p.data() + 310, status, std::min<size_t>(std::strlen(status), 3));
    std::memcpy(p.data() + 313, severity, std::min<size_t>(std::strlen(severity), 3));
    return p;
}

void DeliverLink(std::vector<char> package) {
    std::thread([&] { LinkStatusDlg::LinkStatusCallback(8130, package.data()); }).join();
}

} // namespace

TEST(LinkStatusDialog, RecordsBecomeRowsByKey) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* dlg = new LinkStatusDlg(owner);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_FALSE(dlg->HasStatus());
    wxExtListCtrl* list = dlg->GetList();
    ASSERT_EQ(5, list->GetColumnCount());
    EXPECT_EQ(200, list->GetColumnWidth(2));

    DeliverLink(LinkRecord(315, "1", "SHFE", "x", "1", "1"));  // another size: ignored
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(dlg->HasStatus());
    DeliverLink(LinkRecord(316, "1", "SHFE", "gw1", "1", "1"));
    DeliverLink(LinkRecord(316, "1", "DCE", "gw2", "2", "2"));
    DeliverLink(LinkRecord(316, "1", "SHFE", "gw3", "4", "5"));  // updates the SHFE row
    DeliverLink(LinkRecord(316, "5", "A", "md1", "1", "1"));
    DeliverLink(LinkRecord(316, "5", "B", "md2", "3", "3"));     // same type: updates its row
    DeliverLink(LinkRecord(316, "12", "", "odd", "7", "9"));
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 4 && list->GetItemText(3, 1) == "odd"; }));
    EXPECT_TRUE(dlg->HasStatus());
    const char* want[4][5] = {{"Exchange", "gw3", "comment", "Offline", "Fatal"},
                              {"Exchange", "gw2", "comment", "Closed", "Warning"},
                              {"MD", "md2", "comment", "Initialising", "Attention"},
                              {"", "odd", "comment", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(want[r][c], list->GetItemText(r, c)) << r << "," << c;

    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "LinkStatusDialog");
    // Texts refreshed without touching the rows.
    dlg->RefreshTexts();
    EXPECT_EQ(4, list->GetItemCount());

    // A record queued while the dialog goes, and one after: dropped.
    DeliverLink(LinkRecord(316, "2", "", "late", "1", "1"));
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
    DeliverLink(LinkRecord(316, "3", "", "later", "1", "1"));
    owner->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// The status bar keeps its link status dialog hidden; a press on the link-state text shows it
// only once a record has arrived.
TEST(LinkStatusDialog, StatusBarPressShowsItOnlyAfterARecord) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(40, 40), wxSize(700, 200));
    MyStatusBar* bar = new MyStatusBar(frame);
    frame->SetStatusBar(bar);
    frame->Show();
    MyStatusBar::ResetLastStates();
    bar->Tick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return bar->LinkStateCtrl()->IsShownOnScreen(); }));
    wxtest::Settle(frame);
    LinkStatusDlg* dlg = bar->GetLinkStatusDlg();
    ASSERT_NE(nullptr, dlg);
    // The two presses lie apart, so that the second is no double click.
    auto press = [&](int x) {
        wxUIActionSimulator sim;
        wxWindow* text = bar->LinkStateCtrl();
        sim.MouseMove(text->GetScreenRect().GetPosition() + wxPoint(x, text->GetSize().y / 2));
        sim.MouseClick();
    };
    press(3);
    wxtest::Settle(frame);
    EXPECT_FALSE(dlg->IsShown());
    DeliverLink(LinkRecord(316, "1", "SHFE", "gw1", "1", "1"));
    ASSERT_TRUE(wxtest::WaitFor([&] { return dlg->HasStatus(); }));
    press(bar->LinkStateCtrl()->GetSize().x - 3);
    EXPECT_TRUE(wxtest::WaitFor([&] { return dlg->IsShownOnScreen(); }));
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "LinkStatusDialog_FromStatusBar");
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// When the status bar takes the texts of a new language table, its link status dialog takes
// its title and column headings again.
TEST(LinkStatusDialog, StatusBarTextRefreshReachesTheDialog) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(40, 40), wxSize(700, 200));
    MyStatusBar* bar = new MyStatusBar(frame);
    frame->SetStatusBar(bar);
    LinkStatusDlg* dlg = bar->GetLinkStatusDlg();
    ASSERT_NE(nullptr, dlg);
    // The texts of the language table beside the test program.
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg->IsLoaded()) {
        ASSERT_EQ(1, cfg->Load());
    }
    LanguageTable* table = cfg->GetLanguageTable();
    ASSERT_NE(nullptr, table);
    const char* keys[] = {"GUI_LINK_STATUS", "GUI_TYPE", "GUI_NAME", "GUI_COMMEN", "GUI_STATUS", "GUI_SERVERITY"};
    std::string switched, back;
    for (const char* key : keys) {
        switched += std::string(key) + ",T_" + key + "\r\n";
        back += std::string(key) + "," + table->Lookup(key) + "\r\n";
    }
    table->Parse(switched);
    wxCommandEvent refresh(wxEVT_REFRESH_TEXTS);
    bar->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ("T_GUI_LINK_STATUS", dlg->GetTitle());
    for (int c = 0; c < 5; ++c) {
        wxExtListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(dlg->GetList()->GetColumn(c, item));
        EXPECT_EQ(wxString("T_") + keys[c + 1], item.GetText()) << c;
        EXPECT_EQ(c == 2 ? 200 : 100, item.GetWidth()) << c;
    }
    table->Parse(back);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
