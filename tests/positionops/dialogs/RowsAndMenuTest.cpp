// The order rows of the dialogs' order lists, and the main window's move and swap entries asking
// the position panel.
#include "tests/positionops/dialogs/PositionOpsFixture.h"

#include <wx/frame.h>

#include "terminal/config/FieldValueTool.h"
#include "terminal/positionops/dialogs/MovePositionDlg.h"
#include "terminal/positionops/dialogs/PositionOpsMenu.h"
#include "terminal/positionops/dialogs/PositionOpsSupport.h"
#include "terminal/views/PositionLists.h"
#include "terminal/views/PositionPanel.h"
#include "terminal/widgets/list/ExtListCtrl.h"

// Referring to this variable makes the linker bring in the object file that defines it. The menu
// test below depends on the dialogs having registered their factories at start-up.
extern int qm_PositionOpsLinked;

using namespace posopstest;

namespace {

using PositionOps = PositionOpsFixture;

TEST_F(PositionOps, OrderRowCellTexts) {
    movetest::RtnOrderPackage p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    PlatformStru_OrderInfo& o = p.Record;
    // The blanks on both sides are deliberate: column 0 has to show the trimmed "1234".
    movetest::Put(o.OrderSysID, "   1234  ");
    movetest::Put(o.InstrumentID, "rb2510");
    movetest::Put(o.ExchangeID, "SHFE");
    movetest::Put(o.InsertTime, "09:01:02");
    o.Direction = '0';
    o.CombOffsetFlag[0] = '0';
    o.CombHedgeFlag[0] = '1';
    o.OrderStatus = '3';
    // DBL_MAX stands for no price and gives an empty cell in column 5, not a huge number.
    o.LimitPrice = DBL_MAX;
    o.VolumeTotalOriginal = 5;
    o.VolumeTotal = 2;
    o.VolumeTraded = 3;
    // A negative margin shows as "-" in column 13, while the commission of exactly 0 below still
    // shows as "0.00" in column 14.
    o.freezeMargin = -1.5;
    o.freezeCommission = 0;
    o.BrokerOrderSeq = 77;
    struct Case {
        int column;
        std::string text;
    } cases[] = {
        {0, "1234"}, {1, "rb2510"}, {5, ""}, {6, "5"}, {7, "2"}, {8, "3"}, {10, "09:01:02"},
        {11, ""}, {12, ""}, {13, "-"}, {14, "0.00"}, {16, "X-SHFE"}, {17, "77"}, {25, ""}, {27, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(posops::OrderCellText(o, c.column, &svc), c.text) << c.column;
    EXPECT_EQ(posops::OrderCellText(o, 16, nullptr), "") << "no trading service: no exchange";
    // The two number styles differ: a price keeps just the digits it needs, "3100.5", while an
    // amount gets two decimals, "12.50".
    o.LimitPrice = 3100.5;
    o.freezeMargin = 12.5;
    EXPECT_EQ(posops::OrderCellText(o, 5, &svc), "3100.5");
    EXPECT_EQ(posops::OrderCellText(o, 13, &svc), "12.50");
    // Code texts are those of the field tool; an unterminated text stops at its field's end.
    EXPECT_EQ(posops::OrderCellText(o, 2, &svc), CFieldValueTool::Direction2String('0'));
    EXPECT_EQ(posops::OrderCellText(o, 4, &svc), CFieldValueTool::OrderStatus2String('3'));
    EXPECT_EQ(posops::OrderCellText(o, 15, &svc), CFieldValueTool::HedgeFlag2String('1'));
    // Fills the whole field and leaves no terminating zero, so the cell text must be limited by
    // the field's size.
    std::memset(o.StatusMsg, 'x', sizeof o.StatusMsg);
    EXPECT_EQ(posops::OrderCellText(o, 9, &svc), std::string(sizeof o.StatusMsg, 'x'));

    // A row through list 8114's visible columns; the direction cell in red for a buy.
    auto* frame = new wxFrame(top, wxID_ANY, "rows");
    auto* list = new wxExtListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(600, 200));
    // Maps an order column number to its index in the list, which shows just the visible columns.
    // The two numbers can therefore differ.
    posops::ColumnMap columns;
    posops::BuildOrderColumns(list, columns);
    ASSERT_FALSE(columns.empty());
    for (const auto& c : columns) EXPECT_LE(c.first, 27);
    EXPECT_EQ(list->GetColumnCount(), static_cast<int>(columns.size()));
    AppendOrderRow(list, o, columns, &svc);
    ASSERT_EQ(list->GetItemCount(), 1);
    // Column 0 may not be among the visible ones. count is asked first because operator[] would
    // insert a missing key and point at list column 0.
    if (columns.count(0)) { EXPECT_EQ(U(list->GetItemText(0, columns[0])), "1234"); }
    frame->Destroy();
}

TEST_F(PositionOps, MoveAndSwapEntriesFollowThePositionPanel) {
    ASSERT_EQ(qm_PositionOpsLinked, 0);
    const PositionDialogFactory saved = GetPositionDialogFactory();
    ASSERT_TRUE(saved.makeMove) << "the move dialog registers itself";
    ASSERT_TRUE(saved.makeSwap) << "the swap dialog registers itself";
    struct Row {
        const char* state;
        bool move, swap;
    };
    // Collects the answers for each state and compares them as one table at the end, so a failure
    // shows the whole sequence and not just the first wrong state.
    std::vector<Row> seen;
    // Command 1000 is asked for the move entry and 1001 for the swap entry.
    auto look = [&](const char* state) { seen.push_back({state, PositionCommandAllowed(top, 1000), PositionCommandAllowed(top, 1001)}); };
    look("no position panel");
    auto* panel = new PositionPanel(top);
    top->SendSizeEvent();
    // The panel already exists when the positions are set, so its list has to be reloaded before
    // there is a row to select.
    svc.positions = {Held("rb2510", '2', 5), Held("cu2508", '3', 2)};
    panel->GetPositionList()->ReloadAll();
    wxtest::Settle(top);
    look("no row selected");
    panel->GetPositionList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    look("a selected row");
    // Sends the button's event straight to the panel; the handler has finished and the dialog is
    // up when ProcessEvent returns.
    wxCommandEvent move(wxEVT_BUTTON, PositionPanel::ID_MOVE);
    panel->GetEventHandler()->ProcessEvent(move);
    look("the move dialog shown");
    CMovePositionDlg* dlg = nullptr;
    // The panel creates the dialog itself and the test gets no pointer to it, so it is looked up
    // among the top-level windows.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CMovePositionDlg*>(w)) dlg = d;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    // Compares just the start of the line, cut to the byte length of the expected UTF-8 text; what
    // follows the contract is not checked.
    EXPECT_EQ(TextOf(dlg, CMovePositionDlg::ID_CLOSE_LINE).substr(0, std::string("原始合约：rb2510").size()),
              "原始合约：rb2510");
    // A shown dialog turns both entries off. The move dialog is hidden first, so that the last
    // state is due to the swap dialog alone.
    dlg->Hide();
    wxCommandEvent swapClick(wxEVT_BUTTON, PositionPanel::ID_SWAP);
    panel->GetEventHandler()->ProcessEvent(swapClick);
    look("the swap dialog shown");
    std::string table;
    for (const Row& r : seen) table += std::string(r.state) + ": " + (r.move ? "on" : "off") + "/" + (r.swap ? "on" : "off") + "\n";
    EXPECT_EQ(table, std::string("no position panel: off/off\nno row selected: off/off\na selected row: on/on\n"
                                 "the move dialog shown: off/off\nthe swap dialog shown: off/off\n"));
    panel->Destroy();
}

} // namespace
