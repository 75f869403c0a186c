/*
 * Queries the settlement statement of the picked day and shows the answer in a read-only text
 * area. A click on the daily button empties the old text, subscribes the static callback and sends
 * the query. The callback only posts a copy of the package to the dialog held in a locked pointer,
 * and OnSettlementInfo handles that copy on the GUI thread with the statement buffer, the text
 * area and the button. Saving uses the date of the last search, not what the picker shows by then.
 */
#include "terminal/dialogs/HisCalDlg.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "terminal/accountpages/SettlementPage.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {
// The static callback has no object of its own and reaches the open dialog through this pointer.
LockedPointer<HisCalDlg> g_hisCalDialog;
// Shared by all dialogs of the process: once set, the hook stays until it is replaced.
std::function<wxString(const wxString&)> g_savePathHook;
} // namespace

void HisCalDlg::SetSavePathHook(std::function<wxString(const wxString&)> hook) { g_savePathHook = std::move(hook); }

HisCalDlg::HisCalDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("HISTORY_SETTLE_DLG_CAPTION"), wxDefaultPosition, wxSize(800, 450),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER, "dialog") {
    LogDialogCreation("HisCalDlg.cpp", __LINE__, this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_date = new wxDatePickerCtrl(this, ID_DATE, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN);
    row->Add(m_date, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_daily = new wxButton(this, ID_DAILY, LangText("GUI_SEARCH_DAILY_STATEMENT"));
    row->Add(m_daily, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_MONTHLY, LangText("GUI_SEARCH_MONTHLY_STATEMENT")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_SAVE, LangText("GUI_SAVE_TO_FILE")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_PRINT, LangText("PRINT")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // No handler is bound for this button: wxDialog itself ends the dialog on wxID_OK.
    row->Add(new wxButton(this, wxID_OK, LangText("VK_ESC_TEXT")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(row, 0, wxALL, 5);
    auto* area = new wxBoxSizer(wxHORIZONTAL);
    m_text = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxDefaultPosition, wxSize(775, 350),
                            wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    m_text->SetFont(MakeMappedFont(8, "Fixedsys"));
    area->Add(m_text, 1, wxALL, 5);
    column->Add(area, 1, wxALL, 5);
    SetSizer(column);
    SetMinSize(wxSize(800, 450));
    AdjustHeightForCaption(this);

    Bind(wxEVT_BUTTON, &HisCalDlg::OnSearchDaily, this, ID_DAILY);
    Bind(wxEVT_BUTTON, &HisCalDlg::OnSaveToFile, this, ID_SAVE);
    Bind(wxEVT_SETTLEMENT_INFO, &HisCalDlg::OnSettlementInfo, this);
    Bind(wxEVT_SIZE, &HisCalDlg::OnSize, this);
    // Registered last, when controls and handlers exist, so that a posted package cannot meet a
    // half-built dialog.
    g_hisCalDialog.Set(this);
}

HisCalDlg::~HisCalDlg() {
    if (CServiceProxy* svr = CurrentSvr()) svr->UnSubscribeBusinessData(BID_RspQrySettlementInfo, GID_SETTLEMENT);
    g_hisCalDialog.Clear(this);
}

int HisCalDlg::SettlementInfoCallBack(int, char* pPackage) {
    PostPackageCopy(g_hisCalDialog, pPackage, BID_RspQrySettlementInfo, sizeof(Package_RspQrySettlementInfo),
                    wxEVT_SETTLEMENT_INFO, -1);
    return 0;
}

void HisCalDlg::OnSearchDaily(wxCommandEvent&) {
    // Disabled so that a second click cannot start another query while the answer to this one is
    // still being gathered in m_statement.
    m_daily->Disable();
    m_text->Clear();
    m_statement.clear();
    CServiceProxy* svr = CurrentSvr();
    // Subscribed before the request goes out, so that a quick answer already finds the callback.
    if (svr) svr->SubscribeBusinessData(BID_RspQrySettlementInfo, GID_SETTLEMENT, SettlementInfoCallBack, true);
    const wxDateTime day = m_date->GetValue();
    char text[36];
    // wxDateTime counts months from 0, hence the + 1: 5 March 2024 gives "20240305".
    std::snprintf(text, sizeof text, "%04d%02d%02d", day.GetYear() % 10000, static_cast<int>(day.GetMonth()) + 1,
                  day.GetDay());
    m_queryDate = text;
    CThostFtdcQrySettlementInfoField query;
    std::memset(&query, 0, sizeof query);
    // Nine bytes are the eight digits and the terminating zero.
    std::memcpy(query.TradingDay, m_queryDate.c_str(), 9);
    // A query the service does not send never answers: its code is shown and the button is
    // given back, as after an error answer.
    const int result = svr ? svr->ReqQrySettlementInfo(query, 0) : -999;
    if (result != 0) {
        m_text->ChangeValue(wxString::Format(LangText("QUERY_NOT_SENT_F"), result));
        m_daily->Enable();
    }
}

void HisCalDlg::OnSettlementInfo(wxCommandEvent& event) { ShowSettlementPiece(event, m_statement, m_text, m_daily); }

void HisCalDlg::OnSaveToFile(wxCommandEvent&) {
    // Before the first search the date is empty and the click does nothing.
    if (!m_queryDate.empty()) SaveStatementText(this, m_queryDate, m_text->GetValue(), g_savePathHook);
}

void HisCalDlg::OnSize(wxSizeEvent& event) {
    // The row of buttons follows the sizer; the area takes the Part's size.
    Layout();
    // Set after Layout(), which would otherwise put the sizer's size back. A window of 800 by 450
    // gives the area 775 by 350, the size it is created with.
    const wxSize size = event.GetSize();
    if (m_text) m_text->SetSize(size.x - 25, size.y - 100);
}
