/*
 * Checks how platform.xml is turned into the program's settings: which keys are read, how their
 * texts are parsed, and what a missing, foreign or broken file leaves behind. A test writes the
 * XML into the program folder, runs PlatformConfig::Load and then looks at the PlatformCfg
 * variables directly or through the PlatformConfig accessors. Those variables are global and
 * outlive a load, so results can depend on what an earlier load left, and the tests go back to the
 * built-in values where they need a known start.
 */
#include "terminal/config/PlatformConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win/ModulePath.h"
#include "tests/util/LogTestFixture.h"

namespace {

class PlatformConfigTest : public LogTestFixture {
protected:
    // The settings outlast the fixture object, so they are reset both before and after each test;
    // otherwise one test's values would leak into the next.
    void SetUp() override
    {
        LogTestFixture::SetUp();
        PlatformConfig::ResetToBuiltIn();
    }
    void TearDown() override
    {
        PlatformConfig::ResetToBuiltIn();
        LogTestFixture::TearDown();
    }
    void LoadText(const std::string& xml)
    {
        // The temporary stream is closed at the end of this statement, so the text is fully on
        // disk before Load opens it. Binary mode keeps the bytes unchanged.
        std::ofstream(bin + "/platform.xml", std::ios::binary) << xml;
        PlatformConfig::Load();
    }
};

TEST_F(PlatformConfigTest, MissingFileKeepsBuiltIns)
{
    PlatformConfig::Load();
    using namespace PlatformCfg;
    EXPECT_EQ(1, RunMode);
    EXPECT_EQ(20, MaxSubscribeCount);
    EXPECT_TRUE(PlatformConfig::IsCalculate());
    EXPECT_TRUE(PlatformConfig::IsReq());
    EXPECT_FALSE(UseComb);
    EXPECT_TRUE(CalcuCombQuotOnLegQuot_LastPrice);
    EXPECT_FALSE(Log::OnRtnOrder);
    EXPECT_FALSE(Log::QryQueue);
    EXPECT_EQ(30, AlertOptionPositionExpireDay);
    EXPECT_DOUBLE_EQ(0.8, WithdrawQuotaFactor);
    EXPECT_EQ(2, CloseSupport_SHFE);
}

// An empty root differs from a missing file: CalcuCombQuotOnLegQuot_LastPrice falls from its
// built-in true to false, because a switch that is absent reads as off.
TEST_F(PlatformConfigTest, RootOnlyFile)
{
    LoadText("<platform></platform>");
    using namespace PlatformCfg;
    // Switch keys read 0, kept keys keep their built-in values, number keys take their defaults.
    EXPECT_FALSE(CalcuCombQuotOnLegQuot_LastPrice);
    EXPECT_FALSE(UseComb);
    EXPECT_FALSE(AuthAsLogin);
    EXPECT_TRUE(IsCalculate);
    EXPECT_EQ(500, MaxRecordReqPositionDetail);
    EXPECT_TRUE(PlatformConfig::UIOT_PANE_STANDARD());
    EXPECT_FALSE(PlatformConfig::UIOT_PANE_PROFIT());
    EXPECT_TRUE(PlatformConfig::IsProductClassSupported(1));
    EXPECT_EQ(20, MaxSubscribeCount);
    EXPECT_EQ(4, DiscountSHFE);
    EXPECT_EQ(1, RunMode);
    EXPECT_FALSE(ReceiveForQuote);
    EXPECT_EQ(0, AlertOptionPositionExpireDay); // RunMode 1
    EXPECT_DOUBLE_EQ(0.8, WithdrawQuotaFactor);
}

TEST_F(PlatformConfigTest, OtherRootReadsOnlyTheAnyRootKeys)
{
    LoadText("<config>"
             "<AuthAsLogin>1</AuthAsLogin>"
             "<TradeParam><RiskDegreeCalcuMode>2</RiskDegreeCalcuMode><CalcuWithdrawQuota>true</CalcuWithdrawQuota>"
             "<WithdrawQuotaFactor>0.5</WithdrawQuotaFactor><CloseSupport_SHFE>1</CloseSupport_SHFE></TradeParam>"
             "<SimulateTrade><IsMarketMakeSys>1</IsMarketMakeSys></SimulateTrade>"
             "<Log><OnRtnTrade>1</OnRtnTrade><QryQueue>TRUE</QryQueue></Log>"
             "<Combination><UseComb>1</UseComb></Combination>"
             "<OnRtnTrade><IsCalculate>0</IsCalculate></OnRtnTrade>"
             "<SubscribeQuot><MaxSubscribeCount>5</MaxSubscribeCount></SubscribeQuot>"
             "</config>");
    using namespace PlatformCfg;
    EXPECT_TRUE(AuthAsLogin);
    EXPECT_EQ(2, RiskDegreeCalcuMode);
    EXPECT_TRUE(CalcuWithdrawQuota);
    EXPECT_DOUBLE_EQ(0.5, WithdrawQuotaFactor);
    EXPECT_TRUE(IsMarketMakeSys);
    EXPECT_TRUE(Log::OnRtnTrade);
    EXPECT_TRUE(Log::QryQueue);
    EXPECT_FALSE(Log::OnRtnOrder);
    // Everything else counts as missing.
    EXPECT_FALSE(UseComb);
    EXPECT_TRUE(IsCalculate);
    EXPECT_EQ(20, MaxSubscribeCount);
    // The file says 1 here, yet the value stays 2: even inside TradeParam, some keys are read
    // under any root and others need the platform root.
    EXPECT_EQ(2, CloseSupport_SHFE);
    EXPECT_FALSE(CalcuCombQuotOnLegQuot_LastPrice);
}

TEST_F(PlatformConfigTest, BadlyFormedValues)
{
    struct Case {
        const char* text;
        // Takes an optional minus and the leading digits, so "-12abc" gives -12. Text that does
        // not start that way, "+5" included, gives the default.
        int32_t maxSubscribe; // number kind, default 20
        // On when the leading number is not 0. "true" has no number, reads as 0 and turns the
        // built-in 1 off.
        bool isCalculate;     // kept switch, built-in 1
        // Accepts a plus sign, unlike the number kind, and unreadable text gives 0, not the
        // built-in 2.
        int32_t delay;        // kept number, built-in 2
        // Only "1" or "true" in any letter case turns it on; "2" and "7" do not.
        bool useComb;         // switch
    } cases[] = {
        {"7", 7, true, 7, false},
        {"-5", -5, true, -5, false},
        {"-12abc", -12, true, -12, false},
        {"abc", 20, false, 0, false},
        {"-", 20, false, 0, false},
        {"+5", 20, true, 5, false},
        {"", 20, false, 0, false},
        {"0", 0, false, 0, false},
        {"1", 1, true, 1, true},
        {"true", 20, false, 0, true},
        {"TrUe", 20, false, 0, true},
        {"yes", 20, false, 0, false},
        {"2", 2, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlatformConfig::ResetToBuiltIn();
        const std::string v = c.text;
        LoadText("<platform><SubscribeQuot><MaxSubscribeCount>" + v + "</MaxSubscribeCount></SubscribeQuot>"
                 "<OnRtnTrade><IsCalculate>" + v + "</IsCalculate><DelayBefReq>" + v + "</DelayBefReq></OnRtnTrade>"
                 "<Combination><UseComb>" + v + "</UseComb></Combination></platform>");
        EXPECT_EQ(c.maxSubscribe, PlatformCfg::MaxSubscribeCount);
        EXPECT_EQ(c.isCalculate, PlatformConfig::IsCalculate());
        EXPECT_EQ(c.delay, PlatformConfig::DelayBefReq());
        EXPECT_EQ(c.useComb, PlatformCfg::UseComb);
    }
}

TEST_F(PlatformConfigTest, DependentKeys)
{
    using namespace PlatformCfg;
    const char* freezeOnly = "<platform><PlatformDataMgr><FreezeOrderUnknownStatus>1</FreezeOrderUnknownStatus>"
                             "</PlatformDataMgr></platform>";
    LoadText(freezeOnly);
    // The key is set to 1 in the file but has no effect until UseComb is on as well.
    EXPECT_FALSE(PlatformConfig::FreezeOrderUnknownStatus());
    LoadText("<platform><Combination><UseComb>1</UseComb></Combination><PlatformDataMgr>"
             "<FreezeOrderUnknownStatus>1</FreezeOrderUnknownStatus></PlatformDataMgr></platform>");
    EXPECT_TRUE(PlatformConfig::FreezeOrderUnknownStatus());

    // The loads above ran with RunMode 1, which sets AlertOptionPositionExpireDay to 0. The reset
    // makes the next check start from 30 again.
    PlatformConfig::ResetToBuiltIn();
    LoadText("<platform><RunMode>2</RunMode></platform>");
    EXPECT_EQ(2, RunMode);
    EXPECT_FALSE(ReceiveForQuote);
    EXPECT_EQ(30, AlertOptionPositionExpireDay);

    LoadText("<platform><RunMode>3</RunMode><Option><ReceiveForQuote>1</ReceiveForQuote>"
             "<AlertOptionPositionExpireDay>7</AlertOptionPositionExpireDay></Option></platform>");
    EXPECT_TRUE(ReceiveForQuote);
    EXPECT_EQ(7, AlertOptionPositionExpireDay);

    // No reset comes before this load, so true and 7 are still in place. RunMode 1 must actively
    // clear both, whatever the file says.
    LoadText("<platform><RunMode>1</RunMode><Option><ReceiveForQuote>1</ReceiveForQuote>"
             "<AlertOptionPositionExpireDay>7</AlertOptionPositionExpireDay></Option></platform>");
    EXPECT_FALSE(ReceiveForQuote);
    EXPECT_EQ(0, AlertOptionPositionExpireDay);
}

TEST_F(PlatformConfigTest, ProductClassesAndBrokenFiles)
{
    LoadText("<platform><SupportProductClassType><All>1</All><Futures>0</Futures><Options>5</Options>"
             "<EFP>x</EFP></SupportProductClassType></platform>");
    // Indexed by product class number. Setting All to 1 does not switch on the classes that are
    // off.
    const bool expected[] = {true, false, true, true, false, false};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(expected[i], PlatformConfig::IsProductClassSupported(i)) << i;
    // Numbers past the last class, up to the largest unsigned value, answer false.
    EXPECT_FALSE(PlatformConfig::IsProductClassSupported(6));
    EXPECT_FALSE(PlatformConfig::IsProductClassSupported(~0u));

    // A broken file changes nothing.
    PlatformConfig::ResetToBuiltIn();
    // RunMode and UseComb are complete here, but the root is never closed, so nothing is applied.
    // The last check matters most: even an accepted empty root would have turned that switch off.
    LoadText("<platform><RunMode>2</RunMode><Combination><UseComb>1</UseComb>");
    EXPECT_EQ(1, PlatformCfg::RunMode);
    EXPECT_FALSE(PlatformCfg::UseComb);
    EXPECT_TRUE(PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice);
    // The length is given because the text begins with a NUL, which would otherwise end it at
    // once: 3 bytes plus the 11 of the tag make 14.
    LoadText(std::string("\x00\x01\x02<platform/>", 14));
    EXPECT_TRUE(PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice);
}

// The shipped file sets every key to its built-in value, but for the option run mode (2, which
// keeps the futures features) with options among the supported product classes.
TEST(ShippedPlatformXml, HoldsTheBuiltInValuesWithTheOptionFeaturesOn)
{
    qm::SetModuleFilePathOverride(nullptr); // the test runs beside the shipped data files
    PlatformConfig::ResetToBuiltIn();
    std::ifstream shipped("platform.xml");
    ASSERT_TRUE(shipped.good()) << "platform.xml is not beside the test program";
    // These are set to the opposite of what the file should give, so the checks below pass only if
    // Load really reads each key.
    PlatformCfg::AlertOptionPositionExpireDay = 0;
    PlatformCfg::Support_Options = false;
    PlatformCfg::Support_Futures = false;
    PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice = false;
    PlatformCfg::IsCalculate = false;
    PlatformCfg::Log::QryQueue = true;
    PlatformConfig::Load();
    EXPECT_TRUE(PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice);
    EXPECT_TRUE(PlatformCfg::IsCalculate);
    EXPECT_FALSE(PlatformCfg::Log::QryQueue);
    EXPECT_EQ(30, PlatformCfg::AlertOptionPositionExpireDay);
    EXPECT_EQ(2, PlatformCfg::RunMode);
    EXPECT_TRUE(PlatformCfg::Support_Options);
    EXPECT_TRUE(PlatformCfg::Support_Futures);
    EXPECT_EQ(2, PlatformCfg::CloseSupport_SHFE);
    EXPECT_DOUBLE_EQ(0.8, PlatformCfg::WithdrawQuotaFactor);
    EXPECT_TRUE(PlatformConfig::UIOT_ITEM_PROFIT_SERVER());
    EXPECT_FALSE(PlatformConfig::UIOT_ITEM_ACCOUNT());
    // There is no fixture here to tidy up, so the test itself must put the global settings back.
    PlatformConfig::ResetToBuiltIn();
}

} // namespace
