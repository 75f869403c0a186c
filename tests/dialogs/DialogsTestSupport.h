// What the dialog tests share: the shipped language table loaded in a private program folder,
// a message-box recorder and a service double for the password and lock dialogs.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/window.h>

#include "terminal/trading/ServiceProxy.h"
#include "terminal/shell/ModalBox.h"
#include "tests/config/ConfigTestUtil.h"

namespace dlgtest {

// The shipped "syscfg.xml" and "language.csv" loaded from a private program folder.
class ShippedConfig {
public:
    ShippedConfig();
    cfgtest::ProgramDirFixture dir;
};

// Records the boxes the dialogs show and answers OK.
struct Boxes {
    std::vector<std::string> texts, captions;
    std::vector<long> styles;
    Boxes();
    ~Boxes();
};

// UTF-8 of a language key's text.
std::string Lang(const char* key);

class FakeService : public CServiceProxy {
public:
    FakeService() : CServiceProxy("880001", 0, 1, 0) {}
    std::string investorPw = "inv-pass", loginPw = "login-pass";
    std::vector<std::string> currencies = {"CNY", "USD"};
    std::vector<CThostFtdcUserPasswordUpdateField> userRequests;
    std::vector<CThostFtdcTradingAccountPasswordUpdateField> accountRequests;
    std::map<int, GuiCallBackFunc> subscribed;  // business id -> callback of 8115
    std::vector<int> unsubscribed;
    // Order of subscription changes ("+2", "-2") and requests ("req2").
    std::vector<std::string> events;

    bool IsSameInvestorPW(const std::string& pw) override { return pw == investorPw; }
    bool IsSamePassword(const std::string& pw) override { return pw == loginPw; }
    std::vector<std::string> GetCurrencyList(bool, bool) override { return currencies; }
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc cb, bool) override;
    int UnSubscribeBusinessData(int BID, int GID) override;
    int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& f, int) override;
    int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& f, int) override;
};

// A 216-byte answer package of the business id (size as given in the head).
std::vector<char> PasswordAnswer(int32_t bid, int32_t size, int32_t errorId, const char* message);

template <class T>
T* Child(wxWindow* parent, int id) {
    return dynamic_cast<T*>(parent->FindWindow(id));
}
void Press(wxWindow* dlg, int id);

} // namespace dlgtest
