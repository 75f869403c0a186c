// The callback object of the market-data API: logs in whenever the front connects, keeps the
// quote state of the login record, subscribes every instrument again after each login, and
// turns every callback into a business package for the account's package cache. It keeps the
// last quote of every instrument and, under the Combination/* switches, derives the quotes of
// combination instruments from the quotes of their legs.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ctp/CtpMdApi.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/CombQuot.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/CritSec.h"

class CPackageCache;
class CWriteLog;

// Quote states of the login record.
enum QuotState : int32_t {
    QuotState_Disconnected = 0,
    QuotState_LoginStarted = 1,  // written by the service
    QuotState_FrontConnected = 2,
    QuotState_Refused = 3,
    QuotState_Ready = 6,
    QuotState_LoggingOut = 7,  // written by the service
};

// The quote package (10): the record at 16, the open-detail flag (left 0 here) at 688.
using Package_RtnDepthMarketData = BusinessQuotPackage<PlatformStru_DepthMarketData>;
// The quote-request notice (63): the record at 12.
using Package_RtnForQuoteRsp = BusinessRtnPackage<PlatformStru_ForQuoteRsp>;
QM_PKG_SIZE(Package_RtnDepthMarketData, 696);
QM_PKG_AT(Package_RtnDepthMarketData, Record, 16);
QM_PKG_AT(Package_RtnDepthMarketData, HasOpenDetail, 688);
QM_PKG_SIZE(Package_RtnForQuoteRsp, 100);
QM_PKG_AT(Package_RtnForQuoteRsp, Record, 12);

// A zeroed quote package holding the record.
void InitRtnDepthMarketDataPackage(Package_RtnDepthMarketData& pkg, const PlatformStru_DepthMarketData& quot);

// The Combination/* platform switches as they are now.
CombQuotSwitches CurrentCombQuotSwitches();

// What the market-data callbacks use of the account's trading service.
class IQuotSpiService {
public:
    virtual ~IQuotSpiService() = default;
    virtual CThostFtdcMdApi* GetQuotApi() = 0;
    virtual CPackageCache* GetPackageCache() = 0;
    // BrokerID, UserID, Password and OneTimePassword of the login record into a zeroed request.
    virtual void FillQuotLoginRequest(CThostFtdcReqUserLoginField& req) = 0;
    virtual void SetQuotState(int32_t state) = 0;
    // The login record's request counter: the current value, then incremented.
    virtual int32_t NextRequestID() = 0;
    // Keeps the error of a refused login for the service's login-error operations.
    virtual void SetLastLoginError(const CThostFtdcRspInfoField& info) = 0;
    // After an accepted login: subscribes, one per library call in ascending order, every
    // instrument that has subscribers; each counts as subscribed once the library accepted
    // it. Returns how many were accepted.
    virtual int OnQuotLogin() = 0;
    // The combination ids that contain the leg; true when there is at least one.
    virtual bool GetCombInstrumentIDsByLeg(const std::string& leg, std::vector<std::string>& out) = 0;
};

class CQuotSpi : public CThostFtdcMdSpi {
public:
    explicit CQuotSpi(IQuotSpiService* service);
    ~CQuotSpi() override;
    CQuotSpi(const CQuotSpi&) = delete;
    CQuotSpi& operator=(const CQuotSpi&) = delete;

    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                        int nRequestID, bool bIsLast) override;
    void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                         bool bIsLast) override;
    void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument, CThostFtdcRspInfoField* pRspInfo,
                            int nRequestID, bool bIsLast) override;
    void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                             CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspUnSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                               CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) override;
    void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) override;

    // The last quote of the instrument; false (and a zero-filled out) when none was seen.
    bool GetLastQuot(const std::string& InstrumentID, PlatformStru_DepthMarketData& out);
    // Stores the quote under its own InstrumentID; always true.
    bool SetLastQuot(const PlatformStru_DepthMarketData& quot);
    CWriteLog* GetWriteLog() const { return m_pWriteLog; }

private:
    using QuotTable = std::map<std::string, PlatformStru_DepthMarketData, std::less<>>;

    // The combinations of a leg quote whose derived values it changes; m_QuotLock held.
    void PublishCombQuotsOfLeg(const CombQuotSwitches& sw, const PlatformStru_DepthMarketData& leg,
                               const std::vector<std::string>& combIds);
    const PlatformStru_DepthMarketData* FindQuot(const std::string& InstrumentID) const;
    void StoreQuot(const PlatformStru_DepthMarketData& quot);

    void PublishForQuoteSubscription(int32_t bid, const char* format, CThostFtdcSpecificInstrumentField* instrument,
                                     CThostFtdcRspInfoField* rspInfo, int nRequestID, bool bIsLast);

    CThostFtdcMdApi* m_pQuotApi;
    CPackageCache* m_pPackageCache;
    IQuotSpiService* m_pService;
    CWriteLog* m_pWriteLog;
    // Quotes also come from the trader side (answers of the quote query), so the table has a lock.
    CCritSec m_QuotLock;
    QuotTable m_LastQuot;
};
