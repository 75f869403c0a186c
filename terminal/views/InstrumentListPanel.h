// The instrument list module window (8106): the instruments of one exchange at a time with their
// reference data and the account's rates, one button per exchange (and per combination market)
// along the bottom.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

class wxButton;
class wxExtListCtrl;
class wxExtListEvent;
class wxContextMenuEvent;
class CListBehaviour;

class InstrumentListPanel : public wxPanel {
public:
    static constexpr int kModuleId = 8106;
    struct ExchangeButton {
        wxButton* button = nullptr;
        std::string exchangeId;
        uint8_t combination = 0;
    };

    explicit InstrumentListPanel(wxWindow* parent, const wxString& name = "panel");
    ~InstrumentListPanel() override;

    // Rate answers of the data center: post a notice per instrument to the panel.
    static int OnMarginRate(int32_t gid, char* package);
    static int OnCommissionRate(int32_t gid, char* package);
    static int OnOptionTradeCost(int32_t gid, char* package);

    wxExtListCtrl* GetList() const { return m_list; }
    const std::vector<ExchangeButton>& GetButtons() const { return m_buttons; }
    int GetCurrentButton() const { return m_current; }
    const std::string& GetCurrentExchange() const { return m_exchange; }
    // Selects button id k (from 1) as a click does.
    void SelectButton(int k);
    // The row of an instrument, wherever a sort has moved it; -1 when not listed.
    long FindRow(const std::string& instrumentId) const;
    // The instrument of a row, wherever a sort has moved it; empty when none.
    std::string RowInstrument(long row) const;
    CListBehaviour* GetBehaviour() const { return m_behaviour.get(); }
    // Rewrites the rate columns of the instrument's row.
    void RefreshRates(const std::string& instrumentId);

private:
    void OnSize(wxSizeEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnRateNotice(wxCommandEvent& event);
    void OnItemActivated(wxExtListEvent& event);
    void OnCfgChanged(wxCommandEvent& event);
    void OnTradingDayStarted(wxCommandEvent& event);
    void ApplyListSettings();
    void BuildButtons();
    void FillRows();
    void FillRow(long row, const std::string& instrumentId, bool ratesOnly);
    void PaintButtons();

    wxExtListCtrl* m_list = nullptr;
    std::vector<ExchangeButton> m_buttons;
    int m_current = -1;
    std::string m_exchange;
    // Instrument id -> the row's item data; the row itself is found by its data after a sort.
    std::map<std::string, long> m_rowIndex;
    std::vector<std::string> m_rowInstruments;
    std::map<int, int> m_columnPos;
    bool m_subscribed = false;
    std::unique_ptr<CListBehaviour> m_behaviour;

    wxDECLARE_EVENT_TABLE();
};
