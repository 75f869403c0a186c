// The 13 x 13 pictures of the check-box column, loaded by resource name
// ("ybBMP_CHECKBOX" ticked, "ybBMP_UNCHECKBOX" empty).
#pragma once
#include <wx/bitmap.h>

// The picture of a name; an invalid bitmap for a name it does not know.
wxBitmap LoadCheckBoxBitmap(const char* name);

// Replaces the loader (the program's shared pictures, or a test's); null restores the drawn one.
using CheckBoxBitmapLoader = wxBitmap (*)(const char* name);
void SetCheckBoxBitmapLoader(CheckBoxBitmapLoader loader);
