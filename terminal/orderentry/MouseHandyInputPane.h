// The mouse quick-input panes of the order input panels: the digit pad under the price field,
// the contract chooser (product buttons, the contracts of a product or of the typed text, or
// the plain list of all contracts) and the volume chooser. Each hands its choice to its owner
// as a command event whose int is a shared-data entry named by the choice; the digit pad's is
// handled at once, so a key waiting behind its click (a confirmation) finds the field filled.
// The digit pad and the contract chooser hide themselves when the mouse acts outside them or
// the program is no longer the active one (a 500 ms check). The contract chooser's lists take the focus of
// the chooser when they are shown; the owner gives the keyboard back to its field.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

#include "terminal/config/PriceHelpers.h"

class wxButton;
class wxListCtrl;
class wxScrolledWindow;
class wxTextCtrl;
class CMouseHandyInputPaneDigit;

// One product of the contract chooser: short name, pinyin initials, class and ids.
using HandyProductItem = ProductEntry;
const int kMaxHandyProducts = 1000;

// The contract most recently clicked in any contract list.
extern std::string g_strLastHandyContract;

// The digit pad's choice in the shared-data entry (taken from the store): the command and its
// character (0 without one). False when the entry cannot be read.
bool TakeDigitPadCommand(int entry, int& code, char& c);
// The quote price that digit pad command 3, 4 or 5 names: the last, the bid or the ask of the
// contract's quote. False for another command or without a quote.
bool DigitPadQuotePrice(int code, const std::string& contract, double& price);
// Gives the field the focus unless it has it, with the caret at the end of its text.
void FocusInputField(wxTextCtrl* field);
// Command 0 of the digit pad: the character goes into the field as its key would put it there
// ('m' a minus, 'n' a decimal point, 8 a backspace); the field gets the focus first.
void TypeDigitPadChar(wxTextCtrl* field, char c);
// Hides the pane, when shown, once the focus has gone from the field to another window of the
// program outside the pane. The pane is asked for then: it may be made after the field.
void HideWhenFocusLeaves(wxWindow* field, std::function<wxWindow*()> pane);
// Keeps a pane above the other windows.
void SetPaneOnTop(wxWindow* pane);
// Shows the pad with its top-left corner at the field's bottom-left corner on the screen, above
// the other windows, the focus left in the field.
void OpenDigitPadUnder(CMouseHandyInputPaneDigit* pad, wxTextCtrl* field);

class CMouseHandyInputPaneDigit : public wxDialog {
public:
    CMouseHandyInputPaneDigit(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    ~CMouseHandyInputPaneDigit() override;
    bool Show(bool show = true) override;
    // The text a button hands over: "<kind>,<character>"; empty for an unknown id.
    static std::string ButtonText(int id);

private:
    void OnButton(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    int m_nTargetId = -1;
    wxTimer m_timer;
};

class CMouseHandyInputPane : public wxDialog {
public:
    enum { ID_CONTRACT_LIST = 1001, ID_ALL_CONTRACT_LIST = 1002 };

    CMouseHandyInputPane(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    ~CMouseHandyInputPane() override;
    bool Show(bool show = true) override;
    // showButtons: the product buttons (true) or the contracts matching the text (false).
    void UpdateList(const std::string& text, bool showButtons);
    void LoadContractList();
    // Where the choices go (the pane is no child of its owner).
    void SetOwner(wxWindow* owner) { m_owner = owner; }

    int m_nOwnerMode = 0;
    int ItemCount() const { return m_nItemCount; }
    const HandyProductItem& Item(int i) const { return m_pItems[i]; }
    bool IsContractListShown() const { return m_bContractListShown != 0; }
    wxListCtrl* ContractList() const { return m_pContractList; }
    wxListCtrl* AllContractList() const { return m_pAllContractList; }
    // The shown list's rows (tests and the owner's checks).
    std::vector<std::string> ShownRows() const;
    // Sends the row's contract as a click would.
    void ChooseRow(long row);
    // The keyboard comes to the chooser: its shown list (its first row current when none is
    // selected) or its first product button.
    void TakeKeyboard();

private:
    void OnButton(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnListKeyDown(wxKeyEvent& event);
    void OnListLeftUp(wxMouseEvent& event);
    void OnListMotion(wxMouseEvent& event);
    wxListCtrl* ShownList() const;
    // The chooser's focus: while another window is active the control has it once the chooser
    // becomes active, and the keyboard stays with the active window meanwhile.
    void FocusWithin(wxWindow* control);
    void FillList(wxListCtrl* list, const std::vector<std::string>& rows);
    void ShowContractList();
    void Send(const std::string& contract);
    std::string SelectedContract() const;

    std::unique_ptr<HandyProductItem[]> m_pItems;
    int m_nItemCount = 0;
    wxListCtrl* m_pContractList = nullptr;
    wxListCtrl* m_pAllContractList = nullptr;
    int m_bContractListShown = 0;
    std::map<std::string, std::string> m_mapContractName;
    wxWindow* m_owner = nullptr;
    wxTimer m_timer;
};

class MouseHandyInputPaneVolume : public wxPopupTransientWindow {
public:
    explicit MouseHandyInputPaneVolume(wxWindow* parent);
    void Popup(wxWindow* focus = nullptr) override;
    void RefreshVolumes();
    int Volume(int index) const { return m_nVolume[index]; }

private:
    void OnDismiss() override {}
    void OnButton(wxCommandEvent& event);
    // The keyboard held by the pop-up: a digit chooses that volume and leaves the typing to the
    // field, Esc closes it.
    void OnKey(wxKeyEvent& event);

    wxScrolledWindow* m_panel = nullptr;
    wxButton* m_button[9] = {};
    int m_nVolume[9] = {1, 2, 3, 4, 5, 10, 15, 20, 50};
};
