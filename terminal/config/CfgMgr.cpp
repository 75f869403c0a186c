/*
 * Owns all settings managers through one shared object and forwards the program's questions to
 * them. Load reads the language table, the instrument groups and the system file, then lays the
 * user file over the same managers and blanks shortcut keys that are held twice. Save goes the
 * other way: it writes the groups, has each manager add its element to a new document and writes
 * that as the user file, but only after a successful load. Most settings are handed out as
 * pointers into the managers, so edits made through them are what Save writes. The accessors check
 * for a missing manager, because DeleteManagers can empty the object while it still exists.
 */
#include "terminal/config/CfgMgr.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <tinyxml.h>

#include "terminal/config/CfgXml.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/XmlLoad.h"

namespace {

// Created by the first GetInstance and owned here. After DestroyInstance the next GetInstance
// builds a new object that has to be loaded again.
CfgMgr* g_instance = nullptr;

std::string ProgramFile(const char* name) {
    std::string path = name;
    PrependProgramDir(path);
    return path;
}

// Takes the pointer by reference so that the member itself becomes null; the accessors' null
// checks rely on that. Deleting null does nothing, so DeleteManagers may run before the destructor
// runs it again.
template <typename T>
void DeleteAndNull(T*& p) {
    delete p;
    p = nullptr;
}

} // namespace

CfgMgr* CfgMgr::GetInstance() {
    if (!g_instance)
        g_instance = new (std::nothrow) CfgMgr;
    return g_instance;
}

// Pointers obtained earlier from the getters die with the managers, so windows that hold them must
// be done with them first.
void CfgMgr::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

CfgMgr::CfgMgr() {
    m_shortcutKeys = new ShortCutKeysMgr;
    m_instrumentGroups = new InstrumentGroupMgr;
    m_risk = new RiskCfgMgr;
    m_lists = new ListCfgMgr;
    m_order = new OrderCfgMgr;
    m_cancelOrder = new CancelOrderCfgMgr;
    m_mainWindow = new MainWindowCfgMgr;
    m_fundAccount = new FundAccountCfgMgr;
    m_panelSet = new PanelSetMgr;
    m_variety = new VarietyMgr;
    m_numberShortKey = new NumberShortKeyMgr;
    m_systemParam = new SystemParamMgr;
    m_movePosition = new MovePositionMgr;
    m_replacePosition = new ReplacePositionMgr;
    m_language = new LanguageTable;
    m_guiShowSet = new GUIShowSetMgr;
    // The list manager is given the language table owned here, which is why DeleteManagers deletes
    // the lists before the table.
    m_lists->SetLanguageTable(m_language);
}

CfgMgr::~CfgMgr() {
    DeleteManagers();
}

// The managers are not built again afterwards: Load then returns -1 for want of a language table,
// and Save refuses because m_loaded is false.
void CfgMgr::DeleteManagers() {
    DeleteAndNull(m_shortcutKeys);
    DeleteAndNull(m_instrumentGroups);
    DeleteAndNull(m_lists);
    DeleteAndNull(m_risk);
    DeleteAndNull(m_order);
    DeleteAndNull(m_cancelOrder);
    DeleteAndNull(m_mainWindow);
    DeleteAndNull(m_fundAccount);
    DeleteAndNull(m_panelSet);
    DeleteAndNull(m_variety);
    DeleteAndNull(m_numberShortKey);
    DeleteAndNull(m_systemParam);
    DeleteAndNull(m_movePosition);
    DeleteAndNull(m_replacePosition);
    DeleteAndNull(m_language);
    DeleteAndNull(m_guiShowSet);
    m_loaded = false;
}

// The order in which the managers read a file and are cleared. The instrument groups and the
// language table are absent because they have files and load calls of their own.
std::vector<BaseCfgMgr*> CfgMgr::LoadOrder() {
    std::vector<BaseCfgMgr*> all = {m_shortcutKeys, m_lists,       m_risk,           m_order,       m_cancelOrder,
                                    m_mainWindow,   m_fundAccount, m_panelSet,       m_variety,     m_numberShortKey,
                                    m_systemParam,  m_guiShowSet,  m_movePosition,   m_replacePosition};
    std::vector<BaseCfgMgr*> out;
    for (BaseCfgMgr* m : all)
        if (m)
            out.push_back(m);
    return out;
}

// Holds the same managers as LoadOrder, but with the window geometry last. A new manager has to be
// entered in both lists, or it would be read and never written, or the reverse.
std::vector<BaseCfgMgr*> CfgMgr::SaveOrder() {
    std::vector<BaseCfgMgr*> all = {m_shortcutKeys, m_lists,       m_risk,          m_order,       m_cancelOrder,
                                    m_mainWindow,   m_fundAccount, m_panelSet,      m_variety,     m_numberShortKey,
                                    m_systemParam,  m_movePosition, m_replacePosition, m_guiShowSet};
    std::vector<BaseCfgMgr*> out;
    for (BaseCfgMgr* m : all)
        if (m)
            out.push_back(m);
    return out;
}

// The managers whose keys count as used. One that is missing here takes no part in the conflict
// passes, and its keys would be offered as free.
std::vector<ShortcutKeyHolder*> CfgMgr::KeyHolders() {
    std::vector<ShortcutKeyHolder*> all = {m_variety, m_panelSet, m_order, m_cancelOrder, m_systemParam};
    std::vector<ShortcutKeyHolder*> out;
    for (ShortcutKeyHolder* h : all)
        if (h)
            out.push_back(h);
    return out;
}

int CfgMgr::Load() {
    if (m_loaded)
        return 1;
    // The language table comes first and is required: without it nothing else is read.
    if (!m_language || !m_language->Load())
        return -1;
    // The result is not looked at, so a missing group file does not stop the load.
    if (m_instrumentGroups)
        m_instrumentGroups->LoadFile();

    std::string sysPath = ProgramFile("syscfg.xml");
    // On this return m_loaded stays false, so Save writes nothing, although the language table and
    // the groups are already in memory.
    if (!IsFileExist(sysPath) || !LoadCfgFile(sysPath, false))
        return 0;
    // Set before the user file is tried: the system file alone makes a usable configuration, and a
    // bad user file does not turn the load into a failure.
    m_loaded = true;

    // The user file is read second so that its values replace the system ones. m_userFileKept
    // becomes true only when the file exists, cannot be loaded and could not be set aside; a
    // missing file leaves it false, and Save then creates one.
    std::string userPath = ProgramFile("usercfg.xml");
    // One that cannot be read goes out of the way of the next save, so that no save replaces it.
    m_userFileKept = IsFileExist(userPath) && !LoadCfgFile(userPath, true) &&
                     qm_file::SetAsideUserFile(userPath, "GUI_FILE_INSTEAD_USERCFG").empty();

    if (m_shortcutKeys) {
        m_shortcutKeys->ClearUsedKeys();
        // Pass 0 has to finish for every holder before pass 1 starts, because the two uses of a
        // key may sit in different managers. A key held by both m_order and m_panelSet is
        // registered twice in pass 0 and blanked in both in pass 1.
        for (int pass = 0; pass < 2; ++pass) {
            for (ShortcutKeyHolder* h : KeyHolders())
                h->CheckKeyConflicts(m_shortcutKeys, pass);
        }
    }
    return 1;
}

// Empties the managers but keeps the objects, so pointers to the managers themselves stay valid.
// Panel names are not touched, as no file could bring them back.
void CfgMgr::ClearAll() {
    if (m_language)
        m_language->Clear();
    if (m_instrumentGroups)
        m_instrumentGroups->Clear();
    for (BaseCfgMgr* m : LoadOrder())
        m->ClearCfg();
    m_loaded = false;
}

int CfgMgr::Reload() {
    // Clearing also resets m_loaded; otherwise Load would return 1 at once without reading
    // anything. Changes not yet saved are lost.
    ClearAll();
    return Load();
}

// Nothing is passed to the managers until the file has parsed and its root name matches, so a
// rejected file leaves their values as they were.
bool CfgMgr::LoadCfgFile(const std::string& path, bool fromUserFile) {
    TiXmlDocument doc;
    if (qm::LoadXmlFile(doc, path, TIXML_DEFAULT_ENCODING) != qm::XmlRead::Loaded)
        return false;
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), "GuiCfgInfo") != 0)
        return false;
    // The single results are ignored: a manager whose element is missing keeps its values, so a
    // user file may hold just some of the elements and the system values stand for the rest.
    for (BaseCfgMgr* m : LoadOrder())
        m->LoadFromXml(root, fromUserFile);
    return true;
}

bool CfgMgr::Save() {
    // Without a loaded configuration the user's files were never read: writing now would
    // replace them with defaults.
    if (!m_loaded || !m_instrumentGroups)
        return false;
    // A file that could not be read and could not be set aside is not written over.
    std::string groupPath = ProgramFile("InstrumentGroup.xml");
    // A group file that may not be written is skipped and the save goes on, while one that fails
    // to write ends it before the user file is touched.
    if (m_instrumentGroups->MayWrite(groupPath) && !m_instrumentGroups->SaveFile(groupPath))
        return false;

    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlElement("GuiCfgInfo"));
    // TinyXML inserts a copy of the element, so the root has to be fetched from the document
    // before anything is added to it.
    TiXmlElement* root = doc.RootElement();
    // The document starts empty, so only what the managers write reaches the file. One that fails
    // ends the save with the old file still in place.
    for (BaseCfgMgr* m : SaveOrder()) {
        if (!m->SaveToXml(root))
            return false;
    }
    // Tested this late so that the instrument groups are still saved; the caller learns from false
    // that the settings were not.
    if (m_userFileKept)
        return false;
    return CfgSaveDocumentFile(doc, ProgramFile("usercfg.xml"));
}

// Settings.

OrderCfg* CfgMgr::GetOrderCfg() {
    // Gives the live settings, not a copy: a change through the pointer takes effect at once and
    // goes into the next save.
    return m_order ? m_order->GetCfg() : nullptr;
}

// Copies into the caller's structure and returns that same pointer. Without a manager the
// structure keeps what it held, so the caller should fill it beforehand.
CancelOrderCfg* CfgMgr::GetCancelOrderCfg(CancelOrderCfg* out) {
    if (out && m_cancelOrder)
        *out = *m_cancelOrder->GetCfg();
    return out;
}

void CfgMgr::SetCancelOrderCfg(const CancelOrderCfg* in) {
    if (in && m_cancelOrder)
        *m_cancelOrder->GetCfg() = *in;
}

MainWindowCfg* CfgMgr::GetMainWindowCfg() {
    return m_mainWindow ? m_mainWindow->GetCfg() : nullptr;
}

SystemParamCfg* CfgMgr::GetSystemParamCfg(bool defaults) {
    return m_systemParam ? m_systemParam->GetCfg(defaults) : nullptr;
}

std::vector<PanelSetItem>* CfgMgr::GetPanelSetList() {
    return m_panelSet ? m_panelSet->GetList() : nullptr;
}

std::vector<VarietyInfoItem>* CfgMgr::GetVarietyInfoList() {
    return m_variety ? m_variety->GetList() : nullptr;
}

std::vector<NumberShortKeyItem>* CfgMgr::GetNumberShortKeyList() {
    return m_numberShortKey ? m_numberShortKey->GetList() : nullptr;
}

void CfgMgr::GetMovePositionCfg(MovePositionCfg& out) {
    if (m_movePosition)
        m_movePosition->GetCfg(out);
}

void CfgMgr::SetMovePositionCfg(const MovePositionCfg& in) {
    if (m_movePosition)
        m_movePosition->SetCfg(in);
}

void CfgMgr::GetReplacePositionCfg(ReplacePositionCfg& out) {
    if (m_replacePosition)
        m_replacePosition->GetCfg(out);
}

void CfgMgr::SetReplacePositionCfg(const ReplacePositionCfg& in) {
    if (m_replacePosition)
        m_replacePosition->SetCfg(in);
}

// Lists.

ListAppearance* CfgMgr::GetListCfg(int listId) {
    return m_lists ? m_lists->GetListCfg(listId) : nullptr;
}

int CfgMgr::GetListColumnCount(int listId) {
    return m_lists ? m_lists->GetColumnCount(listId) : 0;
}

ListColumnCfg* CfgMgr::GetListColumn(int listId, int pos) {
    return m_lists ? m_lists->GetColumn(listId, pos) : nullptr;
}

int CfgMgr::GetListVisibleColumnCount(int listId) {
    return m_lists ? m_lists->GetVisibleColumnCount(listId) : 0;
}

ListColumnCfg* CfgMgr::GetListVisibleColumn(int listId, int pos) {
    return m_lists ? m_lists->GetVisibleColumn(listId, pos) : nullptr;
}

std::vector<ListColumnCfg*>* CfgMgr::GetListColumns(int listId) {
    return m_lists ? m_lists->GetColumns(listId) : nullptr;
}

void CfgMgr::SetListColumns(int listId, const ListAppearance& appearance, const std::vector<ListColumnCfg*>& columns) {
    if (m_lists)
        m_lists->SetColumns(listId, appearance, columns);
}

std::map<int, CListCfg*>* CfgMgr::GetListCfgMap() {
    return m_lists ? &m_lists->GetListCfgMap() : nullptr;
}

// Window geometry.

int CfgMgr::GetWindowPosX() { return m_guiShowSet ? m_guiShowSet->GetPosX() : 0; }
int CfgMgr::GetWindowPosY() { return m_guiShowSet ? m_guiShowSet->GetPosY() : 0; }
int CfgMgr::GetWindowWidth() { return m_guiShowSet ? m_guiShowSet->GetWidth() : 0; }
int CfgMgr::GetWindowHeight() { return m_guiShowSet ? m_guiShowSet->GetHeight() : 0; }
int CfgMgr::GetWindowStatus() { return m_guiShowSet ? m_guiShowSet->GetStatus() : 0; }

void CfgMgr::SetWindowPos(int x, int y) {
    if (m_guiShowSet)
        m_guiShowSet->SetPos(x, y);
}

void CfgMgr::SetWindowSize(int width, int height) {
    if (m_guiShowSet)
        m_guiShowSet->SetSize(width, height);
}

void CfgMgr::SetWindowStatus(int status) {
    if (m_guiShowSet)
        m_guiShowSet->SetStatus(status);
}

// Texts.

std::string CfgMgr::LookupText(const std::string& key) {
    // Without a language table the trimmed key itself serves as the text.
    return m_language ? m_language->Lookup(key) : LanguageTable::TrimSpace(key);
}

std::string CfgMgr::GetText(const std::string& key) {
    return LookupText(key);
}

// Collects the first letter after each percent sign and skips "%%": "Price %.2f, %d%%" gives "fd".
std::string CfgMgr::GetFormatLetters(const std::string& format) {
    std::string letters;
    bool inConversion = false;
    for (unsigned char c : format) {
        if (!inConversion) {
            if (c == '%')
                inConversion = true;
            continue;
        }
        if (c == '%') {
            inConversion = false;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            letters += static_cast<char>(c);
            inConversion = false;
        }
    }
    return letters;
}

// Flags, width and precision are read over and left out, so "%-8.2f %ld" gives "f,ld," and a
// translation may change the number of decimals. When the result is false, the signature may hold
// the conversions found so far.
bool CfgMgr::GetFormatSignature(const std::string& format, std::string& signature) {
    signature.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // A percent sign at the very end has no conversion after it.
        if (++i >= format.size()) return false;
        if (format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0'", format[i]) && format[i] != '\0') ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        // Length modifiers are kept because "%d" and "%ld" read arguments of different types. The
        // tests for '\0' around here are needed as strchr also finds the terminating zero of its
        // list.
        std::string conv;
        while (i < format.size() && std::strchr("hlLqjzt", format[i]) && format[i] != '\0') conv += format[i++];
        if (i >= format.size()) return false;
        // %S and %C are wide-character conversions: they would read a text argument as wchar_t.
        if (format[i] == 'S' || format[i] == 'C') return false;
        // Folding the case lets "%X" stand for "%x". A '*' or the '$' of "%1$d" ends up here as
        // the conversion character and is refused, since neither is in the list.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // Widths from arguments, positional arguments and %n are never taken from a text file.
        if (!std::strchr("diouxefgacsp", c) || c == '\0') return false;
        conv += c;
        signature += conv;
        signature += ',';
    }
    return true;
}

// The text must have the same conversions in the same order as the default, which the caller's
// arguments were made for. With a default of "%d lots", a text with "%s", with a second "%d" or
// with none gives way to the default.
std::string CfgMgr::GetTextWithFormatCheck(const std::string& key, const std::string& defaultFormat) {
    std::string text = LookupText(key);
    std::string a, b;
    if (!GetFormatSignature(text, a) || !GetFormatSignature(defaultFormat, b) || a != b)
        return defaultFormat;
    return text;
}

std::string CfgMgr::GetColumnText(int listId, int columnId) {
    // List 12 and column 7 give the key "12007". Column ids must stay below 1000: column 1000 of
    // list 12 would share "13000" with column 0 of list 13. The 64-bit product cannot overflow.
    int64_t key = static_cast<int64_t>(listId) * 1000 + columnId;
    return GetText(IntToText(key));
}

std::string CfgMgr::StripMarkers(const std::string& text) {
    std::string out = text;
    for (const char* marker : {"[[", "]]"}) {
        size_t pos;
        // The search starts again from the front after each removal, so a marker formed by the
        // joined remains is removed too. "[[Buy]]" becomes "Buy", while a single bracket stays.
        while ((pos = out.find(marker)) != std::string::npos)
            out.erase(pos, 2);
    }
    return out;
}

// Instrument groups.

int CfgMgr::GetInstrumentGroupCount() {
    return m_instrumentGroups ? m_instrumentGroups->GetGroupCount() : 0;
}

int32_t CfgMgr::NewInstrumentGroupId() {
    return m_instrumentGroups ? m_instrumentGroups->NewGroupId() : 0;
}

CInstrumentGroup* CfgMgr::GetInstrumentGroup(int index) {
    return m_instrumentGroups ? m_instrumentGroups->GetGroup(index) : nullptr;
}

int CfgMgr::AddInstrumentGroup(const std::string& name, bool visible, int32_t id) {
    return m_instrumentGroups ? m_instrumentGroups->AddGroup(name, visible, id) : -1;
}

void CfgMgr::DeleteAllInstrumentGroups() {
    if (m_instrumentGroups)
        m_instrumentGroups->DeleteAllGroups();
}

int CfgMgr::GetGroupInstrumentCount(int index) {
    // Here a missing manager gives -1, which a caller can tell from the 0 of an empty group.
    return m_instrumentGroups ? m_instrumentGroups->GetGroupInstrumentCount(index) : -1;
}

std::vector<std::string>* CfgMgr::GetGroupInstruments(int index) {
    return m_instrumentGroups ? m_instrumentGroups->GetGroupInstruments(index) : nullptr;
}

std::string CfgMgr::GetGroupInstrumentId(int index, int pos) {
    return m_instrumentGroups ? m_instrumentGroups->GetGroupInstrumentId(index, pos) : std::string();
}

void CfgMgr::AddGroupInstrument(int index, const char* instrumentId) {
    if (m_instrumentGroups)
        m_instrumentGroups->AddGroupInstrument(index, instrumentId);
}

void CfgMgr::DelGroupInstrument(int32_t groupId, const char* instrumentId) {
    if (!m_instrumentGroups)
        return;
    // Takes a group's id, unlike AddGroupInstrument, which takes its index; the id is turned into
    // an index first, and an unknown one is ignored.
    int index = m_instrumentGroups->FindGroupById(groupId);
    if (index >= 0)
        m_instrumentGroups->DelGroupInstrument(index, instrumentId);
}

int32_t CfgMgr::GetCurrentGroupId() {
    return m_instrumentGroups ? m_instrumentGroups->GetCurrentGroupId() : 0;
}

void CfgMgr::SetCurrentGroupId(int32_t id) {
    if (m_instrumentGroups)
        m_instrumentGroups->SetCurrentGroupId(id);
}

std::vector<std::string>* CfgMgr::GetCurrentGroupInstruments() {
    return m_instrumentGroups ? m_instrumentGroups->GetCurrentGroupInstruments() : nullptr;
}

std::string CfgMgr::GetCurrentGroupName() {
    return m_instrumentGroups ? m_instrumentGroups->GetCurrentGroupName() : std::string();
}

// Panel names.

void CfgMgr::SetPanelName(int panelId, const std::string& name) {
    m_panelNames[panelId] = name;
}

std::string CfgMgr::GetPanelName(int panelId) {
    // Looked up with find, as the index operator would add an empty entry for each unknown panel.
    auto it = m_panelNames.find(panelId);
    return it == m_panelNames.end() ? std::string() : it->second;
}

// Shortcut keys.

std::map<int, std::string> CfgMgr::GetKeyNameMap() {
    return m_shortcutKeys ? m_shortcutKeys->GetKeyNameMap() : std::map<int, std::string>();
}

void CfgMgr::ReleaseShortcutKey(const std::string& name) {
    if (m_shortcutKeys)
        m_shortcutKeys->ReleaseKey(name);
}

void CfgMgr::OccupyShortcutKey(const std::string& name) {
    if (m_shortcutKeys)
        m_shortcutKeys->OccupyKey(name);
}

bool CfgMgr::IsShortcutKeyFree(const std::string& name) {
    // An empty name means that no key is chosen, which can never clash. Any other name counts as
    // not free when there is no key manager.
    if (name.empty())
        return true;
    return m_shortcutKeys && m_shortcutKeys->IsKeyFree(name);
}

void CfgMgr::RefreshFreeShortcutKeys() {
    if (!m_shortcutKeys)
        return;
    // The set is rebuilt from the full one before the used keys are taken out, so a key that a
    // setting has given up becomes free again. Changes made by single Release and Occupy calls are
    // dropped.
    m_shortcutKeys->ClearFreeKeys();
    m_shortcutKeys->ResetFreeKeys();
    for (ShortcutKeyHolder* h : KeyHolders())
        h->RemoveUsedKeys(m_shortcutKeys);
}

bool CfgMgr::IsShortcutKeyTaken(const std::string& name) {
    // Works on a set of its own, so the shared free set and any changes pending in it stay as they
    // are. The name must be in the full set at first; if it is gone once the holders have removed
    // their keys, one of them uses it.
    ShortCutKeysMgr keys;
    keys.ResetFreeKeys();
    // A name no shortcut may use is held by none.
    if (name.empty() || !keys.IsKeyFree(name))
        return false;
    for (ShortcutKeyHolder* h : KeyHolders())
        h->RemoveUsedKeys(&keys);
    return !keys.IsKeyFree(name);
}

void CfgMgr::ClearFreeShortcutKeys() {
    if (m_shortcutKeys)
        m_shortcutKeys->ClearFreeKeys();
}

std::string CfgMgr::GetDuplicateShortcutKeys() {
    return m_shortcutKeys ? m_shortcutKeys->GetDuplicateKeys() : std::string();
}
