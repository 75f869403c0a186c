/*
 * Keeps an editable copy of the instrument groups apart from the configuration. LoadWorkingGroups
 * copies them in, IsWorkingGroupsChanged compares the two, and WriteWorkingGroups deletes the
 * configured groups and builds them anew from the copy. ClearGroupWorkList must run before a
 * reload, since a filled list is kept.
 */
#include "terminal/settings/WorkingGroups.h"

#include "terminal/config/CfgMgr.h"

std::vector<WorkingGroup>& WorkingGroupList() {
    static std::vector<WorkingGroup> list;
    return list;
}

void ClearGroupWorkList() { WorkingGroupList().clear(); }

void LoadWorkingGroups() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<WorkingGroup>& list = WorkingGroupList();
    // A filled list may hold edits, which another load would overwrite.
    if (!cfg || !list.empty()) return;
    for (int i = 0; i < cfg->GetInstrumentGroupCount(); ++i) {
        CInstrumentGroup* group = cfg->GetInstrumentGroup(i);
        if (!group) continue;
        WorkingGroup w;
        w.name = group->GetName();
        w.visible = group->IsVisible();
        w.id = group->GetId();
        if (std::vector<std::string>* ids = cfg->GetGroupInstruments(i)) w.instruments = *ids;
        list.push_back(w);
    }
}

bool IsWorkingGroupsChanged() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    const std::vector<WorkingGroup>& list = WorkingGroupList();
    if (static_cast<int>(list.size()) != cfg->GetInstrumentGroupCount()) return true;
    for (size_t i = 0; i < list.size(); ++i) {
        CInstrumentGroup* group = cfg->GetInstrumentGroup(static_cast<int>(i));
        // The comparison goes index by index, so a mere change of order counts as a change.
        if (!group || group->IsVisible() != list[i].visible || group->GetId() != list[i].id ||
            list[i].name != group->GetName() || group->Instruments() != list[i].instruments)
            return true;
    }
    return false;
}

void WriteWorkingGroups(const std::string& current) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::vector<WorkingGroup>& list = WorkingGroupList();
    cfg->DeleteAllInstrumentGroups();
    for (const WorkingGroup& w : list) {
        cfg->AddInstrumentGroup(w.name, w.visible, w.id);
        // If two groups bear this name, the later one's id is set last and stays.
        if (w.name == current) cfg->SetCurrentGroupId(w.id);
    }
    // Contracts are looked up by index, so this relies on the groups standing in the order added
    // above.
    for (size_t i = 0; i < list.size(); ++i)
        if (std::vector<std::string>* ids = cfg->GetGroupInstruments(static_cast<int>(i)))
            for (const std::string& id : list[i].instruments) ids->push_back(id);
}
