// A service double for the option dialogs, answered from tables, and a registry naming it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/views/PositionServices.h"

namespace optiontest {

// The public containers are the test's controls. Those down to answer are inputs that the
// overrides read, and those from execInserts on are records that they write. Nothing resets the
// records between calls, so a test that counts requests in steps must clear them itself or compare
// with an earlier size.
class FakeOptionService : public CServiceProxy {
public:
    // The account given to the base class is the same one that GetUserID returns, FakeRegistry
    // lists and LongPosition writes into its record, so change it in all of these together.
    FakeOptionService() : CServiceProxy("880001", 0, 1, 0) {}

    std::map<std::string, PlatformStru_InstrumentInfo> instruments;
    std::map<std::string, double> preSettle;  // quotes of underlyings
    // While this is empty, GetExecOrders returns false.
    std::vector<PlatformStru_ExecOrderField> accepted;
    // The keys of productsOfExchange double as the list of exchanges, so an exchange with no
    // products still needs an entry to be listed.
    std::map<std::string, std::vector<std::string>> productsOfExchange, instrumentsOfProduct;
    // For each underlying, first holds the calls and second the puts.
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> callsPuts;
    std::vector<std::string> allOptions;
    // Returned by the quote subscribe and unsubscribe requests, the quote request, and the
    // exercise order insert and action. Setting it to -1, for example, makes all five report -1,
    // while ReqQryExecOrder and the business data subscriptions still return 0.
    int answer = 0;  // what the requests return

    // Requests are stored as copies, so an entry keeps the values it had at the call even if the
    // caller reuses its struct.
    std::vector<CThostFtdcInputExecOrderField> execInserts;
    std::vector<CThostFtdcInputExecOrderActionField> execActions;
    std::vector<CThostFtdcInputForQuoteField> forQuotes;
    // One inner list per call: two calls with one id each give two entries, not one entry of two
    // ids.
    std::vector<std::vector<std::string>> subscribes, unsubscribes;
    std::map<int, GuiCallBackFunc> subscribed;  // business id -> callback of 8130
    std::vector<int> unsubscribed;
    int queries = 0;

    std::string GetUserID() override { return "880001"; }
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override;
    bool GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) override;
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override;
    void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) override;
    int GetOptionUnderlyingProductIDs(const std::string& exchange, std::vector<std::string>& out) override;
    int GetInstrumentListByProductID(const std::string& product, std::vector<std::string>& out) override;
    void GetCallPutOptionsByUnderlying(const std::string& id, std::vector<std::string>& calls,
                                       std::vector<std::string>& puts) override;
    int GetOptionsByUnderlying(const std::string& id, std::vector<std::string>& out) override;
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc cb, bool) override;
    int UnSubscribeBusinessData(int BID, int GID) override;
    int SubscribeForQuoteRsp(const std::vector<std::string>& ids) override;
    int UnSubscribeForQuoteRsp(const std::vector<std::string>& ids) override;
    int ReqForQuoteInsert(CThostFtdcInputForQuoteField& f, int) override;
    int ReqExecOrderInsert(CThostFtdcInputExecOrderField& f, int) override;
    int ReqExecOrderAction(CThostFtdcInputExecOrderActionField& f, int) override;
    int ReqQryExecOrder(CThostFtdcQryExecOrderField&, int) override;
};

// Installed while it lives; no service when current is null.
class FakeRegistry : public IPositionRegistry {
public:
    // Installs itself as the global override, so it must be built before the code under test asks
    // for the registry.
    explicit FakeRegistry(IPlatformSingleSvr* svr) : current(svr) { SetPositionRegistryOverride(this); }
    // Clears the override rather than restoring an earlier one, so keep only one instance alive at
    // a time.
    ~FakeRegistry() override { SetPositionRegistryOverride(nullptr); }
    // Not owned: the service must outlive its use through the registry. A test may change the
    // pointer midway, as each lookup reads it afresh.
    IPlatformSingleSvr* current;
    // A null current gives an empty list, not a list holding a null pointer.
    std::vector<IPlatformSingleSvr*> All() override { return current ? std::vector<IPlatformSingleSvr*>{current} : std::vector<IPlatformSingleSvr*>{}; }
    std::vector<std::string> AccountNames() override { return {"880001"}; }
    IPlatformSingleSvr* ByAccount(const std::string&) override { return current; }
    IPlatformSingleSvr* ByIndex(int) override { return current; }
    int IndexOf(IPlatformSingleSvr*) override { return 0; }
    IPlatformSingleSvr* Current() override { return current; }
    // Stays true when current is null, so callers still have to check the service pointer they
    // get.
    bool Exists() override { return true; }
};

// An option of the exchange on the underlying (call '1' or put '2').
PlatformStru_InstrumentInfo OptionInfo(const std::string& id, const std::string& exchange, const std::string& underlying,
                                       char type, double strike);
// A long position of the instrument.
PlatformStru_Position LongPosition(const std::string& id, const std::string& exchange, int closable);

} // namespace optiontest
