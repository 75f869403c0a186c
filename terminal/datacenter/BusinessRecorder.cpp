/*
 * Appends published business packages to a recording file and later reads them back for replay or
 * listing. Record checks a package, blanks its secret fields in a copy and writes head, package
 * and account text as one entry. ReadBusinessRecording takes entries in that same order and stops
 * at the first that does not check out. Replay hands one account's entries to a sink in steps that
 * end with a finished query, while ListRecording only turns entries into text. Record and Replay
 * hold the recorder's lock, so a replay does not read an entry that is half written.
 */
#include "terminal/datacenter/BusinessRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/win/Clock.h"
#include "shared/SharedRecords.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"

namespace {

const char kLogCategory[] = "BusinessRecord";
const char kFileName[] = "businessdata.rec";

// One field to blank: the business ID it applies to, and the field's place counted from the start
// of the whole package, head included.
struct SecretField {
    int32_t BID;
    size_t Offset;
    size_t Size;
};

// The ID and the package type are given separately and nothing ties them together, so each row
// must name the type really published under that ID. A wrong pair would blank the wrong bytes.
#define QM_SECRET(bid, P, field) {bid, offsetof(P, Record.field), sizeof(P::Record.field)}

// Personal data: names, identity numbers and bank accounts.
#define QM_PERSONAL(bid, P) QM_SECRET(bid, P, CustomerName), QM_SECRET(bid, P, IdentifiedCardNo), \
                            QM_SECRET(bid, P, BankAccount)

// Rows are matched by ID, not by type: a package type used under two IDs needs its rows twice, as
// the two transfer answers show. A new package with passwords or personal data needs rows here, or
// Record writes those fields as they are.
const SecretField kSecrets[] = {
    QM_SECRET(BID_RspUserPasswordUpdate, Package_RspUserPasswordUpdate, OldPassword),
    QM_SECRET(BID_RspUserPasswordUpdate, Package_RspUserPasswordUpdate, NewPassword),
    QM_SECRET(BID_RspTradingAccountPasswordUpdate, Package_RspTradingAccountPasswordUpdate, OldPassword),
    QM_SECRET(BID_RspTradingAccountPasswordUpdate, Package_RspTradingAccountPasswordUpdate, NewPassword),
    QM_SECRET(BID_RspFromBankToFutureByFuture, Package_RspTransferByFuture, BankPassWord),
    QM_SECRET(BID_RspFromBankToFutureByFuture, Package_RspTransferByFuture, Password),
    QM_SECRET(BID_RspFromBankToFutureByFuture, Package_RspTransferByFuture, Digest),
    QM_SECRET(BID_RspFromFutureToBankByFuture, Package_RspTransferByFuture, BankPassWord),
    QM_SECRET(BID_RspFromFutureToBankByFuture, Package_RspTransferByFuture, Password),
    QM_SECRET(BID_RspFromFutureToBankByFuture, Package_RspTransferByFuture, Digest),
    QM_SECRET(BID_RspQueryBankAccountMoneyByFuture, Package_RspQueryBankAccountMoneyByFuture, BankPassWord),
    QM_SECRET(BID_RspQueryBankAccountMoneyByFuture, Package_RspQueryBankAccountMoneyByFuture, Password),
    QM_SECRET(BID_RspQueryBankAccountMoneyByFuture, Package_RspQueryBankAccountMoneyByFuture, Digest),
    QM_SECRET(BID_RtnFromBankToFutureByFuture, Package_RtnTransferByFuture, BankPassWord),
    QM_SECRET(BID_RtnFromBankToFutureByFuture, Package_RtnTransferByFuture, Password),
    QM_SECRET(BID_RtnFromBankToFutureByFuture, Package_RtnTransferByFuture, Digest),
    QM_SECRET(BID_RtnFromFutureToBankByFuture, Package_RtnTransferByFuture, BankPassWord),
    QM_SECRET(BID_RtnFromFutureToBankByFuture, Package_RtnTransferByFuture, Password),
    QM_SECRET(BID_RtnFromFutureToBankByFuture, Package_RtnTransferByFuture, Digest),
    QM_SECRET(BID_RtnQueryBankAccountMoneyByFuture, Package_RtnQueryBankAccountMoneyByFuture, BankPassWord),
    QM_SECRET(BID_RtnQueryBankAccountMoneyByFuture, Package_RtnQueryBankAccountMoneyByFuture, Password),
    QM_SECRET(BID_RtnQueryBankAccountMoneyByFuture, Package_RtnQueryBankAccountMoneyByFuture, Digest),
    // personal data
    QM_PERSONAL(BID_RspFromBankToFutureByFuture, Package_RspTransferByFuture),
    QM_PERSONAL(BID_RspFromFutureToBankByFuture, Package_RspTransferByFuture),
    QM_PERSONAL(BID_RspQueryBankAccountMoneyByFuture, Package_RspQueryBankAccountMoneyByFuture),
    QM_PERSONAL(BID_RtnFromBankToFutureByFuture, Package_RtnTransferByFuture),
    QM_PERSONAL(BID_RtnFromFutureToBankByFuture, Package_RtnTransferByFuture),
    QM_PERSONAL(BID_RtnQueryBankAccountMoneyByFuture, Package_RtnQueryBankAccountMoneyByFuture),
    QM_PERSONAL(BID_RspQryAccountregister, Package_RspQryAccountregister),
    QM_SECRET(BID_RspQryTransferSerial, Package_RspQryTransferSerial, BankAccount),
    QM_SECRET(BID_RspQryTransferSerial, Package_RspQryTransferSerial, IdentifiedCardNo),
    QM_SECRET(BID_RspQryTransferSerial, Package_RspQryTransferSerial, BankNewAccount),
    // The settlement statement names the customer (and may list bank accounts).
    QM_SECRET(BID_RspQrySettlementInfo, Package_RspQrySettlementInfo, Content),
};

#undef QM_PERSONAL
#undef QM_SECRET

using QuotPackage = BusinessQuotPackage<PlatformStru_DepthMarketData>;
// Entries are stored as raw bytes, so the layout in memory is also the layout in the file.
static_assert(offsetof(QuotPackage, Record) == 16, "a quote package carries its record at 16");

// Offset of the last-answer flag of a response package.
constexpr int32_t kIsLastOffset = 16;

// Login, logout and connection packages: replaying them would change the account's login
// state from a file.
bool IsStatePackage(int32_t bid) {
    // Replay passes over these, but ListRecording still shows them.
    return bid == BID_RspUserLogin || bid == BID_RspUserLogout || bid == BID_FrontDisconnected ||
           bid == BID_FrontConnected;
}

// IDs whose last answer ends one step of a replay. Replay also tests the last-answer flag: ID 20
// with the flag set pauses, ID 20 without it goes on, and ID 24 goes on either way.
bool IsQueryEnd(int32_t bid) {
    switch (bid) {
    case 20: case 21: case 22: case 23: case 31: case 32: case 34: case 36: case 40: case 48: return true;
    default: return false;
    }
}

// Uses localtime_r, which fills the caller's buffer, because localtime shares one buffer between
// threads. Zeroing first gives the fields defined values should the conversion fail.
struct tm LocalTime(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    localtime_r(&t, &tm);
    return tm;
}

// A quote whose three compared prices equal those of the previous one of its instrument.
bool IsRepeatedQuote(std::map<std::string, std::vector<double>>& last, const BusinessRecordEntry& entry) {
    // The size test comes before the copy below, which reads a full quote package. Anything that
    // is not a complete quote counts as not repeated and is kept.
    if (entry.Head.CMDID != BID_RtnDepthMarketData || entry.Package.size() < sizeof(QuotPackage)) return false;
    QuotPackage quote;
    std::memcpy(static_cast<void*>(&quote), entry.Package.data(), sizeof quote);
    const PlatformStru_DepthMarketData& r = quote.Record;
    // An ID that fills its array has no terminating zero, so the length is bounded by the array.
    const std::string id(r.InstrumentID, strnlen(r.InstrumentID, sizeof r.InstrumentID));
    const std::vector<double> prices = {r.LastPrice, r.SettlementPrice, r.PreSettlementPrice};
    auto it = last.find(id);
    // Compares with the previous quote only, and exactly. With the other two prices unchanged,
    // last prices 10, 10, 11, 10 drop just the second. A change in volume alone still counts as a
    // repeat.
    if (it != last.end() && it->second == prices) return true;
    last[id] = prices;
    return false;
}

// The reason an entry does not check out, or null.
const char* CheckEntry(const PackageHead& head, const char* package, const char* account) {
    // The caller must have read at least a business head and the full account text, since both are
    // accessed here without a length.
    if (head.Magic != CPackageCache::HeadMagic) return "bad magic";
    BusinessHead business;
    std::memcpy(&business, package, sizeof business);
    if (head.CMDID != business.BID) return "CMDID differs from the package's business id";
    // The range is tested before the ID is used to look up a package size.
    if (business.BID < 0 || business.BID >= BID_MAX) return "unknown business id";
    const int32_t size = GetBusinessPackageSize(business.BID);
    if (size <= 0) return "business id that is never published";
    // Three lengths must agree: the one in the entry's head, the one in the package and the one
    // this program has for the ID. An entry of 120 bytes is refused if the structure now takes
    // 128.
    if (business.Size != head.DataLen || size != head.DataLen) return "length does not match the business id";
    if (!std::memchr(account, 0, CBusinessRecorder::kAccountTextSize)) return "account text without end";
    return nullptr;
}

// Guards only the factory, not the recording, which has its own lock.
std::mutex g_WindowsFactoryMutex;
PlaybackWindowsFactory g_WindowsFactory;

}  // namespace

// Affects windows made from now on; those the recorder already holds stay until they are gone or
// dropped.
void SetPlaybackWindowsFactory(PlaybackWindowsFactory factory) {
    std::lock_guard<std::mutex> guard(g_WindowsFactoryMutex);
    g_WindowsFactory = std::move(factory);
}

// Works in place and keeps the length, so a blanked package still passes the length checks on
// reading. The ID is taken from the first bytes of the package.
void BlankPackageSecrets(char* package, int32_t len) {
    if (!package || len < kBusinessHeadSize) return;
    int32_t bid;
    std::memcpy(&bid, package, sizeof bid);
    for (const SecretField& f : kSecrets) {
        // A field is blanked only if it lies wholly inside the package: offset 100 and size 41
        // need a length of at least 141.
        if (f.BID == bid && f.Offset + f.Size <= static_cast<size_t>(len)) std::memset(package + f.Offset, 0, f.Size);
    }
}

// Returns false only when the file cannot be opened. A damaged or cut file gives true with the
// entries before the damage, and out is emptied in either case.
bool ReadBusinessRecording(const std::string& fileName, std::vector<BusinessRecordEntry>& out, int32_t maxEntries) {
    out.clear();
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return false;
    char account[CBusinessRecorder::kAccountTextSize];
    for (int32_t index = 0; index < maxEntries; ++index) {
        const long offset = std::ftell(file);
        BusinessRecordEntry entry;
        entry.Index = index;
        // Ends the loop at the end of the file, and also when only part of a head is left.
        if (std::fread(&entry.Head, sizeof entry.Head, 1, file) != 1) break;
        const char* fault = nullptr;
        // Magic and length are checked before the length is used, because it decides how much
        // memory is reserved and how much is read.
        if (entry.Head.Magic != CPackageCache::HeadMagic) {
            fault = "bad magic";
        } else if (entry.Head.DataLen < kBusinessHeadSize || entry.Head.DataLen > CBusinessRecorder::kMaxPackageSize) {
            fault = "bad package length";
        } else {
            entry.Package.resize(static_cast<size_t>(entry.Head.DataLen));
            // Each read asks for one item of the full size, so a partial package or account text
            // counts as nothing read.
            if (std::fread(entry.Package.data(), entry.Package.size(), 1, file) != 1 ||
                std::fread(account, sizeof account, 1, file) != 1)
                break;  // cut short at the end
            fault = CheckEntry(entry.Head, entry.Package.data(), account);
        }
        if (fault) {
            CFileOpr::GetInstance()->FormatLog(kLogCategory, "%s: entry %d at offset %ld not replayed: %s",
                                               fileName.c_str(), index, offset, fault);
            // Reading cannot go on behind a bad entry, since only this entry's length tells where
            // the next one starts. The break still reaches the close below.
            break;
        }
        // The seconds were stored in a signed field. Going through the unsigned type restores
        // large values: 2147483648 is stored as -2147483648 and comes back as 2147483648.
        entry.RecordTime = static_cast<uint32_t>(entry.Head.Reserved);
        entry.Account.assign(account, strnlen(account, sizeof account));
        out.push_back(std::move(entry));
    }
    std::fclose(file);
    return true;
}

// Entry 3 at 09:05:07 starts with "3: 09:05:07.000:", then the ID's name, a tab and the account,
// with "@" before the account in a listing. The milliseconds are fixed at 0 because only whole
// seconds are recorded. A line longer than 255 characters is cut.
std::string FormatBusinessRecordLine(int32_t index, const BusinessRecordEntry& entry, bool listing) {
    const struct tm tm = LocalTime(entry.RecordTime);
    char line[256];
    std::snprintf(line, sizeof line, "%d: %02d:%02d:%02d.%03d:%s\t%s%s", index, tm.tm_hour, tm.tm_min, tm.tm_sec, 0,
                  GetBIDName(entry.Head.CMDID), listing ? "@" : "", entry.Account.c_str());
    return line;
}

// ---------------------------------------------------------------------------------------------
// Recording.

CBusinessRecorder::CBusinessRecorder(const std::string& fileName) : m_FileName(fileName) {}

// Created at the first call; the language guarantees a single construction even if several threads
// arrive together.
CBusinessRecorder& CBusinessRecorder::GetInstance() {
    static CBusinessRecorder recorder;
    return recorder;
}

// A name given to the constructor wins. Otherwise the file name is joined directly to the private
// directory, whose text must therefore end with a separator. Without a directory the result is
// empty, which Record takes as failure.
std::string CBusinessRecorder::GetFileName() const {
    if (!m_FileName.empty()) return m_FileName;
    const std::string dir = GetPrivateDirStr();
    return dir.empty() ? std::string() : dir + kFileName;
}

bool CBusinessRecorder::Record(const char* package, int32_t len, const std::string& account) {
    if (!package || len < kBusinessHeadSize || len > kMaxPackageSize) return false;
    // Only business packages as published: internal markers that travel through the package
    // cache (query preparation) would stop a later replay.
    BusinessHead business;
    std::memcpy(&business, package, sizeof business);
    // The size must match the ID exactly, the same demand CheckEntry makes when the entry is read
    // back.
    if (business.BID < 0 || business.BID >= BID_MAX || GetBusinessPackageSize(business.BID) != len ||
        business.Size != len)
        return false;
    // Held from choosing the file to the end of the write, so setting the old file aside and
    // appending cannot mix with another thread's entry.
    CCritSecGuard guard(m_Lock);
    const std::string path = GetFileName();
    const int64_t now = qm::WallSeconds();

    // Only the recorder's first accepted package sets an existing file aside, so each run starts a
    // new recording whose entries count from 0. The flag is cleared even if there is nothing to
    // rename.
    if (m_bFirstRecording) {
        m_bFirstRecording = false;
        if (IsFileExist(path)) {
            const struct tm tm = LocalTime(now);
            char name[64];
            // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
            std::snprintf(name, sizeof name, "businessdata_%04d%02d%02d_%02d%02d%02d.rec", tm.tm_year + 1900,
                          tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
            const size_t slash = path.find_last_of('/');
            // Keeps the directory of the recording, slash included; a path without a slash gives
            // just the new name.
            const std::string aside = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
            std::rename(path.c_str(), aside.c_str());
        }
    }

    PackageHead head;
    // Clears padding and unset fields too, because the structure is written to the file byte for
    // byte.
    std::memset(&head, 0, sizeof head);
    head.Magic = CPackageCache::HeadMagic;
    // The package starts with its business ID; CheckEntry later requires the two to be equal.
    std::memcpy(&head.CMDID, package, sizeof head.CMDID);
    head.DataLen = len;
    head.Reserved = static_cast<int32_t>(static_cast<uint32_t>(now));

    // Blanking is done on a copy, since the caller's package is still in use and must keep its
    // values.
    std::vector<char> copy(package, package + len);
    BlankPackageSecrets(copy.data(), len);
    char accountText[kAccountTextSize] = {};
    // Copies at most one byte less than the array, so the zeroed last byte always ends the text.
    // CheckEntry refuses an entry without that end.
    std::memcpy(accountText, account.data(), account.size() < kAccountTextSize ? account.size() : kAccountTextSize - 1);

    if (path.empty()) return false;
    // Appending puts each entry at the end of the file, and O_NOFOLLOW makes the open fail if the
    // name is a symbolic link. The mode in open counts only when the file is created, so fchmod
    // sets owner-only access on an existing file as well.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    // Head, package, account text: ReadBusinessRecording relies on this order.
    struct iovec parts[3] = {
        {&head, sizeof head}, {copy.data(), copy.size()}, {accountText, sizeof accountText}};
    const ssize_t want = static_cast<ssize_t>(sizeof head + copy.size() + sizeof accountText);
    const ssize_t written = ::writev(fd, parts, 3);
    ::close(fd);
    // An error and a short write both count as failure.
    return written == want;
}

// ---------------------------------------------------------------------------------------------
// Replay.

int32_t CBusinessPlayback::Replay(const std::string& account, IBusinessPlaybackSink& sink, IPlaybackWindows* windows) {
    // Returns how many packages this step handed on, 0 once the replay has ended, or -1 if the
    // recording cannot be read; in that last case the position stays, so a later call can try
    // again.
    m_bPaused = false;
    if (m_Position >= kReplayEnd) return 0;
    // Shortened just as Record shortens the account text, or a long account would never match its
    // own entries.
    const std::string own = account.substr(0, CBusinessRecorder::kAccountTextSize - 1);
    // Held during the sink's calls too, so the sink must not wait for a thread that is recording.
    CCritSecGuard guard(m_Recorder.GetLock());
    // Read again at each call: with the recording on too, what was recorded during a pause is
    // handed on behind the entries before it.
    std::vector<BusinessRecordEntry> entries;
    if (!ReadBusinessRecording(m_Recorder.GetFileName(), entries, kReplayEnd)) return -1;

    int32_t handed = 0;
    // The lines go to the window once per call: each update copies the window's whole text.
    std::vector<std::string> lines;
    auto show = [&] {
        if (windows && !lines.empty()) windows->ShowPlayback(lines);
    };
    for (BusinessRecordEntry& entry : entries) {
        // The position counts entries of the file, including those of other accounts, so it stays
        // right whatever the filters below leave out.
        if (entry.Index < m_Position) continue;
        if (entry.Account != own || IsStatePackage(entry.Head.CMDID)) continue;
        // Tested after the account filter, so another account's quotes do not count as the
        // previous one. The map is a member and keeps the last prices across pauses.
        if (IsRepeatedQuote(m_LastQuotes, entry)) continue;
        char* package = entry.Package.data();
        const int32_t len = entry.Head.DataLen;
        reinterpret_cast<BusinessHead*>(package)->AccountIndex = 0;
        // The length is tested first, as a package of 16 bytes has no byte at offset 16. The flag
        // is read before the sink gets the package, which it may change.
        const bool last = len > kIsLastOffset && package[kIsLastOffset] != 0;
        sink.OnPlaybackPackage(entry, package, len);
        if (windows) lines.push_back(FormatBusinessRecordLine(entry.Index, entry, false));
        ++handed;
        if (last && IsQueryEnd(entry.Head.CMDID)) {
            // The next call resumes behind the entry that ended the query: a pause at entry 4
            // continues with entry 5.
            m_Position = entry.Index + 1;
            m_bPaused = true;
            show();
            return handed;
        }
    }
    // Marks the replay as finished, so later calls return 0 without reading the file again.
    m_Position = kReplayEnd;
    show();
    return handed;
}

// Lists every account's entries, with repeated quotes left out. The counter goes on from the
// caller's value and counts those too: from 0, with the second of three entries repeated, the
// lines are numbered 0 and 2. If the file cannot be read, the counter is unchanged.
bool CBusinessPlayback::ListRecording(const std::string& fileName, std::vector<std::string>& lines, int32_t& counter) {
    lines.clear();
    std::vector<BusinessRecordEntry> entries;
    if (!ReadBusinessRecording(fileName, entries)) return false;
    std::map<std::string, std::vector<double>> last;
    for (const BusinessRecordEntry& entry : entries) {
        if (!IsRepeatedQuote(last, entry)) lines.push_back(FormatBusinessRecordLine(counter, entry, true));
        ++counter;
    }
    return true;
}

std::shared_ptr<IPlaybackWindows> CBusinessRecorder::GetPlaybackWindows() {
    // Windows are made on demand and made anew once they report being gone. The old ones are
    // released before the factory runs, and the result is null if no factory is set. The factory
    // runs under its mutex, so it must not call SetPlaybackWindowsFactory.
    if (!m_pWindows || m_pWindows->IsGone()) {
        std::lock_guard<std::mutex> guard(g_WindowsFactoryMutex);
        m_pWindows.reset();
        if (g_WindowsFactory) m_pWindows = g_WindowsFactory();
    }
    return m_pWindows;
}

void CBusinessRecorder::DropPlaybackWindows() {
    std::shared_ptr<IPlaybackWindows> windows;
    {
        CCritSecGuard guard(m_Lock);
        // The swap only takes the pointer out under the lock; closing the windows may take time or
        // need that lock. Someone who still holds a shared pointer keeps them alive.
        windows.swap(m_pWindows);
    }
    // Destroyed here, outside the lock.
}

// Returns true only when this call showed the listing; false means it was tried before or the
// recording could not be read.
bool CBusinessRecorder::ListOnce(IPlaybackWindows& windows) {
    if (!m_bFirstListing) return false;
    // Cleared first: a recording that cannot be read is not listed later either.
    m_bFirstListing = false;
    std::vector<std::string> lines;
    if (!CBusinessPlayback::ListRecording(GetFileName(), lines, m_ListingCounter)) return false;
    windows.ShowOriginal(lines);
    return true;
}
