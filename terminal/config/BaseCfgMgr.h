// The common base of every settings manager.
#pragma once

class TiXmlElement;
class ShortCutKeysMgr;

class BaseCfgMgr {
public:
    virtual ~BaseCfgMgr() = default;
    // Reads the manager's element below the root "GuiCfgInfo"; false when the root is null or the
    // element is missing (the manager then keeps its values).
    virtual bool LoadFromXml(const TiXmlElement* root, bool fromUserFile) = 0;
    // Replaces the manager's element below the root by one built from memory.
    virtual bool SaveToXml(TiXmlElement* root) = 0;
    // Empties the manager: values, flags and origins zero.
    virtual void ClearCfg() = 0;
};

// A manager that holds shortcut keys takes part in the free-key and conflict passes.
class ShortcutKeyHolder {
public:
    virtual ~ShortcutKeyHolder() = default;
    // Removes every held key's name from the free set.
    virtual void RemoveUsedKeys(ShortCutKeysMgr* keys) = 0;
    // Pass 0 registers every held key; pass 1 blanks every held key found more than once.
    virtual void CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) = 0;
};
