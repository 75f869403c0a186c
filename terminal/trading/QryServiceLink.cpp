#include "terminal/trading/QryServiceLink.h"

#include "platform/win/Clock.h"
#include "terminal/trading/PlatFormService.h"

int32_t CQryServiceLink::GetTradeStatus(int64_t& tradeStateTime) {
    int64_t stamp = 0;
    const int32_t state = m_Service.GetTradeStatus(&stamp);
    // Only the age of the stamp is used, measured on the stamp's own scale.
    tradeStateTime = qm::SteadyMs() - (StatusTimeStamp() - stamp);
    return state;
}

CThostFtdcTraderApi* CQryServiceLink::GetTraderApi() { return m_Service.GetTraderApi(); }

std::string CQryServiceLink::GetBrokerID() { return m_Service.GetBrokerID(); }

std::string CQryServiceLink::GetInvestorID() { return m_Service.GetInvestorID(); }

QryFlags CQryServiceLink::GetQryFlags() {
    return QryFlags{m_Service.m_bInQry, m_Service.m_bOnRspError, m_Service.m_QryError};
}
