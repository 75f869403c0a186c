// Which condition orders the condition page lists, and what their cells say.
#include <gtest/gtest.h>

#include <cstring>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/ConditionRows.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// Checks the condition page's row filter, leg set and cell texts on hand-filled records, with
// neither a window nor a front. Local and Server zero a record and set the few fields that decide
// whether it is listed; the tests then add what a cell needs. Lang fetches the expected words from
// the same CfgMgr table, so the configuration must be loaded before these tests run. The last test
// leaves the records aside and checks the column configuration against that table.
LocalConditionOrder Local(int qmid, int status, int plLeg = 0)
{
    LocalConditionOrder o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.QMID = qmid;
    o.nStatus = status;
    o.bIsPLLeg = plLeg;
    return o;
}

// sysId is copied with its terminator, so it may hold at most 20 characters: the field is 21
// bytes, as the overrun test below shows.
PlatformStru_OrderInfo Server(const char* sysId, char contingent, char status)
{
    PlatformStru_OrderInfo o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    std::strcpy(o.OrderSysID, sysId);
    o.ContingentCondition = contingent;
    o.OrderStatus = status;
    return o;
}

wxString Lang(const char* key) { return qm::LanguageTextToWx(CfgMgr::GetInstance()->GetText(key)); }

} // namespace

TEST(ConditionRows, LocalStatusesAgainstBothBoxes)
{
    // showSent adds 3, 4, 5 and the expired 6; showDeleted adds 2.
    const struct {
        bool sent, deleted;
        const char* shown;  // statuses 0..6, '1' listed
    } cases[] = {{false, false, "1100000"}, {false, true, "1110000"}, {true, false, "1101111"}, {true, true, "1111111"}};
    // The two mixed rows differ ("1110000" against "1101111"), so swapping the sent and deleted
    // arguments would fail. The status indexes a seven-character string and must stay within 0 to
    // 6.
    for (const auto& c : cases)
        for (int status = 0; status <= kCondStatusExpired; ++status) {
            EXPECT_EQ(c.shown[status] == '1', condrows::ShowLocal(Local(7, status), c.sent, c.deleted))
                << "sent " << c.sent << " deleted " << c.deleted << " status " << status;
            // Legs of profit-and-loss details never, and no record without an id.
            EXPECT_FALSE(condrows::ShowLocal(Local(7, status, 1), c.sent, c.deleted));
            EXPECT_FALSE(condrows::ShowLocal(Local(0, status), c.sent, c.deleted));
        }
}

TEST(ConditionRows, ServerStatusesAgainstBothBoxes)
{
    // With no legs named, the result rests on the contingent condition and the status alone.
    const std::set<std::string> none;
    const struct {
        bool sent, deleted;
        const char* shown;  // statuses b, c, 5, 0
    } cases[] = {{false, false, "1001"}, {false, true, "1011"}, {true, false, "1101"}, {true, true, "1111"}};
    // Same order as the characters of shown: "1011" lists b, hides c and lists 5 and 0.
    const char statuses[] = {'b', 'c', '5', '0'};
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.shown[i] == '1', condrows::ShowServer(Server("11", '5', statuses[i]), c.sent, c.deleted, none))
                << "sent " << c.sent << " deleted " << c.deleted << " status " << statuses[i];
            // Immediate and touch orders are no condition orders.
            for (char plain : {'1', '2', '4'})
                EXPECT_FALSE(condrows::ShowServer(Server("11", plain, statuses[i]), true, true, none));
        }
}

TEST(ConditionRows, ServerLegsOfDetailsAreNeverListed)
{
    // One detail with two filled references, of which only the gain side is flagged as a server
    // order. The flag must decide, not the presence of an id.
    std::map<int, LocalPLDetail> details;
    LocalPLDetail d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.bGainIsServ = 1;
    std::strcpy(d.refGain.OrderSysID, "  101");
    d.bLoseIsServ = 0;  // a local stop-loss leg names no server order
    std::strcpy(d.refLose.OrderSysID, "  102");
    details[1] = d;
    const std::set<std::string> legs = condrows::ServerLegSysIds(details);
    // The ids keep their leading blanks. The set compares whole strings, so a trimmed "101" would
    // not match the order's own "  101".
    EXPECT_EQ(std::set<std::string>{"  101"}, legs);
    // Both calls tick both boxes and use the same kind and status, which leaves membership in legs
    // as the sole difference.
    EXPECT_FALSE(condrows::ShowServer(Server("  101", '8', 'b'), true, true, legs));
    EXPECT_TRUE(condrows::ShowServer(Server("  102", '8', 'b'), true, true, legs));
}

TEST(ConditionRows, LocalCells)
{
    // The second argument of LocalCell is a column id, not a position on screen.
    LocalConditionOrder o = Local(12, 1);
    std::strcpy(o.InstrumentID, "rb2510");
    o.nSendState = 2;
    o.orderSrc.bIsBuy = 0;
    o.orderSrc.nOffsetKind = 1;
    o.orderSrc.nHedgeStatus = 2;
    o.orderSrc.nVolume = 3;
    o.orderSrc.fPrice = 3500.5;
    // Price source 2 and comparison 4 give the bid price and ">", and the trigger 3499.0 prints
    // without decimals: "<bid price> > 3499".
    o.nPriceType = 2;
    o.nConditionType = 4;
    o.fConditionPrice = 3499;
    EXPECT_EQ(wxString::FromUTF8("本地条件单12"), condrows::LocalCell(o, 1));
    EXPECT_EQ(Lang("OIP_ACTIVE"), condrows::LocalCell(o, 2));
    EXPECT_EQ(Lang("OIP_SNEDFAIL"), condrows::LocalCell(o, 4));
    EXPECT_EQ(Lang("OLS_SELL"), condrows::LocalCell(o, 6));
    EXPECT_EQ(Lang("OLS_CLOSE_TODAY"), condrows::LocalCell(o, 7));
    EXPECT_EQ("3", condrows::LocalCell(o, 9));
    EXPECT_EQ("3500.5", condrows::LocalCell(o, 10));
    EXPECT_EQ(Lang("OLS_BIDPRICE") + " > 3499", condrows::LocalCell(o, 12));
    // The market word in place of the price; an unknown comparison leaves the price source alone.
    o.orderSrc.bIsMarket = 1;
    // fPrice is still 3500.5 here, so the market flag must win over it. Comparison 9 has no sign,
    // which drops the trigger too and leaves the source's name with one blank.
    o.nConditionType = 9;
    EXPECT_EQ(Lang("OLS_MARKET"), condrows::LocalCell(o, 10));
    EXPECT_EQ(Lang("OLS_BIDPRICE") + " ", condrows::LocalCell(o, 12));
    // The state of an order ended with its contract, unknown states and the empty columns.
    o.nStatus = kCondStatusExpired;
    EXPECT_EQ(wxString::FromUTF8("合约到期"), condrows::LocalCell(o, 2));
    // One past the last known status and one below the first send state: both must give an empty
    // text instead of reading outside a table.
    o.nStatus = kCondStatusExpired + 1;
    o.nSendState = -1;
    EXPECT_EQ("", condrows::LocalCell(o, 2));
    EXPECT_EQ("", condrows::LocalCell(o, 4));
    for (int empty : {0, 11, 15}) EXPECT_EQ("", condrows::LocalCell(o, empty));
    EXPECT_EQ("", condrows::LocalCell(o, 13));
}

TEST(ConditionRows, ServerCellsFillTheirFieldsWithoutOverrun)
{
    PlatformStru_OrderInfo o = Server("", 'B', 'b');
    // Texts that fill their fields to the last byte.
    std::memset(o.OrderSysID, '7', sizeof o.OrderSysID);
    std::memset(o.InstrumentID, 'x', sizeof o.InstrumentID);
    std::memset(o.StatusMsg, 'm', sizeof o.StatusMsg);
    o.Direction = '1';
    o.CombOffsetFlag[0] = '3';
    o.CombHedgeFlag[0] = '1';
    o.VolumeTotalOriginal = 4;
    o.OrderPriceType = '2';
    o.LimitPrice = 3300;
    o.StopPrice = 3310;
    EXPECT_EQ(wxString::FromUTF8("服务器条件单") + wxString(21, '7'), condrows::ServerCell(o, 1));
    EXPECT_EQ(wxString(31, 'x'), condrows::ServerCell(o, 5));
    EXPECT_EQ(wxString(81, 'm'), condrows::ServerCell(o, 14));
    EXPECT_EQ(Lang("OLS_SELL"), condrows::ServerCell(o, 6));
    EXPECT_EQ(Lang("OLS_CLOSE_TODAY"), condrows::ServerCell(o, 7));
    EXPECT_EQ(Lang("OLS_SPECULATE"), condrows::ServerCell(o, 8));
    EXPECT_EQ("3300", condrows::ServerCell(o, 10));
    // The contingent condition 'B' alone supplies both the ask price and "<"; the number is
    // StopPrice, not LimitPrice.
    EXPECT_EQ(Lang("OIP_ASKPRICE") + " < 3310", condrows::ServerCell(o, 12));
    // LimitPrice stays 3300, so the price type must decide that the market word is shown.
    o.OrderPriceType = '1';
    EXPECT_EQ(Lang("OLS_MARKET"), condrows::ServerCell(o, 10));
    // The key's "1," marks a server row, and the id behind it must be cut at the field's 21 bytes
    // as well.
    EXPECT_EQ("1," + std::string(21, '7'), condrows::ServerKey(o));
    for (int empty : {0, 3, 4, 11, 15}) EXPECT_EQ("", condrows::ServerCell(o, empty));
}

TEST(ConditionRows, ShippedHeadingsOfTheLocalOrderListsAreInTheLanguageTable)
{
    // List id and last column id: condition, parked and batch pages.
    const struct {
        int list, lastColumn;
    } lists[] = {{8120, 15}, {8124, 12}, {8119, 11}};
    CfgMgr* cfg = CfgMgr::GetInstance();
    for (const auto& l : lists) {
        const int visible = cfg->GetListVisibleColumnCount(l.list);
        // A list without visible columns would pass the loop below without checking anything, so
        // it stops the test here.
        ASSERT_GT(visible, 0) << l.list;
        for (int i = 0; i < visible; ++i) {
            ListColumnCfg* c = cfg->GetListVisibleColumn(l.list, i);
            ASSERT_NE(nullptr, c);
            EXPECT_GE(c->id, 0) << l.list;
            EXPECT_LE(c->id, l.lastColumn) << l.list;
        }
        // Runs over hidden columns too, since it counts ids and not visible positions.
        for (int id = 0; id <= l.lastColumn; ++id) {
            // List 8120 with column 12 gives the key "8120012". A text equal to its own key counts
            // as missing from the table.
            const std::string key = std::to_string(l.list * 1000 + id);
            EXPECT_NE(key, cfg->GetText(key)) << key;
        }
    }
}
