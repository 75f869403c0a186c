// The move dialog over a fake account service and the move service on a recording port: opening
// for a position, the start's checks and question, the running move's events, editing,
// interrupting, settings, and the dialog going while its move runs.
#include "tests/positionops/dialogs/PositionOpsFixture.h"

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>

#include "terminal/config/PositionTaskCfgMgrs.h"
#include "terminal/positionops/NumericControls.h"
#include "terminal/positionops/dialogs/MovePositionDlg.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/widgets/list/ExtListCtrl.h"

using namespace posopstest;
using D = CMovePositionDlg;

namespace {

// Drives the move dialog through its events and checks the controls, the service's task record and
// the orders recorded by the port. Open shows the dialog for a position, Start clicks the start
// button and yields the task id, and TaskOf copies the task out for comparison. Message boxes need
// no user: their texts collect in boxes, replies come from answers, and once those run out the
// reply is Yes. Service events are either sent by hand or produced by OnTimer and delivered by
// Pump.
class MoveDialog : public PositionOpsFixture {
protected:
    CMovePositionDlg* dlg = nullptr;

    // Reuses an existing dialog, so a second Open tests that InitData resets what the previous
    // position left behind. Position must be set before InitData.
    void Open(const PlatformStru_Position& p) {
        if (!dlg) dlg = new CMovePositionDlg(top);
        dlg->Position = p;
        dlg->InitData(service);
        dlg->Show();
        wxtest::Settle(dlg);
    }
    wxComboBox* Combo(int id) { return static_cast<wxComboBox*>(dlg->FindWindow(id)); }
    wxRadioButton* Radio(int id) { return static_cast<wxRadioButton*>(dlg->FindWindow(id)); }
    wxExtListCtrl* List(int id) { return static_cast<wxExtListCtrl*>(dlg->FindWindow(id)); }
    // The event goes straight to the dialog's handler, so it arrives even if the button is hidden
    // or disabled. Tests therefore check Shown and Enabled separately.
    void Click(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(dlg->FindWindow(id));
        dlg->GetEventHandler()->ProcessEvent(e);
    }
    // SetSelection sends no event, so one is sent by hand. It carries no index; the handler has to
    // read the combo box.
    void Select(int id, int index) {
        Combo(id)->SetSelection(index);
        wxCommandEvent e(wxEVT_COMBOBOX, id);
        dlg->GetEventHandler()->ProcessEvent(e);
    }
    // Starts the move of the position with Yes; the task id.
    int Start() {
        // Clearing first means that boxes afterwards holds just what this start showed. A refused
        // start returns 0.
        boxes.clear();
        Click(D::ID_START);
        return dlg->Task().TaskID;
    }
};

TEST_F(MoveDialog, OpensForALongOrShortPositionWithTheOtherContractsOfItsProduct) {
    struct Case {
        char direction;
        const char* closeWord;
        const char* openWord;
    } cases[] = {{'2', "卖出", "买入"}, {'3', "买入", "卖出"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Without this, the second pass could find the subscription of the first one and pass
        // without subscribing again.
        svc.subscriptions.clear();
        Open(Held("rb2510", c.direction, 5));
        EXPECT_EQ(TextOf(dlg, D::ID_CLOSE_LINE), std::string("原始合约：rb2510，平仓") + c.closeWord + "5手，按以下价格下单");
        EXPECT_EQ(TextOf(dlg, D::ID_OPEN_LINE), std::string("开仓") + c.openWord + "5手，按以下价格下单");
        ASSERT_EQ(Combo(D::ID_TARGET)->GetCount(), 2u);
        EXPECT_EQ(U(Combo(D::ID_TARGET)->GetString(0)), "rb2601");
        EXPECT_EQ(U(Combo(D::ID_TARGET)->GetString(1)), "rb2605");
        EXPECT_EQ(Combo(D::ID_TARGET)->GetSelection(), 0);
        EXPECT_EQ(dlg->TargetInstrument(), "rb2601");
        ASSERT_FALSE(svc.subscriptions.empty());
        EXPECT_EQ(svc.subscriptions.back(), std::make_tuple(std::string("rb2601"), 8136, 0));
        EXPECT_EQ(TextOf(dlg, D::ID_OPEN_HEADING), "目标合约rb2601开仓情况");
        EXPECT_EQ(TextOf(dlg, D::ID_PRICE_CLOSE), "3100");
        EXPECT_EQ(TextOf(dlg, D::ID_PRICE_OPEN), "3120");
        EXPECT_TRUE(Shown(dlg, D::ID_START) && Shown(dlg, D::ID_RESET));
        EXPECT_FALSE(Shown(dlg, D::ID_EDIT) || Shown(dlg, D::ID_INTERRUPT) || Shown(dlg, D::ID_CLOSE));
    }
    // A new target moves the subscription; the reset brings the selection back, not the subscription.
    Select(D::ID_TARGET, 1);
    EXPECT_EQ(svc.subscriptions.back(), std::make_tuple(std::string("rb2605"), 8136, 0));
    // The old target is dropped before the new one is added: the last number is 1 for the drop and
    // 0 for the subscription.
    EXPECT_EQ(svc.subscriptions[svc.subscriptions.size() - 2], std::make_tuple(std::string("rb2601"), 8136, 1));
    EXPECT_EQ(TextOf(dlg, D::ID_PRICE_OPEN), "3150");
    // 77 and the radio button 10213 differ from the defaults 10 and 10212, so the checks after the
    // reset show that it really restored them.
    SetTextOf(dlg, D::ID_EDIT3, "77");
    Radio(10213)->SetValue(true);
    Click(D::ID_RESET);
    EXPECT_EQ(Combo(D::ID_TARGET)->GetSelection(), 0);
    EXPECT_EQ(TextOf(dlg, D::ID_EDIT3), "10");
    EXPECT_TRUE(Radio(10212)->GetValue());
    EXPECT_EQ(dlg->TargetInstrument(), "rb2605");
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "MoveDialogOpened");
}

TEST_F(MoveDialog, StartRefusalsSendNothing) {
    struct Case {
        const char* name;
        PlatformStru_Position position;
        int frozen;
        const char* box;
    } cases[] = {
        {"working close orders", Held("rb2510", '2', 5), 2,
         "提示|合约rb2510有未成交报单，请先关闭本窗口，手动撤单后再进行移仓操作。"},
        {"no other contract", Held("cu2508", '3', 2), 0, "提示|没有可移入的目标合约，不能移仓。"},
        {"volume 0", Held("rb2510", '2', 0), 0, "提示|合约rb2510没有持仓，不能移仓。"},
        {"unknown contract", Held("zz999", '2', 3), 0, "提示|没有可移入的目标合约，不能移仓。"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The orders still working are set here, as Held takes no argument for them. The first
        // case is otherwise a position that could be moved.
        c.position.TotalCloseOrderVolume = c.frozen;
        Open(c.position);
        Start();
        // Exactly one box means that the refusal comes instead of the confirmation question, not
        // in addition to it.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.box);
        EXPECT_EQ(dlg->Task().TaskID, 0);
        EXPECT_TRUE(port.inserts.empty());
        EXPECT_TRUE(Shown(dlg, D::ID_START));
    }
    // No answered question: nothing starts either.
    Open(Held("rb2510", '2', 5));
    answers = {wxNO};
    Start();
    EXPECT_EQ(boxes, std::vector<std::string>{"提示|是否确认现在就进行移仓操作？"});
    EXPECT_EQ(dlg->Task().TaskID, 0);
    EXPECT_TRUE(port.inserts.empty());
}

TEST_F(MoveDialog, StartBuildsTheTaskAsksOutsideTheLockAndRuns) {
    // Of the 10 lots, 4 are today's, so the close side must split into legs of 6 and 4 while the
    // open side stays one leg of 10.
    Open(Held("rb2510", '2', 10, 4));
    // The question's box runs the service's tick in its own loop: the lock must be free.
    int ticks = 0;
    insideBox = TickInsideBox(ticks);
    const int id = Start();
    // The hook counts into the local variable ticks, so it is taken out before that variable goes
    // out of scope.
    insideBox = nullptr;
    // One tick proves that exactly one box was shown and that the service could take its lock
    // meanwhile.
    EXPECT_EQ(ticks, 1);
    ASSERT_GT(id, 0);
    MovePositionTask t;
    // TaskOf fills a copy. Later changes in the service show up only after another call.
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.NotifyWindow, dlg);
    EXPECT_STREQ(t.CloseGroup.InstrumentID, "rb2510");
    EXPECT_STREQ(t.OpenGroup.InstrumentID, "rb2601");
    EXPECT_EQ(t.CloseGroup.IsBuy, 0);
    EXPECT_EQ(t.OpenGroup.IsBuy, 1);
    EXPECT_EQ(t.CloseGroup.TotalVolume, 10);
    EXPECT_EQ(t.CloseGroup.Legs[0].RemainVolume, 6);
    EXPECT_EQ(t.CloseGroup.Legs[1].RemainVolume, 4);
    EXPECT_EQ(t.CloseGroup.Legs[1].InputOrder.CombOffsetFlag[0], '3') << "today's lots close today";
    EXPECT_EQ(t.OpenGroup.Legs[0].RemainVolume, 10);
    EXPECT_EQ(t.OutTimeSec, 10);
    EXPECT_EQ(t.RetryTimes, 5);
    EXPECT_EQ(t.CloseGroup.PriceType, PRICE_BIDASK);
    // The orders of 6 and 4 lots are out, and the open leg of 10 is still held back.
    EXPECT_EQ(port.inserts.size(), 2u) << "close first: both close legs go out";
    EXPECT_FALSE(Shown(dlg, D::ID_START) || Shown(dlg, D::ID_RESET) || Shown(dlg, D::ID_CLOSE));
    EXPECT_TRUE(Shown(dlg, D::ID_EDIT) && Shown(dlg, D::ID_INTERRUPT));
    EXPECT_FALSE(Enabled(dlg, D::ID_EDIT1) || Enabled(dlg, D::ID_TARGET) || Enabled(dlg, 10210));

    // The service's countdown reaches the dialog.
    service->OnTimer();
    Pump();
    EXPECT_NE(TextOf(dlg, D::ID_CLOSE_RUNTIME).find("执行时间"), std::string::npos);
    // The double underscore is the placeholder shown before the first countdown; it must have been
    // replaced by a number.
    EXPECT_EQ(TextOf(dlg, D::ID_CLOSE_COUNTDOWN).find("原始合约__"), std::string::npos) << TextOf(dlg, D::ID_CLOSE_COUNTDOWN);
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "MoveDialogRunning");
}

// Every leg carries the position's account, so the account's own service sends it, and the move
// service listens to that service's order and trade notices.
TEST_F(MoveDialog, LegsCarryThePositionsAccountAndItsServiceReportsBack) {
    Open(Held("rb2510", '2', 10, 4));
    // Drops what opening the dialog subscribed, so the comparison below sees the subscriptions
    // made by Start alone.
    svc.businessSubscriptions.clear();
    const int id = Start();
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(id, t));
    // The open leg is checked in the task because it has not been sent yet: inserts holds just the
    // two close orders.
    const MovePositionLeg* legs[] = {&t.CloseGroup.Legs[0], &t.CloseGroup.Legs[1], &t.OpenGroup.Legs[0]};
    for (const MovePositionLeg* leg : legs)
        EXPECT_STREQ("880001", InputOrderAccount(leg->InputOrder));
    ASSERT_EQ(2u, port.inserts.size());
    EXPECT_STREQ("880001", InputOrderAccount(port.inserts[0]));
    // The vectors are compared element by element, so the order of the subscriptions counts too.
    const std::vector<std::pair<int, int>> expected = {{9, 8127}, {4, 8127}, {5, 8127}, {8, 8127}, {6, 8127}, {7, 8127}};
    EXPECT_EQ(expected, svc.businessSubscriptions);
}

TEST_F(MoveDialog, EventsOfItsOwnTaskOnly) {
    Open(Held("rb2510", '2', 5));
    const int id = Start();
    ASSERT_GT(id, 0);
    // An id that no task of this test has, used to show that events of other tasks are ignored.
    const std::string other = std::to_string(id + 50);
    const std::string own = std::to_string(id);
    const std::string countdown = TextOf(dlg, D::ID_CLOSE_COUNTDOWN);
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, other + ",1,3,7,0,5");
    EXPECT_EQ(TextOf(dlg, D::ID_CLOSE_COUNTDOWN), countdown);
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, own + ",3,3,7,0,5");
    EXPECT_EQ(TextOf(dlg, D::ID_CLOSE_COUNTDOWN), countdown) << "group 3 changes nothing";
    // The fields are task, group, seconds run, seconds left, retries made and retries left. Group
    // 1 is the close side, so 3, 7, 1 and 4 appear in its two labels and the open side keeps its
    // placeholders.
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, own + ",1,3,7,1,4");
    EXPECT_EQ(TextOf(dlg, D::ID_CLOSE_RUNTIME), "执行时间3秒，已重试1次，剩余重试机会4次");
    EXPECT_EQ(TextOf(dlg, D::ID_CLOSE_COUNTDOWN), "原始合约7秒后，按最新价浮动1个价位改单");
    EXPECT_EQ(TextOf(dlg, D::ID_OPEN_RUNTIME), "执行时间__秒，已重试__次，剩余重试机会__次");
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, own + ",2");  // too few fields: nothing read
    // Fills: other task, ten fields, own close and open fills.
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, other + ",1,S1,T1,3100.00,5,3100.00,5,0");
    // A valid fill has nine fields; this one has a tenth and is dropped although the task is its
    // own.
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, own + ",1,S1,T1,3100.00,5,3100.00,5,0,9");
    EXPECT_EQ(List(D::ID_FILLS_CLOSE)->GetItemCount(), 0);
    // The last field decides the state in column 7. It is compared as text with "0", so 2 gives a
    // partial fill, and so does 00 in the next event. Group 2 goes to the open list.
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, own + ",1,S1,T1,3100.00,5,3100.00,3,2");
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, own + ",1,S1,T2,3100.00,5,3100.00,2,00");
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, own + ",2,S2,T3,3120.00,5,3120.00,5,0");
    ASSERT_EQ(List(D::ID_FILLS_CLOSE)->GetItemCount(), 2);
    EXPECT_EQ(U(List(D::ID_FILLS_CLOSE)->GetItemText(0, 0)), "S1");
    EXPECT_EQ(U(List(D::ID_FILLS_CLOSE)->GetItemText(0, 7)), "部分成交");
    EXPECT_EQ(U(List(D::ID_FILLS_CLOSE)->GetItemText(1, 7)), "部分成交") << "two zeros are not \"0\"";
    EXPECT_EQ(U(List(D::ID_FILLS_OPEN)->GetItemText(0, 7)), "全部成交");
    // Orders: one row per RequestID in order, the later state kept; others dropped.
    SendOrder(dlg, id, 0, 12, '3', "  S9");
    SendOrder(dlg, id, 0, 11, '3', "S8");
    SendOrder(dlg, id, 0, 12, '0', "  S9");
    SendOrder(dlg, id + 50, 0, 13, '0', "S7");
    SendOrder(dlg, id, 5, 14, '0', "S6");
    ASSERT_EQ(List(D::ID_ORDERS_CLOSE)->GetItemCount(), 2);
    EXPECT_EQ(U(List(D::ID_ORDERS_CLOSE)->GetItemText(0, 0)), "S8");
    EXPECT_EQ(U(List(D::ID_ORDERS_CLOSE)->GetItemText(1, 0)), "S9");
    EXPECT_EQ(List(D::ID_ORDERS_OPEN)->GetItemCount(), 0);
    // Statuses: another task's, a swap's end, then its own end.
    SendStatus(dlg, MOVEPOS_TASK_DONE, id + 50);
    SendStatus(dlg, MOVEPOS_SWAP_DONE, id);
    EXPECT_TRUE(Shown(dlg, D::ID_INTERRUPT));
    EXPECT_TRUE(popup.messages.empty());
    SendStatus(dlg, MOVEPOS_TASK_DONE, id);
    EXPECT_FALSE(Shown(dlg, D::ID_INTERRUPT) || Shown(dlg, D::ID_EDIT) || Shown(dlg, D::ID_RESET));
    EXPECT_TRUE(Shown(dlg, D::ID_CLOSE) && Enabled(dlg, D::ID_CLOSE));
    EXPECT_EQ(popup.messages, std::vector<std::string>{"提示:移仓单完成！"});
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "MoveDialogFinished");
}

TEST_F(MoveDialog, EditListsChangesAppliesOrReverts) {
    Open(Held("rb2510", '2', 5));
    const int id = Start();
    ASSERT_GT(id, 0);
    // The change window exists before editing starts and is hidden, not destroyed, between edits,
    // so this pointer stays usable throughout the test.
    CModifyOrderDlg* modify = dlg->ModifyDialog();
    Click(D::ID_EDIT);
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.Editing, 1) << "the countdown stands still while editing";
    EXPECT_TRUE(modify->IsShown());
    EXPECT_TRUE(Enabled(dlg, D::ID_EDIT3));
    EXPECT_FALSE(Enabled(dlg, D::ID_TARGET));
    // One line per changed item, each once.
    SetTextOf(dlg, D::ID_EDIT3, "30");
    // The second call finds nothing new and must add no line. The third, after two more changes,
    // brings the list to 3 lines.
    dlg->LogParamChanges();
    dlg->LogParamChanges();
    Radio(10213)->SetValue(true);
    Combo(D::ID_COMBO3)->SetSelection(4);
    dlg->LogParamChanges();
    ASSERT_EQ(modify->ChangeList()->GetItemCount(), 3);
    EXPECT_EQ(U(modify->ChangeList()->GetItemText(0, 0)), "超时时间改变");
    EXPECT_EQ(U(modify->ChangeList()->GetItemText(1, 0)), "原始合约价格类型改变");
    EXPECT_EQ(U(modify->ChangeList()->GetItemText(2, 0)), "原始合约未成交处理方式改变");
    modify->Raise();
    wxtest::Settle(modify);
    wxtest::SaveScreenshot(modify, "MoveDialogChangeList");
    // OK answered No keeps it open; Yes hands the form to the service.
    answers = {wxNO};
    int ticks = 0;
    insideBox = TickInsideBox(ticks);
    wxCommandEvent ok(wxEVT_BUTTON, 10200);
    modify->GetEventHandler()->ProcessEvent(ok);
    EXPECT_TRUE(modify->IsShown());
    modify->GetEventHandler()->ProcessEvent(ok);
    EXPECT_FALSE(modify->IsShown());
    insideBox = nullptr;
    // Two boxes, two ticks: the lock was free during both questions.
    EXPECT_EQ(ticks, 2);
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.Editing, 0);
    EXPECT_EQ(t.OutTimeSec, 30);
    EXPECT_EQ(t.CloseGroup.NotDealAction, 4);
    EXPECT_EQ(t.CloseGroup.PriceType, PRICE_SPECIFIED);
    EXPECT_FALSE(Enabled(dlg, D::ID_EDIT3));

    // Cancel puts back what was not yet listed; closing the change window does the same.
    for (bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose);
        Click(D::ID_EDIT);
        SetTextOf(dlg, D::ID_EDIT4, "9");
        SetTextOf(dlg, D::ID_PRICE_CLOSE, "3333");
        if (viaClose) {
            modify->Close();
        } else {
            wxCommandEvent cancel(wxEVT_BUTTON, 10201);
            modify->GetEventHandler()->ProcessEvent(cancel);
        }
        EXPECT_FALSE(modify->IsShown());
        // The form returns to the values last applied, not to the defaults: the retries go from 9
        // back to 5, while the timeout stays at the 30 confirmed before.
        EXPECT_EQ(TextOf(dlg, D::ID_EDIT4), "5");
        EXPECT_EQ(TextOf(dlg, D::ID_PRICE_CLOSE), "3100");
        EXPECT_EQ(TextOf(dlg, D::ID_EDIT3), "30");
        ASSERT_TRUE(TaskOf(id, t));
        EXPECT_EQ(t.Editing, 0);
        // The typed 9 never reached the service.
        EXPECT_EQ(t.RetryTimes, 5);
    }
}

TEST_F(MoveDialog, InterruptStopsTheTaskAndNothingEndsItLater) {
    Open(Held("rb2510", '2', 5));
    const int id = Start();
    ASSERT_GT(id, 0);
    // The count is taken before the interrupt, so the later comparison also covers the two ticks
    // that run inside the boxes.
    const size_t sent = port.inserts.size();
    answers = {wxNO};
    int ticks = 0;
    insideBox = TickInsideBox(ticks);
    Click(D::ID_INTERRUPT);
    EXPECT_TRUE(Shown(dlg, D::ID_INTERRUPT));
    // Drops the question that was answered No, leaving just the second one to compare.
    boxes.clear();
    Click(D::ID_INTERRUPT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quillmarsh网上交易终端|移仓操作正在进行中，是否确认打断此操作？\n注：已进行的仓位操作和现有挂单均会维持现状");
    insideBox = nullptr;
    EXPECT_EQ(ticks, 2);
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.TaskStatus, TASK_STOPPED);
    EXPECT_TRUE(port.cancels.empty()) << "working orders stay";
    // A task that was still running could send orders or report its end during these ticks.
    for (int i = 0; i < 3; ++i) service->OnTimer();
    Pump();
    EXPECT_EQ(port.inserts.size(), sent);
    EXPECT_TRUE(popup.messages.empty());
    EXPECT_TRUE(Shown(dlg, D::ID_CLOSE) && Enabled(dlg, D::ID_CLOSE));
    // Unlike after a finished move, the edit button stays visible, but the fields remain locked.
    EXPECT_TRUE(Shown(dlg, D::ID_EDIT));
    EXPECT_FALSE(Enabled(dlg, D::ID_EDIT1) || Enabled(dlg, D::ID_TARGET));
    // Not busy any more: the close asks nothing.
    boxes.clear();
    Click(D::ID_CLOSE);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(dlg->IsShown());
}

TEST_F(MoveDialog, ClosingWhileRunningAsksAndNoKeepsTheMove) {
    Open(Held("rb2510", '2', 5));
    const int id = Start();
    // The first close is answered No and must leave the task running. The second gets Yes, which
    // stops the task and hides the dialog.
    answers = {wxNO};
    dlg->Close();
    EXPECT_TRUE(dlg->IsShown());
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.TaskStatus, TASK_RUNNING);
    dlg->Close();
    EXPECT_FALSE(dlg->IsShown());
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.TaskStatus, TASK_STOPPED);
}

TEST_F(MoveDialog, SettingsRoundTripAndZeroItemsFallBackToDefaults) {
    Open(Held("rb2510", '2', 5));
    Radio(10210)->SetValue(true);   // close: market (0)
    Radio(10215)->SetValue(true);   // open: last price
    SetTextOf(dlg, D::ID_EDIT2, "-3");
    SetTextOf(dlg, D::ID_EDIT3, "25");
    SetTextOf(dlg, D::ID_EDIT4, "0");
    Combo(D::ID_ORDER)->SetSelection(1);
    Combo(D::ID_COMBO3)->SetSelection(0);   // (无动作)
    Combo(D::ID_COMBO4)->SetSelection(3);
    // Text after the digits is ignored: 4x is stored as 4.
    SetTextOf(dlg, D::ID_EDIT6, "4x");
    // Hiding the dialog is what stores the form in the settings.
    dlg->Hide();
    MovePositionCfg c;
    CfgMgr::GetInstance()->GetMovePositionCfg(c);
    EXPECT_EQ(c.SourcePriceLimit.value, 0);
    // A value of 0 is kept in memory but not marked as modified. Unmarked items are left out of
    // the saved file, which the restart below relies on.
    EXPECT_FALSE(c.SourcePriceLimit.modified);
    EXPECT_EQ(c.TargetPriceLimit.value, 1);
    EXPECT_EQ(c.TargetPriceOffset.value, -3);
    EXPECT_EQ(c.OutTimeSec.value, 25);
    EXPECT_TRUE(c.OutTimeSec.modified);
    EXPECT_EQ(c.RetryTimes.value, 0);
    EXPECT_FALSE(c.RetryTimes.modified);
    EXPECT_EQ(c.OperateOrder.value, 1);
    EXPECT_EQ(c.TargetNotDealAction.value, 3);
    EXPECT_EQ(c.TargetNotDealPriceOffset.value, 4);
    // Reopening shows them.
    Open(Held("rb2510", '2', 5));
    EXPECT_TRUE(Radio(10210)->GetValue());
    EXPECT_EQ(TextOf(dlg, D::ID_EDIT3), "25");
    EXPECT_EQ(TextOf(dlg, D::ID_EDIT4), "0");
    EXPECT_EQ(Combo(D::ID_ORDER)->GetSelection(), 1);
    EXPECT_FALSE(Enabled(dlg, D::ID_EDIT1)) << "market price: no offset";
    EXPECT_FALSE(Enabled(dlg, D::ID_EDIT6)) << "按市价改单: no offset";
    // The next Open has to build a new dialog, so that no control still holds the earlier values.
    dlg->Destroy();
    dlg = nullptr;
    // After a restart the marked items come from usercfg.xml, the zero ones show their defaults.
    CfgMgr::GetInstance()->Save();
    CfgMgr::DestroyInstance();
    ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
    Open(Held("rb2510", '2', 5));
    EXPECT_TRUE(Radio(10212)->GetValue()) << "市价 was not stored: the default 买卖价";
    EXPECT_TRUE(Radio(10215)->GetValue());
    EXPECT_EQ(TextOf(dlg, D::ID_EDIT2), "-3");
    EXPECT_EQ(TextOf(dlg, D::ID_EDIT3), "25");
    // The 0 typed above was not marked, so the default of 5 retries returns, whereas the marked 25
    // above survives.
    EXPECT_EQ(TextOf(dlg, D::ID_EDIT4), "5");
    EXPECT_EQ(Combo(D::ID_COMBO3)->GetSelection(), 2) << "(无动作) was not stored";
    EXPECT_EQ(Combo(D::ID_COMBO4)->GetSelection(), 3);
}

TEST_F(MoveDialog, GoingWhileTheMoveRunsDetachesItFromTheService) {
    Open(Held("rb2510", '2', 5));
    const int id = Start();
    ASSERT_GT(id, 0);
    // Deletes the dialog at once, without the close question, so its destructor has to clear the
    // window pointer in the task.
    delete dlg;
    dlg = nullptr;
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.NotifyWindow, nullptr);
    EXPECT_EQ(t.TaskStatus, TASK_RUNNING);
    // The task goes on: ticks and notices post nothing to the freed dialog.
    for (int i = 0; i < 12; ++i) service->OnTimer();
    Pump();
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_EQ(t.NotifyWindow, nullptr);
}

TEST_F(MoveDialog, SpecifiedPricesKeepTheTicksDecimals) {
    svc.AddInstrument("T2512", "T", "CFFEX", 0.005, 101.235);
    // A second contract of the same product is needed as the target; without it the start would be
    // refused.
    svc.AddInstrument("T2603", "T", "CFFEX", 0.005, 101.5);
    Open(Held("T2512", '2', 1));
    EXPECT_DOUBLE_EQ(dlg->PriceTick(), 0.005);
    EXPECT_EQ(TextOf(dlg, D::ID_PRICE_CLOSE), "101.235");
    // One step up adds one tick: 101.235 + 0.005 = 101.240. The text keeps three decimals,
    // including the final zero.
    wxSpinEvent up(wxEVT_SPIN_UP, D::ID_SPIN_CLOSE);
    dlg->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(TextOf(dlg, D::ID_PRICE_CLOSE), "101.240");
    // Selects the specified price for the close side, so that the price in the edit field goes
    // into the task.
    Radio(10213)->SetValue(true);
    const int id = Start();
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(id, t));
    EXPECT_DOUBLE_EQ(t.CloseGroup.SpecifiedPrice, 101.24);
}

TEST_F(MoveDialog, MarketPriceIsSimulatedOutsideCzceOnly) {
    // The simulation is turned on both in the account service and in the order settings, so the
    // zeros expected below come from the price type or the exchange.
    svc.simulate = true;
    CfgMgr::GetInstance()->GetOrderCfg()->bSimulate.value = true;
    struct Case {
        const char* instrument;
        int priceType;
        int simulated;
    } cases[] = {{"rb2510", 0, 1}, {"rb2510", 1, 0}, {"SR601", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + std::to_string(c.priceType));
        Open(Held(c.instrument, '2', 1));
        // The buttons of the close side are numbered by price type: 10210 is market price (0) and
        // 10211 last price (1).
        Radio(10210 + c.priceType)->SetValue(true);
        const int id = Start();
        MovePositionTask t;
        ASSERT_TRUE(TaskOf(id, t));
        EXPECT_EQ(t.CloseGroup.SimulateMarket, c.simulated);
        // The task is stopped directly in the service, under its lock, so the next case starts
        // without a running move or a question. The lock is released at the end of each pass,
        // before the dialog needs the service again.
        CMovePositionLock lock(service);
        service->StopTask(id);
    }
}

} // namespace
