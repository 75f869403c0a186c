/*
 * Moves a position by closing the held contract and opening the same volume in another contract of
 * the same product. Position has to be filled before InitData, which prepares the form; OnStart
 * checks it and SubmitTask hands a task to the service. Progress comes back as timer, order, trade
 * and status events, which are matched to the running move by the id in m_task. During an edit the
 * form is compared with the last submitted values in the m_ref members, and ends in ApplyEdit or
 * RevertEdit. Which buttons are shown is the dialog's state, as IsBusy reads it.
 */
#include "terminal/positionops/dialogs/MovePositionDlg.h"

#include <cstring>
#include <set>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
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

// Start text of both run time lines, with gaps for the numbers. OnMovePositionTimer has its own
// format of the same sentence, so a change of wording has to be made in both places.
const char* const kRunTime = "执行时间__秒，已重试__次，剩余重试机会__次";

wxString Gbk2Wx(const std::string& gbk) { return qm::GbkToWx(gbk); }

} // namespace

wxBEGIN_EVENT_TABLE(CMovePositionDlg, wxDialog)
    EVT_CLOSE(CMovePositionDlg::OnClose)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_TIMER, CMovePositionDlg::OnMovePositionTimer)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_ORDER, CMovePositionDlg::OnMovePositionOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_TRADE, CMovePositionDlg::OnMovePositionTrade)
    EVT_COMMAND(wxID_ANY, wxEVT_MOVEPOSITION_STATUS, CMovePositionDlg::OnMovePositionStatus)
    EVT_BUTTON(CMovePositionDlg::ID_RESET, CMovePositionDlg::OnReset)
    EVT_BUTTON(CMovePositionDlg::ID_START, CMovePositionDlg::OnStart)
    EVT_BUTTON(CMovePositionDlg::ID_EDIT, CMovePositionDlg::OnEdit)
    EVT_BUTTON(CMovePositionDlg::ID_INTERRUPT, CMovePositionDlg::OnInterrupt)
    EVT_BUTTON(CMovePositionDlg::ID_CLOSE, CMovePositionDlg::OnCloseButton)
    EVT_COMBOBOX(CMovePositionDlg::ID_COMBO3, CMovePositionDlg::OnComboSelected)
    EVT_COMBOBOX(CMovePositionDlg::ID_COMBO4, CMovePositionDlg::OnComboSelected)
    EVT_COMBOBOX(CMovePositionDlg::ID_TARGET, CMovePositionDlg::OnComboSelected)
    EVT_CHILD_FOCUS(CMovePositionDlg::OnChildFocus)
    EVT_SPIN_UP(CMovePositionDlg::ID_SPIN_CLOSE, CMovePositionDlg::OnSpinUp)
    EVT_SPIN_UP(CMovePositionDlg::ID_SPIN_OPEN, CMovePositionDlg::OnSpinUp)
    EVT_SPIN_DOWN(CMovePositionDlg::ID_SPIN_CLOSE, CMovePositionDlg::OnSpinDown)
    EVT_SPIN_DOWN(CMovePositionDlg::ID_SPIN_OPEN, CMovePositionDlg::OnSpinDown)
    EVT_RADIOBUTTON(wxID_ANY, CMovePositionDlg::OnPriceTypeSelected)
wxEND_EVENT_TABLE()

CMovePositionDlg::CMovePositionDlg(wxWindow* parent)
    : CPositionTaskDlg(parent, wxDefaultSize, "CMovePositionDlg", __LINE__) {
    // A TaskID of 0 means that no move was started; the order and status handlers drop their
    // events while it is 0.
    std::memset(static_cast<void*>(&m_task), 0, sizeof m_task);
    BuildForm();
    Centre(wxBOTH);
}

CMovePositionDlg::~CMovePositionDlg() {
    // The spinners are plain objects, not windows, so the dialog does not delete them as children.
    // Their text and arrow controls are child windows and go with the dialog. The groups hold the
    // same two pointers and must not delete them.
    delete m_closePrice;
    delete m_openPrice;
}

void CMovePositionDlg::BuildForm() {
    new wxStaticText(this, 10264, qm::LanguageTextToWx(CfgMgr::GetInstance() ? CfgMgr::GetInstance()->GetText("MARKETTYPE_CONFIRM_MESSAGE") : "MARKETTYPE_CONFIRM_MESSAGE"),
                     wxPoint(5, 5), wxDefaultSize, 0, "staticText");
    auto* closeBook = new wxNotebook(this, 10262, wxPoint(465, 110), wxSize(322, 125), 0, "notebook");
    auto* openBook = new wxNotebook(this, 10259, wxPoint(465, 305), wxSize(322, 125), 0, "notebook");
    auto page = [](wxNotebook* book, int id, const char* title) {
        auto* p = new wxPanel(book, id, wxPoint(4, 23), wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        book->AddPage(p, Label(title));
        return p;
    };
    wxPanel* closeFillsPage = page(closeBook, 10261, "成交情况");
    wxPanel* closeOrdersPage = page(closeBook, 10260, "委托状态");
    wxPanel* openFillsPage = page(openBook, 10258, "成交情况");
    wxPanel* openOrdersPage = page(openBook, 10257, "委托状态");
    const long listStyle = wxLC_REPORT | wxBORDER_SIMPLE;
    m_closeFills = new wxExtListCtrl(closeFillsPage, ID_FILLS_CLOSE, wxPoint(0, 7), wxSize(310, 80), listStyle,
                                     wxDefaultValidator, "WxListCtrl1");
    m_openFills = new wxExtListCtrl(openFillsPage, ID_FILLS_OPEN, wxPoint(0, 7), wxSize(310, 80), listStyle,
                                    wxDefaultValidator, "WxListCtrl3");
    m_closeOrderList = new wxExtListCtrl(closeOrdersPage, ID_ORDERS_CLOSE, wxPoint(0, 7), wxSize(310, 80), listStyle,
                                         wxDefaultValidator, "WxListCtrl2");
    m_openOrderList = new wxExtListCtrl(openOrdersPage, ID_ORDERS_OPEN, wxPoint(0, 7), wxSize(310, 80), listStyle,
                                        wxDefaultValidator, "WxListCtrl4");
    // The fills lists get their columns once, here. The order lists get theirs in
    // BuildOrderColumns, on each InitData.
    posops::BuildFillsColumns(m_closeFills);
    posops::BuildFillsColumns(m_openFills);

    auto button = [&](int id, const char* name, const char* text, int x) {
        auto* b = new wxButton(this, id, Label(text), wxPoint(x, 447), wxSize(70, 24), 0, wxDefaultValidator, name);
        return b;
    };
    // Interrupt and close share one place, and so do start and edit below, so only one of each
    // pair should be shown at a time.
    button(ID_INTERRUPT, "WxButton3", "取消", 736);
    button(ID_CLOSE, "WxButton3", "关闭", 736);
    button(ID_START, "WxButton2", "开始", 370);
    button(ID_EDIT, "WxButton2", "编辑", 370);
    button(ID_RESET, "WxButton1", "重置", 261);

    new wxStaticBox(this, 10234, Label("执行情况（移仓期间请不要到本界面外执行其他操作）"), wxPoint(453, 30),
                    wxSize(346, 405), 0, "groupBox");
    new wxStaticBox(this, 10233, Label("超时设置"), wxPoint(7, 264), wxSize(436, 170), 0, "groupBox");
    new wxStaticBox(this, 10232, Label("限价价格设置"), wxPoint(7, 159), wxSize(434, 55), 0, "groupBox");
    new wxStaticBox(this, 10231, Label("限价价格设置"), wxPoint(6, 61), wxSize(434, 53), 0, "groupBox");
    struct TextSpec {
        int id;
        const char* name;
        const char* text;
        int x, y;
    };
    // The lines with a named id are rewritten later through SetText; those with a bare number keep
    // this text. The "__" gaps stand until the first real values arrive.
    static const TextSpec kTexts[] = {
        {ID_CLOSE_COUNTDOWN, "WxStaticText26", "原始合约__秒后，按最新价浮动__个价位改单", 465, 70},
        {ID_CLOSE_HEADING, "WxStaticText32", "原始合约__平仓情况", 465, 90},
        {ID_CLOSE_RUNTIME, "WxStaticText17", kRunTime, 465, 50},
        {ID_OPEN_COUNTDOWN, "WxStaticText23", "目标合约__秒后，按最新价浮动__个价位改单", 465, 265},
        {ID_OPEN_HEADING, "WxStaticText31", "目标合约__开仓情况", 465, 285},
        {ID_OPEN_RUNTIME, "WxStaticText33", kRunTime, 465, 245},
        {10250, "WxStaticText14", "滑动价差", 299, 329},
        {10249, "WxStaticText13", "原始合约未成交处理", 15, 329},
        {10248, "WxStaticText12", "次", 301, 293},
        {10247, "WxStaticText11", "重试次数", 180, 293},
        {10246, "WxStaticText10", "秒", 142, 293},
        {10245, "WxStaticText9", "超时设置", 15, 293},
        {10244, "WxStaticText8", "操作顺序", 11, 233},
        {10243, "WxStaticText7", "滑动价差", 215, 185},
        {ID_OPEN_LINE, "WxStaticText6", "开仓买入__手，按以下价格下单", 197, 130},
        {10241, "WxStaticText5", "目标合约", 11, 131},
        {10240, "WxStaticText4", "滑动价差", 215, 87},
        {10239, "WxStaticText15", "目标合约未成交处理", 15, 369},
        {10238, "WxStaticText16", "滑动价差", 300, 367},
        {ID_CLOSE_LINE, "WxStaticText1", "原始合约：__平仓卖出__手按以下价格下单", 14, 38},
    };
    for (const TextSpec& t : kTexts)
        new wxStaticText(this, t.id, Label(t.text), wxPoint(t.x, t.y), wxDefaultSize, 0, t.name);

    // A null character set leaves the control with the ten digits, so a minus sign cannot be typed
    // into the timeout or the retry count; the offsets take the kSigned set.
    auto edit = [&](int id, const char* name, int x, int y, int w, const char* valid) {
        auto* e = new CNumericTextCtrl(this, id, "0", wxPoint(x, y), wxSize(w, 21), name);
        e->ValidChars = valid;
        return e;
    };
    m_closeGroup.offset = edit(ID_EDIT1, "WxEdit1", 273, 84, 40, kSigned);
    m_openGroup.offset = edit(ID_EDIT2, "WxEdit2", 273, 182, 40, kSigned);
    m_outTime = edit(ID_EDIT3, "WxEdit3", 82, 289, 48, nullptr);
    m_retry = edit(ID_EDIT4, "WxEdit4", 244, 289, 48, nullptr);
    m_closeGroup.actionOffset = edit(ID_EDIT5, "WxEdit5", 356, 326, 73, kSigned);
    m_openGroup.actionOffset = edit(ID_EDIT6, "WxEdit6", 356, 364, 73, kSigned);

    // Stays empty until InitData has found the contracts that the position can move to.
    m_targetCombo = new wxComboBox(this, ID_TARGET, wxString(), wxPoint(75, 127), wxSize(105, 20), 0, nullptr,
                                   wxCB_READONLY, wxDefaultValidator, "WxComboBox1");
    // The index is what counts: SubmitTask sends the selection as OperateOrder, 0 for closing
    // first and 1 for both at once. Reordering the texts would change the meaning of stored
    // settings and of tasks.
    wxArrayString orders;
    orders.Add(Label("先平后开"));
    orders.Add(Label("同时平开"));
    m_orderCombo = new wxComboBox(this, ID_ORDER, orders[0], wxPoint(81, 230), wxSize(117, 20), orders, wxCB_READONLY,
                                  wxDefaultValidator, "WxComboBox2");
    m_orderCombo->SetSelection(0);
    wxArrayString actions;
    // The order of kActions matters as well: OnMovePositionStatus tests for index 4.
    for (const char* a : kActions) actions.Add(Label(a));
    m_closeGroup.action = new wxComboBox(this, ID_COMBO3, actions[0], wxPoint(130, 326), wxSize(152, 20), actions,
                                         wxCB_READONLY, wxDefaultValidator, "WxComboBox3");
    m_openGroup.action = new wxComboBox(this, ID_COMBO4, actions[0], wxPoint(130, 364), wxSize(152, 20), actions,
                                        wxCB_READONLY, wxDefaultValidator, "WxComboBox4");
    m_closeGroup.action->SetSelection(0);
    m_openGroup.action->SetSelection(0);
    for (wxComboBox* c : {m_targetCombo, m_orderCombo, m_closeGroup.action, m_openGroup.action}) TakeNaturalHeight(c);

    // The price fields are wider than the form's 43 pixels: GTK's entry needs that for five digits.
    m_closePrice = new CCustomSpinCtrl(this, ID_PRICE_CLOSE, ID_SPIN_CLOSE, "0", wxPoint(378, 84), wxSize(52, 21), 0.01);
    // The step of 0.01 is a start value; InitData replaces it in both spinners with the tick of
    // the held contract.
    m_openPrice = new CCustomSpinCtrl(this, ID_PRICE_OPEN, ID_SPIN_OPEN, "0", wxPoint(378, 182), wxSize(52, 21), 0.01);
    m_closePrice->Text->ValidChars = kPrice;
    m_openPrice->Text->ValidChars = kPrice;
    // The groups let the posops helpers treat both halves of the move alike; the price pointer in
    // them is shared with the member that owns it.
    m_closeGroup.price = m_closePrice;
    m_openGroup.price = m_openPrice;

    struct RadioSpec {
        int id;
        const char* name;
        const char* text;
        int x, w;
    };
    static const RadioSpec kClose[] = {{10210, "WxRadioButton1", "市价", 22, 44}, {10211, "WxRadioButton3", "最新价", 82, 60},
                                       {10212, "WxRadioButton4", "买卖价", 148, 55}, {10213, "WxRadioButton5", "指定价", 320, 54}};
    static const RadioSpec kOpen[] = {{10214, "WxRadioButton2", "市价", 22, 44}, {10215, "WxRadioButton8", "最新价", 82, 56},
                                      {10216, "WxRadioButton9", "买卖价", 148, 54}, {10217, "WxRadioButton10", "指定价", 320, 54}};
    // Buttons are pushed from left to right, so the index in the group's types follows the row: 0
    // for 市价, 1 for 最新价, 2 for 买卖价, 3 for 指定价.
    auto radios = [&](const RadioSpec (&spec)[4], int y, std::vector<wxRadioButton*>& group) {
        for (int i = 0; i < 4; ++i)
            group.push_back(posops::MakeRadio(this, spec[i].id, Label(spec[i].text), wxPoint(spec[i].x, y),
                                              wxSize(spec[i].w, 17), i == 0, spec[i].name));
    };
    radios(kClose, 86, m_closeGroup.types);
    radios(kOpen, 184, m_openGroup.types);

    SetTitle(Label("移仓"));
    SetSize(8, 8, 815, 515);
    Centre(wxBOTH);
    // Start and reset stay visible: this is the state before a move, in which IsBusy is false.
    ShowButton(ID_EDIT, false);
    ShowButton(ID_INTERRUPT, false);
    ShowButton(ID_CLOSE, false);
}

// Derived from the buttons, with no flag of its own. Before the start the edit button is hidden,
// so this is false; OnStart shows it, which makes it true until the close button appears. Showing
// or hiding either button elsewhere therefore also changes whether OnClose treats the move as
// running.
bool CMovePositionDlg::IsBusy() const { return ButtonShown(ID_EDIT) && !ButtonShown(ID_CLOSE); }

// Prepares the dialog for the contract in Position, which the caller has to set first. The service
// pointer is stored and not deleted by this dialog. The result is 0 in every case, even when no
// account service or target contract was found.
int CMovePositionDlg::InitData(CMovePositionServiceThread* service) {
    m_service = service;
    // May be null, as the checks below allow for. The target list then stays empty, and OnStart
    // refuses to run for lack of a target.
    m_svr = posops::ServiceOfAccount(Position.Account);
    BuildOrderColumns();
    LoadSettings();
    ResetProgressTexts();
    m_closeOrderList->DeleteAllItems();
    m_openOrderList->DeleteAllItems();

    const std::string source = posops::FieldText(Position.InstrumentID, sizeof Position.InstrumentID);
    // The close trades against the position and the open restores it: with direction '2' and 5
    // lots the form reads sell 5 to close and buy 5 to open; with another direction the two words
    // swap.
    const bool isLong = Position.PosiDirection == '2';
    SetText(ID_CLOSE_LINE, Fmt("原始合约：%s，平仓%s%d手，按以下价格下单 ", Gbk2Wx(source), Label(isLong ? "卖出" : "买入"),
                              Position.Position));
    SetText(ID_OPEN_LINE, Fmt("开仓%s%d手，按以下价格下单 ", Label(isLong ? "买入" : "卖出"), Position.Position));
    SetText(ID_CLOSE_HEADING, Fmt("原始合约%s平仓情况", Gbk2Wx(source)));

    PlatformStru_InstrumentInfo info;
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    std::string product;
    // A result of 0 is success. On failure the tick and both steps keep their earlier values and
    // product stays empty, so the filter below passes only contracts whose product id is empty
    // too.
    if (m_svr && m_svr->GetInstrumentInfo(source, info) == 0) {
        m_tick = info.PriceTick;
        m_closePrice->Step = m_tick;
        m_openPrice->Step = m_tick;
        product = posops::FieldText(info.ProductID, sizeof info.ProductID);
    }
    PlatformStru_DepthMarketData quote;
    // Without a usable last price the field keeps the text it had.
    if (m_svr && m_svr->GetQuotInfo(source, quote) == 0 && !posops::IsUnset(quote.LastPrice))
        m_closePrice->Text->SetValue(posops::PriceToText(quote.LastPrice));

    // The set is sorted and free of duplicates, so the combo is in code order and the first match
    // is the lowest code: for a held cu2405 among cu2404, cu2405 and cu2406, the preselected
    // target is cu2404.
    std::set<std::string> all;
    if (m_svr) m_svr->GetInstrumentList(all, std::string());
    m_targetCombo->Clear();
    bool first = true;
    // No check of m_svr is needed inside the loop: without a service the set is empty.
    for (const std::string& id : all) {
        PlatformStru_InstrumentInfo other;
        std::memset(static_cast<void*>(&other), 0, sizeof other);
        if (m_svr->GetInstrumentInfo(id, other) != 0) continue;
        // A target has to be of the same product as the held contract, but not that contract
        // itself.
        if (posops::FieldText(other.ProductID, sizeof other.ProductID) != product || id == source) continue;
        m_targetCombo->Append(Gbk2Wx(id));
        // Selecting an entry from code sends no combo event, so the steps of OnComboSelected for a
        // new target are done here for the first match.
        if (first) {
            first = false;
            ShowTargetCaption(Gbk2Wx(id));
            // Has to be set before ShowTargetQuote, which asks for the quote of m_target.
            m_target = id;
            m_svr->SetSubscribeStatus(id, kSubscriberId, 0);
            ShowTargetQuote();
        }
    }
    if (m_targetCombo->GetCount() > 0) m_targetCombo->SetSelection(0);
    ShowButton(ID_START, true);
    ShowButton(ID_RESET, true);
    ShowButton(ID_EDIT, false);
    ShowButton(ID_INTERRUPT, false);
    ShowButton(ID_CLOSE, false);
    // Comes last so that a reset returns to the loaded settings, the first quotes and the
    // preselected target; taken earlier it would hold the fields as they were before.
    TakeResetSnapshot();
    return 0;
}

void CMovePositionDlg::ShowTargetCaption(const wxString& target) {
    SetText(ID_OPEN_HEADING, Fmt("目标合约%s开仓情况", target));
}

// Copies the last price of m_target into the open price. If there is no service, target or set
// price, the old text stays.
void CMovePositionDlg::ShowTargetQuote() {
    PlatformStru_DepthMarketData quote;
    if (m_svr && !m_target.empty() && m_svr->GetQuotInfo(m_target, quote) == 0 && !posops::IsUnset(quote.LastPrice))
        m_openPrice->Text->SetValue(posops::PriceToText(quote.LastPrice));
}

// Source settings belong to the closing group and target settings to the opening one. Without a
// configuration manager the fields keep what they show.
void CMovePositionDlg::LoadSettings() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    MovePositionCfg c;
    cfg->GetMovePositionCfg(c);
    posops::LoadGroup(m_closeGroup, c.SourcePriceLimit, c.SourcePriceOffset, c.SourceNotDealAction,
                      c.SourceNotDealPriceOffset);
    posops::LoadGroup(m_openGroup, c.TargetPriceLimit, c.TargetPriceOffset, c.TargetNotDealAction,
                      c.TargetNotDealPriceOffset);
    posops::SelectIndex(m_orderCombo, c.OperateOrder.value);
    m_outTime->SetValue(wxString::Format("%d", c.OutTimeSec.value));
    m_retry->SetValue(wxString::Format("%d", c.RetryTimes.value));
}

// Mirror of LoadSettings: a setting added to one has to be added to the other. It fills a fresh
// MovePositionCfg and does not read the stored one first.
void CMovePositionDlg::SaveSettings() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    MovePositionCfg c;
    posops::SaveGroup(m_closeGroup, c.SourcePriceLimit, c.SourcePriceOffset, c.SourceNotDealAction,
                      c.SourceNotDealPriceOffset);
    posops::SaveGroup(m_openGroup, c.TargetPriceLimit, c.TargetPriceOffset, c.TargetNotDealAction,
                      c.TargetNotDealPriceOffset);
    posops::StoreItem(c.OperateOrder, m_orderCombo->GetSelection());
    posops::StoreItem(c.OutTimeSec, posops::ReadInt(m_outTime->GetValue()));
    posops::StoreItem(c.RetryTimes, posops::ReadInt(m_retry->GetValue()));
    cfg->SetMovePositionCfg(c);
}

// Used in three combinations: (false, true, true) before a start, (true, false, false) while a
// move runs, and (false, true, false) during an edit. The target and the order of operations have
// their own flag because they can be chosen only before the start.
void CMovePositionDlg::EnableForm(bool locked, bool params, bool choices) {
    m_targetCombo->Enable(choices);
    m_orderCombo->Enable(choices);
    posops::EnableGroup(m_closeGroup, locked, params);
    posops::EnableGroup(m_openGroup, locked, params);
    m_outTime->Enable(params);
    m_retry->Enable(params);
}

// Combos are kept as indexes and fields as text, so a reset brings back exactly what was shown.
// The target index is valid only for the list that InitData built, which is why each InitData
// takes a new snapshot.
void CMovePositionDlg::TakeResetSnapshot() {
    m_snapshot.close = posops::TakeGroupSnapshot(m_closeGroup);
    m_snapshot.open = posops::TakeGroupSnapshot(m_openGroup);
    m_snapshot.target = m_targetCombo->GetSelection();
    m_snapshot.order = m_orderCombo->GetSelection();
    m_snapshot.outTime = m_outTime->GetValue();
    m_snapshot.retry = m_retry->GetValue();
}

void CMovePositionDlg::RestoreResetSnapshot() {
    posops::RestoreGroupPrice(m_closeGroup, m_snapshot.close);
    posops::RestoreGroupPrice(m_openGroup, m_snapshot.open);
    // The selection made here sends no event, so the caption is written by hand, and only if an
    // entry could be selected.
    if (posops::SelectIndex(m_targetCombo, m_snapshot.target)) ShowTargetCaption(m_targetCombo->GetValue());
    posops::SelectIndex(m_orderCombo, m_snapshot.order);
    posops::RestoreGroupAction(m_closeGroup, m_snapshot.close);
    posops::RestoreGroupAction(m_openGroup, m_snapshot.open);
    m_outTime->SetValue(m_snapshot.outTime);
    m_retry->SetValue(m_snapshot.retry);
}

void CMovePositionDlg::OnReset(wxCommandEvent&) { RestoreResetSnapshot(); }

void CMovePositionDlg::OnComboSelected(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ID_COMBO3: posops::FollowAction(m_closeGroup); break;
    case ID_COMBO4: posops::FollowAction(m_openGroup); break;
    case ID_TARGET: {
        const wxString value = m_targetCombo->GetValue();
        ShowTargetCaption(value);
        // The service knows contracts by their GBK ids, the combo holds converted text.
        const std::string id = qm::WxToGbk(value);
        if (m_svr) {
            // The last argument is 1 to end a subscription and 0 to begin one. Ending the old one
            // comes first: if the same contract is picked again, the reverse order would leave it
            // without quotes.
            if (!m_target.empty()) m_svr->SetSubscribeStatus(m_target, kSubscriberId, 1);
            m_svr->SetSubscribeStatus(id, kSubscriberId, 0);
        }
        // Set after the old target's subscription was ended, which needs the old id, and before
        // ShowTargetQuote, which needs the new one.
        m_target = id;
        ShowTargetQuote();
        break;
    }
    }
}

void CMovePositionDlg::OnPriceTypeSelected(wxCommandEvent& event) {
    const int id = event.GetId();
    // The event table sends the radio events of all ids here, so the group is found by range. This
    // relies on the four ids of each row being consecutive, with the specified price last.
    if (id >= ID_CLOSE_MARKET && id <= ID_CLOSE_SPECIFIED) posops::FollowPriceType(m_closeGroup);
    else if (id >= ID_OPEN_MARKET && id <= ID_OPEN_SPECIFIED) posops::FollowPriceType(m_openGroup);
}

// Only the two spin ids are bound to this handler and to OnSpinDown, so an id other than the close
// spinner's means the open one.
void CMovePositionDlg::OnSpinUp(wxSpinEvent& event) {
    (event.GetId() == ID_SPIN_CLOSE ? m_closePrice : m_openPrice)->SpinUp();
}

void CMovePositionDlg::OnSpinDown(wxSpinEvent& event) {
    (event.GetId() == ID_SPIN_CLOSE ? m_closePrice : m_openPrice)->SpinDown();
}

// Brings the form back to the state before a start: fields and choices enabled, fills removed,
// gaps instead of numbers. The two headings are not touched, since InitData writes them with the
// contract names.
void CMovePositionDlg::ResetProgressTexts() {
    EnableForm(false, true, true);
    m_closeFills->DeleteAllItems();
    m_openFills->DeleteAllItems();
    SetText(ID_CLOSE_COUNTDOWN, Label("原始合约__秒后，按最新价浮动__个价位改单"));
    SetText(ID_CLOSE_RUNTIME, Label(kRunTime));
    SetText(ID_OPEN_COUNTDOWN, Label("目标合约__秒后，按最新价浮动__个价位改单"));
    SetText(ID_OPEN_RUNTIME, Label(kRunTime));
}

// The stored orders are dropped together with the columns; otherwise the next refresh would list
// orders of the previous position again.
void CMovePositionDlg::BuildOrderColumns() {
    m_closeOrders.clear();
    m_openOrders.clear();
    posops::BuildOrderColumns(m_closeOrderList, m_closeColumns);
    posops::BuildOrderColumns(m_openOrderList, m_openColumns);
}

void CMovePositionDlg::RefreshOrderLists() {
    posops::FillOrderList(m_closeOrderList, m_closeOrders, m_closeColumns, m_svr);
    posops::FillOrderList(m_openOrderList, m_openOrders, m_openColumns, m_svr);
}

// ---------------------------------------------------------------------------------------------
// Running a move

void CMovePositionDlg::OnStart(wxCommandEvent&) {
    const wxString caption = Label("提示");
    const std::string source = posops::FieldText(Position.InstrumentID, sizeof Position.InstrumentID);
    // The task closes the whole position, so lots that already have a close order pending would be
    // ordered twice: with 5 held and 2 pending, closes for 7 would be out.
    if (Position.TotalCloseOrderVolume >= 1) {
        ShowModalBox(Fmt("合约%s有未成交报单，请先关闭本窗口，手动撤单后再进行移仓操作。", Gbk2Wx(source)), caption,
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // Without a target the close would trade and the open could only fail.
    if (m_targetCombo->GetValue().empty()) {
        ShowModalBox(Label("没有可移入的目标合约，不能移仓。"), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Both halves of the move take their volume from this number.
    if (Position.Position <= 0) {
        ShowModalBox(Fmt("合约%s没有持仓，不能移仓。", Gbk2Wx(source)), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Asked before the service's lock is taken: the box's event loop runs the service's tick.
    if (ShowModalBox(Label("是否确认现在就进行移仓操作？"), caption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) != wxYES)
        return;
    // The form is read while it still holds the confirmed values, and is locked afterwards.
    // Showing the edit button below makes IsBusy true.
    SubmitTask(false);
    EnableForm(true, false, false);
    ShowButton(ID_START, false);
    ShowButton(ID_RESET, false);
    ShowEnabled(ID_EDIT);
    ShowButton(ID_INTERRUPT, true);
}

// Builds a task from the form and either starts it or, for an edit, gives the running task the new
// values. Without a service nothing is sent and the m_ref members stay as they were.
void CMovePositionDlg::SubmitTask(bool edit) {
    if (!m_service) return;
    MovePositionTask task;
    std::memset(static_cast<void*>(&task), 0, sizeof task);
    task.TaskStatus = 1;
    task.NotifyWindow = this;
    task.OperateOrder = m_orderCombo->GetSelection();
    task.OutTimeSec = posops::ReadInt(m_outTime->GetValue());
    task.RetryTimes = posops::ReadInt(m_retry->GetValue());
    const bool isLong = Position.PosiDirection == '2';
    // Turns the flag character into an index from 0: '1' gives 0, '2' gives 1, '3' gives 2.
    const int hedge = Position.HedgeFlag - '1';
    const posops::GroupValues close = posops::ReadGroup(m_closeGroup);
    const posops::GroupValues open = posops::ReadGroup(m_openGroup);

    posops::GroupOrder o;
    o.account = posops::FieldText(Position.Account, sizeof Position.Account);
    o.instrument = posops::FieldText(Position.InstrumentID, sizeof Position.InstrumentID);
    o.tick = m_tick;
    // The close goes against the position, so a long one is closed by a sell, which is 0.
    o.isBuy = isLong ? 0 : 1;
    o.hedgeIndex = hedge;
    o.isClose = 1;
    o.volume = Position.Position;
    o.todayVolume = Position.TodayPosition;
    posops::FillGroup(task.CloseGroup, o, close, posops::SimulateMarket(m_svr, close.priceType, o.instrument));
    // The same order object now describes the open half: account, tick, hedge index and volume
    // carry over, the rest is replaced. For a long position of 5 lots with 3 from today, the close
    // sells 5 with a today volume of 3, and the open buys 5 with 0. The contract has to be set
    // before SimulateMarket is asked about it.
    o.instrument = qm::WxToGbk(m_targetCombo->GetValue());
    o.isBuy = isLong ? 1 : 0;
    o.isClose = 0;
    o.todayVolume = 0;
    posops::FillGroup(task.OpenGroup, o, open, posops::SimulateMarket(m_svr, open.priceType, o.instrument));

    // These are the values the task was last given. LogParamChanges compares the form with them
    // and RevertEdit restores them, so they are renewed on an edit as well as on a start.
    m_refClose = close;
    m_refOpen = open;
    m_refOutTime = task.OutTimeSec;
    m_refRetry = task.RetryTimes;

    if (!edit) CMovePositionServiceThread::SubscribeService(m_svr);
    // Held to the end of the method, so adding and starting a task happen under one lock. No
    // message box may be opened while it is held, because its event loop would run the service's
    // tick.
    CMovePositionLock lock(m_service);
    if (!edit) {
        task.TaskID = m_service->AddMoveTask(task);
        m_service->StartTask(task.TaskID);
        // Copied after the id was assigned, because the event handlers compare that id with the
        // one in each message.
        m_task = task;
    } else {
        int unchanged = 0;
        // The edit goes in under the id of the running task, so its later events still match
        // m_task.
        m_service->ModifyTask(m_task.TaskID, task, unchanged);
    }
}

// Opens the parameters for change while the target and the order of operations stay locked,
// because the running task already works with them.
void CMovePositionDlg::OnEdit(wxCommandEvent&) {
    EnableForm(false, true, false);
    ShowButton(ID_RESET, true);
    m_modify->ClearChangeLines();
    // Has to be set before the window is used: without an owner its OK button only hides it and
    // the change would never be submitted.
    m_modify->OwnerDialog = this;
    m_modify->OwnerIsMove = 1;
    // Not modal, so the user can go on changing fields here while the window lists the changes.
    m_modify->Show();
    // Marks the task as being edited. ApplyEdit and RevertEdit both take the mark away, so each
    // way out of the modification window has to end in one of them.
    if (m_service) m_service->SetTaskEditing(m_task.TaskID, 1);
}

// Runs whenever the focus moves between this dialog's controls, so a field is compared as soon as
// the user leaves it. Skip lets the default focus handling go on.
void CMovePositionDlg::OnChildFocus(wxChildFocusEvent& event) {
    if (m_modify && m_modify->IsShown()) LogParamChanges();
    event.Skip();
}

// Compares the form with the values last submitted, not with the stored settings or the reset
// snapshot.
void CMovePositionDlg::LogParamChanges() {
    posops::LogValueChange(posops::ReadInt(m_outTime->GetValue()), m_refOutTime, "超时时间改变\n", m_modify);
    posops::LogValueChange(posops::ReadInt(m_retry->GetValue()), m_refRetry, "重试次数改变\n", m_modify);
    posops::LogGroupChanges(m_closeGroup, m_refClose, "原始合约", m_modify);
    posops::LogGroupChanges(m_openGroup, m_refOpen, "目标合约", m_modify);
}

void CMovePositionDlg::ApplyEdit() {
    ShowButton(ID_RESET, false);
    ShowEnabled(ID_EDIT);
    // The task gets its new values before its editing mark is removed, and the fields are locked
    // only after they have been read.
    SubmitTask(true);
    if (m_service) m_service->SetTaskEditing(m_task.TaskID, 0);
    EnableForm(true, false, false);
}

// Only the form is put back; the task needs no ModifyTask because it never got the edited values.
// With a submitted timeout of 10 and 30 typed over it, the field shows 10 again.
void CMovePositionDlg::RevertEdit() {
    ShowButton(ID_RESET, false);
    ShowEnabled(ID_EDIT);
    if (m_service) m_service->SetTaskEditing(m_task.TaskID, 0);
    m_outTime->SetValue(wxString::Format("%d", m_refOutTime));
    m_retry->SetValue(wxString::Format("%d", m_refRetry));
    posops::RevertGroup(m_closeGroup, m_refClose);
    posops::RevertGroup(m_openGroup, m_refOpen);
    EnableForm(true, false, false);
}

namespace {
// Asked by the interrupt button and on closing the window, so both ways of stopping a move give
// the same warning.
const char* const kInterruptQuestion =
    "移仓操作正在进行中，是否确认打断此操作？\n注：已进行的仓位操作和现有挂单均会维持现状";
} // namespace

void CMovePositionDlg::OnInterrupt(wxCommandEvent&) {
    if (AskInterrupt(kInterruptQuestion)) StopMove();
}

void CMovePositionDlg::StopMove() {
    EnableForm(true, false, false);
    if (m_service) {
        // The inner block limits the lock to StopTask; it is released before the buttons change.
        CMovePositionLock lock(m_service);
        m_service->StopTask(m_task.TaskID);
    }
    ShowStopped(ID_INTERRUPT, ID_CLOSE);
}

// Goes through OnClose like the title bar's close box; false means that the close may still be
// refused.
void CMovePositionDlg::OnCloseButton(wxCommandEvent&) { Close(false); }

void CMovePositionDlg::OnClose(wxCloseEvent& event) {
    // A running move is not dropped silently: the question and StopMove are handed over along with
    // the busy state at this moment.
    CloseGoesOn(event, IsBusy(), kInterruptQuestion, [this] { StopMove(); });
}

// The fields are task id, half of the move ("1" close, "2" open), seconds run, seconds until the
// order is changed, retries done and retries left. For "7", "1", "12", "3", "1", "2", the close
// lines of task 7 show 12 seconds run, 1 retry, 2 left, and 3 seconds to go. Shorter entries are
// dropped.
void CMovePositionDlg::OnMovePositionTimer(wxCommandEvent& event) {
    std::vector<std::string> f;
    if (!posops::TakeTextEntry(event.GetInt(), f) || f.size() < 6) return;
    // Texts of an earlier move of this dialog are not this move's.
    if (std::atoi(f[0].c_str()) != m_task.TaskID) return;
    const wxString runTime = Fmt("执行时间%s秒，已重试%s次，剩余重试机会%s次", f[2].c_str(), f[4].c_str(), f[5].c_str());
    if (f[1] == "1") {
        SetText(ID_CLOSE_RUNTIME, runTime);
        SetText(ID_CLOSE_COUNTDOWN, Fmt("原始合约%s秒后，按最新价浮动%d个价位改单", f[3].c_str(),
                                        m_task.CloseGroup.NotDealPriceOffset));
        SetText(ID_CLOSE_HEADING, Fmt("原始合约%s平仓情况", Gbk2Wx(posops::FieldText(m_task.CloseGroup.InstrumentID,
                                                                           sizeof m_task.CloseGroup.InstrumentID))));
    } else if (f[1] == "2") {
        SetText(ID_OPEN_RUNTIME, runTime);
        SetText(ID_OPEN_COUNTDOWN, Fmt("目标合约%s秒后，按最新价浮动%d个价位改单", f[3].c_str(),
                                       m_task.OpenGroup.NotDealPriceOffset));
        SetText(ID_OPEN_HEADING, Fmt("目标合约%s开仓情况", Gbk2Wx(posops::FieldText(m_task.OpenGroup.InstrumentID,
                                                                          sizeof m_task.OpenGroup.InstrumentID))));
    }
}

// Starts with the same two fields as the timer text, the task id and "1" or "2". An entry without
// exactly nine fields is dropped, because the whole vector goes to AppendFillRow.
void CMovePositionDlg::OnMovePositionTrade(wxCommandEvent& event) {
    std::vector<std::string> f;
    if (!posops::TakeTextEntry(event.GetInt(), f) || f.size() != 9) return;
    if (std::atoi(f[0].c_str()) != m_task.TaskID) return;
    if (f[1] == "1") posops::AppendFillRow(m_closeFills, f);
    else if (f[1] == "2") posops::AppendFillRow(m_openFills, f);
}

// Here the halves are numbered 0 for close and 1 for open, unlike the "1" and "2" of the timer and
// trade texts. The start value of -1 matches neither, and such an order is dropped without a
// refresh.
void CMovePositionDlg::OnMovePositionOrder(wxCommandEvent& event) {
    int taskId = 0, group = -1;
    std::vector<char> package;
    if (!posops::TakeOrderEntry(event.GetInt(), taskId, group, package)) return;
    // The test for 0 is needed because an order with task id 0 would otherwise match a dialog that
    // has not started a move.
    if (taskId != m_task.TaskID || m_task.TaskID == 0) return;
    if (group == 0) posops::StoreOrder(m_closeOrders, std::move(package));
    else if (group == 1) posops::StoreOrder(m_openOrders, std::move(package));
    else return;
    // The lists are refreshed from the stored orders, so the package has to be stored first.
    RefreshOrderLists();
}

// The task id travels in the event's extra long and the status in its int.
void CMovePositionDlg::OnMovePositionStatus(wxCommandEvent& event) {
    // Statuses of another task (an earlier move still running) are not this move's.
    if (event.GetExtraLong() != m_task.TaskID || m_task.TaskID == 0) return;
    wxString message;
    switch (event.GetInt()) {
    case MOVEPOS_STOPPED:
        // Index 4 in either action combo selects the wording that says the orders were cancelled.
        // The combos still show the values in force, because the fields are locked outside an
        // edit.
        message = Label(m_closeGroup.action->GetSelection() == 4 || m_openGroup.action->GetSelection() == 4
                            ? "移仓操作未完成，已撤单。"
                            : "移仓操作已停止，未完成。");
        break;
    case MOVEPOS_TASK_DONE: message = Label("移仓单完成！"); break;
    // Other statuses do not end the move, so the buttons stay as they are.
    default: return;
    }
    // The buttons of a running move give way to the close button. IsBusy has to be false from here
    // on, or closing the window would still ask about an interruption.
    ShowEnded({ID_INTERRUPT, ID_RESET, ID_EDIT}, ID_CLOSE, message);
}
