// The extended list control: a report-view list with per-cell colours and fonts, typed sort
// keys, a check-box column, an item-data index and a click-to-sort header.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/brush.h>
#include <wx/control.h>
#include <wx/imaglist.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "terminal/widgets/list/ExtListItem.h"

// Named ahead because the classes point at each other. The main window must still be fully defined
// before wxExtGenericListCtrl, whose inline methods dereference m_main.
class wxExtGenericListCtrl;
class wxExtListMainWindow;
class wxExtListHeaderWindow;

// One cell.
struct wxExtListItemData {
    int image = -1;
    long data = 0;
    int columnId = -1;
    // 0 is a valid sort key, so hasInt and hasDouble, not the values, tell a key that was set from
    // the default.
    int sortInt = 0;
    double sortDouble = 0.0;
    bool hasInt = false, hasDouble = false, numericText = false;
    // Makes a cell move-only: code that copies a cell, or a whole row through its cells vector,
    // does not compile. Move the cell or build a new attribute object instead.
    std::unique_ptr<wxExtListItemAttr> attr;
    wxColour textColour = *wxBLACK;
    wxString text;
    wxFont font;
    bool hasFont = false;
};

// One row.
struct wxExtListLineData {
    std::vector<wxExtListItemData> cells;
    bool highlighted = false;
    bool checked = false;
    // A position in the list, unlike serial, which comes from a counter shared by all lists and
    // says nothing about where the row stands now.
    long rowIndex = 0;
    long serial = 0;
};

// One column.
struct wxExtListHeaderData {
    long mask = 0;
    int image = -1;
    wxString text;
    // Centred by default, whereas the control's InsertColumn overload that takes a heading
    // defaults to left, so a header built by hand needs its format set explicitly to match.
    int format = wxLIST_FORMAT_CENTRE;
    int width = 80;
    int kind = wxEXTLIST_KIND_PLAIN;
    int columnId = -1;
    long state = 0;          // wxLIST_STATE_SELECTED: the column last pressed in the header
    int widest = 0;          // widest cell: text + image + 5
    // Starts true because widest is still 0 at that point and says nothing about the cells until
    // they have been measured.
    bool measureAgain = true;

    // A negative width selects the default and anything else is raised to at least 10: -1 gives
    // 80, 0 and 9 give 10, 10 and 200 stay as they are. There is no upper limit, and assigning
    // width directly bypasses the clamp.
    void SetWidth(int w) { width = w < 0 ? 80 : (w < 10 ? 10 : w); }
};

// The insertion serial shared by all lists (next value to hand out).
long wxExtListNextSerial();

class wxExtListTextCtrl;

// The scrolled part of the control, holding the rows, the columns and the selection. Stored rows
// live in m_lines with their own highlighted flag; a virtual list is described by m_virtualCount
// and m_virtualSelection instead. Code that touches rows therefore has to consider both forms
// before indexing m_lines.
class wxExtListMainWindow : public wxScrolledWindow {
public:
    wxExtListMainWindow(wxExtGenericListCtrl* owner, long style);
    ~wxExtListMainWindow() override;

    // Rows.
    long GetItemCount() const;
    bool IsVirtual() const;
    // The item is a non-const reference, so a temporary cannot be passed and the caller should not
    // assume its fields are unchanged afterwards.
    long InsertItem(wxExtListItem& item);
    bool DeleteItem(long row);
    void DeleteAllItems();
    // Row r takes the cell texts of row order[r] (order: a permutation of the rows); everything
    // else stays with its row.
    bool PermuteRowTexts(const std::vector<long>& order);
    void SetItem(const wxExtListItem& item);
    void SetItems(const std::vector<wxExtListItem*>& items, bool refresh);
    bool GetItem(wxExtListItem& item) const;
    wxString GetItemText(long row, int col) const;
    long FindItemByData(long data) const;
    void MoveItem(long row, bool up);
    bool IsHighlighted(long row) const;
    bool HighlightLine(long row, bool on = true);
    void HighlightAll(bool on);
    void ChangeCurrent(long row);
    long GetCurrent() const { return m_current; }
    int GetCurrentColumn() const { return m_currentCol; }
    void SetItemState(long row, long state, long mask);
    long GetItemState(long row, long mask) const;
    void SetItemChecked(long row, bool checked);
    bool IsItemChecked(long row) const;
    void SetItemCount(long count);
    long GetSelectedItemCount() const;
    long GetNextItem(long row, int geometry, int state) const;
    void EditLabel(long row, int col);
    void EnsureVisible(long row);

    // Columns.
    int GetColumnCount() const { return (int)m_columns.size(); }
    const wxExtListHeaderData* GetColumnData(int col) const;
    void InsertColumn(int col, const wxExtListHeaderData& data);
    // The pressed column (-1: none) becomes the only selected one.
    void SelectColumn(int col);
    void DeleteColumn(int col);
    void SetColumn(int col, const wxExtListItem& item);
    void SetColumnWidth(int col, int width);
    void SetColumnKind(int col, int kind);
    int GetHeaderWidth() const;
    wxString GetLongestColumnText(int col) const;

    // Geometry and painting.
    int GetLineHeight() const;
    // Unscrolled means measured from the top of the whole list, so the result does not change as
    // the user scrolls. Convert it before drawing or comparing it with a mouse position.
    wxRect GetLineRect(long row) const;  // unscrolled
    wxRect GetCellRect(long row, int col) const;  // unscrolled
    void RefreshLine(long row);
    void RefreshLinesFrom(long row);
    // Sets the flag and nothing else. No layout or repaint happens in this call, so positions are
    // not brought up to date until later.
    void MarkDirty() { m_dirty = true; }
    bool IsDirty() const { return m_dirty; }
    void RecalculatePositions();
    // 0 stands for "not measured". Call this when something that affects the height, such as the
    // font, changes; it does not mark the layout dirty, which is a separate step.
    void ResetLineHeight() { m_lineHeight = 0; }
    void SortLines(int col, bool ascending);

    // The control's colour setters write straight into these fields without repainting, so a
    // caller changing them on a visible list has to refresh it as well.
    wxColour m_oddColour{255, 255, 245};
    wxColour m_evenColour{240, 240, 240};
    // Both highlight brushes start with the same colour, so selected rows look alike with and
    // without focus until one of the two is changed.
    wxBrush m_highlightBrush{wxColour(189, 189, 255)};
    wxBrush m_highlightUnfocusedBrush{wxColour(189, 189, 255)};
    // A plain pointer with no ownership flag beside it; those flags are in the control. When a
    // list is deleted or replaced there, this pointer has to change too or it would dangle.
    wxImageList* m_smallImages = nullptr;
    int m_editMaxLength = 0;
    wxExtListTextCtrl* m_editor = nullptr;

    // Sends a list event from the control; false when a handler vetoed it.
    bool SendNotify(wxEventType type, long row, int col, const wxPoint& point = wxDefaultPosition);
    void OnRenameTimer();
    // Stores an accepted text unless the end-edit event is vetoed; false when nothing was stored.
    bool OnEditorDone(long row, int col, const wxString& text, bool accepted, bool cancelled);

protected:
    // The header is a separate window and does not move when wxWidgets scrolls this one.
    // Overriding the scroll call gives one place to keep the two aligned horizontally.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnSize(wxSizeEvent& event);
    void MoveCurrent(long row, const wxKeyEvent& key);
    void RefreshCell(long row, int col);
    // Takes a rectangle in the coordinates of GetLineRect and GetCellRect and gives the one to use
    // for painting and invalidating in the window.
    wxRect ToClient(const wxRect& unscrolled) const;
    // Applies one cell update; false when it is ignored or leaves the cell as it was.
    bool CellChanged(const wxExtListItem& item);
    // Inserting at row 2 turns the old row 2 into row 3, so row numbers held in an index have to
    // shift with every insertion; deletion needs the reverse.
    void IndexInsert(long row, long data);
    void IndexDelete(long row);
    void DrawLine(wxDC& dc, long row, const wxRect& rect);
    wxString CellText(long row, int col) const;
    const wxExtListItemAttr* RowAttr(long row) const;
    void UpdateWidest(int col, const wxExtListItemData& cell);

    wxExtGenericListCtrl* m_owner;
    // Rows are held by pointer, so inserting, moving or sorting shifts pointers rather than cells,
    // and a row keeps its address until it is deleted.
    std::vector<std::unique_ptr<wxExtListLineData>> m_lines;
    // Headers are stored by value, so a pointer to one of them may dangle once a column is
    // inserted or deleted. Fetch it again after such a change.
    std::vector<wxExtListHeaderData> m_columns;
    // A std::map holds one entry per key, so two entries with the same key cannot exist side by
    // side.
    std::map<long, long> m_dataIndex;
    // Holds row numbers rather than a flag per row, so its size follows the selection: three
    // selected rows out of a million take three entries.
    std::set<long> m_virtualSelection;
    long m_virtualCount = 0;
    long m_current = -1;
    int m_currentCol = -1;
    bool m_dirty = true;
    // -1 means no row here, since 0 is the first row. These are row numbers, not identities, and a
    // number can refer to another row after an insertion or deletion.
    long m_lastClicked = -1, m_prevClicked = -1, m_selectOnRelease = -1;
    bool m_lastOnSame = false;
    bool m_hasFocus = false;
    wxTimer m_renameTimer;
    wxBitmap m_bmpChecked, m_bmpUnchecked;
    // Mutable so that the const GetLineHeight can keep the height it measured.
    mutable int m_lineHeight = 0;
};

// The strip of column titles. It keeps only the sort state and the state of a resize drag; texts,
// widths and formats stay in the main window, so there is no second copy to synchronise.
class wxExtListHeaderWindow : public wxWindow {
public:
    // Takes the main window as an argument, so that window has to be created before the header.
    wxExtListHeaderWindow(wxExtGenericListCtrl* owner, wxExtListMainWindow* main, long style);

    int ComputeHeight() const;
    // The sort state change of a left press on column col.
    void PressColumn(int col);
    bool SendColumnEvent(wxEventType type, const wxPoint& pos, int col);

    wxColour m_bgColour;
    bool m_sortActive = false;
    int m_sortColumn = -1;
    bool m_sortAscending = false;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    int ColumnAt(int x, int y, bool* onBorder) const;

    wxExtGenericListCtrl* m_owner;
    wxExtListMainWindow* m_main;
    bool m_resizing = false;
    int m_resizeColumn = -1;
    int m_resizeLeft = 0;
    bool m_resizeCursor = false;
};

// The control the application uses: a frame around a header window and a main window that do the
// work. Many methods simply forward to m_main, which is null until the children exist; those that
// test it then do nothing or return 0, -1, false or an empty string.
class wxExtGenericListCtrl : public wxControl {
public:
    // Creates no window, so Create has to follow before the list is usable. The dynamic class
    // declaration below also relies on this constructor to build the object by class name.
    wxExtGenericListCtrl() = default;
    wxExtGenericListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                         const wxValidator& validator = wxDefaultValidator, const wxString& name = "listCtrl");
    ~wxExtGenericListCtrl() override;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "listCtrl");

    // The list's own style (the base window holds only the border bits).
    long GetExtStyle() const { return m_extStyle; }
    // True when at least one bit matches, while HasAllExtFlags needs every bit. With style 5 and
    // flags 6 the common part is 4, so this returns true and the other false. For flags 0 the
    // answers are false and true.
    bool HasExtFlag(long flag) const { return (m_extStyle & flag) != 0; }
    bool HasAllExtFlags(long flags) const { return (m_extStyle & flags) == flags; }
    void SetWindowStyleFlag(long style) override;
    bool HasSortStyle() const { return HasExtFlag(wxLC_EXT_SORT_MASK); }

    // Items.
    long GetItemCount() const { return m_main ? m_main->GetItemCount() : 0; }
    long InsertItem(wxExtListItem& item);
    long InsertItem(long index, const wxString& label);
    long InsertItem(long index, int image);
    long InsertItem(long index, const wxString& label, long data);
    bool DeleteItem(long item);
    bool DeleteAllItems();
    bool PermuteRowTexts(const std::vector<long>& order) { return m_main && m_main->PermuteRowTexts(order); }
    bool SetItem(long index, int col, const wxString& label, int image = -1);
    bool SetItem(wxExtListItem& item);
    void SetItems(const std::vector<wxExtListItem*>& items, bool refresh);
    bool GetItem(wxExtListItem& item) const;
    wxString GetItemText(long item, int col) const;
    wxString GetItemText(long item) const { return GetItemText(item, 0); }
    // Changes column 0 and drops the result of SetItem; call SetItem directly when the outcome
    // matters.
    void SetItemText(long item, const wxString& text) { SetItem(item, 0, text); }
    long GetItemData(long item) const;
    bool SetItemData(long item, long data);
    long FindItemByData(long data) const { return m_main ? m_main->FindItemByData(data) : -1; }
    bool IsSelected(long item) const { return m_main->IsHighlighted(item); }
    bool SetItemState(long item, long state, long mask);
    int GetItemState(long item, long mask) const;
    void SetItemChecked(long item, bool checked) { if (m_main) m_main->SetItemChecked(item, checked); }
    bool IsItemChecked(long item) const { return m_main && m_main->IsItemChecked(item); }
    int GetSelectedItemCount() const { return m_main ? (int)m_main->GetSelectedItemCount() : 0; }
    long GetNextItem(long item, int geometry = wxLIST_NEXT_ALL, int state = wxLIST_STATE_DONTCARE) const;
    void SetItemCount(long count) { if (m_main) m_main->SetItemCount(count); }
    bool EnsureVisible(long item);
    bool GetItemRect(long item, wxRect& rect) const;
    void RefreshItem(long item) { if (m_main) m_main->RefreshLine(item); }
    void EditLabel(long item, int col = 0) { if (m_main) m_main->EditLabel(item, col); }
    void SetEditMaxLength(int n) { if (m_main) m_main->m_editMaxLength = n; }
    int GetCountPerPage() const;
    long GetTopItem() const;

    // Columns.
    int GetColumnCount() const { return m_main ? m_main->GetColumnCount() : 0; }
    long InsertColumn(long col, wxExtListItem& item);
    long InsertColumn(long col, const wxString& heading, int format = wxLIST_FORMAT_LEFT, int width = -1);
    bool DeleteColumn(int col);
    bool DeleteAllColumns();
    bool GetColumn(int col, wxExtListItem& item) const;
    bool SetColumn(int col, wxExtListItem& item);
    int GetColumnWidth(int col) const;
    bool SetColumnWidth(int col, int width);
    void SetColumnKind(int col, int kind) { if (m_main) m_main->SetColumnKind(col, kind); }
    void AutoAdjustColumnWidth();
    wxString GetLongestColumnText(int col) const { return m_main ? m_main->GetLongestColumnText(col) : wxString(); }

    // Header sort.
    int GetSortColumn() const;
    void ClearSortIndicator();
    void ResortByHeader();
    void RefreshHeader();

    // Looks.
    void SetOddLineBgColour(const wxColour& c) { if (m_main) m_main->m_oddColour = c; }
    void SetEvenLineBgColour(const wxColour& c) { if (m_main) m_main->m_evenColour = c; }
    void SetHeadBgColour(const wxColour& c) { if (m_header) m_header->m_bgColour = c; }
    void SetImageList(wxImageList* list);
    bool SetBackgroundColour(const wxColour& c) override;
    bool SetForegroundColour(const wxColour& c) override;
    bool SetFont(const wxFont& font) override;

    virtual bool SetHeadTextColour(const wxColour& c);
    // Hides the wxWindow method of the same name instead of overriding it, as that one is not
    // virtual. A call through a wxWindow pointer therefore gets the base version; the same goes
    // for GetBackgroundColour.
    wxColour GetForegroundColour() const;
    virtual wxColour GetHeadTextColour() const;
    wxColour GetBackgroundColour() const;
    virtual void MoveItem(long item, bool up) { if (m_main) m_main->MoveItem(item, up); }
    // Supplies the text of a virtual list on demand. This default gives empty cells, so a derived
    // class has to override it to show anything.
    virtual wxString OnGetItemText(long item, long col) const { return wxString(); }
    virtual int OnGetItemImage(long item) const { return -1; }
    virtual wxExtListItemAttr* OnGetItemAttr(long item) const { return nullptr; }

    // The child windows show the content, so repainting has to reach them and not just the
    // control's own surface. Update and SetCursor are overridden for the same kind of reason.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    void Update() override;
    bool SetCursor(const wxCursor& cursor) override;
    void SetFocus() override;

    wxExtListMainWindow* GetMainWindow() const { return m_main; }
    wxExtListHeaderWindow* GetHeaderWindow() const { return m_header; }
    int GetHeaderHeight() const { return m_headerHeight; }
    void LayoutChildren();
    // The context-menu request (id 1 from a row, 0 from the header or an empty area).
    void SendContextMenuRequest(int id);

protected:
    // Fixed and independent of rows and columns, so in a sizer the list needs a proportion, an
    // expand flag or a minimum size to get more room.
    wxSize DoGetBestSize() const override { return wxSize(100, 80); }
    // wxWidgets calls this once the last nested Freeze has been undone, not on each Thaw.
    void DoThaw() override;

private:
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // wxWidgets runs this for the window during idle time, repeatedly, so it must cost little when
    // there is nothing to do.
    void OnInternalIdle() override;

    long m_extStyle = 0;
    wxExtListMainWindow* m_main = nullptr;
    wxExtListHeaderWindow* m_header = nullptr;
    int m_headerHeight = 0;
    wxImageList* m_imageListNormal = nullptr;
    wxImageList* m_imageListSmall = nullptr;
    wxImageList* m_imageListState = nullptr;
    // False means the list belongs to someone else. Only a list whose flag is set is the control's
    // to delete.
    bool m_ownsImageListNormal = false, m_ownsImageListSmall = false, m_ownsImageListState = false;

    wxDECLARE_DYNAMIC_CLASS(wxExtGenericListCtrl);
};

// Adds no behaviour, only constructors and a class name of its own for wxWidgets' run-time type
// information.
class wxExtListCtrl_Obsolete : public wxExtGenericListCtrl {
public:
    wxExtListCtrl_Obsolete() = default;
    wxExtListCtrl_Obsolete(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                           const wxValidator& validator = wxDefaultValidator, const wxString& name = "listCtrl")
        : wxExtGenericListCtrl(parent, id, pos, size, style, validator, name) {}

private:
    wxDECLARE_DYNAMIC_CLASS(wxExtListCtrl_Obsolete);
};

class wxExtListCtrl : public wxExtListCtrl_Obsolete {
public:
    wxExtListCtrl() = default;
    wxExtListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxLC_REPORT,
                  const wxValidator& validator = wxDefaultValidator, const wxString& name = "listCtrl")
        : wxExtListCtrl_Obsolete(parent, id, pos, size, style, validator, name) {}

    // The range test comes first so that IsSelected is reached only for an existing row. Without a
    // main window GetItemCount is 0, so every item fails the test and the answer is false.
    bool IsItemSelected(long item) const { return item >= 0 && item < GetItemCount() && IsSelected(item); }

private:
    wxDECLARE_DYNAMIC_CLASS(wxExtListCtrl);
};
