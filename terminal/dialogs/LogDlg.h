// The log dialog: every notice the main window logs as a row of level, type, time and message;
// the newest time and message also go to fields 0 and 1 of its parent status bar.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "terminal/shell/AuxDialogs.h"

class wxExtListCtrl;

// A row's record: its type key and the notice, both owned by the dialog.
struct LogRowData {
    char TypeKey[64];
    LogMessage* Item;
};

class LogDlg : public wxDialog, public ILogDialog {
public:
    explicit LogDlg(wxWindow* parent);
    ~LogDlg() override;

    static LogDlg* CreateInstance(wxWindow* parent);

    void AddLogItem(const LogMessage& message, const std::string& typeKey, const std::string& time) override;
    void ShowDialog() override;
    wxWindow* Window() override { return this; }

    // The display message of a notice (GBK). A message text is used as a format only when its
    // conversions are "%s" for each text parameter and "%d" for each number, one for one;
    // otherwise it is shown as it stands.
    static std::string FormatLogItem(const LogMessage* item);
    static std::string FormatLogParam(const LogParam& param);

    void OnSize(wxSizeEvent& event);
    void OnRefreshText(wxCommandEvent& event);

    wxExtListCtrl* List() const { return m_list; }

private:
    wxExtListCtrl* m_list = nullptr;
    std::vector<std::unique_ptr<LogRowData>> m_rows;
};
