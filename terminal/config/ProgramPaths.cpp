#include "terminal/config/ProgramPaths.h"

#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const size_t kMaxProgramPath = 255;

std::mutex g_dirLock;
bool g_dirOverridden = false;
std::string g_dirOverride;

// The running program's path, as the system gives it.
std::string ModulePath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

struct ResourceKey {
    std::string name, type;
    bool operator<(const ResourceKey& o) const { return name != o.name ? name < o.name : type < o.type; }
};

std::map<ResourceKey, std::pair<const void*, size_t>>& Resources() {
    static std::map<ResourceKey, std::pair<const void*, size_t>> table;
    return table;
}

} // namespace

namespace qm {

std::string ProgramPath() {
    {
        std::lock_guard<std::mutex> lock(g_dirLock);
        if (g_dirOverridden) {
            std::string dir = g_dirOverride;
            if (!dir.empty() && dir.back() != '/')
                dir += '/';
            return dir + "program";
        }
    }
    std::string path = ModulePath();
    if (path.size() > kMaxProgramPath)
        path.resize(kMaxProgramPath);
    return path;
}

ScopedProgramDir::ScopedProgramDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_dirLock);
    m_hadPrevious = g_dirOverridden;
    m_previous = g_dirOverride;
    g_dirOverridden = true;
    g_dirOverride = dir;
}

ScopedProgramDir::~ScopedProgramDir() {
    std::lock_guard<std::mutex> lock(g_dirLock);
    g_dirOverridden = m_hadPrevious;
    g_dirOverride = m_previous;
}

ResourceRegistration::ResourceRegistration(const char* name, const char* type, const void* data, size_t size) {
    if (name && type)
        Resources()[ResourceKey{name, type}] = std::make_pair(data, size);
}

} // namespace qm

void PrependProgramDir(std::string& path) {
    std::string program = qm::ProgramPath();
    size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return;
    path.insert(0, program, 0, slash + 1);
}

bool IsFileExist(const std::string& path) {
    struct stat st;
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
    name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string CleanFileName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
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
