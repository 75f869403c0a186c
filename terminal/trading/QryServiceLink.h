// The query layer's view of a real trading bridge: CPlatFormService plus the data center's
// query calls and the owning proxy's follow-up query registry.
#pragma once
#include "terminal/trading/QryBridge.h"

class CPlatFormService;
class CServiceProxy;

class CQryServiceLink : public IQryBridge {
public:
    // owner: the proxy whose follow-up registry the queue drives; null drives none.
    CQryServiceLink(CPlatFormService& service, IQryDataCenter* dataCenter, CServiceProxy* owner = nullptr)
        : m_Service(service), m_DataCenter(dataCenter), m_Owner(owner) {}

    int32_t GetTradeStatus(int64_t& tradeStateTime) override;
    CThostFtdcTraderApi* GetTraderApi() override;
    std::string GetBrokerID() override;
    std::string GetInvestorID() override;
    CWriteLog* GetLogWriter() override;
    IQryDataCenter* GetQryDataCenter() override { return m_DataCenter; }
    QryFlags GetQryFlags() override;
    std::unique_lock<std::mutex> HoldTraderApi() override;
    void InitFollowUpQry() override;
    void UninitFollowUpQry() override;
    void DoFollowUpQry() override;

private:
    CPlatFormService& m_Service;
    IQryDataCenter* m_DataCenter;
    CServiceProxy* m_Owner;
};
