// Texts of the move and swap dialogs' fills and orders.
#pragma once
#include <string>
#include <vector>

// Appends the maximal runs of characters outside the delimiter set, left to right; no field is
// ever empty.
void SplitAtDelimiters(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
// True when the text is anything but exactly "0".
bool IsNonZeroText(const std::string& text);
