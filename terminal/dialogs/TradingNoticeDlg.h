// The trading-notice dialog: the brokerage's trading notices and the login messages, one at a
// time, paged with previous and next until the close box empties them.
#pragma once
#include <vector>

#include <wx/dialog.h>

#include "terminal/shell/AuxDialogs.h"

class wxButton;
class wxTextCtrl;

class TradingNoticeDlg : public wxDialog, public ITradingNoticeDialog {
public:
    enum { ID_TEXT = 540, ID_PREV = 541, ID_NEXT = 542 };

    explicit TradingNoticeDlg(wxWindow* parent);

    void AddNotice(const wxString& text) override;
    wxWindow* Window() override { return this; }

    void OnPrev(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    size_t NoticeCount() const { return m_notices.size(); }
    int CurrentIndex() const { return m_index; }
    wxTextCtrl* TextBox() const { return m_text; }
    wxButton* PrevButton() const { return m_prev; }
    wxButton* NextButton() const { return m_next; }
    wxButton* CloseButton() const { return m_close; }

private:
    void PlaceControls();
    void ShowCurrent();

    wxTextCtrl* m_text = nullptr;
    wxButton* m_prev = nullptr;
    wxButton* m_next = nullptr;
    wxButton* m_close = nullptr;
    std::vector<wxString> m_notices;
    int m_index = 0;
};
