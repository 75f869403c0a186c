/*
 * Exercises a per-day XML cache of trading data by saving records, reading the files directly and
 * loading them back. The first load for a trading day creates the files with that day and an empty
 * element for the account; saves then fill that element, and a later load turns it back into
 * records in a TradingInfoCacheContent. Each test works in its own temporary program folder, so
 * the order load, save, load starts from nothing every time. Some tests write a file by hand
 * instead of saving, to reach contents that the save functions would not produce. The rest cover
 * damaged files, files that cannot be opened, two threads saving at once and file permissions.
 */
#include "terminal/datacenter/TradingInfo.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "terminal/config/ProgramPaths.h"

namespace {

// Gives a test an empty program folder and looks at the cache files without going through the
// cache code, so a mistake shared by save and load still shows. Tests that loop over cases call
// TearDown and SetUp themselves to get a new folder for each case.
class TradingInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/qm_tradinginfo_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The loops that restart the fixture call TearDown first, so scope is empty here.
        // Otherwise reset would destroy the old object only after the new one had been
        // constructed.
        scope.reset(new qm::ScopedProgramDir(dir));
    }
    void TearDown() override {
        // The override ends before its folder is deleted.
        scope.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // The cache lives in the user's private folder beside the program.
    std::string Path(const std::string& name) const { return GetPrivateDirStr() + name; }
    bool Exists(const std::string& name) const {
        struct stat st;
        // Any failure of stat counts as absent, not only a missing file.
        return stat(Path(name).c_str(), &st) == 0;
    }
    // A missing file and an empty one both give an empty string; use Exists to tell them apart.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next call reads it. An existing file is truncated first.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    // What the cache logged: log/TradingInfo.log in the program's log folder.
    std::string LogText() const {
        // The log lies outside the private folder, so this does not go through Path. The text is
        // empty while nothing has been logged.
        std::ifstream in(dir + "/log_program/log/TradingInfo.log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The text of root/<path...> in a cache file, "<missing>" when a step is missing.
    std::string Node(const std::string& file, std::initializer_list<std::string> path) const {
        // The path starts below the root element, whose own name is not checked. The result
        // separates three states that tests rely on: "<missing>" for an absent element, an empty
        // string for an element without text, and "<unparsable>" for a file that does not load,
        // which includes one that does not exist.
        TiXmlDocument doc;
        if (!doc.LoadFile(Path(file).c_str(), TIXML_ENCODING_LEGACY)) return "<unparsable>";
        const TiXmlElement* e = doc.RootElement();
        for (const std::string& name : path) {
            // Once a step is missing, the null pointer is carried through the remaining names.
            e = e ? e->FirstChildElement(name.c_str()) : nullptr;
        }
        if (!e) return "<missing>";
        return e->GetText() ? e->GetText() : "";
    }
    // Counts the children of root/node/kind/lines, whatever their names. Returns -1 when the file
    // does not load, but 0 both for an empty list and for a missing element on the way.
    int CountLines(const std::string& file, const std::string& node, const char* kind) const {
        TiXmlDocument doc;
        if (!doc.LoadFile(Path(file).c_str(), TIXML_ENCODING_LEGACY)) return -1;
        const TiXmlElement* lines = doc.RootElement()->FirstChildElement(node.c_str());
        lines = lines ? lines->FirstChildElement(kind) : nullptr;
        lines = lines ? lines->FirstChildElement("lines") : nullptr;
        int n = 0;
        for (const TiXmlElement* l = lines ? lines->FirstChildElement() : nullptr; l; l = l->NextSiblingElement()) ++n;
        return n;
    }

    std::string dir;
    // While this holds an object, GetPrivateDirStr gives a folder below dir, so Path is meaningful
    // only between SetUp and TearDown.
    std::unique_ptr<qm::ScopedProgramDir> scope;
};

// Clears the padding bytes as well as the fields, so that comparing whole records with memcmp
// depends on nothing left over in memory. Use it only for types for which all zero bytes are a
// valid state.
template <class R>
R Zeroed() {
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// A record that the load accepts as long as tick is above zero: the exchange is known and the
// multiplier positive. Tests that need a bad record start from this one and change a single field,
// so the reason for the rejection is certain.
PlatformStru_InstrumentInfo Instrument(const char* id, double tick) {
    auto r = Zeroed<PlatformStru_InstrumentInfo>();
    std::snprintf(r.InstrumentID, sizeof r.InstrumentID, "%s", id);
    std::snprintf(r.ExchangeID, sizeof r.ExchangeID, "SHFE");
    std::snprintf(r.ProductID, sizeof r.ProductID, "cu");
    r.ProductClass = '1';
    r.VolumeMultiple = 5;
    r.PriceTick = tick;
    return r;
}

PlatformStru_ProductInfo Product(const char* id) {
    auto r = Zeroed<PlatformStru_ProductInfo>();
    std::snprintf(r.ProductID, sizeof r.ProductID, "%s", id);
    std::snprintf(r.ExchangeID, sizeof r.ExchangeID, "SHFE");
    r.ProductClass = '1';
    r.VolumeMultiple = 5;
    r.PriceTick = 10;
    return r;
}

// Only the long ratio by money is set, which is enough to tell one save from another; the other
// ratios stay zero and are accepted by the load.
PlatformStru_InstrumentMarginRate Margin(const char* id, double ratio) {
    auto r = Zeroed<PlatformStru_InstrumentMarginRate>();
    std::snprintf(r.InstrumentID, sizeof r.InstrumentID, "%s", id);
    r.HedgeFlag = '1';
    r.LongMarginRatioByMoney = ratio;
    return r;
}

PlatformStru_InstrumentCommissionRate Commission(const char* id, double byVolume) {
    auto r = Zeroed<PlatformStru_InstrumentCommissionRate>();
    std::snprintf(r.InstrumentID, sizeof r.InstrumentID, "%s", id);
    r.OpenRatioByVolume = byVolume;
    return r;
}

// The algorithm is the only field that varies, so it marks which save a loaded record came from.
// The char fields appear in the file as decimal character codes, '1' as 49.
PlatformStru_BrokerTradingParams Params(char algorithm) {
    auto r = Zeroed<PlatformStru_BrokerTradingParams>();
    std::snprintf(r.BrokerID, sizeof r.BrokerID, "9999");
    std::snprintf(r.InvestorID, sizeof r.InvestorID, "8001");
    r.MarginPriceType = '1';
    r.Algorithm = algorithm;
    r.AvailIncludeCloseProfit = '0';
    std::snprintf(r.CurrencyID, sizeof r.CurrencyID, "CNY");
    return r;
}

// The kind numbers used further down follow this order: 1 is tradingparam.xml and 5 is
// marginrate.xml.
const char* const kFiles[] = {"tradingparam.xml", "product.xml", "instrument.xml", "commissionrate.xml",
                              "marginrate.xml"};

TEST_F(TradingInfoTest, FirstLoginOfTheDayCreatesTheFiveFilesAndLoadsNothing) {
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    EXPECT_FALSE(content.HasBrokerTradingParams);
    EXPECT_TRUE(content.Products.empty());
    EXPECT_TRUE(content.Instruments.empty());
    EXPECT_TRUE(content.CommissionRates.empty());
    EXPECT_TRUE(content.MarginRates.empty());
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Exists(file));
        EXPECT_EQ(Node(file, {"tradingday"}), "20240305");
        // An empty string, not "<missing>": the load itself has already added the account's
        // element.
        EXPECT_EQ(Node(file, {"SvrGrpID1-Account8001"}), "");
    }
}

// Every encoding: texts with blanks and markup, chars including a zero byte, negative and
// no-value ints, doubles that have no short decimal form and the no-value marker.
TEST_F(TradingInfoTest, RecordsComeBackByteForByte) {
    TradingInfoCacheContent content;
    // This load must come first, because a save without the day's file writes nothing.
    LoadTradingInfoCache(1, "8001", "20240305", content);

    auto a = Instrument("cu2405", 10.0);
    // TinyXML condenses white space in text by default, so the leading, trailing and doubled
    // blanks survive only if the cache encodes them. The markup characters and quotes must not
    // break the file either.
    std::snprintf(a.InstrumentName, sizeof a.InstrumentName, "  \xcd\xad 2405 <a&b> \"q\"  ");  // GBK, blanks
    a.StrikePrice = 0.1;
    a.UnderlyingMultiple = 1.0 / 3.0;
    a.LongMarginRatio = DBL_MAX;
    // Negative zero compares equal to zero, so only the memcmp below would notice a lost sign bit.
    a.ShortMarginRatio = -0.0;
    a.DeliveryYear = UNSET_INT;
    a.IsTrading = -1;
    a.OptionsType = '\0';
    // This is a negative number where char is signed; the same byte must come back.
    a.CombinationType = static_cast<char>(0xB0);
    a.CloseInstructionSupport = 1;
    // 5e-324 is the smallest positive double. It is still above zero, so the tick is accepted,
    // while a conversion that rounded it to zero would be caught.
    auto b = Instrument("SP cu2405&cu2406", 5e-324);
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {a, b});

    auto p = Product("cu");
    std::snprintf(p.ProductName, sizeof p.ProductName, "copper");
    p.PriceTick = 0.2;
    p.UnderlyingMultiple = DBL_MAX;
    SaveProductsToTradingInfoCache(1, "8001", "20240305", {p});

    auto c = Commission("cu2405", 0.2);
    c.OpenRatioByMoney = c.CloseRatioByMoney = c.CloseTodayRatioByMoney = c.StrikeRatioByMoney = DBL_MAX;
    SaveRatesToTradingInfoCache(1, "8001", "20240305", {c}, {Margin("cu2405", 0.07)});
    SaveBrokerTradingParamsToTradingInfoCache(1, "8001", "20240305", Params('2'));

    // The documented encodings as they stand in the files.
    const std::string products = Read("product.xml");
    // A double is stored as the 16 hex digits of its eight bytes, lowest byte first. 0.2 has the
    // bits 3fc999999999999a, which gives 9a9999999999c93f; DBL_MAX, 7fefffffffffffff, gives
    // ffffffffffffef7f.
    EXPECT_NE(products.find("9a9999999999c93f"), std::string::npos);
    EXPECT_NE(products.find("ffffffffffffef7f"), std::string::npos);
    // The chars '1', '2' and '0' of MarginPriceType, Algorithm and AvailIncludeCloseProfit stand
    // as 49, 50 and 48.
    EXPECT_NE(Read("tradingparam.xml").find("9999,8001,49,50,48,CNY,0"), std::string::npos);

    // The same content object is filled again; the sizes checked below show that a load replaces
    // what it held.
    LoadTradingInfoCache(1, "8001", "20240305", content);
    ASSERT_EQ(content.Instruments.size(), 2u);
    EXPECT_EQ(std::memcmp(&content.Instruments[0], &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&content.Instruments[1], &b, sizeof b), 0);
    ASSERT_EQ(content.Products.size(), 1u);
    EXPECT_EQ(std::memcmp(&content.Products[0], &p, sizeof p), 0);
    ASSERT_EQ(content.CommissionRates.size(), 1u);
    EXPECT_EQ(std::memcmp(&content.CommissionRates[0], &c, sizeof c), 0);
    ASSERT_EQ(content.MarginRates.size(), 1u);
    const auto m = Margin("cu2405", 0.07);
    EXPECT_EQ(std::memcmp(&content.MarginRates[0], &m, sizeof m), 0);
    ASSERT_TRUE(content.HasBrokerTradingParams);
    const auto bp = Params('2');
    EXPECT_EQ(std::memcmp(&content.BrokerTradingParams, &bp, sizeof bp), 0);
}

TEST_F(TradingInfoTest, AFileOfAnotherDayIsDeletedAtLoad) {
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10)});
    LoadTradingInfoCache(1, "8001", "20240305", content);
    EXPECT_EQ(content.Instruments.size(), 1u);

    // The next day's first login, by another account: the old day's data is gone for all.
    LoadTradingInfoCache(1, "8002", "20240306", content);
    EXPECT_TRUE(content.Instruments.empty());
    EXPECT_EQ(Node("instrument.xml", {"tradingday"}), "20240306");
    EXPECT_EQ(Node("instrument.xml", {"SvrGrpID1-Account8001"}), "<missing>");
    // Going back to the first account shows that its old records were not carried into the new
    // day's file.
    LoadTradingInfoCache(1, "8001", "20240306", content);
    EXPECT_TRUE(content.Instruments.empty());

    // A file without a trading day counts as another day's.
    Write("product.xml", "<root><SvrGrpID1-Account8001><product><colname>ProductID</colname>"
                         "<lines><line>cu</line></lines></product></SvrGrpID1-Account8001></root>");
    LoadTradingInfoCache(1, "8001", "20240306", content);
    EXPECT_TRUE(content.Products.empty());
    EXPECT_EQ(Node("product.xml", {"tradingday"}), "20240306");
}

TEST_F(TradingInfoTest, AccountsAndServerGroupsAreKeptApart) {
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    LoadTradingInfoCache(1, "8002", "20240305", content);
    LoadTradingInfoCache(2, "8001", "20240305", content);
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10), Instrument("cu2406", 10)});
    SaveInstrumentsToTradingInfoCache(1, "8002", "20240305", {Instrument("rb2405", 1)});
    SaveInstrumentsToTradingInfoCache(2, "8001", "20240305", {Instrument("IF2403", 0.2)});
    // The file now holds four instruments in three elements; only the two of this account and
    // group may be counted.
    EXPECT_EQ(CountLines("instrument.xml", "SvrGrpID1-Account8001", "instrument"), 2);

    const struct {
        int group;
        const char* account;
        std::vector<std::string> ids;
    } cases[] = {
        {1, "8001", {"cu2405", "cu2406"}},
        {1, "8002", {"rb2405"}},
        {2, "8001", {"IF2403"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + c.account);
        LoadTradingInfoCache(c.group, c.account, "20240305", content);
        std::vector<std::string> ids;
        for (const auto& r : content.Instruments) ids.push_back(r.InstrumentID);
        EXPECT_EQ(ids, c.ids);
    }
}

// The account is never taken as an element name: any byte is encoded, and the file stays
// well formed.
TEST_F(TradingInfoTest, AnAccountWithMarkupCharactersStaysApartAndTheFileParses) {
    EXPECT_EQ(GetTradingInfoNodeName(12, "8001"), "SvrGrpID12-Account8001");
    // A byte that is not a letter or digit becomes an underscore and two hex digits: '<' is _3C,
    // '/' is _2F and a blank is _20. The underscore itself becomes _5F, so an account that
    // literally contains "_3C" cannot take the same name as one containing '<'.
    EXPECT_EQ(GetTradingInfoNodeName(1, "a<b>/_ 1"), "SvrGrpID1-Accounta_3Cb_3E_2F_5F_201");
    // Written unencoded, this account would close the attribute or tag and add an element of its
    // own. It begins with "x", so cutting the name at the first odd character would confuse it
    // with the account "x" below.
    const std::string odd = "x\"><evil/><y a='";
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, odd, "20240305", content);
    LoadTradingInfoCache(1, "x", "20240305", content);
    SaveInstrumentsToTradingInfoCache(1, odd, "20240305", {Instrument("cu2405", 10)});
    SaveInstrumentsToTradingInfoCache(1, "x", "20240305", {Instrument("rb2405", 1)});
    LoadTradingInfoCache(1, odd, "20240305", content);
    ASSERT_EQ(content.Instruments.size(), 1u);
    EXPECT_STREQ(content.Instruments[0].InstrumentID, "cu2405");
    EXPECT_EQ(Read("instrument.xml").find("<evil"), std::string::npos);
}

// One bad line discards the account's whole kind; the columns may come in any order, and
// missing or unknown columns are accepted.
TEST_F(TradingInfoTest, LinesAndColumnsAsTheLoadTakesThem) {
    // The files are written by hand because a save produces neither wrong value counts nor
    // reordered columns. In the lines, 49 is the char '1', 000000000000f03f is 1.0 and
    // 9a9999999999c93f is 0.2.
    const std::string head = "<?xml version=\"1.0\" encoding=\"GB2312\" ?><root><tradingday>20240305</tradingday>"
                             "<SvrGrpID1-Account8001><marginrate><colname>";
    const std::string tail = "</lines></marginrate></SvrGrpID1-Account8001></root>";
    const struct {
        const char* name;
        const char* columns;
        const char* lines;
        int rows;                // -1: not loaded
        double longByMoney;      // of the first row
        char hedge;              // of the first row
    } cases[] = {
        {"good", "InstrumentID,HedgeFlag,LongMarginRatioByMoney",
         "<line>cu2405,49,000000000000f03f</line><line>cu2406,49,9a9999999999c93f</line>", 2, 1.0, '1'},
        {"one value more", "InstrumentID,HedgeFlag,LongMarginRatioByMoney",
         "<line>cu2405,49,000000000000f03f</line><line>cu2406,49,9a9999999999c93f,1</line>", -1, 0, 0},
        {"one value less", "InstrumentID,HedgeFlag,LongMarginRatioByMoney",
         "<line>cu2405,49,000000000000f03f</line><line>cu2406,49</line>", -1, 0, 0},
        {"empty line", "InstrumentID,HedgeFlag,LongMarginRatioByMoney",
         "<line>cu2405,49,000000000000f03f</line><line></line>", -1, 0, 0},
        {"no columns", "", "<line>cu2405</line>", -1, 0, 0},
        {"other order, unknown column", "Unknown,LongMarginRatioByMoney,InstrumentID",
         "<line>7,000000000000f03f,cu2405</line>", 1, 1.0, 0},
        {"double not 16 digits", "InstrumentID,HedgeFlag,LongMarginRatioByMoney", "<line>cu2405,49,1.0</line>", -1,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the whole file, so it does not depend on what the previous load
        // left behind.
        Write("marginrate.xml", head + c.columns + "</colname><lines>" + c.lines + tail);
        CTradingInfo_PlatformStru_InstrumentMarginRate info(1, "8001", "20240305");
        const bool loaded = info.Load();
        if (c.rows < 0) {
            EXPECT_FALSE(loaded);
            // In several rejected cases the first line is valid; it must be dropped together with
            // the bad one.
            EXPECT_TRUE(info.GetLoadedRecords().empty());
            continue;
        }
        ASSERT_TRUE(loaded);
        const auto records = info.GetLoadedRecords();
        ASSERT_EQ(static_cast<int>(records.size()), c.rows);
        EXPECT_STREQ(records[0].InstrumentID, "cu2405");
        EXPECT_EQ(records[0].LongMarginRatioByMoney, c.longByMoney);
        // In the case without a HedgeFlag column the expected value is 0: a field whose column is
        // missing stays zero.
        EXPECT_EQ(records[0].HedgeFlag, c.hedge);
    }
}

TEST_F(TradingInfoTest, AProductNameWithACommaDiscardsTheProducts) {
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    auto good = Product("cu");
    auto bad = good;
    std::snprintf(bad.ProductID, sizeof bad.ProductID, "rb");
    // The values of a line are separated by commas, so this name splits into two and the line has
    // one value more than there are columns. The valid product "cu" is lost with it.
    std::snprintf(bad.ProductName, sizeof bad.ProductName, "steel,rebar");
    SaveProductsToTradingInfoCache(1, "8001", "20240305", {good, bad});
    LoadTradingInfoCache(1, "8001", "20240305", content);
    EXPECT_TRUE(content.Products.empty());
}

// Kinds 1 and 5 gather every save of the day; 2 to 4 keep only the latest. Of the broker
// parameters the newest of the day is the one in force.
TEST_F(TradingInfoTest, SavesOfADayAccumulateOrReplaceByKind) {
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    for (char algorithm : {'1', '2', '3'})
        SaveBrokerTradingParamsToTradingInfoCache(1, "8001", "20240305", Params(algorithm));
    std::vector<PlatformStru_InstrumentMarginRate> first, second;
    std::vector<PlatformStru_InstrumentCommissionRate> c1, c2;
    // Both saves use the same ten ids, cu2410 to cu2419, so the line counts below tell appending
    // from replacing.
    for (int i = 0; i < 10; ++i) {
        const std::string id = "cu24" + std::to_string(10 + i);
        first.push_back(Margin(id.c_str(), 0.05));
        second.push_back(Margin(id.c_str(), 0.08));
        c1.push_back(Commission(id.c_str(), 1));
        c2.push_back(Commission(id.c_str(), 2));
    }
    SaveRatesToTradingInfoCache(1, "8001", "20240305", c1, first);
    SaveRatesToTradingInfoCache(1, "8001", "20240305", c2, second);
    SaveRatesToTradingInfoCache(1, "8001", "20240305", {}, {});  // nothing to save: files unchanged

    EXPECT_EQ(CountLines("tradingparam.xml", "SvrGrpID1-Account8001", "tradingparam"), 3);
    // Margin rates are appended, 10 + 10 = 20 lines, with no merging of equal ids. Commission
    // rates are replaced, so only the 10 lines of the second save remain.
    EXPECT_EQ(CountLines("marginrate.xml", "SvrGrpID1-Account8001", "marginrate"), 20);
    EXPECT_EQ(CountLines("commissionrate.xml", "SvrGrpID1-Account8001", "commissionrate"), 10);

    LoadTradingInfoCache(1, "8001", "20240305", content);
    ASSERT_TRUE(content.HasBrokerTradingParams);
    EXPECT_EQ(content.BrokerTradingParams.Algorithm, '3');
    ASSERT_EQ(content.MarginRates.size(), 20u);
    // Index 10 is cu2410 again, the first record of the second save; index 0 still holds its
    // earlier rate of 0.05.
    EXPECT_EQ(content.MarginRates[10].LongMarginRatioByMoney, 0.08);  // the later save follows
    ASSERT_EQ(content.CommissionRates.size(), 10u);
    EXPECT_EQ(content.CommissionRates[0].OpenRatioByVolume, 2.0);

    // An empty list leaves an empty kind, which does not count as loaded.
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {});
    // Unlike the empty rate lists above, an empty instrument list is written and replaces what was
    // there. The column list exists but is empty, and the load below returns false for it.
    EXPECT_EQ(Node("instrument.xml", {"SvrGrpID1-Account8001", "instrument", "colname"}), "");
    CTradingInfo_PlatformStru_InstrumentInfo info(1, "8001", "20240305");
    EXPECT_FALSE(info.Load());
}

// A file that does not parse is set aside and a new one started, so that the cache works
// again from this load on; a save into such a file starts a new one too.
// A file nested deep enough to overflow the parser's stack is refused unread and handled the same.
TEST_F(TradingInfoTest, AnUnparsableFileIsSetAsideAndReplaced) {
    const std::string head = "<root><tradingday>20240305</tradingday><SvrGrpID1-Account8001><instrument>";
    std::string deep = head;
    // Each round opens one element and hides two closing tags in a comment. A depth check that
    // counted tags without skipping comments would see the depth fall, while the parser would nest
    // 40000 levels.
    for (int i = 0; i < 40000; ++i) deep += "<a><!--</a></a>-->";
    for (int i = 0; i < 40000; ++i) deep += "</a>";
    deep += "</instrument></SvrGrpID1-Account8001></root>";
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    } const cases[] = {
        {"cut short", "<root><tradingday>20240305</tradingday><SvrGrpID1-Acc", "unreadable cache file"},
        {"nested too deep", deep, "nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a .bad file or log line from the previous case
        // cannot satisfy the checks.
        TearDown();
        SetUp();
        Write("instrument.xml", c.text);
        TradingInfoCacheContent content;
        LoadTradingInfoCache(1, "8001", "20240305", content);
        EXPECT_TRUE(content.Instruments.empty());
        EXPECT_TRUE(Exists("instrument.xml.bad"));
        // The damaged file is kept byte for byte under its new name.
        EXPECT_EQ(Read("instrument.xml.bad"), c.text);
        EXPECT_NE(LogText().find(c.why), std::string::npos);
        EXPECT_EQ(Node("instrument.xml", {"tradingday"}), "20240305");
        SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10)});
        LoadTradingInfoCache(1, "8001", "20240305", content);
        EXPECT_EQ(content.Instruments.size(), 1u);
    }
    TradingInfoCacheContent content;

    Write("product.xml", "not xml at all");
    // Here the save, not a load, meets the unreadable file. It starts a new one and still stores
    // the product, whereas a save with no file at all writes nothing.
    SaveProductsToTradingInfoCache(1, "8001", "20240305", {Product("cu")});
    EXPECT_EQ(Read("product.xml.bad"), "not xml at all");
    LoadTradingInfoCache(1, "8001", "20240305", content);
    ASSERT_EQ(content.Products.size(), 1u);
    EXPECT_STREQ(content.Products[0].ProductID, "cu");
    EXPECT_NE(LogText().find("product.xml"), std::string::npos);
}

// A file that cannot be opened (here: no descriptor left) is not a damaged one: it is neither
// set aside nor replaced, and loads again once it can be opened.
TEST_F(TradingInfoTest, AFileThatCannotBeOpenedStaysAsItIs) {
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10)});
    SaveRatesToTradingInfoCache(1, "8001", "20240305", {}, {Margin("cu2405", 0.1)});
    const std::string instruments = Read("instrument.xml"), rates = Read("marginrate.xml");

    // The next descriptor would be the lowest free one: the limit stops there.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor, so every number below it is in use. With the limit
    // set to that number the next open fails: if 0 to 4 are taken, dup gives 5, and a limit of 5
    // permits only 0 to 4.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    struct rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    low.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    CTradingInfo_PlatformStru_InstrumentInfo load(1, "8001", "20240305");
    // The result is kept and checked after the limit is restored; a fatal assertion before that
    // would leave the whole test process unable to open files.
    const bool loaded = load.Load();
    // This save cannot read the existing file and must give up rather than start a new one, which
    // would lose the stored rate.
    SaveRatesToTradingInfoCache(1, "8001", "20240305", {}, {Margin("cu2405", 0.2)});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_FALSE(loaded);
    EXPECT_FALSE(Exists("instrument.xml.bad"));
    EXPECT_FALSE(Exists("marginrate.xml.bad"));
    EXPECT_EQ(Read("instrument.xml"), instruments);
    EXPECT_EQ(Read("marginrate.xml"), rates);
    LoadTradingInfoCache(1, "8001", "20240305", content);
    ASSERT_EQ(content.Instruments.size(), 1u);
    EXPECT_STREQ(content.Instruments[0].InstrumentID, "cu2405");
    ASSERT_EQ(content.MarginRates.size(), 1u);
    // Still 0.1: the save of 0.2 under the low limit was dropped, not postponed.
    EXPECT_EQ(content.MarginRates[0].LongMarginRatioByMoney, 0.1);
}

// Saves of two accounts on two threads: each read-modify-write of a file is whole, so neither
// account's element is lost.
TEST_F(TradingInfoTest, TwoAccountsSavingAtOnceKeepBothElements) {
    TradingInfoCacheContent content;
    // Both accounts are loaded before the threads start, so the day's file and both elements exist
    // and only the saves compete for instrument.xml.
    LoadTradingInfoCache(1, "8001", "20240305", content);
    LoadTradingInfoCache(1, "8002", "20240305", content);
    auto saver = [](const char* account, const char* id) {
        for (int i = 0; i < 40; ++i)
            SaveInstrumentsToTradingInfoCache(1, account, "20240305", {Instrument(id, 1.0 + i)});
    };
    std::thread a(saver, "8001", "cu2405");
    std::thread b(saver, "8002", "rb2405");
    a.join();
    b.join();
    for (const char* account : {"8001", "8002"}) {
        SCOPED_TRACE(account);
        LoadTradingInfoCache(1, account, "20240305", content);
        ASSERT_EQ(content.Instruments.size(), 1u);
        // The last of the 40 saves has i = 39 and so a tick of 1.0 + 39 = 40.0. Instruments are
        // replaced by each save, which leaves one record per account.
        EXPECT_EQ(content.Instruments[0].PriceTick, 40.0);
    }
}

// Without the day's load nothing is written.
TEST_F(TradingInfoTest, ASaveWithoutTheDaysFileWritesNothing) {
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10)});
    EXPECT_FALSE(Exists("instrument.xml"));
}

}  // namespace

namespace {

// A damaged file whose column list and line count are both huge: the load must not size its
// tables by their product, which no file of that size can fill.
TEST_F(TradingInfoTest, AHugeColumnListWithManyShortLinesIsRejectedWithoutExhaustingMemory) {
    // 100000 commas make 100001 columns, and with 100000 lines the product is about ten billion
    // cells, from a file of roughly 1.6 MB. Each line holds a single value, so the very first one
    // already fails the count.
    const int kCount = 100000;
    std::string text = "<?xml version=\"1.0\" encoding=\"GB2312\" ?><root><tradingday>20240305</tradingday>"
                       "<SvrGrpID1-Account8001><marginrate><colname>InstrumentID";
    text.append(kCount, ',');
    text += "</colname><lines>";
    for (int i = 0; i < kCount; ++i) text += "<line>cu</line>";
    text += "</lines></marginrate></SvrGrpID1-Account8001></root>";
    Write("marginrate.xml", text);
    CTradingInfo_PlatformStru_InstrumentMarginRate info(1, "8001", "20240305");
    EXPECT_FALSE(info.Load());
    EXPECT_TRUE(info.GetLoadedRecords().empty());
}

}  // namespace

namespace {

// Values no front sends: the file is set aside as "<file>.bad", the log says why, the kind
// loads nothing, the other kinds load, and the day goes on with a fresh file.
TEST_F(TradingInfoTest, ADamagedFileIsSetAsideAndReported) {
    const double nan = std::nan("");
    // Written by hand below, because snprintf in Instrument would cut the text to the size of the
    // field and the save could not produce this damage.
    const std::string overlong(70, 'x');
    const std::string handHead = "<?xml version=\"1.0\" encoding=\"GB2312\" ?><root><tradingday>20240305</tradingday>"
                                 "<SvrGrpID1-Account8001><instrument><colname>"
                                 "InstrumentID,ExchangeID,VolumeMultiple,PriceTick</colname><lines>";
    const std::string handTail = "</lines></instrument></SvrGrpID1-Account8001></root>";
    const std::string tick1 = "000000000000f03f";  // 1.0
    struct Case {
        const char* name;
        const char* file;
        // A function rather than ready text, since it must run after the case's new folder and the
        // day's load exist.
        std::function<void()> damage;
        const char* why;
    };
    // Saves a good record followed by the changed one, so each case also shows that the good
    // record is not loaded. The save writes the bad value as it is; the load is what rejects it.
    auto instruments = [](std::function<void(PlatformStru_InstrumentInfo&)> change) {
        auto bad = Instrument("cu2406", 10);
        change(bad);
        SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10), bad});
    };
    const Case cases[] = {
        {"zero tick", "instrument.xml", [&] { instruments([](auto& r) { r.PriceTick = 0; }); }, "price tick"},
        {"NaN tick", "instrument.xml", [&] { instruments([&](auto& r) { r.PriceTick = nan; }); }, "price tick"},
        {"negative multiplier", "instrument.xml", [&] { instruments([](auto& r) { r.VolumeMultiple = -10; }); },
         "volume multiple"},
        {"NaN margin ratio", "instrument.xml", [&] { instruments([&](auto& r) { r.ShortMarginRatio = nan; }); },
         "margin ratio"},
        {"unknown exchange", "instrument.xml",
         [&] { instruments([](auto& r) { std::snprintf(r.ExchangeID, sizeof r.ExchangeID, "NOWHERE"); }); },
         "unknown exchange"},
        {"overlong text", "instrument.xml",
         [&] { Write("instrument.xml", handHead + "<line>" + overlong + ",SHFE,10," + tick1 + "</line>" + handTail); },
         "text longer than its field"},
        {"product multiplier", "product.xml",
         [&] {
             auto bad = Product("rb");
             bad.VolumeMultiple = -1;
             SaveProductsToTradingInfoCache(1, "8001", "20240305", {Product("cu"), bad});
         },
         "volume multiple"},
        {"NaN margin rate", "marginrate.xml",
         [&] { SaveRatesToTradingInfoCache(1, "8001", "20240305", {}, {Margin("cu2405", 0.1), Margin("cu2406", nan)}); },
         "margin ratio"},
        {"negative commission", "commissionrate.xml",
         [&] { SaveRatesToTradingInfoCache(1, "8001", "20240305", {Commission("cu2405", -2)}, {}); },
         "commission ratio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TradingInfoCacheContent content;
        LoadTradingInfoCache(1, "8001", "20240305", content);
        // A good kind beside the damaged one.
        if (std::string(c.file) != "marginrate.xml")
            SaveRatesToTradingInfoCache(1, "8001", "20240305", {}, {Margin("cu2405", 0.1)});
        else
            SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10)});
        c.damage();
        // Taken before the load, which moves the file away, for comparison with the .bad copy.
        const std::string damaged = Read(c.file);

        LoadTradingInfoCache(1, "8001", "20240305", content);
        // The good kind saved beside the damaged one is the margin rates, or the instruments when
        // the margin rates are the damaged kind. The expected counts swap accordingly: one record
        // of the good kind and none of the other.
        const bool marginDamaged = std::string(c.file) == "marginrate.xml";
        EXPECT_EQ(content.Instruments.size(), marginDamaged ? 1u : 0u);
        EXPECT_EQ(content.MarginRates.size(), marginDamaged ? 0u : 1u);
        EXPECT_TRUE(content.Products.empty());
        EXPECT_TRUE(content.CommissionRates.empty());
        EXPECT_EQ(Read(std::string(c.file) + ".bad"), damaged);
        EXPECT_EQ(Node(c.file, {"tradingday"}), "20240305");
        // The fresh file already has the account's empty element, so the save below works without
        // another load.
        EXPECT_EQ(Node(c.file, {"SvrGrpID1-Account8001"}), "");
        const std::string log = LogText();
        EXPECT_NE(log.find(std::string("damaged cache file ") + Path(c.file)), std::string::npos) << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;

        // The day goes on: the next save and load work.
        SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2407", 10)});
        LoadTradingInfoCache(1, "8001", "20240305", content);
        ASSERT_EQ(content.Instruments.size(), 1u);
        EXPECT_STREQ(content.Instruments[0].InstrumentID, "cu2407");
    }
}

// The cache files are the user's own: 0600 in a 0700 folder that is not the program's.
TEST_F(TradingInfoTest, TheFilesAreTheUsersOwn) {
    // With an empty mask the system removes no permission bits, so 0600 and 0700 must be asked for
    // by the cache code itself. The mask belongs to the whole process and is restored before the
    // first assertion that could leave the test.
    const mode_t old = umask(0);
    TradingInfoCacheContent content;
    LoadTradingInfoCache(1, "8001", "20240305", content);
    SaveInstrumentsToTradingInfoCache(1, "8001", "20240305", {Instrument("cu2405", 10)});
    umask(old);
    struct stat st;
    const std::string folder = GetPrivateDirStr();
    // rfind with position 0 only tests whether the folder's path starts with this text.
    ASSERT_EQ(0u, folder.rfind(dir + "/quillmarsh-", 0)) << folder;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        ASSERT_EQ(stat(Path(file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // One level above the private folder is the program's folder, where no copy of the file
        // may lie.
        EXPECT_FALSE(Exists(std::string("../") + file));
    }
}

}  // namespace
