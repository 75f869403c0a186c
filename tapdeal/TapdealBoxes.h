// Tapdeal's message boxes and the list of its open dialogs. Every box and modal dialog of the
// program is one of its own classes and is listed while open, so that the terminal's quit can
// end each of them. The boxes are application-modal and kept above Tapdeal's windows.
#pragma once
#include <functional>
#include <set>

#include <wx/dialog.h>
#include <wx/string.h>

namespace tapdeal {

// A dialog of Tapdeal: listed from construction to destruction.
class CTapdealOwnDialog : public wxDialog {
public:
    CTapdealOwnDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~CTapdealOwnDialog() override;
    // Ends the dialog as the quit does: a modal one answers Cancel, a modeless one is hidden.
    virtual void EndByQuit();
};

// The open dialogs of the process.
std::set<CTapdealOwnDialog*>& OwnDialogs();
// Whether the window is an open dialog of Tapdeal.
bool IsOwnDialogWindow(wxWindow* window);
// Ends every open dialog of Tapdeal.
void CloseProcessDialogs();

// A box with the text and caption; wxOK or wxYES_NO (with wxCANCEL optionally) and an icon.
// Returns wxID_OK, wxID_YES, wxID_NO or wxID_CANCEL.
int TapdealMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);

// Tests: boxes answered by the hook instead of being shown (empty: shown).
using BoxHook = std::function<int(const wxString& text, const wxString& caption, long style)>;
void SetBoxHookForTest(BoxHook hook);

} // namespace tapdeal
