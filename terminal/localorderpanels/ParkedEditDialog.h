// The parked order's edit dialog: the order in the order entry's input panel (contract fixed),
// and whether it waits for a manual send or goes out when its exchange opens.
#pragma once
#include <functional>

#include "terminal/localorderpanels/EditOrderDialogs.h"

class COrderInputPanel;
struct PlatformStru_DepthMarketData;

class CEditOrderParkedDailog : public CEditOrderDialogFrame {
public:
    enum { ID_MANUAL = 1852, ID_AUTO = 1853 };

    CEditOrderParkedDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    bool Show(bool show = true) override;

    // The OK checks in order; on success the record holds the edited order and send mode.
    void OnOK(wxCommandEvent& event);
    COrderInputPanel* InputPanel() const { return m_input; }

    LocalParkedOrder m_Order;

private:
    bool FieldKey(int focusedId, int keyCode) override;
    // The latest quote of the contract, zero-filled when there is none.
    static void QuoteOf(const std::string& instrument, PlatformStru_DepthMarketData& quote);

    COrderInputPanel* m_input = nullptr;
    wxRadioButton* m_manual = nullptr;
    wxRadioButton* m_auto = nullptr;
};

// Shows the dialog modally on the record with the tick; its result (wxID_OK with the record
// edited, or wxID_CANCEL).
int RunParkedEditDialog(wxWindow* parent, double tick, LocalParkedOrder& order);
