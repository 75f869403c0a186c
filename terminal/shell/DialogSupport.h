// What every dialog of the terminal does right after creation, and the program's pictures.
#pragma once
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

class CWriteLog;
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
// A JPEG resource of type "XML" (or a BMP/PNG of another type) decoded from memory; an
// invalid bitmap when missing or not decodable.
wxBitmap LoadResourceBitmap(const char* name, const char* type = "XML");
// The icon "ybICON_MAIN".
wxIcon LoadMainIcon();
