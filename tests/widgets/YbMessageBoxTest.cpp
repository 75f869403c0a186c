/*
 * Tests the yes/no message box, the over-bound box and the report of a refused over-bound order,
 * with the services behind them replaced by a recorder. ShowModal blocks, so a modal case installs
 * its answer through a hook first and checks the result and the settings afterwards; the
 * over-bound boxes are shown modeless and answered directly. The settings belong to the CfgMgr
 * singleton and outlive a test, so the table-driven tests set the ones they depend on before each
 * case.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

namespace {

// Records what the boxes hand to the local order engine, the pop-up, the log and the beep.
struct RecordingServices : IYbMessageBoxServices {
    // Decides the outcome of both conversion calls: true and 1, or false and 0.
    bool convertOk = true;
    bool popupExists = true;
    // Both conversion calls share this counter, so a check for one conversion also catches an
    // order converted by both routes.
    int conversions = 0;
    // Both lists hold the title first and the detail second.
    std::vector<std::pair<std::string, std::string>> logs, popups;
    std::vector<int> beeps;
    bool ConvertServCondToLocal(const CThostFtdcInputOrderField&) override { ++conversions; return convertOk; }
    int ConvertPLDetailLegToLocal(int, int) override { ++conversions; return convertOk ? 1 : 0; }
    bool TradeInfoDlgExists() override { return popupExists; }
    void AddTradeInfoMessage(const std::string& detail, const std::string& title, bool) override
    {
        // The detail comes first in this call but second in PostTradeInfo; swapping here keeps the
        // pairs of both lists alike.
        popups.emplace_back(title, detail);
    }
    void PostTradeInfo(const std::string& title, const std::string& detail) override { logs.emplace_back(title, detail); }
    void Beep(int value) override { beeps.push_back(value); }
};

// The services receive byte strings, so expected texts are turned into GBK before they are
// compared with the records.
std::string Text(const char* key) { return qm::WxToGbk(YbText(key)); }

// Answers the box once its modal loop runs; ends it with -1 when the answer did not.
void AnswerWith(const std::function<void(wxDialog&)>& answer)
{
    // The hook keeps its own copy of the answer, because it runs later, inside ShowModal.
    SetModalBoxHook([answer](wxDialog& box) {
        answer(box);
        // Without this way out an unanswered box would hold ShowModal, and the whole run, forever.
        // No case expects -1, so the case fails instead.
        if (!wxtest::WaitFor([&] { return !box.IsModal(); }, 3000)) box.EndModal(-1);
    });
}

// Handles the button event synchronously, without pointer or event queue, so the handler has
// finished on return. The box must have a button with this id, as the found window is used
// unchecked.
void PressId(wxDialog& box, int id)
{
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(box.FindWindow(id));
    box.FindWindow(id)->GetEventHandler()->ProcessEvent(e);
}

// SetValue sends no check-box event, so the box can learn of the tick only by reading the control.
void Tick(wxDialog& box) { static_cast<wxCheckBox*>(box.FindWindow(YBMB_ID_CHECK))->SetValue(true); }

class YbMessageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        // The box code is given the address of a fixture member, so TearDown has to take it back
        // before the fixture dies.
        SetYbMessageBoxServices(&services);
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(400, 300), wxSize(200, 100));
        frame->Show();
    }
    void TearDown() override
    {
        SetModalBoxHook(nullptr);
        SetYbMessageBoxServices(nullptr);
        frame->Destroy();
        // Destroy only schedules the deletion of a top-level window. Waiting for it keeps this
        // frame out of the next test, which may count the open windows.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
    }
    RecordingServices services;
    wxFrame* frame = nullptr;
};

// One modal run: the box to show, how to answer it, and the result and setting expected
// afterwards.
struct BoxCase {
    const char* name;
    int kind;
    wxString text;
    std::function<void(wxDialog&)> answer;
    int result;
    bool switchedOff;  // bCancelConfirm (kind 2) or DelInstrumentWarning (kind 4) off and marked
};

TEST_F(YbMessageBoxTest, Cases)
{
    const BoxCase cases[] = {
        {"flags 12: YES then NO right-aligned, n answers NO", 2, "Cancel the order?",
         [](wxDialog& box) {
             const wxSize cs = box.GetClientSize();
             wxWindow* yes = box.FindWindow(wxID_YES);
             wxWindow* no = box.FindWindow(wxID_NO);
             ASSERT_TRUE(yes && no);
             // From the right edge: margin 10 and NO 60 wide make 70; a gap of 5 and YES 60 wide
             // make 135.
             EXPECT_EQ(yes->GetRect(), wxRect(cs.x - 135, cs.y - 36, 60, 26));
             EXPECT_EQ(no->GetRect(), wxRect(cs.x - 70, cs.y - 36, 60, 26));
             // GetRight is the last column inside the rectangle, hence the + 1.
             EXPECT_EQ(no->GetRect().GetRight() + 1, cs.x - 10);
             EXPECT_EQ(box.FindWindow(wxID_OK), nullptr);
             // The check box starts 100 left of YES and is 90 wide, which leaves a gap of 10.
             EXPECT_EQ(box.FindWindow(YBMB_ID_CHECK)->GetRect(), wxRect(cs.x - 135 - 100, cs.y - 30, 90, 16));
             EXPECT_EQ(box.FindWindow(YBMB_ID_TEXT)->GetPosition(), wxPoint(20, 20));
             wxtest::Settle(&box);
             wxtest::SaveScreenshot(&box, "YbMessageBox");
             // Unlike PressId this sends a real key press, so it covers the box's own key
             // handling. The pointer is brought over the box before the key goes out.
             wxUIActionSimulator sim;
             const wxPoint over = box.ClientToScreen(wxPoint(25, 25));
             sim.MouseMove(over);
             wxtest::WaitFor([&] { return wxGetMousePosition() == over; });
             sim.Char('n');
         },
         wxID_NO, false},
        {"a short message is 250 wide", 0, "Ok?",
         [](wxDialog& box) {
             EXPECT_EQ(box.GetSize().x, 250);
             PressId(box, wxID_YES);
         },
         wxID_YES, false},
        {"a long message widens the box", 0, wxString('M', 120),
         [](wxDialog& box) {
             const int nonClient = box.GetSize().x - box.GetClientSize().x;
             // The 40 is the text's left offset of 20 and as much again on the right.
             EXPECT_EQ(box.GetSize().x, nonClient + box.FindWindow(YBMB_ID_TEXT)->GetSize().x + 40);
             EXPECT_GT(box.GetSize().x, 250);
             PressId(box, wxID_NO);
         },
         wxID_NO, false},
        {"ticked YES switches the setting off", 2, "Cancel?",
         [](wxDialog& box) { Tick(box); PressId(box, wxID_YES); }, wxID_YES, true},
        {"ticked NO switches nothing", 2, "Cancel?",
         [](wxDialog& box) { Tick(box); PressId(box, wxID_NO); }, wxID_NO, false},
        {"ticked kind 4 YES", 4, "Delete?",
         [](wxDialog& box) { Tick(box); PressId(box, wxID_YES); }, wxID_YES, true},
        {"kind 0 still has the check box, to no effect", 0, "Sure?",
         [](wxDialog& box) { Tick(box); PressId(box, wxID_YES); }, wxID_YES, false},
        {"the close box answers CANCEL", 2, "Cancel?",
         [](wxDialog& box) { Tick(box); box.Close(); }, wxID_CANCEL, false},
    };
    CfgMgr* cfg = CfgMgr::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have switched a setting off, so both start on and unmarked. The
        // cancel settings are edited in a local struct and handed back, the main window's through
        // the pointer.
        CancelOrderCfg cancel;
        cfg->GetCancelOrderCfg(&cancel);
        cancel.bCancelConfirm.value = true;
        cancel.bCancelConfirm.modified = false;
        cfg->SetCancelOrderCfg(&cancel);
        cfg->GetMainWindowCfg()->DelInstrumentWarning.value = true;
        cfg->GetMainWindowCfg()->DelInstrumentWarning.modified = false;

        // The hook has to be in place before ShowModal, which returns only once the box is
        // answered.
        AnswerWith(c.answer);
        CYbMessageBox box(frame);
        box.SetYesNoMessage(c.kind, "Title", c.text);
        EXPECT_EQ(box.ShowModal(), c.result);

        // Fetched again, since the local struct still holds the values from before the box.
        cfg->GetCancelOrderCfg(&cancel);
        // Kind 0 is checked against bCancelConfirm as well, which shows that its tick leaves that
        // setting alone.
        const CfgValue<bool>& setting = c.kind == 4 ? cfg->GetMainWindowCfg()->DelInstrumentWarning : cancel.bCancelConfirm;
        EXPECT_EQ(setting.value, !c.switchedOff);
        EXPECT_EQ(setting.modified, c.switchedOff);
    }
}

TEST_F(YbMessageBoxTest, OverBoundBoxesCascadeAndTheEleventhSitsAtTheCorner)
{
    // The cascade position carries over from box to box, so without the reset the first place
    // would depend on earlier tests.
    CYbMessageBoxEx::ResetCascade();
    std::vector<wxPoint> places;
    for (int i = 0; i < 12; ++i) {
        CYbMessageBoxEx* box = new CYbMessageBoxEx(frame);
        box->m_ButtonFlags = YBMB_YES | YBMB_NO;
        box->m_Text = "over band";
        box->Show();
        // The place is read before Close, after which the pointer must not be used.
        places.push_back(box->GetPosition());
        EXPECT_FALSE(box->FindWindow(YBMB_ID_COUNTDOWN)->IsShown());
        box->Close();  // answers like NO and destroys itself
    }
    // Each box moves 32 further both ways, so the tenth is at 10 * 32 = 320. The eleventh goes to
    // the corner and the twelfth starts again at 32.
    EXPECT_EQ(places[0], wxPoint(32, 32));
    EXPECT_EQ(places[9], wxPoint(320, 320));
    EXPECT_EQ(places[10], wxPoint(0, 0));
    EXPECT_EQ(places[11], wxPoint(32, 32));
    EXPECT_EQ(services.logs.size(), 12u);
    EXPECT_EQ(services.logs[0], std::make_pair(Text("CONDS2L_OverBoundFail_LOGCANCEL_TITLE"),
                                               Text("CONDS2L_OverBoundFail_LOG_MANUALCANCEL")));
    EXPECT_EQ(services.conversions, 0);
}

// An answer that arrives after the box already answered (a second queued click, a close) does
// nothing: the refused order is converted once.
TEST_F(YbMessageBoxTest, OverBoundBoxAnswersOnce)
{
    CYbMessageBoxEx* box = new CYbMessageBoxEx(frame);
    box->m_ButtonFlags = YBMB_YES | YBMB_NO;
    box->m_Text = "over band";
    box->Show();
    PressId(*box, wxID_YES);
    PressId(*box, wxID_YES);
    PressId(*box, wxID_NO);
    box->Close();
    EXPECT_EQ(services.conversions, 1);
    EXPECT_EQ(services.logs.size(), 1u);
}

// One report of a refused order: the settings and conversion outcome going in, the log text and
// number of pop-ups coming out.
struct ConvertCase {
    const char* name;
    bool dialogSetting;   // bReachUpperLimitDlg
    bool convertOk;
    bool failDlg;         // bConventFailDlg
    const char* logKey;
    size_t popups;
};

TEST_F(YbMessageBoxTest, OverBoundConversionReports)
{
    const ConvertCase cases[] = {
        {"box off: converted at once", false, true, true, "CONDS2L_OverBoundFail_LOG_AUTOCONV", 1},
        {"failed, fail pop-up on", false, false, true, "CONDS2L_OverBoundFail_LOG_NOTCONV", 1},
        {"failed, fail pop-up off", false, false, false, "CONDS2L_OverBoundFail_LOG_NOTCONV", 0},
    };
    OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning in place clears the previous case's records while the address registered in
        // SetUp stays valid.
        services = RecordingServices();
        services.convertOk = c.convertOk;
        order->bReachUpperLimitDlg.value = c.dialogSetting;
        order->bConventFailDlg.value = c.failDlg;
        // On in each case, so the successful conversion is expected to bring one pop-up.
        order->bConventSuccessDlg.value = true;
        // Counted before the report, so that a box it opened would show as a surplus.
        const size_t windows = wxTopLevelWindows.size();
        CThostFtdcInputOrderField refused;
        std::memset(&refused, 0, sizeof(refused));
        ReportOverBoundOrder(frame, &refused, 0, 0, "over band");
        wxtest::WaitFor([&] { return wxTopLevelWindows.size() == windows; }, 2000);
        EXPECT_EQ(wxTopLevelWindows.size(), windows) << "no box shown";
        EXPECT_EQ(services.conversions, 1);
        ASSERT_EQ(services.logs.size(), 1u);
        EXPECT_EQ(services.logs[0], std::make_pair(Text("CONDS2L_OverBoundFail_LOG_TITLE"), Text(c.logKey)));
        EXPECT_EQ(services.popups.size(), c.popups);
        if (c.popups) {
            // The second member is the detail, here compared with the bare key and not with its
            // translated text.
            EXPECT_EQ(services.popups[0].second,
                      c.convertOk ? "CONDITION_ORDER_CONVENT_SUCCESS" : "CONDITION_ORDER_CONVENT_FAILED");
        }
    }
    // The singleton outlives this test and the last case left the setting off, so it is turned on
    // again for whatever runs next.
    order->bReachUpperLimitDlg.value = true;
}

TEST_F(YbMessageBoxTest, CountdownFormatKeepsItsConversion)
{
    // A language text whose conversion differs from "%u" falls back to the default format.
    EXPECT_EQ(CfgMgr::GetInstance()->GetTextWithFormatCheck("CONDS2L_OverBoundFail_DLG_TIMEMSG", "%u").find("%u") !=
                  std::string::npos,
              true);
    // The default itself has to come back, not the button's caption.
    EXPECT_EQ(CfgMgr::GetInstance()->GetTextWithFormatCheck("ID_BUTTON_YES", "%u"), "%u");
}

} // namespace
