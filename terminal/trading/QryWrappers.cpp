/*
 * Sends account, order, position, bank and market queries to the CTP trader API. A call first
 * takes the API pointer from ReadyApi and leaves with -999 when it is null, before the caller's
 * record or the stored answers are touched. It then passes p on as given, writes the login ids
 * into p itself, or fills a zeroed local record from p and the login. Trade, order and position
 * queries also prepare the data center ahead of the send. Answers do not come back here: the
 * return value tells whether the request went out, and nRequestID links it to the later callback.
 */
#include "terminal/trading/QryWrappers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/RecordLog.h"

// fmt must be a string literal, because it is joined to the "[%s][%d]:" prefix by literal
// concatenation. The file name and line come from the place of use, and ## drops the comma when a
// message has no arguments. The macro reads m_Bridge, so it works only inside members of the
// class.
#define QW_LOG(fmt, ...) \
    QM_RECORD_LOG(m_Bridge.GetLogWriter(), "CPlatFormService", 2, "[%s][%d]:" fmt, __FILE_NAME__, __LINE__, ##__VA_ARGS__)

// The copy ends at the first zero in src or after n characters, whichever comes first, so src need
// not be terminated if it holds at least n characters. The terminator is written in addition to
// the n characters, so dst needs n + 1 bytes. A null src leaves dst exactly as it was, which is an
// empty text only if the caller zeroed it before.
void QryCopyField(char* dst, const char* src, int n) {
    if (!src) return;
    int i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    // i is the number of characters copied, so the zero lands right behind them. With n = 10, a
    // 4-character text puts it at dst[4], and a 15-character text is cut and puts it at dst[10],
    // the eleventh byte.
    dst[i] = 0;
}

// The gate that the wrappers pass before anything else. The result holds for the moment of the
// check; a connection lost right afterwards shows up in the API's own return code instead of -999.
CThostFtdcTraderApi* CQryWrappers::ReadyApi() {
    int64_t stateTime = 0;
    CThostFtdcTraderApi* api = m_Bridge.GetTraderApi();
    // The null test comes first, so the status is not asked for while there is no API object.
    // GetTradeStatus needs a variable for the time of the state, which is not used here.
    if (!api || m_Bridge.GetTradeStatus(stateTime) != 6) {
        // GBK of "交易API还未准备就绪, 可能登入未成功或正在重连"
        QW_LOG("\xBD\xBB\xD2\xD7" "API\xBB\xB9\xCE\xB4\xD7\xBC\xB1\xB8\xBE\xCD\xD0\xF7, \xBF\xC9\xC4\xDC\xB5\xC7\xC8\xEB\xCE\xB4\xB3\xC9\xB9\xA6\xBB\xF2\xD5\xFD\xD4\xDA\xD6\xD8\xC1\xAC");
        return nullptr;
    }
    return api;
}

// The buffer must hold 11 bytes: 10 characters and the terminator. Clearing the full width first
// leaves no remains of a longer id that the caller had put there.
void CQryWrappers::LoginBroker(char* brokerId) {
    std::memset(brokerId, 0, 11);
    // If GetBrokerID returns a temporary string, it lives until the end of this statement, so the
    // pointer from c_str() must not be kept for later use.
    QryCopyField(brokerId, m_Bridge.GetBrokerID().c_str(), 10);
}

// Needs a buffer of 13 bytes. The bank and transfer queries also use it for their AccountID field,
// so there the login's investor id serves as the account id.
void CQryWrappers::LoginInvestor(char* investorId) {
    std::memset(investorId, 0, 13);
    QryCopyField(investorId, m_Bridge.GetInvestorID().c_str(), 12);
}

// Passes p through unread, so the caller has to fill in the broker and investor ids itself. No log
// line is written for this query once the API is ready.
int CQryWrappers::ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    return api->ReqQryBrokerTradingParams(p, nRequestID);
}

// Sends a local copy of the request, so the caller's record is not changed and the log shows what
// was really sent.
int CQryWrappers::ReqQryProduct(CThostFtdcQryProductField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryProductField req;
    // QryCopyField writes no further than the terminator, so without this the rest of the record
    // would carry stack garbage to the server.
    std::memset(&req, 0, sizeof(req));
    QryCopyField(req.ProductID, p->ProductID, 30);
    int ret = api->ReqQryProduct(&req, nRequestID);
    // GBK of "ReqQryProduct(请求查询品种):ret=[%d],nRequestID=[%d],\n\t\t\t ProductID=[%s],\t ProductClass=[%d]"
    QW_LOG("ReqQryProduct(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC6\xB7\xD6\xD6):ret=[%d],nRequestID=[%d],\n\t\t\t ProductID=[%s],\t ProductClass=[%d]", ret,
           nRequestID, req.ProductID, req.ProductClass);
    return ret;
}

// Builds a fresh request out of the four filter texts in p. A filter that is empty in p stays
// empty in the request, and p itself is left as it was.
int CQryWrappers::ReqQryInstrument(CThostFtdcQryInstrumentField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryInstrumentField req;
    std::memset(&req, 0, sizeof(req));
    // The limits are one less than the space used in the target: 30 characters plus the zero take
    // 31 bytes, and 8 plus the zero take 9. A longer id is cut without notice, so the query would
    // then ask for the shortened id.
    QryCopyField(req.InstrumentID, p->InstrumentID, 30);
    QryCopyField(req.ExchangeID, p->ExchangeID, 8);
    QryCopyField(req.ExchangeInstID, p->ExchangeInstID, 30);
    QryCopyField(req.ProductID, p->ProductID, 30);
    int ret = api->ReqQryInstrument(&req, nRequestID);
    // GBK of "ReqQryInstrument(请求查询合约):ret=[%d],nRequestID=[%d],\n\t\t\t InstrumentID=[%s],\t ExchangeID=[%s],\t "
    QW_LOG("ReqQryInstrument(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC):ret=[%d],nRequestID=[%d],\n\t\t\t InstrumentID=[%s],\t ExchangeID=[%s],\t "
           "ExchangeInstID=[%s],\tProductID=[%s]",
           ret, nRequestID, req.InstrumentID, req.ExchangeID, req.ExchangeInstID, req.ProductID);
    return ret;
}

// Asks for the funds of the logged-in account whatever the caller passed. Nothing is read from p,
// so its contents have no influence on the request.
int CQryWrappers::ReqQryTradingAccount(CThostFtdcQryTradingAccountField* p, int nRequestID) {
    (void)p;
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryTradingAccountField req;
    std::memset(&req, 0, sizeof(req));
    // These two ids are the whole filter; the other fields of the request go out as zeros from the
    // memset above.
    LoginBroker(req.BrokerID);
    LoginInvestor(req.InvestorID);
    int ret = api->ReqQryTradingAccount(&req, nRequestID);
    // GBK of "ReqQryTradingAccount(请求查询资金账户):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s]"
    QW_LOG("ReqQryTradingAccount(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD7\xCA\xBD\xF0\xD5\xCB\xBB\xA7):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s]",
           ret, nRequestID, req.BrokerID, req.InvestorID);
    return ret;
}

// p is sent as the caller filled it, without the login ids being put in, so BrokerID and
// InvestorID must be set beforehand. The time range and the TradeID filter are passed on in the
// same way.
int CQryWrappers::ReqQryTrade(CThostFtdcQryTradeField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    // The store is prepared before the query goes out, so that no answer can arrive ahead of the
    // preparation; a refused query leaves the stored records as they are (they go only when the
    // last answer of a query arrives).
    if (IQryDataCenter* dc = m_Bridge.GetQryDataCenter()) dc->ClearTrades();
    // A nonzero result is logged and returned, not retried. The log line below comes after the
    // send, so the first answers may already be arriving on the API's own thread when it is
    // written.
    int ret = api->ReqQryTrade(p, nRequestID);
    // GBK of "ReqQryTrade(请求查询成交):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
    QW_LOG("ReqQryTrade(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xB3\xC9\xBD\xBB):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
           "InstrumentID=[%s],\t ExchangeID=[%s],\t TradeID=[%s],\n\t\t\t TradeTimeStart=[%s],\t TradeTimeEnd=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID, p->ExchangeID, p->TradeID,
           p->TradeTimeStart, p->TradeTimeEnd);
    return ret;
}

// Works like ReqQryTrade: the caller supplies the complete filter, including the broker and
// investor ids, and the order store is made ready just ahead of the send.
int CQryWrappers::ReqQryOrder(CThostFtdcQryOrderField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    // Must stay above the send for the reason given in ReqQryTrade. Without a data center the
    // query still goes out and this step is skipped.
    if (IQryDataCenter* dc = m_Bridge.GetQryDataCenter()) dc->ClearOrders();
    int ret = api->ReqQryOrder(p, nRequestID);
    // GBK of "ReqQryOrder(请求查询报单):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
    QW_LOG("ReqQryOrder(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xB1\xA8\xB5\xA5):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
           "InstrumentID=[%s],\t ExchangeID=[%s],\t OrderSysID=[%s],\n\t\t\t InsertTimeStart=[%s],\t InsertTimeEnd=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID, p->ExchangeID, p->OrderSysID,
           p->InsertTimeStart, p->InsertTimeEnd);
    return ret;
}

// Takes the instrument from p and the ids from the login, so a different BrokerID or InvestorID in
// p is ignored.
int CQryWrappers::ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryInvestorPositionDetailField req;
    std::memset(&req, 0, sizeof(req));
    LoginBroker(req.BrokerID);
    LoginInvestor(req.InvestorID);
    QryCopyField(req.InstrumentID, p->InstrumentID, 30);
    // The store gets the id from req, not from p, so preparation and query name the same
    // instrument even when a text of more than 30 characters was cut.
    if (IQryDataCenter* dc = m_Bridge.GetQryDataCenter()) dc->ClearPositionDetails(req.InstrumentID);
    int ret = api->ReqQryInvestorPositionDetail(&req, nRequestID);
    // GBK of "ReqQryInvestorPositionDetail(请求查询投资者持仓明细):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryInvestorPositionDetail(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s]",
           ret, nRequestID, req.BrokerID, req.InvestorID, req.InstrumentID);
    return ret;
}

// The counterpart of ReqQryInvestorPositionDetail with a store of its own: this query prepares the
// position records and leaves the detail records alone. Here too, the instrument is all that is
// read from p.
int CQryWrappers::ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryInvestorPositionField req;
    std::memset(&req, 0, sizeof(req));
    LoginBroker(req.BrokerID);
    LoginInvestor(req.InvestorID);
    QryCopyField(req.InstrumentID, p->InstrumentID, 30);
    // Done per instrument, so the id decides which stored positions the coming answers replace. It
    // has to be the cut id in req that the API also receives.
    if (IQryDataCenter* dc = m_Bridge.GetQryDataCenter()) dc->ClearPositions(req.InstrumentID);
    int ret = api->ReqQryInvestorPosition(&req, nRequestID);
    // GBK of "ReqQryInvestorPosition(请求查询投资者持仓):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryInvestorPosition(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xB3\xD6\xB2\xD6):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s]",
           ret, nRequestID, req.BrokerID, req.InvestorID, req.InstrumentID);
    return ret;
}

// Writes the login ids into the caller's record and sends that same record, so p must be writable
// and its BrokerID and InvestorID are different after the call. When the trader side is not ready,
// p stays as it was.
int CQryWrappers::ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    // The full width of both fields is cleared before the copy, so ids that the caller had set do
    // not survive, not even their tails.
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQryInstrumentCommissionRate(p, nRequestID);
    // GBK of "ReqQryInstrumentCommissionRate(请求查询合约手续费率):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryInstrumentCommissionRate(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC\xCA\xD6\xD0\xF8\xB7\xD1\xC2\xCA):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID);
    return ret;
}

// Completes p in place like the commission query. InstrumentID and HedgeFlag are the caller's to
// set. HedgeFlag is a character but is logged with %d, so the CTP flag '1' for speculation appears
// as 49 and an unset flag as 0.
int CQryWrappers::ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQryInstrumentMarginRate(p, nRequestID);
    // GBK of "ReqQryInstrumentMarginRate(请求查询合约保证金率):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryInstrumentMarginRate(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBA\xCF\xD4\xBC\xB1\xA3\xD6\xA4\xBD\xF0\xC2\xCA):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s],\t HedgeFlag=[%d]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID, p->HedgeFlag);
    return ret;
}

// The option version of the commission query, with the same in-place change of p. Nothing is
// stored ahead of the send, so these answers are not tied to a data center reset here.
int CQryWrappers::ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQryOptionInstrCommRate(p, nRequestID);
    // GBK of "ReqQryOptionInstrCommRate(请求查询期权合约手续费率):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryOptionInstrCommRate(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC6\xDA\xC8\xA8\xBA\xCF\xD4\xBC\xCA\xD6\xD0\xF8\xB7\xD1\xC2\xCA):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID);
    return ret;
}

// Besides the instrument, the caller sets HedgeFlag, InputPrice and UnderlyingPrice. The two
// prices are sent unchecked and logged with %g, which shortens them to six significant digits:
// 12345.678 appears as 12345.7 although the full value was sent.
int CQryWrappers::ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQryOptionInstrTradeCost(p, nRequestID);
    // GBK of "ReqQryOptionInstrTradeCost(请求查询期权交易成本):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryOptionInstrTradeCost(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC6\xDA\xC8\xA8\xBD\xBB\xD2\xD7\xB3\xC9\xB1\xBE):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s],\t HedgeFlag=[%d],\t InputPrice=[%g],\t UnderlyingPrice=[%g]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID, p->HedgeFlag, p->InputPrice,
           p->UnderlyingPrice);
    return ret;
}

// The caller chooses the statement through TradingDay; whose statement it is comes from the login
// and overwrites the ids in p.
int CQryWrappers::ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQrySettlementInfo(p, nRequestID);
    // GBK of "ReqQrySettlementInfo(请求查询投资者结算结果):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQrySettlementInfo(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xBD\xE1\xCB\xE3\xBD\xE1\xB9\xFB):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t TradingDay=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->TradingDay);
    return ret;
}

// Needs no login ids, so p goes through unchanged. As with the other plain pass-through queries,
// the request leaves no log line here, and a refusal is visible to the caller alone.
int CQryWrappers::ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    return api->ReqQryDepthMarketData(p, nRequestID);
}

// Copies the request like the other position queries, but the broker and investor ids come from p
// and not from the login. The caller therefore has to fill them in.
int CQryWrappers::ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField* p,
                                                      int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryInvestorPositionCombineDetailField req;
    std::memset(&req, 0, sizeof(req));
    // The limits match LoginBroker and LoginInvestor, 10 and 12 characters. An empty id in p is
    // sent empty, because no login value steps in for it.
    QryCopyField(req.BrokerID, p->BrokerID, 10);
    QryCopyField(req.InvestorID, p->InvestorID, 12);
    QryCopyField(req.CombInstrumentID, p->CombInstrumentID, 30);
    // Keyed by the combination's id, not by the ids of its legs, and taken from req so that it
    // equals the id in the request.
    if (IQryDataCenter* dc = m_Bridge.GetQryDataCenter()) dc->ClearPositionDetailCombs(req.CombInstrumentID);
    int ret = api->ReqQryInvestorPositionCombineDetail(&req, nRequestID);
    // GBK of "ReqQryInvestorPositionCombineDetail(请求查询投资者组合持仓明细):ret=[%d],nRequestID=[%d],\n\t\t\t "
    QW_LOG("ReqQryInvestorPositionCombineDetail(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF\xD7\xE9\xBA\xCF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8):ret=[%d],nRequestID=[%d],\n\t\t\t "
           "BrokerID=[%s],\t InvestorID=[%s],\t CombInstrumentID=[%s]",
           ret, nRequestID, req.BrokerID, req.InvestorID, req.CombInstrumentID);
    return ret;
}

// Sends p as given. The log line leaves out the filter, so a failed request can be matched to its
// caller by nRequestID alone.
int CQryWrappers::ReqQryNotice(CThostFtdcQryNoticeField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    int ret = api->ReqQryNotice(p, nRequestID);
    // GBK of "ReqQryNotice(请求查询客户通知):ret=[%d],nRequestID=[%d]"
    QW_LOG("ReqQryNotice(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBF\xCD\xBB\xA7\xCD\xA8\xD6\xAA):ret=[%d],nRequestID=[%d]", ret, nRequestID);
    return ret;
}

// Asks whether the settlement has been confirmed; it confirms nothing itself. The ids are taken
// from p as they stand, unlike in ReqQrySettlementInfo, where the login supplies them.
int CQryWrappers::ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    int ret = api->ReqQrySettlementInfoConfirm(p, nRequestID);
    // GBK of "ReqQrySettlementInfoConfirm(请求查询结算信息确认):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQrySettlementInfoConfirm(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBD\xE1\xCB\xE3\xD0\xC5\xCF\xA2\xC8\xB7\xC8\xCF):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID);
    return ret;
}

// Passes the bank filter through as given and writes no log line. No login id is added.
int CQryWrappers::ReqQryTransferBank(CThostFtdcQryTransferBankField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    return api->ReqQryTransferBank(p, nRequestID);
}

// Bank transfer records are looked up by account, so the login's investor id goes into AccountID.
// BankID is left as the caller set it.
int CQryWrappers::ReqQryTransferSerial(CThostFtdcQryTransferSerialField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    // AccountID has to be at least 13 bytes wide, since LoginInvestor clears that many bytes
    // before it copies.
    LoginInvestor(p->AccountID);
    int ret = api->ReqQryTransferSerial(p, nRequestID);
    // GBK of "ReqQryTransferSerial(请求查询转帐流水) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryTransferSerial(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD7\xAA\xD5\xCA\xC1\xF7\xCB\xAE) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "AccountID=[%s],\t BankID=[%s]",
           ret, nRequestID, p->BrokerID, p->AccountID, p->BankID);
    return ret;
}

// BrokerID is the one field replaced here, as the request is about banks and not about one
// investor. BankID and BankBrchID stay the caller's choice.
int CQryWrappers::ReqQryContractBank(CThostFtdcQryContractBankField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    int ret = api->ReqQryContractBank(p, nRequestID);
    // GBK of "ReqQryContractBank(请求查询签约银行) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t BankID=[%s],\t "
    QW_LOG("ReqQryContractBank(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xC7\xA9\xD4\xBC\xD2\xF8\xD0\xD0) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t BankID=[%s],\t "
           "BankBrchID=[%s]",
           ret, nRequestID, p->BrokerID, p->BankID, p->BankBrchID);
    return ret;
}

// Identifies the user by broker and account like ReqQryTransferSerial, and changes p in the same
// way. The bank filter is passed on unchanged.
int CQryWrappers::ReqQryAccountregister(CThostFtdcQryAccountregisterField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->AccountID);
    int ret = api->ReqQryAccountregister(p, nRequestID);
    // GBK of "ReqQryAccountregister(请求查询银期签约关系) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryAccountregister(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD2\xF8\xC6\xDA\xC7\xA9\xD4\xBC\xB9\xD8\xCF\xB5) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "AccountID=[%s],\t BankID=[%s]",
           ret, nRequestID, p->BrokerID, p->AccountID, p->BankID);
    return ret;
}

// Restricts the parked orders to the login by overwriting both ids in p; InstrumentID and
// ExchangeID narrow the result further as the caller wishes. No data center records are prepared
// for it.
int CQryWrappers::ReqQryParkedOrder(CThostFtdcQryParkedOrderField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQryParkedOrder(p, nRequestID);
    // GBK of "ReqQryParkedOrder(请求查询预埋单):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
    QW_LOG("ReqQryParkedOrder(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD4\xA4\xC2\xF1\xB5\xA5):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s],\t "
           "InstrumentID=[%s],\t ExchangeID=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID, p->ExchangeID);
    return ret;
}

// The same steps as ReqQryParkedOrder, but for parked cancellations. The two queries have separate
// request types and separate answers, so one does not stand in for the other.
int CQryWrappers::ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    int ret = api->ReqQryParkedOrderAction(p, nRequestID);
    // GBK of "ReqQryParkedOrderAction(请求查询预埋撤单):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryParkedOrderAction(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD4\xA4\xC2\xF1\xB3\xB7\xB5\xA5):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\t InstrumentID=[%s],\t ExchangeID=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->InstrumentID, p->ExchangeID);
    return ret;
}

// Asks the bank for a balance with a record that the caller has filled almost completely,
// passwords included; BrokerID and AccountID are replaced by the login. The request is sent before
// the log switch is looked at, so the switch changes what is recorded and not what is sent.
int CQryWrappers::ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->AccountID);
    int ret = api->ReqQueryBankAccountMoneyByFuture(p, nRequestID);
    // The switch chooses between the field-by-field record and a short line with the result and
    // request number. The masked fields are fixed text in the format and take no argument, so the
    // argument list skips them; adding or unmasking a field means changing both in step. RequestID
    // inside the record is logged apart from nRequestID, as the two may differ.
    if (PlatformCfg::Log::ReqQueryBankAccountMoneyByFuture) {
        // Passwords and personal data (name, identity number, bank accounts, digest) are never written.
        // GBK of "ReqQueryBankAccountMoneyByFuture(期货发起查询银行余额请求) : ret=[%d],nRequestID=[%d],\n\t\t\t "
        QW_LOG("ReqQueryBankAccountMoneyByFuture(\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xB2\xE9\xD1\xAF\xD2\xF8\xD0\xD0\xD3\xE0\xB6\xEE\xC7\xEB\xC7\xF3) : ret=[%d],nRequestID=[%d],\n\t\t\t "
               "TradeCode=[%s],\t BankID=[%s],\t BankBranchID=[%s],\t BrokerID=[%s],\t BrokerBranchID=[%s],\n\t\t\t "
               "TradeDate=[%s],\t TradeTime=[%s],\t BankSerial=[%s],\t TradingDay=[%s],\t PlateSerial=[%d],\n\t\t\t "
               "LastFragment=[%d],\t SessionID=[%#x],\t CustomerName=[******],\t IdCardType=[%d],\t "
               "IdentifiedCardNo=[******],\n\t\t\t CustType=[%d],\t BankAccount=[******],\t BankPassWord=[******],\t "
               "AccountID=[%s],\t Password=[******],\n\t\t\t FutureSerial=[%d],\t InstallID=[%d],\t UserID=[%s],\t "
               "VerifyCertNoFlag=[%d],CurrencyID=[%s],\n\t\t\t Digest=[******],\t BankAccType=[%d],\t DeviceID=[%s],\t "
               "BankSecuAccType=[%d],BrokerIDByBank=[%s],\n\t\t\t BankSecuAcc=[******],\t BankPwdFlag=[%d],\t "
               "SecuPwdFlag=[%d],\t OperNo=[%s],RequestID=[%d],\n\t\t\t TID=[%d]",
               ret, nRequestID, p->TradeCode, p->BankID, p->BankBranchID, p->BrokerID, p->BrokerBranchID,
               p->TradeDate, p->TradeTime, p->BankSerial, p->TradingDay, p->PlateSerial, p->LastFragment,
               static_cast<unsigned>(p->SessionID), p->IdCardType, p->CustType, p->AccountID, p->FutureSerial,
               p->InstallID, p->UserID, p->VerifyCertNoFlag, p->CurrencyID, p->BankAccType, p->DeviceID,
               p->BankSecuAccType, p->BrokerIDByBank, p->BankPwdFlag, p->SecuPwdFlag, p->OperNo, p->RequestID, p->TID);
    } else {
        // GBK of "ReqQueryBankAccountMoneyByFuture(期货发起查询银行余额请求) : ret=[%d],nRequestID=[%d]"
        QW_LOG("ReqQueryBankAccountMoneyByFuture(\xC6\xDA\xBB\xF5\xB7\xA2\xC6\xF0\xB2\xE9\xD1\xAF\xD2\xF8\xD0\xD0\xD3\xE0\xB6\xEE\xC7\xEB\xC7\xF3) : ret=[%d],nRequestID=[%d]", ret,
               nRequestID);
    }
    return ret;
}

// A rate belongs to a currency pair and not to an investor, so only the broker id comes from the
// login. The caller sets FromCurrencyID and ToCurrencyID.
int CQryWrappers::ReqQryExchangeRate(CThostFtdcQryExchangeRateField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    int ret = api->ReqQryExchangeRate(p, nRequestID);
    // GBK of "ReqQryExchangeRate(请求查询汇率) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryExchangeRate(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBB\xE3\xC2\xCA) : ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "FromCurrencyID=[%s],\t ToCurrencyID=[%s]",
           ret, nRequestID, p->BrokerID, p->FromCurrencyID, p->ToCurrencyID);
    return ret;
}

// Combines both ways of building a request: the login ids are first written into p, then the
// filters are copied from p into a local record that is sent. The caller's ids are therefore
// changed here too, though p itself never reaches the API.
int CQryWrappers::ReqQryExecOrder(CThostFtdcQryExecOrderField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    LoginBroker(p->BrokerID);
    LoginInvestor(p->InvestorID);
    // The copy must come after the login ids are in p, because req takes its BrokerID and
    // InvestorID from there.
    CThostFtdcQryExecOrderField req;
    std::memset(&req, 0, sizeof(req));
    QryCopyField(req.BrokerID, p->BrokerID, 10);
    QryCopyField(req.InvestorID, p->InvestorID, 12);
    QryCopyField(req.InstrumentID, p->InstrumentID, 30);
    QryCopyField(req.ExchangeID, p->ExchangeID, 8);
    QryCopyField(req.ExecOrderSysID, p->ExecOrderSysID, 20);
    QryCopyField(req.InsertTimeStart, p->InsertTimeStart, 8);
    QryCopyField(req.InsertTimeEnd, p->InsertTimeEnd, 8);
    int ret = api->ReqQryExecOrder(&req, nRequestID);
    // The values add up to at most 96 characters (10 + 12 + 30 + 8 + 20 + 8 + 8), so with the
    // labels they stay far below 1024. The finished text is handed to the log as a %s argument, so
    // a percent sign in an id is not taken for a format.
    char fields[1024];
    std::snprintf(fields, sizeof(fields),
                  "BrokerID=[%s],\t InvestorID=[%s],\t InstrumentID=[%s],\t ExchangeID=[%s],\t ExecOrderSysID=[%s],\t "
                  "InsertTimeStart=[%s],\t InsertTimeEnd=[%s]",
                  req.BrokerID, req.InvestorID, req.InstrumentID, req.ExchangeID, req.ExecOrderSysID,
                  req.InsertTimeStart, req.InsertTimeEnd);
    // GBK of "ReqQryExecOrder(请求查询执行宣告):ret=[%d],nRequestID=[%d]\n%s"
    QW_LOG("ReqQryExecOrder(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xD6\xB4\xD0\xD0\xD0\xFB\xB8\xE6):ret=[%d],nRequestID=[%d]\n%s", ret, nRequestID, fields);
    return ret;
}

// The record is handed on untouched, so every value the caller needs in the request has to be in p
// already. No log line is written.
int CQryWrappers::ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    return api->ReqQueryMaxOrderVolume(p, nRequestID);
}

// The parameter has a different type from the request that is sent: p is not read, and a token
// request is built from the login alone.
int CQryWrappers::ReqQueryCFMMCTradingAccountToken(CThostFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID) {
    (void)p;
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    // This is the record type the API call expects. It cannot be replaced by p, whose type belongs
    // to the account key query.
    CThostFtdcQueryCFMMCTradingAccountTokenField req;
    std::memset(&req, 0, sizeof(req));
    LoginBroker(req.BrokerID);
    LoginInvestor(req.InvestorID);
    int ret = api->ReqQueryCFMMCTradingAccountToken(&req, nRequestID);
    // GBK of "ReqQueryCFMMCTradingAccountToken(请求查询监控中心用户令牌):ret=[%d],nRequestID=[%d],\n\t\t\t "
    QW_LOG("ReqQueryCFMMCTradingAccountToken(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBC\xE0\xBF\xD8\xD6\xD0\xD0\xC4\xD3\xC3\xBB\xA7\xC1\xEE\xC5\xC6):ret=[%d],nRequestID=[%d],\n\t\t\t "
           "BrokerID=[%s],\t InvestorID=[%s]",
           ret, nRequestID, req.BrokerID, req.InvestorID);
    return ret;
}

// The caller supplies the whole filter, ids included. ClientIDType is a character logged as a
// number, so '1' is shown as 49 and an unset one as 0.
int CQryWrappers::ReqQryTradingCode(CThostFtdcQryTradingCodeField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    int ret = api->ReqQryTradingCode(p, nRequestID);
    // GBK of "ReqQryTradingCode(请求查询交易编码):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
    QW_LOG("ReqQryTradingCode(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xB1\xE0\xC2\xEB):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t "
           "InvestorID=[%s],\tExchangeID=[%s],\tClientID=[%s],\tClientIDType=[%d],\tInvestUnitID=[%s]",
           ret, nRequestID, p->BrokerID, p->InvestorID, p->ExchangeID, p->ClientID, p->ClientIDType,
           p->InvestUnitID);
    return ret;
}

// Sends p unchanged and logs the result with the request number, but none of the filter fields,
// just as ReqQryNotice does.
int CQryWrappers::ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* p, int nRequestID) {
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    int ret = api->ReqQryTradingNotice(p, nRequestID);
    // GBK of "ReqQryTradingNotice(请求查询交易通知):ret=[%d],nRequestID=[%d]"
    QW_LOG("ReqQryTradingNotice(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xBD\xBB\xD2\xD7\xCD\xA8\xD6\xAA):ret=[%d],nRequestID=[%d]", ret, nRequestID);
    return ret;
}

// Fetches the data of the logged-in investor without reading p. As it does not go through the
// queue, it may overlap a queued query; it works on its own local record and prepares no stored
// answers, so the two do not share request data.
int CQryWrappers::ReqQryInvestor(CThostFtdcQryInvestorField* p, int nRequestID) {
    (void)p;
    CThostFtdcTraderApi* api = ReadyApi();
    if (!api) return -999;
    CThostFtdcQryInvestorField req;
    std::memset(&req, 0, sizeof(req));
    LoginBroker(req.BrokerID);
    LoginInvestor(req.InvestorID);
    int ret = api->ReqQryInvestor(&req, nRequestID);
    // GBK of "ReqQryInvestor(请求查询投资者):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s]"
    QW_LOG("ReqQryInvestor(\xC7\xEB\xC7\xF3\xB2\xE9\xD1\xAF\xCD\xB6\xD7\xCA\xD5\xDF):ret=[%d],nRequestID=[%d],\n\t\t\t BrokerID=[%s],\t InvestorID=[%s]", ret,
           nRequestID, req.BrokerID, req.InvestorID);
    return ret;
}
