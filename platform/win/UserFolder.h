// Per-user private folders: "<base>/quillmarsh-<uid>", mode 0700, owned by this user.
#pragma once
#include <cstddef>

namespace qm {

// The system's temporary folder: $TMPDIR when set to an absolute path, else "/tmp".
const char* TempFolder();

// Creates (when missing) and checks "<base>/quillmarsh-<uid>": it must be a real folder
// (no link), owned by the effective user, with no rights for group or others.
// Copies its path into out; false when it cannot be made safe or does not fit.
bool UserPrivateFolder(const char* base, char* out, size_t size);

} // namespace qm
