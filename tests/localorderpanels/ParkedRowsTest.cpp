// Which parked orders the parked page lists, what their cells say, and the user's parked
// notice file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/ParkedRows.h"
#include "terminal/util/gui/GbkText.h"

using namespace parkedrows;

namespace {

// These tests work at two levels. The row tests build zeroed order structs in memory and compare
// filter answers and cell texts, with ParkedLang fetching the expected words through CfgMgr so
// that they are not tied to one language. The file tests put raw bytes on disk in a temporary
// directory, load them into a Notices and compare its two maps, or save one and compare the bytes.
// Since the expected bytes are built by hand, loading and saving are each held to the layout
// itself, not just to each other.
wxString ParkedLang(const char* key) { return qm::LanguageTextToWx(CfgMgr::GetInstance()->GetText(key)); }

LocalParkedOrder ParkedLocal(int qmid, int status)
{
    // Every field not named here is zero, which is why a test can expect an empty creation time
    // later on.
    LocalParkedOrder o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.QMID = qmid;
    o.nStatus = status;
    return o;
}

// Builds one 32-byte record: kind at offset 0, value at 4, both in the machine's byte order, and
// the key in the 24 bytes from 8. By default at most 23 key bytes are copied, so a zero always
// ends the key. A nonzero keyBytes copies exactly that many, which lets a test fill all 24; the
// key must then be at least that long.
std::string Record(int32_t kind, int32_t value, const std::string& key, size_t keyBytes = 0)
{
    std::string r(32, '\0');
    std::memcpy(&r[0], &kind, 4);
    std::memcpy(&r[4], &value, 4);
    std::memcpy(&r[8], key.data(), keyBytes ? keyBytes : std::min<size_t>(key.size(), 23));
    return r;
}

class NoticeFile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/qm_pks_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        path = dir + "/user.pks";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    void Write(const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the caller loads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read() const
    {
        // A file that cannot be opened reads as an empty string, just like an empty one.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sets the file's modification time days back.
    void Age(int days)
    {
        // utimes takes the access time first and the modification time second; both get the same
        // value. Call this after Write, because writing sets the time back to now.
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= days * 86400L;
        times[1] = times[0];
        ASSERT_EQ(0, utimes(path.c_str(), times));
    }
    int Today() const { return LocalDate(time(nullptr)); }

    std::string dir, path;
};

} // namespace

TEST(ParkedRows, FiltersOfBothBoxes)
{
    // Local statuses 0 paused, 1 active, 2 deleted, 3 sent, 4 expired; server '1' not sent, '2' sent,
    // '3' deleted.
    const struct {
        // The local array is indexed by status and the server array by the status character minus
        // '1', so server[2] is the answer for '3'.
        bool sent, deleted;
        bool local[5];
        bool server[3];
    } cases[] = {
        {false, false, {true, true, false, false, false}, {true, false, false}},
        {true, false, {true, true, false, true, true}, {true, true, false}},
        // A deleted server entry counts as not sent: it needs both boxes.
        {false, true, {true, true, true, false, false}, {true, false, false}},
        {true, true, {true, true, true, true, true}, {true, true, true}},
    };
    for (const auto& c : cases) {
        for (int status = 0; status <= kParkedStatusExpired; ++status)
            EXPECT_EQ(c.local[status], ShowLocal(ParkedLocal(7, status), c.sent, c.deleted))
                << "status " << status << " sent " << c.sent << " deleted " << c.deleted;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.server[i], ShowServer(static_cast<char>('1' + i), c.sent, c.deleted))
                << "server " << i + 1 << " sent " << c.sent << " deleted " << c.deleted;
        // An order with QMID 0 is not listed under any setting of the boxes, even with a status
        // that would otherwise show.
        for (int status = 0; status <= 3; ++status) EXPECT_FALSE(ShowLocal(ParkedLocal(0, status), c.sent, c.deleted));
    }
}

TEST(ParkedRows, CellsOfTheThreeKinds)
{
    LocalParkedOrder local = ParkedLocal(12, 1);
    local.bAutoSend = 1;
    std::strcpy(local.req.InstrumentID, "rb2510");
    local.req.Direction = '1';
    local.req.CombOffsetFlag[0] = '3';
    local.req.CombHedgeFlag[0] = '3';
    local.req.VolumeTotalOriginal = 4;
    local.req.OrderPriceType = '1';
    EXPECT_EQ(ParkedLang("OIP_ACTIVE"), LocalCell(local, 2));
    EXPECT_EQ(wxString::FromUTF8("合约到期"), LocalCell(ParkedLocal(12, kParkedStatusExpired), 2));
    // One past the last known status gives an empty cell.
    EXPECT_EQ("", LocalCell(ParkedLocal(12, kParkedStatusExpired + 1), 2));
    EXPECT_NE(wxString::npos, LocalCell(local, 1).find(ParkedLang("PARK_AUTO")));
    EXPECT_TRUE(LocalCell(local, 1).EndsWith("12"));
    EXPECT_EQ("rb2510", LocalCell(local, 3));
    EXPECT_EQ(ParkedLang("OLS_SELL"), LocalCell(local, 4));
    EXPECT_EQ(ParkedLang("OLS_CLOSE_TODAY"), LocalCell(local, 5));
    EXPECT_EQ(ParkedLang("OLS_HEDGE"), LocalCell(local, 6));
    EXPECT_EQ("4", LocalCell(local, 7));
    EXPECT_EQ(ParkedLang("OLS_MARKET"), LocalCell(local, 8));
    EXPECT_EQ("", LocalCell(local, 9));  // no creation time

    CThostFtdcParkedOrderField server;
    std::memset(&server, 0, sizeof server);
    std::strcpy(server.ParkedOrderID, "          17");
    std::strcpy(server.InstrumentID, "cu2511");
    server.Direction = '0';
    server.CombOffsetFlag[0] = '0';
    server.CombHedgeFlag[0] = '1';
    server.OrderPriceType = '2';
    server.LimitPrice = 70120;
    server.Status = '2';
    // No zero ends this text, so the cell has to stop at the field's 81 bytes instead of running
    // into the next field.
    std::memset(server.ErrorMsg, 'x', sizeof server.ErrorMsg);  // fills its field
    EXPECT_EQ(ParkedLang("OIP_SENDED"), ServerCell(server, 2));
    EXPECT_EQ(ParkedLang("OLS_BUY"), ServerCell(server, 4));
    EXPECT_EQ(ParkedLang("OLS_SPECULATE"), ServerCell(server, 6));
    EXPECT_EQ("70120", ServerCell(server, 8));
    EXPECT_EQ(81u, ServerCell(server, 11).size());

    CThostFtdcParkedOrderActionField action;
    std::memset(&action, 0, sizeof action);
    std::strcpy(action.ParkedOrderActionID, "5");
    std::strcpy(action.InstrumentID, "cu2511");
    action.Status = '3';
    EXPECT_EQ(ParkedLang("OIP_DELETEED"), ActionCell(action, 2));
    EXPECT_EQ("cu2511", ActionCell(action, 3));
    EXPECT_EQ("", ActionCell(action, 4));
    // Columns 0, 10 and 12 stay empty for every kind.
    for (int column : {0, 10, 12}) {
        EXPECT_EQ("", LocalCell(local, column));
        EXPECT_EQ("", ServerCell(server, column));
        EXPECT_EQ("", ActionCell(action, column));
    }
}

TEST_F(NoticeFile, TodaysRecordsReadExactKeysLaterWins)
{
    // "00123" and "123" must stay two keys, so keys are compared as text and not as numbers. Kind
    // 1 goes to inserts, kind 2 to actions, and kind 7 is passed over. The two records for "9"
    // leave the later value 1, and the last 20 bytes are too few for a record.
    Write(Record(1, 0, "00123") + Record(1, 1, "123") + Record(2, 0, "9") + Record(7, 1, "other") +
          Record(2, 1, "9") + std::string(20, 'z'));  // a trailing partial record
    Notices n;
    LoadNoticeFile(path, Today(), n);
    EXPECT_EQ((std::map<std::string, int>{{"00123", 0}, {"123", 1}}), n.inserts);
    EXPECT_EQ((std::map<std::string, int>{{"9", 1}}), n.actions);
}

TEST_F(NoticeFile, KeyFillingItsFieldStopsInsideIt)
{
    // All 24 key bytes are 'k' with no zero after them; the loaded key is cut to 23.
    Write(Record(1, 1, std::string(24, 'k'), 24));
    Notices n;
    LoadNoticeFile(path, Today(), n);
    EXPECT_EQ((std::map<std::string, int>{{std::string(23, 'k'), 1}}), n.inserts);
}

TEST_F(NoticeFile, YesterdaysFileIsEmptied)
{
    Write(Record(1, 1, "55"));
    Age(1);
    Notices n;
    LoadNoticeFile(path, Today(), n);
    EXPECT_TRUE(n.Empty());
    EXPECT_EQ("", Read());
}

TEST_F(NoticeFile, ForeignOrLinkedFilesAreNotRead)
{
    Write(Record(1, 1, "55"));
    // Only root can give a file away, so the ownership half runs only then.
    if (geteuid() == 0) {
        ASSERT_EQ(0, chown(path.c_str(), 1, 1));
        Notices n;
        LoadNoticeFile(path, Today(), n);
        EXPECT_TRUE(n.Empty());
        // The owner is restored so that the link is the only reason left for the refusal below.
        ASSERT_EQ(0, chown(path.c_str(), 0, 0));
    }
    const std::string link = dir + "/link.pks";
    ASSERT_EQ(0, symlink(path.c_str(), link.c_str()));
    Notices n;
    LoadNoticeFile(link, Today(), n);
    EXPECT_TRUE(n.Empty());
    // Saving through the link writes nothing behind it.
    n.inserts["1"] = 1;
    EXPECT_FALSE(SaveNoticeFile(link, n));
    EXPECT_EQ(Record(1, 1, "55"), Read());
}

TEST_F(NoticeFile, SaveWritesSortedRecordsPrivatelyAndEmptyMapsKeepTheFile)
{
    Write(Record(1, 1, "old"));
    // Saving empty maps reports success and leaves the old record in place.
    EXPECT_TRUE(SaveNoticeFile(path, Notices()));
    EXPECT_EQ(Record(1, 1, "old"), Read());

    Notices n;
    // Filled in the reverse of the expected order: the file holds inserts before actions, each
    // sorted by key, and "00123" sorts before "123".
    n.actions["b"] = 0;
    n.inserts["123"] = 1;
    n.inserts["00123"] = 0;
    EXPECT_TRUE(SaveNoticeFile(path, n));
    EXPECT_EQ(Record(1, 0, "00123") + Record(1, 1, "123") + Record(2, 0, "b"), Read());
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The file already existed with the mode Write gave it, so saving must end with owner-only
    // access even when it replaces a file.
    EXPECT_EQ(0600u, st.st_mode & 0777);
    Notices back;
    LoadNoticeFile(path, Today(), back);
    EXPECT_EQ(n.inserts, back.inserts);
    EXPECT_EQ(n.actions, back.actions);
}

TEST(ParkedRows, NoticeFileNameStaysInsideUserdata)
{
    // Dots and slashes are escaped as %2E and %2F, so the user name adds no path separator and the
    // last '/' is the one before the file name.
    const std::string path = NoticeFilePath("../x/y");
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ("%2E%2E%2Fx%2Fy.pks", name);
    EXPECT_NE(std::string::npos, path.find("userdata/"));
    EXPECT_EQ("", NoticeFilePath(""));
}

TEST_F(NoticeFile, EmptyOrTruncatedFilesReadWholeRecordsOnly)
{
    // The boundary is 32 bytes: 31 give no record, and 32 + 8 give one with the rest ignored.
    const struct {
        const char* name;
        std::string bytes;
        size_t inserts;
    } cases[] = {
        {"empty", "", 0},
        {"shorter than a record", std::string(31, '\1'), 0},
        {"a record and a piece", Record(1, 1, "7") + std::string(8, '\0'), 1},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        Notices n;
        LoadNoticeFile(path, Today(), n);
        EXPECT_EQ(c.inserts, n.inserts.size()) << c.name;
        EXPECT_TRUE(n.actions.empty()) << c.name;
    }
}
