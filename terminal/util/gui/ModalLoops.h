// The modal dialogs of the program while their loops run, whatever shows them: the program's own
// dialogs and boxes, the toolkit's file and font choosers, its message boxes (a GTK dialog run
// by gtk_dialog_run). A close that must not wait for the user ends them all and goes on once
// the last loop has returned: a window destroyed under a running loop takes with it a dialog
// that lives on that loop's stack.
#pragma once
#include <functional>

class wxDialog;

namespace qm {

// Starts the watch (once, on the GUI thread, before the first modal dialog).
void WatchModalDialogs();

// Whether a modal dialog's loop runs now.
bool ModalDialogsRunning();

// Ends every modal dialog that runs as its Cancel or No would end it: that button is pressed
// where the dialog has one, else its loop ends with Cancel. The innermost ends at once, each one
// around it once the one inside has returned. From then on every modal dialog answers Cancel or
// No at once without showing. GUI thread.
void EndModalDialogs();
// Modal dialogs show again (for tests that go on after such a close).
void AcceptModalDialogs();

// Runs job on the GUI thread once no modal dialog runs: posted at once when none runs now, else
// after the last one's loop has returned.
void WhenNoModalDialog(std::function<void()> job);

// The answer a dialog's refusal gives: wxID_CANCEL, or wxID_NO where it offers No without Cancel.
int RefusalOf(wxDialog* dialog);

} // namespace qm
