// The grid without its window: counts, cells, sizes, the default cells, selection and focus,
// geometry, scrolling, keyboard navigation, sizing and owner notifications. The window
// (CGridCtrl) supplies what needs the screen through the Host* hooks; without a window they
// do nothing, so the whole model runs headless in tests.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <utility>
#include <vector>

#include <wx/font.h>

#include "strikegrid/grid/GridCell.h"

// A print job as the grid's printing sees it: page range, current page, drawing rectangle.
struct GridPrintJob {
    int minPage = 1, maxPage = 0;
    int fromPage = 1, toPage = 0;
    int currentPage = 1;
    GridRect drawRect;
};

class CGridModel {
public:
    CGridModel(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0,
               GridTextMeasurer* measurer = nullptr);
    virtual ~CGridModel();
    CGridModel(const CGridModel&) = delete;
    CGridModel& operator=(const CGridModel&) = delete;

    // Counts.
    int GetRowCount() const { return m_rowCount; }
    int GetColumnCount() const { return m_colCount; }
    int GetFixedRows() const { return m_fixedRows; }
    int GetFixedColumns() const { return m_fixedCols; }
    bool SetRowCount(int n);
    bool SetColumnCount(int n);
    bool SetFixedRows(int n);
    bool SetFixedColumns(int n);
    bool DeleteAllCells();

    // Cells.
    CGridCellBase* GetCell(int row, int col) const;
    bool SetCell(int row, int col, CGridCellBase* cell);
    virtual CGridCellBase* CreateCell(int row, int col);
    virtual void DestroyCell(int row, int col);
    // What CreateCell makes (CGridCell by default).
    void SetCellFactory(std::function<CGridCellBase*()> factory) { m_cellFactory = std::move(factory); }
    bool IsValid(int row, int col) const { return row >= 0 && row < m_rowCount && col >= 0 && col < m_colCount; }
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    bool IsValid(const CCellBlock& block) const
    {
        return block.IsValid() && block.maxRow < m_rowCount && block.maxCol < m_colCount;
    }
    bool SetCellInfo(const GridCellInfo* info);
    bool SetCellText(int row, int col, const wxString& text);
    wxString GetCellText(int row, int col) const;
    bool SetCellData(int row, int col, intptr_t data);
    intptr_t GetCellData(int row, int col) const;
    bool SetCellState(int row, int col, uint32_t state);
    uint32_t GetCellState(int row, int col) const;
    bool SetCellBackColor(int row, int col, COLORREF clr);
    bool SetCellTextColor(int row, int col, COLORREF clr);
    bool IsCellEditing(int row, int col) const;
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    long GetTotalWidth() const;
    long GetTotalHeight() const;

    // Properties.
    void SetBackgroundColor(COLORREF clr) { m_crBackground = clr; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    void SetWindowBackColor(COLORREF clr) { SetBackgroundColor(clr); }
    void SetGridLineColor(COLORREF clr) { m_crGridLines = clr; }
    COLORREF GetGridLineColor() const { return m_crGridLines; }
    void SetHeaderTextColor(COLORREF clr);
    void SetHeaderBackColor(COLORREF clr);
    void SetDefaultMargin(int margin);
    void SetDefaultHeight(int height);
    void SetDefaultFont(const GridFont& font);
    void SetLineMode(int mode) { m_lineMode = mode; }
    int GetLineMode() const { return m_lineMode; }
    void AllowEditing(bool on) { m_editable = on; }
    bool IsEditingAllowed() const { return m_editable; }
    void SetSingleRow(bool on) { m_singleRow = on; }
    bool IsSingleRow() const { return m_singleRow && m_rowSelect; }
    void SetSingleColumn(bool on) { m_singleColumn = on; }
    bool IsSingleColumn() const { return m_singleColumn; }
    bool IsRowSelect() const { return m_rowSelect; }
    bool IsSelectable() const { return m_selectable; }
    void AllowSelection(bool on);
    void SetHeaderColumnSelects(bool on) { m_headerColumnSelects = on; }
    bool GetHeaderColumnSelects() const { return m_headerColumnSelects; }
    void SetHeaderRowSelects(bool on) { m_headerRowSelects = on; }
    bool GetHeaderRowSelects() const { return m_headerRowSelects; }
    void AllowDragDrop(bool on) { m_dragDrop = on; }
    void AllowColumnResize(bool on) { m_columnResize = on; }
    void AllowRowResize(bool on) { m_rowResize = on; }
    void SetSortOnHeaderClick(bool on) { m_sortOnHeaderClick = on; }
    bool GetSortOnHeaderClick() const { return m_sortOnHeaderClick; }
    void SetMarkHeaders(bool on) { m_markHeaders = on; }
    bool GetMarkHeaders() const { return m_markHeaders; }
    void SetFocusFrame(bool on) { m_focusFrame = on; }
    bool GetFocusFrame() const { return m_focusFrame; }
    void SetTabKey(bool on) { m_tabKey = on; }
    bool GetTabKey() const { return m_tabKey; }
    void SetTitleTips(bool on) { m_titleTips = on; }
    bool GetTitleTips() const { return m_titleTips; }
    void SetTipBackColor(COLORREF clr) { m_crTipBack = clr; }
    COLORREF GetTipBackColor() const { return m_crTipBack; }
    void SetTipTextColor(COLORREF clr) { m_crTipText = clr; }
    COLORREF GetTipTextColor() const { return m_crTipText; }
    void SetRedraw(bool on);
    bool GetRedraw() const { return m_redraw; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    void SetAscending(bool on) { m_ascending = on; }
    bool GetPrintColours() const { return m_printColours; }
    bool GetShadedPrint() const { return m_shadedPrint; }
    void SetShadedPrint(bool on) { m_shadedPrint = on; }
    int GetAutoSizeMode() const { return m_autoSizeMode; }
    void SetAutoSizeMode(int mode) { m_autoSizeMode = mode; }
    CCellID GetFocusCell() const { return m_focusCell; }
    CCellID GetAnchorCell() const { return m_anchorCell; }
    int GetSelectedCount() const { return int(m_selected.size()); }
    CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
    bool HasHorzBar() const { return m_scrollBars & 1; }
    bool HasVertBar() const { return m_scrollBars & 2; }
    int GetMouseMode() const { return m_mouseMode; }
    void SetMouseMode(int mode) { m_mouseMode = mode; }
    int GetWheelLines() const { return m_wheelLines; }
    bool GetModified() const { return m_modified; }
    // Images of the cells: count and size of each (the window draws them).
    void SetImageSize(int count, GridSize size)
    {
        m_imageCount = count;
        m_imageSize = size;
    }
    bool ImageKnown(int image) const { return image >= 0 && image < m_imageCount; }
    GridSize ImageSize() const { return m_imageSize; }
    GridTextMeasurer* Measurer() const { return m_measurer; }
    // Reads the system colours again; default cells and background that used them follow.
    void OnSysColorChange();
    COLORREF SysText() const { return m_crSysText; }
    COLORREF SysWindow() const { return m_crSysWindow; }
    COLORREF SysFace() const { return m_crSysFace; }
    COLORREF SysShadow() const { return m_crSysShadow; }

    // Geometry and scrolling.
    CCellID GetTopLeftScrollableCell(bool recalc = false);
    CCellBlock GetVisibleScrollableRange(GridRect* rect = nullptr, bool recalc = false);
    CCellBlock GetVisibleFixedRange(GridRect* rect = nullptr, bool recalc = false);
    CCellBlock GetSelectedRange() const;
    bool GetCellOrigin(int row, int col, GridPoint* p);
    bool GetCellOrigin(const CCellID& cell, GridPoint* p) { return GetCellOrigin(cell.row, cell.col, p); }
    bool GetCellRect(int row, int col, GridRect* rect);
    bool GetCellRect(const CCellID& cell, GridRect* rect) { return GetCellRect(cell.row, cell.col, rect); }
    CCellID GetCellFromPoint(GridPoint point, bool allowFixed = true);
    bool IsOverRowDivider(GridPoint point);
    bool IsOverColumnDivider(GridPoint point);
    int GetScrollPosition(int bar, bool tracking = false) const;
    void SetScrollPosition(int bar, int pos, bool redraw = true);
    void ShowScrollBars(int which, bool show);
    void UpdateScrollBars();
    int GetScrollBarRange(int bar) const { return bar == SB_HORZ ? m_hScrollRange : m_vScrollRange; }
    // A scroll-bar message: code SB_*, trackPos the thumb's position for the thumb codes.
    void OnHScroll(int code, int trackPos = 0);
    void OnVScroll(int code, int trackPos = 0);
    // One tick of the selection auto-scroll with the pointer at cursor (client pixels).
    void OnAutoScrollTick(GridPoint cursor);
    bool RedrawCell(int row, int col);
    bool RedrawCell(const CCellID& cell) { return RedrawCell(cell.row, cell.col); }

    // Focus, selection, keyboard and notifications.
    CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
    CCellID SetFocusCell(CCellID cell);
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false,
                          bool selectCells = true);
    void SetSelectedRange(const CCellBlock& block, bool forceRepaint = false, bool selectCells = true)
    {
        SetSelectedRange(block.minRow, block.minCol, block.maxRow, block.maxCol, forceRepaint, selectCells);
    }
    void ClearSelection();
    void SelectAllCells();
    void SelectColumns(CCellID cell, bool forceRepaint = false, bool selectCells = true);
    void SelectRows(CCellID cell, bool forceRepaint = false, bool selectCells = true);
    void SelectCells(CCellID cell, bool forceRepaint = false, bool selectCells = true);
    void ExtendSelection(CCellID cell);
    void SetAnchorCell(CCellID cell) { m_anchorCell = cell; }
    // The owner's answer (0 without a window or owner).
    long NotifyOwner(int row, int col, int code);
    void ApplyCellText(int row, int col, const wxString& text);
    bool IsInSelectionMap(int row, int col) const { return m_selected.count({row, col}) != 0; }
    std::vector<CCellID> SelectedCells() const;

    // What the window does with a key after the grid: done, the default handling, or (Tab
    // not wanted) the dialog's navigation.
    enum KeyResult { KeyHandled, KeyDefault, KeyNotWanted };
    // key: a wx key code (WXK_*, or an upper-case letter); mods: GridShift | GridCtrl.
    KeyResult OnKeyDown(int key, int mods);
    // A typed character (not a key): opens editing when the grid is idle.
    void OnChar(int ch, int mods);
    // The keys the grid wants: Tab only while m_tabKey is set and Ctrl is up.
    bool WantsTab(bool ctrlDown) const { return m_tabKey && !ctrlDown; }
    // The cursor for the mouse mode: 0 arrow, 1 north-south, 2 west-east, -1 leave it.
    int CursorForMode(GridPoint point);
    // Another window took the mouse capture: the auto-scroll timer stops, a drag ends.
    void OnCaptureLost();

    // Sizing and visibility.
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetFixedRowsHeight() const;
    int GetFixedColumnsWidth() const;
    bool FitColumnWidth(int col, int style = 0, bool updateScrollBars = true);
    bool FitRowHeight(int row, bool updateScrollBars = true);
    void FitAllColumnWidths(int style = 0);
    void StretchColumnsToFit(bool includeFixed = false);
    void EnableListMode(bool on);
    void SetSortedColumn(int col);
    virtual void Refresh();
    bool InvalidateCell(int row, int col);
    void EnsureCellVisible(int row, int col);
    bool IsCellOnScreen(int row, int col);
    bool CanEditCell(int row, int col) const;
    bool IsSelectedCell(int row, int col) const;
    bool IsCellVisible(int row, int col) { return IsCellOnScreen(row, col); }

    // Editing, clipboard and title tips (filled by the window; the model's forms do nothing).
    virtual bool ValidateCellEdit(int row, int col, const wxString& text);
    void MarkModified(bool modified, int row = -1, int col = -1);
    virtual void CutSelectedCells();
    virtual void EditCut() {}
    virtual void EditCopy() {}
    virtual void EditPaste() {}
    virtual void EditSelectAll();
    // Whether the edit commands apply: copy with a cell selected, cut as well only when editing
    // is allowed, paste into an editable focus cell (the clipboard's text is the window's to
    // check), select all when cells may be selected.
    bool CanCopy() const { return GetSelectedCount() > 0; }
    bool CanCut() const { return m_editable && CanCopy(); }
    bool CanPasteInto() const { return IsValid(m_focusCell) && CanEditCell(m_focusCell.row, m_focusCell.col); }
    bool CanSelectAll() const { return m_selectable; }
    virtual void HideTitleTip() {}
    // The in-place editor a cell opens (none without a window) and its closing.
    virtual wxWindow* CreateInPlaceEditor(int row, int col, GridRect rect, uint32_t format, const wxString& text,
                                          int ch)
    {
        return nullptr;
    }
    virtual void CloseInPlaceEditor(wxWindow* editor) {}
    // Draws picture `image` of the grid's image list at (x, y).
    virtual void DrawCellImage(wxDC* dc, int image, int x, int y) {}

    // The mouse (client pixels; mods GridShift | GridCtrl).
    void OnLButtonDown(GridPoint point, int mods);
    void OnMouseMove(GridPoint point);
    void OnLButtonUp(GridPoint point);
    void OnLButtonDblClk(GridPoint point);
    void OnRButtonUp(GridPoint point);
    // The scroll codes a wheel turn of delta (120 a notch) asks for, in order.
    std::vector<int> OnMouseWheel(int delta);
    virtual void OnHeaderRowClick(CCellID cell);
    virtual void OnHeaderColumnClick(CCellID cell);
    GridPoint GetPointInCell(int row, int col, GridPoint point);
    void SetWheelLines(int lines) { m_wheelLines = lines; }
    void SetHideColumns(bool on) { m_hideColumns = on; }
    void SetUnhideColumns(bool on) { m_unhideColumns = on; }
    void SetHideRows(bool on) { m_hideRows = on; }
    void SetUnhideRows(bool on) { m_unhideRows = on; }
    bool IsLeftDown() const { return m_leftDown; }

    // Editing: opens an editor on an editable cell (after the owner's -105), stores what it
    // ended with, and follows Tab and arrow keys to the next cell.
    bool BeginCellEdit(int row, int col, GridPoint point, int firstChar);
    virtual void CommitCellEdit(int row, int col, const wxString& text);
    void StopCellEdit();
    // What the editor reports when it ends (endKey: the key that ended it, 0 for none; endMods:
    // GridShift | GridCtrl held with it). Tab and the moving keys go on to the grid's key
    // handling with their modifiers, and the editor opens again on the new focus cell.
    void OnEditEnd(int row, int col, const wxString& text, int endKey, int endMods = 0);

    // The clipboard's text of the selection: tab-separated fields, CR LF between rows, hidden
    // rows and columns left out ("" without a selection).
    wxString CopySelectionText() const;
    // Pastes tab- or comma-separated lines from cell on; false when the cell is not editable.
    bool PasteTextAt(CCellID cell, const wxString& text, bool selectPasted);
    // Where EditPaste pastes: the selection's top left, the focus cell, or the top-left cell.
    CCellID PasteCell();
    // Starts dragging the selection out (the window runs the toolkit's drag).
    virtual void BeginDragDrop() {}

    // Sorting. A comparison takes two cells (either may be missing) and the caller's value.
    using CompareFn = int (*)(const CGridCellBase*, const CGridCellBase*, intptr_t);
    static int CompareCellText(const CGridCellBase* a, const CGridCellBase* b, intptr_t data);
    void SetCompareFunction(CompareFn compare) { m_compare = compare; }
    bool SortByColumn(int col, bool ascending = true, intptr_t data = 0);
    bool SortWithComparer(CompareFn compare, int col, bool ascending, intptr_t data = 0);
    bool SortRange(CompareFn compare, int col, bool ascending, intptr_t data, int low, int high);
    // A header click on a column: ascending first, each further click on it reverses.
    void SortOnHeaderClick(int col);

    // The grid lock: a recursive mutex in the option board's build, nothing in Tapdeal's.
    // A thread that changes rows holds it and leaves the repaint to the GUI thread.
    class CLockObject {
    public:
        explicit CLockObject(std::recursive_mutex* lock) : m_lock(lock)
        {
            if (m_lock) m_lock->lock();
        }
        explicit CLockObject(CGridModel& grid) : CLockObject(grid.GetLock()) {}
        virtual ~CLockObject()
        {
            if (m_lock) m_lock->unlock();
        }
        CLockObject(const CLockObject&) = delete;
        CLockObject& operator=(const CLockObject&) = delete;

    private:
        std::recursive_mutex* m_lock;
    };
    std::recursive_mutex* GetLock() { return m_lock.get(); }

    // Printing. Margins in characters; a negative value keeps the old one.
    enum { kHeaderLines, kFooterLines, kLeftMargin, kRightMargin, kTopMargin, kBottomMargin, kGap };
    void SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap);
    int GetPrintMargin(int which) const { return m_printMargins[which]; }
    void SetPrintAsShown(bool on) { m_printAsShown = on; }
    // The page layout for a character size, a paper size in device pixels and the printer's and
    // the screen's pixels per inch; the page count.
    int PrintLayout(GridSize charSize, GridSize paper, GridSize printerPpi, GridSize screenPpi);
    // The first row and column of a page (1-based), after PrintLayout.
    void PageStart(int page);
    int PrintRow() const { return m_printRow; }
    int PrintColumn() const { return m_printColumn; }
    int PrintPagesAcross() const { return m_printPagesAcross; }
    GridSize PrintLogicalPage() const { return m_printLogicalPage; }
    GridSize PrintCharSize() const { return m_printCharSize; }
    // paper, printerPpi: the page in device pixels and its resolution when dc is not the
    // printer's (a preview measures on a memory DC).
    virtual bool BeginPrinting(wxDC* dc, GridPrintJob* job, GridSize paper = {}, GridSize printerPpi = {});
    virtual bool PrintPage(wxDC* dc, GridPrintJob* job);
    virtual void EndPrinting(wxDC* dc, GridPrintJob* job);
    virtual void PrintCellSpan(int firstCol, int endCol, int row, GridRect& rect, wxDC* dc, bool& firstColumn);
    virtual void PrintHeadingRows(wxDC* dc, GridPrintJob* job);
    virtual void PrintPageHeader(wxDC* dc, GridPrintJob* job);
    virtual void PrintPageFooter(wxDC* dc, GridPrintJob* job);
    virtual void PrintRowHeaders(wxDC* dc, GridPrintJob* job);
    // The header's centre text: the nearest titled window above the grid.
    virtual wxString PrintTitle() const;

protected:
    // What the window supplies. Without a window: no client area, nothing drawn or sent.
    virtual bool HostExists() const { return false; }
    virtual GridSize HostClientSize() const { return {}; }
    virtual int HostScrollBarExtent(int bar) const { return 16; }
    // The screen's pixels per inch; zero when the window has no screen DC.
    virtual GridSize HostScreenPpi() const { return {}; }
    // Shows or hides a bar and gives it range, page and position.
    virtual void HostApplyScrollBar(int bar) {}
    // Invalidates a client rectangle (null: all of it).
    virtual void HostInvalidate(const GridRect* rect) {}
    virtual long HostNotify(const GridNotifyInfo& info) { return 0; }
    virtual void HostSysColors(COLORREF* text, COLORREF* window, COLORREF* face, COLORREF* shadow) const;
    virtual void HostStopTimer() {}
    virtual int HostId() const { return 0; }
    virtual void HostSetFocus() {}
    // Tab that the grid does not want, after an edit it ended: on to the next (or, backward,
    // the previous) control.
    virtual void HostNavigate(bool backward) {}
    // False on a thread other than the window's: cells may change there (under the lock), the
    // window is repainted as a whole by its own thread.
    virtual bool HostOnGuiThread() const { return true; }
    // 0 arrow, 1 north-south, 2 west-east.
    virtual void HostSetCursor(int cursor) {}
    // The wait cursor on, and off again (calls pair up).
    virtual void HostBusy(bool on) {}
    virtual void HostCapture(bool take) {}
    // The resize tracking line at pos (client x for a column, y for a row); -1 removes it.
    virtual void HostTrackingLine(bool vertical, int pos) {}
    virtual void HostStartTimer() {}
    virtual void HostShowTitleTip(const GridRect& rect, const wxString& text, const GridRect& hover,
                                  const GridFont* font) {}
    bool InTextArea(const CCellID& cell, GridPoint point);
    void StoreEditedText(int row, int col, const wxString& text);
    GridPoint ClampTrack(GridPoint point) const;
    // The press on a column (or row) divider: the sizing mode and the column or row to size.
    void StartResize(bool columns, GridPoint point);
    bool HasGridWindow() const { return HostExists(); }
    void Scroll(int bar, int code, int trackPos);
    GridRect ClientRect() const;
    void ResetSelectedCells(bool forceRepaint);

    friend class CGridCellBase;
    friend class CGridCell;

    using Row = std::vector<CGridCellBase*>;
    using SelectionMap = std::map<std::pair<int, int>, CCellID>;

    GridTextMeasurer* m_measurer;
    std::function<CGridCellBase*()> m_cellFactory;
    COLORREF m_crBackground = 0;
    COLORREF m_crGridLines = 0xC0C0C0;
    COLORREF m_crSysText = 0, m_crSysWindow = 0, m_crSysFace = 0, m_crSysShadow = 0;
    COLORREF m_crTipBack = CLR_DEFAULT, m_crTipText = CLR_DEFAULT;
    int m_lineMode = 3;
    bool m_editable = true;
    bool m_modified = false;
    bool m_dragDrop = false;
    bool m_rowSelect = false;
    bool m_singleRow = false;
    bool m_singleColumn = false;
    bool m_redraw = true;
    bool m_selectable = true;
    bool m_headerRowSelects = true;
    bool m_headerColumnSelects = true;
    bool m_sortOnHeaderClick = false;
    bool m_tabKey = true;
    bool m_buffered = true;
    bool m_titleTips = true;
    int m_scrollBars = 0;
    bool m_printAsShown = false;
    bool m_unhideColumns = true, m_unhideRows = true, m_hideColumns = true, m_hideRows = true;
    bool m_markHeaders = true;
    bool m_focusFrame = true;
    int m_autoSizeMode = 3;
    int m_rowCount = 0, m_fixedRows = 0, m_colCount = 0, m_fixedCols = 0;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;  // by storage index
    int m_vScrollRange = 0, m_hScrollRange = 0;
    int m_gridScrollPos[2] = {0, 0};
    int m_gridScrollPage[2] = {0, 0};
    std::unique_ptr<CGridDefaultCell> m_defaultCell, m_fixedColumnCell, m_fixedRowCell, m_cornerCell;
    int m_imageCount = 0;
    GridSize m_imageSize;
    std::vector<Row> m_rows;
    int m_mouseMode = MouseIdle;
    bool m_leftDown = false, m_rightDown = false;
    GridPoint m_leftDownPoint, m_lastMousePoint;
    CCellID m_leftDownCell, m_anchorCell, m_focusCell, m_topLeftCell;
    bool m_timer = false;
    int m_timerPeriod = 25;
    int m_dividerZone = 3;
    bool m_rowResize = true, m_columnResize = true;
    int m_wheelLines = 3;
    // Keyed by the whole (row, column) pair.
    SelectionMap m_selected, m_keptSelection;
    CCellID m_dragOverCell;
    bool m_ascending = true;
    int m_sortColumn = -1;
    bool m_printColours = true;
    bool m_shadedPrint = true;
    int m_dragColumn = -1;
    std::vector<int> m_colOrder;  // display column -> storage index
    int m_dragRow = -1;
    CompareFn m_compare = nullptr;
    GridPoint m_trackMin, m_trackMax;  // where a resize's pointer is held
    int m_printMargins[7] = {2, 2, 4, 4, 1, 1, 1};
    wxFont m_printerFont;
    GridSize m_printCharSize, m_printPaperSize, m_printLogicalPage;
    int m_printPageHeight = 0, m_printPageWidth = 0;
    int m_printRow = 0, m_printColumn = 0;
    int m_printPageCount = 0, m_printPagesAcross = 1;
    std::unique_ptr<std::recursive_mutex> m_lock;

private:
    // The wait cursor while the guard lives.
    class BusyGuard {
    public:
        explicit BusyGuard(CGridModel* grid) : m_grid(grid) { m_grid->HostBusy(true); }
        ~BusyGuard() { m_grid->HostBusy(false); }
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;

    private:
        CGridModel* m_grid;
    };
};
