// The list of the reference query dialogs: a virtual report list that keeps no rows and asks
// its owner dialog for each cell it paints.
#pragma once
#include <wx/listctrl.h>

template <class T>
class VirtualList : public wxListCtrl {
public:
    VirtualList(T* owner, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
        : wxListCtrl(owner, id, pos, size, style, wxDefaultValidator, "listCtrl"), m_owner(owner) {}

    wxString OnGetItemText(long item, long column) const override {
        return m_owner ? m_owner->GetCellText(item, column) : wxString();
    }

private:
    T* const m_owner;
};
