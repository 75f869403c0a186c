/*
 * Picks the error fields out of a raw password answer by byte offset; both public readers share
 * one parser because the two answers have the same layout.
 */
#include "terminal/shell/PasswordUpdateRsp.h"

#include <cstring>

namespace {

PasswordUpdateRsp ReadRsp(const char* package) {
    PasswordUpdateRsp rsp;
    if (!package) return rsp;
    std::memcpy(&rsp.ErrorID, package + 128, sizeof rsp.ErrorID);
    // The 81-byte bound covers 132 to 212, so an unterminated text cannot run past the 216-byte
    // package.
    rsp.ErrorMsg.assign(package + 132, strnlen(package + 132, 81));
    return rsp;
}

} // namespace

PasswordUpdateRsp InitUserPasswordUpdateRsp(const char* package) { return ReadRsp(package); }
PasswordUpdateRsp InitTradingAccountPasswordUpdateRsp(const char* package) { return ReadRsp(package); }
