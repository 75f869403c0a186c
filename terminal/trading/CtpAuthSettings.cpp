/*
 * Fills the settings from a small key=value text file, and refuses the file before reading it
 * unless it passes a chain of checks. Load resets the object first, then finds the path, checks
 * type and owner, tightens the mode and only then parses. Failures leave through one helper that
 * records the reason.
 */
#include "terminal/trading/CtpAuthSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/win/ModulePath.h"
#include "terminal/util/Tools.h"

namespace {

bool Fail(std::string* why, const std::string& reason)
{
    if (why) *why = reason;
    return false;
}

} // namespace

bool CtpAuthSettings::Load(const std::string& pathIn, std::string* why)
{
    *this = CtpAuthSettings();
    std::string path = pathIn;
    if (path.empty()) {
        char folder[4096];
        if (qm::ModuleFolder(folder, sizeof folder) < 0) return Fail(why, "program folder unknown");
        path = std::string(folder) + "/" + kFileName;
    }

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Fail(why, "missing");
    if (!S_ISREG(st.st_mode)) return Fail(why, "not a file");
    if (st.st_uid != ::geteuid()) return Fail(why, "owned by another user");
    // Mode 0644 leaves 044 under the mask, so the file becomes 0600 before it is opened.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0)
        return Fail(why, "readable by others");

    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(why, "unreadable");
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so a CRLF file still has its '\r' here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t hash = line.find('#');
        // Cuts at the first '#', even inside a value.
        if (hash != std::string::npos) line.erase(hash);
        std::string key, value;
        if (line.find('=') == std::string::npos) continue;
        SplitKeyValue(line.c_str(), '=', key, value);
        if (key == "AppID")
            AppID = value;
        else if (key == "AuthCodeA")
            AuthCodeA = value;
        else if (key == "AuthCodeB")
            AuthCodeB = value;
        else if (key == "AuthCodeC")
            AuthCodeC = value;
        else if (key == "CfmmcHost")
            CfmmcHost = value;
        else if (key == "CfmmcCompanyCode")
            CfmmcCompanyCode = value;
        else if (key == "CfmmcProductCode")
            CfmmcProductCode = value;
        else if (key == "CfmmcProductVersion")
            CfmmcProductVersion = value;
    }
    // True means the file was scanned, even if no known key appeared.
    return true;
}
