// The order lists' commands over the simulated front: the context menu, cancelling the selected
// order, attached profit-and-loss orders, cancel all in row order, the hot-key rules, changing
// an order and a settings change.
#include "OrderRoadFixture.h"

#include <fstream>
#include <map>
#include <mutex>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/util/gui/CarrierEvent.h"

namespace {

using namespace orderroad;
using namespace simfront;
using ordertest::WaitFor;

// The order returns of the account in arrival order: (order reference, status).
std::mutex g_lock;
// Shared by all tests of the fixture and guarded by g_lock; it outlives a single test, which is
// why SetUp empties it.
std::vector<std::pair<std::string, char>> g_returns;

// Keeps only order returns of exactly 936 bytes, and checks this before copying the order that
// starts 16 bytes in, behind the head. Other packages are ignored.
int RecordReturn(int32_t, char* p)
{
    const auto* head = reinterpret_cast<const BusinessHead*>(p);
    if (head->BID != BID_RtnOrder || head->Size != 936) return 0;
    PlatformStru_OrderInfo o;
    std::memcpy(static_cast<void*>(&o), p + 16, sizeof o);
    std::lock_guard<std::mutex> g(g_lock);
    g_returns.push_back({o.OrderRef, o.OrderStatus});
    return 0;
}

// References of the returns with status '5', in arrival order and with repeats kept. Comparing the
// result with an exact list therefore checks the order of the cancels and also that none was
// reported twice.
std::vector<std::string> Cancelled()
{
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<std::string> refs;
    for (const auto& r : g_returns)
        if (r.second == '5') refs.push_back(r.first);
    return refs;
}

// Fixture with both order lists over the simulated front, where each question gets an automatic
// answer. Message boxes go into boxes and get boxAnswer, while modal dialogs are counted in
// confirmations and closed with yes. A test can thus tell a notice from a cancel confirmation
// without blocking on either.
class OrderListCommands : public OrderListRoad {
protected:
    std::vector<std::pair<std::string, std::string>> boxes;  // (text key, caption key)
    int boxAnswer = wxYES;
    int confirmations = 0;

    void SetUp() override
    {
        OrderListRoad::SetUp();
        {
            // Emptied before the new subscription exists, so returns of the previous test are not
            // counted in this one.
            std::lock_guard<std::mutex> g(g_lock);
            g_returns.clear();
        }
        // Subscribing in the login step puts RecordReturn in place before a test sends its first
        // order, so g_returns misses none of that order's returns.
        LogIn("ctpdata", [](CServiceProxy& p) { p.SubscribeBusinessData(BID_RtnOrder, 8101, RecordReturn, false); });
        proxies.push_back(proxy);
        StartUp(proxy);
        // This quote decides what the helpers below get: a buy at 3141 meets the ask and fills,
        // while buys at 3100 to 3102 stay below it and rest.
        front.SetQuote(kInstrument, 3140, 10, 3141, 10);
        MakeWindows();
        ordercancel::SetMessageBoxFn([this](const std::string& text, const std::string& caption, long) {
            boxes.push_back({text, caption});
            return boxAnswer;
        });
        SetModalBoxHook([this](wxDialog& box) {
            ++confirmations;
            box.EndModal(wxID_YES);
        });
    }

    // A resting order, once both lists hold it.
    std::string Resting(double price)
    {
        const std::string ref = Buy(proxy, price);
        // Waiting for both lists lets a test select the row in either one straight away; the lists
        // fill only as the returns are processed.
        EXPECT_TRUE(WaitFor([&] { return FindRow(open->GetList(), ref) >= 0 && FindRow(all->GetList(), ref) >= 0; }));
        return ref;
    }
    std::string Filled()
    {
        const std::string ref = Buy(proxy, 3141);
        char s = 0;
        // A row may first appear with an earlier status, so its presence is not enough: the wait
        // ends when the row shows '0'.
        EXPECT_TRUE(WaitFor([&] { return RowStatus(all->GetList(), ref, s) && s == '0'; }));
        return ref;
    }
    void Select(OrderListCtrl* list, const std::vector<std::string>& refs)
    {
        // Clears the old selection first, so exactly the named rows end up selected. The order of
        // refs has no influence on which selected row is the lowest, and each ref must already
        // have a row.
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
        for (const std::string& ref : refs) list->SetItemState(FindRow(list, ref), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    void Click(CAllOrdersPanel* panel, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        // ProcessEvent runs the handler before it returns, so a notice or question raised directly
        // by the command can be checked right after Click. The cancel itself is confirmed later by
        // an order return and needs a wait.
        panel->GetEventHandler()->ProcessEvent(click);
    }
    // Sends a forwarded key; true when the panel used it.
    bool Key(CAllOrdersPanel* panel, int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, key);
        panel->GetEventHandler()->ProcessEvent(carrier);
        // The panel reports a key it did not use by marking the carrier as skipped, hence the
        // negation.
        return !carrier.GetSkipped();
    }
    char Status(const std::string& ref)
    {
        char s = 0;
        RowStatus(all->GetList(), ref, s);
        return s;
    }
};

// Flattens a menu into its command ids, with -1 for a separator and -2 for a submenu, so that one
// vector comparison checks entries, order and grouping together.
std::vector<int> Ids(wxMenu* menu)
{
    std::vector<int> ids;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        ids.push_back(item->IsSeparator() ? -1 : item->IsSubMenu() ? -2 : item->GetId());
    }
    return ids;
}

TEST_F(OrderListCommands, MenuOrderEntriesFollowTheFirstSelectedRow)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    cfg->DeleteAllInstrumentGroups();
    // With the existing groups gone and this one added with false, the first cases expect no group
    // submenu at all.
    cfg->AddInstrumentGroup("hidden", false, cfg->NewInstrumentGroupId());
    const std::string queueing = Resting(3100), traded = Filled();
    // The entries offered away from any row. In this case there is also no closing separator, even
    // though a queueing order is selected.
    const std::vector<int> standard = {471, 452, 451};
    struct Case {
        const char* what;
        std::vector<std::string> selected;
        bool onRow;
        std::vector<int> ids;
    } cases[] = {
        {"all traded", {traded}, true, {471, 452, 451, -1}},
        {"queueing first of two", {queueing, traded}, true, {464, 465, 466, 494, -1, 471, 452, 451, -1}},
        {"below the rows", {queueing}, false, standard},
    };
    for (const Case& c : cases) {
        Select(all->GetList(), c.selected);
        std::unique_ptr<wxMenu> menu(all->BuildContextMenu(c.onRow));
        EXPECT_EQ(Ids(menu.get()), c.ids) << c.what;
    }
    // A group added with true makes the submenu appear, as the -2 at the end of the list below.
    cfg->AddInstrumentGroup("mine", true, cfg->NewInstrumentGroupId());
    Select(all->GetList(), {traded});
    std::unique_ptr<wxMenu> menu(all->BuildContextMenu(true));
    EXPECT_EQ(Ids(menu.get()), (std::vector<int>{471, 452, 451, -1, -2}));
    // Adding to the own group takes the order's instrument, not a column text.
    Select(all->GetList(), {queueing, traded});
    // The offset 1 is the index of "mine", as "hidden" was added first and has index 0. The same
    // index is used to read the group back.
    all->RunMenuCommand(qm_list::kCmdFirstGroup + 1);
    EXPECT_EQ(cfg->GetGroupInstrumentCount(1), 1);
    EXPECT_EQ(cfg->GetGroupInstrumentId(1, 0), kInstrument);
}

// A stop order waiting untouched at the front ('b'): both lists show it, its row offers the
// cancel entries (not the change), and the working-orders list cancels it.
TEST_F(OrderListCommands, AStopOrderWaitingAtTheFrontIsListedAndCancelled)
{
    // DCE takes stop orders; above the last price (2960) it stays untouched.
    PlatformStru_InputOrder order = BuyOpenOne("m2509", 3100);
    // These two fields turn the plain limit order into a stop order, with the stop price equal to
    // the limit price.
    order.ContingentCondition = '2';
    order.StopPrice = 3100;
    ASSERT_EQ(proxy->ReqOrderInsert(order, proxy->GetNextRequestID()), 0);
    const std::string ref(order.OrderRef);
    ASSERT_TRUE(WaitFor([&] { return FindRow(open->GetList(), ref) >= 0 && FindRow(all->GetList(), ref) >= 0; }));
    EXPECT_EQ(Status(ref), 'b');
    Select(all->GetList(), {ref});
    std::unique_ptr<wxMenu> menu(all->BuildContextMenu(true));
    const std::vector<int> ids = Ids(menu.get());
    // Only the first six entries are compared, so whatever follows them in the menu does not
    // matter here. The min keeps a shorter menu from being read past its end; it then simply fails
    // the comparison.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), 6)),
              (std::vector<int>{464, 465, -1, 471, 452, 451}));
    Select(open->GetList(), {ref});
    Click(open, CAllOrdersPanel::ID_CANCEL);
    ASSERT_TRUE(WaitFor([&] { return Cancelled() == std::vector<std::string>{ref}; }));
    // After the cancel the two lists part ways: the open-orders list drops the row, while the
    // all-orders list keeps it with status '5'.
    EXPECT_TRUE(WaitFor([&] { return FindRow(open->GetList(), ref) < 0 && Status(ref) == '5'; }));
}

TEST_F(OrderListCommands, CancelOnlyTheLowestSelectedCancellableOrder)
{
    // The filled order sits between resting ones, and a is placed first so that it has the lowest
    // row of the three selected later.
    const std::string a = Resting(3100), traded = Filled(), c = Resting(3101), d = Resting(3102);
    // A traded order: the keyed notice, no question, no request.
    Select(all->GetList(), {traded});
    Click(all, CAllOrdersPanel::ID_CANCEL);
    ASSERT_FALSE(dlg->lines.empty());
    EXPECT_EQ(dlg->lines.back().title, ordernotice::Text("OIP_ERROR"));
    EXPECT_EQ(dlg->lines.back().message, ordernotice::Text("CANCELORDER_ERROE_SINGLE"));
    EXPECT_EQ(confirmations, 0);
    // Three rows selected: only the first is cancelled.
    Select(all->GetList(), {d, a, c});
    Click(all, CAllOrdersPanel::ID_CANCEL);
    EXPECT_EQ(confirmations, 1);
    ASSERT_TRUE(WaitFor([&] { return Status(a) == '5'; }));
    // Two attached profit-and-loss orders ask twice; No at the second sends nothing.
    PlatformStru_OrderInfo order;
    // The system id is assigned after the order is sent, so it is read back from the row to build
    // a matching reference.
    ASSERT_TRUE(all->GetList()->GetValueByRow((int)FindRow(all->GetList(), c), order));
    ordercancel::PLOrderRef ref{};
    std::memcpy(ref.OrderSysID, order.OrderSysID, sizeof ref.OrderSysID);
    // The same reference given twice counts as two attached orders, which is enough to bring up a
    // second question.
    ordercancel::SetPLOrderSource([ref] { return std::vector<ordercancel::PLOrderRef>{ref, ref}; });
    int asked = 0;
    ordercancel::SetMessageBoxFn([&](const std::string& text, const std::string&, long) {
        ++asked;
        EXPECT_EQ(text, "MSG_CANCELPLORDER_CONTENT");
        // Yes first and no second shows that a single yes does not carry over to the remaining
        // questions.
        return asked == 1 ? wxYES : wxNO;
    });
    Select(all->GetList(), {c});
    Click(all, CAllOrdersPanel::ID_CANCEL);
    EXPECT_EQ(asked, 2);
    // Still the 1 from cancelling a: the no ended the command before the ordinary confirmation of
    // c came up.
    EXPECT_EQ(confirmations, 1);
    ordercancel::SetPLOrderSource(nullptr);
    EXPECT_EQ(Cancelled(), (std::vector<std::string>{a}));
    EXPECT_EQ(Status(c), '3');
    EXPECT_EQ(Status(d), '3');
}

TEST_F(OrderListCommands, CancelAllAsksOnceAndCancelsInRowOrder)
{
    // Filled and resting orders alternate, so the command has to pass over rows between the ones
    // it cancels.
    const std::string t1 = Filled(), q1 = Resting(3100), t2 = Filled(), q2 = Resting(3101);
    wxString shown;
    auto answerYes = [&](COrderMessageDlg& dlg) {
        // The text is read while the dialog is still up, before EndModal closes it, and is kept in
        // shown for the checks after the click.
        shown = static_cast<wxTextCtrl*>(dlg.FindWindow(COrderMessageDlg::ID_TEXT))->GetValue();
        dlg.EndModal(wxYES);
        return true;
    };
    {
        // The driver answers only within this block, which has to enclose the click, because the
        // dialog runs inside the handler.
        wxtest::ModalDriver<COrderMessageDlg> driver(answerYes);
        Click(all, CAllOrdersPanel::ID_CANCEL_ALL);
    }
    // The text breaks its lines with carriage return and line feed in pairs, and there are two
    // such pairs.
    EXPECT_EQ(shown.Freq('\n'), 2) << shown;
    EXPECT_EQ(shown.Freq('\r'), 2) << shown;
    ASSERT_TRUE(WaitFor([&] { return Cancelled().size() == 2; }));
    const long r1 = FindRow(all->GetList(), q1), r2 = FindRow(all->GetList(), q2);
    // The expected sequence is worked out from the actual rows, so the check holds whether the
    // list puts new orders at the top or at the bottom.
    EXPECT_EQ(Cancelled(), r1 < r2 ? (std::vector<std::string>{q1, q2}) : (std::vector<std::string>{q2, q1}));
    EXPECT_EQ(Status(t1), '0');
    EXPECT_EQ(Status(t2), '0');
    // Nothing left to cancel among the rows: the selection message, no question.
    ASSERT_TRUE(WaitFor([&] { return Status(q1) == '5' && Status(q2) == '5'; }));
    // Emptied so that any text in it afterwards would prove that the question came up a second
    // time.
    shown.clear();
    {
        wxtest::ModalDriver<COrderMessageDlg> driver(answerYes);
        Click(all, CAllOrdersPanel::ID_CANCEL_ALL);
    }
    EXPECT_TRUE(shown.empty());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().first, "SELECT_NOTHING");
}

// Without a test's replacement the selection messages go through the program's modal-box seam,
// which a run that answers its boxes answers: no box of their own is shown.
TEST_F(OrderListCommands, SelectionMessagesGoThroughTheModalBoxSeam)
{
    // Takes out the replacement installed by SetUp, so the messages follow their normal route.
    ordercancel::SetMessageBoxFn(nullptr);
    std::vector<std::pair<wxString, long>> asked;  // (caption and text, style)
    // The hook below refers to the local vector asked. Being declared after it, unhook is
    // destroyed first, and so the hook is gone before the vector is, even when a failed ASSERT
    // leaves the test early.
    struct Unhook {
        ~Unhook() { SetModalBoxHook(ModalBoxHook()); }
    } unhook;
    // This hook receives text, caption and style, unlike the one in SetUp, which receives a
    // dialog. That is why confirmations staying 0 shows that no dialog was opened.
    SetModalBoxHook([&](const wxString& text, const wxString& caption, long style) {
        asked.push_back({caption + "|" + text, style});
        return wxOK;
    });
    Click(all, CAllOrdersPanel::ID_CANCEL_ALL);
    Click(open, CAllOrdersPanel::ID_CANCEL);
    EXPECT_EQ(confirmations, 0) << "a box of its own was shown";
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked) {
        EXPECT_EQ(a.first, YbText("SELECT_TITLE") + "|" + YbText("SELECT_NOTHING"));
        EXPECT_EQ(a.second, wxOK | wxICON_ERROR);
    }
}

TEST_F(OrderListCommands, HotKeyFocusRules)
{
    // Empty lists: the keys are used and answered with the selection message.
    open->GetList()->GetMainWindow()->SetFocus();
    // A focus change may take effect only after events have been processed, and the key rules
    // depend on it, so each change is waited for before a key is sent.
    ASSERT_TRUE(WaitFor([&] { return IsFocusWithin(open); }));
    EXPECT_TRUE(Key(open, WXK_F8)) << "cancel key, focus inside";
    // The same key is used or ignored by focus alone: F8 counts only in the panel that holds the
    // focus. F7 belongs to the open-orders window and works there wherever the focus is.
    EXPECT_FALSE(Key(all, WXK_F8)) << "cancel key, focus in another window";
    EXPECT_FALSE(Key(all, WXK_F7)) << "cancel-all key on the all-orders window";
    EXPECT_TRUE(Key(open, WXK_F7)) << "cancel-all key on the open-orders window";
    EXPECT_FALSE(Key(open, WXK_F12)) << "another key";
    all->GetList()->GetMainWindow()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return IsFocusWithin(all); }));
    EXPECT_TRUE(Key(open, WXK_F7)) << "cancel-all key, focus elsewhere";
    EXPECT_TRUE(Key(all, WXK_F8)) << "cancel key, focus inside";
    // One message for each key reported as used: F8 and F7 on the open list, F7 again with the
    // focus elsewhere, and F8 on the all-orders list.
    ASSERT_TRUE(WaitFor([&] { return boxes.size() == 4; }));
    for (const auto& b : boxes) EXPECT_EQ(b.first, "SELECT_NOTHING");
    // The cancel key does nothing while the cancel button is hidden.
    Choose(all, CAllOrdersPanel::ID_RADIO_FILLED);
    ASSERT_TRUE(WaitFor([&] { return all->GetFilter() == 'T'; }));
    // The focus is put back inside the panel, so the hidden button is the only reason left for the
    // key to be refused.
    all->GetList()->GetMainWindow()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return IsFocusWithin(all); }));
    EXPECT_FALSE(Key(all, WXK_F8)) << "cancel key, button hidden";
    // Without a key event nothing happens.
    wxCommandEvent bare(wxEVT_KEY_CARRIER);
    all->GetEventHandler()->ProcessEvent(bare);
    // Lets events run for 100 ms, so that a message raised late would still be counted by the
    // check below.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(boxes.size(), 4u);
}

TEST_F(OrderListCommands, ChangeOrderSettingsChangeAndExportPrefix)
{
    const std::string ref = Resting(3100);
    Select(all->GetList(), {ref});
    all->RunMenuCommand(CAllOrdersPanel::MENU_CHANGE);
    ASSERT_TRUE(WaitFor([&] { return !top->handoffs.empty(); }));
    EXPECT_EQ(top->handoffs[0].first, 2);  // modify: the replace switch is off
    std::string name;
    int32_t value = 0;
    // The second part of the handoff is a key into the shared data; the details of the order
    // travel there and not in the handoff itself.
    ASSERT_TRUE(GetShareData(top->handoffs[0].second, &name, nullptr, nullptr, 0, &value));
    PlatformStru_OrderInfo order;
    all->GetList()->GetValueByRow((int)FindRow(all->GetList(), ref), order);
    // The name joins account, exchange and system id with commas. The system id is the order's own
    // text, not the trimmed one the list shows.
    EXPECT_EQ(name, std::string("880001,SHFE,") + order.OrderSysID);
    EXPECT_EQ(value, 2);
    // The entry was read but not consumed, so the test removes it itself.
    RemoveShareData(top->handoffs[0].second);

    Choose(all, CAllOrdersPanel::ID_RADIO_FILLED);
    ASSERT_TRUE(WaitFor([&] { return all->GetFilter() == 'T'; }));
    EXPECT_EQ(all->ExportPrefix(), ordernotice::Text("OIP_FILLED"));
    EXPECT_TRUE(all->Behaviour().DefaultExportName().StartsWith(qm::LanguageTextToWx(ordernotice::Text("OIP_FILLED"))));
    EXPECT_EQ(open->ExportPrefix(), ordernotice::Text("OPEN_ORDER"));

    Choose(all, CAllOrdersPanel::ID_RADIO_CANCELED);
    ASSERT_TRUE(WaitFor([&] { return all->GetFilter() == 'C'; }));
    // The canceled filter hides the button first, so that its return after the settings change
    // below proves something.
    EXPECT_FALSE(all->GetCancelButton()->IsShown());
    wxCommandEvent changed(wxEVT_CFG_CHANGED);
    // The panel handles the event before this call returns, which is why the checks that follow
    // need no wait.
    all->GetEventHandler()->ProcessEvent(changed);
    EXPECT_TRUE(all->GetCancelButton()->IsShown());
    EXPECT_TRUE(all->GetCancelAllButton()->IsShown());
    EXPECT_GT(all->GetList()->GetColumnCount(), 0);
}

// Orders of both offsets, the columns reordered by a settings change, then a further order:
// each row, found by the order number it shows, shows its own order's offset.
TEST_F(OrderListCommands, RowsKeepTheirOwnOffsetAcrossASettingsChange)
{
    // The expected text hangs on the order reference and not on a row number, because rows and
    // columns both may move during the test.
    std::map<std::string, std::string> offsetOfRef;  // order reference -> the offset shown
    PlatformStru_InputOrder filled = BuyOpenOne(kInstrument, 3141);
    ASSERT_EQ(proxy->ReqOrderInsert(filled, proxy->GetNextRequestID()), 0);
    offsetOfRef[filled.OrderRef] = "\xE5\xBC\x80\xE4\xBB\x93";  // 开仓
    // The close order needs the position opened by the first order, so it must not be sent before
    // the trade is known.
    ASSERT_TRUE(WaitFor([&] {
        std::vector<PlatformStru_TradeInfo> trades;
        return proxy->GetAllTrades(trades) > 0;
    }));
    // Sent as a sell at 3160, above the quote, so it stays in the list as a resting order with an
    // offset other than the others have.
    PlatformStru_InputOrder close = BuyOpenOne(kInstrument, 3160);
    close.Direction = '1';
    close.CombOffsetFlag[0] = '3';
    ASSERT_EQ(proxy->ReqOrderInsert(close, proxy->GetNextRequestID()), 0);
    offsetOfRef[close.OrderRef] = "\xE5\xB9\xB3\xE4\xBB\x8A";  // 平今
    offsetOfRef[Resting(3100)] = "\xE5\xBC\x80\xE4\xBB\x93";

    OrderListCtrl* list = all->GetList();
    // Column of that id in the list; -1 when it shows none.
    auto column = [&](int id) {
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            wxExtListItem item;
            list->GetColumn(c, item);
            // Goes by the column id, which stays the same when a settings change moves the column
            // to another position.
            if (item.m_columnId == id) return c;
        }
        return -1;
    };
    // Every expected order has a row, found by the order number it shows, with its own offset.
    auto ownOffsets = [&] {
        // Takes each order's system id from the proxy, strips its leading blanks as the number
        // column does, and looks for the row showing that number. It returns false while something
        // is still missing, so it can serve both as a wait condition and as a direct check.
        std::vector<PlatformStru_OrderInfo> orders;
        proxy->GetAllOrders(orders);
        const int number = column(0), offset = column(3);
        if (number < 0 || offset < 0) return false;
        size_t matched = 0;
        for (const auto& [ref, text] : offsetOfRef) {
            std::string sysId;
            for (const auto& o : orders)
                if (ref == o.OrderRef) sysId = o.OrderSysID;
            while (!sysId.empty() && sysId.front() == ' ') sysId.erase(0, 1);
            // An order without a system id yet cannot be matched to a row, so the caller has to
            // try again later.
            if (sysId.empty()) return false;
            for (long r = 0; r < list->GetItemCount(); ++r)
                if (list->GetItemText(r, number).Trim(false).ToStdString(wxConvUTF8) == sysId) {
                    if (list->GetItemText(r, offset).ToStdString(wxConvUTF8) != text) return false;
                    ++matched;
                }
        }
        // Each order has to match one row: a missing row makes the count too small, and a
        // duplicate makes it too large.
        return matched == offsetOfRef.size();
    };
    ASSERT_TRUE(WaitFor(ownOffsets));

    // The columns in reverse order, as the settings dialog stores them.
    CfgMgr* cfg = CfgMgr::GetInstance();
    const int listId = CAllOrdersPanel::kAllOrdersId;
    std::vector<ListColumnCfg> copies;
    // Copied by value from last to first, so the columns handed to SetColumns do not depend on the
    // entries the configuration holds.
    for (int i = cfg->GetListColumnCount(listId) - 1; i >= 0; --i) copies.push_back(*cfg->GetListColumn(listId, i));
    std::vector<ListColumnCfg*> columns;
    // Holds pointers into copies, which therefore must not grow or shrink from here on.
    for (ListColumnCfg& c : copies) columns.push_back(&c);
    const ListAppearance look = *cfg->GetListCfg(listId);
    cfg->GetListCfgMgr()->SetColumns(listId, look, columns);
    const int numberBefore = column(0);
    ReloadAppearance(all);
    // Guards the next check: if the reload had left the columns where they were, matching offsets
    // would prove nothing.
    EXPECT_NE(column(0), numberBefore);
    // Checked without waiting, as the existing rows must be right as soon as the reload returns.
    EXPECT_TRUE(ownOffsets());

    offsetOfRef[Resting(3101)] = "\xE5\xBC\x80\xE4\xBB\x93";
    EXPECT_TRUE(WaitFor(ownOffsets));
    // Reversing the elements in place changes what the pointers in columns refer to, so the same
    // vector now lists the original order and the call below restores the configuration.
    std::reverse(copies.begin(), copies.end());
    cfg->GetListCfgMgr()->SetColumns(listId, look, columns);
    ReloadAppearance(all);
}

} // namespace

namespace {

TEST_F(OrderListCommands, RefusedInsertIsAnnouncedAndForeignPackagesAreDropped)
{
    // Searches all lines and not just the last, since other notices may arrive before or after the
    // expected one.
    auto titled = [&](const char* key) {
        return WaitFor([&] {
            for (const auto& l : dlg->lines)
                if (l.title == ordernotice::Text(key)) return true;
            return false;
        });
    };
    // Switched on before the orders are refused, because the beep is checked at the end.
    CfgMgr::GetInstance()->GetOrderCfg()->bOrderFailSound.value = true;
    // Beyond the upper price limit: the exchange refuses the order (an order return).
    Buy(proxy, 99999);
    EXPECT_TRUE(titled("OLS_SEND_ORDER_FAIL"));
    // More than the funds allow: the broker refuses the insert itself.
    PlatformStru_InputOrder big = BuyOpenOne(kInstrument, 3100);
    big.VolumeTotalOriginal = 1000000;
    // The 0 only says that the request went out; the refusal comes back later and shows up as the
    // notice awaited below.
    ASSERT_EQ(proxy->ReqOrderInsert(big, proxy->GetNextRequestID()), 0);
    EXPECT_TRUE(titled("OIP_ERROR"));
    ASSERT_TRUE(WaitFor([&] { return std::find(top->beeps.begin(), top->beeps.end(), 1) != top->beeps.end(); }));

    // An order return of an account that is not in the registry: taken and dropped.
    char p[936];
    InitBusinessHead(p, BID_RtnOrder, sizeof p);
    // No account is registered under this index, while the order itself names a valid instrument
    // and status. The account is thus the reason for dropping it.
    reinterpret_cast<BusinessHead*>(p)->AccountIndex = 77;
    PlatformStru_OrderInfo o;
    std::strcpy(o.InstrumentID, kInstrument);
    o.OrderStatus = '3';
    std::memcpy(p + 16, &o, sizeof o);
    const long rows = all->GetList()->GetItemCount();
    CAllOrdersPanel::OnPackage(CAllOrdersPanel::kAllOrdersId, p);
    // Gives a row added by a later event time to appear before the count is compared.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(all->GetList()->GetItemCount(), rows);
}

TEST(OrderCancelRules, AttachedProfitAndLossOrdersMatchBySystemIdOrByReference)
{
    PlatformStru_OrderInfo o;
    std::strcpy(o.OrderSysID, "   42");
    std::strcpy(o.OrderRef, "7");
    o.FrontID = 1;
    o.SessionID = 2;
    // Zeroed, so a reference with only a system id has an empty OrderRef and zero front and
    // session, and cannot match by those by accident.
    ordercancel::PLOrderRef same{}, other{}, noSysId{};
    std::strcpy(same.OrderSysID, "   42");
    std::strcpy(other.OrderSysID, "   43");
    std::strcpy(noSysId.OrderRef, "7");
    noSysId.FrontID = 1;
    noSysId.SessionID = 2;
    // The two copies of same count, and other fails on its id. The entry noSysId agrees in front,
    // session and reference, but does not count while the order has a system id.
    EXPECT_EQ(ordercancel::CountAttachedPLOrders(o, {same, other, noSysId, same}), 2);
    // Without a system id only the entry of the same front, session and reference matches.
    o.OrderSysID[0] = 0;
    ordercancel::PLOrderRef elsewhere = noSysId;
    elsewhere.SessionID = 3;
    // Only noSysId is left: same has no matching front, session and reference, and elsewhere
    // differs in its session, 3 instead of 2.
    EXPECT_EQ(ordercancel::CountAttachedPLOrders(o, {same, noSysId, elsewhere}), 1);
    for (char s : {'1', '3', 'a', 'b'}) EXPECT_TRUE(ordercancel::IsCancellable(s)) << s;
    for (char s : {'0', '2', '4', '5', 'c', 'd', 'z'}) EXPECT_FALSE(ordercancel::IsCancellable(s)) << s;
}

} // namespace

namespace {

TEST_F(OrderListCommands, ModuleFocusSelectsTheFirstRowAndDoubleClickFollowsItsSetting)
{
    // An empty list is left alone.
    wxCommandEvent focus(wxEVT_PANEL_SHORTCUT);
    // Sent before any order exists, so the handler meets a list without a first row to select.
    open->GetEventHandler()->ProcessEvent(focus);
    const std::string a = Resting(3100), b = Resting(3101);
    // Without this a selection left from earlier could pass for the one the focus command makes.
    Select(open->GetList(), {});
    open->GetEventHandler()->ProcessEvent(focus);
    ASSERT_TRUE(WaitFor([&] { return IsFocusWithin(open->GetList()); }));
    EXPECT_TRUE(open->GetList()->IsItemSelected(0));
    EXPECT_EQ(open->GetList()->GetSelectedItemCount(), 1);

    // With double-click cancelling off, an activated row starts nothing.
    CancelOrderCfg c;
    // The settings are read, changed in one field and stored whole, so the other cancel settings
    // keep their values.
    CfgMgr::GetInstance()->GetCancelOrderCfg(&c);
    c.bDoubleClickMouseCancel.value = false;
    CfgMgr::GetInstance()->SetCancelOrderCfg(&c);
    wxExtListEvent activated(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, open->GetList()->GetId());
    activated.SetEventObject(open->GetList());
    open->GetList()->GetEventHandler()->ProcessEvent(activated);
    EXPECT_EQ(confirmations, 0);
    c.bDoubleClickMouseCancel.value = true;
    CfgMgr::GetInstance()->SetCancelOrderCfg(&c);
    // The same event as before, so the changed setting alone accounts for the different outcome.
    open->GetList()->GetEventHandler()->ProcessEvent(activated);
    EXPECT_EQ(confirmations, 1);
    ASSERT_TRUE(WaitFor([&] { return Cancelled().size() == 1; }));
    // Row 0 was the selected one and b is the later order, so b must be untouched by the single
    // cancel.
    EXPECT_EQ(Status(b), '3');
}

} // namespace

namespace {

TEST_F(OrderListCommands, QuoteAnswerLogLineStopsGrowingAt924Characters)
{
    // Prices 3000 to 3039 all lie below the ask of 3141, so the 40 orders rest and stay in the
    // open-orders list.
    for (int i = 0; i < 40; ++i) Buy(proxy, 3000 + i);
    ASSERT_TRUE(WaitFor([&] { return open->GetList()->GetItemCount() == 40; }));
    CThostFtdcQryDepthMarketDataField q{};
    std::strcpy(q.InstrumentID, kInstrument);
    ASSERT_EQ(proxy->ReqQryDepthMarketData(q, 0), 0);
    const std::string path = root + "/log_Quillmarsh/log/报单冻结UI.log";
    std::string line;
    // The line reaches the file some time after the query, so the file is opened and read anew on
    // each pass while events keep running. If several lines match, the last one is kept.
    ASSERT_TRUE(PumpUntil([&] {
        wxtest::WaitFor([] { return false; }, 20);
        std::ifstream in(path);
        std::string l;
        while (std::getline(in, l))
            if (l.find("OnRspQryDepthMarketData: ") != std::string::npos) line = l;
        return !line.empty();
    }));
    // Cut from the marker on, so that whatever the log writes in front of it does not count
    // towards the length.
    const std::string text = line.substr(line.find("OnRspQryDepthMarketData: "));
    const std::string entry = std::string(kInstrument) + "/";
    size_t entries = 0;
    for (size_t p = text.find(entry); p != std::string::npos; p = text.find(entry, p + 1)) ++entries;
    // At least 924 characters but fewer than 40 entries: the line was cut short by its length, not
    // for want of orders.
    EXPECT_GE(text.size(), 924u) << text;
    EXPECT_LT(entries, 40u) << text;
    // The last entry was added while the line was still shorter than 924 characters.
    EXPECT_LT(text.rfind(entry), 924u) << text;
}

} // namespace
