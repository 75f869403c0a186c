// The grid's cells: the base with its state word, the ordinary cell and the grid's four
// default cells that hold what ordinary cells take when they carry a "default" mark.
#pragma once
#include <memory>

#include "strikegrid/grid/GridTypes.h"

class wxDC;
class wxWindow;
class CGridModel;
class CGridDefaultCell;
class wxFont;

// The width of the last single line a cell drew, kept while its text and font stay.
struct GridTextWidthCache {
    wxString text;
    const void* font = nullptr;  // the font's shared data
    // Starts at -1, which no measured width can equal.
    int width = -1;
};

// The base holds only the state word and the width cache. Text, colours and the rest live in the
// derived class, so copying and measuring here work through the virtual accessors alone.
class CGridCellBase {
public:

    virtual void SetText(const wxString& text) = 0;
    virtual void SetImage(int image) = 0;
    virtual void SetData(intptr_t data) = 0;
    // Replaces the whole word. To change one bit, pass GetState() with that bit altered, or the
    // fixed and selected bits are lost.
    virtual void SetState(uint32_t state) { m_state = state; }
    virtual void SetFormat(uint32_t format) = 0;
    virtual void SetTextColor(COLORREF clr) = 0;
    virtual void SetBackColor(COLORREF clr) = 0;
    virtual void SetFont(const GridFont* font) = 0;
    virtual void SetMargin(uint32_t margin) = 0;
    virtual void SetGrid(CGridModel* grid) = 0;
    // CGridCtrl::OnDraw calls this just before Draw, for cell types that need to know where they
    // stand.
    virtual void SetPosition(int row, int col) {}

    virtual const wxString& GetText() const = 0;
    virtual wxString GetTitleTipText() const { return GetText(); }
    virtual int GetImage() const = 0;
    virtual intptr_t GetData() const = 0;
    virtual uint32_t GetState() const { return m_state; }
    virtual uint32_t GetFormat() const = 0;
    virtual COLORREF GetTextColor() const = 0;
    virtual COLORREF GetBackColor() const = 0;
    virtual const GridFont* GetFont() const = 0;
    virtual CGridModel* GetGrid() const = 0;
    virtual wxWindow* GetEditor() const = 0;
    virtual uint32_t GetMargin() const = 0;
    // Null while the cell has no grid, so callers must test it.
    virtual CGridDefaultCell* GetDefaultCell() const;
    // Lets CopyFrom tell an own font from an inherited one, which GetFont alone cannot show.
    virtual bool UsesDefaultFont() const = 0;
    virtual bool IsEditing() const = 0;

    // These tests read m_state directly, not the virtual GetState(), so bits that a subclass adds
    // in its GetState() do not show up here.
    bool IsFocused() const { return m_state & CellFocused; }
    bool IsFixed() const { return m_state & CellFixed; }
    bool IsFixedColumn() const { return m_state & CellFixedColumn; }
    bool IsFixedRow() const { return m_state & CellFixedRow; }
    bool IsSelected() const { return m_state & CellSelected; }
    bool IsReadOnly() const { return m_state & CellReadOnly; }
    bool IsModified() const { return m_state & CellModified; }
    bool IsDropTarget() const { return m_state & CellDropHighlighted; }

    virtual void CopyFrom(const CGridCellBase& cell);
    // Leaves the width cache in place; its entry is tied to text and font, not to the state.
    virtual void Reset() { m_state = 0; }

    // rect: the cell's rectangle, right and bottom edges included.
    virtual bool Draw(wxDC* dc, int row, int col, GridRect rect, bool erase = true);
    virtual bool GetTextArea(GridRect* rect) const;
    virtual bool GetTitleTipArea(GridRect* rect) const { return GetTextArea(rect); }
    virtual GridSize MeasureText(const wxString& text) const;
    virtual GridSize MeasureCell() const;

    // False means that no editing started, which is the answer of a cell type without an editor.
    virtual bool BeginEdit(int row, int col, GridRect rect, GridPoint point, int id, int ch) { return false; }
    virtual bool ValidateText(const wxString& text) { return true; }
    virtual void CloseEditor() {}
    virtual bool Print(wxDC* dc, int row, int col, GridRect rect);
    virtual void OnEditEnded() {}

    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick(GridPoint point) {}
    virtual void OnPress(GridPoint point) {}
    virtual void OnRightClick(GridPoint point) {}
    virtual void OnDoubleClick(GridPoint point) {}
    // The cursor the cell wants (0: the arrow); true when decided.
    virtual bool OnSetCursor(int* cursor) const
    {
        *cursor = 0;
        return true;
    }

    virtual ~CGridCellBase();

protected:
    // CellXxx bits, combined with or.
    uint32_t m_state = 0;
    std::unique_ptr<GridTextWidthCache> m_widthCache;  // what Draw measured last
};

class CGridCell : public CGridCellBase {
public:
    // During construction the virtual call runs CGridCell's own Reset, even when a subclass is
    // being built; a subclass sets its differing values afterwards.
    CGridCell() { Reset(); }

    void SetText(const wxString& text) override { m_text = text; }
    void SetImage(int image) override { m_image = image; }
    void SetData(intptr_t data) override { m_data = data; }
    void SetFormat(uint32_t format) override { m_format = format; }
    void SetTextColor(COLORREF clr) override { m_textClr = clr; }
    void SetBackColor(COLORREF clr) override { m_backClr = clr; }
    void SetFont(const GridFont* font) override;
    void SetMargin(uint32_t margin) override { m_margin = margin; }
    // The pointer is borrowed. Without it the cell finds no defaults and BeginEdit refuses.
    void SetGrid(CGridModel* grid) override { m_grid = grid; }

    const wxString& GetText() const override { return m_text; }
    int GetImage() const override { return m_image; }
    intptr_t GetData() const override { return m_data; }
    uint32_t GetFormat() const override;
    // Unlike format, margin and font, colours are not resolved here: CLR_DEFAULT comes back as it
    // is and the reader must choose the fallback.
    COLORREF GetTextColor() const override { return m_textClr; }
    COLORREF GetBackColor() const override { return m_backClr; }
    const GridFont* GetFont() const override;
    CGridModel* GetGrid() const override { return m_grid; }
    wxWindow* GetEditor() const override { return m_editWnd; }
    uint32_t GetMargin() const override;
    bool UsesDefaultFont() const override { return !m_font; }
    bool IsEditing() const override { return m_editing; }

    void Reset() override;
    bool BeginEdit(int row, int col, GridRect rect, GridPoint point, int id, int ch) override;
    void CloseEditor() override;
    // Both fields are cleared together, so that the next BeginEdit makes a new editor instead of
    // reporting the old one as open.
    void OnEditEnded() override
    {
        m_editing = false;
        m_editWnd = nullptr;
    }

protected:
    friend class CGridModel;
    wxString m_text;
    intptr_t m_data = 0;
    int m_image = -1;
    // Equal to kDefaultFormat means inherited, so that value cannot be stored as a cell's own
    // format. The margin's mark works the same way.
    uint32_t m_format = kDefaultFormat;
    COLORREF m_textClr = CLR_DEFAULT;
    COLORREF m_backClr = CLR_DEFAULT;
    // Null means the font is inherited.
    std::unique_ptr<GridFont> m_font;
    uint32_t m_margin = kDefaultMargin;
    bool m_editing = false;
    CGridModel* m_grid = nullptr;
    // Set only between BeginEdit and OnEditEnded; closing it goes through the grid.
    wxWindow* m_editWnd = nullptr;
};

// Where the lookup of inherited values ends. It also carries the default cell size, which
// MeasureText returns for empty text.
class CGridDefaultCell : public CGridCell {
public:
    // measurer null: no screen to measure on (40 x 14, margin 1).
    explicit CGridDefaultCell(GridTextMeasurer* measurer = nullptr);

    // Data and state are ignored on purpose of the interface: CopyFrom onto a default cell changes
    // its look but leaves these two alone.
    void SetData(intptr_t) override {}
    void SetState(uint32_t) override {}
    uint32_t GetState() const override { return m_state | CellReadOnly; }
    // Also recomputes the default size and sets the margin to 1, so set a width, height or margin
    // of your own after the font.
    void SetFont(const GridFont* font) override;
    // Returns the own font directly; the inherited version would ask the grid for a default cell
    // again.
    const GridFont* GetFont() const override { return m_font.get(); }

    uint32_t GetStyle() const { return m_style; }
    void SetStyle(uint32_t style) { m_style = style; }
    int GetWidth() const { return m_size.cx; }
    int GetHeight() const { return m_size.cy; }
    void SetWidth(int width) { m_size.cx = width; }
    void SetHeight(int height) { m_size.cy = height; }
    GridSize GetSize() const { return m_size; }

private:
    // Borrowed and possibly null; SetFont then uses a fixed size.
    GridTextMeasurer* m_measurer;
    GridSize m_size{30, 10};
    uint32_t m_style = 0;
};
