// The client-authentication values of this deployment: the application id and the three
// authentication codes (A for the commodity-option and crude-oil simulation groups, B for other
// simulation groups, C for all other servers). They live in "ctpauth.ini" beside the program,
// a file that only its owner may read; the program holds no built-in values.
#pragma once
#include <string>

struct CtpAuthSettings {
    static constexpr const char* kFileName = "ctpauth.ini";

    std::string AppID;
    std::string AuthCodeA;
    std::string AuthCodeB;
    std::string AuthCodeC;
    // The monitoring centre's investor-service site and what the terminal is registered there as.
    std::string CfmmcHost;            // host name of the HTTPS site; empty: the pages are not opened
    std::string CfmmcCompanyCode;     // pcompinfo
    std::string CfmmcProductCode;     // productinfo
    std::string CfmmcProductVersion;  // productversion

    // Reads "Key=Value" lines (AppID, AuthCodeA, AuthCodeB, AuthCodeC, CfmmcHost, CfmmcCompanyCode,
    // CfmmcProductCode, CfmmcProductVersion; '#' starts a comment).
    // An empty path means the file beside the program. A file that group or others may read
    // is first restricted to its owner; a file of another user, or one that cannot be
    // restricted, is not read. False (and every value empty) when nothing was read; why then
    // holds the reason.
    bool Load(const std::string& path = "", std::string* why = nullptr);
};
