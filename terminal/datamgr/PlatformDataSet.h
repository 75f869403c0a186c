#pragma once
// Record set of an account data manager: records owned by key, indexed by a
// process-wide record ID and by instrument, with query buffering and merging.
// Not thread-safe by itself: the owning sub-manager's lock guards every call.

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "terminal/refdata/IdMap.h"

// The two process-wide counters shared by every record set of every account.
// Both start at 1; the first value handed out is 2.
std::atomic<int>* PlatformRecordIDCounter();
std::atomic<int>* PlatformUpdateSeqCounter();

// Where the set writes its stamps into a record. Records name them RecordID and
// UpdateSeq; a record without them specialises this with HasStamps false (the set
// then knows a record's ID only from its own tables).
template <class Record>
struct PlatformDataSetStamps {
    static const bool HasStamps = true;
    static void Set(Record& r, int recordID, int updateSeq) {
        r.RecordID = recordID;
        r.UpdateSeq = updateSeq;
    }
    static int RecordID(const Record& r) { return r.RecordID; }
};

// Key is built from a record (Key(record)) and carries the trimmed InstrumentID
// text that the instrument indexes use.
template <class Key>
inline std::string PlatformDataSetKeyInstrument(const Key& key) {
    return std::string(key.InstrumentID, strnlen(key.InstrumentID, sizeof(key.InstrumentID)));
}

template <class Key, class Record>
class CPlatformDataSet {
public:
    typedef PlatformDataSetStamps<Record> Stamps;

    CPlatformDataSet(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter)
        : m_pRecordIDCounter(recordIDCounter), m_pUpdateSeqCounter(updateSeqCounter),
          m_LastUpdateSeq(updateSeqCounter->load()) {}
    ~CPlatformDataSet() { Clear(); }
    CPlatformDataSet(const CPlatformDataSet&) = delete;
    CPlatformDataSet& operator=(const CPlatformDataSet&) = delete;

    void BeginQuery(const std::string& filter) {
        m_QryFilter = filter;
        m_QryBuffer.clear();
        m_QryInstruments.clear();
    }

    void QueryAnswer(const Record& record, bool noRecord, bool isLast) {
        if (!noRecord) {
            Key key(record);
            m_QryBuffer.insert(std::make_pair(key, record));
            m_QryInstruments.insert(PlatformDataSetKeyInstrument(key));
        }
        if (!isLast) return;
        if (m_QryFilter.empty()) {
            DeleteAll();
            for (auto& kv : m_QryBuffer) NewOrUpdate(kv.second);
            return;
        }
        std::set<int> answered;
        for (auto& kv : m_QryBuffer) answered.insert(Put(kv.second));
        auto it = m_IDsByInstrument.find(m_QryFilter);
        if (it == m_IDsByInstrument.end()) return;
        std::vector<int> gone;
        for (int id : it->second)
            if (answered.find(id) == answered.end()) gone.push_back(id);
        for (int id : gone) DeleteByID(id);
    }

    void NewOrUpdate(Record& record) { Put(record); }

    // Removes the stored record of the record's key, provided it is the one with
    // the record's RecordID; a stale copy (same key, other ID) removes nothing.
    void Delete(const Record& record) {
        Key key(record);
        auto it = m_ByKey.find(key);
        if (it == m_ByKey.end()) return;
        const int id = it->second.id;
        if (Stamps::HasStamps && Stamps::RecordID(record) != id) return;
        std::string inst = PlatformDataSetKeyInstrument(key);
        m_AllIDs.erase(id);
        auto ik = m_KeysByInstrument.find(inst);
        if (ik != m_KeysByInstrument.end()) {
            ik->second.erase(key);
            if (ik->second.empty()) m_KeysByInstrument.erase(ik);
        }
        auto ii = m_IDsByInstrument.find(inst);
        if (ii != m_IDsByInstrument.end()) {
            ii->second.erase(id);
            if (ii->second.empty()) {
                m_IDsByInstrument.erase(ii);
                m_Held.Set(inst, 0);
            }
        }
        m_ByID.erase(id);
        m_ByKey.erase(it);
        ++m_ShapeVersion;
        NextSeq();
    }

    void DeleteByID(int id) {
        auto it = m_ByID.find(id);
        if (it == m_ByID.end()) return;
        Record copy(*it->second);
        Delete(copy);
    }

    // Emptying is a change: readers holding the last sequence must see it.
    void DeleteAll() {
        if (!m_ByKey.empty()) NextSeq();
        ++m_ShapeVersion;
        m_ByID.clear();
        m_KeysByInstrument.clear();
        for (const auto& kv : m_IDsByInstrument) m_Held.Set(kv.first, 0);
        m_IDsByInstrument.clear();
        m_AllIDs.clear();
        m_ByKey.clear();
    }

    void Clear() {
        m_QryFilter.clear();
        m_QryBuffer.clear();
        m_QryInstruments.clear();
        DeleteAll();
    }

    bool GetPtr(const Key& key, Record*& p) {
        auto it = m_ByKey.find(key);
        p = it == m_ByKey.end() ? nullptr : it->second.record.get();
        return p != nullptr;
    }
    bool GetPtrByID(int id, Record*& p) {
        auto it = m_ByID.find(id);
        p = it == m_ByID.end() ? nullptr : it->second;
        return p != nullptr;
    }
    bool Get(const Key& key, Record& out) const {
        auto it = m_ByKey.find(key);
        if (it == m_ByKey.end()) return false;
        out = *it->second.record;
        return true;
    }
    bool GetByID(int id, Record& out) const {
        auto it = m_ByID.find(id);
        if (it == m_ByID.end()) return false;
        out = *it->second;
        return true;
    }
    bool GetQueryPtr(const Key& key, Record*& p) {
        auto it = m_QryBuffer.find(key);  // first of equal keys
        p = it == m_QryBuffer.end() ? nullptr : &it->second;
        return p != nullptr;
    }

    int GetAll(std::vector<Record>& out) const {
        out.clear();
        out.reserve(m_ByID.size());
        for (auto& kv : m_ByID) out.push_back(*kv.second);
        return (int)out.size();
    }
    int GetByInstrument(const std::string& instrumentID, std::vector<Record>& out) const {
        out.clear();
        auto it = m_IDsByInstrument.find(instrumentID);
        if (it != m_IDsByInstrument.end()) {
            for (int id : it->second) {
                auto r = m_ByID.find(id);
                if (r != m_ByID.end()) out.push_back(*r->second);
            }
        }
        return (int)out.size();
    }
    // Whether records of the instrument are stored; safe without the owner's lock (a record
    // stored or removed meanwhile may or may not be seen).
    bool HoldsInstrument(std::string_view instrumentID) const {
        uint8_t held = 0;
        return m_Held.CopyOut(instrumentID, held) && held != 0;
    }
    bool GetIDsOfInstrument(const std::string& instrumentID, const std::set<int>*& p) const {
        auto it = m_IDsByInstrument.find(instrumentID);
        p = it == m_IDsByInstrument.end() ? nullptr : &it->second;
        return p != nullptr;
    }
    void GetAllIDs(std::vector<int>& out) const {
        out.assign(m_AllIDs.begin(), m_AllIDs.end());
    }
    void GetAllKeys(std::vector<Key>& out) const {
        out.clear();
        out.reserve(m_ByKey.size());
        for (auto& kv : m_ByKey) out.push_back(kv.first);
    }

    size_t Size() const { return m_ByKey.size(); }
    // Grows whenever a record is added or removed; pointers taken from the set stay valid
    // while it is unchanged.
    unsigned GetShapeVersion() const { return m_ShapeVersion; }

    // Walks without copying. F returns true to stop; the result says whether it stopped.
    template <class F>
    bool AnyOfInstrument(const std::string& instrumentID, F f) const {
        auto it = m_IDsByInstrument.find(instrumentID);
        if (it == m_IDsByInstrument.end()) return false;
        for (int id : it->second) {
            auto r = m_ByID.find(id);
            if (r != m_ByID.end() && f(static_cast<const Record&>(*r->second))) return true;
        }
        return false;
    }
    template <class F>
    bool AnyByID(F f) const {
        for (auto& kv : m_ByID)
            if (f(static_cast<const Record&>(*kv.second))) return true;
        return false;
    }
    // In key order, with a pointer to the stored record.
    template <class F>
    void ForEachByKey(F f) {
        for (auto& kv : m_ByKey) f(kv.first, kv.second.record.get());
    }
    // In record-ID order.
    template <class F>
    void ForEachByID(F f) {
        for (auto& kv : m_ByID) f(kv.first, kv.second);
    }

    // A record changed in place through GetPtr takes a new update sequence; the
    // caller stores the result into the record's UpdateSeq.
    int MarkChanged(int recordID) {
        (void)recordID;
        return NextSeq();
    }

    int GetLastUpdateSeq() const { return m_LastUpdateSeq; }
    const std::string& GetQueryFilter() const { return m_QryFilter; }
    const std::set<std::string>& GetQueryInstruments() const { return m_QryInstruments; }

private:
    struct Entry {
        std::unique_ptr<Record> record;
        int id;
    };

    // Inserts or overwrites the record of its key; returns its record ID.
    int Put(Record& record) {
        Key key(record);
        auto it = m_ByKey.find(key);
        if (it != m_ByKey.end()) {
            Stamps::Set(record, it->second.id, NextSeq());
            *it->second.record = record;
            return it->second.id;
        }
        int id = m_pRecordIDCounter->fetch_add(1) + 1;
        Stamps::Set(record, id, NextSeq());
        Entry entry;
        entry.record.reset(new Record(record));
        entry.id = id;
        Record* p = entry.record.get();
        m_ByKey.insert(std::make_pair(key, std::move(entry)));
        m_ByID[id] = p;
        std::string inst = PlatformDataSetKeyInstrument(key);
        m_KeysByInstrument[inst].insert(key);
        std::set<int>& ids = m_IDsByInstrument[inst];
        if (ids.empty()) m_Held.Set(inst, 1);
        ids.insert(id);
        m_AllIDs.insert(id);
        ++m_ShapeVersion;
        return id;
    }

    int NextSeq() {
        int s = m_pUpdateSeqCounter->fetch_add(1) + 1;
        m_LastUpdateSeq = s;
        return s;
    }

    std::string m_QryFilter;
    std::multimap<Key, Record> m_QryBuffer;
    std::set<std::string> m_QryInstruments;
    std::map<Key, Entry> m_ByKey;
    std::map<int, Record*> m_ByID;
    std::map<std::string, std::set<Key>> m_KeysByInstrument;
    std::unordered_map<std::string, std::set<int>> m_IDsByInstrument;  // asked once a quote
    CIdMap<uint8_t> m_Held;  // 1 for the instruments of m_IDsByInstrument, 0 for those gone from it
    std::set<int> m_AllIDs;
    std::atomic<int>* m_pRecordIDCounter;
    std::atomic<int>* m_pUpdateSeqCounter;
    int m_LastUpdateSeq;
    unsigned m_ShapeVersion = 0;
};
