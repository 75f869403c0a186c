// The local order records, the id counters and the per-user, per-day data file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/app.h>

#include "tests/localorder/LocalOrderTestUtil.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/util/PrivateFile.h"

namespace {

using namespace localordertest;
using LocalOrderFileTest = LocalOrderTest;

// Replaces whatever is at the path with exactly these bytes and this mode, so a test can put a
// prepared file where an engine will look for it. The stream lives in its own block: it is flushed
// and closed before the mode is set and before the caller reads or loads the file.
void WriteBytes(const std::string& path, const std::string& bytes, mode_t mode = 0600) {
    // A new file is made each time instead of the old one being truncated, so no mode or content
    // of an earlier case carries over. The result is ignored because there may be nothing to
    // remove yet.
    unlink(path.c_str());
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // The mode a stream creates a file with is cut by the process's umask. Setting it here gives
    // the exact bits, which the 0666 case of the damaged files depends on.
    chmod(path.c_str(), mode);
}

// Writes v in place, lowest byte first, whatever the host's byte order: 20240105 is 0x0134D6E9 and
// goes in as E9 D6 34 01. The cast to unsigned makes the shift well defined for negative values,
// so -1 becomes four FF bytes. The buffer must already reach at + 4, since nothing is appended.
void PutInt(std::string& buf, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        buf[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}

// Copies the characters without their terminator. The field ends properly only because the buffer
// around it was filled with zeros beforehand.
void PutText(std::string& buf, size_t at, const char* text) { std::memcpy(&buf[at], text, std::strlen(text)); }

// The order's identity and state are copied into the reference, while QMID, RequestID and TradeID,
// which the order does not supply, must come through untouched. They get values other than zero
// first, so a FillOrderRef that cleared the record would be noticed.
TEST(LocalOrderRecords, FillOrderRefCopiesIdentityAndKeepsOwnFields) {
    PlatformStru_OrderInfo o;
    o.FrontID = 3;
    o.SessionID = -77;
    o.OrderSubmitStatus = '0';
    o.OrderStatus = 'b';
    std::memset(o.OrderRef, '7', sizeof o.OrderRef); // no terminator: cut to the field
    std::strcpy(o.ExchangeID, "SHFE");
    std::strcpy(o.OrderSysID, "TJBD_0001");
    std::strcpy(o.Account, "880001");
    LocalOrderRef r;
    std::memset(&r, 0, sizeof r);
    r.QMID = 9;
    r.RequestID = 41;
    std::strcpy(r.TradeID, "T1");
    EXPECT_EQ(FillOrderRef(o, r), 1);
    EXPECT_EQ(r.QMID, 9);
    EXPECT_EQ(r.RequestID, 41);
    EXPECT_STREQ(r.TradeID, "T1");
    EXPECT_EQ(r.FrontID, 3);
    EXPECT_EQ(r.SessionID, -77);
    EXPECT_EQ(r.OrderSubmitStatus, '0');
    EXPECT_EQ(r.OrderStatus, 'b');
    // Reading it as a C string also proves a terminator was written: twelve sevens survive from a
    // source field that had none.
    EXPECT_EQ(std::string(r.OrderRef), std::string(12, '7'));
    EXPECT_STREQ(r.ExchangeID, "SHFE");
    EXPECT_STREQ(r.OrderSysID, "TJBD_0001");
    EXPECT_STREQ(r.Account, "880001");
}

// Golden image built from the offsets of the file format, not from the structures.
TEST_F(LocalOrderFileTest, TwoParkedAndThreeConditionOrdersGiveTheFileLayout) {
    auto& t = A(*engine);
    // Each of the six counters gets a different value, so two of them swapped in the header would
    // show up as a difference from the golden image.
    t.m_Counters.nBatchNumID = 6;
    t.m_Counters.nBatchID = 5;
    t.m_Counters.nParkedID = 2;
    t.m_Counters.nConditionID = 3;
    t.m_Counters.nPLID = 7;
    t.m_Counters.nPLDetailID = 8;
    // The ids go in out of order on purpose. The tables are std::map, which iterates by ascending
    // key, and the golden image expects the records in that order: 1, 2 and then 1, 2, 3.
    for (int id : {2, 1})
        t.m_mapParkedOrder[id] = Parked(id, 20240105);
    for (int id : {3, 1, 2})
        t.m_mapConditionOrder[id] = Condition(id, 20240105);
    ASSERT_EQ(engine->SaveDataFile(), 1);

    // 3208 is the 96-byte header, two parked records of 656 bytes and three condition records of
    // 600: 96 + 1312 + 1800. Everything not set below must be zero in the saved file too, padding
    // included.
    std::string golden(3208, '\0');
    // 24 ints. Indexes 3 to 8 are the counters: batch number, batch, parked, condition, PL and PL
    // detail. From index 9 on, each table has a count, an offset and a size in bytes. Parked is 2,
    // 96, 1312, so condition starts at 96 + 1312 = 1408 and its 1800 bytes end at 3208. The three
    // empty tables still carry that end as their offset, with a count and size of 0.
    const int32_t header[24] = {0, 0, 0, 6, 5, 2, 3, 7, 8, 2, 96, 1312, 3, 1408, 1800,
                                0, 3208, 0, 0, 3208, 0, 0, 3208, 0};
    for (int i = 0; i < 24; ++i)
        PutInt(golden, 4 * i, header[i]);
    for (int i = 0; i < 2; ++i) {
        // The records start at 96 and 752.
        const size_t at = 96 + 656 * i;
        PutInt(golden, at + 0, i + 1);         // QMID
        PutInt(golden, at + 4, 1);             // status
        PutInt(golden, at + 16, 1);            // auto-send
        PutInt(golden, at + 20, 20240105);     // trading day
        PutText(golden, at + 32 + 24, "cu2402"); // input order's InstrumentID
        PutText(golden, at + 384, "SHFE");
    }
    for (int i = 0; i < 3; ++i) {
        // The records start at 1408, 2008 and 2608, straight after the parked table.
        const size_t at = 1408 + 600 * i;
        PutInt(golden, at + 0, i + 1);
        PutText(golden, at + 8, "cu2402");
        PutInt(golden, at + 72, 1);
        PutText(golden, at + 208 + 36, "cu2402");
        PutInt(golden, at + 312, 1);
        PutInt(golden, at + 316, 2);
        // The price follows the id, 70001 to 70003, so records written in the wrong order would
        // differ in more than their QMID.
        const double price = 70000 + i + 1;
        std::memcpy(&golden[at + 320], &price, 8);
        PutInt(golden, at + 328, 20240105);
    }
    const std::string file = ReadFile(FilePath());
    // The size is asserted first, so a wrong length is reported as two numbers. The comparison
    // after it yields a plain true or false instead of printing two binary strings.
    ASSERT_EQ(file.size(), golden.size());
    EXPECT_TRUE(file == golden);

    struct stat st;
    ASSERT_EQ(stat(FilePath().c_str(), &st), 0);
    // The mask drops the file type bits. Only the owner may read or write the file, and the folder
    // checked next is closed to others as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir + "/userdata").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(failBoxes, 0);
}

TEST_F(LocalOrderFileTest, RestartWithinTheDayRestoresTablesAndCounters) {
    auto& t = A(*engine);
    // Only the parked counter is raised to match its record. The condition and batch counters are
    // left behind their records, which is what the last two checks of this test rely on.
    t.m_Counters.nParkedID = 4;
    t.m_mapParkedOrder[4] = Parked(4, 20240105);
    t.m_mapConditionOrder[2] = Condition(2, 20240105);
    LocalBatchOrder b;
    // Records are compared and written as raw bytes, so the padding between fields has to be set
    // as well, not just the named members.
    std::memset(&b, 0, sizeof b);
    b.QMID = 1;
    b.nSendState = 2;
    t.m_mapBatchOrder[1] = b;
    ASSERT_EQ(engine->SaveDataFile(), 1);

    // A second engine with its own empty tables stands for the restarted program. The two share
    // nothing but the file on disk.
    auto again = NewEngine();
    ASSERT_EQ(again->LoadDataFile(), 1);
    auto& u = A(*again);
    ASSERT_EQ(u.m_mapParkedOrder.size(), 1u);
    // The whole record is compared byte by byte, so a field added to it later is covered without a
    // change here. Indexing would insert a blank record if the id were absent; the size check
    // above rules that out for the parked table, and for the condition table the comparison itself
    // would fail.
    EXPECT_EQ(std::memcmp(&u.m_mapParkedOrder[4], &t.m_mapParkedOrder[4], sizeof(LocalParkedOrder)), 0);
    EXPECT_EQ(std::memcmp(&u.m_mapConditionOrder[2], &t.m_mapConditionOrder[2], sizeof(LocalConditionOrder)), 0);
    EXPECT_EQ(u.m_mapBatchOrder.size(), 1u);
    EXPECT_EQ(u.m_Counters.nParkedID, 4);
    // Ids present in the file count even when the header's counter is lower.
    EXPECT_EQ(u.m_Counters.nConditionID, 2);
    EXPECT_EQ(u.m_Counters.nBatchID, 1);
}

TEST_F(LocalOrderFileTest, EmptyTablesLeaveAnEmptyFileThatRestoresNothing) {
    A(*engine).m_mapParkedOrder[1] = Parked(1, 20240105);
    ASSERT_EQ(engine->SaveDataFile(), 1);
    A(*engine).m_mapParkedOrder.clear();
    // With nothing to store, the save returns 0 and still empties the file. Otherwise the record
    // saved a moment ago would come back at the next start. A 0 here is not a failure, hence no
    // failure box.
    EXPECT_EQ(engine->SaveDataFile(), 0);
    EXPECT_EQ(ReadFile(FilePath()).size(), 0u);
    EXPECT_EQ(failBoxes, 0);

    auto again = NewEngine();
    // A counter set beforehand shows that loading an empty file leaves the counters alone instead
    // of resetting them to 0.
    A(*again).m_Counters.nParkedID = 9;
    EXPECT_EQ(again->LoadDataFile(), 0);
    EXPECT_EQ(A(*again).m_Counters.nParkedID, 9);
}

TEST_F(LocalOrderFileTest, TheLaterOfTwoRecordsWithOneQMIDWins) {
    auto& t = A(*engine);
    t.m_mapParkedOrder[1] = Parked(1, 20240105);
    t.m_mapParkedOrder[2] = Parked(2, 20240105);
    // The status is the mark that tells the two records apart once both carry QMID 1.
    t.m_mapParkedOrder[2].nStatus = 0;
    ASSERT_EQ(engine->SaveDataFile(), 1);
    // Give the second record the first one's QMID.
    std::string file = ReadFile(FilePath());
    // QMID is the first field of a record, and the second parked record begins at 96 + 656 = 752.
    PutInt(file, 96 + 656, 1);
    WriteBytes(FilePath(), file);

    auto again = NewEngine();
    ASSERT_EQ(again->LoadDataFile(), 1);
    auto& u = A(*again);
    ASSERT_EQ(u.m_mapParkedOrder.size(), 1u);
    EXPECT_EQ(u.m_mapParkedOrder[1].nStatus, 0);
}

// The current day is 20240105, so records dated 20240104 go and the parked order of the 5th stays.
// Batch orders are kept whatever the day.
TEST_F(LocalOrderFileTest, ANewDayErasesDayRecordsKeepsBatchAndNotifiesInOrder) {
    auto& t = A(*engine);
    t.m_mapParkedOrder[1] = Parked(1, 20240104);
    t.m_mapParkedOrder[2] = Parked(2, 20240105);
    t.m_mapConditionOrder[1] = Condition(1, 20240104);
    t.m_mapPLOrder[1] = Blank<LocalPLOrder>(1, 20240104);
    t.m_mapPLDetailOrder[1] = Blank<LocalPLDetail>(1, 20240104);
    t.m_mapBatchOrder[1] = BlankBatch(1);

    NoticeSink sink;
    engine->AddListener(&sink);
    EXPECT_EQ(engine->ClearOtherDayOrders(), 1);
    EXPECT_EQ(t.m_mapParkedOrder.size(), 1u);
    EXPECT_EQ(t.m_mapParkedOrder.count(2), 1u);
    EXPECT_TRUE(t.m_mapConditionOrder.empty());
    EXPECT_TRUE(t.m_mapPLOrder.empty());
    EXPECT_TRUE(t.m_mapPLDetailOrder.empty());
    EXPECT_EQ(t.m_mapBatchOrder.size(), 1u);

    ASSERT_TRUE(wxTheApp);
    // Notices are queued, not delivered inside ClearOtherDayOrders, so the sink has nothing to
    // show until the event loop has run. That in turn needs the application object checked just
    // above.
    Pump();
    ASSERT_EQ(sink.got.size(), 4u);
    const wxEventType order[4] = {wxEVT_LOCALORDER_PARKED_CHANGED, wxEVT_LOCALORDER_CONDITION_CHANGED,
                                  wxEVT_LOCALORDER_PL_CHANGED, wxEVT_LOCALORDER_PLDETAIL_CHANGED};
    for (int i = 0; i < 4; ++i) {
        // One notice comes for each of the four tables, in this fixed order. The id -1 means the
        // table as a whole rather than a single record.
        EXPECT_EQ(sink.got[i].type, order[i]);
        EXPECT_EQ(sink.got[i].id, -1);
    }
    EXPECT_EQ(sink.got[3].extra, -1);
    // The sink is a local that dies before the engine, which keeps a pointer to it until it is
    // removed.
    engine->RemoveListener(&sink);
}

// Damaged files are treated as absent: nothing loaded, counters as they were.
TEST_F(LocalOrderFileTest, DamagedFilesAreRefusedWithoutCrash) {
    auto& t = A(*engine);
    t.m_mapParkedOrder[1] = Parked(1, 20240105);
    t.m_mapConditionOrder[1] = Condition(1, 20240105);
    t.m_Counters.nParkedID = 1;
    t.m_Counters.nConditionID = 1;
    ASSERT_EQ(engine->SaveDataFile(), 1);
    const std::string good = ReadFile(FilePath());
    // One record of each kind gives 1352 bytes. The cases below patch fixed positions in this
    // image, so its layout is pinned down first.
    ASSERT_EQ(good.size(), 96u + 656 + 600);

    struct Case {
        // The mode is part of a case because permissions alone can get a file refused, even when
        // every byte in it is good.
        const char* name;
        std::string bytes;
        mode_t mode;
    };
    std::vector<Case> cases;
    cases.push_back({"short header", good.substr(0, 50), 0600});
    cases.push_back({"truncated array", good.substr(0, good.size() - 10), 0600});
    std::string huge = good;
    // Byte 48 is the condition count. Multiplied by the 600 bytes of a record it exceeds 32 bits,
    // so a size check done in plain int would be fooled.
    PutInt(huge, 48, 0x7fffffff);
    cases.push_back({"huge count", huge, 0600});
    std::string negative = good;
    // Byte 36 is the parked count. Taken as unsigned, -1 would be about 4.29 billion records.
    PutInt(negative, 36, -1);
    cases.push_back({"negative count", negative, 0600});
    std::string badOffset = good;
    // Byte 40 is the parked table's offset. An offset of 8 would read the header's own counters as
    // order records.
    PutInt(badOffset, 40, 8);
    cases.push_back({"offset inside the header", badOffset, 0600});
    std::string past = good;
    // Byte 52 is the condition table's offset. 0x7ffffff0 plus the 600 bytes of one record passes
    // the largest int32, so adding the two in 32 bits would wrap round.
    PutInt(past, 52, 0x7ffffff0);
    cases.push_back({"offset past the end", past, 0600});
    cases.push_back({"writable by others", good, 0666});
    // 4000 bytes are more than a header needs, so it is not refused for being too short. Each int
    // in it has its top bit set and reads as negative.
    cases.push_back({"foreign bytes", std::string(4000, '\xA5'), 0600});

    const std::string aside = FilePath() + ".bad";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's copy. Were it left there, this case's file would be put under
        // a numbered name and the checks below would look at the wrong one.
        unlink(aside.c_str());
        WriteBytes(FilePath(), c.bytes, c.mode);
        auto again = NewEngine();
        // 5 differs from the 1 stored in the file, so a counter taken over from a refused file
        // would be seen.
        A(*again).m_Counters.nParkedID = 5;
        EXPECT_EQ(again->LoadDataFile(), 0);
        EXPECT_TRUE(A(*again).m_mapParkedOrder.empty());
        EXPECT_TRUE(A(*again).m_mapConditionOrder.empty());
        EXPECT_EQ(A(*again).m_Counters.nParkedID, 5);
        // Kept aside, out of the way of the next save.
        EXPECT_NE(access(FilePath().c_str(), F_OK), 0);
        EXPECT_TRUE(ReadFile(aside) == c.bytes);
        struct stat st;
        ASSERT_EQ(stat(aside.c_str(), &st), 0);
        // The copy set aside is closed to others even in the case where the refused file had mode
        // 0666.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        A(*again).m_mapParkedOrder[6] = Parked(6, 20240105);
        // The session goes on after the refusal: a new file can be saved under the normal name,
        // and the copy set aside keeps its bytes.
        ASSERT_EQ(again->SaveDataFile(), 1);
        EXPECT_TRUE(ReadFile(aside) == c.bytes);
    }
    // A second refused file does not replace the first one kept aside.
    WriteBytes(FilePath(), cases[0].bytes);
    // The last case still occupies the plain .bad name, so this file has to go to the next one,
    // .bad1.
    EXPECT_EQ(NewEngine()->LoadDataFile(), 0);
    EXPECT_TRUE(ReadFile(aside) == cases.back().bytes);
    EXPECT_TRUE(ReadFile(aside + "1") == cases[0].bytes);
    // With every name taken the refused file stays, and no save of the session writes over it.
    for (int n = 2; n <= 999; ++n)
        WriteBytes(aside + std::to_string(n), "x");
    WriteBytes(FilePath(), cases[1].bytes);
    auto stuck = NewEngine();
    EXPECT_EQ(stuck->LoadDataFile(), 0);
    A(*stuck).m_mapParkedOrder[6] = Parked(6, 20240105);
    // The refused file could not be moved, so this engine gives up saving rather than destroy the
    // only copy of it. The new record stays in memory only.
    EXPECT_EQ(stuck->SaveDataFile(), 0);
    EXPECT_TRUE(ReadFile(FilePath()) == cases[1].bytes);
}

// A header counter at the top of the range, or below 0, is taken from the highest id in the file:
// the next record gets the id after it and is there after a restart. A counter that is spent
// (the file holds the largest id) hands out the lowest free one.
TEST_F(LocalOrderFileTest, DamagedCountersNeverHandOutAnIdThatOverflows) {
    auto& t = A(*engine);
    t.m_mapParkedOrder[1] = Parked(1, 20240105);
    t.m_mapParkedOrder[2] = Parked(2, 20240105);
    t.m_mapConditionOrder[1] = Condition(1, 20240105);
    t.m_mapPLOrder[1] = Blank<LocalPLOrder>(1, 20240105);
    t.m_mapPLDetailOrder[1] = Blank<LocalPLDetail>(1, 20240105);
    t.m_mapBatchOrder[1] = BlankBatch(1);
    t.m_mapBatchOrder[1].nBatchNum = 3;
    // The counters match the highest numbers in the tables: batch number 3, parked 2 and the rest
    // 1. Each case then damages just one of them.
    t.m_Counters = {3, 1, 2, 1, 1, 1};
    ASSERT_EQ(engine->SaveDataFile(), 1);
    const std::string good = ReadFile(FilePath());

    using Add = int (*)(CLocalOrderService&);
    using Has = bool (*)(CLocalOrderService&, int);
    struct Case {
        const char* name;
        // Byte position in the header, four times the int's index: the parked counter is index 5,
        // so byte 20.
        size_t counterAt;
        int32_t counter;
        size_t qmidAt; // 0: no record changed
        Add add;
        // Tells whether the id handed out names a record after a restart. It is null for the batch
        // number, which by itself creates no record.
        Has has;
        int expected;
    };
    // The id in the record passed in is 0; the engine assigns the real one and returns it. The
    // lambda captures nothing, so it converts to the plain function pointer of the table.
    const Add addParked = [](CLocalOrderService& e) {
        LocalParkedOrder r = Parked(0, 20240105);
        return e.OrderParkedAdd(r);
    };
    const Has hasParked = [](CLocalOrderService& e, int id) { return A(e).m_mapParkedOrder.count(id) == 1; };
    // With ids 1 and 2 in the file, a damaged parked counter falls back to 2 and the next id is 3.
    // In the spent case record 2 is renamed to the largest int, leaving 1 and INT32_MAX. There is
    // nothing above that, so the lowest free id is 2. The batch number continues from the stored
    // nBatchNum of 3 and gives 4.
    const Case cases[] = {
        {"parked at the top", 20, INT32_MAX, 0, addParked, hasParked, 3},
        {"parked below 0", 20, -7, 0, addParked, hasParked, 3},
        {"parked spent", 20, INT32_MAX, 96 + 656, addParked, hasParked, 2},
        {"condition", 24, INT32_MAX, 0,
         [](CLocalOrderService& e) {
             LocalConditionOrder r = Condition(0, 20240105);
             return e.OrderConditionAdd(r);
         },
         [](CLocalOrderService& e, int id) { return A(e).m_mapConditionOrder.count(id) == 1; }, 2},
        {"PL", 28, INT32_MAX, 0,
         [](CLocalOrderService& e) {
             LocalPLOrder r = Blank<LocalPLOrder>(0, 0);
             return e.OrderPLAdd(r);
         },
         [](CLocalOrderService& e, int id) { return A(e).m_mapPLOrder.count(id) == 1; }, 2},
        {"PL detail", 32, INT32_MAX, 0,
         [](CLocalOrderService& e) {
             LocalPLDetail r = Blank<LocalPLDetail>(0, 0);
             return e.OrderPLDetailAdd(r);
         },
         [](CLocalOrderService& e, int id) { return A(e).m_mapPLDetailOrder.count(id) == 1; }, 2},
        {"batch", 16, INT32_MAX, 0,
         [](CLocalOrderService& e) {
             LocalBatchOrder r = BlankBatch(0);
             return e.OrderBatchAdd(r);
         },
         [](CLocalOrderService& e, int id) { return A(e).m_mapBatchOrder.count(id) == 1; }, 2},
        {"batch number", 12, INT32_MAX, 0, [](CLocalOrderService& e) { return e.NextBatchNumber(); }, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        PutInt(damaged, c.counterAt, c.counter);
        if (c.qmidAt)
            PutInt(damaged, c.qmidAt, INT32_MAX);
        WriteBytes(FilePath(), damaged);
        auto again = NewEngine();
        ASSERT_EQ(again->LoadDataFile(), 1);
        const int id = c.add(*again);
        EXPECT_EQ(id, c.expected);
        if (!c.has)
            continue;
        // No save is called between the add and this load, so the add itself must have written the
        // record to the file.
        auto restarted = NewEngine();
        ASSERT_EQ(restarted->LoadDataFile(), 1);
        EXPECT_TRUE(c.has(*restarted, id));
    }
    // Once the counter is spent, the id of a record removed in this session does not come back.
    std::string spent = good;
    PutInt(spent, 20, INT32_MAX);
    PutInt(spent, 96 + 656, INT32_MAX);
    WriteBytes(FilePath(), spent);
    auto again = NewEngine();
    ASSERT_EQ(again->LoadDataFile(), 1);
    const int first = addParked(*again);
    // Erased straight from the table, so id 2 looks free again. Handing it out a second time would
    // let two different orders share one id within the session.
    A(*again).m_mapParkedOrder.erase(first);
    EXPECT_NE(addParked(*again), first);

    // Counters at and next to the highest the file keeps (2^30): the next id and the saved counter
    // stay within it, so the next start finds the counter sound.
    constexpr int32_t kMaxFileCounter = 1 << 30;
    // From 2^30 - 1 the next id may still be 2^30. From 2^30 itself, counting on would leave the
    // range, so the id has to come from lower down.
    for (const int32_t counter : {kMaxFileCounter - 1, kMaxFileCounter}) {
        SCOPED_TRACE(counter);
        std::string top = good;
        PutInt(top, 20, counter);
        WriteBytes(FilePath(), top);
        auto e = NewEngine();
        ASSERT_EQ(e->LoadDataFile(), 1);
        const int id = addParked(*e);
        EXPECT_GT(id, 0);
        EXPECT_LE(id, kMaxFileCounter);
        ASSERT_EQ(e->SaveDataFile(), 1);
        int32_t saved = 0;
        // Byte 20 is the parked counter. The string ReadFile returns is a temporary that lives to
        // the end of this statement, long enough for the copy.
        std::memcpy(&saved, ReadFile(FilePath()).data() + 20, sizeof saved);
        EXPECT_GE(saved, 0);
        EXPECT_LE(saved, kMaxFileCounter);
        auto restarted = NewEngine();
        ASSERT_EQ(restarted->LoadDataFile(), 1);
        EXPECT_EQ(1u, A(*restarted).m_mapParkedOrder.count(id));
    }
}

// Three of four records are spoiled, each in a different way. Unlike damage to the header, this
// does not refuse the file: loading still returns 1 and keeps record 4.
TEST_F(LocalOrderFileTest, BadRecordsAreSkippedAndGoodOnesKept) {
    auto& t = A(*engine);
    t.m_mapParkedOrder[1] = Parked(1, 20240105);
    t.m_mapParkedOrder[2] = Parked(2, 20240105);
    t.m_mapParkedOrder[3] = Parked(3, 20240105);
    t.m_mapParkedOrder[4] = Parked(4, 20240105);
    ASSERT_EQ(engine->SaveDataFile(), 1);
    std::string file = ReadFile(FilePath());
    PutInt(file, 96 + 656 * 0, 0);                              // QMID 0
    // The exchange id takes 9 bytes from offset 384 and the result the 263 after it. Filled with X
    // from end to end, neither has a terminator, so reading one as a C string would run on past
    // it.
    std::memset(&file[96 + 656 * 1 + 384], 'X', 9 + 263);       // exchange id and result unterminated
    PutInt(file, 96 + 656 * 2 + 4, 9);                          // status out of range
    WriteBytes(FilePath(), file);
    auto again = NewEngine();
    EXPECT_EQ(again->LoadDataFile(), 1);
    ASSERT_EQ(1u, A(*again).m_mapParkedOrder.size());
    EXPECT_EQ(1u, A(*again).m_mapParkedOrder.count(4));
    // The file with the records left out is kept aside before a save writes the good ones.
    EXPECT_TRUE(ReadFile(FilePath() + ".bad") == file);
    ASSERT_EQ(again->SaveDataFile(), 1);
    EXPECT_TRUE(ReadFile(FilePath() + ".bad") == file);
    auto third = NewEngine();
    EXPECT_EQ(third->LoadDataFile(), 1);
    EXPECT_EQ(1u, A(*third).m_mapParkedOrder.count(4));
    // The file saved after the first load holds good records only, so loading it sets nothing more
    // aside.
    EXPECT_NE(access((FilePath() + ".bad1").c_str(), F_OK), 0);
}

// One record of the table for each pair of a status and a send state, ids from 1.
template <typename Rec, size_t N, size_t M, typename Make>
void OneRecordAPair(std::map<int, Rec>& table, const int32_t (&statuses)[N], const int32_t (&sends)[M], Make make) {
    // Counting starts at 1 because a record with QMID 0 is skipped on loading.
    int id = 0;
    for (int32_t status : statuses)
        for (int32_t send : sends) {
            ++id;
            // The record is stored first and its two states are set through the reference, so they
            // override whatever make put there.
            Rec& r = table[id] = make(id);
            r.nStatus = status;
            r.nSendState = send;
        }
}

// Every state each record kind can hold, and every pair of them, saved by the engine and loaded
// by a new one as a restart does: each table comes back whole, no record skipped, nothing set
// aside and nothing to tell the user.
TEST_F(LocalOrderFileTest, EveryStateOfEveryRecordKindIsReadBackWhole) {
    const int32_t parkedStates[] = {kParkedPaused, kParkedActive, kParkedDeleted, kParkedSent,
                                    kParkedStatusExpired};
    const int32_t condStates[] = {conCondPause,   conCondActive,    conCondDelete,     conCondConfirm,
                                  conCondCancel,  conCondCompleted, kCondStatusExpired};
    const int32_t plStates[] = {conPLPause,      conPLActive,        conPLDelete,
                                conPLNoTrade,    conPLPartTraded,    conPLAllTraded,
                                conPLCancelNoTrade, conPLCancelPartTraded, conPLFail};
    const int32_t detailStates[] = {conPLDetailPause,   conPLDetailActive,    conPLDetailDelete,
                                    conPLDetailConfirm, conPLDetailSysCancel, conPLDetailCompleted};
    const int32_t sendStates[] = {conReqNotTouch,    conReqSendOk, conReqSendFail, conReqEntrustOk,
                                  conReqEntrustFail, conReqNoDeal, conReqDealClose};
    // Parked and batch orders use only these three send states; condition and PL orders go through
    // the full list above.
    const int32_t sendOnceStates[] = {conReqNotTouch, conReqSendOk, conReqSendFail};
    const int32_t legStates[] = {kLegNone, kLegAccepted, kLegInsertFailed, kLegCancelled};
    // A state added to a list above must be added here too.
    static_assert(sizeof parkedStates / sizeof parkedStates[0] == kParkedStatusCount, "");
    static_assert(sizeof condStates / sizeof condStates[0] == kCondStatusCount, "");
    static_assert(sizeof plStates / sizeof plStates[0] == kPLStatusCount, "");
    static_assert(sizeof detailStates / sizeof detailStates[0] == kPLDetailStatusCount, "");
    static_assert(sizeof sendStates / sizeof sendStates[0] == kSendStateCount, "");
    static_assert(sizeof sendOnceStates / sizeof sendOnceStates[0] == kSendOnceLast + 1, "");

    auto& t = A(*engine);
    // Written as byte escapes, so the text does not depend on the encoding of the source file. It
    // also shows that result texts with bytes above 0x7F are accepted on loading.
    const char* const expired = "\xBA\xCF\xD4\xBC\xB5\xBD\xC6\xDA"; // 合约到期, an ended order's result
    OneRecordAPair(t.m_mapParkedOrder, parkedStates, sendOnceStates, [&](int id) {
        LocalParkedOrder r = Parked(id, 20240105);
        std::strcpy(r.szResult, expired);
        return r;
    });
    OneRecordAPair(t.m_mapConditionOrder, condStates, sendStates, [&](int id) {
        LocalConditionOrder r = Condition(id, 20240105);
        std::strcpy(r.szResult, expired);
        return r;
    });
    OneRecordAPair(t.m_mapPLOrder, plStates, sendStates, [](int id) {
        LocalPLOrder r = Blank<LocalPLOrder>(id, 20240105);
        std::strcpy(r.InstrumentID, "cu2402");
        return r;
    });
    int id = 0;
    // A detail has two legs, each with its own state, so the combinations are 6 statuses by 4 by
    // 4: 96 records.
    for (int32_t status : detailStates)
        for (int32_t gain : legStates)
            for (int32_t lose : legStates) {
                ++id;
                LocalPLDetail& r = t.m_mapPLDetailOrder[id] = Blank<LocalPLDetail>(id, 20240105);
                std::strcpy(r.InstrumentID, "cu2402");
                r.nStatus = status;
                r.nGainLegState = gain;
                r.nLoseLegState = lose;
            }
    id = 0;
    for (int32_t send : sendOnceStates) {
        ++id;
        LocalBatchOrder& r = t.m_mapBatchOrder[id] = BlankBatch(id);
        r.nSendState = send;
    }
    ASSERT_EQ(engine->SaveDataFile(), 1);
    // Throws away notes gathered so far, so the notes taken after the load can come only from that
    // load.
    qm_file::TakeSetAsideNotes();

    auto again = NewEngine();
    EXPECT_EQ(again->LoadDataFile(), 1);
    auto& u = A(*again);
    // Compares sizes first, then each saved record by id and raw bytes. An ASSERT that fails
    // leaves only this lambda, so the remaining tables are still compared.
    const auto same = [](const auto& saved, const auto& loaded, const char* kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(saved.size(), loaded.size());
        for (const auto& e : saved) {
            const auto it = loaded.find(e.first);
            ASSERT_NE(it, loaded.end()) << "QMID " << e.first;
            EXPECT_EQ(std::memcmp(&it->second, &e.second, sizeof e.second), 0) << "QMID " << e.first;
        }
    };
    same(t.m_mapParkedOrder, u.m_mapParkedOrder, "parked");
    same(t.m_mapConditionOrder, u.m_mapConditionOrder, "condition");
    same(t.m_mapPLOrder, u.m_mapPLOrder, "PL");
    same(t.m_mapPLDetailOrder, u.m_mapPLDetailOrder, "PL detail");
    same(t.m_mapBatchOrder, u.m_mapBatchOrder, "batch");
    const std::vector<qm_file::SetAsideNote> notes = qm_file::TakeSetAsideNotes();
    // The streamed part is evaluated only when the check fails, that is when there is at least one
    // note, so front() is not called on an empty vector.
    EXPECT_TRUE(notes.empty()) << notes.front().file;
    EXPECT_NE(access((FilePath() + ".bad").c_str(), F_OK), 0);
    EXPECT_EQ(access(FilePath().c_str(), F_OK), 0);
}

TEST_F(LocalOrderFileTest, AFailedSaveKeepsTheOldFileAndReportsIt) {
    A(*engine).m_mapParkedOrder[1] = Parked(1, 20240105);
    ASSERT_EQ(engine->SaveDataFile(), 1);
    const std::string before = ReadFile(FilePath());
    // A folder where the temporary file must go makes the save fail.
    ASSERT_EQ(mkdir((FilePath() + ".tmp").c_str(), 0700), 0);
    A(*engine).m_mapParkedOrder[2] = Parked(2, 20240105);
    EXPECT_EQ(engine->SaveDataFile(), 0);
    EXPECT_EQ(failBoxes, 1);
    EXPECT_TRUE(ReadFile(FilePath()) == before);
    rmdir((FilePath() + ".tmp").c_str());
}

TEST_F(LocalOrderFileTest, TheFileNameKeepsOddUserIdsInsideUserdata) {
    auto e = NewEngine("../x/y", 20240105);
    // The dots and slashes of the id are written as %2E and %2F. Left as they are, "../x/y" would
    // lead out of the userdata folder.
    EXPECT_EQ(e->DataFilePath(), dir + "/userdata/%2E%2E%2Fx%2Fy_20240105.Dat");
    // Without a trading day there is no file name, so the path is empty and loading returns 0.
    auto noDay = NewEngine("880001", 0);
    EXPECT_EQ(noDay->DataFilePath(), "");
    EXPECT_EQ(noDay->LoadDataFile(), 0);
}

} // namespace
