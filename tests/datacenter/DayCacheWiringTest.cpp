// The account data center's use of the day's reference-data cache and of the business
// recording: what a login loads, what the answers and the destruction save, and a recording
// replayed into a fresh data center.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "platform/win/Clock.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/datacenter/AccountDataCenter.h"
#include "terminal/datacenter/BusinessRecorder.h"
#include "terminal/datacenter/TradingInfo.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/PackageCache.h"
#include "tests/datacenter/PlaybackLines.h"

namespace {

const char kCacheDay[] = "20261214";

using qmtest::Put;

Package_RspUserLogin LoginAnswer(const std::string& user, const std::string& day) {
    Package_RspUserLogin pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    InitBusinessHead(&pkg, BID_RspUserLogin, sizeof pkg);
    pkg.bTrader = 1;
    pkg.bIsLast = 1;
    Put(pkg.UserLogin.TradingDay, day);
    Put(pkg.UserLogin.BrokerID, "9999");
    Put(pkg.UserLogin.UserID, user);
    return pkg;
}

BusinessRspPackage<PlatformStru_InstrumentInfo> Instrument(const std::string& id, const std::string& product,
                                                           int32_t multiple, bool last) {
    BusinessRspPackage<PlatformStru_InstrumentInfo> pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    InitBusinessHead(&pkg, BID_RspQryInstrument, sizeof pkg);
    pkg.Record = PlatformStru_InstrumentInfo();
    Put(pkg.Record.InstrumentID, id);
    Put(pkg.Record.ExchangeID, "SHFE");
    Put(pkg.Record.ProductID, product);
    pkg.Record.ProductClass = '1';
    pkg.Record.VolumeMultiple = multiple;
    pkg.Record.PriceTick = 1;
    pkg.bIsLast = last ? 1 : 0;
    return pkg;
}

BusinessRspPackage<PlatformStru_ProductInfo> Product(const std::string& id) {
    BusinessRspPackage<PlatformStru_ProductInfo> pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    InitBusinessHead(&pkg, BID_RspQryProduct, sizeof pkg);
    pkg.Record = PlatformStru_ProductInfo();
    Put(pkg.Record.ProductID, id);
    Put(pkg.Record.ExchangeID, "SHFE");
    pkg.Record.ProductClass = '1';
    pkg.Record.VolumeMultiple = 10;
    pkg.Record.PriceTick = 1;
    pkg.bIsLast = 1;
    return pkg;
}

BusinessRspPackage<PlatformStru_BrokerTradingParams> BrokerParams(char algorithm) {
    BusinessRspPackage<PlatformStru_BrokerTradingParams> pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    InitBusinessHead(&pkg, BID_RspQryBrokerTradingParams, sizeof pkg);
    pkg.Record = PlatformStru_BrokerTradingParams();
    Put(pkg.Record.BrokerID, "9999");
    pkg.Record.MarginPriceType = '1';
    pkg.Record.Algorithm = algorithm;
    pkg.bIsLast = 1;
    return pkg;
}

PlatformStru_InstrumentCommissionRate Commission(const std::string& id, double byVolume) {
    PlatformStru_InstrumentCommissionRate r;
    Put(r.InstrumentID, id);
    r.OpenRatioByVolume = byVolume;
    r.CloseRatioByMoney = 0.0001 / 3;  // a value that only reads back exactly as hex
    return r;
}

PlatformStru_InstrumentMarginRate Margin(const std::string& id, double ratio) {
    PlatformStru_InstrumentMarginRate r;
    Put(r.InstrumentID, id);
    r.HedgeFlag = '1';
    r.LongMarginRatioByMoney = ratio;
    r.ShortMarginRatioByMoney = ratio;
    return r;
}

// What the playback windows were given.
struct ShownLines {
    int Made = 0;
    int Gone = 0;              // the windows made first, up to this many, are gone
    int PlaybackUpdates = 0;   // hand-overs to the "PlaybackPackage" window
    std::vector<std::string> Original, Playback;
};

class FakePlaybackWindows : public IPlaybackWindows {
public:
    explicit FakePlaybackWindows(std::shared_ptr<ShownLines> shown) : m_Shown(std::move(shown)), m_Serial(m_Shown->Made) {}
    bool IsReady() const override { return !IsGone(); }
    bool IsGone() const override { return m_Serial <= m_Shown->Gone; }
    void ShowOriginal(const std::vector<std::string>& lines) override {
        m_Shown->Original.insert(m_Shown->Original.end(), lines.begin(), lines.end());
    }
    void ShowPlayback(const std::vector<std::string>& lines) override {
        ++m_Shown->PlaybackUpdates;
        m_Shown->Playback.insert(m_Shown->Playback.end(), lines.begin(), lines.end());
    }

private:
    std::shared_ptr<ShownLines> m_Shown;
    int m_Serial;
};

using qmtest::PlaybackLine;

int g_Replayed = 0;
int CountInstrumentAnswer(int32_t, char*) {
    ++g_Replayed;
    return 0;
}

}  // namespace

class DayCacheWiring : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qm_daycache_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        scope.reset(new qm::ScopedProgramDir(dir));
        savedSave = PlatformCfg::SaveBusinessData;
        savedPlay = PlatformCfg::PlayBusinessData;
    }
    void TearDown() override {
        PlatformCfg::SaveBusinessData = savedSave;
        PlatformCfg::PlayBusinessData = savedPlay;
        scope.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A data center without service, driven by hand on the test's thread.
    struct Account {
        CPackageCache cache{1 << 18, 1};
        std::unique_ptr<CAccountDataCenter> dc;
        explicit Account(int32_t group = 0) : dc(new CAccountDataCenter(&cache, nullptr, 0, 1)) {
            dc->GetDataCenter().SetServerGroup(group);
        }
        template <class P>
        void Feed(const P& pkg) {
            ASSERT_TRUE(PublishPackage(&cache, &pkg));
            Drain();
        }
        void Drain() {
            while (!cache.IsEmpty()) dc->GetDataCenter().ProcessOnePackage();
        }
    };

    // The first login of the day: instruments, products and broker parameters answered, rates
    // set; destruction saves the rates.
    void FirstSession(int32_t group, const std::string& user) {
        Account a(group);
        a.Feed(LoginAnswer(user, kCacheDay));
        a.Feed(Product("rb"));
        a.Feed(Product("zz"));  // no instrument of it: not cached
        a.Feed(Instrument("rb2510", "rb", 10, false));
        a.Feed(Instrument("rb2601", "rb", 10, true));
        a.Feed(BrokerParams('2'));
        a.dc->SetCommissionRate("rb2510", Commission("rb2510", 3.01));
        a.dc->SetMarginRate("rb2510", Margin("rb2510", 0.07));
        a.dc->SetMarginRate("rb2510", Margin("rb2510", 0.09));  // the later one counts
    }

    std::string dir;
    std::unique_ptr<qm::ScopedProgramDir> scope;
    bool savedSave = false, savedPlay = false;
};

TEST_F(DayCacheWiring, SecondLoginOfTheDayLoadsReferenceDataBeforeAnyAnswer) {
    FirstSession(2, "8001");

    Account b(2);
    b.Feed(LoginAnswer("8001", kCacheDay));
    PlatformStru_InstrumentInfo info;
    ASSERT_TRUE(b.dc->GetInstrumentInfo("rb2601", info));
    EXPECT_EQ(info.VolumeMultiple, 10);
    EXPECT_TRUE(b.dc->GetInstrumentInfo("rb2510", info));
    PlatformStru_ProductInfo product;
    EXPECT_TRUE(b.dc->GetProductInfo("rb", product));
    EXPECT_FALSE(b.dc->GetProductInfo("zz", product));
    PlatformStru_InstrumentCommissionRate commission;
    ASSERT_EQ(b.dc->GetCommissionRate("rb2510", commission), 0);
    EXPECT_EQ(commission.OpenRatioByVolume, 3.01);
    EXPECT_EQ(commission.CloseRatioByMoney, 0.0001 / 3);
    PlatformStru_InstrumentMarginRate margin;
    ASSERT_EQ(b.dc->GetMarginRate("rb2510", margin), 0);
    EXPECT_EQ(margin.LongMarginRatioByMoney, 0.09);
    PlatformStru_BrokerTradingParams params;
    ASSERT_TRUE(b.dc->GetDataMgr().GetBrokerTradingParams(params));
    EXPECT_EQ(params.Algorithm, '2');
}

// The cache is kept per server group and account: none of them sees another's records.
TEST_F(DayCacheWiring, OtherGroupOrAccountLoadsNothing) {
    FirstSession(2, "8001");
    const struct {
        int32_t group;
        const char* user;
    } cases[] = {{0, "8001"}, {2, "8002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + c.user);
        Account b(c.group);
        b.Feed(LoginAnswer(c.user, kCacheDay));
        PlatformStru_InstrumentInfo info;
        EXPECT_FALSE(b.dc->GetInstrumentInfo("rb2510", info));
        EXPECT_FALSE(b.dc->IsCommissionRateExist("rb2510"));
        EXPECT_FALSE(b.dc->GetDataMgr().IsBrokerTradingParamsKnown());
    }
}

TEST_F(DayCacheWiring, DestructionSavesTheRatesOnlyAfterALogin) {
    {
        Account noLogin;
        noLogin.dc->SetCommissionRate("rb2510", Commission("rb2510", 1));
    }
    EXPECT_FALSE(IsFileExist(GetTradingInfoFileName(TradingInfoKind_CommissionRate)));

    {
        Account a(1);
        a.Feed(LoginAnswer("8001", kCacheDay));
        a.dc->SetCommissionRate("rb2510", Commission("rb2510", 2));
        a.dc->SetMarginRate("ag2512", Margin("ag2512", 0.12));
        TradingInfoCacheContent before;
        LoadTradingInfoCache(1, "8001", kCacheDay, before);
        EXPECT_TRUE(before.CommissionRates.empty());
    }
    TradingInfoCacheContent after;
    LoadTradingInfoCache(1, "8001", kCacheDay, after);
    ASSERT_EQ(after.CommissionRates.size(), 1u);
    EXPECT_STREQ(after.CommissionRates[0].InstrumentID, "rb2510");
    EXPECT_EQ(after.CommissionRates[0].OpenRatioByVolume, 2);
    ASSERT_EQ(after.MarginRates.size(), 1u);
    EXPECT_STREQ(after.MarginRates[0].InstrumentID, "ag2512");
}

TEST_F(DayCacheWiring, RecordingPlaysBackIntoAFreshDataCenter) {
    qm::ManualClock clock;
    qm::ScopedClock useClock(clock);

    PlatformCfg::SaveBusinessData = true;
    {
        Account a;
        a.dc->SetAccount("8001");
        a.Feed(LoginAnswer("8001", kCacheDay));
        a.Feed(Product("rb"));
        a.Feed(Instrument("rb2510", "rb", 10, false));
        a.Feed(Instrument("rb2601", "rb", 10, true));
    }
    PlatformCfg::SaveBusinessData = false;
    const std::string file = GetPrivateDirStr() + "businessdata.rec";
    EXPECT_EQ(0u, file.rfind(dir + "/quillmarsh-", 0)) << file;
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    PlatformCfg::PlayBusinessData = true;
    Account b;
    b.dc->SetAccount("8001");
    g_Replayed = 0;
    ASSERT_EQ(b.dc->SubscribeBusinessData(BID_RspQryInstrument, 8100, CountInstrumentAnswer, false), 0);
    // Live answers other than the login are dropped while a recording plays back.
    b.Feed(Instrument("cu2510", "cu", 5, true));
    EXPECT_EQ(g_Replayed, 0);

    // The replay waits for the initial query and then 3 s more.
    b.dc->GetDataCenter().ProcessOnePackage();
    b.dc->NotifyInitQryStart();
    b.dc->GetDataCenter().ProcessOnePackage();
    clock.Advance(CDataCenter::kPlaybackDelayMs - 1);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_EQ(g_Replayed, 0);
    clock.Advance(1);
    b.dc->GetDataCenter().ProcessOnePackage();

    EXPECT_EQ(g_Replayed, 2);
    PlatformStru_InstrumentInfo info;
    EXPECT_TRUE(b.dc->GetInstrumentInfo("rb2510", info));
    EXPECT_TRUE(b.dc->GetInstrumentInfo("rb2601", info));
    EXPECT_FALSE(b.dc->GetInstrumentInfo("cu2510", info));
    PlatformStru_ProductInfo product;
    EXPECT_TRUE(b.dc->GetProductInfo("rb", product));
    // The recorded login answer is not taken over.
    EXPECT_EQ(b.dc->GetLoginAnswer()->UserID[0], '\0');

    // Replayed once only.
    clock.Advance(10000);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_EQ(g_Replayed, 2);
}

// The playback lists the whole recording once per process and shows a line per replayed
// package; after the last answer of a query it pauses 2 s before the next one.
TEST_F(DayCacheWiring, PlaybackShowsTheRecordingAndPausesAfterAQuerysLastAnswer) {
    qm::ManualClock clock;
    qm::ScopedClock useClock(clock);
    const int64_t recorded = clock.WallMs() / 1000;

    PlatformCfg::SaveBusinessData = true;
    {
        Account a, c;
        a.dc->SetAccount("8001");
        c.dc->SetAccount("8002");
        a.Feed(LoginAnswer("8001", kCacheDay));
        a.Feed(Product("rb"));
        a.Feed(Instrument("rb2510", "rb", 10, false));
        a.Feed(Instrument("rb2601", "rb", 10, true));  // a query's last answer
        c.Feed(Instrument("cu2510", "cu", 5, true));
        a.Feed(Product("ag"));
    }
    PlatformCfg::SaveBusinessData = false;

    auto shown = std::make_shared<ShownLines>();
    SetPlaybackWindowsFactory([shown]() -> std::unique_ptr<IPlaybackWindows> {
        ++shown->Made;
        return std::unique_ptr<IPlaybackWindows>(new FakePlaybackWindows(shown));
    });
    struct FactoryReset {
        ~FactoryReset() { SetPlaybackWindowsFactory(nullptr); }
    } factoryReset;

    PlatformCfg::PlayBusinessData = true;
    Account b;
    b.dc->SetAccount("8001");
    b.dc->NotifyInitQryStart();
    b.dc->GetDataCenter().ProcessOnePackage();
    clock.Advance(CDataCenter::kPlaybackDelayMs - 1);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_EQ(shown->Made, 0);  // no window before the playback begins
    clock.Advance(1);
    b.dc->GetDataCenter().ProcessOnePackage();

    EXPECT_EQ(shown->Made, 1);
    const std::vector<std::string> listing = {
        PlaybackLine(0, recorded, BID_RspUserLogin, "@8001"),     PlaybackLine(1, recorded, BID_RspQryProduct, "@8001"),
        PlaybackLine(2, recorded, BID_RspQryInstrument, "@8001"), PlaybackLine(3, recorded, BID_RspQryInstrument, "@8001"),
        PlaybackLine(4, recorded, BID_RspQryInstrument, "@8002"), PlaybackLine(5, recorded, BID_RspQryProduct, "@8001"),
    };
    EXPECT_EQ(shown->Original, listing);
    std::vector<std::string> played = {
        PlaybackLine(1, recorded, BID_RspQryProduct, "8001"),
        PlaybackLine(2, recorded, BID_RspQryInstrument, "8001"),
        PlaybackLine(3, recorded, BID_RspQryInstrument, "8001"),
    };
    EXPECT_EQ(shown->Playback, played);
    EXPECT_EQ(shown->PlaybackUpdates, 1);  // the lines of one pass reach the window together
    PlatformStru_ProductInfo product;
    EXPECT_TRUE(b.dc->GetProductInfo("rb", product));

    // The pause after the instruments' last answer: the next answer waits 2 s.
    clock.Advance(CBusinessPlayback::kQueryEndPauseMs - 1);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_EQ(shown->Playback, played);
    EXPECT_FALSE(b.dc->GetProductInfo("ag", product));
    // Windows destroyed meanwhile are made again; the recording is not listed again.
    shown->Gone = 1;
    clock.Advance(1);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_EQ(shown->Made, 2);
    played.push_back(PlaybackLine(5, recorded, BID_RspQryProduct, "8001"));
    EXPECT_EQ(shown->Playback, played);
    EXPECT_EQ(shown->PlaybackUpdates, 2);
    EXPECT_TRUE(b.dc->GetProductInfo("ag", product));

    // Another account's playback shows only its own packages; the recording is listed once.
    Account d;
    d.dc->SetAccount("8002");
    d.dc->NotifyInitQryStart();
    d.dc->GetDataCenter().ProcessOnePackage();
    clock.Advance(CDataCenter::kPlaybackDelayMs);
    d.dc->GetDataCenter().ProcessOnePackage();
    played.push_back(PlaybackLine(4, recorded, BID_RspQryInstrument, "8002"));
    EXPECT_EQ(shown->Playback, played);
    EXPECT_EQ(shown->Original, listing);
    EXPECT_EQ(shown->Made, 2);
}

// Recording and playback on together, as in a login of the program: the live answers are dropped
// but recorded, and the replay hands on what was recorded during each pause, once, so that the
// login's next query gets its answers.
TEST_F(DayCacheWiring, PlaybackWithRecordingOnHandsOnWhatIsRecordedDuringItsPausesOnce) {
    qm::ManualClock clock;
    qm::ScopedClock useClock(clock);

    PlatformCfg::SaveBusinessData = true;
    {
        Account a;
        a.dc->SetAccount("8001");
        a.Feed(LoginAnswer("8001", kCacheDay));
        a.Feed(Product("rb"));
        a.Feed(Instrument("rb2510", "rb", 10, true));  // a query's last answer: a pause follows
        a.Feed(Product("ag"));
    }
    const std::string file = GetPrivateDirStr() + "businessdata.rec";
    std::vector<BusinessRecordEntry> entries;
    ASSERT_TRUE(ReadBusinessRecording(file, entries));
    ASSERT_EQ(entries.size(), 4u);

    PlatformCfg::PlayBusinessData = true;
    Account b;
    b.dc->SetAccount("8001");
    g_Replayed = 0;
    ASSERT_EQ(b.dc->SubscribeBusinessData(BID_RspQryInstrument, 8100, CountInstrumentAnswer, false), 0);
    b.dc->NotifyInitQryStart();
    b.dc->GetDataCenter().ProcessOnePackage();
    clock.Advance(CDataCenter::kPlaybackDelayMs);
    b.dc->GetDataCenter().ProcessOnePackage();
    PlatformStru_InstrumentInfo info;
    PlatformStru_ProductInfo product;
    EXPECT_TRUE(b.dc->GetInstrumentInfo("rb2510", info));
    EXPECT_FALSE(b.dc->GetProductInfo("ag", product));
    EXPECT_EQ(g_Replayed, 1);

    // Live answers during the pause: recorded and not dispatched now.
    b.Feed(Product("cu"));
    b.Feed(Instrument("cu2510", "cu", 5, false));
    b.Feed(Instrument("cu2511", "cu", 5, true));  // the end of another query: a second pause
    ASSERT_TRUE(ReadBusinessRecording(file, entries));
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[6].Account, "8001");
    EXPECT_FALSE(b.dc->GetProductInfo("cu", product));
    EXPECT_EQ(g_Replayed, 1);

    // After the pause the replay goes on through them, up to the next query's end.
    clock.Advance(CBusinessPlayback::kQueryEndPauseMs);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_TRUE(b.dc->GetProductInfo("ag", product));
    EXPECT_TRUE(b.dc->GetProductInfo("cu", product));
    EXPECT_TRUE(b.dc->GetInstrumentInfo("cu2510", info));
    EXPECT_TRUE(b.dc->GetInstrumentInfo("cu2511", info));
    EXPECT_EQ(g_Replayed, 3);

    // Recorded during the second pause, handed on after it; then the end of the file ends the
    // replay and nothing comes twice.
    b.Feed(Instrument("ag2512", "ag", 15, false));
    for (int pass = 0; pass < 3; ++pass) {
        clock.Advance(CBusinessPlayback::kQueryEndPauseMs);
        b.dc->GetDataCenter().ProcessOnePackage();
    }
    EXPECT_TRUE(b.dc->GetInstrumentInfo("ag2512", info));
    EXPECT_EQ(g_Replayed, 4);
    b.Feed(Instrument("ag2601", "ag", 15, true));
    clock.Advance(10000);
    b.dc->GetDataCenter().ProcessOnePackage();
    EXPECT_EQ(g_Replayed, 4);
    EXPECT_FALSE(b.dc->GetInstrumentInfo("ag2601", info));
}

// A login to the next trading day while the account stays logged in: the new day's cache lists
// only the instruments of the new day's answer, and only their rates are saved under it.
TEST_F(DayCacheWiring, NextDaysCacheHoldsOnlyTheNextDaysInstruments) {
    const char kNextDay[] = "20261215";
    {
        Account a(1);
        a.Feed(LoginAnswer("8001", kCacheDay));
        a.Feed(Product("rb"));
        a.Feed(Instrument("rb2612", "rb", 10, false));
        a.Feed(Instrument("rb2701", "rb", 10, true));
        a.dc->SetCommissionRate("rb2612", Commission("rb2612", 1));
        a.dc->SetCommissionRate("rb2701", Commission("rb2701", 2));

        a.Feed(LoginAnswer("8001", kNextDay));
        a.Feed(Instrument("rb2701", "rb", 10, false));
        a.Feed(Instrument("rb2801", "rb", 10, true));
        PlatformStru_InstrumentInfo info;
        EXPECT_FALSE(a.dc->GetInstrumentInfo("rb2612", info));
        EXPECT_FALSE(a.dc->IsCommissionRateExist("rb2612"));
        TradingInfoCacheContent day;
        LoadTradingInfoCache(1, "8001", kNextDay, day);
        std::vector<std::string> ids;
        for (const PlatformStru_InstrumentInfo& i : day.Instruments) ids.push_back(i.InstrumentID);
        EXPECT_EQ((std::vector<std::string>{"rb2701", "rb2801"}), ids);
    }
    TradingInfoCacheContent after;
    LoadTradingInfoCache(1, "8001", kNextDay, after);
    ASSERT_EQ(after.CommissionRates.size(), 1u);
    EXPECT_STREQ(after.CommissionRates[0].InstrumentID, "rb2701");
}
