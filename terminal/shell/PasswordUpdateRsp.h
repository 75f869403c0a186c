// What the password-change windows read of the 216-byte answers of business ids 2 and 3.
#pragma once
#include <cstdint>
#include <string>

struct PasswordUpdateRsp {
    int32_t ErrorID = 0;
    std::string ErrorMsg;  // GBK
};

// From a package copy of the exact answer size: ErrorID at 128, ErrorMsg (at most 80 bytes,
// terminated or not) at 132.
PasswordUpdateRsp InitUserPasswordUpdateRsp(const char* package);
PasswordUpdateRsp InitTradingAccountPasswordUpdateRsp(const char* package);
