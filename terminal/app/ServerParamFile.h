// "ServerParam.xml" beside the program: read once at start-up into the current service's
// server list, written back (chosen group, language, remembered accounts) at close.
#pragma once
#include <string>

struct ServerParamData;

// Reads the file into data (groups appended). True when at least one Server element was read;
// false for a missing, unparsable or rootless file.
bool ReadServerParamFile(const std::string& path, ServerParamData& data);
// Writes current, language and each group's InvestorID into the file as it stands on disk:
// a group writes only into the Server element it was read from, and only while that element's
// Name still equals the group's (groups added in memory write nothing); false when the file
// cannot be loaded or replaced. The new file is readable by the user only and replaces the old
// one whole.
bool WriteServerParamFile(const std::string& path, const ServerParamData& data);

// read: into the current service's record (true when a group was read);
// write: back from it (always false).
bool ReadWriteServerParam(bool read);
