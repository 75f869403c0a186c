// The transfer logic the bank-futures transfer dialog and the bank transfer panel share: the
// futures-initiated transfers and bank balance query, the transfer serial query, and the
// answers turned into list rows, boxes and trade-information entries. Not a window: each
// window derives from its toolkit class first and from CBankCore second.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/util/gui/ShellEvents.h"

class wxComboBox;
class wxCommandEvent;
class wxExtListCtrl;
class wxTimer;

// The log category of the transfer windows.
extern const char kBankTransferLog[];

// The amount as typed: the leading decimal number only (blanks, a sign, digits, one point and
// digits), read in the C locale; anything else reads 0.
double ReadTransferAmount(const std::string& text);

class CBankCore {
public:
    CBankCore() = default;
    virtual ~CBankCore();
    CBankCore(const CBankCore&) = delete;
    CBankCore& operator=(const CBankCore&) = delete;

    virtual void CreateControls() = 0;
    // The text of the input known by name: "BankName", "AccountPassword", "BankPassword",
    // "Amount", "CurrencyID" (GBK); empty for others.
    virtual std::string GetCtrlValue(const std::string& name) = 0;
    virtual void AddTransferRecord(int32_t serial, const std::string& bankAccount, const std::string& tradeCode,
                                   double amount, const std::string& tradeTime, const std::string& currencyID,
                                   const std::string& result, const std::string& bankID) = 0;

    void QueryBankAccountMoney();
    void BankToFuture();
    void FutureToBank();
    void QueryTransferDetail();
    // Handles the package copy the event carries and frees it.
    void ProcessRcvRspTransfer(wxCommandEvent& event);

    // Registers (or removes) the callback for 44 to 47 and 49 to 51 under 8117 on the current
    // service; nothing without one.
    static void SubscribeTransfer(GuiCallBackFunc callback);
    static void UnsubscribeTransfer();

    static std::string MaskBankAccount(const std::string& account);

    // Data-center thread: logs the business id, then posts a copy of an accepted package (one of
    // the seven ids at its exact size) to the window the pointer names.
    template <class W>
    static void PostTransferPackage(LockedPointer<W>& target, const char* package, const char* logText) {
        if (!package) return;
        BusinessHead head;
        std::memcpy(&head, package, sizeof head);
        bool alive = false;
        target.With([&](W&) { alive = true; });
        if (!alive) return;
        LogBid(logText, head.BID);
        const int32_t size = TransferPackageSize(head.BID);
        if (size > 0 && head.BID != BID_RspQryAccountregister)
            PostPackageCopy(target, package, head.BID, size, wxEVT_TRANSFER_RSP, -1);
    }

protected:
    bool GetRegisteredBank(const std::string& bankName, char (&bankID)[4], char (&bankBranchID)[5],
                           char (&brokerID)[11]);
    std::string GetBankNameByID(const std::string& bankID);
    void ShowRspError(const CThostFtdcRspInfoField& info, const char* captionKey);
    void OnTransferNotice(const CThostFtdcRspTransferField& record, const char* captionKey);
    // The common steps of AddTransferRecord: a serial listed once, a new top row with the
    // serial, the masked account, the type text of the trade code (the window's key for money
    // in, money out, balance) and the amount; -1 when the serial is listed already.
    long InsertTransferRow(int32_t serial, const std::string& bankAccount, const std::string& tradeCode, double amount,
                           const char* inKey, const char* outKey);
    // Fills the combo box with the bank's currencies (and USD, CNY and RMB as the service adds
    // them), the first selected.
    static void FillBankCurrencies(wxComboBox* combo, const std::string& bankName);

    wxTimer* m_pTimer = nullptr;
    wxExtListCtrl* m_pDetailList = nullptr;
    std::set<int32_t> m_setSerials;

private:
    void Transfer(bool toFutures);
    // The common part of a request: trade code, the bank's register entry, the flags, account,
    // passwords and currency; false (after its box, if any) when something is missing.
    template <class Req>
    bool FillRequest(Req& req, const char* tradeCode, const char* pwdCaptionKey, long pwdStyle);
    static void LogBid(const char* logText, int32_t bid);
};
