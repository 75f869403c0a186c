// The columns of the five kinds of the day's reference-data cache: which record fields are
// written, in which order, under which name, and how each value is encoded in a line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class TradingInfoColumnType : char {
    Text,    // characters up to the terminating zero
    Char,    // character code as a signed byte, decimal
    Int,     // decimal
    Double,  // 16 lower-case hex digits of the 8 bytes in memory order
};

struct TradingInfoColumn {
    const char* Name;  // also the record field's name
    TradingInfoColumnType Type;
    size_t Offset;     // of the field in the record
    size_t Size;       // of the field (text fields: with the terminating zero)
};

// The columns of a kind (1 to 5), in file order; null and count 0 for another kind.
const TradingInfoColumn* GetTradingInfoColumns(int32_t kind, int32_t& count);

// Appends the encoded value of the record's field.
void EncodeTradingInfoValue(const TradingInfoColumn& column, const void* record, std::string& out);
// Stores the value (length characters, not zero-terminated) into the record's field. A text
// keeps at most its field size minus one characters; a double is decoded only from exactly
// 16 characters and stays as it is otherwise.
void DecodeTradingInfoValue(const TradingInfoColumn& column, const char* value, int32_t length, void* record);
