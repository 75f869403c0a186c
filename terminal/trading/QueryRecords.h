// The records of the reference query sources of the trading service and of the position query
// answers. Fixed-width fields; texts are GBK, terminated within their field unless full.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct QueryTraderRecord {
    char TraderID[42];
    char Type;
    int32_t Value;
};

struct QueryExchangeRecord {
    char ExchangeID[11];
    char Char1;
    char Char2;
    int32_t Int1;
    char Char3;
    int32_t Int2;
    char Code;  // read as a signed 8-bit value
    char Flags[6];
    int32_t Int3;
};

struct QueryContractRecord {
    char Text1[11];
    char Text2[51];
    char Text3[11];
    char Text4[9];
    char Text5[10];
    int32_t Int1;
    int32_t Int2;
    char Text6[11];
    int8_t Number;
    int32_t Int3;
    char Text7[21];
    char Char1;
    char Text8[17];
    char Text9[11];
    char Text10[11];
    char Text11[31];
    char Reserved[64];  // further fields of the service, carried unread
};

struct QueryCommodityRecord {
    char Text1[11];
    char Text2[11];
    char CurrencyID[11];
    char Text4[11];
    char Text5[11];
    int32_t Int1;
    char Text6[12];
    int32_t Int2;
};

struct QueryOrderTypeRecord {
    char Text1[11];
    char Text2[13];
    int32_t Int1;
    uint8_t Byte1;
    uint8_t Byte2;
    uint8_t Byte3;
    char Char1;
    char Char2;
    char Char3;
    char Char4;
    char Text3[3];
    char Char5;
    int32_t Int2;
    char Text4[51];
    char Text5[51];
    char Reserved[32];  // further fields of the service, carried unread
};

#pragma pack(push, 1)
// The answer of the position query sources; zeroed before every call.
struct QueryPositionValues {
    char Amount[21];  // a decimal number
    int32_t Count1;
    int32_t Count2;
};
#pragma pack(pop)
static_assert(sizeof(QueryPositionValues) == 29, "packed");
static_assert(offsetof(QueryExchangeRecord, Int1) == 16, "natural alignment");

// The named reports: each text an array the caller releases with delete[] (null: empty).
using QueryReportMap = std::map<std::string, char*>;
