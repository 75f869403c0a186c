/*
 * Decides which local and server rows are listed, turns a record and a column id into cell text,
 * and keeps a user's notice maps in a small binary file. The three cell functions share the order
 * columns through one template that hands over to the condition page. Loading and saving must
 * agree on one fixed record layout, so a change to either side has to be made in both. The file
 * holds no date of its own: its modification time tells whether its records belong to today.
 */
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/ParkedRows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/localorderpanels/ConditionRows.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/shell/ModalBox.h"

namespace parkedrows {

using lofields::Field;

namespace {

wxString Text(const char* key) { return LangText(key); }

std::string Format(const char* key, const char* defaultFormat)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetTextWithFormatCheck(key, defaultFormat) : std::string(defaultFormat);
}

wxString ServerStatus(char status)
{
    switch (status) {
    case '1': return Text("OIP_NOSEND");
    case '2': return Text("OIP_SENDED");
    case '3': return Text("OIP_DELETEED");
    default: return wxString();
    }
}

// The order columns 3 to 8 are the condition page's 5 to 10.
template <class Order>
wxString OrderCell(const Order& o, int columnId)
{
    return columnId >= 3 && columnId <= 8 ? condrows::OrderFieldCell(o, columnId + 2) : wxString();
}

constexpr size_t kRecordSize = 32;
// The 24 key bytes follow a 4-byte kind and a 4-byte value, which makes 32. One key byte stays
// zero as terminator, so an id keeps at most 23 bytes.
constexpr size_t kKeySize = 24;
// A notice file is a few hundred bytes; anything beyond this many records is not ours.
constexpr size_t kMaxRecords = 100000;

} // namespace

std::string Key(int kind, const std::string& id) { return std::to_string(kind) + "," + id; }

// Status 2 is deleted, and 3 and 4 are sent and expired. An expired order with showSent off gives
// 4 <= 2, false, and is hidden, while a deleted one depends on showDeleted alone. A record without
// a QMID is not listed.
bool ShowLocal(const LocalParkedOrder& o, bool showSent, bool showDeleted)
{
    return o.QMID != 0 && (showDeleted || o.nStatus != 2) && (showSent || o.nStatus <= 2);
}

// With showSent off just status '1' passes, so a deleted server row needs both flags, unlike a
// deleted local order.
bool ShowServer(char status, bool showSent, bool showDeleted)
{
    return (showDeleted || status != '3') && (showSent || status == '1');
}

wxString LocalCell(const LocalParkedOrder& o, int columnId)
{
    // The order is that of the nStatus values, which index this table directly.
    static const char* const kStatus[] = {"OIP_PAUSE", "OIP_ACTIVE", "OIP_DELETEED", "OIP_SENDED", "OIP_EXPIRED"};
    static_assert(sizeof kStatus / sizeof kStatus[0] == kParkedStatusCount, "a text per status");
    switch (columnId) {
    case 1: {
        const std::string format = Format("PARK_LOCALID", "%s%d");
        const std::string mode = qm::WxToGbk(Text(o.bAutoSend ? "PARK_AUTO" : "PARK_MANUAL"));
        char buf[256];
        std::snprintf(buf, sizeof buf, format.c_str(), mode.c_str(), o.QMID);
        return qm::LanguageTextToWx(buf);
    }
    case 2: return o.nStatus >= 0 && o.nStatus < kParkedStatusCount ? Text(kStatus[o.nStatus]) : wxString();
    case 9: return condrows::TimeText(o.nCreateTime);
    default: return OrderCell(o.req, columnId);
    }
}

wxString ServerCell(const CThostFtdcParkedOrderField& o, int columnId)
{
    switch (columnId) {
    case 1: {
        char buf[256];
        std::snprintf(buf, sizeof buf, Format("PARK_SERVERID", "%s").c_str(), Field(o.ParkedOrderID).c_str());
        return qm::LanguageTextToWx(buf);
    }
    case 2: return ServerStatus(o.Status);
    case 9: return qm::GbkToWx(Field(o.GTDDate));
    case 11: return qm::GbkToWx(Field(o.ErrorMsg));
    default: return OrderCell(o, columnId);
    }
}

wxString ActionCell(const CThostFtdcParkedOrderActionField& a, int columnId)
{
    switch (columnId) {
    case 1: {
        char buf[256];
        std::snprintf(buf, sizeof buf, Format("OIP_SERVERCANCEL", "%s").c_str(), Field(a.ParkedOrderActionID).c_str());
        return qm::LanguageTextToWx(buf);
    }
    case 2: return ServerStatus(a.Status);
    case 3: return qm::GbkToWx(Field(a.InstrumentID));
    case 8: return wxString(Double2String(a.LimitPrice));
    case 11: return qm::GbkToWx(Field(a.ErrorMsg));
    default: return wxString();
    }
}

// ---------------------------------------------------------------- notice file

std::string NoticeFilePath(const std::string& userId)
{
    // An empty path makes loading a no-op and makes saving fail as soon as there is a notice to
    // keep.
    if (userId.empty()) return std::string();
    std::string path = "userdata/";
    PrependProgramDir(path);
    // The file name form keeps every byte of the id inside the folder.
    return path + SessionFileNameOf(userId) + ".pks";
}

int LocalDate(time_t t)
{
    struct tm local;
    localtime_r(&t, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void LoadNoticeFile(const std::string& path, int today, Notices& out)
{
    if (path.empty()) return;
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link fails the regular file test, as does a
    // file owned by another user.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return;
    if (LocalDate(st.st_mtime) != today) {
        // Opening with O_TRUNC is the whole reset; the emptied file stays in place and the maps
        // are left as they were.
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) close(fd);
        return;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    unsigned char record[kRecordSize];
    for (size_t n = 0; n < kMaxRecords; ++n) {
        size_t got = 0;
        // read may return fewer bytes than asked for, so a record is gathered until it is full,
        // the file ends or an error stops it. A partial record at the end is dropped.
        while (got < kRecordSize) {
            const ssize_t r = read(fd, record + got, kRecordSize - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        if (got < kRecordSize) break;
        int32_t kind, value;
        std::memcpy(&kind, record, 4);
        std::memcpy(&value, record + 4, 4);
        const char* key = reinterpret_cast<const char*>(record + 8);
        // The bound of 23 keeps the id inside the record even when the file holds no terminating
        // zero.
        const std::string id(key, strnlen(key, kKeySize - 1));
        if (kind == 1) out.inserts[id] = value;
        else if (kind == 2) out.actions[id] = value;
    }
    close(fd);
}

bool SaveNoticeFile(const std::string& path, const Notices& notices)
{
    if (path.empty()) return notices.Empty();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // The folder exists by now, but an existing file keeps its old records.
    if (notices.Empty()) return true;
    std::vector<unsigned char> data;
    auto put = [&data](int32_t kind, const std::map<std::string, int>& map) {
        for (const auto& entry : map) {
            // Zero filling supplies the key's terminator and padding.
            unsigned char record[kRecordSize] = {};
            const int32_t value = entry.second;
            std::memcpy(record, &kind, 4);
            std::memcpy(record + 4, &value, 4);
            std::memcpy(record + 8, entry.first.data(), std::min(entry.first.size(), kKeySize - 1));
            data.insert(data.end(), record, record + kRecordSize);
        }
    };
    put(1, notices.inserts);
    put(2, notices.actions);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open counts just for a newly created file, so an existing one is narrowed
    // here.
    fchmod(fd, 0600);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t w = write(fd, data.data() + done, data.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    // close stands first in the condition so that the descriptor is released after a short write
    // too.
    const bool ok = close(fd) == 0 && done == data.size();
    return ok;
}

} // namespace parkedrows
