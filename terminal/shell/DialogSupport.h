// What every dialog of the terminal does right after creation, and the program's pictures.
#pragma once
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

class CWriteLog;
class wxEvent;
class wxWindow;

// The module log writer of the program (set by MyApp; null until then).
CWriteLog* AppModuleLog();
void SetAppModuleLog(CWriteLog* log);

// "[<file>][<line>]:HWND=[%08X],ID=[%d]" under "wxDialog:Create", level 2, with the low
// 32 bits of the native handle.
void LogDialogCreation(const char* file, int line, wxWindow* dialog);
// Height + caption height - 26, skipped when the toolkit reports no caption height.
void AdjustHeightForCaption(wxWindow* dialog);
// For a control the toolkit cannot draw at the height a dialog gives it (a choice 20 high, a
// check box 14 high): it takes its natural height, or for a check box its natural size,
// centred on the rectangle it was given, so that its text and mark are drawn whole.
void TakeNaturalHeight(wxWindow* control);
void TakeNaturalSize(wxWindow* control);
// Grows every check box and radio button under window that is smaller than the toolkit draws it
// (GTK complains on standard error and cuts its mark when it is laid out in less) to its best
// size: the height about its middle, the width to the right.
void GiveToolkitRoom(wxWindow* window);
// Grows every label, check box, radio button and button under window that is smaller than its
// text in its font needs, keeping it where it is when it fits: a label grows towards the side
// its alignment leaves free (buttons on both sides) and in height about its middle; the
// controls after it on its row move along when it would cover them. A label box at least two
// lines high keeps its width (its text wraps). With growWindow, a top-level window grows until
// it holds all its controls. What changed, one line each ("" when nothing).
wxString FitTexts(wxWindow* window, bool growWindow);
// The application's event filter hands every event here: a top-level window's check boxes and
// radio buttons get the toolkit's room at its first size event, before it is first laid out; a
// dialog that is shown has its texts
// fitted at once (growing about its centre), and one whose controls are created later (pages
// built on demand) once the events pending now are handled. In other windows the page of the
// layout that a created control lies in (a notebook's page, a splitter's pane, a tool frame's
// content) is fitted in place once the events pending now are handled, and so is a page that is
// shown again. What changed and what still does not fit go to the module log, and for a page
// also how many texts it shows whole.
void FitTextsOnEvent(wxEvent& event);
// Esc in a dialog that has no button for it (cancel, or the affirmative one, or its own escape
// id) asks the dialog to close, as its close box does; true when it did. A dialog whose escape
// id is wxID_NONE keeps Esc to itself.
bool CloseOnEscape(wxEvent& event);
// For the text controls above that are smaller than their texts: one line each, "class 'text'
// w x h < w x h" (empty when all fit). Texts are measured in each control's font.
wxString CutOffTexts(wxWindow* window);
// A JPEG resource of type "XML" (or a BMP/PNG of another type) decoded from memory; an
// invalid bitmap when missing or not decodable.
wxBitmap LoadResourceBitmap(const char* name, const char* type = "XML");
// The icon "ybICON_MAIN".
wxIcon LoadMainIcon();
