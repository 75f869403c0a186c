#include "terminal/config/InstrumentGroupMgr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

#include "terminal/config/CfgValue.h"
#include "terminal/config/CfgXml.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/NextId.h"
#include "terminal/util/XmlLoad.h"

namespace {
std::string GroupFilePath() {
    std::string path = "InstrumentGroup.xml";
    PrependProgramDir(path);
    return path;
}

// An id text whose value lies beyond what a 32-bit id holds (the integer reading clamps it).
bool IdTextOverflows(const char* text) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return errno == ERANGE || v > INT32_MAX || v < INT32_MIN;
}

// A group the load could not take as it stands: renumbered to newId, or skipped (newId 0).
void LogGroupFile(const char* name, const char* id, int32_t newId) {
    CFileOpr* log = CFileOpr::GetInstance();
    if (!log)
        return;
    if (newId > 0)
        log->FormatDailyLog("log", "config", "InstrumentGroup.xml: group \"%.63s\" id %.31s out of range, renumbered %d",
                            name, id, newId);
    else
        log->FormatDailyLog("log", "config", "InstrumentGroup.xml: group \"%.63s\" id %.31s negative, skipped", name,
                            id);
}
} // namespace

CInstrumentGroup::CInstrumentGroup(int32_t id, const std::string& name, bool visible)
    : m_id(id), m_visible(visible ? 1 : 0) {
    CopyFixedText(m_name, sizeof(m_name), name.c_str());
}

std::string CInstrumentGroup::GetInstrument(int pos) const {
    if (pos < 0 || pos >= GetInstrumentCount())
        return std::string();
    return m_instruments[pos];
}

void CInstrumentGroup::AddInstrument(const std::string& id) {
    if (!HasInstrument(id))
        m_instruments.push_back(id);
}

void CInstrumentGroup::RemoveInstrument(const std::string& id) {
    auto it = std::find(m_instruments.begin(), m_instruments.end(), id);
    if (it != m_instruments.end())
        m_instruments.erase(it);
}

bool CInstrumentGroup::HasInstrument(const std::string& id) const {
    return std::find(m_instruments.begin(), m_instruments.end(), id) != m_instruments.end();
}

InstrumentGroupMgr::~InstrumentGroupMgr() {
    DeleteAllGroups();
}

bool InstrumentGroupMgr::LoadFile() {
    return LoadFile(GroupFilePath());
}

bool InstrumentGroupMgr::SaveFile() {
    return SaveFile(GroupFilePath());
}

bool InstrumentGroupMgr::LoadFile(const std::string& path) {
    m_lastLoadBroken = false;
    if (!IsFileExist(path))
        return false;
    TiXmlDocument doc;
    const TiXmlElement* root = nullptr;
    if (qm::LoadXmlFile(doc, path, TIXML_DEFAULT_ENCODING) == qm::XmlRead::Loaded)
        root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), "InstrumentGroup") != 0) {
        m_lastLoadBroken = true;
        return false;
    }
    const char* currentText = root->Attribute("id");
    if (currentText)
        m_currentId = ParseIntText(currentText);
    // Groups whose id the file cannot hold keep their instruments under a new id.
    std::vector<std::pair<int, std::string>> renumber;
    for (const TiXmlElement* g = root->FirstChildElement("Group"); g; g = g->NextSiblingElement("Group")) {
        const char* name = g->Attribute("name");
        const char* idText = g->Attribute("id");
        if (!name || !idText)
            continue;
        const bool overflows = IdTextOverflows(idText);
        int32_t id = ParseIntText(idText);
        if (id < 0) {
            LogGroupFile(name, idText, 0);
            continue;
        }
        bool visible = ParseIntText(g->Attribute("Visibility")) == 1;
        int index = AddGroup(name, visible, overflows ? 0 : id);
        if (index < 0)
            continue;
        if (overflows)
            renumber.emplace_back(index, idText);
        for (const TiXmlElement* i = g->FirstChildElement("Instrument"); i; i = i->NextSiblingElement("Instrument")) {
            if (const char* inst = i->Attribute("id"))
                m_groups[index]->AddInstrument(inst);
        }
    }
    bool currentRenumbered = false;
    for (const auto& r : renumber) {
        const int32_t id = NewGroupId();
        m_groups[r.first]->SetId(id);
        LogGroupFile(m_groups[r.first]->GetName(), r.second.c_str(), id);
        if (currentText && r.second == currentText) {
            m_currentId = id;
            currentRenumbered = true;
        }
    }
    // A current id beyond 32 bits names no group, not the one its clamped value hits.
    if (currentText && IdTextOverflows(currentText) && !currentRenumbered) {
        m_currentId = 0;
        if (CFileOpr* log = CFileOpr::GetInstance())
            log->FormatDailyLog("log", "config", "InstrumentGroup.xml: current id %.31s out of range, none selected",
                                currentText);
    }
    return true;
}

bool InstrumentGroupMgr::SaveFile(const std::string& path) {
    TiXmlDocument doc;
    TiXmlElement root("InstrumentGroup");
    root.SetAttribute("id", m_currentId);
    for (CInstrumentGroup* g : m_groups) {
        TiXmlElement ge("Group");
        ge.SetAttribute("name", g->GetName());
        ge.SetAttribute("id", g->GetId());
        ge.SetAttribute("Visibility", g->IsVisible() ? 1 : 0);
        for (const std::string& inst : g->Instruments()) {
            TiXmlElement ie("Instrument");
            ie.SetAttribute("id", inst.c_str());
            ge.InsertEndChild(ie);
        }
        root.InsertEndChild(ge);
    }
    doc.InsertEndChild(root);
    return CfgSaveDocumentFile(doc, path);
}

int InstrumentGroupMgr::AddGroup(const std::string& name, bool visible, int32_t id) {
    CInstrumentGroup* g = new CInstrumentGroup(id, name, visible);
    // The stored name is the cut one, so a name is compared as it will be held.
    if (IsGroupNameUsed(g->GetName())) {
        delete g;
        return -1;
    }
    if (id > m_highestId)
        m_highestId = id;
    m_groups.push_back(g);
    return static_cast<int>(m_groups.size()) - 1;
}

int32_t InstrumentGroupMgr::NewGroupId() {
    return qm::NextId(m_highestId, m_lastSpareId, [this](int32_t id) { return FindGroupById(id) >= 0; });
}

bool InstrumentGroupMgr::IsGroupNameUsed(const std::string& name) const {
    for (const CInstrumentGroup* g : m_groups) {
        if (name == g->GetName())
            return true;
    }
    return false;
}

int InstrumentGroupMgr::FindGroupById(int32_t id) const {
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->GetId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

CInstrumentGroup* InstrumentGroupMgr::GetGroup(int index) {
    if (index < 0 || index >= GetGroupCount())
        return nullptr;
    return m_groups[index];
}

int InstrumentGroupMgr::GetGroupInstrumentCount(int index) {
    CInstrumentGroup* g = GetGroup(index);
    return g ? g->GetInstrumentCount() : -1;
}

std::vector<std::string>* InstrumentGroupMgr::GetGroupInstruments(int index) {
    CInstrumentGroup* g = GetGroup(index);
    return g ? &g->Instruments() : nullptr;
}

std::string InstrumentGroupMgr::GetGroupInstrumentId(int index, int pos) {
    CInstrumentGroup* g = GetGroup(index);
    return g ? g->GetInstrument(pos) : std::string();
}

void InstrumentGroupMgr::AddGroupInstrument(int index, const char* instrumentId) {
    CInstrumentGroup* g = GetGroup(index);
    if (g && instrumentId)
        g->AddInstrument(instrumentId);
}

void InstrumentGroupMgr::DelGroupInstrument(int index, const char* instrumentId) {
    CInstrumentGroup* g = GetGroup(index);
    if (g && instrumentId)
        g->RemoveInstrument(instrumentId);
}

CInstrumentGroup* InstrumentGroupMgr::CurrentGroup() {
    int index = FindGroupById(m_currentId);
    return index < 0 ? nullptr : m_groups[index];
}

std::vector<std::string>* InstrumentGroupMgr::GetCurrentGroupInstruments() {
    CInstrumentGroup* g = CurrentGroup();
    return g ? &g->Instruments() : nullptr;
}

std::string InstrumentGroupMgr::GetCurrentGroupName() {
    CInstrumentGroup* g = CurrentGroup();
    return g ? std::string(g->GetName()) : std::string();
}

void InstrumentGroupMgr::DeleteAllGroups() {
    for (CInstrumentGroup* g : m_groups)
        delete g;
    m_groups.clear();
}

void InstrumentGroupMgr::Clear() {
    DeleteAllGroups();
    m_currentId = 0;
    m_highestId = 0;
    m_lastSpareId = 0;
    m_lastLoadBroken = false;
}
