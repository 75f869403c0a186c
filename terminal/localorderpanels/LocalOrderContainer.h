// The local orders window (module 8129): one page at a time, chosen by the radio buttons of
// the bar along its bottom edge, whose shared controls stand in for the shown page's own.
#pragma once
#include <map>

#include <wx/panel.h>
#include <wx/timer.h>

class wxRadioButton;

class CQueryLocalOrderPanel : public wxPanel {
public:
    enum { ID_RADIO_FIRST = 1600, ID_SEPARATOR = 1605, ID_TIMER = 1606, ID_SHARED_FIRST = 1607, ID_SHARED_LAST = 1626 };
    static constexpr int kId = 8129;

    CQueryLocalOrderPanel(wxWindow* parent, const wxString& name = "panel");
    ~CQueryLocalOrderPanel() override;

    void ShowPage(int radioId);
    int GetCurrentPageId() const { return m_currentId; }
    wxWindow* GetCurrentPage() const { return m_current; }
    // The page of a radio id, null when absent.
    wxWindow* PageOfRadio(int radioId) const;
    // One timer tick: the shared run-now buttons follow the pages' own.
    void MirrorRunNow();
    // Starts the one-shot timer that runs MirrorRunNow, unless it is already due.
    void MirrorSoon();

    // A page maker by module id (pages of later work register theirs).
    using PageMaker = wxWindow* (*)(wxWindow* parent);
    static void SetPageMaker(int moduleId, PageMaker maker);

private:
    void OnRadio(wxCommandEvent& event);
    void OnShared(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnConfigChanged(wxCommandEvent& event);
    // Hands a clone of the event to every page, in the bar's order.
    void PassToPages(wxEvent& event);

    wxTimer m_timer;
    int m_currentId = -1;
    wxWindow* m_current = nullptr;
    std::map<int, wxWindow*> m_pages;  // radio id -> page
    // The bar: the x where the shared controls begin and each one's x in a single row.
    int m_sharedOffset = 0;
    std::map<int, int> m_sharedX;
};
