// A trading service double for the account pages and the bank-transfer windows: it records the
// subscriptions and requests and answers the register, currencies and quota it is given.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/string.h>

#include "shared/RecordText.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "tests/config/ConfigTestUtil.h"

// Account pages and transfer windows run here without a trading front. FakePageService keeps each
// request it is handed and returns at once, and it never calls a subscribed callback, so a test
// that wants a reply has to run the stored callback itself. PageFixture prepares a program folder,
// loads the configuration from it, and then puts the double, a message-box recorder and a top
// window in the places the pages look to. Code under test therefore needs a live PageFixture
// around it, and Drain lets posted events arrive before results are checked.
class FakePageService : public CServiceProxy {
public:
    FakePageService() : CServiceProxy("fake", 0, 1, 0) {}

    // One callback per pair: subscribing the same (bid, gid) again replaces the earlier one.
    std::map<std::pair<int, int>, GuiCallBackFunc> subscribed;  // (bid, gid) -> callback
    std::vector<CThostFtdcUserPasswordUpdateField> userPwd;
    std::vector<CThostFtdcTradingAccountPasswordUpdateField> fundPwd;
    std::vector<CThostFtdcQrySettlementInfoField> settlementQueries;
    int cfmmcQueries = 0;
    int serialQueries = 0;
    std::vector<CThostFtdcReqTransferField> toFutures, toBank;
    std::vector<CThostFtdcReqQueryAccountField> balanceQueries;
    // Keyed by the GBK bank name, not by the bank ID, and currenciesByBank uses the same key.
    std::map<std::string, AccountregisterEntry> registers;
    std::map<std::string, std::vector<std::string>> currenciesByBank;
    std::vector<std::string> currencies{"CNY", "RMB"};
    // Returned beside quota, which is written to the caller even when this holds an error code.
    int quotaResult = 0;
    double quota = 0;

    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc cb, bool) override {
        subscribed[{BID, GID}] = cb;
        return 0;
    }
    // erase gives the number of entries removed, so a pair that was never subscribed, or is
    // already gone, answers -3.
    int UnSubscribeBusinessData(int BID, int GID) override { return subscribed.erase({BID, GID}) ? 0 : -3; }
    bool IsSubscribed(int bid, int gid) const { return subscribed.count({bid, gid}) > 0; }
    int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& f, int) override {
        userPwd.push_back(f);
        return 0;
    }
    int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& f, int) override {
        fundPwd.push_back(f);
        return 0;
    }
    std::vector<std::string> GetCurrencyList(bool, bool) override { return currencies; }
    // As the data center completes the list: USD when missing, CNY and RMB when neither is there.
    std::vector<std::string> GetCurrencyListByBank(const std::string& bank, bool addUSD, bool addCNY) override {
        // Works on a copy, so the completion below never reaches the stored list. A bank not yet
        // known gets an empty entry here; with both flags set it answers USD, CNY, RMB, while a
        // bank holding only CNY answers CNY, USD.
        std::vector<std::string> list = currenciesByBank[bank];
        auto has = [&](const char* c) { return std::find(list.begin(), list.end(), c) != list.end(); };
        if (addUSD && !has("USD")) list.push_back("USD");
        if (addCNY && !has("CNY") && !has("RMB")) {
            list.push_back("CNY");
            list.push_back("RMB");
        }
        return list;
    }
    int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField& f, int) override {
        settlementQueries.push_back(f);
        return 0;
    }
    int ReqQryCFMMCTradingAccountKey(CThostFtdcQryCFMMCTradingAccountKeyField&, int) override {
        ++cfmmcQueries;
        return 0;
    }
    int ReqQryTransferSerial(CThostFtdcQryTransferSerialField&, int) override {
        ++serialQueries;
        return 0;
    }
    int GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) override {
        out = registers;
        return static_cast<int>(out.size());
    }
    int GetWithdrawQuota(double& out) override {
        out = quota;
        return quotaResult;
    }
    int GetAccountID(char* buf, int size) override {
        std::strncpy(buf, "880001", size - 1);
        return 0;
    }
    int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField& f, int) override {
        toFutures.push_back(f);
        return 0;
    }
    int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField& f, int) override {
        toBank.push_back(f);
        return 0;
    }
    int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField& f, int) override {
        balanceQueries.push_back(f);
        return 0;
    }

    void AddBank(const std::string& id, const std::string& nameGbk, const std::string& account,
                 const std::string& currency) {
        AccountregisterEntry e;
        // Zeroing first is what ends the strings: each strncpy below stops one byte short of its
        // field, so a longer text is cut and the last byte stays 0.
        std::memset(&e, 0, sizeof e);
        std::strncpy(e.BankID, id.c_str(), sizeof e.BankID - 1);
        std::strncpy(e.BankName, nameGbk.c_str(), sizeof e.BankName - 1);
        std::strncpy(e.BankAccount, account.c_str(), sizeof e.BankAccount - 1);
        std::strncpy(e.CurrencyID, currency.c_str(), sizeof e.CurrencyID - 1);
        qm::CopyText(e.BankBranchID, "0000");
        std::strncpy(e.BrokerID, "9999", sizeof e.BrokerID - 1);
        // A second call with the same name replaces the register but adds to the currencies: CNY
        // and then USD leave one entry, with USD, and a list of both.
        registers[nameGbk] = e;
        currenciesByBank[nameGbk].push_back(currency);
    }
};

// The program folder with the shipped language table, the double as the current service, the
// message boxes recorded (caption, text) and answered, and a top window that counts the return
// commands (4180) posted to it.
class PageFixture {
public:
    PageFixture() {
        // Both files must be in the folder before Load runs.
        dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
        dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
        CfgMgr::GetInstance()->Load();
        OverrideCurrentSvr(&svr);
        // Reads answer when a box comes up, so a test can change it between boxes. The hook holds
        // this fixture's address and has to be removed before the fixture goes.
        SetModalBoxHook([this](const wxString& text, const wxString& caption, long) {
            boxes.push_back({caption, text});
            return answer;
        });
        top = new wxFrame(nullptr, wxID_ANY, "top", wxDefaultPosition, wxSize(1000, 700));
        top->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            if (e.GetId() == 4180) ++returns;
        });
        wxTheApp->SetTopWindow(top);
        top->Show();
    }
    // Events still queued are handled first, while the window and the double exist. The hook and
    // the service are taken away last, so calls made during the teardown still land in this
    // fixture.
    ~PageFixture() {
        wxTheApp->ProcessPendingEvents();
        top->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        wxTheApp->ProcessPendingEvents();
        SetModalBoxHook(nullptr);
        OverrideCurrentSvr(nullptr);
    }
    static wxString Text(const char* key) { return LangText(key); }
    static std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

    // Declared first and so destroyed last, after the service double and the records.
    cfgtest::ProgramDirFixture dir;
    FakePageService svr;
    std::vector<std::pair<wxString, wxString>> boxes;
    int answer = wxOK;
    int returns = 0;
    wxFrame* top = nullptr;
};

// Runs the event queue until it is empty (posted package copies are handled).
inline void Drain() {
    // A handler may post a further event, so one pass is not enough; the number of rounds is fixed
    // at five.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}
