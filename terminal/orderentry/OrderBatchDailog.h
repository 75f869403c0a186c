// The batch order window: sends one order as timed batches on a 100 ms timer that counts whole
// seconds of the steady clock, records each batch in the local order engine and shows the
// progress, a row per batch, pause/continue and cancel.
#pragma once
#include <cstdint>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "terminal/trading/PlatformInputOrder.h"

class CLocalOrderService;
class wxListBox;

enum {
    ID_BATCH_DLG_GROUP = 1550,
    ID_BATCH_DLG_PRICE = 1556,
    ID_BATCH_DLG_COUNT = 1557,
    ID_BATCH_DLG_SENT = 1558,
    ID_BATCH_DLG_OK = 1559,
    ID_BATCH_DLG_NEXT = 1560,
    ID_BATCH_DLG_REMAIN = 1561,
    ID_BATCH_DLG_PAUSE = 1562,
    ID_BATCH_DLG_CANCEL = 1563,
    ID_BATCH_DLG_LIST = 1564,
    ID_BATCH_DLG_TIMER = 1565,
};

class COrderBatchDailog : public wxDialog {
public:
    COrderBatchDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);
    ~COrderBatchDailog() override;
    bool Show(bool show = true) override;
    std::string GetUserInputText() const;
    // One 100 ms step (the timer's handler).
    void Step();

    int32_t m_nBatchNo = 0;
    CLocalOrderService* m_pLocalOrderService = nullptr;
    PlatformStru_InputOrder m_InputOrder;
    int32_t m_nPriceType = 0;
    int32_t m_nQtyEach = 1;
    int32_t m_nIntervalSec = 1;
    int32_t m_nBatchCount = 0;
    int32_t m_nLastQty = 0;
    int32_t m_nSentCount = 0;
    int32_t m_nOkCount = 0;
    int32_t m_nRemainSec = 1;
    int64_t m_lastSecond = -1;  // the steady clock's second at the last step; none yet
    int32_t m_bPause = 0;

private:
    void OnTimer(wxTimerEvent& event);
    void OnPauseContinue(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetLabelOf(int id, const wxString& text);
    wxString LabelOf(int id) const;
    void SetRow(int row, const std::string& gbk);

    wxTimer m_timer;
    wxListBox* m_list = nullptr;
    wxWindow* m_keyHolder = nullptr;  // the child that had the keyboard last
};
