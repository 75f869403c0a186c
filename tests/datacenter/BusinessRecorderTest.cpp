/*
 * Records business packages with CBusinessRecorder, reads them back and checks which ones return,
 * in which order and with which bytes. Packages are built in memory, written to a recording under
 * a temporary program directory, then read either as raw entries by ReadBusinessRecording or
 * through CBusinessPlayback, which passes them to a sink. In the first test that sink dispatches
 * into a data center whose subscriber copies each package to the vector behind g_received, so the
 * pointer has to be set before the replay and the vector has to outlive it. The other tests
 * damage, cut, replace or leave out the file and check how reading copes.
 */
#include "terminal/datacenter/BusinessRecorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/Clock.h"
#include "shared/SharedRecords.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/datacenter/DataCenter.h"
#include "terminal/trading/BusinessData.h"

namespace {

using Bytes = std::vector<char>;
using QuotPackage = BusinessQuotPackage<PlatformStru_DepthMarketData>;

// Gives each test an empty program directory and a clock that moves only when told. Both are
// process-wide settings, so TearDown takes them back before the next test runs.
class BusinessRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qm_bizrec_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Has to be in force before a test builds a recorder: Path() and the recorder's default
        // file name both resolve against the program directory.
        scope.reset(new qm::ScopedProgramDir(dir));
        qm::SetClock(&clock);
    }
    void TearDown() override {
        // The clock is a member of this fixture, so the global pointer to it is dropped before the
        // object goes.
        qm::SetClock(nullptr);
        // The override ends before the directory it names is deleted.
        scope.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // The recording lives in the user's private folder beside the program.
    std::string Path(const std::string& name) const { return GetPrivateDirStr() + name; }
    // Binary mode and the whole stream buffer keep every byte, zeros included; a file that cannot
    // be opened gives an empty string.
    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir;
    std::unique_ptr<qm::ScopedProgramDir> scope;
    qm::ManualClock clock;
};

// A package of the id's size whose bytes after the head follow a pattern, so that any byte
// moved or lost shows.
Bytes Package(int32_t bid, bool isLast = false) {
    // The size comes from the id's own table entry, so the head and the real length agree, as
    // Record demands.
    const int32_t size = GetBusinessPackageSize(bid);
    Bytes p(static_cast<size_t>(size));
    InitBusinessHead(p.data(), bid, size);
    // Neighbouring bytes differ by 7 and the sequence repeats only after 256 bytes, so a shift by
    // a few bytes cannot go unnoticed. With id 9, byte 20 holds 20 * 7 + 9 = 149, stored as a
    // char.
    for (int32_t i = kBusinessHeadSize; i < size; ++i) p[static_cast<size_t>(i)] = static_cast<char>(i * 7 + bid);
    // Byte 16 is the first behind the head; for a query's last answer the 1 replaces the pattern
    // there.
    if (isLast) p[16] = 1;
    return p;
}

// Builds a quote in which only the last price and the volume vary. The other two prices stay
// fixed, so two quotes with the same last price count as a repeat even when their volumes differ.
Bytes Quote(const char* id, double last, int32_t volume) {
    QuotPackage q;
    // Clears padding and unused fields too, because the packages are later compared as raw bytes.
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    q.Head.BID = BID_RtnDepthMarketData;
    q.Head.Size = sizeof q;
    std::snprintf(q.Record.InstrumentID, sizeof q.Record.InstrumentID, "%s", id);
    q.Record.LastPrice = last;
    q.Record.PreSettlementPrice = 70000;
    q.Record.SettlementPrice = UNSET_DOUBLE;
    q.Record.Volume = volume;
    const char* b = reinterpret_cast<const char*>(&q);
    return Bytes(b, b + sizeof q);
}

// Plays into a fresh data center and keeps what its subscribers receive.
std::vector<Bytes>* g_received = nullptr;
// Copies as many bytes as the head names, since the package belongs to the caller and is only
// borrowed during the call. g_received must not be null here.
int Receive(int32_t, char* package) {
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    g_received->emplace_back(package, package + head->Size);
    return 0;
}

// Joins playback to a data center: every replayed package takes the ordinary dispatch path to the
// subscribers. It keeps only a reference, so the center must outlive the sink.
class DataCenterSink : public IBusinessPlaybackSink {
public:
    explicit DataCenterSink(CDataCenter& center) : m_Center(center) {}
    void OnPlaybackPackage(const BusinessRecordEntry&, char* package, int32_t len) override {
        m_Center.DispatchPackage(package, len);
    }

private:
    CDataCenter& m_Center;
};

TEST_F(BusinessRecorderTest, PackagesPlayBackIntoAFreshDataCenterByteForByte) {
    CBusinessRecorder recorder;
    const std::vector<std::pair<Bytes, const char*>> recorded = {
        {Package(BID_RspUserLogin, true), "8001"},
        {Package(BID_FrontConnected), "8001"},
        {Package(BID_RtnOrder), "8001"},
        {Quote("cu2405", 70010, 1), "8001"},
        {Quote("cu2405", 70010, 2), "8001"},  // same three prices: skipped
        {Package(BID_RtnTrade), "8002"},      // another account
        {Quote("cu2405", 70020, 3), "8001"},
        {Package(BID_RspQryOrder, true), "8001"},
        {Package(BID_RspUserLogout), "8001"},
        {Package(BID_FrontDisconnected), "8001"},
    };
    for (const auto& r : recorded) ASSERT_TRUE(recorder.Record(r.first.data(), static_cast<int32_t>(r.first.size()), r.second));
    // Internal markers of the package cache and cut packages are not business packages.
    Bytes marker(48, 0);
    // The head itself is consistent, so the id alone is the ground for refusing this one.
    InitBusinessHead(marker.data(), BID_QryStart, 48);
    EXPECT_FALSE(recorder.Record(marker.data(), 48, "8001"));
    // The head still names the full size of the order, so a length of 100 contradicts it.
    EXPECT_FALSE(recorder.Record(recorded[2].first.data(), 100, "8001"));

    // Account index 0 matters: dispatching stamps the index into the head, and 0 is what the
    // recorded heads already hold. Another index would break the byte comparison below.
    CDataCenter center(nullptr, 0);
    std::vector<Bytes> received;
    g_received = &received;
    // Subscribes to every id, so that a login or connection package let through by the playback
    // would turn up in the received list.
    for (int32_t bid = 0; bid < BID_MAX; ++bid) center.SubscribeBusinessData(bid, 8100, Receive);
    DataCenterSink sink(center);
    CBusinessPlayback playback(recorder);
    // Of ten packages the four login, logout and connection ones, the trade of 8002 and the
    // repeated quote stay out, which leaves 4.
    EXPECT_EQ(playback.Replay("8001", sink), 4);
    // The order query's last answer ends the call; the next one goes on behind it.
    EXPECT_TRUE(playback.IsPaused());
    EXPECT_FALSE(playback.IsDone());
    // Behind the pause only the logout and the disconnect remain. Neither is delivered, so the
    // count is 0 and the end of the recording is reached.
    EXPECT_EQ(playback.Replay("8001", sink), 0);
    EXPECT_FALSE(playback.IsPaused());
    // The vector is local to this test; the global must not keep pointing at it.
    g_received = nullptr;

    const std::vector<Bytes> want = {recorded[2].first, recorded[3].first, recorded[6].first, recorded[7].first};
    EXPECT_EQ(received, want);
    EXPECT_TRUE(playback.IsDone());
    EXPECT_EQ(playback.Replay("8001", sink), 0);  // once only

    std::vector<std::string> lines;
    int32_t counter = 0;
    ASSERT_TRUE(CBusinessPlayback::ListRecording(recorder.GetFileName(), lines, counter));
    // The counter covers all ten entries while the list has nine lines. Numbers start at 0 and
    // keep the position in the file, so the line after the gap at 4 reads "5: ".
    EXPECT_EQ(counter, static_cast<int32_t>(recorded.size()));
    ASSERT_EQ(lines.size(), recorded.size() - 1);
    EXPECT_EQ(lines[2].substr(0, 3), "2: ");
    EXPECT_NE(lines[2].find(":BID_RtnOrder\t@8001"), std::string::npos);
    EXPECT_EQ(lines[4].substr(0, 3), "5: ");  // the repeated quote was counted, not listed
}

TEST_F(BusinessRecorderTest, SecretsAreBlankedAndTheFileIsTheOwnersOnly) {
    CBusinessRecorder recorder;
    Package_RspUserPasswordUpdate pwd;
    InitBusinessHead(&pwd, BID_RspUserPasswordUpdate, sizeof pwd);
    std::snprintf(pwd.Record.UserID, sizeof pwd.Record.UserID, "8001");
    // Each secret value contains the word "Secret", so a single search through the file finds any
    // that was left in, whichever field or package it came from.
    std::snprintf(pwd.Record.OldPassword, sizeof pwd.Record.OldPassword, "oldSecret");
    std::snprintf(pwd.Record.NewPassword, sizeof pwd.Record.NewPassword, "newSecret");
    Package_RtnTransferByFuture transfer;
    InitBusinessHead(&transfer, BID_RtnFromBankToFutureByFuture, sizeof transfer);
    std::snprintf(transfer.Record.BankPassWord, sizeof transfer.Record.BankPassWord, "bankSecret");
    std::snprintf(transfer.Record.Password, sizeof transfer.Record.Password, "futSecret");
    std::snprintf(transfer.Record.Digest, sizeof transfer.Record.Digest, "digestSecret");
    std::snprintf(transfer.Record.AccountID, sizeof transfer.Record.AccountID, "8001");
    transfer.Record.TradeAmount = 12345.5;
    Package_RtnQueryBankAccountMoneyByFuture query;
    InitBusinessHead(&query, BID_RtnQueryBankAccountMoneyByFuture, sizeof query);
    std::snprintf(query.Record.BankPassWord, sizeof query.Record.BankPassWord, "bankSecret2");
    std::snprintf(query.Record.Password, sizeof query.Record.Password, "futSecret2");
    ASSERT_TRUE(recorder.Record(reinterpret_cast<const char*>(&pwd), sizeof pwd, "8001"));
    ASSERT_TRUE(recorder.Record(reinterpret_cast<const char*>(&transfer), sizeof transfer, "8001"));
    ASSERT_TRUE(recorder.Record(reinterpret_cast<const char*>(&query), sizeof query, "8001"));

    EXPECT_STREQ(pwd.Record.OldPassword, "oldSecret");  // the live package is untouched
    const std::string file = ReadFile(recorder.GetFileName());
    EXPECT_EQ(file.find("Secret"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(recorder.GetFileName().c_str(), &st), 0);
    // Read and write for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::vector<BusinessRecordEntry> entries;
    ASSERT_TRUE(ReadBusinessRecording(recorder.GetFileName(), entries));
    ASSERT_EQ(entries.size(), 3u);
    Package_RtnTransferByFuture back;
    // Entry 1 is the transfer. Its account and amount must survive, which shows that only the
    // secret fields were emptied and not the whole record.
    std::memcpy(static_cast<void*>(&back), entries[1].Package.data(), sizeof back);
    EXPECT_STREQ(back.Record.AccountID, "8001");
    EXPECT_EQ(back.Record.TradeAmount, 12345.5);
    EXPECT_STREQ(back.Record.Password, "");
}

// Every entry is checked before it is replayed; reading stops at the first bad one.
TEST_F(BusinessRecorderTest, PlaybackStopsAtTheFirstEntryThatDoesNotCheckOut) {
    const int32_t orderSize = GetBusinessPackageSize(BID_RtnOrder);
    // An entry is 28 bytes of its own head, the package, then 32 bytes of account text. The
    // offsets below follow from this: 28 + 8 is the size field in the package's head, and
    // orderSize + 28 + 28 the last four bytes of the account.
    const size_t entrySize = 28 + static_cast<size_t>(orderSize) + 32;
    const struct {
        const char* name;
        size_t offset;  // within the second entry
        int32_t value;
    } cases[] = {
        {"magic", 0, 0x12345678},
        {"CMDID", 4, BID_RtnTrade},
        {"DataLen too large", 16, 0x7FFFFFF0},
        {"DataLen too small", 16, 4},
        {"package size", 28 + 8, orderSize + 4},
        {"business id never published", 28 + 0, BID_RspQueryMaxOrderVolume},
        {"account text without end", 28 + static_cast<size_t>(orderSize) + 28, 0x41414141},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string("bad_") + c.name + ".rec");
        CBusinessRecorder recorder(path);
        const Bytes order = Package(BID_RtnOrder);
        // The second of three equal entries is damaged. Exactly one entry read back therefore also
        // proves that the intact third one is not picked up again.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(recorder.Record(order.data(), orderSize, "8001"));
        std::string bytes = ReadFile(path);
        ASSERT_EQ(bytes.size(), 3 * entrySize);
        // The entry's own id is changed along with the package's. Otherwise the two would disagree
        // and the entry would fail for that reason, as in the CMDID case.
        if (std::string(c.name) == "business id never published") std::memcpy(&bytes[entrySize + 4], &c.value, 4);
        if (std::string(c.name) == "account text without end") {
            // Fills all 32 bytes so that no terminator is left; the common patch below then writes
            // the same letters over the last four.
            std::memset(&bytes[entrySize + 28 + static_cast<size_t>(orderSize)], 'A', 32);
        }
        std::memcpy(&bytes[entrySize + c.offset], &c.value, 4);
        std::ofstream(path, std::ios::binary) << bytes;

        std::vector<BusinessRecordEntry> entries;
        // A bad entry is no failure of the call: it returns true with the entries in front of the
        // damage.
        ASSERT_TRUE(ReadBusinessRecording(path, entries));
        EXPECT_EQ(entries.size(), 1u);
    }

    // A cut last entry is not replayed either.
    const std::string path = Path("cut.rec");
    CBusinessRecorder recorder(path);
    const Bytes order = Package(BID_RtnOrder);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(recorder.Record(order.data(), orderSize, "8001"));
    std::string bytes = ReadFile(path);
    // One missing byte falls in the last entry's account text, so its package is complete and it
    // still must not count.
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    std::vector<BusinessRecordEntry> entries;
    ASSERT_TRUE(ReadBusinessRecording(path, entries));
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(BusinessRecorderTest, TheFirstRecordingOfARunSetsAnEarlierFileAside) {
    std::ofstream(Path("businessdata.rec"), std::ios::binary) << "earlier run";
    clock.SetWallMs(1709600887000LL);
    // The expected name is formed from the clock's second in local time, which keeps the test
    // independent of the machine's time zone.
    const time_t t = 1709600887;
    struct tm tm;
    localtime_r(&t, &tm);
    char aside[64];
    std::strftime(aside, sizeof aside, "businessdata_%Y%m%d_%H%M%S.rec", &tm);

    CBusinessRecorder recorder;
    EXPECT_EQ(recorder.GetFileName(), Path("businessdata.rec"));
    const Bytes order = Package(BID_RtnOrder);
    ASSERT_TRUE(recorder.Record(order.data(), static_cast<int32_t>(order.size()), "8001"));
    // Only the first recording may move a file away. If this one did so too, the two entries
    // expected below would not be in the same file.
    ASSERT_TRUE(recorder.Record(order.data(), static_cast<int32_t>(order.size()), "8002"));
    EXPECT_EQ(ReadFile(Path(aside)), "earlier run");

    std::vector<BusinessRecordEntry> entries;
    ASSERT_TRUE(ReadBusinessRecording(recorder.GetFileName(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].RecordTime, 1709600887u);
    EXPECT_EQ(entries[1].Account, "8002");
    EXPECT_EQ(entries[0].Package, order);
}

TEST_F(BusinessRecorderTest, AMissingFileIsTriedAgainOnTheNextPass) {
    CBusinessRecorder recorder(Path("none.rec"));
    CBusinessPlayback playback(recorder);
    struct : IBusinessPlaybackSink {
        void OnPlaybackPackage(const BusinessRecordEntry&, char*, int32_t) override { ++count; }
        int count = 0;
    } sink;
    // A missing file gives -1 and leaves the playback not done, unlike a finished replay, so the
    // same object can succeed once the file exists.
    EXPECT_EQ(playback.Replay("8001", sink), -1);
    EXPECT_FALSE(playback.IsDone());
    const Bytes order = Package(BID_RtnOrder);
    ASSERT_TRUE(recorder.Record(order.data(), static_cast<int32_t>(order.size()), "8001"));
    EXPECT_EQ(playback.Replay("8001", sink), 1);
    EXPECT_EQ(sink.count, 1);
}

}  // namespace
