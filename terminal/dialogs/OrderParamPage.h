// The order parameter page (command 126): every instrument of the service, exchange by
// exchange, with its per-product defaults edited in place, and four order-entry options.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/imaglist.h>

#include "terminal/accountpages/ConfigPanelBase.h"
#include "terminal/config/PanelCfgMgrs.h"
#include "terminal/settings/SettingsPage.h"

class ArrowSpin;
class wxCheckBox;
class wxExtListCtrl;
class wxExtListEvent;
class wxOwnerDrawnComboBox;
class wxRadioButton;
class wxStaticBox;
class wxTextCtrl;

struct InstrumentEntry {
    std::string id;
    std::string name;
};
struct ExchangeInstruments {
    std::string name;  // exchange display name
    std::vector<InstrumentEntry> instruments;
};
// The service's instruments grouped by exchange display name, groups in byte order of their
// names, ids ascending inside (replaceable for tests).
std::vector<ExchangeInstruments> BuildExchangeInstruments();
void SetExchangeInstrumentsSource(std::function<std::vector<ExchangeInstruments>()> source);

// The edit-to-item rule of the page: texts of the volume and the three offsets of the
// instrument; the first item of the id is changed, removed when all four are empty, or a new
// item is appended.
void ApplyProductEdit(std::vector<VarietyInfoItem>& items, const std::string& id, const std::string texts[4]);

// The 16 by 16 sort arrows of the column headings ("ybSORT_UP", "ybSORT_DOWN").
wxBitmap SortArrowBitmap(bool up);

class J_WeiTuoCanShuDlg : public ConfigPanelBase {
public:
    enum { ID_EXCHANGE = 0, ID_LIST = 3 };
    J_WeiTuoCanShuDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");
    ~J_WeiTuoCanShuDlg() override;

    void LoadConfig();
    void SaveConfig();
    void FillExchanges();
    void FillProductValues();

    void OnExchangeSelected(wxCommandEvent& event);
    void OnEndLabelEdit(wxExtListEvent& event);
    void OnColumnClick(wxExtListEvent& event);
    void OnOptionClicked(wxCommandEvent& event);
    void OnReturn(wxCommandEvent& event);
    void OnSaveAndReturn(wxCommandEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    // Sorts the rows by a column's texts without regard to letter case and shows its arrow.
    void SortByColumn(int col, bool ascending);
    void SetColumnImage(int col, int image);

    wxExtListCtrl* List() const { return m_list; }
    wxOwnerDrawnComboBox* ExchangeChoice() const { return m_exchange; }
    wxCheckBox* ConfirmBox() const { return m_confirm; }
    wxCheckBox* CancelBox() const { return m_cancel; }
    wxTextCtrl* TickText() const { return m_tick; }
    ArrowSpin* TickArrows() const { return m_tickArrows; }
    // The tick count typed, 0 to 999 (0 for no digits).
    int TickValue() const;
    void SetTickValue(int value);
    wxRadioButton* ClearMode(int i) const { return m_clear.Button(i); }
    // 0-based index of the clear mode on, -1 when none.
    int SelectedClearMode() const { return m_clear.Selected(); }
    const std::vector<VarietyInfoItem>& Items() const { return m_items; }
    bool IsChanged() const { return m_changed; }

private:
    void FillList(const ExchangeInstruments& group);

    std::vector<VarietyInfoItem> m_items;
    std::vector<ExchangeInstruments> m_groups;
    bool m_changed = false;
    wxImageList m_images{16, 16, true, 2};
    wxStaticBox* m_box = nullptr;
    wxStaticText* m_exchangeLabel = nullptr;
    wxOwnerDrawnComboBox* m_exchange = nullptr;
    wxExtListCtrl* m_list = nullptr;
    wxCheckBox* m_confirm = nullptr;
    wxCheckBox* m_cancel = nullptr;
    wxStaticText* m_tickLabel = nullptr;
    wxTextCtrl* m_tick = nullptr;
    ArrowSpin* m_tickArrows = nullptr;
    wxStaticText* m_note = nullptr;
    wxStaticBox* m_personal = nullptr;
    wxStaticBox* m_clearBox = nullptr;
    RadioChoice m_clear;
};
