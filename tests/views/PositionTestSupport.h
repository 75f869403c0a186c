// Services, a registry and a top window for the position windows, answered from tables.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/views/PositionServices.h"

namespace positiontest {

PlatformStru_Position Position(const std::string& account, const std::string& instrument, char direction, int volume,
                               int recordId, int updateSeq = 1);
PlatformStru_PositionDetail Detail(const std::string& account, const std::string& instrument, const std::string& tradeId,
                                   int volume, int recordId, int updateSeq = 1);

// True once the checked radio button is drawn with its coloured mark (GTK animates the change).
bool RadioDrawnChecked(wxWindow* radio);

// The position operations of one account's service; each store has its own update sequence.
class FakePositionService : public CServiceProxy {
public:
    explicit FakePositionService(const std::string& account, int index = 0) : CServiceProxy(account, index, 1, 0) {}

    std::vector<PlatformStru_Position> positions, combs;
    std::vector<PlatformStru_PositionDetail> details;
    int positionSeq = 1, detailSeq = 1;
    bool extraKey = false;  // the instrument's keys come back one more than its records
    std::set<int> modules = {8104, 8105, 8109};
    bool plugins = false;
    bool combDerived = false;
    std::map<std::string, char> productClasses;
    std::vector<int> rateModes;
    std::vector<std::string> queries;                       // "position", "detail", "comb"
    std::map<int, GuiCallBackFunc> subscribed;              // business id -> callback of 8128
    std::vector<std::string> keyQueries, detailQueries;     // instruments asked for

    int GetPositions(std::vector<PlatformStru_Position>& out) override;
    int GetPositionCombs(std::vector<PlatformStru_Position>& out) override;
    int GetPositionKeysOfInstrument(const std::string& id, std::set<PositionKey>& keys,
                                    std::vector<PlatformStru_Position>& out, int& seq) override;
    int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) override;
    int GetPositionDetailsOfInstrument(const std::string& id, std::set<PositionDetailKey>& keys,
                                       std::vector<PlatformStru_PositionDetail>& out, int& seq) override;
    void GetPositionDetailInstruments(std::set<std::string>& out) override;
    bool HasCombDerivedDetail() override { return combDerived; }
    int SetRateReqMode(int mode) override;
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool) override;
    int UnSubscribeBusinessData(int BID, int GID) override;
    bool IsModuleSupported(int id) override { return modules.count(id) > 0; }
    bool IsPluginsEnabled() override { return plugins; }
    int GetPlatformType() override { return 1; }
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override;
    int GetMaxSubscribeCount() override { return 20; }
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField&, int) override;
    int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField&, int) override;
    int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField&, int) override;
};

// The registry of the fake services, in the order they were added; installed while it lives.
class FakeRegistry : public IPositionRegistry {
public:
    FakeRegistry() { SetPositionRegistryOverride(this); }
    ~FakeRegistry() override { SetPositionRegistryOverride(nullptr); }
    std::vector<FakePositionService*> services;
    IPlatformSingleSvr* current = nullptr;

    std::vector<IPlatformSingleSvr*> All() override { return {services.begin(), services.end()}; }
    std::vector<std::string> AccountNames() override;
    IPlatformSingleSvr* ByAccount(const std::string& account) override;
    IPlatformSingleSvr* ByIndex(int index) override;
    int IndexOf(IPlatformSingleSvr* svr) override;
    IPlatformSingleSvr* Current() override { return current; }
    bool Exists() override { return true; }
};

// The application's top window, recording what the position list hands over, in order.
class PositionTop : public wxFrame {
public:
    PositionTop();
    ~PositionTop() override;
    struct HandOver {
        std::string kind;     // "select", "position", "quick"
        int value = 0;        // event integer (position), entry value (quick), extra long (select)
        std::string name;     // entry name, or the position's instrument
        char direction = 0;
    };
    std::vector<HandOver> handovers;
};

} // namespace positiontest
