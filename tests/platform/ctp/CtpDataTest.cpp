// The front's data folder: the shipped day loads; a broken folder is refused with the
// file, line and reason, by the library and by ctpfront (exit code 2).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ctp/front/Data.h"
#include "platform/ctp/front/Front.h"
#include "platform/ctp/front/Sha256.h"

using namespace qm::ctpfront;
namespace fs = std::filesystem;

namespace {

TEST(CtpData, ShippedDayCoversTheFiveExchanges)
{
    FrontData d;
    std::string err;
    ASSERT_TRUE(LoadFrontData("ctpdata", d, err)) << err;
    EXPECT_EQ("20250612", d.tradingDay);
    EXPECT_EQ("20250611", d.preTradingDay);
    std::map<std::string, int> perExchange;
    for (const auto& ins : d.instruments) {
        ++perExchange[ins.exchange];
        EXPECT_LT(ins.lower, ins.preSettle) << ins.id;
        EXPECT_GT(ins.upper, ins.preSettle) << ins.id;
        const Product& p = d.products[static_cast<size_t>(ins.product)];
        EXPECT_NEAR(ins.upper, RoundToTick(ins.upper, p.tick), 1e-9) << ins.id;
    }
    for (const char* ex : {"SHFE", "DCE", "CZCE", "CFFEX", "INE"})
        EXPECT_GE(perExchange[ex], 10) << ex;
    EXPECT_GE(d.instruments.size(), 200u);
    const Instrument* rb = d.FindInstrument("rb2510");
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(10, d.products[static_cast<size_t>(rb->product)].multiplier);
    EXPECT_EQ(3140, rb->preSettle);
    // Every position of the shipped day is in a listed instrument.
    for (const auto& a : d.accounts)
        for (const auto& y : a.ydDetails)
            EXPECT_NE(nullptr, d.FindInstrument(y.instrument)) << y.instrument;
    int demo = d.FindAccount("9999", "880001");
    ASSERT_GE(demo, 0);
    EXPECT_TRUE(CheckSecret(d.accounts[static_cast<size_t>(demo)].passwordHash, "qm888888"));
    EXPECT_FALSE(CheckSecret(d.accounts[static_cast<size_t>(demo)].passwordHash, "qm888889"));
}

// A copy of the shipped data folder that a case breaks.
class BadFolder {
public:
    explicit BadFolder(int n) : dir(::testing::TempDir() + "ctpdata_bad_" + std::to_string(getpid()) + "_" +
                                    std::to_string(n))
    {
        fs::remove_all(dir);
        fs::copy("ctpdata", dir, fs::copy_options::recursive);
    }
    ~BadFolder() { fs::remove_all(dir); }
    // Replaces every `from` in the file by `to`; false when there is none.
    bool Edit(const std::string& file, const std::string& from, const std::string& to)
    {
        std::string path = dir + "/" + file;
        std::stringstream ss;
        ss << std::ifstream(path, std::ios::binary).rdbuf();
        std::string text = ss.str();
        size_t at = text.find(from);
        if (at == std::string::npos)
            return false;
        for (; at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return true;
    }
    std::string dir;
};

struct BadCase {
    const char* file;
    const char* from;
    const char* to;
    const char* message;  // part of the reason
};

const BadCase kBadCases[] = {
    // A product missing fields, an empty one, broken ones.
    {"products.csv", ",0.07,1-12,0,12,0,D15,,,,,,", ",0.07,1-12,0,12,0,D15", "products.csv line 18: expected 29 fields"},
    {"products.csv", ",0.07,1-12,0,12,0,D15,", ",,1-12,0,12,0,D15,", "products.csv line 18: missing LimitRatio"},
    {"products.csv", ",0.07,1-12,0,12,0,D15,", ",0.07,1-12,0,12,0,X15,", "bad LastTradingDay"},
    {"products.csv", ",1;3;5;7;8;9;11;12,", ",1;3;5;7;8;9;11;13,", "bad ListedMonths"},
    {"products.csv", ",PT12,m,", ",PT12,zz,", "Underlying zz is no futures product of DCE"},
    {"products.csv", ",PT12,m,50,", ",PT12,m,,", "missing StrikeStep"},
    // Holidays with a bad date.
    {"holidays.csv", "20251001,", "20250230,", "holidays.csv line 16: bad date"},
    {"holidays.csv", "20251001,", "2025-10-01,", "holidays.csv line 16: bad date"},
    // The day itself: not a date, a Saturday, a holiday, a wrong day before.
    {"front.ini", "TradingDay=20250612", "TradingDay=2025612", "TradingDay 2025612 is not a date"},
    {"front.ini", "TradingDay=20250612", "TradingDay=20250614", "TradingDay 20250614 falls on a weekend or a holiday"},
    {"holidays.csv", "20251001,", "20250612,", "TradingDay 20250612 falls on a weekend or a holiday"},
    {"front.ini", "TradingDay=20250612", "TradingDay=20280612", "TradingDay 20280612: holidays.csv lists no holiday"},
    {"front.ini", "PreTradingDay=20250611", "PreTradingDay=20250610", "PreTradingDay 20250610 is not the trading day"},
    // Prices: off the tick, none for a product; a position in a contract not listed.
    {"prices.csv", "rb2510,3140,", "rb2510,3140.5,", "settlement price of rb2510 is not a multiple of its tick"},
    {"prices.csv", "\nIF2", "\nXX2", "no price for any contract of product IF"},
    {"positions.csv", "cu2508", "cu2509C78000", "positions.csv line 4: unknown instrument"},
};

TEST(CtpData, BrokenFolderIsRefusedWithFileLineAndReason)
{
    int n = 0;
    for (const BadCase& c : kBadCases) {
        BadFolder folder(++n);
        ASSERT_TRUE(folder.Edit(c.file, c.from, c.to)) << c.file << " " << c.from;
        FrontData d;
        std::string err;
        EXPECT_FALSE(LoadFrontData(folder.dir, d, err)) << c.message;
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
    FrontData d;
    std::string err;
    EXPECT_FALSE(LoadFrontData("ctpdata/missing", d, err));
    EXPECT_NE(std::string::npos, err.find("cannot read")) << err;
    BadFolder noHolidays(++n);
    fs::remove(noHolidays.dir + "/holidays.csv");
    EXPECT_FALSE(LoadFrontData(noHolidays.dir, d, err));
    EXPECT_NE(std::string::npos, err.find("holidays.csv")) << err;
}

// Runs ctpfront (beside the tests) on a folder; its exit code and standard error.
int RunFront(const std::string& dataDir, std::string& stderrText)
{
    std::string cmd = "timeout 30 ./ctpfront --quiet --port 0 --data '" + dataDir + "' 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        stderrText += buf;
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CtpData, BrokenFolderStopsTheFrontWithExitCodeTwo)
{
    BadFolder folder(100);
    ASSERT_TRUE(folder.Edit("holidays.csv", "20251001,", "20251301,"));
    std::string text;
    EXPECT_EQ(2, RunFront(folder.dir, text));
    EXPECT_NE(std::string::npos, text.find("holidays.csv line 16: bad date")) << text;

    // The library started in-process refuses the same folder with the same reason.
    Front front;
    std::string err;
    EXPECT_FALSE(front.Start(0, folder.dir, &err));
    EXPECT_NE(std::string::npos, err.find("holidays.csv line 16: bad date")) << err;
}

// The error table: every id the front answers with needs its text, and rows are checked.
TEST(CtpData, ErrorTableNeedsEveryTextAndWellFormedRows)
{
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"31,INSUFFICIENT_MONEY,", "39,INSUFFICIENT_MONEY,", "errors.csv: no text for error 31"},
        {"3,INVALID_LOGIN,", "x3,INVALID_LOGIN,", "errors.csv line 4: expected id,name,text"},
    };
    int n = 200;
    for (const auto& c : cases) {
        BadFolder folder(++n);
        ASSERT_TRUE(folder.Edit("errors.csv", c.from, c.to)) << c.from;
        Front front;
        std::string err;
        EXPECT_FALSE(front.Start(0, folder.dir, &err));
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        std::string text;
        EXPECT_EQ(2, RunFront(folder.dir, text));
        EXPECT_NE(std::string::npos, text.find(c.message)) << text;
    }
}

} // namespace
