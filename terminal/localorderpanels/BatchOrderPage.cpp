/*
 * Shows the engine's batch orders as a list, one row per QMID. A full reload, on construction, the
 * query button or the menu command, copies the engine's whole table; an added-order event copies
 * just the one order. Both paths end in UpdateRow, which stores the record and fills the cells.
 * Rows are tied to records through item data keys, and m_lock guards the key maps and records. The
 * engine mutex is released before m_lock is taken, so the two are not nested here.
 */
#include "terminal/localorderpanels/BatchOrderPage.h"

#include <cstring>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/ConditionRows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// One lock for the whole process, shared by every instance of the page.
CCritSec g_commandLock;

} // namespace

CQueryOrderBatchPanel::CQueryOrderBatchPanel(wxWindow* parent)
    : CLocalOrderPage(parent, [] {
          LocalOrderPageSetup s;
          s.id = kId;
          s.settingsPage = 86;
          s.firstColumn = 0;
          s.lastColumn = 11;
          s.firstControl = ID_QUERY;
          s.lastControl = ID_QUERY;
          s.leftAligned = [](int id) { return id == 3 || id == 5; };
          s.groupsOffRows = true;
          return s;
      }())
{
    new wxButton(this, ID_QUERY, PageText("BTN_QP_BUTTONQUERY"), wxPoint(5, 5), wxSize(55, 25));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReloadAll(); }, ID_QUERY);
    Bind(wxEVT_BATCH_ORDER_ADDED, &CQueryOrderBatchPanel::OnBatchOrderAdded, this);
    m_engine = CLocalOrderService::GetInstance();
    ReloadAll();
}

CQueryOrderBatchPanel::~CQueryOrderBatchPanel() = default;

CCritSec& CQueryOrderBatchPanel::CommandLock() { return g_commandLock; }

void CQueryOrderBatchPanel::ReloadAll()
{
    GetList()->DeleteAllItems();
    {
        CCritSecGuard guard(m_lock);
        // Keys restart with the emptied list: the first record gets 9999, the next 10000.
        m_nextKey = 9999;
        m_idToKey.clear();
        m_keyToId.clear();
        m_records.clear();
    }
    if (!m_engine) return;
    // Working on a copy keeps the engine mutex free while the rows are built.
    std::map<int, LocalBatchOrder> table;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        table = m_engine->BatchOrders();
    }
    wxBusyCursor busy;
    wxWindowUpdateLocker freeze(GetList());
    for (const auto& entry : table) UpdateRow(entry.second);
}

// Adds the order's row or refreshes the existing one. Returns -1, storing nothing, while the list
// has no columns, otherwise 0.
int CQueryOrderBatchPanel::UpdateRow(const LocalBatchOrder& order)
{
    wxExtListCtrl* list = GetList();
    if (list->GetColumnCount() == 0) return -1;
    long row = -1, newKey = -1;
    {
        CCritSecGuard guard(m_lock);
        auto key = m_idToKey.find(order.QMID);
        // The row is looked up by its key, not by a remembered index, which would go stale when
        // rows move.
        if (key != m_idToKey.end()) row = list->FindItemByData(key->second);
        if (row < 0) {
            newKey = m_nextKey++;
            m_idToKey[order.QMID] = newKey;
            m_keyToId[newKey] = order.QMID;
        }
        m_records[order.QMID] = order;
    }
    if (row < 0) {
        row = list->InsertItem(list->GetItemCount(), wxString());
        list->SetItemData(row, newKey);
    }
    for (int id = 1; id <= 10; ++id) {
        const int col = ColumnIndex(id);
        if (col < 0) continue;
        const wxString text = condrows::BatchCell(order, id);
        // Unchanged cells are not written again, which spares needless repainting.
        if (list->GetItemText(row, col) != text) list->SetItem(row, col, text);
    }
    return 0;
}

// Copies the record out under m_lock; on false, out is left untouched.
bool CQueryOrderBatchPanel::GetRowRecord(long row, LocalBatchOrder& out) const
{
    if (row < 0 || row >= GetList()->GetItemCount()) return false;
    CCritSecGuard guard(m_lock);
    auto id = m_keyToId.find(GetList()->GetItemData(row));
    if (id == m_keyToId.end()) return false;
    auto record = m_records.find(id->second);
    if (record == m_records.end()) return false;
    out = record->second;
    return true;
}

void CQueryOrderBatchPanel::OnBatchOrderAdded(wxCommandEvent& event)
{
    if (!m_engine) return;
    // The event carries just the QMID; an order no longer in the engine's table is ignored.
    const int id = static_cast<int>(event.GetExtraLong());
    LocalBatchOrder order;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->BatchOrders().find(id);
        if (it == m_engine->BatchOrders().end()) return;
        order = it->second;
    }
    wxBusyCursor busy;
    wxWindowUpdateLocker freeze(GetList());
    UpdateRow(order);
}

void CQueryOrderBatchPanel::AppendOwnMenuItems(wxMenu& menu, bool)
{
    menu.Append(ID_QUERY, PageText("CONTEXTMENU_QP_BUTTONQUERY"));
    menu.AppendSeparator();
}

bool CQueryOrderBatchPanel::RunOwnCommand(int id)
{
    if (id != ID_QUERY) return false;
    ReloadAll();
    return true;
}

std::string CQueryOrderBatchPanel::RowInstrument(long row)
{
    LocalBatchOrder order;
    if (!GetRowRecord(row, order)) return std::string();
    // The length is bounded by the array, so an instrument id filling it without a terminating
    // zero is not read past its end.
    return std::string(order.req.InstrumentID, strnlen(order.req.InstrumentID, sizeof order.req.InstrumentID));
}
