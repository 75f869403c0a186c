#include "terminal/config/InstrumentGroupMgr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>
#include <unordered_set>

#include "terminal/config/CfgValue.h"
#include "terminal/config/CfgXml.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/NextId.h"
#include "terminal/util/PrivateFile.h"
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

// The name with "(n)" behind it, cut (between characters of the GBK text) to fit the 63 bytes a
// group's name keeps.
std::string NumberedName(const std::string& name, int n) {
    const std::string suffix = "(" + std::to_string(n) + ")";
    const size_t room = 63 - suffix.size();
    size_t cut = 0;
    while (cut < name.size()) {
        const size_t step = static_cast<unsigned char>(name[cut]) >= 0x81 && cut + 1 < name.size() ? 2 : 1;
        if (cut + step > room)
            break;
        cut += step;
    }
    return name.substr(0, cut) + suffix;
}

// The name a group without one is shown under: "未命名" (GBK).
const char* const kUnnamedGroup = "\xCE\xB4\xC3\xFC\xC3\xFB";

// Why a group's id was not taken as the file gives it.
enum class IdFault { None, OutOfRange, Negative, Taken, Missing };

// A group the load could not take as it stands: it keeps its instruments under newId.
void LogRenumbered(const char* name, const char* id, IdFault fault, int32_t newId) {
    CFileOpr* log = CFileOpr::GetInstance();
    if (!log)
        return;
    const char* why = fault == IdFault::OutOfRange ? "out of range"
                      : fault == IdFault::Negative ? "negative"
                      : fault == IdFault::Missing  ? "missing"
                                                   : "held by an earlier group";
    log->FormatDailyLog("log", "config", "InstrumentGroup.xml: group \"%.63s\" id %.31s %s, renumbered %d", name,
                        *id ? id : "(none)", why, newId);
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
        // Out of the way of the next save, so that no save replaces what it held.
        if (qm_file::SetAsideUserFile(path, "GUI_FILE_INSTEAD_GROUPS").empty())
            m_unwritablePath = path;
        return false;
    }
    const char* currentText = root->Attribute("id");
    if (currentText)
        m_currentId = ParseIntText(currentText);
    // Groups whose id cannot stay (beyond 32 bits, negative, or held by an earlier group) keep
    // their instruments under a new id, so that every id names one group.
    struct Renumber {
        int index;
        std::string idText;
        IdFault fault;
    };
    std::vector<Renumber> renumber;
    std::unordered_set<int32_t> ids;
    std::set<std::string> loadedNames;
    for (const CInstrumentGroup* g : m_groups)
        ids.insert(g->GetId());
    // A group without a name is shown under one; every name the file gives, as it is held, so
    // that a numbered name never takes one that a later group of the file carries.
    auto heldName = [](const char* name) {
        return std::string(CInstrumentGroup(0, name && *name ? name : kUnnamedGroup, false).GetName());
    };
    std::set<std::string> fileNames;
    for (const TiXmlElement* g = root->FirstChildElement("Group"); g; g = g->NextSiblingElement("Group"))
        fileNames.insert(heldName(g->Attribute("name")));
    for (const TiXmlElement* g = root->FirstChildElement("Group"); g; g = g->NextSiblingElement("Group")) {
        const char* name = g->Attribute("name");
        const char* idText = g->Attribute("id");
        const int32_t id = idText ? ParseIntText(idText) : 0;
        const IdFault fault = !idText                 ? IdFault::Missing
                              : IdTextOverflows(idText) ? IdFault::OutOfRange
                              : id < 0                ? IdFault::Negative
                              : ids.count(id) != 0    ? IdFault::Taken
                                                      : IdFault::None;
        const bool keep = fault == IdFault::None;
        bool visible = ParseIntText(g->Attribute("Visibility")) == 1;
        const std::string held = heldName(name);
        // -1 holds the place until every id of the file is known.
        int index = AddGroup(held, visible, keep ? id : -1);
        // A name the file gave an earlier group: this one keeps its instruments under the first
        // numbered name that no group holds or the file gives. Names held before this load are
        // not added again.
        for (int n = 2; index < 0 && loadedNames.count(held) && n < 100000; ++n) {
            const std::string numbered = NumberedName(held, n);
            if (!fileNames.count(numbered))
                index = AddGroup(numbered, visible, keep ? id : -1);
        }
        if (index < 0)
            continue;
        const char* given = m_groups[index]->GetName();
        loadedNames.insert(given);
        if (CFileOpr* log = CFileOpr::GetInstance()) {
            if (!name || !*name)
                log->FormatDailyLog("log", "config", "InstrumentGroup.xml: group without a name, shown as \"%s\"", given);
            else if (std::strlen(name) > held.size())
                log->FormatDailyLog("log", "config", "InstrumentGroup.xml: group name \"%s\" too long, cut to \"%s\"",
                                    name, held.c_str());
            if (held != given)
                log->FormatDailyLog("log", "config",
                                    "InstrumentGroup.xml: group name \"%s\" held by an earlier group, renamed \"%s\"",
                                    held.c_str(), given);
        }
        if (keep)
            ids.insert(id);
        else
            renumber.push_back({index, idText ? idText : "", fault});
        for (const TiXmlElement* i = g->FirstChildElement("Instrument"); i; i = i->NextSiblingElement("Instrument")) {
            if (const char* inst = i->Attribute("id"))
                m_groups[index]->AddInstrument(inst);
        }
    }
    bool currentRenumbered = false;
    for (const Renumber& r : renumber) {
        const int32_t id = NewGroupId();
        m_groups[r.index]->SetId(id);
        LogRenumbered(m_groups[r.index]->GetName(), r.idText.c_str(), r.fault, id);
        // The current id names the group that held it first; a renumbered one only when no
        // group keeps that id.
        if (currentText && !currentRenumbered && r.fault != IdFault::Taken && !r.idText.empty() &&
            r.idText == currentText) {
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
    if (!MayWrite(path))
        return false;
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
    if (!m_names.insert(g->GetName()).second) {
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
    return m_names.count(name) != 0;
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
    m_names.clear();
}

void InstrumentGroupMgr::Clear() {
    DeleteAllGroups();
    m_currentId = 0;
    m_highestId = 0;
    m_lastSpareId = 0;
    m_lastLoadBroken = false;
    m_unwritablePath.clear();
}
