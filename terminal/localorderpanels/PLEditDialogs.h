// The take-profit/stop-loss edit dialogs of a profit-and-loss order and of one of its details:
// the order shown read-only on the order entry's input panel, the parameters on its position panel.
#pragma once
#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"

class COrderInputPanel;
class COrderPositionPanel;

// What the two dialogs share: the panels, their filling and the checks of OK.
class CEditPLParamDialog : public CEditOrderDialogFrame {
public:
    COrderInputPanel* InputPanel() const { return m_input; }
    COrderPositionPanel* PositionPanel() const { return m_position; }

protected:
    CEditPLParamDialog(wxWindow* parent, const wxString& title, bool detail, const char* sourceName, int line);
    // Fills both panels from the record's parts; the detail dialog then locks the legs.
    void Fill(int qmid, const char* instrument, int runInServer, const LocalOrderSource& src, const LocalPLParam& param);
    // The checks in order; true with param (and runInServer) written.
    bool ReadChecked(LocalPLParam& param, int* runInServer);
    bool FieldKey(int focusedId, int keyCode) override;

    bool m_detail;
    COrderInputPanel* m_input = nullptr;
    COrderPositionPanel* m_position = nullptr;
};

class CEditOrderPositionDailog : public CEditPLParamDialog {
public:
    CEditOrderPositionDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    bool Show(bool show = true) override;
    void OnOK(wxCommandEvent& event);
    LocalPLOrder m_Order;
};

class CEditOrderPLDetailDailog : public CEditPLParamDialog {
public:
    CEditOrderPLDetailDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    bool Show(bool show = true) override;
    void OnOK(wxCommandEvent& event);
    LocalPLDetail m_Order;
};

// Modal runs on a copy; wxID_OK with the copy edited.
int RunPLOrderEditDialog(wxWindow* parent, double tick, LocalPLOrder& order);
int RunPLDetailEditDialog(wxWindow* parent, double tick, LocalPLDetail& detail);
