// The user's own instrument groups, kept in "InstrumentGroup.xml" beside the program.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CInstrumentGroup {
public:
    CInstrumentGroup(int32_t id, const std::string& name, bool visible);
    virtual ~CInstrumentGroup() = default;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    const char* GetName() const { return m_name; }
    bool IsVisible() const { return m_visible != 0; }
    int GetInstrumentCount() const { return static_cast<int>(m_instruments.size()); }
    std::string GetInstrument(int pos) const;
    std::vector<std::string>& Instruments() { return m_instruments; }

    // Appends unless present (exact comparison).
    void AddInstrument(const std::string& id);
    // Removes the first equal id.
    void RemoveInstrument(const std::string& id);
    bool HasInstrument(const std::string& id) const;

private:
    int32_t m_id;
    char m_name[64];
    uint8_t m_visible;
    std::vector<std::string> m_instruments;
};

class InstrumentGroupMgr {
public:
    InstrumentGroupMgr() = default;
    virtual ~InstrumentGroupMgr();
    InstrumentGroupMgr(const InstrumentGroupMgr&) = delete;
    InstrumentGroupMgr& operator=(const InstrumentGroupMgr&) = delete;

    bool LoadFile();
    bool SaveFile();
    // Reads and writes a file at the given path.
    bool LoadFile(const std::string& path);
    bool SaveFile(const std::string& path);
    // True when the last load found the file but could not read it. Such a file is set aside at
    // once; one that could not be moved is not written over (SaveFile refuses its path).
    bool LastLoadBroken() const { return m_lastLoadBroken; }
    bool MayWrite(const std::string& path) const { return m_unwritablePath.empty() || path != m_unwritablePath; }

    // -1 when the name is taken; else the new group's index.
    int AddGroup(const std::string& name, bool visible, int32_t id);
    bool IsGroupNameUsed(const std::string& name) const;
    int FindGroupById(int32_t id) const;
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    CInstrumentGroup* GetGroup(int index);
    int GetGroupInstrumentCount(int index);
    std::vector<std::string>* GetGroupInstruments(int index);
    std::string GetGroupInstrumentId(int index, int pos);
    void AddGroupInstrument(int index, const char* instrumentId);
    void DelGroupInstrument(int index, const char* instrumentId);
    std::vector<std::string>* GetCurrentGroupInstruments();
    std::string GetCurrentGroupName();
    void DeleteAllGroups();
    void Clear();

    int32_t GetCurrentGroupId() const { return m_currentId; }
    void SetCurrentGroupId(int32_t id) { m_currentId = id; }
    // One above the highest id; once that is the largest 32-bit value, the next id above 0 that
    // no group holds and that was not handed out before in this session.
    int32_t NewGroupId();
    int32_t GetHighestId() const { return m_highestId; }

private:
    CInstrumentGroup* CurrentGroup();
    int32_t m_currentId = 0;
    int32_t m_highestId = 0;
    int32_t m_lastSpareId = 0;
    std::vector<CInstrumentGroup*> m_groups;
    std::set<std::string> m_names;
    bool m_lastLoadBroken = false;
    std::string m_unwritablePath;
};
