// The engine's data file: one per user and trading day in "userdata", its load, save and the
// clearing of other days' records.
#include "terminal/localorder/LocalOrderService.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/msgdlg.h>

#include "terminal/config/OwnSession.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/gui/GbkText.h"

#include "terminal/localorder/LocalOrderInternal.h"

using namespace localorder;

namespace {

// LoadDataFile refuses a larger file before it allocates a buffer of the file's size. The bound,
// 536,870,912 bytes, also lies within the int32_t range of the header's offsets.
constexpr off_t kMaxDataFileBytes = 512L * 1024 * 1024;

// Looks for a zero byte inside the array, so that text read from disk can later be used as a C
// string that ends within its field.
template <size_t N>
bool Terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

// Day 0 passes. Any other number is split as yyyymmdd: 20240115 gives 2024, 1 and 15. Only the
// ranges are checked, so 20240231 passes while 20241301 fails on month 13.
bool ValidDay(int32_t day) {
    if (day == 0)
        return true;
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool ValidRef(const LocalOrderRef& r) {
    return Terminated(r.OrderRef) && Terminated(r.ExchangeID) && Terminated(r.OrderSysID) &&
           Terminated(r.TradeID) && Terminated(r.Account);
}

bool ValidInput(const PlatformStru_InputOrder& o) {
    return Terminated(o.BrokerID) && Terminated(o.InvestorID) && Terminated(o.InstrumentID) &&
           Terminated(o.OrderRef) && Terminated(o.UserID);
}

// Every state the records name (LocalOrderRecords.h), of every kind: what the program writes it
// reads back.
bool ValidSendState(int32_t s) { return InRange(s, 0, kSendStateCount - 1); }

bool ValidSendOnceState(int32_t s) { return InRange(s, 0, kSendOnceLast); }

// kLegNone is tested apart because the range starts at kLegAccepted; kLegStateEnd is one past the
// last state accepted.
bool ValidLegState(int32_t s) { return s == kLegNone || InRange(s, kLegAccepted, kLegStateEnd - 1); }

// LoadArray picks the overload by record type. QMID must be above 0 because a reference with QMID
// 0 names no order.
bool ValidRecord(const LocalParkedOrder& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, kParkedStatusCount - 1) && ValidSendOnceState(r.nSendState) &&
           ValidDay(r.nTradingDay) && ValidInput(r.req) && Terminated(r.ExchangeID) && Terminated(r.szResult);
}

bool ValidRecord(const LocalConditionOrder& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, kCondStatusCount - 1) && ValidSendState(r.nSendState) &&
           ValidDay(r.nTradingDay) && Terminated(r.InstrumentID) && Terminated(r.orderSrc.InstrumentID) &&
           ValidRef(r.ref) && Terminated(r.szResult);
}

bool ValidRecord(const LocalPLOrder& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, kPLStatusCount - 1) && ValidSendState(r.nSendState) &&
           ValidDay(r.nTradingDay) && Terminated(r.InstrumentID) && Terminated(r.orderSrc.InstrumentID) &&
           ValidRef(r.ref);
}

// The references of both legs are checked too, since later lookups and cancels build their keys
// from these texts.
bool ValidRecord(const LocalPLDetail& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, kPLDetailStatusCount - 1) && ValidDay(r.nTradingDay) &&
           Terminated(r.InstrumentID) && Terminated(r.orderSrc.InstrumentID) && ValidRef(r.ref) &&
           ValidRef(r.refGain) && ValidRef(r.refLose) && ValidLegState(r.nGainLegState) &&
           ValidLegState(r.nLoseLegState);
}

// nBatchNum is not judged here; HighestBatchNumber starts from 0, so a negative one does not reach
// the counter.
bool ValidRecord(const LocalBatchOrder& r) {
    return r.QMID > 0 && ValidSendOnceState(r.nSendState) && ValidInput(r.req);
}

// The array fits the file: offset at or after the header, count × size within the length.
bool ArrayFits(const LocalOrderDataFileArray& a, size_t recSize, int64_t fileLen) {
    // A negative count fails. An offset inside the header is accepted only for an empty array,
    // from which nothing is read.
    if (a.nCount < 0 || a.nOffset < static_cast<int32_t>(sizeof(LocalOrderDataFileHeader)))
        return a.nCount == 0 && a.nOffset >= 0;
    // The operands are widened before the multiplication: 2,000,000,000 records of 100 bytes make
    // 200,000,000,000, which int32_t cannot hold.
    return static_cast<int64_t>(a.nOffset) + static_cast<int64_t>(a.nCount) * static_cast<int64_t>(recSize) <=
           fileLen;
}

// Reads the array's records into the table (a later record replaces one of the same QMID);
// returns the highest QMID stored. Records skipped are counted in skipped.
template <typename Rec>
int32_t LoadArray(const std::vector<unsigned char>& data, const LocalOrderDataFileArray& a, const char* name,
                  std::map<int, Rec>& table, int& skipped) {
    int32_t highest = 0;
    for (int32_t i = 0; i < a.nCount; ++i) {
        Rec rec;
        // Copied out rather than read through a cast pointer, as the record may not be aligned in
        // the buffer. Nothing checks bounds here: ArrayFits must have passed for this array with
        // the same record size.
        std::memcpy(&rec, data.data() + a.nOffset + static_cast<size_t>(i) * sizeof(Rec), sizeof(Rec));
        // A bad record costs only itself and the rest of the array still loads. The caller uses
        // the skipped count to decide whether the original file must be kept.
        if (!ValidRecord(rec)) {
            LogLine("LoadDataFile: %s record %d skipped (QMID=%d)", name, i, rec.QMID);
            ++skipped;
            continue;
        }
        table[rec.QMID] = rec;
        highest = std::max(highest, rec.QMID);
    }
    return highest;
}

// The header's counter when it is sound, never below the highest id the file holds for it; a
// damaged one is replaced by that id. Never above what the file keeps: from there on ids come
// from the spare ones.
int32_t FileCounter(int32_t counter, int32_t highest, const char* name, const std::string& path) {
    // With 9 as the highest id, a counter of 5 becomes 9, a counter of 12 stays 12, and a counter
    // of -3 is logged and becomes 9.
    if (counter >= 0 && counter <= kMaxFileCounter)
        return std::min(std::max(counter, highest), kMaxFileCounter);
    LogLine("LoadDataFile: %s %s counter %d damaged, taken from the highest id in the file (%d)", path.c_str(), name,
            counter, highest);
    return std::min(highest, kMaxFileCounter);
}

// Batch numbers have a counter of their own beside the QMID, so the highest id returned by
// LoadArray cannot stand in for them and the table is scanned.
int32_t HighestBatchNumber(const std::map<int, LocalBatchOrder>& table) {
    int32_t highest = 0;
    for (const auto& e : table)
        highest = std::max(highest, e.second.nBatchNum);
    return highest;
}

// Moves a file the load refused out of the way of the next save (never over another file). False
// when it stays where it is.
bool KeepAside(const std::string& path) {
    return !qm_file::SetAsideUserFile(path, "GUI_FILE_INSTEAD_LOCALORDER").empty();
}

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes the records in QMID order and describes them in the header entry. With pos at 200 and
// three records of 100 bytes, the entry gets offset 200, count 3 and 300 bytes, and pos moves to
// 500 for the next array.
template <typename Rec>
bool WriteArray(int fd, const std::map<int, Rec>& table, int32_t& pos, LocalOrderDataFileArray& a) {
    a.nCount = 0;
    a.nOffset = pos;
    a.nBytes = 0;
    for (const auto& e : table) {
        if (!WriteAll(fd, &e.second, sizeof(Rec)))
            return false;
        ++a.nCount;
        a.nBytes += static_cast<int32_t>(sizeof(Rec));
    }
    pos += a.nBytes;
    return true;
}

// "userdata/" beside the program, private to the user; empty when it cannot be made so.
std::string PrivateUserDataDir() {
    std::string dir = "userdata/";
    PrependProgramDir(dir);
    // An existing entry is no error at this point; the checks below decide whether it can be used.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return std::string();
    // Rights of group and others are taken away from an existing folder: 0755 leaves 055 under the
    // mask, so it is set to 0700.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return std::string();
    return dir;
}

} // namespace

// Load and save both get their path here, so they meet in the same file as long as user and day
// stay the same. The service's day goes first; m_nTradingDay is used only when there is no
// service. Empty means there is no usable day and so no file.
std::string CLocalOrderService::DataFilePath() {
    std::string day;
    if (IPlatformSingleSvr* svc = CurrentService())
        day = svc->GetTradingDay();
    else if (m_nTradingDay > 0)
        day = std::to_string(m_nTradingDay);
    // Eight digits are required because the day becomes part of the file name, and an empty or odd
    // day would name a wrong file.
    if (day.size() != 8 || !std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string();
    std::string path = "userdata/";
    PrependProgramDir(path);
    return path + SessionFileNameOf(m_strUserID) + "_" + day + ".Dat";
}

// Returns 1 once the header is accepted, even if single records were skipped, and 0 when nothing
// was loaded. Records are merged into the tables, which are not cleared first.
int CLocalOrderService::LoadDataFile() {
    const std::string path = DataFilePath();
    if (path.empty())
        return 0;
    // If the refused file cannot be moved, its path goes into m_strKeptFile, and SaveDataFileImpl
    // then declines to write over it.
    const auto refuse = [&] {
        if (!KeepAside(path))
            m_strKeptFile = path;
        return 0;
    };
    // A file that does not exist ends here with 0 and no log line. O_NOFOLLOW makes the open fail
    // when the name is a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    // Checked on the open descriptor, so the answers are about the very file that is read. Mode
    // 0644 passes; 0664 is refused because the group may write.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0 ||
        st.st_size > kMaxDataFileBytes) {
        LogLine("LoadDataFile: %s refused (owner, rights or size)", path.c_str());
        close(fd);
        return refuse();
    }
    std::vector<unsigned char> data(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // read may return less than asked for. An error or an early end stops the loop, and the buffer
    // is cut to what arrived, so the array checks measure real bytes.
    while (got < data.size()) {
        const ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    data.resize(got);
    if (data.empty())
        return 0; // left by a save of empty tables
    LocalOrderDataFileHeader h;
    const int64_t len = static_cast<int64_t>(data.size());
    if (data.size() < sizeof h) {
        LogLine("LoadDataFile: %s shorter than its header, refused", path.c_str());
        return refuse();
    }
    std::memcpy(&h, data.data(), sizeof h);
    // All five arrays are checked before the first one is loaded, so a refused file leaves the
    // tables as they were.
    if (!ArrayFits(h.Parked, sizeof(LocalParkedOrder), len) ||
        !ArrayFits(h.Condition, sizeof(LocalConditionOrder), len) || !ArrayFits(h.PL, sizeof(LocalPLOrder), len) ||
        !ArrayFits(h.PLDetail, sizeof(LocalPLDetail), len) || !ArrayFits(h.Batch, sizeof(LocalBatchOrder), len)) {
        LogLine("LoadDataFile: %s counts or offsets do not fit the file, refused", path.c_str());
        return refuse();
    }
    // Counters never go back: ids handed out in this process stay unique.
    int skipped = 0;
    const int32_t parked = LoadArray(data, h.Parked, "parked", m_mapParkedOrder, skipped);
    const int32_t cond = LoadArray(data, h.Condition, "condition", m_mapConditionOrder, skipped);
    const int32_t pl = LoadArray(data, h.PL, "PL", m_mapPLOrder, skipped);
    const int32_t detail = LoadArray(data, h.PLDetail, "PL detail", m_mapPLDetailOrder, skipped);
    const int32_t batch = LoadArray(data, h.Batch, "batch", m_mapBatchOrder, skipped);
    // The next save would leave the skipped records out: the file as it was is kept aside.
    if (skipped > 0 && qm_file::SetAsideUserFile(path, "GUI_FILE_INSTEAD_LOCALORDER_PART").empty())
        m_strKeptFile = path;
    // Has to follow the loading of the batch table, which is scanned for its highest number.
    m_Counters.nBatchNumID = std::max(
        m_Counters.nBatchNumID, FileCounter(h.nBatchNumID, HighestBatchNumber(m_mapBatchOrder), "batch number", path));
    m_Counters.nBatchID = std::max(m_Counters.nBatchID, FileCounter(h.nBatchID, batch, "batch", path));
    m_Counters.nParkedID = std::max(m_Counters.nParkedID, FileCounter(h.nParkedID, parked, "parked", path));
    m_Counters.nConditionID = std::max(m_Counters.nConditionID, FileCounter(h.nConditionID, cond, "condition", path));
    m_Counters.nPLID = std::max(m_Counters.nPLID, FileCounter(h.nPLID, pl, "PL", path));
    m_Counters.nPLDetailID = std::max(m_Counters.nPLDetailID, FileCounter(h.nPLDetailID, detail, "PL detail", path));
    // The request-id counter belongs to the service and is only raised: 40 in the file leaves a
    // service at 55 unchanged. No table gives a highest value for it, so a damaged one is dropped.
    if (IPlatformSingleSvr* svc = CurrentService()) {
        if (h.nRequestID < 0 || h.nRequestID > kMaxFileCounter)
            LogLine("LoadDataFile: %s request-id counter %d damaged, not restored", path.c_str(), h.nRequestID);
        else if (h.nRequestID > svc->GetRequestID())
            svc->SetRequestID(h.nRequestID);
    }
    // These are the header's counts, so skipped records are included.
    LogLine("LoadDataFile: %s parked=%d condition=%d PL=%d PLDetail=%d batch=%d", path.c_str(), h.Parked.nCount,
            h.Condition.nCount, h.PL.nCount, h.PLDetail.nCount, h.Batch.nCount);
    return 1;
}

int CLocalOrderService::SaveDataFile() { return SaveDataFileImpl(true); }

// Saves without a message box; a failure shows only in the log.
void CLocalOrderService::SaveAfterChange() { SaveDataFileImpl(false); }

// Returns 1 only when records were written and the file is in place. Saving empty tables succeeds
// but returns 0, like a failure.
int CLocalOrderService::SaveDataFileImpl(bool showFailure) {
    const std::string path = DataFilePath();
    const std::string dir = PrivateUserDataDir();
    if (path.empty() || dir.empty()) {
        LogLine("SaveDataFile: no file name or no private \"userdata\" folder");
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    if (path == m_strKeptFile) {
        LogLine("SaveDataFile: %s was refused and could not be kept aside, not saved over", path.c_str());
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    // Written beside the file and renamed over it, so a failure keeps the old file.
    const std::string tmp = path + ".tmp";
    // Removes what an interrupted save may have left; O_EXCL would otherwise make the open fail.
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogLine("SaveDataFile: %s cannot be created (errno %d)", tmp.c_str(), errno);
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    // The mode given to open is narrowed by the umask, so the rights are set again explicitly.
    bool ok = fchmod(fd, 0600) == 0;
    bool empty = false;
    {
        // The lock covers reading the counters and tables, so header and records show one state.
        // It is released before the sync and the rename.
        CCritSecGuard guard(m_Mutex);
        // With all tables empty nothing is written, and a file of zero bytes replaces the old one.
        empty = m_mapParkedOrder.empty() && m_mapConditionOrder.empty() && m_mapPLOrder.empty() &&
                m_mapPLDetailOrder.empty() && m_mapBatchOrder.empty();
        if (!empty) {
            LocalOrderDataFileHeader h;
            std::memset(&h, 0, sizeof h);
            if (IPlatformSingleSvr* svc = CurrentService())
                h.nRequestID = svc->GetRequestID();
            h.nBatchNumID = m_Counters.nBatchNumID;
            h.nBatchID = m_Counters.nBatchID;
            h.nParkedID = m_Counters.nParkedID;
            h.nConditionID = m_Counters.nConditionID;
            h.nPLID = m_Counters.nPLID;
            h.nPLDetailID = m_Counters.nPLDetailID;
            int32_t pos = static_cast<int32_t>(sizeof h);
            // This first header holds the space, as pos already starts behind it. Its array
            // entries are still zero.
            ok = ok && WriteAll(fd, &h, sizeof h);
            ok = ok && WriteArray(fd, m_mapParkedOrder, pos, h.Parked);
            ok = ok && WriteArray(fd, m_mapConditionOrder, pos, h.Condition);
            ok = ok && WriteArray(fd, m_mapPLOrder, pos, h.PL);
            ok = ok && WriteArray(fd, m_mapPLDetailOrder, pos, h.PLDetail);
            ok = ok && WriteArray(fd, m_mapBatchOrder, pos, h.Batch);
            // The offsets and counts are known only after the arrays are written, so the header is
            // written again at position 0.
            ok = ok && pwrite(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
        }
    }
    // The calls stand left of "&& ok" so that the descriptor is closed even after a failed write.
    // The sync comes before the rename, so the final name is not given to data still unwritten.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        LogLine("SaveDataFile: %s not written (errno %d), the old file kept", path.c_str(), errno);
        unlink(tmp.c_str());
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    return empty ? 0 : 1;
}

void CLocalOrderService::ShowSaveFail() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string text = cfg ? cfg->GetText("SaveFail_DataFile_MESSAGE") : "SaveFail_DataFile_MESSAGE";
    const std::string title = cfg ? cfg->GetText("SaveFail_Title") : "SaveFail_Title";
    // A handler set here takes the place of the message box. Without a configuration the text keys
    // themselves are shown.
    if (m_SaveFailBox) {
        m_SaveFailBox(text, title);
        return;
    }
    wxMessageBox(qm::GbkToWx(text), qm::GbkToWx(title), wxOK | wxICON_ERROR);
}

void CLocalOrderService::CarryWaitingOrders(int tradingDay) {
    // Only statuses 0 and 1 are moved to the new day. ClearOtherDayOrders would drop these orders
    // if it ran first. PL orders and details are not carried, and nothing is saved or notified
    // here.
    auto carry = [tradingDay](auto& table) {
        int n = 0;
        for (auto& entry : table)
            if (entry.second.nStatus <= 1 && entry.second.nTradingDay != tradingDay) {
                entry.second.nTradingDay = tradingDay;
                ++n;
            }
        return n;
    };
    const int parked = carry(m_mapParkedOrder);
    const int conditions = carry(m_mapConditionOrder);
    LogLine("CarryWaitingOrders: trading day %d, parked=%d condition=%d", tradingDay, parked, conditions);
}

// Statuses are changed directly in the tables, so one save and one round of notifications at the
// end serve all ended orders.
std::vector<CLocalOrderService::EndedOrder>
CLocalOrderService::EndOrdersOfUnlistedContracts(const std::function<bool(const std::string&)>& listed) {
    std::vector<EndedOrder> ended;
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string result = cfg ? cfg->GetText("LOCALORDER_EXPIRED_RESULT") : "LOCALORDER_EXPIRED_RESULT";
    const int32_t now = NowSeconds();
    // Marks a waiting order of the instrument (instrumentSize bytes at most) ended; false when
    // it waits no more or its contract is listed.
    auto end = [&](auto& o, const char* instrumentField, size_t instrumentSize, int32_t expired, bool parked) {
        const std::string instrument(instrumentField, strnlen(instrumentField, instrumentSize));
        // An order without an instrument is left alone, as there is no contract to ask about.
        if (o.nStatus < 0 || o.nStatus > 1 || instrument.empty() || listed(instrument))
            return false;
        o.nStatus = expired;
        o.nChangeTime = now;
        CopyText(o.szResult, result.c_str(), result.size() + 1);
        ended.push_back(EndedOrder{parked, o.QMID, instrument});
        LogLine("EndOrdersOfUnlistedContracts: %s QMID=%d of %s ended, its contract is not listed",
                parked ? "parked" : "condition", o.QMID, instrument.c_str());
        return true;
    };
    for (auto& entry : m_mapParkedOrder) {
        LocalParkedOrder& o = entry.second;
        if (end(o, o.req.InstrumentID, sizeof o.req.InstrumentID, kParkedStatusExpired, true))
            m_setHeldParked.erase(o.QMID);
    }
    for (auto& entry : m_mapConditionOrder) {
        LocalConditionOrder& o = entry.second;
        if (end(o, o.orderSrc.InstrumentID, sizeof o.orderSrc.InstrumentID, kCondStatusExpired, false)) {
            ++o.nChangeCount;
            m_mapHeldConditions.erase(o.QMID);
        }
    }
    if (ended.empty())
        return ended;
    SaveAfterChange();
    NotifyParkedChanged(-1);
    NotifyConditionChanged(-1);
    return ended;
}

// Erases by comparing with m_nTradingDay, which must already hold the current day. Batch orders
// are left out, and the tables are not saved here.
int CLocalOrderService::ClearOtherDayOrders() {
    auto clear = [this](auto& table) {
        for (auto it = table.begin(); it != table.end();) {
            if (it->second.nTradingDay != m_nTradingDay)
                it = table.erase(it);
            else
                ++it;
        }
    };
    clear(m_mapParkedOrder);
    clear(m_mapConditionOrder);
    clear(m_mapPLOrder);
    clear(m_mapPLDetailOrder);
    // Passes -1 instead of an id, since any number of records may have gone.
    NotifyParkedChanged(-1);
    NotifyConditionChanged(-1);
    NotifyPLChanged(-1);
    NotifyPLDetailChanged(-1, -1);
    return 1;
}
