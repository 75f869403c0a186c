// Everything the terminal knows about one account: the reference data, the quotes, the account
// stores and a few small tables of its own (settlement text, investor, contract banks, account
// register, exchange rates, broker trading parameters, login answer). One entry point per
// business id that carries data, each driving the stores in a fixed order; the data center
// calls them on its thread, one package at a time. No lock is held across the steps of one
// entry point: every store locks itself.
//
// The entry points and the store look-ups that the data center's routing uses are virtual so
// that the routing can be checked on its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/AccountRegister.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

class CPlatformDataMgr_Instruments;
class CPlatformDataMgr_Rates;
class CPlatformDataMgr_Quots;
class CPlatformDataMgr_Trades;
class CPlatformDataMgr_TradeTotals;
class CPlatformDataMgr_Orders;
class CPlatformDataMgr_PositionDetailCombs;
class CPlatformDataMgr_PositionDetails;
class CPlatformDataMgr_PositionCombs;
class CPlatformDataMgr_Positions;
class CPlatformDataMgr_TradingAccount;
class CPositionDetailSourcesOfStores;
class CPositionCombSourcesOfStores;
class CPositionSourcesOfStores;
class CFundsSourcesOfStores;

// The platform.xml values the stores are built with.
struct PlatformDataMgrParams {
    bool IsCalculate = true;
    bool UseComb = false;
    int32_t DiscountCZCE = 3;
    int32_t DiscountDCE = 3;
    int32_t UnwindPrioritiesCZCE = 1;
    int32_t UnwindPrioritiesDCE = 0;
    bool FreezeOrderUnknownStatus = false;
    int32_t AccountIndex = 0;
    int32_t MaxServices = 1;
    bool UseSettlementPrice = false;
    int32_t RiskDegreeCalcuMode = 0;
    bool CalcuWithdrawQuota = false;
    double WithdrawQuotaFactor = 0.8;
    bool Options = false;

    // The values read once from platform.xml.
    static PlatformDataMgrParams FromPlatformConfig(int32_t accountIndex, int32_t maxServices);
};


// The stores a query prepares (Clear) before its answers arrive.
enum class QryStoreKind : int32_t { Orders = 1, Trades = 2, Positions = 3, PositionDetails = 4, PositionDetailCombs = 5 };

class CPlatformDataMgr {
public:
    explicit CPlatformDataMgr(const PlatformDataMgrParams& params);
    virtual ~CPlatformDataMgr();
    CPlatformDataMgr(const CPlatformDataMgr&) = delete;
    CPlatformDataMgr& operator=(const CPlatformDataMgr&) = delete;

    const PlatformDataMgrParams& GetParams() const { return m_Params; }

    // --- Entry points (data-center thread).
    virtual void OnRtnOrder(PlatformStru_OrderInfo& order);                                     // 8
    virtual void OnRtnTrade(PlatformStru_TradeInfo& trade);                                     // 9
    virtual void OnRtnDepthMarketData(const PlatformStru_DepthMarketData& quote);               // 10
    // As OnRtnDepthMarketData; whether the quote's instrument has an open position detail.
    bool UpdateByQuot(const PlatformStru_DepthMarketData& quote);
    virtual void OnRspQryDepthMarketData(const PlatformStru_DepthMarketData& quote);            // 11
    virtual void OnRspQryOrder(PlatformStru_OrderInfo& order, int errorID, bool isLast);        // 20
    virtual void OnRspQryTrade(PlatformStru_TradeInfo& trade, int errorID, bool isLast);        // 21
    virtual void OnRspQryInvestorPosition(PlatformStru_Position& position, int errorID, bool isLast);  // 22
    virtual void OnRspQryTradingAccount(const PlatformStru_TradingAccountInfo& account);        // 23
    virtual void OnRspQryInvestor(const CThostFtdcInvestorField& investor);                     // 24
    virtual void OnRspQryInstrumentMarginRate(const PlatformStru_InstrumentMarginRate& rate, int errorID,
                                              bool& changed);                                   // 26, 28
    virtual void OnRspQryInstrumentCommissionRate(const PlatformStru_InstrumentCommissionRate& rate,
                                                  int errorID);                                 // 27
    virtual void OnRspQryProduct(const PlatformStru_ProductInfo& product);                      // 30
    virtual void OnRspQryInstrument(const PlatformStru_InstrumentInfo& instrument, bool simulation,
                                    bool isLast);                                               // 31
    virtual void ClearSettlementInfo();                                                         // 32, error
    virtual void AppendSettlementInfo(const std::string& text, bool isLast);                    // 32
    virtual void OnRspQryInvestorPositionDetail(PlatformStru_PositionDetail& detail, int errorID,
                                                bool isLast);                                   // 34
    virtual void OnRspQryInvestorPositionCombDetail(PlatformStru_PositionDetailComb& detail, int errorID,
                                                    bool isLast);                               // 37
    virtual void OnRspQryContractBank(const CThostFtdcContractBankField& bank);                 // 40
    virtual void SetBrokerTradingParams(const PlatformStru_BrokerTradingParams& params);        // 42
    virtual void OnRspQryAccountregister(const CThostFtdcAccountregisterField& reg);            // 48
    virtual void OnRspQryExchangeRate(const CThostFtdcExchangeRateField& rate);                 // 52
    virtual void OnRspQryExecOrder(const PlatformStru_ExecOrderField& order);                   // 56
    virtual void OnRtnExecOrder(const PlatformStru_ExecOrderField& order);                      // 60
    // The trade-front login answer (0): replaces the stored one and the login times.
    virtual void OnTradeLogin(const CThostFtdcRspUserLoginField& login, uint32_t tickCount);

    // --- What the data center's routing asks of the stores.
    virtual bool GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out);
    virtual bool HasQuot(const std::string& InstrumentID);
    virtual void GetWaitOrderInstrumentSet(std::set<std::string>& out);
    virtual void GetWaitOrderInstrumentSetEx(std::set<std::string>& out);
    virtual void GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out);
    virtual std::string GetQryCommissionRateInstrumentID();
    void SetQryCommissionRateInstrumentID(const std::string& InstrumentID);
    virtual std::string GetPositionsQryKeyText();
    virtual std::string GetPositionDetailsQryKeyText();
    virtual std::string GetPositionCombsQryKeyText();
    virtual bool HasOpenPositionDetail(const std::string& InstrumentID);
    virtual void GetInstrumentsWithDetails(std::set<std::string>& out);
    virtual int32_t GetPositionDetailCount();
    // The funds' current margin and commission are both valid numbers.
    virtual bool HasFundsMarginAndCommission();
    // A working order (its frozen amounts count and its instrument is watched).
    virtual bool IsWaitingOrder(const PlatformStru_OrderInfo& order);
    // The stored quotes of the visible instruments of all exchanges, in instrument order.
    virtual void GetVisibleQuots(std::vector<PlatformStru_DepthMarketData>& out);
    // Legs of a combination id; false for a plain id.
    virtual bool GetLegInstrumentID(const std::string& InstrumentID, std::string& leg1, std::string& leg2);
    // Prepares a store for the answers of a new query (filter: the InstrumentID the query is
    // limited to, empty for the whole account).
    virtual void PrepareQuery(QryStoreKind kind, const std::string& filter);
    // A login answered with another trading day: the account stores are emptied as empty answers
    // of their queries empty them, the funds records, the settlement text and the close-today
    // quota are dropped; the new day's queries fill them again. The instruments that the new
    // day's instrument answer lacks leave the instruments, quotes and rates at its last answer.
    virtual void StartNewTradingDay();
    // After the initial queries: the values that depend on the whole day's trades.
    virtual void ReCalcu_AsInitQrySucc();

    // --- Own small stores (any thread).
    bool IsBrokerTradingParamsKnown();
    bool GetBrokerTradingParams(PlatformStru_BrokerTradingParams& out);
    // The last login answer (zero before the first). The record at a returned address never
    // changes: each answer is published as a new record, so readers on other threads see a
    // whole one without a lock.
    const CThostFtdcRspUserLoginField* GetLoginAnswer() const {
        return m_pLoginAnswer.load(std::memory_order_acquire);
    }
    int GetSettlementInfo(std::string& out);
    bool GetInvestor(CThostFtdcInvestorField& out);
    int GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out);
    std::vector<std::string> GetCurrencyListByBank(const std::string& BankName, bool addUSD, bool addCNY);
    std::vector<std::string> GetCurrencyList(bool addUSD, bool addCNY);
    bool GetExchangeRate(const std::string& from, const std::string& to, CThostFtdcExchangeRateField& out);

    // Set on every instrument answer with an InstrumentID; read and reset by the query sender.
    std::atomic<bool>& InstrumentsArrived() { return m_bInstrumentsArrived; }

    CPlatformDataMgr_Instruments& Instruments() { return *m_pInstruments; }
    CPlatformDataMgr_Rates& Rates() { return *m_pRates; }
    CPlatformDataMgr_Quots& Quots() { return *m_pQuots; }
    CPlatformDataMgr_Trades& Trades() { return *m_pTrades; }
    CPlatformDataMgr_TradeTotals& TradeTotals() { return *m_pTradeTotals; }
    CPlatformDataMgr_Orders& Orders() { return *m_pOrders; }
    CPlatformDataMgr_PositionDetailCombs& PositionDetailCombs() { return *m_pPositionDetailCombs; }
    CPlatformDataMgr_PositionDetails& PositionDetails() { return *m_pPositionDetails; }
    CPlatformDataMgr_PositionCombs& PositionCombs() { return *m_pPositionCombs; }
    CPlatformDataMgr_Positions& Positions() { return *m_pPositions; }
    CPlatformDataMgr_TradingAccount& TradingAccount() { return *m_pTradingAccount; }

private:
    static void AddCurrencies(std::vector<std::string>& list, bool addUSD, bool addCNY);

    PlatformDataMgrParams m_Params;
    CThostFtdcInvestorField m_Investor;
    bool m_bInvestorKnown = false;
    std::string m_SettlementText;
    bool m_bSettlementComplete = false;
    CCritSec m_Lock;
    std::map<std::string, AccountregisterEntry> m_Accountregister;
    std::map<std::string, CThostFtdcContractBankField> m_ContractBanks;
    std::map<std::pair<std::string, std::string>, CThostFtdcExchangeRateField> m_ExchangeRates;
    std::map<std::string, std::vector<std::string>> m_CurrenciesByBank;
    PlatformStru_BrokerTradingParams m_BrokerTradingParams;
    bool m_bBrokerTradingParamsKnown = false;
    // Every login answer of the session (a few a day), kept for the addresses handed out.
    std::deque<CThostFtdcRspUserLoginField> m_LoginAnswers;
    std::atomic<const CThostFtdcRspUserLoginField*> m_pLoginAnswer{nullptr};
    std::atomic<bool> m_bInstrumentsArrived{false};
    // The ids of the new day's instrument answers, until their last (data-center thread).
    bool m_bListingNewDay = false;
    std::set<std::string> m_NewDayInstruments;

    // What the account stores read from the stores below them; they outlive every store.
    std::unique_ptr<CPositionDetailSourcesOfStores> m_pDetailSources;
    std::unique_ptr<CPositionCombSourcesOfStores> m_pPositionCombSources;
    std::unique_ptr<CPositionSourcesOfStores> m_pPositionSources;
    std::unique_ptr<CFundsSourcesOfStores> m_pFundsSources;

    // Stores, built in this order and destroyed in the reverse one.
    std::unique_ptr<CPlatformDataMgr_Instruments> m_pInstruments;
    std::unique_ptr<CPlatformDataMgr_Rates> m_pRates;
    std::unique_ptr<CPlatformDataMgr_Quots> m_pQuots;
    std::unique_ptr<CPlatformDataMgr_Trades> m_pTrades;
    std::unique_ptr<CPlatformDataMgr_TradeTotals> m_pTradeTotals;
    std::unique_ptr<CPlatformDataMgr_Orders> m_pOrders;
    std::unique_ptr<CPlatformDataMgr_PositionDetailCombs> m_pPositionDetailCombs;
    std::unique_ptr<CPlatformDataMgr_PositionDetails> m_pPositionDetails;
    std::unique_ptr<CPlatformDataMgr_PositionCombs> m_pPositionCombs;
    std::unique_ptr<CPlatformDataMgr_Positions> m_pPositions;
    std::unique_ptr<CPlatformDataMgr_TradingAccount> m_pTradingAccount;
};
