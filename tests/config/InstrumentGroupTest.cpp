#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/InstrumentGroupMgr.h"
#include "terminal/util/LogSupport.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

using cfgtest::ProgramDirFixture;

// Loads the saved file into again: the same groups with the same ids and instruments.
void ExpectSavedAndLoadedAgain(InstrumentGroupMgr& saved, InstrumentGroupMgr& again) {
    ASSERT_TRUE(again.LoadFile());
    ASSERT_EQ(saved.GetGroupCount(), again.GetGroupCount());
    for (int i = 0; i < saved.GetGroupCount(); ++i) {
        EXPECT_EQ(saved.GetGroup(i)->GetId(), again.GetGroup(i)->GetId());
        EXPECT_EQ(saved.GetGroup(i)->Instruments(), again.GetGroup(i)->Instruments());
    }
}

TEST(InstrumentGroups, LoadRules) {
    ProgramDirFixture dir;
    std::string longName(70, 'n');
    dir.Write("InstrumentGroup.xml",
              "<InstrumentGroup id=\"7\">"
              "<Group name=\"metals\" id=\"3\" Visibility=\"1\"><Instrument id=\"cu2501\"/><Instrument id=\"cu2501\"/>"
              "<Instrument/><Instrument id=\"al2502\"/></Group>"
              "<Group name=\"metals\" id=\"4\" Visibility=\"1\"><Instrument id=\"zn2501\"/></Group>"
              "<Group name=\"" + longName + "\" id=\"7\" Visibility=\"2\"><Instrument id=\"IF2501\"/></Group>"
              "</InstrumentGroup>");
    InstrumentGroupMgr groups;
    ASSERT_TRUE(groups.LoadFile());
    ASSERT_EQ(3, groups.GetGroupCount());
    EXPECT_STREQ("metals", groups.GetGroup(0)->GetName());
    EXPECT_EQ(2, groups.GetGroupInstrumentCount(0));
    EXPECT_EQ("al2502", groups.GetGroupInstrumentId(0, 1));
    // A name an earlier group of the file holds: numbered, with its instruments.
    EXPECT_STREQ("metals(2)", groups.GetGroup(1)->GetName());
    EXPECT_EQ("zn2501", groups.GetGroupInstrumentId(1, 0));
    EXPECT_EQ(4, groups.GetGroup(1)->GetId());
    EXPECT_EQ(longName.substr(0, 63), groups.GetGroup(2)->GetName());
    EXPECT_FALSE(groups.GetGroup(2)->IsVisible());
    EXPECT_EQ(nullptr, groups.GetGroup(3));
    EXPECT_EQ(-1, groups.GetGroupInstrumentCount(3));
    EXPECT_EQ("", groups.GetGroupInstrumentId(5, 0));
    EXPECT_EQ(7, groups.GetCurrentGroupId());
    EXPECT_EQ("IF2501", (*groups.GetCurrentGroupInstruments())[0]);
    EXPECT_EQ(8, groups.NewGroupId());

    // A second load adds nothing for names already held.
    ASSERT_TRUE(groups.LoadFile());
    EXPECT_EQ(3, groups.GetGroupCount());

    ASSERT_TRUE(groups.SaveFile());
    std::string saved = dir.Read("InstrumentGroup.xml");
    EXPECT_EQ(std::string::npos, saved.find("<?xml"));
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.Path("InstrumentGroup.xml").c_str()));
    const TiXmlElement* third =
        doc.RootElement()->FirstChildElement("Group")->NextSiblingElement("Group")->NextSiblingElement("Group");
    EXPECT_STREQ("0", third->Attribute("Visibility"));
}

// Ids at and beyond the top of the 32-bit range: groups keep their instruments under ids above 0,
// and a group made afterwards is still there after a save and a load.
TEST(InstrumentGroups, IdsAtTheTopOfTheRangeStayPositive) {
    ProgramDirFixture dir;
    dir.Write("InstrumentGroup.xml",
              "<InstrumentGroup id=\"99999999999\">"
              "<Group name=\"top\" id=\"2147483647\" Visibility=\"1\"><Instrument id=\"cu2501\"/></Group>"
              "<Group name=\"wide\" id=\"99999999999\" Visibility=\"1\"><Instrument id=\"rb2505\"/></Group>"
              "<Group name=\"next\" id=\"2147483648\" Visibility=\"1\"/>"
              "</InstrumentGroup>");
    InstrumentGroupMgr groups;
    ASSERT_TRUE(groups.LoadFile());
    ASSERT_EQ(3, groups.GetGroupCount());
    std::set<int32_t> ids;
    for (int i = 0; i < groups.GetGroupCount(); ++i) {
        EXPECT_GT(groups.GetGroup(i)->GetId(), 0) << groups.GetGroup(i)->GetName();
        ids.insert(groups.GetGroup(i)->GetId());
    }
    EXPECT_EQ(3u, ids.size());
    EXPECT_EQ(2147483647, groups.GetGroup(0)->GetId());
    EXPECT_EQ("wide", groups.GetCurrentGroupName()); // the current id follows its group
    EXPECT_EQ("rb2505", (*groups.GetCurrentGroupInstruments())[0]);

    for (const char* name : {"made", "made too"}) {
        SCOPED_TRACE(name);
        const int32_t id = groups.NewGroupId();
        EXPECT_GT(id, 0);
        EXPECT_TRUE(ids.insert(id).second);
        const int index = groups.AddGroup(name, true, id);
        ASSERT_GE(index, 0);
        groups.AddGroupInstrument(index, "IF2501");
    }
    ASSERT_TRUE(groups.SaveFile());

    InstrumentGroupMgr again;
    ExpectSavedAndLoadedAgain(groups, again);
    EXPECT_EQ("wide", again.GetCurrentGroupName());

    // A current id beyond 32 bits that no group carries selects none, not the group at the top.
    dir.Write("InstrumentGroup.xml",
              "<InstrumentGroup id=\"99999999999\">"
              "<Group name=\"top\" id=\"2147483647\" Visibility=\"1\"><Instrument id=\"cu2501\"/></Group>"
              "</InstrumentGroup>");
    InstrumentGroupMgr stray;
    ASSERT_TRUE(stray.LoadFile());
    EXPECT_EQ("", stray.GetCurrentGroupName());
}

// Negative ids (-2147483648 was given to a new group at the id limit) and ids an earlier group
// holds: each group keeps its instruments under an id of its own, and a change made through
// the id reaches that group and is saved.
TEST(InstrumentGroups, EveryGroupKeepsItsInstrumentsUnderAnIdOfItsOwn) {
    const std::string groupsText =
        "<Group name=\"a\" id=\"3\" Visibility=\"1\"><Instrument id=\"cu2501\"/></Group>"
        "<Group name=\"b\" id=\"3\" Visibility=\"1\"><Instrument id=\"rb2505\"/><Instrument id=\"hc2505\"/></Group>"
        "<Group name=\"c\" id=\"-5\" Visibility=\"1\"><Instrument id=\"IF2501\"/></Group>"
        "<Group name=\"d\" id=\"-2147483648\" Visibility=\"1\"><Instrument id=\"m2505\"/></Group>"
        "<Group name=\"e\" id=\"4\" Visibility=\"0\"><Instrument id=\"SR505\"/></Group>";
    struct Case {
        const char* current;
        const char* currentName;
    } const cases[] = {{"3", "a"}, {"-5", "c"}, {"-2147483648", "d"}, {"4", "e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        ProgramDirFixture dir;
        dir.Write("InstrumentGroup.xml",
                  std::string("<InstrumentGroup id=\"") + c.current + "\">" + groupsText + "</InstrumentGroup>");
        InstrumentGroupMgr groups;
        ASSERT_TRUE(groups.LoadFile());
        ASSERT_EQ(5, groups.GetGroupCount());
        std::set<int32_t> ids;
        for (int i = 0; i < 5; ++i) {
            EXPECT_GE(groups.GetGroup(i)->GetId(), 0) << groups.GetGroup(i)->GetName();
            ids.insert(groups.GetGroup(i)->GetId());
            EXPECT_EQ(i, groups.FindGroupById(groups.GetGroup(i)->GetId()));
        }
        EXPECT_EQ(5u, ids.size());
        EXPECT_EQ(3, groups.GetGroup(0)->GetId());
        EXPECT_EQ(4, groups.GetGroup(4)->GetId());
        EXPECT_EQ(c.currentName, groups.GetCurrentGroupName());
        EXPECT_EQ(0u, ids.count(groups.NewGroupId()));

        // The second group's row deleted by its id.
        groups.DelGroupInstrument(groups.FindGroupById(groups.GetGroup(1)->GetId()), "rb2505");
        ASSERT_TRUE(groups.SaveFile());
        InstrumentGroupMgr again;
        ExpectSavedAndLoadedAgain(groups, again);
        ASSERT_EQ(5, again.GetGroupCount());
        EXPECT_EQ(std::vector<std::string>{"hc2505"}, again.GetGroup(1)->Instruments());
        EXPECT_EQ(std::vector<std::string>{"cu2501"}, again.GetGroup(0)->Instruments());
        EXPECT_EQ(c.currentName, again.GetCurrentGroupName());
    }
}

// The configuration's daily log files of this program, joined.
std::string ConfigLog() {
    char folder[512];
    if (!qm_log::LogFolder(folder, sizeof folder))
        return "";
    std::string all;
    for (const std::string& name : cfgtest::ListDir(std::string(folder) + "log"))
        if (name.rfind("config-", 0) == 0)
            all += cfgtest::ReadFile(std::string(folder) + "log/" + name);
    return all;
}

// Groups the file gives without an id, without a name, with a name longer than the field or with
// a name an earlier group holds: each keeps its instruments under an id and a visible name of its
// own that no other group holds (a user's own "first(2)" is not taken by a repeated "first"), the
// next save keeps them, and the log names each repair.
TEST(InstrumentGroups, GroupsTheFileGivesBadlyAreKeptUnderAFreeIdAndNameAndLogged) {
    const std::string unnamed = "\xCE\xB4\xC3\xFC\xC3\xFB";  // 未命名
    const std::string longName = "long" + std::string(70, 'n');
    struct Group {
        std::string name;
        int32_t id;  // 0: any id above the file's others
    };
    struct Case {
        const char* name;
        std::string groups;
        std::vector<Group> loaded;        // in order, each with the instrument of its element
        std::vector<std::string> logged;  // pieces of log lines
    } const cases[] = {
        {"without an id",
         "<Group name=\"kept\" id=\"3\"><Instrument id=\"i0\"/></Group>"
         "<Group name=\"no id here\" Visibility=\"1\"><Instrument id=\"i1\"/></Group>",
         {{"kept", 3}, {"no id here", 0}},
         {"group \"no id here\" id (none) missing, renumbered 4"}},
        {"without a name",
         "<Group name=\"\" id=\"2\"><Instrument id=\"i0\"/></Group><Group id=\"5\"><Instrument id=\"i1\"/></Group>",
         {{unnamed, 2}, {unnamed + "(2)", 5}},
         {"group without a name, shown as \"" + unnamed + "\"",
          "group name \"" + unnamed + "\" held by an earlier group, renamed \"" + unnamed + "(2)\""}},
        {"a name longer than the field",
         "<Group name=\"" + longName + "\" id=\"1\"><Instrument id=\"i0\"/></Group>",
         {{longName.substr(0, 63), 1}},
         {"group name \"" + longName + "\" too long, cut to \"" + longName.substr(0, 63) + "\""}},
        {"a repeated name beside the user's numbered one",
         "<Group name=\"first\" id=\"1\"><Instrument id=\"i0\"/></Group>"
         "<Group name=\"first\" id=\"2\"><Instrument id=\"i1\"/></Group>"
         "<Group name=\"first(2)\" id=\"3\"><Instrument id=\"i2\"/></Group>"
         "<Group name=\"first\" id=\"4\"><Instrument id=\"i3\"/></Group>",
         {{"first", 1}, {"first(3)", 2}, {"first(2)", 3}, {"first(4)", 4}},
         {"group name \"first\" held by an earlier group, renamed \"first(3)\"",
          "group name \"first\" held by an earlier group, renamed \"first(4)\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDirFixture dir;
        dir.Write("InstrumentGroup.xml", "<InstrumentGroup id=\"1\">" + c.groups + "</InstrumentGroup>");
        const size_t logFrom = ConfigLog().size();
        InstrumentGroupMgr groups;
        ASSERT_TRUE(groups.LoadFile());
        ASSERT_EQ(c.loaded.size(), static_cast<size_t>(groups.GetGroupCount()));
        std::set<int32_t> ids;
        int32_t highest = 0;
        for (const Group& g : c.loaded) highest = std::max(highest, g.id);
        for (size_t i = 0; i < c.loaded.size(); ++i) {
            const CInstrumentGroup* g = groups.GetGroup(static_cast<int>(i));
            EXPECT_EQ(c.loaded[i].name, g->GetName()) << i;
            if (c.loaded[i].id) EXPECT_EQ(c.loaded[i].id, g->GetId()) << i;
            else EXPECT_GT(g->GetId(), highest) << i;
            ids.insert(g->GetId());
            EXPECT_EQ(std::vector<std::string>{"i" + std::to_string(i)}, groups.GetGroup(static_cast<int>(i))->Instruments());
        }
        EXPECT_EQ(c.loaded.size(), ids.size());
        const std::string log = ConfigLog().substr(std::min(logFrom, ConfigLog().size()));
        for (const std::string& line : c.logged) EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;

        // Saved and read again: the same groups, nothing repaired twice.
        ASSERT_TRUE(groups.SaveFile());
        InstrumentGroupMgr again;
        ExpectSavedAndLoadedAgain(groups, again);
        for (int i = 0; i < groups.GetGroupCount(); ++i)
            EXPECT_STREQ(groups.GetGroup(i)->GetName(), again.GetGroup(i)->GetName());
    }
}

// A long GBK name given twice: the second is numbered and cut between characters.
TEST(InstrumentGroups, ASecondGroupOfALongNameIsNumberedWithinTheName) {
    ProgramDirFixture dir;
    std::string name = "x";
    for (int i = 0; i < 31; ++i) name += "\xB2\xE2";  // 测
    dir.Write("InstrumentGroup.xml", "<InstrumentGroup><Group name=\"" + name + "\" id=\"1\"/><Group name=\"" + name +
                                         "\" id=\"2\"><Instrument id=\"cu2501\"/></Group></InstrumentGroup>");
    InstrumentGroupMgr groups;
    ASSERT_TRUE(groups.LoadFile());
    ASSERT_EQ(2, groups.GetGroupCount());
    EXPECT_EQ(name.substr(0, 59) + "(2)", groups.GetGroup(1)->GetName());
    EXPECT_EQ("cu2501", groups.GetGroupInstrumentId(1, 0));
}

TEST(InstrumentGroups, MissingOrBrokenFileGivesNoGroups) {
    const std::string deep =
        cfgtest::DeepNesting("<InstrumentGroup><Group name=\"g\" id=\"1\">", "</Group></InstrumentGroup>");
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        bool broken;
    } cases[] = {
        {"missing", nullptr, false},
        {"not well-formed", "<InstrumentGroup><Group", true},
        {"other root", "<Groups/>", true},
        {"nested too deep", deep.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDirFixture dir;
        if (c.text)
            dir.Write("InstrumentGroup.xml", c.text);
        InstrumentGroupMgr groups;
        EXPECT_FALSE(groups.LoadFile());
        EXPECT_EQ(c.broken, groups.LastLoadBroken());
        EXPECT_EQ(0, groups.GetGroupCount());
        EXPECT_EQ(nullptr, groups.GetCurrentGroupInstruments());
        EXPECT_EQ("", groups.GetCurrentGroupName());
    }
}

TEST(InstrumentGroups, ThroughTheAggregate) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("");
    dir.Write("InstrumentGroup.xml", "<InstrumentGroup><Group name=\"a\" id=\"0\"/><Group name=\"b\" id=\"2\"/></InstrumentGroup>");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_EQ(2, cfg->GetInstrumentGroupCount());
    EXPECT_EQ("a", cfg->GetCurrentGroupName()); // root without id: current 0
    EXPECT_EQ(-1, cfg->AddInstrumentGroup("a", true, 9));
    EXPECT_EQ(2, cfg->AddInstrumentGroup("c", true, cfg->NewInstrumentGroupId()));
    EXPECT_EQ(3, cfg->GetInstrumentGroup(2)->GetId());
    cfg->AddGroupInstrument(1, "rb2505");
    cfg->AddGroupInstrument(1, "rb2505");
    cfg->AddGroupInstrument(1, nullptr);
    EXPECT_EQ(1, cfg->GetGroupInstrumentCount(1));
    cfg->DelGroupInstrument(2, "rb2505"); // by group id
    EXPECT_EQ(0, cfg->GetGroupInstrumentCount(1));
    cfg->SetCurrentGroupId(3);
    EXPECT_EQ("c", cfg->GetCurrentGroupName());
    ASSERT_TRUE(cfg->Save());

    // A reload reads the saved groups again, not added to the old ones.
    EXPECT_EQ(1, cfg->Reload());
    EXPECT_EQ(3, cfg->GetInstrumentGroupCount());
    EXPECT_EQ(3, cfg->GetCurrentGroupId());
    cfg->DeleteAllInstrumentGroups();
    EXPECT_EQ(0, cfg->GetInstrumentGroupCount());
    EXPECT_EQ(3, cfg->GetCurrentGroupId());
}

TEST(InstrumentGroups, BrokenGroupFileIsKeptAsideBeforeTheSave) {
    ProgramDirFixture dir;
    dir.WriteLanguage();
    dir.WriteSystem("");
    dir.Write("InstrumentGroup.xml", "<InstrumentGroup><Group name=\"a\"");
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_EQ(1, cfg->Load());
    EXPECT_EQ("<InstrumentGroup><Group name=\"a\"", dir.Read("InstrumentGroup.xml.bad"));
    // Two saves in one run (a relogin's, then the exit's): the copy keeps the user's groups.
    ASSERT_TRUE(cfg->Save());
    ASSERT_TRUE(cfg->Save());
    EXPECT_EQ("<InstrumentGroup><Group name=\"a\"", dir.Read("InstrumentGroup.xml.bad"));
    EXPECT_FALSE(cfgtest::Exists(dir.Path("InstrumentGroup.xml.bad1")));
    EXPECT_NE(std::string::npos, dir.Read("InstrumentGroup.xml").find("<InstrumentGroup"));

    // A file that cannot be set aside is not written over; the user file is still saved.
    for (int n = 1; n < 1000; ++n) dir.Write("InstrumentGroup.xml.bad" + std::to_string(n), "x");
    dir.Write("InstrumentGroup.xml", "<InstrumentGroup><stuck");
    ASSERT_EQ(1, cfg->Reload());
    cfg->GetMainWindowCfg()->AutoLock.Set(true);
    EXPECT_TRUE(cfg->Save());
    EXPECT_EQ("<InstrumentGroup><stuck", dir.Read("InstrumentGroup.xml"));
    EXPECT_NE(std::string::npos, dir.Read("usercfg.xml").find("AutoLock"));
}

} // namespace
