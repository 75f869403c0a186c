// The profit-and-loss order page, its detail dialog and the take-profit/stop-loss edit dialogs
// of a PL order and of a detail, over the in-process front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "LocalOrderPanelsFixture.h"
#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/PLEditDialogs.h"
#include "terminal/localorderpanels/PLOrderPage.h"
#include "terminal/localorderpanels/PosiPLPage.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/OrderTradeInfo.h"

namespace {

using lopanels::kInstrument;

// Puts PL orders and details straight into the engine and checks what the order page, its detail
// dialog and the two edit dialogs make of them. A test usually adds records with AddOrder and
// AddDetail, reloads the page or calls InitList on a dialog, selects a row by its key and runs a
// command. Answers of the modal edit dialogs come from replaceable runner functions, so Edit can
// be tested without a user. The engine is shared state, so its records are read and changed under
// its mutex, and a list shows a change after its reload.
struct PLOrderPage : lopanels::LocalOrderWindows {
    CQueryOrderPositionPanel* page = nullptr;

    void SetUp() override
    {
        LocalOrderWindows::SetUp();
        // A failed ASSERT or a skip in the base SetUp ends only that function, not this one, so
        // the state has to be asked for here. Without this return the code below would use a
        // container that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        ShowWindow();
        container->ShowPage(1601);
        page = dynamic_cast<CQueryOrderPositionPanel*>(container->FindWindow(CQueryOrderPositionPanel::kId));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // The runners are reached through static functions and so outlive a test. Some tests store
        // lambdas that capture their locals by reference; putting the real dialogs back keeps a
        // later test from calling into a dead stack frame.
        CQueryOrderPositionPanel::EditDialogRunner() = RunPLOrderEditDialog;
        CQueryOrderPLDetailDialog::EditDialogRunner() = RunPLDetailEditDialog;
        LocalOrderWindows::TearDown();
    }
    // Returns the id the engine gave the new order. The record is a buy of 2 at 3140, or at price
    // 0 for a market order, with a stop-loss offset of 10. A gainOffset of 0 also clears the
    // take-profit flag, which is how a test gets an order with a stop-loss alone.
    int AddOrder(int status, char orderStatus, bool market = false, double gainOffset = 20)
    {
        LocalPLOrder o;
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        std::strcpy(o.InstrumentID, kInstrument);
        std::strcpy(o.orderSrc.InstrumentID, kInstrument);
        o.nStatus = status;
        o.ref.OrderStatus = orderStatus;
        o.orderSrc.bIsBuy = 1;
        o.orderSrc.bIsMarket = market;
        o.orderSrc.fPrice = market ? 0 : 3140;
        o.orderSrc.nVolume = 2;
        o.plparam.nPriceBase = 1;
        o.plparam.bDoStopLose = 1;
        o.plparam.fStopLoseOffset = 10;
        o.plparam.bDoStopGain = gainOffset > 0;
        o.plparam.fStopGainOffset = gainOffset;
        o.plparam.nTriggerPriceType = 1;
        o.plparam.nOrderPriceMode = 2;
        CCritSecGuard guard(engine->GetMutex());
        return engine->OrderPLAdd(o);
    }
    // A detail of the PL order with both legs local: long 2 from a fill at 3140.
    int AddDetail(int plId)
    {
        // The trigger prices are filled in by hand to agree with the offsets: 3140 - 10 = 3130 for
        // the stop-loss and 3140 + 20 = 3160 for the take-profit. Tests that edit a detail compare
        // against these starting values, so price, offsets and triggers must be changed together.
        LocalPLDetail d;
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        std::strcpy(d.InstrumentID, kInstrument);
        std::strcpy(d.orderSrc.InstrumentID, kInstrument);
        d.nStatus = 1;
        d.orderSrc.nSourceKind = 1;
        d.orderSrc.nOffsetKind = 2;
        d.orderSrc.nVolume = 1;
        d.orderSrc.fPrice = 3140;
        d.plparam.bDoStopLose = d.plparam.bDoStopGain = 1;
        d.plparam.fStopLoseOffset = 10;
        d.plparam.fStopGainOffset = 20;
        d.plparam.nTriggerPriceType = 1;
        d.plparam.nOrderPriceMode = 2;
        d.fStopLoseTriggerPrice = 3130;
        d.fStopGainTriggerPrice = 3160;
        // One guard spans all three engine calls, so another thread that takes the mutex cannot
        // see the detail before it carries its order's number.
        CCritSecGuard guard(engine->GetMutex());
        engine->MakePosiPLDetailAndRun(d);
        // The engine writes the new id into d. The stored record is then fetched afresh rather
        // than reusing d, so that setting nPLNum keeps whatever the engine filled in while
        // starting the legs.
        const int id = d.QMID;
        LocalPLDetail stored = engine->PLDetails().at(id);
        stored.nPLNum = plId;
        engine->OrderPLDetailModify(id, stored);
        return id;
    }
    // Returns a copy taken under the lock, so the caller can compare its fields after the guard is
    // gone. An unknown id makes at() throw, which fails the test.
    LocalPLOrder Order(int id)
    {
        CCritSecGuard guard(engine->GetMutex());
        return engine->PLOrders().at(id);
    }
    // The column argument is a column id, not a position; ColumnIndex turns it into the place
    // where the list shows it now. Tests therefore keep working when the columns are ordered
    // differently.
    std::string Cell(CLocalOrderPage* p, long row, int column) { return Utf8(p->GetList()->GetItemText(row, p->ColumnIndex(column))); }
    // Row keys are a kind and an id joined by a comma, and the records of these tests have kind 0:
    // order 7 is found under "0,7".
    void SelectKey(CLocalOrderPage* p, int id) { Select(p->GetList(), p->RowOfKey("0," + std::to_string(id))); }
};

TEST_F(PLOrderPage, RowsOfThePLOrders)
{
    // Status 2 marks the order as deleted, so it has no row until the box for deleted orders is
    // ticked. The second order is a market order without a take-profit, which gives the
    // placeholder texts checked below.
    const int deleted = AddOrder(2, '5');
    const int market = AddOrder(3, '3', true, 0);
    page->ReloadFromBoxes();
    EXPECT_LT(page->RowOfKey("0," + std::to_string(deleted)), 0);
    const long row = page->RowOfKey("0," + std::to_string(market));
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(page, row, 8), LangUtf8("OLS_MARKET"));
    // Column 18 shows a dash because gainOffset 0 switched the take-profit off, while column 19
    // shows the stop-loss offset of 10 that AddOrder sets on every order.
    EXPECT_EQ(Cell(page, row, 18), "-");
    EXPECT_EQ(Cell(page, row, 19), "10");
    EXPECT_EQ(Cell(page, row, 3), LangUtf8("PL_conPLNoTrade"));
    // SetValue on a wxCheckBox changes the tick without sending the click event, so the page has
    // to be reloaded by hand before the deleted order can appear.
    static_cast<wxCheckBox*>(page->FindWindow(CQueryOrderPositionPanel::ID_SHOWDELETED))->SetValue(true);
    page->ReloadFromBoxes();
    const long shown = page->RowOfKey("0," + std::to_string(deleted));
    ASSERT_GE(shown, 0);
    EXPECT_EQ(Cell(page, shown, 17), LangUtf8("BTN_QP_BUTTONDELETE"));
    wxtest::SaveScreenshot(frame, "PLOrderPage");
}

// Any change of a record reloads the page; the selected order stays selected, so a command
// from the row's menu still finds it.
TEST_F(PLOrderPage, SelectionSurvivesAReloadByAnotherRecordsChange)
{
    const int first = AddOrder(3, '3');
    const int second = AddOrder(1, '3');
    page->ReloadFromBoxes();
    SelectKey(page, second);
    // The third order exists only to change the records between two reloads. The selection must
    // then be found again by key, since a row number could point at another order after the
    // rebuild.
    AddOrder(3, '3');
    page->ReloadFromBoxes();
    int kind = 0;
    std::string id;
    ASSERT_TRUE(page->SelectedRowKey(kind, id));
    EXPECT_EQ(std::to_string(second), id);
    // A selected order that went (deleted, not shown) leaves no selection behind.
    {
        CCritSecGuard guard(engine->GetMutex());
        engine->OrderPLSetStatus(second, 2);
    }
    // Makes sure the engine took the new status; otherwise a selection that stayed would be blamed
    // on the page.
    ASSERT_EQ(2, Order(second).nStatus);
    page->ReloadFromBoxes();
    EXPECT_LT(page->FirstSelectedRow(), 0);
    EXPECT_GE(page->RowOfKey("0," + std::to_string(first)), 0);
}

// Edit has to check the order's state twice, before the dialog opens and again at OK, because the
// front can change the order while the dialog is up. The runner plays that change by writing to
// the engine before it returns wxID_OK.
TEST_F(PLOrderPage, EditOnlyWhileQueueingAndKeepsWhatArrivedMeanwhile)
{
    const int traded = AddOrder(5, '0');
    const int queued = AddOrder(3, '3');
    page->ReloadFromBoxes();
    int runs = 0;
    CQueryOrderPositionPanel::EditDialogRunner() = [&](wxWindow*, double, LocalPLOrder& copy) {
        ++runs;
        // The offset goes into the dialog's copy, while the order number goes into the stored
        // record. Both survive only if Edit carries the edited parameters over to the current
        // record; writing the whole copy back would wipe out "4711".
        copy.plparam.fStopLoseOffset = 15;
        // The front numbers the order meanwhile.
        CCritSecGuard guard(engine->GetMutex());
        LocalPLOrder stored = engine->PLOrders().at(copy.QMID);
        std::strcpy(stored.ref.OrderSysID, "4711");
        engine->OrderPLModify(copy.QMID, stored);
        return static_cast<int>(wxID_OK);
    };
    SelectKey(page, traded);
    page->Edit();
    // The run count shows that the traded order was refused before a dialog opened, not after one
    // was confirmed.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(LastBox(), Box("PROFIT_ERROR_TITLE", "PROFIT_ERROR_MESSAGE"));
    SelectKey(page, queued);
    page->Edit();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Order(queued).plparam.fStopLoseOffset, 15);
    EXPECT_STREQ(Order(queued).ref.OrderSysID, "4711");
    // All traded while the dialog was open: refused at OK.
    CQueryOrderPositionPanel::EditDialogRunner() = [&](wxWindow*, double, LocalPLOrder& copy) {
        copy.plparam.fStopLoseOffset = 30;
        CCritSecGuard guard(engine->GetMutex());
        LocalPLOrder stored = engine->PLOrders().at(copy.QMID);
        // The order was still queueing when Edit looked first, so the dialog does open. This
        // status arrives during the dialog, and the second look must refuse the result: the offset
        // stays at the 15 of the earlier edit and does not become 30.
        stored.ref.OrderStatus = '0';
        engine->OrderPLModify(copy.QMID, stored);
        return static_cast<int>(wxID_OK);
    };
    page->ReloadFromBoxes();
    SelectKey(page, queued);
    // The same box was already shown for the traded order. Without clearing the record, the next
    // check could pass on that old entry.
    boxes.clear();
    page->Edit();
    EXPECT_EQ(LastBox(), Box("PROFIT_ERROR_TITLE", "PROFIT_ERROR_MESSAGE"));
    EXPECT_EQ(Order(queued).plparam.fStopLoseOffset, 15);
}

TEST_F(PLOrderPage, DetailDialogOncePerOrderWithItsDetails)
{
    const int pl = AddOrder(4, '1');
    AddDetail(pl);
    AddDetail(pl);
    // The number pl + 100 belongs to none of the orders added here. The dialog must filter by
    // order number, so it lists 2 of the 3 details.
    AddDetail(pl + 100);  // another order's
    page->ReloadFromBoxes();
    SelectKey(page, pl);
    page->RunMenuCommand(CQueryOrderPositionPanel::ID_PLDETAIL);
    CQueryOrderPLDetailDialog* dialog = page->DialogOf(pl);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PLId(), pl);
    EXPECT_GT(dialog->Page()->GetList()->GetColumnCount(), 0);
    EXPECT_EQ(dialog->Page()->GetList()->GetItemCount(), 2);
    // A second request for the same order must bring back the open dialog, so the pointer is
    // compared and not just its presence.
    page->ShowPLDetailDialog();
    EXPECT_EQ(page->DialogOf(pl), dialog);
    int notices = 0;
    dialog->Bind(wxEVT_CFG_CHANGED, [&](wxCommandEvent& e) {
        ++notices;
        // Handlers added with Bind run before those of the dialog's own class. Skip passes the
        // event on, so counting the notice does not keep the dialog from acting on it.
        e.Skip();
    });
    wxCommandEvent settings(wxEVT_CFG_CHANGED, page->GetId());
    settings.SetInt(25);
    page->GetEventHandler()->ProcessEvent(settings);
    wxtest::WaitFor([&] { return notices > 0; }, 1000);
    // The condition is never true, so this waits out its 100 ms. A notice forwarded twice would
    // arrive in that time and raise the count above 1.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(dialog->Page()->GetList()->GetItemCount(), 2);
    wxtest::Settle(dialog);
    wxtest::SaveScreenshot(dialog, "PLDetailDialog");
    // Esc presses its close button, which closes it as its close box does.
    wxWindow* close = dialog->FindWindow(wxID_CANCEL);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->IsShown());
    // The event is handed to the dialog directly and needs no keyboard focus. wxWidgets destroys
    // top-level windows with a delay, so the page is polled until it has dropped its entry for the
    // order.
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    esc.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(esc);
    EXPECT_TRUE(wxtest::WaitFor([&] { return page->DialogOf(pl) == nullptr; }));
}

// Changing the stop-loss offset from 10 to 12 must move three things together: the detail's
// offset, its trigger price (3140 - 12 = 3128) and the price of the running condition order that
// watches it. The link to the PL order must stay intact.
TEST_F(PLOrderPage, DetailDialogEditMovesTheLocalStopLoss)
{
    const int pl = AddOrder(4, '1');
    const int id = AddDetail(pl);
    auto* dialog = new CQueryOrderPLDetailDialog(frame, "panel");
    dialog->InitList(pl);
    dialog->Show();
    CQueryOrderPLDetailDialog::EditDialogRunner() = [](wxWindow*, double, LocalPLDetail& copy) {
        copy.plparam.fStopLoseOffset = 12;
        return static_cast<int>(wxID_OK);
    };
    SelectKey(dialog->Page(), id);
    dialog->Edit();
    CCritSecGuard guard(engine->GetMutex());
    const LocalPLDetail d = engine->PLDetails().at(id);
    EXPECT_EQ(d.plparam.fStopLoseOffset, 12);
    EXPECT_EQ(d.fStopLoseTriggerPrice, 3128);
    EXPECT_EQ(engine->ConditionOrders().at(d.refLose.QMID).fConditionPrice, 3128);
    EXPECT_EQ(d.nPLNum, pl);
}

// On a row the page's menu keeps the separator before the groups even when none is visible; the
// detail dialog's shows it only with a visible group.
TEST_F(PLOrderPage, RowMenusOfThePageAndOfTheDetailDialog)
{
    const int pl = AddOrder(4, '1');
    AddDetail(pl);
    page->ReloadFromBoxes();
    auto* dialog = new CQueryOrderPLDetailDialog(frame, "panel");
    dialog->InitList(pl);
    // The ids after the column settings entry (451): 0 a separator, -1 the group submenu.
    auto tail = [](wxMenu* menu) {
        std::vector<int> ids;
        bool after = false;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (after) ids.push_back(item->IsSeparator() ? 0 : item->GetSubMenu() ? -1 : item->GetId());
            after = after || item->GetId() == 451;
        }
        return ids;
    };
    CfgMgr* cfg = CfgMgr::GetInstance();
    struct Case {
        bool detailDialog;
        bool visibleGroup;
        bool onRow;
        std::vector<int> tail;
    } cases[] = {
        {false, false, true, {0}},
        {false, true, true, {0, -1}},
        {false, false, false, {}},
        {true, false, true, {}},
        {true, true, true, {0, -1}},
        {true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "detail dialog " << c.detailDialog << ", visible group " << c.visibleGroup
                                        << ", on a row " << c.onRow);
        cfg->DeleteAllInstrumentGroups();
        // One hidden group is present in every case, so the menus are tested on whether a group is
        // visible and not merely on whether the group list is empty.
        cfg->AddInstrumentGroup("hidden", false, 1);
        if (c.visibleGroup) cfg->AddInstrumentGroup("own", true, 2);
        CLocalOrderPage* p = c.detailDialog ? dialog->Page() : page;
        // BuildContextMenu hands over a menu that is not attached to a window, so the test owns it
        // and frees it at the end of each round.
        std::unique_ptr<wxMenu> menu(p->BuildContextMenu(c.onRow));
        EXPECT_EQ(tail(menu.get()), c.tail);
    }
    // CfgMgr is a single instance shared by the tests in this process; groups left behind would
    // show up in the menus of later ones.
    cfg->DeleteAllInstrumentGroups();
    dialog->Destroy();
}

// The detail dialog rebuilds its columns at each opening and settings notice; afterwards the
// page's own settings notice and a column resize still act on the columns the list shows.
TEST_F(PLOrderPage, DetailDialogColumnsFollowEachSettingsChange)
{
    // This extra order pushes the numbers of the order and its detail apart. If both were equal,
    // columns 1 and 2 would show the same text and a mix-up between them would go unseen; the
    // ASSERT_NE below guards this.
    AddOrder(4, '1');
    const int pl = AddOrder(4, '1');
    const int id = AddDetail(pl);
    ASSERT_NE(pl, id);
    auto* dialog = new CQueryOrderPLDetailDialog(frame, "panel");
    dialog->InitList(pl);
    dialog->Show();
    CLocalOrderPage* p = dialog->Page();
    wxExtListCtrl* list = p->GetList();
    CfgMgr* cfg = CfgMgr::GetInstance();
    const int listId = CQueryOrderPLDetailDialog::kId;
    ASSERT_EQ(cfg->GetListColumn(listId, 0)->id, 1);
    // As the settings dialog stores them: every column, the first shown or not.
    auto setFirstVisible = [&](bool visible) {
        std::vector<ListColumnCfg> copies;
        // All copies are made before the pointers to them are taken. Growing a vector can move its
        // elements, so pointers collected in the same loop could be left dangling.
        for (int i = 0; i < cfg->GetListColumnCount(listId); ++i) copies.push_back(*cfg->GetListColumn(listId, i));
        copies[0].Visibility = visible ? 1 : 0;
        std::vector<ListColumnCfg*> columns;
        for (ListColumnCfg& c : copies) columns.push_back(&c);
        // The appearance is copied by value, so SetColumns does not get a reference into the very
        // settings entry it is about to change.
        const ListAppearance look = *cfg->GetListCfg(listId);
        cfg->GetListCfgMgr()->SetColumns(listId, look, columns);
    };
    // The text in the list's column of that id on the only row; "-" when no column has it.
    auto shown = [&](int columnId) {
        // The column is searched by its id because hiding column 1 moves the others one place to
        // the left. The dash tells a column that is not shown from one that is there with an empty
        // text.
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            wxExtListItem item;
            list->GetColumn(c, item);
            if (item.m_columnId == columnId) return Utf8(list->GetItemText(0, c));
        }
        return std::string("-");
    };
    const struct {
        const char* notice;
        bool dialogNotice;  // to the dialog (its list set up again), else the page's appearance reloaded
        bool firstVisible;  // column 1, the detail number
    } cases[] = {
        {"page, first column hidden", false, false},
        {"page, first column shown", false, true},
        {"dialog, first column hidden", true, false},
        {"page, first column shown again", false, true},
        {"dialog, first column shown", true, true},
    };
    // One dialog goes through all cases in order, so each starts from the columns the previous one
    // left. That is the point of mixing the two notices: a mapping kept from an earlier setup
    // would show up in the next step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        setFirstVisible(c.firstVisible);
        if (c.dialogNotice) {
            wxCommandEvent changed(wxEVT_CFG_CHANGED, 0);
            dialog->GetEventHandler()->ProcessEvent(changed);
        } else {
            ReloadAppearance(p);
        }
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetColumnCount(), cfg->GetListVisibleColumnCount(listId));
        EXPECT_EQ(shown(1), c.firstVisible ? std::to_string(id) : "-");
        // Column 2 must show the order's number whether or not column 1 stands before it. If the
        // row were filled with outdated positions, the detail's id or another field would appear
        // here.
        EXPECT_EQ(shown(2), std::to_string(pl));
        // A resized column stores its width in the settings of the column shown there.
        const int width = list->GetColumnWidth(0) + 7;
        list->SetColumnWidth(0, width);
        wxExtListEvent resized(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, list->GetId());
        resized.m_col = 0;
        resized.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(resized);
        // GetListVisibleColumn counts visible columns, as the list does. While column 1 is hidden,
        // position 0 is another entry of the settings, and the width must land there and not in
        // the hidden one.
        EXPECT_EQ(cfg->GetListVisibleColumn(listId, 0)->Width, width);
    }
    dialog->Destroy();
}

// The edited legs take their basis as the price base says: the fill (order price plus the
// fill's difference) or the order price alone.
TEST_F(PLOrderPage, DetailDialogEditPricesTheLegsFromThePriceBase)
{
    const struct {
        int priceBase;
        // With offsets 12 and 22, base 1 starts from the fill: 3140 + 2 = 3142, giving 3130 and
        // 3164. Base 2 starts from the order price 3140, giving 3128 and 3162.
        double loseTrigger, gainTrigger;
    } cases[] = {{1, 3130, 3164}, {2, 3128, 3162}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.priceBase);
        const int pl = AddOrder(4, '1');
        const int id = AddDetail(pl);
        {
            CCritSecGuard guard(engine->GetMutex());
            LocalPLDetail stored = engine->PLDetails().at(id);
            // AddDetail leaves the difference at zero, where both price bases would give the same
            // prices. The value 2 is what makes the two cases distinguishable.
            stored.fFillPriceDiff = 2;  // filled at 3142 on an order at 3140
            engine->OrderPLDetailModify(id, stored);
        }
        auto* dialog = new CQueryOrderPLDetailDialog(frame, "panel");
        dialog->InitList(pl);
        dialog->Show();
        CQueryOrderPLDetailDialog::EditDialogRunner() = [&c](wxWindow*, double, LocalPLDetail& copy) {
            copy.plparam.nPriceBase = c.priceBase;
            copy.plparam.fStopLoseOffset = 12;
            copy.plparam.fStopGainOffset = 22;
            return static_cast<int>(wxID_OK);
        };
        SelectKey(dialog->Page(), id);
        dialog->Edit();
        dialog->Destroy();
        CCritSecGuard guard(engine->GetMutex());
        const LocalPLDetail d = engine->PLDetails().at(id);
        EXPECT_EQ(d.fStopLoseTriggerPrice, c.loseTrigger);
        EXPECT_EQ(d.fStopGainTriggerPrice, c.gainTrigger);
        // The detail's trigger and the condition order's price are separate copies. The condition
        // order is what watches the market, so an edit that updated the detail alone would show
        // one price and fire at another.
        EXPECT_EQ(engine->ConditionOrders().at(d.refLose.QMID).fConditionPrice, c.loseTrigger);
        EXPECT_EQ(engine->ConditionOrders().at(d.refGain.QMID).fConditionPrice, c.gainTrigger);
    }
}

// A leg unticked in the edit dialog goes, its prices stay as they were.
TEST_F(PLOrderPage, DetailDialogEditDropsAnUntickedLegAndKeepsItsPrices)
{
    const int pl = AddOrder(4, '1');
    const int id = AddDetail(pl);
    // The edit sets the detail's reference to the leg to 0, so the id of the old condition order
    // has to be saved first. It is needed below to see what became of that order.
    LocalPLDetail before;
    {
        CCritSecGuard guard(engine->GetMutex());
        before = engine->PLDetails().at(id);
    }
    auto* dialog = new CQueryOrderPLDetailDialog(frame, "panel");
    dialog->InitList(pl);
    dialog->Show();
    CQueryOrderPLDetailDialog::EditDialogRunner() = [](wxWindow*, double, LocalPLDetail& copy) {
        copy.plparam.bDoStopGain = 0;
        return static_cast<int>(wxID_OK);
    };
    SelectKey(dialog->Page(), id);
    dialog->Edit();
    CCritSecGuard guard(engine->GetMutex());
    const LocalPLDetail d = engine->PLDetails().at(id);
    EXPECT_EQ(d.refGain.QMID, 0);
    // The dropped leg's condition order stays in the engine's map with status 2 instead of being
    // erased, so at() still finds it.
    EXPECT_EQ(engine->ConditionOrders().at(before.refGain.QMID).nStatus, 2);
    EXPECT_EQ(d.fStopGainTriggerPrice, before.fStopGainTriggerPrice);
    EXPECT_EQ(d.fStopGainOrderPrice, before.fStopGainOrderPrice);
}

// An untouched server leg is cancelled at the front: from the detail dialog under the
// service's next request id, from the position stop-profit/stop-loss page under id 0.
TEST_F(PLOrderPage, ServerLegCancelsTakeTheirRequestIds)
{
    const int pl = AddOrder(4, '1');
    auto* dialog = new CQueryOrderPLDetailDialog(frame, "panel");
    struct Case {
        bool fromDialog;
        int idsTaken;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        // Every round needs its own order at the front, since the cancel ends it. The returned
        // system id is then used to look up the full order record, which supplies the remaining
        // reference fields.
        const std::string leg = lopanels::PlaceServerCondition(proxy);
        ASSERT_FALSE(leg.empty());
        PlatformStru_OrderInfo order;
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        for (const auto& o : orders)
            if (leg == o.OrderSysID) order = o;
        LocalPLDetail d;
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        std::strcpy(d.InstrumentID, kInstrument);
        d.nStatus = 1;
        d.nPLNum = pl;
        d.plparam.bDoStopGain = 1;
        // The take-profit is marked as held by the server, and refGain identifies it by front,
        // session, order reference and system id instead of by a local condition order. The cancel
        // has to be built from these fields.
        d.bGainIsServ = 1;
        d.refGain.FrontID = order.FrontID;
        d.refGain.SessionID = order.SessionID;
        std::memcpy(d.refGain.OrderRef, order.OrderRef, sizeof d.refGain.OrderRef);
        std::memcpy(d.refGain.Account, order.Account, sizeof d.refGain.Account);
        std::strcpy(d.refGain.OrderSysID, leg.c_str());
        d.refGain.OrderStatus = 'b';
        int id = 0;
        {
            CCritSecGuard guard(engine->GetMutex());
            id = engine->OrderPLDetailAdd(d);
            d = engine->PLDetails().at(id);
        }
        // Reading the next id also uses one up. If this call returns 10, the dialog's cancel takes
        // 11 and the check below reads 12 = 10 + 1 + 1; the position page takes none, so the check
        // reads 11.
        const int first = proxy->GetNextRequestID();
        if (c.fromDialog) {
            dialog->InitList(pl);
            SelectKey(dialog->Page(), id);
            dialog->CancelOne();
        } else {
            CQueryOrderPosiPLPanel::CancelLegs(engine.get(), d);
        }
        EXPECT_EQ(proxy->GetNextRequestID(), first + 1 + c.idsTaken) << c.fromDialog;
        // The front answers asynchronously, so the status is polled. This also shows that the
        // cancel under request id 0 was really carried out and not merely left uncounted.
        EXPECT_TRUE(Drive([&] { return lopanels::ServerStatus(proxy, leg) == '5'; })) << c.fromDialog;
    }
    dialog->Destroy();
}

// The edit dialogs themselves.
struct RecordedTradeInfo : ITradeInfoDlg {
    std::vector<std::string> messages;
    void AddMessage(const std::string& message, const std::string&, bool) override
    {
        // The text goes through the same language conversion as the display and is kept as UTF-8,
        // so it can be compared directly with LangUtf8.
        messages.push_back(qm::LanguageTextToWx(message).ToStdString(wxConvUTF8));
    }
    // Forwards to AddMessage and drops the key, so messages sent either way end up in the same
    // list.
    void AddMessageWithKey(const std::string& m, const std::string& t, bool p, const std::string&) override { AddMessage(m, t, p); }
};

// Runs the order dialog's OK with different inputs and checks where a refusal is reported: in the
// trade-information window or in a message box. A pass must set wxID_OK and store the offset. An
// unticked stop-loss of 0 passes, but one off the tick is refused even when unticked.
TEST_F(PLOrderPage, EditDialogChecks)
{
    RecordedTradeInfo info;
    SetTradeInfoDlg(&info);
    const struct {
        const char* name;
        bool doLose, doGain;
        const char *lose, *gain, *offset;
        const char* trade;  // refusal in the trade-information window
        const char* box;    // refusal box
        double storedLose;
    } cases[] = {
        {"both clear", false, false, "1", "1", "0", "OIP_SOPPO", nullptr, 0},
        {"stop-loss 0 ticked", true, true, "0", "1", "0", "OIP_STEOPPRCBIGZERO", nullptr, 0},
        {"stop-loss 0 unticked", false, true, "0", "1", "0", nullptr, nullptr, 0},
        {"negative take-profit", true, true, "1", "-1", "0", "OIP_PRCDELTABIGZERO", nullptr, 0},
        {"3.3 off the tick, unticked", false, true, "3.3", "1", "0", nullptr, "CHECKSUM_PRICE_LOSE", 0},
        {"3.4 on the tick", true, true, "3.4", "1", "0", nullptr, nullptr, 3.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.messages.clear();
        boxes.clear();
        auto* dialog = new CEditOrderPositionDailog(frame, "edit", wxSize(310, 250), "dialog");
        // With a tick of 0.2, 3.3 is 16.5 ticks and is refused, while 3.4 is 17 ticks and passes.
        // Neither 3.4 nor 0.2 is exact as a double, so the tick check needs a tolerance; a plain
        // remainder would not be zero.
        dialog->m_PriceTick = 0.2;
        dialog->m_Order.QMID = 3;
        std::strcpy(dialog->m_Order.InstrumentID, kInstrument);
        dialog->m_Order.orderSrc.fPrice = 3140;
        dialog->m_Order.orderSrc.nVolume = 2;
        dialog->m_Order.plparam.nPriceBase = 1;
        dialog->m_Order.plparam.nTriggerPriceType = 1;
        dialog->m_Order.plparam.nOrderPriceMode = 2;
        dialog->Show();
        COrderPositionPanel* pos = dialog->PositionPanel();
        pos->SetStopLoss(c.doLose, 0);
        pos->SetTakeProfit(c.doGain, 0);
        // The texts are typed after SetStopLoss and SetTakeProfit, which are given offset 0, so
        // that the typed values are the ones OK reads.
        static_cast<wxTextCtrl*>(pos->FindWindow(ID_POS_STOP_LOSS_OFFSET))->SetValue(c.lose);
        static_cast<wxTextCtrl*>(pos->FindWindow(ID_POS_TAKE_PROFIT_OFFSET))->SetValue(c.gain);
        static_cast<wxTextCtrl*>(pos->FindWindow(ID_POS_REVERSE_OFFSET))->SetValue(c.offset);
        // Starts from a known value, so wxID_OK afterwards can come only from OnOK. The handler is
        // called directly because the dialog is shown without a modal loop.
        dialog->SetReturnCode(0);
        wxCommandEvent ok(wxEVT_BUTTON, CEditOrderDialogFrame::ID_OK);
        dialog->OnOK(ok);
        if (c.trade) {
            EXPECT_EQ(info.messages.empty() ? "" : info.messages.back(), LangUtf8(c.trade));
        }
        if (c.box) {
            EXPECT_EQ(LastBox(), Box("OIP_ERROR", c.box));
        }
        const bool passes = !c.trade && !c.box;
        EXPECT_EQ(dialog->GetReturnCode() == wxID_OK, passes);
        if (passes) {
            EXPECT_DOUBLE_EQ(dialog->m_Order.plparam.fStopLoseOffset, c.storedLose);
        }
        if (std::string(c.name) == "3.4 on the tick") {
            dialog->Show();
            wxtest::Settle(dialog);
            wxtest::SaveScreenshot(dialog, "PLOrderEditDialog");
        }
        dialog->Destroy();
    }
    // info is a local of this test, so the global pointer must be cleared before it goes out of
    // scope.
    SetTradeInfoDlg(nullptr);
}

// Both edit dialogs: panels and buttons in their places, and Tab walks price base, stop-loss,
// take-profit, order-price offset, OK and Cancel.
TEST_F(PLOrderPage, EditDialogsPlacesAndTabOrder)
{
    const struct {
        bool detail;
        int ok, cancel, buttonsY, outerHeight;
    } cases[] = {{false, 1850, 1851, 189, 274}, {true, 1900, 1901, 171, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail ? "detail" : "order");
        CEditPLParamDialog* dialog;
        if (c.detail) {
            auto* d = new CEditOrderPLDetailDailog(frame, "edit", wxSize(310, 250), "dialog");
            std::strcpy(d->m_Order.InstrumentID, kInstrument);
            // Both legs are switched on because the detail dialog disables the check of a missing
            // leg. Tab would then step over it and the walk below would not match the expected
            // order.
            d->m_Order.plparam.bDoStopLose = d->m_Order.plparam.bDoStopGain = 1;
            d->m_Order.plparam.fStopLoseOffset = d->m_Order.plparam.fStopGainOffset = 5;
            d->m_Order.plparam.nPriceBase = 1;
            dialog = d;
        } else {
            auto* d = new CEditOrderPositionDailog(frame, "edit", wxSize(310, 250), "dialog");
            std::strcpy(d->m_Order.InstrumentID, kInstrument);
            d->m_Order.plparam.nPriceBase = 1;
            dialog = d;
        }
        dialog->m_PriceTick = 1;
        EXPECT_EQ(385, dialog->GetSize().x);
        const int caption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, dialog);
        // The expected heights are for a caption of 26 pixels. With a caption of 30 the order
        // dialog must be 274 + 4 = 278 high; if the system reports no caption height, the value
        // stays as it is.
        EXPECT_EQ(c.outerHeight + (caption > 0 ? caption - 26 : 0), dialog->GetSize().y);
        EXPECT_EQ(wxRect(5, 5, 174, 154), dialog->InputPanel()->GetRect());
        EXPECT_EQ(wxRect(182, -2, 220, 264), dialog->PositionPanel()->GetRect());
        ASSERT_NE(nullptr, dialog->FindWindow(c.ok));
        ASSERT_NE(nullptr, dialog->FindWindow(c.cancel));
        EXPECT_EQ(wxRect(29, c.buttonsY, 60, 26), dialog->FindWindow(c.ok)->GetRect());
        EXPECT_EQ(wxRect(93, c.buttonsY, 60, 26), dialog->FindWindow(c.cancel)->GetRect());
        dialog->Show();
        dialog->Raise();
        wxtest::Settle(dialog);
        wxWindow* base = dialog->PositionPanel()->FindWindow(ID_POS_PRICE_BASE);
        base->SetFocus();
        ASSERT_TRUE(wxtest::WaitFor([&] { return dialog->IsActive() && wxWindow::FindFocus() != nullptr; }));
        // The focus is set a second time because activating the window can move it after the first
        // call. The walk must start at the price base.
        base->SetFocus();
        // The focused control, or the control whose inner window has the focus.
        const std::vector<int> order = {ID_POS_PRICE_BASE,       ID_POS_STOP_LOSS,   ID_POS_STOP_LOSS_OFFSET,
                                        ID_POS_TAKE_PROFIT,      ID_POS_TAKE_PROFIT_OFFSET, ID_POS_REVERSE_OFFSET,
                                        c.ok,                    c.cancel,           ID_POS_PRICE_BASE};
        auto focused = [&] {
            // Some controls keep the focus in an inner window, so the search climbs the parents
            // until it meets a listed id. It stops at the dialog and gives 0 when the focus is on
            // none of them.
            for (wxWindow* w = wxWindow::FindFocus(); w && w != dialog; w = w->GetParent())
                if (std::find(order.begin(), order.end(), w->GetId()) != order.end()) return w->GetId();
            return 0;
        };
        ASSERT_TRUE(wxtest::WaitFor([&] { return focused() == ID_POS_PRICE_BASE; }));
        std::vector<int> walked{focused()};
        wxUIActionSimulator sim;
        for (size_t i = 1; i < order.size(); ++i) {
            const int before = focused();
            sim.Char(WXK_TAB);
            // The key press is handled later by the event loop, so each step waits for the focus
            // to move. If it does not move, the same id is recorded again and the comparison at
            // the end shows where the walk got stuck.
            wxtest::WaitFor([&] { return focused() != before; });
            walked.push_back(focused());
        }
        EXPECT_EQ(order, walked);
        if (c.detail) wxtest::SaveScreenshot(dialog, "PLDetailEditDialog");
        dialog->Destroy();
    }
}

// Both dialogs show the record's price, for a market order too: a detail's basis is its fill.
TEST_F(PLOrderPage, EditDialogsShowTheRecordsPrice)
{
    const struct {
        bool detail;
        int market;
        double price;
        const char* shown;
    } cases[] = {{false, 0, 3140, "3140"}, {true, 0, 3141, "3141"}, {true, 1, 3142, "3142"}, {false, 1, 0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.detail ? "detail " : "order ") + c.shown);
        CEditPLParamDialog* dialog;
        // The two dialogs hold different record types that share the order source, so a pointer to
        // it lets the code below fill either one. It points into the dialog and is not used after
        // Destroy.
        LocalOrderSource* src;
        if (c.detail) {
            auto* d = new CEditOrderPLDetailDailog(frame, "edit", wxSize(310, 250), "dialog");
            std::strcpy(d->m_Order.InstrumentID, kInstrument);
            d->m_Order.plparam.bDoStopLose = 1;
            src = &d->m_Order.orderSrc;
            dialog = d;
        } else {
            auto* d = new CEditOrderPositionDailog(frame, "edit", wxSize(310, 250), "dialog");
            std::strcpy(d->m_Order.InstrumentID, kInstrument);
            src = &d->m_Order.orderSrc;
            dialog = d;
        }
        src->bIsMarket = c.market;
        src->fPrice = c.price;
        src->nVolume = 1;
        dialog->m_PriceTick = 1;
        dialog->Show();
        EXPECT_EQ(c.shown, dialog->InputPanel()->GetPriceText().ToStdString(wxConvUTF8));
        dialog->Destroy();
    }
}

// The dialog edits a detail that has a take-profit alone. A leg that does not exist cannot be
// ticked here, and where the detail runs cannot be changed, so OK must hand back both values as
// they came in.
TEST_F(PLOrderPage, DetailEditDialogHidesTheServerChoiceAndLocksAMissingLeg)
{
    auto* dialog = new CEditOrderPLDetailDailog(frame, "edit", wxSize(310, 250), "dialog");
    dialog->m_PriceTick = 1;
    std::strcpy(dialog->m_Order.InstrumentID, kInstrument);
    // The choice is hidden, so the user cannot see or alter this value. Setting it to 1 shows that
    // OK keeps it instead of storing the state of an unused control.
    dialog->m_Order.bIsRunInServer = 1;
    dialog->m_Order.orderSrc.nVolume = 1;
    dialog->m_Order.plparam.bDoStopGain = 1;
    dialog->m_Order.plparam.fStopGainOffset = 20;
    dialog->m_Order.plparam.nPriceBase = 1;
    dialog->Show();
    COrderPositionPanel* pos = dialog->PositionPanel();
    EXPECT_FALSE(pos->FindWindow(ID_POS_RUN_IN_SERVER)->IsShown());
    EXPECT_FALSE(pos->FindWindow(ID_POS_STOP_LOSS)->IsEnabled());
    // Tab steps over the disabled stop-loss check to the stop-loss offset.
    dialog->Raise();
    wxtest::Settle(dialog);
    wxWindow* base = pos->FindWindow(ID_POS_PRICE_BASE);
    base->SetFocus();
    // True when the focus is in the window itself or in one of its children, which covers controls
    // that pass the focus to an inner text field.
    auto within = [](wxWindow* w) {
        for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
            if (f == w) return true;
        return false;
    };
    ASSERT_TRUE(wxtest::WaitFor([&] { return within(base); }));
    wxUIActionSimulator sim;
    sim.Char(WXK_TAB);
    EXPECT_TRUE(wxtest::WaitFor([&] { return within(pos->FindWindow(ID_POS_STOP_LOSS_OFFSET)); }));
    wxCommandEvent ok(wxEVT_BUTTON, 1900);
    dialog->OnOK(ok);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->m_Order.bIsRunInServer, 1);
    EXPECT_EQ(dialog->m_Order.plparam.bDoStopLose, 0);
    dialog->Destroy();
}

} // namespace
