// The position stop-profit/stop-loss page over the in-process front: rows of the engine's
// details, edit of local legs (only the edited fields stored), cancel, delete all, and the
// over-band notice of a server leg.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "LocalOrderPanelsFixture.h"
#include "RefusedOrder.h"
#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/PosiPLDialogs.h"
#include "terminal/localorderpanels/PosiPLPage.h"

// The tests drive the real page on top of a live engine and check both what the list shows and
// what the engine stored. A test adds a detail to the engine under its mutex, waits for or forces
// the page's reload, selects a row and runs a command. It then judges the outcome from fresh
// copies of the engine's records or from the last message box. The edit dialog is replaced by a
// lambda through a static runner, so no window waits for input. That runner and the limit notice
// setting outlive a test and have to be put back.
extern int qm_LocalOrderPanelsLinked;
// Taking the address makes this file refer to the symbol, so the program links only when an object
// defining it is linked in.
static int* const g_linkServices = &qm_LocalOrderPanelsLinked;

namespace {

using lopanels::kInstrument;

// Adds the page under test to the common windows fixture. The page pointer is only borrowed from
// the container and is never deleted here.
struct PosiPLPage : lopanels::LocalOrderWindows {
    CQueryOrderPosiPLPanel* page = nullptr;

    void SetUp() override
    {
        LocalOrderWindows::SetUp();
        // A skip or fatal failure in the base only returns from the base's own function, so it has
        // to be asked for here before the windows are used.
        if (IsSkipped() || HasFatalFailure()) return;
        ShowWindow();
        container->ShowPage(1602);
        // The cast gives null both when no window has the id and when it is of another class, so
        // the one assertion covers both.
        page = dynamic_cast<CQueryOrderPosiPLPanel*>(container->FindWindow(CQueryOrderPosiPLPanel::kId));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // The runner is static and the lambdas capture locals of a test by reference; left in
        // place, one would be called with dangling references by a later test.
        CQueryOrderPosiPLPanel::EditDialogRunner() = RunEditPosiPLDialog;
        LocalOrderWindows::TearDown();
    }
    // A detail of the long position: sell 2 to close, stop-loss 3050, take-profit 3250.
    int AddDetail(bool server = false, char serverStatus = 'b')
    {
        LocalPLDetail d;
        // Zeroing comes first, so every field not set below, the order references included, starts
        // at 0.
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        std::strcpy(d.InstrumentID, kInstrument);
        std::strcpy(d.orderSrc.InstrumentID, kInstrument);
        d.nStatus = 1;
        d.orderSrc.nSourceKind = 1;
        d.orderSrc.nOffsetKind = 2;
        d.orderSrc.nVolume = 2;
        // The prices agree with the offsets below: 3150 - 100 gives the stop-loss trigger 3050,
        // 3150 + 100 the take-profit trigger 3250.
        d.orderSrc.fPrice = 3150;
        d.plparam.bDoStopLose = d.plparam.bDoStopGain = 1;
        d.plparam.fStopLoseOffset = 100;
        d.plparam.fStopGainOffset = 100;
        d.plparam.nTriggerPriceType = 1;
        d.plparam.nOrderPriceMode = 2;
        d.fStopLoseTriggerPrice = 3050;
        d.fStopGainTriggerPrice = 3250;
        // Held until the return, so it covers whichever engine call is made below.
        CCritSecGuard guard(engine->GetMutex());
        // The local way has the engine create the orders of the legs too; 0 tells the caller that
        // it refused.
        if (!server) return engine->MakePosiPLDetailAndRun(d) ? d.QMID : 0;
        d.bIsRunInServer = d.bGainIsServ = d.bLoseIsServ = 1;
        d.refGain.OrderStatus = d.refLose.OrderStatus = serverStatus;
        // Only the take-profit leg gets a front number, which the server column is later checked
        // for.
        std::strcpy(d.refGain.OrderSysID, "901");
        return engine->OrderPLDetailAdd(d);
    }
    // Returns a copy, so a test can read it after the lock is released. An unknown id throws from
    // at().
    LocalPLDetail Detail(int id)
    {
        CCritSecGuard guard(engine->GetMutex());
        return engine->PLDetails().at(id);
    }
    // -1 stands for an order not in the map, which keeps a missing order apart from a deleted one,
    // kept with status 2.
    int CondStatus(int id)
    {
        CCritSecGuard guard(engine->GetMutex());
        auto it = engine->ConditionOrders().find(id);
        return it == engine->ConditionOrders().end() ? -1 : it->second.nStatus;
    }
    std::string Cell(long row, int column) { return Utf8(page->GetList()->GetItemText(row, page->ColumnIndex(column))); }
};

TEST_F(PosiPLPage, ListsTheDetailWithItsLegs)
{
    const int id = AddDetail();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->GetList()->GetItemCount() == 1; }));
    // Read back from the engine because the order numbers of the legs are not known from the id
    // that AddDetail returns.
    const LocalPLDetail d = Detail(id);
    EXPECT_EQ(Cell(0, 1), std::to_string(id));
    EXPECT_EQ(Cell(0, 3), LangUtf8("POSIPL_COND_ZY_LOCAL") + " " + std::to_string(d.refGain.QMID) + ", " +
                              LangUtf8("POSIPL_COND_ZS_LOCAL") + " " + std::to_string(d.refLose.QMID));
    EXPECT_EQ(Cell(0, 4), LangUtf8("OIP_ACTIVE"));
    EXPECT_EQ(Cell(0, 7), LangUtf8("OLS_SELL"));
    EXPECT_EQ(Cell(0, 10), "3250");
    EXPECT_EQ(Cell(0, 11), "3050");
    wxtest::SaveScreenshot(frame, "PosiPLPage");
}

TEST_F(PosiPLPage, EditMovesTheStopLossAndKeepsWhatChangedMeanwhile)
{
    const int id = AddDetail();
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->GetList()->GetItemCount() == 1; }));
    Select(page->GetList(), 0);
    // Plays the user and the engine at once: the copy gets a new stop-loss while the stored record
    // gets another extreme price. Writing the whole copy back would lose the 3199.
    CQueryOrderPosiPLPanel::EditDialogRunner() = [&](wxWindow*, LocalPLDetail& copy) {
        copy.fStopLoseTriggerPrice = 3060;
        // Meanwhile the engine changed the record.
        CCritSecGuard guard(engine->GetMutex());
        LocalPLDetail stored = engine->PLDetails().at(id);
        stored.fExtremePrice = 3199;
        engine->OrderPLDetailModify(id, stored);
        return static_cast<int>(wxID_OK);
    };
    page->Edit();
    const LocalPLDetail d = Detail(id);
    EXPECT_EQ(d.fStopLoseTriggerPrice, 3060);
    EXPECT_EQ(d.fExtremePrice, 3199);
    // The lambda set only the trigger; the order price has to follow it to 3060, as does the
    // waiting condition order below.
    EXPECT_EQ(d.fStopLoseOrderPrice, 3060);
    {
        CCritSecGuard guard(engine->GetMutex());
        EXPECT_EQ(engine->ConditionOrders().at(d.refLose.QMID).fConditionPrice, 3060);
    }
    // The take-profit switched off: its order deleted, the price no value, the reference cleared.
    const int gainOrder = d.refGain.QMID;
    CQueryOrderPosiPLPanel::EditDialogRunner() = [](wxWindow*, LocalPLDetail& copy) {
        copy.plparam.bDoStopGain = 0;
        return static_cast<int>(wxID_OK);
    };
    Select(page->GetList(), 0);
    page->Edit();
    const LocalPLDetail e = Detail(id);
    EXPECT_EQ(e.refGain.QMID, 0);
    EXPECT_EQ(e.fStopGainTriggerPrice, DBL_MAX);
    EXPECT_EQ(CondStatus(gainOrder), 2);
}

TEST_F(PosiPLPage, RefusalsOfTheCommands)
{
    // Nothing selected.
    page->Edit();
    EXPECT_EQ(LastBox(), Box("SELECT_TITLE", "SELECT_NOTHING"));
    // A detail with an untouched server leg is never edited here.
    AddDetail(true, 'b');
    // Reloads directly instead of waiting for a notice, so the row count can be checked at once.
    page->ReloadFromBoxes();
    ASSERT_EQ(page->GetList()->GetItemCount(), 1);
    Select(page->GetList(), 0);
    // Stays false only if the page refuses before it opens the dialog.
    bool ran = false;
    CQueryOrderPosiPLPanel::EditDialogRunner() = [&](wxWindow*, LocalPLDetail&) {
        ran = true;
        return static_cast<int>(wxID_OK);
    };
    page->Edit();
    EXPECT_FALSE(ran);
    EXPECT_EQ(LastBox(), Box("PROFIT_ERROR_TITLE", "PLDETAIL_ERROR_MESSAGE_SERVNOTOUCH"));
    // A server leg already fired: the plain refusal.
    AddDetail(true, '0');
    page->ReloadFromBoxes();
    // The new detail is the second row; the first one stays listed and is read again at the end.
    Select(page->GetList(), 1);
    page->Edit();
    EXPECT_FALSE(ran);
    EXPECT_EQ(LastBox(), Box("PROFIT_ERROR_TITLE", "PLDETAIL_ERROR_MESSAGE"));
    // Its server column shows the front's number.
    EXPECT_EQ(Cell(0, 3).rfind(LangUtf8("POSIPL_COND_ZY_SERVER") + " 901, ", 0), 0u) << Cell(0, 3);
}

TEST_F(PosiPLPage, CancelDeletesTheLocalLegsAndDeleteAllNotifiesOnce)
{
    const int id = AddDetail();
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->GetList()->GetItemCount() == 1; }));
    const LocalPLDetail d = Detail(id);
    Select(page->GetList(), 0);
    page->Cancel();
    EXPECT_EQ(CondStatus(d.refGain.QMID), 2);
    EXPECT_EQ(CondStatus(d.refLose.QMID), 2);

    const int second = AddDetail();
    ASSERT_GT(second, 0);
    // The answer has to be queued before ClearAll, which asks its question during the call.
    answers.push_back(wxYES);
    page->ClearAll();
    EXPECT_EQ(LastBox(), Box("OIP_QUILLMARSH", "MSG_POS_CLEARNOW"));
    // The deleted detail stays in the engine's map with status 2; were it erased, Detail would
    // throw.
    EXPECT_EQ(Detail(second).nStatus, 2);
    // The last detail's notice reloads the page without the deleted ones.
    EXPECT_TRUE(wxtest::WaitFor([&] { return page->RowOfKey("0," + std::to_string(second)) < 0; }));
}

TEST_F(PosiPLPage, OverBandServerLegBecomesLocalWithoutTheBox)
{
    ASSERT_NE(nullptr, g_linkServices);
    OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
    // The setting belongs to the shared configuration, so its value is kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test before that.
    const bool dlg = order->bReachUpperLimitDlg.value;
    order->bReachUpperLimitDlg.value = false;
    const int id = AddDetail(true, '0');
    const CThostFtdcInputOrderField refused = lopanels::RefusedOrder('5');
    {
        CCritSecGuard guard(engine->GetMutex());
        // The last argument, 2, selects the stop-loss leg: that leg turns local while the
        // take-profit stays on the server.
        engine->NotifyServCondInsertFail(&refused, id, 2);
    }
    EXPECT_TRUE(wxtest::WaitFor([&] { return Detail(id).bLoseIsServ == 0; }));
    const LocalPLDetail d = Detail(id);
    EXPECT_EQ(d.bGainIsServ, 1);
    // The leg now has a local condition order of its own, waiting with status 1.
    EXPECT_GT(d.refLose.QMID, 0);
    EXPECT_EQ(CondStatus(d.refLose.QMID), 1);
    order->bReachUpperLimitDlg.value = dlg;
}

} // namespace
