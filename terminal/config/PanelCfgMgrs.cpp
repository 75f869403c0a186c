/*
 * Moves four groups of settings between XML elements and memory: panels, per-product defaults,
 * number shortcut keys and system parameters. Loading tells the default file from the user file:
 * panels and system parameters take both, the default file being the base that the user file
 * overrides, while the other two groups read the user file only. Saving builds a fresh element
 * from memory and hands it to CfgReplaceElement. Groups whose keys can clash with others also
 * report them in two ways: RemoveUsedKeys passes the held keys on as occupied, and
 * CheckKeyConflicts submits each one for checking in the given pass.
 */
#include "terminal/config/PanelCfgMgrs.h"

#include <cstring>
#include <string>
#include <tinyxml.h>

#include "terminal/config/CfgXml.h"
#include "terminal/config/ServiceSupport.h"
#include "terminal/config/ShortCutKeysMgr.h"

namespace {

void CopyAttr(char* dst, size_t n, const TiXmlElement* e, const char* name) {
    CopyFixedText(dst, n, e->Attribute(name));
}

// A fixed text as an attribute value, safe when the buffer lost its terminator.
template <size_t N>
std::string Fixed(const char (&text)[N]) {
    // strnlen stops at the array size, so a 4-byte array holding "ABCD" without a terminator gives
    // exactly those four characters.
    return std::string(text, strnlen(text, N));
}

} // namespace

// Panels.

bool PanelSetMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    const TiXmlElement* elem = root->FirstChildElement("PanelSet");
    if (!elem)
        return false;
    // The default file decides which panels exist and in what order; the user file only replaces
    // entries with a matching id. With supported defaults 1 and 2 and user items 2 and 3, the
    // result is 1 from the defaults and 2 from the user, and 3 is dropped.
    for (const TiXmlElement* it = elem->FirstChildElement("item"); it; it = it->NextSiblingElement("item")) {
        if (!it->Attribute("id"))
            continue;
        PanelSetItem entry;
        // The zero fill gives every field a defined value before the attributes are copied in; it
        // relies on the entry being a plain struct.
        std::memset(&entry, 0, sizeof(entry));
        entry.id = ParseIntText(it->Attribute("id"));
        // Applies to both files, so an unsupported module is neither added from the defaults nor
        // overridden by the user.
        if (!IsCfgModuleSupported(entry.id))
            continue;
        CopyAttr(entry.AliasName, sizeof(entry.AliasName), it, "AliasName");
        CopyAttr(entry.ShortKey, sizeof(entry.ShortKey), it, "ShortKey");
        entry.bVisiable = ParseIntText(it->Attribute("bVisiable"));
        if (!fromUserFile) {
            m_items.push_back(entry);
            continue;
        }
        for (PanelSetItem& old : m_items) {
            // The whole entry is replaced, not merged attribute by attribute: the default alias or
            // key does not survive when the user item lacks it.
            if (old.id == entry.id)
                old = entry;
        }
    }
    return true;
}

bool PanelSetMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    TiXmlElement elem("PanelSet");
    // Every panel is written, changed or not, because the user file replaces whole entries on
    // load.
    for (const PanelSetItem& e : m_items) {
        TiXmlElement item("item");
        item.SetAttribute("id", e.id);
        item.SetAttribute("ShortKey", Fixed(e.ShortKey).c_str());
        item.SetAttribute("AliasName", Fixed(e.AliasName).c_str());
        item.SetAttribute("bVisiable", e.bVisiable);
        // TinyXML inserts a copy, so the local item may go out of scope after each round.
        elem.InsertEndChild(item);
    }
    CfgReplaceElement(root, elem);
    return true;
}

void PanelSetMgr::RemoveUsedKeys(ShortCutKeysMgr* keys) {
    for (PanelSetItem& e : m_items)
        OccupyHeldKey(keys, Fixed(e.ShortKey).c_str());
}

void PanelSetMgr::CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) {
    for (PanelSetItem& e : m_items) {
        // CheckHeldKey receives the array itself, not a bounded copy as in RemoveUsedKeys, so a
        // terminator is forced first.
        e.ShortKey[sizeof(e.ShortKey) - 1] = 0;
        CheckHeldKey(keys, e.ShortKey, pass);
    }
}

// Per-product defaults: user file only.

bool VarietyMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    // The default file has nothing to offer here, which counts as success rather than as a missing
    // element.
    if (!fromUserFile)
        return true;
    const TiXmlElement* elem = root->FirstChildElement("VarietyInfo");
    if (!elem)
        return false;
    for (const TiXmlElement* it = elem->FirstChildElement("item"); it; it = it->NextSiblingElement("item")) {
        if (!it->Attribute("Name"))
            continue;
        VarietyInfoItem e;
        std::memset(&e, 0, sizeof(e));
        CopyAttr(e.Name, sizeof(e.Name), it, "Name");
        // Only a missing attribute gives 1; a Volume that is present is parsed as it stands, so
        // "0" is not turned into 1.
        e.Volume = it->Attribute("Volume") ? ParseIntText(it->Attribute("Volume")) : 1;
        CopyAttr(e.ShortKey, sizeof(e.ShortKey), it, "ShortKey");
        CopyAttr(e.profit, sizeof(e.profit), it, "profit");
        CopyAttr(e.loss, sizeof(e.loss), it, "loss");
        CopyAttr(e.reverse, sizeof(e.reverse), it, "reverse");
        // Items are appended without looking for an equal Name, so duplicates in the file are kept
        // and whatever m_items already held stays in front.
        m_items.push_back(e);
    }
    return true;
}

bool VarietyMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    TiXmlElement elem("VarietyInfo");
    for (const VarietyInfoItem& e : m_items) {
        TiXmlElement item("item");
        item.SetAttribute("Name", Fixed(e.Name).c_str());
        item.SetAttribute("Volume", e.Volume);
        item.SetAttribute("ShortKey", Fixed(e.ShortKey).c_str());
        item.SetAttribute("profit", Fixed(e.profit).c_str());
        item.SetAttribute("loss", Fixed(e.loss).c_str());
        item.SetAttribute("reverse", Fixed(e.reverse).c_str());
        elem.InsertEndChild(item);
    }
    CfgReplaceElement(root, elem);
    return true;
}

void VarietyMgr::RemoveUsedKeys(ShortCutKeysMgr* keys) {
    for (VarietyInfoItem& e : m_items)
        OccupyHeldKey(keys, Fixed(e.ShortKey).c_str());
}

void VarietyMgr::CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) {
    for (VarietyInfoItem& e : m_items) {
        // Ends the text within the array before the array itself is passed on.
        e.ShortKey[sizeof(e.ShortKey) - 1] = 0;
        CheckHeldKey(keys, e.ShortKey, pass);
    }
}

// Number shortcut keys: user file only.

bool NumberShortKeyMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    if (!fromUserFile)
        return true;
    const TiXmlElement* elem = root->FirstChildElement("NumberShortKeyInfo");
    if (!elem)
        return false;
    for (const TiXmlElement* it = elem->FirstChildElement("item"); it; it = it->NextSiblingElement("item")) {
        // Both attributes must be present, but an empty value passes, since TinyXML returns null
        // only for an absent attribute. A missing Comment does not reject the item.
        if (!it->Attribute("ShortKey") || !it->Attribute("Symbol"))
            continue;
        NumberShortKeyItem e;
        std::memset(&e, 0, sizeof(e));
        CopyAttr(e.ShortKey, sizeof(e.ShortKey), it, "ShortKey");
        CopyAttr(e.Symbol, sizeof(e.Symbol), it, "Symbol");
        CopyAttr(e.Comment, sizeof(e.Comment), it, "Comment");
        m_items.push_back(e);
    }
    return true;
}

bool NumberShortKeyMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    TiXmlElement elem("NumberShortKeyInfo");
    for (const NumberShortKeyItem& e : m_items) {
        TiXmlElement item("item");
        item.SetAttribute("ShortKey", Fixed(e.ShortKey).c_str());
        item.SetAttribute("Symbol", Fixed(e.Symbol).c_str());
        item.SetAttribute("Comment", Fixed(e.Comment).c_str());
        elem.InsertEndChild(item);
    }
    CfgReplaceElement(root, elem);
    return true;
}

// System parameters.

namespace {
// The seven entries must match the attrs list in LoadFromXml and the literal count 7 passed on
// load and save; change them together.
#define SYSTEMHIDE_ITEMS(c)                                                                         \
    {CfgItem("bUse", c.bUse), CfgItem("prompt", c.prompt), CfgItem("key1", c.key1),                 \
     CfgItem("key2", c.key2), CfgItem("key3", c.key3), CfgItem("key4", c.key4), CfgItem("key5", c.key5)}
// A parameter added here must also go into the save list below, or it would be read but not
// written back.
#define SYSTEMPARAM_LOAD_ITEMS(c)                                                                   \
    {CfgItem("ShowWebPexal", c.ShowWebPexal), CfgItem("TradeTimeSoundPrompt", c.TradeTimeSoundPrompt), \
     CfgItem("TradeEndSoundPrompt", c.TradeEndSoundPrompt),                                         \
     CfgItem("SoundPromptBeforeTradeEndSec", c.SoundPromptBeforeTradeEndSec),                       \
     CfgItem("HideAccount", c.HideAccount)}
// The same five fields as the load list, in a different order.
#define SYSTEMPARAM_SAVE_ITEMS(c)                                                                   \
    {CfgItem("TradeTimeSoundPrompt", c.TradeTimeSoundPrompt),                                       \
     CfgItem("TradeEndSoundPrompt", c.TradeEndSoundPrompt),                                         \
     CfgItem("SoundPromptBeforeTradeEndSec", c.SoundPromptBeforeTradeEndSec),                       \
     CfgItem("ShowWebPexal", c.ShowWebPexal), CfgItem("HideAccount", c.HideAccount)}
} // namespace

// The built-in values apply until a file overrides them. They are copied to m_defaults last, so
// that a baseline exists even when no default file is loaded.
SystemParamMgr::SystemParamMgr() {
    std::memset(&m_cfg, 0, sizeof(m_cfg));
    m_cfg.ShowWebPexal = MakeCfg(true);
    m_cfg.bUse = MakeCfg(false);
    m_cfg.prompt = MakeCfg<int32_t>(1);
    InitCfgText(m_cfg.key1, "");
    InitCfgText(m_cfg.key2, "");
    InitCfgText(m_cfg.key3, "");
    InitCfgText(m_cfg.key4, "");
    InitCfgText(m_cfg.key5, "");
    m_cfg.TradeTimeSoundPrompt = MakeCfg<int32_t>(0);
    m_cfg.TradeEndSoundPrompt = MakeCfg<int32_t>(0);
    m_cfg.SoundPromptBeforeTradeEndSec = MakeCfg<int32_t>(180);
    m_cfg.HideAccount = MakeCfg(false);
    m_defaults = m_cfg;
}

bool SystemParamMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    const TiXmlElement* elem = root->FirstChildElement("SystemParamInfo");
    if (!elem)
        return false;
    const TiXmlElement* hide = elem->FirstChildElement("SystemHide");
    const char* attrs[] = {"bUse", "prompt", "key1", "key2", "key3", "key4", "key5"};
    bool complete = hide != nullptr;
    // SystemHide is taken as a whole or not at all: with key5 missing, the other six attributes
    // are ignored too. The && also keeps a null hide from being dereferenced.
    for (const char* a : attrs)
        complete = complete && hide->Attribute(a);
    if (complete) {
        const CfgItemRef items[] = SYSTEMHIDE_ITEMS(m_cfg);
        CfgLoadAttributes(hide, items, 7, fromUserFile);
    }
    const CfgItemRef items[] = SYSTEMPARAM_LOAD_ITEMS(m_cfg);
    CfgLoadChildTexts(elem, items, sizeof(items) / sizeof(items[0]), fromUserFile);
    // Only the default file moves the baseline; user values change m_cfg and leave m_defaults as
    // it was.
    if (!fromUserFile)
        m_defaults = m_cfg;
    return true;
}

bool SystemParamMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    TiXmlElement elem("SystemParamInfo");
    const CfgItemRef hide[] = SYSTEMHIDE_ITEMS(m_cfg);
    bool any = false;
    // One field that needs saving is enough to write the element, since loading accepts SystemHide
    // only with all seven attributes.
    for (const CfgItemRef& r : hide)
        any = any || CfgNeedSave(r);
    if (any) {
        TiXmlElement h("SystemHide");
        CfgSaveAttributes(&h, hide, 7, true);
        elem.InsertEndChild(h);
    }
    const CfgItemRef items[] = SYSTEMPARAM_SAVE_ITEMS(m_cfg);
    CfgSaveChildTexts(&elem, items, sizeof(items) / sizeof(items[0]));
    CfgReplaceElement(root, elem);
    return true;
}

void SystemParamMgr::ClearCfg() {
    // Zeroes the current values without going back to m_defaults, which is left untouched. The
    // byte fill requires m_cfg to stay a plain struct.
    std::memset(&m_cfg, 0, sizeof(m_cfg));
}

bool SystemParamMgr::HotKeyIsSingleKey() const {
    // True only when key1 is set and the other four are empty. A combination such as key1 plus
    // key2 gives false and so takes no part in the two key checks below, and neither does a hot
    // key with key1 empty.
    return !m_cfg.key1.Empty() && m_cfg.key2.Empty() && m_cfg.key3.Empty() && m_cfg.key4.Empty() &&
           m_cfg.key5.Empty();
}

void SystemParamMgr::RemoveUsedKeys(ShortCutKeysMgr* keys) {
    if (HotKeyIsSingleKey())
        OccupyHeldKey(keys, m_cfg.key1.value);
}

void SystemParamMgr::CheckKeyConflicts(ShortCutKeysMgr* keys, int pass) {
    // Unlike the panel and product keys, the whole setting is passed here, not just its text.
    if (HotKeyIsSingleKey())
        CheckHeldCfgKey(keys, m_cfg.key1, pass);
}
