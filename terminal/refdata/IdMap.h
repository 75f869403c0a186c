#pragma once
// Records by id text, found by id in constant work: a compact open-addressing index (each slot
// one word: the id's hash and the number of its entry) over entries that keep each id, padded to
// a fixed width, on the cache line where its record starts. A lookup pads the id on the stack,
// hashes the words, finds the entry from its number without a memory read and compares the
// words there while the record's lines are fetched; no string is built. Entries live in blocks
// that double in size and never move. clear() keeps the index's size, so a map sized for one
// trading day is not grown again the next; Reserve sizes it at once when the count is known.
// The lists walk in id order.
//
// One writer at a time (the owner's lock). Readers may run beside the writer without the lock
// through Contains and CopyOut: an index is only ever added to (a grown index, or the one that
// RemoveIf replaced, is kept for readers still probing it until clear(); so are the entries of
// removed ids), and CopyOut copies a record again when the writer changed it meanwhile (a change
// count per entry, odd while a change runs). Find, Read and ForEach hand out references: they
// are for code holding the owner's lock. clear() must not run beside readers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace idmap_detail {

// Copies a record that the writer may be changing, in 16-byte pieces with no loop (so that no
// library copy is called). The copy may be torn; the caller checks the entry's change count
// after it and copies again. The race is the design's, so the thread checker looks away here.
typedef char Piece __attribute__((vector_size(16), aligned(1), may_alias));

template <size_t... I>
__attribute__((no_sanitize("thread"), always_inline)) inline void CopyPieces(const char* from, char* to,
                                                                             std::index_sequence<I...>) {
    ((*reinterpret_cast<Piece*>(to + 16 * I) = *reinterpret_cast<const Piece*>(from + 16 * I)), ...);
}

template <class T>
__attribute__((no_sanitize("thread"))) inline void CopyRacing(const T& from, T& to) {
    static_assert(std::is_trivially_copyable<T>::value, "records are copied as bytes");
    const char* f = reinterpret_cast<const char*>(&from);
    char* t = reinterpret_cast<char*>(&to);
    if constexpr (sizeof(T) < 16) {
        __builtin_memcpy(t, f, sizeof(T));
    } else {
        CopyPieces(f, t, std::make_index_sequence<sizeof(T) / 16>());
        if constexpr (sizeof(T) % 16 != 0)  // the last piece overlaps the one before it
            *reinterpret_cast<Piece*>(t + sizeof(T) - 16) = *reinterpret_cast<const Piece*>(f + sizeof(T) - 16);
    }
}

// The fences around a change and a copy. The thread checker knows no fences and reads no
// racing copy: under it the change count's own loads and stores are all it sees.
inline void Fence(std::memory_order order) {
#if !defined(__SANITIZE_THREAD__)
    std::atomic_thread_fence(order);
#else
    (void)order;
#endif
}

}  // namespace idmap_detail

template <class V>
class CIdMap {
public:
    CIdMap() = default;
    ~CIdMap() { FreeBlocks(); }
    CIdMap(const CIdMap&) = delete;
    CIdMap& operator=(const CIdMap&) = delete;

    // The stored record of id, or null. The record is the writer's: hold the owner's lock.
    const V* Find(std::string_view id) const {
        const Entry* e = Lookup(Key(id), id);
        return e ? &e->Value : nullptr;
    }

    // Whether id is stored; safe beside the writer.
    bool Contains(std::string_view id) const { return Lookup(Key(id), id) != nullptr; }

    // Calls read(record) when id is stored; whether it is. Hold the owner's lock.
    template <class F>
    bool Read(std::string_view id, F& read) const {
        const V* v = Find(id);
        if (v) read(*v);
        return v != nullptr;
    }

    // Copies pick(record) into out, safe beside the writer; false when id is not stored or pick
    // gives null. pick may run more than once and reads only what it needs to choose: members
    // the writer changes are atomics.
    template <class T, class Pick>
    bool CopyOut(std::string_view id, Pick&& pick, T& out) const {
        const Entry* e = Lookup(Key(id), id);
        if (!e) return false;
        for (int round = 0;; ++round) {
            const uint32_t before = e->Changes.load(std::memory_order_acquire);
            if (before & 1) {
                if (round > 64) std::this_thread::yield();
                continue;
            }
            const T* from = pick(e->Value);
            if (from) idmap_detail::CopyRacing(*from, out);
            idmap_detail::Fence(std::memory_order_acquire);
            if (e->Changes.load(std::memory_order_relaxed) == before) return from != nullptr;
        }
    }
    bool CopyOut(std::string_view id, V& out) const {
        return CopyOut(id, [](const V& v) { return &v; }, out);
    }

    // Calls change(record, added) on the record of id, default-made and added when new. The
    // writer's only way to change a record, so that readers beside it see the change whole.
    template <class F>
    void Update(std::string_view id, F&& change) {
        const Key key(id);
        if (Entry* e = Lookup(key, id)) {
            const uint32_t n = e->Changes.load(std::memory_order_relaxed);
            e->Changes.store(n + 1, std::memory_order_relaxed);
            idmap_detail::Fence(std::memory_order_release);
            change(e->Value, false);
            e->Changes.store(n + 2, std::memory_order_release);
            return;
        }
        const uint32_t n = Add(key, id);
        change(EntryAt(n).Value, true);
        Place(SlotWord(key.Hash, n));  // readers find it only now, whole
    }
    void Set(std::string_view id, const V& value) {
        Update(id, [&value](V& v, bool) { v = value; });
    }

    // Sizes the index for count ids, so that storing them does not grow it.
    void Reserve(size_t count) {
        size_t want = 16;
        while (want < count * 2) want *= 2;
        if (!m_Table || want > m_Table->Mask + 1) Rehash(want);
    }

    // Forgets every id for which drop(id, record) is true; how many. A new index of the ids kept
    // replaces the current one; a reader probing the old one may still find a dropped record,
    // whole, until clear().
    template <class F>
    size_t RemoveIf(F&& drop) {
        size_t removed = 0;
        for (auto it = m_Order.begin(); it != m_Order.end();) {
            if (drop(it->first, static_cast<const V&>(EntryAt(it->second).Value))) {
                it = m_Order.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        if (removed == 0) return 0;
        size_t slots = 16;
        while (slots < m_Order.size() * 2) slots *= 2;
        std::unique_ptr<Table> kept(new Table{slots - 1, std::unique_ptr<Slot[]>(new Slot[slots]())});
        m_Table = kept.get();
        for (auto& kv : m_Order) Place(SlotWord(Key(kv.first).Hash, static_cast<uint32_t>(kv.second)));
        m_Tables.push_back(std::move(kept));
        m_Current.store(m_Table, std::memory_order_release);
        return removed;
    }

    bool empty() const { return m_Order.empty(); }
    size_t size() const { return m_Order.size(); }
    void clear() {
        m_Count = 0;
        FreeBlocks();
        m_Order.clear();
        if (!m_Table) return;
        for (size_t i = 0; i <= m_Table->Mask; ++i) m_Table->Slots[i].store(0, std::memory_order_relaxed);
        while (m_Tables.size() > 1) m_Tables.erase(m_Tables.begin());
    }

    // f(const std::string& id, const V& record) for every record in id order. Hold the owner's lock.
    template <class F>
    void ForEach(F&& f) const {
        for (auto& kv : m_Order) f(kv.first, static_cast<const V&>(EntryAt(kv.second).Value));
    }

private:
    static constexpr uint32_t kFirstBlockShift = 6;  // block k holds 64 << k entries
    static constexpr size_t kMaxBlocks = 26;         // up to 64 * (2^26 - 1) entries
    static constexpr size_t kWords = 4;              // ids of up to 32 bytes are kept padded in place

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

    // The padded id and its record start on one cache line, so that the compare fetches the
    // record's first bytes too. Written whole before a slot names it; only Value and Changes
    // change afterwards.
    struct alignas(64) Entry {
        std::atomic<uint32_t> Changes{0};
        uint32_t Len = 0;
        uint64_t Words[kWords] = {};
        std::unique_ptr<const std::string> Long;  // the id when longer than the fixed width
        V Value{};
    };

    // A slot: the hash in the low half, the entry's number plus one in the high half; 0 is free.
    typedef std::atomic<uint64_t> Slot;
    static uint64_t SlotWord(uint32_t hash, uint32_t n) { return hash | static_cast<uint64_t>(n + 1) << 32; }
    struct Table {
        size_t Mask;
        std::unique_ptr<Slot[]> Slots;
    };

    // Entry n: its block from the position of n's top bit, with no read of memory but the
    // block's address.
    Entry& EntryAt(uint32_t n) const {
        const uint64_t q = (static_cast<uint64_t>(n) >> kFirstBlockShift) + 1;
        const uint32_t k = 63 - static_cast<uint32_t>(__builtin_clzll(q));
        const uint64_t first = ((uint64_t{1} << k) - 1) << kFirstBlockShift;
        return m_Blocks[k].load(std::memory_order_relaxed)[n - first];
    }

    static bool Same(const Entry& e, const Key& key, std::string_view id) {
        if (e.Len != key.Len) return false;
        if (!key.Short()) return *e.Long == id;
        return ((e.Words[0] ^ key.Words[0]) | (e.Words[1] ^ key.Words[1]) | (e.Words[2] ^ key.Words[2]) |
                (e.Words[3] ^ key.Words[3])) == 0;
    }

    Entry* Lookup(const Key& key, std::string_view id) const {
        const Table* t = m_Current.load(std::memory_order_acquire);
        if (!t) return nullptr;
        for (size_t i = key.Hash & t->Mask;; i = (i + 1) & t->Mask) {
            const uint64_t w = t->Slots[i].load(std::memory_order_acquire);
            if (w == 0) return nullptr;
            if (static_cast<uint32_t>(w) != key.Hash) continue;
            Entry& e = EntryAt(static_cast<uint32_t>(w >> 32) - 1);
            if (Same(e, key, id)) return &e;
        }
    }

    // Stores the id in a new entry; its number. Readers find it once placed.
    uint32_t Add(const Key& key, std::string_view id) {
        const uint32_t n = static_cast<uint32_t>(m_Count);
        const uint64_t q = (static_cast<uint64_t>(n) >> kFirstBlockShift) + 1;
        if ((q & (q - 1)) == 0 && n == ((q - 1) << kFirstBlockShift)) {  // the first of a block
            const uint32_t k = 63 - static_cast<uint32_t>(__builtin_clzll(q));
            if (k >= kMaxBlocks) throw std::length_error("id map full");
            m_Blocks[k].store(new Entry[size_t{1} << (k + kFirstBlockShift)](), std::memory_order_release);
        }
        Entry& e = EntryAt(n);
        memcpy(e.Words, key.Words, sizeof(e.Words));
        e.Len = key.Len;
        if (!key.Short()) e.Long.reset(new std::string(id));
        ++m_Count;
        m_Order.emplace(std::string(id), static_cast<int32_t>(n));
        // At most half full, so that probes stay short and always end at a free slot.
        if (!m_Table || m_Order.size() * 2 > m_Table->Mask + 1) Rehash(m_Table ? (m_Table->Mask + 1) * 2 : 16);
        return n;
    }

    // A new index with every entry of the current one, shown to readers once whole.
    void Rehash(size_t slots) {
        std::unique_ptr<Table> grown(new Table{slots - 1, std::unique_ptr<Slot[]>(new Slot[slots]())});
        const Table* old = m_Table;
        m_Table = grown.get();
        if (old)
            for (size_t i = 0; i <= old->Mask; ++i)
                if (const uint64_t w = old->Slots[i].load(std::memory_order_relaxed)) Place(w);
        m_Tables.push_back(std::move(grown));
        m_Current.store(m_Table, std::memory_order_release);
    }

    void Place(uint64_t word) {
        size_t i = static_cast<uint32_t>(word) & m_Table->Mask;
        while (m_Table->Slots[i].load(std::memory_order_relaxed)) i = (i + 1) & m_Table->Mask;
        m_Table->Slots[i].store(word, std::memory_order_release);
    }

    void FreeBlocks() {
        for (auto& block : m_Blocks) delete[] block.exchange(nullptr, std::memory_order_relaxed);
    }

    size_t m_Count = 0;                              // entries made since clear(), removed ones too
    std::atomic<Entry*> m_Blocks[kMaxBlocks] = {};  // ids and records by number
    Table* m_Table = nullptr;                        // the index the writer fills
    std::atomic<const Table*> m_Current{nullptr};    // the index readers probe
    std::vector<std::unique_ptr<Table>> m_Tables;    // every index since clear(), the writer's last
    std::map<std::string, int32_t> m_Order;          // id order for the lists
};
