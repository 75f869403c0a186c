// The trade-information pop-up: one modeless window that queues the results of the trading
// actions and pages through them until OK or the close box empties it.
#pragma once
#include <mutex>
#include <set>
#include <string>

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "terminal/shell/AuxDialogs.h"
#include "terminal/views/OrderTradeInfo.h"

class wxButton;
class wxCheckBox;
class wxStaticLine;
class wxStaticText;

class CTradeInfoDlg : public wxDialog, public ITradeInfoPopup, public ITradeInfoDlg {
public:
    enum { ID_TEXT = 1003, ID_LINE = 1009, ID_OK = 1010, ID_PREV = 1011, ID_NEXT = 1012, ID_KIND = 1013 };
    static constexpr int kKinds = 7;

    explicit CTradeInfoDlg(wxWindow* parent);
    ~CTradeInfoDlg() override;

    // Makes the pop-up (hidden) when none exists; the instance is the shell's TradeInfoInstance().
    static void CreateInstance(wxWindow* parent);

    // Display texts; shown false leaves the pop-up as it was.
    void AddMessage(const wxString& text, const wxString& title, bool shown) override;
    void AddMessageWithKey(const wxString& text, const wxString& title, bool shown, const wxString& key);
    // The order lists' form: GBK texts.
    void AddMessage(const std::string& text, const std::string& title, bool shown) override;
    void AddMessageWithKey(const std::string& text, const std::string& title, bool shown,
                           const std::string& key) override;
    wxWindow* Window() override { return this; }

    bool Show(bool show = true) override;
    // The order lists stop reaching the pop-up as soon as it is to go.
    bool Destroy() override;

    void OnOK(wxCommandEvent& event);
    void OnPrev(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnKindCheck(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    // For the window's tests.
    size_t MessageCount() const { return m_titles.size(); }
    int CurrentIndex() const { return m_index; }
    wxString CurrentBody() const;
    wxButton* PrevButton() const { return m_prev; }
    wxButton* NextButton() const { return m_next; }
    wxButton* OkButton() const { return m_ok; }
    wxCheckBox* KindCheck() const { return m_kindCheck; }
    wxStaticText* MessageText() const { return m_text; }
    // The kind of the message on display (-1 for none), in the order of the table below.
    int RecognisedKind() const;

private:
    void AppendMessage(const wxString& title, const wxString& text, const wxString& key, bool forced);
    void ShowCurrent();
    void RefreshKindCheck();
    void ResetKinds();
    void Empty();
    void PlaceControls();
    void PlaceKindCheck();
    void ReleaseKeyboard();
    wxString KindWord() const;

    std::recursive_mutex m_lock;
    wxButton* m_ok = nullptr;
    wxStaticText* m_text = nullptr;
    wxStaticLine* m_line = nullptr;
    wxButton* m_prev = nullptr;
    wxButton* m_next = nullptr;
    wxCheckBox* m_kindCheck = nullptr;
    wxArrayString m_titles;
    wxArrayString m_texts;
    std::set<wxString> m_keys;
    int m_index = 0;
    bool m_controlsReady = false;
    // The window that keeps the keyboard while the pop-up stands (X id, 0 for none).
    unsigned long m_keyboardHeld = 0;
    bool m_shown[kKinds];
    bool m_changed[kKinds];
};
