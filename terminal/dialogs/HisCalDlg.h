// The settlement history dialog: the statement of a past trading day queried from the service,
// shown in a fixed-pitch face and saved to a file of the user's choice.
#pragma once
#include <functional>
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxDatePickerCtrl;
class wxTextCtrl;

class HisCalDlg : public wxDialog {
public:
    enum { ID_DATE = 0, ID_DAILY = 1, ID_MONTHLY = 2, ID_SAVE = 3, ID_PRINT = 4, ID_TEXT = 6 };
    explicit HisCalDlg(wxWindow* parent);
    ~HisCalDlg() override;

    // Data-center thread: copies a settlement package (32, 672 bytes) to the open dialog.
    static int SettlementInfoCallBack(int GID, char* pPackage);
    // Tests: the save dialog's answer (an empty path cancels) instead of the dialog.
    static void SetSavePathHook(std::function<wxString(const wxString& defaultName)> hook);

    void OnSearchDaily(wxCommandEvent& event);
    void OnSaveToFile(wxCommandEvent& event);
    void OnSettlementInfo(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    const std::string& QueryDate() const { return m_queryDate; }
    wxTextCtrl* TextArea() const { return m_text; }
    wxButton* DailyButton() const { return m_daily; }
    wxDatePickerCtrl* DatePicker() const { return m_date; }

private:
    std::string m_queryDate;
    std::string m_statement;
    wxDatePickerCtrl* m_date = nullptr;
    wxButton* m_daily = nullptr;
    wxTextCtrl* m_text = nullptr;
};
