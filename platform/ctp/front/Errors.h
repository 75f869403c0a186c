// Error ids and texts the simulated front answers with (texts in GBK).
#pragma once
#include <string_view>

namespace qm::ctpfront {

enum ErrorId : int {
    ERR_NONE = 0,
    ERR_INVALID_LOGIN = 3,
    ERR_NOT_LOGIN_YET = 6,
    ERR_NOT_AUTHENTICATED = 7,
    ERR_DUPLICATE_ORDER_REF = 22,
    ERR_BAD_FIELD = 15,
    ERR_INSTRUMENT_NOT_FOUND = 16,
    ERR_ORDER_NOT_FOUND = 25,
    ERR_UNSUITABLE_ORDER_STATUS = 26,
    ERR_OVER_CLOSE_POSITION = 30,
    ERR_INSUFFICIENT_MONEY = 31,
    ERR_SETTLEMENT_NOT_CONFIRMED = 42,
    ERR_OVER_CLOSETODAY_POSITION = 50,
    ERR_OVER_CLOSEYESTERDAY_POSITION = 51,
    ERR_ORDER_TYPE_UNSUPPORTED = 53,
    ERR_AUTH_FAILED = 63,
    ERR_NEED_RETRY = 90,
    ERR_PRICE_OUT_OF_LIMIT = 131,
    ERR_WRONG_OLD_PASSWORD = 140,
    ERR_BAD_NEW_PASSWORD = 141,
    ERR_WRONG_FUNDS_PASSWORD = 142,
    ERR_BANK_NOT_REGISTERED = 143,
    ERR_WRONG_BANK_PASSWORD = 144,
    ERR_BANK_INSUFFICIENT = 145,
    ERR_BAD_AMOUNT = 146,
    ERR_PARKED_NOT_FOUND = 147,
    ERR_EXEC_ORDER_NOT_FOUND = 148,
    ERR_NOT_AN_OPTION = 149,
    ERR_NOT_TRADING = 150,
    ERR_UNSUPPORTED = 1000,
};

// The GBK text of an error id ("CTP:..."); unknown ids give a generic text.
const char* ErrorText(int id);

// UTF-8 to GBK (texts that the front puts into records).
std::string_view Gbk(const char* utf8);

} // namespace qm::ctpfront
