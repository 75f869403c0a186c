// The grid's title tip, its in-place editor, its (unregistered) drop target, and the
// clipboard and drag source of its cells.
#include <wx/clipbrd.h>
#include <wx/dcps.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/time.h>

#include "strikegrid/grid/GridCtrl.h"
#include "strikegrid/grid/GridDraw.h"

// ---- title tip ----

bool CTitleTip::Create(CGridCtrl* owner)
{
    // A repeated call returns before the Bind calls, so the handlers are bound once.
    if (m_created) return true;
    m_owner = owner;
    if (!owner) return false;
    m_created = wxPopupWindow::Create(owner, wxBORDER_SIMPLE);
    if (!m_created) return false;
    Bind(wxEVT_PAINT, &CTitleTip::OnPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_LEFT_UP, wxEVT_MOTION})
        Bind(type, &CTitleTip::OnMouse, this);
    return true;
}

// Shows a cell's full text over the cell when the cell is too narrow for it. rect is in the
// owner's client pixels, right and bottom inclusive; hover, if given, is the area in which the
// pointer may move without closing the tip. A tip already on screen is not replaced, it has to be
// hidden first.
void CTitleTip::ShowTip(const GridRect& rect, const wxString& text, int xOffset, const GridRect* hover,
                        const GridFont* font, COLORREF textColor, COLORREF backColor)
{
    if (!m_owner || !Create(m_owner)) return;  // a tip that cannot be made draws nothing
    if (!m_created) return;
    if (rect.right <= rect.left || rect.bottom <= rect.top || IsShown()) return;
    if (!wxWindow::FindFocus()) return;  // no tip for a program in the background
    m_hover = hover ? *hover : rect;
    // Made half-open for InHover: a cell from 10 to 59 gets the limit 60, so x = 59 is still
    // inside.
    m_hover.right += 1;
    m_hover.bottom += 1;
    m_text = " " + text + " ";
    m_font = font ? GridWxFont(*font) : m_owner->GetFont();
    wxClientDC dc(m_owner);
    dc.SetFont(m_font);
    const wxSize extent = dc.GetTextExtent(m_text);
    const int width = rect.right - rect.left;
    // The offset counts on both sides. With a width of 100 and an offset of 4, a padded text of 92
    // fits (96 <= 96), while 93 brings up the tip.
    if (extent.x + xOffset <= width - xOffset) return;  // the text fits
    m_textColor = textColor;
    m_backColor = backColor;
    const wxPoint screen = m_owner->ClientToScreen(wxPoint(rect.left + xOffset, rect.top));
    SetSize(screen.x, screen.y, extent.x + xOffset + 2, std::max(rect.bottom - rect.top + 1, extent.y + 2));
    Show();
    Refresh();
}

void CTitleTip::HideTip()
{
    if (m_created && IsShown()) Hide();
}

bool CTitleTip::InHover(GridPoint p) const
{
    return IsShown() && p.x >= m_hover.left && p.x < m_hover.right && p.y >= m_hover.top && p.y < m_hover.bottom;
}

void CTitleTip::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxColour back = m_backColor == CLR_DEFAULT ? wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)
                                                     : GridColour(m_backColor);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    dc.SetFont(m_font);
    dc.SetTextForeground(m_textColor == CLR_DEFAULT ? wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT)
                                                    : GridColour(m_textColor));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_text, 0, 0);
}

// The tip lies over the grid and receives mouse events meant for it, so positions are converted to
// the owner's client pixels and handed on. Motion inside the hover area keeps the tip; other
// motion and the buttons close it first. Right and middle presses do nothing more than that.
void CTitleTip::OnMouse(wxMouseEvent& event)
{
    if (!m_owner) return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const wxPoint at = m_owner->ScreenToClient(screen);
    const GridPoint p{at.x, at.y};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        if (InHover(p)) return;
        HideTip();
        m_owner->OnMouseMove(p);
        return;
    }
    HideTip();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A second press within the toolkit's double-click time is a double click.
        const wxLongLong now = wxGetLocalTimeMillis();
        const int interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        // Presses are timed here as well as taken from the toolkit's double-click event. A
        // negative m_lastLeftDown means no press yet. Where the system reports no interval, 400 ms
        // is used, so presses 300 ms apart count as double.
        const bool twice = type == wxEVT_LEFT_DCLICK ||
                           (m_lastLeftDown >= 0 && now - m_lastLeftDown <= (interval > 0 ? interval : 400));
        m_lastLeftDown = now;
        if (twice)
            m_owner->OnLButtonDblClk(p);
        else
            m_owner->OnLButtonDown(p, (event.ShiftDown() ? GridShift : 0) | (event.ControlDown() ? GridCtrl : 0));
    } else if (type == wxEVT_LEFT_UP) {
        m_owner->OnLButtonUp(p);
    } else if (type == wxEVT_RIGHT_UP) {
        m_owner->OnRButtonUp(p);
    }
}

// ---- in-place editor ----

bool CInPlaceEdit::s_finishing = false;

// Opens the editor over a cell and takes the focus. firstChar is the key or button that started
// the edit and decides the starting text and caret. After a mouse start the arrow keys stay in the
// text, otherwise they leave the cell. If the control cannot be created the constructor stops
// early, and CreateInPlaceEditor finds the handle missing.
CInPlaceEdit::CInPlaceEdit(CGridCtrl* grid, const GridRect& rect, uint32_t format, int id, int row, int col,
                           const wxString& text, int firstChar)
    : m_grid(grid), m_row(row), m_col(col), m_initialText(text), m_exitOnArrows(firstChar != WXK_LBUTTON)
{
    long style = wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_SIMPLE;
    style |= (format & DT_RIGHT) ? wxTE_RIGHT : (format & DT_CENTER) ? wxTE_CENTER : wxTE_LEFT;
    m_editRect = wxRect(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    if (!Create(grid, id, text, m_editRect.GetPosition(), m_editRect.GetSize(), style)) return;
    SetFont(grid->GetFont());
    Bind(wxEVT_KEY_DOWN, &CInPlaceEdit::OnKeyDownEvent, this);
    Bind(wxEVT_CHAR, &CInPlaceEdit::OnCharEvent, this);
    Bind(wxEVT_KILL_FOCUS, &CInPlaceEdit::OnKillFocus, this);
    SetFocus();
    if (firstChar == WXK_LBUTTON || firstChar == WXK_RETURN) {
        SetInsertionPointEnd();
    } else if (firstChar == WXK_BACK) {
        // Backspace acts on the old text at once: "abc" opens as "ab", and an empty text stays
        // empty.
        ChangeValue(text.Left(text.empty() ? 0 : text.length() - 1));
        SetInsertionPointEnd();
    } else if (firstChar == WXK_TAB || (firstChar >= 32 && firstChar <= 40) || firstChar >= WXK_START) {
        // The old text stays but is selected, so the next typed character replaces it.
        SelectAll();
    } else {
        // The typed character becomes the text, the caret after it.
        ChangeValue(wxString(wxUniChar(firstChar)));
        SetInsertionPointEnd();
    }
}

// Key and modifiers must be stored before FinishEdit, which passes them on to the grid's
// OnEditEnd.
void CInPlaceEdit::EndWith(int key, int mods)
{
    m_endKey = key;
    m_endMods = mods;
    FinishEdit();
}

void CInPlaceEdit::OnKeyDownEvent(wxKeyEvent& event)
{
    const int mods = (event.ShiftDown() ? GridShift : 0) | (event.ControlDown() ? GridCtrl : 0);
    switch (event.GetKeyCode()) {
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
        // With Ctrl these keys leave the cell even after a mouse start.
        if (m_exitOnArrows || event.ControlDown()) {
            EndWith(event.GetKeyCode(), mods);
            return;
        }
        break;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        EndWith(event.GetKeyCode() == WXK_TAB ? WXK_TAB : WXK_RETURN, mods);
        return;
    case WXK_ESCAPE:
        // The old text goes back first, because FinishEdit reports whatever the control holds;
        // Escape still reaches OnEditEnd, with the text unchanged.
        ChangeValue(m_initialText);
        EndWith(WXK_ESCAPE);
        return;
    default:
        break;
    }
    // Returning without Skip swallows the key. Ctrl+Alt is let through, since Windows reports
    // AltGr that way.
    if (event.AltDown() && !event.ControlDown()) return;  // Alt+key does nothing while editing
    event.Skip();
}

void CInPlaceEdit::OnCharEvent(wxKeyEvent& event)
{
    // The control inserts the character after this handler returns, so measuring waits for
    // CallAfter. By then the edit may be over, hence the m_finished test.
    event.Skip();
    // Grows to the right while typing, up to the grid's client edge.
    CallAfter([this] {
        if (m_finished) return;
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const int width = dc.GetTextExtent(GetValue() + "  ").x;
        // The editor grows but does not shrink. At x = 100 in a grid 200 wide, a text needing 130
        // gets a width of 100.
        if (width > m_editRect.width) {
            m_editRect.width = std::min(width, m_grid->GetClientSize().x - m_editRect.x);
            SetSize(m_editRect);
        }
    });
}

void CInPlaceEdit::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    FinishEdit();
}

// Ends the edit, whether by key, lost focus or CloseInPlaceEditor. Hiding the control and focusing
// the grid can raise a focus event that leads back here, which s_finishing stops. m_finished stays
// set, so an event arriving before the delayed Destroy cannot report the text twice.
void CInPlaceEdit::FinishEdit()
{
    if (s_finishing || m_finished) return;
    s_finishing = true;
    m_finished = true;
    const wxString text = GetValue();
    Hide();
    if (m_grid) {
        // Focus goes back before OnEditEnd, so that a new editor opened there would not lose it
        // again.
        m_grid->SetFocus();
        m_grid->OnEditEnd(m_row, m_col, text, m_endKey, m_endMods);
    }
    // Destroyed after the event that ended the edit has returned.
    CallAfter([this] { Destroy(); });
    s_finishing = false;
}

// ---- drop target, clipboard, drag ----

wxDragResult CGridDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult def)
{
    return m_grid ? def : wxDragNone;
}

// A finished editor remains a child until its delayed Destroy, so hidden ones are passed over.
CInPlaceEdit* CGridCtrl::Editor() const
{
    for (wxWindow* child : GetChildren())
        if (auto* editor = dynamic_cast<CInPlaceEdit*>(child))
            if (editor->IsShown()) return editor;
    return nullptr;
}

wxWindow* CGridCtrl::CreateInPlaceEditor(int row, int col, GridRect rect, uint32_t format, const wxString& text,
                                         int ch)
{
    auto* editor = new CInPlaceEdit(this, rect, format, 8, row, col, text, ch);
    // Without a handle no native control exists, so the object is deleted directly and the caller
    // gets null.
    if (!editor->GetHandle()) {
        delete editor;
        return nullptr;
    }
    return editor;
}

// Closing keeps the text typed so far, as FinishEdit hands it to OnEditEnd. A null pointer or
// another kind of window is ignored.
void CGridCtrl::CloseInPlaceEditor(wxWindow* editor)
{
    if (auto* edit = dynamic_cast<CInPlaceEdit*>(editor)) edit->FinishEdit();
}

bool CGridCtrl::s_clipboardOwned = false;
// Flush asks the system to keep the clipboard contents after the program ends.
void (*CGridCtrl::s_flushClipboard)() = [] { wxTheClipboard->Flush(); };

void CGridCtrl::EditCopy()
{
    const wxString text = CopySelectionText();
    if (text.empty() && GetSelectedCount() == 0) return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        s_clipboardOwned = wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

void CGridCtrl::EditCut()
{
    if (!m_editable || GetSelectedCount() == 0) return;
    // The copy must come first, while the cells still hold their text.
    EditCopy();
    CutSelectedCells();
}

bool CGridCtrl::ClipboardHasText()
{
    if (!wxTheClipboard->Open()) return false;
    const bool text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
    wxTheClipboard->Close();
    return text;
}

void CGridCtrl::EditPaste()
{
    if (!m_editable) return;
    const CCellID cell = PasteCell();
    if (!IsValid(cell)) return;
    CGridCellBase* c = GetCell(cell.row, cell.col);
    // While the cell is being edited, the paste goes into its text control and not over the grid's
    // cells.
    if (c && c->IsEditing()) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(c->GetEditor())) edit->Paste();
        return;
    }
    if (!wxTheClipboard->Open()) return;
    wxTextDataObject data;
    const bool got = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
    // The text is already in data, so the clipboard is released before the cells change.
    wxTheClipboard->Close();
    if (got) PasteTextAt(cell, data.GetText(), true);
}

// Runs the whole drag, as DoDragDrop returns after the drop. The text is collected before the
// owner is notified, so a change made by the owner does not alter what is dragged. The cells are
// cut only if the drop is reported as a move.
void CGridCtrl::BeginDragDrop()
{
    if (!m_dragDrop) return;
    const wxString text = CopySelectionText();
    if (GetSelectedCount() == 0) return;
    const CCellBlock range = GetSelectedRange();
    NotifyOwner(range.minRow, range.minCol, LVN_BEGINDRAG);
    m_mouseMode = MouseDragging;
    m_leftDown = false;
    if (HasCapture()) ReleaseMouse();
    wxTextDataObject data(text);
    wxDropSource source(data, this);
    if (source.DoDragDrop(wxDrag_AllowMove) == wxDragMove) CutSelectedCells();
    m_mouseMode = MouseIdle;
}

// ---- printing through the toolkit ----

wxString CGridCtrl::PrintTitle() const
{
    // The nearest window above the grid that has a label gives the title.
    for (const wxWindow* w = GetParent(); w; w = w->GetParent())
        if (!w->GetLabel().empty()) return w->GetLabel();
    return wxString();
}

// Lays out the pages before their number is asked for. Page size and resolution come from the
// printout, because the small memory bitmap used without a DC has no useful size of its own.
void GridPrintout::OnPreparePrinting()
{
    m_job = GridPrintJob();
    int pw = 0, ph = 0, px = 0, py = 0;
    GetPageSizePixels(&pw, &ph);
    GetPPIPrinter(&px, &py);
    if (wxDC* dc = GetDC()) {
        m_grid->BeginPrinting(dc, &m_job, GridSize{pw, ph}, GridSize{px, py});
    } else {
        // Not yet given a DC (a preview asks for the pages first): measure on a memory DC.
        wxBitmap bitmap(8, 8);
        wxMemoryDC memory(bitmap);
        m_grid->BeginPrinting(&memory, &m_job, GridSize{pw, ph}, GridSize{px, py});
    }
}

// With no pages the range is 0 to 0, not 1 to 0.
void GridPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *pageFrom = m_job.maxPage > 0 ? 1 : 0;
    *maxPage = *pageTo = m_job.maxPage;
}

bool GridPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page)) return false;
    // PrintPage takes the page number from the job, not from an argument.
    m_job.currentPage = page;
    return m_grid->PrintPage(dc, &m_job);
}

void GridPrintout::OnEndPrinting()
{
    if (wxDC* dc = GetDC()) m_grid->EndPrinting(dc, &m_job);
}

// Prints all pages to a PostScript file and returns their number, or -1 if the file, the document
// or the layout fails. A document that was started is ended on failure too. BeginPrinting is given
// no sizes here, so it uses those of the context.
int PrintGridToPostScript(CGridModel* grid, const wxString& path)
{
    wxPrintData data;
    data.SetFilename(path);
    data.SetPrintMode(wxPRINT_MODE_FILE);
    wxPostScriptDC dc(data);
    if (!dc.IsOk()) return -1;
    GridPrintJob job;
    if (!dc.StartDoc("grid")) return -1;
    if (!grid->BeginPrinting(&dc, &job)) {
        dc.EndDoc();
        return -1;
    }
    for (int page = 1; page <= job.maxPage; ++page) {
        job.currentPage = page;
        dc.StartPage();
        grid->PrintPage(&dc, &job);
        dc.EndPage();
    }
    grid->EndPrinting(&dc, &job);
    dc.EndDoc();
    return job.maxPage;
}
