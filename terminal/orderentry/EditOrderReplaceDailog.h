// The replacement dialog: the old order's type, number, contract, direction, hedge and offset,
// and the price fields its type has, the volume and the account of the order that replaces it.
// OK turns the edits into the working record (a replacement of the old order's number) and
// logs them; it validates and sends nothing.
#pragma once
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "terminal/trading/PlatformStru.h"

class CEditOrderReplaceDailog : public wxDialog {
public:
    enum {
        ID_OK = 1850, ID_CANCEL = 1851, ID_PRICE = 1852, ID_PRICE2 = 1853, ID_VOLUME = 1854, ID_PRICE_SPIN = 1855,
        ID_PRICE2_SPIN = 1856, ID_VOLUME_SPIN = 1857, ID_ACCOUNT = 1858, ID_TYPE = 1859, ID_ORDER_NO = 1860,
        ID_CONTRACT = 1861, ID_DIRECTION = 1862, ID_HEDGE = 1863, ID_OFFSET = 1864, ID_PRICE_LABEL = 1865,
        ID_PRICE2_LABEL = 1866, ID_VOLUME_LABEL = 1867
    };

    CEditOrderReplaceDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);

    void SetPriceTick(double tick) { m_priceTick = tick; }
    void SetOrder(const PlatformStru_OrderInfo& order) { m_order = order; }
    bool Show(bool show = true) override;
    wxString GetControlText(int id) const;

    // 1 market, 2 limit, 3 stop, 4 stop-limit, 0 none.
    static int OrderTypeOf(const PlatformStru_OrderInfo& order);

    PlatformStru_InputOrder m_record;
    const std::vector<int>& FocusList() const { return m_focusIds; }

private:
    void FillControls();
    void OnOK(wxCommandEvent& event);
    void OnKey(wxKeyEvent& event);
    void StepPrice(int id, bool up);
    void StepVolume(bool up);

    double m_priceTick = 1.0;
    PlatformStru_OrderInfo m_order;
    std::vector<int> m_focusIds;
};

// The input record of the order: its fields, the remaining volume, its account and platform
// texts and the first 13 characters of its system id as the replaced-order number.
void MakeInputOrderFromOrder(PlatformStru_InputOrder& out, const PlatformStru_OrderInfo& order);
// Where the replaced-order number lies in the record's platform part.
const char* InputOrderReplacedNumber(const PlatformStru_InputOrder& o);
char InputOrderRequestFlag(const PlatformStru_InputOrder& o);
