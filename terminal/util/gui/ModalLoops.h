// The modal loops of the program while they run, whatever shows them: the program's own dialogs
// and boxes, the toolkit's file and font choosers, its message boxes (a GTK dialog run by
// gtk_dialog_run), and pop-up menus (PopupMenu runs the toolkit's loop until the menu goes). A
// close that must not wait for the user ends them all and goes on once the last loop has
// returned: a window destroyed under a running loop takes with it a dialog that lives on that
// loop's stack, or the window whose handler waits in the loop.
#pragma once
#include <functional>

class wxDialog;

namespace qm {

// Starts the watch (once, on the GUI thread, before the first modal dialog).
void WatchModalDialogs();

// Whether a modal dialog's or a pop-up menu's loop runs now.
bool ModalDialogsRunning();

// Ends every modal dialog that runs as its Cancel or No would end it: that button is pressed
// where the dialog has one, else its loop ends with Cancel; a pop-up menu goes as Esc takes it
// away. The innermost ends at once, each one around it once the one inside has returned. From
// then on every modal dialog answers Cancel or No at once without showing. GUI thread.
void EndModalDialogs();
// Modal dialogs show again (for tests that go on after such a close).
void AcceptModalDialogs();

// Runs job on the GUI thread once no modal loop runs: soon when none runs now, else after the
// last one has returned.
void WhenNoModalDialog(std::function<void()> job);

// The answer a dialog's refusal gives: wxID_CANCEL, or wxID_NO where it offers No without Cancel.
int RefusalOf(wxDialog* dialog);

} // namespace qm
