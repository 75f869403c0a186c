// The keyed report list: one row per record, the row's item data is the record's RecordID;
// each incoming record turns into the cells whose callback reports a change.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <wx/utils.h>

#include "terminal/config/PlatformConfig.h"
#include "terminal/widgets/list/ExtListCtrl.h"

// Holds one heap copy of each record and mirrors its changes into the list. Batch and single
// updates all go through UpdateItem, which finds or makes the copy and its row, asks the callback
// about each mapped column and sends the resulting cells as one batch. ApplyResortRule then
// decides once per call whether to sort again. The id map, the key map and the instrument index
// describe the same copies, so adding or removing a record has to touch all three, under the
// recursive lock. Columns and m_mapColumnIndex must be set up before data arrives.
constexpr long kDataListStyle = wxLC_EXT_ALTERNATE_ROWS | wxLC_SORT_ASCENDING | wxLC_SORT_DESCENDING | wxLC_REPORT
                                | wxLC_VRULES;  // 0x10C021

// Key must be constructible from a Record, ordered by operator<, and have the character arrays
// Account and InstrumentID. Record needs RecordID and UpdateSeq and must be plain data, because
// updates copy it with memcpy.
template <class Key, class Record>
class CDataListCtrl : public wxExtListCtrl {
public:
    // (record, stored copy before this update, default colour, column id, display column, row,
    //  new record, item to fill) -> the cell must be written.
    typedef bool (*ItemTextCallback)(const Record* record, const Record* stored, uint32_t textColour, int columnId,
                                     int columnIndex, int row, bool isNew, wxExtListItem* item);

    CDataListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, ItemTextCallback callback,
                  const wxString& name = "listCtrl")
        : wxExtListCtrl(parent, id, pos, size, kDataListStyle, wxDefaultValidator, name), m_callback(callback)
    {
    }
    // The maps hold raw pointers and would not free the copies themselves.
    ~CDataListCtrl() override { ClearAll(); }

    uint32_t m_TextColour = 0;
    // Column id to display column. An index below 0 or beyond the last column hides the field:
    // UpdateItem skips it without asking the callback.
    std::map<int, int> m_mapColumnIndex;

    void SetData(const std::vector<Record>& records)
    {
        wxBusyCursor busy;
        ClearAll();
        Freeze();
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            // No cell refresh here: the control is frozen, and Thaw repaints the row area once for
            // the whole load.
            ApplyResortRule(UpdateAll(records, false));
        }
        Thaw();
    }

    // Adds and changes only: a stored record that is missing from the batch keeps its row.
    void UpdateData(const std::vector<Record>& records)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        ApplyResortRule(UpdateAll(records, true));
    }

    void UpdateOne(const Record& record)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        bool changed = false;
        UpdateItem(record, changed, true);
        ApplyResortRule(changed);
    }

    void UpdateInstrumentData(const std::string& account, const std::string& instrument,
                              const std::vector<Record>& records, const std::set<int32_t>& ids)
    {
        // For a set built from the records, a repeated RecordID makes the counts differ, and the
        // call then changes nothing.
        if (ids.size() != records.size()) return;
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const bool sortChanged = UpdateAll(records, true);
        auto a = m_instrumentIndex.find(account);
        if (a != m_instrumentIndex.end()) {
            auto i = a->second.find(instrument);
            // The batch is already applied, so the index includes the ids it brought and a
            // different size points to leftovers: index {1, 2, 3} against ids {1, 3} leaves 2 to
            // be removed.
            if (i != a->second.end() && i->second.size() != ids.size()) {
                // RemoveById erases from the very set walked here, so the ids are collected first.
                std::vector<int32_t> gone;
                for (int32_t id : i->second)
                    if (!ids.count(id)) gone.push_back(id);
                for (int32_t id : gone) {
                    const long row = FindItemByData(id);
                    if (row >= 0) DeleteItem(row);
                    RemoveById(id);
                }
            }
        }
        ApplyResortRule(sortChanged);
    }

    void DeleteOne(const Key& key)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto it = m_keyStore.find(key);
        if (it == m_keyStore.end() || !it->second) return;
        const int32_t id = it->second->RecordID;
        const long row = FindItemByData(id);
        if (row >= 0) DeleteItem(row);
        RemoveById(id);
    }

    // Copies the record out, so the caller can use it after the lock is released; out is written
    // only on success.
    bool GetValueByRow(int row, Record& out)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const long data = GetItemData(row);
        auto it = m_idStore.find((int32_t)data);
        if (it == m_idStore.end() || !it->second) return false;
        out = *it->second;
        return true;
    }

    void ClearAll()
    {
        DeleteAllItems();
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        Clear();
    }

    // The mutex is recursive, so a caller may hold it across several calls that lock it again.
    std::recursive_mutex& GetLock() { return m_lock; }

private:
    // A field that fills its whole array has no terminator; strnlen keeps the read inside the
    // array.
    static std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

    // Applies each record in order; true when any changed a cell of the sort column.
    bool UpdateAll(const std::vector<Record>& records, bool refresh)
    {
        bool sortChanged = false;
        for (const Record& r : records) {
            bool changed = false;
            UpdateItem(r, changed, refresh);
            // UpdateItem resets its flag on entry, so the results are gathered here; otherwise
            // only the last record would count.
            sortChanged |= changed;
        }
        return sortChanged;
    }

    void UpdateItem(const Record& record, bool& sortCellChanged, bool refresh)
    {
        sortCellChanged = false;
        auto found = m_idStore.find(record.RecordID);
        const bool known = found != m_idStore.end() && found->second;
        // Compared for equality, not order: a lower UpdateSeq than the stored one is still
        // applied.
        if (known && found->second->UpdateSeq == record.UpdateSeq) return;
        const int columns = GetColumnCount();
        // Returns before storing anything, so the same UpdateSeq can still be applied once columns
        // exist.
        if (columns <= 0) return;
        long row = -1;
        Record* stored = nullptr;
        if (!known) {
            // A record renumbered by a re-query takes over the row its key already has.
            auto byKey = m_keyStore.find(Key(record));
            if (byKey != m_keyStore.end() && byKey->second) {
                // Copied out because RemoveById frees the record it came from.
                const int32_t oldId = byKey->second->RecordID;
                row = FindItemByData(oldId);
                RemoveById(oldId);
            }
            stored = InsertRecord(record);
            if (row >= 0) SetItemData(row, (long)record.RecordID);
            else row = InsertItem(GetItemCount(), wxString(), (long)record.RecordID);
        } else {
            stored = found->second;
            if (!SameKey(*stored, record)) Rekey(stored, record);  // may delete a row
            // Looked up after Rekey, since a row deleted there shifts the others: deleting row 2
            // turns row 5 into row 4.
            row = FindItemByData(record.RecordID);
        }
        const int sortColumn = GetSortColumn();
        std::vector<wxExtListItem*> batch;
        for (const auto& entry : m_mapColumnIndex) {
            const int index = entry.second;
            if (index < 0 || index >= columns) continue;
            wxExtListItem* item = new wxExtListItem;
            item->m_mask = 0;
            // For a known record, stored still has the previous values here, so the callback can
            // compare. For a new one it already equals the record, and isNew tells the two cases
            // apart.
            if (m_callback && m_callback(&record, stored, m_TextColour, entry.first, index, (int)row, !known, item)) {
                // The row's item data is its RecordID; dropping this bit keeps the callback from
                // overwriting it and breaking FindItemByData.
                if (index == 0) item->m_mask &= ~wxLIST_MASK_DATA;
                batch.push_back(item);
                if (index == sortColumn) sortCellChanged = true;
            } else {
                delete item;
            }
        }
        if (!batch.empty()) {
            SetItems(batch, refresh);
            for (wxExtListItem* item : batch) delete item;
        }
        // Every new UpdateSeq brings the whole record: hidden fields must not go stale.
        if (known) std::memcpy(static_cast<void*>(stored), &record, sizeof(Record));
    }

    Record* InsertRecord(const Record& record)
    {
        const Key key(record);
        auto found = m_idStore.find(record.RecordID);
        if (found != m_idStore.end() && found->second) {
            std::memcpy(static_cast<void*>(found->second), &record, sizeof(Record));
            return found->second;
        }
        // Both maps point to this one copy. Clear frees through m_idStore, so a copy must not be
        // left out of that map.
        Record* copy = new Record(record);
        m_keyStore[key] = copy;
        m_idStore[record.RecordID] = copy;
        m_instrumentIndex[FieldText(key.Account, sizeof(key.Account))][FieldText(key.InstrumentID, sizeof(key.InstrumentID))]
            .insert(record.RecordID);
        return copy;
    }

    static bool SameKey(const Record& a, const Record& b)
    {
        const Key ka(a), kb(b);
        return !(ka < kb) && !(kb < ka);
    }

    // A number the service gave to another record: the stored copy moves to the new key.
    void Rekey(Record* stored, const Record& record)
    {
        Unindex(stored);
        const Key key(record);
        auto other = m_keyStore.find(key);
        // Another record already has the new key. One key has one row, so that record goes, with
        // its row, before the key is assigned again.
        if (other != m_keyStore.end() && other->second && other->second != stored) {
            const long row = FindItemByData(other->second->RecordID);
            if (row >= 0) DeleteItem(row);
            RemoveRecord(other->second);
        }
        m_keyStore[key] = stored;
        m_instrumentIndex[FieldText(key.Account, sizeof(key.Account))][FieldText(key.InstrumentID, sizeof(key.InstrumentID))]
            .insert(record.RecordID);
    }

    // Forgets the stored copy's key and index entries, those that still point to it.
    void Unindex(Record* stored)
    {
        // The key is rebuilt from the copy's own fields, so this has to run before they are
        // overwritten.
        const Key key(*stored);
        auto a = m_instrumentIndex.find(FieldText(key.Account, sizeof(key.Account)));
        if (a != m_instrumentIndex.end()) {
            auto i = a->second.find(FieldText(key.InstrumentID, sizeof(key.InstrumentID)));
            if (i != a->second.end()) i->second.erase(stored->RecordID);
        }
        auto k = m_keyStore.find(key);
        if (k != m_keyStore.end() && k->second == stored) m_keyStore.erase(k);
    }

    void RemoveById(int32_t id)
    {
        auto it = m_idStore.find(id);
        if (it != m_idStore.end() && it->second) RemoveRecord(it->second);
    }

    // Removes data only; the caller deletes the row or gives it to another record.
    void RemoveRecord(Record* stored)
    {
        Unindex(stored);
        m_idStore.erase(stored->RecordID);
        delete stored;
    }

    void Clear()
    {
        std::vector<Record*> copies;
        for (auto& e : m_idStore) copies.push_back(e.second);
        m_keyStore.clear();
        m_idStore.clear();
        m_instrumentIndex.clear();
        for (Record* r : copies) delete r;
    }

    void ApplyResortRule(bool sortCellChanged)
    {
        if (GetSortColumn() < 0) return;
        // Above the limit the sort is switched off even if no sort cell changed. GetSortColumn
        // then returns -1, and later updates stop at the check above until a header click starts a
        // sort again.
        if (GetItemCount() > PlatformCfg::MaxItemCountForAutoResort) ClearSortIndicator();
        else if (sortCellChanged) ResortByHeader();
    }

    std::recursive_mutex m_lock;
    std::map<std::string, std::map<std::string, std::set<int32_t>>> m_instrumentIndex;
    std::map<int32_t, Record*> m_idStore;
    std::map<Key, Record*> m_keyStore;
    ItemTextCallback m_callback;
};
