// The profit-and-loss order page (8121) of the local orders window, and the modeless detail
// dialog (8133) it opens per PL order, listing the details of that order's fills.
#pragma once
#include <functional>
#include <map>

#include <wx/dialog.h>

#include "terminal/localorderpanels/PLRecordPage.h"

class CLocalOrderService;
struct LocalPLDetail;
struct LocalPLOrder;
class CQueryOrderPLDetailDialog;

wxDECLARE_EVENT(wxEVT_PLDETAILDLG_CLOSED, wxCommandEvent);

class CQueryOrderPositionPanel : public CPLRecordPage<LocalPLOrder> {
public:
    enum { ID_QUERY = 1800, ID_EDIT = 1801, ID_CANCEL = 1802, ID_CLEAR = 1803, ID_PLDETAIL = 1804, ID_SHOWDELETED = 1805 };
    static constexpr int kId = 8121;

    explicit CQueryOrderPositionPanel(wxWindow* parent);
    ~CQueryOrderPositionPanel() override;

    void Edit();
    void Cancel();
    void ShowPLDetailDialog();
    // The open dialog of a PL order, null when none.
    CQueryOrderPLDetailDialog* DialogOf(int plId) const;

    // The edit dialog's modal run; tests replace it.
    static std::function<int(wxWindow* parent, double tick, LocalPLOrder& order)>& EditDialogRunner();

protected:
    void AppendOwnMenuItems(wxMenu& menu, bool onRow) override;
    CCritSec& CommandLock() override;
    void FillOwnCells(long row, const LocalPLOrder& order) override;
    void RunCommand(int id) override;

private:
    void OnConfig(wxCommandEvent& event);

    std::map<int, CQueryOrderPLDetailDialog*> m_dialogs;
};

class CQueryOrderPLDetailDialog : public wxDialog {
public:
    enum { ID_QUERY = 1850, ID_EDIT = 1851, ID_CANCEL = 1852, ID_CLEAR = 1853, ID_SHOWDELETED = 1854 };
    static constexpr int kId = 8133;

    CQueryOrderPLDetailDialog(wxWindow* parent, const wxString& name);
    void SetOwner(wxEvtHandler* owner) { m_owner = owner; }
    // Stores the PL order and loads its details.
    void InitList(int plId);
    void Reload();
    CLocalOrderPage* Page() const { return m_page; }
    int PLId() const { return m_plId; }

    void Edit();
    void CancelOne();
    void CancelAll();

    // The edit dialog's modal run; tests replace it.
    static std::function<int(wxWindow* parent, double tick, LocalPLDetail& detail)>& EditDialogRunner();

private:
    friend class CPLDetailList;
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    int SelectedId(long& row);

    int m_plId = 0;
    wxEvtHandler* m_owner = nullptr;
    CLocalOrderPage* m_page = nullptr;
};
