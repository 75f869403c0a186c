/*
 * Cuts delimited text into its fields and tests a field for "0". A run of delimiters counts as
 * one, so with "," the text ",a,,b" appends "a" and "b".
 */
#include "terminal/positionops/OrderRows.h"

void SplitAtDelimiters(const std::string& text, const std::string& delimiters, std::vector<std::string>& out) {
    size_t at = text.find_first_not_of(delimiters);
    while (at != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

bool IsNonZeroText(const std::string& text) { return text != "0"; }
