// The instrument groups that the group pages of the settings dialog edit while it is open, and
// their way into and out of the configuration.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WorkingGroup {
    std::string name;
    bool visible = true;
    int32_t id = 0;
    std::vector<std::string> instruments;
};

// The one working list of the process.
std::vector<WorkingGroup>& WorkingGroupList();
void ClearGroupWorkList();
// Fills the list from the configured groups when it is empty.
void LoadWorkingGroups();
// Whether the list differs from the configured groups (count, names, ids, visibility, contracts).
bool IsWorkingGroupsChanged();
// Replaces the configured groups by the list in its order; the group named current becomes the
// current group (none named so: the current group id stays).
void WriteWorkingGroups(const std::string& current);
