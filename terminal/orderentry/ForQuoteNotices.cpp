#include "terminal/orderentry/ForQuoteNotices.h"

#include <cstring>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/PopMsgWin.h"

namespace {

template <size_t N>
wxString Field(const char (&f)[N])
{
    return qm::GbkToWx(std::string(f, strnlen(f, N)));
}

} // namespace

wxString ForQuoteNoticeText(const char* package, size_t size)
{
    if (!package || size < sizeof(BusinessHead)) return wxString();
    BusinessHead head;
    std::memcpy(&head, package, sizeof head);
    const BusinessPackageInfo* info = GetBusinessPackageInfo(head.BID);
    if (!info || info->RecordOffset <= 0 || (size_t)info->Size != size || head.Size != info->Size) return wxString();
    const char* record = package + info->RecordOffset;
    if (head.BID == 61 || head.BID == 62) {
        CThostFtdcSpecificInstrumentField r;
        std::memcpy(&r, record, sizeof r);
        return wxString::FromUTF8(head.BID == 61 ? "订阅询价:\r\n合约[" : "退订询价:\r\n合约[") + Field(r.InstrumentID) + "]";
    }
    if (head.BID == 63) {
        CThostFtdcForQuoteRspField r;
        std::memcpy(&r, record, sizeof r);
        return wxString::FromUTF8("收到询价:\r\n交易所:[") + Field(r.ExchangeID) + wxString::FromUTF8("], 合约:[") +
               Field(r.InstrumentID) + wxString::FromUTF8("], 时间:[") + Field(r.TradingDay) + " " +
               Field(r.ForQuoteTime) + wxString::FromUTF8("], 询价编号:[") + Field(r.ForQuoteSysID) + "]";
    }
    return wxString();
}

ForQuoteNoticeWindow::ForQuoteNoticeWindow()
{
    if (!PlatformCfg::ReceiveForQuote) return;
    PopMsgWinParam p;
    p.Visible = 0;
    p.X = 10;
    p.Width = 300;
    p.Height = 400;
    p.TextLimit = 0xA0000;
    std::strncpy(p.Title, "询价通知", sizeof p.Title - 1);
    // The window is made on the GUI thread's next turn: waiting for it here, inside the main
    // window's construction, would run that construction's pending events too early.
    m_win.reset(new CPopMsgWin(p));
}

ForQuoteNoticeWindow::~ForQuoteNoticeWindow() = default;

bool ForQuoteNoticeWindow::Show(const char* package, size_t size)
{
    const wxString text = ForQuoteNoticeText(package, size);
    if (text.empty() || !m_win) return false;
    // A window that does not come up in time is given up; the panel goes on without it.
    if (!m_win->GetWindow() && !m_win->WaitWindowReady()) {
        m_win.reset();
        return false;
    }
    m_win->ShowMsgEx(false, true, false, false, text);
    return true;
}
