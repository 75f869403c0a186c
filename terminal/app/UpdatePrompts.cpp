// The updater's questions, messages, progress pop-up, close request and program start in the
// running terminal.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/thread.h>

#include "platform/win/Version.h"
#include "terminal/app/Handoffs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/Update.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/util/gui/PopMsgWin.h"
#include "terminal/util/gui/ShellEvents.h"

extern char** environ;

namespace qmupd {
namespace {

const char* const kCaption = "Quillmarsh升级提示";

long StyleOf(int ask) {
    switch (ask) {
    case kAskYesNo: return wxYES_NO | wxICON_QUESTION | wxSTAY_ON_TOP;
    case kAskOkCancel: return wxOK | wxCANCEL | wxICON_QUESTION | wxSTAY_ON_TOP;
    default: return wxOK | wxICON_INFORMATION | wxSTAY_ON_TOP;
    }
}

int AnswerOf(int box, int ask) {
    switch (box) {
    case wxYES:
    case wxID_YES: return kAnswerYes;
    case wxNO:
    case wxID_NO: return kAnswerNo;
    case wxCANCEL:
    // A yes/no question has no cancel answer, so a cancelled box counts as no.
    case wxID_CANCEL: return ask == kAskYesNo ? kAnswerNo : kAnswerCancel;
    default: return kAnswerOk;
    }
}

// The box is one of the toolkit's own dialogs, so that it is a window of this program like
// any other; tests that answer boxes answer it as well.
int ShowUpdateBox(const std::string& text, int ask) {
    const wxString caption = wxString::FromUTF8(kCaption);
    if (ModalBoxesAnswered()) return AnswerOf(ShowModalBox(wxString::FromUTF8(text), caption, StyleOf(ask)), ask);
    wxGenericMessageDialog dlg(nullptr, wxString::FromUTF8(text), caption, StyleOf(ask));
    return AnswerOf(dlg.ShowModal(), ask);
}

// Can be called from any thread. The GUI thread shows the box directly, since waiting there for
// its own queue would never end; other threads queue the box and wait for the answer. Without an
// application object the question counts as refused.
int AskOnGuiThread(const std::string& text, int ask, const std::atomic<bool>& stopping) {
    const int refused = ask == kAskYesNo ? kAnswerNo : kAnswerCancel;
    if (!wxTheApp) return refused;
    if (wxThread::IsMain()) return ShowUpdateBox(text, ask);
    // Shared with the queued call, because this function may return on stopping while the box is
    // still queued or open. The late answer then still has a promise to be stored in.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([answer, text, ask]() { answer->set_value(ShowUpdateBox(text, ask)); });
    // The wait is cut into 50 ms pieces so that stopping is noticed even while nobody answers the
    // box.
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (stopping) return refused;
    return result.get();
}

class PopupProgress : public IUpdateProgress {
public:
    explicit PopupProgress(const PopMsgWinParam& p) : m_win(p) {}
    bool WaitReady() override { return m_win.WaitWindowReady(); }
    void Show(const std::string& utf8, bool noNewline, bool noTime) override {
        m_win.ShowMsgEx(false, true, noNewline, noTime, wxString::FromUTF8(utf8));
    }
    void ShowDefault(const std::string& utf8) override { m_win.ShowMsg(wxString::FromUTF8(utf8)); }
    bool OkPressed() const override { return m_win.IsOkPressed(); }

private:
    CPopMsgWin m_win;
};

std::unique_ptr<IUpdateProgress> MakePopupProgress() {
    PopMsgWinParam p;
    p.Width = 720;
    p.Height = 480;
    p.CenterInWorkArea();
    p.HasSysMenu = false;
    p.HasMinMax = false;
    p.MsgNoShow = 0;
    p.MsgAppend = 1;
    p.MsgNoNewline = 0;
    p.MsgNoTime = 1;
    std::snprintf(p.Title, sizeof p.Title, "%s", "升级Quillmarsh");
    return std::unique_ptr<IUpdateProgress>(new PopupProgress(p));
}

// True means that the process was created, not that the program went on to do its work. The
// program gets its own path as the sole argument and inherits this environment.
bool StartDetached(const std::string& path) {
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so 0 is the success value.
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Someone must wait for the child or it stays a zombie after it ends. The detached thread does
    // so without holding up the caller, and it copies pid because this frame is gone by then.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool CloseReportWindowFromAnyThread() {
    if (!wxTheApp) return false;
    if (wxThread::IsMain()) return Updater::CloseReportWindow();
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    wxTheApp->CallAfter([done]() { done->set_value(Updater::CloseReportWindow()); });
    // After one second this reports false, yet the queued call stays in place and may still close
    // the window later. The shared promise keeps that late call valid.
    if (result.wait_for(std::chrono::seconds(1)) != std::future_status::ready) return false;
    return result.get();
}

} // namespace

UpdateEnv DefaultUpdateEnv() {
    UpdateEnv env;
    PrependProgramDir(env.ProgramDir);
    // The paths are joined by plain concatenation, so the folder needs its final '/': "/opt/qm"
    // becomes "/opt/qm/", and the key file "/opt/qm/UpdateKey.pem".
    if (!env.ProgramDir.empty() && env.ProgramDir.back() != '/') env.ProgramDir += '/';
    env.LocalVersion = qm::VersionText();
    env.KeyFile = env.ProgramDir + "UpdateKey.pem";
    env.Ask = AskOnGuiThread;
    env.MakeProgress = MakePopupProgress;
    env.CloseReportWindow = CloseReportWindowFromAnyThread;
    env.StartProgram = StartDetached;
    return env;
}

} // namespace qmupd
