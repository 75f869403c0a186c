/*
 * Feeds two ways of picking instruments. The grid keeps tables of its own and shows one at a time,
 * with its cursor keys selecting whole rows. The tree starts with exchanges and fills deeper
 * levels only when a node is first expanded: a placeholder child marks a node as unfilled, and
 * data attached to each item carries the ids that the next level or a selection needs. Texts are
 * kept as GBK and become wxString only on display. Service data comes through an InstrumentSource.
 */
#include "terminal/widgets/InstrumentPicker.h"

#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// Service texts are GBK; a text that is valid UTF-8 is taken as such.
wxString ServiceText(const std::string& text) {
    // FromUTF8 gives an empty string for invalid bytes, so an empty result from a non-empty text
    // is the sign to decode it as GBK.
    const wxString utf8 = wxString::FromUTF8(text.data(), text.size());
    return utf8.empty() && !text.empty() ? qm::GbkToWx(text) : utf8;
}

// Keeps the id because the item's label shows the exchange's name. The tree control owns item data
// and deletes it with its item.
class ExchangeItemData : public wxTreeItemData {
public:
    explicit ExchangeItemData(const std::string& id) : ExchangeID(id) {}
    std::string ExchangeID;
};

// Keeps the contracts fetched along with the products, so expanding a product needs no further
// call to the source.
class ProductItemData : public wxTreeItemData {
public:
    explicit ProductItemData(const std::set<std::string>& ids) : InstrumentIDs(ids) {}
    std::set<std::string> InstrumentIDs;
};

// Keeps the full id, since the label may be a shortened form of it.
class ContractItemData : public wxTreeItemData {
public:
    explicit ContractItemData(const std::string& id) : InstrumentID(id) {}
    std::string InstrumentID;
};

// Looks the service up again on every call, so a change of the current service takes effect at
// once. Without a service the lists stay as passed in and an exchange's name is its id.
class CurrentServiceSource : public InstrumentSource {
public:
    CServiceProxy* Svr() {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        return mgr ? mgr->GetCurrentSvr() : nullptr;
    }
    bool Available() override { return Svr() != nullptr; }
    void GetExchangeIDList(std::vector<std::string>& out) override {
        if (CServiceProxy* s = Svr()) s->GetExchangeIDList(out);
    }
    std::string GetExchangeName(const std::string& id) override {
        CServiceProxy* s = Svr();
        return s ? s->GetExchangeName(id) : id;
    }
    void GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                         const std::string& id) override {
        if (CServiceProxy* s = Svr()) s->GetProductInstrumentsByExchange(out, id);
    }
};

} // namespace

// --- InstrumentGridTable

InstrumentGridTable::InstrumentGridTable(const std::vector<InstrumentGridRow>& rows,
                                         const std::vector<std::string>& titles)
    : m_titles(titles), m_rows(rows) {}

wxString InstrumentGridTable::GetValue(int row, int col) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return wxString();
    if (col == 0) return qm::GbkToWx(m_rows[static_cast<size_t>(row)].InstrumentID);
    if (col == 1) return qm::GbkToWx(m_rows[static_cast<size_t>(row)].InstrumentName);
    return wxString();
}

wxString InstrumentGridTable::GetColLabelValue(int col) {
    if (col < 0 || col >= static_cast<int>(m_titles.size())) return wxString();
    return qm::GbkToWx(m_titles[static_cast<size_t>(col)]);
}

// --- InstrumentGrid

InstrumentGrid::InstrumentGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               const wxString& name)
    : wxGrid(parent, id, pos, size, wxBORDER_SIMPLE | wxWANTS_CHARS, name) {
    SetColLabelSize(23);
    SetRowLabelSize(0);
    DisableDragRowSize();
    DisableDragGridSize();
    EnableEditing(false);
    EnableGridLines(true);
    SetScrollLineY(GetDefaultRowSize());
    // With both pens at zero width no frame is drawn around the cursor cell; the row selection
    // alone marks the position.
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    SetDefaultColSize(75);
    Bind(wxEVT_KEY_DOWN, &InstrumentGrid::OnKeyDown, this);
}

InstrumentGrid::~InstrumentGrid() {
    // The grid must let go of the table before the loop deletes it, because the base class
    // destructor runs later.
    if (m_shown) SetTable(nullptr, false);
    m_shown = nullptr;
    for (InstrumentGridTable* t : m_tables) delete t;
}

// Copies the rows into a new table without showing it; ShowTable takes the tables in the order
// they were added.
void InstrumentGrid::AddTable(const std::vector<InstrumentGridRow>& rows, const std::vector<std::string>& titles) {
    m_tables.push_back(new InstrumentGridTable(rows, titles));
    // Shares 150 pixels among the columns: two titles give 75 each, three give 50. The check also
    // prevents a division by zero.
    if (!titles.empty()) SetDefaultColSize(150 / static_cast<int>(titles.size()), false);
}

bool InstrumentGrid::ShowTable(size_t index) {
    if (index >= m_tables.size()) return false;
    m_shown = m_tables[index];
    // Passing false leaves ownership with m_tables, so the grid does not delete a table when
    // another replaces it.
    return SetTable(m_shown, false, wxGridSelectRows);
}

std::string InstrumentGrid::GetInstrumentId(int row) const {
    if (!m_shown || row < 0 || row >= m_shown->GetNumberRows()) return std::string();
    return qm::WxToGbk(m_shown->GetValue(row, 0));
}

void InstrumentGrid::OnKeyDown(wxKeyEvent& event) {
    // Let the grid move the cursor first, then select the whole row it landed on.
    wxGrid::OnKeyDown(event);
    // The base handler has already run, so the event must not travel on and move the cursor a
    // second time.
    event.Skip(false);
    const int code = event.GetKeyCode();
    if ((code == WXK_UP || code == WXK_DOWN) && GetNumberCols() > 0 && GetGridCursorRow() >= 0) {
        // The last argument replaces the previous selection instead of adding to it.
        SelectBlock(GetGridCursorRow(), 0, GetGridCursorRow(), GetNumberCols() - 1, false);
        MakeCellVisible(GetGridCursorRow(), GetGridCursorCol());
    }
}

// --- InstrumentTree

const char* const InstrumentTree::kPlaceholder = "__dummy_text__";

InstrumentTree::InstrumentTree(wxTreeCtrl* tree, InstrumentSource* source) : m_tree(tree), m_source(source) {
    if (m_tree) m_root = m_tree->AddRoot(wxEmptyString);
}

// The fallback holds no state, so one static object can serve every tree.
InstrumentSource* InstrumentTree::Source() const {
    static CurrentServiceSource current;
    return m_source ? m_source : &current;
}

// Appends below the root without clearing, so call it once for a tree. Does nothing without a tree
// or service.
void InstrumentTree::FillExchanges() {
    InstrumentSource* src = Source();
    if (!m_tree || !src->Available()) return;
    std::vector<std::string> ids;
    src->GetExchangeIDList(ids);
    for (const std::string& id : ids) {
        const wxTreeItemId item = m_tree->AppendItem(m_root, ServiceText(src->GetExchangeName(id)), -1, -1,
                                                     new ExchangeItemData(id));
        // A child is needed for the item to be expandable; this one stands in until
        // OnItemExpanding replaces it.
        m_tree->AppendItem(item, kPlaceholder);
    }
}

void InstrumentTree::OnItemExpanding(wxTreeEvent& event) {
    event.Skip();
    if (!m_tree) return;
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    const std::string text = qm::WxToGbk(m_tree->GetItemText(item));
    const int level = GetItemLevel(item);
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = m_tree->GetFirstChild(item, cookie);
    // Only a first child bearing the placeholder text triggers a fill, so opening a node again
    // keeps its existing children.
    const bool unfilled = first.IsOk() && m_tree->GetItemText(first) == kPlaceholder;
    if (!unfilled || (level != 2 && level != 3)) return;
    m_tree->DeleteChildren(item);
    if (level == 2) {
        auto* data = dynamic_cast<ExchangeItemData*>(m_tree->GetItemData(item));
        InstrumentSource* src = Source();
        if (!data || !src->Available()) return;
        std::map<std::string, std::set<std::string>> products;
        src->GetProductInstrumentsByExchange(products, data->ExchangeID);
        for (const auto& p : products) {  // the map orders the product ids byte-wise
            const wxTreeItemId product =
                m_tree->AppendItem(item, qm::GbkToWx(p.first), -1, -1, new ProductItemData(p.second));
            m_tree->AppendItem(product, kPlaceholder);
        }
    } else {
        auto* data = dynamic_cast<ProductItemData*>(m_tree->GetItemData(item));
        if (!data) return;
        for (const std::string& id : data->InstrumentIDs)
            m_tree->AppendItem(item, qm::GbkToWx(GetContractLabel(text, id)), -1, -1, new ContractItemData(id));
    }
}

// Returns only contracts; selected exchanges and products are passed over. A product's placeholder
// also has level 0, but it carries no ContractItemData and so drops out at the cast.
void InstrumentTree::GetSelectedContracts(std::vector<std::string>& out) const {
    out.clear();
    if (!m_tree) return;
    wxArrayTreeItemIds items;
    m_tree->GetSelections(items);
    for (const wxTreeItemId item : items) {
        // Level 0 also stands for an invalid item, hence the separate IsOk check.
        if (GetItemLevel(item) != 0 || !item.IsOk()) continue;
        if (auto* data = dynamic_cast<ContractItemData*>(m_tree->GetItemData(item))) out.push_back(data->InstrumentID);
    }
}

std::string InstrumentTree::GetContractOfEvent(const wxTreeEvent& event) const {
    if (!m_tree || !event.GetItem().IsOk() || GetItemLevel(event.GetItem()) != 0) return std::string();
    auto* data = dynamic_cast<ContractItemData*>(m_tree->GetItemData(event.GetItem()));
    return data ? data->InstrumentID : std::string();
}

int InstrumentTree::GetItemLevel(const wxTreeItemId& item) const {
    if (!m_tree || !item.IsOk()) return 0;
    if (item == m_root) return 1;
    const wxTreeItemId parent = m_tree->GetItemParent(item);
    if (parent == m_root) return 2;
    // Looks at most two parents up; whatever lies deeper counts as level 0.
    if (parent.IsOk() && m_tree->GetItemParent(parent) == m_root) return 3;
    return 0;
}

// For product "ab", the id "ab-2401-C-100@X" has the head "ab-2401-C-100"; dropping three
// characters and replacing the dashes gives "2401 C 100". The prefix is cut by length alone,
// without comparing it to the product.
std::string InstrumentTree::GetContractLabel(const std::string& product, const std::string& instrumentID) {
    if (instrumentID.find('@') == std::string::npos || instrumentID.find('-') == std::string::npos)
        return instrumentID;
    std::string head = instrumentID.substr(0, instrumentID.find('@'));
    // A head shorter than the product and its separator is labelled by the id itself.
    if (head.size() < product.size() + 1) return instrumentID;
    std::string label = head.substr(product.size() + 1);
    for (char& c : label)
        if (c == '-') c = ' ';
    return label;
}
