// The lock dialog and the password change: refused closes, the caption, the comparisons, the
// local checks, the requests and the answers from the data-center thread; and the main
// window's automatic lock.
#include <cstring>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/desktop/InputActivity.h"
#include "platform/win/Clock.h"
#include "terminal/app/MainFrame.h"
#include "terminal/app/ModifyPwdDlg.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/dialogs/LockFrameDlg.h"
#include "terminal/dialogs/ModifyPwdDlg.h"
#include "terminal/trading/BusinessData.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Child;
using dlgtest::Lang;
using dlgtest::Press;

TEST(LockFrameDlg, ClosesRefusedCaptionAndComparison) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* dlg = new LockFrameDlg();
    EXPECT_EQ(nullptr, dlg->GetParent());
    dlg->Show();
    // The close box, the window menu's close and Alt+F4 all arrive as a close request.
    EXPECT_FALSE(dlg->Close());
    wxCloseEvent request(wxEVT_CLOSE_WINDOW, dlg->GetId());
    request.SetCanVeto(true);
    dlg->ProcessWindowEvent(request);
    EXPECT_TRUE(request.GetVeto());
    EXPECT_TRUE(dlg->IsShown());

    // No service: nothing unlocks, the error is shown and the text stays.
    {
        dlgtest::Boxes boxes;
        dlg->PasswordBox()->ChangeValue("whatever");
        Press(dlg, wxID_OK);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ(Lang("PASSWORD_ERROR"), boxes.texts[0]);
        EXPECT_EQ(Lang("OIP_ERROR"), boxes.captions[0]);
        EXPECT_EQ("whatever", dlg->PasswordBox()->GetValue());
    }
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "LockFrameDlg");
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();

    const wxString title = LangText("LOCKFRAMEDLG_TITLE");
    EXPECT_EQ(title, LockFrameDlg::Caption(title, "880001", true));
    EXPECT_EQ(title + "  -  880001", LockFrameDlg::Caption(title, "880001", false));

    dlgtest::FakeService svr;
    struct Case {
        bool multi;
        const char* text;
        bool accepted;
    } cases[] = {{false, "inv-pass", true}, {false, "login-pass", false}, {true, "login-pass", true},
                 {true, "inv-pass", false}, {false, "", false}, {true, "inv-pass ", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, LockFrameDlg::Accepts(&svr, c.multi, c.text)) << c.multi << c.text;
    EXPECT_FALSE(LockFrameDlg::Accepts(nullptr, false, "inv-pass"));
}

TEST(ModifyPwdDlg, CheckInputAndRequests) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    dlgtest::FakeService svr;
    struct Case {
        const char* name;
        const char *oldPwd, *newPwd, *confirm;
        const char* textKey;     // the refusal's text; null when sent
        const char* captionKey;
    } cases[] = {
        {"confirmation longer", "old1", "new1", "new11", "PWDNOTSAME", "MAINFRAME_INITIALIZE_ERROR_CAPTION"},
        {"confirmation differs", "old1", "new1", "new2", "PWDNOTSAME", "MAINFRAME_INITIALIZE_ERROR_CAPTION"},
        {"unchanged", "same", "same", "same", "PWDNOTCHANGE", "PWDNOTCHANGE"},
        {"all empty", "", "", "", "PWDNOTCHANGE", "PWDNOTCHANGE"},
        {"empty new with an old one", "old1", "", "", nullptr, nullptr},
        {"a change", "old1", "new1", "new1", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlgtest::Boxes boxes;
        auto* dlg = new ModifyPwdDlg(nullptr, &svr);
        svr.userRequests.clear();
        Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_OLD)->ChangeValue(c.oldPwd);
        Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_NEW)->ChangeValue(c.newPwd);
        Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_CONFIRM)->ChangeValue(c.confirm);
        Press(dlg, ModifyPwdDlg::ID_OK);
        if (c.textKey) {
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(Lang(c.textKey), boxes.texts[0]);
            EXPECT_EQ(Lang(c.captionKey), boxes.captions[0]);
            EXPECT_TRUE(svr.userRequests.empty());
            EXPECT_EQ(c.newPwd, Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_NEW)->GetValue());
        } else {
            EXPECT_TRUE(boxes.texts.empty());
            ASSERT_EQ(1u, svr.userRequests.size());
            const CThostFtdcUserPasswordUpdateField& f = svr.userRequests[0];
            EXPECT_STREQ(c.oldPwd, f.OldPassword);
            EXPECT_STREQ(c.newPwd, f.NewPassword);
            EXPECT_STREQ("", f.BrokerID);
            EXPECT_STREQ("", f.UserID);
            EXPECT_TRUE(svr.subscribed.count(BID_RspUserPasswordUpdate));
        }
        delete dlg;
        // Closing removes both subscriptions, 3 then 2.
        EXPECT_TRUE(svr.subscribed.empty());
        ASSERT_GE(svr.events.size(), 2u);
        EXPECT_EQ("-3", svr.events[svr.events.size() - 2]);
        EXPECT_EQ("-2", svr.events.back());
    }
}

TEST(ModifyPwdDlg, FundPasswordCurrencyAndAnswers) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    dlgtest::FakeService svr;
    dlgtest::Boxes boxes;
    auto* dlg = new ModifyPwdDlg(nullptr, &svr);
    dlg->SetReturnCode(-1);
    dlg->Show();
    EXPECT_EQ(wxSize(375, 265), dlg->GetSize());
    EXPECT_FALSE(dlg->CurrencyChoice()->IsShown());
    EXPECT_FALSE(dlg->CurrencyLabel()->IsShown());
    // The fund-password choice, clicked.
    wxtest::Settle(dlg);
    wxUIActionSimulator sim;
    wxRadioButton* fund = Child<wxRadioButton>(dlg, ModifyPwdDlg::ID_ACCOUNT);
    sim.MouseMove(fund->GetScreenRect().GetPosition() + wxPoint(8, fund->GetSize().y / 2));
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return dlg->CurrencyChoice()->IsShown(); }));
    EXPECT_TRUE(dlg->CurrencyLabel()->IsShown());
    EXPECT_EQ("CNY", dlg->CurrencyChoice()->GetValue());
    Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_OLD)->ChangeValue("old1");
    Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_NEW)->ChangeValue("new1");
    Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_CONFIRM)->ChangeValue("new1");
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "ModifyPwdDlg_Fund");
    Press(dlg, ModifyPwdDlg::ID_OK);
    ASSERT_EQ(1u, svr.accountRequests.size());
    EXPECT_STREQ("CNY", svr.accountRequests[0].CurrencyID);
    EXPECT_STREQ("new1", svr.accountRequests[0].NewPassword);
    // Back to the trading password: hidden again, and its request carries no currency.
    wxCommandEvent back(wxEVT_RADIOBUTTON, ModifyPwdDlg::ID_TRADE);
    dlg->ProcessWindowEvent(back);
    EXPECT_FALSE(dlg->CurrencyChoice()->IsShown());
    Press(dlg, ModifyPwdDlg::ID_OK);
    ASSERT_EQ(1u, svr.userRequests.size());

    // Answers of other sizes are ignored; the error answer shows its text, closes after the box
    // and keeps the subscription.
    auto deliverTo = [&](GuiCallBackFunc cb, int bid, int size, int err, const char* msg) {
        std::vector<char> p = dlgtest::PasswordAnswer(bid, size, err, msg);
        std::thread([&] { cb(8115, p.data()); }).join();
    };
    auto deliver = [&](int bid, int size, int err, const char* msg) {
        deliverTo(bid == 2 ? &ModifyPwdDlg::UserPasswordUpdateCallBack
                           : &ModifyPwdDlg::TradingAccountPasswordUpdateCallBack,
                  bid, size, err, msg);
    };
    deliver(3, 215, 0, "");
    deliver(3, 217, 0, "");
    // Each callback takes only its own business id.
    deliverTo(&ModifyPwdDlg::TradingAccountPasswordUpdateCallBack, 2, 216, 0, "");
    deliverTo(&ModifyPwdDlg::UserPasswordUpdateCallBack, 3, 216, 0, "");
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(-1, dlg->GetReturnCode());
    deliver(3, 216, 14, "CTP:\xd4\xad\xbf\xda\xc1\xee\xb2\xbb\xc6\xa5\xc5\xe4");  // 原口令不匹配 in GBK
    ASSERT_TRUE(wxtest::WaitFor([&] { return !boxes.texts.empty(); }));
    EXPECT_EQ("CTP:原口令不匹配", boxes.texts[0]);
    EXPECT_EQ(Lang("USERLOGINDLG_ERROR"), boxes.captions[0]);
    EXPECT_EQ(0, dlg->GetReturnCode());
    EXPECT_TRUE(svr.subscribed.count(BID_RspTradingAccountPasswordUpdate));
    // Success removes the subscription before closing.
    dlg->SetReturnCode(-1);
    deliver(2, 216, 0, "");
    ASSERT_TRUE(wxtest::WaitFor([&] { return boxes.texts.size() == 2; }));
    EXPECT_EQ(Lang("CONFIG_MODIFY_PWD_SUCCESSED"), boxes.texts[1]);
    EXPECT_EQ(0, dlg->GetReturnCode());
    EXPECT_FALSE(svr.subscribed.count(BID_RspUserPasswordUpdate));
    EXPECT_EQ("", Child<wxTextCtrl>(dlg, ModifyPwdDlg::ID_OLD)->GetValue());

    // An answer queued before the dialog goes, and one after: freed, never shown.
    deliver(2, 216, 0, "");
    delete dlg;
    deliver(2, 216, 0, "");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(2u, boxes.texts.size());

    // The first-login dialog shares the subscriber id and still gets its answers.
    auto* first = new ModifyPwdDlg_loginfirsttime(nullptr, "880001", "title", "9999", "reason");
    first->SetReturnCode(0);
    std::vector<char> ok = dlgtest::PasswordAnswer(2, 216, 0, "");
    std::thread([&] { ModifyPwdDlg_loginfirsttime::PasswordUpdateRspCallback(8115, ok.data()); }).join();
    ASSERT_TRUE(wxtest::WaitFor([&] { return first->GetReturnCode() == wxID_OK; }));
    delete first;
}

// AutoLock on and the last input 300 s back: the main window locks by itself, hidden while the
// lock runs and shown again after it.
TEST(MainFrameLock, AutoLockHidesAndShowsAgain) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    RegisterAuxDialogs();
    MainWindowCfg* mw = CfgMgr::GetInstance()->GetMainWindowCfg();
    mw->AutoLock.value = true;
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(600, 400), "frame"));
    // Started now: the window does not lock before the test asks for it.
    qm::SetLastInputTick(GetTickCount());
    frame->Show();
    wxtest::Settle(frame);
    bool sawLock = false, hiddenWhileLocked = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* lock = dynamic_cast<LockFrameDlg*>(w))
                if (lock->IsModal() && !sawLock) {
                    sawLock = true;
                    hiddenWhileLocked = !frame->IsShown();
                    // A second lock request while locked does nothing.
                    wxCommandEvent again(wxEVT_MENU, 109);
                    frame->ProcessWindowEvent(again);
                    lock->EndModal(wxID_OK);
                }
    });
    poll.Start(50);
    qm::SetLastInputTick(GetTickCount() - 301000);
    wxIdleEvent idle;
    frame->ProcessWindowEvent(idle);
    wxtest::WaitFor([&] { return sawLock; }, 5000);
    wxtest::WaitFor([&] { return frame->IsShown(); }, 2000);
    EXPECT_TRUE(sawLock);
    EXPECT_TRUE(hiddenWhileLocked);
    EXPECT_TRUE(frame->IsShown());
    // The idle clock restarted with the unlock.
    EXPECT_LT(GetTickCount() - qm::LastInputTick(), 10000u);
    poll.Stop();
    delete frame;
    wxTheApp->ProcessPendingEvents();
}
