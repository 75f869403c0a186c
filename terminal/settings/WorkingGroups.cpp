#include "terminal/settings/WorkingGroups.h"

std::vector<WorkingGroup>& WorkingGroupList() {
    static std::vector<WorkingGroup> list;
    return list;
}

void ClearGroupWorkList() { WorkingGroupList().clear(); }
