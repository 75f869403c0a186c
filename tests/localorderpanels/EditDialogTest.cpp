// The condition order's edit dialog: the OK checks in their order, what OK writes back, and the
// keys of the shared frame.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/shell/ModalBox.h"

namespace {

// Drives the edit dialog without its modal loop. Open shows it on a filled record, SetText types
// into its controls by id, and PressOK sends the button's event, after which a test reads the
// boxes, the return code and m_Order. Message boxes never appear, because a hook records their
// text and answers OK. Open must come before the other helpers, and a test that opens several
// dialogs destroys each one and clears the pointer before the next.
std::string Utf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }

// Holds the one open dialog and the boxes recorded so far. The dialog is a raw pointer because
// wxWidgets deletes it after Destroy.
class ConditionEditDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp here, yet TearDown still runs, which is why it tests dialog for
        // null.
        if (!wxtest::HaveDisplay()) GTEST_SKIP() << "needs a display";
        // The hook captures this fixture and must not outlive it; TearDown takes it out.
        SetModalBoxHook([this](const wxString& text, const wxString&, long) {
            boxes.push_back(Utf8(text));
            return static_cast<int>(wxOK);
        });
    }
    void TearDown() override
    {
        if (dialog) dialog->Destroy();
        // Destroy only queues a top-level window for deletion. Events have to run until the list
        // is empty, or the dialog would live on into the next test.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
        SetModalBoxHook(nullptr);
    }
    // The dialog shown (not modal) on a record: buy open 1 lot at 3000, last price <= 2990.
    void Open(double tick, int hedge = 0)
    {
        // The record and the tick are set after construction and before Show, so the controls
        // cannot get their values from them in the constructor.
        dialog = new CEditOrderConditionDailog(nullptr, "edit", wxSize(310, 250), "dialog");
        LocalConditionOrder& o = dialog->m_Order;
        o.QMID = 4;
        std::strcpy(o.InstrumentID, "rb2510");
        std::strcpy(o.orderSrc.InstrumentID, "rb2510");
        o.nStatus = 1;
        o.nSendState = 0;
        o.orderSrc.bIsBuy = 1;
        o.orderSrc.fPrice = 3000;
        o.orderSrc.nVolume = 1;
        o.orderSrc.nHedgeStatus = hedge;
        o.nPriceType = 1;
        o.nConditionType = 1;
        o.fConditionPrice = 2990;
        dialog->m_PriceTick = tick;
        dialog->Show();
        wxtest::Settle(dialog);
    }
    // The id must belong to a text control of the open dialog: the cast is unchecked, and an
    // unknown id would give a null pointer.
    void SetText(int id, const char* text) { static_cast<wxTextCtrl*>(dialog->FindWindow(id))->SetValue(wxString::FromUTF8(text)); }
    // OK pressed; the boxes it showed.
    std::vector<std::string> PressOK()
    {
        boxes.clear();
        // Clears the code left by an earlier press, so that wxID_OK afterwards can only come from
        // this one.
        dialog->SetReturnCode(0);
        wxCommandEvent click(wxEVT_BUTTON, CEditOrderDialogFrame::ID_OK);
        click.SetEventObject(dialog->FindWindow(CEditOrderDialogFrame::ID_OK));
        // ProcessEvent runs the handlers before it returns, so boxes is complete on the next line.
        // It also reaches the button whether or not it is enabled.
        dialog->FindWindow(CEditOrderDialogFrame::ID_OK)->GetEventHandler()->ProcessEvent(click);
        return boxes;
    }
    std::string Text(const char* key) { return Utf8(LangText(key)); }

    CEditOrderConditionDailog* dialog = nullptr;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(ConditionEditDialog, OkChecksInTheirOrder)
{
    const struct {
        const char* name;
        double tick;
        const char* price;
        const char* trigger;
        const char* volume;
        const char* box;  // nullptr: accepted
    } cases[] = {
        {"both off the tick: the order price first", 1, "3000.5", "2990.5", "1", "CHECKSUM_PRICE_NORMAL"},
        {"then the trigger", 1, "3000", "2990.5", "1", "CHECKSUM_PRICE_CONDITION"},
        {"empty volume", 1, "3000", "2990", "", "OIP_QTYBIGZERO"},
        {"a tick below 1e-6 takes any price", 1e-7, "3000.123", "2990.77", "2", nullptr},
        {"on the tick of 0.2", 0.2, "3000.2", "2990.4", "3", nullptr},
    };
    // The last case has prices on the grid that binary fractions cannot hold exactly: 3000.2 is
    // 15001 steps of 0.2 and 2990.4 is 14952. The tick check has to allow for rounding to accept
    // them.
    for (const auto& c : cases) {
        Open(c.tick);
        SetText(CEditOrderConditionDailog::ID_PRICE, c.price);
        SetText(CEditOrderConditionDailog::ID_TRIGGER, c.trigger);
        SetText(CEditOrderConditionDailog::ID_VOLUME, c.volume);
        const std::vector<std::string> shown = PressOK();
        if (c.box) {
            // Exactly one box is expected. In the first case both prices are off the tick, so the
            // first failed check must end the rest.
            EXPECT_EQ(std::vector<std::string>{Text(c.box)}, shown) << c.name;
            EXPECT_NE(wxID_OK, dialog->GetReturnCode()) << c.name;
        } else {
            EXPECT_TRUE(shown.empty()) << c.name;
            EXPECT_EQ(wxID_OK, dialog->GetReturnCode()) << c.name;
            EXPECT_NEAR(std::atof(c.price), dialog->m_Order.orderSrc.fPrice, 1e-9) << c.name;
            EXPECT_NEAR(std::atof(c.trigger), dialog->m_Order.fConditionPrice, 1e-9) << c.name;
            EXPECT_EQ(std::atoi(c.volume), dialog->m_Order.orderSrc.nVolume) << c.name;
        }
        // The old dialog may still exist when the next one opens, as deletion is deferred. The ids
        // do not clash, because FindWindow searches the children of the new dialog only.
        dialog->Destroy();
        dialog = nullptr;
    }
}

TEST_F(ConditionEditDialog, MarketWordIsPriceZeroWithTheMarketFlagAndHedgeIsKept)
{
    // Neither value is the default 0 of Open, so a dialog that reset the hedge would be noticed.
    for (int hedge : {1, 2}) {
        Open(1, hedge);
        SetText(CEditOrderConditionDailog::ID_PRICE, Utf8(LangText("OLS_MARKET")).c_str());
        dialog->InputPanel()->SetDirection(false);
        // The selection counts from 0 and the stored comparison from 1, so entry 3 becomes
        // nConditionType 4. SetSelection raises no selection event, so the choice cannot depend on
        // a handler for one.
        static_cast<wxComboBox*>(dialog->FindWindow(CEditOrderConditionDailog::ID_COMPARE))->SetSelection(3);
        EXPECT_TRUE(PressOK().empty());
        const LocalConditionOrder& o = dialog->m_Order;
        EXPECT_EQ(1, o.orderSrc.bIsMarket);
        // The record was opened at 3000; the market word must clear that price as well as set the
        // flag.
        EXPECT_EQ(0, o.orderSrc.fPrice);
        EXPECT_EQ(0, o.orderSrc.bIsBuy);
        EXPECT_EQ(4, o.nConditionType);
        EXPECT_EQ(1, o.nPriceType);
        EXPECT_EQ(hedge, o.orderSrc.nHedgeStatus) << "hedge flag " << char('1' + hedge) << " kept";
        // Fields the dialog does not edit stay as given.
        EXPECT_EQ(4, o.QMID);
        EXPECT_STREQ("rb2510", o.InstrumentID);
        dialog->Destroy();
        dialog = nullptr;
    }
}

TEST_F(ConditionEditDialog, KeysWalkTheFocusOrderAndStepTheTrigger)
{
    // A tick of 0.5 makes the price read "3000.0" and gives the trigger steps that binary numbers
    // hold exactly.
    Open(0.5);
    wxtest::SaveScreenshot(dialog, "ConditionEditDialog");
    auto focusedId = [] {
        wxWindow* f = wxWindow::FindFocus();
        while (f && f->GetId() < 1850) f = f->GetParent();
        return f ? f->GetId() : 0;
    };
    // SetFocus may take effect only once events have run, so the move is awaited before a key is
    // sent.
    auto focusOn = [&](int id) {
        dialog->FindWindow(id)->SetFocus();
        wxtest::WaitFor([&] { return focusedId() == id; }, 1000);
    };
    // Tab wraps from Cancel to the direction and Shift+Tab goes back, while Up on the first
    // control stays put. Where from equals to, the key must leave the focus alone.
    const struct {
        int from;
        int key;
        int modifiers;
        int to;
    } cases[] = {
        {CEditOrderDialogFrame::ID_CANCEL, WXK_TAB, 0, CEditOrderConditionDailog::ID_DIRECTION},
        {CEditOrderConditionDailog::ID_DIRECTION, WXK_TAB, wxMOD_SHIFT, CEditOrderDialogFrame::ID_CANCEL},
        {CEditOrderDialogFrame::ID_CANCEL, WXK_RETURN, 0, CEditOrderDialogFrame::ID_CANCEL},
        {CEditOrderConditionDailog::ID_PRICE, WXK_UP, 0, CEditOrderConditionDailog::ID_OFFSET},
        {CEditOrderConditionDailog::ID_DIRECTION, WXK_UP, 0, CEditOrderConditionDailog::ID_DIRECTION},
        {CEditOrderConditionDailog::ID_PRICE, WXK_DOWN, 0, CEditOrderConditionDailog::ID_VOLUME},
        {CEditOrderConditionDailog::ID_TRIGGER, WXK_RETURN, 0, CEditOrderDialogFrame::ID_OK},
    };
    wxUIActionSimulator sim;
    // The keyboard's focus on the dialog: a click on its hedge label (which steps the hedge).
    const wxRect hedge = dialog->FindWindow(CEditOrderConditionDailog::ID_HEDGE)->GetScreenRect();
    sim.MouseMove(hedge.GetPosition() + wxPoint(5, 5));
    wxtest::WaitFor([] { return false; }, 100);
    sim.MouseClick();
    // Open set the hedge to 0, so a value of 1 proves that the click has arrived.
    EXPECT_TRUE(wxtest::WaitFor([&] { return dialog->InputPanel()->m_hedge == 1; }, 1000));
    for (const auto& c : cases) {
        focusOn(c.from);
        ASSERT_EQ(c.from, focusedId());
        // The dialog's key hook as the toolkit raises it for the focused control.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = c.key;
        key.m_shiftDown = (c.modifiers & wxMOD_SHIFT) != 0;
        // The key goes to the dialog, not to the control, so the event object is what names the
        // focused window.
        key.SetEventObject(wxWindow::FindFocus());
        dialog->GetEventHandler()->ProcessEvent(key);
        wxtest::WaitFor([&] { return focusedId() == c.to; }, 1000);

        EXPECT_EQ(c.to, focusedId()) << "key " << c.key << " from " << c.from;
    }
    // Up and Down leave the price alone; Left and Right step the trigger by the tick.
    EXPECT_EQ("3000.0", static_cast<wxTextCtrl*>(dialog->FindWindow(CEditOrderConditionDailog::ID_PRICE))->GetValue());
    focusOn(CEditOrderConditionDailog::ID_TRIGGER);
    // Unlike the keys above, this one names no event object, so the handler cannot learn the
    // control from the event.
    auto press = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        dialog->GetEventHandler()->ProcessEvent(key);
    };
    auto* trigger = static_cast<wxTextCtrl*>(dialog->FindWindow(CEditOrderConditionDailog::ID_TRIGGER));
    // From 2990, one step right gives 2990.5; two steps left pass 2990.0 and end at 2989.5.
    press(WXK_RIGHT);
    EXPECT_EQ("2990.5", trigger->GetValue());
    press(WXK_LEFT);
    press(WXK_LEFT);
    EXPECT_EQ("2989.5", trigger->GetValue());
    EXPECT_TRUE(PressOK().empty());
    EXPECT_EQ(wxID_OK, dialog->GetReturnCode());
    EXPECT_EQ(2989.5, dialog->m_Order.fConditionPrice);
}
