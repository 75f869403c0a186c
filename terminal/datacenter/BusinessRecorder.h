// Recording of business packages to "businessdata.rec" in the user's private folder, and
// their replay.
//
// The file is a plain sequence of entries: the 28-byte package-cache head (magic, CMDID = BID,
// DataLen, recording time in seconds at offset 20), the package as published, then the
// 32-byte account text of the recording data center. All accounts of the process append to
// the same file; the first recording of a run moves an earlier file aside under its time.
//
// Secrets never reach the file: passwords, bank passwords, transfer digests and personal data
// (customer names, identity numbers, bank accounts, the settlement statement's text) are
// blanked in the copy that is written, and the file is readable by its owner only. A replay
// checks every entry before it hands it on, stops at the first one that does not check out,
// and never replays login, logout or connection packages.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terminal/util/CritSec.h"
#include "terminal/util/PackageCache.h"

// Blanks, in place, every password, bank password, digest and personal field of a package of
// the id in its first four bytes. Packages of other ids are left as they are.
void BlankPackageSecrets(char* package, int32_t len);

// One entry read back from a recording.
struct BusinessRecordEntry {
    int32_t Index = 0;          // position in the file, from 0
    PackageHead Head{};         // as recorded; Param3 unused
    uint32_t RecordTime = 0;    // seconds since 1970, low 32 bits
    std::vector<char> Package;  // Head.DataLen bytes
    std::string Account;        // the recording data center's account
};

// Reads up to maxEntries entries. Reading stops at the end of the file, at a cut entry, or at
// the first entry whose magic, lengths or business id do not check out (that one is logged
// and not returned). False when the file cannot be opened.
bool ReadBusinessRecording(const std::string& fileName, std::vector<BusinessRecordEntry>& out,
                           int32_t maxEntries = 0x7FFFFFFF);

// "<index>: hh:mm:ss.000:<BID name>\t<account>" (local time of the recording), with "@"
// before the account for the listing of the whole file.
std::string FormatBusinessRecordLine(int32_t index, const BusinessRecordEntry& entry, bool listing);

// The two windows in which a playback shows what it reads: "OriPackage" lists the whole
// recording, "PlaybackPackage" the packages replayed. Lines are GBK, without line end.
class IPlaybackWindows {
public:
    virtual ~IPlaybackWindows() = default;
    // Both windows have been made and take text.
    virtual bool IsReady() const = 0;
    // A window has been made and destroyed since: the pair is to be made again.
    virtual bool IsGone() const = 0;
    virtual void ShowOriginal(const std::vector<std::string>& lines) = 0;
    virtual void ShowPlayback(const std::vector<std::string>& lines) = 0;
};

// Makes the playback windows; the windows' layer installs it. Without one a playback shows
// nothing.
using PlaybackWindowsFactory = std::function<std::unique_ptr<IPlaybackWindows>()>;
void SetPlaybackWindowsFactory(PlaybackWindowsFactory factory);

class CBusinessRecorder {
public:
    static constexpr int32_t kAccountTextSize = 32;
    static constexpr int32_t kMaxPackageSize = 10212;

    // fileName "" means "businessdata.rec" in the user's private folder.
    explicit CBusinessRecorder(const std::string& fileName = "");
    CBusinessRecorder(const CBusinessRecorder&) = delete;
    CBusinessRecorder& operator=(const CBusinessRecorder&) = delete;

    // The recorder of the process, shared by every data center.
    static CBusinessRecorder& GetInstance();

    std::string GetFileName() const;
    // Held while a package is recorded and while a replay reads and dispatches.
    CCritSec& GetLock() { return m_Lock; }

    // Appends one package (len bytes, at least 12) with the account text (at most 31
    // characters). The first call of this recorder renames an existing file to
    // "businessdata_YYYYMMDD_hhmmss.rec" (local time). A package that is not a published
    // business package of its size (an internal marker) is not recorded. False when nothing
    // was written.
    bool Record(const char* package, int32_t len, const std::string& account);

    // With the lock held: the playback windows, made by the installed factory when they do not
    // exist yet or are gone (null without a factory). A holder keeps them alive while another
    // thread replaces them.
    std::shared_ptr<IPlaybackWindows> GetPlaybackWindows();
    // Lets go of the playback windows; a later GetPlaybackWindows makes new ones.
    void DropPlaybackWindows();
    // With the lock held and windows ready: once per recorder, the whole recording listed in
    // the "OriPackage" window. True when this call listed it.
    bool ListOnce(IPlaybackWindows& windows);

private:
    std::string m_FileName;
    CCritSec m_Lock;
    bool m_bFirstRecording = true;
    bool m_bFirstListing = true;
    int32_t m_ListingCounter = 0;
    std::shared_ptr<IPlaybackWindows> m_pWindows;
};

// What a replay hands the packages to: the data center's dispatch, or a test's recorder.
class IBusinessPlaybackSink {
public:
    virtual ~IBusinessPlaybackSink() = default;
    // One package (len bytes, writable, account index 0) of this account.
    virtual void OnPlaybackPackage(const BusinessRecordEntry& entry, char* package, int32_t len) = 0;
};

// The replay state of one data center.
class CBusinessPlayback {
public:
    static constexpr int32_t kReplayEnd = 20000;
    // The pause after the last answer of a query, so that windows can react to its end.
    static constexpr int64_t kQueryEndPauseMs = 2000;

    explicit CBusinessPlayback(CBusinessRecorder& recorder) : m_Recorder(recorder) {}

    // Replays the account's entries among the first kReplayEnd of the file, once each; entries
    // recorded during a pause are handed on by the calls after it, until a call reaches the end
    // of the file, which ends the replay. A quote whose last, settlement and pre-settlement
    // prices equal those of the instrument's last replayed quote is skipped; login, logout and
    // connection packages are never replayed. Each package handed on gets its line in the
    // "PlaybackPackage" window when windows are given; the lines of one call reach the window
    // together. The call stops after the last answer of a query (20, 21, 22, 23, 31, 32, 34, 36,
    // 40, 48) with IsPaused() set: the next call, kQueryEndPauseMs later, goes on behind it.
    // Returns the number of packages handed on, 0 once the replay is done, -1 when the file
    // cannot be opened (the next call tries again).
    int32_t Replay(const std::string& account, IBusinessPlaybackSink& sink, IPlaybackWindows* windows = nullptr);
    bool IsDone() const { return m_Position >= kReplayEnd; }
    bool IsPaused() const { return m_bPaused; }

    // The listing of the whole file, one line per entry that is not a repeated quote:
    // "<n>: hh:mm:ss.000:<BID name>\t@<account>", n counting every entry read from counter on
    // (the counter is left past the last one).
    static bool ListRecording(const std::string& fileName, std::vector<std::string>& lines, int32_t& counter);

private:
    CBusinessRecorder& m_Recorder;
    int32_t m_Position = 0;
    bool m_bPaused = false;
    std::map<std::string, std::vector<double>> m_LastQuotes;
};
