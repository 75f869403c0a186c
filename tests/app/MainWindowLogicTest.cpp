// The main window's rules without windows: the menu bars and order tools as tables, the
// group-button positions, the business callbacks and their rules, the status bar's texts and
// clocks, and the per-user channel between processes.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/app.h>
#include <wx/init.h>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/ModulePath.h"
#include "terminal/app/FrameBase.h"
#include "terminal/app/GroupButtonStrip.h"
#include "terminal/app/MainCallbacks.h"
#include "terminal/app/MainFrame.h"
#include "terminal/app/MenuTables.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/app/PackageEvent.h"

namespace {

// "title: id id ..." per menu, separators as "-", the layout submenu as "L".
std::string Describe(const std::vector<MenuTable>& bar) {
    // Writes keys and ids instead of displayed texts, so the expected strings do not depend on a
    // language. A menu without a separator reads "ID_HELP_CAPTION: 150 5014" and a line break.
    std::string out;
    for (const MenuTable& m : bar) {
        out += m.titleKey + ":";
        for (const MenuTableEntry& e : m.entries) {
            out += " ";
            if (e.kind == MENU_SEPARATOR)
                out += "-";
            else if (e.kind == MENU_LAYOUTS)
                out += "L";
            else
                out += std::to_string(e.id);
        }
        out += "\n";
    }
    return out;
}

// Switches on the optional entries, so that a case only has to switch off what it is about. The
// order types are not touched here: they are on by default, as the default tool bar below shows.
MenuCaps AllCaps() {
    MenuCaps c;
    c.pluginsEnabled = true;
    c.reserved127 = c.reserved154 = c.reserved155 = true;
    for (bool& r : c.reserved141to148) r = true;
    return c;
}

} // namespace

TEST(MenuBars, TalvenceAndJ4ByStyleAccountModeRunModePluginsAndOrderTypes) {
    struct Case {
        const char* name;
        bool talvence;
        bool multi;
        int runMode;
        bool plugins;
        // Index into caps.orderType: type 1 takes entry 133 out of the order menu, and type 2
        // takes tool 134 out of the tool bar.
        int disabledOrderType;  // -1 none
        const char* expect;
    } cases[] = {
        {"talvence single", true, false, 1, false, -1,
         "ID_SYSTEM_TALVENCE: 109 - 123 - 5006\nID_CONFIG_TALVENCE: 125 126 127 128 129\n"
         "ID_ORDER_TALVENCE: 132 131 133 134 135 136 137\n"
         "ID_QUERY_TALVENCE: 138 139 140 141 142 143 144 145 146 147\nID_TRANSFER_TALVENCE: 148\n"
         "ID_OPTION_CAPTION: 116 L - 118 119\nID_HELP_CAPTION: 150 5014\n"},
        {"talvence multi-account", true, true, 1, false, -1,
         "ID_SYSTEM_TALVENCE: 109 - 108 - 110 - 123 - 5006\nID_CONFIG_TALVENCE: 125 126 127 129\n"
         "ID_ORDER_TALVENCE: 132 131 133 134 135 136\nID_OPTION_CAPTION: 116 L - 118 119\nID_HELP_CAPTION: 150 5014\n"},
        {"talvence run mode 3 with plug-ins", true, false, 3, true, -1,
         "ID_SYSTEM_TALVENCE: 109 - 123 - 5006\nID_CONFIG_TALVENCE: 125 126 127 128 129\n"
         "ID_QUERY_TALVENCE: 138 139 140 141 142 143 144 145 146 147\nID_TRANSFER_TALVENCE: 148\n"
         "MENU_ID_OPTIONORDER: 207 208 209\nID_OPTION_CAPTION: 205 206 - 118 119\nID_PLUSIN_CAPTION: 122\n"
         "ID_HELP_CAPTION: 150 5014\n"},
        {"talvence run mode 2 with plug-ins", true, false, 2, true, -1,
         "ID_SYSTEM_TALVENCE: 109 - 123 - 5006\nID_CONFIG_TALVENCE: 125 126 127 128 129\n"
         "ID_ORDER_TALVENCE: 132 131 133 134 135 136 137\n"
         "ID_QUERY_TALVENCE: 138 139 140 141 142 143 144 145 146 147\nID_TRANSFER_TALVENCE: 148\n"
         "ID_POSITION_CAPTION: 152 153\nMENU_ID_OPTIONORDER: 207 208 209\nID_OPTION_CAPTION: 205 206 - 118 119\n"
         "ID_PLUSIN_CAPTION: 122\nID_HELP_CAPTION: 150 5014\n"},
        {"talvence without the batch pane", true, false, 1, false, 1,
         "ID_SYSTEM_TALVENCE: 109 - 123 - 5006\nID_CONFIG_TALVENCE: 125 126 127 128 129\n"
         "ID_ORDER_TALVENCE: 132 131 134 135 136 137\n"
         "ID_QUERY_TALVENCE: 138 139 140 141 142 143 144 145 146 147\nID_TRANSFER_TALVENCE: 148\n"
         "ID_OPTION_CAPTION: 116 L - 118 119\nID_HELP_CAPTION: 150 5014\n"},
        {"j4 single", false, false, 3, true, -1,
         "ID_SYSTEM_CAPTION: 98 105 107 109 - 110 - 5006\nID_QUERY_TALVENCE: 140 141 142 143 144 145 146 147\n"
         "ID_TRANSFER_CAPTION: 111\nID_POSITION_CAPTION: 152 153\nID_OPTION_CAPTION: 116 L - 118 119\n"
         "ID_PLUSIN_CAPTION: 122\nID_HELP_CAPTION: 120 - 5014\n"},
        {"j4 multi-account", false, true, 1, false, -1,
         "ID_SYSTEM_CAPTION: 108 109 - 5006\nID_QUERY_TALVENCE: 140 141 142 143 144 145 146 147\n"
         "ID_OPTION_CAPTION: 116 L - 118 119\nID_HELP_CAPTION: 120 - 5014\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuCaps caps = AllCaps();
        caps.multiAccount = c.multi;
        caps.runMode = c.runMode;
        caps.pluginsEnabled = c.plugins;
        if (c.disabledOrderType >= 0) caps.orderType[c.disabledOrderType] = false;
        // Plug-ins and run mode are set for both styles, yet change different things: run mode 3
        // removes the order menu from the Talvence bar, while the J4 bar has none in the first
        // place.
        const std::vector<MenuTable> bar = c.talvence ? TalvenceMenus(caps) : J4Menus(caps);
        // One string covers the whole bar, so the order of menus and entries and the place of each
        // separator are checked along with the ids.
        EXPECT_EQ(c.expect, Describe(bar));
        // The settings entry opens a dialog: a plain entry, never ticked.
        for (const MenuTable& m : bar)
            for (const MenuTableEntry& e : m.entries)
                if (e.id == 118) {
                    EXPECT_EQ(MENU_NORMAL, e.kind);
                }
    }
    // The literal entry 108 and the key of the J4 trader query.
    MenuCaps multi = AllCaps();
    multi.multiAccount = true;
    // The multi-account system menu starts "109 - 108", so index 2 is entry 108; the separator
    // counts as an entry. Its key holds the UTF-8 text itself and not a name to look up.
    EXPECT_TRUE(TalvenceMenus(multi)[0].entries[2].literal);
    EXPECT_EQ("\xE4\xBF\xAE\xE6\x94\xB9\xE7\x99\xBB\xE5\xBD\x95\xE5\xAF\x86\xE7\xA0\x81", TalvenceMenus(multi)[0].entries[2].key);
    // In the J4 bar the query menu comes second, directly after the system menu, and its first
    // entry is 140.
    EXPECT_EQ("QUERY_TRADER", J4Menus(AllCaps())[1].entries[0].key);
    // Without any of the first five queries the J4 bar has no query menu.
    MenuCaps few = AllCaps();
    // The flags after the first five stay on, which shows that they alone do not bring the menu
    // back.
    for (int i = 0; i < 5; ++i) few.reserved141to148[i] = false;
    EXPECT_EQ(std::string::npos, Describe(J4Menus(few)).find("ID_QUERY_TALVENCE"));
}

TEST(MenuBars, PluginMenuTakesFiftyEntriesAndNamesUnnamedOnes) {
    MenuCaps caps;
    caps.pluginsEnabled = true;
    // With no plug-in listed, the manager entry stands alone, without a separator after it.
    EXPECT_EQ("ID_PLUSIN_CAPTION: 122\n", Describe({PluginMenu(caps)}));
    // Ten more than the menu takes, so the limit is reached and the last entry comes from index
    // 49.
    for (int i = 0; i < 60; ++i) caps.plugins.push_back({"APP" + std::to_string(i), true, "Plugin " + std::to_string(i)});
    caps.plugins[3].menuName.clear();
    // An unknown plug-in is left out but still uses up its place among the fifty and its id.
    caps.plugins[5].known = false;
    caps.plugins[0].menuName = "\xD2\xBB\xBC\xFC\xCF\xC2\xB5\xA5";  // the descriptor's GBK 一键下单
    const MenuTable menu = PluginMenu(caps);
    ASSERT_EQ(2u + 49u, menu.entries.size());  // manager, separator, 50 minus the unknown one
    EXPECT_EQ(MENU_SEPARATOR, menu.entries[1].kind);
    // The id is 154 plus the index in caps.plugins, not the position in the menu: index 0 gives
    // 154, index 6 gives 160 and index 49 gives 203.
    EXPECT_EQ(154, menu.entries[2].id);
    // The name was given in GBK and comes out as UTF-8, so the menu builder converts it.
    EXPECT_EQ("\xE4\xB8\x80\xE9\x94\xAE\xE4\xB8\x8B\xE5\x8D\x95", menu.entries[2].key);
    // An unnamed plug-in is numbered from one, so index 3 becomes "Item 4"; its help text still
    // carries the plug-in's own id.
    EXPECT_EQ("Item 4", menu.entries[5].key);
    EXPECT_EQ("APP3", menu.entries[5].help);
    EXPECT_EQ(160, menu.entries[7].id);  // the unknown index 5 leaves id 159 free
    EXPECT_EQ(203, menu.entries.back().id);
    caps.pluginsEnabled = false;
    // An empty title key is how PluginMenu reports that there is no menu to show.
    EXPECT_TRUE(PluginMenu(caps).titleKey.empty());
}

TEST(OrderToolbar, ToolsByRunModeAndOrderTypes) {
    auto ids = [](const MenuCaps& caps) {
        std::string out;
        // Each tool is followed by a blank, the last one too, so the expected strings end with
        // one.
        for (const ToolSpec& t : OrderTools(caps)) out += (t.separator ? std::string("-") : std::to_string(t.id)) + " ";
        return out;
    };
    MenuCaps caps;
    EXPECT_EQ("132 - 131 133 134 135 136 137 ", ids(caps));
    caps.multiAccount = true;
    caps.orderType[2] = false;
    // Two changes act at once: multi-account takes out 137, and order type 2 takes out 134.
    EXPECT_EQ("132 - 131 133 135 136 ", ids(caps));
    caps.runMode = 3;
    // Run mode 3 replaces the whole set by one tool, whatever the account mode and order types
    // say.
    EXPECT_EQ("5105 ", ids(caps));
    // The three bytes are the UTF-8 form of U+3000, the ideographic space, so this tool has a key
    // that is not empty but shows blank.
    EXPECT_EQ("\xE3\x80\x80", OrderTools(caps)[0].key);
}

// Every group keeps a 72-pixel button 80 pixels from the next, in order: all of them at the
// strip's right end when they fit, else the first that fit with the menu button after them.
TEST(OrderToolbar, GroupButtonsFillTheStripInOrderAndTheRestGoToTheMenu) {
    struct Case {
        const char* name;
        int width, buttons;
        // One position per group, with -1 for a group that has no button in the strip. Each button
        // takes 80 pixels with its gap, so six need 480 and a strip of 978 starts them at 978 -
        // 480 = 498.
        std::vector<int> xs;
        // -1 when there is no menu button. At width 406 a fifth group would end at 400 and leave
        // only 6 pixels, so four are shown and the menu button goes to 320.
        int moreX;
    } cases[] = {
        {"all fit, right-aligned", 978, 6, {498, 578, 658, 738, 818, 898}, -1},
        {"exactly fit", 480, 6, {0, 80, 160, 240, 320, 400}, -1},
        {"one pixel short", 479, 6, {0, 80, 160, 240, 320, -1}, 400},
        {"800-pixel window", 182, 6, {0, 80, -1, -1, -1, -1}, 160},
        {"1024-pixel window", 406, 6, {0, 80, 160, 240, -1, -1}, 320},
        {"only the menu", 60, 3, {-1, -1, -1}, 0},
        {"not even the menu", 10, 2, {-1, -1}, -1},
        {"no groups", 500, 0, {}, -1},
        {"more than the strip shows", 6000, 70, {}, 5120},
    };
    // Fills the last case, which must therefore stay last. Seventy groups would need 5600 of the
    // 6000 pixels, yet only 64 are shown, so the menu button follows at 64 * 80 = 5120.
    for (int i = 0; i < 70; ++i) cases[std::size(cases) - 1].xs.push_back(i < 64 ? 80 * i : -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupStripLayout l = LayoutGroupStrip(c.width, c.buttons);
        EXPECT_EQ(c.xs, l.buttonX);
        EXPECT_EQ(c.moreX, l.moreX);
        // Shown buttons and the menu button stay inside the strip and never overlap.
        int end = 0;
        // end is the right edge of the last visible button. Hidden ones are skipped, and each
        // visible one must start at or after the edge before it, which also checks the order.
        for (int x : l.buttonX) {
            if (x < 0) continue;
            EXPECT_GE(x, end);
            end = x + kGroupButtonWidth;
        }
        if (l.moreX >= 0) {
            EXPECT_GE(l.moreX, end);
            end = l.moreX + kGroupMoreWidth;
        }
        // Includes the menu button if there is one. When all fit exactly in 480, the last button
        // ends at 400 + 72 = 472.
        EXPECT_LE(end, c.width);
    }
}

namespace {

// Collects what the callbacks post.
class Sink : public wxEvtHandler {
public:
    std::vector<std::pair<wxEventType, int>> seen;
    std::vector<std::string> linkKeys;
    // Counts events that were posted but not yet handled. It takes wxWidgets' own lock, because
    // other threads append to the list, and the list may not exist before the first post.
    size_t Queued() {
        wxCriticalSectionLocker g(m_pendingEventsLock);
        return m_pendingEvents ? m_pendingEvents->GetCount() : 0;
    }
    // Overrides the entry point of event handling, so each event delivered to the sink is recorded
    // without an event table.
    bool ProcessEvent(wxEvent& e) override {
        wxCommandEvent& ce = static_cast<wxCommandEvent&>(e);
        seen.push_back({e.GetEventType(), ce.GetInt()});
        if (e.GetEventType() == wxEVT_LINK_LOG) {
            std::string name;
            // The event's integer is the id of an entry in the shared data store; its name is the
            // text key of the log line. It must be read before the entry is removed.
            GetShareData(ce.GetInt(), &name, nullptr, nullptr, 0, nullptr);
            RemoveShareData(ce.GetInt());
            linkKeys.push_back(name);
        } else if (e.GetEventType() != wxEVT_FRONT_DISCONNECTED && e.GetEventType() != wxEVT_SETTLEMENT_CONFIRM_QUERIED) {
            // The receiver owns the copy of the package and has to free it. The two types excluded
            // above are recorded without asking for a copy.
            delete[] TakePackageCopy(ce);
        }
        return true;
    }
};

// Builds the package that the callbacks expect: the id at offset 0, the size at offset 8 and zeros
// elsewhere. The buffer is 8 bytes longer than the size, so 120 gives 128 bytes. The size must be
// at least 4, or the second copy would run past the end.
std::vector<char> Package(int bid, int size) {
    std::vector<char> p(size + 8, 0);
    std::memcpy(p.data(), &bid, 4);
    std::memcpy(p.data() + 8, &size, 4);
    return p;
}

struct CallbackFixture : public ::testing::Test {
    void SetUp() override {
        // Queued events need an application object (a console one suffices).
        static wxInitializer init;
        // The store has to exist before the first delivery, since link-log events pass their text
        // key through it.
        InitShareDataStore();
        SetMainCallbackTarget(&sink);
    }
    // The callbacks hold a plain pointer to the sink, which is destroyed with the fixture after
    // TearDown, so it is cleared here.
    void TearDown() override { SetMainCallbackTarget(nullptr); }
    // Returns how many events one call of the callback led to. The package is taken by value, so a
    // test can change its own copy and deliver it again.
    size_t Deliver(int (*cb)(int32_t, char*), std::vector<char> p) {
        const size_t before = sink.seen.size();
        EXPECT_EQ(0, cb(8130, p.data()));
        // Posted events only wait in a queue; this handles them on the calling thread, so the
        // count is final when Deliver returns.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return sink.seen.size() - before;
    }
    Sink sink;
};

} // namespace

TEST_F(CallbackFixture, ClearingTheTargetStopsPostsFromTheDataCenterThread) {
    // Without a target the copies go with their events (the sanitizer builds see a leak);
    // once the target is cleared no post reaches the old handler, even from another thread.
    std::atomic<bool> stop{false};
    // Counts finished rounds of both callbacks, so the test can tell that the other thread really
    // ran before and after the target was cleared.
    std::atomic<long> rounds{0};
    std::thread dataCenter([&] {
        while (!stop) {
            // The temporary package dies at the end of this statement, so a callback that posts
            // must have copied what it needs.
            InstrumentStatusCallBackFunc(8130, Package(38, 120).data());
            NoticeCallBackFunc(8130, Package(35, 620).data());
            ++rounds;
        }
    });
    // One deadline for both waits, so a stuck thread ends in a failed check and not in a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rounds < 50 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Called while the other thread is in the middle of its posts, which is the situation under
    // test.
    SetMainCallbackTarget(nullptr);
    // Taken right after the target was cleared; from here on the number must not grow.
    const size_t queued = sink.Queued();
    const long after = rounds;
    while (rounds < after + 50 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    stop = true;
    dataCenter.join();
    // Without fifty further rounds the comparison of the queue below would prove nothing, so
    // running into the deadline counts as a failure.
    EXPECT_GE(rounds.load(), after + 50);
    EXPECT_EQ(queued, sink.Queued());
    // Events queued before the clearing still belong to the sink; handling them frees their
    // package copies and store entries.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
}

TEST_F(CallbackFixture, OnlyExactIdsAndSizesPost) {
    struct Case {
        int (*cb)(int32_t, char*);
        int bid, size;
        // A disconnection is worth two events, the disconnection itself and then its link-log
        // line. A wrong id or size gives none, even if it is off by only one byte.
        size_t posts;
    } cases[] = {
        {InstrumentStatusCallBackFunc, 38, 120, 1}, {InstrumentStatusCallBackFunc, 38, 119, 0},
        {InstrumentStatusCallBackFunc, 38, 121, 0}, {InstrumentStatusCallBackFunc, 39, 120, 0},
        {FrontDisconnectedCallBackFunc, 64, 20, 2}, {FrontDisconnectedCallBackFunc, 64, 16, 0},
        {FrontConnectedCallBackFunc, 65, 16, 1},    {FrontConnectedCallBackFunc, 64, 16, 0},
        {LoginCallBackFunc, 0, 272, 1},             {LoginCallBackFunc, 0, 271, 0},
        {TradingNoticeCallBackFunc, 39, 572, 1},    {TradingNoticeCallBackFunc, 39, 560, 0},
        {AlertMessageCallBackFunc, 68, 528, 1},     {AlertMessageCallBackFunc, 68, 514, 0},
        {NoticeCallBackFunc, 35, 620, 1},           {NoticeCallBackFunc, 35, 619, 0},
        {SettlementConfirmCallBackFunc, 36, 176, 1}, {SettlementConfirmCallBackFunc, 36, 177, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bid) + "/" + std::to_string(c.size));
        EXPECT_EQ(c.posts, Deliver(c.cb, Package(c.bid, c.size)));
    }
    // A null package is accepted and ignored, with the same return value as a good one.
    EXPECT_EQ(0, InstrumentStatusCallBackFunc(8130, nullptr));
    // The side flag picks the link-log key; the disconnection carries its reason first.
    std::vector<char> down = Package(64, 20);
    // The byte at offset 12 picks the side: 1 gives the host server's key, while the zero of a
    // fresh package gives the quote server's, as the connection at the end shows.
    down[12] = 1;
    const int32_t reason = 0x1001;
    std::memcpy(down.data() + 16, &reason, 4);
    // The table above has already delivered link-log events, so the list is emptied for the counts
    // that follow.
    sink.linkKeys.clear();
    Deliver(FrontDisconnectedCallBackFunc, down);
    // Second from the end, because the link-log event comes after the disconnection.
    EXPECT_EQ(wxEVT_FRONT_DISCONNECTED, sink.seen[sink.seen.size() - 2].first);
    ASSERT_EQ(1u, sink.linkKeys.size());
    EXPECT_EQ("LOG_STR_HOST_SERVER_DISCONNECTED", sink.linkKeys[0]);
    Deliver(FrontConnectedCallBackFunc, Package(65, 16));
    EXPECT_EQ("LOG_STR_QUOTE_SERVER_CONNECTED", sink.linkKeys[1]);
}

TEST_F(CallbackFixture, LoginRecordsTheSessionSoOwnOrdersAreKnown) {
    // The session file goes beside a program in a folder of the test's own.
    char dir[] = "/tmp/qm_session_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir));
    // Must come before the first login is delivered, as the session file's folder is derived from
    // the program's path.
    qm::SetModuleFilePathOverride((std::string(dir) + "/quillmarsh").c_str());
    std::vector<char> p = Package(0, 272);
    p[12] = 1;
    std::memcpy(p.data() + 28, "20260105", 8);
    // The user at offset 57 names the session file: 880001 becomes userdata/880001.ses.
    std::memcpy(p.data() + 57, "880001", 6);
    const int32_t front = 3, session = 0x7F001234;
    std::memcpy(p.data() + 116, &front, 4);
    std::memcpy(p.data() + 120, &session, 4);
    // Makes sure that the pair is unknown beforehand, so the check after the delivery shows the
    // effect of this login.
    EXPECT_FALSE(IsOwnSession(front, session));
    Deliver(LoginCallBackFunc, p);
    EXPECT_TRUE(IsOwnSession(front, session));
    // A refused login or one without a user records nothing.
    const int32_t other = 99, error = 3;
    // A new session number together with an error code at offset 184: if the refused login were
    // recorded, the pair 3 and 99 would become known.
    std::memcpy(p.data() + 120, &other, 4);
    std::memcpy(p.data() + 184, &error, 4);
    Deliver(LoginCallBackFunc, p);
    EXPECT_FALSE(IsOwnSession(front, other));
    EXPECT_EQ("LOG_STR_HOST_SERVER_LOGON", sink.linkKeys.back());
    EXPECT_EQ(0, ::access((std::string(dir) + "/userdata/880001.ses").c_str(), F_OK));
    // The override is dropped before its folder is deleted, so later tests do not work with a path
    // that is gone.
    qm::SetModuleFilePathOverride(nullptr);
    std::system((std::string("rm -rf ") + dir).c_str());
}

TEST(MainCallbackRules, StatusKeysNoticeLabelsLoginMessagesAndRequery) {
    EXPECT_STREQ("LOG_STR_BEFORE_TRADE", InstrumentStatusKey('0'));
    EXPECT_STREQ("LOG_STR_CLOSE", InstrumentStatusKey('6'));
    EXPECT_STREQ("", InstrumentStatusKey('7'));

    struct Label {
        // Exactly two characters without a terminator, as in the label field itself, so
        // NoticeIndexOf must not read beyond the second.
        char text[2];
        int index;
    } labels[] = {{{'0', '3'}, 3}, {{'0', '1'}, 1}, {{'9', '9'}, 99}, {{'7', 0}, 7}, {{'-', '1'}, -1},
                  {{0, '5'}, -1},  {{'A', '1'}, -1}, {{' ', '4'}, 4}, {{'4', 'x'}, 4}};
    // A leading blank is skipped and reading stops at the first character that is no digit: " 4"
    // and "4x" both give 4. A label without a leading number gives -1, which is never a valid
    // index.
    for (const Label& l : labels) EXPECT_EQ(l.index, NoticeIndexOf(l.text)) << l.text[0] << l.text[1];

    struct Login {
        int32_t error;
        const char* msg;
        bool shown;
    } logins[] = {{0, "", false},
                  {0, "No Error", false},
                  {0, "CTP:NO ERROR", false},
                  {0, "\xD5\xFD\xC8\xB7", false},  // 正确
                  {0, "password expires in 3 days", true},
                  {7, "password expires in 3 days", false}};
    // A message is shown only for a successful login, and only if it says more than that all is
    // well. The same expiry text appears with error 0 and is held back with error 7.
    for (const Login& l : logins) EXPECT_EQ(l.shown, LoginMessageShown(l.error, l.msg)) << l.msg;

    // The values are not simply added up against the limit: 150 + 150 is 300, above 200, and still
    // needs no prompt. A zero beside a large value does not prevent one.
    EXPECT_FALSE(NeedsRequeryPrompt({150, 150}, 200));
    EXPECT_TRUE(NeedsRequeryPrompt({250, 300}, 200));
    EXPECT_FALSE(NeedsRequeryPrompt({0, 0, 0}, 200));
    EXPECT_TRUE(NeedsRequeryPrompt({0, 401}, 200));

    // Trading notices: SendTime only when present; unterminated fields end at their width.
    char record[kTradingNoticeRecord];
    // Filled without any terminator, so a reader that relies on one would run past the record.
    std::memset(record, 'x', sizeof(record));
    // Empties everything in front of the text: the time field is the 9 bytes from offset 24, and
    // the text starts at 33.
    std::memset(record, 0, 33);
    EXPECT_EQ(std::string(kTradingNoticeRecord - 33, 'x'), TradingNoticeText(record));
    std::memcpy(record + 24, "09:00:00", 9);
    // Ends the text after the 7 characters at offsets 33 to 39, which is why seven remain after
    // the time and the line break.
    record[40] = 0;
    EXPECT_EQ("09:00:00:\r\nxxxxxxx", TradingNoticeText(record));

    char notice[kNoticePackage];
    // The id 35 and the size 620 set here are the pair that NoticeCallBackFunc insists on, so a
    // package prepared this way gets through.
    InitNoticePackage(notice);
    int32_t bid, size;
    std::memcpy(&bid, notice, 4);
    std::memcpy(&size, notice + 8, 4);
    EXPECT_EQ(35, bid);
    EXPECT_EQ(620, size);
    EXPECT_EQ(1, notice[16]);

    // Labels "03" then "01": entries 3 and 1, joined in index order.
    NoticeList list;
    list.Set(NoticeIndexOf("03"), "third");
    list.Set(NoticeIndexOf("01"), "first");
    EXPECT_EQ("firstthird", list.JoinAll());
    // The size is the number of places, one for each index from 0 to 99, and not the number of
    // texts set.
    EXPECT_EQ(100u, list.Size());
}

TEST(StatusBarRules, LinkStatesAndClockBase) {
    struct Case {
        int state;
        const char* shortText;
        const char* key;
    } cases[] = {{0, "\xE2\x98\x86", "STATUS_DISCONNECTED"}, {3, "\xE2\x98\x86", "STATUS_LOGINFAILURE"},
                 {6, "\xE2\x98\x85", "STATUS_CONNECTED"},    {7, "\xE2\x98\x86", "STATUS_DISCONNECTING"},
                 {8, "", ""},                                {-1, "", ""}};
    for (const Case& c : cases) {
        // Only state 6 has the filled star. Values outside the known states, here 8 and -1, give
        // empty texts and keys.
        EXPECT_EQ(wxString::FromUTF8(c.shortText), GetLinkStateText(c.state, false)) << c.state;
        EXPECT_STREQ(c.key, LinkStateKey(c.state));
    }
    // The colour depends on both links: green when both are in state 6, blue when one is, black
    // when neither is.
    EXPECT_EQ(*wxGREEN, LinkStateColour(6, 6));
    EXPECT_EQ(*wxBLUE, LinkStateColour(6, 3));
    EXPECT_EQ(*wxBLACK, LinkStateColour(0, 3));

    const time_t now = std::time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    t.tm_hour = 14;
    t.tm_min = 59;
    t.tm_sec = 30;
    // Lets mktime find out for itself whether daylight saving time applies at that moment.
    t.tm_isdst = -1;
    const time_t at = mktime(&t);
    const int64_t base = ExchangeClockBase("14:59:30", 120000, now);
    // The base is the exchange time minus the tick count in whole seconds: 120000 ms are 120
    // seconds before 14:59:30. Adding a later tick count then gives the current exchange time.
    EXPECT_EQ(static_cast<int64_t>(at) - 120, base);
    // 5000 ms after the base was taken, so the clock must show 14:59:35.
    const time_t later = ExchangeClockMoment(base, 125000, now);
    struct tm shown;
    localtime_r(&later, &shown);
    EXPECT_EQ(14, shown.tm_hour);
    EXPECT_EQ(59, shown.tm_min);
    EXPECT_EQ(35, shown.tm_sec);
    // 0 means that no exchange time is known. It results from a text that is not a time and also
    // from a tick count of 0.
    EXPECT_EQ(0, ExchangeClockBase("--:--:--", 120000, now));
    EXPECT_EQ(0, ExchangeClockBase("14:59:30", 0, now));
    EXPECT_EQ(0, ExchangeClockBase("1x:59:30", 120000, now));
    // Without a base the clock falls back to the time passed in.
    EXPECT_EQ(now, ExchangeClockMoment(0, 125000, now));
    // A short text keeps the current time of day.
    EXPECT_NEAR(static_cast<double>(now - 120), static_cast<double>(ExchangeClockBase("14:59", 120000, now)), 1.0);
}

namespace {

// Runs the GUI-thread jobs of the channel on a thread of the test.
struct InlineGui {
    qm::GuiDispatcher dispatcher() {
        // Each job gets a thread of its own, so the test thread can block in a send while the
        // handler runs. The threads are detached and may outlive the window, so handlers must own
        // or outlast what they use.
        return [](std::function<void()> job) { std::thread(job).detach(); };
    }
};

// Connects to a window's socket directly, past SendPeerMessage, so that malformed input can be
// sent. Returns -1 on failure; otherwise the caller closes the descriptor.
int RawConnect(int32_t handle) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = qm::PeerFolder() + "/w" + std::to_string(handle) + ".sock";
    // Copies at most one byte less than the field holds; the address was zeroed, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TEST(PeerChannel, SenderIdentityComesFromTheSocketAndBadInputIsRefused) {
    struct stat st;
    const std::string folder = qm::PeerFolder();
    ASSERT_FALSE(folder.empty());
    // lstat and not stat, so that a link would be examined itself and not the folder it points to.
    ASSERT_EQ(0, ::lstat(folder.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    std::atomic<int> calls{0};
    qm::PeerMessage last;
    // The handler runs on another thread, so last is written and read under this lock. Lock,
    // counter and message are declared before the window and therefore outlive it.
    std::mutex lock;
    qm::PeerWindow window(
        [&](const qm::PeerMessage& m) {
            std::lock_guard<std::mutex> g(lock);
            last = m;
            ++calls;
            // Doubling the parameter ties each answer to its request: 21 must come back as 42 and,
            // further down, 5 as 10.
            return static_cast<int64_t>(m.wParam * 2);
        },
        InlineGui().dispatcher(), 500);
    ASSERT_GT(window.Handle(), 0);
    EXPECT_TRUE(qm::IsPeerWindow(window.Handle()));

    int64_t result = 0;
    const char data[] = "hello";
    // sizeof counts the terminating zero, so six bytes travel, and the comparison below expects
    // all six.
    ASSERT_TRUE(qm::SendPeerMessage(window.Handle(), qm::PEER_WM_COPYDATA, 21, 7, data, sizeof(data), 2000, &result));
    EXPECT_EQ(42, result);
    {
        std::lock_guard<std::mutex> g(lock);
        // The test sends to itself, so its own process and user ids are the expected sender.
        // Neither was passed to SendPeerMessage.
        EXPECT_EQ(static_cast<int32_t>(::getpid()), last.senderPid);
        EXPECT_EQ(::getuid(), last.senderUid);
        EXPECT_EQ(7u, last.dwData);
        EXPECT_EQ(std::string(data, sizeof(data)), last.data);
    }
    // Oversized blocks are not sent; garbage, an oversized header and a peer that leaves
    // mid-send reach no handler and leave the window answering.
    std::string big(qm::kMaxPeerData + 1, 'x');
    EXPECT_FALSE(qm::SendPeerMessage(window.Handle(), qm::PEER_WM_COPYDATA, 0, 0, big.data(),
                                     static_cast<uint32_t>(big.size()), 500));
    const int before = calls;
    for (int kind = 0; kind < 3; ++kind) {
        const int fd = RawConnect(window.Handle());
        ASSERT_GE(fd, 0);
        // Six 32-bit words are sent ahead of the data. Word 0 has to match for the message to be
        // accepted, word 1 is the message and word 5 the number of data bytes that follow.
        uint32_t header[6] = {0x57504D51, qm::PEER_WM_COPYDATA, 0, 0, 0, 0};
        if (kind == 0) header[0] = 0xDEADBEEF;
        if (kind == 1) header[5] = qm::kMaxPeerData + 1;
        if (kind == 2) header[5] = 100;  // promises 100 bytes, sends 3, leaves
        ASSERT_EQ(static_cast<ssize_t>(sizeof(header)), ::send(fd, header, sizeof(header), MSG_NOSIGNAL));
        if (kind == 2) ::send(fd, "abc", 3, MSG_NOSIGNAL);
        ::close(fd);
    }
    ASSERT_TRUE(qm::SendPeerMessage(window.Handle(), qm::PEER_WM_CLOSE, 5, 0, nullptr, 0, 2000, &result));
    EXPECT_EQ(10, result);
    // Exactly one more call, the valid close message, so none of the three bad connections reached
    // the handler.
    EXPECT_EQ(before + 1, calls.load());
    // No window of a handle: a bounded failure.
    EXPECT_FALSE(qm::SendPeerMessage(1, qm::PEER_WM_CLOSE, 0, 0, nullptr, 0, 200));
    EXPECT_FALSE(qm::IsPeerWindow(1));
}

TEST(PeerChannel, TheFolderIsTheUsersAlone) {
    char base[] = "/tmp/peerfolderXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(base));
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // A copy is needed, since the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", base, 1);
    const std::string own = std::string(base) + "/quillmarsh";
    // A folder left open to others is closed again before use.
    ASSERT_EQ(0, ::mkdir(own.c_str(), 0777));
    // mkdir's mode is cut by the umask, for example to 0755, so chmod is what really opens the
    // folder to others.
    ASSERT_EQ(0, ::chmod(own.c_str(), 0777));
    EXPECT_EQ(own, qm::PeerFolder());
    struct stat st;
    ASSERT_EQ(0, ::lstat(own.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // A link in its place is never followed.
    ASSERT_EQ(0, ::rmdir(own.c_str()));
    const std::string elsewhere = std::string(base) + "/elsewhere";
    // Belongs to the user and has the right mode, so being reached through a link is the only
    // reason left to refuse it.
    ASSERT_EQ(0, ::mkdir(elsewhere.c_str(), 0700));
    ASSERT_EQ(0, ::symlink(elsewhere.c_str(), own.c_str()));
    // Only says that the link is not used; what is returned in its place is left open.
    EXPECT_NE(own, qm::PeerFolder());
    ::unlink(own.c_str());
    ::rmdir(elsewhere.c_str());
    ::rmdir(base);
    // Later tests depend on this variable, so one that was unset before is removed again and not
    // left empty.
    if (old)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(PeerChannel, AWindowThatDoesNotAnswerInTimeFailsTheSend) {
    // The late answer runs on a detached thread after the test: it holds the gate itself.
    auto gate = std::make_shared<std::mutex>();
    // Locked before the window exists, so the handler blocks from its first call until the unlock
    // at the end.
    gate->lock();
    {
        qm::PeerWindow window(
            [gate](const qm::PeerMessage&) {
                std::lock_guard<std::mutex> g(*gate);
                return int64_t(1);
            },
            InlineGui().dispatcher(), 200);
        ASSERT_GT(window.Handle(), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(qm::SendPeerMessage(window.Handle(), qm::PEER_WM_CLOSE, 0, 0, nullptr, 0, 3000));
        // The send would wait 3000 ms by itself. Failing sooner shows that the 200 ms given to the
        // window ended the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        const int32_t handle = window.Handle();
        // Lets the blocked handler finish. The unlock has to happen on this thread, because it is
        // the one that locked the mutex.
        gate->unlock();
        (void)handle;
    }
}
