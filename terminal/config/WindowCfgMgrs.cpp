/*
 * Holds five groups of settings (order cancelling, risk, main window, fund-account colours, window
 * geometry) and moves them between memory and XML. Each constructor fills in defaults, LoadFromXml
 * reads a named element under the given root over them, and SaveToXml writes the same element
 * back. The first four managers build one item list from m_cfg with a macro and use it in both
 * directions, so names and fields agree between load and save. The geometry manager walks its
 * nested elements by hand and keeps its values through a clear. The cancel manager also deals with
 * the shortcut-key registry for its two hot keys.
 */
#include "terminal/config/WindowCfgMgrs.h"

#include <cstring>
#include <tinyxml.h>

#include "terminal/config/CfgXml.h"
#include "terminal/config/ShortCutKeysMgr.h"

namespace {

// The quoted names are what the settings are stored under, so renaming one cuts it off from values
// already saved. A new field needs an entry here as well as in the struct and the constructor;
// without the entry it is neither loaded nor saved. The argument is pasted once per item, so pass
// a plain object such as m_cfg.
#define CANCEL_ITEMS(c)                                                                             \
    {CfgItem("bDoubleClickMouseCancel", c.bDoubleClickMouseCancel),                                 \
     CfgItem("bCancelConfirm", c.bCancelConfirm),                                                   \
     CfgItem("bHideCancelButton", c.bHideCancelButton),                                             \
     CfgItem("bOpenModifyOrder", c.bOpenModifyOrder),                                               \
     CfgItem("bModifyOrderConfirm", c.bModifyOrderConfirm),                                         \
     CfgItem("bCancelSuccessDlg", c.bCancelSuccessDlg),                                             \
     CfgItem("bCancelSuccessSound", c.bCancelSuccessSound),                                         \
     CfgItem("bCancelFailDlg", c.bCancelFailDlg),                                                   \
     CfgItem("bCancelFailSound", c.bCancelFailSound),                                               \
     CfgItem("bOpenKeyBoardCancelOrder", c.bOpenKeyBoardCancelOrder),                               \
     CfgItem("bReturnQuotTable", c.bReturnQuotTable),                                               \
     CfgItem("CancelOrderBtnHotKey", c.CancelOrderBtnHotKey),                                       \
     CfgItem("CancelAllOrderBtnHotKey", c.CancelAllOrderBtnHotKey)}

#define RISK_ITEMS(c) {CfgItem("SingleMaxVolume", c.SingleMaxVolume), CfgItem("ClearOrderPanelMode", c.ClearOrderPanelMode)}

#define MAINWINDOW_ITEMS(c)                                                                         \
    {CfgItem("Top", c.Top), CfgItem("MinTray", c.MinTray), CfgItem("AutoLock", c.AutoLock),         \
     CfgItem("ColorPlan", c.ColorPlan), CfgItem("FixPanel", c.FixPanel),                            \
     CfgItem("ShowPanelShortKey", c.ShowPanelShortKey), CfgItem("LogonVerify", c.LogonVerify),      \
     CfgItem("DelInstrumentWarning", c.DelInstrumentWarning),                                       \
     CfgItem("TradeInfoDlgSize", c.TradeInfoDlgSize)}

// Both fields are ordinary CfgInt values; choosing CfgColorItem instead of CfgItem here is what
// marks them as colours for loading and saving.
#define FUND_ITEMS(c) {CfgColorItem("TextColor", c.TextColor), CfgColorItem("BgColor", c.BgColor)}

} // namespace

// Cancel settings.

CancelOrderCfgMgr::CancelOrderCfgMgr() {
    // Zeroes the whole struct before the defaults go in, so no byte of the text buffers is left
    // undefined when the two hot keys are filled in below.
    std::memset(&m_cfg, 0, sizeof(m_cfg));
    m_cfg.bDoubleClickMouseCancel = MakeCfg(true);
    m_cfg.bCancelConfirm = MakeCfg(true);
    m_cfg.bHideCancelButton = MakeCfg(false);
    m_cfg.bOpenModifyOrder = MakeCfg(true);
    m_cfg.bModifyOrderConfirm = MakeCfg(true);
    m_cfg.bCancelSuccessDlg = MakeCfg(true);
    m_cfg.bCancelSuccessSound = MakeCfg(false);
    m_cfg.bCancelFailDlg = MakeCfg(true);
    m_cfg.bCancelFailSound = MakeCfg(false);
    m_cfg.bOpenKeyBoardCancelOrder = MakeCfg(false);
    m_cfg.bReturnQuotTable = MakeCfg(false);
    InitCfgText(m_cfg.CancelOrderBtnHotKey, "F8");
    InitCfgText(m_cfg.CancelAllOrderBtnHotKey, "F7");
}

bool CancelOrderCfgMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    const CfgItemRef items[] = CANCEL_ITEMS(m_cfg);
    return CfgLoadElement(root, "CancelOrder", items, fromUserFile);
}

bool CancelOrderCfgMgr::SaveToXml(TiXmlElement* root) {
    const CfgItemRef items[] = CANCEL_ITEMS(m_cfg);
    return CfgSaveElement(root, "CancelOrder", items);
}

void CancelOrderCfgMgr::ClearCfg() {
    // Clearing does not bring the constructor's defaults back: bCancelConfirm goes from true to
    // false and the "F8" and "F7" hot keys are wiped. Load again afterwards, or set the fields,
    // before relying on them.
    std::memset(&m_cfg, 0, sizeof(m_cfg));
}

// Reports both hot keys as taken. A further hot key in CancelOrderCfg has to be added here and in
// CheckKeyConflicts, or the registry will not hear of it.
void CancelOrderCfgMgr::RemoveUsedKeys(ShortCutKeysMgr* keys) {
    OccupyHeldKey(keys, m_cfg.CancelOrderBtnHotKey.value);
    OccupyHeldKey(keys, m_cfg.CancelAllOrderBtnHotKey.value);
}

// Hands over the whole setting rather than just its text, as RemoveUsedKeys does, and passes the
// caller's pass number through unchanged. The single-cancel key goes before the cancel-all key in
// both methods.
void CancelOrderCfgMgr::CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) {
    CheckHeldCfgKey(keys, m_cfg.CancelOrderBtnHotKey, pass);
    CheckHeldCfgKey(keys, m_cfg.CancelAllOrderBtnHotKey, pass);
}

// Risk settings.

RiskCfgMgr::RiskCfgMgr() {
    // There is no memset here, so each field of RiskCfg needs its own assignment. With both
    // defaults at 0, ClearCfg leaves the same values as construction does.
    m_cfg.SingleMaxVolume = MakeCfg<int32_t>(0);
    m_cfg.ClearOrderPanelMode = MakeCfg<int32_t>(0);
}

bool RiskCfgMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    const CfgItemRef items[] = RISK_ITEMS(m_cfg);
    return CfgLoadElement(root, "RiskMgr", items, fromUserFile);
}

bool RiskCfgMgr::SaveToXml(TiXmlElement* root) {
    const CfgItemRef items[] = RISK_ITEMS(m_cfg);
    return CfgSaveElement(root, "RiskMgr", items);
}

void RiskCfgMgr::ClearCfg() {
    std::memset(&m_cfg, 0, sizeof(m_cfg));
}

// Main-window options.

MainWindowCfgMgr::MainWindowCfgMgr() {
    m_cfg.Top = MakeCfg(false);
    m_cfg.MinTray = MakeCfg(true);
    m_cfg.AutoLock = MakeCfg(false);
    m_cfg.ColorPlan = MakeCfg<int32_t>(1);
    m_cfg.FixPanel = MakeCfg(false);
    m_cfg.ShowPanelShortKey = MakeCfg(false);
    m_cfg.LogonVerify = MakeCfg<int32_t>(1);
    m_cfg.DelInstrumentWarning = MakeCfg(true);
    m_cfg.TradeInfoDlgSize = MakeCfg<int32_t>(0);
}

bool MainWindowCfgMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    const CfgItemRef items[] = MAINWINDOW_ITEMS(m_cfg);
    // The extra true is given on load and on save alike; change the two calls together so that
    // both sides keep treating the element the same way.
    return CfgLoadElement(root, "MainWindow", items, fromUserFile, true);
}

bool MainWindowCfgMgr::SaveToXml(TiXmlElement* root) {
    const CfgItemRef items[] = MAINWINDOW_ITEMS(m_cfg);
    return CfgSaveElement(root, "MainWindow", items, true);
}

void MainWindowCfgMgr::ClearCfg() {
    // Four values then differ from their defaults: MinTray and DelInstrumentWarning turn false,
    // and ColorPlan and LogonVerify drop from 1 to 0.
    std::memset(&m_cfg, 0, sizeof(m_cfg));
}

// Fund-account colours.

FundAccountCfgMgr::FundAccountCfgMgr() {
    // 16777215 is 0xFFFFFF, white in either byte order. 1120416 is 0x1118A0, whose three bytes
    // differ, so for the background the byte order matters.
    m_cfg.TextColor = MakeCfg<int32_t>(16777215);
    m_cfg.BgColor = MakeCfg<int32_t>(1120416);
}

bool FundAccountCfgMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    const CfgItemRef items[] = FUND_ITEMS(m_cfg);
    return CfgLoadElement(root, "FundAccount", items, fromUserFile);
}

bool FundAccountCfgMgr::SaveToXml(TiXmlElement* root) {
    const CfgItemRef items[] = FUND_ITEMS(m_cfg);
    return CfgSaveElement(root, "FundAccount", items);
}

void FundAccountCfgMgr::ClearCfg() {
    // Both colours become 0, so text and background are the same until a load or an assignment
    // follows.
    std::memset(&m_cfg, 0, sizeof(m_cfg));
}

// Window geometry.

GUIShowSetMgr::GUIShowSetMgr() {
    m_status = MakeCfg<int32_t>(1);
    m_x = MakeCfg<int32_t>(0);
    m_y = MakeCfg<int32_t>(0);
    m_width = MakeCfg<int32_t>(800);
    m_height = MakeCfg<int32_t>(600);
}

bool GUIShowSetMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    const TiXmlElement* elem = root->FirstChildElement("GUIShowSet");
    if (!elem)
        return false;
    const CfgItemRef status[] = {CfgItem("status", m_status)};
    CfgLoadChildTexts(elem, status, 1, fromUserFile);
    const TiXmlElement* pos = elem->FirstChildElement("position");
    // The coordinates count only as a pair. An element with x="10" and no y is skipped whole, and
    // m_x and m_y keep what they held, 0 and 0 after construction. Width and height follow the
    // same rule below.
    if (pos && pos->Attribute("x") && pos->Attribute("y")) {
        const CfgItemRef items[] = {CfgItem("x", m_x), CfgItem("y", m_y)};
        CfgLoadAttributes(pos, items, 2, fromUserFile);
    }
    const TiXmlElement* size = elem->FirstChildElement("size");
    if (size && size->Attribute("width") && size->Attribute("height")) {
        const CfgItemRef items[] = {CfgItem("width", m_width), CfgItem("height", m_height)};
        CfgLoadAttributes(size, items, 2, fromUserFile);
    }
    // True means that the GUIShowSet element was found, not that a status, position or size was
    // read from it.
    return true;
}

bool GUIShowSetMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    TiXmlElement elem("GUIShowSet");
    const CfgItemRef status[] = {CfgItem("status", m_status)};
    CfgSaveChildTexts(&elem, status, 1);
    // One coordinate that needs saving is enough to write the element, and both are listed for it,
    // since LoadFromXml ignores a position that lacks either attribute.
    if (m_x.NeedSave() || m_y.NeedSave()) {
        TiXmlElement pos("position");
        const CfgItemRef items[] = {CfgItem("x", m_x), CfgItem("y", m_y)};
        CfgSaveAttributes(&pos, items, 2, true);
        // TinyXML inserts a copy of the node, so the attributes have to be in place before this
        // call; later changes to the local object would not reach elem.
        elem.InsertEndChild(pos);
    }
    if (m_width.NeedSave() || m_height.NeedSave()) {
        TiXmlElement size("size");
        const CfgItemRef items[] = {CfgItem("width", m_width), CfgItem("height", m_height)};
        CfgSaveAttributes(&size, items, 2, true);
        elem.InsertEndChild(size);
    }
    CfgReplaceElement(root, elem);
    return true;
}

// Goes through Set() instead of writing value directly, because SaveToXml asks NeedSave() whether
// the pair belongs in the file.
void GUIShowSetMgr::SetPos(int x, int y) {
    m_x.Set(x);
    m_y.Set(y);
}

void GUIShowSetMgr::SetSize(int width, int height) {
    m_width.Set(width);
    m_height.Set(height);
}

void GUIShowSetMgr::SetStatus(int status) {
    m_status.Set(status);
}
