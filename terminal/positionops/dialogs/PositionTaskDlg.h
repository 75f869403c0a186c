// What the move and swap dialogs share as windows: hidden rather than closed (hiding saves the
// form), the buttons that share one place, the interruption question, the end of a task, and
// leaving the service without a window to post to when they go.
#pragma once
#include <functional>
#include <initializer_list>

#include <wx/dialog.h>

#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/positionops/dialogs/ModifyOrderDlg.h"

class IPlatformSingleSvr;

class CPositionTaskDlg : public wxDialog, public IModifyOrderOwner {
public:
    // Hiding first saves the form.
    bool Show(bool show = true) override;
    virtual void SaveSettings() {}
    CModifyOrderDlg* ModifyDialog() const { return m_modify; }

protected:
    CPositionTaskDlg(wxWindow* parent, const wxSize& size, const char* sourceName, int line);
    // Detaches the dialog from every task of the service before anything else goes.
    ~CPositionTaskDlg() override;

    void SetText(int id, const wxString& text);
    void ShowButton(int id, bool show);
    // Shown and enabled.
    void ShowEnabled(int id);
    bool ButtonShown(int id) const;
    // The question with the program's caption, Yes and No, No preselected; true on Yes.
    bool AskInterrupt(const char* questionUtf8);
    // After the user's interruption: interrupt hidden, close shown and enabled, no change window.
    void ShowStopped(int interruptId, int closeId);
    // The task ended: the buttons hidden, close shown and enabled, the message to the pop-up.
    void ShowEnded(std::initializer_list<int> hidden, int closeId, const wxString& message);
    // The close of the window: the change window hidden; while busy the interruption question,
    // whose Yes runs stop and No vetoes. False when the window stays.
    bool CloseGoesOn(wxCloseEvent& event, bool busy, const char* questionUtf8, const std::function<void()>& stop);

    CMovePositionServiceThread* m_service = nullptr;
    IPlatformSingleSvr* m_svr = nullptr;
    CModifyOrderDlg* m_modify = nullptr;
};
