// The marks of message boxes and notice windows, painted by the program on a 32-pixel square:
// a red disc with a cross, a blue disc with "?" or "i", an amber triangle with "!".
#pragma once
#include <wx/icon.h>

class wxDC;

enum class NoticeMark { None, Error, Question, Warning, Information };

// Paints the mark at (0, 0); the ground is left as it is.
void PaintNoticeMark(wxDC& dc, NoticeMark mark);
// The mark as a 32-pixel icon on a transparent ground (an empty icon for None).
wxIcon NoticeMarkIcon(NoticeMark mark);
