/*
 * Lets the user keep a table of short number keys, each with a symbol and a comment, and work on
 * it before it goes back to the configuration. The list control is the working copy:
 * LoadFromConfig fills it, adding, deleting and in-place editing change it, and SaveToConfig
 * rebuilds the configured vector from its rows. Text is GBK in the configuration and wxString in
 * the controls, so it is converted in both directions. On a plain return the base class is handed
 * m_bChanged; on save and return it is handed SaveToConfig.
 */
#include "terminal/dialogs/NumberKeyPage.h"

#include <cstring>

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/GbkField.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// Both arguments are language keys, not display text, and the caption comes first here but second
// in ShowModalBoxByKey.
void Info(const char* caption, const char* text) { ShowModalBoxByKey(text, caption, wxOK | wxCENTRE | wxICON_INFORMATION); }

} // namespace

// The controls have the page as parent, so wxWidgets destroys them with it and nothing here
// deletes them. Positions are fixed pixels; only the list's height follows the page, in OnSize.
J_ShuZiKuaiJieJianDlg::J_ShuZiKuaiJieJianDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL | wxNO_BORDER, name) {
    CreateTitleAndButtons("CONFIG_NUMBER_ACCE");
    m_pBoxSetup = new wxStaticBox(this, wxID_ANY, LangText("SETUP"), wxPoint(7, 55), wxSize(253, 134));
    m_pLabelKey = new wxStaticText(this, wxID_ANY, LangText("ACCELERATOR"), wxPoint(15, 79));
    m_pEditKey = new wxTextCtrl(this, ID_KEY, wxEmptyString, wxPoint(120, 74), wxSize(121, 19));
    m_pLabelSymbol = new wxStaticText(this, wxID_ANY, LangText("CONFIG_ACCE_INDICATE"), wxPoint(15, 107));
    m_pEditSymbol = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(120, 102), wxSize(121, 19));
    m_pLabelComment = new wxStaticText(this, wxID_ANY, LangText("CONFIG_ACCE_INTRODUCTIONS"), wxPoint(15, 137));
    m_pEditComment = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(120, 133), wxSize(121, 19));
    m_pBtnAdd = new wxButton(this, ID_ADD, LangText("ASKNAMEDLG_ADD"), wxPoint(166, 161), wxSize(75, 23));
    m_pBoxExample = new wxStaticBox(this, wxID_ANY, LangText("CONFIG_ACCE_EG"), wxPoint(9, 207), wxSize(254, 120));
    m_pLabelExampleKey = new wxStaticText(this, wxID_ANY, LangText("ACCELERATOR"), wxPoint(19, 225));
    m_pLabelExampleSymbol = new wxStaticText(this, wxID_ANY, LangText("CONFIG_ACCE_INDICATE"), wxPoint(92, 224));
    // Fixed sample pairs, such as 1 for IF0703. Their labels need no member pointers, as they hold
    // no language text to refresh.
    const char* keys[] = {"1", "2", "3", "01"};
    const char* codes[] = {"IF0703", "cu", "WT7", "a0101"};
    const int keyY[] = {248, 266, 285, 306}, codeY[] = {243, 262, 282, 303};
    for (int i = 0; i < 4; ++i) {
        new wxStaticText(this, wxID_ANY, keys[i], wxPoint(31, keyY[i]));
        new wxStaticText(this, wxID_ANY, codes[i], wxPoint(95, codeY[i]));
    }
    m_pList = new wxExtListCtrl(this, ID_LIST, wxPoint(273, 60), wxSize(267, 341),
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EXT_ALTERNATE_ROWS | wxSIMPLE_BORDER);
    m_pBtnDelete = new wxButton(this, ID_DELETE, LangText("ASKNAMEDLG_DEL"), wxPoint(550, 70), wxSize(75, 25));
    m_pList->InsertColumn(0, LangText("ACCELERATOR"), wxLIST_FORMAT_LEFT, 80);
    m_pList->InsertColumn(1, LangText("CONFIG_ACCE_INDICATE"), wxLIST_FORMAT_LEFT, 80);
    m_pList->InsertColumn(2, LangText("CONFIG_ACCE_INTRODUCTIONS"), wxLIST_FORMAT_LEFT, 105);
    // Symbol and comment get the edit kind but the key column does not, so a key the user enters
    // goes through OnAdd, where it is compared with the other rows.
    m_pList->SetColumnKind(1, wxEXTLIST_KIND_EDIT);
    m_pList->SetColumnKind(2, wxEXTLIST_KIND_EDIT);

    // Key events do not propagate to parent windows, so this handler sits on the field itself.
    // Button clicks do propagate, and the page tells them apart by id.
    m_pEditKey->Bind(wxEVT_CHAR, &J_ShuZiKuaiJieJianDlg::OnKeyChar, this);
    Bind(wxEVT_BUTTON, &J_ShuZiKuaiJieJianDlg::OnAdd, this, ID_ADD);
    Bind(wxEVT_BUTTON, &J_ShuZiKuaiJieJianDlg::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &J_ShuZiKuaiJieJianDlg::OnReturnNormal, this, ID_RETURN_NORMAL);
    Bind(wxEVT_BUTTON, &J_ShuZiKuaiJieJianDlg::OnSaveAndReturn, this, ID_SAVE_AND_RETURN);
    m_pList->Bind(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, &J_ShuZiKuaiJieJianDlg::OnEndLabelEdit, this);
    m_pList->Bind(wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK, &J_ShuZiKuaiJieJianDlg::OnVetoListEvent, this);
    m_pList->Bind(wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK, &J_ShuZiKuaiJieJianDlg::OnVetoListEvent, this);
    Bind(wxEVT_SIZE, &J_ShuZiKuaiJieJianDlg::OnSize, this);
    Bind(wxEVT_LANGUAGE_CHANGED, &J_ShuZiKuaiJieJianDlg::OnLanguageChanged, this);
    LoadFromConfig();
    m_bChanged = false;
}

// Rows are appended after those already there, so a second call would show the configured keys
// twice. Without a manager or a list the table stays as it is.
void J_ShuZiKuaiJieJianDlg::LoadFromConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<NumberShortKeyItem>* items = cfg ? cfg->GetNumberShortKeyList() : nullptr;
    if (!items) return;
    for (const NumberShortKeyItem& item : *items) {
        const long row = m_pList->GetItemCount();
        // strnlen stops at the field's size, so a text that fills its array without a terminating
        // zero is still read within bounds.
        m_pList->InsertItem(row, qm::GbkToWx(std::string(item.ShortKey, strnlen(item.ShortKey, sizeof item.ShortKey))));
        m_pList->SetItem(row, 1, qm::GbkToWx(std::string(item.Symbol, strnlen(item.Symbol, sizeof item.Symbol))));
        m_pList->SetItem(row, 2, qm::GbkToWx(std::string(item.Comment, strnlen(item.Comment, sizeof item.Comment))));
    }
}

void J_ShuZiKuaiJieJianDlg::SaveToConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<NumberShortKeyItem>* items = cfg ? cfg->GetNumberShortKeyList() : nullptr;
    if (!items) return;
    // The vector is reached through CfgMgr's pointer and refilled in place, in row order, so keys
    // deleted from the table vanish here too.
    items->clear();
    for (long r = 0; r < m_pList->GetItemCount(); ++r) {
        NumberShortKeyItem item{};
        PutGbk(item.ShortKey, qm::WxToGbk(m_pList->GetItemText(r, 0)));
        PutGbk(item.Symbol, qm::WxToGbk(m_pList->GetItemText(r, 1)));
        PutGbk(item.Comment, qm::WxToGbk(m_pList->GetItemText(r, 2)));
        items->push_back(item);
    }
}

// With 01 in the list, 02 is refused, while 12 passes if no row begins with 1. The four samples on
// the page could stand together, as they begin with 1, 2, 3 and 0. An empty key returns early
// because key[0] must not be read from it.
bool J_ShuZiKuaiJieJianDlg::IsFirstCharFree(const wxString& key) const {
    if (key.empty()) return true;
    for (long r = 0; r < m_pList->GetItemCount(); ++r) {
        const wxString other = m_pList->GetItemText(r, 0);
        if (!other.empty() && other[0] == key[0]) return false;
    }
    return true;
}

void J_ShuZiKuaiJieJianDlg::OnKeyChar(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // Skip is what lets a character reach the text control; a key outside digits, keypad digits
    // and Backspace is swallowed here.
    if ((code >= '0' && code <= '9') || (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) || code == WXK_BACK) event.Skip();
    m_bChanged = true;
}

void J_ShuZiKuaiJieJianDlg::OnAdd(wxCommandEvent&) {
    const wxString key = m_pEditKey->GetValue();
    const wxString symbol = m_pEditSymbol->GetValue();
    if (key.empty()) {
        Info("MAINFRAME_TITLE", "CONFIG_ACCE_EMPTY");
        return;
    }
    if (symbol.empty()) {
        Info("MAINFRAME_TITLE", "CONFIG_ACCE_EMPTY_INDICATE");
        return;
    }
    // An existing key is updated in place. This search must come before the first-character test,
    // which would find the key's own row and refuse the update.
    for (long r = 0; r < m_pList->GetItemCount(); ++r)
        if (m_pList->GetItemText(r, 0) == key) {
            m_pList->SetItem(r, 0, key);
            m_pList->SetItem(r, 1, symbol);
            m_pList->SetItem(r, 2, m_pEditComment->GetValue());
            m_bChanged = true;
            return;
        }
    // Reached only for a key not yet listed: with 1 present, a new 15 ends here with the duplicate
    // message.
    if (!IsFirstCharFree(key)) {
        Info("ABOUTDLG_TITLE", "DUPLICATE_SHORTCUTKEY_PLEASE_CHOOSE_AGAIN");
        return;
    }
    const long row = m_pList->GetItemCount();
    m_pList->InsertItem(row, key);
    m_pList->SetItem(row, 1, symbol);
    m_pList->SetItem(row, 2, m_pEditComment->GetValue());
    m_bChanged = true;
}

void J_ShuZiKuaiJieJianDlg::OnDelete(wxCommandEvent&) {
    // Runs from the last row to the first, because deleting a row moves the later ones up and a
    // forward loop would skip one.
    for (long r = m_pList->GetItemCount() - 1; r >= 0; --r)
        if (m_pList->IsSelected(r)) {
            m_pList->DeleteItem(r);
            m_bChanged = true;
        }
}

void J_ShuZiKuaiJieJianDlg::OnEndLabelEdit(wxExtListEvent& event) {
    // Applies to the symbol column alone, matching OnAdd: a symbol is required, a comment may be
    // emptied. The veto rejects the new text.
    if (!event.IsEditCancelled() && event.GetColumn() == 1 && event.GetText().empty()) {
        Info("MAINFRAME_TITLE", "CONFIG_ACCE_EMPTY_INDICATE");
        event.Veto();
    }
}

void J_ShuZiKuaiJieJianDlg::OnVetoListEvent(wxExtListEvent& event) { event.Veto(); }

void J_ShuZiKuaiJieJianDlg::OnReturnNormal(wxCommandEvent& event) { HandleReturn(event, m_bChanged); }

void J_ShuZiKuaiJieJianDlg::OnSaveAndReturn(wxCommandEvent&) {
    HandleSaveAndReturn([this] { SaveToConfig(); });
}

void J_ShuZiKuaiJieJianDlg::OnSize(wxSizeEvent& event) {
    // The list starts at y 60, so subtracting 90 leaves 30 pixels free below it: a client height
    // of 431 gives 341, the height set in the constructor.
    if (m_pList) m_pList->SetSize(wxSize(267, GetClientSize().y - 90));
    event.Skip();
}

void J_ShuZiKuaiJieJianDlg::OnLanguageChanged(wxCommandEvent& event) {
    RefreshBaseTexts();
    m_pBoxSetup->SetLabel(LangText("SETUP"));
    m_pLabelKey->SetLabel(LangText("ACCELERATOR"));
    m_pLabelSymbol->SetLabel(LangText("CONFIG_ACCE_INDICATE"));
    m_pLabelComment->SetLabel(LangText("CONFIG_ACCE_INTRODUCTIONS"));
    m_pBoxExample->SetLabel(LangText("CONFIG_ACCE_EG"));
    m_pLabelExampleKey->SetLabel(LangText("ACCELERATOR"));
    m_pLabelExampleSymbol->SetLabel(LangText("CONFIG_ACCE_INDICATE"));
    m_pBtnAdd->SetLabel(LangText("ASKNAMEDLG_ADD"));
    m_pBtnDelete->SetLabel(LangText("ASKNAMEDLG_DEL"));
    const char* headings[] = {"ACCELERATOR", "CONFIG_ACCE_INDICATE", "CONFIG_ACCE_INTRODUCTIONS"};
    for (int c = 0; c < 3; ++c) {
        wxExtListItem item;
        // The column is read first and only its text replaced, so its other attributes go back as
        // they were read.
        if (m_pList->GetColumn(c, item)) {
            item.SetText(LangText(headings[c]));
            m_pList->SetColumn(c, item);
        }
    }
    event.Skip();
}
