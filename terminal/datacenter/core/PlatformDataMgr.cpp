/*
 * Routes pushed notices, query answers and the login answer into separate stores for instruments,
 * rates, quotes, orders, trades and trade totals, and keeps a few small records of its own. An
 * entry point usually checks the instrument first, saves the incoming record, then asks the
 * dependent stores to recompute, so reference data has to be in place before what is calculated
 * from it. The order store reads instruments, rates and quotes, and the totals build on the
 * trades. m_Lock covers the investor, settlement, broker-parameter, login and account-register
 * data here and is not held during calls into the stores. With QM_DATAMGR_HAS_REFSTORES off, the
 * store-backed calls shrink to fixed answers.
 */
#include "terminal/datacenter/core/PlatformDataMgr.h"

#include <algorithm>
#include <cstring>

#include "terminal/config/PlatformConfig.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/BusinessData.h"

#if QM_DATAMGR_HAS_REFSTORES
#include "terminal/config/PriceHelpers.h"
#include "terminal/datacenter/PlatformDataMgr_Instruments.h"
#include "terminal/datacenter/PlatformDataMgr_Quots.h"
#include "terminal/datacenter/PlatformDataMgr_Rates.h"
#include "terminal/datamgr/PlatformDataMgr_Orders.h"
#include "terminal/datamgr/PlatformDataMgr_TradeTotals.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/util/FileOpr.h"
#endif

namespace {

// Stops at the first NUL or at the end of the array, so a field filled to its last byte without a
// terminator is read without running past it.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The shorter array sets the limit, less one byte for the terminator. From char[13] to char[9], at
// most 8 characters are copied and the zeroed ninth byte ends the text. Clearing all of dst first
// also removes the tail of a longer earlier value.
template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M]) {
    constexpr size_t n = (N < M ? N : M) - 1;
    std::memset(dst, 0, N);
    std::memcpy(dst, src, strnlen(src, n));
}

// The last answer of a query that found nothing: it carries no record, but the store must see
// it so that the query's merge runs and drops what is gone.
[[maybe_unused]] bool IsNoRecordEnd(int errorID, bool isLast) { return isLast && errorID == kNoRecordErrorID; }

}  // namespace

PlatformDataMgrParams PlatformDataMgrParams::FromPlatformConfig(int32_t accountIndex, int32_t maxServices) {
    PlatformDataMgrParams p;
    p.IsCalculate = PlatformCfg::IsCalculate;
    p.UseComb = PlatformCfg::UseComb;
    p.DiscountCZCE = PlatformCfg::DiscountCZCE;
    p.DiscountDCE = PlatformCfg::DiscountDCE;
    p.UnwindPrioritiesCZCE = PlatformCfg::UnwindPrioritiesCZCE;
    p.UnwindPrioritiesDCE = PlatformCfg::UnwindPrioritiesDCE;
    // Takes effect only together with UseComb; with UseComb off this stays false whatever the
    // configuration says.
    p.FreezeOrderUnknownStatus = PlatformCfg::UseComb && PlatformCfg::FreezeOrderUnknownStatus;
    p.AccountIndex = accountIndex;
    p.MaxServices = maxServices;
    p.UseSettlementPrice = PlatformCfg::UseSettlementPriceToCalculateProfitAndMarginAsPossible;
    p.Options = PlatformCfg::Support_Options;
    return p;
}

CPlatformDataMgr::CPlatformDataMgr(const PlatformDataMgrParams& params) : m_Params(params) {
    // Both are plain C structs from the trading API, so zeroing them makes their text fields read
    // as empty until an answer arrives.
    std::memset(&m_Investor, 0, sizeof m_Investor);
    std::memset(&m_LoginAnswer, 0, sizeof m_LoginAnswer);
#if QM_DATAMGR_HAS_REFSTORES
    // The same two counters go to the trade, total and order stores, so record IDs and update
    // sequences are drawn from one series across the three.
    std::atomic<int>* ids = PlatformRecordIDCounter();
    std::atomic<int>* seqs = PlatformUpdateSeqCounter();
    // Creation order matters: the later stores receive raw pointers to the earlier ones. Moving
    // instruments, rates, quotes or trades below a store that takes them would hand over a null
    // pointer.
    m_pInstruments.reset(new CPlatformDataMgr_Instruments(params.UseComb, params.Options));
    m_pRates.reset(new CPlatformDataMgr_Rates());
    m_pQuots.reset(new CPlatformDataMgr_Quots());
    m_pTrades.reset(new CPlatformDataMgr_Trades(ids, seqs, m_pInstruments.get(), m_pRates.get()));
    m_pTradeTotals.reset(new CPlatformDataMgr_TradeTotals(ids, seqs, m_pTrades.get()));
    m_pOrders.reset(new CPlatformDataMgr_Orders(ids, seqs, m_pInstruments.get(), m_pRates.get(), m_pQuots.get(),
                                                params.DiscountCZCE, params.DiscountDCE,
                                                params.FreezeOrderUnknownStatus));
#endif
}

CPlatformDataMgr::~CPlatformDataMgr() = default;

// ---------------------------------------------------------------------------
// Entry points that drive the stores.

#if QM_DATAMGR_HAS_REFSTORES

void CPlatformDataMgr::OnRtnOrder(PlatformStru_OrderInfo& order) {
    PlatformStru_InstrumentInfo info;
    if (!order.InstrumentID[0] || !m_pInstruments->GetInstrumentInfo(Text(order.InstrumentID), info)) return;
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    PlatformStru_OrderInfo old;
    m_pOrders->OnRtnOrder(order, old, info, params);
    PlatformStru_OrderInfo stored;
    // The log line is taken from the store's own record, found again by key, so it shows the
    // amounts as stored and not those in the incoming notice. No record under the key means no log
    // line.
    if (m_pOrders->GetOrder(OrderKey(order), stored)) {
        // "报单冻结计算"
        CFileOpr::GetInstance()->FormatLog("\xB1\xA8\xB5\xA5\xB6\xB3\xBD\xE1\xBC\xC6\xCB\xE3", "BID_RtnOrder: %s/%s/%g/%g/%g  ",
                            stored.InstrumentID, stored.OrderSysID, stored.freezeMargin, stored.freezeCommission,
                            stored.freezeCash);
    }
}

// Needs the instrument record as OnRtnOrder does; a trade that arrives before its instrument
// reaches neither the trades nor the totals.
void CPlatformDataMgr::OnRtnTrade(PlatformStru_TradeInfo& trade) {
    PlatformStru_InstrumentInfo info;
    if (!trade.InstrumentID[0] || !m_pInstruments->GetInstrumentInfo(Text(trade.InstrumentID), info)) return;
    // A repeated notice of a stored trade is not applied again.
    if (!m_pTrades->OnRtnTrade(trade, info)) return;
    m_pTradeTotals->AddTrade(trade);
}

// Only stores the quote. Frozen amounts are not recomputed on this path; the answer to a quote
// query does that in OnRspQryDepthMarketData.
void CPlatformDataMgr::OnRtnDepthMarketData(const PlatformStru_DepthMarketData& quote) {
    PlatformStru_InstrumentInfo info;
    if (!quote.InstrumentID[0] || !m_pInstruments->GetInstrumentInfo(Text(quote.InstrumentID), info)) return;
    m_pQuots->SetQuotInfo(quote);
}

void CPlatformDataMgr::OnRspQryDepthMarketData(const PlatformStru_DepthMarketData& quote) {
    PlatformStru_InstrumentInfo info;
    const std::string id = Text(quote.InstrumentID);
    if (id.empty() || !m_pInstruments->GetInstrumentInfo(id, info)) return;
    // The quote has to be stored before the two updates below, since the order store reads prices
    // through its pointer to the quote store. In the other order they would still work with the
    // previous quote.
    m_pQuots->SetQuotInfo(quote);
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    m_pOrders->UpdateFrozenMarginByRate(id, info, params);
    m_pOrders->UpdateFrozenCommissionByRate(id, info);
}

// A query that found nothing answers once, without a record: its last answer still reaches the
// store, so that the merge of the query runs and drops what is gone.
void CPlatformDataMgr::OnRspQryOrder(PlatformStru_OrderInfo& order, int errorID, bool isLast) {
    if (!order.InstrumentID[0] && !IsNoRecordEnd(errorID, isLast)) return;
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    m_pOrders->OnRspQryOrder(order, errorID, isLast, params);
}

void CPlatformDataMgr::OnRspQryTrade(PlatformStru_TradeInfo& trade, int errorID, bool isLast) {
    if (!trade.InstrumentID[0] && !IsNoRecordEnd(errorID, isLast)) return;
    m_pTrades->OnRspQryTrade(trade, errorID, isLast);
    // The totals are told once per query, after the trade store has taken the last answer, because
    // they work from that store and would otherwise miss the final record.
    if (isLast) m_pTradeTotals->OnRspQryTrade(true);
}

void CPlatformDataMgr::OnRspQryInstrumentMarginRate(const PlatformStru_InstrumentMarginRate& rate, int errorID,
                                                    bool& changed) {
    // Set before any early return, so the caller reads a defined value. It turns true only when a
    // rate was stored and the order store reports that a frozen margin changed.
    changed = false;
    PlatformStru_InstrumentInfo info;
    const std::string id = Text(rate.InstrumentID);
    if (id.empty() || !m_pInstruments->GetInstrumentInfo(id, info)) return;
    if (errorID == 0) {
        m_pRates->SetMarginRate(id, rate);
        PlatformStru_BrokerTradingParams params;
        GetBrokerTradingParams(params);
        if (m_pOrders->UpdateFrozenMarginByRate(id, info, params)) changed = true;
    } else if (errorID == CPlatformDataMgr_Rates::NoRecordResult) {
        // An answer without a rate is recorded as well, which keeps "asked, nothing there" apart
        // from "not asked yet". Any other error leaves the rate store as it was.
        m_pRates->AddMarginRateNoRecord(id);
    }
}

void CPlatformDataMgr::OnRspQryInstrumentCommissionRate(const PlatformStru_InstrumentCommissionRate& rate,
                                                        int errorID) {
    const std::string id = Text(rate.InstrumentID);
    if (id.empty()) return;
    if (errorID == 0) {
        PlatformStru_InstrumentInfo info;
        if (!m_pInstruments->GetInstrumentInfo(id, info)) return;
        // The order of the four calls follows the dependencies: the rate first, then the frozen
        // commission of orders and the commission of trades, and the totals last because they are
        // built over the trades.
        m_pRates->SetCommissionRate(id, rate);
        m_pOrders->UpdateFrozenCommissionByRate(id, info);
        m_pTrades->UpdateCommissionByRate(id, info, rate);
        m_pTradeTotals->UpdateCommissionByRate(id);
    } else if (errorID == CPlatformDataMgr_Rates::NoRecordResult) {
        m_pRates->AddCommissionRateNoRecord(id);
    }
}

void CPlatformDataMgr::OnRspQryProduct(const PlatformStru_ProductInfo& product) {
    if (!product.ProductID[0]) return;
    m_pInstruments->SetProductInfo(Text(product.ProductID), product);
}

void CPlatformDataMgr::OnRspQryInstrument(const PlatformStru_InstrumentInfo& instrument, bool simulation,
                                          bool isLast) {
    // Passed on even when the ID is empty, so the store still gets the isLast mark of an answer
    // without a record. The arrival flag below needs a real instrument.
    m_pInstruments->SetInstrumentInfo(Text(instrument.InstrumentID), instrument, simulation, isLast);
    if (instrument.InstrumentID[0]) m_bInstrumentsArrived = true;
}

void CPlatformDataMgr::OnTradeLogin(const CThostFtdcRspUserLoginField& login, uint32_t tickCount) {
    LoginTimeInfo times;
    std::memset(&times, 0, sizeof times);
    // The stored times are read first and written back whole, so fields this method does not fill
    // keep their values. The zeroing above covers the case where nothing is read.
    m_pInstruments->GetLoginInfo(times);
    times.LoginTickCount = tickCount;
    CopyText(times.TradingDay, login.TradingDay);
    CopyText(times.SHFETime, login.SHFETime);
    CopyText(times.DCETime, login.DCETime);
    CopyText(times.CZCETime, login.CZCETime);
    CopyText(times.FFEXTime, login.FFEXTime);
    m_pInstruments->SetLoginInfo(times);
    // Taken only after the instrument store has been updated, so m_Lock is not held while that
    // store is called.
    CCritSecGuard guard(m_Lock);
    m_LoginAnswer = login;
}

bool CPlatformDataMgr::GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) {
    return m_pInstruments->GetInstrumentInfo(InstrumentID, out);
}

bool CPlatformDataMgr::HasQuot(const std::string& InstrumentID) {
    PlatformStru_DepthMarketData quote;
    return m_pQuots->GetQuotInfo(InstrumentID, quote);
}

void CPlatformDataMgr::GetWaitOrderInstrumentSet(std::set<std::string>& out) {
    m_pOrders->GetWaitOrderInstrumentSet(out);
}

void CPlatformDataMgr::GetWaitOrderInstrumentSetEx(std::set<std::string>& out) {
    m_pOrders->GetWaitOrderInstrumentSetEx(out);
}

void CPlatformDataMgr::GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) {
    // Cleared here so that IDs left from an earlier call cannot mix with those of this product.
    out.clear();
    m_pInstruments->GetInstrumentSetByProductID(ProductID, out);
}

std::string CPlatformDataMgr::GetQryCommissionRateInstrumentID() {
    std::string id;
    m_pRates->GetQryCommissionRateInstrumentID(id);
    return id;
}

void CPlatformDataMgr::SetQryCommissionRateInstrumentID(const std::string& InstrumentID) {
    m_pRates->SetQryCommissionRateInstrumentID(InstrumentID);
}

// Works on the text of the ID alone; no store is consulted, so the legs need not be known
// instruments. The result is false when the ID does not split.
bool CPlatformDataMgr::GetLegInstrumentID(const std::string& InstrumentID, std::string& leg1, std::string& leg2) {
    return SplitCombInstrumentID(InstrumentID, leg1, leg2);
}

// The leading :: picks the free function. Without it the name would resolve to this member and
// call itself without end.
bool CPlatformDataMgr::IsWaitingOrder(const PlatformStru_OrderInfo& order) { return ::IsWaitingOrder(order); }

// Walks the instrument list and not the quote store, so the result comes out in instrument ID
// order and an instrument without a quote is skipped.
void CPlatformDataMgr::GetVisibleQuots(std::vector<PlatformStru_DepthMarketData>& out) {
    out.clear();
    std::set<std::string> ids;
    m_pInstruments->GetInstrumentList(ids, std::string());
    PlatformStru_DepthMarketData quote;
    for (const std::string& id : ids)
        if (m_pQuots->GetQuotInfo(id, quote)) out.push_back(quote);
}

// Orders and trades are emptied; every other kind leaves the stores untouched.
void CPlatformDataMgr::PrepareQuery(QryStoreKind kind, const std::string& filter) {
    switch (kind) {
    case QryStoreKind::Orders: m_pOrders->Clear(); break;
    case QryStoreKind::Trades: m_pTrades->Clear(); break;
    default: break;
    }
}

#else  // the stores are not in the tree yet

void CPlatformDataMgr::OnRtnOrder(PlatformStru_OrderInfo&) {}
void CPlatformDataMgr::OnRtnTrade(PlatformStru_TradeInfo&) {}
void CPlatformDataMgr::OnRtnDepthMarketData(const PlatformStru_DepthMarketData&) {}
void CPlatformDataMgr::OnRspQryDepthMarketData(const PlatformStru_DepthMarketData&) {}
void CPlatformDataMgr::OnRspQryOrder(PlatformStru_OrderInfo&, int, bool) {}
void CPlatformDataMgr::OnRspQryTrade(PlatformStru_TradeInfo&, int, bool) {}
void CPlatformDataMgr::OnRspQryInstrumentMarginRate(const PlatformStru_InstrumentMarginRate&, int, bool& changed) {
    changed = false;
}
void CPlatformDataMgr::OnRspQryInstrumentCommissionRate(const PlatformStru_InstrumentCommissionRate&, int) {}
void CPlatformDataMgr::OnRspQryProduct(const PlatformStru_ProductInfo&) {}
// The arrival flag is kept in this build too, so code waiting for instruments can still go on.
void CPlatformDataMgr::OnRspQryInstrument(const PlatformStru_InstrumentInfo& instrument, bool, bool) {
    if (instrument.InstrumentID[0]) m_bInstrumentsArrived = true;
}
void CPlatformDataMgr::OnTradeLogin(const CThostFtdcRspUserLoginField& login, uint32_t) {
    CCritSecGuard guard(m_Lock);
    m_LoginAnswer = login;
}
bool CPlatformDataMgr::GetInstrumentInfo(const std::string&, PlatformStru_InstrumentInfo&) { return false; }
bool CPlatformDataMgr::HasQuot(const std::string&) { return false; }
void CPlatformDataMgr::GetWaitOrderInstrumentSet(std::set<std::string>& out) { out.clear(); }
void CPlatformDataMgr::GetWaitOrderInstrumentSetEx(std::set<std::string>& out) { out.clear(); }
void CPlatformDataMgr::GetInstrumentSetByProductID(const std::string&, std::set<std::string>& out) { out.clear(); }
std::string CPlatformDataMgr::GetQryCommissionRateInstrumentID() { return std::string(); }
void CPlatformDataMgr::SetQryCommissionRateInstrumentID(const std::string&) {}
// False tells the caller there are no legs; leg1 and leg2 keep whatever they held.
bool CPlatformDataMgr::GetLegInstrumentID(const std::string&, std::string&, std::string&) { return false; }
void CPlatformDataMgr::PrepareQuery(QryStoreKind, const std::string&) {}
bool CPlatformDataMgr::IsWaitingOrder(const PlatformStru_OrderInfo&) { return false; }
void CPlatformDataMgr::GetVisibleQuots(std::vector<PlatformStru_DepthMarketData>& out) { out.clear(); }

#endif

// Positions, position details, combination details and funds.
void CPlatformDataMgr::OnRspQryInvestorPosition(PlatformStru_Position&, int, bool) {}
void CPlatformDataMgr::OnRspQryTradingAccount(const PlatformStru_TradingAccountInfo&) {}
void CPlatformDataMgr::OnRspQryInvestorPositionDetail(PlatformStru_PositionDetail&, int, bool) {}
void CPlatformDataMgr::OnRspQryInvestorPositionCombDetail(PlatformStru_PositionDetailComb&, int, bool) {}
void CPlatformDataMgr::OnRspQryExecOrder(const PlatformStru_ExecOrderField&) {}
void CPlatformDataMgr::OnRtnExecOrder(const PlatformStru_ExecOrderField&) {}
std::string CPlatformDataMgr::GetPositionsQryKeyText() { return std::string(); }
std::string CPlatformDataMgr::GetPositionDetailsQryKeyText() { return std::string(); }
std::string CPlatformDataMgr::GetPositionCombsQryKeyText() { return std::string(); }
bool CPlatformDataMgr::HasOpenPositionDetail(const std::string&) { return false; }
void CPlatformDataMgr::GetInstrumentsWithDetails(std::set<std::string>& out) { out.clear(); }
int32_t CPlatformDataMgr::GetPositionDetailCount() { return 0; }
bool CPlatformDataMgr::HasFundsMarginAndCommission() { return false; }

// ---------------------------------------------------------------------------
// Own small stores.

void CPlatformDataMgr::OnRspQryInvestor(const CThostFtdcInvestorField& investor) {
    CCritSecGuard guard(m_Lock);
    m_Investor = investor;
    m_bInvestorKnown = true;
}

// The known flag separates "no answer yet" from a zeroed record. On false, out is left untouched.
bool CPlatformDataMgr::GetInvestor(CThostFtdcInvestorField& out) {
    CCritSecGuard guard(m_Lock);
    if (!m_bInvestorKnown) return false;
    out = m_Investor;
    return true;
}

void CPlatformDataMgr::ClearSettlementInfo() {
    CCritSecGuard guard(m_Lock);
    m_SettlementText.clear();
    m_bSettlementComplete = false;
}

// Collects a text that arrives in pieces. "A", then "B" with isLast, gives "AB" and marks it
// complete. A further piece "C" starts a new text instead of extending the old one, so a repeated
// query does not double the content.
void CPlatformDataMgr::AppendSettlementInfo(const std::string& text, bool isLast) {
    CCritSecGuard guard(m_Lock);
    if (m_bSettlementComplete) {
        m_SettlementText.clear();
        m_bSettlementComplete = false;
    }
    m_SettlementText += text;
    if (isLast) m_bSettlementComplete = true;
}

// Returns 0 with the full text, or -1 with out untouched while pieces are still missing, so a
// partly received settlement is not shown.
int CPlatformDataMgr::GetSettlementInfo(std::string& out) {
    CCritSecGuard guard(m_Lock);
    if (!m_bSettlementComplete) return -1;
    out = m_SettlementText;
    return 0;
}

void CPlatformDataMgr::OnRspQryContractBank(const CThostFtdcContractBankField& bank) {
    m_ContractBanks[Text(bank.BankName)] = bank;
}

void CPlatformDataMgr::SetBrokerTradingParams(const PlatformStru_BrokerTradingParams& params) {
    CCritSecGuard guard(m_Lock);
    m_BrokerTradingParams = params;
    m_bBrokerTradingParamsKnown = true;
}

bool CPlatformDataMgr::IsBrokerTradingParamsKnown() {
    CCritSecGuard guard(m_Lock);
    return m_bBrokerTradingParamsKnown;
}

// Copies the parameters even when none have been set; the return value tells which case it is. The
// entry points above ignore it and calculate with what they get.
bool CPlatformDataMgr::GetBrokerTradingParams(PlatformStru_BrokerTradingParams& out) {
    CCritSecGuard guard(m_Lock);
    out = m_BrokerTradingParams;
    return m_bBrokerTradingParamsKnown;
}

void CPlatformDataMgr::OnRspQryAccountregister(const CThostFtdcAccountregisterField& reg) {
    AccountregisterEntry entry;
    std::memset(&entry, 0, sizeof entry);
    CopyText(entry.BankID, reg.BankID);
    CopyText(entry.BankAccount, reg.BankAccount);
    CopyText(entry.CurrencyID, reg.CurrencyID);
    CopyText(entry.BankBranchID, reg.BankBranchID);
    CopyText(entry.BrokerID, reg.BrokerID);
    // Looks up the bank by ID to get its name, which is the key of both maps below. Contract banks
    // therefore have to be stored before the registrations, as the name is not looked up again
    // later. On a match the contract bank's branch replaces the one from the registration.
    for (const auto& kv : m_ContractBanks) {
        if (Text(kv.second.BankID) != Text(reg.BankID)) continue;
        CopyText(entry.BankName, kv.second.BankName);
        CopyText(entry.BankBranchID, kv.second.BankBrchID);
        break;
    }
    const std::string bankName = Text(entry.BankName);
    const std::string currency = Text(reg.CurrencyID);
    CCritSecGuard guard(m_Lock);
    m_Accountregister[bankName] = entry;
    std::vector<std::string>& list = m_CurrenciesByBank[bankName];
    // A repeated answer or a second account in the same currency adds nothing; the list keeps the
    // currencies in order of arrival.
    if (std::find(list.begin(), list.end(), currency) == list.end()) list.push_back(currency);
}

int CPlatformDataMgr::GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) {
    CCritSecGuard guard(m_Lock);
    // The address test skips copying the map onto itself when the caller passes the member.
    if (&out != &m_Accountregister) out = m_Accountregister;
    return static_cast<int>(m_Accountregister.size());
}

void CPlatformDataMgr::AddCurrencies(std::vector<std::string>& list, bool addUSD, bool addCNY) {
    auto has = [&list](const char* c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    if (addUSD && !has("USD")) list.push_back("USD");
    // CNY and RMB are two codes for one currency and are added as a pair. If either is already
    // listed, neither is added, so a list with only RMB stays that way.
    if (addCNY && !has("CNY") && !has("RMB")) {
        list.push_back("CNY");
        list.push_back("RMB");
    }
}

std::vector<std::string> CPlatformDataMgr::GetCurrencyListByBank(const std::string& BankName, bool addUSD,
                                                                 bool addCNY) {
    std::vector<std::string> list;
    {
        // The lock is held just for the copy; the extra currencies go into the local list, not
        // into the stored one.
        CCritSecGuard guard(m_Lock);
        auto it = m_CurrenciesByBank.find(BankName);
        if (it != m_CurrenciesByBank.end()) list = it->second;
    }
    AddCurrencies(list, addUSD, addCNY);
    return list;
}

std::vector<std::string> CPlatformDataMgr::GetCurrencyList(bool addUSD, bool addCNY) {
    std::set<std::string> all;
    {
        CCritSecGuard guard(m_Lock);
        for (const auto& kv : m_CurrenciesByBank) all.insert(kv.second.begin(), kv.second.end());
    }
    std::vector<std::string> list(all.begin(), all.end());
    AddCurrencies(list, addUSD, addCNY);
    // Sorted again because AddCurrencies appends at the end: a stored USD with addCNY gives USD,
    // CNY, RMB, which is returned as CNY, RMB, USD.
    std::set<std::string> sorted(list.begin(), list.end());
    return std::vector<std::string>(sorted.begin(), sorted.end());
}

void CPlatformDataMgr::OnRspQryExchangeRate(const CThostFtdcExchangeRateField& rate) {
    // The pair is directional, so a rate from USD to CNY does not answer a request from CNY to
    // USD. A newer answer for the same pair replaces the older one.
    m_ExchangeRates[std::make_pair(Text(rate.FromCurrencyID), Text(rate.ToCurrencyID))] = rate;
}

bool CPlatformDataMgr::GetExchangeRate(const std::string& from, const std::string& to,
                                       CThostFtdcExchangeRateField& out) {
    auto it = m_ExchangeRates.find(std::make_pair(from, to));
    if (it == m_ExchangeRates.end()) return false;
    out = it->second;
    return true;
}
