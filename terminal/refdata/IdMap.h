#pragma once
// Records by id text, found by id in constant work: a hash index over blocks that keep each id
// just before its record, so that a lookup touches the index and then one stretch of memory.
// Records never move once stored. The lists walk them in id order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <class V>
class CIdMap {
public:
    CIdMap() = default;
    CIdMap(const CIdMap&) = delete;
    CIdMap& operator=(const CIdMap&) = delete;

    V* Find(std::string_view id) {
        const int32_t n = IndexOf(id);
        return n < 0 ? nullptr : &At(n);
    }
    const V* Find(std::string_view id) const { return const_cast<CIdMap*>(this)->Find(id); }

    // Calls read(record) when id is stored; whether it is.
    template <class F>
    bool Read(std::string_view id, F& read) const {
        const V* v = Find(id);
        if (v) read(*v);
        return v != nullptr;
    }

    // The record of id, default-made when new.
    V& operator[](std::string_view id) {
        const int32_t n = IndexOf(id);
        return n >= 0 ? At(n) : Add(id);
    }

    bool empty() const { return m_Count == 0; }
    size_t size() const { return m_Count; }
    void clear() {
        m_Count = 0;
        m_Blocks.clear();
        m_Slots.clear();
        m_Order.clear();
    }

    // f(const std::string& id, V& record) for every record in id order.
    template <class F>
    void ForEach(F&& f) {
        for (auto& kv : m_Order) f(kv.first, At(kv.second));
    }
    template <class F>
    void ForEach(F&& f) const {
        for (auto& kv : m_Order) f(kv.first, static_cast<const V&>(const_cast<CIdMap*>(this)->At(kv.second)));
    }

private:
    static constexpr int32_t kBlockShift = 6;  // 64 records a block
    static constexpr int32_t kBlockSize = 1 << kBlockShift;

    struct Slot {
        uint32_t Hash;
        int32_t Index;  // -1: free
    };

    static uint32_t HashOf(std::string_view id) {
        const size_t h = std::hash<std::string_view>()(id);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    struct Entry {
        std::string Id;
        V Value;
    };
    Entry& EntryAt(int32_t n) const {
        return m_Blocks[static_cast<size_t>(n >> kBlockShift)][n & (kBlockSize - 1)];
    }
    V& At(int32_t n) { return EntryAt(n).Value; }

    void Prefetch(int32_t n) const {
        const char* p = reinterpret_cast<const char*>(&EntryAt(n));
        for (size_t off = 0; off < sizeof(Entry); off += 64) __builtin_prefetch(p + off);
    }

    int32_t IndexOf(std::string_view id) const {
        if (m_Slots.empty()) return -1;
        const size_t mask = m_Slots.size() - 1;
        const uint32_t h = HashOf(id);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = m_Slots[i];
            if (s.Index < 0) return -1;
            if (s.Hash != h) continue;
            // The record is most likely the one: fetch it while the id is compared.
            Prefetch(s.Index);
            if (std::string_view(EntryAt(s.Index).Id) == id) return s.Index;
        }
    }

    V& Add(std::string_view id) {
        const int32_t n = static_cast<int32_t>(m_Count);
        if ((n & (kBlockSize - 1)) == 0) m_Blocks.emplace_back(new Entry[kBlockSize]());
        EntryAt(n).Id.assign(id.data(), id.size());
        ++m_Count;
        m_Order.emplace(EntryAt(n).Id, n);
        // At most half full, so that probes stay short and always end at a free slot.
        if (m_Count * 2 > m_Slots.size()) {
            std::vector<Slot> old;
            old.swap(m_Slots);
            m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot{0, -1});
            for (const Slot& s : old)
                if (s.Index >= 0) Place(s);
        }
        Place(Slot{HashOf(id), n});
        return At(n);
    }

    void Place(const Slot& slot) {
        const size_t mask = m_Slots.size() - 1;
        size_t i = slot.Hash & mask;
        while (m_Slots[i].Index >= 0) i = (i + 1) & mask;
        m_Slots[i] = slot;
    }

    size_t m_Count = 0;
    std::vector<std::unique_ptr<Entry[]>> m_Blocks;  // ids and records by index
    std::vector<Slot> m_Slots;                    // hash index
    std::map<std::string, int32_t> m_Order;       // id order for the lists
};
