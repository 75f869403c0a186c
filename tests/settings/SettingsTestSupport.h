// What the settings window tests share: a program folder with the shipped settings loaded, a
// parent window that records the change announcements, the answered message boxes, and clicks
// and keys through XTest.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>

#include "tests/config/ConfigTestUtil.h"

class CConfigAppDlg;
class wxOwnerDrawnComboBox;

namespace settingstest {

class Fixture {
public:
    // platformType: the service's answer; every module is supported.
    explicit Fixture(int platformType = 1, const std::string& userCfg = "");
    ~Fixture();

    // Opens the dialog (shown without a modal loop) on the page.
    CConfigAppDlg* Open(int page = -1);
    // Destroys the open dialog (Cancel's end).
    void Close();
    CConfigAppDlg* Dialog() const { return m_dlg; }
    // The change texts announced to the parent so far (each entry read and removed).
    std::vector<std::string> Announced();
    // The message texts shown so far.
    const std::vector<wxString>& Messages() const { return *m_messages; }
    // Clicks the dialog's OK (or Cancel) and waits until it is hidden.
    void ClickOk();
    void ClickCancel();
    // Highest share-data id handed out so far (a probe entry, removed again).
    int32_t LastShareId();

    cfgtest::ProgramDirFixture dir;
    wxFrame* parent = nullptr;
    // The ints of the colour-plan announcements the parent received.
    std::vector<int> planEvents;

private:
    CConfigAppDlg* m_dlg = nullptr;
    std::vector<int32_t> m_entries;
    std::shared_ptr<std::vector<wxString>> m_messages;
};

// A real click at the centre of the window (or at a point of it).
void Click(wxWindow* window);
void ClickAt(wxWindow* window, const wxPoint& client);
// Focus to the window and the text typed (after selecting what it holds).
void TypeInto(wxWindow* field, const std::string& text);
// Chooses entry i of a read-only list with the keys (Home, then Down i times).
void ChooseEntry(wxOwnerDrawnComboBox* list, int i);

} // namespace settingstest
