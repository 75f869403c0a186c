// The plain message box of the terminal (what wxMessageBox offers, drawn by the program): the
// caption and text given, the icon of the style (error, question, warning, information; drawn
// here), buttons labelled in Chinese whatever the system locale (确定, 取消, 是, 否), centred on
// its parent or, without one, on the innermost modal dialog shown.
#pragma once
#include <wx/dialog.h>

#include "terminal/util/gui/NoticeMarks.h"

class CMessageBoxDlg : public wxDialog {
public:
    enum { ID_TEXT = 1001, ID_ICON = 1002 };
    using Icon = NoticeMark;

    // style: wxOK, wxCANCEL, wxYES_NO, wxNO_DEFAULT, wxICON_* as wxMessageBox takes them.
    CMessageBoxDlg(wxWindow* parent, const wxString& text, const wxString& caption, long style);

    int ShowModal() override;
    // The answer as wxMessageBox gives it: wxOK, wxCANCEL, wxYES or wxNO.
    int GetAnswer() const { return m_answer; }
    Icon GetIcon() const { return m_icon; }

    // The icon a style shows: the one asked for, else a question for Yes/No, else information.
    static Icon IconOfStyle(long style);
    // The window a box without a parent is centred on: the innermost modal dialog shown, else
    // the active window, else none.
    static wxWindow* DefaultParent();

private:
    static int AnswerOf(int id);
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Answer(int id);

    Icon m_icon;
    int m_escapeId;
    int m_answer = wxCANCEL;
};

// Shows the box modally; its answer.
int ShowMessageBoxDlg(const wxString& text, const wxString& caption, long style, wxWindow* parent = nullptr);
