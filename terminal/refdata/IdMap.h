#pragma once
// Records by id text, found by id in constant work: an open-addressing index over blocks that
// keep each id, padded to a fixed width, just before its record. A lookup pads the id on the
// stack, hashes the fixed-width words and compares them; no string is built. Records never move
// once stored. clear() keeps the index's size, so a map sized for one trading day is not grown
// again the next; Reserve sizes it at once when the count is known. The lists walk in id order.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

template <class V>
class CIdMap {
public:
    CIdMap() = default;
    CIdMap(const CIdMap&) = delete;
    CIdMap& operator=(const CIdMap&) = delete;

    V* Find(std::string_view id) {
        const Key key(id);
        const int32_t n = IndexOf(key, id);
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
        const Key key(id);
        const int32_t n = IndexOf(key, id);
        return n >= 0 ? At(n) : Add(key, id);
    }

    // Sizes the index for count ids, so that storing them does not grow it.
    void Reserve(size_t count) {
        size_t want = 16;
        while (want < count * 2) want *= 2;
        if (want > m_Slots.size()) Rehash(want);
    }

    bool empty() const { return m_Count == 0; }
    size_t size() const { return m_Count; }
    void clear() {
        m_Count = 0;
        m_Blocks.clear();
        m_Slots.assign(m_Slots.size(), Slot{0, -1});
        m_Order.clear();
        m_LongIds.clear();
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
    static constexpr size_t kWords = 4;  // ids of up to 32 bytes are kept padded in place

    // The id zero-padded to the fixed width, with its length (ids may hold zero bytes). The words
    // are read with at most two loads each, never past the id's end; the hash multiplies them
    // side by side and mixes once, so a short id costs a few instructions.
    struct Key {
        uint64_t Words[kWords];
        uint32_t Len;
        uint32_t Hash;
        explicit Key(std::string_view id) : Len(static_cast<uint32_t>(id.size())) {
            const char* p = id.data();
            const size_t n = id.size();
            for (size_t k = 0; k < kWords; ++k) Words[k] = n > 8 * k ? Load(p + 8 * k, n - 8 * k) : 0;
            if (Short()) {
                uint64_t h = (Words[0] * 0x9E3779B97F4A7C15ull) ^ (Words[1] * 0xC2B2AE3D27D4EB4Full) ^
                             (Words[2] * 0x165667B19E3779F9ull) ^ (Words[3] * 0xD6E8FEB86659FD93ull) ^ Len;
                h ^= h >> 32;
                Hash = static_cast<uint32_t>((h * 0xBF58476D1CE4E5B9ull) >> 32);
            } else {
                const size_t h = std::hash<std::string_view>()(id);
                Hash = static_cast<uint32_t>(h ^ (h >> 32));
            }
        }
        bool Short() const { return Len <= sizeof(Words); }

        // The first min(n, 8) bytes at p as a little-endian word, zero above them.
        static uint64_t Load(const char* p, size_t n) {
            if (n >= 8) {
                uint64_t w;
                memcpy(&w, p, 8);
                return w;
            }
            if (n >= 4) {
                uint32_t lo, hi;
                memcpy(&lo, p, 4);
                memcpy(&hi, p + n - 4, 4);
                return lo | static_cast<uint64_t>(hi) << (8 * (n - 4));
            }
            const auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i); };
            return byte(0) | byte(n / 2) | byte(n - 1);
        }
    };

    struct Slot {
        uint32_t Hash;
        int32_t Index;  // -1: free
    };

    // The padded id and its record start on one cache line, so that the compare fetches the
    // record's first bytes too.
    struct alignas(64) Entry {
        uint64_t Words[kWords];
        uint32_t Len = 0;
        V Value;
    };
    Entry& EntryAt(int32_t n) const {
        return m_Blocks[static_cast<size_t>(n >> kBlockShift)][n & (kBlockSize - 1)];
    }
    V& At(int32_t n) { return EntryAt(n).Value; }

    bool Same(int32_t n, const Key& key, std::string_view id) const {
        const Entry& e = EntryAt(n);
        if (e.Len != key.Len) return false;
        if (!key.Short()) return m_LongIds.at(n) == id;
        return ((e.Words[0] ^ key.Words[0]) | (e.Words[1] ^ key.Words[1]) | (e.Words[2] ^ key.Words[2]) |
                (e.Words[3] ^ key.Words[3])) == 0;
    }

    int32_t IndexOf(const Key& key, std::string_view id) const {
        if (m_Slots.empty()) return -1;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = key.Hash & mask;; i = (i + 1) & mask) {
            const Slot& s = m_Slots[i];
            if (s.Index < 0) return -1;
            if (s.Hash == key.Hash && Same(s.Index, key, id)) return s.Index;
        }
    }

    V& Add(const Key& key, std::string_view id) {
        const int32_t n = static_cast<int32_t>(m_Count);
        if ((n & (kBlockSize - 1)) == 0) m_Blocks.emplace_back(new Entry[kBlockSize]());
        Entry& e = EntryAt(n);
        memcpy(e.Words, key.Words, sizeof(e.Words));
        e.Len = key.Len;
        if (!key.Short()) m_LongIds.emplace(n, std::string(id));
        ++m_Count;
        m_Order.emplace(std::string(id), n);
        // At most half full, so that probes stay short and always end at a free slot.
        if (m_Count * 2 > m_Slots.size()) Rehash(m_Slots.empty() ? 16 : m_Slots.size() * 2);
        Place(Slot{key.Hash, n});
        return e.Value;
    }

    void Rehash(size_t slots) {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.assign(slots, Slot{0, -1});
        for (const Slot& s : old)
            if (s.Index >= 0) Place(s);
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
    std::unordered_map<int32_t, std::string> m_LongIds;  // ids longer than the fixed width
};
