// The edit dialogs of the local orders: their shared frame (look, creation line, focus walk
// by keys, tick test, refusal box, user-operation line) and the condition order's dialog.
// The order fields keep the order entry panels' control ids.
#pragma once
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "terminal/localorder/LocalOrderRecords.h"

class COrderConditionPanel;
class COrderInputPanel;
class wxRadioButton;

class CEditOrderDialogFrame : public wxDialog {
public:
    enum { ID_OK = 1850, ID_CANCEL = 1851 };

    // The tick test: true when the value lies on the tick (a tick below 1e-6 takes any value);
    // the value is snapped either way.
    static bool OnTick(double tick, double& value);

    const std::vector<int>& FocusOrder() const { return m_FocusOrder; }
    // Moves the focus for a navigation key from the focused control; false when the key is no
    // navigation key (it then goes to the fields), or nothing is focused and keys pass on.
    bool Navigate(int keyCode, bool shift);

    double m_PriceTick = 1.0;

protected:
    CEditOrderDialogFrame(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name,
                          const char* sourceName, int line);
    // Ends with the result: the modal loop, or the shown dialog (tests).
    void Finish(int result);
    void RefuseBy(const char* key);
    void OnCharHook(wxKeyEvent& event);
    // Keys the fields use (Left and Right in a price field); true when used.
    virtual bool FieldKey(int focusedId, int keyCode) = 0;

    std::vector<int> m_FocusOrder;
    // With no window focused, keys go on to the dialog's own handling (the profit-and-loss
    // dialogs) instead of being taken.
    bool m_passKeysWithoutFocus = false;
};

class CEditOrderConditionDailog : public CEditOrderDialogFrame {
public:
    // The embedded panels' control ids.
    enum {
        ID_CONTRACT = 31001, ID_ACCOUNT = 31003, ID_PRICE = 31004, ID_VOLUME = 31005, ID_DIRECTION = 31006,
        ID_OFFSET = 31007, ID_HEDGE = 31016,
        ID_LAST = 31500, ID_BID = 31501, ID_ASK = 31502, ID_COMPARE = 31503, ID_TRIGGER = 31504,
    };

    CEditOrderConditionDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    bool Show(bool show = true) override;

    // The OK checks in order; on success the record holds the edited values.
    void OnOK(wxCommandEvent& event);
    COrderInputPanel* InputPanel() const { return m_input; }
    COrderConditionPanel* ConditionPanel() const { return m_condition; }

    LocalConditionOrder m_Order;

private:
    bool FieldKey(int focusedId, int keyCode) override;

    COrderInputPanel* m_input = nullptr;
    COrderConditionPanel* m_condition = nullptr;
};

// Shows an edit dialog modally on a copy of the record; on OK the record takes the dialog's.
template <class Dialog, class Record>
int RunEditDialog(wxWindow* parent, const wxString& title, double tick, Record& order)
{
    auto* dialog = new Dialog(parent, title, wxSize(310, 250), "dialog");
    dialog->m_PriceTick = tick;
    dialog->m_Order = order;
    const int result = dialog->ShowModal();
    if (result == wxID_OK) order = dialog->m_Order;
    dialog->Destroy();
    return result;
}

// Shows the dialog modally on the record with the tick; its result (wxID_OK with the record
// edited, or wxID_CANCEL).
int RunConditionEditDialog(wxWindow* parent, double tick, LocalConditionOrder& order);
