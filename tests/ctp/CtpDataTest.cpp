// The front's data folder: the shipped day loads; broken files are refused with their line.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ctp/front/Data.h"
#include "platform/ctp/front/Sha256.h"

using namespace qm::ctpfront;

namespace {

TEST(CtpData, ShippedDayCoversTheFiveExchanges)
{
    FrontData d;
    std::string err;
    // The folder name is relative, so the test has to run from the directory that contains
    // ctpdata.
    ASSERT_TRUE(LoadFrontData("ctpdata", d, err)) << err;
    std::map<std::string, int> perExchange;
    for (const auto& ins : d.instruments) {
        ++perExchange[ins.exchange];
        EXPECT_LT(ins.lower, ins.preSettle) << ins.id;
        EXPECT_GT(ins.upper, ins.preSettle) << ins.id;
        const Product& p = d.products[static_cast<size_t>(ins.product)];
        // Rounding must not move the upper limit, which shows that it already lies on the
        // product's tick grid.
        EXPECT_NEAR(ins.upper, RoundToTick(ins.upper, p.tick), 1e-9) << ins.id;
    }
    for (const char* ex : {"SHFE", "DCE", "CZCE", "CFFEX", "INE"})
        EXPECT_GE(perExchange[ex], 10) << ex;
    EXPECT_GE(d.instruments.size(), 200u);
    const Instrument* rb = d.FindInstrument("rb2510");
    ASSERT_NE(nullptr, rb);
    EXPECT_EQ(10, d.products[static_cast<size_t>(rb->product)].multiplier);
    int demo = d.FindAccount("9999", "880001");
    // A negative index means no such account and would become a huge subscript once cast to
    // size_t.
    ASSERT_GE(demo, 0);
    EXPECT_TRUE(CheckSecret(d.accounts[static_cast<size_t>(demo)].passwordHash, "qm888888"));
    EXPECT_FALSE(CheckSecret(d.accounts[static_cast<size_t>(demo)].passwordHash, "qm888889"));
}

TEST(CtpData, BrokenFilesAreRefusedWithTheirLine)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    std::string dir = ::testing::TempDir() + "ctpdata_bad_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    auto copy = [&](const char* name) {
        std::ifstream in(std::string("ctpdata/") + name, std::ios::binary);
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << in.rdbuf();
    };
    // The other files are copied intact, so that instruments.csv, written anew for each case, is
    // the only possible cause of a refusal.
    for (const char* name : {"front.ini", "products.csv", "accounts.csv", "positions.csv", "settlement.txt"})
        copy(name);
    // The first row has 10 fields. In the last one every number parses, but 2900 in place of 3359
    // falls below the 2921 that follows it, and that too is reported as a bad number.
    const std::pair<const char*, const char*> cases[] = {
        {"rb2510,SHFE,rb,x,2025,10,3140,3130,1000,3359", "expected 13 fields"},
        {"rb2510,SHFE,rb,x,2025,10,abc,3130,1000,3359,2921,20241016,20251015", "bad number"},
        {"rb2510,SHFE,zz,x,2025,10,3140,3130,1000,3359,2921,20241016,20251015", "unknown product"},
        {"rb2510,SHFE,rb,x,2025,10,3140,3130,1000,2900,2921,20241016,20251015", "bad number"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream out(dir + "/instruments.csv", std::ios::binary);
            out << "# header\r\n" << c.first << "\r\n";
        }
        FrontData d;
        std::string err;
        EXPECT_FALSE(LoadFrontData(dir, d, err)) << c.first;
        EXPECT_NE(std::string::npos, err.find("instruments.csv line 2")) << err;
        EXPECT_NE(std::string::npos, err.find(c.second)) << err;
    }
    FrontData d;
    std::string err;
    EXPECT_FALSE(LoadFrontData(dir + "/missing", d, err));
}

} // namespace
