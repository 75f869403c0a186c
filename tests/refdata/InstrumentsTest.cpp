/*
 * Exercises the instrument store through its public calls alone: records are built in memory,
 * stored one by one, and the lists, indexes and single look-ups are then compared with literal
 * answers. Inst and Prod make the records and Put stores them, with a flag on the record that ends
 * an answer. That flag matters to order, because the option indexes are built when it arrives and
 * not before. The store's two constructor switches decide whether combinations and options are
 * shown in lists. The tests share no state, since each one makes its own store or gets one from a
 * fixture.
 */
#include "terminal/refdata/PlatformDataMgr_Instruments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/Clock.h"

namespace {

// Builds a record from the few fields the store files it by. The product class is a character
// code: in these tests '1' is a future, '2' an option, '6' a spot option and '3' a combination. An
// options type of '1' is a call and '2' a put; the default 0 is neither.
PlatformStru_InstrumentInfo Inst(const char* id, const char* exchange, const char* product, char productClass,
                                 const char* underlying = "", char optionsType = 0) {
    PlatformStru_InstrumentInfo r;
    // Clearing the whole record first leaves the fields not set below as zeros or empty strings,
    // so no test depends on stack contents.
    memset(static_cast<void*>(&r), 0, sizeof(r));
    snprintf(r.InstrumentID, sizeof(r.InstrumentID), "%s", id);
    snprintf(r.ExchangeID, sizeof(r.ExchangeID), "%s", exchange);
    snprintf(r.InstrumentName, sizeof(r.InstrumentName), "name-%s", id);
    snprintf(r.ProductID, sizeof(r.ProductID), "%s", product);
    snprintf(r.UnderlyingInstrID, sizeof(r.UnderlyingInstrID), "%s", underlying);
    r.ProductClass = productClass;
    r.OptionsType = optionsType;
    r.VolumeMultiple = 10;
    return r;
}

// An instrument is matched to its product by both the product id and the exchange, so both are set
// here.
PlatformStru_ProductInfo Prod(const char* id, const char* exchange) {
    PlatformStru_ProductInfo r;
    memset(static_cast<void*>(&r), 0, sizeof(r));
    snprintf(r.ProductID, sizeof(r.ProductID), "%s", id);
    snprintf(r.ExchangeID, sizeof(r.ExchangeID), "%s", exchange);
    return r;
}

// Stores the record under its own id. The two flags stand in the opposite order to those of
// SetInstrumentInfo, which takes the exchange filling first and the end of the answer last;
// swapping them would compile without complaint.
void Put(CPlatformDataMgr_Instruments& s, const PlatformStru_InstrumentInfo& r, bool isLast = false,
         bool fillExchange = false) {
    s.SetInstrumentInfo(r.InstrumentID, r, fillExchange, isLast);
}

// Looks at raw bytes, padding included, so it holds only for a record that was cleared as a whole
// and not field by field. A size of 0 gives true.
bool AllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// Comparing two of these also compares order, so an expected list states the order in which the
// store must answer.
typedef std::vector<std::string> Texts;

// The answer depends on letter case, the number of letters and the number of digits. For example
// "sc1906" gives INE but "Sc1906" nothing, "SR905" gives CZCE but "ab905" nothing, and "IF1906"
// gives CFFEX but "IF19060", one digit longer, nothing. A form that is not recognised gives an
// empty string rather than a default exchange.
TEST(GuessExchangeID, FormsOfInstrumentIDs) {
    const struct {
        const char* id;
        const char* want;
    } cases[] = {
        {"sc1906", "INE"},   {"jm1909", "DCE"},  {"pp1909", "DCE"},  {"bb1909", "DCE"},   {"fb1909", "DCE"},
        {"jd1909", "DCE"},   {"cu1906", "SHFE"}, {"AP1910", "CZCE"}, {"IF1906", "CFFEX"}, {"c1905", "DCE"},
        {"SR905", "CZCE"},   {"T1906", "CFFEX"}, {"IF19060", ""},    {"sc190a", "INE"},  {"Sc1906", ""},
        {"cu", ""},          {"", ""},           {"a", ""},          {"cuA906", ""},      {"ab905", ""},
        {"1F1906", ""},      {"SP m1&m2", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, GuessExchangeID(c.id)) << c.id;
}

// The getters treat their output differently when the id is unknown: the instrument record is
// zeroed and the exchange string emptied, but the product record is left as the caller had it.
// Callers may lean on either behaviour, so both are pinned here.
TEST(Instruments, UnknownIdsGiveTheEmptyAnswers) {
    CPlatformDataMgr_Instruments s(true, true);
    PlatformStru_InstrumentInfo info;
    // The fill with 0x5A makes the later check for zeros mean something: the zeros can only have
    // come from the getter.
    memset(static_cast<void*>(&info), 0x5A, sizeof(info));
    EXPECT_FALSE(s.GetInstrumentInfo("zz999", info));
    EXPECT_TRUE(AllZero(&info, sizeof(info)));
    // The cast keeps both sides a char. Where char is signed, a plain 0xFF would be 255 and would
    // not equal the returned -1.
    EXPECT_EQ((char)0xFF, s.GetProductClassType("zz999"));
    EXPECT_EQ(-1, s.GetInstrumentMultiple("zz999"));
    EXPECT_EQ("", s.GetProductID("zz999"));
    EXPECT_EQ("", s.GetExchangeID("zz999"));
    std::string ex = "keep";
    EXPECT_FALSE(s.GetExchangeID("zz999", ex));
    EXPECT_EQ("", ex);
    PlatformStru_ProductInfo p = Prod("keep", "X");
    EXPECT_FALSE(s.GetProductInfoByInstrument("zz999", p));
    EXPECT_STREQ("keep", p.ProductID);
}

// Stores the two legs before the test body runs, because finding a combination by its legs needs
// the legs themselves to be stored instruments. GoogleTest makes a new fixture object for each
// test, so nothing carries over.
struct Combos : ::testing::Test {
    CPlatformDataMgr_Instruments s{true, true};
    void SetUp() override {
        Put(s, Inst("m1905", "DCE", "m", '1'));
        Put(s, Inst("m1909", "DCE", "m", '1'));
    }
};

TEST_F(Combos, ListedUnderBothLegsAndFoundWithLegsReversed) {
    Put(s, Inst("SP m1905&m1909", "DCE", "m_sp", '3'));
    Put(s, Inst("SP m1905&m1909", "DCE", "m_sp", '3'));  // again: no second entry
    Texts v;
    EXPECT_TRUE(s.GetCombInstrumentIDsByLeg("m1905", v));
    EXPECT_EQ(Texts{"SP m1905&m1909"}, v);
    EXPECT_TRUE(s.GetCombInstrumentIDsByLeg("m1909", v));
    EXPECT_EQ(Texts{"SP m1905&m1909"}, v);
    // The index is keyed by leg, so the combination's own id finds nothing in it.
    EXPECT_FALSE(s.GetCombInstrumentIDsByLeg("SP m1905&m1909", v));

    const struct {
        const char* a;
        const char* b;
    } orders[] = {{"m1909", "m1905"}, {"m1905", "m1909"}};
    // Either order of asking finds the combination, and the legs come back in the order of its id:
    // asking for m1909 then m1905 still returns m1905 as the first leg.
    for (const auto& o : orders) {
        std::string comb, first, second;
        ASSERT_TRUE(s.FindCombinationByLegs(o.a, o.b, comb, first, second)) << o.a;
        EXPECT_EQ("SP m1905&m1909", comb);
        EXPECT_EQ("m1905", first);
        EXPECT_EQ("m1909", second);
    }
}

// The list by leg keeps both combinations, while the look-up by leg pair holds one id for a pair,
// so storing the SPC form replaces the SP form there.
TEST_F(Combos, TwoPrefixesOfOneLegPairLastStoredWins) {
    Put(s, Inst("SP m1905&m1909", "DCE", "m_sp", '3'));
    Put(s, Inst("SPC m1905&m1909", "DCE", "m_sp", '3'));
    Texts v;
    s.GetCombInstrumentIDsByLeg("m1905", v);
    // The outer parentheses keep the comma between the braces from being read as a separator of
    // macro arguments.
    EXPECT_EQ((Texts{"SP m1905&m1909", "SPC m1905&m1909"}), v);
    s.GetCombInstrumentIDsByLeg("m1909", v);
    EXPECT_EQ(2u, v.size());
    std::string comb, first, second;
    ASSERT_TRUE(s.FindCombinationByLegs("m1909", "m1905", comb, first, second));
    EXPECT_EQ("SPC m1905&m1909", comb);
}

// An id splits into legs only with a space after the prefix and an ampersand between the legs. The
// first id lacks the space and the second the ampersand, so both are stored and listed but filed
// under no leg.
TEST_F(Combos, IdsThatDoNotSplitAndUnknownLegs) {
    Put(s, Inst("SPm1905&m1909", "DCE", "m_sp", '3'));
    Put(s, Inst("SP m1905m1909", "DCE", "m_sp", '3'));
    Put(s, Inst("SP a1&a2", "DCE", "a_sp", '3'));  // legs are no stored instruments
    Texts v;
    EXPECT_FALSE(s.GetCombInstrumentIDsByLeg("m1905", v));
    std::set<std::string> all;
    s.GetAllInstrumentList(all);
    // Two legs from SetUp and the three combinations above make 5.
    EXPECT_EQ(5u, all.size());
    // Hiding goes by the product class and not by the form of the id, so a combination that does
    // not split is hidden too. The set still holds five ids from the call before, so an empty
    // result also shows that the getter clears it.
    CPlatformDataMgr_Instruments hidden(false, true);
    Put(hidden, Inst("SPm1905&m1909", "DCE", "m_sp", '3'));
    hidden.GetAllInstrumentList(all);
    EXPECT_TRUE(all.empty());

    // Filing under a leg does not require the leg to be stored, but the look-up by pair does. When
    // that look-up fails it leaves all three output strings as they were.
    EXPECT_TRUE(s.GetCombInstrumentIDsByLeg("a1", v));
    std::string comb = "x", first = "y", second = "z";
    EXPECT_FALSE(s.FindCombinationByLegs("a1", "a2", comb, first, second));
    EXPECT_EQ("x", comb);
    EXPECT_EQ("y", first);
    EXPECT_EQ("z", second);
}

// Which instrument each list shows for each pair of switches.
TEST(Instruments, VisibilityMatrix) {
    // F future, O option '2', S spot option '6', C combination '3'; all on SHFE.
    struct Case {
        // In the strings below each letter stands for one stored instrument. The combination
        // switch acts on both columns, the option switch only on the second: with combinations on
        // and options off, the full list is still FOSC while the exchange list drops O and S and
        // becomes FC.
        bool showComb, showOpt;
        const char* all;       // GetAllInstrumentList and GetInstrumentList("")
        const char* exchange;  // GetInstrumentList/Vector("SHFE"), GetInstrumentInfoList, groups
    };
    const Case cases[] = {
        {true, true, "FOSC", "FOSC"},
        {true, false, "FOSC", "FC"},
        {false, true, "FOS", "FOS"},
        {false, false, "FOS", "F"},
    };
    const std::map<char, std::string> ids = {{'F', "cu1906"}, {'O', "cu1906C50000"}, {'S', "cu1906P50000"},
                                             {'C', "SP cu1906&cu1907"}};
    // Turns the letters into a set of ids, so their order in the table does not matter. A letter
    // without an id throws from at() instead of passing unnoticed.
    auto expect = [&](const char* letters) {
        std::set<std::string> out;
        for (const char* p = letters; *p; ++p) out.insert(ids.at(*p));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("comb=") + (c.showComb ? "on" : "off") + " options=" + (c.showOpt ? "on" : "off"));
        CPlatformDataMgr_Instruments s(c.showComb, c.showOpt);
        Put(s, Inst("cu1906", "SHFE", "cu", '1'));
        Put(s, Inst("cu1906C50000", "SHFE", "cu_o", '2', "cu1906", '1'));
        Put(s, Inst("cu1906P50000", "SHFE", "cu_o", '6', "cu1906", '2'));
        // This is the last record of the answer, so the option index checked at the end of the
        // loop exists from here on.
        Put(s, Inst("SP cu1906&cu1907", "SHFE", "cu_sp", '3'), true);

        std::set<std::string> out;
        EXPECT_EQ((int)expect(c.all).size(), s.GetAllInstrumentList(out));
        EXPECT_EQ(expect(c.all), out);
        // The same set is passed to one getter after another, so the comparisons also need each
        // getter to drop what the previous one left.
        s.GetInstrumentList(out, "");
        EXPECT_EQ(expect(c.all), out);
        s.GetInstrumentList(out, "SHFE");
        EXPECT_EQ(expect(c.exchange), out);
        Texts vec;
        s.GetInstrumentVector(vec, "SHFE");
        // The set still holds the SHFE list from the call above, so the vector must give the same
        // ids in ascending order and without duplicates.
        EXPECT_EQ(Texts(out.begin(), out.end()), vec);

        std::vector<PlatformStru_InstrumentInfo> infos;
        // An empty exchange means every exchange here too, but unlike GetInstrumentList this call
        // still applies the option switch, hence the second column.
        s.GetInstrumentInfoList(infos, "");
        std::set<std::string> fromInfos;
        for (auto& i : infos) fromInfos.insert(i.InstrumentID);
        EXPECT_EQ(expect(c.exchange), fromInfos);

        std::vector<ExchangeInstrumentGroup> groups;
        s.GetInstrumentsGroupByExchange(groups);
        // This must stop the test on failure, because the first group is indexed below.
        ASSERT_EQ(1u, groups.size());
        std::set<std::string> fromGroups;
        for (auto& item : groups[0].Items) fromGroups.insert(item.first);
        EXPECT_EQ(expect(c.exchange), fromGroups);

        // Lookups and the option and combination indexes are never filtered.
        PlatformStru_InstrumentInfo info;
        EXPECT_TRUE(s.GetInstrumentInfo("SP cu1906&cu1907", info));
        s.GetOptionsByUnderlying("cu1906", vec);
        EXPECT_EQ((Texts{"cu1906C50000", "cu1906P50000"}), vec);
        EXPECT_TRUE(s.GetCombInstrumentIDsByLeg("cu1906", vec));
    }
}

// Until the last record arrives, the option getters answer as if there were no options, even
// though the options and their underlying are already stored.
TEST(Instruments, OptionIndexesAreBuiltAtTheLastAnswer) {
    CPlatformDataMgr_Instruments s(true, true);
    Put(s, Inst("m1909", "DCE", "m", '1'));
    Put(s, Inst("m1909-P-2800", "DCE", "m_o", '2', "m1909", '2'));
    Put(s, Inst("m1909-C-2800", "DCE", "m_o", '2', "m1909", '1'));
    // The type '9' is neither call nor put: this option appears among all options of m1909 but in
    // neither the call list nor the put list.
    Put(s, Inst("m1909-X-2800", "DCE", "m_o", '2', "m1909", '9'));
    Put(s, Inst("c2001-C-1800", "DCE", "c_o", '2', "c2001", '1'));  // underlying not stored
    Texts v, calls, puts;
    EXPECT_EQ(0, s.GetOptionsByUnderlying("m1909", v));
    EXPECT_FALSE(s.IsUnderlyingInstrument("m1909"));

    // The option comes before its underlying on purpose. The index is built at the end of the
    // answer, so the order of records within the answer does not matter.
    Put(s, Inst("SR001C5000", "CZCE", "SR_o", '6', "SR001", '1'));
    Put(s, Inst("SR001", "CZCE", "SR", '1'), true);
    EXPECT_EQ(3, s.GetOptionsByUnderlying("m1909", v));
    // The answer is in id order, C before P before X, although the put was stored first.
    EXPECT_EQ((Texts{"m1909-C-2800", "m1909-P-2800", "m1909-X-2800"}), v);
    s.GetCallPutOptionsByUnderlying("m1909", calls, puts);
    EXPECT_EQ(Texts{"m1909-C-2800"}, calls);
    EXPECT_EQ(Texts{"m1909-P-2800"}, puts);
    // An empty underlying asks for the options of all stored underlyings. SR001C5000 comes first
    // because capitals sort before small letters, and the option on c2001 is missing because that
    // underlying was not stored.
    s.GetOptionsByUnderlying("", v);
    EXPECT_EQ((Texts{"SR001C5000", "m1909-C-2800", "m1909-P-2800", "m1909-X-2800"}), v);
    EXPECT_EQ(0, s.GetOptionsByUnderlying("c2001", v));
    s.GetUnderlyingInstrumentIDList(v);
    EXPECT_EQ((Texts{"SR001", "m1909"}), v);
    // These are the products of the underlyings, m and SR, and not those of the options, m_o and
    // SR_o.
    s.GetOptionUnderlyingProductIDs("DCE", v);
    EXPECT_EQ(Texts{"m"}, v);
    s.GetOptionUnderlyingProductIDs("CZCE", v);
    EXPECT_EQ(Texts{"SR"}, v);
    EXPECT_TRUE(s.IsUnderlyingInstrument("SR001"));

    // An option stored after the last answer waits for the next one.
    Put(s, Inst("m1909-C-3000", "DCE", "m_o", '2', "m1909", '1'));
    EXPECT_EQ(3, s.GetOptionsByUnderlying("m1909", v));
    // A record with an empty id can carry the flag that ends an answer. It makes the store build
    // the option indexes again, and the count for m1909 goes from 3 to 4.
    s.SetInstrumentInfo("", Inst("", "", "", '1'), false, true);
    EXPECT_EQ(4, s.GetOptionsByUnderlying("m1909", v));
}

// All four records arrive without an exchange. For cu1906 one is guessed, cu19060 and ag have
// forms that give no guess, and al1906 is stored without asking for one.
TEST(Instruments, FilledExchangeOnlyInTheStoredRecord) {
    CPlatformDataMgr_Instruments s(true, true);
    Put(s, Inst("cu1906", "", "cu", '1'), false, true);
    Put(s, Inst("cu19060", "", "cu", '1'), false, true);
    Put(s, Inst("ag", "", "ag", '1'), false, true);
    Put(s, Inst("al1906", "", "al", '1'), false, false);
    EXPECT_EQ("SHFE", s.GetExchangeID("cu1906"));
    EXPECT_EQ("", s.GetExchangeID("cu19060"));
    EXPECT_EQ("", s.GetExchangeID("ag"));
    EXPECT_EQ("", s.GetExchangeID("al1906"));
    std::set<std::string> out;
    s.GetInstrumentList(out, "SHFE");
    EXPECT_EQ(std::set<std::string>{"cu1906"}, out);
    // This grouping reads the exchange from the stored record, so the guessed SHFE forms a group
    // of its own beside the empty one.
    std::vector<ExchangeInstrumentGroup> groups;
    s.GetInstrumentsGroupByExchange(groups);
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ("", groups[0].ExchangeID);
    EXPECT_EQ("SHFE", groups[1].ExchangeID);
    // The product class index uses the exchange as it arrived, so the guess does not show up under
    // SHFE. An empty exchange gives false as well, although records arrived with one.
    EXPECT_FALSE(s.HasProductClassInExchange("SHFE", '1'));
    EXPECT_TRUE(s.HasProductClassInExchange("", '1') == false);
    std::vector<ExchangeProductIDGroup> pg;
    s.GetExchangeProductIDGroups(pg);
    // The product groups also go by the exchange that arrived: a single empty group holds ag, al
    // and cu in that order, so cu is item 2 and includes cu1906 despite its filled record.
    ASSERT_EQ(1u, pg.size());
    EXPECT_EQ("", pg[0].ExchangeID);
    ASSERT_EQ(3u, pg[0].Items.size());
    EXPECT_EQ("cu", pg[0].Items[2].ProductID);
    EXPECT_EQ((Texts{"cu1906", "cu19060"}), pg[0].Items[2].InstrumentIDs);
}

// A product stays only if an instrument has both its id and its exchange. Here cu matches, m has
// an instrument only under CZCE while the product says DCE, and IF has no instrument at all, so
// one of three remains.
TEST(Instruments, ProductsWithoutInstrumentsOfTheirExchangeAreRemoved) {
    CPlatformDataMgr_Instruments s(true, true);
    s.SetProductInfo("cu", Prod("cu", "SHFE"));
    s.SetProductInfo("m", Prod("m", "DCE"));
    s.SetProductInfo("IF", Prod("IF", "CFFEX"));
    Put(s, Inst("cu1906", "SHFE", "cu", '1'));
    Put(s, Inst("m1909", "CZCE", "m", '1'), true);  // product's instruments under another exchange
    s.RemoveProductsWithoutInstruments();
    Texts v;
    EXPECT_EQ(1, s.GetProductIDList(v, ""));
    EXPECT_EQ(Texts{"cu"}, v);
    std::vector<ExchangeProductInfoGroup> groups;
    s.GetExchangeProductInfoGroups(groups);
    // The groups follow the exchanges of the instruments, not of the products. CZCE therefore
    // keeps a group through m1909 even though its only product was removed, and DCE and CFFEX have
    // none.
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ("CZCE", groups[0].ExchangeID);
    EXPECT_TRUE(groups[0].Items.empty());
    ASSERT_EQ(1u, groups[1].Items.size());
    PlatformStru_ProductInfo p;
    EXPECT_TRUE(s.GetProductInfoByInstrument("cu1906", p));
    EXPECT_STREQ("SHFE", p.ExchangeID);
}

// A product belongs to the exchange of its smallest instrument id. For product a that is a1905 on
// DCE, so a1909 is returned under DCE as well, and asking for XXX finds only product b. The return
// value counts products, not instruments.
TEST(Instruments, ProductInstrumentsByExchangeFollowTheSmallestInstrument) {
    CPlatformDataMgr_Instruments s(true, true);
    Put(s, Inst("a1905", "DCE", "a", '1'));
    Put(s, Inst("a1909", "XXX", "a", '1'));
    Put(s, Inst("b1905", "XXX", "b", '1'));
    std::map<std::string, std::set<std::string>> out;
    EXPECT_EQ(1, s.GetProductInstrumentsByExchange(out, "DCE"));
    EXPECT_EQ((std::set<std::string>{"a1905", "a1909"}), out["a"]);
    EXPECT_EQ(1, s.GetProductInstrumentsByExchange(out, "XXX"));
    EXPECT_EQ(1u, out.count("b"));
    EXPECT_EQ(2, s.GetProductInstrumentsByExchange(out, ""));
}

// A new day's complete answer without the contracts that expired: each leaves every list and
// index (its options, the combinations it is a leg of, a product left without instruments),
// what it shared with contracts still listed stays.
TEST(Instruments, InstrumentsNotInTheDaysAnswerLeaveEveryList) {
    CPlatformDataMgr_Instruments s(true, true);
    s.SetProductInfo("cu", Prod("cu", "SHFE"));
    Put(s, Inst("cu2506", "SHFE", "cu", '1'));
    Put(s, Inst("cu2507", "SHFE", "cu", '1'));
    Put(s, Inst("cu2506C78000", "SHFE", "cu_o", '2', "cu2506", '1'));
    Put(s, Inst("cu2507P78000", "SHFE", "cu_o", '2', "cu2507", '2'));
    Put(s, Inst("SP cu2506&cu2507", "SHFE", "cu_sp", '3'));
    Put(s, Inst("p2506", "DCE", "p", '1'), true);
    s.AddInstrumentIDToList("cu2506");
    s.SetInstrumentIDList({"cu2506", "cu2507"});

    // Missing from the day are cu2506, its option, the combination that has it as a leg, and the
    // only instrument of product p.
    const std::set<std::string> day = {"cu2507", "cu2507P78000"};
    const std::vector<std::string> gone = s.RemoveInstrumentsNotIn(day);
    // The removed ids are returned in id order, with the capital S ahead of the small letters.
    EXPECT_EQ((Texts{"SP cu2506&cu2507", "cu2506", "cu2506C78000", "p2506"}), gone);

    // Wrapping each getter in a function lets getters with different output types be compared as
    // one kind of list, and a failure names the list concerned.
    struct Case {
        const char* name;
        std::function<Texts()> list;
        Texts want;
    } const cases[] = {
        {"all", [&] { std::set<std::string> o; s.GetAllInstrumentList(o); return Texts(o.begin(), o.end()); }, {"cu2507", "cu2507P78000"}},
        {"SHFE", [&] { Texts o; s.GetInstrumentVector(o, "SHFE"); return o; }, {"cu2507", "cu2507P78000"}},
        {"DCE", [&] { Texts o; s.GetInstrumentVector(o, "DCE"); return o; }, {}},
        {"product cu", [&] { Texts o; s.GetInstrumentListByProductID("cu", o); return o; }, {"cu2507"}},
        {"product p", [&] { Texts o; s.GetInstrumentListByProductID("p", o); return o; }, {}},
        {"options of cu2506", [&] { Texts o; s.GetOptionsByUnderlying("cu2506", o); return o; }, {}},
        {"all options", [&] { Texts o; s.GetOptionsByUnderlying("", o); return o; }, {"cu2507P78000"}},
        {"underlyings", [&] { Texts o; s.GetUnderlyingInstrumentIDList(o); return o; }, {"cu2507"}},
        {"combinations of cu2507", [&] { Texts o; s.GetCombInstrumentIDsByLeg("cu2507", o); return o; }, {}},
        {"caller's list", [&] { std::set<std::string> o; s.GetInstrumentIDList(o); return Texts(o.begin(), o.end()); }, {"cu2507"}},
        {"exchanges of products",
         [&] {
             // Each product is written as exchange and id, so one comparison covers both. Both
             // cu_sp and p are gone because their last instruments went, while cu and cu_o each
             // keep one for cu2507.
             std::vector<ExchangeProductIDGroup> g;
             s.GetExchangeProductIDGroups(g);
             Texts o;
             for (auto& e : g)
                 for (auto& p : e.Items) o.push_back(e.ExchangeID + ":" + p.ProductID);
             return o;
         },
         {"SHFE:cu", "SHFE:cu_o"}},
        {"by exchange",
         [&] {
             std::vector<ExchangeInstrumentGroup> g;
             s.GetInstrumentsGroupByExchange(g);
             Texts o;
             for (auto& e : g)
                 for (auto& i : e.Items) o.push_back(e.ExchangeID + ":" + i.first);
             return o;
         },
         {"SHFE:cu2507", "SHFE:cu2507P78000"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.list()) << c.name;
    PlatformStru_InstrumentInfo info;
    for (const std::string& id : gone) {
        EXPECT_FALSE(s.GetInstrumentInfo(id, info)) << id;
        EXPECT_FALSE(s.HasInstrument(id)) << id;
    }
    std::string comb, first, second;
    EXPECT_FALSE(s.FindCombinationByLegs("cu2506", "cu2507", comb, first, second));
    EXPECT_FALSE(s.IsUnderlyingInstrument("cu2506"));
    // One option on cu2507 is still listed, so it remains an underlying.
    EXPECT_TRUE(s.IsUnderlyingInstrument("cu2507"));
    // Product cu survives this sweep because cu2507 is still stored under SHFE.
    s.RemoveProductsWithoutInstruments();
    PlatformStru_ProductInfo product;
    EXPECT_TRUE(s.GetProductInfo("cu", product));

    // An answer that lists every stored instrument removes nothing.
    EXPECT_TRUE(s.RemoveInstrumentsNotIn(day).empty());
    EXPECT_TRUE(s.GetInstrumentInfo("cu2507", info));
}

TEST(Instruments, LoginTimes) {
    qm::ManualClock clock;
    qm::ScopedClock scoped(clock);
    // The date is built in local time as eight digits, such as 20190603. The tm structure counts
    // years from 1900 and months from 0, hence the two additions.
    time_t now = (time_t)qm::WallSeconds();
    struct tm local;
    localtime_r(&now, &local);
    char today[40];
    snprintf(today, sizeof(today), "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);

    CPlatformDataMgr_Instruments s(true, true);
    LoginTimeInfo info;
    memset(static_cast<void*>(&info), 0x5A, sizeof(info));
    // Without a login the call returns -1 and zeroes the whole record; after one it returns 0.
    EXPECT_EQ(-1, s.GetLoginInfo(info));
    EXPECT_TRUE(AllZero(&info, sizeof(info)));
    EXPECT_EQ("", s.GetTradingDay());
    // A null day is accepted and is not current. Before a login the local date counts as the
    // current trading day, although GetTradingDay is still empty.
    EXPECT_FALSE(s.IsCurrentTradingDay(nullptr));
    EXPECT_TRUE(s.IsCurrentTradingDay(today));
    std::string t = "keep";
    // With no login the tick count is 0 and the caller's text is emptied.
    EXPECT_EQ(0u, s.GetExchangeTime("SHFE", t));
    EXPECT_EQ("", t);

    LoginTimeInfo login;
    memset(static_cast<void*>(&login), 0, sizeof(login));
    login.LoginTickCount = 777;
    strcpy(login.TradingDay, "20190603");
    strcpy(login.SHFETime, "21:00:01");
    strcpy(login.DCETime, "21:00:02");
    strcpy(login.CZCETime, "21:00:03");
    strcpy(login.FFEXTime, "21:00:04");
    strcpy(login.LoginTime, "21:00:00");
    s.SetLoginInfo(login);
    EXPECT_EQ(0, s.GetLoginInfo(info));
    EXPECT_EQ("20190603", s.GetTradingDay());
    EXPECT_TRUE(s.IsCurrentTradingDay("20190603"));
    // Once a login has given a trading day, the local date no longer counts. This check needs a
    // clock whose date is not 3 June 2019.
    EXPECT_FALSE(s.IsCurrentTradingDay(today));

    // Every exchange has a time of the same answer: its own where the answer gives one, else
    // the front's.
    LoginTimeInfo partial = login;
    // The dashes count as no time given, just like an empty field, so CFFEX falls back to the
    // login time 21:00:00.
    strcpy(partial.FFEXTime, "--:--:--");
    strcpy(partial.INETime, "21:00:05");
    // The exchange name is matched by exact case, so "shfe" gets the front's time and not
    // 21:00:01. INE does the same with the first answer, where its field is empty, but gets
    // 21:00:05 from the second.
    const struct {
        const LoginTimeInfo* answer;
        const char* exchange;
        const char* want;
    } cases[] = {{&login, "SHFE", "21:00:01"},  {&login, "DCE", "21:00:02"},   {&login, "CZCE", "21:00:03"},
                 {&login, "CFFEX", "21:00:04"}, {&login, "INE", "21:00:00"},   {&login, "SSE", "21:00:00"},
                 {&login, "SZSE", "21:00:00"},  {&login, "shfe", "21:00:00"},  {&partial, "CFFEX", "21:00:00"},
                 {&partial, "INE", "21:00:05"}, {&partial, "SHFE", "21:00:01"}};
    for (const auto& c : cases) {
        // Storing the answer anew for each case shows that a later login replaces the earlier one
        // whole: after the partial answer, no time from the full one may linger.
        s.SetLoginInfo(*c.answer);
        t = "keep";
        EXPECT_EQ(777u, s.GetExchangeTime(c.exchange, t));
        EXPECT_EQ(c.want, t) << c.exchange;
    }
}

}  // namespace
