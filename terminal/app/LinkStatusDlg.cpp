/*
 * Shows link states in a list that is filled by notices from the data service. The subscribed
 * callback does not touch the controls: it posts a copy of the record as an event to the
 * registered dialog, and OnLinkStatus parses that copy and updates the row with the same key, or
 * appends one. The callback finds the dialog through a locked global pointer, so the pointer is
 * set before subscribing and cleared after unsubscribing.
 */
#include "terminal/app/LinkStatusDlg.h"

#include <cstring>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/app/LinkStatusRecord.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/PackageEvent.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

LockedPointer<LinkStatusDlg> g_pLinkStatusDlg;

} // namespace

wxBEGIN_EVENT_TABLE(LinkStatusDlg, wxDialog)
    EVT_SIZE(LinkStatusDlg::OnSize)
    EVT_COMMAND(wxID_ANY, wxEVT_LINK_STATUS, LinkStatusDlg::OnLinkStatus)
wxEND_EVENT_TABLE()

LinkStatusDlg::LinkStatusDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("GUI_LINK_STATUS"), wxDefaultPosition, wxSize(620, 350),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER, "dialog") {
    LogDialogCreation("LinkStatusDlg", __LINE__, this);
    g_pLinkStatusDlg.Set(this);
    m_list = new wxExtListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(616, 346),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxLC_EXT_ALTERNATE_ROWS);
    m_columnKeys = {"GUI_TYPE", "GUI_NAME", "GUI_COMMEN", "GUI_STATUS", "GUI_SERVERITY"};
    // The comment column, index 2, gets 200 pixels and the others 100, which makes 600 of the
    // list's 616.
    for (size_t i = 0; i < m_columnKeys.size(); ++i)
        m_list->InsertColumn(static_cast<long>(i), LangText(m_columnKeys[i].c_str()), wxLIST_FORMAT_LEFT,
                             i == 2 ? 200 : 100);
    // Comes last, so the list and its columns exist before the first notice can arrive. Without a
    // current service the dialog simply stays empty.
    if (CServiceProxy* svr = CurrentSvr())
        svr->SubscribeBusinessData(BID_ConnectivityStatus, kSubscriberID, &LinkStatusDlg::LinkStatusCallback, false);
}

LinkStatusDlg::~LinkStatusDlg() {
    if (CServiceProxy* svr = CurrentSvr()) svr->UnSubscribeBusinessData(BID_ConnectivityStatus, kSubscriberID);
    g_pLinkStatusDlg.Clear(this);
}

int LinkStatusDlg::LinkStatusCallback(int32_t, char* pPackage) {
    PostPackageCopy(g_pLinkStatusDlg, pPackage, BID_ConnectivityStatus, kLinkStatusPayload, wxEVT_LINK_STATUS, 0);
    return 0;
}

void LinkStatusDlg::OnLinkStatus(wxCommandEvent& event) {
    // The copy belongs to this handler from here on. An event without one leaves the status flag
    // as it was.
    char* copy = TakePackageCopy(event);
    if (!copy) return;
    m_hasStatus = true;
    const LinkStatusRow row = ReadLinkStatus(copy);
    // The row holds its own strings, so the buffer can go before the row is used.
    delete[] copy;

    long found = -1;
    // The search ends at the first match from the bottom; found stays -1 when the key is new.
    for (long i = m_list->GetItemCount() - 1; i >= 0 && found < 0; --i) {
        const std::string* key = reinterpret_cast<const std::string*>(m_list->GetItemData(i));
        if (key && *key == row.Key) found = i;
    }
    if (found < 0) {
        found = m_list->InsertItem(m_list->GetItemCount(), qm::GbkToWx(row.Type));
        // A deque keeps its elements in place when it grows at the end. In a vector, growth would
        // move the strings and break the pointers held by earlier rows.
        m_rowKeys.push_back(row.Key);
        m_list->SetItemData(found, reinterpret_cast<long>(&m_rowKeys.back()));
    }
    const std::string* cells[] = {&row.Type, &row.Name, &row.Comment, &row.Status, &row.Severity};
    // New and known rows alike get all five cells written, so a changed state replaces the old
    // text.
    for (int col = 0; col < 5; ++col) m_list->SetItem(found, col, qm::GbkToWx(*cells[col]));
}

// Renews only headings and title after a language change; the rows keep their texts.
void LinkStatusDlg::RefreshTexts() {
    for (size_t i = 0; i < m_columnKeys.size(); ++i) {
        wxExtListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        // Reading the column first carries its present width and format into the write below, so a
        // width set by the user survives.
        if (!m_list->GetColumn(static_cast<int>(i), item)) continue;
        item.SetText(LangText(m_columnKeys[i].c_str()));
        m_list->SetColumn(static_cast<int>(i), item);
    }
    SetTitle(LangText("GUI_LINK_STATUS"));
}

void LinkStatusDlg::OnSize(wxSizeEvent& event) {
    // A size event can come before the list has been created.
    if (m_list) m_list->SetSize(event.GetSize());
    event.Skip();
}
