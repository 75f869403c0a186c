// The order-type input panel, the input panel of services whose platform type is not 1: the
// standard panel's inputs with an order-type choice (limit, market, stop, stop-limit), a limit
// price for stop-limit orders, a two-item open/close choice and a hedge box, laid out in the
// rows of the configured items of list 8101.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "terminal/orderentry/OrderInputPanel.h"

class OrderInputPanes;
class wxCheckBox;
class wxOwnerDrawnComboBox;

enum {
    ID_NOIP_CONTRACT = 31801, ID_NOIP_CONTRACT_LIST = 31802, ID_NOIP_ACCOUNT = 31803, ID_NOIP_PRICE = 31804,
    ID_NOIP_LIMIT_PRICE = 31805, ID_NOIP_VOLUME = 31806, ID_NOIP_ORDER_TYPE = 31807, ID_NOIP_DIRECTION = 31808,
    ID_NOIP_OPENCLOSE = 31809, ID_NOIP_PRICE_SPIN = 31810, ID_NOIP_LIMIT_SPIN = 31811, ID_NOIP_VOLUME_SPIN = 31812,
    ID_NOIP_CONTRACT_LABEL = 31813, ID_NOIP_ORDER_TYPE_LABEL = 31814, ID_NOIP_ACCOUNT_LABEL = 31815,
    ID_NOIP_DIRECTION_LABEL = 31816, ID_NOIP_OPENCLOSE_TOGGLE = 31817, ID_NOIP_PRICE_LABEL = 31818,
    ID_NOIP_LIMIT_LABEL = 31819, ID_NOIP_VOLUME_LABEL = 31820, ID_NOIP_HEDGE = 31821
};

// The rows of the configured items: the pitch and, per item that takes a row (1 to 8), its y.
struct NorvRow {
    int item, y;
};
std::vector<NorvRow> NorvLayoutRows(const std::vector<int>& items, int& pitch);

class CNorvOrderInputPanel : public CBaseInputPanel {
public:
    CNorvOrderInputPanel(wxWindow* parent, const wxString& name);
    ~CNorvOrderInputPanel() override;

    void ReloadText();
    void SetAccountList(const std::vector<std::string>& accounts);
    void FillContractList();
    void SetInstrumentID(const std::string& id);
    std::string GetInstrumentID() const;
    std::string GetAccount() const;
    // 0 limit, 1 market, 2 stop, 3 stop-limit: which price fields are enabled.
    void SetOrderType(int type);
    int GetOrderType() const;
    void SetDirection(bool buy);
    bool IsBuy() const;
    // 0 open, 2 close; anything else leaves no item selected (there is no close-today item).
    void SetOpenClose(int choice);
    int GetOpenClose() const;
    // 2 (hedge) while the hedge box is ticked, else 0 (speculation).
    int GetHedge() const;
    // Ticks the hedge box for 2 (hedge), clears it otherwise.
    void SetHedge(int hedge);
    bool IsAutoOpenClose() const;
    void SetPrice(double price);
    void SetLimitPrice(double price);
    double GetPrice() const;
    double GetLimitPrice() const;
    wxString GetPriceText() const;
    wxString GetLimitPriceText() const;
    void SetVolume(int volume);
    int GetVolume() const;
    void ClearInput();
    void UpdateDirectionColour();
    void LayoutItems();
    void GetShownItems(std::vector<int>& out) const;
    void ProcessKeyDown(wxKeyEvent& event);
    std::string GetUserInputText() const;
    void StepPrice(int fieldId, bool up);
    void StepVolume(bool up);
    // The mouse panes: the contract chooser (on a click or while typing), the digit pad and the
    // volume chooser (whose choices the panel takes).
    OrderInputPanes* Panes() const { return m_panes.get(); }
    // Off while the panel writes the contract field itself.
    bool IsAutoCompleteOn() const { return m_autoComplete; }

    int m_inputMode = 0;
    double m_priceTick = 0;
    wxColour m_panelColour = wxColour(255, 255, 240);

private:
    void OnContractText(wxCommandEvent& event);
    void OnToggle(wxCommandEvent& event);
    void OnDirectionChosen(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void NotifyContract(const std::string& contract);
    bool HedgeSwitchedOn() const;
    wxTextCtrl* Field(int id) const;
    wxOwnerDrawnComboBox* Choice(int id) const;

    int m_constructed = 0;
    int m_updating = 0;
    bool m_autoComplete = true;
    std::vector<int> m_focusIds;
    std::vector<std::string> m_contracts;
    std::unique_ptr<OrderInputPanes> m_panes;
};
