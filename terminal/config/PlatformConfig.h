// Process-wide deployment switches, read once at start-up from "platform.xml" beside the program.
// Each key is one global below, named after its element (product classes as Support_<key>, the
// Log switches in PlatformCfg::Log). Values start at their built-in defaults; Load replaces them.
// After the load they are only read, from any thread, without locks.
#pragma once
#include <cstdint>

namespace PlatformCfg {

// platform/OnRtnTrade
extern bool IsCalculate;
extern bool IsReq;
extern int32_t DelayBefReq;
extern int32_t MaxRecordReqPositionDetail;

// platform/ListCtrl
extern int32_t MaxItemCountForAutoResort;

// platform/ExtraFunction
extern bool PexalServicesHall;

// platform/Combination
extern bool UseComb;
extern int32_t DiscountCZCE;
extern int32_t DiscountDCE;
extern int32_t DiscountSHFE;
extern int32_t DiscountCFFEX;
extern int32_t UnwindPrioritiesCZCE;
extern int32_t UnwindPrioritiesDCE;
extern int32_t UnwindPrioritiesSHFE;
extern int32_t UnwindPrioritiesCFFEX;
extern bool GenerateCombQuotByLegQuot;
extern bool CalcuCombQuotOnLegQuot_LastPrice;
extern bool CalcuCombQuotOnLegQuot_Volume;
extern bool CalcuCombQuotOnLegQuot_AskBid;
extern bool CalcuCombQuotOnLegQuot_PreSettlementPrice;
extern bool CalcuCombQuotOnLegQuot_PreClosePrice;
extern bool CalcuCombQuotOnLegQuot_LImitPrice;

// platform/PlatformDataMgr
extern bool FreezeOrderUnknownStatus;
extern bool UseSettlementPriceToCalculateProfitAndMarginAsPossible;
extern bool StillQryOtherAsRtnProductRate_QryCommissionRate;

// platform/OrderType
extern bool UIOT_PANE_STANDARD;
extern bool UIOT_PANE_BATCH;
extern bool UIOT_PANE_CONDITION;
extern bool UIOT_PANE_FAKFOK;
extern bool UIOT_PANE_PROFIT;
extern bool UIOT_PANE_STOPLIMIT;
extern bool UIOT_CMD_REPLACEORDER;
extern bool UIOT_CMD_SIMULATEMARKET;
extern bool UIOT_CMD_PARKED;
extern bool UIOT_ITEM_HEDGE;
extern bool UIOT_ITEM_OPENCLOSE;
extern bool UIOT_ITEM_ACCOUNT;
extern bool UIOT_ITEM_CONDITION_LOCAL;
extern bool UIOT_ITEM_CONDITION_SERVER;
extern bool UIOT_ITEM_PARKED_LOCAL;
extern bool UIOT_ITEM_PARKED_SERVER;
extern bool UIOT_ITEM_PROFIT_LOCAL;
extern bool UIOT_ITEM_PROFIT_SERVER;

// platform/SupportProductClassType
extern bool Support_All;
extern bool Support_Futures;
extern bool Support_Options;
extern bool Support_Combination;
extern bool Support_Spot;
extern bool Support_EFP;

// platform/SubscribeQuot
extern int32_t MaxSubscribeCount;
extern int32_t MaxSubscribeCountInPlugins;

// platform/TradeParam
extern int32_t CloseTodaySupport_SHFE;
extern int32_t CloseTodaySupport_CZCE;
extern int32_t CloseTodaySupport_DCE;
extern int32_t CloseTodaySupport_CFFEX;
extern int32_t CloseSupport_SHFE;
extern int32_t CloseSupport_CZCE;
extern int32_t CloseSupport_DCE;
extern int32_t CloseSupport_CFFEX;

// platform/MultiAccount
extern bool NetVersion;
extern bool LocalVersion;

// platform/Test
extern bool SaveBusinessData;
extern bool PlayBusinessData;
extern bool LogThreadID;

// platform
extern int32_t RunMode;

// platform/Option
extern bool ReceiveForQuote;
extern int32_t AlertOptionPositionExpireDay;

// <any root>
extern bool AuthAsLogin;

// <any root>/TradeParam
extern int32_t RiskDegreeCalcuMode;
extern bool CalcuWithdrawQuota;
extern double WithdrawQuotaFactor;

// <any root>/SimulateTrade
extern bool IsMarketMakeSys;

// Log/<name> below any root: detailed log lines of the trading-layer callback or request.
namespace Log {
extern bool OnRspQryInstrument;
extern bool OnRspQryProduct;
extern bool CDataCenterpeekpackage;
extern bool OnRspQryTradingAccount;
extern bool OnRspQryTrade;
extern bool OnRspQryOrder;
extern bool OnRspQryInvestorPositionDetail;
extern bool OnRspQryInvestorPosition;
extern bool OnRspQryInvestorPositionCombineDetail;
extern bool OnRspQryContractBank;
extern bool OnRspQryTradingCode;
extern bool OnRspQryExecOrder;
extern bool OnRspQryAccountregister;
extern bool OnRspQryParkedOrder;
extern bool OnRspQryParkedOrderAction;
extern bool OnRspQryInstrumentCommissionRate;
extern bool OnRspQryInstrumentMarginRate;
extern bool OnRspQryOptionInstrCommRate;
extern bool OnRspQryOptionInstrTradeCost;
extern bool OnRspOrderInsert;
extern bool OnRspOrderAction;
extern bool OnRspParkedOrderInsert;
extern bool OnRspParkedOrderAction;
extern bool OnRspRemoveParkedOrder;
extern bool OnRspRemoveParkedOrderAction;
extern bool OnRspQryTransferSerial;
extern bool OnRspQrySettlementInfo;  // the statement's content in the log
extern bool OnRtnOrder;
extern bool OnRtnTrade;
extern bool OnErrRtnOrderInsert;
extern bool OnErrRtnOrderAction;
extern bool OnRtnInstrumentStatus;
extern bool OnRspFromBankToFutureByFuture;
extern bool OnRspFromFutureToBankByFuture;
extern bool OnRspQueryBankAccountMoneyByFuture;
extern bool ReqOrderInsert;
extern bool ReqParkedOrderInsert;
extern bool ReqParkedOrderAction;
extern bool ReqOrderAction;
extern bool ReqFromBankToFutureByFuture;
extern bool ReqQueryBankAccountMoneyByFuture;
extern bool QryQueue;
} // namespace Log

} // namespace PlatformCfg

class PlatformConfig {
public:
    // Reads "platform.xml" from the program's folder. A missing or unreadable file leaves every
    // built-in value; a root other than "platform" makes all keys but those below any root
    // count as missing. Called once, before any worker thread starts.
    static void Load();
    // Puts every value back to its built-in default (tests).
    static void ResetToBuiltIn();

    static bool IsCalculate() { return PlatformCfg::IsCalculate; }
    static bool IsReq() { return PlatformCfg::IsReq; }
    static int32_t DelayBefReq() { return PlatformCfg::DelayBefReq; }
    static int32_t MaxRecordReqPositionDetail() { return PlatformCfg::MaxRecordReqPositionDetail; }
    static bool FreezeOrderUnknownStatus() { return PlatformCfg::FreezeOrderUnknownStatus; }
    static bool UIOT_PANE_STANDARD() { return PlatformCfg::UIOT_PANE_STANDARD; }
    static bool UIOT_PANE_BATCH() { return PlatformCfg::UIOT_PANE_BATCH; }
    static bool UIOT_PANE_CONDITION() { return PlatformCfg::UIOT_PANE_CONDITION; }
    static bool UIOT_PANE_FAKFOK() { return PlatformCfg::UIOT_PANE_FAKFOK; }
    static bool UIOT_PANE_PROFIT() { return PlatformCfg::UIOT_PANE_PROFIT; }
    static bool UIOT_PANE_STOPLIMIT() { return PlatformCfg::UIOT_PANE_STOPLIMIT; }
    static bool UIOT_CMD_REPLACEORDER() { return PlatformCfg::UIOT_CMD_REPLACEORDER; }
    static bool UIOT_CMD_SIMULATEMARKET() { return PlatformCfg::UIOT_CMD_SIMULATEMARKET; }
    static bool UIOT_CMD_PARKED() { return PlatformCfg::UIOT_CMD_PARKED; }
    static bool UIOT_ITEM_HEDGE() { return PlatformCfg::UIOT_ITEM_HEDGE; }
    static bool UIOT_ITEM_OPENCLOSE() { return PlatformCfg::UIOT_ITEM_OPENCLOSE; }
    static bool UIOT_ITEM_ACCOUNT() { return PlatformCfg::UIOT_ITEM_ACCOUNT; }
    static bool UIOT_ITEM_CONDITION_LOCAL() { return PlatformCfg::UIOT_ITEM_CONDITION_LOCAL; }
    static bool UIOT_ITEM_CONDITION_SERVER() { return PlatformCfg::UIOT_ITEM_CONDITION_SERVER; }
    static bool UIOT_ITEM_PARKED_LOCAL() { return PlatformCfg::UIOT_ITEM_PARKED_LOCAL; }
    static bool UIOT_ITEM_PARKED_SERVER() { return PlatformCfg::UIOT_ITEM_PARKED_SERVER; }
    static bool UIOT_ITEM_PROFIT_LOCAL() { return PlatformCfg::UIOT_ITEM_PROFIT_LOCAL; }
    static bool UIOT_ITEM_PROFIT_SERVER() { return PlatformCfg::UIOT_ITEM_PROFIT_SERVER; }

    // 0 All, 1 Futures, 2 Options, 3 Combination, 4 Spot, 5 EFP; any other index gives false.
    static bool IsProductClassSupported(unsigned index);
};
