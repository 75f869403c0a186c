/*
 * Holds the deployment switches as plain globals and fills them from an XML file through one
 * table. Each row of kKeys ties an element path to the address of a global, its kind and its
 * built-in value; Read and SetBuiltIn use the kind to cast that address. Load makes one pass over
 * the table but holds back the rows that depend on other keys, and reads or overrides them at the
 * end. The globals have no locking, so Load and ResetToBuiltIn must run while no other thread uses
 * them.
 */
#include "terminal/config/PlatformConfig.h"

#include <string>
#include <vector>

#include "terminal/util/MyXML.h"

namespace PlatformCfg {

// The initial values here repeat the builtIn column of kKeys, and both must be changed together.
// Load relies on these when the file can't be used, ResetToBuiltIn on the table. DelayBefReq, for
// example, is 2 in both places.
bool IsCalculate = true;
bool IsReq = true;
int32_t DelayBefReq = 2;
int32_t MaxRecordReqPositionDetail = 500;

int32_t MaxItemCountForAutoResort = 200;

bool PexalServicesHall = false;

// Also decides whether Load looks at FreezeOrderUnknownStatus at all.
bool UseComb = false;
int32_t DiscountCZCE = 3;
int32_t DiscountDCE = 3;
int32_t DiscountSHFE = 4;
int32_t DiscountCFFEX = 0;
int32_t UnwindPrioritiesCZCE = 1;
int32_t UnwindPrioritiesDCE = 0;
int32_t UnwindPrioritiesSHFE = 0;
int32_t UnwindPrioritiesCFFEX = 0;
bool GenerateCombQuotByLegQuot = false;
bool CalcuCombQuotOnLegQuot_LastPrice = true;
bool CalcuCombQuotOnLegQuot_Volume = false;
bool CalcuCombQuotOnLegQuot_AskBid = false;
bool CalcuCombQuotOnLegQuot_PreSettlementPrice = false;
bool CalcuCombQuotOnLegQuot_PreClosePrice = false;
bool CalcuCombQuotOnLegQuot_LImitPrice = false;

// Stays at its current value when UseComb ends up false, even if the file sets it.
bool FreezeOrderUnknownStatus = false;
bool UseSettlementPriceToCalculateProfitAndMarginAsPossible = false;
bool StillQryOtherAsRtnProductRate_QryCommissionRate = false;

bool UIOT_PANE_STANDARD = true;
bool UIOT_PANE_BATCH = true;
bool UIOT_PANE_CONDITION = true;
bool UIOT_PANE_FAKFOK = true;
bool UIOT_PANE_PROFIT = false;
bool UIOT_PANE_STOPLIMIT = true;
bool UIOT_CMD_REPLACEORDER = false;
bool UIOT_CMD_SIMULATEMARKET = false;
bool UIOT_CMD_PARKED = true;
bool UIOT_ITEM_HEDGE = true;
bool UIOT_ITEM_OPENCLOSE = true;
bool UIOT_ITEM_ACCOUNT = false;
bool UIOT_ITEM_CONDITION_LOCAL = true;
bool UIOT_ITEM_CONDITION_SERVER = true;
bool UIOT_ITEM_PARKED_LOCAL = true;
bool UIOT_ITEM_PARKED_SERVER = true;
bool UIOT_ITEM_PROFIT_LOCAL = true;
bool UIOT_ITEM_PROFIT_SERVER = true;

// An ordinary flag of its own: setting it doesn't change the other Support_ values, and
// IsProductClassSupported reports it only for index 0.
bool Support_All = false;
bool Support_Futures = true;
bool Support_Options = false;
bool Support_Combination = true;
bool Support_Spot = false;
bool Support_EFP = false;

int32_t MaxSubscribeCount = 20;
int32_t MaxSubscribeCountInPlugins = 10;

int32_t CloseTodaySupport_SHFE = 1;
int32_t CloseTodaySupport_CZCE = 0;
int32_t CloseTodaySupport_DCE = 0;
int32_t CloseTodaySupport_CFFEX = 0;
int32_t CloseSupport_SHFE = 2;
int32_t CloseSupport_CZCE = 1;
int32_t CloseSupport_DCE = 1;
int32_t CloseSupport_CFFEX = 1;

bool NetVersion = false;
bool LocalVersion = false;

bool SaveBusinessData = false;
bool PlayBusinessData = false;
bool LogThreadID = false;

// Only 2 and 3 let Load read the Option group. The built-in 1 therefore leaves those keys unread.
int32_t RunMode = 1;

bool ReceiveForQuote = false;
// The 30 lasts only while no valid file has been loaded, or as the fallback handed to the read in
// run modes 2 and 3. In the other modes Load sets it to 0.
int32_t AlertOptionPositionExpireDay = 30;

bool AuthAsLogin = false;

// These three share the TradeParam group with the CloseTodaySupport and CloseSupport keys, but
// their rows have underPlatform false, so they are found below any root.
int32_t RiskDegreeCalcuMode = 0;
bool CalcuWithdrawQuota = false;
// The one floating-point setting, and the reason for the Decimal kind.
double WithdrawQuotaFactor = 0.8;

bool IsMarketMakeSys = false;

namespace Log {
// The nested namespace keeps these flags apart from similar names elsewhere. "OnRtnTrade", for
// instance, is a flag here and also the name of the group that holds IsCalculate.
bool OnRspQryInstrument = false;
bool OnRspQryProduct = false;
bool CDataCenterpeekpackage = false;
bool OnRspQryTradingAccount = false;
bool OnRspQryTrade = false;
bool OnRspQryOrder = false;
bool OnRspQryInvestorPositionDetail = false;
bool OnRspQryInvestorPosition = false;
bool OnRspQryInvestorPositionCombineDetail = false;
bool OnRspQryContractBank = false;
bool OnRspQryTradingCode = false;
bool OnRspQryExecOrder = false;
bool OnRspQryAccountregister = false;
bool OnRspQryParkedOrder = false;
bool OnRspQryParkedOrderAction = false;
bool OnRspQryInstrumentCommissionRate = false;
bool OnRspQryInstrumentMarginRate = false;
bool OnRspQryOptionInstrCommRate = false;
bool OnRspQryOptionInstrTradeCost = false;
bool OnRspOrderInsert = false;
bool OnRspOrderAction = false;
bool OnRspParkedOrderInsert = false;
bool OnRspParkedOrderAction = false;
bool OnRspRemoveParkedOrder = false;
bool OnRspRemoveParkedOrderAction = false;
bool OnRspQryTransferSerial = false;
bool OnRspQrySettlementInfo = false;
bool OnRtnOrder = false;
bool OnRtnTrade = false;
bool OnErrRtnOrderInsert = false;
bool OnErrRtnOrderAction = false;
bool OnRtnInstrumentStatus = false;
bool OnRspFromBankToFutureByFuture = false;
bool OnRspFromFutureToBankByFuture = false;
bool OnRspQueryBankAccountMoneyByFuture = false;
bool ReqOrderInsert = false;
bool ReqParkedOrderInsert = false;
bool ReqParkedOrderAction = false;
bool ReqOrderAction = false;
bool ReqFromBankToFutureByFuture = false;
bool ReqQueryBankAccountMoneyByFuture = false;
bool QryQueue = false;
} // namespace Log

} // namespace PlatformCfg

namespace {

// Decides both the type behind Key::value and how a read treats it. The Kept kinds write only when
// GetXmlInt reports success, so otherwise the global keeps what it had. The other three assign on
// every read, whatever the helper returns.
enum Kind { KeptSwitch, KeptNumber, Number, Switch, Decimal };

// One row per setting. Nothing checks at compile time that kind fits the global behind value,
// because the address is stored as void*: the switch kinds need a bool, the number kinds an
// int32_t and Decimal a double. A wrong pairing would write through the wrong type.
struct Key {
    // Must not be null, since Read looks at its first character to tell whether there is a group.
    const char* group; // "" for a key right below the root
    const char* name;
    Kind kind;
    bool underPlatform; // looked up only below a root named "platform"
    void* value;
    // A double can hold every int32_t exactly, so one field serves all kinds. Switches use 0 and
    // 1.
    double builtIn;
};

// A new setting needs a row here, a definition above and an extern in the header; without the row
// it is neither loaded nor reset. Row order doesn't affect the result, because Load postpones the
// rows that depend on UseComb and RunMode. A row put in the "Option" group automatically comes
// under the RunMode condition.
const Key kKeys[] = {
    {"OnRtnTrade", "IsCalculate", KeptSwitch, true, &PlatformCfg::IsCalculate, 1},
    {"OnRtnTrade", "IsReq", KeptSwitch, true, &PlatformCfg::IsReq, 1},
    {"OnRtnTrade", "DelayBefReq", KeptNumber, true, &PlatformCfg::DelayBefReq, 2},
    {"OnRtnTrade", "MaxRecordReqPositionDetail", KeptNumber, true, &PlatformCfg::MaxRecordReqPositionDetail, 500},
    {"ListCtrl", "MaxItemCountForAutoResort", KeptNumber, true, &PlatformCfg::MaxItemCountForAutoResort, 200},
    {"ExtraFunction", "PexalServicesHall", KeptSwitch, true, &PlatformCfg::PexalServicesHall, 0},
    {"Combination", "UseComb", Switch, true, &PlatformCfg::UseComb, 0},
    {"Combination", "DiscountCZCE", Number, true, &PlatformCfg::DiscountCZCE, 3},
    {"Combination", "DiscountDCE", Number, true, &PlatformCfg::DiscountDCE, 3},
    {"Combination", "DiscountSHFE", Number, true, &PlatformCfg::DiscountSHFE, 4},
    {"Combination", "DiscountCFFEX", Number, true, &PlatformCfg::DiscountCFFEX, 0},
    {"Combination", "UnwindPrioritiesCZCE", Number, true, &PlatformCfg::UnwindPrioritiesCZCE, 1},
    {"Combination", "UnwindPrioritiesDCE", Number, true, &PlatformCfg::UnwindPrioritiesDCE, 0},
    {"Combination", "UnwindPrioritiesSHFE", Number, true, &PlatformCfg::UnwindPrioritiesSHFE, 0},
    {"Combination", "UnwindPrioritiesCFFEX", Number, true, &PlatformCfg::UnwindPrioritiesCFFEX, 0},
    {"Combination", "GenerateCombQuotByLegQuot", Switch, true, &PlatformCfg::GenerateCombQuotByLegQuot, 0},
    {"Combination", "CalcuCombQuotOnLegQuot_LastPrice", Switch, true, &PlatformCfg::CalcuCombQuotOnLegQuot_LastPrice, 1},
    {"Combination", "CalcuCombQuotOnLegQuot_Volume", Switch, true, &PlatformCfg::CalcuCombQuotOnLegQuot_Volume, 0},
    {"Combination", "CalcuCombQuotOnLegQuot_AskBid", Switch, true, &PlatformCfg::CalcuCombQuotOnLegQuot_AskBid, 0},
    {"Combination", "CalcuCombQuotOnLegQuot_PreSettlementPrice", Switch, true, &PlatformCfg::CalcuCombQuotOnLegQuot_PreSettlementPrice, 0},
    {"Combination", "CalcuCombQuotOnLegQuot_PreClosePrice", Switch, true, &PlatformCfg::CalcuCombQuotOnLegQuot_PreClosePrice, 0},
    {"Combination", "CalcuCombQuotOnLegQuot_LImitPrice", Switch, true, &PlatformCfg::CalcuCombQuotOnLegQuot_LImitPrice, 0},
    {"PlatformDataMgr", "FreezeOrderUnknownStatus", KeptSwitch, true, &PlatformCfg::FreezeOrderUnknownStatus, 0},
    {"PlatformDataMgr", "UseSettlementPriceToCalculateProfitAndMarginAsPossible", Switch, true, &PlatformCfg::UseSettlementPriceToCalculateProfitAndMarginAsPossible, 0},
    {"PlatformDataMgr", "StillQryOtherAsRtnProductRate_QryCommissionRate", Switch, true, &PlatformCfg::StillQryOtherAsRtnProductRate_QryCommissionRate, 0},
    {"OrderType", "UIOT_PANE_STANDARD", KeptSwitch, true, &PlatformCfg::UIOT_PANE_STANDARD, 1},
    {"OrderType", "UIOT_PANE_BATCH", KeptSwitch, true, &PlatformCfg::UIOT_PANE_BATCH, 1},
    {"OrderType", "UIOT_PANE_CONDITION", KeptSwitch, true, &PlatformCfg::UIOT_PANE_CONDITION, 1},
    {"OrderType", "UIOT_PANE_FAKFOK", KeptSwitch, true, &PlatformCfg::UIOT_PANE_FAKFOK, 1},
    {"OrderType", "UIOT_PANE_PROFIT", KeptSwitch, true, &PlatformCfg::UIOT_PANE_PROFIT, 0},
    {"OrderType", "UIOT_PANE_STOPLIMIT", KeptSwitch, true, &PlatformCfg::UIOT_PANE_STOPLIMIT, 1},
    {"OrderType", "UIOT_CMD_REPLACEORDER", KeptSwitch, true, &PlatformCfg::UIOT_CMD_REPLACEORDER, 0},
    {"OrderType", "UIOT_CMD_SIMULATEMARKET", KeptSwitch, true, &PlatformCfg::UIOT_CMD_SIMULATEMARKET, 0},
    {"OrderType", "UIOT_CMD_PARKED", KeptSwitch, true, &PlatformCfg::UIOT_CMD_PARKED, 1},
    {"OrderType", "UIOT_ITEM_HEDGE", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_HEDGE, 1},
    {"OrderType", "UIOT_ITEM_OPENCLOSE", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_OPENCLOSE, 1},
    {"OrderType", "UIOT_ITEM_ACCOUNT", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_ACCOUNT, 0},
    {"OrderType", "UIOT_ITEM_CONDITION_LOCAL", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_CONDITION_LOCAL, 1},
    {"OrderType", "UIOT_ITEM_CONDITION_SERVER", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_CONDITION_SERVER, 1},
    {"OrderType", "UIOT_ITEM_PARKED_LOCAL", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_PARKED_LOCAL, 1},
    {"OrderType", "UIOT_ITEM_PARKED_SERVER", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_PARKED_SERVER, 1},
    {"OrderType", "UIOT_ITEM_PROFIT_LOCAL", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_PROFIT_LOCAL, 1},
    {"OrderType", "UIOT_ITEM_PROFIT_SERVER", KeptSwitch, true, &PlatformCfg::UIOT_ITEM_PROFIT_SERVER, 1},
    {"SupportProductClassType", "All", KeptSwitch, true, &PlatformCfg::Support_All, 0},
    {"SupportProductClassType", "Futures", KeptSwitch, true, &PlatformCfg::Support_Futures, 1},
    {"SupportProductClassType", "Options", KeptSwitch, true, &PlatformCfg::Support_Options, 0},
    {"SupportProductClassType", "Combination", KeptSwitch, true, &PlatformCfg::Support_Combination, 1},
    {"SupportProductClassType", "Spot", KeptSwitch, true, &PlatformCfg::Support_Spot, 0},
    {"SupportProductClassType", "EFP", KeptSwitch, true, &PlatformCfg::Support_EFP, 0},
    {"SubscribeQuot", "MaxSubscribeCount", Number, true, &PlatformCfg::MaxSubscribeCount, 20},
    {"SubscribeQuot", "MaxSubscribeCountInPlugins", Number, true, &PlatformCfg::MaxSubscribeCountInPlugins, 10},
    {"TradeParam", "CloseTodaySupport_SHFE", Number, true, &PlatformCfg::CloseTodaySupport_SHFE, 1},
    {"TradeParam", "CloseTodaySupport_CZCE", Number, true, &PlatformCfg::CloseTodaySupport_CZCE, 0},
    {"TradeParam", "CloseTodaySupport_DCE", Number, true, &PlatformCfg::CloseTodaySupport_DCE, 0},
    {"TradeParam", "CloseTodaySupport_CFFEX", Number, true, &PlatformCfg::CloseTodaySupport_CFFEX, 0},
    {"TradeParam", "CloseSupport_SHFE", Number, true, &PlatformCfg::CloseSupport_SHFE, 2},
    {"TradeParam", "CloseSupport_CZCE", Number, true, &PlatformCfg::CloseSupport_CZCE, 1},
    {"TradeParam", "CloseSupport_DCE", Number, true, &PlatformCfg::CloseSupport_DCE, 1},
    {"TradeParam", "CloseSupport_CFFEX", Number, true, &PlatformCfg::CloseSupport_CFFEX, 1},
    {"MultiAccount", "NetVersion", Switch, true, &PlatformCfg::NetVersion, 0},
    {"MultiAccount", "LocalVersion", Switch, true, &PlatformCfg::LocalVersion, 0},
    {"Test", "SaveBusinessData", Switch, true, &PlatformCfg::SaveBusinessData, 0},
    {"Test", "PlayBusinessData", Switch, true, &PlatformCfg::PlayBusinessData, 0},
    {"Test", "LogThreadID", Switch, true, &PlatformCfg::LogThreadID, 0},
    {"", "RunMode", Number, true, &PlatformCfg::RunMode, 1},
    {"Option", "ReceiveForQuote", Switch, true, &PlatformCfg::ReceiveForQuote, 0},
    {"Option", "AlertOptionPositionExpireDay", Number, true, &PlatformCfg::AlertOptionPositionExpireDay, 30},
    {"", "AuthAsLogin", Switch, false, &PlatformCfg::AuthAsLogin, 0},
    {"TradeParam", "RiskDegreeCalcuMode", Number, false, &PlatformCfg::RiskDegreeCalcuMode, 0},
    {"TradeParam", "CalcuWithdrawQuota", Switch, false, &PlatformCfg::CalcuWithdrawQuota, 0},
    {"TradeParam", "WithdrawQuotaFactor", Decimal, false, &PlatformCfg::WithdrawQuotaFactor, 0.8},
    {"SimulateTrade", "IsMarketMakeSys", Switch, false, &PlatformCfg::IsMarketMakeSys, 0},
    {"Log", "OnRspQryInstrument", Switch, false, &PlatformCfg::Log::OnRspQryInstrument, 0},
    {"Log", "OnRspQryProduct", Switch, false, &PlatformCfg::Log::OnRspQryProduct, 0},
    {"Log", "CDataCenterpeekpackage", Switch, false, &PlatformCfg::Log::CDataCenterpeekpackage, 0},
    {"Log", "OnRspQryTradingAccount", Switch, false, &PlatformCfg::Log::OnRspQryTradingAccount, 0},
    {"Log", "OnRspQryTrade", Switch, false, &PlatformCfg::Log::OnRspQryTrade, 0},
    {"Log", "OnRspQryOrder", Switch, false, &PlatformCfg::Log::OnRspQryOrder, 0},
    {"Log", "OnRspQryInvestorPositionDetail", Switch, false, &PlatformCfg::Log::OnRspQryInvestorPositionDetail, 0},
    {"Log", "OnRspQryInvestorPosition", Switch, false, &PlatformCfg::Log::OnRspQryInvestorPosition, 0},
    {"Log", "OnRspQryInvestorPositionCombineDetail", Switch, false, &PlatformCfg::Log::OnRspQryInvestorPositionCombineDetail, 0},
    {"Log", "OnRspQryContractBank", Switch, false, &PlatformCfg::Log::OnRspQryContractBank, 0},
    {"Log", "OnRspQryTradingCode", Switch, false, &PlatformCfg::Log::OnRspQryTradingCode, 0},
    {"Log", "OnRspQryExecOrder", Switch, false, &PlatformCfg::Log::OnRspQryExecOrder, 0},
    {"Log", "OnRspQryAccountregister", Switch, false, &PlatformCfg::Log::OnRspQryAccountregister, 0},
    {"Log", "OnRspQryParkedOrder", Switch, false, &PlatformCfg::Log::OnRspQryParkedOrder, 0},
    {"Log", "OnRspQryParkedOrderAction", Switch, false, &PlatformCfg::Log::OnRspQryParkedOrderAction, 0},
    {"Log", "OnRspQryInstrumentCommissionRate", Switch, false, &PlatformCfg::Log::OnRspQryInstrumentCommissionRate, 0},
    {"Log", "OnRspQryInstrumentMarginRate", Switch, false, &PlatformCfg::Log::OnRspQryInstrumentMarginRate, 0},
    {"Log", "OnRspQryOptionInstrCommRate", Switch, false, &PlatformCfg::Log::OnRspQryOptionInstrCommRate, 0},
    {"Log", "OnRspQryOptionInstrTradeCost", Switch, false, &PlatformCfg::Log::OnRspQryOptionInstrTradeCost, 0},
    {"Log", "OnRspOrderInsert", Switch, false, &PlatformCfg::Log::OnRspOrderInsert, 0},
    {"Log", "OnRspOrderAction", Switch, false, &PlatformCfg::Log::OnRspOrderAction, 0},
    {"Log", "OnRspParkedOrderInsert", Switch, false, &PlatformCfg::Log::OnRspParkedOrderInsert, 0},
    {"Log", "OnRspParkedOrderAction", Switch, false, &PlatformCfg::Log::OnRspParkedOrderAction, 0},
    {"Log", "OnRspRemoveParkedOrder", Switch, false, &PlatformCfg::Log::OnRspRemoveParkedOrder, 0},
    {"Log", "OnRspRemoveParkedOrderAction", Switch, false, &PlatformCfg::Log::OnRspRemoveParkedOrderAction, 0},
    {"Log", "OnRspQryTransferSerial", Switch, false, &PlatformCfg::Log::OnRspQryTransferSerial, 0},
    {"Log", "OnRspQrySettlementInfo", Switch, false, &PlatformCfg::Log::OnRspQrySettlementInfo, 0},
    {"Log", "OnRtnOrder", Switch, false, &PlatformCfg::Log::OnRtnOrder, 0},
    {"Log", "OnRtnTrade", Switch, false, &PlatformCfg::Log::OnRtnTrade, 0},
    {"Log", "OnErrRtnOrderInsert", Switch, false, &PlatformCfg::Log::OnErrRtnOrderInsert, 0},
    {"Log", "OnErrRtnOrderAction", Switch, false, &PlatformCfg::Log::OnErrRtnOrderAction, 0},
    {"Log", "OnRtnInstrumentStatus", Switch, false, &PlatformCfg::Log::OnRtnInstrumentStatus, 0},
    {"Log", "OnRspFromBankToFutureByFuture", Switch, false, &PlatformCfg::Log::OnRspFromBankToFutureByFuture, 0},
    {"Log", "OnRspFromFutureToBankByFuture", Switch, false, &PlatformCfg::Log::OnRspFromFutureToBankByFuture, 0},
    {"Log", "OnRspQueryBankAccountMoneyByFuture", Switch, false, &PlatformCfg::Log::OnRspQueryBankAccountMoneyByFuture, 0},
    {"Log", "ReqOrderInsert", Switch, false, &PlatformCfg::Log::ReqOrderInsert, 0},
    {"Log", "ReqParkedOrderInsert", Switch, false, &PlatformCfg::Log::ReqParkedOrderInsert, 0},
    {"Log", "ReqParkedOrderAction", Switch, false, &PlatformCfg::Log::ReqParkedOrderAction, 0},
    {"Log", "ReqOrderAction", Switch, false, &PlatformCfg::Log::ReqOrderAction, 0},
    {"Log", "ReqFromBankToFutureByFuture", Switch, false, &PlatformCfg::Log::ReqFromBankToFutureByFuture, 0},
    {"Log", "ReqQueryBankAccountMoneyByFuture", Switch, false, &PlatformCfg::Log::ReqQueryBankAccountMoneyByFuture, 0},
    {"Log", "QryQueue", Switch, false, &PlatformCfg::Log::QryQueue, 0},
};

// Works from the table alone and never touches the file. The Kept kinds differ from the plain ones
// only in reading, so here they share a branch. A switch row with builtIn 1 gives true, and a
// number row with 500 gives the int32_t 500.
void SetBuiltIn(const Key& k)
{
    switch (k.kind) {
    case KeptSwitch:
    case Switch:
        *static_cast<bool*>(k.value) = k.builtIn != 0;
        break;
    case KeptNumber:
    case Number:
        *static_cast<int32_t*>(k.value) = static_cast<int32_t>(k.builtIn);
        break;
    case Decimal:
        *static_cast<double*>(k.value) = k.builtIn;
        break;
    }
}

// Turns a row into an element path and stores the result in its global. It doesn't check
// dependencies between keys; Load must call it in the right order.
void Read(const CMyXML& doc, const Key& k)
{
    // A null root stands for any root element, as the keys with underPlatform false need.
    const char* root = k.underPlatform ? "platform" : nullptr;
    // A grouped key has two levels below the root and an ungrouped one has a single level.
    // "Combination" with "UseComb" gives platform/Combination/UseComb, while "" with "RunMode"
    // moves the name up to n1 and leaves n2 null, giving platform/RunMode.
    const char* n1 = *k.group ? k.group : k.name;
    const char* n2 = *k.group ? k.name : nullptr;
    int v = 0;
    switch (k.kind) {
    case KeptSwitch:
        // Any nonzero number counts as true, so 2 switches the key on just as 1 does. On failure
        // the bool isn't touched.
        if (GetXmlInt(v, doc, root, n1, n2)) *static_cast<bool*>(k.value) = v != 0;
        break;
    case KeptNumber:
        // The number is stored as read, with no range check, so code using the setting must cope
        // with negative or very large values.
        if (GetXmlInt(v, doc, root, n1, n2)) *static_cast<int32_t*>(k.value) = v;
        break;
    // Passes the built-in value as the fallback instead of keeping the present one. For these keys
    // a second load doesn't depend on what the first one stored.
    case Number:
        *static_cast<int32_t*>(k.value) = GetXmlIntDef(doc, root, static_cast<int32_t>(k.builtIn), n1, n2);
        break;
    // GetXmlBool isn't given the row's builtIn, so its result alone decides the value, and
    // whatever the global held before is overwritten.
    case Switch:
        *static_cast<bool*>(k.value) = GetXmlBool(doc, root, n1, n2);
        break;
    // The helper gets only the document and the fallback; the row's group, name and root are not
    // used. It fits WithdrawQuotaFactor alone, so another Decimal key would need its own way of
    // reading.
    case Decimal:
        *static_cast<double*>(k.value) = ReadWithdrawQuotaFactor(doc, k.builtIn);
        break;
    }
}

// Finds a row by the address of its global, which is unique in the table, so changing the XML name
// of a key doesn't break the special handling in Load.
bool IsKey(const Key& k, const void* value) { return k.value == value; }

} // namespace

void PlatformConfig::ResetToBuiltIn()
{
    // Covers the postponed keys as well, without their conditions. Calling this before a repeated
    // Load matters for the Kept kinds, which would otherwise carry over values from the earlier
    // file.
    for (const Key& k : kKeys) SetBuiltIn(k);
}

void PlatformConfig::Load()
{
    const CMyXML doc("platform.xml", false, false);
    // Returns before the RunMode step too, so with no usable file AlertOptionPositionExpireDay
    // remains 30, whereas a valid file with RunMode 1 makes it 0.
    if (!doc.IsValid()) return;
    // Read after the keys they depend on.
    const Key* freeze = nullptr;
    // Holds pointers into kKeys, which stay valid because the table is a constant with static
    // lifetime.
    std::vector<const Key*> option;
    // Every independent key is read here, including UseComb and RunMode, so both are final before
    // the conditions below test them. The dependent rows are only remembered.
    for (const Key& k : kKeys) {
        if (IsKey(k, &PlatformCfg::FreezeOrderUnknownStatus))
            freeze = &k;
        else if (std::string(k.group) == "Option")
            option.push_back(&k);
        else
            Read(doc, k);
    }
    // With UseComb false the row is skipped, so a file that sets FreezeOrderUnknownStatus to 1 has
    // no effect. With UseComb true it is still a Kept key and changes only if the read succeeds.
    if (freeze && PlatformCfg::UseComb) Read(doc, *freeze);
    // With RunMode 2 and AlertOptionPositionExpireDay 15 in the file, the setting becomes 15. With
    // RunMode 1 the same file gives 0.
    if (PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3) {
        for (const Key* k : option) Read(doc, *k);
    } else {
        // Both must be set explicitly: skipping the rows alone would leave the initial 30 days in
        // place.
        PlatformCfg::ReceiveForQuote = false;
        PlatformCfg::AlertOptionPositionExpireDay = 0;
    }
}

// Reads the globals at each call, so the answer follows the last load or reset. The numbering is a
// contract with callers, so a new class should take a new index and leave the existing ones alone.
bool PlatformConfig::IsProductClassSupported(unsigned index)
{
    using namespace PlatformCfg;
    switch (index) {
    case 0: return Support_All;
    case 1: return Support_Futures;
    case 2: return Support_Options;
    case 3: return Support_Combination;
    case 4: return Support_Spot;
    case 5: return Support_EFP;
    // Because index is unsigned, a negative int passed in becomes a very large number and also
    // ends here.
    default: return false;
    }
}
