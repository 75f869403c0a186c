// Tapdeal's frame: a top-level window that is realized (it has an X window for the terminal's
// check) but never shown. It holds the link with the terminal, routes every reply and push to
// the one-click windows, runs the start-up conversation and the quit.
#pragma once
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "platform/win/ProcessList.h"

class CTapdealDialog;

// One message from Hookline's thread to the frame.
struct ApiMsgBlock {
    int32_t requestId = 0;
    int32_t command = 0;
    int32_t status = 0;
    int32_t length = 0;
    std::vector<char> payload;  // empty when the length is 0 or less
};

class ApiMsgEvent : public wxEvent {
public:
    ApiMsgEvent(wxEventType type, ApiMsgBlock block = ApiMsgBlock(), CTapdealDialog* window = nullptr)
        : wxEvent(0, type), m_block(std::move(block)), m_window(window) {}
    wxEvent* Clone() const override { return new ApiMsgEvent(*this); }
    const ApiMsgBlock& Block() const { return m_block; }
    CTapdealDialog* Window() const { return m_window; }

private:
    ApiMsgBlock m_block;
    CTapdealDialog* m_window;
};
// "Tapdeal ApiMsg Arrive" and "Tapdeal Tapdeal Dialog Close".
wxDECLARE_EVENT(EVT_TAPDEAL_APIMSG_ARRIVE, ApiMsgEvent);
wxDECLARE_EVENT(EVT_TAPDEAL_DIALOG_CLOSE, ApiMsgEvent);

// The frame's empty client window.
class CChildView : public wxWindow {
public:
    explicit CChildView(wxWindow* parent);
};

class CMainFrame : public wxFrame {
public:
    CMainFrame();
    ~CMainFrame() override;
    // Creates the window, realizes it without showing it and, with link set, initialises and
    // starts the link; false when the link could not register.
    bool OnCreate(bool link);

    // The handlers of the GUI thread.
    void OnApiMsgArrive(int status, int command, const char* payload, int length, int requestId);
    void OnSessionMessage(int command, int status);
    void OnReferenceReply(int status, int length, int command, const char* payload);
    // A one-click window asks to be destroyed.
    void OnDialogClose(CTapdealDialog* window);

    // Watches the terminal's process from now on (pid 0: its window, when there is one): once it
    // has ended, every window says so and the program closes a few seconds later.
    void WatchTerminal(int32_t pid);
    // Whether the terminal's process still runs; the first look that finds it ended starts
    // the closing.
    bool CheckTerminal();
    void OnTerminalGone();

    bool Closing() const { return m_bClosing != 0; }
    bool ActivationPending() const { return m_bActivationPending != 0; }
    const std::deque<std::string>& ExchangeQueue() const { return m_exchangeQueue; }

    CChildView* m_wndView = nullptr;

private:
    void OnApiMsgEvent(ApiMsgEvent& e);
    void OnDialogCloseEvent(ApiMsgEvent& e);
    void OnCloseFrame(wxCloseEvent& e);
    void OnTimer(wxTimerEvent& e);
    void Quit();
    // After a new day's lists came: the windows whose contract they no longer hold are told.
    void TellDelisted(const std::set<std::string>& before);

    int32_t m_bClosing = 0;
    int32_t m_bActivationPending = 0;
    std::deque<std::string> m_exchangeQueue;
    // The trading day the contract lists were loaded on; at a new one (m_reloadDay) they are
    // loaded again, into the fresh sets, and replace the old lists when the last exchange
    // answered. A failed answer drops the reload: the next funds push tries again.
    void AbandonReload();
    static constexpr const char* kUnknownDay = "?";
    std::string m_listsDay, m_reloadDay;
    bool m_bReloading = false;
    bool m_bCheckAgain = false;
    std::set<std::string> m_freshIds, m_freshExchanges;
    // The terminal's process as it was at the start; without one, its window is looked for.
    qm::ProcessWatch m_terminal;
    bool m_bWatchHostWindow = false;
    wxTimer m_terminalTimer;
    wxTimer m_goneTimer;
};

// The receive callback given to Hookline (on its own thread): filters, copies and posts.
int OnPluginMessage(int command, int status, const void* payload, int length, int requestId);
// Whether OnPluginMessage passes the command on.
bool AcceptedCommand(int command);

CMainFrame* MainFrame();

void OpenInstrumentWindow(const std::string& instrument);
void BindWindowToInstrument(CTapdealDialog* window, const std::string& instrument);
void BringWindowToFront(wxWindow* window);
void ReqInstrumentIds(const std::string& exchangeId);
void ReqCurrentInstrument();
// Hides and deletes every one-click window and empties the request map.
void CloseAllWindows();
// Whether the id is in the instrument list, compared without case.
bool ListedInstrument(const std::set<std::string>& ids, const std::string& instrument);
// The X window of a top-level window that is realized but not mapped.
unsigned long RealizeWithoutShowing(wxWindow* window);
