/*
 * Keeps copies of byte blocks in one map, keyed by ids from a rising counter, with each operation
 * under the store's lock. A put first sweeps out expired entries and then adds its own; a get
 * copies out and leaves the entry in place until it is removed, swept or cleared.
 * InitShareDataStore also restarts the ids, so an id handed out earlier could then name a
 * different entry.
 */
#include "terminal/config/ShareDataStore.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "platform/win/Clock.h"
#include "terminal/util/CritSec.h"

namespace {

struct ShareDataEntry {
    int32_t ID = 0;
    int64_t PutTime = 0; // seconds since 1970
    std::string Name;
    std::unique_ptr<char[]> Data;
    int32_t Length = 0;
    int32_t Value = 0;
};

const int64_t kMaxAgeSeconds = 60;

struct Store {
    CCritSec Lock;
    int32_t NextID = 1;
    std::map<int32_t, ShareDataEntry> Entries;
};

Store& TheStore() {
    static Store* store = new Store; // lives to the process's end; threads may outlive statics
    return *store;
}

} // namespace

void InitShareDataStore() {
    Store& s = TheStore();
    CCritSecGuard guard(s.Lock);
    s.Entries.clear();
    s.NextID = 1;
}

void ReleaseShareDataStore() {
    Store& s = TheStore();
    CCritSecGuard guard(s.Lock);
    // NextID runs on, so a later put does not reuse an old id.
    s.Entries.clear();
}

bool PutShareData(const char* name, const void* data, int32_t& outId, int32_t length, int32_t value) {
    Store& s = TheStore();
    CCritSecGuard guard(s.Lock);
    const int64_t now = qm::WallSeconds();
    for (auto it = s.Entries.begin(); it != s.Entries.end();) {
        const int64_t put = it->second.PutTime;
        // Only a put checks the age, so an older entry stays readable until the next one. Without
        // the first test, an entry stamped before the clock was set back would stay until the
        // clock had passed its time again.
        if (put > now || now - put >= kMaxAgeSeconds)
            it = s.Entries.erase(it);
        else
            ++it;
    }

    ShareDataEntry entry;
    entry.ID = s.NextID++;
    entry.PutTime = now;
    if (name)
        entry.Name = name;
    if (data && length > 0) {
        entry.Data.reset(new (std::nothrow) char[length]);
        // If the allocation fails, the entry is still stored, with length 0 and no data, and the
        // put returns true.
        if (entry.Data) {
            std::memcpy(entry.Data.get(), data, static_cast<size_t>(length));
            entry.Length = length;
        }
    }
    entry.Value = value;
    outId = entry.ID;
    s.Entries[entry.ID] = std::move(entry);
    return true;
}

bool GetShareData(int32_t id, std::string* outName, void* buffer, int32_t* outLength, int32_t capacity,
                  int32_t* outValue) {
    Store& s = TheStore();
    CCritSecGuard guard(s.Lock);
    auto it = s.Entries.find(id);
    if (it == s.Entries.end())
        return false;
    const ShareDataEntry& e = it->second;
    // Checked before any output is written, so a failed call changes nothing. A call with a null
    // buffer skips the check and can be used to ask for the length first.
    if (e.Data && buffer && e.Length > capacity)
        return false;
    if (outName)
        *outName = e.Name;
    if (outLength)
        *outLength = e.Length;
    if (e.Data && buffer)
        std::memcpy(buffer, e.Data.get(), static_cast<size_t>(e.Length));
    if (outValue)
        *outValue = e.Value;
    return true;
}

bool RemoveShareData(int32_t id) {
    Store& s = TheStore();
    CCritSecGuard guard(s.Lock);
    return s.Entries.erase(id) > 0;
}
