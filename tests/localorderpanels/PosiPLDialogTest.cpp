// The position stop-profit/stop-loss add and edit dialogs: without a trading service (the form's
// own arithmetic) and over the in-process front (the position list's command storing a detail).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LocalOrderPanelsFixture.h"
#include "terminal/config/CfgMgr.h"
#include "WxTestSupport.h"
#include "terminal/localorderpanels/PosiPLDialogs.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/PositionServices.h"

namespace {

// The tests drive the dialogs as a user would: fields are filled by window id, OK is sent as a
// button event, and the outcome is read from the return code and from m_PLDetail. A refusal is
// recognised by its message, which a recording window registered through SetTradeInfoDlg collects
// and the tests compare with the language table's text. For the form tests the position or detail
// goes in first, then LoadInstrumentAndQuote runs, then tick and limits are set by hand. The last
// test takes the whole route from the position list's command to the detail held by the engine.
std::string PosiUtf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }
std::string LangUtf8(const char* key) { return PosiUtf8(qm::LanguageTextToWx(CfgMgr::GetInstance()->GetText(key))); }

// The trade-information window's refusals, as message keys' texts (UTF-8).
struct RecordedPosiTradeInfo : ITradeInfoDlg {
    // Texts are kept after translation and are not cleared between the cases of a test, so Last
    // speaks for an OK only when read right after its refusal.
    std::vector<std::string> messages;
    void AddMessage(const std::string& message, const std::string&, bool) override
    {
        messages.push_back(PosiUtf8(qm::LanguageTextToWx(message)));
    }
    // Both ways of reporting end in one list, so a test need not know which one the dialog used.
    void AddMessageWithKey(const std::string& message, const std::string& title, bool popup, const std::string&) override
    {
        AddMessage(message, title, popup);
    }
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }
};

// Direction '2' is long and '3' is short. Five lots from yesterday can be closed and none from
// today, and both averages are 100, so an expected trigger is simply 100 plus or minus the
// distance typed.
PlatformStru_Position LongPosition(char direction = '2')
{
    PlatformStru_Position p;
    std::strcpy(p.InstrumentID, "rb2510");
    std::strcpy(p.InvestorID, "880001");
    p.PosiDirection = direction;
    p.HedgeFlag = '1';
    p.CanCloseTodayVolume = 0;
    p.CanCloseYdVolume = 5;
    p.AveragePositionPrice = 100;
    p.AverageOpenPrice = 100;
    return p;
}

class PosiPLDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp here, but TearDown still runs; it copes because both dialog
        // pointers are still null.
        if (!wxtest::HaveDisplay()) GTEST_SKIP() << "needs a display";
        SetTradeInfoDlg(&info);
    }
    void TearDown() override
    {
        // A test that destroys a dialog itself must null its pointer, or the dialog would be
        // destroyed a second time here.
        for (wxDialog* d : {static_cast<wxDialog*>(add), static_cast<wxDialog*>(edit)})
            if (d) d->Destroy();
        // Destroy only schedules a top-level window for deletion, so events are run until the
        // windows are gone, for at most 2000 ms.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
        // The recorder is a member of the fixture and dies with it, so it is unregistered last,
        // once the dialogs that could report to it have had time to go.
        SetTradeInfoDlg(nullptr);
    }
    // The add dialog loaded on the position (no trading service: tick and limits set here).
    void OpenAdd(const PlatformStru_Position& position, double tick = 1, double up = 0, double down = 0)
    {
        add = new CAddOrderPosiPLDailog(nullptr, "add", wxSize(310, 250), "dialog");
        add->m_Position = position;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(add->LoadInstrumentAndQuote(), 1);
        // Set after loading, so that these values replace whatever the load put there. With the
        // limits left at 0 a trigger such as 106 is still accepted.
        add->m_PriceTick = tick;
        add->m_UpperLimit = up;
        add->m_LowerLimit = down;
        add->Show();
        wxtest::Settle(add);
    }
    void Set(wxDialog* d, int id, const char* text) { static_cast<wxTextCtrl*>(d->FindWindow(id))->SetValue(text); }
    wxString Text(wxDialog* d, int id) { return static_cast<wxTextCtrl*>(d->FindWindow(id))->GetValue(); }
    void Tick(wxDialog* d, int id, bool on) { static_cast<wxCheckBox*>(d->FindWindow(id))->SetValue(on); }
    // Setting the selection from code sends no event, so a test that depends on the change handler
    // has to call it itself.
    void Choose(wxDialog* d, int id, int item) { static_cast<wxComboBox*>(d->FindWindow(id))->SetSelection(item); }
    // OK pressed: true when the dialog ended with OK.
    bool PressOK(wxDialog* d, int id)
    {
        // Cleared first because the code of an earlier OK would otherwise still be there.
        // ProcessEvent runs the handler before it returns, so the code can be read straight
        // afterwards.
        d->SetReturnCode(0);
        wxCommandEvent click(wxEVT_BUTTON, id);
        d->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
        return d->GetReturnCode() == wxID_OK;
    }

    RecordedPosiTradeInfo info;
    CAddOrderPosiPLDailog* add = nullptr;
    CEditOrderPosiPLDailog* edit = nullptr;
};

// With no window focused the navigation keys are passed on, not taken.
TEST_F(PosiPLDialogs, NavigationKeysPassOnWithNothingFocused)
{
    add = new CAddOrderPosiPLDailog(nullptr, "add", wxSize(310, 250), "dialog");
    edit = new CEditOrderPosiPLDailog(nullptr, "edit", wxSize(310, 250), "dialog");
    // The dialogs are created but not shown, so nothing should have the focus; the test means
    // nothing without this condition.
    ASSERT_EQ(nullptr, wxWindow::FindFocus());
    for (wxDialog* d : {static_cast<wxDialog*>(add), static_cast<wxDialog*>(edit)})
        for (int code : {(int)WXK_TAB, (int)WXK_RETURN, (int)WXK_UP, (int)WXK_DOWN, 38, 40}) {
            // A new event starts out not skipped, so GetSkipped is true afterwards only if a
            // handler passed the key on.
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = code;
            key.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(key);
            EXPECT_TRUE(key.GetSkipped()) << d->GetTitle() << " key " << code;
        }
}

TEST_F(PosiPLDialogs, AddFillsTheDetailFromTheBasis)
{
    // A long position closes by selling, with take-profit at 100 + 6 = 106 and stop-loss at 100 -
    // 4 = 96. A short one closes by buying, and the sides swap: 94 and 104. In the third case 4 is
    // still typed as the stop-loss distance, but the leg is unticked and its trigger stays 0.
    const struct {
        const char* name;
        char direction;
        bool doGain, doLose, server;
        double gain, lose;
        double gainTrigger, loseTrigger;
        int isBuy;
    } cases[] = {
        {"long", '2', true, true, false, 6, 4, 106, 96, 0},
        {"short", '3', true, true, false, 6, 4, 94, 104, 1},
        {"only take-profit, in the server", '2', true, false, true, 6, 4, 106, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAdd(LongPosition(c.direction));
        // Item 1 takes the average position price as the basis; item 2, used further down, takes
        // the average open price.
        Choose(add, CAddOrderPosiPLDailog::ID_BASIS, 1);
        Set(add, CAddOrderPosiPLDailog::ID_GAIN, c.gain == 6 ? "6" : "0");
        Set(add, CAddOrderPosiPLDailog::ID_LOSE, "4");
        Tick(add, CAddOrderPosiPLDailog::ID_DOGAIN, c.doGain);
        Tick(add, CAddOrderPosiPLDailog::ID_DOLOSE, c.doLose);
        Tick(add, CAddOrderPosiPLDailog::ID_SERVER, c.server);
        ASSERT_TRUE(PressOK(add, CAddOrderPosiPLDailog::ID_POSI_OK)) << info.Last();
        const LocalPLDetail& d = add->m_PLDetail;
        EXPECT_EQ(d.orderSrc.bIsBuy, c.isBuy);
        EXPECT_DOUBLE_EQ(d.fStopGainTriggerPrice, c.gainTrigger);
        EXPECT_DOUBLE_EQ(d.fStopLoseTriggerPrice, c.loseTrigger);
        EXPECT_EQ(d.plparam.bDoStopLose, c.doLose ? 1 : 0);
        // The three server flags move together, so the sum is 3 or 0. The unticked stop-loss of
        // the third case carries its flag too.
        EXPECT_EQ(d.bIsRunInServer + d.bGainIsServ + d.bLoseIsServ, c.server ? 3 : 0);
        EXPECT_EQ(d.orderSrc.nVolume, 5);
        EXPECT_EQ(d.orderSrc.nOffsetKind, 2);
        EXPECT_EQ(d.nStatus, 1);
        EXPECT_EQ(d.nPLNum, 0);
        EXPECT_STREQ(d.orderSrc.InstrumentID, "rb2510");
        // Each case needs a fresh dialog, and the next OpenAdd overwrites the pointer without
        // destroying what it held.
        add->Destroy();
        add = nullptr;
    }
}

TEST_F(PosiPLDialogs, AddVolumesAndBasis)
{
    // Closable yesterday 5, nothing covered: opens on close with 5; the spin stops at 5.
    OpenAdd(LongPosition());
    EXPECT_EQ(static_cast<wxComboBox*>(add->FindWindow(CAddOrderPosiPLDailog::ID_CLOSETYPE))->GetSelection(), 1);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_VOLUME), "5");
    add->StepVolume(true);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_VOLUME), "5");
    add->StepVolume(false);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_VOLUME), "4");
    // Typing gets round the spin's bound, so OK has to check the volume again: 6 is over the 5
    // that can be closed.
    Set(add, CAddOrderPosiPLDailog::ID_VOLUME, "6");
    EXPECT_FALSE(PressOK(add, CAddOrderPosiPLDailog::ID_POSI_OK));
    EXPECT_EQ(info.Last(), LangUtf8("PosiPLADD_QtyOverMsg"));
    // Close today with nothing closable: volume 0, refused.
    Choose(add, CAddOrderPosiPLDailog::ID_CLOSETYPE, 0);
    add->OnCloseTypeChanged();
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_VOLUME), "0");
    EXPECT_FALSE(PressOK(add, CAddOrderPosiPLDailog::ID_POSI_OK));
    EXPECT_EQ(info.Last(), LangUtf8("OIP_QTYBIGZERO"));
    add->Destroy();
    add = nullptr;

    // The spin's own bound of 9999.
    PlatformStru_Position big = LongPosition();
    // More than 9999 can be closed here, so the closable volume cannot be what stops the step.
    big.CanCloseYdVolume = 20000;
    OpenAdd(big);
    Set(add, CAddOrderPosiPLDailog::ID_VOLUME, "9999");
    add->StepVolume(true);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_VOLUME), "9999");
    add->Destroy();
    add = nullptr;

    // An average of 3456.7 with tick 1 is the basis 3457.
    PlatformStru_Position avg = LongPosition();
    // The average is not a multiple of the tick and is rounded before the distance is added:
    // 3456.7 becomes 3457, and 3457 + 10 gives 3467. Adding first would give 3466.7.
    avg.AveragePositionPrice = 3456.7;
    OpenAdd(avg);
    Choose(add, CAddOrderPosiPLDailog::ID_BASIS, 1);
    Set(add, CAddOrderPosiPLDailog::ID_GAIN, "10");
    Set(add, CAddOrderPosiPLDailog::ID_LOSE, "10");
    ASSERT_TRUE(PressOK(add, CAddOrderPosiPLDailog::ID_POSI_OK)) << info.Last();
    EXPECT_DOUBLE_EQ(add->m_PLDetail.orderSrc.fPrice, 3457);
    EXPECT_DOUBLE_EQ(add->m_PLDetail.fStopGainTriggerPrice, 3467);
    add->Destroy();
    add = nullptr;

    // Both no-value marks of an average are refused as a basis.
    for (double unset : {DBL_MAX, -17891602.0}) {
        PlatformStru_Position none = LongPosition();
        // Only the open average lacks a value; the position average is still 100. The refusal
        // therefore shows that item 2 reads this field and does not fall back on the other.
        none.AverageOpenPrice = unset;
        OpenAdd(none);
        Choose(add, CAddOrderPosiPLDailog::ID_BASIS, 2);
        Set(add, CAddOrderPosiPLDailog::ID_GAIN, "10");
        Set(add, CAddOrderPosiPLDailog::ID_LOSE, "10");
        EXPECT_FALSE(PressOK(add, CAddOrderPosiPLDailog::ID_POSI_OK));
        EXPECT_EQ(info.Last(), LangUtf8("PosiPLADD_PriceIsInvilad"));
        // The preview must show a dash in place of a price worked out from the mark.
        add->RefreshPreview();
        EXPECT_EQ(PosiUtf8(static_cast<wxStaticText*>(add->FindWindow(CAddOrderPosiPLDailog::ID_GAIN_PREVIEW))->GetLabel()), "-");
        add->Destroy();
        add = nullptr;
    }
}

TEST_F(PosiPLDialogs, AddDistanceFieldsStepWithinTheBand)
{
    OpenAdd(LongPosition(), 0.1, 110, 90);
    // A value between ticks first moves to the next tick, not by a whole one: 1.05 goes to 1.1 and
    // not 1.15. Once on a tick it moves by 0.1, to 1.2.
    Set(add, CAddOrderPosiPLDailog::ID_LOSE, "1.05");
    add->StepPrice(CAddOrderPosiPLDailog::ID_LOSE, true);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_LOSE), "1.1");
    add->StepPrice(CAddOrderPosiPLDailog::ID_LOSE, true);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_LOSE), "1.2");
    // Zero is the lower end for a distance, so a step down from below it lands on 0.0.
    Set(add, CAddOrderPosiPLDailog::ID_GAIN, "-0.05");
    add->StepPrice(CAddOrderPosiPLDailog::ID_GAIN, false);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_GAIN), "0.0");
    // The upper end of a distance is the width of the limits, 110 - 90 = 20, which 19.95 reaches
    // in one step.
    Set(add, CAddOrderPosiPLDailog::ID_GAIN, "19.95");
    add->StepPrice(CAddOrderPosiPLDailog::ID_GAIN, true);
    EXPECT_EQ(Text(add, CAddOrderPosiPLDailog::ID_GAIN), "20.0");
    wxtest::Settle(add);
    wxtest::SaveScreenshot(add, "PosiPLAddDialog");
}

// A stored detail of a long position of 5: stop-loss 96, take-profit 106, trigger type 1.
LocalPLDetail Detail(int isBuy = 0)
{
    LocalPLDetail d;
    // Clearing the raw bytes, padding included, matters because details are later compared with
    // memcmp.
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.QMID = 7;
    std::strcpy(d.InstrumentID, "rb2510");
    std::strcpy(d.orderSrc.InstrumentID, "rb2510");
    d.nStatus = 1;
    d.orderSrc.bIsBuy = isBuy;
    d.orderSrc.nOffsetKind = 2;
    d.orderSrc.nVolume = 5;
    d.orderSrc.fPrice = 100;
    d.plparam.bDoStopLose = 1;
    d.plparam.bDoStopGain = 1;
    // The offsets agree with the triggers below: 100 - 4 = 96 and 100 + 6 = 106 for a long
    // position, 104 and 94 for a short one.
    d.plparam.fStopLoseOffset = 4;
    d.plparam.fStopGainOffset = 6;
    d.plparam.nTriggerPriceType = 1;
    d.plparam.nOrderPriceMode = 2;
    d.fStopLoseTriggerPrice = isBuy ? 104 : 96;
    d.fStopGainTriggerPrice = isBuy ? 94 : 106;
    // A nonzero state is used so that an edit that reset the legs would be noticed.
    d.nLoseLegState = d.nGainLegState = 3;
    return d;
}

TEST_F(PosiPLDialogs, EditKeepsWhatItDoesNotShow)
{
    const struct {
        const char* name;
        // Each row holds its own detail, which is both what the dialog is given and what the
        // result is compared with afterwards.
        LocalPLDetail detail;
        const char* lose;
        const char* gain;
        bool doLose, doGain;
        const char* refusal;  // null: stored
    } cases[] = {
        {"stop-loss moved to 97", Detail(), "97", "106", true, true, nullptr},
        {"both unticked", Detail(), "97", "106", false, false, "OIP_SOPPO"},
        {"take-profit negative", Detail(), "97", "-1", true, true, "OIP_PRCDELTABIGZERO"},
        {"short: stop-loss above", Detail(1), "103", "94", true, true, nullptr},
        {"no stop-loss leg", [] { LocalPLDetail d = Detail(); d.plparam.bDoStopLose = 0; d.fStopLoseTriggerPrice = 0; return d; }(),
         "0", "107", false, true, nullptr},
        {"unknown trigger type", [] { LocalPLDetail d = Detail(); d.plparam.nTriggerPriceType = -1; return d; }(), "97",
         "106", true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit = new CEditOrderPosiPLDailog(nullptr, "edit", wxSize(310, 250), "dialog");
        // The detail has to be in place before loading, since the fields are filled from it and
        // the trigger type combo is checked before anything is typed.
        edit->m_PLDetail = c.detail;
        ASSERT_EQ(edit->LoadInstrumentAndQuote(), 1);
        edit->m_PriceTick = 1;
        edit->Show();
        // The combo shows the first item for an unknown type.
        EXPECT_EQ(static_cast<wxComboBox*>(edit->FindWindow(CEditOrderPosiPLDailog::ID_TRIGGERTYPE))->GetSelection(),
                  c.detail.plparam.nTriggerPriceType == 2 ? 1 : 0);
        Set(edit, CEditOrderPosiPLDailog::ID_LOSE, c.lose);
        Set(edit, CEditOrderPosiPLDailog::ID_GAIN, c.gain);
        Tick(edit, CEditOrderPosiPLDailog::ID_DOLOSE, c.doLose);
        Tick(edit, CEditOrderPosiPLDailog::ID_DOGAIN, c.doGain);
        const bool ok = PressOK(edit, CEditOrderPosiPLDailog::ID_POSI_OK);
        if (c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(info.Last(), LangUtf8(c.refusal));
            // A refused edit leaves the detail unchanged byte for byte, so nothing may be stored
            // until every check has passed. With take-profit -1 the valid stop-loss of 97 must not
            // be kept either.
            EXPECT_EQ(std::memcmp(&edit->m_PLDetail, &c.detail, sizeof c.detail), 0);
        } else {
            ASSERT_TRUE(ok) << info.Last();
            const LocalPLDetail& d = edit->m_PLDetail;
            EXPECT_DOUBLE_EQ(d.fStopLoseTriggerPrice, std::atof(c.lose));
            EXPECT_DOUBLE_EQ(d.fStopGainTriggerPrice, std::atof(c.gain));
            EXPECT_EQ(d.plparam.bDoStopLose, c.doLose ? 1 : 0);
            // Offsets, source and leg states as they were; the unknown type kept.
            EXPECT_DOUBLE_EQ(d.plparam.fStopLoseOffset, 4);
            // An offset is not recalculated from a moved trigger: with the stop-loss at 97 the
            // distance from 100 is 3, yet the stored offset remains 4.
            EXPECT_DOUBLE_EQ(d.plparam.fStopGainOffset, 6);
            EXPECT_EQ(std::memcmp(&d.orderSrc, &c.detail.orderSrc, sizeof d.orderSrc), 0);
            EXPECT_EQ(d.nLoseLegState, 3);
            // An unknown type of -1 appears as the first item, but OK must not turn it into that
            // item's type when the user has not chosen one.
            EXPECT_EQ(d.plparam.nTriggerPriceType, c.detail.plparam.nTriggerPriceType);
        }
        edit->Destroy();
        edit = nullptr;
    }
}

TEST_F(PosiPLDialogs, EditTriggerFieldsStepWithinTheLimits)
{
    edit = new CEditOrderPosiPLDailog(nullptr, "edit", wxSize(310, 250), "dialog");
    edit->m_PLDetail = Detail();
    edit->LoadInstrumentAndQuote();
    edit->m_PriceTick = 0.2;
    edit->m_UpperLimit = 110;
    edit->m_LowerLimit = 90;
    edit->Show();
    // 109.9 lies between ticks of 0.2, so the first step goes to 110.0. That is the upper limit,
    // and the second step stays there.
    Set(edit, CEditOrderPosiPLDailog::ID_GAIN, "109.9");
    edit->StepPrice(CEditOrderPosiPLDailog::ID_GAIN, true);
    EXPECT_EQ(Text(edit, CEditOrderPosiPLDailog::ID_GAIN), "110.0");
    edit->StepPrice(CEditOrderPosiPLDailog::ID_GAIN, true);
    EXPECT_EQ(Text(edit, CEditOrderPosiPLDailog::ID_GAIN), "110.0");
    // The offset's band is the limits' difference.
    Set(edit, CEditOrderPosiPLDailog::ID_OFFSET, "19.9");
    edit->StepPrice(CEditOrderPosiPLDailog::ID_OFFSET, true);
    EXPECT_EQ(Text(edit, CEditOrderPosiPLDailog::ID_OFFSET), "20.0");
    // 3.3 is off the tick 0.2, 3.4 on it.
    Set(edit, CEditOrderPosiPLDailog::ID_OFFSET, "3.3");
    // 3.3 is 16.5 ticks of 0.2 and is refused; 3.4 is exactly 17.
    EXPECT_FALSE(PressOK(edit, CEditOrderPosiPLDailog::ID_POSI_OK));
    EXPECT_EQ(info.Last(), LangUtf8("CHECKSUM_PRICE_CLOSEREVERSE"));
    Set(edit, CEditOrderPosiPLDailog::ID_OFFSET, "3.4");
    Set(edit, CEditOrderPosiPLDailog::ID_GAIN, "106");
    wxtest::Settle(edit);
    wxtest::SaveScreenshot(edit, "PosiPLEditDialog");
    // Every price is now on the tick: stop-loss 96 is 480 ticks, take-profit 106 is 530 and the
    // offset 3.4 is 17.
    EXPECT_TRUE(PressOK(edit, CEditOrderPosiPLDailog::ID_POSI_OK)) << info.Last();
}

// Over the in-process front: the position list's command opens the add dialog on the long
// position of rb2510 and OK stores the detail, its legs placed.
struct PosiPLOverFront : lopanels::LocalOrderWindows {};

TEST_F(PosiPLOverFront, PositionCommandStoresTheDetail)
{
    std::vector<PlatformStru_Position> positions;
    ASSERT_TRUE(Drive([&] {
        // Emptied on each try so that the list holds only what the latest call returned.
        positions.clear();
        proxy->GetPositions(positions);
        for (const auto& p : positions)
            if (std::string(p.InstrumentID) == lopanels::kInstrument && p.PosiDirection == '2') return true;
        return false;
    }));
    PlatformStru_Position position;
    for (const auto& p : positions)
        if (std::string(p.InstrumentID) == lopanels::kInstrument && p.PosiDirection == '2') position = p;
    const PositionDialogFactory& factory = GetPositionDialogFactory();
    ASSERT_TRUE(factory.runStopProfitLoss);
    // The modal dialog: its distances typed, a screenshot, then OK.
    bool pressed = false;
    wxString title;
    // The command below blocks in the dialog's own event loop, so the typing and the OK must come
    // from a timer that fires inside that loop. It repeats because the dialog may not be open at
    // the first tick.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CAddOrderPosiPLDailog*>(w); d && d->IsModal() && !pressed) {
                // Set before the work starts, so that a further tick during it, while events are
                // being processed, does not fill and press a second time.
                pressed = true;
                title = d->GetTitle();
                static_cast<wxTextCtrl*>(d->FindWindow(CAddOrderPosiPLDailog::ID_GAIN))->SetValue("60");
                static_cast<wxTextCtrl*>(d->FindWindow(CAddOrderPosiPLDailog::ID_LOSE))->SetValue("40");
                d->RefreshPreview();
                wxtest::Settle(d);
                wxtest::SaveScreenshot(d, "PosiPLAddOverFront");
                wxCommandEvent click(wxEVT_BUTTON, CAddOrderPosiPLDailog::ID_POSI_OK);
                d->FindWindow(CAddOrderPosiPLDailog::ID_POSI_OK)->GetEventHandler()->ProcessEvent(click);
                // If OK was refused the dialog is still modal. Cancelling it lets the command
                // return, so the test fails on its checks instead of hanging.
                if (d->IsModal()) d->EndModal(wxID_CANCEL);
            }
    });
    timer.Start(100);
    factory.runStopProfitLoss(nullptr, position);
    timer.Stop();
    ASSERT_TRUE(pressed);
    // The title's key is a Chinese text: found in the table, not shown as its bytes.
    EXPECT_EQ(wxString::FromUTF8("新增持仓止盈止损"), title);
    // The engine's details are read under its mutex, and the guard lasts to the end of the test,
    // so the reference taken below is protected for as long as it is used.
    CCritSecGuard guard(engine->GetMutex());
    ASSERT_EQ(engine->PLDetails().size(), 1u);
    const LocalPLDetail& d = engine->PLDetails().begin()->second;
    EXPECT_EQ(d.nPLNum, 0);
    EXPECT_EQ(d.orderSrc.bIsBuy, 0);
    EXPECT_EQ(d.orderSrc.nVolume, 5);
    // The basis comes from the front and is not fixed here, but it cancels out: (basis + 60) -
    // (basis - 40) = 100.
    EXPECT_NEAR(d.fStopGainTriggerPrice - d.fStopLoseTriggerPrice, 100, 1e-9);
    // A second detail finds nothing left to cover.
    EXPECT_EQ(engine->GetPosiPLVolume(position.InvestorID, lopanels::kInstrument, 0, 0, 2), 5);
}

} // namespace
