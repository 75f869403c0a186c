/*
 * Shows running message text in a pop-up window that lives on the GUI thread, while texts may come
 * from other threads. The CPopMsgWin object and the window's handlers meet in a reference-counted
 * Shared block: the constructor queues Create, ShowMsgEx leads to Apply, and the destructor leads
 * to Destroy. Texts are dropped until Create has set Ready, so a caller that needs its first text
 * shown calls WaitWindowReady before. A user's close usually just hides the window, and the
 * destructor reports to the owner whether OK was pressed.
 */
#include "terminal/util/gui/PopMsgWin.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include "platform/desktop/ModelessBesideModal.h"
#include "platform/desktop/TextBoxScrollBar.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/NoticeMarks.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// strncpy writes no terminator when src fills the space, so the last byte is set by hand. The size
// must be at least 1.
void CopyText(char* dst, size_t size, const char* src) {
    std::strncpy(dst, src, size - 1);
    dst[size - 1] = '\0';
}

// Red is in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
wxColour FromColorRef(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

const int kStopWaitMs = 2000;

// The pop-up never keeps the program running on its own.
class PopMsgFrame : public wxFrame {
public:
    using wxFrame::wxFrame;
    ~PopMsgFrame() override { ReleaseKeyboard(); }
    bool ShouldPreventAppExit() const override { return false; }
    // A notice: a text that comes while the user types elsewhere leaves the keyboard there.
    bool Show(bool show = true) override {
        // The hold is taken only when a hidden window is about to appear, and before the base
        // class shows it.
        if (show && !IsShown()) m_keyboardHeld = qm::PrepareShowWithoutActivation(this);
        if (!show) ReleaseKeyboard();
        return wxFrame::Show(show);
    }
    // The user turned to the window: the keys follow the pointer again.
    void ReleaseKeyboard() {
        qm::ReleaseKeyboardHold(m_keyboardHeld);
        // Zeroed so that a click, a hide and the destructor, which all come here, do not hand over
        // the same hold twice.
        m_keyboardHeld = 0;
    }

private:
    unsigned long m_keyboardHeld = 0;
};

// Another window that keeps the program running is still there: a close is the user's.
bool OtherMainWindowLives(const wxWindow* self) {
    for (wxWindow* w : wxTopLevelWindows) {
        // Windows already on their way out do not count. Other pop-ups do not either, since their
        // ShouldPreventAppExit is false, so two of them cannot keep each other alive.
        if (w == self || w->IsBeingDeleted() || wxPendingDelete.Member(w)) continue;
        if (static_cast<wxTopLevelWindow*>(w)->ShouldPreventAppExit()) return true;
    }
    return false;
}

} // namespace

wxString PopMsgTimePrefix() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return wxString::Format("%02d:%02d:%02d.%03d ", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

PopMsgWinParam::PopMsgWinParam() {
    SwitchDesktop = false;
    ShowOkButton = true;
    ShowCancelButton = false;
    ClearOnClose = true;
    ToolWindow = false;
    TopMost = false;
    HasCaption = true;
    HasMinMax = true;
    HasSysMenu = true;
    EditClientEdge = true;
    HasBorder = false;
    Sizable = true;
    ClientEdge = true;
    Popup = true;
    Child = false;
    Visible = 1;
    X = 100;
    Y = 100;
    Width = 320;
    Height = 240;
    // Zero means no limit: PopMsgNextText trims only for a positive value.
    TextLimit = 0;
    TextColor = 0;
    BackColor = 0xF8F8F8;
    CopyText(Title, sizeof Title, "");
    CopyText(OkText, sizeof OkText, "确定");
    CopyText(CancelText, sizeof CancelText, "取消");
    MsgNoShow = 0;
    MsgAppend = 1;
    MsgNoNewline = 0;
    MsgNoTime = 0;
    DeleteOnClose = 0;
    Owner = nullptr;
    ResultID = 1000;
}

// Set Width and Height before this call. On a 1920-pixel-wide area that starts at 0, a width of
// 320 gives X = 800.
void PopMsgWinParam::CenterInWorkArea() {
    const wxRect area = wxDisplay(0u).GetClientArea();
    X = (area.GetRight() + 1 - area.GetLeft() - Width) / 2;
    Y = (area.GetBottom() + 1 - area.GetTop() - Height) / 2;
}

wxString PopMsgNextText(const wxString& current, bool append, bool noNewline, bool noTime, const wxString& text,
                        int32_t textLimit, const wxString& timePrefix) {
    wxString out = append ? current : wxString();
    // The 20 leaves room for the 13-character time prefix and the line end. With a limit of 100,
    // 70 characters present and 15 new, 70 > 65 holds, so a space and the last 35 characters are
    // kept. The signed casts let the right side go negative for a long text instead of wrapping
    // round.
    if (append && textLimit > 0 &&
        static_cast<long>(out.length()) > static_cast<long>(textLimit) - static_cast<long>(text.length()) - 20)
        out = " " + out.Mid(out.length() / 2);
    if (!noTime) out += timePrefix;
    out += text;
    if (!noNewline) out += "\r\n";
    // Halving may not be enough for a long new text, so the end is cut to hold the limit in any
    // case.
    if (textLimit > 0 && out.length() > static_cast<size_t>(textLimit)) out.Truncate(static_cast<size_t>(textLimit));
    return out;
}

// Queued calls hold a shared_ptr to this block, so it stays valid after the CPopMsgWin is deleted.
// The atomics are what other threads may read; Param is filled before Create is queued.
struct CPopMsgWin::Shared : std::enable_shared_from_this<CPopMsgWin::Shared> {
    PopMsgWinParam Param;
    CPopMsgWin* Self = nullptr;
    // GUI thread only.
    wxFrame* Frame = nullptr;
    wxTextCtrl* Text = nullptr;
    wxButton* Ok = nullptr;
    wxButton* Cancel = nullptr;
    std::atomic<bool> Ready{false};
    std::atomic<bool> Gone{false};
    std::atomic<bool> OkPressed{false};
    // Set first by the destructor, so that a Create or Apply still in the queue does nothing.
    std::atomic<bool> Ending{false};
    // Closes by the user that hid the window; a text carries the count of its call.
    std::atomic<unsigned> Closes{0};
    std::mutex Mutex;
    std::condition_variable Cv;
    // Guarded by Mutex; the destructor on another thread waits for it.
    bool Destroyed = false;

    void Layout() {
        if (!Frame) return;
        const wxSize c = Frame->GetClientSize();
        const bool button = Ok || Cancel;
        const int by = c.y - 30;
        if (Ok && Cancel) {
            // 250 is two buttons of 100 and a gap of 50. In a client width of 320 they start at 35
            // and 185, with 35 left over on the right.
            const int x = (c.x - 250) / 2;
            Ok->SetSize(x, by, 100, 24);
            Cancel->SetSize(x + 150, by, 100, 24);
        } else if (Ok) {
            Ok->SetSize((c.x - 100) / 2, by, 100, 24);
        } else if (Cancel) {
            Cancel->SetSize((c.x - 100) / 2, by, 100, 24);
        }
        // 8 is the margin above and below, 36 the button strip: a height of 240 gives 196, so the
        // box ends at 200 and the buttons start at 210. Tiny windows give 0, not a negative size.
        const int textHeight = std::max(0, c.y - 8 - (button ? 36 : 0));
        Text->SetSize(4, 4, std::max(0, c.x - 8), textHeight);
        // A window manager's title bar within the window's size can leave the box too short
        // for a scroll bar.
        qm::FitVerticalScrollBar(Text, textHeight);
    }

    void Create() {
        if (Ending || !wxTheApp) return;
        const PopMsgWinParam& p = Param;
        long style = 0;
        if (p.HasCaption) style |= wxCAPTION;
        if (p.HasMinMax) style |= wxMINIMIZE_BOX | wxMAXIMIZE_BOX;
        if (p.HasSysMenu) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
        if (p.HasBorder) style |= wxBORDER_SIMPLE;
        if (p.Sizable) style |= wxRESIZE_BORDER;
        if (p.TopMost) style |= wxSTAY_ON_TOP;
        if (p.ToolWindow) style |= wxFRAME_TOOL_WINDOW;
        if (!p.HasCaption && !p.HasBorder && !p.Sizable) style |= wxBORDER_NONE;
        Frame = new PopMsgFrame(p.Owner, wxID_ANY, wxString::FromUTF8(p.Title), wxPoint(p.X, p.Y),
                            wxSize(p.Width, p.Height), style);
        // Outside the modal dialogs of the program: the window takes its clicks, keys and close
        // box while one is up. A modal dialog's grab holds the input of its window group, and
        // the toolkit drops the close of a window that is no dialog while a modal dialog runs.
        qm::KeepOwnWindowGroup(Frame);
        Frame->SetExtraStyle(Frame->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
        Frame->SetBackgroundColour(FromColorRef(p.BackColor));
        Frame->SetIcon(NoticeMarkIcon(NoticeMark::Information));
        const wxFont font(wxFontInfo(wxSize(0, 12)).FaceName(MapFontFace(wxString::FromUTF8("宋体"))));
        Text = new wxTextCtrl(Frame, kTextId, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY |
                                  (p.EditClientEdge ? wxBORDER_SUNKEN : wxBORDER_NONE));
        Text->SetFont(font);
        // The box is white; its text stands on BackColor.
        Text->SetForegroundColour(FromColorRef(p.TextColor));
        Text->SetBackgroundColour(*wxWHITE);
        // A multi-line box of this toolkit takes no length limit: PopMsgNextText keeps it.
        if (p.ShowOkButton) {
            Ok = new wxButton(Frame, kOkId, wxString::FromUTF8(p.OkText));
            Ok->SetFont(font);
        }
        if (p.ShowCancelButton) {
            Cancel = new wxButton(Frame, kCancelId, wxString::FromUTF8(p.CancelText));
            Cancel->SetFont(font);
        }
        // Called by hand because the size handler is bound only further down.
        Layout();
        // Mouse events do not travel up to the frame, so each child has to release the keyboard
        // itself. Buttons that were not asked for are null here.
        for (wxWindow* w : {static_cast<wxWindow*>(Text), static_cast<wxWindow*>(Ok), static_cast<wxWindow*>(Cancel)})
            if (w)
                w->Bind(wxEVT_LEFT_DOWN, [frame = Frame](wxMouseEvent& e) {
                    static_cast<PopMsgFrame*>(frame)->ReleaseKeyboard();
                    e.Skip();
                });
        // The handlers reach the state through a weak pointer: the window may outlive it.
        std::weak_ptr<Shared> weak = shared_from_this();
        Frame->Bind(wxEVT_SIZE, [weak](wxSizeEvent& e) {
            e.Skip();
            if (auto s = weak.lock()) s->Layout();
        });
        Frame->Bind(wxEVT_BUTTON, [weak](wxCommandEvent& e) {
            auto s = weak.lock();
            if (!s || !s->Frame || e.GetId() != kOkId) return;
            // Set before Close, because the close may queue the deletion of the object whose
            // destructor reports this flag.
            s->OkPressed = true;
            s->Frame->Close();
        });
        Frame->Bind(wxEVT_CLOSE_WINDOW, [weak](wxCloseEvent& e) {
            auto s = weak.lock();
            // The close goes through when the state is gone, when it cannot be vetoed, or when no
            // other main window lives, so a pop-up does not linger after the program's windows.
            // Otherwise the window is only hidden and can show the next text.
            if (!s || !s->Frame || !e.CanVeto() || !OtherMainWindowLives(s->Frame)) {
                e.Skip();
                return;
            }
            e.Veto();
            s->Frame->Hide();
            if (s->Param.ClearOnClose) s->Text->Clear();
            // From here on, texts queued before this close carry an older count, and Apply can
            // tell them apart.
            ++s->Closes;
            if (s->Param.DeleteOnClose && s->Self) {
                CPopMsgWin* self = s->Self;
                // Cleared so that a second close cannot queue a second delete. The deletion itself
                // is posted because it destroys the frame whose handler is running now. With
                // DeleteOnClose the object must come from new, and its creator must not delete it
                // after such a close.
                s->Self = nullptr;
                wxTheApp->CallAfter([self]() { delete self; });
            }
        });
        Frame->Bind(wxEVT_DESTROY, [weak](wxWindowDestroyEvent& e) {
            e.Skip();
            auto s = weak.lock();
            // Destroy events of child windows travel up to the frame as well, so the sender is
            // checked before the pointers are dropped.
            if (s && s->Frame && e.GetEventObject() == s->Frame) {
                s->Frame = nullptr;
                s->Text = nullptr;
                s->Ok = s->Cancel = nullptr;
                s->Ready = false;
                s->Gone = true;
            }
        });
        if (p.Visible) Frame->Show();
        // Set last: once it is true, other threads start to send texts, which need the finished
        // controls.
        Ready = true;
    }

    void Apply(bool noShow, bool append, bool noNewline, bool noTime, const wxString& text, const wxString& prefix,
               unsigned closes) {
        if (!Frame || !Text || Ending) return;
        // Sent before a close that came first here: it was in the box before the close, so it
        // neither survives an emptying close nor shows the window again.
        if (closes != Closes) {
            if (Param.ClearOnClose) return;
            noShow = true;
        }
        const wxString next = PopMsgNextText(Text->GetValue(), append, noNewline, noTime, text, Param.TextLimit, prefix);
        // ChangeValue replaces the text without sending a text event. The whole content is new
        // each time, so the colours are applied again over its full length.
        Text->ChangeValue(next);
        Text->SetStyle(0, Text->GetLastPosition(),
                       wxTextAttr(FromColorRef(Param.TextColor), FromColorRef(Param.BackColor)));
        Text->ShowPosition(Text->GetLastPosition());
        if (!noShow && !Frame->IsShown()) Frame->Show();
    }

    // Runs on the GUI thread. The frame may be missing, when Create did not run or the window went
    // first; the waiting destructor must still be told.
    void Destroy() {
        if (Frame) {
            Frame->Hide();
            Frame->Destroy();
            Frame = nullptr;
            Text = nullptr;
            Ok = Cancel = nullptr;
        }
        std::lock_guard<std::mutex> g(Mutex);
        Destroyed = true;
        Cv.notify_all();
    }
};

CPopMsgWin::CPopMsgWin(const PopMsgWinParam& param) : m(std::make_shared<Shared>()) {
    m->Param = param;
    m->Self = this;
    if (!wxTheApp) return;
    std::shared_ptr<Shared> s = m;
    // Queued even on the GUI thread, so the window does not exist yet when the constructor
    // returns. Without an application object none is made and Ready stays false.
    wxTheApp->CallAfter([s]() { s->Create(); });
}

CPopMsgWin::~CPopMsgWin() {
    m->Ending = true;
    m->Self = nullptr;
    if (wxThread::IsMain()) {
        m->Destroy();
    } else if (wxTheApp) {
        std::shared_ptr<Shared> s = m;
        wxTheApp->CallAfter([s]() { s->Destroy(); });
        std::unique_lock<std::mutex> lk(m->Mutex);
        // The wait is bounded so that a GUI thread that is busy, or itself waiting for this
        // thread, cannot block it for good. The queued Destroy holds its own reference and may run
        // later.
        m->Cv.wait_for(lk, std::chrono::milliseconds(kStopWaitMs), [this] { return m->Destroyed; });
    }
    if (wxWindow* owner = m->Param.Owner) {
        wxCommandEvent* ev = new wxCommandEvent(wxEVT_POPMSG_RESULT, m->Param.ResultID);
        ev->SetInt(m->OkPressed ? 1 : 0);
        // wxQueueEvent takes over the heap event and may be called from any thread. The owner must
        // still be alive here.
        wxQueueEvent(owner, ev);
    }
}

bool CPopMsgWin::WaitWindowReady() {
    for (int waited = 0;; waited += 100) {
        if (m->Ready) return true;
        if (waited >= 4000) return false;
        // Create sits in the GUI thread's own queue, so sleeping there would hold it back; the
        // pending events are run instead. Other queued handlers may therefore run inside this
        // call. Either way it gives up after about four seconds.
        if (wxThread::IsMain() && wxTheApp) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (!m->Ready && std::chrono::steady_clock::now() < until) {
                wxTheApp->ProcessPendingEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

void CPopMsgWin::ShowMsgEx(bool noShow, bool append, bool noNewline, bool noTime, const wxString& text) {
    if (!m->Ready || m->Ending || text.empty() || !wxTheApp) return;
    // Taken on the calling thread, so the line shows when the message was sent, not when the GUI
    // thread got to it.
    const wxString prefix = noTime ? wxString() : PopMsgTimePrefix();
    std::shared_ptr<Shared> s = m;
    const unsigned closes = s->Closes;
    if (wxThread::IsMain()) {
        s->Apply(noShow, append, noNewline, noTime, text, prefix, closes);
        return;
    }
    // The copy of the text is made here, on the calling thread.
    const wxString copy(text.wc_str());
    wxTheApp->CallAfter([s, noShow, append, noNewline, noTime, copy, prefix, closes]() {
        s->Apply(noShow, append, noNewline, noTime, copy, prefix, closes);
    });
}

void CPopMsgWin::ShowMsg(const wxString& text) {
    const PopMsgWinParam& p = m->Param;
    ShowMsgEx(p.MsgNoShow != 0, p.MsgAppend != 0, p.MsgNoNewline != 0, p.MsgNoTime != 0, text);
}

bool CPopMsgWin::IsReady() const { return m->Ready; }
bool CPopMsgWin::IsGone() const { return m->Gone; }
bool CPopMsgWin::IsOkPressed() const { return m->OkPressed; }
// Null until Create has run and again once the window is gone; use it and the text box on the GUI
// thread only.
wxFrame* CPopMsgWin::GetWindow() const { return m->Frame; }
wxTextCtrl* CPopMsgWin::GetTextBox() const { return m->Text; }
