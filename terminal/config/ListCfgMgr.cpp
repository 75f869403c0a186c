/*
 * Keeps one heap-allocated CListCfg per list id in m_lists and moves it between XML and memory.
 * Loads with fromUserFile false decide which lists and columns exist; a user load may only replace
 * a list whose supported columns match, so it has to come afterwards. CListCfg filters its columns
 * as they are added, and the getters work on the filtered vectors. Pointers they return stay owned
 * by m_lists and dangle once that list is replaced or cleared.
 */
#include "terminal/config/ListCfgMgr.h"

#include <cstring>
#include <set>
#include <string>
#include <tinyxml.h>

#include "terminal/config/CfgValue.h"
#include "terminal/config/CfgXml.h"
#include "terminal/config/LanguageTable.h"
#include "terminal/config/ServiceSupport.h"

namespace {

const int32_t kDefaultTextColor = 33554432;   // 0x2000000
const int32_t kDefaultHeadBgColor = 46715092; // 0x2C8D0D4
const int32_t kDefaultBgColor = 50331647;     // 0x2FFFFFF

// The fallback applies only to a missing attribute; one that is present goes to the parser even
// when its text is empty.
int32_t IntAttr(const TiXmlElement* e, const char* name, int32_t fallback) {
    const char* v = e->Attribute(name);
    return v ? ParseIntText(v) : fallback;
}

int32_t ColorAttr(const TiXmlElement* e, const char* name, int32_t fallback) {
    const char* v = e->Attribute(name);
    return v ? ParseColorText(v) : fallback;
}

} // namespace

CListCfg::CListCfg() {
    // The base reference limits the memset to the plain appearance fields. Clearing sizeof(*this)
    // would also wipe the virtual table pointer and the vectors.
    ListAppearance& a = *this;
    std::memset(&a, 0, sizeof(a));
}

CListCfg::~CListCfg() {
    // m_all holds every column once and owns it; m_allowed and m_visible share the same pointers
    // and must not delete them.
    for (ListColumnCfg* c : m_all)
        delete c;
}

void CListCfg::AddColumn(int32_t columnId, int32_t width, int32_t color, int32_t visibility) {
    ListColumnCfg* c = new ListColumnCfg{columnId, width, color, visibility};
    m_all.push_back(c);
    // The check uses the list's own id, so id must be set before the first column is added. An
    // unsupported column stays in m_all alone.
    if (IsCfgColumnSupported(id, columnId)) {
        m_allowed.push_back(c);
        // Visibility is judged only here; changing it later through a column pointer does not move
        // the column in or out of m_visible.
        if (visibility != 0)
            m_visible.push_back(c);
    }
}

bool CListCfg::HasSameColumns(const CListCfg* other) const {
    if (!other)
        return false;
    // Sets drop order and repetitions: allowed ids 3, 1, 2, 2 equal 1, 2, 3, while 1, 2 do not.
    std::set<int32_t> mine, theirs;
    for (const ListColumnCfg* c : m_allowed)
        mine.insert(c->id);
    for (const ListColumnCfg* c : other->m_allowed)
        theirs.insert(c->id);
    return mine == theirs;
}

ListCfgMgr::~ListCfgMgr() {
    // In a destructor the virtual call runs this class's own ClearCfg.
    ClearCfg();
}

// False means that the root or "ListTable" is missing. True does not say that a list was taken
// over: user lists may all have been dropped.
bool ListCfgMgr::LoadFromXml(const TiXmlElement* root, bool fromUserFile) {
    if (!root)
        return false;
    const TiXmlElement* table = root->FirstChildElement("ListTable");
    if (!table)
        return false;
    for (const TiXmlElement* l = table->FirstChildElement("List"); l; l = l->NextSiblingElement("List")) {
        if (!l->Attribute("id"))
            continue;
        CListCfg* cfg = new CListCfg;
        // Set ahead of the columns because AddColumn reads it.
        cfg->id = ParseIntText(l->Attribute("id"));
        // Without a Font attribute the language table supplies the name; without a table the key
        // itself becomes the font text.
        std::string font = l->Attribute("Font") ? std::string(l->Attribute("Font"))
                                                : (m_language ? m_language->Lookup("DEFAULT_FONT") : "DEFAULT_FONT");
        CopyFixedText(cfg->Font, sizeof(cfg->Font), font.c_str());
        cfg->TextSize = IntAttr(l, "TextSize", 80);
        cfg->TextColor = ColorAttr(l, "TextColor", kDefaultTextColor);
        cfg->HeadColor = ColorAttr(l, "HeadColor", kDefaultTextColor);
        cfg->HeadBgColor = ColorAttr(l, "HeadBgColor", kDefaultHeadBgColor);
        cfg->BgColor = ColorAttr(l, "BgColor", kDefaultBgColor);
        cfg->EvenLineBgColor = ColorAttr(l, "EvenLineBgColor", kDefaultBgColor);
        cfg->OddLineBgColor = ColorAttr(l, "OddLineBgColor", kDefaultBgColor);
        cfg->HeadVisibility = IntAttr(l, "HeadVisibility", 1);
        cfg->Visibility = IntAttr(l, "Visibility", 1);
        for (const TiXmlElement* c = l->FirstChildElement("column"); c; c = c->NextSiblingElement("column")) {
            if (!c->Attribute("id"))
                continue;
            cfg->AddColumn(ParseIntText(c->Attribute("id")), IntAttr(c, "Width", 100),
                           ColorAttr(c, "TextColor", kDefaultTextColor), IntAttr(c, "Visibility", 1));
        }

        auto it = m_lists.find(cfg->id);
        if (!fromUserFile) {
            if (it != m_lists.end()) {
                // Without fromUserFile a list is taken as it is, replacing one with the same id;
                // of two with equal ids in one file, the later stays.
                delete it->second;
                it->second = cfg;
            } else {
                m_lists[cfg->id] = cfg;
            }
        } else if (it != m_lists.end() && cfg->HasSameColumns(it->second)) {
            delete it->second;
            it->second = cfg;
        } else {
            // A user list with an unknown id, or with other supported columns than the stored one,
            // is dropped and the stored list stays. If the stored list allows 1, 2, 3 and the
            // user's only 1, 2, the user's widths and colours are lost too. Nothing else holds cfg
            // here, so it is freed.
            delete cfg;
        }
    }
    return true;
}

bool ListCfgMgr::SaveToXml(TiXmlElement* root) {
    if (!root)
        return false;
    TiXmlElement table("ListTable");
    for (auto& kv : m_lists) {
        const CListCfg* cfg = kv.second;
        TiXmlElement l("List");
        char font[32];
        CopyFixedText(font, sizeof(font), cfg->Font);
        l.SetAttribute("id", kv.first);
        l.SetAttribute("Font", font);
        l.SetAttribute("TextSize", cfg->TextSize);
        l.SetAttribute("TextColor", cfg->TextColor);
        l.SetAttribute("HeadColor", cfg->HeadColor);
        l.SetAttribute("HeadBgColor", cfg->HeadBgColor);
        l.SetAttribute("BgColor", cfg->BgColor);
        l.SetAttribute("EvenLineBgColor", cfg->EvenLineBgColor);
        l.SetAttribute("OddLineBgColor", cfg->OddLineBgColor);
        l.SetAttribute("HeadVisibility", cfg->HeadVisibility);
        l.SetAttribute("Visibility", cfg->Visibility);
        // Only supported columns are written, in the present order of m_allowed. The cast is
        // needed because AllowedColumns has no const form.
        for (const ListColumnCfg* c : const_cast<CListCfg*>(cfg)->AllowedColumns()) {
            TiXmlElement col("column");
            col.SetAttribute("id", c->id);
            col.SetAttribute("Width", c->Width);
            col.SetAttribute("TextColor", c->TextColor);
            col.SetAttribute("Visibility", c->Visibility);
            // TinyXML inserts a copy, so these elements may live on the stack.
            l.InsertEndChild(col);
        }
        table.InsertEndChild(l);
    }
    CfgReplaceElement(root, table);
    return true;
}

void ListCfgMgr::ClearCfg() {
    for (auto& kv : m_lists)
        delete kv.second;
    m_lists.clear();
}

CListCfg* ListCfgMgr::Find(int listId) {
    auto it = m_lists.find(listId);
    return it == m_lists.end() ? nullptr : it->second;
}

// The pointer leads to the stored record, so changes made through it are written by the next
// SaveToXml.
ListAppearance* ListCfgMgr::GetListCfg(int listId) {
    return Find(listId);
}

// This is the live vector: reordering it changes the saved order, but not that of m_visible. Its
// elements remain owned by m_all.
std::vector<ListColumnCfg*>* ListCfgMgr::GetColumns(int listId) {
    CListCfg* cfg = Find(listId);
    return cfg ? &cfg->AllowedColumns() : nullptr;
}

int ListCfgMgr::GetColumnCount(int listId) {
    CListCfg* cfg = Find(listId);
    return cfg ? static_cast<int>(cfg->AllowedColumns().size()) : 0;
}

ListColumnCfg* ListCfgMgr::GetColumn(int listId, int pos) {
    CListCfg* cfg = Find(listId);
    // The size is cast to int so that pos is compared as a signed number.
    if (!cfg || pos < 0 || pos >= static_cast<int>(cfg->AllowedColumns().size()))
        return nullptr;
    return cfg->AllowedColumns()[pos];
}

int ListCfgMgr::GetVisibleColumnCount(int listId) {
    CListCfg* cfg = Find(listId);
    return cfg ? static_cast<int>(cfg->VisibleColumns().size()) : 0;
}

ListColumnCfg* ListCfgMgr::GetVisibleColumn(int listId, int pos) {
    CListCfg* cfg = Find(listId);
    if (!cfg || pos < 0 || pos >= static_cast<int>(cfg->VisibleColumns().size()))
        return nullptr;
    return cfg->VisibleColumns()[pos];
}

// Builds the replacement completely before the old list goes, so appearance and columns may come
// from the very list being replaced. Null columns are skipped.
void ListCfgMgr::SetColumns(int listId, const ListAppearance& appearance, const std::vector<ListColumnCfg*>& columns) {
    CListCfg* cfg = new CListCfg;
    ListAppearance& a = *cfg;
    a = appearance;
    // The caller's font array may fill all 32 bytes without a terminator.
    a.Font[sizeof(a.Font) - 1] = 0;
    // The list id given wins over the id inside appearance, and must be in place before AddColumn.
    cfg->id = listId;
    for (const ListColumnCfg* c : columns) {
        if (c)
            cfg->AddColumn(c->id, c->Width, c->TextColor, c->Visibility);
    }
    CListCfg* old = Find(listId);
    m_lists[listId] = cfg;
    // Comes last because the arguments may still point into the old list until here.
    delete old;
}
