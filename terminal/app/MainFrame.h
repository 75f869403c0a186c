// The terminal's main window, first form: created hidden before the login, built and shown
// with its title, icon and restored geometry after it; closing asks, writes back the server
// list, stops and releases the service and saves the geometry. The client area is empty.
#pragma once
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

class CBeepThread;

class MainFrame : public wxFrame {
public:
    MainFrame();
    ~MainFrame() override;

    bool Initialize(const wxSize& size, const wxString& name);
    void Uninitialize();
    wxString BuildTitle();
    void SaveWindowGeometry();
    // Both halves of building the main window (false: before the login).
    static bool InitializeBefLogin(bool afterLogin, class MyApp* app);
    // The geometry step of the start-up: stored position and size, or 800 x 600 centred.
    void RestoreGeometry();

    static MainFrame* Instance();
    CBeepThread* GetBeepThread() const { return m_beepThread.get(); }
    bool IsInitialized() const { return m_initialized; }

private:
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);

    std::unique_ptr<CBeepThread> m_beepThread;
    wxTimer m_timer;
    bool m_initialized = false;
};
