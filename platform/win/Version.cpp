/*
 * Returns the version text; a build may define QM_VERSION_TEXT itself.
 */
#include "platform/win/Version.h"

#ifndef QM_VERSION_TEXT
#define QM_VERSION_TEXT "1.0.0.1"
#endif

namespace qm {

const char* VersionText() { return QM_VERSION_TEXT; }

} // namespace qm
