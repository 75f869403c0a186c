/*
 * Helpers that the option dialogs build on. Language texts pass from UTF-8 through the GBK-keyed
 * table to display strings, and list items keep a one-character code in their client data, written
 * by AppendCode and read by the selection functions. Service lookups go through the position
 * registry and give null when it does not exist, so callers test the result before use.
 */
#include "terminal/options/OptionSupport.h"

#include <cstdint>

#include <wx/settings.h>
#include <wx/window.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/MultiAccountCore.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/PositionServices.h"

namespace options {

wxString Text(const char* utf8Key)
{
    const wxString key = wxString::FromUTF8(utf8Key);
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || !cfg->IsLoaded()) return key;
    return qm::LanguageTextToWx(cfg->GetText(qm::WxToGbk(key)));
}

void StyleDialog(wxWindow* dialog)
{
    dialog->SetBackgroundColour(wxColour(255, 255, 240));
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dialog->SetFont(font);
}

bool MultiAccountMode() { return PlatformCfg::NetVersion || PlatformCfg::LocalVersion; }

IPlatformSingleSvr* CurrentService()
{
    IPositionRegistry& r = PositionRegistry();
    return r.Exists() ? r.Current() : nullptr;
}

std::vector<std::string> MultiAccountNames(bool* fromStore)
{
    std::vector<std::string> names;
    // The store is asked first and the registry only when no non-empty name came from it.
    // fromStore is set between the two steps, so it tells which source supplied the names.
    for (const std::string& n : CMultiAccountCore::GetInstance()->GetAllAccountNames())
        if (!n.empty()) names.push_back(n);
    if (fromStore) *fromStore = !names.empty();
    if (names.empty())
        for (const std::string& n : PositionRegistry().AccountNames())
            if (!n.empty()) names.push_back(n);
    return names;
}

IPlatformSingleSvr* ServiceFor(const std::string& account)
{
    IPositionRegistry& r = PositionRegistry();
    if (!r.Exists()) return nullptr;
    // The account matters only in multi-account mode; otherwise the current service is returned
    // whatever name is passed.
    return MultiAccountMode() ? r.ByAccount(account) : r.Current();
}

wxString RequestCodeText(int code)
{
    const wxString text = qm::LanguageTextToWx(CFieldValueTool::ErrorCode2String(code));
    // A code without a text is shown as its number, for example "-2", so the message box is never
    // blank.
    return text.empty() ? wxString::Format("%d", code) : text;
}

wxOwnerDrawnComboBox* MakeList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
{
    return new wxOwnerDrawnComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY);
}

void AppendCode(wxOwnerDrawnComboBox* list, const wxString& text, char code)
{
    // The character is stored in the pointer value itself, '1' as 0x31, so there is nothing to
    // free. Going through unsigned char avoids sign extension.
    list->Append(text, reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<unsigned char>(code))));
}

char SelectedCode(const wxOwnerDrawnComboBox* list)
{
    const int sel = list ? list->GetSelection() : wxNOT_FOUND;
    // 0 means no list or no selection, so no item should carry code 0.
    if (sel == wxNOT_FOUND) return 0;
    return static_cast<char>(reinterpret_cast<intptr_t>(list->GetClientData(static_cast<unsigned>(sel))));
}

bool SelectCode(wxOwnerDrawnComboBox* list, char code)
{
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (static_cast<char>(reinterpret_cast<intptr_t>(list->GetClientData(i))) == code) {
            list->SetSelection(static_cast<int>(i));
            return true;
        }
    // Without a match the previous selection stays as it was.
    return false;
}

wxString SelectedText(const wxOwnerDrawnComboBox* list)
{
    const int sel = list ? list->GetSelection() : wxNOT_FOUND;
    return sel == wxNOT_FOUND ? wxString() : list->GetString(static_cast<unsigned>(sel));
}

} // namespace options
