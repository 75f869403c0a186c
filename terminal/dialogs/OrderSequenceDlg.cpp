/*
 * Lets the user reorder the five order-entry item texts held in OrderCfg. FillList copies them
 * into list rows, the arrow buttons move the selected rows, and OK writes the texts back in their
 * new order. The configuration is untouched before OK, so Cancel needs nothing undone.
 */
#include "terminal/dialogs/OrderSequenceDlg.h"

#include <cstring>

#include <wx/bmpbuttn.h>
#include <wx/button.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

J_XiaDanShuRuShunXuDlg::J_XiaDanShuRuShunXuDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("CONFIG_INPUT_ORDER"), wxDefaultPosition, wxSize(177, 187),
               wxCAPTION | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
    LogDialogCreation("OrderSequenceDlg.cpp", __LINE__, this);
    // Without the single-selection style several rows can be selected and moved together.
    m_list = new wxExtListCtrl(this, wxID_ANY, wxPoint(12, 11), wxSize(108, 109), wxLC_REPORT | wxSIMPLE_BORDER);
    new wxBitmapButton(this, ID_UP, MoveArrowBitmap(true), wxPoint(123, 12));
    new wxBitmapButton(this, ID_DOWN, MoveArrowBitmap(false), wxPoint(124, 71));
    new wxButton(this, ID_OK, LangText("ASKNAMEDLG_OK"), wxPoint(9, 125), wxSize(75, 25));
    new wxButton(this, ID_CANCEL, LangText("ASKNAMEDLG_CANCEL"), wxPoint(89, 126), wxSize(75, 25));
    Bind(wxEVT_BUTTON, &J_XiaDanShuRuShunXuDlg::OnUp, this, ID_UP);
    Bind(wxEVT_BUTTON, &J_XiaDanShuRuShunXuDlg::OnDown, this, ID_DOWN);
    Bind(wxEVT_BUTTON, &J_XiaDanShuRuShunXuDlg::OnOK, this, ID_OK);
    Bind(wxEVT_BUTTON, &J_XiaDanShuRuShunXuDlg::OnCancel, this, ID_CANCEL);
    AdjustHeightForCaption(this);
    // Centring uses the dialog's current size, so it follows the height adjustment.
    CentreOnParent();
    FillList();
}

void J_XiaDanShuRuShunXuDlg::FillList() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr;
    // Without order settings the list gets neither column nor rows, and the dialog still opens.
    if (!order) return;
    m_list->InsertColumn(0, LangText("CONFIG_ITEM_NAME"), wxLIST_FORMAT_LEFT, 100);
    // The count of five must match the bound in OnOK; strnlen covers texts that fill their field.
    for (int i = 0; i < 5; ++i)
        m_list->InsertItem(i, qm::GbkToWx(std::string(order->OrderItem[i], strnlen(order->OrderItem[i], sizeof order->OrderItem[i]))));
}

void J_XiaDanShuRuShunXuDlg::OnUp(wxCommandEvent&) { MoveSelectedRows(m_list, true); }
void J_XiaDanShuRuShunXuDlg::OnDown(wxCommandEvent&) { MoveSelectedRows(m_list, false); }

// EndModal is valid only while a modal loop runs. Otherwise the code is stored and the window
// hidden, not destroyed.
void J_XiaDanShuRuShunXuDlg::End(int code) {
    if (IsModal())
        EndModal(code);
    else {
        SetReturnCode(code);
        Hide();
    }
}

void J_XiaDanShuRuShunXuDlg::OnOK(wxCommandEvent&) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr)
        for (long i = 0; i < m_list->GetItemCount() && i < 5; ++i) {
            const std::string text = qm::WxToGbk(m_list->GetItemText(i, 0));
            // Clearing the slot first removes leftovers of a longer text, and the copy stops one
            // byte short so the terminating zero remains.
            std::memset(order->OrderItem[i], 0, sizeof order->OrderItem[i]);
            std::memcpy(order->OrderItem[i], text.data(), std::min(text.size(), sizeof order->OrderItem[i] - 1));
        }
    End(1);
}

void J_XiaDanShuRuShunXuDlg::OnCancel(wxCommandEvent&) { End(1); }
