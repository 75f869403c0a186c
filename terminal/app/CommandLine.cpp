#include "terminal/app/CommandLine.h"

#include <cstdlib>
#include <strings.h>

bool ConsoleStartMode = false;
int32_t ConsoleLauncherWnd = 0;
CommandLineValues g_CommandLine;

CommandLineValues ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineValues v;
    // Each of the second to fourth arguments is read only when it is there.
    if (args.size() > 2) {
        v.ConsoleLauncherWnd = static_cast<int32_t>(std::atoi(args[2].c_str()));
        if (args.size() > 3) v.ConsoleAccount = args[3];
    }
    v.ConsoleStartMode = args.size() == 5 && strcasecmp(args[1].c_str(), "ConsoleStart") == 0;
    if (args.size() > 2 && args[1] == "KillOldAfterStartup") {
        v.RestartMode = true;
        v.OldMainWnd = std::atoll(args[2].c_str());
    }
    return v;
}
