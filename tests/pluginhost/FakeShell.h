// The main window and the display as the plug-in host sees them, for the host's tests.
#pragma once
#include <unistd.h>

#include <string>
#include <vector>

#include "terminal/pluginhost/Plusin.h"

// The main window and the display as the host sees them.
class FakeShell : public IPluginShell {
public:
    explicit FakeShell(int32_t main) : main(main) {}
    int32_t MainWindowHandle() override { return main; }
    // Kept as the key alone, or as key:arg when there is an argument, such as
    // "GUI_LOAD_FAILED:/x.xml".
    void ShowError(const std::string& key, const std::string& arg) override { boxes.push_back(key + (arg.empty() ? "" : ":" + arg)); }
    // Recorded as position and APPID, "3:Multi" for position 3. The host gets the same non-null
    // pointer for each panel; nothing is drawn behind it.
    void* CreatePanel(int position, const std::string&, const std::string& appId) override {
        panels.push_back(std::to_string(position) + ":" + appId);
        return &panelObject;
    }
    bool RemovePanel(int position, const std::string& appId) override {
        removed.push_back(std::to_string(position) + ":" + appId);
        return true;
    }
    void PluginMenuChanged(int32_t flags) override { menuChanges.push_back(flags); }
    bool WindowsAvailable() override { return windows; }
    // Handles are made up: 0 and 666 are no windows, while 777 is one that belongs to pid 1, so it
    // passes here and fails an owner check.
    bool IsWindow(uint32_t w) override { return w != 0 && w != 666; }
    int32_t WindowOwnerPid(uint32_t w) override { return w == 777 ? 1 : ownerPid; }
    std::string WindowTitle(uint32_t) override { return "title"; }
    bool OwnWindow(uint32_t) override { return true; }
    bool EmbedWindow(void*, uint32_t) override { return true; }
    void RefreshPanel(void*) override { ++refreshes; }
    int32_t ColorMode() override { return colorMode; }

    int32_t main;
    bool windows = true;
    // The tests' receivers live in this process, so its own pid makes their windows pass as the
    // sender's.
    int32_t ownerPid = ::getpid();
    int panelObject = 0;
    int refreshes = 0;
    int32_t colorMode = 0;
    // Grows with each call; a test that looks at one step clears them first.
    std::vector<std::string> boxes, panels, removed;
    std::vector<int32_t> menuChanges;
};

