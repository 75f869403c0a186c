/*
 * Stands in for a trading service by reading and writing plain containers. A test fills the lookup
 * tables first, runs the code under test, then reads the lists in which the requests were
 * recorded. Requests are stored before the preset answer is returned, so a refused one is still
 * recorded. Callbacks are kept but not invoked here, so no reply arrives by itself. Two free
 * functions build the instrument and position records that tests feed in.
 */
#include "tests/options/OptionsTestSupport.h"

#include <cstring>

namespace optiontest {

int FakeOptionService::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out)
{
    auto it = instruments.find(id);
    if (it == instruments.end()) return -1;
    out = it->second;
    return 0;
}

bool FakeOptionService::GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out)
{
    out = accepted;
    return !out.empty();
}

// An unknown id returns -1 and leaves out untouched. For a known id the whole record is zeroed
// first, so the pre-settlement price is the one field that can differ from zero.
int FakeOptionService::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out)
{
    auto it = preSettle.find(id);
    if (it == preSettle.end()) return -1;
    std::memset(static_cast<void*>(&out), 0, sizeof out);
    out.PreSettlementPrice = it->second;
    return 0;
}

// The map's keys give the groups, so exchanges come in sorted order, and only ExchangeID is filled
// in.
void FakeOptionService::GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out)
{
    out.clear();
    for (const auto& kv : productsOfExchange) {
        ExchangeProductInfoGroup g;
        g.ExchangeID = kv.first;
        out.push_back(g);
    }
}

// Indexing with operator[] gives an unknown exchange an empty entry and the result 0;
// GetExchangeProductInfoGroups lists that exchange from then on.
int FakeOptionService::GetOptionUnderlyingProductIDs(const std::string& exchange, std::vector<std::string>& out)
{
    out = productsOfExchange[exchange];
    return (int)out.size();
}

int FakeOptionService::GetInstrumentListByProductID(const std::string& product, std::vector<std::string>& out)
{
    out = instrumentsOfProduct[product];
    return (int)out.size();
}

void FakeOptionService::GetCallPutOptionsByUnderlying(const std::string& id, std::vector<std::string>& calls,
                                                      std::vector<std::string>& puts)
{
    calls = callsPuts[id].first;
    puts = callsPuts[id].second;
}

// Only an empty id yields allOptions; a specific underlying gets an empty list and 0.
int FakeOptionService::GetOptionsByUnderlying(const std::string& id, std::vector<std::string>& out)
{
    out = id.empty() ? allOptions : std::vector<std::string>();
    return (int)out.size();
}

// Callbacks are kept for group 8130 alone, and a second subscription to the same BID replaces the
// first callback. Other groups also get 0 but leave no trace.
int FakeOptionService::SubscribeBusinessData(int BID, int GID, GuiCallBackFunc cb, bool)
{
    if (GID == 8130) subscribed[BID] = cb;
    return 0;
}

// The BID is logged even if it was not subscribed, so repeated calls show up as repeated entries.
int FakeOptionService::UnSubscribeBusinessData(int BID, int GID)
{
    if (GID == 8130) {
        subscribed.erase(BID);
        unsubscribed.push_back(BID);
    }
    return 0;
}

int FakeOptionService::SubscribeForQuoteRsp(const std::vector<std::string>& ids)
{
    subscribes.push_back(ids);
    return answer;
}

int FakeOptionService::UnSubscribeForQuoteRsp(const std::vector<std::string>& ids)
{
    unsubscribes.push_back(ids);
    return answer;
}

int FakeOptionService::ReqForQuoteInsert(CThostFtdcInputForQuoteField& f, int)
{
    forQuotes.push_back(f);
    return answer;
}

int FakeOptionService::ReqExecOrderInsert(CThostFtdcInputExecOrderField& f, int)
{
    execInserts.push_back(f);
    return answer;
}

int FakeOptionService::ReqExecOrderAction(CThostFtdcInputExecOrderActionField& f, int)
{
    execActions.push_back(f);
    return answer;
}

int FakeOptionService::ReqQryExecOrder(CThostFtdcQryExecOrderField&, int)
{
    ++queries;
    return 0;
}

PlatformStru_InstrumentInfo OptionInfo(const std::string& id, const std::string& exchange, const std::string& underlying,
                                       char type, double strike)
{
    PlatformStru_InstrumentInfo i;
    std::strncpy(i.InstrumentID, id.c_str(), sizeof i.InstrumentID - 1);
    std::strncpy(i.ExchangeID, exchange.c_str(), sizeof i.ExchangeID - 1);
    std::strncpy(i.UnderlyingInstrID, underlying.c_str(), sizeof i.UnderlyingInstrID - 1);
    i.ProductClass = '2';
    i.OptionsType = type;
    i.StrikePrice = strike;
    return i;
}

PlatformStru_Position LongPosition(const std::string& id, const std::string& exchange, int closable)
{
    PlatformStru_Position p;
    // Zeroing comes first because strncpy copies at most size - 1 characters: the last byte stays
    // zero and ends an id that fills its array.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    std::strncpy(p.InstrumentID, id.c_str(), sizeof p.InstrumentID - 1);
    std::strncpy(p.ExchangeID, exchange.c_str(), sizeof p.ExchangeID - 1);
    std::strcpy(p.InvestorID, "880001");
    std::strcpy(p.Account, "880001");
    p.PosiDirection = '2';
    p.HedgeFlag = '1';
    p.CanCloseVolume = closable;
    return p;
}

} // namespace optiontest
