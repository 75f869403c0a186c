// The position stop-profit/stop-loss dialogs: the add dialog opened on a position of the
// position list, and the edit dialog of a stored detail. Both apply the leg rules of PosiPLRules.
#pragma once
#include <wx/timer.h>

#include "shared/PlatformRecords.h"
#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"
#include "terminal/localorderpanels/PosiPLRules.h"

class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

// The leg controls both dialogs hold, read and logged the same way.
struct PosiPLLegControls {
    wxCheckBox* doLose = nullptr;
    wxTextCtrl* lose = nullptr;
    wxCheckBox* doGain = nullptr;
    wxTextCtrl* gain = nullptr;
    wxComboBox* triggerType = nullptr;
    wxRadioButton* reverse = nullptr;
    wxRadioButton* limit = nullptr;
    wxTextCtrl* offset = nullptr;

    posipl::Legs Read(bool isLong) const;
    // 1 limit prices, 2 trigger plus offset, -1 neither selected.
    int PriceMode() const;
    // runInServer -1 leaves its part out.
    std::string LogText(int runInServer) const;
};

// The hedge number of a position's hedge flag: the flag minus '1', 0 for an unknown flag.
int PosiPLHedgeNumber(char hedgeFlag);
// An average price of a position that holds a value (neither the no-value marker nor the
// not-computed one).
bool PosiPLHasAverage(double price);

class CAddOrderPosiPLDailog : public CEditOrderDialogFrame {
public:
    enum {
        ID_POSI_OK = 3100, ID_POSI_CANCEL = 3101, ID_CLOSETYPE = 3102, ID_BASIS = 3103, ID_TRIGGERTYPE = 3104,
        ID_VOLUME = 3105, ID_GAIN = 3106, ID_LOSE = 3107, ID_OFFSET = 3108, ID_DOGAIN = 3109, ID_DOLOSE = 3110,
        ID_SERVER = 3111, ID_REVERSE = 3112, ID_LIMIT = 3113, ID_SPIN_VOLUME = 3114, ID_SPIN_GAIN = 3115,
        ID_SPIN_LOSE = 3116, ID_SPIN_OFFSET = 3117, ID_INFO = 3118, ID_GAIN_PREVIEW = 3123, ID_LOSE_PREVIEW = 3124,
        ID_CANCLOSE = 3126, ID_WATCHED = 3127, ID_TIMER = 31207,
    };

    CAddOrderPosiPLDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    ~CAddOrderPosiPLDailog() override;
    // 1 when loaded, 0 when the instrument is unknown.
    int LoadInstrumentAndQuote();
    bool Show(bool show = true) override;

    void OnOk(wxCommandEvent& event);
    // The 500 ms preview of the trigger prices and the watched price.
    void RefreshPreview();
    void StepVolume(bool up);
    // A price field (ID_GAIN, ID_LOSE or ID_OFFSET) stepped by the tick.
    void StepPrice(int fieldId, bool up);
    void OnCloseTypeChanged();
    // The remaining volume of close today (true) or close.
    int Remaining(bool today) const;

    PlatformStru_Position m_Position;
    LocalPLDetail m_PLDetail;
    double m_UpperLimit = 0, m_LowerLimit = 0;
    int m_CloseToday = 0, m_CloseYd = 0, m_CoveredToday = 0, m_CoveredYd = 0;
    bool m_TodayFirst = false;

private:
    bool FieldKey(int, int) override { return false; }
    bool IsLong() const { return m_Position.PosiDirection == '2'; }
    wxString CanCloseText(bool today) const;
    void ShowCanClose(bool today);
    void FillPLDetail(double basis, int volume, int closeType);

    wxTimer m_timer;
    PosiPLLegControls m_legs;
    wxStaticText* m_info = nullptr;
    wxStaticText* m_canClose = nullptr;
    wxComboBox* m_closeType = nullptr;
    wxComboBox* m_basis = nullptr;
    wxTextCtrl* m_volume = nullptr;
    wxCheckBox* m_server = nullptr;
};

class CEditOrderPosiPLDailog : public CEditOrderDialogFrame {
public:
    enum {
        ID_POSI_OK = 3200, ID_POSI_CANCEL = 3201, ID_TRIGGERTYPE = 3202, ID_GAIN = 3203, ID_LOSE = 3204,
        ID_OFFSET = 3205, ID_DOGAIN = 3206, ID_DOLOSE = 3207, ID_REVERSE = 3208, ID_LIMIT = 3209,
        ID_SPIN_GAIN = 3210, ID_SPIN_LOSE = 3211, ID_SPIN_OFFSET = 3212, ID_INFO = 3213, ID_CLOSEMODE = 3214,
        ID_QTY = 3215,
    };

    CEditOrderPosiPLDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    // 1 when loaded and the form filled, 0 when the instrument is unknown.
    int LoadInstrumentAndQuote();
    void OnOk(wxCommandEvent& event);
    void StepPrice(int fieldId, bool up);

    LocalPLDetail m_PLDetail;
    double m_UpperLimit = 0, m_LowerLimit = 0;

private:
    bool FieldKey(int, int) override { return false; }
    void FillForm();

    PosiPLLegControls m_legs;
    wxStaticText* m_info = nullptr;
    wxStaticText* m_closeMode = nullptr;
    wxStaticText* m_qty = nullptr;
    int m_keptTriggerType = 1;  // a type the combo cannot show stays as it was
};

// The position list's stop-profit/stop-loss command: the add dialog on the position, and on OK
// the detail run by the engine. The detail's id, 0 when nothing was stored.
int RunAddPosiPLDialog(wxWindow* parent, const PlatformStru_Position& position);
// The edit dialog on a copy of a detail; wxID_OK with the copy edited.
int RunEditPosiPLDialog(wxWindow* parent, LocalPLDetail& detail);
