// The proxy and server-group setup dialog opened from the login dialog's server choice: the
// proxy settings and an edited working copy of the server groups, written back on OK only.
#pragma once
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "terminal/trading/ServerParam.h"

class CProxySvrSetupDlg : public wxDialog {
public:
    enum {
        ID_TYPE = 101, ID_ADDR = 102, ID_PORT = 103, ID_USER = 104, ID_PWD = 105, ID_GROUPS = 106,
        ID_TRADING = 107, ID_MARKETDATA = 108, ID_ADD_GROUP = 109, ID_DEL_GROUPS = 110, ID_ADD_TRADING = 111,
        ID_DEL_TRADING = 112, ID_ADD_MARKETDATA = 113, ID_DEL_MARKETDATA = 114
    };

    // On the current service's server parameters; no parent.
    CProxySvrSetupDlg();
    // On the given parameters (null: nothing to edit; OK then writes nothing).
    explicit CProxySvrSetupDlg(ServerParamData* data);

    void OnOK(wxCommandEvent& event);
    void RefreshFrontGrids();

    const std::vector<ServerGroup>& GetWorkingGroups() const { return m_groups; }
    int GetSelectedGroup() const { return m_selected; }
    bool HasGroupEditor() const { return m_groupGrid != nullptr; }

private:
    void Build();
    void OnTypeChoice(wxCommandEvent& event);
    void OnGroupCellClick(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnAddGroup(wxCommandEvent& event);
    void OnDelGroups(wxCommandEvent& event);
    void OnAddFront(wxCommandEvent& event);
    void OnDelFronts(wxCommandEvent& event);
    void EnableProxyFields();
    std::vector<std::string>* FrontList(int gridId);
    // Widens the grid's columns to their titles and cell texts, and the grid to its columns by
    // at most most pixels; how many pixels wider the grid became.
    static int WidenToTexts(wxGrid* grid, int most);
    // The most the group list takes from the front lists' address columns.
    static constexpr int kMostWider = 100;
    wxGrid* MakeGrid(int id, const wxPoint& pos, const wxSize& size, const char* col0, int width0, const char* col1,
                     int width1);

    ServerParamData* m_data = nullptr;
    std::vector<ServerGroup> m_groups;
    int m_selected = 0;
    int m_newGroupSimulate = 1;

    wxChoice* m_type = nullptr;
    wxTextCtrl* m_addr = nullptr;
    wxTextCtrl* m_port = nullptr;
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_pwd = nullptr;
    wxGrid* m_groupGrid = nullptr;
    wxGrid* m_tradingGrid = nullptr;
    wxGrid* m_marketGrid = nullptr;
};
