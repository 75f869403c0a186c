// The plug-in manager dialog on a display: its rows follow the host, selecting shows the
// summary, unregistering removes user plug-ins and refuses a system one with one box.
#include "terminal/pluginhost/PlusInMgrDlg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <wx/app.h>

#include <wx/stattext.h>

#include "platform/desktop/PeerWindows.h"
#include "shared/PluginProtocol.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/WriteLog.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/platform/desktop/PeerCollector.h"
#include "tests/pluginhost/FakeShell.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The summary is the id followed by " in short", so "User" gives "User in short", the label
// awaited after its row is selected.
std::string Descriptor(const std::string& appId) {
    return "<Plugin><APPID>" + appId + "</APPID><StartWhenRegist>0</StartWhenRegist><MenuPosition>MainMenu" +
           "</MenuPosition><MenuName>" + appId + "</MenuName><Summary>" + appId + " in short</Summary>" +
           "<Description>" + appId + " at length</Description></Plugin>";
}

} // namespace

TEST(PlusInMgrDlg, RowsFollowTheHostAndSystemPluginsStay) {
    if (!wxtest::HaveDisplay()) GTEST_SKIP() << "no display";
    // mkdtemp replaces the six X in place, so the string must be writable, and dir is copied only
    // once the final name is known.
    std::string base = ::testing::TempDir() + "pluginmgrXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(&base[0]));
    const std::string dir = base;
    // The texts of the language table beside the test program.
    ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
    // Set after the language table has been loaded: from here the program folder is the temporary
    // one, where the two plug-in lists lie.
    qm::ScopedProgramDir programDir(dir);
    ::mkdir((dir + "/plugin").c_str(), 0700);
    // The two kinds are filed differently: the system list names Sys bare, with its descriptor in
    // "plugin", while the user list holds User's full path, and its descriptor is that path plus
    // ".xml".
    WriteFile(dir + "/plugin/Sys.xml", Descriptor("Sys"));
    WriteFile(dir + "/system.plugin", "Sys\r\n");
    WriteFile(dir + "/User.xml", Descriptor("User"));
    WriteFile(dir + "/user.plugin", dir + "/User\r\n");
    // The main window's endpoint: the host runs on the GUI thread, as in the terminal.
    qm::PeerWindow mainWindow([](const qm::PeerMessage& m) { return static_cast<int64_t>(CPlusin::OnCopyData(m)); },
                              [](std::function<void()> job) { wxTheApp->CallAfter(job); }, qm::kPeerSendLimitMs);
    FakeShell shell(mainWindow.Handle());
    ASSERT_TRUE(CPlusin::Start(&shell));
    CPlusin::LoadPlugins();

    auto* dlg = new PlusInMgrDlg(nullptr);
    // The callback holds the bare dialog pointer, so it must be taken back before the dialog is
    // destroyed.
    CPlusin::SetManagerRows([dlg](const std::string& appId, const PluginInfo& info) { dlg->UpdatePluginRow(appId, info); });
    dlg->Show();
    wxtest::Settle(dlg);
    wxExtListCtrl* list = dlg->List();
    // The system plug-in comes first, then the user one. The checks read the id from column 0, the
    // path from column 1 and the status from column 2.
    ASSERT_EQ(2, list->GetItemCount());
    EXPECT_EQ("Sys", list->GetItemText(0, 0));
    EXPECT_EQ(wxString::FromUTF8(dir + "/User"), list->GetItemText(1, 1));
    EXPECT_EQ(LangText("GUI_PLUSIN_STATUS_NOT_STARTED"), list->GetItemText(1, 2));

    // An instance of User registers: its row turns to started.
    Collector receiver;
    PluginRegisterInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.AppID, "User");
    info.Version = plugin::kLibraryVersion;
    info.PluginWindow = 55;
    const std::string body = plugin::MakeBody(0, &info, sizeof(info));
    qm::PeerSend sent = qm::PeerSend::Gone;
    // The endpoint queues its handler to the GUI thread with CallAfter, so this thread has to go
    // on handling events while the message is under way. The send therefore runs on a second
    // thread.
    std::thread plugin([&] {
        sent = qm::SendPeer(mainWindow.Handle(), qm::PEER_WM_COPYDATA, static_cast<uint64_t>(receiver.Handle()),
                            PLUSIN_CMD_REGISTER, body.data(), static_cast<uint32_t>(body.size()));
    });
    EXPECT_TRUE(wxtest::WaitFor([&] { return list->GetItemText(1, 2) == LangText("GUI_PLUSIN_STATUS_STARTED"); }, 5000));
    // Joined before sent is read, since the other thread writes it and uses body and receiver by
    // reference.
    plugin.join();
    EXPECT_EQ(qm::PeerSend::Delivered, sent);

    // Selecting a row shows its summary.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The result is dropped on purpose: after a timeout the comparison below fails and prints the
    // label actually shown.
    wxtest::WaitFor([&] { return dlg->SummaryText()->GetLabel() == "User in short"; }, 2000);
    EXPECT_EQ("User in short", dlg->SummaryText()->GetLabel());
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "PlusInMgrDlg_Rows");

    // Both selected, unregister: User goes, Sys stays with one box.
    int boxes = 0;
    // Answers each box at once with wxOK, so no modal loop waits for a user, and counts it.
    SetModalBoxHook([&](const wxString&, const wxString&, long) {
        ++boxes;
        return wxOK;
    });
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The handler is called directly, not through a click, so the box count and the rows can be
    // checked as soon as it returns.
    wxCommandEvent press(wxEVT_BUTTON, 2);
    dlg->OnUnregister(press);
    EXPECT_EQ(1, boxes);
    ASSERT_EQ(1, list->GetItemCount());
    EXPECT_EQ("Sys", list->GetItemText(0, 0));
    // The receiver's handle went out as the sender of the registration, so the host's messages to
    // User arrive here; the last of them must be the quit command.
    ASSERT_TRUE(receiver.WaitFor(2));
    EXPECT_EQ(PLUSIN_CMD_QUIT, receiver.Got().back().dwData);
    // The hook refers to the local counter and the row callback to the dialog, so both are cleared
    // before either goes away. The host stops while the shell and the endpoint, both locals, still
    // exist.
    SetModalBoxHook(nullptr);
    CPlusin::SetManagerRows(nullptr);
    dlg->Destroy();
    CPlusin::Stop();
}

// The dialog writes its creation line to the module log, as every dialog of the terminal does.
TEST(PlusInMgrDlg, CreationLineGoesToTheModuleLog) {
    if (!wxtest::HaveDisplay()) GTEST_SKIP() << "no display";
    std::string dir = ::testing::TempDir() + "pluginmgrlogXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(&dir[0]));
    const std::string path = dir + "/module.log";
    CWriteLog log(1, path.c_str());
    SetAppModuleLog(&log);
    auto* dlg = new PlusInMgrDlg(nullptr);
    // Only the constructor runs with the log set; the pointer is cleared before the local log goes
    // out of scope.
    SetAppModuleLog(nullptr);
    // Read while the log object is still alive, so the line must reach the disk without waiting
    // for its destructor.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text stops at the bracket after the file name, so what follows there may change without
    // breaking the test.
    EXPECT_NE(std::string::npos, text.find("wxDialog:Create,02,[PlusInMgrDlg.cpp][")) << text;
    EXPECT_NE(std::string::npos, text.find(",ID=[" + std::to_string(dlg->GetId()) + "]")) << text;
    dlg->Destroy();
    // Destroy only schedules a top-level window for deletion; handling the pending events lets it
    // go before the test ends.
    wxTheApp->ProcessPendingEvents();
}
