// CTraderSpi: construction, the login sequence, logout, password changes, settlement
// confirmation, errors and the monitoring centre's pages.
#include "terminal/trading/TraderSpi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/win/Clock.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/CtpAuthSettings.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/QryKinds.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/trading/TraderSpiImpl.h"
#include "terminal/trading/TraderSpiText.h"
#include "terminal/util/MyXML.h"

using namespace traderspi;
using namespace traderspi_text;

namespace traderspi {
// All zero, which gives ErrorID 0 and an empty text. Code that reads this in place of a null
// response therefore sees success, not failure. A const object at namespace scope is local to its
// file unless declared extern beforehand, so the extern declaration in the header has to stay for
// other files to link to it.
const CThostFtdcRspInfoField EmptyRspInfo{};
}  // namespace traderspi

namespace {

// Guards the two hooks below, which are shared by every CTraderSpi in the process. It is held just
// long enough to copy or replace a hook, and is released before a hook is called.
std::mutex g_HookLock;
// An empty function means that no source has been set; CurrentServerGroup then answers with a
// default group.
std::function<TraderServerGroup()> g_ServerGroupSource;
// Not owned here. Null means that no popup can be shown.
ITraderWebPage* g_WebPage = nullptr;

// Copies the function under the lock and calls it after the lock is released. The mutex is not
// recursive, so a source that itself called SetServerGroupSource would deadlock if the call were
// made inside the locked block.
TraderServerGroup CurrentServerGroup()
{
    std::function<TraderServerGroup()> source;
    {
        std::lock_guard<std::mutex> g(g_HookLock);
        // A copy, not a reference: another thread may replace the global while this copy is still
        // running.
        source = g_ServerGroupSource;
    }
    // Calling an empty std::function throws, hence the test before the call.
    return source ? source() : TraderServerGroup();
}

// The lock protects the pointer, not the page behind it. A callback may go on using the page after
// another thread has called SetWebPage, so the page must outlive any callback that fetched it.
ITraderWebPage* WebPage()
{
    std::lock_guard<std::mutex> g(g_HookLock);
    return g_WebPage;
}

// Fills a fixed-size API field from a string and cuts what does not fit, leaving room for the
// terminating zero. With N = 5, "abcdef" is stored as "abcd" plus a zero, and "ab" as two letters
// and three zeros.
template <size_t N>
void Put(char (&dst)[N], const std::string& text)
{
    // Clearing the whole field supplies the terminator and removes old bytes behind a shorter
    // text, so nothing stale is sent with the request.
    std::memset(dst, 0, N);
    std::memcpy(dst, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

using qm::SlotString;

// Limits the length by bytes, not characters. With max = 10, a 13-byte value keeps its first 10
// bytes and a shorter one comes back unchanged.
template <size_t N>
std::string Cut(const char (&src)[N], size_t max)
{
    std::string s = SlotString(src);
    if (s.size() > max) s.resize(max);
    return s;
}

constexpr int32_t kWebPopupWidth = 800;
constexpr int32_t kWebPopupHeight = 600;

}  // namespace

// Takes effect at the next authentication request, because the source is asked anew each time. An
// empty function removes it. The source runs on the thread that delivers OnFrontConnected, so it
// should return quickly.
void CTraderSpi::SetServerGroupSource(std::function<TraderServerGroup()> source)
{
    std::lock_guard<std::mutex> g(g_HookLock);
    g_ServerGroupSource = std::move(source);
}

// Passing null turns the popups off for later callbacks; a callback that has already fetched the
// old page may still use it.
void CTraderSpi::SetWebPage(ITraderWebPage* page)
{
    std::lock_guard<std::mutex> g(g_HookLock);
    g_WebPage = page;
}

// Turns four comma-separated version numbers into "qm" and two digits for each: "1, 0, 12, 3"
// gives "qm01001203", since atoi skips the leading spaces. A null text, or any number of parts
// other than four, gives "qm00000000".
std::string CTraderSpi::ProductInfo(const char* versionText)
{
    std::vector<std::string> pieces;
    std::string text = versionText ? versionText : "";
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // The piece is stored before the test for the end, so a text without a comma still yields
        // one piece and a trailing comma yields an empty last one. "1,2,3," counts as four parts,
        // and the empty part becomes 0.
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (pieces.size() != 4) return "qm00000000";
    char out[64];
    // %02d sets a minimum width, not a maximum: a part of 100 prints three digits and makes the
    // text longer, which Put may then cut when it fills the request field.
    std::snprintf(out, sizeof out, "%s%02d%02d%02d%02d", "qm", std::atoi(pieces[0].c_str()),
                  std::atoi(pieces[1].c_str()), std::atoi(pieces[2].c_str()), std::atoi(pieces[3].c_str()));
    return out;
}

// The first match wins. A valid group whose name contains one of the two markers gets AuthCodeA
// even if its CTPSimulate is 1. The result is a reference into settings, so it is usable only
// while that object lives and is unchanged.
const std::string& CTraderSpi::ChooseAuthCode(const TraderServerGroup& group, const CtpAuthSettings& settings)
{
    if (group.Valid && (group.Name.find(kGroupCommodityOption) != std::string::npos ||
                        group.Name.find(kGroupCrudeOil) != std::string::npos))
        return settings.AuthCodeA;
    if (group.Valid && group.CTPSimulate == 1) return settings.AuthCodeB;
    // Reached by a valid group that matches neither test and by any group that is not valid, which
    // is why Valid is checked before the other fields are used.
    return settings.AuthCodeC;
}

// Percent-encodes each byte apart from letters, digits and - _ . ~, so an & or = inside a value
// cannot be taken for a field separator of the form. A space becomes %20 and a plus sign %2B.
// Multi-byte text is encoded byte by byte.
std::string CTraderSpi::UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: with a signed char, a byte of 0x80 or more would shift to a
    // negative index into kHex. As written, 0xD6 splits into 13 and 6 and gives "%D6".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Takes the trader API, package cache and login information from the service once, so the API has
// to exist before this object is built and the service has to outlive it. A null service is
// accepted: the pointers stay null and the methods test them before use.
CTraderSpi::CTraderSpi(CPlatFormService* service)
    : m_pTraderApi(service ? service->GetTraderApi() : nullptr),
      m_pPackageCache(service ? service->GetPackageCache() : nullptr),
      m_pLoginInfo(service ? &service->GetLoginInfo() : nullptr),
      m_pPlatFormService(service),
      m_pWriteLog(nullptr)
{
    SetTradeStatus(TradeStatus_LoggedOut);

    CMyXML doc("productshortname.xml", false, false);
    // If the document is not valid or its root has another name, the map stays empty and
    // construction goes on. When a name occurs twice, the later entry replaces the earlier one.
    if (doc.IsValid() && doc.GetName() == "root") {
        std::vector<std::pair<std::string, std::string>> children;
        doc.GetAllChildNodes(children, "root", "ProductShortName");
        for (const auto& child : children) m_mapProductShortName[child.first] = child.second;
    }

    // The nothrow form leaves a null pointer if memory runs out, instead of throwing out of the
    // constructor.
    m_pWriteLog = new (std::nothrow) CWriteLog();
    TSPI_LOG(kLogConstructed);
}

CTraderSpi::~CTraderSpi()
{
    // Logged before the delete, while the writer still exists. The writer is the one object freed
    // here; the API, cache and login information were borrowed from the service.
    TSPI_LOG(kLogDestroyed);
    delete m_pWriteLog;
}

// On a normal login the status goes from LoggedOut to FrontConnected, LoggedIn and Ready, each
// step set by the callback that reaches it. A refusal leads to Refused, and a dropped link returns
// it to LoggedOut.
void CTraderSpi::SetTradeStatus(int32_t status)
{
    if (m_pLoginInfo) m_pLoginInfo->SetTradeStatus(status);
}

// Records the number and text without changing the trade status, unlike RefuseLogin. It is also
// called with ErrorID 0, which then replaces an earlier error. The text passed on comes from a
// temporary that ends with the statement, so the receiver must copy it to keep it.
void CTraderSpi::SetLoginError(const CThostFtdcRspInfoField& info)
{
    if (!m_pPlatFormService) return;
    m_pPlatFormService->SetLoginError(info.ErrorID, qm::Slot(info.ErrorMsg).c_str());
}

// Hands the refusal to the service, which receives the number and the text in one call. ErrorID
// may be 0 here: OnRspAuthenticate also refuses when the answer carries no record.
void CTraderSpi::RefuseLogin(const CThostFtdcRspInfoField& info)
{
    if (m_pPlatFormService)
        m_pPlatFormService->RefuseTradeLogin(info.ErrorID, qm::Slot(info.ErrorMsg).c_str());
    else
        SetTradeStatus(TradeStatus_Refused);
}

// An answer of several records calls this once per record, and just the last one ends the query.
// Releasing earlier would let the next query start while records of this one are still arriving.
void CTraderSpi::ClearInQry(bool bIsLast)
{
    if (!bIsLast || !m_pPlatFormService) return;
    // The front counted the query before it answered: the queue paces the next one from here.
    m_pPlatFormService->m_QryAnswerMs = qm::SteadyMs();
    // Lowered after the answer time is stored, so that code waiting on the flag finds the time of
    // this answer and not that of the previous one.
    m_pPlatFormService->m_bInQry = false;
}

// An answer without a record does not say which instrument was asked about. The name is then
// looked up in the queue by query kind and request id and written into the caller's field, at most
// 30 bytes and a zero. This comes before ClearInQry, because after that the queue may send its
// next query.
void CTraderSpi::EndRateAnswer(bool hasRecord, int32_t kind, int nRequestID, bool bIsLast, char (&instrumentID)[31])
{
    CServiceProxy* owner = m_pPlatFormService ? m_pPlatFormService->GetOwner() : nullptr;
    if (!hasRecord && owner && owner->GetQryQueue()) {
        const std::string asked = owner->GetQryQueue()->GetRateQueryInstrument(kind, nRequestID);
        std::memset(instrumentID, 0, sizeof instrumentID);
        std::memcpy(instrumentID, asked.data(), std::min(asked.size(), sizeof instrumentID - 1));
    }
    ClearInQry(bIsLast);
}

// The packages passed in this file are local variables of the callbacks, so their address must not
// be kept once this call has returned.
bool CTraderSpi::Publish(const void* package)
{
    return PublishPackage(m_pPackageCache, package);
}

void CTraderSpi::QueryHeadLine(int line, const char* name, const char* gloss, const char* recordName,
                               const void* record, const CThostFtdcRspInfoField* rspInfo,
                               const CThostFtdcRspInfoField& packaged, int nRequestID, bool bIsLast,
                               const char* requestIdName)
{
    // Skips the ordinary records in the middle of an answer and logs the last one, a null record
    // or an error. An answer of 500 good records with no response information thus writes one
    // line, not 500.
    if (!bIsLast && record && (!rspInfo || rspInfo->ErrorID == 0)) return;
    WriteQueryHeadLine(line, name, gloss, recordName, record, rspInfo, packaged, nRequestID, bIsLast, requestIdName);
}

void CTraderSpi::QuerySummaryLine(int line, const char* name, const char* gloss, const char* recordName,
                                  const void* record, const CThostFtdcRspInfoField* rspInfo,
                                  const CThostFtdcRspInfoField& packaged, int nRequestID, bool bIsLast)
{
    // Differs from QueryHeadLine in one case: a record that comes without response information is
    // logged here, while QueryHeadLine treats it as free of error and skips it.
    if (!bIsLast && record && rspInfo && rspInfo->ErrorID == 0) return;
    WriteQueryHeadLine(line, name, gloss, recordName, record, rspInfo, packaged, nRequestID, bIsLast, "nRequestID");
}

void CTraderSpi::WriteQueryHeadLine(int line, const char* name, const char* gloss, const char* recordName,
                                    const void* record, const CThostFtdcRspInfoField* rspInfo,
                                    const CThostFtdcRspInfoField& packaged, int nRequestID, bool bIsLast,
                                    const char* requestIdName)
{
    // The line number and name come from the caller, so the entry points at the callback and not
    // at this helper. Error number and text are read from the packaged copy because rspInfo may be
    // null. The format and its thirteen arguments have to be changed together.
    QM_RECORD_LOG(m_pWriteLog, "CTraderSpi", 2,
                  "[%s][%d]:%s(%s%s) : %s=[%x],pRspInfo=[%x],ErrorID=[%d],ErrorMsg=[%s],%s=[%d],bIsLast=[%d]",
                  __FILE_NAME__, line, name, gloss, bIsLast ? kDone : "", recordName, PtrText(record),
                  PtrText(rspInfo), packaged.ErrorID, packaged.ErrorMsg, requestIdName, nRequestID,
                  bIsLast ? 1 : 0);
}

void CTraderSpi::NullLine(int line, const char* name, const char* gloss, const char* recordName)
{
    QM_RECORD_LOG(m_pWriteLog, "CTraderSpi", 2, "[%s][%d]:%s(%s),%s is NULL", __FILE_NAME__, line, name, gloss,
                  recordName);
}

// --- Login sequence --------------------------------------------------------------------------

void CTraderSpi::FillLoginRequest(CThostFtdcReqUserLoginField& req, const std::string& productInfo)
{
    // Zeroed before the test below, so without login information the caller gets an empty request
    // and not leftover stack bytes.
    std::memset(&req, 0, sizeof req);
    if (!m_pLoginInfo) return;
    Put(req.BrokerID, m_pLoginInfo->BrokerID);
    Put(req.UserID, m_pLoginInfo->UserID);
    // From here on req holds the password in plain form. Whoever calls this has to clear req after
    // sending, as both login paths do.
    Put(req.Password, m_pLoginInfo->GetPassword());
    Put(req.UserProductInfo, productInfo);
    Put(req.OneTimePassword, m_pLoginInfo->OneTimePassword);
}

// Hands the request id back so that the caller can log it next to the result. Without login
// information the id is 0; without an API nothing is sent and the result is -1.
int CTraderSpi::SendLogin(CThostFtdcReqUserLoginField& req, int32_t& requestId)
{
    requestId = m_pLoginInfo ? m_pLoginInfo->NextRequestID() : 0;
    return m_pTraderApi ? m_pTraderApi->ReqUserLogin(&req, requestId) : -1;
}

// Starts the login chain, and runs again whenever the link comes back, so a reconnect repeats the
// whole login. The chain goes on through OnRspAuthenticate, when authentication is switched on,
// then OnRspUserLogin, and ends in OnRspQrySettlementInfoConfirm.
void CTraderSpi::OnFrontConnected()
{
    Package_FrontConnected pkg;
    InitBusinessHead(&pkg, BID_FrontConnected, sizeof pkg);
    pkg.bTrader = 1;
    Publish(&pkg);

    // Set before a request goes out, so that this earlier stage cannot overwrite the one that the
    // answer will set.
    SetTradeStatus(TradeStatus_FrontConnected);
    const std::string productInfo = ProductInfo(kVersionText);

    // With AuthAsLogin off, the login is sent at once. With it on, authentication goes first and
    // OnRspAuthenticate sends the login.
    if (!PlatformCfg::AuthAsLogin) {
        CThostFtdcReqUserLoginField req;
        FillLoginRequest(req, productInfo);
        int32_t requestId = 0;
        const int ret = SendLogin(req, requestId);
        TSPI_LOG(kLogFrontConnectedLogin, ret, requestId, req.BrokerID, req.UserID, req.UserProductInfo);
        std::memset(&req, 0, sizeof req);  // held the password
        return;
    }

    CThostFtdcReqAuthenticateField req;
    std::memset(&req, 0, sizeof req);
    if (m_pLoginInfo) {
        Put(req.BrokerID, m_pLoginInfo->BrokerID);
        Put(req.UserID, m_pLoginInfo->UserID);
    }
    Put(req.UserProductInfo, productInfo);
    {
        CtpAuthSettings settings;
        settings.Load();
        // The group is a temporary that ends with this statement, which is harmless because the
        // chosen code is a reference into settings, and Put copies it straight away.
        Put(req.AuthCode, ChooseAuthCode(CurrentServerGroup(), settings));
        Put(req.AppID, settings.AppID);
        // Drops the loaded settings once the code and id are in req. It has to come after both Put
        // calls, since they read from this object.
        settings = CtpAuthSettings();
    }
    const int32_t requestId = m_pLoginInfo ? m_pLoginInfo->NextRequestID() : 0;
    // A non-zero result is logged and nothing more: the status stays at FrontConnected until a
    // callback changes it.
    const int ret = m_pTraderApi ? m_pTraderApi->ReqAuthenticate(&req, requestId) : -1;
    TSPI_LOG(kLogFrontConnectedAuth, ret, requestId, req.BrokerID, req.UserID, req.UserProductInfo);
    std::memset(&req, 0, sizeof req);  // held the authentication code
}

void CTraderSpi::OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField,
                                   CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool)
{
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    // An answer without a record counts as a refusal even when its ErrorID is 0, so the login is
    // sent only after a clear acceptance.
    if (info.ErrorID != 0 || !pRspAuthenticateField) {
        RefuseLogin(info);
        const std::string productInfo =
            pRspAuthenticateField ? SlotString(pRspAuthenticateField->UserProductInfo) : std::string();
        TSPI_LOG(kLogAuthFailed, nRequestID, PtrText(pRspInfo), PtrText(pRspAuthenticateField), info.ErrorID,
                 info.ErrorMsg, productInfo.c_str());
        return;
    }
    CThostFtdcReqUserLoginField req;
    FillLoginRequest(req, ProductInfo(kVersionText));
    int32_t requestId = 0;
    const int ret = SendLogin(req, requestId);
    TSPI_LOG(kLogAuthLogin, ret, requestId, req.BrokerID, req.UserID, req.UserProductInfo);
    // Cleared because FillLoginRequest put the password into it; the log line above reads req and
    // so has to come first.
    std::memset(&req, 0, sizeof req);
}

// Publishes the answer first and judges it afterwards, so receivers of the package also learn of a
// refused login. An accepted one goes on to ask whether the statement has been confirmed, and that
// answer completes the login.
void CTraderSpi::OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast)
{
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    if (pRspUserLogin) {
        // Takes over the highest order reference the front reports, so that numbering can continue
        // above it: "12" becomes 12, and an empty field becomes 0. This happens before the error
        // check.
        if (m_pPlatFormService) m_pPlatFormService->m_CurOrderRef = std::atoi(qm::Slot(pRspUserLogin->MaxOrderRef).c_str());
        // One reading serves both the package and the log line, so the two can be matched. The
        // counter is 32 bits of milliseconds and wraps after about 49.7 days, so compare readings
        // by unsigned difference.
        const uint32_t tick = GetTickCount();
        Package_RspUserLogin pkg;
        InitRspUserLoginPackage(pkg, true, nRequestID, bIsLast, tick, pRspUserLogin, pRspInfo);
        Publish(&pkg);
        const CThostFtdcRspUserLoginField& f = *pRspUserLogin;
        TSPI_LOG(kLogRspUserLogin, info.ErrorID, info.ErrorMsg, nRequestID, bIsLast ? 1 : 0, f.TradingDay,
                 f.LoginTime, f.BrokerID, f.UserID, f.SystemName, f.FrontID, static_cast<unsigned>(f.SessionID),
                 f.MaxOrderRef, f.SHFETime, f.DCETime, f.CZCETime, f.FFEXTime, tick);
    } else {
        TSPI_LOG(kLogRspUserLoginNull);
    }

    if (info.ErrorID != 0) {
        RefuseLogin(info);
        return;
    }
    // The YYYYMMDD text is kept as one integer. OnRspSettlementInfoConfirm later copies it as the
    // day whose statement was accepted, so it has to be set before a confirmation can be answered.
    if (pRspUserLogin && m_pPlatFormService)
        m_pPlatFormService->m_LoginTradingDay = std::atoi(qm::Slot(pRspUserLogin->TradingDay).c_str());
    CThostFtdcQrySettlementInfoConfirmField req;
    std::memset(&req, 0, sizeof req);
    if (m_pLoginInfo) {
        Put(req.BrokerID, m_pLoginInfo->BrokerID);
        Put(req.InvestorID, m_pLoginInfo->InvestorID);
    }
    const int32_t requestId = m_pLoginInfo ? m_pLoginInfo->NextRequestID() : 0;
    // Sent straight to the API and not through the account's query queue, since it is a step of
    // the login itself.
    const int ret = m_pTraderApi ? m_pTraderApi->ReqQrySettlementInfoConfirm(&req, requestId) : -1;
    TSPI_LOG(kLogLoginQrySettlement, ret, requestId, req.BrokerID, req.InvestorID);
    // Follows the request safely in order: this code runs inside a callback and the API delivers
    // its callbacks one after another, so the answer cannot set Ready before this line has run.
    SetTradeStatus(TradeStatus_LoggedIn);
}

void CTraderSpi::OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                               CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    // The presence of a record is the whole test: a record means the statement has been confirmed,
    // null means it has not. An error that comes without a record therefore also reads as
    // unconfirmed.
    if (m_pPlatFormService) m_pPlatFormService->m_bSettlementInfoConfirmed = pSettlementInfoConfirm != nullptr;

    Package_RspQrySettlementInfoConfirm pkg;
    BuildRsp(pkg, BID_RspQrySettlementInfoConfirm, pSettlementInfoConfirm, pRspInfo, nRequestID, bIsLast, true);

    // The answer ends the login whatever it says: an error only leaves the statement unconfirmed.
    // Its response information is kept as the login's.
    if (pRspInfo) SetLoginError(*pRspInfo);
    // Set before the package is published, so that a receiver reacting to it finds the trade
    // status already at Ready.
    SetTradeStatus(TradeStatus_Ready);
    Publish(&pkg);

    const CThostFtdcSettlementInfoConfirmField* r = pSettlementInfoConfirm;
    if (r)
        TSPI_LOG(kLogQrySettlementConfirm, 1, PtrText(r), r->BrokerID, r->InvestorID, r->ConfirmDate, r->ConfirmTime);
    else
        TSPI_LOG(kLogQrySettlementConfirm, 0, PtrText(r), "-", "-", "-", "-");
}

// The record is ignored and the error number alone decides, so an answer without response
// information counts as accepted. An accepted confirmation goes on to query the account key, whose
// answer may open the monitoring centre's page.
void CTraderSpi::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* pRspInfo,
                                            int nRequestID, bool)
{
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    TSPI_LOG(kLogRspSettlementConfirm, info.ErrorID, info.ErrorMsg);
    // The front confirms the statement of its trading day, the day this link logged in to: it
    // settles only after dropping every link.
    if (m_pPlatFormService) {
        // The accepted day is stored before ConfirmationAnswered ends the wait. In the other
        // order, a reader could see the wait over and still find no accepted day.
        if (info.ErrorID == 0) m_pPlatFormService->m_ConfirmAcceptedDay = m_pPlatFormService->m_LoginTradingDay.load();
        m_pPlatFormService->ConfirmationAnswered(nRequestID);
    }
    if (info.ErrorID != 0) return;
    CServiceProxy* owner = m_pPlatFormService ? m_pPlatFormService->GetOwner() : nullptr;
    if (!owner) return;
    CThostFtdcQryCFMMCTradingAccountKeyField query;
    std::memset(&query, 0, sizeof query);
    // Goes through the proxy rather than directly to the API, with a zeroed request and request id
    // 0. Its answer arrives in OnRspQryCFMMCTradingAccountKey.
    owner->ReqQryCFMMCTradingAccountKey(query, 0);
}

void CTraderSpi::OnRspQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField*,
                                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    // A refused token query sends no token notice: its last answer ends the query instead.
    // A granted one ends with the notice.
    if (pRspInfo && pRspInfo->ErrorID != 0) ClearInQry(bIsLast);
    if (pRspInfo)
        TSPI_LOG(kLogQueryToken, pRspInfo->ErrorID, pRspInfo->ErrorMsg, nRequestID, bIsLast ? 1 : 0);
    else
        TSPI_LOG(kLogQueryTokenNoInfo, nRequestID, bIsLast ? 1 : 0);
}

void CTraderSpi::OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* pToken)
{
    // The token is the last answer of the queued token query: the queue may send the next one.
    // A token that comes late, when another query is in flight, leaves that one's mark.
    if (m_pPlatFormService && m_pPlatFormService->m_InQryKind.load() == QryID_ReqQryCFMMCTradingAccountKey)
        ClearInQry(true);
    // Tested after the queue has been released above, so a null token still ends the query and
    // merely opens no page.
    if (!pToken) return;
    CtpAuthSettings settings;
    std::string url;
    if (!CfmmcPage(settings, url)) return;
    if (ITraderWebPage* page = WebPage()) {
        // Every text value is encoded before it is joined to the form; KeyID is a number and needs
        // no encoding. The token travels in the passwd field, so this string must not be logged.
        std::string form = "companyID=" + UrlEncode(SlotString(pToken->ParticipantID)) +
                           "&userid=" + UrlEncode(SlotString(pToken->AccountID)) +
                           "&keyid=" + std::to_string(pToken->KeyID) + "&passwd=" + UrlEncode(SlotString(pToken->Token)) +
                           "&pcompinfo=" + UrlEncode(settings.CfmmcCompanyCode) +
                           "&productinfo=" + UrlEncode(settings.CfmmcProductCode) +
                           "&productversion=" + UrlEncode(settings.CfmmcProductVersion);
        // Keeps the form within 1023 bytes by cutting at the end, so the product fields, which
        // come last, are shortened before the account and token fields.
        if (form.size() > 1023) form.resize(1023);
        page->ShowWebPopup(kWebPopupWidth, kWebPopupHeight, kCfmmcTitle, url, form);
    }
    TSPI_LOG(kLogOpenCfmmcPage);
}

void CTraderSpi::OnRspQryCFMMCTradingAccountKey(CThostFtdcCFMMCTradingAccountKeyField* pKey,
                                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    ClearInQry(bIsLast);
    if (pRspInfo)
        TSPI_LOG(kLogQryKey, pRspInfo->ErrorID, pRspInfo->ErrorMsg, nRequestID, bIsLast ? 1 : 0);
    else
        TSPI_LOG(kLogQryKeyNoInfo, nRequestID, bIsLast ? 1 : 0);
    // Acts on the last record alone. If an answer carried several keys, the page would open once,
    // with the final key, and an error or an empty answer opens nothing.
    if (!pKey || (pRspInfo && pRspInfo->ErrorID != 0) || !bIsLast) return;

    // The key is posted over HTTPS; it appears neither in the address nor in the log.
    CtpAuthSettings settings;
    std::string url;
    if (!CfmmcPage(settings, url)) return;
    ITraderWebPage* page = WebPage();
    if (!page) return;
    // The account fields and the key are cut to 10, 12 and 20 bytes before encoding. The limits
    // apply to the raw values, so the encoded text can be longer: one escaped byte takes three
    // characters.
    const std::string form = "companyID=" + UrlEncode(Cut(pKey->ParticipantID, 10)) +
                             "&userid=" + UrlEncode(Cut(pKey->AccountID, 12)) +
                             "&keyid=" + std::to_string(pKey->KeyID) +
                             "&passwd=" + UrlEncode(Cut(pKey->CurrentKey, 20));
    page->ShowWebPopup(kWebPopupWidth, kWebPopupHeight, kCfmmcTitle, url, form);
    TSPI_LOG(kLogOpenKeyPage, url.c_str());
}

// Loads the settings into the caller's object, which the token page then reads for its product
// fields. On false, url is left untouched. The host is expected without scheme or trailing slash,
// because both are added around it here.
bool CTraderSpi::CfmmcPage(CtpAuthSettings& settings, std::string& url)
{
    settings.Load();
    if (settings.CfmmcHost.empty()) {
        TSPI_LOG(kLogNoCfmmcHost);
        return false;
    }
    url = "https://" + settings.CfmmcHost + "/loginByKey.do";
    return true;
}

// The disconnect is published before the status falls back to LoggedOut. When the link returns,
// OnFrontConnected starts the login from the beginning.
void CTraderSpi::OnFrontDisconnected(int nReason)
{
    TSPI_LOG(kLogFrontDisconnected, static_cast<unsigned>(nReason));
    Package_FrontDisconnected pkg;
    InitBusinessHead(&pkg, BID_FrontDisconnected, sizeof pkg);
    pkg.bTrader = 1;
    pkg.nReason = nReason;
    Publish(&pkg);
    // A confirmation still unanswered gets no answer on the next link.
    if (m_pPlatFormService) m_pPlatFormService->m_ConfirmPendingID = -1;
    SetTradeStatus(TradeStatus_LoggedOut);
}

void CTraderSpi::OnHeartBeatWarning(int nTimeLapse)
{
    // The format begins with a file and a line placeholder that are not passed here, because
    // TSPI_LOG supplies them. The arguments after the format start at the third placeholder.
    TSPI_LOG("[%s][%d]:OnHeartBeatWarning:nTimeLapse=[%d]", nTimeLapse);
}

void CTraderSpi::OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo,
                                 int nRequestID, bool bIsLast)
{
    // Without a record nothing is published. The trade status is not changed in this method in
    // either case; OnFrontDisconnected is what returns it to LoggedOut.
    if (!pUserLogout) {
        TSPI_LOG(kLogRspUserLogoutNull);
        return;
    }
    Package_RspUserLogout pkg;
    InitRsp(pkg, BID_RspUserLogout, nRequestID, bIsLast, pRspInfo);
    pkg.bQuot = 0;
    pkg.UserLogout = *pUserLogout;
    Publish(&pkg);
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    TSPI_LOG(kLogRspUserLogout, info.ErrorID, info.ErrorMsg, nRequestID, bIsLast ? 1 : 0, pUserLogout->BrokerID,
             pUserLogout->UserID);
}

void CTraderSpi::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                                         CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (!pUserPasswordUpdate) {
        TSPI_LOG(kLogPasswordUpdateNull);
        return;
    }
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    if (info.ErrorID == 0 && m_pLoginInfo) {
        // The investor password that order checks compare against, and the login password too:
        // after a dropped connection the library logs in again by itself with the stored login
        // password, which the front no longer takes once it has been changed.
        m_pLoginInfo->SetPasswords(SlotString(pUserPasswordUpdate->NewPassword));
    }
    Package_RspUserPasswordUpdate pkg;
    BuildRsp(pkg, BID_RspUserPasswordUpdate, pUserPasswordUpdate, pRspInfo, nRequestID, bIsLast, false);
    // Blanks the copy in the package, not the record the API passed in, and does so for failed
    // changes too. Both lines have to stay ahead of Publish, or the passwords would reach the
    // receivers.
    Blank(pkg.Record.OldPassword);
    Blank(pkg.Record.NewPassword);
    Publish(&pkg);
    TSPI_LOG(kLogPasswordUpdate, info.ErrorID, info.ErrorMsg, nRequestID, bIsLast ? 1 : 0,
             pUserPasswordUpdate->BrokerID, pUserPasswordUpdate->UserID);
}

// Concerns the trading account's password, not the login password, so nothing is stored in the
// login information here, in contrast to OnRspUserPasswordUpdate.
void CTraderSpi::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pUpdate,
                                                   CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (!pUpdate) {
        TSPI_LOG(kLogAccountPasswordUpdateNull);
        return;
    }
    Package_RspTradingAccountPasswordUpdate pkg;
    BuildRsp(pkg, BID_RspTradingAccountPasswordUpdate, pUpdate, pRspInfo, nRequestID, bIsLast, false);
    // Removes both passwords from the published copy, before Publish as above; the log line leaves
    // them out as well.
    Blank(pkg.Record.OldPassword);
    Blank(pkg.Record.NewPassword);
    Publish(&pkg);
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    TSPI_LOG(kLogAccountPasswordUpdate, info.ErrorID, info.ErrorMsg, pUpdate->BrokerID, pUpdate->AccountID,
             nRequestID, bIsLast ? 1 : 0);
}

// Receives errors that are not tied to one kind of request, so nRequestID is what links an error
// to its request. A null pRspInfo leaves the stored error and its flag as they were.
void CTraderSpi::OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (pRspInfo && m_pPlatFormService) {
        ServiceError& e = m_pPlatFormService->m_QryError;
        e.ErrorID = pRspInfo->ErrorID;
        qm::CopyText(e.ErrorMsg, pRspInfo->ErrorMsg);
        // Raised after number and text are in place, so that code reacting to the flag finds the
        // complete error.
        m_pPlatFormService->m_bOnRspError = true;
    }
    // A confirmation refused this way is answered, too.
    if (m_pPlatFormService) m_pPlatFormService->ConfirmationAnswered(nRequestID);
    const CThostFtdcRspInfoField& info = OrEmpty(pRspInfo);
    TSPI_LOG("[%s][%d]:CTraderSpi::OnRspError,ErrorID=[%d],ErrorMsg=[%s],nRequestID=[%d],bIsLast=[%d]", info.ErrorID,
             info.ErrorMsg, nRequestID, bIsLast ? 1 : 0);
}
