// The mouse panes of an order input panel (the standard one or the order-type one): a click on
// the contract field opens the contract chooser under it, on the standard panel a click on the
// price or volume field opens the digit pad or the volume chooser (as the order settings
// allow), typing a contract filters the chooser, and the panes' choices fill the fields.
#pragma once
#include <memory>
#include <set>
#include <string>

class COrderInputPanel;
class CNorvOrderInputPanel;
class CMouseHandyInputPane;
class CMouseHandyInputPaneDigit;
class MouseHandyInputPaneVolume;
class wxCommandEvent;
class wxWindow;

class OrderInputPanes {
public:
    explicit OrderInputPanes(COrderInputPanel* panel);
    explicit OrderInputPanes(CNorvOrderInputPanel* panel);
    ~OrderInputPanes();

    // The contract text the user typed (the contract handler's filter step).
    void OnContractTyped(const std::string& text);
    void HideAll();
    void ReloadContracts();
    // Enter in the field: the contract field closes the chooser, the price field the digit pad.
    void OnEnter(int fieldId);
    // Esc in the field: the contract field closes the chooser, the price field the digit pad; the
    // focus stays in the field. False when neither was shown.
    bool OnEscape(int fieldId);
    // Down in the contract field while the chooser is shown: the chooser takes the keyboard.
    // False when the key is not used.
    bool StepIntoChooser(int fieldId);

    CMouseHandyInputPaneDigit* Digit() const { return m_digit; }
    MouseHandyInputPaneVolume* Volume() const { return m_volume; }
    CMouseHandyInputPane* Contract() const { return m_contract; }

    // What the panes need of the panel they serve.
    struct Owner;

private:
    OrderInputPanes(wxWindow* panel, Owner* owner);
    void OnContractClick(wxCommandEvent& event);
    void OnPriceClick(wxCommandEvent& event);
    void OnVolumeClick(wxCommandEvent& event);
    void OnDigit(wxCommandEvent& event);
    void OnContract(wxCommandEvent& event);
    void OnVolume(wxCommandEvent& event);
    bool MakeContractPane();
    // The pane of the field closes when the focus leaves the field (watched from its first opening).
    void WatchField(int fieldId);
    // Under the field in screen coordinates, kept inside the screen when fit is set.
    void PlaceUnder(wxWindow* pane, int fieldId, bool fit);

    wxWindow* m_panel;
    std::unique_ptr<Owner> m_owner;
    CMouseHandyInputPaneDigit* m_digit = nullptr;
    MouseHandyInputPaneVolume* m_volume = nullptr;
    CMouseHandyInputPane* m_contract = nullptr;
    std::set<int> m_watched;
};
