// Panel, per-product, number-key and system-parameter settings.
#pragma once
#include <cstdint>
#include <vector>

#include "terminal/config/BaseCfgMgr.h"
#include "terminal/config/CfgValue.h"

struct PanelSetItem {
    int32_t id;
    char ShortKey[32];
    int32_t bVisiable;
    char AliasName[32];
};

struct VarietyInfoItem {
    int32_t Volume;
    char Name[64];
    char ShortKey[32];
    char profit[20];
    char loss[20];
    char reverse[20];
};

struct NumberShortKeyItem {
    char ShortKey[32];
    char Symbol[100];
    char Comment[100];
};

struct SystemParamCfg {
    CfgBool ShowWebPexal;
    CfgBool bUse;
    CfgInt prompt;
    CfgText32 key1;
    CfgText32 key2;
    CfgText32 key3;
    CfgText32 key4;
    CfgText32 key5;
    CfgInt TradeTimeSoundPrompt;
    CfgInt TradeEndSoundPrompt;
    CfgInt SoundPromptBeforeTradeEndSec;
    CfgBool HideAccount;
};

// Pairs the load, save and clear steps of BaseCfgMgr with the key checks of ShortcutKeyHolder,
// because each panel row carries its own ShortKey.
class PanelSetMgr : public BaseCfgMgr, public ShortcutKeyHolder {
public:
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    // Pointers to single rows dangle after this, while the vector pointer from GetList stays
    // usable and shows an empty list.
    void ClearCfg() override { m_items.clear(); }
    void RemoveUsedKeys(ShortCutKeysMgr* keys) override;
    void CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) override;
    // Hands out the live vector, not a copy, so edits change the manager's own rows. The pointer
    // must not outlive the manager, and adding rows can move those already there.
    std::vector<PanelSetItem>* GetList() { return &m_items; }

private:
    std::vector<PanelSetItem> m_items;
};

// Built like PanelSetMgr: a ShortKey in every row, so it is a ShortcutKeyHolder too.
class VarietyMgr : public BaseCfgMgr, public ShortcutKeyHolder {
public:
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override { m_items.clear(); }
    void RemoveUsedKeys(ShortCutKeysMgr* keys) override;
    void CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) override;
    std::vector<VarietyInfoItem>* GetList() { return &m_items; }

private:
    std::vector<VarietyInfoItem> m_items;
};

// Unlike the other managers here it is not a ShortcutKeyHolder, so its ShortKey values take no
// part in RemoveUsedKeys or CheckKeyConflicts through this class.
class NumberShortKeyMgr : public BaseCfgMgr {
public:
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override { m_items.clear(); }
    std::vector<NumberShortKeyItem>* GetList() { return &m_items; }

private:
    std::vector<NumberShortKeyItem> m_items;
};

// Holds one fixed record instead of a list, in two copies that GetCfg chooses between.
class SystemParamMgr : public BaseCfgMgr, public ShortcutKeyHolder {
public:
    SystemParamMgr();
    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    // Zeroes the current record; the system-default copy stays.
    void ClearCfg() override;
    void RemoveUsedKeys(ShortCutKeysMgr* keys) override;
    void CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) override;
    // The current record, or with true the copy taken when "syscfg.xml" was read.
    SystemParamCfg* GetCfg(bool defaults = false) { return defaults ? &m_defaults : &m_cfg; }

private:
    // key1 counts as a single key only without modifiers.
    bool HotKeyIsSingleKey() const;
    SystemParamCfg m_cfg;
    // GetCfg(true) returns this through a non-const pointer, so a write there changes the defaults
    // for later callers.
    SystemParamCfg m_defaults;
};
