// Stand-in for the program's version resource: the version compiled into the program.
#pragma once

namespace qm {

// "major.minor.build.revision", e.g. "1.0.0.1".
const char* VersionText();

} // namespace qm
