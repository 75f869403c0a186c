#include "terminal/util/gui/ModalLoops.h"

#include <dlfcn.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

namespace qm {
namespace {

// GTK's answers of a dialog run by gtk_dialog_run.
constexpr int kGtkResponseCancel = -6;
constexpr int kGtkResponseNo = -9;

// A modal dialog's ShowModal, or a pop-up menu shown by PopupMenu (which runs the toolkit's
// loop until the menu goes).
struct Running {
    wxDialog* dialog;
    wxMenu* menu;
    bool ended;
};

// GTK is in the process with the toolkit; its headers are not needed for a few calls.
template <class Fn>
Fn Gtk(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_DEFAULT, name));
}

// The jobs wait for a timer, not for the toolkit's posted calls: those may run before the
// toolkit's menu loop has seen its menu go and returned.
class JobTimer : public wxTimer {
public:
    std::vector<std::function<void()>> jobs;
    void Notify() override {
        std::vector<std::function<void()>> due;
        due.swap(jobs);
        for (std::function<void()>& job : due) job();
    }
};

void EndInnermost();

class ModalWatch : public wxModalDialogHook, public wxEventFilter {
public:
    std::vector<Running> running;  // innermost last; a dialog whose ShowModal nests counts twice
    std::vector<std::function<void()>> whenNone;
    bool refusing = false;
    JobTimer* timer = nullptr;

    void Post(std::function<void()> job) {
        // Made once on the GUI thread and kept to the process's end, as the toolkit keeps the
        // filter.
        if (!timer) timer = new JobTimer;
        timer->jobs.push_back(std::move(job));
        if (!timer->IsRunning()) timer->StartOnce(1);
    }

    // A dialog or menu has gone: the one around it ends now when the close waits, the jobs
    // run when none is left.
    void Left(wxDialog* dialog, wxMenu* menu) {
        for (auto it = running.rbegin(); it != running.rend(); ++it)
            if (it->dialog == dialog && it->menu == menu) {
                running.erase(std::next(it).base());
                break;
            }
        if (!running.empty()) {
            // Posted: the caller of the loop that went finishes before the one around it ends.
            if (refusing) Post([] { EndInnermost(); });
            return;
        }
        for (std::function<void()>& job : whenNone) Post(std::move(job));
        whenNone.clear();
    }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_MENU_OPEN && type != wxEVT_MENU_CLOSE) return Event_Skip;
        const wxMenuEvent& e = static_cast<const wxMenuEvent&>(event);
        wxMenu* menu = e.GetMenu();
        if (!menu) return Event_Skip;
        if (type == wxEVT_MENU_OPEN) {
            // A menu of the menu bar, or a submenu, runs no loop of its own.
            if (e.IsPopup()) running.push_back({nullptr, menu, false});
        } else if (std::any_of(running.begin(), running.end(), [menu](const Running& r) { return r.menu == menu; })) {
            Left(nullptr, menu);
        }
        return Event_Skip;
    }

protected:
    int Enter(wxDialog* dialog) override {
        if (refusing) return RefusalOf(dialog);
        running.push_back({dialog, nullptr, false});
        return wxID_NONE;
    }

    // The loop around it is the active one again: it can end now.
    void Exit(wxDialog* dialog) override { Left(dialog, nullptr); }
};

ModalWatch& Watch() {
    // Kept to the process's end: the toolkit's list of filters holds it.
    static ModalWatch* watch = new ModalWatch;
    return *watch;
}

// The toolkit's own message box on GTK runs gtk_dialog_run, not a loop of the toolkit's: it ends
// with a response given to its GTK dialog.
bool RespondNative(wxDialog* dialog, int id) {
    // The generic message box (the updater's) is a dialog of the toolkit's with a loop of its own.
    if (!dynamic_cast<wxMessageDialog*>(dialog)) return false;
    void* widget = dialog->GetHandle();
    if (!widget) return false;
    using Respond = void (*)(void*, int);
    static const Respond respond = Gtk<Respond>("gtk_dialog_response");
    if (!respond) return false;
    respond(widget, id == wxID_NO ? kGtkResponseNo : kGtkResponseCancel);
    return true;
}

// A pop-up menu goes as Esc takes it away: nothing chosen.
void CancelMenu(wxMenu* menu) {
    using Cancel = void (*)(void*);
    static const Cancel cancel = Gtk<Cancel>("gtk_menu_shell_cancel");
    if (cancel && menu->m_menu) cancel(menu->m_menu);
}

// Presses the dialog's button of that id as the user would, when it has one that takes a click.
bool Press(wxDialog* dialog, int id) {
    wxButton* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
    if (!button || !button->IsEnabled()) return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

bool StillRunning(wxDialog* dialog) {
    const std::vector<Running>& running = Watch().running;
    return std::any_of(running.begin(), running.end(), [dialog](const Running& r) { return r.dialog == dialog; });
}

void End(wxDialog* dialog) {
    const int id = RefusalOf(dialog);
    if (!dialog->IsModal()) {
        RespondNative(dialog, id);
        return;
    }
    Press(dialog, id);
    // A press may have closed it already, or its handler may have let it stay.
    if (StillRunning(dialog) && dialog->IsModal()) dialog->EndModal(id);
}

// Only the innermost loop can end at once (the toolkit ends only the active loop); the one around
// it ends when it has returned.
void EndInnermost() {
    std::vector<Running>& running = Watch().running;
    if (running.empty() || running.back().ended) return;
    const Running innermost = running.back();
    for (Running& r : running)
        if (r.dialog == innermost.dialog && r.menu == innermost.menu) r.ended = true;
    if (innermost.menu)
        CancelMenu(innermost.menu);
    else
        End(innermost.dialog);
}

} // namespace

void WatchModalDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Watch().Register();
    wxEvtHandler::AddFilter(&Watch());
}

bool ModalDialogsRunning() { return !Watch().running.empty(); }

void AcceptModalDialogs() { Watch().refusing = false; }

void EndModalDialogs() {
    Watch().refusing = true;
    EndInnermost();
}

void WhenNoModalDialog(std::function<void()> job) {
    if (!job) return;
    if (!ModalDialogsRunning()) {
        Watch().Post(std::move(job));
        return;
    }
    Watch().whenNone.push_back(std::move(job));
}

int RefusalOf(wxDialog* dialog) {
    if (!dialog) return wxID_CANCEL;
    if (const wxMessageDialogBase* box = dynamic_cast<const wxMessageDialogBase*>(dialog)) {
        const long style = box->GetMessageDialogStyle();
        return (style & wxYES_NO) && !(style & wxCANCEL) ? wxID_NO : wxID_CANCEL;
    }
    if (dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL))) return wxID_CANCEL;
    if (dynamic_cast<wxButton*>(dialog->FindWindow(wxID_NO))) return wxID_NO;
    return wxID_CANCEL;
}

} // namespace qm
