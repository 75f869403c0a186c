// The instrument groups that the group pages of the settings dialog edit while it is open.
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
