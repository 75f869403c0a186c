// The configuration aggregate: every settings manager, the instrument groups and the language
// table, loaded from "syscfg.xml" and "usercfg.xml" and saved to "usercfg.xml" beside the program.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "terminal/config/InstrumentGroupMgr.h"
#include "terminal/config/LanguageTable.h"
#include "terminal/config/ListCfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/config/PanelCfgMgrs.h"
#include "terminal/config/PositionTaskCfgMgrs.h"
#include "terminal/config/ShortCutKeysMgr.h"
#include "terminal/config/WindowCfgMgrs.h"

class CfgMgr {
public:
    static CfgMgr* GetInstance();
    static void DestroyInstance();

    // 1 loaded (or already loaded); 0 "syscfg.xml" missing or unusable; -1 no language table.
    int Load();
    void ClearAll();
    int Reload();
    // Reads one configuration file into all managers; false when it cannot be read or its
    // root is not "GuiCfgInfo".
    bool LoadCfgFile(const std::string& path, bool fromUserFile);
    // Writes "InstrumentGroup.xml", then "usercfg.xml".
    bool Save();
    bool IsLoaded() const { return m_loaded; }

    // Settings.
    OrderCfg* GetOrderCfg();
    CancelOrderCfg* GetCancelOrderCfg(CancelOrderCfg* out);
    void SetCancelOrderCfg(const CancelOrderCfg* in);
    MainWindowCfg* GetMainWindowCfg();
    SystemParamCfg* GetSystemParamCfg(bool defaults = false);
    std::vector<PanelSetItem>* GetPanelSetList();
    std::vector<VarietyInfoItem>* GetVarietyInfoList();
    std::vector<NumberShortKeyItem>* GetNumberShortKeyList();
    void GetMovePositionCfg(MovePositionCfg& out);
    void SetMovePositionCfg(const MovePositionCfg& in);
    void GetReplacePositionCfg(ReplacePositionCfg& out);
    void SetReplacePositionCfg(const ReplacePositionCfg& in);

    // Lists.
    ListAppearance* GetListCfg(int listId);
    int GetListColumnCount(int listId);
    ListColumnCfg* GetListColumn(int listId, int pos);
    int GetListVisibleColumnCount(int listId);
    ListColumnCfg* GetListVisibleColumn(int listId, int pos);
    std::vector<ListColumnCfg*>* GetListColumns(int listId);
    void SetListColumns(int listId, const ListAppearance& appearance, const std::vector<ListColumnCfg*>& columns);
    std::map<int, CListCfg*>* GetListCfgMap();

    // Window geometry.
    int GetWindowPosX();
    int GetWindowPosY();
    int GetWindowWidth();
    int GetWindowHeight();
    int GetWindowStatus();
    void SetWindowPos(int x, int y);
    void SetWindowSize(int width, int height);
    void SetWindowStatus(int status);

    // Texts.
    std::string GetText(const std::string& key);
    std::string GetTextWithFormatCheck(const std::string& key, const std::string& defaultFormat);
    static std::string GetFormatLetters(const std::string& format);
    // The sequence of conversions (length modifiers and letter, case folded) of a printf format;
    // false for "%n", "*" widths, positional arguments, unknown or unfinished conversions.
    static bool GetFormatSignature(const std::string& format, std::string& signature);
    std::string GetColumnText(int listId, int columnId);
    static std::string StripMarkers(const std::string& text);
    LanguageTable* GetLanguageTable() { return m_language; }

    // Instrument groups.
    int GetInstrumentGroupCount();
    int32_t NewInstrumentGroupId();
    CInstrumentGroup* GetInstrumentGroup(int index);
    int AddInstrumentGroup(const std::string& name, bool visible, int32_t id);
    void DeleteAllInstrumentGroups();
    int GetGroupInstrumentCount(int index);
    std::vector<std::string>* GetGroupInstruments(int index);
    std::string GetGroupInstrumentId(int index, int pos);
    void AddGroupInstrument(int index, const char* instrumentId);
    void DelGroupInstrument(int32_t groupId, const char* instrumentId);
    int32_t GetCurrentGroupId();
    void SetCurrentGroupId(int32_t id);
    std::vector<std::string>* GetCurrentGroupInstruments();
    std::string GetCurrentGroupName();

    // Panel names (memory only).
    void SetPanelName(int panelId, const std::string& name);
    std::string GetPanelName(int panelId);

    // Shortcut keys.
    std::map<int, std::string> GetKeyNameMap();
    void ReleaseShortcutKey(const std::string& name);
    void OccupyShortcutKey(const std::string& name);
    bool IsShortcutKeyFree(const std::string& name);
    void RefreshFreeShortcutKeys();
    // True when a setting gives the key (a shortcut-key name) to a command.
    bool IsShortcutKeyTaken(const std::string& name);
    void ClearFreeShortcutKeys();
    std::string GetDuplicateShortcutKeys();

    // The managers, for the settings pages.
    ShortCutKeysMgr* GetShortCutKeysMgr() { return m_shortcutKeys; }
    InstrumentGroupMgr* GetInstrumentGroupMgr() { return m_instrumentGroups; }
    ListCfgMgr* GetListCfgMgr() { return m_lists; }
    RiskCfgMgr* GetRiskCfgMgr() { return m_risk; }
    FundAccountCfgMgr* GetFundAccountCfgMgr() { return m_fundAccount; }

    void DeleteManagers();

private:
    CfgMgr();
    ~CfgMgr();
    CfgMgr(const CfgMgr&) = delete;
    CfgMgr& operator=(const CfgMgr&) = delete;

    std::string LookupText(const std::string& key);
    std::vector<BaseCfgMgr*> LoadOrder();
    std::vector<BaseCfgMgr*> SaveOrder();
    std::vector<ShortcutKeyHolder*> KeyHolders();

    ShortCutKeysMgr* m_shortcutKeys = nullptr;
    InstrumentGroupMgr* m_instrumentGroups = nullptr;
    ListCfgMgr* m_lists = nullptr;
    RiskCfgMgr* m_risk = nullptr;
    OrderCfgMgr* m_order = nullptr;
    CancelOrderCfgMgr* m_cancelOrder = nullptr;
    MainWindowCfgMgr* m_mainWindow = nullptr;
    FundAccountCfgMgr* m_fundAccount = nullptr;
    PanelSetMgr* m_panelSet = nullptr;
    VarietyMgr* m_variety = nullptr;
    NumberShortKeyMgr* m_numberShortKey = nullptr;
    SystemParamMgr* m_systemParam = nullptr;
    MovePositionMgr* m_movePosition = nullptr;
    ReplacePositionMgr* m_replacePosition = nullptr;
    LanguageTable* m_language = nullptr;
    GUIShowSetMgr* m_guiShowSet = nullptr;
    bool m_loaded = false;
    std::map<int, std::string> m_panelNames;
    // The user file could not be read nor set aside: it is not written over.
    bool m_userFileKept = false;
};
