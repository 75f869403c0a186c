// Fixed-size ring of self-describing packages: 28-byte head, payload, zero fill to a
// multiple of 4, 4-byte tail mark. Producers append whole packages, one consumer peeks
// and deletes them. Never grows, never overwrites unread bytes, never blocks.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A thread's mark in the cache's critical sections that it owns: how many of them it is inside
// through its owner's way in. Written only by its thread. Records outlive their threads (they
// go back to a pool and serve the next thread), so a lock may point at one at any time.
struct alignas(64) CPackageCacheLockOwner {
    std::atomic<int32_t> inside{0};
    // The calling thread's record. The program's own libraries are never loaded late, so the
    // thread's slot sits at a fixed place from the thread pointer: one load, no call.
    static CPackageCacheLockOwner* Mine() {
        static thread_local CPackageCacheLockOwner* mine __attribute__((tls_model("initial-exec"))) = nullptr;
        if (__builtin_expect(mine == nullptr, 0)) mine = Take(&mine);
        return mine;
    }

private:
    // A record from the pool, given back when the thread ends (and slot cleared then).
    static CPackageCacheLockOwner* Take(CPackageCacheLockOwner** slot);
};

// The cache's critical section. Not re-entrant (no operation of the cache takes it twice).
// A thread that has taken it many times in a row becomes its owner: the owner takes and
// releases it with plain stores, without an atomic read-modify-write, which on this processor
// waits until all of the owner's earlier stores (the last package's bytes) have reached the
// other cores. So a lone writer of lock mode 1 pays nothing for the several-writers guarantee.
// Any other thread takes a spin lock (one atomic exchange and one store); the first one to find
// an owner ends its ownership: it clears the owner, puts a memory barrier into every thread of
// the process (so that the owner either sees the change or is seen inside) and waits until the
// owner is out. A run of many takings by one thread is needed for each new ownership, so the
// barrier costs at most one in many. Without the process-wide barrier there is never an owner.
// It fills a cache line of its own, so that taking it never disturbs a reader's data beside it.
class alignas(64) CPackageCacheLock {
public:
    void Lock() {
        CPackageCacheLockOwner* me = CPackageCacheLockOwner::Mine();
        if (m_owner.load(std::memory_order_relaxed) == me) {
            const int32_t inside = me->inside.load(std::memory_order_relaxed);
            me->inside.store(inside + 1, std::memory_order_relaxed);
            // The other side of this pairing is the process-wide barrier in LockShared; here
            // only the compiler must keep the store before the load, and what follows after it.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (m_owner.load(std::memory_order_acquire) == me) {
                m_inByOwner = me;
                return;
            }
            me->inside.store(inside, std::memory_order_release);
        }
        LockShared(me);
    }
    void Unlock() {
        if (CPackageCacheLockOwner* me = m_inByOwner) {
            m_inByOwner = nullptr;
            me->inside.store(me->inside.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        } else {
            m_held.store(false, std::memory_order_release);
        }
    }

private:
    void LockShared(CPackageCacheLockOwner* me);

    std::atomic<bool> m_held{false};  // the spin lock of everyone but the owner
    CPackageCacheLockOwner* m_inByOwner = nullptr;  // the holder, when it came in as the owner
    std::atomic<CPackageCacheLockOwner*> m_owner{nullptr};
    // Under m_held: the last thread to take the spin lock and how many times in a row.
    const CPackageCacheLockOwner* m_lastTaker = nullptr;
    int32_t m_run = 0;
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

    // Copy len bytes out of or into the ring at off, in two pieces when they pass the end; 0
    // (nothing copied) without storage, with off outside the ring or len larger than it. Here,
    // so that the copies of a head or a mark become a few moves.
    int32_t ReadWrapped(int32_t off, void* dst, int32_t len) const {
        if (!Buffer || off < 0 || off >= Size || len < 0 || len > Size) return 0;
        const int32_t first = Size - off;
        if (len <= first) {
            std::memcpy(dst, Buffer + off, static_cast<size_t>(len));
        } else {
            std::memcpy(dst, Buffer + off, static_cast<size_t>(first));
            std::memcpy(static_cast<uint8_t*>(dst) + first, Buffer, static_cast<size_t>(len - first));
        }
        return len;
    }
    int32_t WriteWrapped(int32_t off, const void* src, int32_t len) {
        if (!Buffer || off < 0 || off >= Size || len < 0 || len > Size) return 0;
        const int32_t first = Size - off;
        if (len <= first) {
            std::memcpy(Buffer + off, src, static_cast<size_t>(len));
        } else {
            std::memcpy(Buffer + off, src, static_cast<size_t>(first));
            std::memcpy(Buffer, static_cast<const uint8_t*>(src) + first, static_cast<size_t>(len - first));
        }
        return len;
    }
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
    // Reader side, before GetOff moves to newGetOff: once a stretch of kReleaseBytes or more has
    // been read since the last time, its whole pages go back to the system (they are refilled
    // with zeros when written again). Without it a large ring holds all of its storage in memory
    // after one lap, however little of it is ever unread at once. The stretch begins behind the
    // published GetOff, in room the writers may have filled since: they are held off meanwhile,
    // and pages that hold their packages stay. Not done in lock mode 2 (the writer takes no lock).
    void ReleaseReadPages(int32_t newGetOff);
    static constexpr int32_t kReleaseBytes = 1 << 20;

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
    int32_t m_releaseFrom = 0; // reader side: where the read bytes not yet given back begin
    alignas(64) std::atomic<int32_t> SetOff{0};
    int32_t m_seenGetOff = 0;  // writer side
};
