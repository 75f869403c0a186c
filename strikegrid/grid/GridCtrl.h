// The grid's window: paints the model through a buffered paint DC and turns the toolkit's
// scroll, key, wheel, cursor and colour events into the model's operations. Owner
// notifications go to the parent as GridNotifyEvent, processed at once; the handler's
// SetResult is the grid's answer.
#pragma once
#include <atomic>

#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/print.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "strikegrid/grid/GridModel.h"

class wxImageList;

class GridNotifyEvent : public wxCommandEvent {
public:
    GridNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new GridNotifyEvent(*this); }
    const GridNotifyInfo& Info() const { return m_info; }
    void SetInfo(const GridNotifyInfo& info) { m_info = info; }
    long GetResult() const { return m_result; }
    void SetResult(long result) { m_result = result; }

private:
    GridNotifyInfo m_info;
    long m_result = 0;
};
wxDECLARE_EVENT(wxEVT_GRID_NOTIFY, GridNotifyEvent);

// The screen's text measurer, shared by every grid of the program.
GridTextMeasurer* ScreenTextMeasurer();

class CGridCtrl;

// The pop-up that shows the whole text of a cell too narrow for it. It takes no mouse capture
// and never the focus: a click or double click on it is handed to the grid as if on the cell
// beneath, keys go to the grid anyway.
class CTitleTip : public wxPopupWindow {
public:
    explicit CTitleTip(CGridCtrl* owner) : m_owner(owner) {}
    bool Create(CGridCtrl* owner);
    bool IsCreated() const { return m_created; }
    // rect, hover: grid client pixels. Shows only when the text does not fit in rect.
    void ShowTip(const GridRect& rect, const wxString& text, int xOffset, const GridRect* hover,
                 const GridFont* font, COLORREF textColor, COLORREF backColor);
    void HideTip();
    // The hover rectangle in grid client pixels (empty when hidden).
    bool InHover(GridPoint gridPoint) const;
    const wxString& Text() const { return m_text; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    CGridCtrl* m_owner = nullptr;
    bool m_created = false;
    GridRect m_hover;
    wxString m_text;
    wxFont m_font;
    COLORREF m_textColor = CLR_DEFAULT, m_backColor = CLR_DEFAULT;
    wxLongLong m_lastLeftDown = -1;
};

// The single-line editor a cell opens over itself (control id 8).
class CInPlaceEdit : public wxTextCtrl {
public:
    CInPlaceEdit(CGridCtrl* grid, const GridRect& rect, uint32_t format, int id, int row, int col,
                 const wxString& text, int firstChar);
    // Reports the text to the grid once and closes the editor after this event returns.
    void FinishEdit();
    bool ExitOnArrows() const { return m_exitOnArrows; }

private:
    void OnKeyDownEvent(wxKeyEvent& event);
    void OnCharEvent(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    // Ends the edit with the key and the modifiers held with it (GridShift | GridCtrl).
    void EndWith(int key, int mods = 0);

    CGridCtrl* m_grid;
    int m_row, m_col;
    wxString m_initialText;
    int m_endKey = 0;
    int m_endMods = 0;
    bool m_exitOnArrows;
    bool m_finished = false;
    wxRect m_editRect;
    static bool s_finishing;  // one report per edit, whatever focus changes the closing causes
};

// A text drop target for the grid, as the grid keeps it: registered nowhere, so nothing
// dragged from another program is taken.
class CGridDropTarget : public wxTextDropTarget {
public:
    explicit CGridDropTarget(CGridCtrl* grid = nullptr) : m_grid(grid) {}
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override { return OnDragOver(x, y, def); }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override { return false; }
    void OnLeave() override {}
    // Copy with Ctrl held, else move; nothing is scrolled.
    wxDragResult OnDragScroll(bool ctrlDown) const { return ctrlDown ? wxDragCopy : wxDragMove; }

private:
    CGridCtrl* m_grid;
};

class CGridCtrl : public wxWindow, public CGridModel {
public:
    CGridCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // The font of the four default cells.
    bool SetFont(const wxFont& font) override;
    void SetImageList(wxImageList* images);
    wxImageList* GetImageList() const { return m_images; }
    // Paints what meets clip (client pixels).
    virtual void OnDraw(wxDC& dc, const wxRect& clip);
    void PaintBackground(wxDC& dc, const wxRect& clip);
    // The flat two-pixel light grey frame, drawn inside the client area.
    void PaintBorder(wxDC& dc);
    void SetBuffered(bool on) { m_buffered = on; }
    // Starts the selection auto-scroll timer (m_timerPeriod ms).
    void StartAutoScroll();
    // The title tip (made on first use; a child window of the grid).
    CTitleTip& TitleTip();
    // The open in-place editor (null when none).
    CInPlaceEdit* Editor() const;
    // What a grid key or click does (also handed on by the title tip).
    void EditCopy() override;
    // Whether cells copied by a grid of this process are the clipboard's data, and what a grid
    // being destroyed calls to leave them there after the process ends (tests count it).
    static bool s_clipboardOwned;
    static void (*s_flushClipboard)();
    void EditCut() override;
    void EditPaste() override;
    // Whether the clipboard offers text to paste.
    static bool ClipboardHasText();
    void BeginDragDrop() override;
    void HideTitleTip() override
    {
        if (m_titleTip) m_titleTip->HideTip();
    }
    wxWindow* CreateInPlaceEditor(int row, int col, GridRect rect, uint32_t format, const wxString& text,
                                  int ch) override;
    void CloseInPlaceEditor(wxWindow* editor) override;
    wxString PrintTitle() const override;
    // The tracking line's position (-1 when none is shown).
    int TrackingLine() const { return m_trackPos; }

protected:
    bool HostExists() const override { return true; }
    GridSize HostClientSize() const override;
    int HostScrollBarExtent(int bar) const override;
    GridSize HostScreenPpi() const override;
    void HostApplyScrollBar(int bar) override;
    void HostInvalidate(const GridRect* rect) override;
    long HostNotify(const GridNotifyInfo& info) override;
    void HostSysColors(COLORREF* text, COLORREF* window, COLORREF* face, COLORREF* shadow) const override;
    void HostStopTimer() override;
    int HostId() const override { return GetId(); }
    void DrawCellImage(wxDC* dc, int image, int x, int y) override;
    void HostSetFocus() override { SetFocus(); }
    void HostNavigate(bool backward) override
    {
        Navigate(backward ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    }
    bool HostOnGuiThread() const override;
    void HostSetCursor(int cursor) override;
    void HostBusy(bool on) override;
    void HostCapture(bool take) override;
    void HostTrackingLine(bool vertical, int pos) override;
    void HostStartTimer() override { StartAutoScroll(); }
    void HostShowTitleTip(const GridRect& rect, const wxString& text, const GridRect& hover,
                          const GridFont* font) override;

    void OnPaint(wxPaintEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnKeyDownEvent(wxKeyEvent& event);
    void OnCharEvent(wxKeyEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnEditCommandUI(wxUpdateUIEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDownEvent(wxMouseEvent& event);
    void OnSetCursorEvent(wxSetCursorEvent& event);
    void OnCaptureLostEvent(wxMouseCaptureLostEvent& event);
    void OnSysColour(wxSysColourChangedEvent& event);
    void OnTimerEvent(wxTimerEvent& event);

    CTitleTip* m_titleTip = nullptr;
    CGridDropTarget m_dropTarget{this};
    std::atomic<bool> m_repaintQueued{false};
    int m_trackPos = -1;
    bool m_trackVertical = true;
    wxImageList* m_images = nullptr;
    wxTimer m_autoScroll;
    int m_wheelRest = 0;
    mutable int m_barExtent[2] = {0, 0};
};

// Prints a grid through the toolkit's printing: the print dialog sends it to a printer or to a
// PDF or PostScript file; a preview shows the same pages.
class GridPrintout : public wxPrintout {
public:
    explicit GridPrintout(CGridModel* grid, const wxString& title = "Grid") : wxPrintout(title), m_grid(grid) {}
    void OnPreparePrinting() override;
    bool HasPage(int page) override { return page >= 1 && page <= m_job.maxPage; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;
    void OnEndPrinting() override;
    int PageCount() const { return m_job.maxPage; }

private:
    CGridModel* m_grid;
    GridPrintJob m_job;
};

// Prints every page of a grid into a PostScript file; the page count, or -1 when the file
// cannot be written.
int PrintGridToPostScript(CGridModel* grid, const wxString& path);
