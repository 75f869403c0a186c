/*
 * Maps the fields of the five cached record kinds to named columns and converts single values
 * between a record's memory and their text form. A caller gets a kind's column table from
 * GetTradingInfoColumns, then passes its entries one at a time to EncodeTradingInfoValue when
 * writing or DecodeTradingInfoValue when reading. Both converters reach the field through the
 * entry's offset in an untyped record pointer, so the record must be of the struct the table was
 * built from. The tables are constant and nothing else is kept between calls.
 */
#include "terminal/datacenter/TradingInfoColumns.h"

#include <cstdlib>
#include <cstring>

#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"

namespace {

// The field name is turned into the column name, so renaming a struct member also renames its
// column in the files. Offset and size come from the struct itself and follow its layout, padding
// included; only the type is chosen by hand and has to fit the member.
#define QM_COL(R, field, type) {#field, TradingInfoColumnType::type, offsetof(R, field), sizeof(R::field)}

// Array order is the column order handed to callers. A member without an entry here is neither
// written nor read back.
const TradingInfoColumn kBrokerTradingParams[] = {
    QM_COL(PlatformStru_BrokerTradingParams, BrokerID, Text),
    QM_COL(PlatformStru_BrokerTradingParams, InvestorID, Text),
    QM_COL(PlatformStru_BrokerTradingParams, MarginPriceType, Char),
    QM_COL(PlatformStru_BrokerTradingParams, Algorithm, Char),
    QM_COL(PlatformStru_BrokerTradingParams, AvailIncludeCloseProfit, Char),
    QM_COL(PlatformStru_BrokerTradingParams, CurrencyID, Text),
    QM_COL(PlatformStru_BrokerTradingParams, OptionRoyaltyPriceType, Char),
};

const TradingInfoColumn kProductInfo[] = {
    QM_COL(PlatformStru_ProductInfo, ProductID, Text),
    QM_COL(PlatformStru_ProductInfo, ProductName, Text),
    QM_COL(PlatformStru_ProductInfo, ExchangeID, Text),
    QM_COL(PlatformStru_ProductInfo, ProductClass, Char),
    QM_COL(PlatformStru_ProductInfo, VolumeMultiple, Int),
    QM_COL(PlatformStru_ProductInfo, PriceTick, Double),
    QM_COL(PlatformStru_ProductInfo, MaxMarketOrderVolume, Int),
    QM_COL(PlatformStru_ProductInfo, MinMarketOrderVolume, Int),
    QM_COL(PlatformStru_ProductInfo, MaxLimitOrderVolume, Int),
    QM_COL(PlatformStru_ProductInfo, MinLimitOrderVolume, Int),
    QM_COL(PlatformStru_ProductInfo, PositionType, Char),
    QM_COL(PlatformStru_ProductInfo, PositionDateType, Char),
    QM_COL(PlatformStru_ProductInfo, CloseDealType, Char),
    QM_COL(PlatformStru_ProductInfo, TradeCurrencyID, Text),
    QM_COL(PlatformStru_ProductInfo, MortgageFundUseRange, Char),
    QM_COL(PlatformStru_ProductInfo, ExchangeProductID, Text),
    QM_COL(PlatformStru_ProductInfo, UnderlyingMultiple, Double),
    QM_COL(PlatformStru_ProductInfo, ProductShortName, Text),
};

// The chosen type decides how many bytes are touched: an Int column copies four bytes and a Char
// column one, whatever Size says. Marking a one-byte member such as InstLifePhase as Int would
// therefore overwrite the members after it on decoding.
const TradingInfoColumn kInstrumentInfo[] = {
    QM_COL(PlatformStru_InstrumentInfo, InstrumentID, Text),
    QM_COL(PlatformStru_InstrumentInfo, ExchangeID, Text),
    QM_COL(PlatformStru_InstrumentInfo, InstrumentName, Text),
    QM_COL(PlatformStru_InstrumentInfo, ExchangeInstID, Text),
    QM_COL(PlatformStru_InstrumentInfo, ProductID, Text),
    QM_COL(PlatformStru_InstrumentInfo, ProductClass, Char),
    QM_COL(PlatformStru_InstrumentInfo, DeliveryYear, Int),
    QM_COL(PlatformStru_InstrumentInfo, DeliveryMonth, Int),
    QM_COL(PlatformStru_InstrumentInfo, MaxMarketOrderVolume, Int),
    QM_COL(PlatformStru_InstrumentInfo, MinMarketOrderVolume, Int),
    QM_COL(PlatformStru_InstrumentInfo, MaxLimitOrderVolume, Int),
    QM_COL(PlatformStru_InstrumentInfo, MinLimitOrderVolume, Int),
    QM_COL(PlatformStru_InstrumentInfo, VolumeMultiple, Int),
    QM_COL(PlatformStru_InstrumentInfo, PriceTick, Double),
    QM_COL(PlatformStru_InstrumentInfo, CreateDate, Text),
    QM_COL(PlatformStru_InstrumentInfo, OpenDate, Text),
    QM_COL(PlatformStru_InstrumentInfo, ExpireDate, Text),
    QM_COL(PlatformStru_InstrumentInfo, StartDelivDate, Text),
    QM_COL(PlatformStru_InstrumentInfo, EndDelivDate, Text),
    QM_COL(PlatformStru_InstrumentInfo, InstLifePhase, Char),
    QM_COL(PlatformStru_InstrumentInfo, IsTrading, Int),
    QM_COL(PlatformStru_InstrumentInfo, PositionType, Char),
    QM_COL(PlatformStru_InstrumentInfo, PositionDateType, Char),
    QM_COL(PlatformStru_InstrumentInfo, LongMarginRatio, Double),
    QM_COL(PlatformStru_InstrumentInfo, ShortMarginRatio, Double),
    QM_COL(PlatformStru_InstrumentInfo, MaxMarginSideAlgorithm, Char),
    QM_COL(PlatformStru_InstrumentInfo, UnderlyingInstrID, Text),
    QM_COL(PlatformStru_InstrumentInfo, StrikePrice, Double),
    QM_COL(PlatformStru_InstrumentInfo, OptionsType, Char),
    QM_COL(PlatformStru_InstrumentInfo, UnderlyingMultiple, Double),
    QM_COL(PlatformStru_InstrumentInfo, CombinationType, Char),
    QM_COL(PlatformStru_InstrumentInfo, CombMarginDiscountMode, Int),
    QM_COL(PlatformStru_InstrumentInfo, UnwindPriorities, Int),
    QM_COL(PlatformStru_InstrumentInfo, CloseTodayInstructionSupport, Int),
    QM_COL(PlatformStru_InstrumentInfo, CloseInstructionSupport, Int),
};

const TradingInfoColumn kCommissionRate[] = {
    QM_COL(PlatformStru_InstrumentCommissionRate, InstrumentID, Text),
    QM_COL(PlatformStru_InstrumentCommissionRate, InvestorRange, Char),
    QM_COL(PlatformStru_InstrumentCommissionRate, BrokerID, Text),
    QM_COL(PlatformStru_InstrumentCommissionRate, InvestorID, Text),
    QM_COL(PlatformStru_InstrumentCommissionRate, OpenRatioByMoney, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, OpenRatioByVolume, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, CloseRatioByMoney, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, CloseRatioByVolume, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, CloseTodayRatioByMoney, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, CloseTodayRatioByVolume, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, StrikeRatioByMoney, Double),
    QM_COL(PlatformStru_InstrumentCommissionRate, StrikeRatioByVolume, Double),
};

const TradingInfoColumn kMarginRate[] = {
    QM_COL(PlatformStru_InstrumentMarginRate, InstrumentID, Text),
    QM_COL(PlatformStru_InstrumentMarginRate, InvestorRange, Char),
    QM_COL(PlatformStru_InstrumentMarginRate, BrokerID, Text),
    QM_COL(PlatformStru_InstrumentMarginRate, InvestorID, Text),
    QM_COL(PlatformStru_InstrumentMarginRate, HedgeFlag, Char),
    QM_COL(PlatformStru_InstrumentMarginRate, LongMarginRatioByMoney, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, LongMarginRatioByVolume, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, ShortMarginRatioByMoney, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, ShortMarginRatioByVolume, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, IsRelative, Int),
    QM_COL(PlatformStru_InstrumentMarginRate, FixedMargin, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, MiniMargin, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, Royalty, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, ExchFixedMargin, Double),
    QM_COL(PlatformStru_InstrumentMarginRate, ExchMiniMargin, Double),
};

#undef QM_COL

// The sizes pin the record layouts the tables were written for, so a struct that grows or shrinks
// stops the build until its table has been looked at again. Swapping two members of equal size, or
// adding one that fits into padding, leaves the size unchanged and is not noticed here.
static_assert(sizeof(PlatformStru_BrokerTradingParams) == 32, "");
static_assert(sizeof(PlatformStru_ProductInfo) == 168, "");
static_assert(sizeof(PlatformStru_InstrumentInfo) == 456, "");
static_assert(sizeof(PlatformStru_InstrumentCommissionRate) == 120, "");
static_assert(sizeof(PlatformStru_InstrumentMarginRate) == 144, "");

// Taking the array by reference lets the compiler deduce N, so the count follows the table when a
// column is added or removed.
template <size_t N>
const TradingInfoColumn* Table(const TradingInfoColumn (&table)[N], int32_t& count) {
    count = static_cast<int32_t>(N);
    return table;
}

// The decimal number at the start of the value ("12abc" gives 12, "abc" gives 0).
int32_t LeadingInt(const char* value, int32_t length) {
    char buf[32];
    // The value has no terminating zero, but strtol needs one, hence the bounded copy. At most 31
    // characters are taken: a length of 40 gives n = 31 and leaves buf[31] for the zero. An empty
    // value gives an empty buffer and the result 0. The length must not be negative, since it
    // becomes a size_t for memcpy.
    const int32_t n = length < static_cast<int32_t>(sizeof buf) - 1 ? length : static_cast<int32_t>(sizeof buf) - 1;
    std::memcpy(buf, value, static_cast<size_t>(n));
    buf[n] = '\0';
    return static_cast<int32_t>(std::strtol(buf, nullptr, 10));
}

}  // namespace

// The case numbers are the values of TradingInfoKind and the kind arguments of the CTradingInfoOf
// classes, repeated here as plain literals, so a renumbering has to be made in all three places.
// The returned table has static storage: it stays valid for the whole run and is not to be freed.
const TradingInfoColumn* GetTradingInfoColumns(int32_t kind, int32_t& count) {
    switch (kind) {
    case 1: return Table(kBrokerTradingParams, count);
    case 2: return Table(kProductInfo, count);
    case 3: return Table(kInstrumentInfo, count);
    case 4: return Table(kCommissionRate, count);
    case 5: return Table(kMarginRate, count);
    default: count = 0; return nullptr;
    }
}

// Only the value is appended; what out already holds stays, and separating the values is left to
// the caller.
void EncodeTradingInfoValue(const TradingInfoColumn& column, const void* record, std::string& out) {
    const char* field = static_cast<const char*>(record) + column.Offset;
    switch (column.Type) {
    case TradingInfoColumnType::Text:
        // The search for the zero stops at the field size, so a text that fills its field without
        // a terminator does not run into the next member.
        out.append(field, strnlen(field, column.Size));
        break;
    case TradingInfoColumnType::Char:
        // Going through signed char gives the same number whether plain char is signed or not: '1'
        // is written as 49 and the byte 0xFF as -1. A zero byte becomes the visible text "0".
        out += std::to_string(static_cast<int>(static_cast<signed char>(*field)));
        break;
    case TradingInfoColumnType::Int: {
        int32_t v;
        // The field is only known as a char pointer, so memcpy reads it without alignment or
        // aliasing trouble.
        std::memcpy(&v, field, sizeof v);
        out += std::to_string(v);
        break;
    }
    case TradingInfoColumnType::Double: {
        double v;
        std::memcpy(&v, field, sizeof v);
        // Hex digits carry the exact bits, so a price tick such as 0.2 comes back unchanged, with
        // no decimal rounding.
        out += BinToHexString(v);
        break;
    }
    }
}

void DecodeTradingInfoValue(const TradingInfoColumn& column, const char* value, int32_t length, void* record) {
    char* field = static_cast<char*>(record) + column.Offset;
    switch (column.Type) {
    case TradingInfoColumnType::Text: {
        // One byte is kept for the terminator: with a Size of 9, a 12-character value is cut to n
        // = 8 and the memset clears the last byte. A 3-character value clears the remaining six,
        // so nothing of an earlier, longer text is left behind. Size must be at least 1, or the
        // subtraction wraps around.
        const size_t n = static_cast<size_t>(length) < column.Size - 1 ? static_cast<size_t>(length) : column.Size - 1;
        std::memcpy(field, value, n);
        std::memset(field + n, 0, column.Size - n);
        break;
    }
    // Reverses the signed decimal form: "49" gives '1' and "-1" gives the byte 0xFF. An empty
    // value gives the zero byte.
    case TradingInfoColumnType::Char:
        *field = static_cast<char>(LeadingInt(value, length));
        break;
    case TradingInfoColumnType::Int: {
        const int32_t v = LeadingInt(value, length);
        std::memcpy(field, &v, sizeof v);
        break;
    }
    case TradingInfoColumnType::Double:
        // With any other length the field keeps what the record held before the call, so the
        // record should be initialized before decoding.
        if (length == 16) {
            const double v = HexStringToBin8(value, length);
            std::memcpy(field, &v, sizeof v);
        }
        break;
    }
}
