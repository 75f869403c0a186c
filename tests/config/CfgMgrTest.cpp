/*
 * Drives the configuration aggregate through real files in a temporary program folder: a test
 * writes the language table, system file and user file, loads, reads or changes records, saves,
 * and parses the new user file again. CfgMgr is a singleton, and ProgramDirFixture destroys it on
 * entry and exit, so the fixture must be built before GetInstance() is called. Load() needs the
 * language table first and then a usable system file; the user file is optional. Values carry a
 * value, a modified mark and an origin, which reads 0 when cleared, 1 when not set by the user
 * file and 2 when read from it.
 */
#include <functional>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <vector>

#include "terminal/config/CfgMgr.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

using cfgtest::ProgramDirFixture;

// The user file as a document, and the text of one path below its root.
struct UserDoc {
    // ok separates a file that is missing or malformed from one that lacks an element; Child()
    // answers "<absent>" in both cases, so a test expecting absence should look at ok first.
    explicit UserDoc(const std::string& path) { ok = doc.LoadFile(path.c_str()); }
    // Finds the first direct child of the root, or nullptr if there is no root or no such child.
    // The element belongs to doc, so the pointer is valid only while this UserDoc lives.
    const TiXmlElement* Elem(const char* name) const {
        return doc.RootElement() ? doc.RootElement()->FirstChildElement(name) : nullptr;
    }
    // Keeps a missing element apart from one without text: GetText() gives null for <BuyHotKey/>,
    // which becomes "", while a missing element gives "<absent>". The child name must not be null.
    std::string Child(const char* elem, const char* child) const {
        const TiXmlElement* e = Elem(elem);
        const TiXmlElement* c = e ? e->FirstChildElement(child) : nullptr;
        if (!c)
            return "<absent>";
        return c->GetText() ? c->GetText() : "";
    }
    TiXmlDocument doc;
    bool ok;
};

// Load() gives -1 without a language table even if the system file is good, 0 when the system file
// is missing or cannot be used, and 1 on success. Only 1 leaves the instance marked as loaded.
TEST(CfgMgrLoad, ResultCodes) {
    // Named here because the table below keeps its c_str(); a temporary would be gone before the
    // loop reads it.
    const std::string deep = cfgtest::DeepNesting("<GuiCfgInfo>", "</GuiCfgInfo>");
    struct Case {
        const char* name;
        bool language;
        const char* syscfg; // nullptr: no file
        int expect;
    } cases[] = {
        {"no language table", false, "<GuiCfgInfo/>", -1},
        {"no system file", true, nullptr, 0},
        {"system file not well-formed", true, "<GuiCfgInfo><Order>", 0},
        {"root differs in case", true, "<guicfginfo/>", 0},
        {"empty system file", true, "", 0},
        {"system file nested too deep", true, deep.c_str(), 0},
        {"root only", true, "<GuiCfgInfo/>", 1},
    };
    // A new fixture for each row gives it an empty folder and a new instance, so no row sees the
    // files or the loaded state of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDirFixture dir;
        if (c.language)
            dir.WriteLanguage();
        // nullptr writes no file, while "" writes a file of zero length; both must give 0, but
        // they are different conditions on disk.
        if (c.syscfg)
            dir.Write("syscfg.xml", c.syscfg);
        CfgMgr* cfg = CfgMgr::GetInstance();
        EXPECT_EQ(c.expect, cfg->Load());
        EXPECT_EQ(c.expect == 1, cfg->IsLoaded());
    }
}

// Load() on a loaded instance reports 1 without looking at the disk; Reload() is the call that
// picks up changed files.
TEST(CfgMgrLoad, SecondLoadReadsNothingReloadReadsAgain) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<RiskMgr><SingleMaxVolume>5</SingleMaxVolume></RiskMgr><MainWindow Top=\"1\"/>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_TRUE(cfg->GetMainWindowCfg()->Top.value);
    dir.WriteSystem("<MainWindow Top=\"0\" ColorPlan=\"4\"/>");
    // The file now says Top="0", so Top staying true below shows that this call did not read it.
    EXPECT_EQ(1, cfg->Load());
    EXPECT_TRUE(cfg->GetMainWindowCfg()->Top.value);
    EXPECT_EQ(1, cfg->Reload());
    EXPECT_FALSE(cfg->GetMainWindowCfg()->Top.value);
    EXPECT_EQ(4, cfg->GetMainWindowCfg()->ColorPlan.value);
    // After a reload a value neither file names is cleared, not the built-in default.
    EXPECT_FALSE(cfg->GetMainWindowCfg()->MinTray.value);
    // Origin 0 marks an item that is neither a default nor read from a file.
    EXPECT_EQ(0, cfg->GetMainWindowCfg()->MinTray.origin);
    MovePositionCfg move;
    cfg->GetMovePositionCfg(move);
    // A first load gives 10 here when no file names the item; after the reload it is 0, so code
    // that calls Reload() cannot count on built-in defaults.
    EXPECT_EQ(0, move.OutTimeSec.value);
    // The window geometry survives.
    EXPECT_EQ(800, cfg->GetWindowWidth());
}

// A bad user file does not fail the load: the system values stand, the file is copied aside, and
// saving goes on. The four inputs are an empty file, one cut off, one with the wrong root, and one
// nested too deep.
TEST(CfgMgrLoad, BrokenOrMissingUserFileLeavesSystemValues) {
    // The last one would overflow the parser's stack: it is refused unread.
    const std::string users[] = {"", "<GuiCfgInfo><MainWindow Top=\"1\"", "<Other><MainWindow Top=\"1\"/></Other>",
                                 cfgtest::DeepNesting("<GuiCfgInfo><MainWindow Top=\"1\"/>", "</GuiCfgInfo>")};
    for (const std::string& user : users) {
        // The deep document runs to about 880,000 characters, so only its start goes into the
        // failure message.
        SCOPED_TRACE(user.substr(0, 60));
        ProgramDirFixture dir;
        dir.WriteLanguage();
        dir.WriteSystem("<MainWindow ColorPlan=\"3\"/>");
        // Write() rather than WriteUser(), which would wrap the text in a well-formed root and
        // repair the damage.
        dir.Write("usercfg.xml", user);
        CfgMgr* cfg = CfgMgr::GetInstance();
        ASSERT_EQ(1, cfg->Load());
        // Three of the inputs hold Top="1" before or around the damage, so false here shows that
        // nothing is taken over from a document that was refused.
        EXPECT_FALSE(cfg->GetMainWindowCfg()->Top.value);
        EXPECT_EQ(3, cfg->GetMainWindowCfg()->ColorPlan.value);
        // The unreadable file is kept aside at once; saves write a new one beside it.
        EXPECT_EQ(user, dir.Read("usercfg.xml.bad"));
        // Gives the save a real change, so that the new file has a MainWindow element to look at.
        cfg->GetMainWindowCfg()->AutoLock.Set(true);
        ASSERT_TRUE(cfg->Save());
        // The second save finds the good file written by the first. It must not be set aside as
        // well, which is why no ".bad1" may appear below.
        ASSERT_TRUE(cfg->Save());
        EXPECT_EQ(user, dir.Read("usercfg.xml.bad"));
        EXPECT_FALSE(cfgtest::Exists(dir.Path("usercfg.xml.bad1")));
        UserDoc saved(dir.Path("usercfg.xml"));
        ASSERT_TRUE(saved.ok);
        EXPECT_STREQ("1", saved.Elem("MainWindow")->Attribute("AutoLock"));
    }
}

// A second damaged user file, in a later session, is kept beside the first copy; one that cannot
// be set aside at all is never written over.
TEST(CfgMgrSave, EveryUnreadableUserFileKeepsItsCopy) {
    // One instance serves the whole test; each Reload() stands for a new session that finds
    // another damaged file.
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<MainWindow ColorPlan=\"3\"/>");
    // Different letters and lengths make the two copies impossible to confuse, and also show that
    // long files are kept in full. The root is never closed, so neither parses.
    const std::string first(13000, 'a'), second(9000, 'b');
    CfgMgr* cfg = CfgMgr::GetInstance();
    dir.Write("usercfg.xml", "<GuiCfgInfo>" + first);
    ASSERT_EQ(1, cfg->Reload());
    ASSERT_TRUE(cfg->Save());
    dir.Write("usercfg.xml", "<GuiCfgInfo>" + second);
    ASSERT_EQ(1, cfg->Reload());
    ASSERT_TRUE(cfg->Save());
    EXPECT_EQ("<GuiCfgInfo>" + first, dir.Read("usercfg.xml.bad"));
    EXPECT_EQ("<GuiCfgInfo>" + second, dir.Read("usercfg.xml.bad1"));

    // With ".bad" and ".bad1" already there, this takes the names up to ".bad999" and leaves the
    // next damaged file no free name.
    for (int n = 2; n < 1000; ++n) dir.Write("usercfg.xml.bad" + std::to_string(n), "x");
    dir.Write("usercfg.xml", "<GuiCfgInfo><stuck");
    // The load still succeeds; that the file could not be set aside shows only when saving.
    ASSERT_EQ(1, cfg->Reload());
    cfg->GetMainWindowCfg()->AutoLock.Set(true);
    // Saving has to fail here: the user file is the only copy of its content, and writing would
    // destroy it.
    EXPECT_FALSE(cfg->Save());
    EXPECT_EQ("<GuiCfgInfo><stuck", dir.Read("usercfg.xml"));
    EXPECT_EQ("<GuiCfgInfo>" + first, dir.Read("usercfg.xml.bad"));
}

// After a failed load the records do not hold what the user files say, so a save would replace
// good files with empty settings. Save() must refuse, for the groups file as well as the user
// file.
TEST(CfgMgrSave, FailedLoadNeverOverwritesTheUserFiles) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    // Only the system file is broken; both user files below are well-formed, so the refusal comes
    // from the failed load and not from their own state.
    dir.WriteSystem("<MainWindow"); // broken
    const std::string user = "<GuiCfgInfo><MainWindow Top=\"1\"/></GuiCfgInfo>";
    const std::string groups = "<InstrumentGroup id=\"1\"><Group name=\"g\" id=\"1\"/></InstrumentGroup>";
    dir.Write("usercfg.xml", user);
    dir.Write("InstrumentGroup.xml", groups);
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(0, cfg->Load());
    EXPECT_FALSE(cfg->Save());
    EXPECT_EQ(user, dir.Read("usercfg.xml"));
    EXPECT_EQ(groups, dir.Read("InstrumentGroup.xml"));
}

// The system file fills many elements, but the user file receives only what was changed plus a few
// lists that are written each time. Instrument groups go to a file of their own.
TEST(CfgMgrSave, FirstSaveWritesOnlyChangesAndTheAlwaysWrittenLists) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<ListTable><List id=\"8102\"><column id=\"1\"/></List></ListTable>"
                    "<PanelSet><item id=\"8100\" ShortKey=\"F1\" AliasName=\"Q\" bVisiable=\"1\"/></PanelSet>"
                    "<RiskMgr><SingleMaxVolume>9</SingleMaxVolume></RiskMgr>"
                    "<MainWindow Top=\"1\"/><FundAccount><TextColor>#FFFFFF</TextColor></FundAccount>"
                    "<SystemParamInfo><HideAccount>1</HideAccount></SystemParamInfo>"
                    "<MovePosition><OutTimeSec>20</OutTimeSec></MovePosition>"
                    "<GUIShowSet><status>0</status></GUIShowSet>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    cfg->SetWindowSize(800, 600); // the stored values: nothing changes
    cfg->SetWindowPos(0, 0);
    // The system file stores status 0, so unlike the two calls above this is a change, and
    // GUIShowSet is written with status but without size.
    cfg->SetWindowStatus(1);
    cfg->AddInstrumentGroup("own", true, 3);
    ASSERT_TRUE(cfg->Save());

    std::string text = dir.Read("usercfg.xml");
    EXPECT_EQ(std::string::npos, text.find("<?xml"));
    UserDoc saved(dir.Path("usercfg.xml"));
    ASSERT_TRUE(saved.ok);
    // Collected in document order, so the comparison below checks both which elements are written
    // and their sequence.
    std::vector<std::string> names;
    for (const TiXmlElement* e = saved.doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Value());
    // RiskMgr, MainWindow, FundAccount, SystemParamInfo and MovePosition come from the system file
    // unchanged and must not show up. ListTable, Order and PanelSet are written without a change,
    // Order even though the system file has none.
    EXPECT_EQ((std::vector<std::string>{"ListTable", "Order", "PanelSet", "GUIShowSet"}), names);
    EXPECT_EQ("1", saved.Child("GUIShowSet", "status"));
    EXPECT_EQ("<absent>", saved.Child("GUIShowSet", "size"));
    // The table count is written even at zero, while an ordinary item of the same element, such as
    // bOrderConfirm, is left out until it is changed.
    EXPECT_EQ("0", saved.Child("Order", "KeyOrderDataNum"));
    EXPECT_EQ("<absent>", saved.Child("Order", "bOrderConfirm"));
    EXPECT_NE(std::string::npos, dir.Read("InstrumentGroup.xml").find("name=\"own\""));
}

// One row per save rule: what the files hold, what the user changes, what the user file gets.
struct SaveRule {
    const char* name;
    // Both bodies go inside the root element. An empty system body still gives a valid file, but
    // an empty user body means that no user file is written.
    const char* system;
    const char* user;
    // Runs between Load() and Save(). It may change records or only check what was loaded; nullptr
    // skips the step.
    std::function<void(CfgMgr*)> change;
    const char* elem;
    // nullptr means that the whole element must be missing, not just one child; expect is then not
    // looked at.
    const char* child;
    const char* expect; // "<absent>" when the user file must not hold it
};

TEST(CfgMgrSave, SaveRules) {
    const std::vector<SaveRule> rules = {
        {"'2' reads on and is written '1'", "", "<Order><bOrderConfirm>2</bOrderConfirm></Order>",
         [](CfgMgr* c) { EXPECT_TRUE(c->GetOrderCfg()->bOrderConfirm.value); }, "Order", "bOrderConfirm", "1"},
        {"'-1' reads off", "", "<Order><bTradeDlg>-1</bTradeDlg></Order>",
         [](CfgMgr* c) { EXPECT_FALSE(c->GetOrderCfg()->bTradeDlg.value); }, "Order", "bTradeDlg", "0"},
        {"changed and changed back is still written", "", "",
         [](CfgMgr* c) {
             // Set() leaves the item marked as modified even when the value returns to where it
             // started, so "0" is written as the user's explicit choice.
             c->GetOrderCfg()->VolumeLimit.Set(50);
             c->GetOrderCfg()->VolumeLimit.Set(0);
         },
         "Order", "VolumeLimit", "0"},
        {"same value in both files is written", "<Order><DifferPrice>4</DifferPrice></Order>",
         "<Order><DifferPrice>4</DifferPrice></Order>", nullptr, "Order", "DifferPrice", "4"},
        {"system value alone is not written", "<Order><DifferPrice>4</DifferPrice></Order>", "", nullptr, "Order",
         "DifferPrice", "<absent>"},
        {"element without values is dropped", "<RiskMgr><SingleMaxVolume>3</SingleMaxVolume></RiskMgr>", "",
         nullptr, "RiskMgr", nullptr, "<absent>"},
        {"colour read as #RRGGBB is written in decimal", "<Order><SellColor>#FF00FF</SellColor></Order>", "",
         [](CfgMgr* c) {
             // 255 * 65536 + 255 = 16711935. This colour reads the same in either byte order; the
             // fund row below settles it, as #0000FF becomes 255 * 65536 = 16711680, with blue in
             // the high byte.
             EXPECT_EQ(16711935, c->GetOrderCfg()->SellColor.value);
             // Marks the item without touching its value, so the save writes the number exactly as
             // it was loaded.
             c->GetOrderCfg()->SellColor.modified = true;
         },
         "Order", "SellColor", "16711935"},
        {"empty button key blanks it and is written", "", "<Order><OpenOrderBtnHotKey/></Order>",
         [](CfgMgr* c) { EXPECT_STREQ("", c->GetOrderCfg()->OpenOrderBtnHotKey.value); }, "Order",
         "OpenOrderBtnHotKey", ""},
        {"empty single-character key keeps the key", "", "<Order><BuyHotKey/></Order>",
         [](CfgMgr* c) { EXPECT_EQ('1', c->GetOrderCfg()->BuyHotKey.value); }, "Order", "BuyHotKey", "<absent>"},
        {"empty cancel shortcut blanks it and is written", "", "<CancelOrder><CancelOrderBtnHotKey/></CancelOrder>",
         [](CfgMgr* c) {
             CancelOrderCfg cancel;
             EXPECT_STREQ("", c->GetCancelOrderCfg(&cancel)->CancelOrderBtnHotKey.value);
         },
         "CancelOrder", "CancelOrderBtnHotKey", ""},
        {"move setting from the user file alone", "", "<MovePosition><RetryTimes>3</RetryTimes></MovePosition>",
         [](CfgMgr* c) {
             // The record is filled item by item: RetryTimes comes from the user file with origin
             // 2, while OutTimeSec is named nowhere and keeps its default 10 with origin 1. Only
             // the first may be written back.
             MovePositionCfg m;
             c->GetMovePositionCfg(m);
             EXPECT_EQ(3, m.RetryTimes.value);
             EXPECT_EQ(2, m.RetryTimes.origin);
             EXPECT_EQ(10, m.OutTimeSec.value);
             EXPECT_EQ(1, m.OutTimeSec.origin);
         },
         "MovePosition", "OutTimeSec", "<absent>"},
        {"empty swap element keeps the value", "", "<ReplacePosition><ClosePositionPriceLimit2/></ReplacePosition>",
         [](CfgMgr* c) {
             // An empty number element counts as not given: the value stays 2 instead of turning
             // into 0, and nothing is written for it.
             ReplacePositionCfg r;
             c->GetReplacePositionCfg(r);
             EXPECT_EQ(2, r.ClosePositionPriceLimit2.value);
         },
         "ReplacePosition", nullptr, "<absent>"},
        {"fund colours from the user file", "", "<FundAccount><BgColor>#0000FF</BgColor></FundAccount>", nullptr,
         "FundAccount", "BgColor", "16711680"},
        {"position needs both attributes", "", "<GUIShowSet><position x=\"5\"/></GUIShowSet>",
         [](CfgMgr* c) { EXPECT_EQ(0, c->GetWindowPosX()); }, "GUIShowSet", nullptr, "<absent>"},
        {"system hide without key5 ignored", "",
         "<SystemParamInfo><SystemHide bUse=\"1\" prompt=\"2\" key1=\"F5\" key2=\"\" key3=\"\" key4=\"\"/></SystemParamInfo>",
         [](CfgMgr* c) { EXPECT_FALSE(c->GetSystemParamCfg()->bUse.value); }, "SystemParamInfo", nullptr, "<absent>"},
    };
    for (const SaveRule& r : rules) {
        SCOPED_TRACE(r.name);
        ProgramDirFixture dir;
        dir.WriteLanguage();
        dir.WriteSystem(r.system);
        // Skipping the write leaves no user file at all, which is not the same as a user file with
        // an empty root.
        if (*r.user)
            dir.WriteUser(r.user);
        CfgMgr* cfg = CfgMgr::GetInstance();
        ASSERT_EQ(1, cfg->Load());
        // A std::function built from nullptr is empty and tests false; calling it would throw.
        if (r.change)
            r.change(cfg);
        ASSERT_TRUE(cfg->Save());
        UserDoc saved(dir.Path("usercfg.xml"));
        ASSERT_TRUE(saved.ok);
        // Rows without a child ask whether the element itself exists, since Child() cannot take a
        // null name.
        if (!r.child)
            EXPECT_EQ(nullptr, saved.Elem(r.elem));
        else
            EXPECT_EQ(r.expect, saved.Child(r.elem, r.child));
    }
}

// Simulates two sessions over the same folder: user values must survive a save and a fresh load,
// and system values must not leak into the user file on the way.
TEST(CfgMgrSave, RoundTripKeepsUserValuesAcrossSaves) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<MainWindow ColorPlan=\"2\"/>");
    dir.WriteUser("<MainWindow Top=\"1\"/><Order><Volume v1=\"7\" v2=\"8\"/></Order>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    OrderCfg* order = cfg->GetOrderCfg();
    EXPECT_EQ(7, order->Volume.v[0]);
    EXPECT_EQ(0, order->Volume.v[2]); // a missing attribute gives 0, not the default
    EXPECT_TRUE(cfg->GetMainWindowCfg()->Top.value);
    EXPECT_EQ(2, cfg->GetMainWindowCfg()->ColorPlan.value);
    ASSERT_TRUE(cfg->Save());
    // Ends the first session, so what the next instance knows can come only from the files.
    // Records are fetched again below; order belongs to the old session.
    CfgMgr::DestroyInstance();

    cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_TRUE(cfg->GetMainWindowCfg()->Top.value);
    EXPECT_EQ(8, cfg->GetOrderCfg()->Volume.v[1]);
    UserDoc saved(dir.Path("usercfg.xml"));
    // ColorPlan came from the system file alone. Left out of the user file, it goes on following
    // the system file if that changes later.
    EXPECT_EQ(nullptr, saved.Elem("MainWindow")->Attribute("ColorPlan"));
}

// Saving covers two files; if the groups file cannot be written, the save fails as a whole and the
// user file keeps its old content.
TEST(CfgMgrSave, SaveFailsWithoutTouchingTheUserFileWhenGroupsCannotBeWritten) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("");
    dir.Write("usercfg.xml", "<GuiCfgInfo><MainWindow Top=\"1\"/></GuiCfgInfo>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    // A pending change that would show in the user file if the save had got that far.
    cfg->GetMainWindowCfg()->AutoLock.Set(true);
    ASSERT_EQ(0, mkdir(dir.Path("InstrumentGroup.xml").c_str(), 0700)); // a folder cannot be replaced by a file
    EXPECT_FALSE(cfg->Save());
    EXPECT_EQ("<GuiCfgInfo><MainWindow Top=\"1\"/></GuiCfgInfo>", dir.Read("usercfg.xml"));
}

TEST(CfgMgrOrder, TablesStayWithinTheirHundredEntries) {
    // 130 complete items, k0 to k129, are more than the table can hold, so loading has to stop at
    // the hundredth.
    std::string items;
    for (int i = 0; i < 130; ++i)
        items += "<item ShortKey=\"k" + std::to_string(i) +
                 "\" BuySell=\"0\" Price=\"1\" OverPrice=\"2\" Action=\"3\" ActionArea=\"0\"/>";
    // The count from the file is limited to 0 to 100: "-5" gives 0, "150" gives 100, and a number
    // too large for 32 bits gives 100 rather than a wrapped value.
    struct Case {
        const char* count;
        int expect;
    } cases[] = {{"150", 100}, {"-5", 0}, {"2", 2}, {"99999999999", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ProgramDirFixture dir;
        dir.WriteLanguage();
        dir.WriteSystem(std::string("<Order><KeyOrderDataNum>") + c.count + "</KeyOrderDataNum><OrderMultiDataNum>" +
                        c.count + "</OrderMultiDataNum><KeyOrderData>" + items + "</KeyOrderData></Order>");
        CfgMgr* cfg = CfgMgr::GetInstance();
        ASSERT_EQ(1, cfg->Load());
        OrderCfg* order = cfg->GetOrderCfg();
        EXPECT_EQ(c.expect, order->KeyOrderCount());
        EXPECT_EQ(c.expect, order->OrderMultiCount());
        // The entries are filled whatever the count says: with a count of "2" the last slot still
        // holds k99. Items k100 and up are dropped.
        EXPECT_STREQ("k99", order->KeyOrderData[99].ShortKey);
        order->KeyOrderDataNum = 1000; // a window writing the count directly
        // The limit is applied when the count is read, so loops should use KeyOrderCount() and not
        // the raw member.
        EXPECT_EQ(100, order->KeyOrderCount());
        ASSERT_TRUE(cfg->Save());
        UserDoc saved(dir.Path("usercfg.xml"));
        int n = 0;
        for (const TiXmlElement* e = saved.Elem("Order")->FirstChildElement("KeyOrderData")->FirstChildElement("item");
             e; e = e->NextSiblingElement("item"))
            ++n;
        // The raw count is 1000 at this point, yet the save writes 100 items and does not run past
        // the table.
        EXPECT_EQ(100, n);
    }
}

// Item A lacks ActionArea and is dropped as a whole; it does not become an entry with a zero in
// it.
TEST(CfgMgrOrder, IncompleteKeyboardItemsAreSkipped) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<Order><KeyOrderDataNum>2</KeyOrderDataNum><KeyOrderData>"
                    "<item ShortKey=\"A\" BuySell=\"1\" Price=\"0\" OverPrice=\"0\" Action=\"1\"/>"
                    "<item ShortKey=\"B\" BuySell=\"1\" Price=\"2\" OverPrice=\"3\" Action=\"4\" ActionArea=\"1\"/>"
                    "</KeyOrderData><OrderItem item1=\"price\" item3=\"volume\"/></Order>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    OrderCfg* order = cfg->GetOrderCfg();
    // B moves up to index 0, so a skipped item leaves no gap.
    EXPECT_STREQ("B", order->KeyOrderData[0].ShortKey);
    EXPECT_EQ(3, order->KeyOrderData[0].OverPrice);
    // OrderItem works the other way: a missing item2 keeps its place as an empty text, and item3
    // stays at index 2.
    EXPECT_STREQ("price", order->OrderItem[0]);
    EXPECT_STREQ("", order->OrderItem[1]);
    EXPECT_STREQ("volume", order->OrderItem[2]);
}

// No file is written and Load() is not called: panel names and geometry work on an instance that
// has not been loaded, and an unknown panel gives an empty name.
TEST(CfgMgrMisc, PanelNamesAndGeometry) {
    ProgramDirFixture dir;
    CfgMgr* cfg = CfgMgr::GetInstance();
    EXPECT_EQ("", cfg->GetPanelName(8100));
    cfg->SetPanelName(8100, "Quotes");
    EXPECT_EQ("Quotes", cfg->GetPanelName(8100));
    cfg->SetWindowSize(1024, 600);
    cfg->SetWindowPos(10, 0);
    EXPECT_EQ(1024, cfg->GetWindowWidth());
    EXPECT_EQ(10, cfg->GetWindowPosX());
}

// GetSystemParamCfg(true) gives the values to fall back to, untouched by the user file: the user's
// 30 is in force while the copy keeps the system's 60.
TEST(CfgMgrMisc, SystemParamDefaultsCopyComesFromTheSystemFile) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("<SystemParamInfo><SoundPromptBeforeTradeEndSec>60</SoundPromptBeforeTradeEndSec></SystemParamInfo>");
    dir.WriteUser("<SystemParamInfo><SoundPromptBeforeTradeEndSec>30</SoundPromptBeforeTradeEndSec></SystemParamInfo>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_EQ(30, cfg->GetSystemParamCfg()->SoundPromptBeforeTradeEndSec.value);
    EXPECT_EQ(60, cfg->GetSystemParamCfg(true)->SoundPromptBeforeTradeEndSec.value);
    // Neither file names this item, so the copy also holds built-in defaults and not only what the
    // system file lists.
    EXPECT_TRUE(cfg->GetSystemParamCfg(true)->ShowWebPexal.value);
}

} // namespace

namespace {

// The stored form of the move and swap records: a dialog stores a cleared record with only the
// non-zero controls marked modified; loading a full swap element sets every item.
TEST(CfgMgrPositionTasks, ClearedRecordsDefaultsAndStoredForm) {
    MovePositionCfg cleared;
    // Walks the members as a row of 11 CfgInt items starting at SourcePriceLimit. This depends on
    // their being declared one after another, so adding or moving a member means changing the
    // counts and tables in this test.
    const CfgInt* item = &cleared.SourcePriceLimit;
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(0, item[i].value);
        EXPECT_FALSE(item[i].modified);
        EXPECT_EQ(0, item[i].origin);
    }
    ReplacePositionCfg clearedSwap;
    // Index 18 is the last of the 19 swap items.
    EXPECT_EQ(0, (&clearedSwap.ClosePositionPriceLimit1)[18].origin);

    // Gives each of the 19 swap items the same value 7, so one that the loader misses stands out
    // by its default or its origin.
    std::string children;
    for (const char* name :
         {"ClosePositionPriceLimit1", "ClosePositionPriceOffset1", "OpenPositionPriceLimit1", "OpenPositionPriceOffset1",
          "ClosePositionPriceLimit2", "ClosePositionPriceOffset2", "OpenPositionPriceLimit2", "OpenPositionPriceOffset2",
          "OperateOrder", "OutTimeSec", "RetryTimes", "OpenPositionNotDealAction1", "OpenPositionNotDealPriceOffset1",
          "ClosePositionNotDealAction1", "ClosePositionNotDealPriceOffset1", "OpenPositionNotDealAction2",
          "OpenPositionNotDealPriceOffset2", "ClosePositionNotDealAction2", "ClosePositionNotDealPriceOffset2"})
        children += std::string("<") + name + ">7</" + name + ">";
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("");
    dir.WriteUser("<ReplacePosition>" + children + "</ReplacePosition>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    MovePositionCfg move;
    cfg->GetMovePositionCfg(move);
    // One default for each member in declaration order; the 10 at index 5 is OutTimeSec. The user
    // file has no move element, so these must appear with origin 1.
    const int32_t defaults[] = {2, 2, 0, 0, 0, 10, 5, 2, 2, 1, 1};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(defaults[i], (&move.SourcePriceLimit)[i].value) << i;
        EXPECT_EQ(1, (&move.SourcePriceLimit)[i].origin) << i;
    }
    ReplacePositionCfg swap;
    cfg->GetReplacePositionCfg(swap);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(7, (&swap.ClosePositionPriceLimit1)[i].value) << i;
        EXPECT_EQ(2, (&swap.ClosePositionPriceLimit1)[i].origin) << i;
    }

    // A dialog stores all zeros: nothing of the move element is written. The swap record keeps
    // its user items; a stored swap record with one non-zero item writes that item alone.
    cfg->SetMovePositionCfg(MovePositionCfg());
    // Starts cleared, with no item marked. Only OutTimeSec is then given a value and a mark, as a
    // dialog would do for its one non-zero control.
    ReplacePositionCfg stored;
    stored.OutTimeSec.value = 30;
    stored.OutTimeSec.modified = true;
    cfg->SetReplacePositionCfg(stored);
    ASSERT_TRUE(cfg->Save());
    UserDoc saved(dir.Path("usercfg.xml"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(nullptr, saved.Elem("MovePosition"));
    EXPECT_EQ("30", saved.Child("ReplacePosition", "OutTimeSec"));
    // RetryTimes was 7 in the user file before. The stored record replaces it with an unmarked
    // zero, so the item disappears from the file.
    EXPECT_EQ("<absent>", saved.Child("ReplacePosition", "RetryTimes"));
}

}  // namespace
