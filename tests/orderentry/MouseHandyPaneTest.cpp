// The mouse quick-input panes of the standard input panel: the digit pad under the price field
// and what its buttons type, its hiding by a mouse move elsewhere and by another program taking
// the focus, the contract chooser's product buttons and lists, and the volume chooser.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "OrderEntryTestSupport.h"
#include "WxTestSupport.h"
#include "platform/desktop/PaneMouseHook.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/MouseHandyInputPane.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInputPanes.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/ProductInfoText.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"

// Last: its macros clash with the field names above.
#include <X11/Xlib.h>

using namespace ordertest;

namespace {

PlatformStru_ProductInfo Product(const char* id, const char* utf8Name, const char* exchange, char cls = '1')
{
    PlatformStru_ProductInfo p;
    p = PlatformStru_ProductInfo{};
    std::strcpy(p.ProductID, id);
    std::strcpy(p.ProductName, qm::WxToGbk(wxString::FromUTF8(utf8Name)).c_str());
    std::strcpy(p.ExchangeID, exchange);
    p.ProductClass = cls;
    return p;
}

// A service with products: the contracts of the table and the product groups.
class ProductService : public FakeOrderService {
public:
    std::vector<ExchangeProductInfoGroup> groups;
    std::string text;  // the product text as it stands, when not empty
    void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) override { out = groups; }
    void GetProductInfoText(std::string& out) override { out = text.empty() ? BuildProductInfoText(groups) : text; }
    bool IsSupportProductTree() override { return true; }
    int GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out, std::string) override
    {
        for (const auto& g : groups)
            for (const auto& p : g.Items) out[p.ProductID];
        return (int)out.size();
    }
};

class MouseHandyPane : public ::testing::Test {
protected:
    ProductService svc;
    wxFrame* top = nullptr;
    OrderInsertPanel* panel = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
        o->bMouseInputPrice.value = o->bMouseInputVolume.value = o->bMouseInputInstrumentId.value = true;
        o->bInputAbbreviation.value = true;
        o->ContractListStyle.value = 1;
        svc.exchanges = {{"c2509", "DCE"},  {"c2601", "DCE"},   {"cu2508", "SHFE"}, {"cu2509", "SHFE"},
                         {"rb2510", "SHFE"}, {"rb2511", "SHFE"}, {"a2509", "DCE"},   {"ag2508", "SHFE"}};
        svc.quotes["rb2510"] = Quote("rb2510", 3500, 3600, 3400);
        svc.groups = {{"DCE", {Product("c", "玉米", "DCE"), Product("a", "豆一", "DCE")}},
                      {"SHFE", {Product("cu", "铜", "SHFE"), Product("rb", "螺纹钢", "SHFE"),
                                Product("ag", "白银", "SHFE")}}};
        SetModalBoxHook([](const wxString&, const wxString&, long) { return wxYES; });
        top = new wxFrame(nullptr, wxID_ANY, "panes", wxPoint(50, 50), wxSize(600, 400));
        wxTheApp->SetTopWindow(top);
        panel = CreateOrderInsertPanel(top);
        top->Show();
        top->Raise();
        wxtest::Settle(top);
    }
    void TearDown() override
    {
        SetModalBoxHook(nullptr);
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CfgMgr::DestroyInstance();
    }
    COrderInputPanel* input() { return panel->InputPanel(); }
    wxTextCtrl* field(int id) { return static_cast<wxTextCtrl*>(input()->FindWindow(id)); }
    OrderInputPanes* panes() { return input()->Panes(); }
    void Click(int fieldId, wxEventType type)
    {
        wxCommandEvent e(type, fieldId);
        input()->GetEventHandler()->ProcessEvent(e);
        wxtest::Settle(top);
    }
    void Press(wxWindow* pane, int buttonId)
    {
        wxCommandEvent e(wxEVT_BUTTON, buttonId);
        e.SetEventObject(pane->FindWindow(buttonId));
        pane->FindWindow(buttonId)->GetEventHandler()->ProcessEvent(e);
    }
    // Lets the pane's posted choice reach the panel.
    void Deliver() { wxtest::WaitFor([] { return false; }, 100); }
    bool Focused()
    {
        return top->IsActive();
    }
};

std::vector<std::string> Rows(CMouseHandyInputPane* pane)
{
    std::vector<std::string> out;
    for (const std::string& r : pane->ShownRows()) out.push_back(std::string(qm::GbkToWx(r).utf8_str()));
    return out;
}

} // namespace

TEST(DigitPad, ButtonTexts)
{
    struct Case {
        int id;
        std::string text;
    };
    const Case cases[] = {{1, "0,1"}, {9, "0,9"}, {10, "0,0"}, {11, "0,m"}, {12, "0,n"}, {13, std::string("0,\b")},
                          {14, "1,0"}, {15, "2,0"}, {16, "3,0"}, {17, "4,0"}, {18, "5,0"}, {19, ""}, {0, ""}};
    for (const Case& c : cases) EXPECT_EQ(c.text, CMouseHandyInputPaneDigit::ButtonText(c.id)) << c.id;
}

// A pane hides on a mouse move and takes its hook away inside the hook's own procedure: the
// toolkit's other filters still get that event, and the next events pass as before (the
// filter object was deleted while the toolkit still walked its link).
TEST(PaneMouseHook, AProcedureRemovingItsOwnHookKeepsTheFilterChainWhole)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Counting : wxEventFilter {
        int moves = 0;
        int FilterEvent(wxEvent& e) override
        {
            if (e.GetEventType() == wxEVT_MOTION) ++moves;
            return Event_Skip;
        }
    } other;
    wxtest::WaitFor([] { return false; }, 50);  // a hook filter left from before leaves
    wxEvtHandler::AddFilter(&other);            // behind the hook's filter, added next
    int calls = 0, handle = 0;
    handle = qm::InstallMouseHook([&](wxEventType, const wxPoint&) {
        ++calls;
        qm::RemoveMouseHook(handle);
    });
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "hook");
    auto move = [&] {
        wxMouseEvent e(wxEVT_MOTION);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
    };
    move();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1, other.moves) << "the filter behind the hook's was skipped";
    move();
    wxtest::WaitFor([] { return false; }, 50);
    move();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(3, other.moves);
    wxEvtHandler::RemoveFilter(&other);
    frame->Destroy();
    wxtest::WaitFor([] { return false; }, 50);
}

TEST(ProductInfoText, OneLinePerProductOfTwoExchanges)
{
    std::vector<ExchangeProductInfoGroup> groups = {
        {"DCE", {Product("c", "玉米", "DCE"), Product("m_o", "", "DCE", '2')}},
        {"SHFE", {Product("cu", "铜", "SHFE")}}};
    const std::string text = BuildProductInfoText(groups);
    EXPECT_EQ(qm::WxToGbk(wxString::FromUTF8("玉米,c,ym,1\r\n")) + "m_o,m_o,,2\r\n" +
                  qm::WxToGbk(wxString::FromUTF8("铜,cu,t,1\r\n")),
              text);
    // Read back line by line as the chooser reads it.
    std::vector<std::string> ids;
    for (const char* at = text.c_str(); at;) {
        ProductEntry e;
        std::memset(&e, 0, sizeof e);
        bool codes = false;
        at = ParseProductEntry(at, codes, e);
        if (codes) ids.push_back(e.codes[0]);
    }
    EXPECT_EQ((std::vector<std::string>{"c", "m_o", "cu"}), ids);
}

TEST_F(MouseHandyPane, DigitPadUnderThePriceFieldTypesAndHides)
{
    CMouseHandyInputPaneDigit* pad = panes()->Digit();
    ASSERT_TRUE(pad);
    field(ID_OIP_PRICE)->ChangeValue("");
    Click(ID_OIP_PRICE, wxEVT_PRICE_FIELD_CLICK);
    ASSERT_TRUE(pad->IsShown());
    const wxRect f = field(ID_OIP_PRICE)->GetScreenRect();
    EXPECT_EQ(f.GetLeft(), pad->GetScreenPosition().x);
    EXPECT_EQ(f.GetBottom() + 1, pad->GetScreenPosition().y);
    EXPECT_EQ(wxSize(109, 145), pad->GetSize());
    // 18 buttons labelled from the language table, 3 by 6.
    for (int id = 1; id <= 18; ++id) ASSERT_TRUE(pad->FindWindow(id)) << id;
    EXPECT_EQ("7", pad->FindWindow(7)->GetLabel());
    EXPECT_EQ(wxPoint(73, 121), pad->FindWindow(18)->GetPosition());
    wxtest::Settle(pad);
    wxtest::SaveScreenshot(pad, "MouseHandyPane_Digits");
    Press(pad, 7);
    Press(pad, 5);
    Deliver();
    EXPECT_EQ("75", field(ID_OIP_PRICE)->GetValue());
    Press(pad, 13);  // backspace
    Press(pad, 12);  // decimal point
    Press(pad, 1);
    Deliver();
    EXPECT_EQ("7.1", field(ID_OIP_PRICE)->GetValue());
    // Commands: last, bid, ask of the quote; empty; market.
    input()->SetInstrumentID("rb2510");
    Press(pad, 16);
    Deliver();
    EXPECT_EQ(3500, input()->GetPrice());
    Press(pad, 14);
    Deliver();
    EXPECT_EQ("", field(ID_OIP_PRICE)->GetValue());
    EXPECT_TRUE(pad->IsShown());  // the pad stays

    // A mouse move elsewhere in the program hides it.
    wxUIActionSimulator sim;
    sim.MouseMove(top->GetScreenRect().GetTopLeft() + wxPoint(400, 300));
    sim.MouseMove(top->GetScreenRect().GetTopLeft() + wxPoint(410, 310));
    EXPECT_TRUE(wxtest::WaitFor([&] { return !pad->IsShown(); }, 3000));
}

TEST_F(MouseHandyPane, AnotherProgramTakingTheFocusHidesThePanes)
{
    Click(ID_OIP_PRICE, wxEVT_PRICE_FIELD_CLICK);
    CMouseHandyInputPaneDigit* pad = panes()->Digit();
    ASSERT_TRUE(pad->IsShown());
    ASSERT_TRUE(wxtest::WaitFor([&] { top->Raise(); return top->IsActive(); }, 3000));
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 600, 100, 100, 0, 0, 0);
    XMapRaised(d, other);
    XSync(d, False);
    wxtest::WaitFor([] { return false; }, 200);
    XSetInputFocus(d, other, RevertToParent, CurrentTime);
    XSync(d, False);
    // At the pad's next activation check.
    EXPECT_TRUE(wxtest::WaitFor([&] { return !pad->IsShown(); }, 3000));
    XDestroyWindow(d, other);
    XCloseDisplay(d);
}

TEST_F(MouseHandyPane, ContractChooserButtonsListsAndEnter)
{
    Click(ID_OIP_CONTRACT, wxEVT_CONTRACT_FIELD_CLICK);
    CMouseHandyInputPane* pane = panes()->Contract();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->IsShown());
    // Five products: two rows of buttons, 41 high; banded by exchange.
    ASSERT_EQ(5, pane->ItemCount());
    EXPECT_EQ(41, pane->GetSize().y);
    EXPECT_TRUE(pane->FindWindow(5) && pane->FindWindow(5)->IsShown());
    EXPECT_EQ(wxColour(239, 239, 239), pane->FindWindow(1)->GetBackgroundColour());
    EXPECT_EQ(wxColour(201, 201, 201), pane->FindWindow(3)->GetBackgroundColour());
    wxtest::Settle(pane);
    wxtest::SaveScreenshot(pane, "MouseHandyPane_Products");
    // The button of product a lists a2509, not ag2508.
    Press(pane, 2);
    EXPECT_TRUE(pane->IsContractListShown());
    EXPECT_EQ((std::vector<std::string>{"a2509  (豆一)"}), Rows(pane));
    // Typed text: "c" lists the c contracts and the cu ones that begin with c, "rb" every rb one.
    input()->SetInstrumentID("");
    field(ID_OIP_CONTRACT)->SetValue("rb");
    EXPECT_EQ((std::vector<std::string>{"rb2510  (螺纹钢)", "rb2511  (螺纹钢)"}), Rows(pane));
    wxtest::Settle(pane);
    wxtest::SaveScreenshot(pane, "MouseHandyPane_Typed");
    pane->UpdateList("C", false);
    EXPECT_EQ((std::vector<std::string>{"c2509  (玉米)", "c2601  (玉米)", "cu2508  (铜)", "cu2509  (铜)"}), Rows(pane));
    // Pinyin initials: "ym" is 玉米.
    pane->UpdateList("ym", false);
    EXPECT_EQ((std::vector<std::string>{"c2509  (玉米)", "c2601  (玉米)"}), Rows(pane));
    // Enter without a selected row sends nothing; with one, that row (not the last click).
    g_strLastHandyContract = "cu2508";
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    input()->SetInstrumentID("x");
    pane->ContractList()->GetEventHandler()->ProcessEvent(enter);
    Deliver();
    EXPECT_EQ("x", input()->GetInstrumentID());
    pane->Show();
    wxtest::Settle(pane);  // mapped before it hides again
    pane->UpdateList("ym", false);
    pane->ContractList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pane->ContractList()->GetEventHandler()->ProcessEvent(enter);
    Deliver();
    EXPECT_EQ("c2601", input()->GetInstrumentID());
    EXPECT_FALSE(pane->IsShown());
    // A click on a row fills the field; the pane stays.
    pane->Show();
    pane->UpdateList("rb", false);
    pane->ChooseRow(0);
    Deliver();
    EXPECT_EQ("rb2510", input()->GetInstrumentID());
    EXPECT_EQ("rb2510", g_strLastHandyContract);
}

TEST_F(MouseHandyPane, FourProductsOneRowAndAChooserBeforeTheContracts)
{
    svc.groups.pop_back();
    svc.groups[0].Items.push_back(Product("m", "豆粕", "DCE"));
    svc.groups[0].Items.push_back(Product("y", "豆油", "DCE"));
    CMouseHandyInputPane four(nullptr, wxEmptyString, wxSize(300, 400), "dialog");
    EXPECT_EQ(4, four.ItemCount());
    EXPECT_EQ(21, four.GetSize().y);
    // Without products the click makes no chooser; the next click after they arrived does.
    svc.groups.clear();
    Click(ID_OIP_CONTRACT, wxEVT_CONTRACT_FIELD_CLICK);
    EXPECT_FALSE(panes()->Contract());
    svc.groups = {{"DCE", {Product("c", "玉米", "DCE")}}};
    Click(ID_OIP_CONTRACT, wxEVT_CONTRACT_FIELD_CLICK);
    ASSERT_TRUE(panes()->Contract());
    EXPECT_EQ(1, panes()->Contract()->ItemCount());
}

TEST_F(MouseHandyPane, VolumeChooserPutsTheClickedVolumeAndReReadsTheSettings)
{
    MouseHandyInputPaneVolume* chooser = panes()->Volume();
    ASSERT_TRUE(chooser);
    CfgMgr::GetInstance()->GetOrderCfg()->Volume.v[0] = 7;
    Click(ID_OIP_VOLUME, wxEVT_VOLUME_FIELD_CLICK);
    ASSERT_TRUE(wxtest::WaitFor([&] { return chooser->IsShown(); }, 2000));
    EXPECT_EQ("7", chooser->FindWindow(1)->GetLabel());
    wxtest::Settle(chooser);
    wxtest::SaveScreenshot(chooser, "MouseHandyPane_Volumes");
    // A real click on the third button.
    wxUIActionSimulator sim;
    wxWindow* third = chooser->FindWindow(3);
    sim.MouseMove(third->GetScreenRect().GetPosition() + wxPoint(10, 10));
    wxtest::WaitFor([] { return false; }, 100);
    sim.MouseClick();
    EXPECT_TRUE(wxtest::WaitFor([&] { return field(ID_OIP_VOLUME)->GetValue() == wxString::Format("%d", chooser->Volume(2)); }, 3000))
        << field(ID_OIP_VOLUME)->GetValue();
    EXPECT_TRUE(wxtest::WaitFor([&] { return !chooser->IsShown(); }, 2000));
    // Popped up again: an outside click hides it and changes nothing.
    CfgMgr::GetInstance()->GetOrderCfg()->Volume.v[0] = 8;
    Click(ID_OIP_VOLUME, wxEVT_VOLUME_FIELD_CLICK);
    ASSERT_TRUE(wxtest::WaitFor([&] { return chooser->IsShown(); }, 2000));
    EXPECT_EQ("8", chooser->FindWindow(1)->GetLabel());
    const wxString before = field(ID_OIP_VOLUME)->GetValue();
    sim.MouseMove(top->GetScreenRect().GetTopLeft() + wxPoint(450, 300));
    wxtest::WaitFor([] { return false; }, 100);
    sim.MouseClick();
    EXPECT_TRUE(wxtest::WaitFor([&] { return !chooser->IsShown(); }, 3000));
    EXPECT_EQ(before, field(ID_OIP_VOLUME)->GetValue());
}

TEST_F(MouseHandyPane, ProductTextsCutAndBounded)
{
    struct Case {
        std::string text;
        int items;
    };
    std::string many;
    for (int i = 0; i < 1100; ++i) many += "p" + std::to_string(i) + ",p" + std::to_string(i) + ",p,1\r\n";
    const std::string longName(60, 'x');
    const Case cases[] = {
        {"no separators at all", 0},
        {"name,c,ym,1", 1},  // no line end
        {"name," + longName + "|c,k,1\r\n", 1},  // the long id cut to 23 characters
        {longName + ",c,k,1\r\n", 0},            // a name too long to read: the line is skipped
        {many, kMaxHandyProducts},
    };
    for (const Case& c : cases) {
        svc.text = c.text;
        CMouseHandyInputPane pane(nullptr, wxEmptyString, wxSize(300, 400), "dialog");
        ASSERT_EQ(c.items, pane.ItemCount()) << c.text.substr(0, 40);
        for (int i = 0; i < pane.ItemCount(); ++i) {
            EXPECT_LE(std::strlen(pane.Item(i).name), 23u);
            for (int k = 0; k < pane.Item(i).count; ++k) EXPECT_LE(std::strlen(pane.Item(i).codes[k]), 23u);
        }
    }
}
