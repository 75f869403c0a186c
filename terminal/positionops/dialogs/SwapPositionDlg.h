// The swap-position dialog ("仓位互换"): exchanges the directions of two positions of one account
// as one swap of two tasks of the move and swap service, and shows both tasks' countdowns, fills
// and orders. Created once by the position list, hidden instead of destroyed.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/positionops/dialogs/ModifyOrderDlg.h"
#include "terminal/positionops/dialogs/PositionOpsSupport.h"
#include "terminal/positionops/dialogs/PositionTaskDlg.h"

class CNumericTextCtrl;
class IPlatformSingleSvr;
class wxCheckBox;
class wxComboBox;
class wxExtListCtrl;
class wxSpinEvent;

// One position as the two position choices offer it.
struct SwapPositionChoice {
    std::string InstrumentID;
    wxString DirectionText;  // the language text of "OLS_BUY" for a long position, else of "OLS_SELL"
    int Volume = 0;
    PlatformStru_Position Position;
};

class CSwapPositionDlg : public CPositionTaskDlg {
public:
    enum {
        ID_EDIT1 = 10100,  // price offsets of orders A-D: 10100-10103
        ID_EDIT5 = 10104, ID_EDIT6 = 10105,
        ID_EDIT7 = 10106,  // not-dealt offsets of orders A-D: 10106-10109
        ID_PRICE_A = 10110, ID_SPIN_A = 10114,
        ID_RADIO_FIRST = 10118, ID_RADIO_LAST = 10133,
        ID_COMBO4 = 10134,  // not-dealt actions of orders A-D: 10134-10137
        ID_CHOICE1 = 10138, ID_CHOICE2 = 10139, ID_ORDER = 10140, ID_PAIR_RULE = 10141,
        ID_RESET = 10142, ID_START = 10143, ID_INTERRUPT = 10144, ID_CLOSE = 10145, ID_EDIT = 10146,
        ID_FILLS1 = 10147,   // fills lists 1-4: 10147-10150
        ID_ORDERS5 = 10151,  // order lists 5-8: 10151-10154
        ID_TEXT_A = 10176, ID_TEXT_B = 10178, ID_TEXT_C = 10180, ID_TEXT_D = 10182,
        ID_RUN_A = 10197, ID_COUNT_A = 10198, ID_CAPTION_A = 10199,
        ID_RUN_B = 10200, ID_COUNT_B = 10201, ID_CAPTION_B = 10202,
        ID_RUN_C = 10203, ID_COUNT_C = 10204, ID_CAPTION_C = 10205,
        ID_RUN_D = 10206, ID_COUNT_D = 10207, ID_CAPTION_D = 10209,
    };

    explicit CSwapPositionDlg(wxWindow* parent);
    ~CSwapPositionDlg() override;

    // Position 1: the opener copies it in before InitData. Position 2: chosen in the form.
    PlatformStru_Position Position1;
    PlatformStru_Position Position2;

    int InitData(CMovePositionServiceThread* service, const std::vector<PlatformStru_Position>& positions);
    void EnableForm(bool locked, bool params, bool top);

    void OnComboSelected(wxCommandEvent& event);
    void OnPriceTypeSelected(wxCommandEvent& event);
    void OnPairRuleChecked(wxCommandEvent& event);
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnStart(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnInterrupt(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnMovePositionTimer(wxCommandEvent& event);
    void OnMovePositionTrade(wxCommandEvent& event);
    void OnMovePositionOrder(wxCommandEvent& event);
    void OnMovePositionStatus(wxCommandEvent& event);

    void LogParamChanges() override;
    void ApplyEdit() override;
    void RevertEdit() override;

    void FillPositionChoices();
    void RefillSecondChoices(const wxString& text1, const wxString& previousText2);
    // The four order texts and the four contract captions; either entry may be missing.
    void ShowLegTexts(const SwapPositionChoice* second, const SwapPositionChoice* first);
    void LoadSettings();
    void SaveSettings() override;
    void TakeResetSnapshot();
    void RestoreResetSnapshot();
    void ResetProgressTexts();
    void BuildOrderColumns();
    void RefreshOrderLists();
    void StopSwap();

    // What tests read.
    const SwapPositionPair& Pair() const { return m_pair; }
    const std::map<wxString, SwapPositionChoice>& Choices() const { return m_choices; }
    const posops::GroupValues& LastApplied(int order) const { return m_ref[order]; }
    bool IsBusy() const;

private:
    void BuildForm();
    void SubmitSwap(bool edit);
    // The position's choice text: "%s,%s", or with its hedge flag text where another position
    // shares contract and direction.
    wxString ChoiceText(const PlatformStru_Position& p) const;
    bool Admits(const SwapPositionChoice& candidate, const SwapPositionChoice& first) const;
    const SwapPositionChoice* Find(const wxString& text) const;
    // Prices and tick of position 1 (orders A and B) or 2 (C and D) from the service.
    void PresetPrices(int position);

    double m_tick[2] = {0.01, 0.01};
    std::map<wxString, SwapPositionChoice> m_choices;
    std::vector<PlatformStru_Position> m_positions;
    bool m_editing = false;

    SwapPositionPair m_pair;
    MovePositionTask m_task1, m_task2;
    // The values last handed to the service: time-out, retries and each order's five.
    int m_refOutTime = 0, m_refRetry = 0;
    posops::GroupValues m_ref[4];

    struct Snapshot {
        bool pairRule = false;
        int choice1 = -1, choice2 = -1, order = -1;
        wxString text1, text2;
        posops::GroupSnapshot groups[4];
        wxString outTime, retry;
    } m_snapshot;

    posops::ColumnMap m_columns[4];
    posops::OrderMap m_orders[4];

    posops::GroupControls m_groups[4];  // orders A-D
    CCustomSpinCtrl* m_prices[4] = {};
    CNumericTextCtrl* m_outTime = nullptr;
    CNumericTextCtrl* m_retry = nullptr;
    wxComboBox* m_choice1 = nullptr;
    wxComboBox* m_choice2 = nullptr;
    wxComboBox* m_orderCombo = nullptr;
    wxCheckBox* m_pairRule = nullptr;
    wxExtListCtrl* m_fills[4] = {};
    wxExtListCtrl* m_orderLists[4] = {};

    wxDECLARE_EVENT_TABLE();
};
