// The one-click window of one instrument: a caption strip with the arm, keep-on-top and close
// buttons, the account summary, the positions, the instrument and quantity inputs and the price
// ladder on which armed clicks send and cancel orders. Laid out from template 130.
#pragma once
#include <string>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "strikegrid/grid/GridCtrl.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/LadderLogic.h"
#include "tapdeal/OrderSettingDlg.h"
#include "tapdeal/TapdealOperations.h"

class CInstrumentIDListDialog;
class CQtyListDialog;

class CTapdealDialog : public CTapdealOperations {
public:
    CTapdealDialog();
    ~CTapdealDialog() override;
    // Creates the window hidden (OnCreate and OnInitDialog).
    bool CreateWindow();
    void OnInitDialog();

    // Host messages (the frame hands them over on the GUI thread).
    void OnApiMessage(int command, int length, const char* payload, int status, int requestId);
    void OnSettingReply(int command, int length, const char* payload);
    void OnInstrumentChanged();

    // The instrument edit's text and the caption (label and title).
    void SetInstrumentText(const std::string& instrument);
    void SetCaption(const wxString& caption);
    wxString InstrumentText() const;
    wxString CaptionText() const;
    std::string EditInstrument() const;
    void LayoutForClientSize();

    // The ladder.
    void LayoutLadder(bool locked);
    void RefreshLadder(bool locked, bool repaint);
    void ScrollLadderToPrice();
    void FillAccountSummary();
    void FillPositions();
    void FillTradedColumns();
    void FillConditionalColumns();
    void FillTotalsRow();
    void ApplyColorStyle(int style);

    // Commands and clicks.
    void OnCloseButton();
    void OnArmButton();
    void OnKeepOnTopButton();
    void OnRelayout();
    void OnSettingsButton();
    void OnLadderClick(int row, int col);
    // The click with the modifier keys as they were read.
    void OnLadderClickWith(int row, int col, bool shift, bool ctrl, bool alt);
    void OnLadderRightClick(int row, int col);
    void OnQuantitySpin(int delta);
    void OnAutoColumnWidths();
    void OnCancelAllOrders();
    void OnCancelAllConditional();
    void OnBatchCancelOrders();
    void OnBatchCancelConditional();
    // The new day's lists no longer hold the window's contract: disarmed, the depth emptied, the
    // caption says so; clicks answer so until another contract is chosen.
    void OnContractDelisted();
    // For the window's contract as it is now: as OnContractDelisted when a new day no longer
    // lists it, else the flag is cleared.
    void MarkIfDelisted();
    // The terminal's process has ended: disarmed, the caption says so.
    void OnTerminalGone();
    // When nothing can be sent (the terminal gone, the contract no longer listed) a box says
    // why; true then.
    bool SayWhyNothingGoes();
    void ShowInstrumentList();
    void ShowQuantityList();
    // Timers.
    void OnPopupTimer();
    void OnPollTimer();
    void OnQuoteTimeout();

    CGridCtrl* m_gridAccount = nullptr;    // 1016
    CGridCtrl* m_gridPositions = nullptr;  // 1017
    CGridCtrl* m_gridLadder = nullptr;     // 1000
    wxTextCtrl* m_editInstrument = nullptr;  // 1004
    wxTextCtrl* m_editQuantity = nullptr;    // 1007
    wxSpinButton* m_spin = nullptr;          // 1014
    wxStaticText* m_caption = nullptr;       // 1030
    wxBitmapButton* m_btnClose = nullptr;    // 3
    wxBitmapButton* m_btnTop = nullptr;      // 1011
    wxBitmapButton* m_btnArm = nullptr;      // 1003
    wxBitmapButton* m_btnSettings = nullptr; // 1027
    wxCheckBox* m_checkFixed = nullptr;      // 1009
    wxWindow* m_frame1031 = nullptr;         // 1031
    wxImageList m_images{57, 21, true, 4};
    CInstrumentIDListDialog* m_pInstrumentList = nullptr;
    CQtyListDialog* m_pQtyList = nullptr;

    int32_t m_nColorStyle = 1;
    int32_t m_bKeepOnTop = 0;
    int32_t m_bArmed = 0;
    int32_t m_bLocked = 0;
    int32_t m_bCancelAllAtOnce = 0;
    int32_t m_bOwnSettings = 0;
    OrderClickSettings m_ownSettings{0, 0, 0, 0, 0};
    int32_t m_positionWeights[7] = {60, 60, 60, 86, 86, 86, 86};
    int32_t m_ladderWeights[9] = {40, 40, 40, 40, 80, 40, 40, 40, 40};
    bool m_bQuoteSinceChange = false;
    bool m_bDelisted = false;

    wxTimer m_popupTimer;
    wxTimer m_pollTimer;
    wxTimer m_quoteTimer;

private:
    void OnClose(wxCloseEvent& e);
    void OnSize(wxSizeEvent& e);
    void OnPaint(wxPaintEvent& e);
    void OnGridNotify(GridNotifyEvent& e);
    void OnCharHook(wxKeyEvent& e);
    void OnMouse(wxMouseEvent& e);
    void OnTimer(wxTimerEvent& e);
    void OnMenu(wxCommandEvent& e);
    void ApplyScheme();
    void StartCancelFlow(bool atOnce);
    std::map<int32_t, tapdeal::ConditionalOrder> ConditionalCopy() const;
    void RequestPendingBothSides();
    void SetButtonBitmaps();
    void ColourLadder();
    void SetLadderCell(int dataRow, int col, const wxString& text);
    void WritePendingRow(const std::string& key);
    void OnQuoteMessage(int command, const PlatformStru_DepthMarketData& quote);
    void AddTraded(char direction, double price, int volume);
    // The traded volumes of both sides, traced.
    void TraceTraded() const;
    void FinishCancelFlow();
    wxRect Dlu(int x, int y, int w, int h);

    int m_ladderLeft = 0;
    int m_ladderTop = 0;
    wxPoint m_dragFrom;
    bool m_awaitingOrders = false;
};

// Tests: the modifier keys a ladder click reads (null: the keyboard's).
void SetModifierReaderForTest(bool (*reader)(int key));
// The process-wide click settings.
OrderClickSettings& ProcessClickSettings();
