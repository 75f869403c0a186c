// The application object of the terminal: start-up (configuration, service, server list,
// login, settlement confirmation, main window, start-up queries) and shut-down.
#pragma once
#include <string>

#include <wx/app.h>

class CWriteLog;
class MainFrame;

class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnExit() override;
    void CleanUp() override { wxApp::CleanUp(); }
    int FilterEvent(wxEvent& event) override;
    // The idle pass of wxAppBase over the shown top-level windows only: a hidden window's tree
    // (a dialog kept for later, a pop-up between messages) has nothing to show or update.
    bool ProcessIdle() override;
    void Shutdown();

    MainFrame* GetMainFrame() const { return m_mainFrame; }
    void SetMainFrame(MainFrame* frame) { m_mainFrame = frame; }
    const wxSize& GetMinFrameSize() const { return m_minFrameSize; }

private:
    bool InitializeMainWindowAfterLogin();
    void PostOptionExpiryWarning();
    void SendStartupQueries();
    void ReleaseServiceAndRegistry(bool destroyCfg);
    // Console mode: the password is one line of standard input.
    static std::string ReadConsolePassword();

    wxSize m_minFrameSize;
    MainFrame* m_mainFrame = nullptr;
    CWriteLog* m_log = nullptr;
};

wxDECLARE_APP(MyApp);

// Posted to the top window with the option-expiry text (handled by the main window's pages).
wxDECLARE_EVENT(wxEVT_OPTION_EXPIRE_WARNING, wxCommandEvent);
