// The cancel confirmation dialogs of the one-click window: the working orders or the plug-in's
// conditional orders of the instrument, one checked row each; OK cancels or removes the rows
// left checked. The sort column and direction are kept for the process, per dialog class.
#pragma once
#include <cstdint>
#include <map>

#include <wx/listctrl.h>

#include "shared/PlatformRecords.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/OrderSettingDlg.h"
#include "tapdeal/TapdealBoxes.h"

class CTapdealDialog;

// The list of both dialogs: check boxes, per-row colours and text sorting.
class CCancelList : public wxListCtrl {
public:
    CCancelList(wxWindow* parent, wxWindowID id);
    wxListItemAttr* OnGetItemAttr(long item) const override;
    mutable wxListItemAttr m_attr;
    // Row backgrounds alternate; column 0 (the padded id) is written in the background, column 4
    // red for a buy and green for a sell, every other column black.
    static wxColour RowBackground(long row);
    static wxColour CellTextColour(long row, int column, const wxString& text);
    // The window that shows the rows (the toolkit's list draws one colour per row, so the list
    // draws its rows itself).
    wxWindow* RowsWindow() const { return m_rows; }

private:
    void PaintRows(wxPaintEvent& event);
    wxWindow* m_rows = nullptr;
};

class CCancelDialogBase : public tapdeal::CTapdealOwnDialog {
public:
    CCancelDialogBase(wxWindow* parent, const wxString& caption, const wxString& label, bool colourButtons);
    // Sort memory of a dialog class: column (-1 none), ascending, last clicked row.
    struct SortMemory {
        int column = -1;
        bool ascending = false;
        long lastRow = -1;
    };
    void Sort(int column, bool byUser);
    void OnRowClick(long row, int column);
    void CheckAll(bool on);
    std::vector<int32_t> CheckedIds() const;
    int ColumnWidth(int col) const { return m_list->GetColumnWidth(col); }
    int VisibleRows() const { return m_rows; }

    CCancelList* m_list = nullptr;  // 1029
    double m_dPriceTick = 0.01;
    uint32_t m_crBack = 0xFFFFFF;
    uint32_t m_crButton = 0xEEEEEE;

protected:
    void Finish(int entries);
    virtual SortMemory& Memory() = 0;
    void AddColumns(const std::vector<std::pair<const char*, int>>& columns);
    std::vector<wxString> m_titles;
    int m_rows = 0;
    wxWindow* m_okButton = nullptr;
    wxWindow* m_cancelButton = nullptr;
    wxWindow* m_allButton = nullptr;
    wxWindow* m_noneButton = nullptr;
};

class CCancelConfirmDialog : public CCancelDialogBase {
public:
    explicit CCancelConfirmDialog(wxWindow* parent);
    void OnInitDialog();
    void FillOrderList();
    void SortOrderList(int column, bool byUser) { Sort(column, byUser); }
    void OnOK();
    // The cancel of one order (0x8004), its reply registered for the sender.
    static void SendCancelOrder(const PlatformStru_OrderInfo& order, CTapdealDialog* sender);
    static SortMemory& Remembered();
    std::map<int32_t, PlatformStru_OrderInfo> m_mapOfferedOrders;
    CTapdealDialog* m_sender = nullptr;

protected:
    SortMemory& Memory() override { return Remembered(); }
};

class CCancelCondConfimDialog : public CCancelDialogBase {
public:
    explicit CCancelCondConfimDialog(wxWindow* parent);
    void OnInitDialog();
    void FillConditionalList();
    void SortConditionalList(int column, bool byUser) { Sort(column, byUser); }
    void OnOK();
    static SortMemory& Remembered();
    std::map<int32_t, tapdeal::ConditionalOrder> m_mapOfferedConditional;

protected:
    SortMemory& Memory() override { return Remembered(); }
};

// Cancels every order of the map, in id order, without a dialog.
void CancelAllOrders(const std::map<int32_t, PlatformStru_OrderInfo>& orders, CTapdealDialog* sender);
// Removes every conditional order of the map from the store, in id order.
void RemoveAllConditionalOrders(const std::map<int32_t, tapdeal::ConditionalOrder>& orders);
