// The query layer's view of a real trading bridge: CPlatFormService plus the data center's
// query calls and the owning proxy's follow-up sweep, which the proxy hands in.
#pragma once
#include <functional>

#include "terminal/trading/QryBridge.h"

class CPlatFormService;

class CQryServiceLink : public IQryBridge {
public:
    CQryServiceLink(CPlatFormService& service, IQryDataCenter* dataCenter, std::function<void()> followUp = {})
        : m_Service(service), m_DataCenter(dataCenter), m_FollowUp(std::move(followUp)) {}

    // The trade-state time on the qm::SteadyMs() scale, whatever scale the bridge stamps it in.
    int32_t GetTradeStatus(int64_t& tradeStateTime) override;
    CThostFtdcTraderApi* GetTraderApi() override;
    std::string GetBrokerID() override;
    std::string GetInvestorID() override;
    CWriteLog* GetLogWriter() override { return nullptr; }
    IQryDataCenter* GetQryDataCenter() override { return m_DataCenter; }
    QryFlags GetQryFlags() override;
    void DoFollowUpQry() override {
        if (m_FollowUp) m_FollowUp();
    }

private:
    CPlatFormService& m_Service;
    IQryDataCenter* m_DataCenter;
    std::function<void()> m_FollowUp;
};
