// Options of order entry (element "Order").
#pragma once
#include <cstdint>

#include "terminal/config/BaseCfgMgr.h"
#include "terminal/config/CfgValue.h"

const int KEY_ORDER_DATA_MAX = 100;
const int ORDER_MULTI_DATA_MAX = 100;

// One keyboard quick order.
struct KeyOrderItem {
    char ShortKey[32];
    int32_t BuySell;    // 0 buy, 1 sell
    int32_t Price;      // 0 last, 1 bid, 2 ask
    int32_t OverPrice;  // ticks added to the price
    int32_t Action;     // 0 none, 1 to 9
    int32_t ActionArea; // 0 everywhere, 1 quotation table only
};

// The language keys of the actions after a quick order, codes 1 to 9 (code 0 does nothing).
extern const char* const kOrderActionKeys[9];

// A key that sets the volume as a multiple.
struct OrderMultiItem {
    char ShortKey[32];
    int32_t Volume;
};

// The nine frequent volumes share one modified flag and one origin.
struct CfgVolumes {
    int32_t v[9];
    bool modified;
    int32_t origin;
    bool NeedSave() const { return modified || origin == CFG_ORIGIN_USER; }
};

struct OrderCfg {
    CfgBool bBuy5Sell5;
    CfgBool bMouseInputInstrumentId;
    CfgBool bInputAbbreviation;
    CfgInt ContractListStyle;
    CfgBool bOrderConfirm;
    CfgBool bAutoOpenClose;
    CfgBool b13Change;
    CfgBool bReTrack;
    CfgBool bSimulate;
    CfgInt MKTPriceUse;
    CfgBool bMouseInputPrice;
    CfgBool bKeyBoardFastPrice;
    CfgBool bMouseInputVolume;
    CfgVolumes Volume;
    char OrderItem[5][64];
    CfgInt ProcessPositionType;
    CfgBool bOpenQuotKeyBoardOrder;
    CfgBool bSyncQuotPanel;
    CfgBool bReturnQuotTable;
    int32_t KeyOrderDataNum;
    KeyOrderItem KeyOrderData[KEY_ORDER_DATA_MAX];
    CfgInt ClickQuotTableAction;
    CfgInt DoubleClickQuotTableAction;
    CfgInt MouseFastOrderDirection;
    CfgBool bCtrlReverse;
    CfgBool bAlwaysOpen;
    CfgInt ClickPositionAction;
    CfgInt DoubleClickPositionAction;
    CfgInt PositionVolume;
    int32_t OrderMultiDataNum;
    OrderMultiItem OrderMultiData[ORDER_MULTI_DATA_MAX];
    CfgInt VolumeLimit;
    CfgInt DifferPrice;
    CfgInt ActionAfterOrder;
    CfgBool bOrderSuccessDlg;
    CfgBool bOrderSuccessSound;
    CfgBool bOrderFailDlg;
    CfgBool bOrderFailSound;
    CfgBool bReachUpperLimitDlg;
    CfgBool bReachUpperLimitSound;
    CfgBool bConventSuccessDlg;
    CfgBool bConventSuccessSound;
    CfgBool bConventFailDlg;
    CfgBool bConventFailSound;
    CfgBool bTradeDlg;
    CfgBool bTradeSound;
    CfgInt SellColor;
    CfgInt BuyColor;
    CfgChar BuyHotKey;
    CfgChar SellHotKey;
    CfgChar OpenOrderHotKey;
    CfgChar CloseTodayVolumnHotKey;
    CfgChar CloseOrderHotKey;
    CfgText20 OpenOrderBtnHotKey;
    CfgText20 OrderParkedBtnHotKey;
    CfgInt CursorPosAfterOrder;
    CfgInt AllNotHaveOppositePosition;
    CfgInt SomeHaveOppositePosition;
    CfgInt AllHaveOppositePosition;
    CfgInt MouseClosePositionStrategy;
    CfgInt CancelSameDirOpenOrderBeforeOrder;

    // Used entries of the two tables, kept within the tables.
    int KeyOrderCount() const;
    int OrderMultiCount() const;
};

class OrderCfgMgr : public BaseCfgMgr, public ShortcutKeyHolder {
public:
    OrderCfgMgr();
    ~OrderCfgMgr() override = default;

    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    void RemoveUsedKeys(ShortCutKeysMgr* keys) override;
    void CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) override;

    OrderCfg* GetCfg() { return &m_cfg; }

private:
    OrderCfg m_cfg;
};
