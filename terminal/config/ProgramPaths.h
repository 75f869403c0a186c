// Files beside the running program, and the program's own resources.
#pragma once
#include <cstddef>
#include <string>

// Puts the program's directory, with its trailing '/', in front of the text.
// Unchanged when the program path holds no '/'.
void PrependProgramDir(std::string& path);
// The user's private folder, with its trailing '/': "quillmarsh-<uid>" beside the program,
// or below the system's temporary folder when the program's folder does not allow one. It is
// a real folder of the user's own with no rights for group or others (0700); files that hold
// account data live there. Empty when neither place can be made so.
std::string GetPrivateDirStr();
// The folder sub ("flow/9999_880001/td") below the private folder, each missing level created
// 0700, with its trailing '/'; empty when it cannot be made.
std::string MakePrivateSubDir(const std::string& sub);
// True when the path names an existing file.
bool IsFileExist(const std::string& path);
// The program's file name without directory and last extension (the whole file name when it
// has none); unchanged when the program path holds no '/'.
void GetProgramName(std::string& name);
// A copy with \ / * : ? " < > | replaced by blanks.
std::string CleanFileName(const std::string& name);
// The program's own resource data (read-only, valid for the process's life), or nullptr when
// the resource is missing or empty; size is stored only on success.
const void* LoadResourceData(const char* name, const char* type, size_t* size);

namespace qm {

// A resource built into the program; ResourceRegistration adds one at static-init time.
struct ResourceRegistration {
    ResourceRegistration(const char* name, const char* type, const void* data, size_t size);
};

// The program's own path (the module path of platform/win, which tests may redirect).
std::string ProgramPath();

// Makes the program act as if it lay in another directory for one scope (tests write to temp
// folders); scopes do not nest.
class ScopedProgramDir {
public:
    explicit ScopedProgramDir(const std::string& dir);
    ~ScopedProgramDir();
    ScopedProgramDir(const ScopedProgramDir&) = delete;
    ScopedProgramDir& operator=(const ScopedProgramDir&) = delete;
};

} // namespace qm
