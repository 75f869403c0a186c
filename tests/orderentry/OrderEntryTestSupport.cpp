/*
 * Answers the order entry's queries from in-memory maps that a test fills, and records orders
 * handed to the sender instead of passing them on. Constructing the service installs it behind
 * three process-wide hooks and destroying it clears them, so it has to outlive the order entry
 * calls that use it, and two instances must not overlap. Lookups of positions, instruments and
 * quotes return 0 when a row exists, and -1 with the output untouched when it does not. The free
 * functions build sample records and bring the settings and the panel into a known state.
 */
#include "OrderEntryTestSupport.h"

#include <cstring>

#include <wx/checkbox.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/orderentry/OrderChange.h"
#include "terminal/orderentry/OrderInsertPanel.h"

namespace ordertest {

FakeOrderService::FakeOrderService() : CServiceProxy("880001", 0, 1, 0)
{
    SetOrderEntrySvrOverride(this);
    // The registry of the tests: this service holds its own account only.
    SetAccountSvrLookup([this](const std::string& account) -> IPlatformSingleSvr* {
        return account == GetAccount() ? this : nullptr;
    });
    SetOrderSender([this](PlatformStru_InputOrder& o) {
        sent.push_back(o);
        // The order is already stored here, so answer n belongs to order n: with answers {0, -2}
        // the second order gets -2 and a third gets 0.
        if (answers.size() >= sent.size()) return answers[sent.size() - 1];
        return 0;
    });
}

FakeOrderService::~FakeOrderService()
{
    // The account lookup and the sender hold this object's pointer, so they must be removed before
    // it is gone.
    SetOrderEntrySvrOverride(nullptr);
    SetAccountSvrLookup(nullptr);
    SetOrderSender(nullptr);
}

int FakeOrderService::GetPositionData(const std::string&, const std::string& id, char dir, char,
                                      PlatformStru_Position& out)
{
    const auto it = positions.find({id, dir});
    if (it == positions.end()) return -1;
    qm::stru::ZeroFill(out);
    out.Position = it->second.total;
    out.TodayPosition = it->second.today;
    return 0;
}

int FakeOrderService::GetCloseOrderVolume(const std::string&, const std::string& id, const char* dir, int& close,
                                          int& closeToday, int& closeYesterday, char)
{
    // A pair without a row means no working closes and still succeeds, unlike a missing position.
    const auto it = closes.find({id, *dir});
    close = it == closes.end() ? 0 : it->second.close;
    closeToday = it == closes.end() ? 0 : it->second.closeToday;
    closeYesterday = 0;
    return 0;
}

int FakeOrderService::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out)
{
    const auto it = exchanges.find(id);
    if (it == exchanges.end()) return -1;
    // Clearing the record first keeps both names terminated, since strncpy copies at most size - 1
    // characters.
    out = PlatformStru_InstrumentInfo{};
    std::strncpy(out.InstrumentID, id.c_str(), sizeof out.InstrumentID - 1);
    std::strncpy(out.ExchangeID, it->second.c_str(), sizeof out.ExchangeID - 1);
    out.PriceTick = 1;
    out.VolumeMultiple = 10;
    out.ProductClass = GetProductClassType(id);
    return 0;
}

int FakeOrderService::GetInstrumentList(std::set<std::string>& out, std::string)
{
    // Adds to the caller's set without emptying it, so the returned count includes names already
    // there.
    for (const auto& e : exchanges) out.insert(e.first);
    return (int)out.size();
}

int FakeOrderService::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out)
{
    const auto it = quotes.find(id);
    if (it == quotes.end()) return -1;
    out = it->second;
    return 0;
}

int FakeOrderService::GetBrokerIDUserID(std::string& user, std::string& broker, int)
{
    user = "880001";
    broker = "9999";
    return 0;
}

int FakeOrderService::GetAccountList(std::vector<std::string>& out)
{
    out = {"880001"};
    return 1;
}

PlatformStru_DepthMarketData Quote(const std::string& id, double last, double upper, double lower, int volume)
{
    PlatformStru_DepthMarketData q;
    std::strncpy(q.InstrumentID, id.c_str(), sizeof q.InstrumentID - 1);
    q.LastPrice = last;
    q.PreSettlementPrice = last;
    q.UpperLimitPrice = upper;
    q.LowerLimitPrice = lower;
    q.BidPrice1 = last - 1;
    q.AskPrice1 = last + 1;
    q.Volume = volume;
    return q;
}

void PrepareOrderSettings(FakeOrderService& svc, const std::map<std::string, std::string>& others)
{
    CfgMgr::GetInstance()->Load();
    OrderCfg* o = CfgMgr::GetInstance()->GetOrderCfg();
    // The overrides follow Load so that loaded values do not replace them.
    o->VolumeLimit.value = 0;
    o->DifferPrice.value = 0;
    o->bOrderConfirm.value = false;
    svc.exchanges = others;
    // Comes after the assignment, which replaces the whole map, so rb2510 is on SHFE even if
    // others lists it differently.
    svc.exchanges["rb2510"] = "SHFE";
    svc.quotes["rb2510"] = Quote("rb2510", 3500, 3600, 3400);
}

std::string TitleInAnotherLanguage(const LogMessage& log, const std::string& titleKey)
{
    CfgMgr::GetInstance()->GetLanguageTable()->Parse(titleKey + ",Other title\r\n");
    return CfgMgr::GetInstance()->GetText(log.Title);
}

PlatformStru_Position LongPositionRow()
{
    PlatformStru_Position p;
    qm::stru::ZeroFill(p);
    std::strcpy(p.InstrumentID, "rb2510");
    std::strcpy(p.Account, "880001");
    p.PosiDirection = '2';
    p.HedgeFlag = '1';
    return p;
}

wxCheckBox* AttachStopPL(OrderInsertPanel* panel)
{
    auto* check = static_cast<wxCheckBox*>(panel->FindWindow(ID_CHECK_STOP_PL));
    check->SetValue(true);
    // SetValue sends no event by itself, so the click's event is built by hand; ProcessEvent
    // handles it before this function returns.
    wxCommandEvent attach(wxEVT_CHECKBOX, ID_CHECK_STOP_PL);
    attach.SetInt(1);
    panel->GetEventHandler()->ProcessEvent(attach);
    return check;
}

} // namespace ordertest
