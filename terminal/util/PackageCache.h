// Fixed-size ring of self-describing packages: 28-byte head, payload, zero fill to a
// multiple of 4, 4-byte tail mark. Producers append whole packages, one consumer peeks
// and deletes them. Never grows, never overwrites unread bytes, never blocks.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

// Head of every package in the ring; also the record head of the package recording file.
struct PackageHead {
    uint32_t Magic;    // 0xA973B71C, written by AddPackage
    int32_t CMDID;     // kind of package; 0 marks one cancelled by ClearCmd
    int32_t Param1;
    int32_t Param2;
    int32_t DataLen;   // payload length in bytes
    int32_t Reserved;
    int32_t Param3;
};
static_assert(sizeof(PackageHead) == 28, "PackageHead is 28 bytes");
static_assert(offsetof(PackageHead, Magic) == 0, "");
static_assert(offsetof(PackageHead, CMDID) == 4, "");
static_assert(offsetof(PackageHead, Param1) == 8, "");
static_assert(offsetof(PackageHead, Param2) == 12, "");
static_assert(offsetof(PackageHead, DataLen) == 16, "");
static_assert(offsetof(PackageHead, Reserved) == 20, "");
static_assert(offsetof(PackageHead, Param3) == 24, "");

// The cache's critical section. Not re-entrant (no operation of the cache takes it twice):
// taking and releasing it without contention costs one atomic exchange and one store, so a
// single writer pays little for the several-writers guarantee of lock mode 1. It fills a cache
// line of its own, so that taking it never disturbs a reader's data beside it on the heap.
class alignas(64) CPackageCacheLock {
public:
    void Lock() {
        while (m_held.exchange(true, std::memory_order_acquire)) {
            // Wait reading only, so that the holder's line is not pulled away on every turn.
            for (int spins = 0; m_held.load(std::memory_order_relaxed); ++spins) {
                if (spins < 100)
                    Relax();
                else
                    std::this_thread::yield();
            }
        }
    }
    void Unlock() { m_held.store(false, std::memory_order_release); }

private:
    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    std::atomic<bool> m_held{false};
};

class CPackageCache {
public:
    static constexpr uint32_t HeadMagic = 0xA973B71Cu;
    static constexpr uint32_t TailMagic = 0x5A7B9C2Du;

    // lockMode 0: no locks (one thread); 1: writers serialise, one reader without a lock;
    // 2: readers serialise, one writer without a lock; other values: one lock for both sides.
    CPackageCache(int32_t size, int32_t lockMode);
    ~CPackageCache();
    CPackageCache(const CPackageCache&) = delete;
    CPackageCache& operator=(const CPackageCache&) = delete;

    // Size raised to a multiple of 4; size <= 0 keeps the old size. Empties the ring.
    // Not to be called while other threads use the cache.
    void Allocate(int32_t size);

    // Appends head + payload. head->Magic is overwritten. False (nothing written) when head
    // is null, DataLen is negative, the payload is missing, or the package does not fit.
    bool AddPackage(PackageHead* head, const void* payload,
                    int32_t* outStartOff = nullptr, int32_t* outNewSetOff = nullptr);
    bool AddPackage(int32_t cmdId, int32_t param1, int32_t param2, int32_t param3,
                    int32_t dataLen, const void* payload,
                    int32_t* outStartOff = nullptr, int32_t* outNewSetOff = nullptr);

    // DataLen of the oldest package, 0 when there is none.
    int32_t PeekPackageLen();
    // Copies the oldest package without removing it. With a payload buffer smaller than
    // DataLen: false, the head is still copied and the package stays.
    bool PeekPackage(PackageHead* outHead, void* payload, int32_t capacity,
                     int32_t* outGetOff = nullptr);
    // Removes the oldest package. outOriGetOff is the read offset before resynchronisation.
    bool DeleteCurPackage(int32_t* outOriGetOff = nullptr, int32_t* outNewGetOff = nullptr);

    bool IsEmpty();
    void Clear();
    // Sets CMDID to 0 in every unread package of that kind (lock mode 3 only). Only packages
    // the resynchronisation would accept are touched.
    void ClearCmd(int32_t cmd);

    int32_t GetSize() const { return Size; }
    int32_t GetLockMode() const { return LockMode; }

protected:
    using LockType = CPackageCacheLock;

    int32_t ReadWrapped(int32_t off, void* dst, int32_t len) const;
    int32_t WriteWrapped(int32_t off, const void* src, int32_t len);
    // Whether a whole package (head mark, length, tail mark) starts at off within unread bytes;
    // head and len (all its bytes) receive it.
    bool WholePackageAt(int32_t off, int64_t unread, PackageHead& head, int64_t& len) const;
    // Moves GetOff forward, 4 bytes at a time, until it starts a whole valid package, and
    // copies that package's head to outHead (optional). False when no package is left.
    bool SkipToValidPackage(PackageHead* outHead);
    // x modulo Size for 0 <= x < 2 * Size.
    int32_t Wrap(int64_t x) const { return static_cast<int32_t>(x >= Size ? x - Size : x); }
    int32_t UnreadBytes(int32_t getOff, int32_t setOff) const {
        return setOff >= getOff ? setOff - getOff : Size - getOff + setOff;
    }

    // The reader's view of SetOff, refreshed only when it equals getOff. A stale value
    // only hides packages: the ring before any published SetOff holds whole packages.
    int32_t ReaderSetOff(int32_t getOff);
    // The writer's view of GetOff, refreshed only when the room it shows is too small.
    // A stale value only hides free room.
    int32_t WriterGetOff(int64_t needed);
    // Writer side: a hint to the processor after a package of len bytes ended at setOff.
    void PrefetchForWriting(int32_t setOff, int64_t len);

    uint8_t* Buffer = nullptr;
    int32_t Size = 0;
    int32_t LockMode = 0;
    LockType* ReadLock = nullptr;
    LockType* WriteLock = nullptr;
    // Each side stores only its own offset (release) and reads the other's (acquire); the
    // two sides' data sit on separate cache lines.
    alignas(64) std::atomic<int32_t> GetOff{0};
    int32_t m_seenSetOff = 0;  // reader side
    int32_t m_checkedOff = -1; // reader side: GetOff of a package found whole, until GetOff moves
    int32_t m_checkedLen = 0;  // and that package's length
    alignas(64) std::atomic<int32_t> SetOff{0};
    int32_t m_seenGetOff = 0;  // writer side
};
