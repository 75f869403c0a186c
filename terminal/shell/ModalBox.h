// Every message box of the shell goes through ShowModalBox, so that tests can answer it: with
// the environment variable QM_ANSWER_MODAL_BOXES set, no box is shown; its caption and text
// go to standard error as one line "MODALBOX\t<caption>\t<text>" and the box answers its
// default button (OK, or Yes for Yes/No boxes); a value such as "no,yes" answers the Yes/No
// boxes in turn. In-process tests may install a hook instead.
#pragma once
#include <functional>

#include <wx/string.h>

class wxWindow;

// Answer: wxOK, wxYES, wxNO or wxCANCEL, as wxMessageBox answers. The box is the terminal's
// own (CMessageBoxDlg): centred on the parent, or without one on the innermost modal dialog.
using ModalBoxHook = std::function<int(const wxString& text, const wxString& caption, long style)>;
void SetModalBoxHook(ModalBoxHook hook);

// A hook or QM_ANSWER_MODAL_BOXES answers the boxes.
bool ModalBoxesAnswered();

int ShowModalBox(const wxString& text, const wxString& caption, long style, wxWindow* parent = nullptr);
// As ShowModalBox with caption and text looked up by key.
int ShowModalBoxByKey(const char* textKey, const char* captionKey, long style, wxWindow* parent = nullptr);

// The language text of a key as a display string (the key itself when the table lacks it).
wxString LangText(const char* key);
