/*
 * Forwards the queue's bridge calls to the trading service of the account, and its follow-up calls
 * to the registry of the owning proxy, keeping no query state of its own.
 */
#include "terminal/trading/QryServiceLink.h"

#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/ServiceProxy.h"

int32_t CQryServiceLink::GetTradeStatus(int64_t& tradeStateTime) {
    // The bridge stamps the trade state on the qm::SteadyMs() scale.
    return m_Service.GetTradeStatus(&tradeStateTime);
}

CThostFtdcTraderApi* CQryServiceLink::GetTraderApi() { return m_Service.GetTraderApi(); }

// The lock passes to the caller, who must keep the returned object alive while using the trader
// API.
std::unique_lock<std::mutex> CQryServiceLink::HoldTraderApi() { return m_Service.HoldTraderApi(); }

std::string CQryServiceLink::GetBrokerID() { return m_Service.GetBrokerID(); }

std::string CQryServiceLink::GetInvestorID() { return m_Service.GetInvestorID(); }

CWriteLog* CQryServiceLink::GetLogWriter() { return m_Service.GetLogWriter(); }

QryFlags CQryServiceLink::GetQryFlags() {
    return QryFlags{m_Service.m_bInQry, m_Service.m_bOnRspError, m_Service.m_QryError, m_Service.m_InQryKind,
                    m_Service.m_QryAnswerMs};
}

void CQryServiceLink::InitFollowUpQry() {
    if (m_Owner) m_Owner->GetFollowUpQry().InitFollowUpQry();
}

void CQryServiceLink::UninitFollowUpQry() {
    if (m_Owner) m_Owner->GetFollowUpQry().UninitFollowUpQry();
}

// Without an owner nothing happens; otherwise the registry gets the proxy itself to work on.
void CQryServiceLink::DoFollowUpQry() {
    if (m_Owner) m_Owner->GetFollowUpQry().DoFollowUpQry(*m_Owner);
}
