// A trading service answered from tables for the order entry's logic and windows, installed
// as the order entry's service and order sender while it lives.
#pragma once
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "shared/RecordFill.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/views/OrderTradeInfo.h"

class OrderInsertPanel;
class wxCheckBox;

namespace ordertest {

struct PositionRow {
    int total = 0, today = 0;
};
struct CloseRow {
    int close = 0, closeToday = 0;
};

class FakeOrderService : public CServiceProxy {
public:
    FakeOrderService();
    ~FakeOrderService() override;

    // (contract, direction '2'/'3') -> position; (contract, order direction '0'/'1') -> working closes.
    std::map<std::pair<std::string, char>, PositionRow> positions;
    std::map<std::pair<std::string, char>, CloseRow> closes;
    std::map<std::string, std::string> exchanges;      // contract -> exchange
    std::map<std::string, PlatformStru_DepthMarketData> quotes;
    std::set<int> enabledTypes = {7, 8, 9, 10};
    int platformType = 1;
    // What the sender received, and the answers it gives in turn (0 when they run out).
    std::vector<PlatformStru_InputOrder> sent;
    std::vector<int> answers;

    double funds = 100000;
    double marginByMoney = 0.1, commissionByMoney = 0.0001, commissionByVolume = 2;
    bool ratesKnown = true;
    // Stored margin records by contract (an option's trade cost); the others from the ratios above.
    std::map<std::string, PlatformStru_InstrumentMarginRate> marginRates;
    int GetAvailable(double& out) override
    {
        out = funds;
        return 0;
    }
    int GetMarginRate(const std::string& id, PlatformStru_InstrumentMarginRate& out) override
    {
        const auto it = marginRates.find(id);
        if (it != marginRates.end()) {
            out = it->second;
            return ratesKnown ? 0 : -1;
        }
        qm::stru::ZeroFill(out);
        out.LongMarginRatioByMoney = marginByMoney;
        return ratesKnown ? 0 : -1;
    }
    int GetCommissionRate(const std::string&, PlatformStru_InstrumentCommissionRate& out) override
    {
        qm::stru::ZeroFill(out);
        out.OpenRatioByMoney = commissionByMoney;
        out.OpenRatioByVolume = commissionByVolume;
        return ratesKnown ? 0 : -1;
    }
    int CheckMarginRate(const std::string&) override { return 0; }
    int CheckCommissionRate(const std::string&) override { return 0; }
    std::vector<PlatformStru_OrderInfo> orders;
    std::vector<std::string> cancelled;  // OrderSysIDs of the order actions, in order
    std::vector<int> actionAnswers;      // answers of the order actions in turn (0 when they run out)
    int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) override
    {
        out = orders;
        return (int)out.size();
    }
    int ReqOrderAction(CThostFtdcInputOrderActionField& action, int) override
    {
        cancelled.push_back(action.OrderSysID);
        return actionAnswers.size() >= cancelled.size() ? actionAnswers[cancelled.size() - 1] : 0;
    }
    int GetNextRequestID() override { return ++requestId; }
    int requestId = 0;

    std::vector<PlatformStru_Position> combPositions;
    int GetPositionCombs(std::vector<PlatformStru_Position>& out) override
    {
        out = combPositions;
        return (int)out.size();
    }
    int GetPositionData(const std::string& account, const std::string& id, char dir, char hedge,
                        PlatformStru_Position& out) override;
    int GetCloseOrderVolume(const std::string& account, const std::string& id, const char* dir, int& close,
                            int& closeToday, int& closeYesterday, char hedge) override;
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override;
    int GetInstrumentList(std::set<std::string>& out, std::string exchange) override;
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override;
    bool IsOrderTypeEnabled(int index) override { return enabledTypes.count(index) > 0; }
    int GetPlatformType() override { return platformType; }
    int GetBrokerIDUserID(std::string& user, std::string& broker, int) override;
    int GetAccountList(std::vector<std::string>& out) override;
    // (contract, action) of each quote subscription change.
    std::vector<std::pair<std::string, int>> subscriptions;
    void SetSubscribeStatus(const std::string& id, int, int action) override { subscriptions.push_back({id, action}); }
    std::vector<CThostFtdcParkedOrderField> parkedSent;
    int ReqParkedOrderInsert(CThostFtdcParkedOrderField& order, int) override
    {
        parkedSent.push_back(order);
        return 0;
    }
    std::map<std::string, char> productClasses;
    char GetProductClassType(const std::string& id) override
    {
        const auto it = productClasses.find(id);
        return it == productClasses.end() ? '1' : it->second;
    }
};

// Loads the settings with the risk prompts and the confirmation off, and gives the service
// rb2510 (SHFE, quoted at 3500 within 3400-3600) and the other contracts with their exchanges.
void PrepareOrderSettings(FakeOrderService& svc, const std::map<std::string, std::string>& others);

// Ticks the stop-loss/take-profit check of the panel as a click does; the check.
wxCheckBox* AttachStopPL(OrderInsertPanel* panel);

// The trade-information window: the messages shown (title, text).
struct RecordingTradeInfo : ITradeInfoDlg {
    std::vector<std::pair<std::string, std::string>> messages;  // title, text
    void AddMessage(const std::string& message, const std::string& title, bool popup) override
    {
        if (popup) messages.push_back({title, message});
    }
    void AddMessageWithKey(const std::string& message, const std::string& title, bool popup,
                           const std::string&) override
    {
        AddMessage(message, title, popup);
    }
};

// The title the log window shows for a logged record once the language gives titleKey the text
// "Other title" (a record holding the title's text keeps showing the old one).
std::string TitleInAnotherLanguage(const LogMessage& log, const std::string& titleKey);

// A quote with the last price, limits and volume; other prices unset.
PlatformStru_DepthMarketData Quote(const std::string& id, double last, double upper, double lower, int volume = 10);
// The position row of account 880001's speculative long rb2510 (volumes left 0).
PlatformStru_Position LongPositionRow();

} // namespace ordertest
