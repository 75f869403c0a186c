/*
 * Holds the order-entry settings in one plain record, m_cfg, and moves them to and from the
 * "Order" element. The constructor fills in defaults, and each load writes over them, so a user
 * file read after a system file wins where both give a value. Single settings pass through the
 * ORDER_ITEMS macros, shared by loading and saving; volumes, order items and the two key tables
 * are handled by hand. RemoveUsedKeys and CheckKeyConflicts then pass the shortcut keys in the
 * record to a ShortCutKeysMgr.
 */
#include "terminal/config/OrderCfgMgr.h"

#include <cstring>
#include <string>
#include <tinyxml.h>

#include "terminal/config/CfgXml.h"
#include "terminal/config/ShortCutKeysMgr.h"

const char* const kOrderActionKeys[9] = {"SEND_ORDER_WITH__CONFIRM",
                                         "SEND_ORDER_NOT_WITH__CONFIRM",
                                         "DO_NOT_MOVE_FOCUS_AFTER_ORDER_SEND",
                                         "FOCUS_MOVE_TO_CONTRACTID_FIELD_AFTER_ORDER_SEND",
                                         "FOCUS_MOVE_TO_BUYSELL_FIELD_AFTER_ORDER_SEND",
                                         "FOCUS_MOVE_TO_OPENCLOSE_FIELD_AFTER_ORDER_SEND",
                                         "FOCUS_MOVE_TO_VOLUMN_FIELD_AFTER_ORDER_SEND",
                                         "FOCUS_MOVE_TO_PRICE_FIELD_AFTER_ORDER_SEND",
                                         "FOCUS_MOVE_TO_OPEN_ORDER_BUTTON_AFTER_ORDER_SEND"};

namespace {

const char* const kElement = "Order";
// A key order row is loaded only if it has all of these attributes. The list must match the ones
// LoadFromXml reads and SaveToXml writes.
const char* const kKeyOrderAttrs[6] = {"ShortKey", "BuySell", "Price", "OverPrice", "Action", "ActionArea"};

// Keeps a count within its array: with max 10, -1 gives 0, 7 stays 7 and 12 gives 10.
int ClampCount(int32_t n, int max) {
    return n < 0 ? 0 : (n > max ? max : n);
}

// Save order, part by part; the lists and groups go between the parts.
#define ORDER_ITEMS_HEAD(c)                                                                        \
    CfgItem("bMouseInputInstrumentId", c.bMouseInputInstrumentId), CfgItem("bBuy5Sell5", c.bBuy5Sell5), \
        CfgItem("bInputAbbreviation", c.bInputAbbreviation), CfgItem("ContractListStyle", c.ContractListStyle), \
        CfgItem("bOrderConfirm", c.bOrderConfirm), CfgItem("bAutoOpenClose", c.bAutoOpenClose),         \
        CfgItem("b13Change", c.b13Change), CfgItem("bReTrack", c.bReTrack), CfgItem("bSimulate", c.bSimulate), \
        CfgItem("MKTPriceUse", c.MKTPriceUse), CfgItem("bMouseInputPrice", c.bMouseInputPrice),         \
        CfgItem("bKeyBoardFastPrice", c.bKeyBoardFastPrice), CfgItem("bMouseInputVolume", c.bMouseInputVolume)
// Each part expands to a comma-separated list without a final comma, so parts can be joined inside
// an array initializer. A new setting needs an entry in one part and a default in the constructor;
// both directions then use the same element name.
#define ORDER_ITEMS_QUICK(c)                                                                        \
    CfgItem("ProcessPositionType", c.ProcessPositionType),                                          \
        CfgItem("bOpenQuotKeyBoardOrder", c.bOpenQuotKeyBoardOrder), CfgItem("bSyncQuotPanel", c.bSyncQuotPanel), \
        CfgItem("bReturnQuotTable", c.bReturnQuotTable)
#define ORDER_ITEMS_MOUSE(c)                                                                        \
    CfgItem("ClickQuotTableAction", c.ClickQuotTableAction),                                        \
        CfgItem("DoubleClickQuotTableAction", c.DoubleClickQuotTableAction),                        \
        CfgItem("MouseFastOrderDirection", c.MouseFastOrderDirection), CfgItem("bCtrlReverse", c.bCtrlReverse), \
        CfgItem("bAlwaysOpen", c.bAlwaysOpen), CfgItem("ClickPositionAction", c.ClickPositionAction),  \
        CfgItem("DoubleClickPositionAction", c.DoubleClickPositionAction),                          \
        CfgItem("PositionVolume", c.PositionVolume)
// The two colours are int32_t like the plain numbers, so their type alone could not mark them as
// colours; CfgColorItem does so by name.
#define ORDER_ITEMS_NOTICE(c)                                                                       \
    CfgItem("VolumeLimit", c.VolumeLimit), CfgItem("DifferPrice", c.DifferPrice),                   \
        CfgItem("ActionAfterOrder", c.ActionAfterOrder), CfgItem("bOrderSuccessDlg", c.bOrderSuccessDlg), \
        CfgItem("bOrderSuccessSound", c.bOrderSuccessSound), CfgItem("bOrderFailDlg", c.bOrderFailDlg), \
        CfgItem("bOrderFailSound", c.bOrderFailSound), CfgItem("bReachUpperLimitDlg", c.bReachUpperLimitDlg), \
        CfgItem("bReachUpperLimitSound", c.bReachUpperLimitSound),                                  \
        CfgItem("bConventSuccessDlg", c.bConventSuccessDlg),                                        \
        CfgItem("bConventSuccessSound", c.bConventSuccessSound), CfgItem("bConventFailDlg", c.bConventFailDlg), \
        CfgItem("bConventFailSound", c.bConventFailSound), CfgItem("bTradeDlg", c.bTradeDlg),       \
        CfgItem("bTradeSound", c.bTradeSound), CfgColorItem("SellColor", c.SellColor),              \
        CfgColorItem("BuyColor", c.BuyColor), CfgItem("CursorPosAfterOrder", c.CursorPosAfterOrder)
// The first five keys hold one character, the two button keys hold text such as "F10".
#define ORDER_ITEMS_KEYS(c)                                                                         \
    CfgItem("BuyHotKey", c.BuyHotKey), CfgItem("SellHotKey", c.SellHotKey),                         \
        CfgItem("OpenOrderHotKey", c.OpenOrderHotKey),                                              \
        CfgItem("CloseTodayVolumnHotKey", c.CloseTodayVolumnHotKey),                                \
        CfgItem("CloseOrderHotKey", c.CloseOrderHotKey), CfgItem("OpenOrderBtnHotKey", c.OpenOrderBtnHotKey), \
        CfgItem("OrderParkedBtnHotKey", c.OrderParkedBtnHotKey)
#define ORDER_ITEMS_TAIL(c)                                                                         \
    CfgItem("AllNotHaveOppositePosition", c.AllNotHaveOppositePosition),                            \
        CfgItem("SomeHaveOppositePosition", c.SomeHaveOppositePosition),                            \
        CfgItem("AllHaveOppositePosition", c.AllHaveOppositePosition),                              \
        CfgItem("MouseClosePositionStrategy", c.MouseClosePositionStrategy),                        \
        CfgItem("CancelSameDirOpenOrderBeforeOrder", c.CancelSameDirOpenOrderBeforeOrder)

// Takes the array by reference so that N comes from its type; a pointer would lose the count.
template <size_t N>
void SaveItems(TiXmlElement* elem, const CfgItemRef (&items)[N]) {
    CfgSaveChildTexts(elem, items, N);
}

} // namespace

// Clamps at each call because the field belongs to a plain record that can be changed directly.
// Loops over KeyOrderData should use this and not the raw number.
int OrderCfg::KeyOrderCount() const {
    return ClampCount(KeyOrderDataNum, KEY_ORDER_DATA_MAX);
}

int OrderCfg::OrderMultiCount() const {
    return ClampCount(OrderMultiDataNum, ORDER_MULTI_DATA_MAX);
}

// The defaults stand for whatever a later load does not supply.
OrderCfgMgr::OrderCfgMgr() {
    // Zeroing first leaves the order item texts empty and both table counts at 0, since these get
    // no default below. It relies on OrderCfg being plain data without strings or virtual methods.
    std::memset(&m_cfg, 0, sizeof(m_cfg));
    OrderCfg& c = m_cfg;
    c.bBuy5Sell5 = MakeCfg(false);
    c.bMouseInputInstrumentId = MakeCfg(true);
    c.bInputAbbreviation = MakeCfg(true);
    c.ContractListStyle = MakeCfg<int32_t>(0);
    c.bOrderConfirm = MakeCfg(true);
    c.bAutoOpenClose = MakeCfg(false);
    c.b13Change = MakeCfg(false);
    c.bReTrack = MakeCfg(true);
    c.bSimulate = MakeCfg(false);
    c.MKTPriceUse = MakeCfg<int32_t>(0);
    c.bMouseInputPrice = MakeCfg(true);
    c.bKeyBoardFastPrice = MakeCfg(false);
    c.bMouseInputVolume = MakeCfg(true);
    // The nine defaults match the attributes v1 to v9, so v1 is 1, v6 is 10 and v9 is 50. The copy
    // is 36 bytes, which Volume.v must be able to hold.
    const int32_t volumes[9] = {1, 2, 3, 4, 5, 10, 20, 30, 50};
    std::memcpy(c.Volume.v, volumes, sizeof(volumes));
    // Volume is one group with a single modified flag and a single origin for all nine numbers, so
    // these are set by hand.
    c.Volume.modified = false;
    c.Volume.origin = CFG_ORIGIN_SYSTEM;
    c.ProcessPositionType = MakeCfg<int32_t>(1);
    c.bOpenQuotKeyBoardOrder = MakeCfg(true);
    c.bSyncQuotPanel = MakeCfg(true);
    c.bReturnQuotTable = MakeCfg(true);
    c.ClickQuotTableAction = MakeCfg<int32_t>(3);
    c.DoubleClickQuotTableAction = MakeCfg<int32_t>(1);
    c.MouseFastOrderDirection = MakeCfg<int32_t>(0);
    c.bCtrlReverse = MakeCfg(false);
    c.bAlwaysOpen = MakeCfg(false);
    c.ClickPositionAction = MakeCfg<int32_t>(3);
    c.DoubleClickPositionAction = MakeCfg<int32_t>(1);
    c.PositionVolume = MakeCfg<int32_t>(0);
    c.VolumeLimit = MakeCfg<int32_t>(0);
    c.DifferPrice = MakeCfg<int32_t>(0);
    c.ActionAfterOrder = MakeCfg<int32_t>(1);
    c.bOrderSuccessDlg = MakeCfg(true);
    c.bOrderSuccessSound = MakeCfg(false);
    c.bOrderFailDlg = MakeCfg(true);
    c.bOrderFailSound = MakeCfg(false);
    c.bReachUpperLimitDlg = MakeCfg(true);
    c.bReachUpperLimitSound = MakeCfg(true);
    c.bConventSuccessDlg = MakeCfg(true);
    c.bConventSuccessSound = MakeCfg(true);
    c.bConventFailDlg = MakeCfg(true);
    c.bConventFailSound = MakeCfg(true);
    c.bTradeDlg = MakeCfg(true);
    c.bTradeSound = MakeCfg(true);
    // In hexadecimal these are 0xC4FFBA and 0xFFD0FF.
    c.SellColor = MakeCfg<int32_t>(12910522);
    c.BuyColor = MakeCfg<int32_t>(16765183);
    // These are characters, not numbers: '1' is stored as the character code 49. Buy and open
    // share '1', and sell and close share '3'.
    c.BuyHotKey = MakeCfg('1');
    c.SellHotKey = MakeCfg('3');
    c.OpenOrderHotKey = MakeCfg('1');
    c.CloseTodayVolumnHotKey = MakeCfg('2');
    c.CloseOrderHotKey = MakeCfg('3');
    // Function keys need more than one character, so the button keys are stored as text.
    InitCfgText(c.OpenOrderBtnHotKey, "F9");
    InitCfgText(c.OrderParkedBtnHotKey, "F10");
    c.CursorPosAfterOrder = MakeCfg<int32_t>(0);
    c.AllNotHaveOppositePosition = MakeCfg<int32_t>(1);
    c.SomeHaveOppositePosition = MakeCfg<int32_t>(2);
    c.AllHaveOppositePosition = MakeCfg<int32_t>(2);
    c.MouseClosePositionStrategy = MakeCfg<int32_t>(2);
    c.CancelSameDirOpenOrderBeforeOrder = MakeCfg<int32_t>(0);
}

// False means that the root or the "Order" element is missing, and m_cfg is then unchanged.
// Volumes, order items, counts and tables that the file leaves out keep their present values.
bool OrderCfgMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    const TiXmlElement* elem = root->FirstChildElement(kElement);
    if (!elem)
        return false;
    OrderCfg& c = m_cfg;
    // The entries refer to the fields of m_cfg itself, so loading through them changes the record
    // directly. Order plays no part here, so all parts form one array.
    const CfgItemRef items[] = {ORDER_ITEMS_HEAD(c), ORDER_ITEMS_QUICK(c), ORDER_ITEMS_MOUSE(c),
                                ORDER_ITEMS_NOTICE(c), ORDER_ITEMS_KEYS(c), ORDER_ITEMS_TAIL(c)};
    CfgLoadChildTexts(elem, items, sizeof(items) / sizeof(items[0]), fromUserFile);

    if (const TiXmlElement* vol = elem->FirstChildElement("Volume")) {
        for (int i = 0; i < 9; ++i) {
            // Attribute names count from 1 and the array from 0: v1 fills Volume.v[0].
            std::string name = "v" + std::to_string(i + 1);
            c.Volume.v[i] = ParseIntText(vol->Attribute(name.c_str()));
        }
        // One origin covers the whole group, even if the file changes just one of the nine
        // volumes.
        c.Volume.origin = fromUserFile ? CFG_ORIGIN_USER : CFG_ORIGIN_SYSTEM;
    }
    if (const TiXmlElement* oi = elem->FirstChildElement("OrderItem")) {
        for (int i = 0; i < 5; ++i) {
            std::string name = "item" + std::to_string(i + 1);
            // A missing attribute leaves that item's earlier text in place, so a file may give
            // only some of the five.
            if (const char* v = oi->Attribute(name.c_str()))
                CopyFixedText(c.OrderItem[i], sizeof(c.OrderItem[i]), v);
        }
    }
    // The number of rows in use comes from this element, not from counting the rows below.
    // Clamping here keeps a large or negative number in the file from reaching the record.
    if (const char* t = CfgElementText(elem->FirstChildElement("KeyOrderDataNum")))
        c.KeyOrderDataNum = ClampCount(ParseIntText(t), KEY_ORDER_DATA_MAX);
    if (const char* t = CfgElementText(elem->FirstChildElement("OrderMultiDataNum")))
        c.OrderMultiDataNum = ClampCount(ParseIntText(t), ORDER_MULTI_DATA_MAX);

    if (const TiXmlElement* table = elem->FirstChildElement("KeyOrderData")) {
        // n counts filled slots, not rows seen. Rows after the array is full are ignored.
        int n = 0;
        for (const TiXmlElement* it = table->FirstChildElement("item"); it && n < KEY_ORDER_DATA_MAX;
             it = it->NextSiblingElement("item")) {
            bool complete = true;
            for (const char* a : kKeyOrderAttrs)
                complete = complete && it->Attribute(a);
            // An incomplete row takes no slot: if the second of three rows lacks Price, the first
            // and third fill slots 0 and 1.
            if (!complete)
                continue;
            // Slots are written over in place from 0, and those beyond the last complete row are
            // left as they were.
            KeyOrderItem& e = c.KeyOrderData[n++];
            CopyFixedText(e.ShortKey, sizeof(e.ShortKey), it->Attribute("ShortKey"));
            e.BuySell = ParseIntText(it->Attribute("BuySell"));
            e.Price = ParseIntText(it->Attribute("Price"));
            e.OverPrice = ParseIntText(it->Attribute("OverPrice"));
            e.Action = ParseIntText(it->Attribute("Action"));
            e.ActionArea = ParseIntText(it->Attribute("ActionArea"));
        }
    }
    if (const TiXmlElement* table = elem->FirstChildElement("OrderMultiData")) {
        int n = 0;
        for (const TiXmlElement* it = table->FirstChildElement("item"); it && n < ORDER_MULTI_DATA_MAX;
             it = it->NextSiblingElement("item")) {
            // Same rule as for the key orders, with two required attributes.
            if (!it->Attribute("ShortKey") || !it->Attribute("Volume"))
                continue;
            OrderMultiItem& e = c.OrderMultiData[n++];
            CopyFixedText(e.ShortKey, sizeof(e.ShortKey), it->Attribute("ShortKey"));
            e.Volume = ParseIntText(it->Attribute("Volume"));
        }
    }
    return true;
}

// Builds the whole element first and puts it under root only at the end, so a null root returns
// before anything is changed. The sequence of the steps is the sequence of the children in the
// file.
bool OrderCfgMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    OrderCfg& c = m_cfg;
    TiXmlElement elem(kElement);
    const CfgItemRef head[] = {ORDER_ITEMS_HEAD(c)};
    SaveItems(&elem, head);
    // The nine volumes are written together or not at all, as NeedSave decides for the group. The
    // order items and both tables below are written on each save.
    if (c.Volume.NeedSave()) {
        TiXmlElement vol("Volume");
        for (int i = 0; i < 9; ++i)
            vol.SetAttribute(("v" + std::to_string(i + 1)).c_str(), c.Volume.v[i]);
        elem.InsertEndChild(vol);
    }
    // All five items are written even when empty, so a later load can also set an item back to
    // empty text.
    TiXmlElement oi("OrderItem");
    for (int i = 0; i < 5; ++i) {
        char text[64];
        CopyFixedText(text, sizeof(text), c.OrderItem[i]);
        oi.SetAttribute(("item" + std::to_string(i + 1)).c_str(), text);
    }
    elem.InsertEndChild(oi);
    const CfgItemRef quick[] = {ORDER_ITEMS_QUICK(c)};
    SaveItems(&elem, quick);

    // One clamped count serves both the number element and the loop, so the two agree in the file
    // even if the field holds a value out of range.
    int keyCount = c.KeyOrderCount();
    CfgAddTextChild(&elem, "KeyOrderDataNum", IntToText(keyCount));
    TiXmlElement keyTable("KeyOrderData");
    for (int i = 0; i < keyCount; ++i) {
        const KeyOrderItem& e = c.KeyOrderData[i];
        char key[32];
        CopyFixedText(key, sizeof(key), e.ShortKey);
        TiXmlElement item("item");
        item.SetAttribute("ShortKey", key);
        item.SetAttribute("BuySell", e.BuySell);
        item.SetAttribute("Price", e.Price);
        item.SetAttribute("OverPrice", e.OverPrice);
        item.SetAttribute("Action", e.Action);
        item.SetAttribute("ActionArea", e.ActionArea);
        keyTable.InsertEndChild(item);
    }
    // Written even without rows; an empty table goes with a count of 0.
    elem.InsertEndChild(keyTable);

    const CfgItemRef mouse[] = {ORDER_ITEMS_MOUSE(c)};
    SaveItems(&elem, mouse);

    // Handled as the key orders are, with the count clamped once and used twice.
    int multiCount = c.OrderMultiCount();
    CfgAddTextChild(&elem, "OrderMultiDataNum", IntToText(multiCount));
    TiXmlElement multiTable("OrderMultiData");
    for (int i = 0; i < multiCount; ++i) {
        const OrderMultiItem& e = c.OrderMultiData[i];
        char key[32];
        CopyFixedText(key, sizeof(key), e.ShortKey);
        TiXmlElement item("item");
        item.SetAttribute("ShortKey", key);
        item.SetAttribute("Volume", e.Volume);
        multiTable.InsertEndChild(item);
    }
    elem.InsertEndChild(multiTable);

    // Nothing is placed between the last three parts, so they share one array.
    const CfgItemRef rest[] = {ORDER_ITEMS_NOTICE(c), ORDER_ITEMS_KEYS(c), ORDER_ITEMS_TAIL(c)};
    SaveItems(&elem, rest);
    CfgReplaceElement(root, elem);
    return true;
}

// Sets everything to zero or empty, which differs from the constructor's defaults: bOrderConfirm
// starts as true but is false after this. Both counts become 0, so the key methods below find no
// rows.
void OrderCfgMgr::ClearCfg() {
    std::memset(&m_cfg, 0, sizeof(m_cfg));
}

// Goes through the same keys in the same order as CheckKeyConflicts, so a new shortcut setting has
// to be added to both. The one-character keys, such as BuyHotKey, are not passed on.
void OrderCfgMgr::RemoveUsedKeys(ShortCutKeysMgr* keys) {
    if (!keys)
        return;
    // The clamped count keeps the index inside the array, and rows beyond it are left out even if
    // they still hold a key.
    for (int i = 0; i < m_cfg.KeyOrderCount(); ++i)
        OccupyHeldKey(keys, m_cfg.KeyOrderData[i].ShortKey);
    for (int i = 0; i < m_cfg.OrderMultiCount(); ++i)
        OccupyHeldKey(keys, m_cfg.OrderMultiData[i].ShortKey);
    // Here only the text inside the setting is needed.
    OccupyHeldKey(keys, m_cfg.OpenOrderBtnHotKey.value);
    OccupyHeldKey(keys, m_cfg.OrderParkedBtnHotKey.value);
}

// The caller chooses the pass number, which is handed on unchanged for every key. Rows go before
// the button keys, and key order rows before the multi rows.
void OrderCfgMgr::CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) {
    if (!keys)
        return;
    for (int i = 0; i < m_cfg.KeyOrderCount(); ++i)
        CheckHeldKey(keys, m_cfg.KeyOrderData[i].ShortKey, pass);
    for (int i = 0; i < m_cfg.OrderMultiCount(); ++i)
        CheckHeldKey(keys, m_cfg.OrderMultiData[i].ShortKey, pass);
    // The button keys are handed over as whole settings, including their modified flag and origin,
    // whereas the rows above have only their text.
    CheckHeldCfgKey(keys, m_cfg.OpenOrderBtnHotKey, pass);
    CheckHeldCfgKey(keys, m_cfg.OrderParkedBtnHotKey, pass);
}
