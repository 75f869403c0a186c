// The modal exercise-order list: queries the account's exercise orders, follows their notices and
// cancels a pending one from the row's context menu.
#pragma once
#include <atomic>
#include <map>
#include <memory>

#include <wx/dialog.h>

class CExecOrderListCtrl;
class ExecOrderDataSet;
class wxContextMenuEvent;
class wxMenu;

class CExecOrderManagerDialog : public wxDialog {
public:
    enum { ID_QUERY = 2006, ID_LABEL = 2008, ID_ACCOUNT = 2009 };
    static constexpr int kSubscriber = 8130;
    static constexpr int kMenuRemove = 464;

    explicit CExecOrderManagerDialog(wxWindow* parent);
    ~CExecOrderManagerDialog() override;

    void InitListColumns();
    void QueryExecOrders();
    void OnQuery(wxCommandEvent& event);
    void OnRspQryExecOrder(wxCommandEvent& event);
    void OnRtnExecOrder(wxCommandEvent& event);
    void OnListContextMenu(wxContextMenuEvent& event);
    // The removal entry, on a row whose exercise order is not executed ('n' or 'a') only.
    void BuildContextMenu(bool onRow, wxMenu& menu);
    void OnRemove(wxCommandEvent& event);

    // Data-center thread: a copy of a package of the right id and size goes to the dialog.
    static int QryExecOrderCallBackFunc(int32_t gid, char* package);
    static int RtnExecOrderCallBackFunc(int32_t gid, char* package);

    CExecOrderListCtrl* List() const { return m_list; }
    ExecOrderDataSet* Store() const { return m_store.get(); }

private:
    CExecOrderListCtrl* m_list = nullptr;
    std::map<int, int> m_columnMap;
    std::atomic<int> m_recordIds{1}, m_updateSeqs{1};
    std::unique_ptr<ExecOrderDataSet> m_store;
    wxDECLARE_EVENT_TABLE();
};

CExecOrderManagerDialog* CreateExecOrderManagerDialog(wxWindow* parent);
