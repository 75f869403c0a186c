// Password changes and the bank-futures transfers against the front's simulated bank.
// Passwords and bank passwords are checked against salted hashes and never logged.
#include <cmath>
#include <cstdio>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"
#include "platform/ctp/front/Sha256.h"
#include "platform/win/Clock.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {

// A fresh salt for a changed password: the run's clock and a counter.
std::string NewSalt()
{
    // The counter runs for the whole process, so two passwords changed within the same clock
    // millisecond still get different salts. Clock 255 with counter 1 gives "rff1", and the next
    // call in that millisecond gives "rff2".
    static int counter = 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "r%llx%x", static_cast<unsigned long long>(qm::Clock().WallMs()), ++counter);
    return buf;
}

// Passwords the front takes: 8 to 40 characters of printable ASCII, not the old one.
// A refused new password gets the broker's own text under the weak-password id.
int NewPasswordError(const std::string& oldPassword, const std::string& p)
{
    // Tested before the strength rules, so sending the old password again gets its own error id
    // even when that password is also too short.
    if (p == oldPassword)
        return ERR_PASSWORD_MUST_DIFFER;
    // The length is in bytes. The range 0x21 to 0x7e leaves out the space, control characters and
    // every byte of a multi-byte character, whether char is signed or not.
    bool ok = p.size() >= 8 && p.size() <= 40;
    for (char ch : p)
        ok = ok && ch >= 0x21 && ch <= 0x7e;
    return ok ? 0 : ERR_WEAK_PASSWORD;
}

// Both password handlers end here, with err 0 for a change that was made. T is the request's own
// struct, which goes back as the body of the answer next to the result.
template <class T>
void AnswerPasswordUpdate(FrontCore& c, Session& s, const Frame& f, const T& req, int err)
{
    WireRspInfo info = MakeRspInfo(err);
    if (err == ERR_WEAK_PASSWORD)
        Put(info.ErrorMsg, ErrorTextByName("PWD_TOO_SHORT"));
    c.Send(s, ctpnet::Rsp(f.kind), f.requestId, true, &req, sizeof req, &info);
}

void OnUserPasswordUpdate(FrontCore& c, Session& s, const Frame& f)
{
    auto req = Copy<CThostFtdcUserPasswordUpdateField>(f);
    FrontData& d = c.GetEngine().Data();
    std::string broker = Get(req.BrokerID), user = Get(req.UserID);
    int a = d.FindAccount(broker, user);
    // Before a login (the forced change of a first login) the broker may be a placeholder:
    // the user id alone then names the account when it is unique.
    if (a < 0 && s.account < 0) {
        // The scan counts on a being -1 when nothing is found yet. The first match stores its
        // index and any further match turns it into -2, where it stays: a user id at indexes 3 and
        // 7 gives 3, then -2. Every negative result is refused below as an invalid login.
        for (size_t i = 0; i < d.accounts.size(); ++i)
            if (d.accounts[i].user == user)
                a = a == -1 ? static_cast<int>(i) : -2;
    }
    // Before a login only an authenticated session may change the password, or (for an account
    // that logs in without authentication) the forced change its login answer asked for.
    const bool signedIn = s.account >= 0 || (a >= 0 && s.authAccount == a);
    // The order matters. The first test removes negative values of a, so the later ones can index
    // the accounts with it, and it also keeps a logged-in session to its own account. The old
    // password is looked at only after the session's right to make the change is settled.
    int err = 0;
    if (a < 0 || (s.account >= 0 && a != s.account))
        err = ERR_INVALID_LOGIN;
    else if (!signedIn && d.accounts[static_cast<size_t>(a)].requireAuth)
        err = ERR_NOT_AUTHENTICATED;
    else if (!signedIn && d.accounts[static_cast<size_t>(a)].loginAnswer == 0)
        err = ERR_NOT_LOGIN_YET;
    else if (!CheckSecret(d.accounts[static_cast<size_t>(a)].passwordHash, Get(req.OldPassword)))
        err = ERR_OLD_PASSWORD_MISMATCH;
    else
        err = NewPasswordError(Get(req.OldPassword), Get(req.NewPassword));
    if (err == 0) {
        AccountData& ad = d.accounts[static_cast<size_t>(a)];
        ad.passwordHash = MakeSecret(NewSalt(), Get(req.NewPassword));
        ad.loginAnswer = 0;  // a first, weak or expired password is changed now
        // The engine keeps its own copy of the account data under the same index. Both copies must
        // change together, or one of them would go on holding the old hash and the old login
        // answer.
        c.GetEngine().Accounts()[static_cast<size_t>(a)].data.passwordHash = ad.passwordHash;
        c.GetEngine().Accounts()[static_cast<size_t>(a)].data.loginAnswer = 0;
    }
    c.Log("user password update broker=%s user=%s old=****** new=****** %s (error %d)", broker.c_str(), user.c_str(),
          err ? "refused" : "accepted", err);
    AnswerPasswordUpdate(c, s, f, req, err);
}

// Changes the funds password, which is held apart from the login password. The handler indexes the
// accounts with s.account straight away, so it must run only for a logged-in session, as its table
// entry with true asks.
void OnTradingAccountPasswordUpdate(FrontCore& c, Session& s, const Frame& f)
{
    auto req = Copy<CThostFtdcTradingAccountPasswordUpdateField>(f);
    FrontData& d = c.GetEngine().Data();
    AccountData& ad = d.accounts[static_cast<size_t>(s.account)];
    int err = 0;
    if (Get(req.BrokerID) != ad.broker || Get(req.AccountID) != ad.investor)
        err = ERR_INVALID_LOGIN;
    else if (!CheckSecret(ad.accountPasswordHash, Get(req.OldPassword)))
        err = ERR_OLD_PASSWORD_MISMATCH;
    else
        err = NewPasswordError(Get(req.OldPassword), Get(req.NewPassword));
    if (err == 0) {
        // CheckTransferHead reads this hash, so the next transfer already needs the new password.
        // The engine's copy is kept equal, as for the login password.
        ad.accountPasswordHash = MakeSecret(NewSalt(), Get(req.NewPassword));
        c.GetEngine().Accounts()[static_cast<size_t>(s.account)].data.accountPasswordHash = ad.accountPasswordHash;
    }
    c.Log("account password update broker=%s account=%s old=****** new=****** %s (error %d)", Get(req.BrokerID).c_str(),
          Get(req.AccountID).c_str(), err ? "refused" : "accepted", err);
    AnswerPasswordUpdate(c, s, f, req, err);
}

// ---- Bank-futures transfers ----

// The result text of a transfer the bank carried out, as a broker's front reports it.
std::string TransferSuccessText() { return std::string(Gbk("交易成功")); }

// An empty bankId takes the account's first registration in the order of the data. The result
// points into the stored registrations, so it is good only while that container is not changed;
// null means that nothing matched.
const Registration* FindRegistration(FrontCore& c, int account, const std::string& bankId)
{
    const AccountData& ad = c.GetEngine().Data().accounts[static_cast<size_t>(account)];
    for (const auto& r : c.GetEngine().Data().registrations)
        if (r.broker == ad.broker && r.account == ad.investor && (bankId.empty() || r.bankId == bankId))
            return &r;
    return nullptr;
}

// Gives write access to the record that FindRegistration returned. The comparison is by address,
// so r must point at the stored element; a pointer to a copy would give null.
Registration* MutableRegistration(FrontCore& c, const Registration* r)
{
    for (auto& x : c.GetEngine().Data().registrations)
        if (&x == r)
            return &x;
    return nullptr;
}

// The common head of a transfer request as the front checks it: the account of the
// session, a registered bank account, the funds password and, when asked for, the bank's.
template <class T>
int CheckTransferHead(FrontCore& c, Session& s, const T& req, const Registration*& reg, bool bankPassword)
{
    // Callers must go by the returned error and not by reg: reg keeps the caller's value when the
    // account does not match, but is already set when a password is refused.
    const AccountData& ad = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    if (Get(req.BrokerID) != ad.broker || Get(req.AccountID) != ad.investor)
        return ERR_INVALID_LOGIN;
    reg = FindRegistration(c, s.account, Get(req.BankID));
    if (!reg)
        return ERR_BANK_NOT_REGISTERED;
    if (!CheckSecret(ad.accountPasswordHash, Get(req.Password)))
        return ERR_WRONG_FUNDS_PASSWORD;
    // Asked for when money leaves the bank and when the bank balance is queried. Futures-to-bank
    // passes false and needs the funds password only.
    if (bankPassword && !CheckSecret(reg->bankPasswordHash, Get(req.BankPassWord)))
        return ERR_WRONG_BANK_PASSWORD;
    return 0;
}

// Fills what the front and the bank add to a transfer: dates, serials, the bank account.
template <class T>
void Stamp(FrontCore& c, Session& s, T& r, const Registration* reg, int plateSerial)
{
    // TradeDate comes from the current date while TradingDay comes from the data, so the two can
    // differ.
    std::string today = NowDate(), now = NowTime();
    Put(r.TradeDate, today);
    Put(r.TradeTime, now);
    Put(r.TradingDay, c.GetEngine().Data().tradingDay);
    r.PlateSerial = plateSerial;
    r.SessionID = s.sessionId;
    r.LastFragment = '0';
    // The bank's serial is derived from the front's: plate serial 12 becomes "800012". Sixteen
    // bytes hold any int with its sign and terminator.
    char serial[16];
    std::snprintf(serial, sizeof serial, "%d", 800000 + plateSerial);
    Put(r.BankSerial, serial);
    // The registered details replace whatever the client put in these fields.
    if (reg) {
        Put(r.BankBranchID, reg->bankBranch);
        Put(r.BankAccount, reg->bankAccount);
        Put(r.CustomerName, reg->customerName);
        Put(r.CurrencyID, reg->currency);
    }
    // What comes back never carries the passwords.
    std::memset(r.BankPassWord, 0, sizeof r.BankPassWord);
    std::memset(r.Password, 0, sizeof r.Password);
}

// Keeps one entry for each transfer that reached the bank, done or refused; OnQryTransferSerial
// lists them. Requests the front itself turns down return from Transfer earlier and leave no
// entry.
void AddSerial(FrontCore& c, int account, const CThostFtdcRspTransferField& t, int errorId)
{
    const AccountData& ad = c.GetEngine().Data().accounts[static_cast<size_t>(account)];
    CThostFtdcTransferSerialField r{};
    r.PlateSerial = t.PlateSerial;
    Put(r.TradeDate, Get(t.TradeDate));
    Put(r.TradingDay, Get(t.TradingDay));
    Put(r.TradeTime, Get(t.TradeTime));
    Put(r.TradeCode, Get(t.TradeCode));
    r.SessionID = t.SessionID;
    Put(r.BankID, Get(t.BankID));
    Put(r.BankBranchID, Get(t.BankBranchID));
    r.BankAccType = '1';
    Put(r.BankAccount, Get(t.BankAccount));
    Put(r.BankSerial, Get(t.BankSerial));
    Put(r.BrokerID, ad.broker);
    r.FutureAccType = '1';
    Put(r.AccountID, ad.investor);
    Put(r.InvestorID, ad.investor);
    r.FutureSerial = t.FutureSerial;
    r.IdCardType = '1';
    // For an empty std::string, index 0 reads the terminator, so the test is valid without a
    // length check and an empty currency is recorded as CNY.
    Put(r.CurrencyID, Get(t.CurrencyID)[0] ? Get(t.CurrencyID) : std::string("CNY"));
    r.TradeAmount = t.TradeAmount;
    r.AvailabilityFlag = errorId == 0 ? '1' : '0';
    r.ErrorID = errorId;
    Put(r.ErrorMsg, errorId ? std::string(ErrorText(errorId)) : TransferSuccessText());
    c.GetDesk().serials[account].push_back(r);
}

// Both directions: toFutures moves money from the bank into the account.
void Transfer(FrontCore& c, Session& s, const Frame& f, bool toFutures)
{
    // Runs in two stages. A request that fails the front's checks is only answered with the error.
    // One that passes gets a serial, is tried against the balances, and is then recorded, answered
    // and announced on the private flow, whether or not the money moved.
    auto req = Copy<CThostFtdcReqTransferField>(f);
    const Registration* reg = nullptr;
    int err = CheckTransferHead(c, s, req, reg, toFutures);
    double amount = req.TradeAmount;
    // The isfinite test is needed because NaN makes each of the other comparisons false and would
    // pass. The last test refuses fractions of a cent: 12.34 gives 1234 and passes, 12.345 gives
    // 1234.5, which is 0.5 away from a whole number.
    if (err == 0 && (!std::isfinite(amount) || amount <= 0 || amount > 1e12 ||
                     std::fabs(std::round(amount * 100) - amount * 100) > 1e-6))
        err = ERR_BAD_AMOUNT;
    if (err != 0) {
        // Refused by the front: the answer carries the error.
        c.Log("%s account=%s bank=%s password=****** bankpassword=****** refused (error %d)",
              toFutures ? "bank-to-futures" : "futures-to-bank", Get(req.AccountID).c_str(), Get(req.BankID).c_str(),
              err);
        // The request itself is the body of this answer, so both passwords are wiped first.
        std::memset(req.BankPassWord, 0, sizeof req.BankPassWord);
        std::memset(req.Password, 0, sizeof req.Password);
        c.Answer(s, f.kind, f.requestId, true, &req, err);
        return;
    }
    Desk& desk = c.GetDesk();
    // Taken only after the front's checks, so a request refused above uses up no serial, while a
    // refusal for lack of money does.
    int plate = desk.nextPlateSerial++;
    CThostFtdcRspTransferField rsp{};
    // Copies the leading fields up to reserved1, which relies on both structs having the same
    // layout that far. The rest stays zero from the initialiser.
    std::memcpy(&rsp, &req, offsetof(CThostFtdcReqTransferField, reserved1));
    Stamp(c, s, rsp, reg, plate);
    Put(rsp.TradeCode, toFutures ? "202001" : "202002");
    rsp.FutureSerial = plate;
    rsp.TransferStatus = '0';
    // The bank's own refusal: money short on either side.
    Registration* bank = MutableRegistration(c, reg);
    // The limit is the bank balance on the way in and the engine's withdrawQuota on the way out.
    // The 1e-9 absorbs floating-point residue: 0.3 - 0.1 is stored slightly below 0.2, yet must
    // still cover a transfer of 0.2.
    Funds funds = c.GetEngine().AccountFunds(s.account);
    if (toFutures && bank->bankBalance + 1e-9 < amount)
        err = ERR_BANK_INSUFFICIENT;
    else if (!toFutures && funds.withdrawQuota + 1e-9 < amount)
        err = ERR_INSUFFICIENT_MONEY;
    if (err == 0) {
        // The two sides move by the same amount with opposite signs: 500 to futures takes 500 from
        // the bank and adds 500 to the account.
        bank->bankBalance += toFutures ? -amount : amount;
        c.GetEngine().Transfer(s.account, toFutures ? amount : -amount);
        Put(rsp.ErrorMsg, TransferSuccessText());
    } else {
        rsp.TransferStatus = '1';
        rsp.ErrorID = err;
        Put(rsp.ErrorMsg, ErrorText(err));
    }
    // Recorded before the answer and the notice go out, so a client that queries on receiving
    // either finds the entry.
    AddSerial(c, s.account, rsp, err);
    c.Log("%s account=%s bank=%s amount=%.2f password=****** bankpassword=****** %s (error %d)",
          toFutures ? "bank-to-futures" : "futures-to-bank", Get(req.AccountID).c_str(), Get(req.BankID).c_str(), amount,
          err ? "refused" : "done", err);
    // The answer is built back from the stamped rsp, so it carries the serials and bank details,
    // and its passwords are already cleared by Stamp. The original req still holds them and is not
    // sent on this path.
    CThostFtdcReqTransferField echo{};
    std::memcpy(&echo, &rsp, offsetof(CThostFtdcReqTransferField, reserved1));
    echo.RequestID = req.RequestID;
    c.Answer(s, f.kind, f.requestId, true, &echo, err);
    c.SendPrivate(s.account, toFutures ? K_RtnFromBankToFutureByFuture : K_RtnFromFutureToBankByFuture, &rsp, sizeof rsp,
                  nullptr);
}

void OnBankToFutures(FrontCore& c, Session& s, const Frame& f) { Transfer(c, s, f, true); }
void OnFuturesToBank(FrontCore& c, Session& s, const Frame& f) { Transfer(c, s, f, false); }

// Needs both passwords, as bank-to-futures does. A good query is answered with the request alone;
// the balance follows in the private notice.
void OnQueryBankBalance(FrontCore& c, Session& s, const Frame& f)
{
    auto req = Copy<CThostFtdcReqQueryAccountField>(f);
    const Registration* reg = nullptr;
    int err = CheckTransferHead(c, s, req, reg, true);
    c.Log("bank balance account=%s bank=%s password=****** bankpassword=****** %s (error %d)",
          Get(req.AccountID).c_str(), Get(req.BankID).c_str(), err ? "refused" : "done", err);
    // Wiped before the branch because req is sent back on the refused path and on the successful
    // one.
    std::memset(req.BankPassWord, 0, sizeof req.BankPassWord);
    std::memset(req.Password, 0, sizeof req.Password);
    if (err != 0) {
        c.Answer(s, f.kind, f.requestId, true, &req, err);
        // A refusal goes out twice, as the answer to the request and as an error notice on the
        // private flow.
        WireRspInfo info = MakeRspInfo(err);
        c.SendPrivate(s.account, K_ErrRtnQueryBankBalanceByFuture, &req, sizeof req, &info);
        return;
    }
    // Drawn from the same counter as the transfers but not recorded by AddSerial, so the list of
    // transfers can skip numbers: transfer 5, balance query 6, transfer 7.
    int plate = c.GetDesk().nextPlateSerial++;
    CThostFtdcNotifyQueryAccountField n{};
    std::memcpy(&n, &req, offsetof(CThostFtdcReqQueryAccountField, reserved1));
    Stamp(c, s, n, reg, plate);
    Put(n.TradeCode, "204002");
    n.FutureSerial = plate;
    n.BankUseAmount = reg->bankBalance;
    n.BankFetchAmount = reg->bankBalance;
    c.Answer(s, f.kind, f.requestId, true, &req, 0);
    c.SendPrivate(s.account, K_RtnQueryBankBalanceByFuture, &n, sizeof n, nullptr);
}

// Reads only the list kept under the session's own account, then narrows it by bank and currency.
// Entries come back in the order in which the transfers were carried out.
void OnQryTransferSerial(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryTransferSerialField>(f);
    std::vector<CThostFtdcTransferSerialField> out;
    for (const auto& r : c.GetDesk().serials[s.account])
        if (Match(Get(q.BankID), Get(r.BankID)) && Match(Get(q.CurrencyID), Get(r.CurrencyID)))
            out.push_back(r);
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryTransferBank(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryTransferBankField>(f);
    std::vector<CThostFtdcTransferBankField> out;
    for (const auto& b : c.GetEngine().Data().banks) {
        if (!Match(Get(q.BankID), b.id) || !Match(Get(q.BankBrchID), b.branch))
            continue;
        CThostFtdcTransferBankField r{};
        Put(r.BankID, b.id);
        Put(r.BankBrchID, b.branch);
        // Cuts the name to leave one byte free; that byte is still zero from the initialiser and
        // ends the string.
        size_t n = std::min(b.name.size(), sizeof r.reserved1 - 1);
        std::memcpy(r.reserved1, b.name.data(), n);  // the bank's name
        r.reserved2 = 1;                              // active
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Filters the same bank list as OnQryTransferBank and adds the session's broker to each row.
void OnQryContractBank(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryContractBankField>(f);
    const AccountData& ad = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    std::vector<CThostFtdcContractBankField> out;
    for (const auto& b : c.GetEngine().Data().banks) {
        if (!Match(Get(q.BankID), b.id) || !Match(Get(q.BankBrchID), b.branch))
            continue;
        CThostFtdcContractBankField r{};
        Put(r.BrokerID, ad.broker);
        Put(r.BankID, b.id);
        Put(r.BankBrchID, b.branch);
        Put(r.BankName, b.name);
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryAccountregister(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryAccountregisterField>(f);
    const AccountData& ad = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    std::vector<CThostFtdcAccountregisterField> out;
    for (const auto& reg : c.GetEngine().Data().registrations) {
        // Broker and account are taken from the session, not from the query, so the filters can
        // only narrow the investor's own registrations.
        if (reg.broker != ad.broker || reg.account != ad.investor || !Match(Get(q.BankID), reg.bankId) ||
            !Match(Get(q.BankBranchID), reg.bankBranch) || !Match(Get(q.CurrencyID), reg.currency))
            continue;
        CThostFtdcAccountregisterField r{};
        Put(r.TradeDay, c.GetEngine().Data().tradingDay);
        Put(r.BankID, reg.bankId);
        Put(r.BankBranchID, reg.bankBranch);
        Put(r.BankAccount, reg.bankAccount);
        Put(r.BrokerID, reg.broker);
        Put(r.AccountID, reg.account);
        r.IdCardType = '1';
        Put(r.IdentifiedCardNo, reg.idCardNo);
        Put(r.CustomerName, reg.customerName);
        Put(r.CurrencyID, reg.currency);
        r.OpenOrDestroy = '1';
        Put(r.RegDate, reg.regDate);
        r.CustType = '0';
        r.BankAccType = '1';
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

} // namespace

// Each row ties a request kind to its name, the size of its struct, the trader side, a flag and
// the handler. The size must be that of the struct the handler copies out of the frame. Handlers
// that use s.account as an index without testing it need the flag true; only the user password
// change, which can come before a login, has false.
std::vector<RequestHandler> AccountHandlers()
{
    const Side T = Side::Trader;
    return {
        {K_UserPasswordUpdate, "ReqUserPasswordUpdate", sizeof(CThostFtdcUserPasswordUpdateField), T, false,
         OnUserPasswordUpdate},
        {K_TradingAccountPasswordUpdate, "ReqTradingAccountPasswordUpdate",
         sizeof(CThostFtdcTradingAccountPasswordUpdateField), T, true, OnTradingAccountPasswordUpdate},
        {K_FromBankToFutureByFuture, "ReqFromBankToFutureByFuture", sizeof(CThostFtdcReqTransferField), T, true,
         OnBankToFutures},
        {K_FromFutureToBankByFuture, "ReqFromFutureToBankByFuture", sizeof(CThostFtdcReqTransferField), T, true,
         OnFuturesToBank},
        {K_QueryBankAccountMoneyByFuture, "ReqQueryBankAccountMoneyByFuture", sizeof(CThostFtdcReqQueryAccountField), T,
         true, OnQueryBankBalance},
        {K_QryTransferSerial, "ReqQryTransferSerial", sizeof(CThostFtdcQryTransferSerialField), T, true,
         OnQryTransferSerial},
        {K_QryTransferBank, "ReqQryTransferBank", sizeof(CThostFtdcQryTransferBankField), T, true, OnQryTransferBank},
        {K_QryContractBank, "ReqQryContractBank", sizeof(CThostFtdcQryContractBankField), T, true, OnQryContractBank},
        {K_QryAccountregister, "ReqQryAccountregister", sizeof(CThostFtdcQryAccountregisterField), T, true,
         OnQryAccountregister},
    };
}

} // namespace qm::ctpfront
