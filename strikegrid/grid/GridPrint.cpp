// Printing a grid page by page on any device context: header, heading rows, row headers, the
// rows and columns that fit, footer. The page layout is computed from character and paper
// sizes, so it is the same on a printer, a PostScript file or a preview.
#include <algorithm>
#include <cstdint>

#include <wx/dc.h>
#include <wx/datetime.h>
#include <wx/window.h>

#include "strikegrid/grid/GridDraw.h"
#include "strikegrid/grid/GridModel.h"

namespace {

// Splits the grid into pages and draws one page at a time through a scaled device context.
// BeginPrinting measures the font and has PrintLayout work out the logical page and the page
// count. PrintPage relies on that layout: it asks PageStart for the page's first row and column,
// then draws header, row headers, heading rows, body and footer, moving the logical origin between
// them. The layout is kept in members from call to call, and m_printRow and m_printColumn are a
// cursor shared by the drawing methods. EndPrinting drops the printer font.
wxFont PrinterFont(bool bold)
{
    // A sans-serif face, 10 units high, in place of the printer face.
    wxFont font(wxSize(0, 10), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    return font.IsOk() ? font : *wxNORMAL_FONT;
}

// Places logical (0, 0) at the running offset (in logical units of the page).
void Place(wxDC& dc, int ox, int oy) { dc.SetLogicalOrigin(-ox, -oy); }

} // namespace

// Header, footer and gap count lines of text, left and right count character widths; PrintLayout
// turns them into logical units. A negative argument leaves that margin as it was. The argument
// order has to agree with the indices, such as kLeftMargin, by which the margins are read.
void CGridModel::SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap)
{
    const int values[7] = {header, footer, left, right, top, bottom, gap};
    for (int i = 0; i < 7; ++i)
        if (values[i] >= 0) m_printMargins[i] = values[i];
}

int CGridModel::PrintLayout(GridSize charSize, GridSize paper, GridSize printerPpi, GridSize screenPpi)
{
    m_printCharSize = charSize;
    m_printPaperSize = paper;
    const int margins = (m_printMargins[kLeftMargin] + m_printMargins[kRightMargin]) * charSize.cx;
    // As shown, the page follows the screen's resolution and a wide grid runs over several pages
    // across. For 4800 pixels of paper at 600 per inch and a screen of 96 per inch: 96 * 4800 /
    // 600 = 768, times 3 / 4 = 576 logical units.
    if (m_printAsShown) {
        m_printLogicalPage.cx = printerPpi.cx > 0 ? screenPpi.cx * paper.cx / printerPpi.cx * 3 / 4 : paper.cx;
        m_printLogicalPage.cy = printerPpi.cy > 0 ? screenPpi.cy * paper.cy / printerPpi.cy * 3 / 4 : paper.cy;
    } else {
        // Otherwise the page is as wide as all columns plus the margins, so one page across is
        // enough, and its height keeps the paper's proportions. A logical width of 1000 on 4800 x
        // 6600 paper gives a height of 1375.
        m_printLogicalPage.cx = int(GetTotalWidth()) + margins;
        m_printLogicalPage.cy =
            paper.cx > 0 ? int((int64_t(m_printLogicalPage.cx) * paper.cy + paper.cx / 2) / paper.cx) : 0;
    }
    // What is left for data rows: the heading rows repeat on each page, and the gap is taken
    // twice, under the header and above the footer.
    m_printPageHeight = m_printLogicalPage.cy - GetFixedRowsHeight() -
                        (m_printMargins[kHeaderLines] + m_printMargins[kFooterLines] + 2 * m_printMargins[kGap]) *
                            charSize.cy;
    m_printPageCount = 1;
    int sum = 0;
    for (int row = m_fixedRows; row < m_rowCount; ++row) {
        const int h = GetRowHeight(row);
        sum += h;
        // The row that overflows opens the next page and its height starts the new sum. With 100
        // units and rows of 40, the third row makes 120, so it begins page 2 with a sum of 40.
        if (sum > m_printPageHeight) {
            ++m_printPageCount;
            sum = h;
        }
    }
    m_printPageWidth = m_printLogicalPage.cx - GetFixedColumnsWidth() - margins;
    m_printPagesAcross = 1;
    if (m_printAsShown) {
        sum = 0;
        for (int col = m_fixedCols; col < m_colCount; ++col) {
            const int w = GetColumnWidth(col);
            sum += w;
            if (sum > m_printPageWidth) {
                ++m_printPagesAcross;
                sum = w;
            }
        }
        // Each band of rows is printed once per page across: 3 bands over 2 pages across make 6
        // pages.
        m_printPageCount *= m_printPagesAcross;
    }
    return m_printPageCount;
}

// Turns a page number into m_printRow and m_printColumn by repeating the sums of PrintLayout, so a
// change to the page breaks has to be made in both. It starts from the first data row each time,
// so pages can be printed in any order or repeated.
void CGridModel::PageStart(int page)
{
    const int across = std::max(1, m_printPagesAcross);
    // Pages run across before they run down. With 3 across, page 5 gives band (5 + 2) / 3 = 2 and
    // column page 5 % 3 = 2; page 6 is also in band 2, and its remainder 0 stands for column page
    // 3.
    const int band = (page + across - 1) / across;
    int columnPage = page % across;
    if (columnPage == 0) columnPage = across;
    m_printRow = m_fixedRows;
    int sum = 0, current = 1;
    for (int row = m_fixedRows; row < m_rowCount && current < band; ++row) {
        const int h = GetRowHeight(row);
        sum += h;
        if (sum > m_printPageHeight) {
            ++current;
            sum = h;
            m_printRow = row;
        }
    }
    if (current < band) m_printRow = m_rowCount;  // past the last row
    m_printColumn = m_fixedCols;
    // Each pass skips the columns of one page; the column that no longer fits starts the next.
    for (int p = 1; p < columnPage; ++p) {
        int width = 0;
        int col = m_printColumn;
        for (; col < m_colCount; ++col) {
            width += GetColumnWidth(col);
            if (width > m_printPageWidth) break;
        }
        m_printColumn = col;
    }
}

// Returns false and leaves the job untouched when the context is unusable or the screen resolution
// is unknown. Sizes not given by the caller are taken from the context itself.
bool CGridModel::BeginPrinting(wxDC* dc, GridPrintJob* job, GridSize paperSize, GridSize ppiSize)
{
    if (!dc || !job || !dc->IsOk()) return false;
    const GridSize screenPpi = HostScreenPpi();
    if (screenPpi.cx <= 0 || screenPpi.cy <= 0) return false;
    m_printerFont = PrinterFont(false);
    // The font must be selected before measuring, because the margins are multiples of the
    // character size found here.
    dc->SetFont(m_printerFont);
    // The first 52 letters of a-z, A-S, A, T-Z.
    const wxSize extent = dc->GetTextExtent(wxString::FromAscii("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXY"));
    const GridSize charSize{std::max(1, extent.x / 52), std::max(1, extent.y)};
    const wxSize paper = paperSize.cx > 0 ? wxSize(paperSize.cx, paperSize.cy) : dc->GetSize();
    const wxSize printerPpi = ppiSize.cx > 0 ? wxSize(ppiSize.cx, ppiSize.cy) : dc->GetPPI();
    PrintLayout(charSize, GridSize{paper.x, paper.y}, GridSize{printerPpi.x, printerPpi.y}, screenPpi);
    job->minPage = job->fromPage = 1;
    job->maxPage = job->toPage = m_printPageCount;
    job->currentPage = 1;
    return true;
}

bool CGridModel::PrintPage(wxDC* dc, GridPrintJob* job)
{
    // Without a layout the logical page is zero and the scale below would divide by it.
    if (!dc || !job || !dc->IsOk() || m_printLogicalPage.cx <= 0 || m_printLogicalPage.cy <= 0) return false;
    dc->SetFont(m_printerFont.IsOk() ? m_printerFont : PrinterFont(false));
    // The page's logical units over whatever the DC's pixels are (printer, file or preview).
    const wxSize device = dc->GetSize();
    const GridSize paper = device.x > 0 && device.y > 0 ? GridSize{device.x, device.y} : m_printPaperSize;
    // Stretches the logical page over the whole device: 4800 pixels over 576 units is a scale of
    // about 8.33, and a smaller preview gets a smaller factor.
    dc->SetUserScale(double(paper.cx) / m_printLogicalPage.cx, double(paper.cy) / m_printLogicalPage.cy);
    const GridSize ch = m_printCharSize;
    const int leftMargin = m_printMargins[kLeftMargin] * ch.cx;
    int ox = leftMargin, oy = 0;
    Place(*dc, ox, oy);
    // Header.
    job->drawRect = GridRect{0, 0, m_printLogicalPage.cx - (m_printMargins[kLeftMargin] + m_printMargins[kRightMargin]) * ch.cx,
                             m_printMargins[kHeaderLines] * ch.cy};
    PrintPageHeader(dc, job);
    // The origin moves past the header, the gap and the room for the heading rows, to where the
    // data rows start.
    oy += job->drawRect.bottom + m_printMargins[kGap] * ch.cy + GetFixedRowsHeight();
    Place(*dc, ox, oy);
    // Must come before the row headers, which read m_printRow; they in turn must come before the
    // body, whose loop advances it.
    PageStart(job->currentPage);
    // Row headers, then the heading rows.
    PrintRowHeaders(dc, job);
    const int fixedH = GetFixedRowsHeight(), fixedW = GetFixedColumnsWidth();
    job->drawRect.bottom = fixedH;
    oy -= fixedH;
    Place(*dc, ox, oy);
    // The heading rows also cover the fixed columns, so the width limit is widened for them and
    // then restored, as the body and later pages use it again.
    m_printPageWidth += fixedW;
    // On the first page across, fixed and data columns are neighbours, so starting at column 0
    // prints each heading row as one run. On further pages PrintHeadingRows puts the fixed columns
    // in front itself.
    if (m_printColumn == m_fixedCols) {
        const int kept = m_printColumn;
        m_printColumn = 0;
        PrintHeadingRows(dc, job);
        m_printColumn = kept;
    } else {
        PrintHeadingRows(dc, job);
    }
    m_printPageWidth -= fixedW;
    ox += fixedW;
    oy += fixedH;
    Place(*dc, ox, oy);
    // Body: whole rows and columns only.
    if (m_printRow < m_rowCount) {
        dc->SetPen(*wxBLACK_PEN);
        // Right and bottom are inclusive, so -1 puts the first cell at 0: widths 50 and 30 give 0
        // to 49 and 50 to 79.
        GridRect rect{0, -1, 0, -1};
        bool firstRow = true;
        for (; m_printRow < m_rowCount; ++m_printRow) {
            const int h = GetRowHeight(m_printRow);
            if (h <= 0) continue;
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + h - 1;
            if (rect.bottom > m_printPageHeight) break;
            rect.right = -1;
            for (int col = m_printColumn; col < m_colCount; ++col) {
                const int w = GetColumnWidth(col);
                if (w <= 0) continue;
                rect.left = rect.right + 1;
                rect.right = rect.left + w - 1;
                if (rect.right > m_printPageWidth) break;
                if (CGridCellBase* cell = GetCell(m_printRow, col)) cell->Print(dc, m_printRow, col, rect);
                // Set again after the cell has drawn, so the grid lines do not depend on the pen
                // it left behind.
                dc->SetPen(*wxBLACK_PEN);
                // Line mode 1 draws horizontal lines, 2 vertical ones, 3 both. A cell draws its
                // bottom and right edges; top and left are added just for row 0 and column 0, as
                // elsewhere a neighbour's edge serves. Lines start one unit early to join that
                // edge.
                if (m_lineMode == 3 || m_lineMode == 1) {
                    dc->DrawLine(rect.left - (col == 0 ? 0 : 1), rect.bottom, rect.right, rect.bottom);
                    if (m_printRow == 0) dc->DrawLine(rect.left, rect.top, rect.right, rect.top);
                }
                if (m_lineMode == 3 || m_lineMode == 2) {
                    dc->DrawLine(rect.right, rect.top - (firstRow ? 0 : 1), rect.right, rect.bottom);
                    if (col == 0) dc->DrawLine(rect.left, rect.top, rect.left, rect.bottom);
                }
            }
            firstRow = false;
        }
    }
    // Footer.
    job->drawRect = GridRect{0, 0, job->drawRect.right, m_printMargins[kFooterLines] * ch.cy};
    // Its rectangle ends at the page's bottom edge.
    Place(*dc, leftMargin, m_printLogicalPage.cy - job->drawRect.bottom);
    PrintPageFooter(dc, job);
    dc->SetLogicalOrigin(0, 0);
    dc->SetUserScale(1, 1);
    return true;
}

// The layout stays, so PrintPage still works afterwards with a newly made font.
void CGridModel::EndPrinting(wxDC*, GridPrintJob*) { m_printerFont = wxNullFont; }

// Prints one run of columns in a heading row, to the right of rect. As rect is passed by
// reference, a second call for the same row carries on where the first stopped. The left edge is
// drawn while firstColumn is set, which is then cleared.
void CGridModel::PrintCellSpan(int firstCol, int endCol, int row, GridRect& rect, wxDC* dc, bool& firstColumn)
{
    for (int col = firstCol; col < endCol; ++col) {
        const int w = GetColumnWidth(col);
        if (w <= 0) continue;
        rect.left = rect.right + 1;
        rect.right = rect.left + w - 1;
        if (rect.right > m_printPageWidth) break;
        if (CGridCellBase* cell = GetCell(row, col)) cell->Print(dc, row, col, rect);
        dc->SetPen(*wxBLACK_PEN);
        if (m_lineMode == 3 || m_lineMode == 1) {
            dc->DrawLine(rect.left - (col == 0 ? 0 : 1), rect.bottom, rect.right, rect.bottom);
            if (row == 0) dc->DrawLine(rect.left, rect.top, rect.right, rect.top);
        }
        if (m_lineMode == 3 || m_lineMode == 2) {
            dc->DrawLine(rect.right, rect.top - (row == 0 ? 0 : 1), rect.right, rect.bottom);
            if (firstColumn) {
                dc->DrawLine(rect.left - 1, rect.top - (row == 0 ? 0 : 1), rect.left - 1, rect.bottom);
                firstColumn = false;
            }
        }
    }
}

void CGridModel::PrintHeadingRows(wxDC* dc, GridPrintJob*)
{
    dc->SetFont(m_printerFont.IsOk() ? m_printerFont : PrinterFont(false));
    bool first = true;
    GridRect rect{0, -1, 0, -1};
    for (int row = 0; row < m_fixedRows; ++row) {
        const int h = GetRowHeight(row);
        if (h <= 0) continue;
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + h - 1;
        rect.right = -1;
        if (m_printColumn >= m_fixedCols) {
            // The fixed columns may clear the flag; putting it back lets the page's first data
            // column draw its left edge too.
            const bool kept = first;
            PrintCellSpan(0, m_fixedCols, row, rect, dc, first);
            first = kept;
        }
        PrintCellSpan(m_printColumn, m_colCount, row, rect, dc, first);
    }
}

// Works down one fixed column after another, with the origin already at the first data row. It
// leaves m_printRow unchanged, so the body starts from the same row.
void CGridModel::PrintRowHeaders(wxDC* dc, GridPrintJob*)
{
    dc->SetFont(m_printerFont.IsOk() ? m_printerFont : PrinterFont(false));
    GridRect rect{0, 0, -1, 0};
    bool firstCell = true;
    for (int col = 0; col < m_fixedCols; ++col) {
        const int w = GetColumnWidth(col);
        if (w <= 0) continue;
        rect.left = rect.right + 1;
        rect.right = rect.left + w - 1;
        rect.bottom = -1;
        for (int row = m_printRow; row < m_rowCount; ++row) {
            const int h = GetRowHeight(row);
            if (h <= 0) continue;
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + h - 1;
            if (rect.bottom > m_printPageHeight) break;
            if (CGridCellBase* cell = GetCell(row, col)) cell->Print(dc, row, col, rect);
            dc->SetPen(*wxBLACK_PEN);
            if (m_lineMode == 3 || m_lineMode == 1) {
                dc->DrawLine(rect.left, rect.bottom, rect.right, rect.bottom);
                if (firstCell) dc->DrawLine(rect.left, rect.top - 1, rect.right, rect.top - 1);
            }
            if (m_lineMode == 3 || m_lineMode == 2) {
                dc->DrawLine(rect.right, rect.top, rect.right, rect.bottom);
                if (col == 0) dc->DrawLine(rect.left, rect.top - (row == 0 ? 0 : 1), rect.left, rect.bottom);
            }
            firstCell = false;
        }
    }
}

// An empty title leaves the page header with just its line; CGridCtrl looks for a window label
// instead.
wxString CGridModel::PrintTitle() const { return wxString(); }

void CGridModel::PrintPageHeader(wxDC* dc, GridPrintJob* job)
{
    // The application title: the library has none.
    const wxString right;
    const wxString centre = PrintTitle();
    dc->SetFont(PrinterFont(true));
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    const GridRect& r = job->drawRect;
    if (!centre.empty()) DrawGridText(*dc, centre, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!right.empty()) DrawGridText(*dc, right, r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetPen(*wxBLACK_PEN);
    dc->DrawLine(r.left, r.bottom, r.right, r.bottom);
}

// The page number comes from the job, so the caller must set currentPage before each page. The
// time is read anew for each page, so the pages of one job can differ.
void CGridModel::PrintPageFooter(wxDC* dc, GridPrintJob* job)
{
    const wxString left = wxString::Format("Page %d of %d", job->currentPage, job->maxPage);
    const wxString right = wxDateTime::Now().Format("%c");
    const GridRect& r = job->drawRect;
    dc->SetPen(*wxBLACK_PEN);
    dc->DrawLine(r.left, r.top, r.right, r.top);
    dc->SetFont(PrinterFont(true));
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    DrawGridText(*dc, left, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawGridText(*dc, right, r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
