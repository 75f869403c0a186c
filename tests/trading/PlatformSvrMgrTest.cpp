/*
 * Checks how CPlatformSvrMgr keeps service proxies under account names and index slots, chooses
 * the current one and answers for the configuration layer. The fixture tests share a pattern: a
 * fresh manager, built-in settings, then a PlatformCfg flag switched on before the first
 * AddAccount when several accounts are needed. Proxies are looked up by name or index and compared
 * by pointer, so a rename or removal can be followed on the same object. The last test works on
 * the singleton instead, because the support hooks ask that instance.
 */
#include "terminal/trading/PlatformSvrMgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ServiceSupport.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

// Reports a failed initial query until a test sets succ, so a proxy can become the preferred
// candidate at a chosen moment.
struct InitQryDataCenter : IServiceDataCenter {
    bool succ = false;
    bool IsInitQrySucc() override { return succ; }
};

struct SvrMgrTest : ::testing::Test {
    void SetUp() override { PlatformConfig::ResetToBuiltIn(); }
    // The proxies' query threads read the settings: they end before the settings change.
    void TearDown() override
    {
        owned.reset();
        PlatformConfig::ResetToBuiltIn();
    }
    // Must stay declared before mgr: members are initialised in declaration order, and mgr binds
    // to the object this pointer owns.
    std::unique_ptr<CPlatformSvrMgr> owned{new CPlatformSvrMgr};
    CPlatformSvrMgr& mgr = *owned;
};

} // namespace

TEST_F(SvrMgrTest, SingleAccountModeHoldsOneProxy) {
    mgr.AddAccount("");
    CServiceProxy* first = mgr.GetSvrByAccount("");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mgr.GetCurrentSvr(), first);
    EXPECT_EQ(mgr.GetFirstSvr(), first);
    EXPECT_EQ(first->GetAccountCount(), 1);
    // Without a multi-account flag, a second name is turned down silently; only the lookup that
    // follows shows it.
    mgr.AddAccount("other");
    EXPECT_EQ(mgr.GetSvrByAccount("other"), nullptr);
    mgr.AddAccount("");  // already registered
    EXPECT_EQ(mgr.GetAllSvr().size(), 1u);
}

TEST_F(SvrMgrTest, MultiAccountIndexesAreReused) {
    PlatformCfg::LocalVersion = true;
    for (const char* a : {"a", "b", "c"}) mgr.AddAccount(a);
    EXPECT_EQ(mgr.GetSvrIndex(mgr.GetSvrByAccount("a")), 0);
    EXPECT_EQ(mgr.GetSvrIndex(mgr.GetSvrByAccount("c")), 2);
    // This is the capacity in multi-account mode, not the number in use: three accounts are
    // registered here.
    EXPECT_EQ(mgr.GetSvrByAccount("b")->GetAccountCount(), 100);
    mgr.RemoveAccount(mgr.GetSvrByAccount("b"));
    EXPECT_EQ(mgr.GetSvrByIndex(1), nullptr);
    // Removing b freed index 1 between a at 0 and c at 2, and the new account fills that gap
    // instead of taking index 3.
    mgr.AddAccount("d");
    EXPECT_EQ(mgr.GetSvrIndex(mgr.GetSvrByAccount("d")), 1);
    EXPECT_EQ(mgr.GetSvrByIndex(1), mgr.GetSvrByAccount("d"));

    // All 100 taken: nothing more.
    for (int i = 0; i < 150; ++i) mgr.AddAccount("x" + std::to_string(i));
    // a, c and d hold three slots, so x0 to x96 take the other 97 and x97 is the first name
    // refused.
    EXPECT_EQ(mgr.GetAllSvr().size(), 100u);
    EXPECT_EQ(mgr.GetSvrByAccount("x97"), nullptr);
    EXPECT_NE(mgr.GetSvrByIndex(99), nullptr);
}

TEST_F(SvrMgrTest, ChooseDefaultPrefersSucceededInitialQuery) {
    PlatformCfg::NetVersion = true;
    mgr.AddAccount("a");
    mgr.AddAccount("b");
    mgr.AddAccount("c");
    CServiceProxy* a = mgr.GetSvrByAccount("a");
    CServiceProxy* c = mgr.GetSvrByAccount("c");
    EXPECT_EQ(mgr.GetCurrentSvr(), a);
    InitQryDataCenter dcC;
    c->SetDataCenter(&dcC);
    dcC.succ = true;
    // The first account added was current until now; c is the one proxy whose data center reports
    // success, so choosing again moves to it.
    mgr.ChooseDefaultSvr();
    EXPECT_EQ(mgr.GetCurrentSvr(), c);
    // Removing the current one moves to the next candidate; removing all leaves none.
    mgr.RemoveAccount(c);
    EXPECT_EQ(mgr.GetCurrentSvr(), a);
    mgr.RemoveAccount(a);
    EXPECT_EQ(mgr.GetCurrentSvr(), mgr.GetSvrByAccount("b"));
    // b is still registered and current, but it sits at index 1; the first slot was emptied with
    // a.
    EXPECT_EQ(mgr.GetFirstSvr(), nullptr);
    mgr.RemoveAccount(mgr.GetSvrByAccount("b"));
    EXPECT_EQ(mgr.GetCurrentSvr(), nullptr);
}

TEST_F(SvrMgrTest, RenameAccountOntoATakenName) {
    PlatformCfg::NetVersion = true;
    mgr.AddAccount("");
    mgr.AddAccount("b");
    CServiceProxy* p0 = mgr.GetSvrByAccount("");
    CServiceProxy* pb = mgr.GetSvrByAccount("b");
    mgr.RenameAccount(p0, "00001");
    EXPECT_EQ(mgr.GetSvrByAccount("00001"), p0);
    EXPECT_EQ(mgr.GetSvrByAccount(""), nullptr);
    EXPECT_EQ(p0->GetAccount(), "00001");

    mgr.RenameAccount(p0, "b");  // the name now points to p0; pb keeps only its index
    EXPECT_EQ(mgr.GetSvrByAccount("b"), p0);
    EXPECT_EQ(mgr.GetSvrByAccount("00001"), nullptr);
    EXPECT_EQ(mgr.GetAccountNames(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(mgr.GetSvrIndex(pb), 1);
    EXPECT_EQ(mgr.GetSvrByIndex(1), pb);
}

// A stopped proxy is hidden from the name list but not destroyed: the same pointer is started
// again with Init and is listed once more.
TEST_F(SvrMgrTest, StoppedProxiesLeaveTheLists) {
    PlatformCfg::NetVersion = true;
    mgr.AddAccount("a");
    mgr.AddAccount("b");
    CServiceProxy* a = mgr.GetSvrByAccount("a");
    a->Stop();
    EXPECT_EQ(mgr.GetAccountNames(), (std::vector<std::string>{"b"}));
    a->Init();
    EXPECT_EQ(mgr.GetAllSvr().size(), 2u);
}

TEST_F(SvrMgrTest, BadInputIsIgnored) {
    // Never registered with the manager, so it must be treated like a null pointer by removal,
    // renaming and index lookup.
    CServiceProxy stranger("z", 5, 1, 1);
    mgr.RemoveAccount(nullptr);
    mgr.RemoveAccount(&stranger);
    mgr.RenameAccount(nullptr, "x");
    mgr.RenameAccount(&stranger, "x");
    EXPECT_EQ(mgr.GetSvrByAccount("x"), nullptr);
    EXPECT_EQ(mgr.GetSvrIndex(&stranger), -1);
    EXPECT_EQ(mgr.GetSvrIndex(nullptr), -1);
    EXPECT_EQ(mgr.GetSvrByIndex(-1), nullptr);
    // Valid indexes run from 0 to 99, so -1 and 100 are the nearest values outside.
    EXPECT_EQ(mgr.GetSvrByIndex(100), nullptr);
    mgr.ChooseDefaultSvr();
    EXPECT_EQ(mgr.GetCurrentSvr(), nullptr);
    EXPECT_EQ(CreateServiceProxy(2, "k", 0, 1), nullptr);
}

TEST(SvrMgrHooks, ConfigLayerAsksTheCurrentProxy) {
    PlatformConfig::ResetToBuiltIn();
    EXPECT_TRUE(IsCfgColumnSupported(8100, 25));
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::CreateInstance();
    EXPECT_EQ(CPlatformSvrMgr::CreateInstance(), mgr);
    EXPECT_TRUE(IsCfgColumnSupported(8100, 25));  // no proxy yet
    mgr->AddAccount("");
    // The answer changes once a proxy exists: column 25 of 8100 is refused while 24 is still
    // accepted. Before that, and again after DestroyInstance, column 25 counts as supported.
    EXPECT_FALSE(IsCfgColumnSupported(8100, 25));
    EXPECT_TRUE(IsCfgColumnSupported(8100, 24));
    EXPECT_FALSE(IsCfgModuleSupported(8107));
    EXPECT_TRUE(IsCfgModuleSupported(8134));
    CPlatformSvrMgr::DestroyInstance();
    EXPECT_EQ(CPlatformSvrMgr::GetInstance(), nullptr);
    EXPECT_TRUE(IsCfgColumnSupported(8100, 25));
    CPlatformSvrMgr::DestroyInstance();  // twice is harmless
}
