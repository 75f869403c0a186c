// The number shortcut-key page (command 129): short digit keys standing for instrument or
// product codes, with a comment; "save and return" replaces the configured list.
#pragma once
#include "terminal/accountpages/ConfigPanelBase.h"

class wxExtListCtrl;
class wxExtListEvent;
class wxStaticBox;
class wxTextCtrl;

// The list's rows are the page's only copy of the keys being edited; no parallel vector has to be
// kept in step with them.
class J_ShuZiKuaiJieJianDlg : public ConfigPanelBase {
public:
    // Button events are matched by these ids on the page itself, so they must stay distinct from
    // the base page's return and save ids.
    enum { ID_LIST = 0, ID_ADD = 1, ID_DELETE = 2, ID_KEY = 3 };
    J_ShuZiKuaiJieJianDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");

    void LoadFromConfig();
    // Does nothing when the configuration manager or its key list is unavailable.
    void SaveToConfig();
    // Whether no row's key begins with the key's first character.
    bool IsFirstCharFree(const wxString& key) const;

    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnReturnNormal(wxCommandEvent& event);
    void OnSaveAndReturn(wxCommandEvent& event);
    void OnKeyChar(wxKeyEvent& event);
    // Vetoes an edit that would leave the symbol empty.
    void OnEndLabelEdit(wxExtListEvent& event);
    void OnVetoListEvent(wxExtListEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);

    wxExtListCtrl* List() const { return m_pList; }
    wxTextCtrl* KeyField() const { return m_pEditKey; }
    wxTextCtrl* SymbolField() const { return m_pEditSymbol; }
    wxTextCtrl* CommentField() const { return m_pEditComment; }
    // Reset at the end of construction, then set by typing in the key field and by adding,
    // updating or deleting a row.
    bool m_bChanged = false;

private:
    // The page's child windows own themselves through the wxWidgets parent link; these pointers
    // only refer to them.
    wxStaticBox* m_pBoxSetup = nullptr;
    wxStaticText* m_pLabelKey = nullptr;
    wxStaticText* m_pLabelSymbol = nullptr;
    wxStaticText* m_pLabelComment = nullptr;
    wxStaticBox* m_pBoxExample = nullptr;
    wxStaticText* m_pLabelExampleKey = nullptr;
    wxStaticText* m_pLabelExampleSymbol = nullptr;
    wxButton* m_pBtnAdd = nullptr;
    wxButton* m_pBtnDelete = nullptr;
    wxExtListCtrl* m_pList = nullptr;
    wxTextCtrl* m_pEditKey = nullptr;
    wxTextCtrl* m_pEditSymbol = nullptr;
    wxTextCtrl* m_pEditComment = nullptr;
};
