// The swap dialog over a fake account service and the move service on a recording port: the
// position choices and the pair rule, the order texts, the start's checks, the two tasks, the
// running swap's events, editing, interrupting, closing, settings and the dialog going.
#include "tests/positionops/dialogs/PositionOpsFixture.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>

#include "terminal/config/PositionTaskCfgMgrs.h"
#include "terminal/positionops/dialogs/SwapPositionDlg.h"
#include "terminal/widgets/list/ExtListCtrl.h"

using namespace posopstest;
using S = CSwapPositionDlg;

namespace {

// Drives the dialog through its controls' ids and hand-made events. The dialog is a child of top
// and normally goes with it in TearDown.
class SwapDialog : public PositionOpsFixture {
protected:
    CSwapPositionDlg* dlg = nullptr;
    std::vector<PlatformStru_Position> account;

    void SetUp() override {
        PositionOpsFixture::SetUp();
        // Picked for the pair rule against rb2510 long 5: cu2508 short 5 pairs, rb2601 short 3 has
        // the wrong volume, and cu2508 long 5 is on the same side.
        account = {Held("rb2510", '2', 5, 2), Held("cu2508", '3', 5), Held("rb2601", '3', 3), Held("cu2508", '2', 5)};
    }
    // The dialog is created once per test and reused by later calls, so a second Open also checks
    // that InitData replaces what an earlier one left. Position1 is set before InitData, which
    // selects it in the first choice.
    void Open(const PlatformStru_Position& first) {
        if (!dlg) dlg = new CSwapPositionDlg(top);
        dlg->Position1 = first;
        dlg->InitData(service, account);
        dlg->Show();
        wxtest::Settle(dlg);
    }
    wxComboBox* Combo(int id) { return static_cast<wxComboBox*>(dlg->FindWindow(id)); }
    wxRadioButton* Radio(int id) { return static_cast<wxRadioButton*>(dlg->FindWindow(id)); }
    wxExtListCtrl* List(int id) { return static_cast<wxExtListCtrl*>(dlg->FindWindow(id)); }
    std::vector<std::string> Texts(int id) {
        std::vector<std::string> out;
        for (unsigned i = 0; i < Combo(id)->GetCount(); ++i) out.push_back(U(Combo(id)->GetString(i)));
        return out;
    }
    // The event goes to the dialog's handler without asking the button, so it works even when the
    // button is hidden or disabled.
    void Click(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        dlg->GetEventHandler()->ProcessEvent(e);
    }
    // Setting a combo box's selection from code sends no event, so the event a user's choice would
    // cause is sent by hand.
    void Select(int id, int index) {
        Combo(id)->SetSelection(index);
        wxCommandEvent e(wxEVT_COMBOBOX, id);
        dlg->GetEventHandler()->ProcessEvent(e);
    }
    // SetValue on a check box is silent too; the event after it is what makes the dialog refill
    // the second choice. Calling SetValue alone leaves the choices as they were.
    void PairRule(bool on) {
        static_cast<wxCheckBox*>(dlg->FindWindow(S::ID_PAIR_RULE))->SetValue(on);
        wxCommandEvent e(wxEVT_CHECKBOX, S::ID_PAIR_RULE);
        dlg->GetEventHandler()->ProcessEvent(e);
    }
    // Returns 0 when the start was refused or answered with No. boxes is cleared first, so
    // afterwards it holds just what this start showed. With no queued answer the question gets
    // Yes.
    int Start() {
        boxes.clear();
        Click(S::ID_START);
        return dlg->Pair().SwapID;
    }
};

TEST_F(SwapDialog, ChoicesPairRuleAndOrderTexts) {
    Open(account[0]);
    // The first choice lists the positions in account order; the second leaves out the one chosen
    // as position 1.
    EXPECT_EQ(Texts(S::ID_CHOICE1), (std::vector<std::string>{"rb2510,买入", "cu2508,卖出", "rb2601,卖出", "cu2508,买入"}));
    EXPECT_EQ(Combo(S::ID_CHOICE1)->GetSelection(), 0);
    EXPECT_EQ(Texts(S::ID_CHOICE2), (std::vector<std::string>{"cu2508,卖出", "rb2601,卖出", "cu2508,买入"}));
    // The pair rule offers only the opposite side with the same volume.
    PairRule(true);
    EXPECT_EQ(Texts(S::ID_CHOICE2), std::vector<std::string>{"cu2508,卖出"});
    // A closes position 1, so a long 5 is sold. B opens the same contract with the side and volume
    // of position 2. C and D mirror this for cu2508. Both volumes are 5 here, so the texts do not
    // yet show whose volume is used.
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_A), "仓位1: rb2510平仓卖出5手，按以下价格");
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_B), "仓位1: rb2510开仓卖出5手，按以下价格");
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_C), "仓位2: cu2508平仓买入5手，按以下价格");
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_D), "仓位2: cu2508开仓买入5手，按以下价格");
    EXPECT_EQ(TextOf(dlg, S::ID_CAPTION_A), "合约1: rb2510平仓情况");
    EXPECT_EQ(TextOf(dlg, S::ID_CAPTION_D), "合约2: cu2508开仓情况");
    // Prices and ticks come from the quotes.
    EXPECT_EQ(TextOf(dlg, S::ID_PRICE_A), "3100");
    // The price fields of the orders A to D have consecutive ids, so + 2 is C, the close order of
    // position 2.
    EXPECT_EQ(TextOf(dlg, S::ID_PRICE_A + 2), "78000");
    // Toggling the rule off and on keeps position 2 while it still pairs.
    PairRule(false);
    // The refill lists the entries in a different order than the first fill did, so index 0 is now
    // the long cu2508 and the short rb2601 sits at index 2.
    EXPECT_EQ(Texts(S::ID_CHOICE2), (std::vector<std::string>{"cu2508,买入", "cu2508,卖出", "rb2601,卖出"}));
    EXPECT_EQ(Combo(S::ID_CHOICE2)->GetSelection(), 0) << "the rule off: the first entry";
    PairRule(true);
    EXPECT_EQ(U(Combo(S::ID_CHOICE2)->GetValue()), "cu2508,卖出");
    PairRule(false);
    Select(S::ID_CHOICE2, 2);  // rb2601 short 3
    // Now the volumes differ and show the crossing: B opens rb2510 with the 3 of position 2, and D
    // opens rb2601 with the 5 of position 1.
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_B), "仓位1: rb2510开仓卖出3手，按以下价格");
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_D), "仓位2: rb2601开仓买入5手，按以下价格");
    PairRule(true);
    EXPECT_EQ(U(Combo(S::ID_CHOICE2)->GetValue()), "cu2508,卖出") << "rb2601 short 3 does not pair: reset";
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "SwapDialogOpened");
}

TEST_F(SwapDialog, PositionsDifferingOnlyInHedgeFlagAreTwoChoices) {
    // Two long rb2510 positions that differ in hedge flag and volume. The volume of 2 serves below
    // to recognise the second one in the order text and in the task.
    account = {Held("rb2510", '2', 5, 0, '1'), Held("rb2510", '2', 2, 0, '3'), Held("cu2508", '3', 2)};
    Open(account[1]);
    const std::vector<std::string> texts = Texts(S::ID_CHOICE1);
    ASSERT_EQ(texts.size(), 3u);
    // Contract and direction alone would give both entries the same text, so something must be
    // added to tell them apart.
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(dlg->Choices().size(), 3u);
    EXPECT_EQ(Combo(S::ID_CHOICE1)->GetSelection(), 1) << "the hedge position opened is position 1";
    EXPECT_EQ(dlg->Position1.HedgeFlag, '3');
    EXPECT_EQ(TextOf(dlg, S::ID_TEXT_A), "仓位1: rb2510平仓卖出2手，按以下价格");
    EXPECT_EQ(texts[2], "cu2508,卖出") << "a text of its own stays \"%s,%s\"";
    const int id = Start();
    ASSERT_GT(id, 0);
    MovePositionTask t;
    ASSERT_TRUE(TaskOf(dlg->Pair().TaskID1, t));
    // The hedge flag '3' of the chosen position arrives in the task as index 2, and the volume is
    // that position's 2, not the 5 of its neighbour.
    EXPECT_EQ(t.CloseGroup.HedgeIndex, 2);
    EXPECT_EQ(t.CloseGroup.TotalVolume, 2);
}

TEST_F(SwapDialog, StartRefusalsSendNothing) {
    struct Case {
        const char* name;
        std::vector<PlatformStru_Position> positions;
        bool pairRule;
        std::string box;
    } cases[] = {
        {"no position 2", {Held("rb2510", '2', 5)}, false, "提示|仓位1仓位2不能为空！"},
        {"working close orders", {Held("rb2510", '2', 5), Held("cu2508", '3', 5)}, false,
         "提示|合约rb2510有未成交报单，请先关闭本窗口，手动撤单后再进行仓位互换操作。\n"
         "合约cu2508有未成交报单，请先关闭本窗口，手动撤单后再进行仓位互换操作。\n"},
        {"volumes that do not pair", {Held("rb2510", '2', 5), Held("cu2508", '3', 5), Held("m2509", '3', 3)}, true,
         "提示|只能在相同数量不同方向间互换，请重新选择！"},
        {"none at all", {}, false, "提示|仓位1仓位2不能为空！"},
    };
    // Set afterwards because Held starts the field at 0. Both positions have working orders, so
    // the one box has to name both contracts.
    cases[1].positions[0].TotalCloseOrderVolume = 1;
    cases[1].positions[1].TotalCloseOrderVolume = 2;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        account = c.positions;
        // With an empty account, position 1 is a position the dialog cannot find among its
        // choices.
        Open(c.positions.empty() ? Held("rb2510", '2', 5) : c.positions[0]);
        if (c.pairRule) {
            // The rule was off when position 2 was chosen; ticking it afterwards without a refill.
            Select(S::ID_CHOICE2, 1);
            // Without its event the tick does not filter the choices, so the mismatch survives
            // until the start's own check.
            static_cast<wxCheckBox*>(dlg->FindWindow(S::ID_PAIR_RULE))->SetValue(true);
        }
        Start();
        // Exactly one box means the refusal came instead of the confirming question, not in
        // addition to it.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.box);
        EXPECT_EQ(dlg->Pair().SwapID, 0);
        EXPECT_TRUE(port.inserts.empty());
        // The dialog is reused by the next case, so the rule is switched off again, once more
        // without an event.
        static_cast<wxCheckBox*>(dlg->FindWindow(S::ID_PAIR_RULE))->SetValue(false);
    }
}

TEST_F(SwapDialog, OrdersAToDTakeTheOtherPositionsVolumeAndDirection) {
    // Both the service's order type and the setting in the order configuration are switched on
    // before a dialog exists; the cases below then expect simulated market orders.
    svc.simulate = true;
    CfgMgr::GetInstance()->GetOrderCfg()->bSimulate.value = true;
    // In the first case, rb2510 long 5 against cu2508 short 3, A sells 5 and B sells 3 of rb2510
    // while C buys 3 and D buys 5 of cu2508. The second case swaps the two positions, which swaps
    // the pairs of numbers. In the third, SR601 on CZCE is not simulated while rb2601 on SHFE is.
    struct Case {
        PlatformStru_Position first, second;
        // IsBuy and TotalVolume of A, B, C, D; SimulateMarket of A and C with market prices.
        int buy[4], volume[4], simulated[2];
    } cases[] = {
        {Held("rb2510", '2', 5, 2), Held("cu2508", '3', 3), {0, 0, 1, 1}, {5, 3, 3, 5}, {1, 1}},
        {Held("cu2508", '3', 3), Held("rb2510", '2', 5, 2), {1, 1, 0, 0}, {3, 5, 5, 3}, {1, 1}},
        {Held("SR601", '2', 4), Held("rb2601", '3', 1), {0, 0, 1, 1}, {4, 1, 1, 4}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first.InstrumentID) + "/" + c.second.InstrumentID);
        account = {c.first, c.second};
        Open(c.first);
        // Chooses the market price for A, and the next line does so for C.
        Radio(10118)->SetValue(true);
        Radio(10126)->SetValue(true);
        Start();
        ASSERT_GT(dlg->Pair().SwapID, 0);
        MovePositionTask t1, t2;
        ASSERT_TRUE(TaskOf(dlg->Pair().TaskID1, t1));
        ASSERT_TRUE(TaskOf(dlg->Pair().TaskID2, t2));
        // Each task handles one contract: its close group is A or C, its open group B or D.
        const MovePositionOrderGroup* g[4] = {&t1.CloseGroup, &t1.OpenGroup, &t2.CloseGroup, &t2.OpenGroup};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g[i]->IsBuy, c.buy[i]) << "order " << char('A' + i);
            EXPECT_EQ(g[i]->TotalVolume, c.volume[i]) << "order " << char('A' + i);
        }
        EXPECT_STREQ(t1.CloseGroup.InstrumentID, c.first.InstrumentID);
        EXPECT_STREQ(t1.OpenGroup.InstrumentID, c.first.InstrumentID);
        EXPECT_STREQ(t2.OpenGroup.InstrumentID, c.second.InstrumentID);
        // Leg 0 holds yesterday's part and leg 1 today's. For rb2510 with 5 held and 2 of them
        // from today, that is 3 and 2.
        EXPECT_EQ(t1.CloseGroup.Legs[0].RemainVolume, c.first.Position - c.first.TodayPosition);
        EXPECT_EQ(t1.CloseGroup.Legs[1].RemainVolume, c.first.TodayPosition);
        EXPECT_EQ(t1.CloseGroup.SimulateMarket, c.simulated[0]);
        EXPECT_EQ(t2.CloseGroup.SimulateMarket, c.simulated[1]);
        // StopSwap is called with the service's lock held, whereas the tests call OnTimer without
        // it. The swap is stopped so that the next case can start from the same dialog.
        CMovePositionLock lock(service);
        service->StopSwap(dlg->Pair().SwapID);
    }
}

TEST_F(SwapDialog, RunningSwapEventsEditRevertAndClose) {
    Open(account[0]);
    // One No for the first start; the queue is empty afterwards, so the second start gets Yes.
    answers = {wxNO};
    Start();
    EXPECT_EQ(dlg->Pair().SwapID, 0) << "No keeps the form";
    // The question's box runs the service's tick in its own loop: the lock must be free.
    int ticks = 0;
    insideBox = TickInsideBox(ticks);
    ASSERT_GT(Start(), 0);
    // Taken out again so that later boxes do not tick the service and the count stays at 1.
    insideBox = nullptr;
    EXPECT_EQ(ticks, 1);
    const SwapPositionPair pair = dlg->Pair();
    EXPECT_FALSE(Shown(dlg, S::ID_START) || Shown(dlg, S::ID_RESET));
    EXPECT_TRUE(Shown(dlg, S::ID_EDIT) && Shown(dlg, S::ID_INTERRUPT));
    EXPECT_FALSE(Enabled(dlg, S::ID_CHOICE1) || Enabled(dlg, S::ID_EDIT5));
    // Progress of both tasks on their pages; another task's texts and fills change nothing.
    const std::string t1 = std::to_string(pair.TaskID1), t2 = std::to_string(pair.TaskID2);
    // The fields are task, group, seconds run, seconds to the next change, retries made and
    // retries left. Group 1 is the task's close order and 2 its open order, so the first text goes
    // to A and the second, from task 2, to D.
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, t1 + ",1,2,8,0,5");
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, t2 + ",2,4,6,1,4");
    SendText(dlg, wxEVT_MOVEPOSITION_TIMER, "999,1,9,9,9,9");
    EXPECT_EQ(TextOf(dlg, S::ID_RUN_A), "执行时间2秒，已重试0次，剩余重试机会5次");
    EXPECT_EQ(TextOf(dlg, S::ID_COUNT_A), "原始合约8秒后，按最新价浮动1个价位改单");
    EXPECT_EQ(TextOf(dlg, S::ID_COUNT_D), "目标合约6秒后，按最新价浮动1个价位改单");
    // B has had no text yet and still shows the placeholders.
    EXPECT_EQ(TextOf(dlg, S::ID_RUN_B), "执行时间_秒，已重试_次，剩余_次重试机会");
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, t2 + ",1,S5,T5,78000.00,5,78000.00,5,0");
    SendText(dlg, wxEVT_MOVEPOSITION_TRADE, "999,1,S6,T6,1.00,5,1.00,5,0");
    // The trade belongs to task 2, group 1, which is C's list. List 10147 stays empty because task
    // 999 is not part of this swap.
    EXPECT_EQ(List(10149)->GetItemCount(), 1);
    EXPECT_EQ(U(List(10149)->GetItemText(0, 7)), "全部成交");
    EXPECT_EQ(List(10147)->GetItemCount(), 0);
    // The order of task 1 in group 1 goes to list 10152. The order of the foreign task 999 is
    // dropped, so list 10151 stays empty.
    SendOrder(dlg, pair.TaskID1, 1, 21, '3', "S7");
    SendOrder(dlg, 999, 0, 22, '3', "S8");
    EXPECT_EQ(List(10152)->GetItemCount(), 1);
    EXPECT_EQ(List(10151)->GetItemCount(), 0);

    // Edit: both tasks stand still; the change lines; Cancel restores the 22 values.
    Click(S::ID_EDIT);
    MovePositionTask a, b;
    ASSERT_TRUE(TaskOf(pair.TaskID1, a));
    ASSERT_TRUE(TaskOf(pair.TaskID2, b));
    // One edit holds both tasks, so each has its Editing flag set.
    EXPECT_EQ(a.Editing + b.Editing, 2);
    EXPECT_FALSE(Shown(dlg, S::ID_EDIT));
    SetTextOf(dlg, S::ID_EDIT5, "40");
    dlg->LogParamChanges();
    // The second call finds nothing new and must not add another row; of the three rows expected
    // below, one comes from the timeout and two from the next call.
    dlg->LogParamChanges();
    Radio(10129)->SetValue(true);
    SetTextOf(dlg, S::ID_PRICE_A + 2, "77777");
    dlg->LogParamChanges();
    CModifyOrderDlg* modify = dlg->ModifyDialog();
    ASSERT_EQ(modify->ChangeList()->GetItemCount(), 3);
    EXPECT_EQ(U(modify->ChangeList()->GetItemText(0, 0)), "超时时间改变");
    EXPECT_EQ(U(modify->ChangeList()->GetItemText(1, 0)), "仓位2原始合约价格类型改变");
    EXPECT_EQ(U(modify->ChangeList()->GetItemText(2, 0)), "仓位2原始合约指定价格改变");
    // These two changes are made after the last LogParamChanges, so they are not in the list, and
    // Cancel puts them back.
    SetTextOf(dlg, S::ID_EDIT6, "8");
    SetTextOf(dlg, S::ID_EDIT7 + 3, "6");
    wxCommandEvent cancel(wxEVT_BUTTON, 10201);
    modify->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT6), "5") << "not listed: put back";
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT7 + 3), "1");
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT5), "40") << "listed changes stay";
    EXPECT_EQ(TextOf(dlg, S::ID_PRICE_A + 2), "77777");
    // Index 2 is order C, and 3 is the specified price chosen with radio 10129. A logged change
    // thus counts as applied even though the edit ended with Cancel.
    EXPECT_EQ(dlg->LastApplied(2).priceType, 3);
    ASSERT_TRUE(TaskOf(pair.TaskID1, a));
    EXPECT_EQ(a.Editing, 0);
    EXPECT_FALSE(Shown(dlg, S::ID_EDIT)) << "编辑 stays hidden after a dropped change";
    EXPECT_FALSE(dlg->IsBusy());
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "SwapDialogRunning");

    // Statuses: one task done, another swap's end, then its own.
    SendStatus(dlg, MOVEPOS_TASK_DONE, pair.TaskID1);
    // The end of a swap is reported with the id of its first task. TaskID2 therefore does not
    // match this swap, and the dialog keeps running.
    SendStatus(dlg, MOVEPOS_SWAP_DONE, pair.TaskID2);
    EXPECT_TRUE(popup.messages.empty());
    EXPECT_TRUE(Shown(dlg, S::ID_INTERRUPT));
    SendStatus(dlg, MOVEPOS_SWAP_DONE, pair.TaskID1);
    EXPECT_EQ(popup.messages, std::vector<std::string>{"提示:仓位互换完成！"});
    EXPECT_TRUE(Shown(dlg, S::ID_CLOSE) && !Shown(dlg, S::ID_INTERRUPT));
}

TEST_F(SwapDialog, ClosingDuringAnEditRevertsItAndTheCountdownsRun) {
    Open(account[0]);
    ASSERT_GT(Start(), 0);
    const SwapPositionPair pair = dlg->Pair();
    Click(S::ID_EDIT);
    SetTextOf(dlg, S::ID_EDIT6, "9");
    boxes.clear();
    // Closing hides the dialog instead of destroying it, so its fields can still be read below.
    dlg->Close();
    EXPECT_TRUE(boxes.empty()) << "编辑 is hidden: no question";
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_FALSE(dlg->ModifyDialog()->IsShown());
    // The change to 9 was never logged, so closing undoes it just as Cancel does.
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT6), "5");
    MovePositionTask a, b;
    ASSERT_TRUE(TaskOf(pair.TaskID1, a));
    ASSERT_TRUE(TaskOf(pair.TaskID2, b));
    EXPECT_EQ(a.Editing + b.Editing, 0);
    // The countdown stands still while a task is being edited, so a difference after one tick
    // proves that the hold was lifted.
    const int before = a.CloseGroup.CountDown;
    service->OnTimer();
    ASSERT_TRUE(TaskOf(pair.TaskID1, a));
    EXPECT_NE(a.CloseGroup.CountDown, before) << "the countdown runs again";
}

TEST_F(SwapDialog, InterruptStopsBothTasksWithoutAStatus) {
    Open(account[0]);
    ASSERT_GT(Start(), 0);
    const SwapPositionPair pair = dlg->Pair();
    boxes.clear();
    // The queue of answers is empty, so the question is answered with Yes and the swap is
    // interrupted.
    Click(S::ID_INTERRUPT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quillmarsh网上交易终端|仓位互换操作正在进行中，是否确认打断此操作？\n注：已进行的仓位操作和现有挂单均会维持现状");
    MovePositionTask a, b;
    ASSERT_TRUE(TaskOf(pair.TaskID1, a));
    ASSERT_TRUE(TaskOf(pair.TaskID2, b));
    EXPECT_EQ(a.TaskStatus, TASK_STOPPED);
    EXPECT_EQ(b.TaskStatus, TASK_STOPPED);
    // A tick and a run of the event queue give the service the chance to report an end; a swap
    // stopped by the user must not bring up the completion message.
    service->OnTimer();
    Pump();
    EXPECT_TRUE(popup.messages.empty());
    EXPECT_TRUE(Shown(dlg, S::ID_CLOSE) && Shown(dlg, S::ID_EDIT) && !Shown(dlg, S::ID_INTERRUPT));
}

TEST_F(SwapDialog, SettingsRoundTripCrosswiseAndStoredIndexesOutsideTheGroup) {
    Open(account[0]);
    Radio(10121)->SetValue(true);              // A: specified
    SetTextOf(dlg, S::ID_EDIT1 + 1, "-2");     // B offset
    Combo(S::ID_COMBO4)->SetSelection(4);      // A's not-dealt action
    SetTextOf(dlg, S::ID_EDIT7, "3");          // A's not-dealt offset
    Combo(S::ID_COMBO4 + 1)->SetSelection(0);  // B's: (无动作)
    SetTextOf(dlg, S::ID_EDIT5, "12");
    // Hiding the dialog is what writes its fields into the configuration, where the next lines
    // read them.
    dlg->Hide();
    ReplacePositionCfg c;
    CfgMgr::GetInstance()->GetReplacePositionCfg(c);
    // The prices keep their names, A under Close and B under Open, but the not-dealt settings are
    // stored crosswise: A's under Open and B's under Close. Loading has to cross them the same
    // way, or the two would change places on each round.
    EXPECT_EQ(c.ClosePositionPriceLimit1.value, 3);
    EXPECT_EQ(c.OpenPositionPriceOffset1.value, -2);
    EXPECT_EQ(c.OpenPositionNotDealAction1.value, 4) << "order A's action under OpenPosition...1";
    EXPECT_EQ(c.OpenPositionNotDealPriceOffset1.value, 3);
    EXPECT_EQ(c.ClosePositionNotDealAction1.value, 0);
    // An action of 0 is not marked as modified, so it is not stored, and the reload below brings
    // back the default 2.
    EXPECT_FALSE(c.ClosePositionNotDealAction1.modified);
    EXPECT_EQ(c.OutTimeSec.value, 12);
    CfgMgr::GetInstance()->Save();
    // Dropping the instance forces the next Load to read the saved files, so the values cannot
    // come from memory.
    CfgMgr::DestroyInstance();
    ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
    Open(account[0]);
    EXPECT_TRUE(Radio(10121)->GetValue());
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT1 + 1), "-2");
    EXPECT_EQ(Combo(S::ID_COMBO4)->GetSelection(), 4);
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT7), "3");
    EXPECT_EQ(Combo(S::ID_COMBO4 + 1)->GetSelection(), 2) << "0 was not stored: the default";
    EXPECT_EQ(TextOf(dlg, S::ID_EDIT5), "12");
    // A stored index of -1 or 7 leaves the group as it is.
    for (int stored : {-1, 7}) {
        SCOPED_TRACE(stored);
        CfgMgr::GetInstance()->GetReplacePositionCfg(c);
        c.OpenPositionPriceLimit2.value = stored;
        CfgMgr::GetInstance()->SetReplacePositionCfg(c);
        // Picks a button of order D's group by hand; as neither -1 nor 7 names a button,
        // LoadSettings must leave this choice alone.
        Radio(10131)->SetValue(true);
        dlg->LoadSettings();
        EXPECT_TRUE(Radio(10131)->GetValue());
    }
}

TEST_F(SwapDialog, GoingWhileTheSwapRunsDetachesBothTasks) {
    Open(account[0]);
    ASSERT_GT(Start(), 0);
    const SwapPositionPair pair = dlg->Pair();
    // Deleted directly, so the destructor has run before the next line. The pointer is cleared
    // because Open would otherwise reuse it.
    delete dlg;
    dlg = nullptr;
    MovePositionTask a, b;
    ASSERT_TRUE(TaskOf(pair.TaskID1, a));
    ASSERT_TRUE(TaskOf(pair.TaskID2, b));
    EXPECT_EQ(a.NotifyWindow, nullptr);
    EXPECT_EQ(b.NotifyWindow, nullptr);
    // If a task still held the window, these ticks and the event run after them would reach a
    // deleted object. Getting through them without a crash is the check.
    for (int i = 0; i < 12; ++i) service->OnTimer();
    Pump();
}

} // namespace
