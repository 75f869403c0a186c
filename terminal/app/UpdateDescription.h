// The update description (versions, server folder, note, files with their SHA-256 digests), the
// version texts, and the checks that keep downloaded files trustworthy and inside "update/".
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace qmupd {

// Four integers of each text (ParseVersion4) compared in order: 1, 0 or -1.
int CompareVersion(const std::string& a, const std::string& b);
// The four integers as "%d.%d.%d.%d".
std::string FormatVersion(const std::string& text);

struct UpdateFileEntry {
    uint8_t Done = 0;
    std::string Sha256; // lower-case hex digest of the file's content
};

class UpdateDescription {
public:
    std::string Version;
    std::string VersionMin;
    std::string VersionSvrPath;
    std::string Note;
    // Request name (server folder, a backslash, the file name) to its entry, in ascending order.
    std::map<std::string, UpdateFileEntry> Files;
    bool Parsed = false;

    // Reads the saved description (an absolute path). Every file needs a well-formed "sha256"
    // attribute and a safe name; the server folder must be safe too.
    void ParseVersionXml(const std::string& path);
    void Clear() { *this = UpdateDescription(); }
};

// A name the server may send: relative, without "..", drive letters or empty parts, with
// backslashes or slashes between its parts.
bool IsSafeUpdateName(const std::string& name);
// "update/" below the program folder followed by the name with '/' separators.
std::string UpdateLocalPath(const std::string& programDir, const std::string& name);
// The part after the last backslash or slash.
std::string UpdateFileNamePart(const std::string& name);

// Lower-case hex SHA-256 of bytes or of a file ("" when the file cannot be read).
std::string Sha256Hex(const void* data, size_t len);
std::string Sha256HexOfFile(const std::string& path);
// The detached Ed25519 signature (64 bytes) of data, checked with the PEM public key in keyFile.
// False when the key is missing or unreadable, or the signature does not match.
bool VerifyDetachedSignature(const std::string& keyFile, const std::string& data, const std::string& signature);

} // namespace qmupd
