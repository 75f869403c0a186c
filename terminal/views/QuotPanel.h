// The quote list of the quotation window: one table and row store per visible instrument group,
// switched with buttons on the main window's toolbar; subscribes the shown group's quotes as
// subscriber 8100, keeps every group's rows current, announces instruments, sends mouse orders,
// edits the current group and offers the context menu.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "terminal/views/QuotGridTable.h"
#include "terminal/views/QuotViewRoad.h"

class IPlatformSingleSvr;
class MainGrid;
struct PlatformStru_DepthMarketData;

constexpr int kQuotModuleId = 8100;
// The value of an announced selection's shared-data entry when the row was selected to follow
// the order entry's own contract (0 otherwise).
constexpr int32_t kSelectionFollowsOrderEntry = 1;
constexpr int32_t kQuotPackageSize = 696;

class CQuotPanel : public wxPanel {
public:
    struct GroupEntry {
        int32_t groupId = 0;
        wxWindow* button = nullptr;  // owned by the main window's toolbar
        std::unique_ptr<QuotGridTable> table;
        std::unique_ptr<QuotRowMap> store;
        std::string name;  // GBK
    };

    explicit CQuotPanel(wxWindow* parent);
    ~CQuotPanel() override;

    bool GetCurrentGroup(std::string& name, int& id);
    void GetSelectedInstrument(std::string& out);

    MainGrid* GetGrid() const { return m_grid; }
    const std::vector<std::unique_ptr<GroupEntry>>& Entries() const { return m_entries; }
    int GetCurrentIndex() const { return m_current; }
    wxMenu* GetContextMenu() const { return m_menu.get(); }

    // The market-data callback (data-center thread).
    static int OnQuotPackage(int32_t gid, char* package);
    // A quote with every price unset, volumes 0 and UpdateTime "00:00:00".
    static PlatformStru_DepthMarketData MakeEmptyQuote(const std::string& instrumentId);
    // Default export file name: prefix, "yyyymmdd", ".csv".
    static wxString ExportFileName(const wxString& prefix, int year, int month, int day);
    // The export text (GBK): header labels, then every row's cells, "," and CR LF.
    std::string ExportText();
    // The user-operation text of a click: the language format with the id and direction.
    static std::string ClickLogText(const std::string& instrumentId, char direction);

    void OnRtnDepthMarketData(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCfgChanged(wxCommandEvent& event);
    void OnModuleFocus(wxCommandEvent& event);
    void OnSelectGroup(wxCommandEvent& event);
    void OnModuleSubscribe(wxCommandEvent& event);
    void OnTradingDayStarted(wxCommandEvent& event);
    void OnOrderInstrumentChanged(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnCellLeftDClick(wxGridEvent& event);
    void OnContextMenu(wxGridEvent& event);
    // The context menu for a right-click on the row (-1: not on a row), held by the panel.
    wxMenu* BuildContextMenu(int row);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnColumnResized(wxGridSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMenuCommand(wxCommandEvent& event);

    // Selects the entry whose button has that window id (the first when none).
    void SelectGroup(int buttonId);
    void UpdateSubscriptions(QuotGridTable* table);

private:
    void ApplyListLook();
    void BuildGroups();
    // Takes the instruments the service does not know out of the configuration's groups; them.
    std::vector<std::string> DropUnknownInstruments();
    void RebuildGroups();
    void RefreshQuotesOnce();
    void RefreshAllRows();
    void FillEntry(GroupEntry& entry, const std::vector<std::string>& ids);
    void RefillRow(GroupEntry& entry, const std::string& id);
    void AddButtons();
    void RemoveButtons();
    int ButtonIdOf(int index) const;
    void ShowTable(GroupEntry& entry);
    void AnnounceInstrument(const std::string& id);
    void SendMouseOrder(int row, char direction, int value);
    void StoreColumnWidths();
    void Export();
    void DeleteSelectedRows();
    bool IsPluginsEnabled() const;

    std::vector<std::unique_ptr<GroupEntry>> m_entries;
    int m_current = -1;
    MainGrid* m_grid = nullptr;
    int m_rightClickRow = -1;
    std::unique_ptr<wxMenu> m_menu;
    IPlatformSingleSvr* m_svc = nullptr;
    bool m_fullRefresh = true;
    // Set while a row is selected to follow the order entry's contract.
    bool m_followingOrderEntry = false;

    static ViewPackageRoad<CQuotPanel> s_road;
    static bool s_refreshedOnce;

    wxDECLARE_EVENT_TABLE();
};

// The quote panel of module 8100, or null (GUI thread).
CQuotPanel* FindQuotPanel();
