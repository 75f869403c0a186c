// The plug-in host: descriptors and lists, registration and its refusals, liveness, the send
// queue and the sender check, with plug-in doubles as real processes.
#include "terminal/pluginhost/Plusin.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Clock.h"
#include "shared/PluginProtocol.h"
#include "platform/win/ProcessLaunch.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "tests/ProcFile.h"
#include "tests/platform/desktop/PeerCollector.h"
#include "tests/pluginhost/FakeShell.h"
#include "tests/pluginhost/HostFixture.h"

namespace {

std::vector<uint32_t> Words(Collector& c) {
    std::vector<uint32_t> out;
    for (const qm::PeerMessage& m : c.Got()) out.push_back(m.dwData);
    return out;
}

} // namespace

TEST(PluginDescriptors, FlagsPathsAndInvalidFiles) {
    struct Flags {
        const char* text;
        int32_t flags;
    };
    for (const Flags& f : {Flags{"MainMenu,Quote", 3}, Flags{"Quote, MainMenu", 2}, Flags{"Quote,None,MainMenu", 0},
                           Flags{"MainMenu", 1}, Flags{"mainmenu", 0}})
        EXPECT_EQ(f.flags, ParseMenuPosition(f.text)) << f.text;
    EXPECT_EQ("/a.xml/b.xml", DescriptorPathOf("/a.exe/b.exe"));
    EXPECT_EQ("/opt/plugin/Tapdeal.xml", DescriptorPathOf("/opt/plugin/Tapdeal"));

    const std::string dir = TempDir();
    struct File {
        const char* name;
        std::string text;  // empty: no file
        bool valid;
    };
    const File files[] = {
        {"whole", Descriptor("A"), true},
        {"empty description", Descriptor("A", "MainMenu", 0, 0, ""), false},
        {"missing file", "", false},
        {"not XML", "<Plugin><APPID>A</APPID>", false},
        {"binary", std::string("\x01\x02\0\xff<<", 6), false},
        {"deeply nested", std::string(5000, '<'), false},
    };
    for (const File& f : files) {
        const std::string path = dir + "/" + f.name + ".xml";
        if (!f.text.empty()) WriteFile(path, f.text);
        PluginDescriptor d;
        EXPECT_EQ(f.valid, ReadPluginDescriptor(path, d)) << f.name;
    }
    PluginDescriptor d;
    ASSERT_TRUE(ReadPluginDescriptor(dir + "/whole.xml", d));
    EXPECT_EQ("A", d.APPID);
    EXPECT_EQ(3, d.MenuFlags);
    EXPECT_EQ("A menu", d.MenuName);
}

// A user list of many programs that cannot be loaded: one box for the start, naming the first
// ones and how many more; every one of them logged.
TEST_F(HostFixture, ManyFailedPluginsGiveOneBox) {
    WriteFile(dir + "/U1.xml", Descriptor("U1", "MainMenu"));
    std::string list = dir + "/U1\r\n";
    for (int i = 0; i < 25; ++i) list += dir + "/Gone" + std::to_string(i) + "\r\n";
    WriteFile(dir + "/user.plugin", list);
    CPlusin::LoadPlugins();
    ASSERT_EQ(1u, shell.boxes.size());
    std::string expected = "GUI_LOAD_FAILED:";
    for (int i = 0; i < 10; ++i) expected += (i ? "\n" : "") + dir + "/Gone" + std::to_string(i) + ".xml";
    EXPECT_EQ(expected + "\n(+15)", shell.boxes[0]);
    std::vector<std::string> ids;
    CPlusin::GetMenuPlugins(1, ids);
    EXPECT_EQ(std::vector<std::string>{"U1"}, ids);
    // A registration after the start still answers for itself.
    EXPECT_FALSE(CPlusin::RegisterPluginFile(dir + "/Later", true));
    ASSERT_EQ(2u, shell.boxes.size());
    EXPECT_EQ("GUI_LOAD_FAILED:" + dir + "/Later.xml", shell.boxes[1]);
    // The rewrite files what loaded; the list as the user left it is kept aside, once.
    CPlusin::SaveUserPlugins();
    CPlusin::SaveUserPlugins();
    EXPECT_EQ(dir + "/U1\r\n", ReadFile(dir + "/user.plugin"));
    EXPECT_EQ(list, ReadFile(dir + "/user.plugin.bad"));
    EXPECT_NE(0, ::access((dir + "/user.plugin.bad1").c_str(), F_OK));
}

TEST_F(HostFixture, ListsMenusAndUnregistering) {
    ::mkdir((dir + "/plugin").c_str(), 0700);
    WriteFile(dir + "/plugin/Sys.xml", Descriptor("Sys", "Quote"));
    WriteFile(dir + "/system.plugin", "Sys\r\n\r\n");
    WriteFile(dir + "/U1.xml", Descriptor("U1", "MainMenu"));
    WriteFile(dir + "/U2.xml", Descriptor("U2", "None"));
    // The system plug-in named again, a blank line, a line without descriptor.
    WriteFile(dir + "/user.plugin", dir + "/plugin/Sys\r\n" + dir + "/U1\r\n\r\n" + dir + "/U2\r\n" + dir + "/Gone\r\n");
    CPlusin::LoadPlugins();
    EXPECT_EQ(std::vector<std::string>{"GUI_LOAD_FAILED:" + dir + "/Gone.xml"}, shell.boxes);
    EXPECT_EQ(std::vector<int32_t>{3}, shell.menuChanges);
    std::vector<std::string> ids;
    const std::vector<std::string> byMask[] = {{"U1"}, {"Sys"}, {"Sys", "U1"}};
    for (int mask : {1, 2, 3}) {
        CPlusin::GetMenuPlugins(mask, ids);
        EXPECT_EQ(byMask[mask - 1], ids) << mask;
    }
    EXPECT_TRUE(CPlusin::UnregisterPlugin("Nobody"));
    EXPECT_FALSE(CPlusin::UnregisterPlugin("Sys"));
    CPlusin::SaveUserPlugins();
    EXPECT_EQ(dir + "/U1\r\n" + dir + "/U2\r\n", ReadFile(dir + "/user.plugin"));
    struct stat st;
    ASSERT_EQ(0, ::stat((dir + "/user.plugin").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777) << "rewritten for the user only";
    EXPECT_TRUE(CPlusin::UnregisterPlugin("U1"));
    EXPECT_EQ(std::vector<std::string>{"0:U1"}, shell.removed);
    CPlusin::Stop();
    EXPECT_EQ(dir + "/U2\r\n", ReadFile(dir + "/user.plugin"));
}

TEST_F(HostFixture, RegistrationChecksInTheirOrder) {
    Program("Multi", Descriptor("Multi", "MainMenu", 1));
    Program("Single", Descriptor("Single"));
    Program("Quote1", Descriptor("Quote1"));
    Program("Quote2", Descriptor("Quote2"));
    for (const char* p : {"Multi", "Single", "Quote1", "Quote2"}) ASSERT_TRUE(CPlusin::RegisterPluginFile(dir + "/" + p, true));
    struct Case {
        const char* name;
        const char* appId;
        int pos;
        uint32_t version;
        int32_t window;
        uint16_t status;
        const char* box;    // "" none
        const char* panel;  // "" none asked
    };
    const Case cases[] = {
        {"old library", "Multi", 0, 0x01000000, 55, 999, "GUI_PLUSIN_API_VERSION_ERROR", ""},
        {"first version that passes", "Multi", 0, 0x01000001, 55, 0, "", ""},
        {"plug-in window no window", "Multi", 0, 0x01000001, 666, 999, "GUI_INVALID_HANDLE", ""},
        {"unknown APPID", "Nobody", 0, 0x01000001, 55, 999, "", ""},
        {"window of a third process", "Multi", 3, 0x01000001, 777, 999, "GUI_INVALID_HANDLE", ""},
        {"docked", "Multi", 3, 0x01000001, 55, 0, "", "3:Multi"},
        {"position outside 0 to 7", "Multi", 8, 0x01000001, 55, 999, "", ""},
        {"single instance", "Single", 0, 0x01000001, 55, 0, "", ""},
        {"single instance again", "Single", 0, 0x01000001, 55, 999, "GUI_PLUSIN_ALREADY_START", ""},
        {"quote area", "Quote1", 6, 0x01000001, 55, 0, "", "6:Quote1"},
        {"quote area taken", "Quote2", 6, 0x01000001, 55, 999, "PLUGIN_POS_QUOTE_NOT_ONE", ""},
    };
    std::vector<std::unique_ptr<Collector>> receivers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.boxes.clear();
        shell.panels.clear();
        receivers.emplace_back(new Collector);
        Collector& r = *receivers.back();
        ASSERT_EQ(qm::PeerSend::Delivered, Register(r.Handle(), c.appId, c.pos, c.version, c.window, 21));
        ASSERT_TRUE(r.WaitFor(1, 5000));
        const qm::PeerMessage reply = r.Got().front();
        EXPECT_EQ(plugin::JoinCommand(PLUSIN_CMD_REGISTER_RSP, c.status), reply.dwData);
        EXPECT_EQ(plugin::MakeBody(21, nullptr, 0), reply.data);
        EXPECT_EQ(static_cast<uint64_t>(mainWindow.Handle()), reply.wParam);
        EXPECT_EQ(std::string(c.box), shell.boxes.empty() ? "" : shell.boxes.front());
        EXPECT_EQ(std::string(c.panel), shell.panels.empty() ? "" : shell.panels.front());
        // Started by hand: no 0x1007.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(1u, r.Got().size());
    }
    // The quote area is free again once its holder was dropped.
    receivers[9].reset();
    CPlusin::CheckAlive();
    EXPECT_EQ(std::vector<std::string>{"6:Quote1"}, shell.removed);
    CPlusin::CheckAlive();
    EXPECT_EQ(1u, shell.removed.size());
    Collector again;
    shell.boxes.clear();
    ASSERT_EQ(qm::PeerSend::Delivered, Register(again.Handle(), "Quote2", 6));
    ASSERT_TRUE(again.WaitFor(1));
    EXPECT_EQ(plugin::JoinCommand(PLUSIN_CMD_REGISTER_RSP, 0), again.Got().front().dwData);
}

TEST_F(HostFixture, WithoutX11WindowsStayTheirOwn) {
    Program("Free", Descriptor("Free"));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(dir + "/Free", false));
    shell.windows = false;
    Collector r;
    ASSERT_EQ(qm::PeerSend::Delivered, Register(r.Handle(), "Free", 3, 0x01000001, 0));
    ASSERT_TRUE(r.WaitFor(1));
    EXPECT_EQ(plugin::JoinCommand(PLUSIN_CMD_REGISTER_RSP, 0), r.Got().front().dwData);
    EXPECT_TRUE(shell.panels.empty());
}

TEST_F(HostFixture, LaunchedPluginsAreActivatedAndDroppedWhenSilent) {
    qm::ManualClock clock;
    qm::ScopedClock scoped(clock);
    const std::string exe = Program("Double", Descriptor("Double", "MainMenu", 0, 1));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(exe, true));
    // The double has no window to check here.
    shell.windows = false;
    Collector seen;
    ::setenv("PLUGIN_DOUBLE_REGISTER", "0", 1);
    ::setenv("PLUGIN_DOUBLE_REPORT", std::to_string(seen.Handle()).c_str(), 1);
    // No current instrument: "CurrentInstrumentID=" alone.
    CPlusin::StartPlugin("Double");
    ASSERT_TRUE(seen.WaitFor(2));
    EXPECT_EQ((std::vector<uint32_t>{PLUSIN_CMD_REGISTER_RSP, PLUSIN_CMD_ACTIVATE}), Words(seen));
    PluginInfo info;
    ASSERT_TRUE(CPlusin::GetPluginInfo("Double", info));
    ASSERT_EQ(1u, info.Instances.size());
    const int32_t endpoint = info.Instances.begin()->first;
    const int32_t pid = qm::PeerWindowPid(endpoint);
    const std::string argv = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_EQ(exe + '\0' + std::to_string(mainWindow.Handle()) + '\0' + "CurrentInstrumentID=" + '\0', argv);

    // Chosen again while it runs: only 0x1007.
    CPlusin::StartPlugin("Double");
    ASSERT_TRUE(seen.WaitFor(3));
    EXPECT_EQ(PLUSIN_CMD_ACTIVATE, Words(seen).back());

    // A copy started by hand is refused as already started.
    const int32_t copy = qm::LaunchProcess(exe, {std::to_string(mainWindow.Handle())});
    ASSERT_GT(copy, 0);
    ASSERT_TRUE(seen.WaitFor(4));
    EXPECT_EQ(plugin::JoinCommand(PLUSIN_CMD_REGISTER_RSP, 999), Words(seen).back());
    EXPECT_EQ(std::vector<std::string>{"GUI_PLUSIN_ALREADY_START"}, shell.boxes);
    ::kill(copy, SIGKILL);
    ::unsetenv("PLUGIN_DOUBLE_REGISTER");
    ::unsetenv("PLUGIN_DOUBLE_REPORT");

    // 120.9 s of silence survives, 121 s drops it and ends its process.
    clock.Advance(120900);
    CPlusin::CheckAlive();
    ASSERT_TRUE(CPlusin::GetPluginInfo("Double", info));
    EXPECT_EQ(1u, info.Instances.size());
    EXPECT_TRUE(CPlusin::HasWatched());
    clock.Advance(100);
    CPlusin::CheckAlive();
    ASSERT_TRUE(CPlusin::GetPluginInfo("Double", info));
    EXPECT_TRUE(info.Instances.empty());
    // Nothing left to watch: the main window's sweep may rest.
    EXPECT_FALSE(CPlusin::HasWatched());
    EXPECT_FALSE(qm::IsPeerWindow(endpoint));
    EXPECT_EQ(std::vector<std::string>{"0:Double"}, shell.removed);
}

// Every file under a folder, read whole and joined.
std::string TreeText(const std::string& folder) {
    std::string all;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            const std::string path = folder + "/" + name;
            if (::stat(path.c_str(), &st) != 0) continue;
            all += S_ISDIR(st.st_mode) ? TreeText(path) : ReadFile(path);
        }
        ::closedir(d);
    }
    return all;
}

// Under the thread-id switch the send thread writes its id line, as every worker thread does.
TEST_F(HostFixture, SendThreadWritesItsThreadIdLine) {
    const char* line = "CPlusin::SendThreadFunc";
    EXPECT_EQ(std::string::npos, TreeText(dir).find(line));
    CPlusin::Stop();
    PlatformCfg::LogThreadID = true;
    const bool started = CPlusin::Start(&shell);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while (started && (text = TreeText(dir)).find(line) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PlatformCfg::LogThreadID = false;
    ASSERT_TRUE(started);
    const size_t at = text.find(line);
    ASSERT_NE(std::string::npos, at) << text;
    const size_t start = text.rfind("TID:\t", at);
    ASSERT_NE(std::string::npos, start) << text;
    EXPECT_EQ(start + 4 + 1 + 8 + 1, at) << text.substr(start, at - start);
}

TEST_F(HostFixture, TheQueueAndTheSenderCheck) {
    Program("Free", Descriptor("Free"));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(dir + "/Free", false));
    Collector r;
    ASSERT_EQ(qm::PeerSend::Delivered, Register(r.Handle(), "Free", 0));
    ASSERT_TRUE(r.WaitFor(1));
    // Three bytes, 0xB000 and 0x0FFF are ignored; four bytes reach the handler.
    auto send = [&](uint32_t word, const std::string& body, int32_t from) {
        int64_t handled = -1;
        qm::SendPeer(mainWindow.Handle(), qm::PEER_WM_COPYDATA, static_cast<uint64_t>(from), word, body.data(),
                     static_cast<uint32_t>(body.size()), 5000, &handled);
        return handled;
    };
    EXPECT_EQ(0, send(PLUSIN_CMD_HEARTBEAT, "abc", r.Handle()));
    EXPECT_EQ(1, send(PLUSIN_CMD_HEARTBEAT, plugin::MakeBody(0, nullptr, 0), r.Handle()));
    EXPECT_EQ(0, send(PLUSIN_CMD_PUSH_COLOR_MODE, plugin::MakeBody(0, nullptr, 0), r.Handle()));
    EXPECT_EQ(0, send(0x0FFF, plugin::MakeBody(0, nullptr, 0), r.Handle()));
    // A wParam naming an endpoint of another process: dropped, no reply.
    Collector third;
    const pid_t other = qm::LaunchProcess(BinDir() + "/plugin_double", {"0"});
    ASSERT_GT(other, 0);
    for (int i = 0; i < 200 && !qm::IsPeerWindow(other * 16); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, send(PLUSIN_CMD_REGISTER, plugin::MakeBody(0, nullptr, 0), other * 16));
    ::kill(other, SIGKILL);
    // Pushes to one plug-in window, to all, or to none.
    CPlusin::HoldSendsForTest(true);
    EXPECT_FALSE(CPlusin::SendToPlugin(PLUSIN_CMD_PUSH_COLOR_MODE, 4, "\1\0\0\0", 999));
    EXPECT_EQ(0u, CPlusin::QueuedForTest());
    EXPECT_TRUE(CPlusin::SendToPlugin(PLUSIN_CMD_PUSH_COLOR_MODE, 4, "\1\0\0\0", 55));
    EXPECT_TRUE(CPlusin::SendToPlugin(PLUSIN_CMD_NTF_SETTINGS_CHANGED, 0, nullptr));
    EXPECT_EQ(2u, CPlusin::QueuedForTest());
    CPlusin::HoldSendsForTest(false);
    ASSERT_TRUE(r.WaitFor(3));
    EXPECT_EQ(PLUSIN_CMD_PUSH_COLOR_MODE, r.Got()[1].dwData);
    EXPECT_EQ(PLUSIN_CMD_NTF_SETTINGS_CHANGED, r.Got()[2].dwData);
    // Stopped: nothing queues, and the plug-in gets its quit.
    CPlusin::Stop();
    EXPECT_FALSE(CPlusin::PushMessage(r.Handle(), PLUSIN_CMD_ACTIVATE, nullptr, 0, 0));
    EXPECT_EQ(0u, CPlusin::QueuedForTest());
    ASSERT_TRUE(r.WaitFor(4));
    EXPECT_EQ(PLUSIN_CMD_QUIT, r.Got().back().dwData);
    EXPECT_FALSE(CPlusin::SendToPlugin(PLUSIN_CMD_NTF_SETTINGS_CHANGED, 0, nullptr));
}

// Business packages of the trading service turned into pushes to every instance: the size and
// last-answer checks, and the byte ranges each push carries.
TEST_F(HostFixture, BusinessPackagesPushedToEveryInstance) {
    Program("A", Descriptor("A"));
    Program("B", Descriptor("B"));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(dir + "/A", false));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(dir + "/B", false));
    Collector a, b;
    ASSERT_EQ(qm::PeerSend::Delivered, Register(a.Handle(), "A", 0, 0x01000001, 55));
    ASSERT_EQ(qm::PeerSend::Delivered, Register(b.Handle(), "B", 0, 0x01000001, 56));
    ASSERT_TRUE(a.WaitFor(1));
    ASSERT_TRUE(b.WaitFor(1));
    struct Case {
        const char* what;
        int32_t bid, size;
        bool last;
        uint32_t push;  // 0: nothing pushed
        size_t from1, size1, from2, size2;
    };
    const Case cases[] = {
        {"order", 8, 936, false, PLUSIN_CMD_PUSH_ORDER, 16, 920, 0, 0},
        {"order of another size", 8, 935, false, 0, 0, 0, 0, 0},
        {"trade", 9, 416, false, PLUSIN_CMD_PUSH_TRADE, 16, 400, 0, 0},
        {"position answer not the last", 22, 736, false, 0, 0, 0, 0, 0},
        {"last position answer", 22, 736, true, PLUSIN_CMD_NTF_POSITION_READY, 0, 0, 0, 0},
        {"last order-query answer", 20, 1032, true, PLUSIN_CMD_NTF_ORDER_READY, 0, 0, 0, 0},
        {"last account answer", 23, 888, true, PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY, 0, 0, 0, 0},
        {"last combination answer", 37, 400, true, PLUSIN_CMD_NTF_POSITION_COMB_DETAIL_READY, 0, 0, 0, 0},
        {"order-action response", 6, 320, false, PLUSIN_CMD_PUSH_ORDER_ACTION_RSP, 24, 208, 232, 88},
        {"order-action error notice", 7, 512, false, PLUSIN_CMD_PUSH_ORDER_ACTION_ERR, 16, 208, 424, 88},
        {"order-insert response", 4, 384, false, PLUSIN_CMD_PUSH_ORDER_INSERT_RSP, 24, 208, 296, 88},
        {"order-insert error notice", 5, 384, false, PLUSIN_CMD_PUSH_ORDER_INSERT_RSP, 24, 208, 296, 88},
        {"a business id not pushed", 31, 384, true, 0, 0, 0, 0, 0},
    };
    size_t seen = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> package(static_cast<size_t>(c.size) + 8);
        for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>(i * 7 + 1);
        std::memcpy(&package[0], &c.bid, 4);
        std::memcpy(&package[8], &c.size, 4);
        package[16] = c.last ? 1 : 0;
        CPlusin::OnBusinessPackage(8132, package.data());
        if (c.push == 0) {
            EXPECT_EQ(0u, CPlusin::QueuedForTest());
            continue;
        }
        ++seen;
        for (Collector* to : {&a, &b}) {
            ASSERT_TRUE(to->WaitFor(seen));
            const qm::PeerMessage m = to->Got()[seen - 1];
            EXPECT_EQ(c.push, m.dwData);
            std::string want(4, '\0');
            want.append(&package[c.from1], c.size1);
            want.append(&package[c.from2], c.size2);
            EXPECT_EQ(want, m.data);
        }
    }
    EXPECT_EQ(seen, a.Got().size());
}

// The order filter: 0x8001 goes to it as 0xA005 unanswered, 0x8018 never does, anyone detaches
// it, and a filter whose endpoint is gone is cleared at the next liveness check.
TEST_F(HostFixture, OrderFilterTakesOrderInsertsUntilDetachedOrGone) {
    auto send = [&](uint16_t command, int32_t requestId, const void* payload, size_t size, int32_t from) {
        int64_t handled = -1;
        const std::string body = plugin::MakeBody(requestId, payload, size);
        qm::SendPeer(mainWindow.Handle(), qm::PEER_WM_COPYDATA, static_cast<uint64_t>(from), command, body.data(),
                     static_cast<uint32_t>(body.size()), 5000, &handled);
        return handled;
    };
    std::string order(352, '\0');
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<char>(i);
    Collector filter, plugin;
    EXPECT_EQ(1, send(PLUSIN_CMD_FILTER_ATTACH, 4, nullptr, 0, filter.Handle()));
    ASSERT_TRUE(filter.WaitFor(1));
    EXPECT_EQ(PLUSIN_CMD_FILTER_ATTACH_RSP, filter.Got()[0].dwData);
    EXPECT_EQ(plugin::MakeBody(4, nullptr, 0), filter.Got()[0].data);

    EXPECT_EQ(0, send(PLUSIN_CMD_ORDER_INSERT, 7, order.data(), order.size(), plugin.Handle()));
    ASSERT_TRUE(filter.WaitFor(2));
    EXPECT_EQ(PLUSIN_CMD_FILTER_ORDER_INSERT, filter.Got()[1].dwData);
    EXPECT_EQ(plugin::MakeBody(0, order.data(), order.size()), filter.Got()[1].data);
    // A record of another size and 0x8018 are not the filter's.
    send(PLUSIN_CMD_ORDER_INSERT, 8, order.data(), order.size() - 1, plugin.Handle());
    send(PLUSIN_CMD_ORDER_INSERT_DIRECT, 9, order.data(), order.size(), plugin.Handle());

    // Detached by a plug-in that is not the filter: later orders are not forwarded.
    EXPECT_EQ(1, send(PLUSIN_CMD_FILTER_DETACH, 5, nullptr, 0, plugin.Handle()));
    ASSERT_TRUE(plugin.WaitFor(1));
    EXPECT_EQ(PLUSIN_CMD_FILTER_DETACH_RSP, plugin.Got()[0].dwData);
    send(PLUSIN_CMD_ORDER_INSERT, 10, order.data(), order.size(), plugin.Handle());

    // A filter that never registered and then ends is cleared by the liveness check.
    {
        Collector gone;
        send(PLUSIN_CMD_FILTER_ATTACH, 6, nullptr, 0, gone.Handle());
        ASSERT_TRUE(gone.WaitFor(1));
    }
    CPlusin::CheckAlive();
    CPlusin::HoldSendsForTest(true);
    send(PLUSIN_CMD_ORDER_INSERT, 11, order.data(), order.size(), plugin.Handle());
    EXPECT_EQ(0u, CPlusin::QueuedForTest());
    CPlusin::HoldSendsForTest(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2u, filter.Got().size());
    EXPECT_EQ(1u, plugin.Got().size());
}

// A plug-in whose handler sleeps holds no other back (each receiver has its own queue and
// connection, the protocol's 10 s limit applies), also when what it was sent fills its
// connection; each receiver gets its messages in the order they were queued.
TEST_F(HostFixture, SlowPluginHoldsNoOtherBack) {
    struct Case {
        int slowMessages;
        size_t size;  // of each of the slow plug-in's messages
    };
    for (const Case& c : {Case{2, 2}, Case{40, 60000}}) {
        SCOPED_TRACE(c.slowMessages);
        std::atomic<bool> slowDone{false};
        std::mutex lock;
        std::vector<std::string> slowGot;
        qm::PeerWindow slow(
            [&](const qm::PeerMessage& m) {
                if (slowGot.empty()) std::this_thread::sleep_for(std::chrono::seconds(3));
                std::lock_guard<std::mutex> g(lock);
                slowGot.push_back(m.data.substr(4));
                if (static_cast<int>(slowGot.size()) == c.slowMessages) slowDone = true;
                return int64_t(1);
            },
            qm::PeerQueue{});
        Collector fast;
        std::vector<std::string> slowSent;
        for (int i = 0; i < c.slowMessages; ++i) {
            std::string body = "A" + std::to_string(i + 1);
            body.resize(c.size, '.');
            slowSent.push_back(body);
        }
        CPlusin::HoldSendsForTest(true);
        CPlusin::PushMessage(slow.Handle(), PLUSIN_CMD_PUSH_TRADE, slowSent[0].data(), c.size, 0);
        CPlusin::PushMessage(fast.Handle(), PLUSIN_CMD_PUSH_TRADE, "B1", 2, 0);
        for (int i = 1; i < c.slowMessages; ++i)
            CPlusin::PushMessage(slow.Handle(), PLUSIN_CMD_PUSH_TRADE, slowSent[i].data(), c.size, 0);
        CPlusin::HoldSendsForTest(false);
        // The fast plug-in's second message is queued after the slow one's connection is full.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        CPlusin::PushMessage(fast.Handle(), PLUSIN_CMD_PUSH_TRADE, "B2", 2, 0);
        // Both of the fast plug-in's messages come while the slow one still sleeps on its first.
        ASSERT_TRUE(fast.WaitFor(2, 2300));
        EXPECT_FALSE(slowDone.load());
        EXPECT_EQ(plugin::MakeBody(0, "B1", 2), fast.Got()[0].data);
        EXPECT_EQ(plugin::MakeBody(0, "B2", 2), fast.Got()[1].data);
        for (int i = 0; i < 200 && !slowDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> g(lock);
        EXPECT_TRUE(slowGot == slowSent) << slowGot.size() << " of " << slowSent.size();
    }
}

// A burst to one plug-in: once every frame is written the host still reads the plug-in's
// answers, so the plug-in never blocks writing them and drops none of the frames behind.
TEST_F(HostFixture, BurstToOnePluginArrivesWhole) {
    for (int burst : {2000, 5000}) {
        SCOPED_TRACE(burst);
        Collector r;
        for (int i = 0; i < burst; ++i) {
            const std::string n = std::to_string(i);
            ASSERT_TRUE(CPlusin::PushMessage(r.Handle(), PLUSIN_CMD_PUSH_TRADE, n.data(), n.size(), 0));
        }
        r.WaitFor(static_cast<size_t>(burst), 20000);
        const std::vector<qm::PeerMessage> got = r.Got();
        ASSERT_EQ(static_cast<size_t>(burst), got.size());
        for (int i = 0; i < burst; ++i) {
            const std::string n = std::to_string(i);
            ASSERT_EQ(plugin::MakeBody(0, n.data(), n.size()), got[static_cast<size_t>(i)].data) << i;
        }
    }
}

// A plug-in whose messages wait for room gets them as soon as it takes them again, while the
// queues of other plug-ins never empty.
TEST_F(HostFixture, WaitingPluginServedWhileOthersAreBusy) {
    constexpr int kSlowMessages = 40;
    std::atomic<int> slowGot{0};
    qm::PeerWindow slow(
        [&](const qm::PeerMessage&) {
            if (slowGot == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ++slowGot;
            return int64_t(1);
        },
        qm::PeerQueue{});
    std::atomic<long> busyGot{0};
    std::vector<std::unique_ptr<qm::PeerWindow>> busy;
    std::vector<int32_t> busyHandles;
    for (int i = 0; i < 32; ++i) {
        busy.emplace_back(new qm::PeerWindow(
            [&](const qm::PeerMessage&) {
                ++busyGot;
                return int64_t(1);
            },
            qm::PeerQueue{}));
        busyHandles.push_back(busy.back()->Handle());
    }
    const std::string body(60000, '.');
    for (int i = 0; i < kSlowMessages; ++i)
        ASSERT_TRUE(CPlusin::PushMessage(slow.Handle(), PLUSIN_CMD_PUSH_TRADE, body.data(), body.size(), 0));
    // The busy plug-ins' queues are kept filled until the slow one has all or 5 s passed.
    const auto t0 = std::chrono::steady_clock::now();
    while (slowGot < kSlowMessages && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
        if (CPlusin::QueuedForTest() < 20000) CPlusin::PushMessages(busyHandles, PLUSIN_CMD_PUSH_TRADE, "x", 1, 0);
        else std::this_thread::yield();
    }
    EXPECT_EQ(kSlowMessages, slowGot.load()) << busyGot.load() << " busy messages handled";
    EXPECT_GT(busyGot.load(), 0);
}

// A program that ends while the host runs (no Stop) ends its send thread and exits cleanly.
TEST(PluginHostEnd, ExitWithoutStopEndsTheSendThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qm::PeerWindow mainWindow([](const qm::PeerMessage&) { return int64_t(1); }, qm::PeerQueue{});
            Collector plugin;
            FakeShell shell(mainWindow.Handle());
            if (!CPlusin::Start(&shell)) std::_Exit(3);
            CPlusin::PushMessage(plugin.Handle(), PLUSIN_CMD_ACTIVATE, nullptr, 0, 0);
            if (!plugin.WaitFor(1)) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A plug-in that needs the current instrument is started with it as one argument, blanks and
// "&" included.
TEST_F(HostFixture, CurrentInstrumentPassedToPluginsThatNeedIt) {
    // The double registers as "Double".
    const std::string exe = Program("Needs", Descriptor("Double", "MainMenu", 0, 1));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(exe, false));
    shell.windows = false;
    Collector seen;
    ::setenv("PLUGIN_DOUBLE_REGISTER", "0", 1);
    ::setenv("PLUGIN_DOUBLE_REPORT", std::to_string(seen.Handle()).c_str(), 1);
    CPlusin::SetCurrentInstrument("SP m2509&m2601");
    CPlusin::StartPlugin("Double");
    ASSERT_TRUE(seen.WaitFor(1));
    ::unsetenv("PLUGIN_DOUBLE_REGISTER");
    ::unsetenv("PLUGIN_DOUBLE_REPORT");
    CPlusin::SetCurrentInstrument("");
    PluginInfo info;
    ASSERT_TRUE(CPlusin::GetPluginInfo("Double", info));
    ASSERT_EQ(1u, info.Instances.size());
    const int32_t pid = qm::PeerWindowPid(info.Instances.begin()->first);
    const std::string argv = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_EQ(exe + '\0' + std::to_string(mainWindow.Handle()) + '\0' + "CurrentInstrumentID=SP m2509&m2601" + '\0',
              argv);
}
