/*
 * Lets the user pick which working or conditional orders to withdraw, from a list with one checked
 * row per order. A derived dialog fills the list from its map, then Finish sorts and sizes it; on
 * OK the checked rows lead back to their orders through the id held as text in column 0. Working
 * orders go to the terminal as cancel requests, conditional ones are erased from the store.
 * Sorting and row clicks share a SortMemory that outlives the dialog, and two free functions
 * withdraw a whole map without asking.
 */
#include "tapdeal/CancelDialogs.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "hookline/Hookline.h"
#include "platform/ctp/CtpFields.h"
#include "tapdeal/TapdealCore.h"
#include "tapdeal/TapdealDialog.h"
#include "tapdeal/TapdealState.h"
#include "tapdeal/TapdealText.h"
#include "terminal/util/gui/GbkText.h"

using namespace tapdeal;

namespace {


// Right-aligns the id in 500 characters, which fits the buffer with its terminator. Equal widths
// make the text sort follow the number for ids from 0 up: 9 comes before 10 because a blank sorts
// below '1'. atol skips the blanks when the id is read back.
wxString PaddedId(int32_t id) {
    char text[512];
    std::snprintf(text, sizeof text, "% 500d", id);
    return wxString(text);
}

const wxString kUp = U("↑"), kDown = U("↓");

} // namespace

CCancelList::CCancelList(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(420, 160), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES) {
    EnableCheckBoxes(true);
    // The rows are the toolkit list's own main window; without it the toolkit paints them.
    for (wxWindow* child : GetChildren())
        if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) m_rows = child;
    // PaintRows does not skip the event, so the toolkit's own painting of the rows does not run
    // after it.
    if (m_rows) m_rows->Bind(wxEVT_PAINT, &CCancelList::PaintRows, this);
}

// All rows share m_attr, so the returned pointer describes a row only until the next call.
wxListItemAttr* CCancelList::OnGetItemAttr(long item) const {
    m_attr.SetBackgroundColour(RowBackground(item));
    return &m_attr;
}

wxColour CCancelList::RowBackground(long row) { return row % 2 ? wxColour(224, 255, 224) : wxColour(255, 255, 224); }

wxColour CCancelList::CellTextColour(long row, int column, const wxString& text) {
    if (column == 0) return RowBackground(row);
    // The text must match what the fill methods write, the two trailing blanks included; any other
    // text in this column turns green.
    if (column == 4) return text.CmpNoCase(U("买  ")) == 0 ? wxColour(255, 0, 0) : wxColour(0, 128, 0);
    return *wxBLACK;
}

void CCancelList::PaintRows(wxPaintEvent&) {
    wxPaintDC dc(m_rows);
    dc.SetBackground(wxBrush(m_rows->GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    const int height = m_rows->GetClientSize().y;
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(m_rows);
    const wxPen rule(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    // Item rectangles are given in the list's coordinates, below its header.
    const wxPoint origin = m_rows->GetPosition();
    auto itemRect = [&](long item, int column, wxRect& r) {
        const bool got = column < 0 ? GetItemRect(item, r) : GetSubItemRect(item, column, r);
        // With the rows window at y 26, a row at list y 48 becomes 22.
        r.Offset(-origin);
        return got;
    };
    for (long i = std::max(0L, GetTopItem()); i < GetItemCount(); ++i) {
        wxRect line;
        if (!itemRect(i, -1, line)) continue;
        if (line.y >= height) break;
        const bool selected = GetItemState(i, wxLIST_STATE_SELECTED) != 0;
        const wxColour back = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : RowBackground(i);
        for (int c = 0; c < GetColumnCount(); ++c) {
            wxRect cell;
            if (!itemRect(i, c, cell)) continue;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(back));
            dc.DrawRectangle(cell);
            // The clip lasts for one pass of the loop and keeps long text, such as the 500
            // character id, out of the next column.
            wxDCClipper clip(dc, cell);
            int x = cell.x + 4;
            if (c == 0) {
                // Where the toolkit's list takes a click on the check box.
                const wxRect mark(wxPoint(cell.x + 5, cell.y + (cell.height - box.y) / 2), box);
                wxRendererNative::Get().DrawCheckBox(m_rows, dc, mark, IsItemChecked(i) ? static_cast<int>(wxCONTROL_CHECKED) : 0);
                x = mark.GetRight() + 6;
            }
            const wxString text = GetItemText(i, c);
            // Column 0 is written in the row's actual fill, so the id stays unseen on a selected
            // row too.
            dc.SetTextForeground(selected && c != 0 ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                                    : c == 0 ? back : CellTextColour(i, c, text));
            dc.DrawText(text, x, cell.y + (cell.height - dc.GetTextExtent(text).y) / 2);
        }
        // The grid lines come after the fills, which would cover them. DrawLine leaves out its end
        // point, hence the + 1.
        dc.SetPen(rule);
        for (int c = 0; c < GetColumnCount(); ++c) {
            wxRect cell;
            if (itemRect(i, c, cell)) dc.DrawLine(cell.GetRight(), cell.y, cell.GetRight(), cell.GetBottom() + 1);
        }
        dc.DrawLine(line.x, line.GetBottom(), line.GetRight() + 1, line.GetBottom());
    }
}

// Builds what both dialogs share; the derived constructors add the columns and the OK handler.
// Memory() is still pure virtual here, so this constructor must not call it, and only the handlers
// reach it later.
CCancelDialogBase::CCancelDialogBase(wxWindow* parent, const wxString& caption, const wxString& label, bool colourButtons)
    : CTapdealOwnDialog(parent, wxID_ANY, caption) {
    SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 6);
    m_list = new CCancelList(this, 1029);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto add = [&](int id, const char* text, bool colour) -> wxWindow* {
        wxWindow* b = colour ? static_cast<wxWindow*>(new CColorButton(this, id, U(text), wxDefaultPosition, wxSize(70, 26)))
                             : static_cast<wxWindow*>(new wxButton(this, id, U(text)));
        buttons->Add(b, 0, wxALL, 5);
        return b;
    };
    m_okButton = add(wxID_OK, "确定", colourButtons);
    m_cancelButton = add(wxID_CANCEL, "取消", colourButtons);
    m_allButton = add(3, "全选", false);
    m_noneButton = add(4, "取消全选", false);
    top->Add(buttons, 0, wxALIGN_CENTER);
    SetSizer(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(true); }, 3);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(false); }, 4);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { Sort(e.GetColumn(), true); });
    m_list->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        int flags = 0;
        long sub = -1;
        const long row = m_list->HitTest(e.GetPosition(), flags, &sub);
        // Skip lets the list handle the click as well, and CallAfter defers the row action until
        // that is done. Clicks in column 0 are left to the check box itself.
        e.Skip();
        if (row >= 0 && sub > 0) CallAfter([this, row, sub] { OnRowClick(row, static_cast<int>(sub)); });
    });
}

void CCancelDialogBase::AddColumns(const std::vector<std::pair<const char*, int>>& columns) {
    m_titles.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        // The titles are kept without an arrow so that Sort can restore a header.
        m_titles.push_back(U(columns[i].first));
        m_list->AppendColumn(m_titles.back(), i == 0 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_LEFT, columns[i].second);
    }
}

void CCancelDialogBase::CheckAll(bool on) {
    for (long i = 0; i < m_list->GetItemCount(); ++i) m_list->CheckItem(i, on);
}

std::vector<int32_t> CCancelDialogBase::CheckedIds() const {
    std::vector<int32_t> ids;
    for (long i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->IsItemChecked(i)) ids.push_back(static_cast<int32_t>(std::atol(m_list->GetItemText(i, 0).mb_str())));
    return ids;
}

void CCancelDialogBase::OnRowClick(long row, int column) {
    SortMemory& m = Memory();
    if (column <= 0) return;
    // Only a click on another row than the last one toggles: clicks on rows 0, 0, 1, 0 flip row 0,
    // nothing, row 1, row 0.
    if (row >= 0 && row != m.lastRow) m_list->CheckItem(row, !m_list->IsItemChecked(row));
    m.lastRow = row;
}

void CCancelDialogBase::Sort(int column, bool byUser) {
    SortMemory& m = Memory();
    if (column < 0 || column >= static_cast<int>(m_titles.size())) return;
    // Takes the arrow off the previously sorted header, so it must run before m.column changes.
    if (m.column >= 0 && m.column < static_cast<int>(m_titles.size())) {
        wxListItem head;
        head.SetMask(wxLIST_MASK_TEXT);
        head.SetText(m_titles[m.column]);
        m_list->SetColumn(m.column, head);
    }
    // A new column starts descending and a repeated click flips it: three clicks on it give
    // descending, ascending, descending. Without a user click the remembered direction stands.
    if (byUser) m.ascending = column == m.column && !m.ascending;
    // The rows as texts, sorted by the column's text without regard to case, checks kept.
    const int cols = m_list->GetColumnCount();
    struct Row {
        std::vector<wxString> cells;
        bool checked;
    };
    std::vector<Row> rows;
    for (long i = 0; i < m_list->GetItemCount(); ++i) {
        Row r;
        for (int c = 0; c < cols; ++c) r.cells.push_back(m_list->GetItemText(i, c));
        r.checked = m_list->IsItemChecked(i);
        rows.push_back(r);
    }
    const bool asc = m.ascending;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        // Equal rows keep their previous order in both directions, as a cmp of 0 puts neither
        // first. Sorting by price and then by contract therefore leaves the rows of each contract
        // in price order.
        const int cmp = strcasecmp(qm::WxToGbk(a.cells[column]).c_str(), qm::WxToGbk(b.cells[column]).c_str());
        return asc ? cmp < 0 : cmp > 0;
    });
    // Rows are rebuilt from the copies with their id column, so a checked row still leads to its
    // own order after the move.
    m_list->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long at = m_list->InsertItem(static_cast<long>(i), rows[i].cells[0]);
        for (int c = 1; c < cols; ++c) m_list->SetItem(at, c, rows[i].cells[c]);
        m_list->CheckItem(at, rows[i].checked);
    }
    m.column = column;
    wxListItem head;
    head.SetMask(wxLIST_MASK_TEXT);
    head.SetText((asc ? kUp : kDown) + m_titles[column]);
    m_list->SetColumn(column, head);
}

// Call this after the list is filled, since sorting and measuring read its rows, and after the
// colours are set.
void CCancelDialogBase::Finish(int entries) {
    SetBackgroundColour(Rgb(m_crBack));
    if (auto* ok = dynamic_cast<CColorButton*>(m_okButton)) ok->SetColors(0x000000, m_crButton);
    if (auto* cancel = dynamic_cast<CColorButton*>(m_cancelButton)) cancel->SetColors(0x000000, m_crButton);
    // Column 6 is the price in both dialogs. A fresh SortMemory has column -1 and ascending false,
    // so the first dialog opens by price, descending.
    Sort(Memory().column >= 0 ? Memory().column : 6, false);
    // Room for 5 to 10 rows: 3 entries give 5, 7 give 7 and 25 give 10.
    m_rows = std::min(10, std::max(5, entries));
    wxRect first;
    const int rowHeight = entries > 0 && m_list->GetItemRect(0, first) && first.height > 0 ? first.height : 22;
    // The first row starts right below the header, so its y is the header's height. With no
    // entries the fallbacks give 22 * 5 + 26 + 4 = 140 pixels.
    const int header = entries > 0 && first.y > 0 ? first.y : 26;
    m_list->SetMinSize(wxSize(m_list->GetSize().x, rowHeight * m_rows + header + 4));
    if (entries <= m_rows) m_list->SetColumnWidth(6, m_list->GetColumnWidth(6) + 20);
    GetSizer()->Fit(this);
    CentreOnParent();
}

// --- Working orders

CCancelConfirmDialog::SortMemory& CCancelConfirmDialog::Remembered() {
    // Each dialog class has its own static, so sorting one dialog leaves the other's order alone.
    static SortMemory m;
    return m;
}

CCancelConfirmDialog::CCancelConfirmDialog(wxWindow* parent)
    : CCancelDialogBase(parent, U("批量撤单"), U("可撤挂单列表："), true) {
    AddColumns({{"", 20}, {"合约", 54}, {"报单编号", 68}, {"开平", 40}, {"买卖", 40}, {"未成交量", 66}, {"价格", 54}});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CCancelConfirmDialog::FillOrderList() {
    m_list->DeleteAllItems();
    for (const auto& e : m_mapOfferedOrders) {
        const PlatformStru_OrderInfo& o = e.second;
        // The map key goes into column 0, and OnOK finds the order by it.
        const long at = m_list->InsertItem(m_list->GetItemCount(), PaddedId(e.first));
        m_list->SetItem(at, 1, qm::GbkToWx(o.InstrumentID, sizeof o.InstrumentID));
        // Blanks are dropped for display only; SendCancelOrder copies the raw field.
        m_list->SetItem(at, 2, wxString(FieldText(o.OrderSysID, sizeof o.OrderSysID)).Strip(wxString::both));
        const char flag = o.CombOffsetFlag[0];
        m_list->SetItem(at, 3, U(flag == '0' ? "开仓" : flag == '3' ? "平今" : "平仓"));
        m_list->SetItem(at, 4, U(o.Direction == '0' ? "买  " : "  卖"));
        m_list->SetItem(at, 5, wxString::Format("%d", o.VolumeTotal));
        m_list->SetItem(at, 6, o.OrderPriceType == '1' ? U("市价") : wxString(FormatPrice(o.LimitPrice, m_dPriceTick)));
        m_list->CheckItem(at, true);
    }
}

void CCancelConfirmDialog::OnInitDialog() {
    FillOrderList();
    Finish(static_cast<int>(m_mapOfferedOrders.size()));
}

void CCancelConfirmDialog::OnOK() {
    for (int32_t id : CheckedIds()) {
        auto it = m_mapOfferedOrders.find(id);
        if (it != m_mapOfferedOrders.end()) SendCancelOrder(it->second, m_sender);
    }
    // EndModal is valid only while the dialog is shown modally.
    if (IsModal()) EndModal(wxID_OK);
}

void CCancelConfirmDialog::SendCancelOrder(const PlatformStru_OrderInfo& order, CTapdealDialog* sender) {
    // Without a link no request id is used up.
    if (!Link()) return;
    const int32_t id = NextRequestId();
    CThostFtdcInputOrderActionField a;
    std::memset(&a, 0, sizeof a);
    // The order is named both by its reference, front and session and by its exchange and system
    // number. Each copy takes the smaller of the two field sizes, so it neither reads nor writes
    // past a field.
    std::memcpy(a.OrderRef, order.OrderRef, std::min(sizeof a.OrderRef, sizeof order.OrderRef));
    a.FrontID = order.FrontID;
    a.SessionID = order.SessionID;
    std::memcpy(a.ExchangeID, order.ExchangeID, std::min(sizeof a.ExchangeID, sizeof order.ExchangeID));
    std::memcpy(a.OrderSysID, order.OrderSysID, std::min(sizeof a.OrderSysID, sizeof order.OrderSysID));
    std::memcpy(a.InstrumentID, order.InstrumentID, std::min(sizeof a.InstrumentID, sizeof order.InstrumentID));
    // Registered before the send, so the id is known by the time a reply can come. With a null
    // sender the cancel still goes out.
    if (sender) RegisterRequest(id, sender);
    SendToTerminal(PLUSIN_CMD_ORDER_ACTION, &a, sizeof a, id);
}

void CancelAllOrders(const std::map<int32_t, PlatformStru_OrderInfo>& orders, CTapdealDialog* sender) {
    for (const auto& e : orders) CCancelConfirmDialog::SendCancelOrder(e.second, sender);
}

// --- Conditional orders

CCancelCondConfimDialog::SortMemory& CCancelCondConfimDialog::Remembered() {
    static SortMemory m;
    return m;
}

CCancelCondConfimDialog::CCancelCondConfimDialog(wxWindow* parent)
    : CCancelDialogBase(parent, "Dialog", U("可撤条件单列表："), false) {
    AddColumns({{"", 20}, {"合约", 54}, {"编号", 68}, {"开平", 40}, {"买卖", 40}, {"数量", 54}, {"价格", 54}, {"偏移", 54}});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CCancelCondConfimDialog::FillConditionalList() {
    m_list->DeleteAllItems();
    for (const auto& e : m_mapOfferedConditional) {
        const ConditionalOrder& o = e.second;
        const long at = m_list->InsertItem(m_list->GetItemCount(), PaddedId(e.first));
        m_list->SetItem(at, 1, qm::GbkToWx(o.instrument, sizeof o.instrument));
        m_list->SetItem(at, 2, wxString::Format("%d", o.id));
        m_list->SetItem(at, 3, U(o.kind == 1 ? "开仓" : o.kind == 2 ? "平今" : "平仓"));
        m_list->SetItem(at, 4, U(o.buy ? "买  " : "  卖"));
        m_list->SetItem(at, 5, wxString::Format("%d", o.volume));
        m_list->SetItem(at, 6, o.priceType == 0 ? U("市价") : wxString(FormatPrice(o.triggerPrice, m_dPriceTick)));
        m_list->SetItem(at, 7, FormatPrice(o.offsetTicks, m_dPriceTick));
        m_list->CheckItem(at, true);
    }
}

void CCancelCondConfimDialog::OnInitDialog() {
    FillConditionalList();
    Finish(static_cast<int>(m_mapOfferedConditional.size()));
}

void CCancelCondConfimDialog::OnOK() {
    for (long i = 0; i < m_list->GetItemCount(); ++i) {
        if (!m_list->IsItemChecked(i)) continue;
        const int32_t id = static_cast<int32_t>(std::atol(m_list->GetItemText(i, 0).mb_str()));
        // The store is keyed by instrument and then id, so both are read from the row, the
        // contract turned back into GBK to match the stored key. If the order has fired meanwhile,
        // nothing is found and the result 0 is ignored.
        RemoveConditionalOrder(qm::WxToGbk(m_list->GetItemText(i, 1)), id);
    }
    if (IsModal()) EndModal(wxID_OK);
}

// The map must be a copy, not the one ConditionalOrdersOf points to: erasing the current entry
// there would invalidate the loop's iterator.
void RemoveAllConditionalOrders(const std::map<int32_t, ConditionalOrder>& orders) {
    for (const auto& e : orders) RemoveConditionalOrder(FieldText(e.second.instrument, sizeof e.second.instrument), e.first);
}
