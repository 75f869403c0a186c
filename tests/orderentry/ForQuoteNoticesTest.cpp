// The quote-request notice window of the order entry: the texts of the three notices, and the
// window that appends them only while "ReceiveForQuote" is on.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "platform/ctp/CtpFields.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/orderentry/ForQuoteNotices.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/gui/PopMsgWin.h"
#include "WxTestSupport.h"

namespace {

// Builds a package as a header followed by the record at byte 12. The size goes both into the
// header and into the buffer length, and must be at least 12 plus the record's size or the second
// copy would run past the end. Bytes after the record stay zero.
template <class R>
std::vector<char> Package(int32_t bid, int32_t size, const R& record)
{
    std::vector<char> p(static_cast<size_t>(size), 0);
    const BusinessHead head{bid, 0, size};
    std::memcpy(p.data(), &head, sizeof head);
    std::memcpy(p.data() + 12, &record, sizeof record);
    return p;
}

std::vector<char> Subscribed(int32_t bid, const char* instrument)
{
    CThostFtdcSpecificInstrumentField r{};
    std::strcpy(r.InstrumentID, instrument);
    return Package(bid, 132, r);
}

std::vector<char> QuoteRequest()
{
    // Value initialisation zeroes the fields that are not set below, so every text in the record
    // is terminated.
    CThostFtdcForQuoteRspField r{};
    std::strcpy(r.TradingDay, "20260610");
    std::strcpy(r.InstrumentID, "m2609-C-3000");
    std::strcpy(r.ForQuoteSysID, "17");
    std::strcpy(r.ForQuoteTime, "10:01:02");
    std::strcpy(r.ExchangeID, "DCE");
    return Package(63, 100, r);
}

} // namespace

TEST(ForQuoteNotices, Texts)
{
    std::vector<char> wrongSize = Subscribed(61, "m2609-C-3000");
    // Cuts the buffer from 132 to 120 bytes while the header still says 132, so the length passed
    // in no longer fits id 61.
    wrongSize.resize(120);
    // Same record and size as the valid id 61 package, so the id alone must lead to the empty
    // text.
    std::vector<char> otherId = Subscribed(60, "m2609-C-3000");
    struct Case {
        const char* name;
        std::vector<char> package;
        const char* text;
    } cases[] = {
        {"subscribed", Subscribed(61, "m2609-C-3000"), "订阅询价:\r\n合约[m2609-C-3000]"},
        {"unsubscribed", Subscribed(62, "m2609-C-3000"), "退订询价:\r\n合约[m2609-C-3000]"},
        {"quote request", QuoteRequest(),
         "收到询价:\r\n交易所:[DCE], 合约:[m2609-C-3000], 时间:[20260610 10:01:02], 询价编号:[17]"},
        {"size other than the id's", wrongSize, ""},
        {"another id", otherId, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, ForQuoteNoticeText(c.package.data(), c.package.size()).utf8_string());
    }
    // No package at all must also give an empty text, without the pointer being read.
    EXPECT_EQ("", ForQuoteNoticeText(nullptr, 0).utf8_string());
}

TEST(ForQuoteNotices, WindowOnlyWhileReceiving)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    // The setting is shared with other tests in the process, so its value is kept here and put
    // back by the last line.
    const bool was = PlatformCfg::ReceiveForQuote;
    const std::vector<char> request = QuoteRequest();
    {
        // Set before the object is built: with the setting off there must be no window, and Show
        // must return false even for a valid package.
        PlatformCfg::ReceiveForQuote = false;
        ForQuoteNoticeWindow off;
        EXPECT_EQ(nullptr, off.Window());
        EXPECT_FALSE(off.Show(request.data(), request.size()));
    }
    PlatformCfg::ReceiveForQuote = true;
    {
        ForQuoteNoticeWindow on;
        ASSERT_NE(nullptr, on.Window());
        // The frame is used on the next line, so the window has to be ready first.
        ASSERT_TRUE(on.Window()->WaitWindowReady());
        EXPECT_FALSE(on.Window()->GetWindow()->IsShown());  // hidden until the first notice
        const std::vector<char> sub = Subscribed(61, "m2609-C-3000");
        EXPECT_TRUE(on.Show(sub.data(), sub.size()));
        wxFrame* win = on.Window()->GetWindow();
        ASSERT_NE(nullptr, win);
        EXPECT_EQ("询价通知", win->GetTitle().utf8_string());
        EXPECT_TRUE(on.Show(request.data(), request.size()));
        // The frame may become visible only after Show has returned, so this polls instead of
        // checking once.
        EXPECT_TRUE(wxtest::WaitFor([&] { return win->IsShown(); }));
        const std::string text = on.Window()->GetTextBox()->GetValue().utf8_string();
        EXPECT_NE(std::string::npos, text.find("订阅询价:")) << text;
        // The request number occurs only in the quote request's text, so finding it together with
        // the subscription text shows that the second notice did not replace the first.
        EXPECT_NE(std::string::npos, text.find("询价编号:[17]")) << text;
        // A smaller position means earlier in the box: notices are appended in the order they were
        // shown.
        EXPECT_LT(text.find("订阅询价:"), text.find("收到询价:"));
        wxtest::Settle(win);
        wxtest::SaveScreenshot(win, "ForQuoteNoticeWindow");
    }
    PlatformCfg::ReceiveForQuote = was;
}
