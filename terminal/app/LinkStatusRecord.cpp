/*
 * Cuts a fixed-layout link record into strings and turns its numeric fields into display words.
 * ReadLinkStatus takes each field by offset and width; the type, status and severity pass through
 * LinkFieldNumber and then a table.
 */
#include "terminal/app/LinkStatusRecord.h"

#include <cstring>

namespace {

std::string Field(const char* package, size_t at, size_t width) {
    return std::string(package + at, strnlen(package + at, width));
}

template <size_t N>
const char* Pick(const char* const (&table)[N], int index) {
    // Index 0, the -1 of an unreadable number and indexes past the end all give the empty text;
    // kStatus, with five entries, answers 1 to 4.
    return index > 0 && index < static_cast<int>(N) ? table[index] : "";
}

const char* const kTypes[] = {"", "Exchange", "ORE", "TAS", "ESA", "MD", "SARA", "Client", "BOF", "TSF"};
const char* const kStatus[] = {"", "Running", "Closed", "Initialising", "Offline"};
const char* const kSeverity[] = {"", "Information", "Warning", "Attention", "Urgent", "Fatal"};

} // namespace

const char* LinkTypeText(int index) { return Pick(kTypes, index); }
const char* LinkStatusText(int index) { return Pick(kStatus, index); }
const char* LinkSeverityText(int index) { return Pick(kSeverity, index); }

// Only digits are accepted: "012" gives 12, while "1 " with a blank gives -1. The record's
// three-character fields reach 999 at most.
int LinkFieldNumber(const std::string& text) {
    if (text.empty()) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The package must hold at least 316 bytes, as the last field covers 313 to 315.
LinkStatusRow ReadLinkStatus(const char* package) {
    LinkStatusRow row;
    const std::string typeText = Field(package, 12, 3);
    const int type = LinkFieldNumber(typeText);
    // Two exchange links share type 1, so the exchange name keeps their rows apart; a type of "2"
    // is its own key.
    row.Key = type == 1 ? Field(package, 15, 20) : typeText;
    row.Type = LinkTypeText(type);
    row.Name = Field(package, 35, 20);
    row.Comment = Field(package, 55, 255);
    row.Status = LinkStatusText(LinkFieldNumber(Field(package, 310, 3)));
    row.Severity = LinkSeverityText(LinkFieldNumber(Field(package, 313, 3)));
    return row;
}
