/*
 * Translates one-character and integer codes into display texts, and some texts back into codes,
 * through constant tables that pair a code with a language key. The *2String functions pick the
 * key for a code and fetch its text from CfgMgr; most keys get the common prefix first, while the
 * word tables use theirs unchanged. The String2* functions run the same lookup over the entries
 * and compare the results with the given text. Nothing is cached here, so both directions follow
 * whatever CfgMgr returns at the time of the call.
 */
#include "terminal/config/FieldValueTool.h"

#include <cstring>

#include "terminal/config/CfgMgr.h"

namespace {

// One table row. Code is char or int32_t, and the helpers deduce it from both the table and the
// other argument, so the two types must agree exactly or the call does not compile.
template <typename Code>
struct Entry {
    Code code;
    const char* key; // without the "CFieldValueTool_" prefix, unless whole is set
};

const char kPrefix[] = "CFieldValueTool_";

// Without a CfgMgr instance the key itself serves as the text. Callers therefore still get a
// non-empty string, such as "CFieldValueTool_Buy", and Reverse can still match it.
std::string Text(const std::string& key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetText(key) : key;
}

std::string KeyText(const char* name) { return Text(std::string(kPrefix) + name); }

// The key is spelled this way in the lookup; changing the spelling here alone would ask the
// language table for a different entry.
std::string UnknownText() { return KeyText("UNKOWN"); }

// Scans the table in order and takes the first row with the code, so direction '0' asks for
// "CFieldValueTool_Buy". A code without a row gives the unknown text rather than an empty string,
// which means a new code shows as unknown until a row is added.
template <typename Code, size_t N>
std::string ByTable(const Entry<Code> (&table)[N], Code code) {
    for (const Entry<Code>& e : table)
        if (e.code == code)
            return KeyText(e.key);
    return UnknownText();
}

// Tables whose keys are the (GBK) words themselves.
template <size_t N>
std::string ByWordTable(const Entry<char> (&table)[N], char code) {
    // The key goes to Text without the prefix, so its bytes must equal the language table's key
    // exactly. Only the fallback for an unlisted code uses a prefixed key.
    for (const Entry<char>& e : table)
        if (e.code == code)
            return Text(e.key);
    return UnknownText();
}

// Compares against the translated texts, not the keys, so a string obtained under one language may
// find no match after the language changes. If two rows have the same text, the earlier one wins
// and the later code cannot be recovered. Each row tried costs a lookup, up to the whole table
// when nothing matches.
template <typename Code, size_t N>
Code Reverse(const Entry<Code> (&table)[N], const std::string& text, Code none) {
    for (const Entry<Code>& e : table)
        if (KeyText(e.key) == text)
            return e.code;
    return none;
}

const Entry<char> kDirection[] = {{'0', "Buy"}, {'1', "Sell"}};
const Entry<char> kPosiDirection[] = {{'1', "Net"}, {'2', "Long"}, {'3', "Short"}};
const Entry<char> kOffsetFlag[] = {
    {'0', "Open"}, {'1', "Close"}, {'2', "ForceClose"}, {'3', "CloseToday"}, {'4', "CloseYesterday"}};
// Letter codes are matched by case: 'a' has a row, 'A' does not and gives the unknown text.
const Entry<char> kOrderStatus[] = {
    {'0', "AllTraded"},       {'1', "PartTradedQueueing"}, {'2', "PartTradedNotQueueing"},
    {'3', "NoTradeQueueing"}, {'4', "NoTradeNotQueueing"}, {'5', "Canceled"},
    {'a', "Unknown"},         {'b', "NotTouched"},         {'c', "Touched"},
    {'d', "Error"}};
const Entry<char> kOrderSubmitStatus[] = {
    {'0', "InsertSubmitted"}, {'1', "CancelSubmitted"}, {'2', "ModifySubmitted"}, {'3', "Accepted"},
    {'4', "InsertRejected"},  {'5', "CancelRejected"},  {'6', "ModifyRejected"}};
const Entry<char> kOrderPriceType[] = {
    {'1', "AnyPrice"},
    {'2', "LimitPrice"},
    {'3', "BestPrice"},
    {'4', "LastPrice"},
    {'5', "LastPricePlusOneTicks"},
    {'6', "LastPricePlusTwoTicks"},
    {'7', "LastPricePlusThreeTicks"},
    {'8', "AskPrice1"},
    {'9', "AskPrice1PlusOneTicks"},
    {'A', "AskPrice1PlusTwoTicks"},
    {'B', "AskPrice1PlusThreeTicks"},
    {'C', "BidPrice1"},
    {'D', "BidPrice1PlusOneTicks"},
    {'E', "BidPrice1PlusTwoTicks"},
    {'F', "BidPrice1PlusThreeTicks"}};
const Entry<char> kHedgeFlag[] = {{'1', "Speculation"}, {'2', "Arbitrage"}, {'3', "Hedge"}};
const Entry<int32_t> kYesNo[] = {{0, "NO"}, {1, "YES"}};
// A zero byte, as in a field that was never filled, reads as "Common" just like '0'; without its
// row it would show as unknown.
const Entry<char> kTradeType[] = {{'0', "Common"},   {'\0', "Common"},    {'#', "SplitCombination"},
                                  {'1', "OptionsExecution"}, {'2', "OTC"}, {'3', "EFPDerived"},
                                  {'4', "CombinationDerived"}};
// The way back: SplitCombination has none.
const Entry<char> kTradeTypeBack[] = {
    {'0', "Common"}, {'1', "OptionsExecution"}, {'2', "OTC"}, {'3', "EFPDerived"}, {'4', "CombinationDerived"}};
const Entry<char> kForceCloseReason[] = {
    {'0', "NotForceClose"},         {'1', "LackDeposit"}, {'2', "ClientOverPositionLimit"},
    {'3', "MemberOverPositionLimit"}, {'4', "NotMultiple"}, {'5', "Violation"},
    {'6', "Other"},                 {'Z', "ITTForceClose"}};
const Entry<char> kOrderType[] = {{'0', "Normal"},
                                  {'\0', "Normal"},
                                  {'1', "DeriveFromQuote"},
                                  {'2', "DeriveFromCombination"},
                                  {'3', "Combination"},
                                  {'4', "ConditionalOrder"},
                                  {'5', "Swap"}};
const Entry<char> kTimeCondition[] = {{'1', "IOC"}, {'2', "GFS"}, {'3', "GFD"},
                                      {'4', "GTD"}, {'5', "GTC"}, {'6', "GFA"}};
// The keys drop the minus sign: -98 leads to "code98". Values between the listed ones, such as -4,
// have no row and give the unknown text.
const Entry<int32_t> kErrorCode[] = {{0, "code0"},    {-1, "code1"},   {-2, "code2"},    {-3, "code3"},
                                     {-98, "code98"}, {-99, "code99"}, {-999, "code999"}};
const Entry<char> kProductClass[] = {{'1', "Futures"}, {'2', "Options"}, {'3', "CombinationInstrument"},
                                     {'4', "Spot"},    {'5', "EFP"},     {'6', "SpotOption"}};
const Entry<int32_t> kPositionDate[] = {{1, "PrePositon"}, {2, "TodayPositon"}};
// No row uses 0, which lets String2LocalOrderStatus return 0 for "no match" without clashing with
// a real state. A new row must keep clear of it.
const Entry<int32_t> kLocalOrderStatus[] = {
    {100, "Queued"},       {101, "Sent"},          {102, "Working"},           {103, "Rejected"},
    {104, "Cancelled"},    {105, "BalCancelled"},  {106, "PartFilled"},        {107, "Filled"},
    {108, "CancelPending"}, {109, "AmendPending"}, {110, "UnconfirmedFilled"}, {111, "UnconfirmedPartFilled"},
    {112, "HeldOrder"},    {113, "CancelHeldOrder"}, {114, "Transferred"},     {115, "ExternalCancelled"}};

// GBK words used as their own keys.
const Entry<char> kExecActionType[] = {
    {'1', "\xd0\xd0\xc8\xa8"}, // 行权
    {'2', "\xc6\xfa\xc8\xa8"}, // 弃权
};
const Entry<char> kReservePositionFlag[] = {
    {'0', "\xb1\xa3\xc1\xf4"},         // 保留
    {'1', "\xb2\xbb\xb1\xa3\xc1\xf4"}, // 不保留
};
const Entry<char> kCloseFlag[] = {
    {'0', "\xd7\xd4\xb6\xaf\xc6\xbd\xb2\xd6"},                 // 自动平仓
    {'1', "\xc3\xe2\xd3\xda\xd7\xd4\xb6\xaf\xc6\xbd\xb2\xd6"}, // 免于自动平仓
};
// There is no row for '5', so that code gives the unknown text.
const Entry<char> kExecResult[] = {
    {'n', "\xce\xb4\xd6\xb4\xd0\xd0"},                                 // 未执行
    {'c', "\xd2\xd1\xbe\xad\xc8\xa1\xcf\xfb"},                         // 已经取消
    {'0', "\xd6\xb4\xd0\xd0\xb3\xc9\xb9\xa6"},                         // 执行成功
    {'1', "\xc6\xda\xc8\xa8\xb3\xd6\xb2\xd6\xb2\xbb\xb9\xbb"},         // 期权持仓不够
    {'2', "\xd7\xca\xbd\xf0\xb2\xbb\xb9\xbb"},                         // 资金不够
    {'3', "\xbb\xe1\xd4\xb1\xb2\xbb\xb4\xe6\xd4\xda"},                 // 会员不存在
    {'4', "\xbf\xcd\xbb\xa7\xb2\xbb\xb4\xe6\xd4\xda"},                 // 客户不存在
    {'6', "\xba\xcf\xd4\xbc\xb2\xbb\xb4\xe6\xd4\xda"},                 // 合约不存在
    {'7', "\xc3\xbb\xd3\xd0\xd6\xb4\xd0\xd0\xc8\xa8\xcf\xde"},         // 没有执行权限
    {'8', "\xb2\xbb\xba\xcf\xc0\xed\xb5\xc4\xca\xfd\xc1\xbf"},         // 不合理的数量
    {'9', "\xc3\xbb\xd3\xd0\xd7\xe3\xb9\xbb\xb5\xc4\xc0\xfa\xca\xb7\xb3\xc9\xbd\xbb"}, // 没有足够的历史成交
};

} // namespace

namespace CFieldValueTool {

std::string Direction2String(char code) { return ByTable(kDirection, code); }
std::string PosiDirection2String(char code) { return ByTable(kPosiDirection, code); }
std::string OffsetFlag2String(char code) { return ByTable(kOffsetFlag, code); }
std::string OrderStatus2String(char code) { return ByTable(kOrderStatus, code); }
std::string OrderSubmitStatus2String(char code) { return ByTable(kOrderSubmitStatus, code); }
std::string OrderPriceType2String(char code) { return ByTable(kOrderPriceType, code); }
std::string HedgeFlag2String(char code) { return ByTable(kHedgeFlag, code); }
std::string YesNo2String(int32_t value) { return ByTable(kYesNo, value); }
std::string TradeType2String(char code) { return ByTable(kTradeType, code); }

// Needs no table because every code has an answer: the unknown text never appears here, and '0' or
// a zero byte gives the common position.
std::string CombState2String(char code) {
    return KeyText(code == '4' ? "CombState_CombPosition" : "CombState_CommonPosition");
}

std::string ForceCloseReason2String(char code) { return ByTable(kForceCloseReason, code); }
std::string OrderType2String(char code) { return ByTable(kOrderType, code); }
std::string TimeCondition2String(char code) { return ByTable(kTimeCondition, code); }
std::string ErrorCode2String(int32_t code) { return ByTable(kErrorCode, code); }
std::string ProductClass2String(char code) { return ByTable(kProductClass, code); }
std::string PositionDate2String(int32_t code) { return ByTable(kPositionDate, code); }
std::string LocalOrderStatus2String(int32_t status) { return ByTable(kLocalOrderStatus, status); }
std::string ExecActionType2String(char code) { return ByWordTable(kExecActionType, code); }
std::string ReservePositionFlag2String(char code) { return ByWordTable(kReservePositionFlag, code); }
std::string CloseFlag2String(char code) { return ByWordTable(kCloseFlag, code); }
std::string ExecResult2String(char code) { return ByWordTable(kExecResult, code); }

std::string ExchangeName(const std::string& exchangeId) {
    const char* id = exchangeId.c_str();
    // Ids of 129 bytes or more are returned as they are, without a lookup.
    if (std::strlen(id) >= 129)
        return exchangeId;
    std::string key = std::string(kPrefix) + "ExchangeName_" + id;
    std::string text = Text(key);
    // Getting the key back counts as having no translation, so the user sees the plain id instead
    // of a raw key. The same test covers the case without a CfgMgr, where Text returns its
    // argument.
    return text == key ? exchangeId : text;
}

// The fallback is a blank because '0' is a real code here, for "Buy"; callers must compare with '
// ' and not with zero.
char String2Direction(const std::string& text) { return Reverse(kDirection, text, ' '); }
char String2PosiDirection(const std::string& text) { return Reverse(kPosiDirection, text, '\0'); }
char String2HedgeFlag(const std::string& text) { return Reverse(kHedgeFlag, text, '\0'); }
// Uses the separate back table, so the text of "Common" always returns '0' and never the zero
// byte. The zero byte means no match here, yet TradeType2String would show it as "Common", so test
// the result before converting it again.
char String2TradeType(const std::string& text) { return Reverse(kTradeTypeBack, text, '\0'); }
// Position dates start at 1, which leaves 0 free to mean that no text matched.
int32_t String2PositionDate(const std::string& text) { return Reverse(kPositionDate, text, 0); }
int32_t String2LocalOrderStatus(const std::string& text) { return Reverse(kLocalOrderStatus, text, 0); }

} // namespace CFieldValueTool
