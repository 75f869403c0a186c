// What the trader and market-data API objects share: the link to the front,
// the callback object, Release/Join and the flow files.
#pragma once
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/net/ClientLink.h"

namespace qm::ctpnet {

// Used from two sides: the application's threads send, register and release, while the link's
// thread calls the LinkHandler methods. The object must be owned by a shared_ptr, because Init
// calls shared_from_this.
template <class Spi>
class ApiCore : public LinkHandler, public std::enable_shared_from_this<ApiCore<Spi>> {
public:
    using Dispatch = bool (*)(ApiCore& core, Spi* spi, const Frame& f);

    ApiCore(const char* flowPath, Side side, std::initializer_list<const char*> flowFiles)
        : m_side(side)
    {
        m_flowPath = flowPath ? flowPath : "";
        // The path is used as a plain prefix for the file names, so "flow" becomes "flow/" and
        // gives "flow/TradingDay.con". An empty path leaves the files in the working directory.
        if (!m_flowPath.empty() && m_flowPath.back() != '/')
            m_flowPath += '/';
        // Creates just the last directory of the path, and an existing one stays as it is.
        if (!m_flowPath.empty())
            mkdir(m_flowPath.c_str(), 0700);
        for (const char* name : flowFiles)
            m_flowFiles.push_back(m_flowPath + name);
        // Reading has to come first, since WriteFlow truncates the files and would replace a saved
        // count with 0.
        ReadFlow();
        WriteFlow();
    }

    void SetTable(std::unordered_map<uint32_t, Dispatch> table) { m_table = std::move(table); }

    void RegisterSpi(Spi* spi)
    {
        // Waits for a callback running on the link's thread, so once this returns the former
        // object gets no further calls. The lock is recursive, which lets a callback register
        // another object itself.
        std::lock_guard<std::recursive_mutex> lk(m_link.CallbackLock());
        m_spi = spi;
    }
    void RegisterFront(const char* address)
    {
        if (address)
            m_link.AddFront(address);
    }
    // The first argument is a plain pointer for the calls; the second is the ownership that keeps
    // this object alive until the thread ends.
    void Init() { m_link.Start(this, this->shared_from_this()); }
    void Release()
    {
        // The link stops before the files are written, so when called from outside the link's
        // thread the saved count is final. Waiting Join calls are let go last.
        m_link.Stop();
        WriteFlow();
        std::lock_guard<std::mutex> lk(m_releaseMutex);
        m_released = true;
        m_releaseCv.notify_all();
    }
    int Join()
    {
        std::unique_lock<std::mutex> lk(m_releaseMutex);
        // The flag is tested under the mutex, so a Join that starts after Release returns at once.
        m_releaseCv.wait(lk, [this] { return m_released; });
        return 0;
    }
    const char* GetTradingDay()
    {
        // The caller gets a pointer into this object, not a copy: it is valid while the core
        // lives, and a later login changes the text behind it.
        std::lock_guard<std::mutex> lk(m_dayMutex);
        return m_tradingDay;
    }
    template <class T>
    int Send(uint32_t kind, const T* record, int requestId)
    {
        // A null record gives -1, the same result as a missing connection. Otherwise the bytes of
        // T go out as they lie in memory, so its layout is the wire format.
        if (!record)
            return -1;
        return m_link.Send(kind, requestId, record, sizeof(T));
    }

    void SetResume(int privateResume, int publicResume)
    {
        // These are plain integers that Hello reads on the link's thread, so they have to be set
        // before Init.
        m_privateResume = privateResume;
        m_publicResume = publicResume;
    }
    void SetTradingDay(const char* day)
    {
        {
            // At most eight characters are taken, which with the terminator fill the nine bytes
            // exactly, even if the source has no terminator.
            std::lock_guard<std::mutex> lk(m_dayMutex);
            std::snprintf(m_tradingDay, sizeof m_tradingDay, "%.8s", day);
        }
        // Runs after the lock above has ended, because WriteFlow locks m_dayMutex itself and that
        // mutex is not recursive.
        WriteFlow();
    }
    ClientLink& Link() { return m_link; }

    // LinkHandler
    WireHello Hello() override
    {
        WireHello h{};
        h.side = static_cast<uint32_t>(m_side);
        h.version = kWireVersion;
        h.privateResume = m_privateResume;
        h.publicResume = m_publicResume;
        // Taken before the reset below. With 40 notices seen, resume type 1 sends 40 and counts
        // the next as 41; the other types also send 40 but count the next as 1.
        h.privateSeen = m_privateSeen;
        h.publicSeen = 0;
        // Each connection starts the count again from what the resume type replays.
        if (m_privateResume != 1)
            m_privateSeen = 0;
        return h;
    }
    void OnConnected() override
    {
        if (m_spi)
            m_spi->OnFrontConnected();
    }
    void OnDisconnected(int reason) override
    {
        if (m_spi)
            m_spi->OnFrontDisconnected(reason);
    }
    bool OnFrame(const Frame& f) override
    {
        // The frame claims response information but yields none, so it counts as malformed.
        if (f.hasRspInfo && f.RspInfo() == nullptr)
            return false;
        // Handled ahead of the table because this kind carries response information only; one that
        // has a record is rejected.
        if (f.kind == K_RspError) {
            m_link.QueryAnswered(f.requestId, true);
            if (f.hasRecord)
                return false;
            CThostFtdcRspInfoField info{};
            if (f.hasRspInfo)
                std::memcpy(&info, f.RspInfo(), sizeof info);
            if (m_spi)
                m_spi->OnRspError(f.hasRspInfo ? &info : nullptr, f.requestId, f.last);
            return true;
        }
        auto it = m_table.find(f.kind);
        if (it == m_table.end())
            return false;
        // An answer may come in several frames, and only the last one frees the query's slot.
        // K_QryOrder, 200, is answered as 10200, which maps back to 200. The slot is freed before
        // the callback, so the callback can send the next query without being held back by this
        // one.
        if (f.kind >= kRspOffset && IsQueryKind(f.kind - kRspOffset) && f.last)
            m_link.QueryAnswered(f.requestId, false);
        // Counted before the callback, so a Release from inside it saves a count that includes
        // this notice.
        if (IsPrivateNotice(f.kind))
            ++m_privateSeen;
        return it->second(*this, m_spi, f);
    }

private:
    void ReadFlow()
    {
        if (m_flowFiles.empty())
            return;
        for (const auto& path : m_flowFiles) {
            // The length is tested first, as a shorter path would make the subtraction wrap and
            // compare throw.
            if (path.size() >= 11 && path.compare(path.size() - 11, 11, "Private.con") == 0) {
                std::ifstream in(path);
                std::string key;
                int seen = 0;
                // A file holding "Seen 12" sets the count to 12. A missing file or another first
                // word leaves it at 0.
                if (in >> key >> seen && key == "Seen")
                    m_privateSeen = seen;
            }
        }
    }
    void WriteFlow()
    {
        char day[9];
        {
            // The day is copied out so that the lock is not held during file access.
            std::lock_guard<std::mutex> lk(m_dayMutex);
            std::memcpy(day, m_tradingDay, sizeof day);
        }
        for (const auto& path : m_flowFiles) {
            std::string text;
            if (path.size() >= 14 && path.compare(path.size() - 14, 14, "TradingDay.con") == 0)
                text = std::string(day) + "\n";
            else if (path.size() >= 11 && path.compare(path.size() - 11, 11, "Private.con") == 0)
                text = "Seen " + std::to_string(m_privateSeen) + "\n";
            else
                text = "Seen 0\n";
            // Flow files belong to the account: readable by their owner only.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
            // A file that cannot be opened, a symbolic link included, is skipped and the others
            // are still written. The mode passed to open applies to new files only, hence the
            // fchmod for those that already existed.
            if (fd < 0)
                continue;
            ::fchmod(fd, 0600);
            const ssize_t written = ::write(fd, text.data(), text.size());
            (void)written;
            ::close(fd);
        }
    }

    Side m_side;
    ClientLink m_link;
    Spi* m_spi = nullptr;  // guarded by the link's callback lock
    // Read without a lock by OnFrame, so it must not change once the link has started.
    std::unordered_map<uint32_t, Dispatch> m_table;
    std::string m_flowPath;
    std::vector<std::string> m_flowFiles;
    std::mutex m_releaseMutex;
    std::condition_variable m_releaseCv;
    bool m_released = false;
    // Guards m_tradingDay, which the link's thread sets at login while other threads may ask for
    // it.
    std::mutex m_dayMutex;
    char m_tradingDay[9] = {};
    int m_privateResume = 2;
    int m_publicResume = 2;
    // Atomic because the link's thread counts while a Release on another thread may be writing the
    // files.
    std::atomic<int> m_privateSeen{0};
};

// Calls an answer callback: (record or null, response information or null, request id, last).
template <class Spi, class T, void (Spi::*M)(T*, CThostFtdcRspInfoField*, int, bool)>
bool CallRsp(ApiCore<Spi>&, Spi* spi, const Frame& f)
{
    // An answer may come without a record, and the callback then gets null. A record of the wrong
    // size is malformed, because it could not be copied into T.
    if (f.hasRecord && f.RecordSize() != sizeof(T))
        return false;
    // The callback gets pointers to these local copies, so they are valid only until it returns. A
    // copy that was not filled is never passed on.
    T rec;
    CThostFtdcRspInfoField info;
    if (f.hasRecord)
        std::memcpy(&rec, f.Record(), sizeof rec);
    if (f.hasRspInfo)
        std::memcpy(&info, f.RspInfo(), sizeof info);
    // Without a registered object the frame is dropped but still counts as well formed, so the
    // connection stays up.
    if (spi)
        (spi->*M)(f.hasRecord ? &rec : nullptr, f.hasRspInfo ? &info : nullptr, f.requestId, f.last);
    return true;
}

// Calls a notice callback with its record.
template <class Spi, class T, void (Spi::*M)(T*)>
bool CallRtn(ApiCore<Spi>&, Spi* spi, const Frame& f)
{
    // Unlike an answer, a notice must have its record, so the callback never sees null.
    if (!f.hasRecord || f.RecordSize() != sizeof(T))
        return false;
    T rec;
    std::memcpy(&rec, f.Record(), sizeof rec);
    if (spi)
        (spi->*M)(&rec);
    return true;
}

// Calls an error notice callback: (record, response information).
template <class Spi, class T, void (Spi::*M)(T*, CThostFtdcRspInfoField*)>
bool CallErrRtn(ApiCore<Spi>&, Spi* spi, const Frame& f)
{
    // The record is required here, while the response information may be missing and is then
    // passed as null.
    if (!f.hasRecord || f.RecordSize() != sizeof(T))
        return false;
    T rec;
    CThostFtdcRspInfoField info;
    std::memcpy(&rec, f.Record(), sizeof rec);
    if (f.hasRspInfo)
        std::memcpy(&info, f.RspInfo(), sizeof info);
    if (spi)
        (spi->*M)(&rec, f.hasRspInfo ? &info : nullptr);
    return true;
}

} // namespace qm::ctpnet
