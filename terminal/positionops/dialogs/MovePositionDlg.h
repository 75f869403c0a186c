// The move-position dialog ("移仓"): moves a held position to another contract of its product
// as one task of the move and swap service, and shows the task's countdown, fills and orders.
// Created once by the position list, hidden instead of destroyed.
#pragma once
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/positionops/dialogs/ModifyOrderDlg.h"
#include "terminal/positionops/dialogs/PositionOpsSupport.h"
#include "terminal/positionops/dialogs/PositionTaskDlg.h"

// Holds the state that ties a form for two orders, one closing the held position and one opening
// the new contract, to a single MovePositionTask. The opener sets Position, calls InitData with
// the service thread and then shows the window. The two sides mirror each other: each has its own
// control group, price box, fills list, order list, column map and order map, in the shapes the
// posops helpers work on. Button handlers start, edit and interrupt the move, while timer, trade,
// order and status events have handlers of their own.
class CCustomSpinCtrl;
class CNumericTextCtrl;
class IPlatformSingleSvr;
class wxButton;
class wxComboBox;
class wxExtListCtrl;
class wxRadioButton;
class wxStaticText;
class wxSpinEvent;

class CMovePositionDlg : public CPositionTaskDlg {
public:
    // ID_EDIT1 to ID_EDIT6 run from 10200 to 10205, directly below ID_PRICE_CLOSE at 10206, so one
    // more name in that run would collide. The close types span 10210 to 10213 and the open types
    // 10214 to 10217: four ids each, matching the indexes 0 to 3 that posops::CheckIndex accepts.
    enum {
        ID_EDIT1 = 10200, ID_EDIT2, ID_EDIT3, ID_EDIT4, ID_EDIT5, ID_EDIT6,
        ID_PRICE_CLOSE = 10206, ID_PRICE_OPEN = 10207, ID_SPIN_CLOSE = 10208, ID_SPIN_OPEN = 10209,
        ID_CLOSE_MARKET = 10210, ID_CLOSE_SPECIFIED = 10213, ID_OPEN_MARKET = 10214, ID_OPEN_SPECIFIED = 10217,
        ID_COMBO3 = 10218, ID_COMBO4 = 10219, ID_TARGET = 10220, ID_ORDER = 10221,
        ID_RESET = 10222, ID_START = 10223, ID_INTERRUPT = 10224, ID_CLOSE = 10225, ID_EDIT = 10226,
        ID_FILLS_CLOSE = 10227, ID_FILLS_OPEN = 10228, ID_ORDERS_CLOSE = 10229, ID_ORDERS_OPEN = 10230,
        ID_CLOSE_LINE = 10237, ID_OPEN_LINE = 10242,
        ID_CLOSE_COUNTDOWN = 10251, ID_CLOSE_HEADING = 10252, ID_CLOSE_RUNTIME = 10253,
        ID_OPEN_COUNTDOWN = 10254, ID_OPEN_HEADING = 10255, ID_OPEN_RUNTIME = 10256,
    };
    static const int kSubscriberId = 8136;

    explicit CMovePositionDlg(wxWindow* parent);
    ~CMovePositionDlg() override;

    // The position being moved; the opener copies it in before InitData.
    PlatformStru_Position Position;

    // Runs repeatedly on the same window: the position list's handle keeps one dialog and sets
    // Position right before each call, so nothing here may rely on freshly constructed state.
    int InitData(CMovePositionServiceThread* service);
    void EnableForm(bool locked, bool params, bool choices);

    // Form handlers.
    void OnReset(wxCommandEvent& event);
    void OnComboSelected(wxCommandEvent& event);
    void OnPriceTypeSelected(wxCommandEvent& event);
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    // Running a move.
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

    // IModifyOrderOwner.
    void LogParamChanges() override;
    void ApplyEdit() override;
    void RevertEdit() override;

    void LoadSettings();
    void SaveSettings() override;
    void TakeResetSnapshot();
    void RestoreResetSnapshot();
    void ResetProgressTexts();
    void BuildOrderColumns();
    void RefreshOrderLists();
    void StopMove();

    // What tests read.
    const MovePositionTask& Task() const { return m_task; }
    const std::string& TargetInstrument() const { return m_target; }
    double PriceTick() const { return m_tick; }
    bool IsBusy() const;

private:
    void BuildForm();
    void SubmitTask(bool edit);
    void ShowTargetCaption(const wxString& target);
    void ShowTargetQuote();

    double m_tick = 0.01;
    MovePositionTask m_task;
    std::string m_target;

    // The values the running task was last given.
    posops::GroupValues m_refClose, m_refOpen;
    int m_refOutTime = 0, m_refRetry = 0;

    // An index of -1 stands for no selection, which posops::SelectIndex refuses, leaving the combo
    // box as it is. Texts are kept as typed, not as parsed numbers.
    struct Snapshot {
        posops::GroupSnapshot close, open;
        int target = -1, order = -1;
        wxString outTime, retry;
    } m_snapshot;

    posops::ColumnMap m_closeColumns, m_openColumns;
    // Packages are keyed by RequestID when they go in through posops::StoreOrder, so a newer state
    // of an order replaces the older one.
    posops::OrderMap m_closeOrders, m_openOrders;

    posops::GroupControls m_closeGroup, m_openGroup;
    CNumericTextCtrl* m_outTime = nullptr;
    CNumericTextCtrl* m_retry = nullptr;
    wxComboBox* m_targetCombo = nullptr;
    wxComboBox* m_orderCombo = nullptr;
    CCustomSpinCtrl* m_closePrice = nullptr;
    CCustomSpinCtrl* m_openPrice = nullptr;
    wxExtListCtrl* m_closeFills = nullptr;
    wxExtListCtrl* m_openFills = nullptr;
    wxExtListCtrl* m_closeOrderList = nullptr;
    wxExtListCtrl* m_openOrderList = nullptr;

    wxDECLARE_EVENT_TABLE();
};
