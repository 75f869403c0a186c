// The terminal's command line: console mode ("ConsoleStart", the launcher's window handle,
// the account and a fourth argument that only counts) and the restart form
// ("KillOldAfterStartup", the old main window's handle).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CommandLineValues {
    bool ConsoleStartMode = false;
    int32_t ConsoleLauncherWnd = 0;
    std::string ConsoleAccount;
    bool RestartMode = false;  // first argument exactly "KillOldAfterStartup", handle present
    int64_t OldMainWnd = 0;
};

// args[0] is the program path. The console password is never taken from here.
CommandLineValues ParseCommandLine(const std::vector<std::string>& args);

// Process-wide start-up values, written by MyApp::OnInit only.
extern bool ConsoleStartMode;
extern int32_t ConsoleLauncherWnd;
extern CommandLineValues g_CommandLine;
