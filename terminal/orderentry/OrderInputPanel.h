// The standard order input panel: contract, direction with hedge, open/close with swap,
// price, volume and account rows, laid out by the configured items of list 8101.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "terminal/trading/PlatformInputOrder.h"

class wxCheckBox;
class wxOwnerDrawnComboBox;
class ArrowSpin;
class wxSpinEvent;
class wxTextCtrl;
class ToggleStaticText;
class OrderInputPanes;

// Control ids of the standard panel.
enum {
    ID_OIP_CONTRACT = 31001,
    ID_OIP_CONTRACT_LIST = 31002,
    ID_OIP_ACCOUNT = 31003,
    ID_OIP_PRICE = 31004,
    ID_OIP_VOLUME = 31005,
    ID_OIP_DIRECTION = 31006,
    ID_OIP_OPENCLOSE = 31007,
    ID_OIP_PRICE_SPIN = 31008,
    ID_OIP_VOLUME_SPIN = 31009,
    ID_OIP_CONTRACT_LABEL = 31010,
    ID_OIP_DIRECTION_LABEL = 31011,
    ID_OIP_VOLUME_LABEL = 31012,
    ID_OIP_ACCOUNT_LABEL = 31013,
    ID_OIP_OPENCLOSE_TOGGLE = 31014,
    ID_OIP_PRICE_TOGGLE = 31015,
    ID_OIP_HEDGE_LABEL = 31016,
    ID_OIP_SWAP = 31017,
};

// The limit band of the contract, written by the owner.
class CBaseInputPanel : public wxPanel {
public:
    using wxPanel::wxPanel;
    double m_upperLimit = 0;
    double m_lowerLimit = 0;
};

class COrderInputPanel : public CBaseInputPanel {
public:
    COrderInputPanel(wxWindow* parent, const wxString& name);
    ~COrderInputPanel() override;

    bool Show(bool show = true) override;

    void SetInstrumentID(const std::string& id);
    std::string GetInstrumentID() const;
    std::string GetAccount() const;
    void SetAccountText(const std::string& account);
    void SetDirection(bool buy);
    bool IsBuy() const;
    void SetOpenClose(int choice);
    int GetOpenClose() const;
    // 0 speculation, 1 arbitrage, 2 hedge; the label follows.
    void SetHedge(int hedge);
    void SetPriceText(const wxString& text);
    wxString GetPriceText() const;
    void SetPrice(double price);
    double GetPrice() const;
    void SetVolume(int volume);
    int GetVolume() const;
    bool IsSwap() const;
    void UpdateHedgeLabel();
    void UpdateDirectionColour();
    void ClearInput();
    void ClearAfterOrder(int action);
    void SetFromLocalOrder(const PlatformStru_InputOrder& order);
    void EnableItemsByMode(int mode);
    void LayoutItems();
    void GetShownItems(std::vector<int>& out) const;
    bool IsItemShown(int id) const;
    void SetAccountList(const std::vector<std::string>& accounts);
    void FillContractList();
    // Key-down of the focused control (the event's id): skipped when passed on.
    void ProcessKeyDown(wxKeyEvent& event);
    void ReloadText();
    std::string GetUserInputText() const;
    // Price and volume one step up or down, as the spins and the arrow keys do.
    void StepPrice(bool up);
    void StepVolume(bool up);

    int m_inputStyle = 0;
    int m_ready = 0;
    double m_priceTick = 0;
    int m_filling = 0;
    int m_contractListFlag = 1;
    int m_hedge = 0;
    wxColour m_panelColour = *wxBLACK;

    // The mouse panes of the fields.
    OrderInputPanes* Panes() const { return m_panes.get(); }

    static int s_labelWidth;
    static int s_fieldWidth;

private:
    void CreateControls();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnContractText(wxCommandEvent& event);
    void OnPriceText(wxCommandEvent& event);
    void OnPriceSpinUp(wxSpinEvent& event);
    void OnPriceSpinDown(wxSpinEvent& event);
    void OnVolumeSpinUp(wxSpinEvent& event);
    void OnVolumeSpinDown(wxSpinEvent& event);
    void OnToggle(wxCommandEvent& event);
    void OnDirectionChosen(wxCommandEvent& event);
    void OnOpenCloseChosen(wxCommandEvent& event);
    void OnHedgeClick(wxMouseEvent& event);
    void OnStyleChanged(wxCommandEvent& event);
    void NotifyContract(const std::string& contract, int id);
    std::vector<int> ConfiguredItems() const;

    wxTextCtrl* m_contract = nullptr;
    wxOwnerDrawnComboBox* m_contractList = nullptr;
    wxOwnerDrawnComboBox* m_direction = nullptr;
    wxOwnerDrawnComboBox* m_openClose = nullptr;
    wxOwnerDrawnComboBox* m_account = nullptr;
    wxTextCtrl* m_price = nullptr;
    wxTextCtrl* m_volume = nullptr;
    ArrowSpin* m_priceSpin = nullptr;
    ArrowSpin* m_volumeSpin = nullptr;
    ToggleStaticText* m_openCloseToggle = nullptr;
    ToggleStaticText* m_priceToggle = nullptr;
    wxWindow* m_hedgeLabel = nullptr;
    wxCheckBox* m_swap = nullptr;
    wxWindow* m_swapLabel = nullptr;
    int m_swapHomeX = 0;  // the swap box's x as built: each layout shifts it from there
    std::vector<int> m_shownItems;
    std::unique_ptr<OrderInputPanes> m_panes;
    std::vector<std::string> m_contracts;  // the step list, ascending

    wxDECLARE_EVENT_TABLE();
};

// True when the text is the market-price word, compared without regard to case.
bool IsMarketPriceText(const wxString& text);
// The leading decimal number of a text in the C locale; 0 when there is none.
double LeadingNumber(const wxString& text);
int LeadingInteger(const wxString& text);
// The next multiple of the tick strictly above (or below) the price; unchanged for a tick
// below 1e-6.
double StepByTick(double price, double tick, bool up);
// A number shortcut key typed into a contract field becomes its contract; false when the text
// is no key.
bool ContractOfShortKey(std::string& text);
// Tells the panel's parent at once that the contract changed (wxEVT_INSTRUMENT_CHANGED with
// the field's id and a shared-data entry named by the contract).
void NotifyContractChanged(wxWindow* panel, const std::string& contract, int id);
