/*
 * Builds and runs a modal form that turns one option position into one exercise or abandon
 * request. The constructor asks ExecFormFor for the layout of the position's exchange and creates
 * every control, hiding those the exchange does not use. OnOK reads all of them back by window id,
 * hidden ones included, so ids and preselected codes are part of the request. Checks run from the
 * volume through pending orders to a moneyness question, and each stop leaves the form open for
 * correction. The position is copied into the dialog, so the caller's object may go away.
 */
#include "terminal/options/OptionExecOrderDialog.h"

#include <cstring>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/options/ExecOrderRules.h"
#include "terminal/options/OptionSupport.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"

using namespace options;

namespace {

// Stops at the first NUL or at the array's end, so a field filled to its last byte without a
// terminator is still read within bounds.
template <size_t N>
std::string ExecField(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}


} // namespace

wxBEGIN_EVENT_TABLE(COptionExecOrderDialog, wxDialog)
    EVT_BUTTON(COptionExecOrderDialog::ID_CANCEL, COptionExecOrderDialog::OnCancel)
wxEND_EVENT_TABLE()

COptionExecOrderDialog::COptionExecOrderDialog(wxWindow* parent, const PlatformStru_Position& position)
    : wxDialog(parent, wxID_ANY, U("期权行权"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_position(position)
{
    // The style comes before measuring, because the bold font set here decides the text widths
    // below.
    StyleDialog(this);
    const std::string exchange = ExecField(position.ExchangeID);
    const ExecFormLayout layout = ExecFormFor(exchange);

    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // The label column is as wide as the longest label this layout shows, so the form without
    // choices comes out narrower.
    const wxSize first = dc.GetTextExtent(
        layout.choices ? U("期权行权后生成的头寸是否自动平仓：") : U("行权或放弃："));
    const int w1 = first.GetWidth();
    const int h = first.GetHeight();
    const int w2 = dc.GetTextExtent(U("免于自动平仓　　")).GetWidth();
    // All positions derive from the font: a text height of 16 gives rows of 24 at a pitch of 30.
    // With w1 = 200 and w2 = 100 the dialog is 352 wide, and the input column runs from 228 to
    // 328.
    const int rh = h + 8, rs = rh + rh / 4, dw = w1 + w2 + 52;
    const int xl = 20, xi = w1 + 28;

    // Account is shown when filled, otherwise InvestorID.
    const wxString account = qm::GbkToWx(ExecField(position.Account).empty() ? ExecField(position.InvestorID)
                                                                          : ExecField(position.Account));
    new wxStaticText(this, ID_INFO, U("账号：") + account, wxPoint(xl, 10), wxSize(w1 + w2 + 8, rh));
    new wxStaticText(this, ID_INFO, U("期权合约：") + qm::GbkToWx(ExecField(position.InstrumentID)),
                     wxPoint(xl, 10 + 2 * rs), wxSize(w1 + w2 + 8, rh));

    int y = 10 + 4 * rs;
    new wxStaticText(this, 2011, Text("数量："), wxPoint(xl, y), wxSize(w1, rh));
    // Proposes what is not yet tied up in exercise or abandon requests: 5 closable with 2 and 1
    // frozen gives 2. A negative remainder, such as 1 - 2, is shown as 0.
    int volume = position.CanCloseVolume - position.StrikeFrozen - position.AbandonFrozen;
    if (volume < 0) volume = 0;
    new wxTextCtrl(this, ID_VOLUME, wxString::Format("%d", volume), wxPoint(xi, y), wxSize(w2, rh));
    y += rs;
    new wxStaticText(this, 2012, Text("执行或放弃："), wxPoint(xl, y), wxSize(w1, rh));
    wxOwnerDrawnComboBox* action = MakeList(this, ID_ACTION, wxPoint(xi, y), wxSize(w2, rh));
    AppendCode(action, U("执行"), '1');
    AppendCode(action, U("放弃"), '2');
    action->SetSelection(0);
    y += rs;

    // Open/close row: SHFE offers close-today and close-yesterday only.
    wxStaticText* offsetLabel = new wxStaticText(this, 2013, Text("开平标志："), wxPoint(xl, y), wxSize(w1, rh));
    wxOwnerDrawnComboBox* offset = MakeList(this, ID_OFFSET, wxPoint(xi, y), wxSize(w2, rh));
    if (layout.offsetClose) AppendCode(offset, U("平仓"), '1');
    AppendCode(offset, U("平今"), '3');
    AppendCode(offset, U("平昨"), '4');
    // The layout's code has to be among the items just added. Without a match nothing is selected
    // and OnOK would read code 0.
    SelectCode(offset, layout.offset);
    // y moves on only when the row is shown, so hidden rows leave no gap and later controls take
    // their place.
    if (layout.choices) {
        y += rs;
    } else {
        offsetLabel->Hide();
        offset->Hide();
    }

    // The position direction is always long and never shown.
    new wxStaticText(this, 2014, Text("行权后保留头寸的持仓方向："), wxPoint(xl, y), wxSize(w1, rh));
    // Hidden in every layout, yet it must exist and be selected, since OnOK takes the direction
    // code from it. It does not advance y, so the next row lies at the same spot.
    wxOwnerDrawnComboBox* direction = MakeList(this, ID_DIRECTION, wxPoint(xi, y), wxSize(w2, rh));
    AppendCode(direction, U("多头"), '2');
    AppendCode(direction, U("空头"), '3');
    SelectCode(direction, layout.posiDirection);
    FindWindow(2014)->Hide();
    direction->Hide();

    struct Row {
        int labelId, listId;
        const char* label;
        const char* items[2];
        char codes[2];
        char selected;
    } rows[] = {
        {2015, ID_RESERVE, "期权行权后是否保留期货头寸：", {"保留", "不保留"}, {'0', '1'}, layout.reserve},
        {2016, ID_CLOSE, "期权行权后生成的头寸是否自动平仓：", {"自动平仓", "免于自动平仓"}, {'0', '1'}, layout.close},
    };
    // Both lists are created and preselected even without choices, so the request carries the
    // layout's defaults where the user sees no row.
    for (const Row& r : rows) {
        wxStaticText* label = new wxStaticText(this, r.labelId, Text(r.label), wxPoint(xl, y), wxSize(w1, rh));
        wxOwnerDrawnComboBox* list = MakeList(this, r.listId, wxPoint(xi, y), wxSize(w2, rh));
        for (int i = 0; i < 2; ++i) AppendCode(list, U(r.items[i]), r.codes[i]);
        SelectCode(list, r.selected);
        if (layout.choices) {
            y += rs;
        } else {
            label->Hide();
            list->Hide();
        }
    }

    // Leaves one empty row above the buttons in either layout.
    y += rs;
    // The two 60-pixel buttons and the 30-pixel gap make 150, centred in the width: at 352 they
    // start at 101 and 191.
    wxButton* ok = new wxButton(this, ID_OK, Text("执行"), wxPoint((dw - 150) / 2, y), wxSize(60, 26));
    new wxButton(this, ID_CANCEL, Text("取消"), wxPoint((dw - 150) / 2 + 90, y), wxSize(60, 26));
    ok->Bind(wxEVT_BUTTON, &COptionExecOrderDialog::OnOK, this);
    ok->SetDefault();
    SetSize(wxSize(dw, y + 3 * rs));
    Centre(wxBOTH);
    LogDialogCreation(__FILE_NAME__, __LINE__, this);
}

// Null when the id is unknown or belongs to another control type; SelectedCode turns that into 0.
wxOwnerDrawnComboBox* COptionExecOrderDialog::List(int id) const
{
    return dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(id));
}

// Validates, asks, sends, and closes only when the send call returns 0. Every earlier return keeps
// the dialog open with its input.
void COptionExecOrderDialog::OnOK(wxCommandEvent&)
{
    IPlatformSingleSvr* svr = ServiceFor(ExecField(m_position.InvestorID));
    if (!svr) return;
    const wxString caption = U("提示");
    wxTextCtrl* volumeText = dynamic_cast<wxTextCtrl*>(FindWindow(ID_VOLUME));
    const int volume = ParseVolume(volumeText ? volumeText->GetValue().ToStdString() : std::string());
    const char action = SelectedCode(List(ID_ACTION));

    PlatformStru_InstrumentInfo info;
    // info counts as filled only when the call returns 0, so later reads of it stand behind
    // isOption.
    const bool isOption = svr->GetInstrumentInfo(ExecField(m_position.InstrumentID), info) == 0 &&
                          (info.ProductClass == '2' || info.ProductClass == '6');
    std::vector<PlatformStru_ExecOrderField> accepted;
    // Existing orders are fetched for DCE options alone; for other contracts the check receives an
    // empty list and a false flag.
    if (isOption && ExecField(info.ExchangeID) == "DCE") svr->GetExecOrders(accepted);
    switch (CheckExecOrder(action, volume, isOption && ExecField(info.ExchangeID) == "DCE",
                           ExecField(m_position.InstrumentID), accepted)) {
    case ExecStop::VolumeNotPositive:
        ShowModalBox(U("行权数量必须大于0。"), caption, wxOK, this);
        return;
    case ExecStop::AbandonPending:
        ShowModalBox(U("此期权持仓已经申请放弃，不能行权。如果要行权，请先撤销放弃申请。"), caption, wxOK, this);
        return;
    case ExecStop::ExercisePending:
        ShowModalBox(U("此期权持仓已经申请行权，不能放弃。如果要放弃，请先撤销行权申请。"), caption, wxOK, this);
        return;
    case ExecStop::None: break;
    }
    if (isOption) {
        PlatformStru_DepthMarketData quote;
        // The question compares the strike with the underlying's previous settlement price.
        // Without a quote it is skipped and the order goes on.
        if (svr->GetQuotInfo(ExecField(info.UnderlyingInstrID), quote) == 0) {
            const ExecQuestion q = MoneynessQuestion(action, info.OptionsType, info.StrikePrice, quote.PreSettlementPrice);
            const char* text = q == ExecQuestion::OutOfTheMoneyExercise ? "此合约为虚值期权，是否继续行权？"
                               : q == ExecQuestion::InTheMoneyAbandon   ? "此合约为实值期权，是否继续弃权？"
                                                                        : nullptr;
            // No is the default button, so pressing Enter does not confirm; any answer but Yes
            // returns to the form.
            if (text && ShowModalBox(U(text), caption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
                return;
        }
    }
    CThostFtdcInputExecOrderField req =
        BuildExecOrder(m_position, volume, action, SelectedCode(List(ID_OFFSET)), SelectedCode(List(ID_DIRECTION)),
                       SelectedCode(List(ID_RESERVE)), SelectedCode(List(ID_CLOSE)));
    const int ret = svr->ReqExecOrderInsert(req, 0);
    if (ret != 0) {
        ShowModalBox(RequestCodeText(ret), caption, wxOK, this);
        return;
    }
    EndModal(wxID_OK);
}

void COptionExecOrderDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

COptionExecOrderDialog* CreateOptionExecOrderDialog(wxWindow* parent, const PlatformStru_Position& position)
{
    return new COptionExecOrderDialog(parent, position);
}

void RunOptionExecOrderDialog(wxWindow* parent, const PlatformStru_Position& position)
{
    COptionExecOrderDialog* dlg = CreateOptionExecOrderDialog(parent, position);
    dlg->ShowModal();
    dlg->Destroy();
}
