/*
 * Supplies the shared parts of the dialog tests. The shipped configuration is written into a
 * private program folder before it is loaded, so the order of those steps matters. The box
 * recorder keeps its hook installed for as long as it lives and answers at once, so a test is not
 * held up by a modal box. The service double sends nothing: it stores requests and logs the order
 * of calls, while answers are built here as raw bytes.
 */
#include "tests/dialogs/DialogsTestSupport.h"

#include <cstring>

#include <wx/event.h>

#include "terminal/shell/ModalBox.h"

namespace dlgtest {

ShippedConfig::ShippedConfig() {
    dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
    dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
    CfgMgr::GetInstance()->Load();
}

Boxes::Boxes() {
    SetModalBoxHook([this](const wxString& text, const wxString& caption, long style) {
        texts.push_back(text.utf8_string());
        captions.push_back(caption.utf8_string());
        styles.push_back(style);
        return wxOK;
    });
}

Boxes::~Boxes() { SetModalBoxHook(nullptr); }

std::string Lang(const char* key) { return LangText(key).utf8_string(); }

int FakeService::SubscribeBusinessData(int BID, int GID, GuiCallBackFunc cb, bool) {
    if (GID == 8115) subscribed[BID] = cb;
    events.push_back("+" + std::to_string(BID));
    return 0;
}

int FakeService::UnSubscribeBusinessData(int BID, int GID) {
    if (GID == 8115) subscribed.erase(BID);
    unsubscribed.push_back(BID);
    events.push_back("-" + std::to_string(BID));
    return 0;
}

int FakeService::ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& f, int) {
    userRequests.push_back(f);
    events.push_back("req2");
    return 0;
}

int FakeService::ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& f, int) {
    accountRequests.push_back(f);
    events.push_back("req3");
    return 0;
}

std::vector<char> PasswordAnswer(int32_t bid, int32_t size, int32_t errorId, const char* message) {
    std::vector<char> p(300, 0);
    // The size goes only into the head; the buffer stays 300 bytes, so a test can claim 215 or 217
    // and still pass readable memory.
    const int32_t head[3] = {bid, 0, size};
    std::memcpy(p.data(), head, sizeof head);
    std::memcpy(p.data() + 128, &errorId, sizeof errorId);
    std::strncpy(p.data() + 132, message, 80);
    return p;
}

void Press(wxWindow* dlg, int id) {
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(dlg->FindWindow(id));
    dlg->GetEventHandler()->ProcessEvent(ev);
}

} // namespace dlgtest
