// The option dialogs over a service double: the exercise form per exchange and its stops, the
// exercise-order list with its answers, notices and cancellation, the quote-request cascade and
// its 60-second rule, the quote-request subscriptions and the main window's commands.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/win/Clock.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/MultiAccountCore.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/app/MainFrame.h"
#include "terminal/datamgr/ExecOrderDataSet.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/options/ExecOrderList.h"
#include "terminal/options/ExecOrderManagerDialog.h"
#include "terminal/options/ForOrderInsertDialog.h"
#include "terminal/options/OptionExecOrderDialog.h"
#include "terminal/options/SubsForOrderRspDialog.h"
#include "terminal/trading/BusinessData.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/options/OptionsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using namespace optiontest;

namespace {

// UTF-8 bytes let the dialogs' Chinese texts be compared directly with the literals in the tests.
std::string S(const wxString& s) { return s.utf8_string(); }

// Clicks the button through its own handlers, as a press does.
void Click(wxWindow* button)
{
    // A failed ASSERT returns from this helper alone; the calling test goes on, but the null
    // button is not touched.
    ASSERT_NE(nullptr, button);
    wxCommandEvent ev(wxEVT_BUTTON, button->GetId());
    ev.SetEventObject(button);
    // ProcessEvent runs the handlers before it returns, so a test can check the outcome right
    // after the click.
    button->GetEventHandler()->ProcessEvent(ev);
}

// Looks at direct children only and returns the first match. Without one it returns null, which
// Click reports as a failure.
wxButton* ButtonLabelled(wxWindow* dlg, const std::string& label)
{
    for (wxWindow* w : dlg->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(w))
            if (S(b->GetLabel()) == label) return b;
    return nullptr;
}

// Null when the id is missing or belongs to another kind of control.
wxOwnerDrawnComboBox* List(wxWindow* dlg, int id) { return dynamic_cast<wxOwnerDrawnComboBox*>(dlg->FindWindow(id)); }

void Select(wxWindow* dlg, int id, const std::string& text)
{
    wxOwnerDrawnComboBox* list = List(dlg, id);
    ASSERT_NE(nullptr, list);
    // Setting the selection from code sends no event, so the handlers that refill dependent lists
    // would not run without the event made below. A text that is not in the list fails here.
    ASSERT_TRUE(list->SetStringSelection(wxString::FromUTF8(text)));
    wxCommandEvent ev(wxEVT_COMBOBOX, id);
    ev.SetEventObject(list);
    ev.SetInt(list->GetSelection());
    list->GetEventHandler()->ProcessEvent(ev);
}

// Reads either kind of list the dialogs use. A null pointer or another control gives an empty
// result, which then shows up as a mismatch in the comparison.
std::vector<std::string> Items(wxWindow* list)
{
    std::vector<std::string> out;
    if (auto* c = dynamic_cast<wxOwnerDrawnComboBox*>(list))
        for (unsigned i = 0; i < c->GetCount(); ++i) out.push_back(S(c->GetString(i)));
    if (auto* b = dynamic_cast<wxListBox*>(list))
        for (unsigned i = 0; i < b->GetCount(); ++i) out.push_back(S(b->GetString(i)));
    return out;
}

// Runs the dialog modally; the actions run inside its loop, which ends afterwards if the actions
// did not end it. The modal result.
int RunModal(wxDialog* dlg, const std::function<void()>& actions)
{
    // Queued before ShowModal blocks, so the actions run once the modal loop handles its events.
    // The captured references stay valid because the caller waits in ShowModal meanwhile.
    dlg->CallAfter([dlg, actions] {
        actions();
        // An ASSERT inside the actions only leaves their lambda, so this still ends the loop after
        // a failure. The check is needed because an accepted request has already closed the form.
        if (dlg->IsModal()) dlg->EndModal(wxID_ABORT);
    });
    return dlg->ShowModal();
}

class OptionDialogs : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no window is created without
    // a display.
    void SetUp() override { ASSERT_TRUE(wxtest::HaveDisplay()); }
    dlgtest::ShippedConfig cfg;
    dlgtest::Boxes boxes;
    FakeOptionService svc;
    // Holds a pointer to svc and therefore has to be declared after it: members are destroyed in
    // reverse, so the registry goes first.
    FakeRegistry registry{&svc};
};

} // namespace

// Opens a long position of 3 on each exchange and presses OK without touching anything, so the
// request shows the form's starting values. Rows that are hidden still send theirs, and the
// direction row is hidden even for SHFE.
TEST_F(OptionDialogs, ExerciseFormPerExchange)
{
    struct Case {
        const char* exchange;
        const char* instrument;
        bool rowsShown;
        std::vector<std::string> offsetItems;
        char offset, reserve, close;
    } cases[] = {
        {"SHFE", "cu2609C70000", true, {"平今", "平昨"}, '3', '0', '0'},
        {"DCE", "m2609-C-3000", false, {"平仓", "平今", "平昨"}, '1', '0', '1'},
        {"CZCE", "SR609C6000", false, {"平仓", "平今", "平昨"}, '1', '0', '1'},
        {"INE", "sc2609", false, {"平仓", "平今", "平昨"}, '1', '1', '0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exchange);
        // The service double lives for the whole test, so each exchange needs an empty record for
        // the count of one below.
        svc.execInserts.clear();
        COptionExecOrderDialog* dlg = CreateOptionExecOrderDialog(nullptr, LongPosition(c.instrument, c.exchange, 3));
        RunModal(dlg, [&] {
            EXPECT_EQ(c.rowsShown, dlg->FindWindow(COptionExecOrderDialog::ID_OFFSET)->IsShown());
            EXPECT_EQ(c.rowsShown, dlg->FindWindow(COptionExecOrderDialog::ID_RESERVE)->IsShown());
            EXPECT_EQ(c.rowsShown, dlg->FindWindow(COptionExecOrderDialog::ID_CLOSE)->IsShown());
            EXPECT_FALSE(dlg->FindWindow(COptionExecOrderDialog::ID_DIRECTION)->IsShown());
            // The list is filled even where its row is hidden; SHFE alone lacks the plain close
            // entry.
            EXPECT_EQ(c.offsetItems, Items(dlg->FindWindow(COptionExecOrderDialog::ID_OFFSET)));
            EXPECT_EQ("3", S(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(COptionExecOrderDialog::ID_VOLUME))->GetValue()));
            wxtest::Settle(dlg);
            wxtest::SaveScreenshot(dlg, std::string("ExerciseForm_") + c.exchange);
            Click(dlg->FindWindow(COptionExecOrderDialog::ID_OK));
        });
        dlg->Destroy();
        // Fatal on purpose: the reference taken next would otherwise read past the end of an empty
        // vector.
        ASSERT_EQ(1u, svc.execInserts.size());
        const CThostFtdcInputExecOrderField& f = svc.execInserts[0];
        EXPECT_STREQ(c.instrument, f.InstrumentID);
        EXPECT_STREQ(c.exchange, f.ExchangeID);
        EXPECT_EQ(3, f.Volume);
        EXPECT_EQ('1', f.ActionType);
        EXPECT_EQ(c.offset, f.OffsetFlag);
        EXPECT_EQ('2', f.PosiDirection);
        EXPECT_EQ(c.reserve, f.ReservePositionFlag);
        EXPECT_EQ(c.close, f.CloseFlag);
        EXPECT_EQ('1', f.HedgeFlag);
    }
}

// One dialog goes through every outcome in turn: volume stop, question answered No, refusal by the
// service, and at last an accepted request that closes it. The steps build on each other through
// the typed volume, the prices and the service's answer.
TEST_F(OptionDialogs, ExerciseStopsKeepTheFormOpen)
{
    // A call of strike 3100 on an underlying settled at 3000 is out of the money, which brings up
    // the question at the second press.
    svc.instruments["m2609-C-3000"] = OptionInfo("m2609-C-3000", "DCE", "m2609", '1', 3100);
    svc.preSettle["m2609"] = 3000;
    PlatformStru_Position p = LongPosition("m2609-C-3000", "DCE", 5);
    p.StrikeFrozen = 2;
    p.AbandonFrozen = 4;
    COptionExecOrderDialog* dlg = CreateOptionExecOrderDialog(nullptr, p);
    std::vector<int> results;
    RunModal(dlg, [&] {
        auto* volume = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(COptionExecOrderDialog::ID_VOLUME));
        EXPECT_EQ("0", S(volume->GetValue()));  // 5 - 2 - 4 clamped at 0
        Click(dlg->FindWindow(COptionExecOrderDialog::ID_OK));
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ("行权数量必须大于0。", boxes.texts[0]);
        // Out of the money: the question, answered No, stops.
        volume->SetValue("2");
        // This hook takes over from the fixture's, so it has to record the texts itself. It stays
        // in place for the rest of the actions and would answer No to any later question too.
        SetModalBoxHook([&](const wxString& text, const wxString&, long) {
            boxes.texts.push_back(S(text));
            return wxNO;
        });
        Click(dlg->FindWindow(COptionExecOrderDialog::ID_OK));
        EXPECT_EQ("此合约为虚值期权，是否继续行权？", boxes.texts.back());
        EXPECT_TRUE(dlg->IsModal());
        // The service refuses: its code's text, and the form stays with the inputs.
        svc.preSettle["m2609"] = 3200;
        svc.answer = -999;
        Click(dlg->FindWindow(COptionExecOrderDialog::ID_OK));
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ("2", S(volume->GetValue()));
        // Abandoning on DCE goes as an exercise of 0; accepted, the form closes.
        svc.answer = 0;
        Select(dlg, COptionExecOrderDialog::ID_ACTION, "放弃");
        // Back at 3000 the call is out of the money, and abandoning it asks nothing. Left at 3200,
        // the in-the-money question would appear and the hook's No would stop the request.
        svc.preSettle["m2609"] = 3000;
        Click(dlg->FindWindow(COptionExecOrderDialog::ID_OK));
        EXPECT_FALSE(dlg->IsModal());
    });
    dlg->Destroy();
    // The refused request counts as well, since it did reach the service. The presses stopped by
    // the volume and by the question left nothing.
    ASSERT_EQ(2u, svc.execInserts.size());
    EXPECT_EQ(2, svc.execInserts[0].Volume);
    EXPECT_EQ('1', svc.execInserts[1].ActionType);
    EXPECT_EQ(0, svc.execInserts[1].Volume);
    // Index 2 follows the volume stop at 0 and the question at 1.
    EXPECT_EQ(S(qm::LanguageTextToWx(CFieldValueTool::ErrorCode2String(-999))), boxes.texts[2]);
    // Without this the comparison above would also hold if both texts were empty.
    EXPECT_FALSE(boxes.texts[2].empty());
}

namespace {

// Builds an answer as raw bytes, the way the callbacks take it. The vector is returned by value,
// so the caller owns the bytes for as long as the callback needs them.
std::vector<char> Answer(const char* instrument, const char* ref, char result, bool last, int errorId = 0)
{
    BusinessRspPackage<PlatformStru_ExecOrderField> p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.Head.BID = BID_RspQryExecOrder;
    // Has to match the package: the list drops an answer whose size is wrong, as the test shows
    // with 600.
    p.Head.Size = sizeof p;
    p.bIsLast = last;
    std::strcpy(p.Record.InstrumentID, instrument);
    std::strcpy(p.Record.ExecOrderRef, ref);
    std::strcpy(p.Record.ExchangeID, "DCE");
    std::strcpy(p.Record.ExecOrderSysID, ref);
    std::strcpy(p.Record.InvestorID, "880001");
    std::strcpy(p.Record.StatusMsg, "accepted");
    p.Record.Volume = 1;
    p.Record.ExecResult = result;
    p.Record.FrontID = 1;
    p.Record.SessionID = 5;
    p.RspInfo.ErrorID = errorId;
    const char* b = reinterpret_cast<const char*>(&p);
    return std::vector<char>(b, b + sizeof p);
}

// Copies the answer's record whole and changes just result and message, so the notice carries the
// same key and reaches the same row.
std::vector<char> Notice(const std::vector<char>& answer, char result)
{
    BusinessRspPackage<PlatformStru_ExecOrderField> a;
    // Copied into a real package object, because the byte vector is not one to read fields from.
    std::memcpy(&a, answer.data(), sizeof a);
    BusinessRtnPackage<PlatformStru_ExecOrderField> n;
    std::memset(static_cast<void*>(&n), 0, sizeof n);
    n.Head.BID = BID_RtnExecOrder;
    n.Head.Size = sizeof n;
    n.Record = a.Record;
    n.Record.ExecResult = result;
    std::strcpy(n.Record.StatusMsg, "cancelled");
    const char* b = reinterpret_cast<const char*>(&n);
    return std::vector<char>(b, b + sizeof n);
}

} // namespace

// Follows the list through its life: creation sends a query and two subscriptions, answers fill
// it, a cancellation and its notice change one row, a new query empties it, and deletion
// unsubscribes.
TEST_F(OptionDialogs, ExerciseOrderList)
{
    CExecOrderManagerDialog* dlg = CreateExecOrderManagerDialog(nullptr);
    EXPECT_EQ(1, svc.queries);
    ASSERT_EQ(2u, svc.subscribed.size());
    // Copies of the callbacks are kept so that they can still be called after the dialog has
    // unsubscribed and gone.
    GuiCallBackFunc qry = svc.subscribed[BID_RspQryExecOrder], rtn = svc.subscribed[BID_RtnExecOrder];
    CExecOrderListCtrl* list = dlg->List();
    EXPECT_EQ(18, list->GetColumnCount());
    // Every heading shows whole.
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        wxExtListItem item;
        // The mask selects what GetColumn fills in; without it the heading text would not be
        // fetched.
        item.m_mask = wxLIST_MASK_TEXT;
        ASSERT_TRUE(list->GetColumn(c, item));
        EXPECT_GE(list->GetColumnWidth(c), list->GetTextExtent(item.m_text).x) << item.m_text;
    }
    RunModal(dlg, [&] {
        std::vector<std::vector<char>> answers = {Answer("m2609-C-3000", "1", 'n', false),
                                                  Answer("m2609-C-3100", "2", '0', false),
                                                  Answer("m2609-P-2900", "3", 'c', true)};
        // Wrong sizes are not taken.
        std::vector<char> shortOne = answers[0];
        reinterpret_cast<BusinessHead*>(shortOne.data())->Size = 600;
        qry(8130, shortOne.data());
        for (size_t i = 0; i < answers.size(); ++i) {
            qry(8130, answers[i].data());
            // The callback only posts the answer to the GUI side; handling the pending events is
            // what brings it into the list.
            wxTheApp->ProcessPendingEvents();
            // Rows are held back until the answer marked last has come, so the counts run 0, 0, 3.
            EXPECT_EQ(i + 1 < answers.size() ? 0 : 3, list->GetItemCount()) << i;
        }
        // Menus: the pending order only.
        for (long row = 0; row < 3; ++row) {
            PlatformStru_ExecOrderField r;
            ASSERT_TRUE(list->GetValueByRow((int)row, r));
            // The menu is built for the selected row.
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            wxMenu menu;
            dlg->BuildContextMenu(true, menu);
            EXPECT_EQ(r.ExecResult == 'n' ? 1u : 0u, menu.GetMenuItemCount()) << r.ExecResult;
            // Deselected again, so the next pass has exactly one row selected.
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
        wxtest::Settle(dlg);
        wxtest::SaveScreenshot(dlg, "ExerciseOrderList");
        // Cancelling the pending one: one action, copied from its record.
        const long pending = list->FindItemByData(2);
        ASSERT_GE(pending, 0);
        list->SetItemState(pending, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent remove;
        dlg->OnRemove(remove);
        ASSERT_EQ(1u, svc.execActions.size());
        EXPECT_EQ('0', svc.execActions[0].ActionFlag);
        EXPECT_STREQ("1", svc.execActions[0].ExecOrderRef);
        EXPECT_STREQ("DCE", svc.execActions[0].ExchangeID);
        EXPECT_EQ(5, svc.execActions[0].SessionID);
        // Its notice updates the row in place.
        std::vector<char> n = Notice(answers[0], 'c');
        rtn(8130, n.data());
        wxTheApp->ProcessPendingEvents();
        // A count still at 3 shows that the notice matched the existing key and did not add a row.
        EXPECT_EQ(3, list->GetItemCount());
        PlatformStru_ExecOrderField r;
        ASSERT_TRUE(list->GetValueByRow((int)pending, r));
        EXPECT_EQ('c', r.ExecResult);
        // A query without records says so on its last answer, and the list is emptied for it.
        wxCommandEvent query;
        dlg->OnQuery(query);
        EXPECT_EQ(0, list->GetItemCount());
        // An empty record with an error id and the last mark is how a query without results
        // arrives.
        std::vector<char> none = Answer("", "", 0, true, 123456789);
        qry(8130, none.data());
        wxTheApp->ProcessPendingEvents();
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ("查询结果为空", boxes.texts.back());
    });
    delete dlg;
    // The destructor gives back both subscriptions, in this order.
    EXPECT_EQ((std::vector<int>{BID_RspQryExecOrder, BID_RtnExecOrder}), svc.unsubscribed);
    // An answer after the dialog went is neither posted nor leaked.
    std::vector<char> late = Answer("m2609-C-3000", "1", 'n', true);
    qry(8130, late.data());
    wxTheApp->ProcessPendingEvents();
}

// In multi-account mode the account list holds the multi-account store's names and preselects the
// first enabled account, else the first checked one; nothing is queried until the button is pressed.
// Without such settings the logged-in accounts are listed.
TEST_F(OptionDialogs, ExerciseOrderAccountsInMultiAccountMode)
{
    using A = CMultiAccountCore::Account;
    const struct {
        // The first flag of an account means enabled, the second checked. In the first case a1 is
        // only checked and a2 is enabled, so a2 is preselected; the nameless entry is left out of
        // the list.
        std::vector<A> accounts;
        std::vector<std::string> listed;
        std::string selected;
    } cases[] = {
        {{{"a1", false, true}, {"", false, false}, {"a2", true, false}, {"a3", true, true}}, {"a1", "a2", "a3"}, "a2"},
        {{{"a1", false, false}, {"a2", false, true}, {"a3", false, true}}, {"a1", "a2", "a3"}, "a2"},
        {{{"a1", false, false}, {"a2", false, false}}, {"a1", "a2"}, ""},
        // Without multi-account settings the logged-in accounts stand in.
        {{}, {"880001"}, "880001"},
    };
    // This switch turns the multi-account mode on, and the dialogs read it when they are created.
    PlatformCfg::LocalVersion = true;
    // Puts both globals back on every way out, including the early return of a failed ASSERT, so
    // later tests start in the normal mode.
    struct Restore {
        ~Restore()
        {
            CMultiAccountCore::GetInstance()->SetAccounts({});
            PlatformCfg::LocalVersion = false;
        }
    } restore;
    for (const auto& c : cases) {
        CMultiAccountCore::GetInstance()->SetAccounts(c.accounts);
        CExecOrderManagerDialog* dlg = CreateExecOrderManagerDialog(nullptr);
        wxOwnerDrawnComboBox* list = List(dlg, CExecOrderManagerDialog::ID_ACCOUNT);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.listed, Items(list)) << c.selected;
        // No selection is turned into an empty string to match the third case; asking for the text
        // of index -1 would be invalid.
        EXPECT_EQ(c.selected, list->GetSelection() == wxNOT_FOUND ? std::string() : S(list->GetString(static_cast<unsigned>(list->GetSelection()))));
        // The service double is shared by all the cases, so a count of 0 in the last one covers
        // the earlier dialogs too.
        EXPECT_EQ(0, svc.queries);
        delete dlg;
    }
}

// The quote-request dialog stands in the middle of the screen, not of the window that opens it;
// its account list shows a whole account id and holds the logged-in user, or in multi-account
// mode the multi-account store's names (the logged-in accounts while the store is empty).
TEST_F(OptionDialogs, QuoteRequestDialogPlaceAndAccounts)
{
    using A = CMultiAccountCore::Account;
    const struct {
        bool multi;
        std::vector<A> store;
        std::vector<std::string> listed;
    } cases[] = {
        {false, {{"a1", true, true}}, {"880001"}},
        {true, {{"a1", false, false}, {"", true, true}, {"a2", true, false}}, {"a1", "a2"}},
        {true, {}, {"880001"}},
    };
    // The mode and the account store are process-wide and have to be put back even when an ASSERT
    // leaves the test early.
    struct Restore {
        ~Restore()
        {
            CMultiAccountCore::GetInstance()->SetAccounts({});
            PlatformCfg::LocalVersion = false;
        }
    } restore;
    // Small and in the corner, so a dialog centred on its owner would land somewhere else than one
    // centred on the screen.
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(320, 200));
    owner->Show();
    for (const auto& c : cases) {
        // Both the mode and the store have to be set before the dialog is created, as it fills its
        // account list then. In the first case the store holds a1, which must not show while the
        // mode is off.
        PlatformCfg::LocalVersion = c.multi;
        CMultiAccountCore::GetInstance()->SetAccounts(c.store);
        CForOrderInsertDialog* dlg = CreateForOrderInsertDialog(owner);
        // The client area leaves out what the desktop reserves, such as a taskbar, so the expected
        // middle is not always that of the full screen.
        const wxRect area = wxDisplay(dlg).GetClientArea();
        const wxRect rect = dlg->GetScreenRect();
        EXPECT_EQ(wxSize(650, 150), rect.GetSize());
        EXPECT_EQ(wxPoint(area.x + (area.width - rect.width) / 2, area.y + (area.height - rect.height) / 2),
                  rect.GetPosition());
        wxOwnerDrawnComboBox* account = List(dlg, CForOrderInsertDialog::ID_ACCOUNT);
        ASSERT_NE(nullptr, account);
        EXPECT_EQ(wxPoint(465, 45), account->GetPosition());
        EXPECT_EQ(c.listed, Items(account)) << c.multi;
        dlg->Show();
        wxtest::Settle(dlg);
        // Compares the drawn width of an id with the room for text in the control, measured after
        // the layout has settled.
        EXPECT_LE(account->GetTextExtent("880001").x, account->GetTextRect().width);
        if (c.multi && !c.store.empty()) wxtest::SaveScreenshot(dlg, "QuoteRequestDialog_Accounts");
        dlg->Destroy();
    }
    owner->Destroy();
}

// Walks the lists from exchange down to option, then presses the quote button under a clock that
// moves only when told to, so the limits of the interval are met to the millisecond.
TEST_F(OptionDialogs, QuoteRequestCascadeAndInterval)
{
    qm::ManualClock clock(5000000);
    qm::SetClock(&clock);
    // With the stamp reset and the clock at 5 000 000 ms, the first press is already outside the
    // interval although no time passes before it.
    ForQuoteStamp::Reset();
    svc.productsOfExchange = {{"DCE", {"m"}}, {"SHFE", {"cu"}}};
    svc.instrumentsOfProduct = {{"m", {"m2609", "m2701"}}, {"cu", {"cu2609"}}};
    // The first list holds the calls, the second the puts.
    svc.callsPuts["m2609"] = {{"m2609-C-3000", "m2609-C-3100"}, {"m2609-P-3000"}};
    CForOrderInsertDialog* dlg = CreateForOrderInsertDialog(nullptr);
    RunModal(dlg, [&] {
        EXPECT_EQ((std::vector<std::string>{"DCE", "SHFE"}), Items(List(dlg, CForOrderInsertDialog::ID_EXCHANGE)));
        EXPECT_EQ((std::vector<std::string>{"880001"}), Items(List(dlg, CForOrderInsertDialog::ID_ACCOUNT)));
        Select(dlg, CForOrderInsertDialog::ID_EXCHANGE, "DCE");
        Select(dlg, CForOrderInsertDialog::ID_PRODUCT, "m");
        Select(dlg, CForOrderInsertDialog::ID_UNDERLYING, "m2609");
        // No side has been chosen yet, so the calls are what the dialog starts with.
        EXPECT_EQ((std::vector<std::string>{"m2609-C-3000", "m2609-C-3100"}),
                  Items(List(dlg, CForOrderInsertDialog::ID_OPTION)));
        Select(dlg, CForOrderInsertDialog::ID_CALLPUT, "看跌");
        EXPECT_EQ((std::vector<std::string>{"m2609-P-3000"}), Items(List(dlg, CForOrderInsertDialog::ID_OPTION)));
        // Another exchange keeps the contract and option lists until a product is chosen.
        Select(dlg, CForOrderInsertDialog::ID_EXCHANGE, "SHFE");
        EXPECT_EQ((std::vector<std::string>{"cu"}), Items(List(dlg, CForOrderInsertDialog::ID_PRODUCT)));
        EXPECT_EQ(2u, Items(List(dlg, CForOrderInsertDialog::ID_UNDERLYING)).size());
        EXPECT_EQ(1u, Items(List(dlg, CForOrderInsertDialog::ID_OPTION)).size());
        // Goes back to DCE so that the exchange sent with the request fits the contract still
        // listed.
        Select(dlg, CForOrderInsertDialog::ID_EXCHANGE, "DCE");
        wxButton* quote = dynamic_cast<wxButton*>(dlg->FindWindow(CForOrderInsertDialog::ID_QUOTE));
        // No option chosen: nothing goes out and the interval does not start.
        Click(quote);
        EXPECT_TRUE(svc.forQuotes.empty());
        Select(dlg, CForOrderInsertDialog::ID_OPTION, "m2609-P-3000");
        Select(dlg, CForOrderInsertDialog::ID_ACCOUNT, "880001");  // refills the options, keeps the choice
        EXPECT_EQ(0, List(dlg, CForOrderInsertDialog::ID_OPTION)->GetSelection());
        EXPECT_EQ("m2609-P-3000", List(dlg, CForOrderInsertDialog::ID_OPTION)->GetValue().ToStdString());
        // A switch to the calls drops it: the list shows no option.
        Select(dlg, CForOrderInsertDialog::ID_CALLPUT, "看涨");
        EXPECT_EQ(wxNOT_FOUND, List(dlg, CForOrderInsertDialog::ID_OPTION)->GetSelection());
        EXPECT_EQ("", List(dlg, CForOrderInsertDialog::ID_OPTION)->GetValue().ToStdString());
        Select(dlg, CForOrderInsertDialog::ID_CALLPUT, "看跌");
        // The option has to be chosen again, since the switch to the calls dropped it and a press
        // without one sends nothing.
        Select(dlg, CForOrderInsertDialog::ID_OPTION, "m2609-P-3000");
        wxtest::Settle(dlg);
        wxtest::SaveScreenshot(dlg, "QuoteRequestDialog");

        Click(quote);  // the flag starts at 1
        ASSERT_EQ(1u, svc.forQuotes.size());
        EXPECT_STREQ("DCE", svc.forQuotes[0].ExchangeID);
        EXPECT_STREQ("m2609-P-3000", svc.forQuotes[0].InstrumentID);
        EXPECT_EQ("询价已发出", boxes.texts.back());
        // 59 000 ms after the first request the press is refused. That press sets no new stamp, so
        // the steps that follow still count from the first request.
        clock.Advance(59000);
        Click(quote);
        EXPECT_EQ("两次询价最小间隔时间为60秒，请稍后在询价！", boxes.texts.back());
        clock.Advance(1000);  // exactly 60 000 ms
        Click(quote);
        EXPECT_EQ(1u, svc.forQuotes.size());
        clock.Advance(1);
        svc.answer = -999;  // refused: the code's text, not "sent"
        Click(quote);
        // The double records the request before it is refused, so the count goes up although the
        // user is not told it was sent.
        EXPECT_EQ(2u, svc.forQuotes.size());
        EXPECT_NE("询价已发出", boxes.texts.back());
        // Nothing went out: the interval did not start again.
        svc.answer = 0;
        // The clock has not moved since the refusal. The press passes because the stamp is still
        // that of the first request, 60 001 ms ago.
        Click(quote);
        EXPECT_EQ(3u, svc.forQuotes.size());
        EXPECT_EQ("询价已发出", boxes.texts.back());
        // Once a failure notice cleared the flag, presses follow each other.
        svc.SetProxyFlag(0);
        Click(quote);
        Click(quote);
        EXPECT_EQ(5u, svc.forQuotes.size());
    });
    dlg->Destroy();
    // The clock is a local object and has to be detached before it goes out of scope.
    qm::SetClock(nullptr);
    ForQuoteStamp::Reset();
}

// Moves options between the two lists and presses all four request buttons. The double keeps the
// lists of each request, so they can be compared after the dialog is gone.
TEST_F(OptionDialogs, QuoteRequestSubscriptions)
{
    // Given out of order on purpose, as the dialog is expected to sort them.
    svc.allOptions = {"m2609-P-3000", "m2609-C-3000", "cu2609C70000"};
    CSubsForOrderRspDialog* dlg = CreateSubsForOrderRspDialog(nullptr);
    RunModal(dlg, [&] {
        auto* all = dynamic_cast<wxListBox*>(dlg->FindWindow(CSubsForOrderRspDialog::ID_ALL));
        auto* chosen = dynamic_cast<wxListBox*>(dlg->FindWindow(CSubsForOrderRspDialog::ID_CHOSEN));
        EXPECT_EQ((std::vector<std::string>{"cu2609C70000", "m2609-C-3000", "m2609-P-3000"}), Items(all));
        // The quotation marks are part of the button's label, so the search needs them.
        Click(ButtonLabelled(dlg, "\"订阅\""));  // nothing chosen: nothing sent
        EXPECT_TRUE(svc.subscribes.empty());
        // The list allows several selections, so the second call adds to the first.
        all->SetSelection(1);
        all->SetSelection(2);
        Click(ButtonLabelled(dlg, "-->"));
        // The same entries are moved over a second time to show that the right-hand list takes no
        // duplicates.
        Click(ButtonLabelled(dlg, "-->"));
        EXPECT_EQ((std::vector<std::string>{"m2609-C-3000", "m2609-P-3000"}), Items(chosen));
        Click(ButtonLabelled(dlg, "<--"));  // nothing highlighted on the right
        EXPECT_EQ(2u, chosen->GetCount());
        wxtest::Settle(dlg);
        wxtest::SaveScreenshot(dlg, "QuoteRequestSubscriptions");
        Click(ButtonLabelled(dlg, "\"订阅\""));  // every entry, highlighted or not
        Click(ButtonLabelled(dlg, "\"全部订阅\""));
        Click(ButtonLabelled(dlg, "\"退订\""));
        Click(ButtonLabelled(dlg, "\"全部退订\""));
        // Comes after the four requests, so what was sent still holds both entries.
        chosen->SetSelection(0);
        Click(ButtonLabelled(dlg, "<--"));
        EXPECT_EQ((std::vector<std::string>{"m2609-P-3000"}), Items(chosen));
    });
    dlg->Destroy();
    const std::vector<std::string> two = {"m2609-C-3000", "m2609-P-3000"};
    // An empty inner list is the request for all options; the other one names the two chosen.
    EXPECT_EQ((std::vector<std::vector<std::string>>{two, {}}), svc.subscribes);
    EXPECT_EQ((std::vector<std::vector<std::string>>{two, {}}), svc.unsubscribes);
}

// Commands 207, 209 and 210 posted to the main window open their dialogs.
TEST_F(OptionDialogs, MainWindowCommands)
{
    RegisterAuxDialogs();
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(600, 400), "frame"));
    frame->Show();
    struct Case {
        int command;
        const char* title;
    } cases[] = {{207, "期权询价"}, {209, "期权行权查询和管理"}, {210, "期权询价订阅退订"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string seen;
        // Handling the command blocks while its dialog runs modally, so the check has to come from
        // a timer that fires inside that loop.
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w))
                    if (d->IsModal() && seen.empty()) {
                        seen = S(d->GetTitle());
                        EXPECT_EQ(frame, d->GetParent());
                        d->EndModal(wxID_CANCEL);
                    }
        });
        // Has to run before the command is processed, since control does not come back until the
        // dialog has closed.
        poll.Start(100);
        wxCommandEvent ev(wxEVT_MENU, c.command);
        frame->ProcessWindowEvent(ev);
        poll.Stop();
        // If the command opened no dialog the title is still empty, and the case fails here
        // instead of hanging.
        EXPECT_EQ(c.title, seen);
    }
    delete frame;
    // Lets events still queued at the frame's deletion run out before the next test starts.
    wxTheApp->ProcessPendingEvents();
}
