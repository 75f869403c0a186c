// The base of the account service pages: the page head (title, "return", "save and return",
// a line), the page's title key and the flag that tells in which host the page lives.
#pragma once
#include <functional>
#include <string>

#include <wx/panel.h>

class wxButton;
class wxStaticText;

enum { ID_RETURN_NORMAL = 4180, ID_SAVE_AND_RETURN = 4181 };

// The title line of a page head: 16-point Swiss bold, sized to its text.
wxStaticText* MakePageTitle(wxWindow* parent, const wxString& text, const wxPoint& at);

class ConfigPanelBase : public wxPanel {
public:
    ConfigPanelBase(wxWindow* parent, const wxSize& size, long style, const wxString& name);
    ~ConfigPanelBase() override;

    // The head, built first by every page; the page's controls go below y 45.
    void CreateTitleAndButtons(const std::string& titleKey);
    // Title and button labels again from the language table.
    void RefreshBaseTexts();
    // The language text of the title key.
    wxString GetTitle() const;

    // True in the main window's side pane, false in the floating host; set right after
    // construction by the main window.
    bool m_bInMainFrame = false;

protected:
    // Return in a page that keeps unsaved changes: with changed set, asks "CONFIG_IS_CHANGED"
    // and keeps the page unless the answer is Yes; then the click goes on to the main window
    // (side pane) or the floating host is asked to close.
    void HandleReturn(wxCommandEvent& event, bool changed);
    // Save and return: save, post the return command to the main window and, in the floating
    // host, ask it to close.
    void HandleSaveAndReturn(const std::function<void()>& save);
    // Asks the page's host to close when it floats (the main window's return closes a side page).
    void CloseFloatingHost();
    // Posts the return command (4180) to the application's top window.
    static void PostReturnToMainWindow();

    std::string m_strTitleKey;
    wxStaticText* m_pTitleText = nullptr;
    wxButton* m_pBtnReturn = nullptr;
    wxButton* m_pBtnSaveAndReturn = nullptr;

private:
    // Tab and Shift+Tab that the main window's key routing carries to the side page move the
    // focus among the page's controls; the carrier is then marked skipped.
    void OnKeyCarrier(wxCommandEvent& event);
};
