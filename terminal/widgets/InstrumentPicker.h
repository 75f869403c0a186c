// Picking instruments for own groups: a read-only grid holding one table of instruments per
// exchange group, and a lazily filled exchange > product > contract tree.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/grid.h>
#include <wx/treectrl.h>

struct InstrumentGridRow {
    std::string InstrumentID;
    std::string InstrumentName;
};

class InstrumentGridTable : public wxGridTableBase {
public:
    InstrumentGridTable(const std::vector<InstrumentGridRow>& rows, const std::vector<std::string>& titles);

    int GetNumberRows() override { return static_cast<int>(m_rows.size()); }
    int GetNumberCols() override { return static_cast<int>(m_titles.size()); }
    bool IsEmptyCell(int, int) override { return false; }
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override;

private:
    std::vector<std::string> m_titles;
    std::vector<InstrumentGridRow> m_rows;
};

class InstrumentGrid : public wxGrid {
public:
    InstrumentGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, const wxString& name = wxGridNameStr);
    ~InstrumentGrid() override;

    void AddTable(const std::vector<InstrumentGridRow>& rows, const std::vector<std::string>& titles);
    bool ShowTable(size_t index);
    std::string GetInstrumentId(int row) const;
    size_t GetTableCount() const { return m_tables.size(); }

    void OnKeyDown(wxKeyEvent& event);

private:
    std::vector<InstrumentGridTable*> m_tables;
    InstrumentGridTable* m_shown = nullptr;
};

// What the tree reads from the trading service; by default the registry's current service.
class InstrumentSource {
public:
    virtual ~InstrumentSource() = default;
    // False when there is no service.
    virtual bool Available() = 0;
    virtual void GetExchangeIDList(std::vector<std::string>& out) = 0;
    virtual std::string GetExchangeName(const std::string& exchangeID) = 0;
    virtual void GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                                 const std::string& exchangeID) = 0;
};

class InstrumentTree {
public:
    // Adds the root item (empty text, no data) when a tree is given.
    explicit InstrumentTree(wxTreeCtrl* tree, InstrumentSource* source = nullptr);

    void FillExchanges();
    void OnItemExpanding(wxTreeEvent& event);
    void GetSelectedContracts(std::vector<std::string>& out) const;
    std::string GetContractOfEvent(const wxTreeEvent& event) const;
    // 1 the root, 2 an exchange, 3 a product, 0 a contract or an invalid item.
    int GetItemLevel(const wxTreeItemId& item) const;

    // The label of a contract under a product: for ids with '@' and '-', the part before the
    // first '@' without the product's prefix and its '-', blanks for the other '-'; else the id.
    static std::string GetContractLabel(const std::string& product, const std::string& instrumentID);

    static const char* const kPlaceholder;

private:
    InstrumentSource* Source() const;

    wxTreeCtrl* m_tree;
    wxTreeItemId m_root;
    InstrumentSource* m_source;
};
