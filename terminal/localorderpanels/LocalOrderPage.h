// What every local order page shares: the list at the page's module id with its settings,
// context-menu tail, export and column widths (CListBehaviour), the own controls moved out of
// sight (the container's bar stands in for them), the row keys "<kind>,<id>", and the row
// texts of the user-operation log lines.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <wx/panel.h>

#include "terminal/util/CritSec.h"

class CListBehaviour;
class wxExtGenericListCtrl;
class wxExtListCtrl;
class wxMenu;
class wxContextMenuEvent;

struct LocalOrderPageSetup {
    int id = 0;                  // module id = window id = list id
    int settingsPage = 0;        // settings item of the column settings (451)
    int firstColumn = 0;         // accepted column ids
    int lastColumn = 0;
    int firstControl = 0;        // ids of the page's own controls
    int lastControl = 0;
    std::function<bool(int)> leftAligned;
};

class CLocalOrderPage : public wxPanel {
public:
    CLocalOrderPage(wxWindow* parent, const LocalOrderPageSetup& setup);
    ~CLocalOrderPage() override;

    wxExtListCtrl* GetList() const { return m_list; }
    CListBehaviour& Behaviour() { return *m_behaviour; }
    // Rebuilds looks and columns from the list settings.
    void InitListColumns();
    // Reloads with the page's own boxes.
    virtual void ReloadFromBoxes() = 0;

    // Row keys: "<kind>,<id>".
    void ClearRowKeys();
    void RememberRow(long row, const std::string& key);
    std::string KeyOfRow(long row) const;
    long RowOfKey(const std::string& key) const;
    // First selected row, -1 for none.
    long FirstSelectedRow() const;
    // Kind and id of a key; false without a comma or a kind.
    static bool SplitRowKey(const std::string& key, int& kind, std::string& id);
    // Kind and id of the first selected row; false without a selection or a usable key.
    bool SelectedRowKey(int& kind, std::string& id, long* row = nullptr) const;
    // List column index of a column id, -1 when not shown.
    int ColumnIndex(int columnId) const;
    // Writes the cell of the column id when shown.
    void SetCell(long row, int columnId, const wxString& text);

    // The context menu as it would be shown (onRow: the request came from the rows).
    wxMenu* BuildContextMenu(bool onRow);
    // Carries out a menu command: the page's own under its command lock, else the shared ones.
    void RunMenuCommand(int id);

protected:
    virtual void AppendOwnMenuItems(wxMenu& menu, bool onRow) = 0;
    // True when the id was the page's own command, carried out.
    virtual bool RunOwnCommand(int id) = 0;
    // The page class's process-wide command lock.
    virtual CCritSec& CommandLock() = 0;
    // The instrument (GBK) of a row for the own groups; empty passes it over.
    virtual std::string RowInstrument(long row) = 0;

    const LocalOrderPageSetup m_setup;

private:
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxExtListCtrl* m_list = nullptr;
    std::unique_ptr<CListBehaviour> m_behaviour;
    std::map<std::string, long> m_keyToRow;
    std::map<long, std::string> m_rowToKey;
};

// "heading=[cell], heading=[cell]" of one row; empty for a bad row or a list without columns.
wxString GetListRowLogText(long row, wxExtGenericListCtrl* list);
void GetListRowLogText(long row, wxString& text, wxExtGenericListCtrl* list);
// Every row's text, joined by "\n".
void GetListAllRowsLogText(wxExtGenericListCtrl* list, wxString& text);
// prefix "\n\"\n" rows "\n\"": the user-operation line of a page command (prefix in UTF-8).
void WritePageUserLine(const char* prefixUtf8, const wxString& rows);
// The language text of a key, and a modal box by keys (tests answer it through the shell's hook).
wxString PageText(const char* key);
int PageBox(const char* textKey, const char* captionKey, long style, wxWindow* parent = nullptr);
int PageBoxText(const wxString& text, const char* captionKey, long style, wxWindow* parent = nullptr);
