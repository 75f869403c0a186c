/*
 * Asks how a parked order is to be kept and reports the answer in two parts: the modal result
 * tells Yes from No, and GetParkedMode then reads the chosen radio button. The constructor stacks
 * the controls from the top by measured text heights, so the optional lines take room only when
 * shown. The test hook is merely stored here; the dialog itself does not consult it.
 */
#include "terminal/orderentry/OrderParkedSelectDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"

ParkedModeHook g_parkedModeHook;
void SetParkedModeHook(ParkedModeHook hook) { g_parkedModeHook = std::move(hook); }

COrderParkedSelectDlg::COrderParkedSelectDlg(wxWindow* parent, bool showMessage, const wxString& orderText)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, 255),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_bShowMessage(showMessage)
{
    LogDialogCreation("COrderParkedSelectDlg", __LINE__, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    wxFont bold = GetFont();
    bold.MakeBold();
    SetFont(bold);
    int top = 0, width = 260;
    if (!orderText.empty()) {
        m_orderText = new wxStaticText(this, ID_PARKED_ORDER, orderText, wxPoint(15, 7));
        top = m_orderText->GetSize().y + 11;
        width = std::max(width, m_orderText->GetSize().x + 30);
    }
    m_pMessageText =
        new wxStaticText(this, ID_PARKED_MESSAGE, WxTxt("MARKETTYPE_CONFIRM_MESSAGE_ENTER"), wxPoint(15, top + 7));
    int y = top;
    // The message control is created either way, but adds height only when it is shown.
    if (m_bShowMessage) y += m_pMessageText->GetSize().y + 11;
    else m_pMessageText->Hide();
    static const char* const kKeys[] = {"ID_ORDERPARKEDSELECTDLG_LOCAL_HANDY", "ID_ORDERPARKEDSELECTDLG_LOCAL_AUTO",
                                        "ID_ORDERPARKEDSELECTDLG_SERVER"};
    // The position in this loop is the mode that GetParkedMode returns, so the keys, the
    // consecutive ids and the array must keep one order. Only the first button opens a group,
    // which makes the three exclude each other.
    for (int i = 0; i < 3; ++i)
        m_modes[i] = new wxRadioButton(this, ID_PARKED_LOCAL_HANDY + i, WxTxt(kKeys[i]), wxPoint(15, y + 7 + 22 * i),
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    m_modes[0]->SetValue(true);
    if (IPlatformSingleSvr* svr = OrderEntrySvr())
        if (!svr->IsOrderTypeEnabled(13)) m_modes[2]->Hide();
    new wxStaticLine(this, wxID_ANY, wxPoint(15, y + 73), wxSize(225, -1), wxLI_HORIZONTAL);
    new wxButton(this, ID_PARKED_YES, WxTxt("BTN_YES_TEXT"), wxPoint(111, y + 82), wxSize(60, 26));
    new wxButton(this, ID_PARKED_NO, WxTxt("BTN_NO_TEXT"), wxPoint(183, y + 82), wxSize(60, 26));
    // The whole dialog, caption included, is this size: no room is added for the caption.
    SetSize(width, y + 154);
    // The order's line, drawn bold, keeps the left margin on its right too.
    if (m_orderText) {
        // The 30 is the 15 pixel margin on both sides. A text 300 wide needs 330; if the borders
        // leave a client width of 324, the window grows by 6.
        const int lack = GetTextExtent(orderText).x + 30 - GetClientSize().x;
        if (lack > 0) SetSize(GetSize().x + lack, GetSize().y);
    }
    wxAcceleratorEntry keys[4];
    keys[0].Set(wxACCEL_NORMAL, 'Y', ID_PARKED_YES);
    keys[1].Set(wxACCEL_NORMAL, 'y', ID_PARKED_YES);
    keys[2].Set(wxACCEL_NORMAL, 'N', ID_PARKED_NO);
    keys[3].Set(wxACCEL_NORMAL, 'n', ID_PARKED_NO);
    SetAcceleratorTable(wxAcceleratorTable(4, keys));
    Bind(wxEVT_BUTTON, &COrderParkedSelectDlg::OnYes, this, ID_PARKED_YES);
    Bind(wxEVT_BUTTON, &COrderParkedSelectDlg::OnNo, this, ID_PARKED_NO);
    // Accelerator keys arrive as menu events and clicks as button events, so each handler is bound
    // to both.
    Bind(wxEVT_MENU, &COrderParkedSelectDlg::OnYes, this, ID_PARKED_YES);
    Bind(wxEVT_MENU, &COrderParkedSelectDlg::OnNo, this, ID_PARKED_NO);
    Bind(wxEVT_CLOSE_WINDOW, &COrderParkedSelectDlg::OnClose, this);
    SetIcon(wxNullIcon);
    Centre(wxBOTH);
}

// The index of the chosen button; it can be read after the modal loop has ended, as long as the
// dialog object lives.
int COrderParkedSelectDlg::GetParkedMode() const
{
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->GetValue()) return i;
    return -1;
}

std::string COrderParkedSelectDlg::GetUserInputText() const
{
    std::string text = qm::WxToGbk(wxString::FromUTF8("预埋单数据：\n"));
    for (wxRadioButton* r : m_modes)
        if (r->GetValue()) text += qm::WxToGbk(wxString::FromUTF8("模式=[") + r->GetLabel() + "],\t ");
    return text + "\n";
}

void COrderParkedSelectDlg::OnYes(wxCommandEvent&) { EndModal(wxID_YES); }
void COrderParkedSelectDlg::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }
// The close box counts as No. EndModal ends the loop without destroying the dialog, so it must
// have been opened with ShowModal.
void COrderParkedSelectDlg::OnClose(wxCloseEvent&) { EndModal(wxID_NO); }
