// The link status dialog: one row per link component (per exchange for exchange links), fed by
// the business notices of id 67. The status bar keeps it hidden until asked.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <wx/dialog.h>

class wxExtListCtrl;

class LinkStatusDlg : public wxDialog {
public:
    static constexpr int kSubscriberID = 8130;  // GID_MAIN_FRAME

    explicit LinkStatusDlg(wxWindow* parent);
    ~LinkStatusDlg() override;

    bool HasStatus() const { return m_hasStatus; }
    void RefreshTexts();
    wxExtListCtrl* GetList() const { return m_list; }

    // Data-center thread: posts a copy of a 316-byte record to the dialog, if there is one.
    static int LinkStatusCallback(int32_t GID, char* pPackage);

    void OnLinkStatus(wxCommandEvent& event);

private:
    void OnSize(wxSizeEvent& event);

    std::vector<std::string> m_columnKeys;
    bool m_hasStatus = false;
    wxExtListCtrl* m_list = nullptr;
    std::deque<std::string> m_rowKeys;  // the item data of the rows point here

    wxDECLARE_EVENT_TABLE();
};
