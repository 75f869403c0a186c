// The link-state record of business id 67 as the link status dialog reads it, and its display
// tables (fixed texts, not from the language table).
#pragma once
#include <string>

struct LinkStatusRow {
    std::string Key;       // the exchange name for exchange links (type 1), else the type text
    std::string Type;      // display texts of the five columns
    std::string Name;
    std::string Comment;
    std::string Status;
    std::string Severity;
};

constexpr int kLinkStatusPayload = 316;

// Every field is read only within its width, terminated or not.
LinkStatusRow ReadLinkStatus(const char* package);
// Table texts; an index outside a table selects the empty text.
const char* LinkTypeText(int index);
const char* LinkStatusText(int index);
const char* LinkSeverityText(int index);
// The decimal value of a text field; -1 when it is not a number.
int LinkFieldNumber(const std::string& text);
