// The mouse quick-input panes of the standard input panel: the digit pad under the price field
// and what its buttons type, its hiding by a mouse move elsewhere and by another program taking
// the focus, the contract chooser's product buttons and lists, and the volume chooser.
#include <cstdint>
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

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
#include "platform/win/ModulePath.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/FivePriceList.h"
#include "terminal/orderentry/MouseHandyInputPane.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/orderentry/OrderConfirmDlg.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInputPanes.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/ProductInfoText.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"

// Last: its macros clash with the field names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace ordertest;

namespace {

PlatformStru_ProductInfo Product(const char* id, const char* utf8Name, const char* exchange, char cls = '1')
{
    PlatformStru_ProductInfo p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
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

// Making the volume chooser writes a trace line to the program's log before and after each button.
TEST_F(MouseHandyPane, VolumeChooserTracesTheMakingOfEachButton)
{
    char tmpl[] = "/tmp/qm_volumetrace_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = tmpl;
    qm::SetModuleFilePathOverride((dir + "/Quillmarsh").c_str());
    auto* chooser = new MouseHandyInputPaneVolume(top);
    qm::SetModuleFilePathOverride(nullptr);
    std::string log;
    if (DIR* d = opendir((dir + "/log_Quillmarsh").c_str())) {
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "log-", 4) == 0) {
                std::ifstream in(dir + "/log_Quillmarsh/" + e->d_name, std::ios::binary);
                log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        closedir(d);
    }
    const void* parent = chooser->FindWindow(1)->GetParent();
    size_t at = 0;
    for (int i = 0; i < 9; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, Gbk("即将创建m_button[%d], pParent=%lx, id=%d, label=%d").c_str(), i, (unsigned long)(uintptr_t)parent,
                      i + 1, chooser->Volume(i));
        const size_t before = log.find(line, at);
        EXPECT_NE(std::string::npos, before) << i << "\n" << log;
        std::snprintf(line, sizeof line, Gbk("完成创建m_button[%d]=%lx").c_str(), i, (unsigned long)(uintptr_t)chooser->FindWindow(i + 1));
        const size_t after = log.find(line, before == std::string::npos ? at : before);
        EXPECT_NE(std::string::npos, after) << i << "\n" << log;
        if (after != std::string::npos) at = after;
    }
    chooser->Destroy();
    std::system(("rm -rf '" + dir + "'").c_str());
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

namespace {

wxPoint CentreOf(wxWindow* w) { return w->GetScreenRect().GetPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2); }

} // namespace

// The confirm dialog is modal: a click on a row's price field opens the row's digit pad under
// it, the pad's buttons type and give commands, and its market button makes the dialog warn.
TEST_F(MouseHandyPane, ConfirmRowDigitPadWorksInTheModalDialog)
{
    OrderList list;
    AddOrderItem(&list, "880001", "rb2510", 1, 0, 2, 0, 0, 0, 0, 1, 1, 0, 3500);
    ConfirmRequest request{1, 3600, 3400, 0, 0, ConfirmContext(), "confirm", "", &list};
    COrderConfirmDlg* dlg = nullptr;
    wxTextCtrl* price = nullptr;
    CMouseHandyInputPaneDigit* pad = nullptr;
    std::vector<std::string> seen;  // the price field after each step
    bool warned = false, placed = false;
    int step = 0, ticks = 0;
    wxUIActionSimulator sim;
    auto clickOn = [&](wxWindow* w) {
        sim.MouseMove(CentreOf(w));
        sim.MouseClick();
    };
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<COrderConfirmDlg*>(w); d && d->IsShown()) dlg = d;
        if (!dlg) return;
        if (++ticks > 300) {  // never hang the run: give up after 15 s
            ADD_FAILURE() << "stopped at step " << step << " pad shown " << (pad && pad->IsShown()) << " pad "
                          << pad->GetScreenRect().GetTop() << " dialog bottom " << dlg->GetScreenRect().GetBottom()
                          << " dialog active " << dlg->IsActive();
            dlg->EndModal(wxID_NO);
            return;
        }
        if (!price) {
            price = static_cast<wxTextCtrl*>(dlg->FindWindow(2000));
            pad = dlg->m_rows[0]->DigitPad();
        }
        auto record = [&] { seen.push_back(std::string(price->GetValue().utf8_str())); };
        switch (step) {
        case 0:  // the pad stays hidden until the field is clicked
            if (pad->IsShown()) return;
            clickOn(price);
            ++step;
            break;
        case 1:
            if (!pad->IsShown()) return;
            placed = pad->GetScreenPosition() == wxPoint(price->GetScreenRect().GetLeft(), price->GetScreenRect().GetBottom() + 1);
            clickOn(pad->FindWindow(14));  // empty
            ++step;
            break;
        case 2:
            if (!price->IsEmpty()) return;
            clickOn(pad->FindWindow(1));  // the top row, over the dialog's lower part
            ++step;
            break;
        case 3:
            if (price->GetValue() != "1") return;
            record();
            wxtest::SaveScreenshot(pad, "ConfirmRow_DigitPad");
            clickOn(pad->FindWindow(16));  // last
            ++step;
            break;
        case 4:
        case 5:
        case 6:
            if (price->GetValue() == seen.back()) return;
            record();
            clickOn(pad->FindWindow(step == 6 ? 15 : 13 + step));  // bid, ask, then market
            ++step;
            break;
        case 7:
            if (!IsMarketPriceText(price->GetValue())) return;
            record();
            ++step;
            break;
        default:
            // The dialog's timer shows the market warning within 500 ms.
            if (!dlg->FindWindow(1852)->IsShown()) return;
            warned = true;
            wxtest::SaveScreenshot(dlg, "ConfirmRow_MarketWarning");
            wxCommandEvent yes(wxEVT_BUTTON, 5100);
            dlg->GetEventHandler()->ProcessEvent(yes);
            break;
        }
    });
    timer.Start(50);
    const ConfirmAnswer answer = RunOrderConfirmDialog(request);
    timer.Stop();
    EXPECT_TRUE(placed);
    EXPECT_EQ((std::vector<std::string>{"1", "3500", "3499", "3501", std::string(WxTxt("OLS_MARKET").utf8_str())}), seen);
    EXPECT_TRUE(warned);
    ASSERT_TRUE(answer.yes);
    // Confirmed with the market word: on this exchange a limit order at the upper limit.
    EXPECT_EQ('2', list.items[0].order.input.OrderPriceType);
    EXPECT_EQ(3600, list.items[0].order.input.LimitPrice);
}

TEST_F(MouseHandyPane, ConfirmRowDigitPadCommandsAndTheSetting)
{
    OrderList list;
    AddOrderItem(&list, "880001", "rb2510", 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 3500);
    COrderConfirmDlg dlg;
    dlg.m_priceTick = 1;
    dlg.m_count = 1;
    dlg.m_items[0] = &list.items[0];
    dlg.Show();
    wxtest::Settle(&dlg);
    COrderConfirmPanel* row = dlg.m_rows[0];
    auto* price = static_cast<wxTextCtrl*>(dlg.FindWindow(2000));
    auto command = [&](const std::string& text) {
        int32_t entry = 0;
        PutShareData(text.c_str(), nullptr, entry, 0, 0);
        wxCommandEvent e(wxEVT_MOUSE_INPUT_DIGIT, -1);
        e.SetInt(entry);
        row->GetEventHandler()->ProcessEvent(e);
        EXPECT_FALSE(GetShareData(entry, nullptr, nullptr, nullptr, 0, nullptr)) << "the entry is taken";
        return std::string(price->GetValue().utf8_str());
    };
    price->ChangeValue("");
    EXPECT_EQ("", command("9,0"));  // unknown command
    EXPECT_EQ("-", command("0,m"));
    EXPECT_EQ("-3", command("0,3"));
    EXPECT_EQ("-3.", command("0,n"));
    EXPECT_EQ("-3", command(std::string("0,") + char(8)));
    // An unset price shows "-".
    svc.quotes["rb2510"].LastPrice = std::numeric_limits<double>::max();
    EXPECT_EQ("-", command("3,0"));
    // Without a quote the bid, ask and last commands leave the field as it is.
    svc.quotes.erase("rb2510");
    for (const char* quoteCommand : {"3,0", "4,0", "5,0"}) {
        price->ChangeValue("3488");
        EXPECT_EQ("3488", command(quoteCommand)) << quoteCommand;
    }
    // A shared entry that is gone does nothing.
    wxCommandEvent gone(wxEVT_MOUSE_INPUT_DIGIT, -1);
    gone.SetInt(987654);
    row->GetEventHandler()->ProcessEvent(gone);
    EXPECT_EQ("3488", std::string(price->GetValue().utf8_str()));
    // The setting off: a click on the price field opens no pad.
    CfgMgr::GetInstance()->GetOrderCfg()->bMouseInputPrice.value = false;
    wxCommandEvent click(wxEVT_PRICE_FIELD_CLICK, 2000);
    row->GetEventHandler()->ProcessEvent(click);
    wxtest::Settle(&dlg);
    EXPECT_FALSE(row->DigitPad()->IsShown());
    CfgMgr::GetInstance()->GetOrderCfg()->bMouseInputPrice.value = true;
    row->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(row->DigitPad()->IsShown());
    dlg.Hide();
}

namespace {

// The order-type panel of a service of another platform type, in the module window.
class NorvPanes : public MouseHandyPane {
protected:
    void SetUp() override
    {
        svc.platformType = 2;
        MouseHandyPane::SetUp();
        norv = panel->NorvPanel();
        ASSERT_TRUE(norv && norv->IsShown());
        norv->SetInstrumentID("");
    }
    wxTextCtrl* norvField(int id) { return static_cast<wxTextCtrl*>(norv->FindWindow(id)); }
    void RealClick(wxWindow* w)
    {
        ASSERT_TRUE(wxtest::MovePointerTo(CentreOf(w)));
        wxUIActionSimulator().MouseClick();
    }
    // A key as the main window forwards it to the module, the focus in the field of the id.
    bool Carry(int id, int code)
    {
        if (wxWindow* w = panel->FindWindow(id)) w->SetFocus();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, key);
        panel->GetEventHandler()->ProcessEvent(carrier);
        return carrier.GetSkipped();
    }
    bool HasFocusIn(wxWindow* w)
    {
        for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
            if (f == w) return true;
        return false;
    }
    CNorvOrderInputPanel* norv = nullptr;
};

} // namespace

TEST_F(NorvPanes, ContractChooserOnAClickAndWhileTyping)
{
    RealClick(norvField(ID_NOIP_CONTRACT));
    ASSERT_TRUE(wxtest::WaitFor([&] { return norv->Panes()->Contract() && norv->Panes()->Contract()->IsShown(); }));
    CMouseHandyInputPane* pane = norv->Panes()->Contract();
    const wxRect f = norvField(ID_NOIP_CONTRACT)->GetScreenRect();
    EXPECT_EQ(wxPoint(f.GetLeft(), f.GetBottom() + 1), pane->GetScreenPosition());
    EXPECT_TRUE(pane->FindWindow(1)->IsShown());  // the product buttons
    wxtest::Settle(pane);
    wxtest::SaveScreenshot(top, "NorvPanes_Panel");
    wxtest::SaveScreenshot(pane, "NorvPanes_Chooser");
    // A product, then a contract of it: the field takes it, the module hears of it.
    RealClick(pane->FindWindow(4));  // 螺纹钢
    ASSERT_TRUE(wxtest::WaitFor([&] { return pane->IsContractListShown(); }));
    EXPECT_EQ((std::vector<std::string>{"rb2510  (螺纹钢)", "rb2511  (螺纹钢)"}), Rows(pane));
    pane->ChooseRow(1);
    EXPECT_TRUE(wxtest::WaitFor([&] { return norv->GetInstrumentID() == "rb2511"; }));
    EXPECT_FALSE(pane->IsShown());
    EXPECT_TRUE(wxtest::WaitFor([&] { return !svc.subscriptions.empty() && svc.subscriptions.back() == std::make_pair(std::string("rb2511"), 0); }));
    // Typing filters the chooser; a whole contract closes it.
    norv->SetInstrumentID("");
    norvField(ID_NOIP_CONTRACT)->SetFocus();
    // The pointer off the chooser: without a window manager the keyboard follows it.
    ASSERT_TRUE(wxtest::MovePointerTo(CentreOf(norvField(ID_NOIP_CONTRACT))));
    wxUIActionSimulator sim;
    sim.Text("cu");
    ASSERT_TRUE(wxtest::WaitFor([&] { return norv->GetInstrumentID() == "cu" && pane->IsShown(); }));
    EXPECT_EQ((std::vector<std::string>{"cu2508  (铜)", "cu2509  (铜)"}), Rows(pane));
    sim.Text("2509");
    EXPECT_TRUE(wxtest::WaitFor([&] { return norv->GetInstrumentID() == "cu2509" && !pane->IsShown(); }))
        << norv->GetInstrumentID() << " " << pane->IsShown() << " " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0)
        << " pane active " << pane->IsActive() << " top active " << top->IsActive();
    // The panel hidden takes its panes with it.
    RealClick(norvField(ID_NOIP_CONTRACT));
    ASSERT_TRUE(wxtest::WaitFor([&] { return pane->IsShown(); }));
    norv->Hide();
    EXPECT_FALSE(pane->IsShown());
}

TEST_F(NorvPanes, DigitAndVolumeChoicesAndTheColoursOfTheSettings)
{
    // The volume chooser's button gives the volume.
    MouseHandyInputPaneVolume* volumes = norv->Panes()->Volume();
    ASSERT_TRUE(volumes && norv->Panes()->Digit());
    Press(volumes, 6);
    Deliver();
    EXPECT_EQ(volumes->Volume(5), norv->GetVolume());
    // The digit pad's commands act on the field the event names; a pad's own event (-1) on none.
    auto digit = [&](int target, const std::string& text) {
        int32_t entry = 0;
        PutShareData(text.c_str(), nullptr, entry, 0, 0);
        wxCommandEvent e(wxEVT_MOUSE_INPUT_DIGIT, target);
        e.SetInt(entry);
        norv->GetEventHandler()->ProcessEvent(e);
    };
    norvField(ID_NOIP_PRICE)->ChangeValue("35");
    digit(ID_NOIP_PRICE, "0,7");
    EXPECT_EQ("357", norv->GetPriceText());
    digit(-1, "1,0");
    EXPECT_EQ("357", norv->GetPriceText());
    digit(ID_NOIP_PRICE, "2,0");
    EXPECT_TRUE(IsMarketPriceText(norv->GetPriceText()));
    digit(ID_NOIP_PRICE, "1,0");
    EXPECT_EQ("", norv->GetPriceText());
    // New colours of the settings reach the panel with the main window's notice.
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    norv->SetDirection(false);
    o->SellColor.value = 0x00336699;
    wxCommandEvent changed(wxEVT_CFG_CHANGED, 0);
    panel->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(ColourFromCfg(0x00336699), norv->m_panelColour);
    EXPECT_EQ(ColourFromCfg(0x00336699), norv->FindWindow(ID_NOIP_CONTRACT_LABEL)->GetBackgroundColour());
    wxtest::Settle(top);
    wxtest::SaveScreenshot(top, "NorvPanes_SellColour");
}

// Enter in the contract field closes the pick list, in the price field the digit pad; Down in
// the contract field steps into the pick list, where the arrows and Enter choose a contract.
TEST_F(MouseHandyPane, EnterClosesThePanesAndDownStepsIntoThePickList)
{
    input()->SetInstrumentID("");
    Click(ID_OIP_CONTRACT, wxEVT_CONTRACT_FIELD_CLICK);
    CMouseHandyInputPane* pane = panes()->Contract();
    ASSERT_TRUE(pane && pane->IsShown());
    auto carry = [&](int id, int code) {
        field(id)->SetFocus();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, key);
        panel->GetEventHandler()->ProcessEvent(carrier);
        return carrier.GetSkipped();
    };
    carry(ID_OIP_CONTRACT, WXK_RETURN);
    EXPECT_FALSE(pane->IsShown());
    Click(ID_OIP_PRICE, wxEVT_PRICE_FIELD_CLICK);
    ASSERT_TRUE(panes()->Digit()->IsShown());
    carry(ID_OIP_PRICE, WXK_RETURN);
    EXPECT_FALSE(panes()->Digit()->IsShown());
    // Down while no list is shown walks the focus order as before.
    EXPECT_FALSE(carry(ID_OIP_CONTRACT, WXK_DOWN));
    EXPECT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() && wxWindow::FindFocus() != field(ID_OIP_CONTRACT); }));
    // Typed text shows the list; Down takes the keyboard into it.
    field(ID_OIP_CONTRACT)->SetFocus();
    field(ID_OIP_CONTRACT)->SetValue("cu");
    ASSERT_TRUE(pane->IsShown());
    EXPECT_FALSE(carry(ID_OIP_CONTRACT, WXK_DOWN));
    wxListCtrl* list = pane->ContractList();
    auto inList = [&] {
        for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
            if (f == list) return true;
        return false;
    };
    ASSERT_TRUE(wxtest::WaitFor([&] { return pane->IsActive() && inList(); }, 3000));
    EXPECT_EQ(0, list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    wxtest::SaveScreenshot(pane, "MouseHandyPane_SteppedIn");
    // Real keys in the list: Down to the second contract, Enter chooses it.
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 1; }));
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(wxtest::WaitFor([&] { return input()->GetInstrumentID() == "cu2509"; }));
    EXPECT_FALSE(pane->IsShown());
}

TEST_F(NorvPanes, EnterAndDownInTheOrderTypePanel)
{
    norvField(ID_NOIP_CONTRACT)->SetFocus();
    norvField(ID_NOIP_CONTRACT)->SetValue("rb");
    EXPECT_FALSE(norv->Panes()->Contract());
    // The chooser comes with the first click; typing then filters it.
    RealClick(norvField(ID_NOIP_CONTRACT));
    CMouseHandyInputPane* pane = nullptr;
    ASSERT_TRUE(wxtest::WaitFor([&] { return (pane = norv->Panes()->Contract()) && pane->IsShown(); }));
    Carry(ID_NOIP_CONTRACT, WXK_RETURN);
    EXPECT_FALSE(pane->IsShown());
    norvField(ID_NOIP_CONTRACT)->SetValue("rb");
    ASSERT_TRUE(pane->IsShown());
    EXPECT_FALSE(Carry(ID_NOIP_CONTRACT, WXK_DOWN));
    EXPECT_TRUE(wxtest::WaitFor([&] { return pane->IsActive() && HasFocusIn(pane->ContractList()); }));
    OpenDigitPadUnder(norv->Panes()->Digit(), norvField(ID_NOIP_PRICE));
    ASSERT_TRUE(norv->Panes()->Digit()->IsShown());
    Carry(ID_NOIP_PRICE, WXK_RETURN);
    EXPECT_FALSE(norv->Panes()->Digit()->IsShown());
}

// The chooser's list takes the chooser's focus when it is shown, also while the chooser is not
// the active window: the keyboard is in the list once the chooser becomes active.
TEST_F(MouseHandyPane, ShownListsTakeTheChoosersFocusWhileItIsNotActive)
{
    Click(ID_OIP_CONTRACT, wxEVT_CONTRACT_FIELD_CLICK);
    CMouseHandyInputPane* pane = panes()->Contract();
    ASSERT_TRUE(pane && pane->IsShown());
    ASSERT_TRUE(wxtest::WaitFor([&] { top->Raise(); return top->IsActive(); }, 3000));
    ASSERT_FALSE(pane->IsActive());
    auto focusIn = [](wxWindow* w) {
        for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
            if (f == w) return true;
        return false;
    };
    struct Case {
        int style;  // ContractListStyle: 1 product buttons, 2 the plain list
        const char* text;
    };
    for (const Case& c : {Case{1, "rb"}, Case{2, ""}}) {
        CfgMgr::GetInstance()->GetOrderCfg()->ContractListStyle.value = c.style;
        field(ID_OIP_CONTRACT)->SetFocus();
        ASSERT_TRUE(wxtest::WaitFor([&] { return focusIn(field(ID_OIP_CONTRACT)) && top->IsActive(); }));
        wxListCtrl* list = c.style == 1 ? pane->ContractList() : pane->AllContractList();
        pane->UpdateList(c.text, false);
        ASSERT_TRUE(list->IsShown()) << c.style;
        // The keyboard stays in the field meanwhile.
        wxtest::WaitFor([] { return false; }, 100);
        EXPECT_TRUE(focusIn(field(ID_OIP_CONTRACT)) && top->IsActive()) << c.style;
        // Activated from outside (not by the program's own focus call), the chooser's keyboard is in the list.
        pane->Raise();
        EXPECT_TRUE(wxtest::WaitFor([&] { return pane->IsActive() && focusIn(list); }, 3000)) << c.style;
    }
}

// Real keys typed into the contract field stay there while the chooser shows its list.
TEST_F(MouseHandyPane, TypingGoesOnInTheFieldWhileTheChooserListsContracts)
{
    wxUIActionSimulator sim;
    top->Raise();
    wxtest::WaitFor([&] { return top->IsActive(); });
    sim.MouseMove(CentreOf(field(ID_OIP_CONTRACT)));
    wxtest::WaitFor([] { return false; }, 50);
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return panes()->Contract() && panes()->Contract()->IsShown(); }));
    CMouseHandyInputPane* pane = panes()->Contract();
    sim.Text("cu");
    wxtest::WaitFor([&] { return input()->GetInstrumentID() == "cu"; });
    wxtest::WaitFor([] { return false; }, 300);
    sim.Text("2509");
    EXPECT_TRUE(wxtest::WaitFor([&] { return input()->GetInstrumentID() == "cu2509"; }))
        << input()->GetInstrumentID() << " pane active " << pane->IsActive() << " top active " << top->IsActive();
}

namespace {

// Whether the window's X window is on the screen now, asked of the X server (not the toolkit).
bool MappedOnScreen(wxWindow* window)
{
    using GetWindow = void* (*)(void*);
    using GetXid = unsigned long (*)(void*);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getXid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    void* gdkWindow = getWindow && window->GetHandle() ? getWindow(window->GetHandle()) : nullptr;
    Display* d = wxGetX11Display();
    XWindowAttributes a;
    return gdkWindow && getXid && d && XGetWindowAttributes(d, getXid(gdkWindow), &a) && a.map_state == IsViewable;
}

} // namespace

// A pane shown and hidden again before the display answered (the field clicked and a key typed
// at once on a busy display): the display's late notice that the window was mapped leaves the
// pane hidden, and the next click brings it on the screen, where its own way of closing works.
TEST_F(MouseHandyPane, APaneHiddenBeforeTheDisplayAnsweredComesWithTheNextClick)
{
    struct Case {
        const char* name;
        int fieldId;
        wxEventType click;
        std::function<wxWindow*()> pane;
        std::function<void()> hide;  // at once, as a typed key does
        bool hookHides;              // a move elsewhere closes it; else a click outside
    };
    const Case cases[] = {
        {"contract", ID_OIP_CONTRACT, wxEVT_CONTRACT_FIELD_CLICK, [&] { return (wxWindow*)panes()->Contract(); },
         [&] { panes()->OnContractTyped(""); }, true},
        {"digit", ID_OIP_PRICE, wxEVT_PRICE_FIELD_CLICK, [&] { return (wxWindow*)panes()->Digit(); },
         [&] { panes()->OnEnter(ID_OIP_PRICE); }, true},
        // The toolkit's pop-up window takes no flag from the late notice: the same route, for
        // comparison.
        {"volume", ID_OIP_VOLUME, wxEVT_VOLUME_FIELD_CLICK, [&] { return (wxWindow*)panes()->Volume(); },
         [&] { panes()->Volume()->Dismiss(); }, false},
    };
    wxUIActionSimulator sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown and hidden with no turn of the event loop between: the map notice comes after.
        wxCommandEvent click(c.click, c.fieldId);
        input()->GetEventHandler()->ProcessEvent(click);
        wxWindow* pane = c.pane();
        ASSERT_TRUE(pane && pane->IsShown());
        c.hide();
        ASSERT_FALSE(pane->IsShown());
        XSync(wxGetX11Display(), False);
        wxtest::Settle(top);
        ASSERT_FALSE(MappedOnScreen(pane));
        EXPECT_FALSE(pane->IsShown()) << "the late map notice counts the pane as shown";
        Click(c.fieldId, c.click);
        EXPECT_TRUE(wxtest::WaitFor([&] { return MappedOnScreen(pane); })) << "the click brought no pane";
        EXPECT_TRUE(pane->IsShown());
        const wxPoint away = top->GetScreenRect().GetTopLeft() + wxPoint(450, 300);
        sim.MouseMove(away);
        sim.MouseMove(away + wxPoint(10, 10));
        if (!c.hookHides) {
            // A click outside the pop-up, again while it stays: its grab may come late.
            for (int i = 0; i < 20 && pane->IsShown(); ++i) {
                sim.MouseClick();
                wxtest::WaitFor([&] { return !pane->IsShown(); }, 500);
            }
        }
        EXPECT_TRUE(wxtest::WaitFor([&] { return !pane->IsShown(); })) << "the pane's own closing is gone";
        XSync(wxGetX11Display(), False);
        EXPECT_TRUE(wxtest::WaitFor([&] { return !MappedOnScreen(pane); }));
    }
}

namespace {

// Clicks the field with the keys waiting behind the click before the program takes any of them
// (a terminal that has fallen behind), then checks that the pane is gone, that the field holds
// the text and, when keyboard is set, that the field has the focus.
void ClickWithKeysWaiting(wxFrame* top, wxTextCtrl* field, const std::vector<unsigned long>& keys,
                          const std::function<wxWindow*()>& pane, const char* text, bool keyboard,
                          const std::string& shot)
{
    ASSERT_TRUE(wxtest::WaitFor([&] {
        top->Raise();
        return top->IsActive() && wxWindow::FindFocus() != field;
    }));
    ASSERT_TRUE(wxtest::MovePointerTo(CentreOf(field)));
    ASSERT_TRUE(wxtest::ClickThenKeys(keys));
    EXPECT_TRUE(wxtest::WaitFor([&] { return field->GetValue() == text; })) << field->GetValue();
    // Whatever was left to run has run.
    XSync(wxGetX11Display(), False);
    wxtest::Settle(top);
    EXPECT_TRUE(pane() && !pane()->IsShown()) << "the pane came after the keys";
    EXPECT_FALSE(pane() && MappedOnScreen(pane()));
    EXPECT_EQ(text, field->GetValue());
    if (keyboard) {
        EXPECT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == field; }))
            << "the focus left the clicked field";
    }
    wxtest::SaveScreenshot(top, shot);
}

} // namespace

// The click's pane comes before the keys that wait behind the click, so the keys act on it and
// on the clicked field. The contract typed whole closes the pick list; Esc closes the digit pad
// and the price goes on in its field; a digit in the volume pop-up closes it and the next digit
// goes on in the field.
TEST_F(MouseHandyPane, AClickActsBeforeTheKeysQueuedBehindIt)
{
    struct Case {
        const char* name;
        int fieldId;
        std::vector<unsigned long> keys;
        std::function<wxWindow*()> pane;
        const char* text;  // the clicked field's text afterwards
        // The panel's window keeps the keyboard. The volume pop-up closed before the display
        // mapped it leaves the keyboard with the display (the keys after it still reach the field
        // under the pointer).
        bool windowKeepsKeyboard;
    };
    const Case cases[] = {
        {"contract", ID_OIP_CONTRACT, {XK_r, XK_b, XK_2, XK_5, XK_1, XK_0},
         [&] { return (wxWindow*)panes()->Contract(); }, "rb2510", true},
        {"digit", ID_OIP_PRICE, {XK_Escape, XK_3, XK_5, XK_0, XK_5}, [&] { return (wxWindow*)panes()->Digit(); },
         "3505", true},
        {"volume", ID_OIP_VOLUME, {XK_7, XK_5}, [&] { return (wxWindow*)panes()->Volume(); }, "75", false},
    };
    // The keys reach the panel as the main window hands them on.
    top->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& key) {
        KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, key);
        carrier.StopPropagation();
        if (!panel->GetEventHandler()->ProcessEvent(carrier) || carrier.GetSkipped()) key.Skip();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field(c.fieldId)->ChangeValue("");
        input()->FindWindow(ID_OIP_DIRECTION)->SetFocus();
        ClickWithKeysWaiting(top, field(c.fieldId), c.keys, c.pane, c.text, c.windowKeepsKeyboard,
                             std::string("MouseHandyPane_ClickThenKeys_") + c.name);
    }
}

// The same in the order-type panel's contract field.
TEST_F(NorvPanes, AClickActsBeforeTheKeysQueuedBehindIt)
{
    norv->FindWindow(ID_NOIP_DIRECTION)->SetFocus();
    ClickWithKeysWaiting(top, norvField(ID_NOIP_CONTRACT), {XK_r, XK_b, XK_2, XK_5, XK_1, XK_0},
                         [&] { return (wxWindow*)norv->Panes()->Contract(); }, "rb2510", true,
                         "NorvPanes_ClickThenKeys");
}
