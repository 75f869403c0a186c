// What every report list of the views does alike: the context menu with its standard entries
// and the own-group submenu, adding rows to an own group, column widths into the list
// settings, the column-settings request, the CSV export, and re-applying colours, font and
// columns from the list settings. A panel owns one per list and passes its parameters.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include "terminal/config/ListCfgMgr.h"

class wxExtGenericListCtrl;
class wxMenu;
class wxWindow;

namespace qm_list {
constexpr int kCmdAutoColumnWidth = 471;
constexpr int kCmdExport = 452;
constexpr int kCmdColumnConfig = 451;
constexpr int kCmdFirstGroup = 550;  // + the group's index
constexpr int kCmdLastGroup = 649;
} // namespace qm_list

struct ListBehaviourParams {
    int listId = 0;                          // list settings id, also the module id
    int settingsPage = 0;                    // settings dialog page of the list's columns
    wxString exportPrefix;                   // start of the default export file name
    bool ownGroupEntry = true;               // the menu offers adding rows to an own group
    // On a row the standard entries end with a separator even when no own group is visible.
    bool rowSeparator = false;
    std::function<bool(int columnId)> leftAligned;  // other columns are right-aligned
    // Column ids the list shows (every id when unset); others stay out of the list.
    std::function<bool(int columnId)> acceptColumn;
    std::function<void()> refill;            // refills the rows after the columns were rebuilt
    // The instrument id (GBK) of a row for the own groups; the first column's text when unset.
    std::function<std::string(long row)> rowInstrument;
};

class CListBehaviour {
public:
    CListBehaviour(wxWindow* panel, wxExtGenericListCtrl* list, ListBehaviourParams params);
    virtual ~CListBehaviour() = default;

    const ListBehaviourParams& GetParams() const { return m_params; }

    // The standard entries appended to the menu (a new one when none is given); on a row,
    // also a separator and the own-group submenu when a group is visible (the separator in
    // any case with rowSeparator).
    wxMenu* BuildContextMenu(bool onRow, wxMenu* menu = nullptr);
    // Shows the menu (the list's own entries first, when given; the menu is deleted) at the
    // pointer and carries out a standard command; the chosen id (0 when dismissed), so that
    // the list can act on its own entries.
    int ShowContextMenu(bool onRow, wxMenu* ownEntries = nullptr);
    // Handles the list's column-resize notices and the panel's settings-changed event, and,
    // with contextMenu, the list's menu requests (for lists without entries of their own).
    void BindNotices(bool contextMenu);
    // True when the id was a standard command, which has been carried out.
    bool HandleCommand(int id);

    // Adds the instrument ids of the selected rows to the group of that index, up to the
    // subscription limit, and announces the change.
    void AddSelectedToGroup(int groupIndex);
    void AutoAdjustColumnWidths();
    void OnColumnResized(int column);
    void RequestColumnSettings();

    // Export: asks for a file, then writes the shown rows.
    void Export();
    wxString DefaultExportName() const;
    // The file text: headings and rows, "\r\n" line ends, GBK. A cell holding a comma, a quote,
    // CR or LF is quoted with its quotes doubled.
    std::string BuildExportText() const;
    // False when the file cannot be opened or written; nothing is reported.
    bool ExportTo(const wxString& path) const;

    // At construction (initial: everything applied) and on a settings change (changed looks
    // only, then columns and rows are rebuilt).
    void ApplySettings(bool initial);
    void BuildColumns();
    const std::map<int, int>& GetColumnMap() const { return m_columnMap; }
    const std::map<int, ListColumnCfg>& GetColumnRecords() const { return m_columnRecords; }

    // Shows a message; tests replace it.
    std::function<void(const wxString& text, const wxString& caption)> showMessage;

protected:
    // The save-file dialog; an empty path when cancelled.
    virtual wxString AskExportPath();

private:
    wxWindow* m_panel;
    wxExtGenericListCtrl* m_list;
    ListBehaviourParams m_params;
    bool m_applied = false;
    int32_t m_colours[6] = {};
    wxFont m_font;
    std::map<int, int> m_columnMap;
    std::map<int, ListColumnCfg> m_columnRecords;
};

// The standard entries (auto widths, export, column settings) appended to the menu (a new one
// when none is given); on a row also the separator and the own-group submenu, as
// CListBehaviour::BuildContextMenu gives them for those parameters.
wxMenu* BuildListContextMenu(bool onRow, bool rowSeparator, bool ownGroupEntry, wxMenu* menu = nullptr);
// Has the panel's top-level window open the settings dialog at the page, at once.
void OpenListSettingsPage(wxWindow* panel, int listId, int page);

// A colour of the settings (0x00BBGGRR; the top byte is ignored) and back (top byte 0).
wxColour ColourFromCfg(int32_t value);
int32_t ColourToCfg(const wxColour& colour);
// The font of a settings description ("Sans 9"); the default GUI font when it cannot be read.
wxFont FontFromCfg(const char* description);
// The description of the font for a settings record of 32 bytes; false (out untouched) when it
// is longer than 31 bytes and would be cut into another font.
bool FontToCfg(const wxFont& font, char (&out)[32]);
// The language text of a key for display.
wxString ListText(const char* key);
// Has a module window re-read its fonts, colours and columns now (the settings-changed event,
// sent) and repaint.
void ReloadAppearance(wxWindow* window);
// A cell of an export line: quoted, with doubled quotes, when it holds ',', '"', CR or LF.
wxString ExportCell(const wxString& cell);
// The export's save dialog with a default name; the chosen path, or empty when not confirmed.
wxString AskExportFile(wxWindow* parent, const wxString& defaultName);
// Writes an export text in one write, the file created or truncated; false when it fails.
bool WriteExportFile(const wxString& path, const std::string& text);
