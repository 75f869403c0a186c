// What the main window's source files share: the peer-send wait and the small look-ups of the
// settings, the layout file and the layout host's pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class CfgMgr;
class ybAuiNotebook;
class wxWindow;

namespace mainframe {

// How long a send to the viewer or the launcher may wait for its answer.
constexpr int32_t kPeerSendWaitMs = 5000;

// The settings once they are loaded; null before.
CfgMgr* LoadedCfg();
// "layout.xml" beside the program.
wxString LayoutFilePath();
// Every page window of the layout host, in page order.
std::vector<wxWindow*> PageWindows(ybAuiNotebook* host);
// A line (GBK) of the shell's daily log.
void ShellLog(const std::string& text);

} // namespace mainframe
