// Error ids the simulated front answers with, and their texts (GBK) from the
// data folder's errors.csv: one table, as a broker's front has it.
#pragma once
#include <string>
#include <string_view>

namespace qm::ctpfront {

enum ErrorId : int {
    ERR_NONE = 0,
    ERR_INVALID_LOGIN = 3,
    ERR_NOT_LOGIN_YET = 6,
    ERR_OLD_PASSWORD_MISMATCH = 14,
    ERR_BAD_FIELD = 15,
    ERR_INSTRUMENT_NOT_FOUND = 16,
    ERR_INSTRUMENT_NOT_TRADING = 17,
    ERR_DUPLICATE_ORDER_REF = 22,
    ERR_ORDER_NOT_FOUND = 25,
    ERR_UNSUITABLE_ORDER_STATUS = 26,
    ERR_UNSUPPORTED = 27,
    ERR_OVER_CLOSE_POSITION = 30,
    ERR_INSUFFICIENT_MONEY = 31,
    ERR_SETTLEMENT_NOT_CONFIRMED = 42,
    ERR_PARKED_NOT_FOUND = 45,
    ERR_OVER_CLOSETODAY_POSITION = 50,
    ERR_OVER_CLOSEYESTERDAY_POSITION = 51,
    ERR_CONDITION_QUOTA = 53,  // the investor's condition orders held by the front are used up
    ERR_AUTH_FAILED = 63,
    ERR_NOT_AUTHENTICATED = 64,
    ERR_NOT_AN_OPTION = 69,
    ERR_EXEC_ORDER_NOT_FOUND = 73,
    ERR_PRICE_TYPE_UNSUPPORTED = 80,
    ERR_NEED_RETRY = 90,
    ERR_WEAK_PASSWORD = 131,
    ERR_FIRST_LOGIN = 140,
    ERR_PASSWORD_EXPIRED = 141,
    ERR_PASSWORD_MUST_DIFFER = 142,
    ERR_BANK_NOT_REGISTERED = 1004,
    ERR_WRONG_BANK_PASSWORD = 1035,
    ERR_BANK_INSUFFICIENT = 1036,
    ERR_WRONG_FUNDS_PASSWORD = 2001,
    ERR_BAD_AMOUNT = 2014,
};

// Reads dir/errors.csv ("id,name,text", GBK). False with a reason when it is missing,
// broken, or lacks a text for an id above.
bool LoadErrorTable(const std::string& dir, std::string& err);

// The GBK text of an error id ("CTP:..."); an id without a row gives a generic text.
const char* ErrorText(int id);
// The GBK text of a row by its name (a broker's second text of an id); "" when missing.
std::string ErrorTextByName(const std::string& name);

// UTF-8 to GBK (texts that the front puts into records).
std::string_view Gbk(const char* utf8);
// A text given on the command line as the wire carries it: UTF-8 becomes GBK; a text that is
// not UTF-8 (GBK already) stays as it is.
std::string WireText(const std::string& text);

} // namespace qm::ctpfront
