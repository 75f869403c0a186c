// Size of a GBK text drawn with a font, measured in a memory device context.
#pragma once

class wxFont;

// Width and height in pixels of the first length bytes of text (length < 0: up to its zero).
// False, with the outputs untouched, for a null text or an invalid font.
bool GetTextExtentByFont(const char* text, int length, const wxFont& font, int& width, int& height);
