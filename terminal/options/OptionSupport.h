// What the option dialogs share: their look, language texts keyed by the Chinese text itself,
// read-only lists whose items carry a CTP code character, the service registry and the texts of
// refused requests.
#pragma once
#include <string>
#include <vector>

#include <wx/odcombo.h>
#include <wx/string.h>

class IPlatformSingleSvr;
class wxWindow;

namespace options {

// The text of a language key given in UTF-8 (a Chinese text or an upper-case key); the key
// itself when the table has no entry or is not loaded.
wxString Text(const char* utf8Key);
// A UTF-8 literal as a display string.
inline wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
// Background 255, 255, 240 and the default GUI font in bold.
void StyleDialog(wxWindow* dialog);
// Either multi-account switch of the platform configuration.
bool MultiAccountMode();
// The registry's current service, or the one of the account in multi-account mode.
IPlatformSingleSvr* CurrentService();
IPlatformSingleSvr* ServiceFor(const std::string& account);
// The account names of multi-account mode: the multi-account store's, or the logged-in
// accounts when the store holds none (fromStore then false); empty names left out.
std::vector<std::string> MultiAccountNames(bool* fromStore = nullptr);
// What a refused request's return code means to the user.
wxString RequestCodeText(int code);

// A read-only owner-drawn drop-down list.
wxOwnerDrawnComboBox* MakeList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
// An item carrying its code character.
void AppendCode(wxOwnerDrawnComboBox* list, const wxString& text, char code);
// The code of the selected item; 0 without a selection.
char SelectedCode(const wxOwnerDrawnComboBox* list);
// Selects the item of the code; false when none carries it.
bool SelectCode(wxOwnerDrawnComboBox* list, char code);
// The selected item's text, empty without a selection.
wxString SelectedText(const wxOwnerDrawnComboBox* list);

} // namespace options
