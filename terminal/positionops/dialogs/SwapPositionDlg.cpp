/*
 * Exchanges two positions through four orders: A closes position 1, B opens its contract with
 * position 2's direction and lots, C closes position 2, D opens its contract with position 1's.
 * InitData loads settings, choices and prices; OnStart checks the pair and SubmitSwap turns the
 * form into two tasks, each with a close and an open group. The service reports back through
 * posted events, and the handlers take each entry and sort it by task and group. Controls, order
 * packages and lists share the index 0 to 3 for A to D. A SwapID of 0 means that no swap was
 * started.
 */
#include "terminal/positionops/dialogs/SwapPositionDlg.h"

#include <cstring>
#include <set>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PositionTaskCfgMgrs.h"
#include "terminal/positionops/NumericControls.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

using posops::Fmt;
using posops::Label;
using posops::kActions;
using posops::kPrice;
using posops::kSigned;

namespace {

// These three texts fill the progress pages until OnMovePositionTimer writes real figures with
// formats of its own. Each is also the key Label looks up, so a changed wording here needs the
// same change in the language table.
const char* const kSwapRunTime = "执行时间_秒，已重试_次，剩余_次重试机会";
const char* const kCloseCount = "原始合约平仓_秒后，按最新价浮动_个价位改单";
const char* const kOpenCount = "目标合约平仓_秒后，按最新价浮动_个价位改单";
const char* const kSwapInterruptQuestion =
    "仓位互换操作正在进行中，是否确认打断此操作？\n注：已进行的仓位操作和现有挂单均会维持现状";
// Per order A-D: the change-line prefix and the progress texts' ids.
const char* const kPrefixes[4] = {"仓位1原始合约", "仓位1目标合约", "仓位2原始合约", "仓位2目标合约"};
// Read as kRunIds[base + group]: base is 0 for the first task and 2 for the second, group is 0 for
// closing and 1 for opening. The open group of the second task gives 2 + 1 = 3, which is order D.
const int kRunIds[4] = {CSwapPositionDlg::ID_RUN_A, CSwapPositionDlg::ID_RUN_B, CSwapPositionDlg::ID_RUN_C,
                        CSwapPositionDlg::ID_RUN_D};
const int kCountIds[4] = {CSwapPositionDlg::ID_COUNT_A, CSwapPositionDlg::ID_COUNT_B, CSwapPositionDlg::ID_COUNT_C,
                          CSwapPositionDlg::ID_COUNT_D};

// '2' counts as long; any other value gives the sell text. Admits and OnStart compare directions
// by this text, which works as long as the table's two texts differ.
wxString DirectionText(const PlatformStru_Position& p) { return LangText(p.PosiDirection == '2' ? "OLS_BUY" : "OLS_SELL"); }

} // namespace

// Combo, radio and spin events from the nested pages travel up to the dialog as command events, so
// one entry with wxID_ANY serves each kind and the handler sorts by id. The table names wxDialog
// as its base; CPositionTaskDlg declares no table, so nothing is skipped.
wxBEGIN_EVENT_TABLE(CSwapPositionDlg, wxDialog)
    EVT_COMBOBOX(wxID_ANY, CSwapPositionDlg::OnComboSelected)
    EVT_RADIOBUTTON(wxID_ANY, CSwapPositionDlg::OnPriceTypeSelected)
    EVT_CHECKBOX(CSwapPositionDlg::ID_PAIR_RULE, CSwapPositionDlg::OnPairRuleChecked)
    EVT_SPIN_UP(wxID_ANY, CSwapPositionDlg::OnSpinUp)
    EVT_SPIN_DOWN(wxID_ANY, CSwapPositionDlg::OnSpinDown)
    EVT_BUTTON(CSwapPositionDlg::ID_RESET, CSwapPositionDlg::OnReset)
    EVT_BUTTON(CSwapPositionDlg::ID_START, CSwapPositionDlg::OnStart)
    EVT_BUTTON(CSwapPositionDlg::ID_EDIT, CSwapPositionDlg::OnEdit)
    EVT_BUTTON(CSwapPositionDlg::ID_INTERRUPT, CSwapPositionDlg::OnInterrupt)
    EVT_BUTTON(CSwapPositionDlg::ID_CLOSE, CSwapPositionDlg::OnCloseButton)
    EVT_CLOSE(CSwapPositionDlg::OnClose)
    EVT_CHILD_FOCUS(CSwapPositionDlg::OnChildFocus)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_TIMER, CSwapPositionDlg::OnMovePositionTimer)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_ORDER, CSwapPositionDlg::OnMovePositionOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_TRADE, CSwapPositionDlg::OnMovePositionTrade)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_STATUS, CSwapPositionDlg::OnMovePositionStatus)
wxEND_EVENT_TABLE()

CSwapPositionDlg::CSwapPositionDlg(wxWindow* parent)
    : CPositionTaskDlg(parent, wxSize(971, 544), "CSwapPositionDlg", __LINE__) {
    // Zeroed ids mark that no swap exists yet: the progress handlers drop their entries while
    // m_pair.SwapID is 0.
    std::memset(static_cast<void*>(&m_pair), 0, sizeof m_pair);
    std::memset(static_cast<void*>(&m_task1), 0, sizeof m_task1);
    std::memset(static_cast<void*>(&m_task2), 0, sizeof m_task2);
    BuildForm();
    Centre(wxBOTH);
}

CSwapPositionDlg::~CSwapPositionDlg() {
    // The price controls are freed through m_prices alone; m_groups holds the same four pointers
    // and must not free them too.
    for (CCustomSpinCtrl* p : m_prices) delete p;
}

// Places the controls at fixed pixel positions and fills the arrays that the other methods walk by
// order index. Ids of one kind of control must run from A to D without gaps, because the handlers
// turn an id back into an index by subtraction.
void CSwapPositionDlg::BuildForm() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    new wxStaticText(this, 10222, cfg ? qm::LanguageTextToWx(cfg->GetText("MARKETTYPE_CONFIRM_MESSAGE")) : wxString(),
                     wxPoint(5, 5), wxDefaultSize, 0, "staticText");
    auto text = [](wxWindow* parent, int id, const char* name, const char* label, int x, int y) {
        return new wxStaticText(parent, id, Label(label), wxPoint(x, y), wxDefaultSize, 0, name);
    };
    text(this, 10173, "WxStaticText1", "仓位1:", 7, 35);
    // Read-only, so the value is the text of an entry and can be looked up in m_choices.
    m_choice1 = new wxComboBox(this, ID_CHOICE1, wxString(), wxPoint(48, 32), wxSize(103, 20), 0, nullptr, wxCB_READONLY,
                               wxDefaultValidator, "WxComboBox1");
    text(this, 10174, "WxStaticText2", "仓位2:", 197, 35);
    m_choice2 = new wxComboBox(this, ID_CHOICE2, wxString(), wxPoint(243, 32), wxSize(113, 20), 0, nullptr,
                               wxCB_READONLY, wxDefaultValidator, "WxComboBox2");
    text(this, 10175, "WxStaticText3", "进行仓位互换", 370, 35);
    m_pairRule = new wxCheckBox(this, ID_PAIR_RULE, Label("只能在相同数量不同方向间互换"), wxPoint(471, 34), wxSize(189, 16),
                                0, wxDefaultValidator, "WxCheckBox1");
    TakeNaturalSize(m_pairRule);
    text(this, 10184, "WxStaticText12", "操作顺序", 690, 36);
    // The index, not the text, goes into the settings and to the service as OperateOrder: 0 closes
    // first and then opens, 1 does both at once. Swapping the two entries would reverse the
    // meaning of settings already stored.
    wxArrayString orders;
    orders.Add(Label("先平后开"));
    orders.Add(Label("同时平开"));
    m_orderCombo = new wxComboBox(this, ID_ORDER, orders[0], wxPoint(750, 32), wxSize(123, 20), orders, wxCB_READONLY,
                                  wxDefaultValidator, "WxComboBox3");
    m_orderCombo->SetSelection(0);

    auto* settings = new wxNotebook(this, 10168, wxPoint(8, 61), wxSize(490, 410), 0, "notebook");
    auto* progress = new wxNotebook(this, 10167, wxPoint(508, 61), wxSize(446, 408), 0, "notebook");
    auto page = [](wxNotebook* book, int id, const char* title, const wxSize& size) {
        auto* p = new wxPanel(book, id, wxPoint(4, 23), size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        book->AddPage(p, Label(title));
        return p;
    };
    wxPanel* prices = page(settings, 10169, "价格设置", wxSize(482, 383));
    wxPanel* timeouts = page(settings, 10170, "超时设置", wxSize(482, 383));
    wxPanel* progress1 = page(progress, 10171, "仓位1执行情况", wxSize(438, 381));
    wxPanel* progress2 = page(progress, 10172, "仓位2执行情况", wxSize(438, 381));

    new wxButton(this, ID_RESET, Label("重置"), wxPoint(318, 477), wxSize(78, 24), 0, wxDefaultValidator, "WxButton1");
    // Start and edit share one spot, and so do interrupt and close. A step that shows one of a
    // pair has to hide the other, or the two lie on top of each other.
    new wxButton(this, ID_START, Label("开始"), wxPoint(406, 476), wxSize(75, 25), 0, wxDefaultValidator, "WxButton2");
    new wxButton(this, ID_EDIT, Label("编辑"), wxPoint(406, 476), wxSize(70, 24), 0, wxDefaultValidator, "WxButton2");
    new wxButton(this, ID_INTERRUPT, Label("取消"), wxPoint(857, 477), wxSize(61, 26), 0, wxDefaultValidator, "WxButton3");
    new wxButton(this, ID_CLOSE, Label("关闭"), wxPoint(857, 477), wxSize(61, 26), 0, wxDefaultValidator, "WxButton3");

    // Price page: one row block per order.
    new wxStaticBox(prices, 10155, Label("仓位1开平"), wxPoint(6, 5), wxSize(469, 173), 0, "groupBox");
    new wxStaticBox(prices, 10158, Label("仓位2开平"), wxPoint(6, 186), wxSize(470, 183), 0, "groupBox");
    struct RowSpec {
        int planId;
        const char* planName;
        const char* plan;
        int planY;
        int boxId, boxY, boxH;
        int radioIds[4];
        const char* radioNames[4];
        int radioY;
        int firstX;
        int labelId;
        const char* labelName;
        int labelX, labelY;
        const char* editName;
        int editY;
    };
    // One row per order, A to D; the row number is also the index into m_groups and m_prices.
    static const RowSpec kRows[4] = {
        {ID_TEXT_A, "WxStaticText4", "仓位1: ___ 平仓 __ __手 按以下价格", 26, 10156, 47, 46, {10118, 10119, 10120, 10121},
         {"WxRadioButton1", "WxRadioButton3", "WxRadioButton4", "WxRadioButton5"}, 66, 20, 10177, "WxStaticText5", 236, 67,
         "WxEdit1", 65},
        {ID_TEXT_B, "WxStaticText6", "仓位1: ___ 开仓 __ __手 按以下价格", 100, 10157, 119, 48, {10122, 10123, 10124, 10125},
         {"WxRadioButton2", "WxRadioButton8", "WxRadioButton9", "WxRadioButton10"}, 141, 20, 10179, "WxStaticText7", 236,
         142, "WxEdit2", 138},
        {ID_TEXT_C, "WxStaticText8", "仓位2: ___ 平仓 __ __手 按以下价格", 209, 10159, 230, 48, {10126, 10127, 10128, 10129},
         {"WxRadioButton6", "WxRadioButton13", "WxRadioButton14", "WxRadioButton15"}, 251, 21, 10181, "WxStaticText9", 237,
         252, "WxEdit3", 248},
        {ID_TEXT_D, "WxStaticText10", "仓位2: ___ 开仓 __ __手 按以下价格", 285, 10160, 307, 47, {10130, 10131, 10132, 10133},
         {"WxRadioButton7", "WxRadioButton18", "WxRadioButton19", "WxRadioButton20"}, 328, 20, 10183, "WxStaticText11", 236,
         329, "WxEdit4", 325},
    };
    // The position in this list is the price type: 0 market, 1 last, 2 bid or ask, 3 specified. It
    // is read back from the button's place in the group, so labels and radio ids must keep this
    // sequence.
    static const char* const kTypes[4] = {"市价", "最新价", "买卖价", "指定价"};
    for (int i = 0; i < 4; ++i) {
        const RowSpec& r = kRows[i];
        text(prices, r.planId, r.planName, r.plan, 17, r.planY);
        new wxStaticBox(prices, r.boxId, Label("限价价格设置"), wxPoint(11, r.boxY), wxSize(452, r.boxH), 0, "groupBox");
        // The first three buttons stand 73 pixels apart, at 20, 93 and 166 for order A. The fourth
        // jumps to 340 because the offset edit lies in between, from 293 to 331; the price it
        // stands for follows at 396.
        const int xs[4] = {r.firstX, r.firstX + 73, r.firstX + 146, 340};
        // Only the first button of a row starts a group. Without that, the sixteen buttons on this
        // panel would exclude one another, and choosing a type for B would clear A's.
        for (int k = 0; k < 4; ++k)
            m_groups[i].types.push_back(posops::MakeRadio(prices, r.radioIds[k], Label(kTypes[k]), wxPoint(xs[k], r.radioY),
                                                          wxSize(60, 17), k == 0, r.radioNames[k]));
        text(prices, r.labelId, r.labelName, "滑动价差", r.labelX, r.labelY);
        auto* offset = new CNumericTextCtrl(prices, ID_EDIT1 + i, "0", wxPoint(293, r.editY), wxSize(38, 21), r.editName);
        offset->ValidChars = kSigned;
        m_groups[i].offset = offset;
        // Wider than the form's 43 pixels: GTK's entry needs that for five digits.
        m_prices[i] = new CCustomSpinCtrl(prices, ID_PRICE_A + i, ID_SPIN_A + i, "0", wxPoint(396, r.editY),
                                          wxSize(52, 21), 0.01);
        // The step of 0.01 lasts until PresetPrices or SubmitSwap finds the contract's tick.
        // Unlike the offsets, a price takes no minus sign.
        m_prices[i]->Text->ValidChars = kPrice;
        m_groups[i].price = m_prices[i];
    }

    // Time-out page.
    text(timeouts, 10185, "WxStaticText13", "超时设置", 22, 17);
    m_outTime = new CNumericTextCtrl(timeouts, ID_EDIT5, "0", wxPoint(79, 15), wxSize(46, 21), "WxEdit5");
    text(timeouts, 10186, "WxStaticText14", "秒", 135, 17);
    text(timeouts, 10187, "WxStaticText15", "重试次数", 215, 17);
    m_retry = new CNumericTextCtrl(timeouts, ID_EDIT6, "0", wxPoint(271, 15), wxSize(46, 21), "WxEdit6");
    text(timeouts, 10188, "WxStaticText16", "次", 327, 17);
    new wxStaticBox(timeouts, 10161, Label("仓位1超时设置"), wxPoint(16, 48), wxSize(447, 82), 0, "groupBox");
    new wxStaticBox(timeouts, 10162, Label("仓位2超时设置"), wxPoint(16, 146), wxSize(449, 83), 0, "groupBox");
    struct ActionSpec {
        int labelId;
        const char* labelName;
        const char* label;
        int y;
        const char* comboName;
        int offsetLabelId;
        const char* offsetLabelName;
        const char* editName;
    };
    static const ActionSpec kActionRows[4] = {
        {10189, "WxStaticText17", "合约1平仓未成交处理", 72, "WxComboBox4", 10190, "WxStaticText18", "WxEdit7"},
        {10191, "WxStaticText19", "合约1开仓未成交处理", 101, "WxComboBox5", 10192, "WxStaticText20", "WxEdit8"},
        {10193, "WxStaticText21", "合约2平仓未成交处理", 164, "WxComboBox6", 10194, "WxStaticText22", "WxEdit9"},
        {10195, "WxStaticText23", "合约2开仓未成交处理", 195, "WxComboBox7", 10196, "WxStaticText24", "WxEdit10"},
    };
    // The place in this list is the action number used elsewhere: 1 and 2 take an offset, 0 and 3
    // do not, and 4 is the cancelling one that OnMovePositionStatus looks for. The settings store
    // the number as well, so the sequence of kActions must stay.
    wxArrayString actions;
    for (const char* a : kActions) actions.Add(Label(a));
    for (int i = 0; i < 4; ++i) {
        const ActionSpec& a = kActionRows[i];
        text(timeouts, a.labelId, a.labelName, a.label, 30, a.y + 4);
        m_groups[i].action = new wxComboBox(timeouts, ID_COMBO4 + i, actions[0], wxPoint(153, a.y), wxSize(145, 20),
                                            actions, wxCB_READONLY, wxDefaultValidator, a.comboName);
        m_groups[i].action->SetSelection(0);
        TakeNaturalHeight(m_groups[i].action);
        text(timeouts, a.offsetLabelId, a.offsetLabelName, "滑动价差", 318, a.y + 4);
        auto* e = new CNumericTextCtrl(timeouts, ID_EDIT7 + i, "0", wxPoint(378, a.y), wxSize(73, 21), a.editName);
        e->ValidChars = kSigned;
        m_groups[i].actionOffset = e;
    }
    for (wxComboBox* c : {m_choice1, m_choice2, m_orderCombo}) TakeNaturalHeight(c);

    // Progress pages: per position its close order above and its open order below.
    struct ProgressSpec {
        wxPanel* page;
        int texts[3];
        const char* names[3];
        int y;
        int bookId, fillsPanel, ordersPanel, fillsId, ordersId;
        const char* fillsName;
        const char* ordersName;
        const char* count;
    };
    // Not static like the tables above, because it holds the panels made in this call; a second
    // dialog would otherwise build its lists on the panels of the first.
    const ProgressSpec kProgress[4] = {
        {progress1, {ID_RUN_A, ID_COUNT_A, ID_CAPTION_A}, {"WxStaticText25", "WxStaticText26", "WxStaticText27"}, 10, 10218,
         10221, 10220, 10147, 10151, "WxListCtrl1", "WxListCtrl5", kCloseCount},
        {progress1, {ID_RUN_B, ID_COUNT_B, ID_CAPTION_B}, {"WxStaticText28", "WxStaticText29", "WxStaticText30"}, 194,
         10219, 10217, 10216, 10148, 10152, "WxListCtrl2", "WxListCtrl6", kOpenCount},
        {progress2, {ID_RUN_C, ID_COUNT_C, ID_CAPTION_C}, {"WxStaticText31", "WxStaticText32", "WxStaticText33"}, 10, 10215,
         10214, 10213, 10149, 10153, "WxListCtrl3", "WxListCtrl7", kCloseCount},
        {progress2, {ID_RUN_D, ID_COUNT_D, ID_CAPTION_D}, {"WxStaticText34", "WxStaticText35", "WxStaticText37"}, 194,
         10212, 10211, 10210, 10150, 10154, "WxListCtrl4", "WxListCtrl8", kOpenCount},
    };
    for (int i = 0; i < 4; ++i) {
        const ProgressSpec& p = kProgress[i];
        text(p.page, p.texts[0], p.names[0], kSwapRunTime, 13, p.y);
        text(p.page, p.texts[1], p.names[1], p.count, 13, p.y + 20);
        text(p.page, p.texts[2], p.names[2], "", 13, p.y + 40);
        // A block is 180 pixels high: text lines at 0, 20 and 40, then the notebook from 60 to
        // 180. The upper block starts at 10 and so ends at 190, just above the lower one's start
        // at 194.
        auto* book = new wxNotebook(p.page, p.bookId, wxPoint(13, p.y + 60), wxSize(414, 120), 0, "notebook");
        wxPanel* fills = page(book, p.fillsPanel, "成交情况", wxDefaultSize);
        wxPanel* ordersPage = page(book, p.ordersPanel, "委托状态", wxDefaultSize);
        m_fills[i] = new wxExtListCtrl(fills, p.fillsId, wxPoint(8, 7), wxSize(390, 80), wxLC_REPORT | wxBORDER_SIMPLE,
                                       wxDefaultValidator, p.fillsName);
        m_orderLists[i] = new wxExtListCtrl(ordersPage, p.ordersId, wxPoint(8, 7), wxSize(390, 80),
                                            wxLC_REPORT | wxBORDER_SIMPLE, wxDefaultValidator, p.ordersName);
        // Fills have fixed columns, set once here. The order lists get theirs in BuildOrderColumns
        // on each InitData, because those depend on which columns of list 8114 are visible.
        posops::BuildFillsColumns(m_fills[i]);
    }

    SetTitle(Label("仓位互换"));
    SetSize(971, 544);
    Centre(wxBOTH);
    // Reset and start stay visible; these three wait for a swap that runs or has ended.
    ShowButton(ID_EDIT, false);
    ShowButton(ID_INTERRUPT, false);
    ShowButton(ID_CLOSE, false);
    // Keys (Esc among them) reach the dialog only through a control that has the focus.
    m_choice1->SetFocus();
}

// The state is read from the buttons and not from a flag of its own: OnStart brings up edit, while
// ShowStopped and ShowEnded bring up close. Changing which buttons a step shows therefore changes
// whether OnClose asks its question.
bool CSwapPositionDlg::IsBusy() const { return ButtonShown(ID_EDIT) && !ButtonShown(ID_CLOSE); }

// Position1 must be set before the call, as the service and the preselection come from it. The
// sequence matters: the prices need m_svr; LoadSettings goes before ResetProgressTexts, whose
// EnableForm sets the offset edits by the loaded types and actions; the snapshot comes last so
// that it holds the finished form. Returns 0 in each case.
int CSwapPositionDlg::InitData(CMovePositionServiceThread* service, const std::vector<PlatformStru_Position>& positions) {
    m_service = service;
    m_positions = positions;
    m_svr = posops::ServiceOfAccount(Position1.Account);
    m_editing = false;
    BuildOrderColumns();
    LoadSettings();
    ResetProgressTexts();
    FillPositionChoices();
    ShowButton(ID_RESET, true);
    ShowButton(ID_START, true);
    ShowButton(ID_EDIT, false);
    ShowButton(ID_INTERRUPT, false);
    ShowButton(ID_CLOSE, false);
    TakeResetSnapshot();
    return 0;
}

// Builds the text shown in the choices, which is also the key of m_choices. When a contract and
// direction occur under different hedge flags, the positions concerned get the flag as a third
// part; otherwise the text has two parts.
wxString CSwapPositionDlg::ChoiceText(const PlatformStru_Position& p) const {
    const std::string id = posops::FieldText(p.InstrumentID, sizeof p.InstrumentID);
    bool shared = false;
    for (const PlatformStru_Position& o : m_positions)
        if (&o != &p && o.PosiDirection == p.PosiDirection && posops::FieldText(o.InstrumentID, sizeof o.InstrumentID) == id &&
            o.HedgeFlag != p.HedgeFlag)
            shared = true;
    const wxString base = qm::GbkToWx(id) + "," + DirectionText(p);
    // Positions that differ only in hedge flag each get their own entry.
    return shared ? base + "," + qm::LanguageTextToWx(CFieldValueTool::HedgeFlag2String(p.HedgeFlag)) : base;
}

// With the rule ticked, the directions must differ and the lots must match: for a long position of
// 3, short 3 is admitted, short 2 and long 3 are not. Without it, anything goes except the same
// contract in the same direction, even under another hedge flag. Either way a position is never
// offered as its own partner.
bool CSwapPositionDlg::Admits(const SwapPositionChoice& c, const SwapPositionChoice& first) const {
    if (m_pairRule->GetValue()) return c.DirectionText != first.DirectionText && c.Volume == first.Position.Position;
    return !(c.InstrumentID == first.InstrumentID && c.DirectionText == first.DirectionText);
}

// The pointer leads into m_choices and is good until FillPositionChoices clears that map. A text
// without an entry gives null, which callers have to test.
const SwapPositionChoice* CSwapPositionDlg::Find(const wxString& text) const {
    auto it = m_choices.find(text);
    return it == m_choices.end() ? nullptr : &it->second;
}

// Fills both choices from m_positions. The Position1 set by the caller is copied into first,
// because it decides which entry is preselected and which partners are admitted, and the member
// itself is overwritten further down.
void CSwapPositionDlg::FillPositionChoices() {
    m_choice1->Clear();
    m_choice2->Clear();
    m_choices.clear();
    SwapPositionChoice first;
    first.InstrumentID = posops::FieldText(Position1.InstrumentID, sizeof Position1.InstrumentID);
    first.DirectionText = DirectionText(Position1);
    first.Volume = Position1.Position;
    first.Position = Position1;
    int remembered = -1;
    for (const PlatformStru_Position& p : m_positions) {
        SwapPositionChoice c;
        c.InstrumentID = posops::FieldText(p.InstrumentID, sizeof p.InstrumentID);
        c.DirectionText = DirectionText(p);
        c.Volume = p.Position;
        c.Position = p;
        const wxString text = ChoiceText(p);
        m_choices.emplace(text, c);
        const int index = m_choice1->Append(text);
        // The hedge flag is compared too, since contract and direction alone can fit more than one
        // position. The first match wins; without a match the first entry is selected.
        if (remembered < 0 && c.InstrumentID == first.InstrumentID && c.DirectionText == first.DirectionText &&
            p.HedgeFlag == Position1.HedgeFlag)
            remembered = index;
        if (Admits(c, first)) m_choice2->Append(text);
    }
    if (m_choice1->GetCount() > 0) m_choice1->SetSelection(remembered >= 0 ? remembered : 0);
    if (m_choice2->GetCount() > 0) m_choice2->SetSelection(0);
    const SwapPositionChoice* p1 = Find(m_choice1->GetValue());
    // The second choice may be empty, for example when the rule is ticked and no position has the
    // same lots in the other direction. Then p2 is null, Position2 keeps its value, and OnStart
    // refuses because nothing is selected.
    const SwapPositionChoice* p2 = m_choice2->GetCount() > 0 ? Find(m_choice2->GetValue()) : nullptr;
    // PresetPrices, OnStart's checks and SubmitSwap read Position1 and Position2, not the choices,
    // so both must follow the selection before the prices are fetched.
    if (p1) Position1 = p1->Position;
    if (p2) Position2 = p2->Position;
    ShowLegTexts(p2, p1);
    PresetPrices(1);
    if (p2) PresetPrices(2);
}

// Offers the partners admitted for the given first choice and makes the pair current again, with
// its texts and prices. The previous second text has to be read by the caller beforehand, as the
// choice is emptied at once. An unknown first text leaves the second choice empty and the
// positions as they were.
void CSwapPositionDlg::RefillSecondChoices(const wxString& text1, const wxString& previousText2) {
    m_choice2->Clear();
    const SwapPositionChoice* p1 = Find(text1);
    if (!p1) return;
    int remembered = -1;
    for (const auto& entry : m_choices) {
        if (&entry.second == p1 || !Admits(entry.second, *p1)) continue;
        const int index = m_choice2->Append(entry.first);
        // The earlier partner stays selected only while the rule is ticked and still admits it;
        // otherwise the selection falls back to the first entry.
        if (m_pairRule->GetValue() && entry.first == previousText2) remembered = index;
    }
    Position1 = p1->Position;
    if (m_choice2->GetCount() > 0) m_choice2->SetSelection(remembered >= 0 ? remembered : 0);
    const SwapPositionChoice* p2 = m_choice2->GetCount() > 0 ? Find(m_choice2->GetValue()) : nullptr;
    if (p2) Position2 = p2->Position;
    ShowLegTexts(p2, p1);
    PresetPrices(1);
    if (p2) PresetPrices(2);
}

// Writes the placeholders first, so a side without a position keeps its blanks and no text of an
// earlier pair survives. A and D hang on the first position and B and C on the second, because an
// opening order takes direction and lots from the other contract's position. With a first but no
// second position, D shows its direction and lots with \"__\" as the contract.
void CSwapPositionDlg::ShowLegTexts(const SwapPositionChoice* second, const SwapPositionChoice* first) {
    SetText(ID_TEXT_A, Label("仓位1: __平仓__,__手，按以下价格"));
    SetText(ID_TEXT_B, Label("仓位1: __开仓__,__手，按以下价格"));
    SetText(ID_TEXT_C, Label("仓位2: __平仓__,__手，按以下价格"));
    SetText(ID_TEXT_D, Label("仓位2: __开仓__,__手，按以下价格"));
    SetText(ID_CAPTION_A, Label("合约1: __平仓情况"));
    SetText(ID_CAPTION_B, Label("合约1: __开仓情况"));
    SetText(ID_CAPTION_C, Label("合约2: __平仓情况"));
    SetText(ID_CAPTION_D, Label("合约2: __开仓情况"));
    // Closing goes against the position: a long one is sold, any other is bought back.
    auto closeWord = [](const SwapPositionChoice& c) { return Label(c.Position.PosiDirection == '2' ? "卖出" : "买入"); };
    const wxString id1 = first ? qm::GbkToWx(first->InstrumentID) : wxString("__");
    const wxString id2 = second ? qm::GbkToWx(second->InstrumentID) : wxString("__");
    if (first) {
        SetText(ID_TEXT_A, Fmt("仓位1: %s平仓%s%d手，按以下价格", id1, closeWord(*first), first->Volume));
        SetText(ID_TEXT_D, Fmt("仓位2: %s开仓%s%d手，按以下价格", id2, first->DirectionText, first->Volume));
        SetText(ID_CAPTION_A, Fmt("合约1: %s平仓情况", id1));
        SetText(ID_CAPTION_B, Fmt("合约1: %s开仓情况", id1));
    }
    if (second) {
        SetText(ID_TEXT_B, Fmt("仓位1: %s开仓%s%d手，按以下价格", id1, second->DirectionText, second->Volume));
        SetText(ID_TEXT_C, Fmt("仓位2: %s平仓%s%d手，按以下价格", id2, closeWord(*second), second->Volume));
        SetText(ID_CAPTION_C, Fmt("合约2: %s平仓情况", id2));
        SetText(ID_CAPTION_D, Fmt("合约2: %s开仓情况", id2));
    }
}

// Puts the last price and the tick into both orders of one contract: position 1 fills indexes 0
// and 1, position 2 fills 2 and 3. Without a service, a contract or a quote, the fields keep what
// they show.
void CSwapPositionDlg::PresetPrices(int position) {
    const PlatformStru_Position& p = position == 1 ? Position1 : Position2;
    const std::string id = posops::FieldText(p.InstrumentID, sizeof p.InstrumentID);
    PlatformStru_DepthMarketData quote;
    if (!m_svr || id.empty() || m_svr->GetQuotInfo(id, quote) != 0) return;
    const int a = position == 1 ? 0 : 2;
    // A contract without a last price yet would put a huge number into the field, so the text
    // stays; the tick below is still taken.
    if (!posops::IsUnset(quote.LastPrice))
        for (int k = a; k < a + 2; ++k) m_prices[k]->Text->SetValue(posops::PriceToText(quote.LastPrice));
    const double tick = posops::TickOf(m_svr, id);
    if (tick > 0) {
        m_tick[position - 1] = tick;
        for (int k = a; k < a + 2; ++k) m_prices[k]->Step = tick;
    }
}

namespace {
// The record's items of order A-D: price type, price offset, not-dealt action and its offset.
struct GroupItems {
    // Pointers to members let LoadSettings and SaveSettings walk one table over a record of their
    // own: for i = 2, type is ClosePositionPriceLimit2 and action is OpenPositionNotDealAction2.
    // Changing the mapping would give settings already stored to another order.
    CfgInt ReplacePositionCfg::*type;
    CfgInt ReplacePositionCfg::*offset;
    CfgInt ReplacePositionCfg::*action;
    CfgInt ReplacePositionCfg::*actionOffset;
};
// The not-dealt items are stored crosswise: a contract's close order under "OpenPosition...",
// its open order under "ClosePosition...".
const GroupItems kItems[4] = {
    {&ReplacePositionCfg::ClosePositionPriceLimit1, &ReplacePositionCfg::ClosePositionPriceOffset1,
     &ReplacePositionCfg::OpenPositionNotDealAction1, &ReplacePositionCfg::OpenPositionNotDealPriceOffset1},
    {&ReplacePositionCfg::OpenPositionPriceLimit1, &ReplacePositionCfg::OpenPositionPriceOffset1,
     &ReplacePositionCfg::ClosePositionNotDealAction1, &ReplacePositionCfg::ClosePositionNotDealPriceOffset1},
    {&ReplacePositionCfg::ClosePositionPriceLimit2, &ReplacePositionCfg::ClosePositionPriceOffset2,
     &ReplacePositionCfg::OpenPositionNotDealAction2, &ReplacePositionCfg::OpenPositionNotDealPriceOffset2},
    {&ReplacePositionCfg::OpenPositionPriceLimit2, &ReplacePositionCfg::OpenPositionPriceOffset2,
     &ReplacePositionCfg::ClosePositionNotDealAction2, &ReplacePositionCfg::ClosePositionNotDealPriceOffset2},
};
} // namespace

// Specified prices are not part of the record; they come from the quote in PresetPrices. Without a
// settings manager the form stays as it is.
void CSwapPositionDlg::LoadSettings() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    ReplacePositionCfg c;
    cfg->GetReplacePositionCfg(c);
    for (int i = 0; i < 4; ++i)
        posops::LoadGroup(m_groups[i], c.*kItems[i].type, c.*kItems[i].offset, c.*kItems[i].action,
                          c.*kItems[i].actionOffset);
    posops::SelectIndex(m_orderCombo, c.OperateOrder.value);
    m_outTime->SetValue(wxString::Format("%d", c.OutTimeSec.value));
    m_retry->SetValue(wxString::Format("%d", c.RetryTimes.value));
}

// Runs when the window goes from shown to hidden. It starts from a fresh record and sets each of
// its items from the form, so nothing is read back first. The chosen positions, the prices and the
// pair rule are not stored.
void CSwapPositionDlg::SaveSettings() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    ReplacePositionCfg c;
    for (int i = 0; i < 4; ++i)
        posops::SaveGroup(m_groups[i], c.*kItems[i].type, c.*kItems[i].offset, c.*kItems[i].action,
                          c.*kItems[i].actionOffset);
    posops::StoreItem(c.OperateOrder, m_orderCombo->GetSelection());
    posops::StoreItem(c.OutTimeSec, posops::ReadInt(m_outTime->GetValue()));
    posops::StoreItem(c.RetryTimes, posops::ReadInt(m_retry->GetValue()));
    cfg->SetReplacePositionCfg(c);
}

// Three combinations occur: false, true, true for a fresh form; true, false, false while a swap
// runs or after it; false, true, false while its values are edited. The last flag covers what
// defines the swap itself, so the positions, the sequence and the pair rule are open only before a
// start.
void CSwapPositionDlg::EnableForm(bool locked, bool params, bool top) {
    for (const posops::GroupControls& g : m_groups) posops::EnableGroup(g, locked, params);
    m_outTime->Enable(params);
    m_retry->Enable(params);
    m_choice1->Enable(top);
    m_choice2->Enable(top);
    m_orderCombo->Enable(top);
    m_pairRule->Enable(top);
}

// Taken once, at the end of InitData. Reset therefore aims at the form as it was opened, also when
// it is pressed during an edit, and not at the values a running swap was given.
void CSwapPositionDlg::TakeResetSnapshot() {
    m_snapshot.pairRule = m_pairRule->GetValue();
    m_snapshot.choice1 = m_choice1->GetSelection();
    m_snapshot.choice2 = m_choice2->GetSelection();
    m_snapshot.order = m_orderCombo->GetSelection();
    m_snapshot.text1 = m_choice1->GetValue();
    m_snapshot.text2 = m_choice2->GetValue();
    for (int i = 0; i < 4; ++i) m_snapshot.groups[i] = posops::TakeGroupSnapshot(m_groups[i]);
    m_snapshot.outTime = m_outTime->GetValue();
    m_snapshot.retry = m_retry->GetValue();
}

void CSwapPositionDlg::RestoreResetSnapshot() {
    for (int i = 0; i < 4; ++i) posops::RestoreGroupPrice(m_groups[i], m_snapshot.groups[i]);
    m_outTime->SetValue(m_snapshot.outTime);
    m_retry->SetValue(m_snapshot.retry);
    RefillSecondChoices(m_choice1->GetValue(), m_choice2->GetValue());
    posops::SelectIndex(m_choice1, m_snapshot.choice1);
    posops::SelectIndex(m_choice2, m_snapshot.choice2);
    posops::SelectIndex(m_orderCombo, m_snapshot.order);
    for (int i = 0; i < 4; ++i) posops::RestoreGroupAction(m_groups[i], m_snapshot.groups[i]);
    m_pairRule->SetValue(m_snapshot.pairRule);
}

void CSwapPositionDlg::OnReset(wxCommandEvent&) { RestoreResetSnapshot(); }

// Serves each combo box of the dialog. The sequence choice matches no branch, as SubmitSwap reads
// it when needed. A new first choice rebuilds the second list, while a new second choice only
// replaces Position2, the texts and the prices of C and D.
void CSwapPositionDlg::OnComboSelected(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= ID_COMBO4 && id < ID_COMBO4 + 4) {
        posops::FollowAction(m_groups[id - ID_COMBO4]);
    } else if (id == ID_CHOICE1) {
        if (Find(m_choice1->GetValue())) RefillSecondChoices(m_choice1->GetValue(), m_choice2->GetValue());
    } else if (id == ID_CHOICE2) {
        const SwapPositionChoice* p2 = Find(m_choice2->GetValue());
        if (!p2) return;
        ShowLegTexts(p2, Find(m_choice1->GetValue()));
        Position2 = p2->Position;
        PresetPrices(2);
    }
}

// The check box already has its new value when this runs, so Admits filters by the new rule.
// Unticking it selects the first partner in the list, as the earlier one is kept only under the
// rule.
void CSwapPositionDlg::OnPairRuleChecked(wxCommandEvent&) {
    RefillSecondChoices(m_choice1->GetValue(), m_choice2->GetValue());
}

void CSwapPositionDlg::OnPriceTypeSelected(wxCommandEvent& event) {
    const int id = event.GetId();
    // Four consecutive ids belong to each order, so the integer division gives the order: an id 9
    // above the first gives 9 / 4 = 2, order C.
    if (id >= ID_RADIO_FIRST && id <= ID_RADIO_LAST) posops::FollowPriceType(m_groups[(id - ID_RADIO_FIRST) / 4]);
}

void CSwapPositionDlg::OnSpinUp(wxSpinEvent& event) {
    // Spin events arrive here from the whole dialog, so the index is checked before it is used;
    // ID_SPIN_A + 3 is the last one that fits.
    const int k = event.GetId() - ID_SPIN_A;
    if (k >= 0 && k < 4) m_prices[k]->SpinUp();
}

void CSwapPositionDlg::OnSpinDown(wxSpinEvent& event) {
    const int k = event.GetId() - ID_SPIN_A;
    if (k >= 0 && k < 4) m_prices[k]->SpinDown();
}

// Brings the form back to its state before a start. The order lists are not cleared here, because
// BuildOrderColumns has already emptied them together with their packages.
void CSwapPositionDlg::ResetProgressTexts() {
    EnableForm(false, true, true);
    for (wxExtListCtrl* l : m_fills) l->DeleteAllItems();
    for (int i = 0; i < 4; ++i) {
        SetText(kRunIds[i], Label(kSwapRunTime));
        // Even indexes are the closing orders A and C, odd ones the opening orders B and D.
        SetText(kCountIds[i], Label(i % 2 == 0 ? kCloseCount : kOpenCount));
    }
}

void CSwapPositionDlg::BuildOrderColumns() {
    // Packages, list columns and the column map are renewed together: the map's list columns fit
    // only the list as just built, so FillOrderList must get the map of the same index.
    for (int i = 0; i < 4; ++i) {
        m_orders[i].clear();
        posops::BuildOrderColumns(m_orderLists[i], m_columns[i]);
    }
}

void CSwapPositionDlg::RefreshOrderLists() {
    for (int i = 0; i < 4; ++i) posops::FillOrderList(m_orderLists[i], m_orders[i], m_columns[i], m_svr);
}

// ---------------------------------------------------------------------------------------------
// Running a swap

void CSwapPositionDlg::OnStart(wxCommandEvent&) {
    const wxString caption = Label("提示");
    // Position1 and Position2 may still hold earlier values when a choice is empty, so the
    // selections are tested before the records are used.
    if (m_choice1->GetSelection() < 0 || m_choice2->GetSelection() < 0) {
        ShowModalBox(Label("仓位1仓位2不能为空！"), caption, wxOK, this);
        return;
    }
    // Both positions are looked at before the box appears, so one message names each contract that
    // still has closing orders working.
    wxString working;
    for (const PlatformStru_Position* p : {&Position1, &Position2})
        if (p->TotalCloseOrderVolume > 0)
            working += Fmt("合约%s有未成交报单，请先关闭本窗口，手动撤单后再进行仓位互换操作。",
                           qm::GbkToWx(posops::FieldText(p->InstrumentID, sizeof p->InstrumentID))) + "\n";
    if (!working.empty()) {
        ShowModalBox(working, caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // The second list was filtered by the same rule when it was filled; here the pair is tested
    // once more as it stands at the moment of the start.
    if (m_pairRule->GetValue()) {
        const SwapPositionChoice* p1 = Find(m_choice1->GetValue());
        const SwapPositionChoice* p2 = Find(m_choice2->GetValue());
        if (p1 && p2 && (p1->DirectionText == p2->DirectionText || p1->Volume != p2->Volume)) {
            ShowModalBox(Label("只能在相同数量不同方向间互换，请重新选择！"), caption, wxOK, this);
            return;
        }
    }
    // A position without lots would only send orders that cannot be right.
    for (const PlatformStru_Position* p : {&Position1, &Position2})
        if (p->Position <= 0) {
            ShowModalBox(Fmt("合约%s没有持仓，不能互换。", qm::GbkToWx(posops::FieldText(p->InstrumentID, sizeof p->InstrumentID))),
                         caption, wxOK | wxICON_ERROR, this);
            return;
        }
    // Asked before the service's lock is taken: the box's event loop runs the service's tick.
    if (ShowModalBox(Label("是否确认现在就进行仓位互换操作？"), caption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) !=
        wxYES)
        return;
    // The form is read before it is locked, and interrupt and edit appear once the tasks have been
    // handed over.
    SubmitSwap(false);
    EnableForm(true, false, false);
    ShowButton(ID_RESET, false);
    ShowButton(ID_START, false);
    ShowButton(ID_INTERRUPT, true);
    // ShowEnabled and not ShowButton, because OnEdit also disables this button; after an edit in
    // an earlier swap it would otherwise come back greyed out.
    ShowEnabled(ID_EDIT);
}

// Serves both the start and an applied edit. Both build the two tasks from the form in the same
// way; a start adds and starts them as a new swap, an edit hands them to the running one. Without
// a service nothing happens.
void CSwapPositionDlg::SubmitSwap(bool edit) {
    if (!m_service) return;
    MovePositionTask t1, t2;
    std::memset(static_cast<void*>(&t1), 0, sizeof t1);
    std::memset(static_cast<void*>(&t2), 0, sizeof t2);
    SwapPositionPair pair;
    std::memset(static_cast<void*>(&pair), 0, sizeof pair);
    const PlatformStru_Position* pos[2] = {&Position1, &Position2};
    // Position k owns the orders 2k and 2k + 1, so k = 1 sets the steps of 2 and 3. An unknown
    // tick leaves the step alone but goes into the groups as 0.
    for (int k = 0; k < 2; ++k) {
        m_tick[k] = posops::TickOf(m_svr, posops::FieldText(pos[k]->InstrumentID, sizeof pos[k]->InstrumentID));
        if (m_tick[k] > 0)
            for (int j = 2 * k; j < 2 * k + 2; ++j) m_prices[j]->Step = m_tick[k];
    }
    for (MovePositionTask* t : {&t1, &t2}) {
        t->OperateOrder = m_orderCombo->GetSelection();
        t->OutTimeSec = posops::ReadInt(m_outTime->GetValue());
        t->RetryTimes = posops::ReadInt(m_retry->GetValue());
        t->TaskStatus = 1;
        // This is where the progress events are sent, and the reason why the window has to be
        // detached from the service before it is destroyed.
        t->NotifyWindow = this;
    }
    // The values just submitted become the reference against which LogParamChanges looks for
    // changes.
    m_refOutTime = t1.OutTimeSec;
    m_refRetry = t1.RetryTimes;
    // Orders A-D: the contract's position, the position whose direction it takes, close or open.
    struct Leg {
        int contract;   // 0 position 1, 1 position 2
        int direction;  // the position whose direction the order takes (a close goes against it)
        bool close;
        // A close takes the lots of its own position, an open those of the other one. With
        // position 1 long 3 and position 2 short 2, A sells 3, B sells 2 to open, C buys 2 and D
        // buys 3 to open.
        int volumeOf;
        MovePositionOrderGroup* group;
    } legs[4] = {{0, 0, true, 0, &t1.CloseGroup}, {0, 1, false, 1, &t1.OpenGroup},
                 {1, 1, true, 1, &t2.CloseGroup}, {1, 0, false, 0, &t2.OpenGroup}};
    for (int i = 0; i < 4; ++i) {
        const Leg& l = legs[i];
        const PlatformStru_Position& p = *pos[l.contract];
        const bool isLong = pos[l.direction]->PosiDirection == '2';
        posops::GroupOrder o;
        o.account = posops::FieldText(p.Account, sizeof p.Account);
        o.instrument = posops::FieldText(p.InstrumentID, sizeof p.InstrumentID);
        o.tick = m_tick[l.contract];
        o.isBuy = l.close ? (isLong ? 0 : 1) : (isLong ? 1 : 0);
        // Turns the digit into a zero-based index, '1' into 0 and '3' into 2. The flag is that of
        // the contract's own position, so an opening order keeps it although direction and lots
        // come from the other side.
        o.hedgeIndex = p.HedgeFlag - '1';
        o.isClose = l.close ? 1 : 0;
        o.volume = pos[l.volumeOf]->Position;
        // FillGroup splits a close by this figure: 5 lots with 2 from today become a close of 3
        // and a close-today of 2. An open has no such split and passes 0.
        o.todayVolume = l.close ? p.TodayPosition : 0;
        m_ref[i] = posops::ReadGroup(m_groups[i]);
        posops::FillGroup(*l.group, o, m_ref[i], posops::SimulateMarket(m_svr, m_ref[i].priceType, o.instrument));
    }
    if (!edit) CMovePositionServiceThread::SubscribeService(m_svr);
    // Held over the adding and the starting, so that nobody else who takes the lock finds the swap
    // between the two calls.
    CMovePositionLock lock(m_service);
    if (!edit) {
        // The pair goes in zeroed and its SwapID is read right afterwards, so the copies into the
        // members follow these calls. Taken earlier, they would keep a SwapID of 0 and the
        // progress handlers would drop what belongs to this swap.
        m_service->AddSwapTask(pair, t1, t2);
        m_service->StartSwap(pair.SwapID);
        m_pair = pair;
        m_task1 = t1;
        m_task2 = t2;
    } else {
        int unchanged = 0;
        // The new tasks were built from zeroed records, so the swap to change is named by the
        // SwapID kept from the start.
        m_service->ModifySwap(m_pair.SwapID, t1, t2, unchanged);
    }
}

// Opens the time-outs, prices and actions for a change while the positions stay locked. The change
// window is emptied first, so it lists this edit alone, and its being shown is what makes
// OnChildFocus look for changes. Setting the editing mark on both tasks holds their countdowns, so
// each edit must end in ApplyEdit or RevertEdit, which take it off.
void CSwapPositionDlg::OnEdit(wxCommandEvent&) {
    EnableForm(false, true, false);
    ShowButton(ID_RESET, true);
    if (wxWindow* edit = FindWindow(ID_EDIT)) edit->Enable(false);
    ShowButton(ID_EDIT, false);
    m_modify->ClearChangeLines();
    m_modify->OwnerDialog = this;
    m_modify->OwnerIsMove = 0;
    m_modify->Show();
    m_editing = true;
    if (m_service) {
        m_service->SetTaskEditing(m_pair.TaskID1, 1);
        m_service->SetTaskEditing(m_pair.TaskID2, 1);
    }
}

// A change is noticed when the focus moves to another control, not with each key. Skip passes the
// event on, as wxWidgets uses it to remember the focused child of a window.
void CSwapPositionDlg::OnChildFocus(wxChildFocusEvent& event) {
    if (m_modify && m_modify->IsShown()) LogParamChanges();
    event.Skip();
}

// The helpers take each listed value as the new reference, so a difference is reported once: a
// time-out changed from 30 to 40 gives one line, and the next move of the focus gives none.
void CSwapPositionDlg::LogParamChanges() {
    posops::LogValueChange(posops::ReadInt(m_outTime->GetValue()), m_refOutTime, "超时时间改变\n", m_modify);
    posops::LogValueChange(posops::ReadInt(m_retry->GetValue()), m_refRetry, "重试次数改变\n", m_modify);
    for (int i = 0; i < 4; ++i) posops::LogGroupChanges(m_groups[i], m_ref[i], kPrefixes[i], m_modify);
}

void CSwapPositionDlg::ApplyEdit() {
    ShowButton(ID_RESET, false);
    ShowButton(ID_EDIT, false);
    // The new values go in while both tasks are still marked as edited; with the marks taken off
    // first, the countdowns could go on under the old values.
    SubmitSwap(true);
    m_editing = false;
    if (m_service) {
        m_service->SetTaskEditing(m_pair.TaskID1, 0);
        m_service->SetTaskEditing(m_pair.TaskID2, 0);
    }
    EnableForm(true, false, false);
}

// Ends an edit without sending values to the service; only the marks are taken off and the form
// gets the reference values.
void CSwapPositionDlg::RevertEdit() {
    ShowButton(ID_RESET, false);
    ShowButton(ID_EDIT, false);
    m_editing = false;
    if (m_service) {
        m_service->SetTaskEditing(m_pair.TaskID1, 0);
        m_service->SetTaskEditing(m_pair.TaskID2, 0);
    }
    m_outTime->SetValue(wxString::Format("%d", m_refOutTime));
    m_retry->SetValue(wxString::Format("%d", m_refRetry));
    for (int i = 0; i < 4; ++i) posops::RevertGroup(m_groups[i], m_ref[i]);
    // Locking comes last because RevertGroup enables the action offset for actions 1 and 2, which
    // would leave those fields open while the swap runs.
    EnableForm(true, false, false);
}

void CSwapPositionDlg::OnInterrupt(wxCommandEvent&) {
    if (AskInterrupt(kSwapInterruptQuestion)) StopSwap();
}

// Shared by the interrupt button and by closing the window, each after its question was answered
// with Yes. The form stays locked afterwards; InitData opens it again.
void CSwapPositionDlg::StopSwap() {
    EnableForm(true, false, false);
    if (m_service) {
        CMovePositionLock lock(m_service);
        m_service->StopSwap(m_pair.SwapID);
    }
    ShowStopped(ID_INTERRUPT, ID_CLOSE);
}

// Goes through the close event, so this button and the window's own close take the same path. The
// false keeps the veto possible.
void CSwapPositionDlg::OnCloseButton(wxCommandEvent&) { Close(false); }

void CSwapPositionDlg::OnClose(wxCloseEvent& event) {
    // A change being edited is dropped: otherwise both tasks would stay marked as edited and
    // their countdowns would stand still for good.
    if (m_editing) RevertEdit();
    CloseGoesOn(event, IsBusy(), kSwapInterruptQuestion, [this] { StopSwap(); });
}

// The fields are task, group, run time, seconds left, retries done and retries left; a shorter
// text is dropped after it was taken. If TaskID2 is 7, a text starting with 7 and 2 gives base 2
// and group 1, so the texts of order D change.
void CSwapPositionDlg::OnMovePositionTimer(wxCommandEvent& event) {
    std::vector<std::string> f;
    if (!posops::TakeTextEntry(event.GetInt(), f) || f.size() < 6) return;
    const int task = std::atoi(f[0].c_str());
    const int base = task == m_pair.TaskID1 ? 0 : task == m_pair.TaskID2 ? 2 : -1;
    // The SwapID is tested as well as the task, because atoi gives 0 for a text without a number
    // and that would match the zeroed TaskID1 before a start.
    if (base < 0 || m_pair.SwapID == 0) return;
    const int group = f[1] == "1" ? 0 : f[1] == "2" ? 1 : -1;
    if (group < 0) return;
    const MovePositionTask& copy = base == 0 ? m_task1 : m_task2;
    const int offset = group == 0 ? copy.CloseGroup.NotDealPriceOffset : copy.OpenGroup.NotDealPriceOffset;
    SetText(kRunIds[base + group], Fmt("执行时间%s秒，已重试%s次，剩余重试机会%s次", f[2].c_str(), f[4].c_str(), f[5].c_str()));
    SetText(kCountIds[base + group], Fmt(group == 0 ? "原始合约%s秒后，按最新价浮动%d个价位改单"
                                                    : "目标合约%s秒后，按最新价浮动%d个价位改单",
                                         f[3].c_str(), offset));
}

// Each fill adds a row and none is replaced. The count must be exactly nine, as AppendFillRow
// takes nothing else, and a group other than 1 or 2 is ignored.
void CSwapPositionDlg::OnMovePositionTrade(wxCommandEvent& event) {
    std::vector<std::string> f;
    if (!posops::TakeTextEntry(event.GetInt(), f) || f.size() != 9) return;
    const int task = std::atoi(f[0].c_str());
    const int base = task == m_pair.TaskID1 ? 0 : task == m_pair.TaskID2 ? 2 : -1;
    if (base < 0 || m_pair.SwapID == 0) return;
    if (f[1] == "1") posops::AppendFillRow(m_fills[base], f);
    else if (f[1] == "2") posops::AppendFillRow(m_fills[base + 1], f);
}

void CSwapPositionDlg::OnMovePositionOrder(wxCommandEvent& event) {
    int task = 0, group = -1;
    std::vector<char> package;
    if (!posops::TakeOrderEntry(event.GetInt(), task, group, package)) return;
    const int base = task == m_pair.TaskID1 ? 0 : task == m_pair.TaskID2 ? 2 : -1;
    // In order entries the group is already 0 or 1, unlike the \"1\" and \"2\" of the text
    // entries, so it is added to base unchanged.
    if (base < 0 || m_pair.SwapID == 0 || group < 0 || group > 1) return;
    // A later package of the same RequestID replaces the earlier one, so the list shows one row
    // per order with its latest state. The package is moved and must not be used afterwards.
    posops::StoreOrder(m_orders[base + group], std::move(package));
    RefreshOrderLists();
}

void CSwapPositionDlg::OnMovePositionStatus(wxCommandEvent& event) {
    // The status names the swap by its first task; another swap's is not this one's.
    if (m_pair.SwapID == 0 || event.GetExtraLong() != m_pair.TaskID1) return;
    wxString message;
    switch (event.GetInt()) {
    case MOVEPOS_STOPPED: {
        bool abort = false;
        // One order whose form shows action 4, the last of kActions, is enough for the wording
        // that orders were cancelled.
        for (const posops::GroupControls& g : m_groups) abort = abort || g.action->GetSelection() == 4;
        message = Label(abort ? "换仓操作未完成，已撤单。" : "换仓操作已停止，未完成。");
        break;
    }
    case MOVEPOS_SWAP_DONE: message = Label("仓位互换完成！"); break;
    // Other statuses leave the buttons alone and show no message, as the swap has not ended with
    // them.
    default: return;
    }
    ShowEnded({ID_INTERRUPT, ID_RESET, ID_EDIT}, ID_CLOSE, message);
}
