/*
 * Turns the input of a transfer window into service requests and the service's answers into list
 * rows, message boxes and popup entries. Requests go through FillRequest, which reads the input by
 * name from the derived window and stops at the first missing item. Answers arrive as package
 * copies in ProcessRcvRspTransfer, where the business id selects the package type. Rows pass
 * through the derived window's AddTransferRecord, which can use InsertTransferRow for the common
 * columns. The set of listed serials and the detail list belong together and are cleared together.
 */
#include "terminal/dialogs/BankCore.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/timer.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

const char kBankTransferLog[] = "\xD2\xF8\xC6\xDA\xD7\xAA\xD5\xCB\xC8\xD5\xD6\xBE";  // 银期转账日志 (GBK)

namespace {
// Subscribing and unsubscribing both walk this table, and ProcessRcvRspTransfer has a case for
// each id in it. A new id needs a place in both.
const int32_t kTransferBids[] = {BID_RspFromBankToFutureByFuture,      BID_RspFromFutureToBankByFuture,
                                 BID_RspQueryBankAccountMoneyByFuture, BID_RspQryTransferSerial,
                                 BID_RtnFromBankToFutureByFuture,      BID_RtnFromFutureToBankByFuture,
                                 BID_RtnQueryBankAccountMoneyByFuture};

template <size_t N>
std::string Field(const char (&f)[N]) {
    // The length is bounded by the array, so a field filled to its last byte without a terminator
    // is still read correctly.
    return std::string(f, strnlen(f, N));
}

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    // At most N - 1 bytes are copied over the zeroed field, so the terminator stays: a 12-byte
    // text put into a char[11] keeps its first 10 bytes.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string TrimRight(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::string GbkFormat(const char* key, const char* defaultFormat) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Falls back to the built-in format while the configuration is absent or not loaded. Callers
    // pass fixed arguments to snprintf, so a configured text must take the same types in the same
    // order as the default.
    return cfg && cfg->IsLoaded() ? cfg->GetTextWithFormatCheck(key, defaultFormat) : std::string(defaultFormat);
}

wxString ErrorText(const CThostFtdcRspInfoField& info) {
    return qm::GbkToWx(info.ErrorMsg, strnlen(info.ErrorMsg, sizeof info.ErrorMsg));
}

// Hidden first, then the entry with the show flag.
void PopupEntry(const wxString& title, const wxString& message) {
    ITradeInfoPopup* popup = TradeInfoInstance();
    if (!popup) return;
    if (wxWindow* w = popup->Window()) w->Hide();
    popup->AddMessage(message, title, true);
}
} // namespace

// Collects the number's characters first, then adds them up by hand. For "12.5 x" the scan stops
// at the blank with "12.5"; the whole part grows 1, 12, and the 5 adds 5 x 0.1, giving 12.5. ".5"
// and "5." are accepted as well, and a minus sign is kept, so the caller has to check the range.
double ReadTransferAmount(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    // A second point ends the number just as a letter does: "1.2.3" reads as 1.2.
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digit and reads as 0.
    if (!digits) return 0;
    // Digits and at most one point: strtod reads them the same in every locale but for the
    // point, so the point is read by hand.
    const size_t dot = number.find('.');
    double whole = 0, scale = 1;
    const size_t start = (number[0] == '+' || number[0] == '-') ? 1 : 0;
    // Without a point, dot is npos, which k never reaches, so the loop runs through the last
    // digit.
    for (size_t k = start; k < number.size() && k != dot; ++k) whole = whole * 10 + (number[k] - '0');
    if (dot != std::string::npos)
        for (size_t k = dot + 1; k < number.size(); ++k) {
            scale /= 10;
            whole += (number[k] - '0') * scale;
        }
    return number[0] == '-' ? -whole : whole;
}

CBankCore::~CBankCore() = default;

void CBankCore::SubscribeTransfer(GuiCallBackFunc callback) {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    // The callback is registered per business id under GID_BANK_TRANSFER; the removal below names
    // that same pair and no callback.
    for (int32_t bid : kTransferBids) svr->SubscribeBusinessData(bid, GID_BANK_TRANSFER, callback, false);
}

void CBankCore::UnsubscribeTransfer() {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    for (int32_t bid : kTransferBids) svr->UnSubscribeBusinessData(bid, GID_BANK_TRANSFER);
}

void CBankCore::LogBid(const char* logText, int32_t bid) {
    if (CFileOpr* log = CFileOpr::GetInstance()) log->FormatLog(kBankTransferLog, "%s: BID=%d", logText, bid);
}

std::string CBankCore::MaskBankAccount(const std::string& account) {
    // The first five and last four characters stay readable, so nine or fewer leave nothing to
    // mask. "1234567890" becomes "12345*7890", and an account of 16 characters gets seven stars.
    if (account.size() <= 9) return account;
    std::string masked = account;
    for (size_t i = 5; i + 4 < masked.size(); ++i) masked[i] = '*';
    return masked;
}

bool CBankCore::GetRegisteredBank(const std::string& bankName, char (&bankID)[4], char (&bankBranchID)[5],
                                  char (&brokerID)[11]) {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return false;
    std::map<std::string, AccountregisterEntry> entries;
    if (svr->GetAccountregisterList(entries) <= 0 || entries.empty()) return false;
    // The map is keyed by the bank name in GBK, so the name has to match the register's key byte
    // for byte.
    const auto it = entries.find(bankName);
    if (it == entries.end()) return false;
    std::memcpy(bankID, it->second.BankID, sizeof bankID);
    std::memcpy(bankBranchID, it->second.BankBranchID, sizeof bankBranchID);
    std::memcpy(brokerID, it->second.BrokerID, sizeof brokerID);
    // The arrays are copied whole, so the last byte is set to zero to make each of them end as a
    // string.
    bankID[sizeof bankID - 1] = bankBranchID[sizeof bankBranchID - 1] = brokerID[sizeof brokerID - 1] = 0;
    return true;
}

std::string CBankCore::GetBankNameByID(const std::string& bankID) {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return std::string();
    std::map<std::string, AccountregisterEntry> entries;
    svr->GetAccountregisterList(entries);
    // The search does not stop at a match: with several entries for one id, the last in key order
    // gives the name. No match gives an empty name.
    std::string name;
    for (const auto& kv : entries)
        if (Field(kv.second.BankID) == bankID) name = Field(kv.second.BankName);
    return name;
}

template <class Req>
bool CBankCore::FillRequest(Req& req, const char* tradeCode, const char* pwdCaptionKey, long pwdStyle) {
    // Zeroed first, so whatever is not filled below goes out as zero bytes, including the account
    // when the service does not deliver it.
    std::memset(&req, 0, sizeof req);
    PutText(req.TradeCode, tradeCode);
    const std::string bank = TrimRight(GetCtrlValue("BankName"));
    if (bank.empty()) {
        ShowModalBoxByKey("BT_ERROR_SELECTBANK", "USERLOGINDLG_INFORMATION", wxOK | wxCENTRE);
        return false;
    }
    // A bank that is not in the register ends the request without a box, unlike an empty bank or
    // an empty fund password.
    if (!GetRegisteredBank(bank, req.BankID, req.BankBranchID, req.BrokerID)) return false;
    req.BankPwdFlag = '1';
    req.SecuPwdFlag = '1';
    req.VerifyCertNoFlag = '1';
    char account[13] = {};
    if (CServiceProxy* svr = CurrentSvr())
        if (svr->GetAccountID(account, sizeof account) == 0) PutText(req.AccountID, account);
    const std::string fundPwd = TrimRight(GetCtrlValue("AccountPassword"));
    if (fundPwd.empty()) {
        ShowModalBoxByKey("BankTransfer_MSG1", pwdCaptionKey, pwdStyle);
        return false;
    }
    PutText(req.Password, fundPwd);
    // The bank password may be empty: it is neither checked nor trimmed, while the fund password
    // is both.
    PutText(req.BankPassWord, GetCtrlValue("BankPassword"));
    PutText(req.CurrencyID, GetCtrlValue("CurrencyID"));
    return true;
}

// Both directions share this path and differ in the trade code and the service call. The amount is
// read and judged only after FillRequest succeeds, so a failure there is not followed by a second
// box about the amount.
void CBankCore::Transfer(bool toFutures) {
    CThostFtdcReqTransferField req;
    const bool filled = FillRequest(req, toFutures ? "202001" : "202002", "USERLOGINDLG_INFORMATION", wxOK | wxCENTRE);
    const double amount = filled ? ReadTransferAmount(GetCtrlValue("Amount")) : 0;
    // Catches zero, negative input and text without a leading number, which reads as 0.
    if (filled && !(amount > 0))
        ShowModalBoxByKey("BT_ERROR_AMOUNT", "USERLOGINDLG_ERROR", wxOK | wxICON_QUESTION);
    CServiceProxy* svr = CurrentSvr();
    if (filled && amount > 0 && svr) {
        req.TradeAmount = amount;
        if (toFutures)
            svr->ReqFromBankToFutureByFuture(req, 0);
        else
            svr->ReqFromFutureToBankByFuture(req, 0);
    }
    std::memset(&req, 0, sizeof req);
}

void CBankCore::BankToFuture() { Transfer(true); }
void CBankCore::FutureToBank() { Transfer(false); }

void CBankCore::QueryBankAccountMoney() {
    CThostFtdcReqQueryAccountField req;
    const bool filled = FillRequest(req, "204002", "BankTransfer_MSGERROR", wxOK | wxICON_QUESTION);
    if (CServiceProxy* svr = CurrentSvr())
        if (filled) svr->ReqQueryBankAccountMoneyByFuture(req, 0);
    std::memset(&req, 0, sizeof req);
}

void CBankCore::QueryTransferDetail() {
    // The serials must go with the rows: a serial left in the set would make InsertTransferRow
    // refuse the row when the query's answer brings it again.
    m_setSerials.clear();
    if (m_pDetailList) m_pDetailList->DeleteAllItems();
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    CThostFtdcQryTransferSerialField query;
    std::memset(&query, 0, sizeof query);
    svr->ReqQryTransferSerial(query, 0);
}

void CBankCore::ShowRspError(const CThostFtdcRspInfoField& info, const char* captionKey) {
    if (info.ErrorID == 0) return;
    ShowModalBox(ErrorText(info), LangText(captionKey), wxOK | wxCENTRE);
}

// Handles the notice of a finished transfer in either direction. Success adds a row, asks the main
// window to query the trading account again and starts the one-shot timer if the window has one.
// Success and failure both end in a popup entry, provided the popup exists.
void CBankCore::OnTransferNotice(const CThostFtdcRspTransferField& r, const char* captionKey) {
    if (r.ErrorID == 0) {
        AddTransferRecord(r.FutureSerial, Field(r.BankAccount), Field(r.TradeCode), r.TradeAmount, Field(r.TradeTime),
                          Field(r.CurrencyID), Field(r.ErrorMsg), Field(r.BankID));
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
            wxQueueEvent(top->GetEventHandler(), new wxCommandEvent(wxEVT_REQUERY_TRADING_ACCOUNT, 0));
        if (m_pTimer) m_pTimer->StartOnce(1000);
    }
    if (!TradeInfoInstance()) return;
    wxString message;
    if (r.ErrorID == 0) {
        // The format receives the currency text and then the amount as a double: with the default,
        // CNY and 100 give "CNY100.000000".
        const std::string format = GbkFormat("BankTransfer_MSG6", "%s%f");
        char text[512];
        std::snprintf(text, sizeof text, format.c_str(), Field(r.CurrencyID).c_str(), r.TradeAmount);
        message = qm::GbkToWx(text);
    } else {
        message = qm::GbkToWx(r.ErrorMsg, strnlen(r.ErrorMsg, sizeof r.ErrorMsg));
    }
    PopupEntry(LangText(captionKey), message);
}

void CBankCore::ProcessRcvRspTransfer(wxCommandEvent& event) {
    // The event's copy is owned from here on and freed on every way out of the method.
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (!copy) return;
    BusinessHead head;
    // The head is copied out first because its BID decides which package type the bytes may be
    // read as.
    std::memcpy(&head, copy.get(), sizeof head);
    LogBid("ProcessRcvRspTransfer", head.BID);
    switch (head.BID) {
    case BID_RspFromBankToFutureByFuture:
    case BID_RspFromFutureToBankByFuture: {
        const auto* p = reinterpret_cast<const Package_RspTransferByFuture*>(copy.get());
        // Only an error is reported here; the row for a successful transfer comes from the
        // matching notice cases further down.
        ShowRspError(p->RspInfo, "BankTransfer_MSG2");
        break;
    }
    case BID_RspQueryBankAccountMoneyByFuture: {
        const auto* p = reinterpret_cast<const Package_RspQueryBankAccountMoneyByFuture*>(copy.get());
        if (CFileOpr* log = CFileOpr::GetInstance())
            log->FormatLog(kBankTransferLog, "ProcessRcvRspTransfer: RspInfoField->ErrorID=%d ErrorMsg=%s",
                           p->RspInfo.ErrorID, Field(p->RspInfo.ErrorMsg).c_str());
        ShowRspError(p->RspInfo, "BankTransfer_MSG2");
        break;
    }
    // Each answer carries one record, so this case runs once per listed transfer. An error adds no
    // row, and kNoRecordErrorID merely selects a different caption.
    case BID_RspQryTransferSerial: {
        const auto* p = reinterpret_cast<const Package_RspQryTransferSerial*>(copy.get());
        const CThostFtdcTransferSerialField& r = p->Record;
        if (p->RspInfo.ErrorID == 0)
            AddTransferRecord(r.FutureSerial, Field(r.BankAccount), Field(r.TradeCode), r.TradeAmount,
                              Field(r.TradeTime), Field(r.CurrencyID), Field(r.ErrorMsg), Field(r.BankID));
        else
            ShowModalBox(" " + ErrorText(p->RspInfo),
                         LangText(p->RspInfo.ErrorID == kNoRecordErrorID ? "BankTransfer_MSG4" : "BankTransfer_MSG3"),
                         wxOK | wxCENTRE);
        break;
    }
    case BID_RtnFromBankToFutureByFuture:
        OnTransferNotice(reinterpret_cast<const Package_RtnTransferByFuture*>(copy.get())->Record, "BankTransfer_MSG7");
        break;
    case BID_RtnFromFutureToBankByFuture:
        OnTransferNotice(reinterpret_cast<const Package_RtnTransferByFuture*>(copy.get())->Record, "BankTransfer_MSG5");
        break;
    // The bank's answer to a balance query. It is listed like a transfer, with BankFetchAmount in
    // the amount column, and then shown in the popup.
    case BID_RtnQueryBankAccountMoneyByFuture: {
        const CThostFtdcNotifyQueryAccountField& r =
            reinterpret_cast<const Package_RtnQueryBankAccountMoneyByFuture*>(copy.get())->Record;
        if (CFileOpr* log = CFileOpr::GetInstance())
            log->FormatLog(kBankTransferLog, "ProcessRcvRspTransfer: pRawData->ErrorID=%d ErrorMsg=%s", r.ErrorID,
                           Field(r.ErrorMsg).c_str());
        if (r.ErrorID == 0)
            AddTransferRecord(r.FutureSerial, Field(r.BankAccount), Field(r.TradeCode), r.BankFetchAmount,
                              Field(r.TradeTime), Field(r.CurrencyID), Field(r.ErrorMsg), Field(r.BankID));
        if (!TradeInfoInstance()) break;
        if (r.ErrorID == 0) {
            // This format takes three strings, so the amount is turned into text beforehand:
            // 1234.5 becomes "1234.50". The order is account, amount, currency.
            const std::string format = GbkFormat("BankTransfer_BankRsp2", "%s%s%s");
            char amount[64];
            std::snprintf(amount, sizeof amount, "%0.2f", r.BankFetchAmount);
            char text[512];
            std::snprintf(text, sizeof text, format.c_str(), Field(r.BankAccount).c_str(), amount,
                          Field(r.CurrencyID).c_str());
            PopupEntry(LangText("BankTransfer_BankRsp1Title"), qm::GbkToWx(text));
        } else {
            PopupEntry(LangText("BankTransfer_MSG10"), qm::GbkToWx(r.ErrorMsg, strnlen(r.ErrorMsg, sizeof r.ErrorMsg)));
        }
        break;
    }
    default:
        break;
    }
    std::memset(copy.get(), 0, static_cast<size_t>(head.Size > 0 ? std::min<int32_t>(head.Size, kMaxBusinessPackageSize) : 0));
}

long CBankCore::InsertTransferRow(int32_t serial, const std::string& bankAccount, const std::string& tradeCode,
                                  double amount, const char* inKey, const char* outKey) {
    // The list is tested first, so no serial is remembered while there is no list to show it. The
    // insert then both checks and records the serial, which lets a transfer reported by a notice
    // and again by the serial query appear once.
    if (!m_pDetailList || !m_setSerials.insert(serial).second) return -1;
    // Two trade codes stand for each direction, and "204002" is the balance query. Another code
    // leaves the type column empty.
    const char* type = nullptr;
    if (tradeCode == "102001" || tradeCode == "202001") type = inKey;
    if (tradeCode == "102002" || tradeCode == "202002") type = outKey;
    if (tradeCode == "204002") type = "BTN_QP_BUTTONQUERY";
    // Inserting at 0 puts the latest arrival on top; the returned index is the row the caller
    // completes.
    const long row = m_pDetailList->InsertItem(0, wxString::Format("%d", serial));
    m_pDetailList->SetItem(row, 1, qm::GbkToWx(MaskBankAccount(bankAccount)));
    m_pDetailList->SetItem(row, 2, type ? LangText(type) : wxString());
    m_pDetailList->SetItem(row, 3, wxString::FromUTF8(FormatThousands(amount, 2).c_str()));
    return row;
}

void CBankCore::FillBankCurrencies(wxComboBox* combo, const std::string& bankName) {
    // Cleared before the checks, so without a bank or a service the box ends up empty instead of
    // keeping the previous bank's currencies.
    combo->Clear();
    CServiceProxy* svr = CurrentSvr();
    if (bankName.empty() || !svr) return;
    for (const std::string& c : svr->GetCurrencyListByBank(bankName, true, true)) combo->Append(qm::GbkToWx(c));
    // The selected entry is what a request later reads as its currency, so one is chosen whenever
    // the list has any.
    if (combo->GetCount() > 0) combo->SetSelection(0);
}
