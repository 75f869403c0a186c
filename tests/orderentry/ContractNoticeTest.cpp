// The order entry's contract notice to the main window, sent for every contract typed before
// it is checked, and the mouse wheel over the panel taking the focus to the send button.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/uiaction.h>

#include "OrderPanelFixture.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/FivePriceList.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"

// Last: its macros clash with the field names above.
#include <X11/Xlib.h>

using namespace ordertest;

namespace {

class ContractNotice : public PanelFixture {
protected:
    std::vector<std::string> notices;  // contracts the main window heard of, in turn

    void SetUp() override
    {
        PanelFixture::SetUp();
        top->Bind(wxEVT_ORDER_INSTRUMENT_CHANGED, [this](wxCommandEvent& e) {
            std::string name;
            if (!GetShareData(e.GetInt(), &name, nullptr, nullptr, 0, nullptr)) return;
            RemoveShareData(e.GetInt());
            notices.push_back(name);
        });
        top->Raise();
        ASSERT_TRUE(wxtest::WaitFor([&] { return top->IsActive(); }, 5000));
    }
    wxTextCtrl* contract() { return Field(panel->InputPanel(), ID_OIP_CONTRACT); }
    void TypeIntoContract(const char* text)
    {
        contract()->SetFocus();
        contract()->SelectAll();
        wxUIActionSimulator().Text(text);
    }
    bool FocusIs(int id) { return wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == id; }
};

} // namespace

TEST_F(ContractNotice, EveryTypedContractIsAnnouncedKnownOrNot)
{
    TypeIntoContract("rb2510");
    ASSERT_TRUE(wxtest::WaitFor([&] { return !notices.empty() && notices.back() == "rb2510"; }, 5000));
    EXPECT_EQ("rb2510", std::string(panel->FivePriceList()->Quote().InstrumentID));
    // Each key of a contract the service does not know yet is announced as typed.
    notices.clear();
    TypeIntoContract("zz9");
    ASSERT_TRUE(wxtest::WaitFor([&] { return notices.size() >= 3 && notices.back() == "zz9"; }, 5000));
    EXPECT_EQ((std::vector<std::string>{"z", "zz", "zz9"}),
              std::vector<std::string>(notices.end() - 3, notices.end()));
    // and the five-level list no longer shows the last contract's quote.
    EXPECT_EQ("", std::string(panel->FivePriceList()->Quote().InstrumentID));
    wxtest::SaveScreenshot(top, "ContractNotice_Unknown");
    // Upper case of a known contract is announced as its id.
    notices.clear();
    TypeIntoContract("RB2510");
    ASSERT_TRUE(wxtest::WaitFor([&] { return !notices.empty() && notices.back() == "rb2510"; }, 5000));
    EXPECT_EQ("rb2510", panel->GetInstrumentID());
}

TEST_F(ContractNotice, TheWheelOverThePanelFocusesTheSendButton)
{
    using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);
    const auto fake = reinterpret_cast<FakeButton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    ASSERT_TRUE(fake);
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    contract()->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return FocusIs(ID_OIP_CONTRACT); }));
    // Over the input panel's labels and over the view beside the panels.
    wxWindow* label = panel->InputPanel()->FindWindow(ID_OIP_VOLUME_LABEL);
    for (const wxPoint at : {label->GetScreenRect().GetPosition() + wxPoint(3, 3),
                             panel->GetScreenRect().GetBottomRight() - wxPoint(5, 5)}) {
        contract()->SetFocus();
        ASSERT_TRUE(wxtest::WaitFor([&] { return FocusIs(ID_OIP_CONTRACT); }));
        ASSERT_TRUE(wxtest::MovePointerTo(at)) << at.x << "," << at.y;
        fake(d, 5, True, CurrentTime);  // one step down
        fake(d, 5, False, CurrentTime);
        XSync(d, False);
        EXPECT_TRUE(wxtest::WaitFor([&] { return FocusIs(ID_CMD_SEND); }, 3000)) << at.x << "," << at.y;
    }
    XCloseDisplay(d);
}
