// A folder that stands for the program's own, the host started with a main window played by
// the test, and plug-in programs (the plug-in double) with their descriptors.
#pragma once
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/PeerWindows.h"
#include "shared/PluginProtocol.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/pluginhost/Plusin.h"
#include "tests/pluginhost/FakeShell.h"

// readlink writes no end mark, so the string takes its length from n. A failed call leaves an
// empty path, and the result is empty too.
inline std::string BinDir() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    std::string path(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

// mkdtemp replaces the six X in place, so base then holds the real folder name. Empty on failure.
inline std::string TempDir() {
    std::string base = ::testing::TempDir() + "pluginhostXXXXXX";
    return ::mkdtemp(&base[0]) ? base : std::string();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The values go in unescaped, so they must be valid XML text as they are. An empty description
// makes a descriptor the host refuses.
inline std::string Descriptor(const std::string& appId, const std::string& menu = "MainMenu,Quote", int multi = 0,
                       int needInstrument = 0, const std::string& description = "long text") {
    return "<?xml version=\"1.0\"?>\n<Plugin><APPID>" + appId + "</APPID><StartWhenRegist>0</StartWhenRegist>" +
           "<MultiInstance>" + std::to_string(multi) + "</MultiInstance><NeedCurrentInstrumentID>" +
           std::to_string(needInstrument) + "</NeedCurrentInstrumentID><MenuPosition>" + menu +
           "</MenuPosition><MenuName>" + appId + " menu</MenuName><Summary>short</Summary><Description>" +
           description + "</Description></Plugin>\n";
}

// A folder that stands for the program's own, with plug-in descriptors in it.
class HostFixture : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, which matters: the folder must exist
    // before it becomes the program's own, and the shell needs the handle of a window already
    // made.
    HostFixture()
        : dir(TempDir()),
          programDir(dir),
          mainWindow([](const qm::PeerMessage& m) { return static_cast<int64_t>(CPlusin::OnCopyData(m)); },
                     qm::PeerQueue{}),
          shell(mainWindow.Handle()) {}
    void SetUp() override { ASSERT_TRUE(CPlusin::Start(&shell)); }
    // The host's state is static and keeps a pointer to shell, so it is stopped while shell still
    // lives. Some tests have called Stop themselves by then, so a second Stop must do no harm.
    void TearDown() override {
        CPlusin::Stop();
        CPlusin::SetSendLimitForTest(0);
    }
    // A plug-in program (the plug-in double) with its descriptor; its path.
    std::string Program(const std::string& name, const std::string& descriptor) {
        const std::string path = dir + "/" + name;
        // A hard link gives the double a path of its own under dir; where that fails, as across
        // file systems, a symbolic link stands in.
        if (::link((BinDir() + "/plugin_double").c_str(), path.c_str()) != 0)
            ::symlink((BinDir() + "/plugin_double").c_str(), path.c_str());
        WriteFile(path + ".xml", descriptor);
        return path;
    }
    // A registration from the test's own receiver, sent through the main window.
    qm::PeerSend Register(int32_t receiver, const char* appId, int pos, uint32_t version = 0x01000001,
                          int32_t window = 55, int32_t requestId = 3) {
        PluginRegisterInfo info;
        // The struct is sent as raw bytes, so fields not set below must be zero. This also ends
        // AppID, as strncpy stops one byte short of its size.
        std::memset(&info, 0, sizeof(info));
        std::strncpy(info.AppID, appId, sizeof(info.AppID) - 1);
        info.PluginWindow = window;
        info.DisplayPos = pos;
        info.Version = version;
        const std::string body = plugin::MakeBody(requestId, &info, sizeof(info));
        // The body is the four-byte request id followed by the struct. Delivered says only that
        // the message arrived: a refused registration gives it too, and the verdict comes to
        // receiver as PLUSIN_CMD_REGISTER_RSP with the same request id.
        return qm::SendPeer(mainWindow.Handle(), qm::PEER_WM_COPYDATA, static_cast<uint64_t>(receiver),
                            PLUSIN_CMD_REGISTER, body.data(), static_cast<uint32_t>(body.size()));
    }
    std::string dir;
    qm::ScopedProgramDir programDir;
    qm::PeerWindow mainWindow;
    FakeShell shell;
};
