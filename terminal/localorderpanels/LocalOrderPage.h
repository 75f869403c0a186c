// What every local order page shares: the list at the page's module id with its settings,
// context-menu tail, export and column widths (CListBehaviour), the own controls moved out of
// sight (the container's bar stands in for them), the row keys "<kind>,<id>", and the row
// texts of the user-operation log lines.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "terminal/config/OrderCfgMgr.h"
#include "terminal/util/CritSec.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/CarrierEvent.h"

class CListBehaviour;
class wxExtGenericListCtrl;

// Sent up from a page's run-now button when it is enabled, disabled, shown or hidden (id: the button's).
wxDECLARE_EVENT(wxEVT_LOCAL_RUNNOW_STATE, wxCommandEvent);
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
    bool groupsOffRows = false;  // the own-group submenu also when the request came from below the rows
    bool rowSeparator = true;    // the separator before the own groups even when none is visible
};

// The seven commands of a page of orders: query, edit, cancel, pause, activate, run now, cancel all.
struct LocalOrderCommands {
    int query, edit, cancel, pause, activate, runNow, cancelAll;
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
    // The same for a command: without a row first the "nothing selected" box over boxParent
    // (the page when null).
    bool SelectedForCommand(int& kind, std::string& id, long& row, wxWindow* boxParent = nullptr);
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

    // The command buttons in a row at y = 5 at the x positions given, narrow but run now and
    // cancel all.
    void CreateCommandButtons(const LocalOrderCommands& ids, const int (&x)[7], int wideWidth);
    // Query and a separator; on a row the commands, edit, pause, activate and run now only for
    // a local row (kind 0), then a separator.
    void AppendCommandMenu(wxMenu& menu, bool onRow, const LocalOrderCommands& ids);
    // A check box's state by id; missing when there is no such box.
    bool BoxValue(int id, int missing) const;
    // The selected row's kind turns the local-only commands on (kind 0) or off; looked up among
    // all windows, as the bar mirrors them.
    void EnableLocalCommands(const LocalOrderCommands& ids);

    const LocalOrderPageSetup m_setup;

private:
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxExtListCtrl* m_list = nullptr;
    std::unique_ptr<CListBehaviour> m_behaviour;
    std::map<std::string, long> m_keyToRow;
    std::map<long, std::string> m_rowToKey;
};

// Styles of the pages' boxes.
constexpr long kPageErrorBox = wxOK | wxICON_ERROR;                                // 0x204
constexpr long kPageInfoBox = wxOK | wxICON_INFORMATION;                           // 0x804
constexpr long kPageQuestion = wxYES_NO | wxICON_QUESTION;                         // 0x40a
constexpr long kPageClearQuestion = wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION;  // 0x18a

// A flag of the order settings; absent when there are none.
bool PageOrderSetting(CfgBool OrderCfg::*member, bool absent);
// The 32-bit integer at an offset of a package.
inline int32_t PackageIntAt(const char* package, int offset)
{
    int32_t v;
    std::memcpy(&v, package + offset, sizeof v);
    return v;
}
// The package size of a business id the page subscribed to; -1 for any other id.
int SubscribedPackageSize(const std::vector<int>& businessIds, int bid);

// Subscribes (or ends) the callback under the page's id at the current service for each business id.
void SubscribePage(const std::vector<int>& businessIds, int pageId, int (*callback)(int32_t, char*), bool on);
// The data center's package (its thread) checked against its expected size and posted, as a copy the
// event owns, to the live page; the copy goes with the queue of a page destroyed first.
template <class Page>
void PostPackageToPage(LockedPointer<Page>& page, wxEventType type, int pageId, const char* package, int expectedSize)
{
    int32_t size;
    std::memcpy(&size, package + 8, sizeof size);
    if (expectedSize <= 0 || size != expectedSize) return;
    page.With([&](Page& p) {
        p.GetEventHandler()->QueueEvent(new CarrierEvent<std::string>(type, pageId, std::string(package, size)));
    });
}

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
