// A small top-level window with a read-only text box and an optional OK button, to which any
// thread appends lines. The window belongs to the GUI thread: the constructor and every text are
// carried there in call order. When the object is destroyed it tells its owner window, by a
// wxEVT_POPMSG_RESULT event, whether OK was pressed. The window takes its input while a modal
// dialog of the program runs.
#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>

class wxWindow;
class wxFrame;
class wxTextCtrl;

struct PopMsgWinParam {
    bool SwitchDesktop;    // no other desktop to switch to here; kept for the callers' settings
    bool ShowOkButton;     // id 10002
    bool ShowCancelButton; // id 10003, no action
    bool ClearOnClose;
    bool ToolWindow;
    bool TopMost;
    bool HasCaption;
    bool HasMinMax;
    bool HasSysMenu;
    bool EditClientEdge;
    bool HasBorder;
    bool Sizable;
    bool ClientEdge;
    bool Popup;
    bool Child;            // a top-level window of this toolkit cannot be a child window: not read
    int32_t Visible;
    int32_t X, Y, Width, Height;
    int32_t TextLimit;  // > 0: the text box's limit in characters and the trimming bound
    uint32_t TextColor; // 0x00BBGGRR
    uint32_t BackColor;
    char Title[128];    // UTF-8
    char OkText[128];
    char CancelText[128];
    int32_t MsgNoShow, MsgAppend, MsgNoNewline, MsgNoTime; // the flags of ShowMsg
    int32_t DeleteOnClose;
    wxWindow* Owner;   // the window's parent; receives the result event
    int32_t ResultID;

    PopMsgWinParam(); // the defaults every user starts from
    // Centres the window in the desktop's work area.
    void CenterInWorkArea();
};

class CPopMsgWin {
public:
    static constexpr int kTextId = 10001;
    static constexpr int kOkId = 10002;
    static constexpr int kCancelId = 10003;

    explicit CPopMsgWin(const PopMsgWinParam& param);
    virtual ~CPopMsgWin();
    CPopMsgWin(const CPopMsgWin&) = delete;
    CPopMsgWin& operator=(const CPopMsgWin&) = delete;

    // Waits (100 ms steps, at most 4 s) until the window and its text box exist.
    bool WaitWindowReady();
    // Any thread: the window and its text box exist.
    bool IsReady() const;
    // Any thread: the window was made and has been destroyed since.
    bool IsGone() const;
    // Any thread. Nothing happens before the window exists or for an empty text.
    void ShowMsgEx(bool noShow, bool append, bool noNewline, bool noTime, const wxString& text);
    void ShowMsg(const wxString& text);
    bool IsOkPressed() const;

    // GUI thread: the window and its text box (null before they exist).
    wxFrame* GetWindow() const;
    wxTextCtrl* GetTextBox() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m;
};

// The local time that a message's text follows unless it asks for none: "hh:mm:ss.mmm ".
wxString PopMsgTimePrefix();

// The text of the box after one message: trimming at the limit, the time prefix, the line end;
// with a limit, the box holds no more characters than it.
wxString PopMsgNextText(const wxString& current, bool append, bool noNewline, bool noTime, const wxString& text,
                        int32_t textLimit, const wxString& timePrefix);
