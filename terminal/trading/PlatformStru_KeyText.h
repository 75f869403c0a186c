// Text comparison of the record keys.
#pragma once

// Compares two texts held in fixed fields of the given width: the text with fewer
// characters (counted after its leading blanks, up to its zero or the end of the field)
// comes first; texts of equal length compare their bytes as unsigned. Negative, 0, positive.
int CompareFixedString(const char* a, const char* b, int width);
