// Display texts of the CTP codes, the request return codes and the local order states, and the
// way back from a few of them. Every text is the language-table text of a fixed key, looked up
// anew at each call. Texts are language-table texts (GBK, or Big5 on traditional-Chinese
// locales): show them through qm::LanguageTextToWx, and turn a display string back with the
// matching conversion before a String2* lookup.
#pragma once
#include <cstdint>
#include <string>

namespace CFieldValueTool {

std::string Direction2String(char code);
std::string PosiDirection2String(char code);
std::string OffsetFlag2String(char code);
std::string OrderStatus2String(char code);
std::string OrderSubmitStatus2String(char code);
std::string OrderPriceType2String(char code);
std::string HedgeFlag2String(char code);
std::string YesNo2String(int32_t value);
std::string TradeType2String(char code);
// '4' (combination derived) is a combination position; every other code a common one.
std::string CombState2String(char code);
std::string ForceCloseReason2String(char code);
std::string OrderType2String(char code);
std::string TimeCondition2String(char code);
std::string ErrorCode2String(int32_t code);
std::string ProductClass2String(char code);
std::string PositionDate2String(int32_t code);
std::string LocalOrderStatus2String(int32_t status);
std::string ExecActionType2String(char code);
std::string ReservePositionFlag2String(char code);
std::string CloseFlag2String(char code);
std::string ExecResult2String(char code);
// The exchange's display name, or the exchange id itself when the table names none.
std::string ExchangeName(const std::string& exchangeId);

// Display text back to the code: the first key whose text equals the argument exactly.
char String2Direction(const std::string& text);      // ' ' when nothing matches
char String2PosiDirection(const std::string& text);  // 0 when nothing matches (and below)
char String2HedgeFlag(const std::string& text);
char String2TradeType(const std::string& text);
int32_t String2PositionDate(const std::string& text);
int32_t String2LocalOrderStatus(const std::string& text);

} // namespace CFieldValueTool
