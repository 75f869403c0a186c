// Preloaded by tests/RunTest.sh into every process of a test in the AddressSanitizer build.
// GCC's UBSan runtime is a library of its own beside ASan's, and the call by which it takes
// UBSAN_OPTIONS' log_path resolves to ASan's copy of that function: its reports would go to
// standard error whatever the options say. This hands the path to UBSan's own copy. Built
// without the sanitizers: it does nothing in a process without UBSan.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The last log_path= of the options, "" when none.
std::string LogPath(const char* options) {
    std::string path;
    for (const char* at = options; at && (at = std::strstr(at, "log_path=")); at += 9) {
        if (at != options && at[-1] != ':' && at[-1] != ' ' && at[-1] != ',') continue;
        const char* end = at + 9 + std::strcspn(at + 9, ": ,");
        path.assign(at + 9, end);
    }
    return path;
}

__attribute__((constructor)) void HandUbsanItsLogPath() {
    const std::string path = LogPath(std::getenv("UBSAN_OPTIONS"));
    if (path.empty()) return;
    void* ubsan = ::dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!ubsan) return;
    using SetPath = void (*)(const char*);
    if (auto set = reinterpret_cast<SetPath>(::dlsym(ubsan, "__sanitizer_set_report_path"))) set(path.c_str());
    ::dlclose(ubsan);
}

} // namespace
