#include "terminal/util/gui/ModalLoops.h"

#include <dlfcn.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace qm {
namespace {

// GTK's answers of a dialog run by gtk_dialog_run.
constexpr int kGtkResponseCancel = -6;
constexpr int kGtkResponseNo = -9;

struct Running {
    wxDialog* dialog;
    bool ended;
};

void EndInnermost();

class ModalWatch : public wxModalDialogHook {
public:
    std::vector<Running> running;  // innermost last; a dialog whose ShowModal nests counts twice
    std::vector<std::function<void()>> whenNone;
    bool refusing = false;

protected:
    int Enter(wxDialog* dialog) override {
        if (refusing) return RefusalOf(dialog);
        running.push_back({dialog, false});
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override {
        for (auto it = running.rbegin(); it != running.rend(); ++it)
            if (it->dialog == dialog) {
                running.erase(std::next(it).base());
                break;
            }
        if (!running.empty()) {
            // The loop around it is the active one again: it can end now.
            if (refusing) EndInnermost();
            return;
        }
        if (whenNone.empty() || !wxTheApp) return;
        // Posted: the dialog's ShowModal and its caller return first.
        for (std::function<void()>& job : whenNone) wxTheApp->CallAfter(std::move(job));
        whenNone.clear();
    }
};

ModalWatch& Watch() {
    static ModalWatch watch;
    return watch;
}

// The toolkit's own message box on GTK runs gtk_dialog_run, not a loop of the toolkit's: it ends
// with a response given to its GTK dialog. GTK is in the process with the toolkit; its headers
// are not needed for one call.
bool RespondNative(wxDialog* dialog, int id) {
    // The generic message box (the updater's) is a dialog of the toolkit's with a loop of its own.
    if (!dynamic_cast<wxMessageDialog*>(dialog)) return false;
    void* widget = dialog->GetHandle();
    if (!widget) return false;
    using Respond = void (*)(void*, int);
    static const Respond respond = reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (!respond) return false;
    respond(widget, id == wxID_NO ? kGtkResponseNo : kGtkResponseCancel);
    return true;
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
// it ends when it has returned (Exit).
void EndInnermost() {
    std::vector<Running>& running = Watch().running;
    if (running.empty() || running.back().ended) return;
    wxDialog* dialog = running.back().dialog;
    for (Running& r : running)
        if (r.dialog == dialog) r.ended = true;
    End(dialog);
}

} // namespace

void WatchModalDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Watch().Register();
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
        if (wxTheApp) wxTheApp->CallAfter(std::move(job));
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
