// Cancel, risk, main-window, fund-account and window-geometry settings.
#pragma once
#include <cstdint>

#include "terminal/config/BaseCfgMgr.h"
#include "terminal/config/CfgValue.h"

// The constructor and ClearCfg run memset over this struct, so its members must stay plain data. A
// std::string or a type with virtual functions in here would be corrupted by the clear.
struct CancelOrderCfg {
    CfgBool bDoubleClickMouseCancel;
    CfgBool bCancelConfirm;
    CfgBool bHideCancelButton;
    CfgBool bOpenModifyOrder;
    CfgBool bModifyOrderConfirm;
    CfgBool bCancelSuccessDlg;
    CfgBool bCancelSuccessSound;
    CfgBool bCancelFailDlg;
    CfgBool bCancelFailSound;
    CfgBool bOpenKeyBoardCancelOrder;
    CfgBool bReturnQuotTable;
    CfgText20 CancelOrderBtnHotKey;
    CfgText20 CancelAllOrderBtnHotKey;
};

// The second base is there for the two hot keys; the other managers declared here hold no keys and
// derive from BaseCfgMgr alone.
class CancelOrderCfgMgr : public BaseCfgMgr, public ShortcutKeyHolder {
public:
    CancelOrderCfgMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    void RemoveUsedKeys(ShortCutKeysMgr* keys) override;
    void CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) override;

    // Hands out the live settings, not a copy: edits through the pointer are what SaveToXml works
    // from, and ClearCfg wipes the fields under any holder of it. The pointer is good for as long
    // as the manager exists.
    CancelOrderCfg* GetCfg() { return &m_cfg; }

private:
    CancelOrderCfg m_cfg;
};

struct RiskCfg {
    CfgInt SingleMaxVolume;
    CfgInt ClearOrderPanelMode;
};

class RiskCfgMgr : public BaseCfgMgr {
public:
    RiskCfgMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    RiskCfg* GetCfg() { return &m_cfg; }

private:
    RiskCfg m_cfg;
};

// The constructor assigns these one at a time without zeroing first, so a new field needs its own
// default there.
struct MainWindowCfg {
    CfgBool Top;
    CfgBool MinTray;
    CfgBool AutoLock;
    CfgInt ColorPlan;
    CfgBool FixPanel;
    CfgBool ShowPanelShortKey;
    CfgInt LogonVerify;
    CfgBool DelInstrumentWarning;
    CfgInt TradeInfoDlgSize;
};

class MainWindowCfgMgr : public BaseCfgMgr {
public:
    MainWindowCfgMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    MainWindowCfg* GetCfg() { return &m_cfg; }

private:
    MainWindowCfg m_cfg;
};

struct FundAccountCfg {
    CfgInt TextColor;
    CfgInt BgColor;
};

class FundAccountCfgMgr : public BaseCfgMgr {
public:
    FundAccountCfgMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;
    FundAccountCfg* GetCfg() { return &m_cfg; }

private:
    FundAccountCfg m_cfg;
};

// Position, size and show status of the main window; survives a reload.
class GUIShowSetMgr : public BaseCfgMgr {
public:
    GUIShowSetMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    // Deliberately empty: values in use stay when a clear is followed by a load whose XML has no
    // GUIShowSet element.
    void ClearCfg() override {}

    int GetPosX() const { return m_x.value; }
    int GetPosY() const { return m_y.value; }
    int GetWidth() const { return m_width.value; }
    int GetHeight() const { return m_height.value; }
    int GetStatus() const { return m_status.value; }
    void SetPos(int x, int y);
    void SetSize(int width, int height);
    void SetStatus(int status);

private:
    // x with y, and width with height, are loaded and saved as pairs; m_status stands alone.
    CfgInt m_status, m_x, m_y, m_width, m_height;
};
