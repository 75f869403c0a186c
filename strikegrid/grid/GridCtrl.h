// The grid's window: paints the model through a buffered paint DC and turns the toolkit's
// scroll, key, wheel, cursor and colour events into the model's operations. Owner
// notifications go to the parent as GridNotifyEvent, processed at once; the handler's
// SetResult is the grid's answer.
#pragma once
#include <wx/event.h>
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

protected:
    bool HostExists() const override { return true; }
    GridSize HostClientSize() const override;
    int HostScrollBarExtent(int bar) const override;
    void HostApplyScrollBar(int bar) override;
    void HostInvalidate(const GridRect* rect) override;
    long HostNotify(const GridNotifyInfo& info) override;
    void HostSysColors(COLORREF* text, COLORREF* window, COLORREF* face, COLORREF* shadow) const override;
    void HostStopTimer() override;
    int HostId() const override { return GetId(); }
    void DrawCellImage(wxDC* dc, int image, int x, int y) override;

    void OnPaint(wxPaintEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnKeyDownEvent(wxKeyEvent& event);
    void OnCharEvent(wxKeyEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDownEvent(wxMouseEvent& event);
    void OnSetCursorEvent(wxSetCursorEvent& event);
    void OnCaptureLostEvent(wxMouseCaptureLostEvent& event);
    void OnSysColour(wxSysColourChangedEvent& event);
    void OnTimerEvent(wxTimerEvent& event);

    wxImageList* m_images = nullptr;
    wxTimer m_autoScroll;
    int m_wheelRest = 0;
    mutable int m_barExtent[2] = {0, 0};
};
