/*
 * Lists one kind of PL record from the engine and routes the commands of its buttons and menu to
 * the page class derived from it. The constructor creates the controls and registers the page as
 * an engine listener, and the destructor takes it off again. Each reload copies the table under
 * the engine mutex and fills the list from the copy, storing a key per row through which a
 * selection is later resolved to a record id.
 */
#include "terminal/localorderpanels/PLRecordPage.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>

#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"

// The row's key "0,12" yields the id text "12" and so 12. Text that isn't a number gives 0 as
// well, which is why callers treat any id of 0 or less as no selection.
int SelectedRecordId(CLocalOrderPage* page, wxWindow* boxParent, long& row)
{
    int kind = 0;
    std::string id;
    if (!page->SelectedForCommand(kind, id, row, boxParent)) return 0;
    return std::atoi(id.c_str());
}

template <>
const std::map<int, LocalPLOrder>& CPLRecordPage<LocalPLOrder>::Table() const
{
    return m_engine->PLOrders();
}

template <>
const std::map<int, LocalPLDetail>& CPLRecordPage<LocalPLDetail>::Table() const
{
    return m_engine->PLDetails();
}

template <class Record>
CPLRecordPage<Record>::CPLRecordPage(wxWindow* parent, const PLPageSetup& setup)
    : CLocalOrderPage(parent, [&] {
          LocalOrderPageSetup s;
          s.id = setup.id;
          s.settingsPage = setup.settingsPage;
          s.firstColumn = 0;
          s.lastColumn = 21;
          s.firstControl = setup.query;
          s.lastControl = setup.showDeleted;
          s.leftAligned = setup.leftAligned;
          return s;
      }()),
      m_firstCommand(setup.query), m_lastCommand(setup.lastCommand), m_showDeletedBox(setup.showDeleted)
{
    TakeNaturalSize(new wxCheckBox(this, setup.showDeleted, PageText("BTN_QP_SHOWDELETED"), wxPoint(5, 11), wxSize(112, 14)));
    new wxButton(this, setup.query, PageText("BTN_QP_BUTTONQUERY"), wxPoint(140, 5), wxSize(53, 25));
    new wxButton(this, setup.edit, PageText("BTN_QP_BUTTONEDIT"), wxPoint(195, 5), wxSize(53, 25));
    new wxButton(this, setup.cancel, PageText("BTN_QP_BUTTONDELETE"), wxPoint(250, 5), wxSize(53, 25));
    new wxButton(this, setup.clear, PageText("BTN_QP_BUTTONCLEAR"), wxPoint(305, 5), wxSize(80, 25));
    // The range covers the buttons; menu commands with the same ids arrive through RunOwnCommand.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { RunCommand(e.GetId()); }, m_firstCommand, m_lastCommand);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ReloadFromBoxes(); }, m_showDeletedBox);
    m_engine = CLocalOrderService::GetInstance();
    if (m_engine) {
        CCritSecGuard guard(m_engine->GetMutex());
        m_engine->AddListener(this);
    }
}

template <class Record>
CPLRecordPage<Record>::~CPLRecordPage()
{
    if (m_engine) {
        // Has to happen while the page still exists, or the engine would go on notifying a
        // destroyed listener.
        CCritSecGuard guard(m_engine->GetMutex());
        m_engine->RemoveListener(this);
    }
}

template <class Record>
void CPLRecordPage<Record>::ReloadFromBoxes()
{
    // A change of any record reloads the page: the selected record stays selected.
    const long selected = FirstSelectedRow();
    // Row numbers shift when records come or go, so the selection is remembered by its key.
    const std::string keptKey = selected < 0 ? std::string() : KeyOfRow(selected);
    GetList()->DeleteAllItems();
    ClearRowKeys();
    m_lastRow = -1;
    if (!m_engine) return;
    const bool showDeleted = BoxValue(m_showDeletedBox, 0);
    std::map<int, Record> records;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        // The copy keeps the mutex from being held while the list control is filled.
        records = Table();
    }
    for (const auto& [id, r] : records) {
        // A skipped record uses up no row: with record 1 deleted and the box off, record 2 lands
        // in row 0.
        if (!showDeleted && r.nStatus == 2) continue;
        const long row = m_lastRow + 1;
        if (FillRow(row, r) < 0) continue;
        RememberRow(row, "0," + std::to_string(id));
        m_lastRow = row;
    }
    if (keptKey.empty()) return;
    const long again = RowOfKey(keptKey);
    // A record that has vanished or is now hidden has no row, and nothing is selected.
    if (again >= 0) GetList()->SetItemState(again, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

template <class Record>
int CPLRecordPage<Record>::FillRow(long row, const Record& r)
{
    wxExtListCtrl* list = GetList();
    if (list->GetColumnCount() == 0) return -1;
    list->InsertItem(row, wxString());
    list->SetItemData(row, r.QMID);
    SetCell(row, 1, wxString::Format("%d", r.QMID));
    FillOwnCells(row, r);
    return 0;
}

template <class Record>
bool CPLRecordPage<Record>::RunOwnCommand(int id)
{
    if (id < m_firstCommand || id > m_lastCommand) return false;
    RunCommand(id);
    return true;
}

template <class Record>
std::string CPLRecordPage<Record>::RowInstrument(long row)
{
    const int id = std::atoi(GetList()->GetItemText(row).ToStdString().c_str());
    if (id <= 0 || !m_engine) return std::string();
    CCritSecGuard guard(m_engine->GetMutex());
    auto it = Table().find(id);
    return it == Table().end() ? std::string() : lofields::Field(it->second.InstrumentID);
}

// The member templates are defined in this source file, so each record kind needs an instantiation
// here and a Table of its own.
template class CPLRecordPage<LocalPLOrder>;
template class CPLRecordPage<LocalPLDetail>;
