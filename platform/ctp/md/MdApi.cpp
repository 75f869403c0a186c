// The stand-in market-data library: CThostFtdcMdApi over the front's framing.
#include <memory>

#include "platform/ctp/net/ApiCore.h"

// Only the creation function leaves the shared library.
#pragma GCC visibility push(default)
#include "platform/ctp/CtpMdApi.h"
#pragma GCC visibility pop

namespace qm::ctpnet {
namespace {

using Spi = CThostFtdcMdSpi;
using Core = ApiCore<Spi>;

// Stores the trading day before the callback runs, so GetTradingDay already gives the new day
// inside OnRspUserLogin. A record of another size is not copied here, and CallRsp then returns
// false for it.
bool OnLoginAnswer(Core& core, Spi* spi, const Frame& f)
{
    if (f.hasRecord && f.RecordSize() == sizeof(CThostFtdcRspUserLoginField)) {
        CThostFtdcRspUserLoginField rsp;
        std::memcpy(&rsp, f.Record(), sizeof rsp);
        core.SetTradingDay(rsp.TradingDay);
    }
    return CallRsp<Spi, CThostFtdcRspUserLoginField, &Spi::OnRspUserLogin>(core, spi, f);
}

// Maps each frame kind to the function that unpacks it. Answers are keyed by request kind plus
// kRspOffset, so K_MdUserLogin, 300, is found under 10300, while notices keep their own kind. A
// kind without an entry makes OnFrame return false, which ends the connection.
std::unordered_map<uint32_t, Core::Dispatch> Table()
{
    return {
        {Rsp(K_MdUserLogin), &OnLoginAnswer},
        {Rsp(K_MdUserLogout), &CallRsp<Spi, CThostFtdcUserLogoutField, &Spi::OnRspUserLogout>},
        {Rsp(K_SubMarketData), &CallRsp<Spi, CThostFtdcSpecificInstrumentField, &Spi::OnRspSubMarketData>},
        {Rsp(K_UnSubMarketData), &CallRsp<Spi, CThostFtdcSpecificInstrumentField, &Spi::OnRspUnSubMarketData>},
        {Rsp(K_SubForQuoteRsp), &CallRsp<Spi, CThostFtdcSpecificInstrumentField, &Spi::OnRspSubForQuoteRsp>},
        {Rsp(K_UnSubForQuoteRsp), &CallRsp<Spi, CThostFtdcSpecificInstrumentField, &Spi::OnRspUnSubForQuoteRsp>},
        {K_RtnDepthMarketData, &CallRtn<Spi, CThostFtdcDepthMarketDataField, &Spi::OnRtnDepthMarketData>},
        {K_RtnForQuoteRsp, &CallRtn<Spi, CThostFtdcForQuoteRspField, &Spi::OnRtnForQuoteRsp>},
    };
}

class MdApi final : public CThostFtdcMdApi {
public:
    explicit MdApi(const char* flowPath)
        : m_core(std::make_shared<Core>(flowPath, Side::Md,
                                        std::initializer_list<const char*>{"DialogRsp.con", "QueryRsp.con",
                                                                           "TradingDay.con"}))
    {
        // The table is read without a lock on the link's thread, so it has to be in place before
        // Init starts that thread.
        m_core->SetTable(Table());
    }

    void Release() override
    {
        // The core stops first, so that no callback is left running on another thread when this
        // object goes. If Release is called from a callback, the link's thread still holds its own
        // reference to the core.
        m_core->Release();
        delete this;
    }
    void Init() override { m_core->Init(); }
    int Join() override
    {
        // Release on another thread deletes this object while Join waits; the local copy keeps the
        // core's mutex and condition variable alive until Join returns.
        std::shared_ptr<Core> core = m_core;
        return core->Join();
    }
    const char* GetTradingDay() override { return m_core->GetTradingDay(); }
    void RegisterFront(char* address) override { m_core->RegisterFront(address); }
    void RegisterSpi(CThostFtdcMdSpi* spi) override { m_core->RegisterSpi(spi); }

    int SubscribeMarketData(char* ids[], int count) override { return SendEach(K_SubMarketData, ids, count); }
    int UnSubscribeMarketData(char* ids[], int count) override { return SendEach(K_UnSubMarketData, ids, count); }
    int SubscribeForQuoteRsp(char* ids[], int count) override { return SendEach(K_SubForQuoteRsp, ids, count); }
    int UnSubscribeForQuoteRsp(char* ids[], int count) override { return SendEach(K_UnSubForQuoteRsp, ids, count); }

    int ReqUserLogin(CThostFtdcReqUserLoginField* p, int id) override { return m_core->Send(K_MdUserLogin, p, id); }
    int ReqUserLogout(CThostFtdcUserLogoutField* p, int id) override { return m_core->Send(K_MdUserLogout, p, id); }

private:
    ~MdApi() override = default;

    // One request per instrument, as the front answers them one by one.
    int SendEach(uint32_t kind, char* ids[], int count)
    {
        // A null array or a negative count is refused, while a count of 0 sends nothing and
        // succeeds.
        if (!ids || count < 0)
            return -1;
        for (int i = 0; i < count; ++i) {
            if (!ids[i])
                continue;
            CThostFtdcSpecificInstrumentField f{};
            // The record starts zeroed and its last byte is never written, so a longer id is cut
            // but still terminated.
            std::strncpy(f.InstrumentID, ids[i], sizeof f.InstrumentID - 1);
            // The first failure ends the loop: if the second of three ids fails, the first stays
            // sent and the third is not tried.
            int rc = m_core->Send(kind, &f, 0);
            if (rc != 0)
                return rc;
        }
        return 0;
    }

    std::shared_ptr<Core> m_core;
};

} // namespace
} // namespace qm::ctpnet

CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char* pszFlowPath, const bool, const bool)
{
    return new qm::ctpnet::MdApi(pszFlowPath);
}
