/*
 * Splits one order into batches and sends them one after another while a small window shows the
 * progress. The caller fills in the public fields first, then the first Show works out the batch
 * count, builds the list and starts the timer. From there each tick runs Step, which counts down,
 * prices and sends a batch, records it with the local order service and queues an event to the top
 * window. The numbers on screen live in child labels found by id, and GetUserInputText reads them
 * back for the operation log. Cancelling or closing stops the timer before the window destroys
 * itself.
 */
#include "terminal/orderentry/OrderBatchDailog.h"

#include <algorithm>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "platform/win/Clock.h"
#include "shared/RecordFill.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertOperations.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ViewSupport.h"

namespace {

wxString Shown(const std::string& gbk) { return qm::LanguageTextToWx(gbk); }

// One static text of the window, in pixels relative to the client area; the height is set in the
// constructor.
struct Label {
    int id, x, y, width;
    long align;
    const char* key;  // language key, a digit, or null for empty
};

// The rows 1550 to 1556 start empty and are filled by the first Show; 1557 to 1561 are the
// counters that Show and Step update, so their ids must agree with the ID_BATCH_DLG_ values.
// Captions carry -1 because nothing looks them up later. Columns are laid edge to edge: the
// caption at x 85 is 32 wide and ends at 117, where its number begins.
const Label kLabels[] = {
    {1550, 5, 5, 80, wxALIGN_CENTRE_HORIZONTAL, nullptr}, {1551, 5, 23, 80, wxALIGN_LEFT, nullptr},
    {1552, 5, 41, 80, wxALIGN_CENTRE_HORIZONTAL, nullptr}, {1553, 5, 59, 80, wxALIGN_CENTRE_HORIZONTAL, nullptr},
    {1554, 5, 77, 80, wxALIGN_CENTRE_HORIZONTAL, nullptr}, {1555, 5, 95, 80, wxALIGN_RIGHT, nullptr},
    {1556, 5, 113, 80, wxALIGN_RIGHT, nullptr},            {-1, 85, 5, 32, wxALIGN_RIGHT, "BATCHDLG_SUM"},
    {1557, 117, 5, 32, wxALIGN_RIGHT, "0"},                {-1, 149, 5, 16, wxALIGN_RIGHT, "BATCHDLG_BATCH"},
    {-1, 181, 5, 64, wxALIGN_RIGHT, "OIP_SENDED"},         {1558, 245, 5, 32, wxALIGN_RIGHT, "0"},
    {-1, 277, 5, 16, wxALIGN_RIGHT, "BATCHDLG_BATCH"},     {-1, 181, 23, 64, wxALIGN_RIGHT, "OIP_SNEDOK"},
    {1559, 245, 23, 32, wxALIGN_RIGHT, "0"},               {-1, 277, 23, 16, wxALIGN_RIGHT, "BATCHDLG_BATCH"},
    {-1, 85, 41, 32, wxALIGN_RIGHT, "BATCHDLG_ATNUM"},     {1560, 117, 41, 32, wxALIGN_RIGHT, "1"},
    {-1, 149, 41, 16, wxALIGN_RIGHT, "BATCHDLG_BATCH"},    {-1, 181, 41, 64, wxALIGN_RIGHT, "BATCHDLG_REMIAN"},
    {1561, 245, 41, 32, wxALIGN_RIGHT, "0"},               {-1, 277, 41, 16, wxALIGN_RIGHT, "BATCHDLG_SECOND"},
};

} // namespace

COrderBatchDailog::COrderBatchDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, name),
      m_timer(this, ID_BATCH_DLG_TIMER)
{
    std::memset(&m_InputOrder, 0, sizeof m_InputOrder);
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        // The batch number is taken under the service's mutex, which is released at the end of
        // this block. Without a service the number stays 0.
        CCritSecGuard guard(engine->GetMutex());
        m_nBatchNo = engine->NextBatchNumber();
    }
    LogDialogCreation("COrderBatchDailog", __LINE__, this);
    AdjustHeightForCaption(this);
    SetBackgroundColour(wxColour(255, 255, 240));
    for (const Label& l : kLabels) {
        // A key that starts with a digit is shown as it stands, so the counters have a value
        // before the first step; other keys go through the language table.
        const wxString text = !l.key ? wxString() : (l.key[0] >= '0' && l.key[0] <= '9') ? wxString(l.key) : WxTxt(l.key);
        // Without autoresize the label keeps its column width when SetLabelOf changes the text
        // later, which the right-aligned numbers depend on.
        auto* label = new wxStaticText(this, l.id, text, wxPoint(l.x, l.y), wxSize(l.width, 16), l.align | wxST_NO_AUTORESIZE);
        // Chinese needs a little more than 16 pixels here: the natural height, the same top.
        label->SetSize(l.width, std::max(16, label->GetBestSize().y));
    }
    new wxButton(this, ID_BATCH_DLG_PAUSE, WxTxt("OIP_PAUSE"), wxPoint(149, 77), wxSize(88, 24));
    new wxButton(this, ID_BATCH_DLG_CANCEL, WxTxt("ASKNAMEDLG_CANCEL"), wxPoint(149, 113), wxSize(88, 24));
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (svr && svr->GetPlatformType() == 2) {
        // These two rows show the offset and the hedge flag. They are hidden rather than removed,
        // so Show can still fill them and GetUserInputText still logs them.
        FindWindow(1553)->Hide();
        FindWindow(1554)->Hide();
    }
    Bind(wxEVT_BUTTON, &COrderBatchDailog::OnPauseContinue, this, ID_BATCH_DLG_PAUSE);
    Bind(wxEVT_BUTTON, &COrderBatchDailog::OnCancel, this, ID_BATCH_DLG_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &COrderBatchDailog::OnClose, this);
    Bind(wxEVT_TIMER, &COrderBatchDailog::OnTimer, this, ID_BATCH_DLG_TIMER);
    // Remembers the focused child for the activation handler below. The event is skipped so that
    // the toolkit's own focus handling still runs.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& e) {
        e.Skip();
        m_keyHolder = e.GetWindow();
    });
    // Made active, the window has a control for the keyboard before it reads a key (Esc may come
    // right behind the focus): the one that held it, or, when that one was disabled meanwhile
    // (the pause button once all is sent), its first enabled button.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        e.Skip();
        if (!e.GetActive()) return;
        wxWindow* holder = m_keyHolder && m_keyHolder->IsEnabled() && m_keyHolder->IsShown() ? m_keyHolder : nullptr;
        for (int id : {ID_BATCH_DLG_PAUSE, ID_BATCH_DLG_CANCEL})
            if (wxWindow* b = FindWindow(id); !holder && b && b->IsEnabled()) holder = b;
        if (holder) holder->SetFocus();
    });
}

// Covers the case where the window is deleted without passing through OnCancel or OnClose.
COrderBatchDailog::~COrderBatchDailog() { m_timer.Stop(); }

void COrderBatchDailog::SetLabelOf(int id, const wxString& text)
{
    if (wxWindow* w = FindWindow(id)) w->SetLabel(text);
}

wxString COrderBatchDailog::LabelOf(int id) const
{
    wxWindow* w = FindWindow(id);
    return w ? w->GetLabel() : wxString();
}

// Writes a row's text and selects it. Rows outside the list are ignored, as is a call made before
// Show has created the list.
void COrderBatchDailog::SetRow(int row, const std::string& gbk)
{
    if (!m_list || row < 0 || row >= (int)m_list->GetCount()) return;
    m_list->SetString(row, Shown(gbk));
    m_list->SetSelection(row);
    // The toolkit brings a chosen row into view by the list's height, and a list not laid out yet
    // (the first batch may go before it is) has none: it scrolls the row out of sight then. The
    // row goes to the top instead, the one for the next batch below it (the last rows at the end).
    m_list->SetFirstItem(row);
}

// The setup runs once, on the first showing; later calls just show or hide the window and leave
// the progress alone. The order, the quantity per batch and the price type must be set before it.
// The total volume has to be read here, because Step later overwrites it in m_InputOrder with the
// size of a batch.
bool COrderBatchDailog::Show(bool show)
{
    if (show && !m_list) {
        const int total = m_InputOrder.VolumeTotalOriginal;
        if (m_nQtyEach < 1) m_nQtyEach = 1;
        // Rounds up, so a remainder gets a batch of its own: 10 lots by 3 give (10 + 2) / 3 = 4
        // batches, the last with 10 % 3 = 1 lot. For 9 lots by 3 there are 3 batches, and the zero
        // remainder turns into a full last batch of 3.
        m_nBatchCount = (total + m_nQtyEach - 1) / m_nQtyEach;
        m_nLastQty = total % m_nQtyEach ? total % m_nQtyEach : m_nQtyEach;
        m_list = new wxListBox(this, ID_BATCH_DLG_LIST, wxPoint(5, 149), wxSize(288, 64), 0, nullptr, 0,
                               wxDefaultValidator, "listBox");
        // One row more than there are batches: with 4 batches, rows 0 to 3 take the results and
        // row 4 the closing message.
        for (int i = 0; i <= m_nBatchCount; ++i) m_list->Append(wxEmptyString);
        SetLabelOf(ID_BATCH_DLG_COUNT, wxString::Format("%d", m_nBatchCount));
        const PlatformStru_InputOrder& o = m_InputOrder;
        // The length is bounded by the field's size, since the id may fill the array without a
        // terminating zero.
        const std::string id(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID));
        SetLabelOf(1550, Shown(FormatText("OBD_GROUPNO", "%d", m_nBatchNo)));
        SetLabelOf(1551, Shown(FormatText("EOCD_CONTACT", "%s", id.c_str())));
        SetLabelOf(1552, WxTxt(o.Direction == '0' ? "EOCD_BUYSELL_B" : "EOCD_BUYSELL_S"));
        const char offset = o.CombOffsetFlag[0];
        SetLabelOf(1553, WxTxt(offset == '0' ? "EOCD_OCT_O" : offset == '3' ? "EOCD_OCT_T" : "EOCD_OCT_C"));
        SetLabelOf(1554, WxTxt(o.CombHedgeFlag[0] == '1' ? "EOCD_HEDG_S" : "EOCD_HEDG_H"));
        SetLabelOf(1555, Shown(FormatText("OBD_QTY", "%d", total)));
        SetLabelOf(1556, o.OrderPriceType == '1' ? WxTxt("OBD_MKTPRC") : Shown(FormatText("OBD_LMTPRC", "%f", o.LimitPrice)));
        m_timer.Start(100);
        // The list is shown once the window is up: laid out with the window while it is realized,
        // its scroll bar gets less than the toolkit's least length.
        m_list->Hide();
        const bool shown = wxDialog::Show(true);
        m_list->Show();
        return shown;
    }
    return wxDialog::Show(show);
}

void COrderBatchDailog::OnTimer(wxTimerEvent&) { Step(); }

// Works on a copy of the order and writes it back to m_InputOrder only after a send, so a tick
// that sends nothing leaves the order as it was.
void COrderBatchDailog::Step()
{
    if (m_nSentCount >= m_nBatchCount) {
        m_timer.Stop();
        return;
    }
    // Returning before the countdown freezes the remaining seconds for as long as the pause lasts.
    if (m_bPause) return;
    PlatformStru_InputOrder work = m_InputOrder;
    // The countdown moves once per second of the steady clock.
    const int64_t second = qm::SteadyMs() / 1000;
    // A change of second takes off one, however many seconds have passed, so a long pause does not
    // use up the interval. With the default values the first tick always differs from -1 and
    // brings the count from 1 to 0, so the first batch goes at once.
    if (second != m_lastSecond) {
        --m_nRemainSec;
        m_lastSecond = second;
        SetLabelOf(ID_BATCH_DLG_REMAIN, wxString::Format("%d", m_nRemainSec));
    }
    if (m_nRemainSec <= 0) {
        bool send = true;
        // Price types 1 and 2 take a fresh price from the quote for each batch: 1 the reference
        // price, 2 the opposite side, which is the ask for a buy and the bid for a sell. Other
        // types send the price entered with the order.
        if (m_nPriceType == 1 || m_nPriceType == 2) {
            PlatformStru_DepthMarketData q;
            qm::stru::ZeroFill(q);
            IPlatformSingleSvr* svr = OrderEntrySvr();
            const std::string id(work.InstrumentID, strnlen(work.InstrumentID, sizeof work.InstrumentID));
            if (svr && svr->GetQuotInfo(id, q) == 0) {
                const bool buy = work.Direction == '0';
                const double price = m_nPriceType == 1 ? GetQuoteRefPrice(q, PlatformCfg::IsMarketMakeSys, buy)
                                                       : (buy ? q.AskPrice1 : q.BidPrice1);
                if (IsInvalidDouble(price)) {
                    // No usable price: the batch waits for the next second.
                    ++m_nRemainSec;
                    // This is the row of the batch still to be sent; its result replaces the
                    // message later.
                    SetRow(m_nSentCount, Txt("BATCH_ORDER_INVALIDPRICE"));
                    send = false;
                } else {
                    work.LimitPrice = price;
                    // Type '1' is what the labels show as a market order, so this also makes the
                    // price label below show the quoted price.
                    work.OrderPriceType = '2';
                    work.TimeCondition = '3';
                }
            }
        }
        if (send) {
            // With 10 lots by 3 the batches are 3, 3, 3 and 1.
            work.VolumeTotalOriginal = m_nSentCount < m_nBatchCount - 1 ? m_nQtyEach : m_nLastQty;
            const int code = SendInputOrder(work);
            LocalBatchOrder record;
            std::memset(&record, 0, sizeof record);
            record.nBatchNum = m_nBatchNo;
            record.nSequence = m_nSentCount + 1;
            record.RequestID = work.RequestID;
            // A refused batch is recorded as well, with the failed state.
            record.nSendState = code == 0 ? conReqSendOk : conReqSendFail;
            record.req = work;
            if (m_pLocalOrderService) {
                {
                    // The inner block releases the mutex before the event is queued.
                    CCritSecGuard guard(m_pLocalOrderService->GetMutex());
                    m_pLocalOrderService->OrderBatchAdd(record);
                }
                if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
                    auto* e = new wxCommandEvent(wxEVT_BATCH_ORDER_ADDED, GetId());
                    e->SetExtraLong(record.QMID);
                    // The queue takes ownership of the event, so it must not be touched or deleted
                    // after this call.
                    wxQueueEvent(top, e);
                }
            }
            // Failed batches count as sent too: the sequence moves on and a refused batch is not
            // repeated.
            ++m_nSentCount;
            m_InputOrder = work;
            SetLabelOf(ID_BATCH_DLG_SENT, wxString::Format("%d", m_nSentCount));
            SetLabelOf(ID_BATCH_DLG_NEXT, wxString::Format("%d", m_nSentCount + 1));
            std::string row;
            if (code == 0) {
                ++m_nOkCount;
                SetLabelOf(ID_BATCH_DLG_OK, wxString::Format("%d", m_nOkCount));
                row = FormatText("BATCH_NUM_OK_FORMAT", "%d", m_nSentCount);
            } else {
                row = FormatText("BATCH_NUM_FAIL_FORMAT", "%d%s", m_nSentCount,
                                 CFieldValueTool::ErrorCode2String(code).c_str());
            }
            SetRow(m_nSentCount - 1, row);
            // With an interval of 3 the count runs 3, 2, 1, 0 and the next batch goes at the third
            // change of second.
            m_nRemainSec = m_nIntervalSec;
        }
    }
    SetLabelOf(ID_BATCH_DLG_PRICE, work.OrderPriceType == '1'
                                       ? WxTxt("OBD_MKTPRC")
                                       : Shown(FormatText("OBD_LMTPRC_STR", "%s", Double2String(m_InputOrder.LimitPrice).c_str())));
    // Checked in the same tick as the last send, so the window switches to its finished state
    // without waiting for another tick.
    if (m_nSentCount >= m_nBatchCount) {
        m_timer.Stop();
        SetLabelOf(ID_BATCH_DLG_NEXT, wxEmptyString);
        SetLabelOf(ID_BATCH_DLG_REMAIN, wxEmptyString);
        if (wxWindow* pause = FindWindow(ID_BATCH_DLG_PAUSE)) {
            // The keyboard stays in the window (Esc, Enter on the close button).
            wxWindow* close = FindWindow(ID_BATCH_DLG_CANCEL);
            if (close && wxWindow::FindFocus() == pause) close->SetFocus();
            pause->Enable(false);
        }
        SetLabelOf(ID_BATCH_DLG_CANCEL, WxTxt("BTN_CLOSE_TEXT"));
        // The sent count now equals the batch count, which is the index of the extra row.
        SetRow(m_nSentCount, Txt("BATCH_ALL_SEND_FINISH"));
    }
}

// Builds the log text in GBK from the labels as they are at the moment of the call, first the
// order's rows, then the counters with their captions.
std::string COrderBatchDailog::GetUserInputText() const
{
    std::string text;
    for (int id = 1550; id <= 1556; ++id)
        if (FindWindow(id)) text += qm::WxToGbk(LabelOf(id)) + ", \t";
    auto part = [&](const char* before, int id, const char* after) {
        if (FindWindow(id)) text += Gbk(before) + qm::WxToGbk(LabelOf(id)) + Gbk(after);
    };
    part("共", 1557, "批, \t");
    part("已发送", 1558, "批, \t");
    part("发送成功", 1559, "批, \t");
    part("到第", 1560, "批, \t");
    part("发送还有", 1561, "秒");
    return text;
}

void COrderBatchDailog::OnPauseContinue(wxCommandEvent&)
{
    // The caption is read before the switch, so the log names the button as the user saw it when
    // clicking.
    const std::string caption = qm::WxToGbk(LabelOf(ID_BATCH_DLG_PAUSE));
    views::LogUserOperation(Gbk("用户单击批量下单窗口中[") + caption + Gbk("]按钮，\r\n“") + GetUserInputText() +
                            Gbk("”\r\n"));
    m_bPause = !m_bPause;
    SetLabelOf(ID_BATCH_DLG_PAUSE, WxTxt(m_bPause ? "OIP_CONTINUE" : "OIP_PAUSE"));
}

void COrderBatchDailog::OnCancel(wxCommandEvent&)
{
    views::LogUserOperation(Gbk("用户单击批量下单窗口中[取消]按钮，\r\n“") + GetUserInputText() + Gbk("”\r\n"));
    // A top-level window is deleted later, when the application is idle. Stopping the timer first
    // keeps another batch from going out in between.
    m_timer.Stop();
    Destroy();
}

void COrderBatchDailog::OnClose(wxCloseEvent& event)
{
    views::LogUserOperation(Gbk("用户单击批量下单窗口中[关闭]按钮，\r\n“") + GetUserInputText() + Gbk("”\r\n"));
    m_timer.Stop();
    Destroy();
    // The close is fully handled here, so the default handler must not run as well.
    event.Skip(false);
}
