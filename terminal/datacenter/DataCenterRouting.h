// The data center's routing table: for each business id, which entry point of the account's
// data manager takes the package, under which condition, and which follow-up requests (missing
// rates, missing quotes, the data center's own quote subscriptions) it sends.
#pragma once
#include <cstdint>
#include <string>

#include "terminal/datacenter/DataCenter.h"
#include "terminal/trading/BusinessData.h"

class CPlatformDataMgr;

// The marker that prepares a store for a query's answers (business id 66, never published and
// never passed to subscribers): it travels through the package cache in order with the answers.
struct Package_PrepareQuery {
    BusinessHead Head;
    int32_t Kind;       // QryStoreKind
    char Filter[32];    // the InstrumentID the query is limited to, empty for the whole account
};
static_assert(sizeof(Package_PrepareQuery) == 48, "");
void InitPrepareQueryPackage(Package_PrepareQuery& pkg, int32_t kind, const std::string& filter);

// The requests the routing sends through the account's service.
class IDataCenterRequests {
public:
    virtual ~IDataCenterRequests() = default;
    // Requests a missing commission rate, then a missing margin rate.
    virtual void CheckRates(const std::string& InstrumentID) = 0;
    // Queues a quote query of the instrument.
    virtual void ReqQuot(const std::string& InstrumentID) = 0;
    // The data center's own quote subscription (subscriber 8137).
    virtual void SubscribeQuot(const std::string& InstrumentID) = 0;
    virtual void ReqQryBrokerTradingParams() = 0;
    // Follow-up queries after a trade, an exercise notice and a changed margin rate.
    virtual void NoteTrade(const std::string& BrokerID, const std::string& InvestorID,
                           const std::string& InstrumentID, bool combination, int32_t detailCount) = 0;
    virtual void NoteExecOrder(const std::string& BrokerID, const std::string& InvestorID,
                               const std::string& InstrumentID) = 0;
    virtual void NoteAccount(const std::string& BrokerID, const std::string& InvestorID, uint32_t delaySeconds) = 0;
    // The current server group's simulation flag.
    virtual bool IsSimulation() { return false; }
};

// The platform.xml knobs of the routing.
struct DataCenterRoutingParams {
    bool IsReq = true;       // OnRtnTrade/IsReq
    int32_t RunMode = 1;     // RunMode
    bool StillQryOtherAsRtnProductRate = false;  // PlatformDataMgr/StillQryOtherAsRtnProductRate_QryCommissionRate

    static DataCenterRoutingParams FromPlatformConfig();
};

class CDataCenterRouting : public IDataCenterSink {
public:
    // initQryStarted: the account's initial query has started (read at each package).
    CDataCenterRouting(CPlatformDataMgr& dataMgr, IDataCenterRequests& requests, const DataCenterRoutingParams& params,
                       const CDataCenter* dataCenter = nullptr);

    int32_t UpdateStores(char* package, int32_t len) override;
    void SendStoredQuotes(int32_t GID, GuiCallBackFunc callback) override;
    // The rates known now, into the reference-data cache of the logged-in account's day.
    void SaveRatesToDayCache();

private:
    bool InitQryStarted() const;
    // The day's reference-data cache of the logged-in account (group, UserID, TradingDay).
    int32_t GetServerGroup() const;
    bool GetCacheOwner(std::string& user, std::string& tradingDay) const;
    void LoadDayCache();
    void SaveInstrumentsToDayCache();
    void RouteRtnOrder(char* package);
    void RouteRtnTrade(char* package);
    void RouteCommissionRate(char* package);
    void AfterQryOrder();
    // Subscribes the underlying of a known option.
    void SubscribeUnderlying(const std::string& InstrumentID);

    CPlatformDataMgr& m_DataMgr;
    IDataCenterRequests& m_Requests;
    DataCenterRoutingParams m_Params;
    const CDataCenter* m_pDataCenter;
};
