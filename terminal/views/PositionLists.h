// The three report lists of the position window: positions (8104), position details (8105) and
// combination positions (8109). Each fills itself from every account's service, refreshes what
// the business packages name (handed to it as share-data entries by the position window) and
// offers its context menu; the position list also hands positions to the order entry view.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/event.h>

#include "terminal/trading/PlatformStru.h"
#include "terminal/widgets/list/DataListCtrl.h"

class wxMenu;
class wxContextMenuEvent;
class wxExtListEvent;
class CListBehaviour;
class CWriteLog;
class IPlatformSingleSvr;
class IPositionMoveDialog;
class IPositionSwapDialog;

using PositionListCtrl = CDataListCtrl<PositionKey, PlatformStru_Position>;
using PositionDetailListCtrl = CDataListCtrl<PositionDetailKey, PlatformStru_PositionDetail>;

namespace positionlist {
constexpr int kPositionListId = 8104;
constexpr int kDetailListId = 8105;
constexpr int kCombListId = 8109;
constexpr int kPanelId = 8128;

enum {
    MENU_BACKHAND = 463,
    MENU_LOCK = 468,
    MENU_STOP_PROFIT_LOSS = 472,
    MENU_QUICK_CLOSE = 467,
    MENU_EXERCISE = 473,
    MENU_STATISTICS = 480,
};

// OffsetFlag '1', '2', '3', '4' or '6'.
bool IsClosingOffset(char offsetFlag);
// The first selected row in row order, or -1.
long FirstSelectedRow(const wxExtGenericListCtrl* list);
// The row's user-operation log text: "heading=[cell]" for every column, joined by ", " (GBK).
std::string RowLogText(wxExtGenericListCtrl* list, long row);
// The message of the detail list's statistics entry: the text (its first 462 characters) and the count.
std::string StatisticsText(const std::string& text, int rows);
} // namespace positionlist

class CPositionInfoList : public PositionListCtrl {
public:
    CPositionInfoList(wxWindow* parent, const wxString& name = "PositionInfoList");
    ~CPositionInfoList() override;

    void ApplyListSettings();
    void ReloadAll();
    void RefreshInstrument(const std::string& instrumentId, const std::string& account);

    // The menu for a request on a row (onRow) or elsewhere; null when no menu is to be shown.
    wxMenu* BuildContextMenu(bool onRow);
    void RunMenuCommand(int id);
    void OpenMoveDialog();
    void OpenSwapDialog();
    void CanMoveOrSwap(wxCommandEvent& e);
    void OpenStopProfitLossDialog(const PlatformStru_Position& position);
    void SelectRow(long row);
    void ActivateRow(long row);
    CListBehaviour& Behaviour() { return *m_behaviour; }
    // The sequence last seen for the instrument of the account's service (0 when none).
    int SeenSequence(int accountIndex, const std::string& instrumentId) const;

private:
    void OnRspQryPosition(wxCommandEvent& e);
    void OnMarginRate(wxCommandEvent& e);
    void OnRtnTrade(wxCommandEvent& e);
    void OnRtnOrder(wxCommandEvent& e);
    void OnRtnExecOrder(wxCommandEvent& e);
    void OnQuote(wxCommandEvent& e);
    void OnItemSelected(wxExtListEvent& e);
    void OnItemActivated(wxExtListEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);
    void RefreshOrderInstrument(const std::string& account, const std::string& instrumentId);
    IPlatformSingleSvr* ServiceOfRecord(const PlatformStru_Position& p);
    bool FirstSelected(PlatformStru_Position& out, long* row = nullptr);
    // The first selected position; with no row selected the user is told so.
    bool SelectedOrWarn(PlatformStru_Position& out);
    void AddSelectedToGroup(int groupIndex);
    void HandOver(int how, const PlatformStru_Position& p);

    std::map<int, std::map<std::string, int>> m_sequences;
    std::unique_ptr<CListBehaviour> m_behaviour;
    std::unique_ptr<IPositionMoveDialog> m_move;
    std::unique_ptr<IPositionSwapDialog> m_swap;
    CWriteLog* m_log = nullptr;
};

class CPositionDetailInfoList : public PositionDetailListCtrl {
public:
    explicit CPositionDetailInfoList(wxWindow* parent);
    ~CPositionDetailInfoList() override;

    void ApplyListSettings();
    void ReloadAll();
    void RefreshInstrument(const std::string& account, const std::string& instrumentId);
    wxMenu* BuildContextMenu(bool onRow);
    void RunMenuCommand(int id);
    CListBehaviour& Behaviour() { return *m_behaviour; }
    // The refresh mark of the account's service and instrument (-1 when none).
    int Mark(int accountIndex, const std::string& instrumentId) const;

    // Shows the statistics message; tests replace it.
    static void SetMessageFn(void (*fn)(const wxString& text, const wxString& caption));

private:
    void OnRspQryDetail(wxCommandEvent& e);
    void OnRspQryCombDetail(wxCommandEvent& e);
    void OnMarginRate(wxCommandEvent& e);
    void OnRtnTrade(wxCommandEvent& e);
    void OnQuote(wxCommandEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);
    void RefreshByKeyText(const std::string& account, const std::string& keyText);
    void RefreshEveryAccount(const std::string& instrumentId);
    void AddSelectedToGroup(int groupIndex);

    std::map<int, std::map<std::string, int>> m_marks;
    std::unique_ptr<CListBehaviour> m_behaviour;
    CWriteLog* m_log = nullptr;
};

class CComboPositionInfoList : public PositionListCtrl {
public:
    explicit CComboPositionInfoList(wxWindow* parent);
    ~CComboPositionInfoList() override;

    void ApplyListSettings();
    void ReloadAll();
    wxMenu* BuildContextMenu(bool onRow);
    CListBehaviour& Behaviour() { return *m_behaviour; }

private:
    void OnRspQryCombDetail(wxCommandEvent& e);
    void OnRtnTrade(wxCommandEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);

    std::unique_ptr<CListBehaviour> m_behaviour;
};
