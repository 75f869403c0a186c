/*
 * Finds places relative to the running program, creates private folders and looks up built-in
 * resources. Functions that need the program's location ask qm::ProgramPath on each call and cut
 * the text at its last '/', so a ScopedProgramDir redirects them all at once. Resources go into
 * one process-wide table through ResourceRegistration and are read back by LoadResourceData. The
 * table has no lock, so registration must not run alongside lookups.
 */
#include "terminal/config/ProgramPaths.h"

#include <climits>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <utility>

#include "platform/win/Directory.h"
#include "platform/win/ModulePath.h"
#include "platform/win/UserFolder.h"

namespace {

struct ResourceKey {
    std::string name, type;
    // Orders by name, then type, so one name may be registered under several types.
    bool operator<(const ResourceKey& o) const { return name != o.name ? name < o.name : type < o.type; }
};

std::map<ResourceKey, std::pair<const void*, size_t>>& Resources() {
    // Built at first use, so registrations from other source files work whatever order static
    // initialisation takes.
    static std::map<ResourceKey, std::pair<const void*, size_t>> table;
    return table;
}

} // namespace

namespace qm {

std::string ProgramPath() {
    char buf[PATH_MAX + 1];
    size_t n = ModuleFilePath(buf, sizeof(buf));
    return std::string(buf, n);
}

ScopedProgramDir::ScopedProgramDir(const std::string& dir) {
    std::string file = dir;
    if (file.empty() || file.back() != '/')
        file += '/';
    // The last part only stands in for a file name, since callers cut at the last '/'.
    // GetProgramName returns "program" during the scope.
    SetModuleFilePathOverride((file + "program").c_str());
}

ScopedProgramDir::~ScopedProgramDir() {
    // Clears the override instead of restoring an earlier one, which is why scopes do not nest.
    SetModuleFilePathOverride(nullptr);
}

ResourceRegistration::ResourceRegistration(const char* name, const char* type, const void* data, size_t size) {
    // Keeps only the pointer, so the data must outlive every lookup. A second registration of the
    // same name and type replaces the first.
    if (name && type)
        Resources()[ResourceKey{name, type}] = std::make_pair(data, size);
}

} // namespace qm

std::string GetPrivateDirStr() {
    char folder[PATH_MAX + 1];
    std::string program = qm::ProgramPath();
    const size_t slash = program.rfind('/');
    // "/opt/app/prog" gives "/opt/app"; for "/prog" the single '/' is kept, as cutting it would
    // leave an empty base.
    const std::string base = slash == std::string::npos ? std::string() : program.substr(0, slash > 0 ? slash : 1);
    if ((!base.empty() && qm::UserPrivateFolder(base.c_str(), folder, sizeof folder)) ||
        qm::UserPrivateFolder(qm::TempFolder(), folder, sizeof folder))
        return std::string(folder) + "/";
    return "";
}

std::string MakePrivateSubDir(const std::string& sub) {
    const std::string root = GetPrivateDirStr();
    // Keeps the result below the root. Any ".." is refused, even inside a name such as "a..b".
    if (root.empty() || sub.empty() || sub[0] == '/' || sub.find("..") != std::string::npos) return "";
    std::string dir = root + sub;
    if (dir.back() != '/') dir += '/';
    // Levels below the root only: the root itself is checked above.
    for (size_t i = root.size(); i < dir.size(); ++i) {
        // Each '/' after the root ends one level, so parents come before children: "a/b" makes
        // "a", then "a/b".
        if (dir[i] != '/') continue;
        const std::string level = dir.substr(0, i);
        if (!qm::CreateOneDirectory(level.c_str())) return "";
        struct stat st;
        // lstat does not follow links, so a symbolic link in place of a level is refused even when
        // it points to a directory.
        if (lstat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    }
    return dir;
}

void PrependProgramDir(std::string& path) {
    std::string program = qm::ProgramPath();
    size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return;
    path.insert(0, program, 0, slash + 1);
}

bool IsFileExist(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts; a directory does not.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void GetProgramName(std::string& name) {
    std::string program = qm::ProgramPath();
    size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string file = program.substr(slash + 1);
    // Programs here usually have no extension: then the name is the whole file name.
    size_t dot = file.rfind('.');
    // "term.bin" gives "term"; a name whose only dot comes first, such as ".term", stays whole.
    name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string CleanFileName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        // strchr also finds the terminating zero, so a zero character has to be ruled out first.
        if (c && std::strchr("\\/*:?\"<>|", c))
            c = ' ';
    }
    return out;
}

const void* LoadResourceData(const char* name, const char* type, size_t* size) {
    if (!name || !type)
        return nullptr;
    auto& table = Resources();
    auto it = table.find(ResourceKey{name, type});
    if (it == table.end() || !it->second.first || it->second.second == 0)
        return nullptr;
    if (size)
        *size = it->second.second;
    return it->second.first;
}
