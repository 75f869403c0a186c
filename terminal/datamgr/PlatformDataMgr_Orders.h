#pragma once
// The orders of one account, with the margin, commission and cash every working order freezes,
// per-instrument sums and account totals of them, and the lookups the windows, the positions
// and the funds ask for. Every public operation holds the store's lock; while holding it the
// store reads the instruments, rates and quotes stores (orders first, reference stores second).

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

// A working order: status '1' or '3', or 'a' (unknown) while PlatformDataMgr/FreezeOrderUnknownStatus
// is on.
bool IsWaitingOrder(const PlatformStru_OrderInfo& order);
// An order whose unfilled lots the front holds: the margin, commission and cash they freeze and,
// for a close, the position lots. A working order, or a stop-loss or take-profit order ('2', '3')
// that waits untouched ('b') at the exchange.
bool HoldsAtFront(const PlatformStru_OrderInfo& order);
// An order that can change no more: all traded, cancelled, no longer queueing, in error, or
// refused at insertion.
bool IsFinishedOrder(const PlatformStru_OrderInfo& order);
// An order's state only moves forward: true when a is further on than b (more traded, or
// finished where b still works, or queueing at the exchange where b is only submitted to it).
bool IsOrderAhead(const PlatformStru_OrderInfo& a, const PlatformStru_OrderInfo& b);

// (account, instrument or product, hedge flag, direction): the key of the frozen sums. ID is the
// InstrumentID in the per-instrument sums and the ProductID in the product-group sums.
struct FrozenSumKey {
    std::string Account;
    std::string ID;
    char HedgeFlag = 0;
    char Direction = 0;

    bool operator<(const FrozenSumKey& o) const;
};

class CPlatformDataMgr_Orders {
public:
    CPlatformDataMgr_Orders(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                            CPlatformDataMgr_Instruments* instruments, CPlatformDataMgr_Rates* rates,
                            CPlatformDataMgr_Quots* quots, int discountCZCE = 3, int discountDCE = 3,
                            bool freezeOrderUnknownStatus = false);
    CPlatformDataMgr_Orders(const CPlatformDataMgr_Orders&) = delete;
    CPlatformDataMgr_Orders& operator=(const CPlatformDataMgr_Orders&) = delete;

    // --- updates (data center thread) ---
    // Stores a reported order with its frozen amounts; previous gets the stored copy it replaced
    // (a reset record, EmptyFlag 1, when the order is new).
    void OnRtnOrder(PlatformStru_OrderInfo& order, PlatformStru_OrderInfo& previous,
                    const PlatformStru_InstrumentInfo& instrument, const PlatformStru_BrokerTradingParams& params);
    // errorID 0: an answer with a record; any other value: an answer without one.
    void OnRspQryOrder(PlatformStru_OrderInfo& order, int errorID, bool isLast,
                       const PlatformStru_BrokerTradingParams& params);
    // Prepares a re-query: the stored orders stay until its last answer.
    void Clear();
    // A commission rate / a margin rate, trade cost or quote of the instrument arrived: computes
    // what its related orders still miss. True when the instrument has related orders.
    bool UpdateFrozenCommissionByRate(const std::string& instrumentID, const PlatformStru_InstrumentInfo& instrument);
    bool UpdateFrozenMarginByRate(const std::string& instrumentID, const PlatformStru_InstrumentInfo& instrument,
                                  const PlatformStru_BrokerTradingParams& params);

    // --- getters ---
    int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out);
    int GetOrdersOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_OrderInfo>& out);
    bool GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out);
    bool GetOrderBySysID(const std::string& orderSysID, PlatformStru_OrderInfo& out);
    int GetNormalOrders(std::vector<PlatformStru_OrderInfo>& out);
    int GetNormalOrdersByInstrument(const std::string& instrumentID, std::vector<PlatformStru_OrderInfo>& out);
    bool GetNormalOrder(const OrderKey& key, PlatformStru_OrderInfo& out);
    int GetTradedOrders(std::vector<PlatformStru_OrderInfo>& out);
    int GetTradedOrdersByInstrument(const std::string& instrumentID, std::vector<PlatformStru_OrderInfo>& out);
    bool GetTradedOrder(const OrderKey& key, PlatformStru_OrderInfo& out);
    int GetCanceledOrders(std::vector<PlatformStru_OrderInfo>& out);
    int GetCanceledOrdersByInstrument(const std::string& instrumentID, std::vector<PlatformStru_OrderInfo>& out);
    bool GetCanceledOrder(const OrderKey& key, PlatformStru_OrderInfo& out);
    int GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out);
    int GetWaitOrdersOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_OrderInfo>& out);
    int GetWaitOrdersByInstrument(const std::string& instrumentID, std::vector<PlatformStru_OrderInfo>& out);
    bool GetWaitOrder(const OrderKey& key, PlatformStru_OrderInfo& out);
    int GetAllOrderIDs(std::vector<int>& out);
    int GetOrderByKey(OrderKey key, PlatformStru_OrderInfo& out);
    int GetOrderByID(int recordID, PlatformStru_OrderInfo& out);

    int GetWaitOrderVolume(const std::string& account, const std::string& instrumentID, char direction,
                           char offsetFlag, char hedgeFlag);
    int GetCloseOrderVolume(const std::string& account, const std::string& instrumentID, char direction,
                            int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume, char hedgeFlag);
    void GetFrozenMarginCommission(const std::string& account, const std::string& instrumentID, char direction,
                                   char hedgeFlag, double& margin, double& commission);
    void GetFrozenTotals(double& margin, double& commission, double& cash,
                         std::vector<std::pair<FrozenSumKey, double>>& groupMargins,
                         std::vector<std::pair<FrozenSumKey, double>>& groupExchMargins);
    bool HasWaitingOrders();
    void GetWaitOrderInstrumentSet(std::set<std::string>& out);
    void GetWaitOrderInstrumentSetEx(std::set<std::string>& out);

private:
    typedef CPlatformDataSet<OrderKey, PlatformStru_OrderInfo> OrderSet;
    enum StatusClass { Queueing, Traded, Canceled, Normal };
    static bool InClass(const PlatformStru_OrderInfo& order, StatusClass c);

    // Private work runs under the caller's lock.
    bool GetLegs(const std::string& combID, std::string& leg1, std::string& leg2);
    bool GetLegInstruments(const PlatformStru_OrderInfo& order, PlatformStru_InstrumentInfo& leg1,
                           PlatformStru_InstrumentInfo& leg2);
    void IndexLegs(const PlatformStru_OrderInfo& order);
    void IndexSysID(const std::string& sysID, const OrderKey& key);
    std::set<int> GetRelatedOrderIDs(const std::string& instrumentID);
    int CollectByClass(StatusClass c, std::vector<PlatformStru_OrderInfo>& out);
    int CollectRelatedByClass(const std::string& instrumentID, StatusClass c, std::vector<PlatformStru_OrderInfo>& out);
    bool GetByClass(const OrderKey& key, StatusClass c, PlatformStru_OrderInfo& out);

    // Frozen amounts of one order; each fills only what is still not computed and sets changed
    // when a stored value differs.
    void CalcFreezeCommission(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst, bool& changed);
    void CalcFuturesFreezeMargin(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                                 const PlatformStru_BrokerTradingParams& params, bool& changed);
    void CalcOptionFreeze(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                          const PlatformStru_BrokerTradingParams& params, bool& changed);
    void CalcCombFreezeCommission(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& leg1,
                                  const PlatformStru_InstrumentInfo& leg2, bool& changed);
    void CalcCombFreezeMargin(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& leg1,
                              const PlatformStru_InstrumentInfo& leg2, bool& changed);
    // The amounts of a freshly reported order, by its instrument's class.
    void CalcReported(PlatformStru_OrderInfo& o, const PlatformStru_InstrumentInfo& inst,
                      const PlatformStru_BrokerTradingParams& params, bool& changed);

    double ExchMarginAddend(const PlatformStru_OrderInfo& o);
    void RebuildFreezeSums();
    void UpdateFreezeSums(const PlatformStru_OrderInfo& n, const PlatformStru_OrderInfo& p);
    void RecalcFreezeTotals();
    void RecalcTotalFreezeCommission();
    void UpdateTotalFreezeCommission(const PlatformStru_OrderInfo& n, const PlatformStru_OrderInfo& p);

    CCritSec m_Lock;
    CPlatformDataMgr_Instruments* m_pInstruments;
    CPlatformDataMgr_Rates* m_pRates;
    CPlatformDataMgr_Quots* m_pQuots;
    int m_DiscountDCE;
    int m_DiscountCZCE;
    OrderSet m_Orders;
    std::map<std::string, OrderKey> m_OrderSysIDIndex;
    std::multimap<std::string, int> m_Leg1Index;
    std::multimap<std::string, int> m_Leg2Index;

    std::map<FrozenSumKey, double> m_SumMargin;
    std::map<FrozenSumKey, double> m_SumExchMargin;
    std::map<FrozenSumKey, double> m_SumCash;
    bool m_bSumsValid;
    double m_TotalMargin;
    double m_TotalCommission;
    double m_TotalCash;
    std::map<FrozenSumKey, double> m_GroupMargin;
    std::map<FrozenSumKey, double> m_GroupExchMargin;
    // Orders reported while a query is open, with whether the report came after the query's
    // answer of that order: the answers may predate them.
    bool m_QueryOpen = false;
    std::map<OrderKey, bool> m_NotifiedDuringQuery;
};

