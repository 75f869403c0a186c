/*
 * Receives the callbacks of the CTP quote API and turns connection, login, quote and quote-request
 * events into packages for the package cache. A connection triggers the login, and the login
 * answer moves the service to ready or refused. Quotes take a longer path: they are converted,
 * completed from their legs if they are combinations, published, and then kept in m_LastQuot as
 * the last quote of their instrument. A leg's quote can in turn renew the combinations built on
 * it. m_QuotLock guards that table, and FindQuot, StoreQuot and PublishCombQuotsOfLeg rely on the
 * caller holding it.
 */
#include "terminal/trading/QuotSpi.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/win/Clock.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/RecordLog.h"

namespace {

// Goes with __LINE__ into the "[%s][%d]" that opens the formats, so a new format must start with
// the same two places. In the GBK texts, a literal is split where a C follows an escape, as C
// would otherwise be read as another hex digit.
const char kFile[] = "QuotSpi.cpp";
const char kCategory[] = "CQuotSpi";

// "[%s][%d]:CQuotSpi::CQuotSpi(构造CQuotSpi对象)"
const char kLogConstructed[] = "[%s][%d]:CQuotSpi::CQuotSpi(\xB9\xB9\xD4\xEC" "CQuotSpi\xB6\xD4\xCF\xF3)";
// "[%s][%d]:CQuotSpi::~CQuotSpi(析构CQuotSpi对象)"
const char kLogDestroyed[] = "[%s][%d]:CQuotSpi::~CQuotSpi(\xCE\xF6\xB9\xB9" "CQuotSpi\xB6\xD4\xCF\xF3)";
// "[%s][%d]:CQuotSpi::OnFrontConnected(与交易所成功建立TCP连接):\n\t\t\t --->ReqUserLogin(用户登录请求):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],"
const char kLogFrontConnected[] = "[%s][%d]:CQuotSpi::OnFrontConnected(\xD3\xEB\xBD\xBB\xD2\xD7\xCB\xF9\xB3\xC9\xB9\xA6\xBD\xA8\xC1\xA2TCP\xC1\xAC\xBD\xD3):\n\t\t\t --->ReqUserLogin(\xD3\xC3\xBB\xA7\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3):ret=[%d],iRequestID=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s],";
// "[%s][%d]:CQuotSpi::OnFrontDisconnected(与交易所失去TCP连接):nReason=[%#x]"
const char kLogFrontDisconnected[] = "[%s][%d]:CQuotSpi::OnFrontDisconnected(\xD3\xEB\xBD\xBB\xD2\xD7\xCB\xF9\xCA\xA7\xC8\xA5TCP\xC1\xAC\xBD\xD3):nReason=[%#x]";
// "[%s][%d]:CQuotSpi::OnRspUserLogin(登录请求响应) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]\n\t\t\t TradingDay=[%s],\t LoginTime=[%s],\t BrokerID=[%s],\t UserID=[%s],\t SystemName=[%s]\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t MaxOrderRef[%s],\t SHFETime=[%s],\t DCETime=[%s],\n\t\t\t CZCETime[%s],\t FFEXTime=[%s],\t CurTickCount=[%ul]"
const char kLogRspUserLogin[] = "[%s][%d]:CQuotSpi::OnRspUserLogin(\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]\n\t\t\t TradingDay=[%s],\t LoginTime=[%s],\t BrokerID=[%s],\t UserID=[%s],\t SystemName=[%s]\n\t\t\t FrontID=[%d],\t SessionID=[%#x],\t MaxOrderRef[%s],\t SHFETime=[%s],\t DCETime=[%s],\n\t\t\t CZCETime[%s],\t FFEXTime=[%s],\t CurTickCount=[%ul]";
// "[%s][%d]:CQuotSpi::OnRspUserLogin(登录请求响应),pRspUserLogin is NULL"
const char kLogRspUserLoginNull[] = "[%s][%d]:CQuotSpi::OnRspUserLogin(\xB5\xC7\xC2\xBC\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6),pRspUserLogin is NULL";
// "[%s][%d]:CQuotSpi::OnRspUserLogout(登出请求响应) : ErrCode=[%d] ErrMsg=[%s],RequestID=[%d],bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s]"
const char kLogRspUserLogout[] = "[%s][%d]:CQuotSpi::OnRspUserLogout(\xB5\xC7\xB3\xF6\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6) : ErrCode=[%d] ErrMsg=[%s],RequestID=[%d],bIsLast=[%d],\n\t\t\t BrokerID=[%s],\t UserID=[%s]";
// "[%s][%d]:CQuotSpi::OnRspUserLogout(登出请求响应),pUserLogout is NULL"
const char kLogRspUserLogoutNull[] = "[%s][%d]:CQuotSpi::OnRspUserLogout(\xB5\xC7\xB3\xF6\xC7\xEB\xC7\xF3\xCF\xEC\xD3\xA6),pUserLogout is NULL";
// "[%s][%d]:CQuotSpi::OnRspSubMarketData(订阅行情应答,Unimplemented) : ErrorID=[%d],ErrorMsg=[%s],InstrumentID=[%s],nRequestID=[%d],bIsLast=[%d]"
const char kLogRspSubMarketData[] = "[%s][%d]:CQuotSpi::OnRspSubMarketData(\xB6\xA9\xD4\xC4\xD0\xD0\xC7\xE9\xD3\xA6\xB4\xF0,Unimplemented) : ErrorID=[%d],ErrorMsg=[%s],InstrumentID=[%s],nRequestID=[%d],bIsLast=[%d]";
// "[%s][%d]:CQuotSpi::OnRspSubMarketData(订阅行情应答,Unimplemented),pSpecificInstrument is NULL"
const char kLogRspSubMarketDataNull[] = "[%s][%d]:CQuotSpi::OnRspSubMarketData(\xB6\xA9\xD4\xC4\xD0\xD0\xC7\xE9\xD3\xA6\xB4\xF0,Unimplemented),pSpecificInstrument is NULL";
// "[%s][%d]:CQuotSpi::OnRspUnSubMarketData(取消订阅行情应答,Unimplemented) : ErrorID=[%d],ErrorMsg=[%s],InstrumentID=[%s],nRequestID=[%d],bIsLast=[%d]"
const char kLogRspUnSubMarketData[] = "[%s][%d]:CQuotSpi::OnRspUnSubMarketData(\xC8\xA1\xCF\xFB\xB6\xA9\xD4\xC4\xD0\xD0\xC7\xE9\xD3\xA6\xB4\xF0,Unimplemented) : ErrorID=[%d],ErrorMsg=[%s],InstrumentID=[%s],nRequestID=[%d],bIsLast=[%d]";
// "[%s][%d]:CQuotSpi::OnRspUnSubMarketData(取消订阅行情应答,Unimplemented),pSpecificInstrument is NULL"
const char kLogRspUnSubMarketDataNull[] = "[%s][%d]:CQuotSpi::OnRspUnSubMarketData(\xC8\xA1\xCF\xFB\xB6\xA9\xD4\xC4\xD0\xD0\xC7\xE9\xD3\xA6\xB4\xF0,Unimplemented),pSpecificInstrument is NULL";
// "[%s][%d]:CQuotSpi::OnRspSubForQuoteRsp(订阅询价应答) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],pSpecificInstrument=[%x] pRspInfo=[%x] InstrumentID=[%s]"
const char kLogRspSubForQuoteRsp[] = "[%s][%d]:CQuotSpi::OnRspSubForQuoteRsp(\xB6\xA9\xD4\xC4\xD1\xAF\xBC\xDB\xD3\xA6\xB4\xF0) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],pSpecificInstrument=[%x] pRspInfo=[%x] InstrumentID=[%s]";
// "[%s][%d]:CQuotSpi::OnRspUnSubForQuoteRsp(退订询价应答) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],pSpecificInstrument=[%x] pRspInfo=[%x] InstrumentID=[%s]"
const char kLogRspUnSubForQuoteRsp[] = "[%s][%d]:CQuotSpi::OnRspUnSubForQuoteRsp(\xCD\xCB\xB6\xA9\xD1\xAF\xBC\xDB\xD3\xA6\xB4\xF0) : ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d],pSpecificInstrument=[%x] pRspInfo=[%x] InstrumentID=[%s]";

// "[%s][%d]:CQuotSpi::OnRtnForQuoteRsp(询价通知) : ForQuoteRsp=[%s]"
const char kLogRtnForQuoteRsp[] = "[%s][%d]:CQuotSpi::OnRtnForQuoteRsp(\xD1\xAF\xBC\xDB\xCD\xA8\xD6\xAA) : ForQuoteRsp=[%s]";

// Stands in for a missing response info: ErrorID 0, empty message.
const CThostFtdcRspInfoField kZeroRspInfo{};

const CThostFtdcRspInfoField& OrZero(const CThostFtdcRspInfoField* info) { return info ? *info : kZeroRspInfo; }

// Keeps the low 32 bits so that the value fits %x: 0x7FF612345678 is logged as 12345678. It serves
// to show in the log whether a pointer was null, not to find the object again.
unsigned PointerText(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// The API and the cache are fetched once, so the service must have both before this object is
// built; a later replacement in the service is not noticed. With a null service all three pointers
// stay null. Only the log writer is created here, and so only it belongs to this object.
CQuotSpi::CQuotSpi(IQuotSpiService* service)
    : m_pQuotApi(service ? service->GetQuotApi() : nullptr),
      m_pPackageCache(service ? service->GetPackageCache() : nullptr),
      m_pService(service),
      m_pWriteLog(new (std::nothrow) CWriteLog()) {
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogConstructed, kFile, __LINE__);
}

// The farewell line has to be written before the writer is deleted. The API, cache and service are
// left alone, as they belong to others.
CQuotSpi::~CQuotSpi() {
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogDestroyed, kFile, __LINE__);
    delete m_pWriteLog;
}

// CTP calls this after every successful connection, automatic reconnects included, so the login is
// repeated each time. The event is published first, which puts it ahead of the login answer's
// package.
void CQuotSpi::OnFrontConnected() {
    Package_FrontConnected pkg;
    InitBusinessHead(&pkg, BID_FrontConnected, sizeof pkg);
    PublishPackage(m_pPackageCache, &pkg);

    CThostFtdcReqUserLoginField req;
    std::memset(&req, 0, sizeof req);
    if (m_pService) m_pService->FillQuotLoginRequest(req);
    // Set before the login request goes out, so that the state from the login answer always
    // follows this one and is not overwritten by it.
    if (m_pService) m_pService->SetQuotState(QuotState_FrontConnected);
    const int32_t requestId = m_pService ? m_pService->NextRequestID() : 0;
    // Without an API object the result is -1, the same value CTP uses for a network failure. A
    // failed send is logged and nothing more: there is no retry, and the state stays at front
    // connected.
    const int ret = m_pQuotApi ? m_pQuotApi->ReqUserLogin(&req, requestId) : -1;
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogFrontConnected, kFile, __LINE__, ret, requestId, req.BrokerID,
                  req.UserID);
    // The request held the password: clear it from the stack.
    std::memset(&req, 0, sizeof req);
}

// No new login is tried here, since CTP reconnects by itself and then calls OnFrontConnected. The
// last quotes are kept, so GetLastQuot goes on answering with the values from before the break.
void CQuotSpi::OnFrontDisconnected(int nReason) {
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogFrontDisconnected, kFile, __LINE__, nReason);
    Package_FrontDisconnected pkg;
    InitBusinessHead(&pkg, BID_FrontDisconnected, sizeof pkg);
    pkg.nReason = nReason;
    PublishPackage(m_pPackageCache, &pkg);
    if (m_pService) m_pService->SetQuotState(QuotState_Disconnected);
}

// A warning about silence on the line is not yet a disconnect, so it is only logged: no package
// goes out and the state stays. The lapse is printed in hex, so 30 appears as 1e.
void CQuotSpi::OnHeartBeatWarning(int nTimeLapse) {
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, "[%s][%d]:CQuotSpi::OnHeartBeatWarning:nTimeLapse=[%x]", kFile,
                  __LINE__, nTimeLapse);
}

// Publishing depends on the login record, while the state depends on the error info alone. An
// answer without a record is therefore logged and still moves the state on, and a missing error
// info counts as ErrorID 0.
void CQuotSpi::OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) {
    const CThostFtdcRspInfoField& info = OrZero(pRspInfo);
    if (pRspUserLogin) {
        // Read once, so that the package and the log line carry the same tick.
        const uint32_t tick = GetTickCount();
        Package_RspUserLogin pkg;
        InitRspUserLoginPackage(pkg, false, nRequestID, bIsLast, tick, pRspUserLogin, pRspInfo);
        PublishPackage(m_pPackageCache, &pkg);
        const CThostFtdcRspUserLoginField& f = *pRspUserLogin;
        QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspUserLogin, kFile, __LINE__, info.ErrorID,
                      info.ErrorMsg, nRequestID, bIsLast ? 1 : 0, f.TradingDay, f.LoginTime, f.BrokerID,
                      f.UserID, f.SystemName, f.FrontID, static_cast<unsigned>(f.SessionID), f.MaxOrderRef,
                      f.SHFETime, f.DCETime, f.CZCETime, f.FFEXTime, tick);
    } else {
        QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspUserLoginNull, kFile, __LINE__);
    }
    if (!m_pService) return;

    // A refusal also keeps the error for later display, and leaves before OnQuotLogin, which runs
    // for accepted logins alone.
    if (info.ErrorID != 0) {
        m_pService->SetQuotState(QuotState_Refused);
        m_pService->SetLastLoginError(info);
        return;
    }
    // The state comes first, so that whatever OnQuotLogin starts already finds the quote side
    // ready.
    m_pService->SetQuotState(QuotState_Ready);
    m_pService->OnQuotLogin();
}

// Without a logout record there is nothing to publish and the call ends after a log line. The
// service's state is not changed here in either case; that happens when the connection drops.
void CQuotSpi::OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo,
                               int nRequestID, bool bIsLast) {
    if (!pUserLogout) {
        QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspUserLogoutNull, kFile, __LINE__);
        return;
    }
    Package_RspUserLogout pkg;
    InitBusinessHead(&pkg, BID_RspUserLogout, sizeof pkg);
    // The same package type can describe a logout on either side, and this flag marks it as coming
    // from the quote connection.
    pkg.bQuot = 1;
    pkg.RequestID = nRequestID;
    pkg.bIsLast = bIsLast ? 1 : 0;
    pkg.UserLogout = *pUserLogout;
    CopyRspInfo(pkg.RspInfo, pRspInfo);
    PublishPackage(m_pPackageCache, &pkg);
    const CThostFtdcRspInfoField& info = OrZero(pRspInfo);
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspUserLogout, kFile, __LINE__, info.ErrorID, info.ErrorMsg,
                  nRequestID, bIsLast ? 1 : 0, pUserLogout->BrokerID, pUserLogout->UserID);
}

// A general error reaches the log and goes no further: no package is published and the login state
// stays as it is.
void CQuotSpi::OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    const CThostFtdcRspInfoField& info = OrZero(pRspInfo);
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2,
                  "[%s][%d]:CQuotSpi::OnRspError : ErrCode=[%d] ErrMsg=[%s],RequestID=[%d],IsLast=[%d]", kFile,
                  __LINE__, info.ErrorID, info.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
}

// The answer is logged but not passed on, so a refused subscription can be noticed in the log
// alone. Quotes themselves arrive separately through OnRtnDepthMarketData.
void CQuotSpi::OnRspSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    if (!pSpecificInstrument) {
        QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspSubMarketDataNull, kFile, __LINE__);
        return;
    }
    const CThostFtdcRspInfoField& info = OrZero(pRspInfo);
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspSubMarketData, kFile, __LINE__, info.ErrorID, info.ErrorMsg,
                  pSpecificInstrument->InstrumentID, nRequestID, bIsLast ? 1 : 0);
}

// Logs the answer like its subscribing counterpart. The last quote of the instrument stays in
// m_LastQuot, so GetLastQuot can still return it after the subscription has ended.
void CQuotSpi::OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    if (!pSpecificInstrument) {
        QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspUnSubMarketDataNull, kFile, __LINE__);
        return;
    }
    const CThostFtdcRspInfoField& info = OrZero(pRspInfo);
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRspUnSubMarketData, kFile, __LINE__, info.ErrorID,
                  info.ErrorMsg, pSpecificInstrument->InstrumentID, nRequestID, bIsLast ? 1 : 0);
}

// Shared body of the two quote-request subscription answers, which differ in package id and log
// format. The format is passed in, so both texts must take the same arguments in the same order as
// the log call below.
void CQuotSpi::PublishForQuoteSubscription(int32_t bid, const char* format,
                                           CThostFtdcSpecificInstrumentField* instrument,
                                           CThostFtdcRspInfoField* rspInfo, int nRequestID, bool bIsLast) {
    // The package needs both parts, so an answer with either one missing is not published. The log
    // line is written regardless and shows the missing part as a zero pointer.
    if (instrument && rspInfo) {
        Package_ForQuoteSubscription pkg;
        InitBusinessHead(&pkg, bid, sizeof pkg);
        std::memcpy(pkg.InstrumentID, instrument->InstrumentID, sizeof instrument->InstrumentID);
        // The source field may be full and carry no terminator, so the last byte is forced to
        // zero.
        pkg.InstrumentID[sizeof pkg.InstrumentID - 1] = 0;
        pkg.RspInfo = *rspInfo;
        PublishPackage(m_pPackageCache, &pkg);
    }
    const CThostFtdcRspInfoField& info = OrZero(rspInfo);
    const CThostFtdcSpecificInstrumentField noInstrument{};
    // A missing info is logged as -1 here, which keeps it apart from a real ErrorID of 0. The
    // message still comes from the zero record, so %s gets an empty text and not a null pointer.
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, format, kFile, __LINE__, rspInfo ? rspInfo->ErrorID : -1, info.ErrorMsg,
                  nRequestID, bIsLast ? 1 : 0, PointerText(instrument), PointerText(rspInfo),
                  (instrument ? *instrument : noInstrument).InstrumentID);
}

void CQuotSpi::OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                   CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    PublishForQuoteSubscription(BID_RspSubForQuoteRsp, kLogRspSubForQuoteRsp, pSpecificInstrument, pRspInfo,
                                nRequestID, bIsLast);
}

void CQuotSpi::OnRspUnSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                     CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    PublishForQuoteSubscription(BID_RspUnSubForQuoteRsp, kLogRspUnSubForQuoteRsp, pSpecificInstrument, pRspInfo,
                                nRequestID, bIsLast);
}

// --- Quotes ------------------------------------------------------------------------------------

void InitRtnDepthMarketDataPackage(Package_RtnDepthMarketData& pkg, const PlatformStru_DepthMarketData& quot) {
    // Builds a package from a quote that is already in platform form, as PublishCombQuotsOfLeg
    // needs it. Fresh quotes go through FromCtp instead.
    InitBusinessHead(&pkg, BID_RtnDepthMarketData, sizeof pkg);
    // Copies the record byte by byte, which is sound as long as it holds plain values and no
    // members that own memory.
    std::memcpy(static_cast<void*>(&pkg.Record), &quot, sizeof quot);
}

// Takes one copy of the settings per quote, so that the steps for that quote read the same copy. A
// setting changed meanwhile takes effect with the next quote.
CombQuotSwitches CurrentCombQuotSwitches() {
    CombQuotSwitches sw;
    sw.UseComb = PlatformCfg::UseComb;
    sw.GenerateCombQuotByLegQuot = PlatformCfg::GenerateCombQuotByLegQuot;
    sw.LastPrice = PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice;
    sw.Volume = PlatformCfg::CalcuCombQuotOnLegQuot_Volume;
    sw.AskBid = PlatformCfg::CalcuCombQuotOnLegQuot_AskBid;
    sw.LimitPrice = PlatformCfg::CalcuCombQuotOnLegQuot_LImitPrice;
    sw.PreSettlementPrice = PlatformCfg::CalcuCombQuotOnLegQuot_PreSettlementPrice;
    sw.PreClosePrice = PlatformCfg::CalcuCombQuotOnLegQuot_PreClosePrice;
    return sw;
}

// The result points into the table, not to a copy. It may be used only while m_QuotLock is held,
// and its contents change with the next StoreQuot for the same id.
const PlatformStru_DepthMarketData* CQuotSpi::FindQuot(const std::string& InstrumentID) const {
    auto it = m_LastQuot.find(InstrumentID);
    return it == m_LastQuot.end() ? nullptr : &it->second;
}

// Keeps one record per instrument; a new quote replaces the old one completely. The lookup uses a
// view of the id, so a string is allocated only for the first quote of an instrument. strnlen
// bounds the id if it fills its field without a terminator.
void CQuotSpi::StoreQuot(const PlatformStru_DepthMarketData& quot) {
    const size_t len = strnlen(quot.InstrumentID, sizeof quot.InstrumentID);
    const std::string_view id(quot.InstrumentID, len);
    auto it = m_LastQuot.find(id);
    if (it == m_LastQuot.end())
        m_LastQuot.emplace(std::string(id), quot);
    else
        it->second = quot;
}

// Hands out a copy, so the caller can use it after the lock is released. For an unknown
// instrument, out is zeroed so that no old values remain in it, and the result is false.
bool CQuotSpi::GetLastQuot(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) {
    CCritSecGuard guard(m_QuotLock);
    if (const PlatformStru_DepthMarketData* q = FindQuot(InstrumentID)) {
        out = *q;
        return true;
    }
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    return false;
}

// Puts a quote into the table without publishing it and without renewing combinations. An existing
// quote is overwritten even if it is newer, as no times are compared.
bool CQuotSpi::SetLastQuot(const PlatformStru_DepthMarketData& quot) {
    CCritSecGuard guard(m_QuotLock);
    StoreQuot(quot);
    return true;
}

// Handles a quote in the order convert, complete, publish, store, renew combinations. With the
// combination settings off, a combination's quote is treated like any other and goes out as
// received.
void CQuotSpi::OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) {
    if (!pDepthMarketData) return;
    const CombQuotSwitches sw = CurrentCombQuotSwitches();
    const bool combOn = sw.UseComb && sw.AnyCalculation();

    Package_RtnDepthMarketData pkg;
    InitBusinessHead(&pkg, BID_RtnDepthMarketData, sizeof pkg);
    pkg.Record.FromCtp(*pDepthMarketData);
    // A reference into the package, so the fields that Derive changes below are the ones that get
    // published.
    PlatformStru_DepthMarketData& quot = pkg.Record;
    const std::string id(quot.InstrumentID, strnlen(quot.InstrumentID, sizeof quot.InstrumentID));
    const bool isComb = combOn && IsCombInstrumentID(id);

    // The combinations of this leg, asked before the table's lock is taken.
    std::vector<std::string> combIds;
    // A combination's own quote is left out, so it does not set off further combinations. Asking
    // outside m_QuotLock also means that a lock taken inside the service is not nested in this
    // one.
    if (combOn && sw.GenerateCombQuotByLegQuot && !isComb && m_pService)
        m_pService->GetCombInstrumentIDsByLeg(id, combIds);

    CCritSecGuard guard(m_QuotLock);
    if (isComb) {
        // A combination's own quote takes the derived fields from its legs' last quotes.
        std::string leg1, leg2;
        if (SplitCombInstrumentID(id, leg1, leg2)) {
            const PlatformStru_DepthMarketData* q1 = FindQuot(leg1);
            const PlatformStru_DepthMarketData* q2 = q1 ? FindQuot(leg2) : nullptr;
            // Both legs must have been quoted before. If either is still unknown, the combination
            // keeps the values the exchange sent.
            if (q1 && q2) CombQuot::Derive(sw, *q1, *q2, quot);
        }
    }
    // Publishing and storing share one lock, so the packages go out in the order in which the
    // table changes. A reader who gets the package and calls GetLastQuot at once waits until this
    // quote is stored.
    PublishPackage(m_pPackageCache, &pkg);
    StoreQuot(quot);
    if (!combIds.empty()) PublishCombQuotsOfLeg(sw, quot, combIds);
}

// Runs under the caller's lock, after the leg has been stored. For a combination of A and B, a
// quote of A is paired with the last quote of B, and the other way round.
void CQuotSpi::PublishCombQuotsOfLeg(const CombQuotSwitches& sw, const PlatformStru_DepthMarketData& leg,
                                     const std::vector<std::string>& combIds) {
    const std::string legId(leg.InstrumentID, strnlen(leg.InstrumentID, sizeof leg.InstrumentID));
    for (const std::string& combId : combIds) {
        std::string leg1, leg2;
        if (!SplitCombInstrumentID(combId, leg1, leg2)) continue;
        const PlatformStru_DepthMarketData* q1 = nullptr;
        const PlatformStru_DepthMarketData* q2 = nullptr;
        // The changed leg is used directly and the other one comes from the table. If both legs
        // had the same id, the lookup would find the quote just stored. An id that matches neither
        // leg leaves both pointers null, and the combination is skipped.
        if (leg1 == legId) {
            q1 = &leg;
            q2 = FindQuot(leg2);
        } else if (leg2 == legId) {
            q1 = FindQuot(leg1);
            q2 = &leg;
        }
        if (!q1 || !q2) continue;
        // A combination without a quote of its own gets none from its legs alone.
        const PlatformStru_DepthMarketData* stored = FindQuot(combId);
        if (!stored) continue;
        Package_RtnDepthMarketData pkg;
        // Works on a copy of the stored quote, so a Derive that returns false leaves the table
        // untouched and nothing is published. Fields that Derive does not set keep the values from
        // the last combination quote.
        InitRtnDepthMarketDataPackage(pkg, *stored);
        if (!CombQuot::Derive(sw, *q1, *q2, pkg.Record)) continue;
        CombQuot::AdvanceUpdateTime(pkg.Record, leg);
        PublishPackage(m_pPackageCache, &pkg);
        // The renewed quote becomes the base for the next change of either leg. Storing it does
        // not start another round, so one leg quote renews a listed combination once.
        StoreQuot(pkg.Record);
    }
}

// Passes on a request for quotes as a package. It has nothing to do with the table of last quotes,
// so no lock is taken. The log text is formatted from the converted record, and so shows the
// values that were published.
void CQuotSpi::OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) {
    if (!pForQuoteRsp) return;
    Package_RtnForQuoteRsp pkg;
    InitBusinessHead(&pkg, BID_RtnForQuoteRsp, sizeof pkg);
    pkg.Record.FromCtp(*pForQuoteRsp);
    PublishPackage(m_pPackageCache, &pkg);
    QM_RECORD_LOG(m_pWriteLog, kCategory, 2, kLogRtnForQuoteRsp, kFile, __LINE__, pkg.Record.Format().c_str());
}
