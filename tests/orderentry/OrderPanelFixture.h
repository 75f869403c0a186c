// The order entry panel in a frame over a service from tables, with the trade-information
// window, the message boxes and the local order engine replaced by recorders.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "OrderEntryTestSupport.h"
#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderTradeInfo.h"

namespace ordertest {

struct MessageRecorder : ITradeInfoDlg {
    std::vector<std::pair<std::string, std::string>> messages;  // title, text (GBK)
    void AddMessage(const std::string& message, const std::string& title, bool) override
    {
        messages.push_back({title, message});
    }
    void AddMessageWithKey(const std::string& message, const std::string& title, bool popup,
                           const std::string&) override
    {
        AddMessage(message, title, popup);
    }
    // True when the last message is the text of the key.
    bool LastIs(const char* key) const
    {
        return !messages.empty() && messages.back().second == CfgMgr::GetInstance()->GetText(key);
    }
};

// The top window: counts the local-order notices that reach it.
class NoticeTop : public wxFrame {
public:
    NoticeTop() : wxFrame(nullptr, wxID_ANY, "orderentry", wxDefaultPosition, wxSize(700, 420))
    {
        auto record = [this](wxCommandEvent& e) { notices.push_back({e.GetEventType(), e.GetExtraLong()}); };
        Bind(wxEVT_CONDITION_ORDER_ADDED, record);
        Bind(wxEVT_PL_ORDER_ADDED, record);
        Bind(wxEVT_PARKED_ORDER_ADDED, record);
        Bind(wxEVT_BATCH_ORDER_ADDED, record);
    }
    std::vector<std::pair<wxEventType, long>> notices;
    int Count(wxEventType type) const
    {
        int n = 0;
        for (const auto& e : notices) n += e.first == type;
        return n;
    }
};

class PanelFixture : public ::testing::Test {
protected:
    FakeOrderService svc;
    CLocalOrderService engine;
    MessageRecorder info;
    NoticeTop* top = nullptr;
    OrderInsertPanel* panel = nullptr;
    std::vector<std::string> questions;  // texts of the boxes, UTF-8
    std::vector<int> answers;            // answers in turn; Yes when they run out

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        PrepareOrderSettings(svc, {{"m2509", "DCE"}});
        ASSERT_TRUE(CfgMgr::GetInstance()->IsLoaded());
        SetTradeInfoDlg(&info);
        SetModalBoxHook([this](const wxString& text, const wxString&, long) {
            questions.push_back(std::string(text.utf8_str()));
            if (answers.empty()) return (int)wxYES;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        CLocalOrderService::SetInstance(&engine);
        top = new NoticeTop;
        wxTheApp->SetTopWindow(top);
        panel = CreateOrderInsertPanel(top);
        top->Show();
        wxtest::Settle(top);
    }
    void TearDown() override
    {
        SetModalBoxHook(nullptr);
        SetTradeInfoDlg(nullptr);
        if (top) top->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CLocalOrderService::SetInstance(nullptr);
        CfgMgr::DestroyInstance();
    }

    wxTextCtrl* Field(wxWindow* owner, int id) { return static_cast<wxTextCtrl*>(owner->FindWindow(id)); }
    std::string Utf8(const std::string& gbk) { return std::string(qm::GbkToWx(gbk).utf8_str()); }
    void Click(wxWindow* owner, int id)
    {
        auto* radio = static_cast<wxRadioButton*>(owner->FindWindow(id));
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(e);
    }
    // A button of the command row pressed.
    void Press(int id)
    {
        wxCommandEvent e(wxEVT_BUTTON, id);
        panel->GetEventHandler()->ProcessEvent(e);
        wxtest::Settle(top);
    }
    // The order in the view: contract, direction, open/close, price text, volume.
    void Enter(const std::string& contract, bool buy, int openClose, const wxString& price, int volume)
    {
        panel->SetInstrumentID(contract);
        wxtest::Settle(top);
        panel->SetDirection(buy);
        panel->SetAutoOpenClose(false);
        panel->SetOpenClose(openClose);
        panel->SetPriceText(price);
        panel->SetVolume(volume);
    }
};

} // namespace ordertest
