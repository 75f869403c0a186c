// SHA-256, for the stored password and authentication-code hashes of the front's accounts.
#pragma once
#include <string>

namespace qm::ctpfront {

// Lower-case hexadecimal digest of data.
std::string Sha256Hex(const std::string& data);

// Checks text against "sha256$salt$hex" (digest of salt + text).
bool CheckSecret(const std::string& stored, const std::string& text);

// Makes "sha256$salt$hex" for text with the given salt.
std::string MakeSecret(const std::string& salt, const std::string& text);

} // namespace qm::ctpfront
