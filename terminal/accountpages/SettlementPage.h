// The settlement statement page: the statement of a picked day, shown in a fixed-pitch face,
// saved as text, and the monitoring centre's investor service.
#pragma once
#include <string>

#include "terminal/accountpages/ConfigPanelBase.h"
#include "terminal/trading/BusinessData.h"

class wxButton;
class wxDatePickerCtrl;
class wxRadioButton;
class wxTextCtrl;

// The statement as the file holds it: every line ends in "\r\n" (a statement may mix both ends).
std::string StatementFileBytes(const std::string& text);
// Writes the bytes to path, created readable by the user only; false (errno set) when it cannot
// be opened or written.
bool WriteStatementFile(const std::string& path, const std::string& bytes);

// One piece of a settlement answer: an error gives its message, the last piece the whole joined
// statement (decoded once whole: a GBK character may be split between pieces); other pieces are
// only joined.
enum class SettlementPiece { Partial, Error, Last };
SettlementPiece TakeSettlementPiece(const Package_RspQrySettlementInfo& package, std::string& joined, wxString& text);
// A statement view's handler of a posted piece: an error's text or the whole statement into the
// area (the subscription ends with the last piece), the query button enabled again.
void ShowSettlementPiece(wxCommandEvent& event, std::string& joined, wxTextCtrl* area, wxWindow* queryButton);
// Save as for a statement view: the file dialog (or the hook) offers "<SETTLEMENT>_<day>.txt";
// the text is written there with CR LF line ends; a message when it cannot be written.
void SaveStatementText(wxWindow* parent, const std::string& day, const wxString& text,
                       const std::function<wxString(const wxString& defaultName)>& hook);

class CJ_JieSuanDlg : public ConfigPanelBase {
public:
    CJ_JieSuanDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");
    ~CJ_JieSuanDlg() override;

    // Data-center thread: copy and post a settlement package (32, 672 bytes) to the live page.
    static int SettlementInfoCallback(int GID, char* pPackage);

    // Tests: the save dialog's answer (an empty path cancels) instead of the dialog.
    static void SetSavePathHook(std::function<wxString(const wxString& defaultName)> hook);

    // Handlers (public so that tests drive them).
    void OnQuery(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnMonitoringCentre(wxCommandEvent& event);
    void OnSettlementInfo(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);

    const std::string& DayText() const { return m_strDay; }
    wxTextCtrl* TextArea() const { return m_pText; }
    wxButton* QueryButton() const { return m_pQuery; }
    wxDatePickerCtrl* DatePicker() const { return m_pDate; }

private:
    wxButton* m_pQuery = nullptr;
    wxButton* m_pPreview = nullptr;
    wxButton* m_pPrint = nullptr;
    wxButton* m_pSave = nullptr;
    wxButton* m_pCentre = nullptr;
    wxRadioButton* m_pForDate = nullptr;
    wxDatePickerCtrl* m_pDate = nullptr;
    wxTextCtrl* m_pText = nullptr;
    std::string m_strDay;
    std::string m_statement;  // the Content bytes gathered so far (GBK)
};
