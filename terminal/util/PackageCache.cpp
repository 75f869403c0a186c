#include "terminal/util/PackageCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Runs a full memory barrier on every thread of the process that is running now (the others
// pass one when they are scheduled again).
bool ProcessWideBarrierAvailable() {
#if defined(__linux__) && defined(SYS_membarrier)
    static const bool registered =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
#else
    return false;
#endif
}

void ProcessWideBarrier() {
#if defined(__linux__) && defined(SYS_membarrier)
    // Cannot fail once registered; the slower global form is the fallback all the same.
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0);
#endif
}

// Holds a lock that may be absent.
template <class L>
class OptionalGuard {
public:
    explicit OptionalGuard(L* lock) : m_lock(lock) {
        if (m_lock) m_lock->Lock();
    }
    ~OptionalGuard() {
        if (m_lock) m_lock->Unlock();
    }
    OptionalGuard(const OptionalGuard&) = delete;
    OptionalGuard& operator=(const OptionalGuard&) = delete;

private:
    L* m_lock;
};

// Zero fill behind the payload (at most 3 bytes).
int32_t FillLen(int64_t dataLen) { return static_cast<int32_t>((4 - dataLen % 4) % 4); }

// Whole package length: head, payload, fill and tail mark. Only for dataLen >= 0.
int64_t PackageLen(int64_t dataLen) { return dataLen + FillLen(dataLen) + 32; }

constexpr int32_t kHeadLen = static_cast<int32_t>(sizeof(PackageHead));

}  // namespace

namespace {

// Takings of the spin lock in a row by one thread that make it the owner.
constexpr int32_t kRunToOwn = 1024;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Pause a little, then give the processor away.
void Backoff(int spins) {
    if (spins < 100)
        Relax();
    else
        std::this_thread::yield();
}

// The record of threads that are ending: never an owner.
CPackageCacheLockOwner g_endingThreads;

struct OwnerPool {
    std::mutex mutex;
    std::vector<CPackageCacheLockOwner*> free;
};

OwnerPool& Pool() {
    static OwnerPool* pool = new OwnerPool;  // records outlive every thread and every lock
    return *pool;
}

// Gives the thread's record back when the thread ends.
struct OwnerReturn {
    CPackageCacheLockOwner** slot = nullptr;
    ~OwnerReturn();
};

thread_local bool t_ending = false;
thread_local OwnerReturn t_return;

OwnerReturn::~OwnerReturn() {
    t_ending = true;
    if (!slot || !*slot) return;
    std::lock_guard<std::mutex> guard(Pool().mutex);
    Pool().free.push_back(*slot);
    *slot = &g_endingThreads;
}

}  // namespace

CPackageCacheLockOwner* CPackageCacheLockOwner::Take(CPackageCacheLockOwner** slot) {
    if (t_ending) return &g_endingThreads;
    CPackageCacheLockOwner* record = nullptr;
    {
        std::lock_guard<std::mutex> guard(Pool().mutex);
        if (!Pool().free.empty()) {
            record = Pool().free.back();
            Pool().free.pop_back();
        }
    }
    if (!record) record = new CPackageCacheLockOwner;
    t_return.slot = slot;
    return record;
}

void CPackageCacheLock::LockShared(CPackageCacheLockOwner* me) {
    while (m_held.exchange(true, std::memory_order_acquire)) {
        // Wait reading only, so that the holder's line is not pulled away on every turn.
        for (int spins = 0; m_held.load(std::memory_order_relaxed); ++spins) Backoff(spins);
    }
    CPackageCacheLockOwner* owner = m_owner.load(std::memory_order_relaxed);
    if (owner && owner != me) {
        // End the owner's ownership. After the barrier the owner either sees it, or its mark is
        // visible here; wait until it is out (acquire: what it wrote inside is visible then).
        m_owner.store(nullptr, std::memory_order_relaxed);
        ProcessWideBarrier();
        for (int spins = 0; owner->inside.load(std::memory_order_acquire) != 0; ++spins) Backoff(spins);
    }
    if (m_lastTaker != me) {
        m_lastTaker = me;
        m_run = 0;
    }
    if (++m_run >= kRunToOwn && me != &g_endingThreads && ProcessWideBarrierAvailable()) {
        m_owner.store(me, std::memory_order_relaxed);  // published by the release of m_held
        m_run = 0;
    }
}

CPackageCache::CPackageCache(int32_t size, int32_t lockMode) : LockMode(lockMode) {
    switch (lockMode) {
    case 0:
        break;
    case 1:
        WriteLock = new (std::nothrow) LockType;
        break;
    case 2:
        ReadLock = new (std::nothrow) LockType;
        break;
    default:
        ReadLock = WriteLock = new (std::nothrow) LockType;
        break;
    }
    Allocate(size);
}

CPackageCache::~CPackageCache() {
    delete[] Buffer;
    if (ReadLock == WriteLock) {
        delete ReadLock;
    } else {
        delete ReadLock;
        delete WriteLock;
    }
}

void CPackageCache::Allocate(int32_t size) {
    if (size > 0) {
        const int64_t rounded = (static_cast<int64_t>(size) + 3) / 4 * 4;
        Size = static_cast<int32_t>(rounded > INT32_MAX ? INT32_MAX / 4 * 4 : rounded);
    }
    GetOff.store(0, std::memory_order_relaxed);
    SetOff.store(0, std::memory_order_relaxed);
    m_seenSetOff = 0;
    m_seenGetOff = 0;
    m_checkedOff = -1;
    m_releaseFrom = 0;
    delete[] Buffer;
    Buffer = nullptr;
    if (Size > 0) {
        Buffer = new (std::nothrow) uint8_t[static_cast<size_t>(Size)];
        if (!Buffer) Size = 0;
    }
}

int32_t CPackageCache::ReaderSetOff(int32_t getOff) {
    if (getOff == m_seenSetOff) m_seenSetOff = SetOff.load(std::memory_order_acquire);
    return m_seenSetOff;
}

int32_t CPackageCache::WriterGetOff(int64_t needed) {
    const int32_t setOff = SetOff.load(std::memory_order_relaxed);
    auto room = [this, setOff](int32_t getOff) {
        return setOff >= getOff ? static_cast<int64_t>(Size) - setOff + getOff
                                : static_cast<int64_t>(getOff) - setOff;
    };
    if (room(m_seenGetOff) > needed) return m_seenGetOff;
    // Acquire: the reader has finished copying out whatever lies before GetOff.
    m_seenGetOff = GetOff.load(std::memory_order_acquire);
    // The ring never fills completely, so that equal offsets always mean empty.
    return room(m_seenGetOff) > needed ? m_seenGetOff : -1;
}

void CPackageCache::PrefetchForWriting(int32_t setOff, int64_t len) {
    // The bytes a writer comes back to were last read by the reader, on another core, or have
    // left the caches in a large ring: fetch them for writing a few packages ahead, so that the
    // stores find them at hand and the next writer's lock (a full barrier, which waits for this
    // package's stores) does not wait for them. Only over free room, never over unread packages.
    constexpr int64_t kAhead = 3;
    const int32_t getOff = m_seenGetOff;
    const int64_t room = setOff >= getOff ? static_cast<int64_t>(Size) - setOff + getOff
                                          : static_cast<int64_t>(getOff) - setOff;
    if (room <= (kAhead + 3) * len) return;
    const int64_t from = setOff + (kAhead - 1) * len;
    for (int64_t off = 0; off < len; off += 64) {
        const int64_t at = from + off;
        __builtin_prefetch(Buffer + (at >= Size ? at - Size : at), 1);
    }
}

void CPackageCache::ReleaseReadPages(int32_t newGetOff) {
#if defined(__linux__)
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (!Buffer || Size < 4 * kReleaseBytes || page == 0) return;
    // A writer that takes no lock cannot be kept out of the pages.
    if (ReadLock && !WriteLock) return;
    int32_t from = m_releaseFrom;
    const int32_t stretch = UnreadBytes(from, newGetOff);
    if (stretch < kReleaseBytes) return;
    // The stretch's start was published as free room long ago: a writer may be filling it now, or
    // may have filled it with packages not yet read. Writers wait while the pages go back (the
    // reader of lock mode 3 holds their lock already), and the pages that hold their packages,
    // [from, SetOff) when SetOff lies within the stretch, stay.
    OptionalGuard<LockType> writers(WriteLock != ReadLock ? WriteLock : nullptr);
    const int32_t setOff = SetOff.load(std::memory_order_acquire);
    const int32_t toWriter = UnreadBytes(from, setOff);
    if (toWriter > 0 && toWriter < stretch) from = setOff;
    // The whole pages of [begin, end) within the ring's storage.
    auto release = [](uint8_t* begin, uint8_t* end) {
        const uintptr_t b = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
        const uintptr_t e = reinterpret_cast<uintptr_t>(end) / page * page;
        if (e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_DONTNEED);
    };
    if (newGetOff >= from) {
        release(Buffer + from, Buffer + newGetOff);
    } else {
        release(Buffer + from, Buffer + Size);
        release(Buffer, Buffer + newGetOff);
    }
    // The page that holds newGetOff may still hold unread bytes: it goes with the next stretch.
    const uintptr_t at = reinterpret_cast<uintptr_t>(Buffer + newGetOff) / page * page;
    m_releaseFrom = at > reinterpret_cast<uintptr_t>(Buffer) ? static_cast<int32_t>(at - reinterpret_cast<uintptr_t>(Buffer)) : 0;
#else
    (void)newGetOff;
#endif
}

bool CPackageCache::AddPackage(PackageHead* head, const void* payload, int32_t* outStartOff,
                               int32_t* outNewSetOff) {
    if (!head || head->DataLen < 0 || (head->DataLen > 0 && !payload)) return false;
    head->Magic = HeadMagic;
    OptionalGuard<LockType> guard(WriteLock);
    if (!Buffer) return false;

    const int32_t dataLen = head->DataLen;
    const int32_t fill = FillLen(dataLen);
    const int64_t len = PackageLen(dataLen);
    if (WriterGetOff(len) < 0) return false;

    const int32_t setOff = SetOff.load(std::memory_order_relaxed);
    if (outStartOff) *outStartOff = setOff;
    const uint32_t tail = TailMagic;
    if (setOff + len <= Size) {
        // The whole package lies before the end of the ring.
        uint8_t* p = Buffer + setOff;
        std::memcpy(p, head, kHeadLen);
        if (dataLen > 0) std::memcpy(p + kHeadLen, payload, static_cast<size_t>(dataLen));
        std::memset(p + kHeadLen + dataLen, 0, static_cast<size_t>(fill));
        std::memcpy(p + kHeadLen + dataLen + fill, &tail, 4);
    } else {
        WriteWrapped(setOff, head, kHeadLen);
        int32_t pos = Wrap(static_cast<int64_t>(setOff) + kHeadLen);
        if (dataLen > 0) {
            WriteWrapped(pos, payload, dataLen);
            pos = Wrap(static_cast<int64_t>(pos) + dataLen);
            if (fill > 0) {
                static const uint8_t zeros[4] = {0, 0, 0, 0};
                WriteWrapped(pos, zeros, fill);
                pos = Wrap(pos + fill);
            }
        }
        WriteWrapped(pos, &tail, 4);
    }

    const int32_t newSetOff = Wrap(setOff + len);
    // Release: the package's bytes are in the ring before the reader can see them.
    SetOff.store(newSetOff, std::memory_order_release);
    if (outNewSetOff) *outNewSetOff = newSetOff;
    PrefetchForWriting(newSetOff, len);
    return true;
}

bool CPackageCache::AddPackage(int32_t cmdId, int32_t param1, int32_t param2, int32_t param3,
                               int32_t dataLen, const void* payload, int32_t* outStartOff,
                               int32_t* outNewSetOff) {
    PackageHead head{};
    head.CMDID = cmdId;
    head.Param1 = param1;
    head.Param2 = param2;
    head.Param3 = param3;
    head.DataLen = dataLen;
    head.Reserved = 0;
    return AddPackage(&head, payload, outStartOff, outNewSetOff);
}

bool CPackageCache::WholePackageAt(int32_t off, int64_t unread, PackageHead& head, int64_t& len) const {
    if (unread < 32 || ReadWrapped(off, &head, kHeadLen) != kHeadLen || head.Magic != HeadMagic || head.DataLen < 0)
        return false;
    len = PackageLen(head.DataLen);
    uint32_t tail = 0;
    return len <= unread && ReadWrapped(Wrap(off + len - 4), &tail, 4) == 4 && tail == TailMagic;
}

bool CPackageCache::SkipToValidPackage(PackageHead* outHead) {
    if (!Buffer) return false;
    int32_t getOff = GetOff.load(std::memory_order_relaxed);
    int32_t setOff = ReaderSetOff(getOff);
    if (getOff == m_checkedOff && getOff != setOff) {
        // Found whole by the previous call and not consumed since.
        return !outHead || ReadWrapped(getOff, outHead, kHeadLen) == kHeadLen;
    }
    const int32_t start = getOff;
    bool found = false;
    PackageHead head;
    while (getOff != setOff) {
        // Only bytes of the unread region are looked at: the rest may be under a writer.
        int64_t len = 0;
        if (WholePackageAt(getOff, UnreadBytes(getOff, setOff), head, len)) {
            found = true;
            m_checkedOff = getOff;
            m_checkedLen = static_cast<int32_t>(len);
            if (outHead) *outHead = head;
            break;
        }
        getOff += 4;
        if (getOff >= Size) getOff = 0;
        setOff = ReaderSetOff(getOff);
    }
    // Skipped bytes are gone for good.
    if (getOff != start) GetOff.store(getOff, std::memory_order_release);
    return found;
}

int32_t CPackageCache::PeekPackageLen() {
    OptionalGuard<LockType> guard(ReadLock);
    PackageHead head;
    return SkipToValidPackage(&head) ? head.DataLen : 0;
}

bool CPackageCache::PeekPackage(PackageHead* outHead, void* payload, int32_t capacity,
                                int32_t* outGetOff) {
    OptionalGuard<LockType> guard(ReadLock);
    PackageHead head;
    if (!SkipToValidPackage(&head)) return false;
    const int32_t getOff = GetOff.load(std::memory_order_relaxed);
    if (outHead) *outHead = head;
    if (head.DataLen > 0 && payload) {
        if (capacity < head.DataLen) return false;
        ReadWrapped(Wrap(static_cast<int64_t>(getOff) + kHeadLen), payload, head.DataLen);
    }
    if (outGetOff) *outGetOff = getOff;
    return true;
}

bool CPackageCache::DeleteCurPackage(int32_t* outOriGetOff, int32_t* outNewGetOff) {
    OptionalGuard<LockType> guard(ReadLock);
    if (outOriGetOff) *outOriGetOff = GetOff.load(std::memory_order_relaxed);
    const bool found = SkipToValidPackage(nullptr);
    if (found) {
        const int32_t getOff = GetOff.load(std::memory_order_relaxed);
        m_checkedOff = -1;
        const int32_t newGetOff = Wrap(static_cast<int64_t>(getOff) + m_checkedLen);
        ReleaseReadPages(newGetOff);
        // Release: the package has been copied out before writers may reuse its bytes.
        GetOff.store(newGetOff, std::memory_order_release);
    }
    if (outNewGetOff) *outNewGetOff = GetOff.load(std::memory_order_relaxed);
    return found;
}

bool CPackageCache::IsEmpty() {
    OptionalGuard<LockType> guard(ReadLock);
    const int32_t getOff = GetOff.load(std::memory_order_relaxed);
    return getOff == ReaderSetOff(getOff);
}

void CPackageCache::Clear() {
    OptionalGuard<LockType> guard(ReadLock);
    m_seenSetOff = SetOff.load(std::memory_order_acquire);
    m_checkedOff = -1;
    ReleaseReadPages(m_seenSetOff);
    GetOff.store(m_seenSetOff, std::memory_order_release);
}

void CPackageCache::ClearCmd(int32_t cmd) {
    if (cmd == 0) return;
    OptionalGuard<LockType> guard(WriteLock);
    if (!Buffer) return;
    const int32_t getOff = GetOff.load(std::memory_order_acquire);
    const int64_t unread = UnreadBytes(getOff, SetOff.load(std::memory_order_relaxed));
    // The walk of the resynchronisation: a package counts only when its head and tail marks
    // are whole within the unread bytes; anything else is stepped over 4 bytes at a time.
    int64_t pos = 0;
    while (pos < unread) {
        const int32_t off = Wrap(getOff + pos);
        PackageHead head;
        int64_t len = 0;
        if (!WholePackageAt(off, unread - pos, head, len)) {
            pos += 4;
            continue;
        }
        if (head.CMDID == cmd) {
            const int32_t cancelled = 0;
            WriteWrapped(Wrap(off + static_cast<int64_t>(offsetof(PackageHead, CMDID))), &cancelled, 4);
        }
        pos += len;
    }
}
