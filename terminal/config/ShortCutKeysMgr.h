// Names of the keys a shortcut may use, and the free, used and duplicate key sets.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/config/BaseCfgMgr.h"
#include "terminal/config/CfgValue.h"

class ShortCutKeysMgr : public BaseCfgMgr {
public:
    ShortCutKeysMgr();
    ~ShortCutKeysMgr() override = default;

    bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) override;
    bool SaveToXml(TiXmlElement* root) override;
    void ClearCfg() override;

    // Inserts the built-in key names (an existing entry keeps its name).
    void BuildKeyNames();
    const std::map<int, std::string>& GetKeyNameMap() const { return m_keyNames; }

    void ResetFreeKeys();
    void ClearFreeKeys();
    void ReleaseKey(const std::string& name);
    void OccupyKey(const std::string& name);
    bool IsKeyFree(const std::string& name) const;

    void ClearUsedKeys();
    void RegisterKey(const std::string& name);
    bool IsDuplicateKey(const std::string& name) const;
    std::string GetDuplicateKeys() const;

private:
    std::map<int, std::string> m_keyNames;
    std::set<std::string> m_free;
    std::set<std::string> m_used;
    std::set<std::string> m_duplicate;
};

// Helpers for holders: one key at a time.
void OccupyHeldKey(ShortCutKeysMgr* keys, const char* name);
// Pass 0 registers the key; pass 1 blanks it when it is a duplicate and answers true.
bool CheckHeldKey(ShortCutKeysMgr* keys, char* name, int pass);
template <size_t N>
inline void CheckHeldCfgKey(ShortCutKeysMgr* keys, CfgText<N>& key, int pass) {
    if (CheckHeldKey(keys, key.value, pass))
        key.origin = CFG_ORIGIN_USER;
}
