/*
 * Defines the event types of the extended list and the parts of its item that manage memory. An
 * item is plain values plus one heap-allocated attribute object that it owns alone: it is created
 * on first need, cloned on copy and freed by reset or destruction. Both constructors set that
 * pointer to null before they hand over to code that deletes it. Events hold an item by value, so
 * copying an event runs the deep copy here.
 */
#include "terminal/widgets/list/ExtListItem.h"

#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxExtListItem, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxExtListEvent, wxNotifyEvent);

wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_BEGIN_DRAG, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_BEGIN_RDRAG, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_DELETE_ITEM, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_DELETE_ALL_ITEMS, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_DESELECTED, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_KEY_DOWN, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_INSERT_ITEM, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_COL_CLICK, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_COL_BEGIN_DRAG, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_COL_DRAGGING, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_CLICK, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_MIDDLE_CLICK, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, wxExtListEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_CACHE_HINT, wxExtListEvent);
// This type carries a wxContextMenuEvent, so its handlers take another argument class than the
// rest.
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, wxContextMenuEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EXTLIST_ITEM_CHECKED, wxExtListEvent);

// Clear() leaves m_kind alone and deletes m_attr, so both need a value before it runs.
wxExtListItem::wxExtListItem() : m_kind(0), m_attr(nullptr) { Clear(); }

wxExtListItem::wxExtListItem(const wxExtListItem& other) : wxObject(), m_attr(nullptr) { *this = other; }

wxExtListItem& wxExtListItem::operator=(const wxExtListItem& o)
{
    // Without this test, self-assignment would free m_attr and then copy from the freed object.
    if (this == &o) return *this;
    m_mask = o.m_mask;
    m_itemId = o.m_itemId;
    m_col = o.m_col;
    m_state = o.m_state;
    m_stateMask = o.m_stateMask;
    m_text = o.m_text;
    m_image = o.m_image;
    m_data = o.m_data;
    m_columnId = o.m_columnId;
    m_sortInt = o.m_sortInt;
    m_sortDouble = o.m_sortDouble;
    m_hasSortInt = o.m_hasSortInt;
    m_hasSortDouble = o.m_hasSortDouble;
    m_numericText = o.m_numericText;
    m_format = o.m_format;
    m_width = o.m_width;
    m_kind = o.m_kind;
    m_textColour = o.m_textColour;
    m_font = o.m_font;
    delete m_attr;
    // A clone, since sharing the pointer would have two destructors delete it.
    m_attr = o.m_attr ? new wxExtListItemAttr(*o.m_attr) : nullptr;
    return *this;
}

wxExtListItem::~wxExtListItem() { delete m_attr; }

void wxExtListItem::Clear()
{
    m_mask = 0;
    m_itemId = 0;
    m_col = 0;
    m_state = m_stateMask = 0;
    m_text.clear();
    m_image = 0;
    m_data = 0;
    m_columnId = -1;
    m_sortInt = 0;
    m_sortDouble = 0.0;
    m_hasSortInt = m_hasSortDouble = false;
    m_numericText = false;
    m_format = wxLIST_FORMAT_CENTRE;
    m_width = 0;
    m_textColour = wxColour(0, 0, 0, 255);
    m_font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    delete m_attr;
    m_attr = nullptr;
}

void wxExtListItem::SetBackgroundColour(const wxColour& c)
{
    // Keeps a text colour or font set earlier; the item's mask is not touched.
    if (!m_attr) m_attr = new wxExtListItemAttr;
    m_attr->SetBackgroundColour(c);
}

// Takes a copy, so the caller keeps ownership of attr; colours and font set before are replaced as
// a whole.
void wxExtListItem::SetAttributes(const wxExtListItemAttr& attr)
{
    delete m_attr;
    m_attr = new wxExtListItemAttr(attr);
}
