// What the over-band box reaches of the local order engine, the trade-information window,
// the order log and the beep.
#pragma once
#include "terminal/widgets/msgbox/YbMessageBox.h"

class CLocalOrderService;

class CLocalOrderBoxServices : public IYbMessageBoxServices {
public:
    // engine: the process's engine when null.
    explicit CLocalOrderBoxServices(CLocalOrderService* engine = nullptr) : m_engine(engine) {}

    bool ConvertServCondToLocal(const CThostFtdcInputOrderField& order) override;
    int ConvertPLDetailLegToLocal(int plDetailId, int leg) override;
    bool TradeInfoDlgExists() override;
    void AddTradeInfoMessage(const std::string& detailKey, const std::string& title, bool show) override;
    void PostTradeInfo(const std::string& title, const std::string& detail) override;
    void Beep(int value) override;

private:
    CLocalOrderService* Engine();
    CLocalOrderService* m_engine;
};
