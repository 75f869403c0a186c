// The mouse panes of a standard input panel: a click on the contract, price or volume field
// opens the contract chooser, the digit pad or the volume chooser under it (as the order
// settings allow), typing a contract filters the chooser, and the panes' choices fill the fields.
#pragma once
#include <memory>
#include <string>

class COrderInputPanel;
class CMouseHandyInputPane;
class CMouseHandyInputPaneDigit;
class MouseHandyInputPaneVolume;
class wxCommandEvent;
class wxWindow;

class OrderInputPanes {
public:
    explicit OrderInputPanes(COrderInputPanel* panel);
    ~OrderInputPanes();

    // The contract text the user typed (the contract handler's filter step).
    void OnContractTyped(const std::string& text);
    void HideAll();
    void ReloadContracts();

    CMouseHandyInputPaneDigit* Digit() const { return m_digit; }
    MouseHandyInputPaneVolume* Volume() const { return m_volume; }
    CMouseHandyInputPane* Contract() const { return m_contract; }

private:
    void OnContractClick(wxCommandEvent& event);
    void OnPriceClick(wxCommandEvent& event);
    void OnVolumeClick(wxCommandEvent& event);
    void OnDigit(wxCommandEvent& event);
    void OnContract(wxCommandEvent& event);
    void OnVolume(wxCommandEvent& event);
    bool MakeContractPane();
    // Under the field in screen coordinates, kept inside the screen when fit is set.
    void PlaceUnder(wxWindow* pane, int fieldId, bool fit);

    COrderInputPanel* m_panel;
    CMouseHandyInputPaneDigit* m_digit = nullptr;
    MouseHandyInputPaneVolume* m_volume = nullptr;
    CMouseHandyInputPane* m_contract = nullptr;
};
