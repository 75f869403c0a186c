// Items, row attributes, events and style bits of the extended list control.
#pragma once
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/listbase.h>
#include <wx/object.h>
#include <wx/string.h>

// Item mask bits beyond wx's.
enum {
    // wx's own item masks end at 0x40, so these take the next free bits of the same m_mask.
    wxLIST_MASK_EXT_TEXTCOLOUR = 0x80,
    wxLIST_MASK_EXT_FONT = 0x100,
    // No setter of wxExtListItem raises this bit: m_kind is a plain public field and changes
    // without marking the mask.
    wxLIST_MASK_EXT_KIND = 0x200,
};

// Style bits beyond wx's list styles. They overlap window style bits of wx 3.2, so the control
// keeps its whole style to itself and hands the base window only the border bits.
enum {
    wxLC_EXT_HIDE_SELECTION = 0x10000,
    wxLC_EXT_HOVER_SELECT = 0x20000,
    wxLC_EXT_HOVER_NOSELEVENTS = 0x40000,
    wxLC_EXT_HOVER_ITEMCLICK = 0x80000,
    wxLC_EXT_ALTERNATE_ROWS = 0x100000,
    wxLC_EXT_NO_BORDER = 0x200000,
    // Includes 0x200000, so wxLC_EXT_NO_BORDER survives when a style is cut down to its border
    // bits.
    wxLC_EXT_BORDER_MASK = 0x1F200000,
    // Both wx sort bits together, wxLC_SORT_ASCENDING (0x4000) and wxLC_SORT_DESCENDING (0x8000).
    wxLC_EXT_SORT_MASK = 0xC000,
};

// Column kinds.
enum { wxEXTLIST_KIND_PLAIN = 0, wxEXTLIST_KIND_EDIT = 1, wxEXTLIST_KIND_CHECKBOX = 2 };

// Optional looks of an item. A part counts as set when its wx object is valid, so there are no
// separate flags: a default-constructed object has nothing set, and assigning wxNullColour or
// wxNullFont unsets a part again.
class wxExtListItemAttr {
public:
    wxExtListItemAttr() = default;
    wxExtListItemAttr(const wxColour& text, const wxColour& back, const wxFont& font)
        : m_colText(text), m_colBack(back), m_font(font) {}

    void SetTextColour(const wxColour& c) { m_colText = c; }
    void SetBackgroundColour(const wxColour& c) { m_colBack = c; }
    void SetFont(const wxFont& f) { m_font = f; }
    bool HasTextColour() const { return m_colText.IsOk(); }
    bool HasBackgroundColour() const { return m_colBack.IsOk(); }
    bool HasFont() const { return m_font.IsOk(); }
    const wxColour& GetTextColour() const { return m_colText; }
    const wxColour& GetBackgroundColour() const { return m_colBack; }
    const wxFont& GetFont() const { return m_font; }

private:
    wxColour m_colText, m_colBack;
    wxFont m_font;
};

// Carries the values of a list item together with m_mask, which marks the ones that were set. The
// setters for id, column, sort keys, numeric text, background and attributes raise no mask bit, so
// a reader has to look at those fields directly. Copies are deep, because the item owns its
// attribute object.
class wxExtListItem : public wxObject {
public:
    wxExtListItem();
    wxExtListItem(const wxExtListItem& other);
    wxExtListItem& operator=(const wxExtListItem& other);
    ~wxExtListItem() override;

    // Every field back to a new item's value, except the column kind; drops the attributes.
    void Clear();

    // Overwrites the bits the setters have raised, so a call after them decides the mask alone.
    void SetMask(long mask) { m_mask = mask; }
    void SetId(long id) { m_itemId = id; }
    void SetColumn(int col) { m_col = col; }
    // The state mask gathers bits over calls: SetState(4) then SetState(2) leaves state 2 and mask
    // 6, so bit 4 now counts as explicitly cleared. SetState(0) adds no bit; clearing a state
    // needs SetStateMask as well.
    void SetState(long state) { m_mask |= wxLIST_MASK_STATE; m_state = state; m_stateMask |= state; }
    // Replaces the gathered mask, so it belongs after SetState, which would add its own bits to
    // it. m_mask stays as it is.
    void SetStateMask(long mask) { m_stateMask = mask; }
    void SetText(const wxString& text) { m_mask |= wxLIST_MASK_TEXT; m_text = text; }
    void SetImage(int image) { m_mask |= wxLIST_MASK_IMAGE; m_image = image; }
    void SetData(long data) { m_mask |= wxLIST_MASK_DATA; m_data = data; }
    void SetWidth(int width) { m_mask |= wxLIST_MASK_WIDTH; m_width = width; }
    void SetAlign(int align) { m_mask |= wxLIST_MASK_FORMAT; m_format = align; }
    void SetTextColour(const wxColour& c) { m_mask |= wxLIST_MASK_EXT_TEXTCOLOUR; m_textColour = c; }
    void SetFont(const wxFont& f) { m_mask |= wxLIST_MASK_EXT_FONT; m_font = f; }
    // The flag, not the value, tells that a key exists, so 0 is a valid key. Clear() withdraws it.
    void SetSortInt(int v) { m_sortInt = v; m_hasSortInt = true; }
    void SetSortDouble(double v) { m_sortDouble = v; m_hasSortDouble = true; }
    void SetNumericText() { m_numericText = true; }
    void SetBackgroundColour(const wxColour& c);
    void SetAttributes(const wxExtListItemAttr& attr);

    long GetMask() const { return m_mask; }
    long GetId() const { return m_itemId; }
    int GetColumn() const { return m_col; }
    // Bits outside the state mask read as 0, so a cleared state looks the same as one never
    // mentioned.
    long GetState() const { return m_state & m_stateMask; }
    const wxString& GetText() const { return m_text; }
    int GetImage() const { return m_image; }
    long GetData() const { return m_data; }
    int GetWidth() const { return m_width; }
    int GetAlign() const { return m_format; }
    const wxColour& GetTextColour() const { return m_textColour; }
    const wxFont& GetFont() const { return m_font; }
    // Still owned by the item. The pointer ends with the next Clear(), SetAttributes(), assignment
    // to the item or its destruction; null when no attributes were set.
    wxExtListItemAttr* GetAttributes() const { return m_attr; }
    bool HasAttributes() const { return m_attr != nullptr; }

    long m_mask;
    long m_itemId;
    int m_col;
    long m_state, m_stateMask;
    wxString m_text;
    int m_image;
    long m_data;
    int m_columnId;
    int m_sortInt;
    double m_sortDouble;
    bool m_hasSortInt, m_hasSortDouble;
    bool m_numericText;
    int m_format;
    int m_width;
    // One of the wxEXTLIST_KIND_ values. Clear() keeps it, assignment copies it.
    int m_kind;
    wxColour m_textColour;
    wxFont m_font;

private:
    wxExtListItemAttr* m_attr;
    wxDECLARE_DYNAMIC_CLASS(wxExtListItem);
};

// Event object shared by the list's event types, so it holds the fields of all of them, and
// several getters read the same field. As a wxNotifyEvent it can be vetoed by a handler. It is
// copied by construction only; assignment is ruled out.
class wxExtListEvent : public wxNotifyEvent {
public:
    // Both arguments need defaults, since wx's dynamic class support creates the object without
    // any.
    wxExtListEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
    wxExtListEvent(const wxExtListEvent& e) = default;

    long GetIndex() const { return m_itemIndex; }
    int GetColumn() const { return m_col; }
    wxPoint GetPoint() const { return m_pointDrag; }
    const wxString& GetLabel() const { return m_item.m_text; }
    const wxString& GetText() const { return m_item.m_text; }
    long GetData() const { return m_item.m_data; }
    const wxExtListItem& GetItem() const { return m_item; }
    int GetKeyCode() const { return m_code; }
    // A cache hint reuses the two index fields as a range, m_oldItemIndex the start and
    // m_itemIndex the end, so GetIndex() returns the same number as GetCacheTo().
    long GetCacheFrom() const { return m_oldItemIndex; }
    long GetCacheTo() const { return m_itemIndex; }
    bool IsEditCancelled() const { return m_editCancelled; }
    bool IsSortAscending() const { return m_sortAscending != 0; }

    // wx clones an event to queue it; the copy has its own item and attributes, so it can outlive
    // the sender's event.
    wxEvent* Clone() const override { return new wxExtListEvent(*this); }

    int m_code = 0;
    long m_oldItemIndex = 0;
    long m_itemIndex = 0;
    int m_col = 0;
    unsigned char m_sortAscending = 0;
    wxPoint m_pointDrag;
    wxExtListItem m_item;
    bool m_editCancelled = false;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxExtListEvent);
};

wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_BEGIN_DRAG, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_BEGIN_RDRAG, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_DELETE_ITEM, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_DELETE_ALL_ITEMS, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_DESELECTED, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_KEY_DOWN, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_INSERT_ITEM, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_COL_CLICK, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_COL_BEGIN_DRAG, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_COL_DRAGGING, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_CLICK, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_MIDDLE_CLICK, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_CACHE_HINT, wxExtListEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, wxContextMenuEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_CHECKED, wxExtListEvent);

typedef void (wxEvtHandler::*wxExtListEventFunction)(wxExtListEvent&);
// Checks the handler's signature at compile time and turns it into the general function type of
// the event table.
#define wxExtListEventHandler(func) wxEVENT_HANDLER_CAST(wxExtListEventFunction, func)
// Pastes the short name into the type: ITEM_CLICK becomes wxEVT_COMMAND_EXTLIST_ITEM_CLICK.
// BEGIN_DRAG and BEGIN_RDRAG have no macro below and can be connected with Bind().
#define wx__DECLARE_EXTLISTEVT(evt, id, fn) wx__DECLARE_EVT1(wxEVT_COMMAND_EXTLIST_##evt, id, wxExtListEventHandler(fn))

#define EVT_EXTLIST_BEGIN_LABEL_EDIT(id, fn) wx__DECLARE_EXTLISTEVT(BEGIN_LABEL_EDIT, id, fn)
#define EVT_EXTLIST_END_LABEL_EDIT(id, fn) wx__DECLARE_EXTLISTEVT(END_LABEL_EDIT, id, fn)
#define EVT_EXTLIST_DELETE_ITEM(id, fn) wx__DECLARE_EXTLISTEVT(DELETE_ITEM, id, fn)
#define EVT_EXTLIST_DELETE_ALL_ITEMS(id, fn) wx__DECLARE_EXTLISTEVT(DELETE_ALL_ITEMS, id, fn)
#define EVT_EXTLIST_ITEM_SELECTED(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_SELECTED, id, fn)
#define EVT_EXTLIST_ITEM_DESELECTED(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_DESELECTED, id, fn)
#define EVT_EXTLIST_KEY_DOWN(id, fn) wx__DECLARE_EXTLISTEVT(KEY_DOWN, id, fn)
#define EVT_EXTLIST_INSERT_ITEM(id, fn) wx__DECLARE_EXTLISTEVT(INSERT_ITEM, id, fn)
#define EVT_EXTLIST_COL_CLICK(id, fn) wx__DECLARE_EXTLISTEVT(COL_CLICK, id, fn)
#define EVT_EXTLIST_COL_RIGHT_CLICK(id, fn) wx__DECLARE_EXTLISTEVT(COL_RIGHT_CLICK, id, fn)
#define EVT_EXTLIST_COL_BEGIN_DRAG(id, fn) wx__DECLARE_EXTLISTEVT(COL_BEGIN_DRAG, id, fn)
#define EVT_EXTLIST_COL_DRAGGING(id, fn) wx__DECLARE_EXTLISTEVT(COL_DRAGGING, id, fn)
#define EVT_EXTLIST_COL_END_DRAG(id, fn) wx__DECLARE_EXTLISTEVT(COL_END_DRAG, id, fn)
#define EVT_EXTLIST_ITEM_RIGHT_CLICK(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_RIGHT_CLICK, id, fn)
#define EVT_EXTLIST_ITEM_CLICK(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_CLICK, id, fn)
#define EVT_EXTLIST_ITEM_MIDDLE_CLICK(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_MIDDLE_CLICK, id, fn)
#define EVT_EXTLIST_ITEM_ACTIVATED(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_ACTIVATED, id, fn)
#define EVT_EXTLIST_ITEM_FOCUSED(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_FOCUSED, id, fn)
#define EVT_EXTLIST_CACHE_HINT(id, fn) wx__DECLARE_EXTLISTEVT(CACHE_HINT, id, fn)
#define EVT_EXTLIST_ITEM_CHECKED(id, fn) wx__DECLARE_EXTLISTEVT(ITEM_CHECKED, id, fn)
// Takes no id, so it matches the event from any window, and expects a wxContextMenuEvent handler.
#define EVT_EXTLIST_CONTEXT_MENU(fn) \
    wx__DECLARE_EVT0(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, wxContextMenuEventHandler(fn))
