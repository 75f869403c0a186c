/*
 * Edits per-instrument order defaults and a few order options on copies, and writes them to the
 * configuration on save. LoadConfig copies the product items into m_items,
 * BuildExchangeInstruments supplies the instruments, and the list shows one exchange at a time
 * with the matching items' values laid over its rows. A finished cell edit goes through
 * ApplyProductEdit into m_items at once, so switching exchange or sorting loses nothing.
 * SaveConfig then replaces the configured items and stores the options. Rows and items are matched
 * by instrument id, not by position.
 */
#include "terminal/dialogs/OrderParamPage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/config/WindowCfgMgrs.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// A function-local static is built on first use, so the hook can be set at any time. While it is
// empty, the trading service is the source.
std::function<std::vector<ExchangeInstruments>()>& SourceHook() {
    static std::function<std::vector<ExchangeInstruments>()> hook;
    return hook;
}

// The index is the list column: 0 and 1 identify the instrument, 2 to 5 are the editable values.
// The constructor and the language change both rely on this order.
const char* const kHeadings[6] = {"EXCHANGE", "CONTRACTID2", "DEFAULT_VOLUME", "STOP_PROFIT_PRICE_OFFSET",
                                  "STOP_LOSE_PRICE_OFFSET", "REVERSE_LIMIT_PRICE_OFFSET"};
// Index i stands for the configured action i + 1, so the order must not change.
const char* const kClearKeys[4] = {"DO_NOT_CLEAR", "CLEAR_ALL", "CLEAR_PRICE_AND_VOLUME", "ONLY_CLEAR_VOLUME"};

// Reads a fixed-size field that may lack a terminating zero when it is full.
std::string Fixed(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Zeroing first removes the tail of a longer old text, and copying at most size - 1 bytes keeps
// the last byte zero: a 4-byte field given abcdef holds abc. The size must be at least 1, or size
// - 1 wraps around.
void CopyCutText(char* dst, size_t size, const std::string& text) {
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

// The leading sign and digits of a text as a number, 0 without digits.
int32_t TickNumber(const std::string& text) {
    // Leading blanks are skipped and reading ends at the first non-digit, so " -12x" gives -12 and
    // "x5" gives 0. The casts to unsigned char matter because GBK bytes can be negative as char,
    // which isspace and isdigit do not accept.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 1000000000LL) v = v * 10 + (text[i++] - '0');
    return static_cast<int32_t>(negative ? -v : v);
}

// Case is folded on the wide text before encoding, so the UTF-8 results can be compared byte by
// byte.
std::string Folded(const wxString& text) { return text.Lower().utf8_string(); }

} // namespace

std::vector<ExchangeInstruments> BuildExchangeInstruments() {
    // An installed source takes over completely; the service is not asked at all.
    if (SourceHook()) return SourceHook()();
    std::vector<ExchangeInstruments> groups;
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return groups;
    // The set delivers the ids sorted and without duplicates, which gives each group its order;
    // the map below does the same for the group names. Exchanges that share a display name fall
    // into one group.
    std::set<std::string> ids;
    svr->GetInstrumentList(ids, std::string());
    std::map<std::string, std::vector<InstrumentEntry>> byName;
    for (const std::string& id : ids) {
        PlatformStru_InstrumentInfo info;
        // The call's result is not checked, so the record is cleared beforehand: if nothing is
        // filled in, the fields read as empty texts.
        info = PlatformStru_InstrumentInfo{};
        svr->GetInstrumentInfo(id, info);
        const std::string exchange = svr->GetExchangeName(Fixed(info.ExchangeID, sizeof info.ExchangeID));
        byName[exchange].push_back({id, Fixed(info.InstrumentName, sizeof info.InstrumentName)});
    }
    // The map is discarded afterwards, so the instrument vectors are moved out instead of copied.
    for (auto& entry : byName) groups.push_back({entry.first, std::move(entry.second)});
    return groups;
}

// Install the source before creating a page, which asks for the groups once, in its constructor.
// Passing an empty function brings the service back.
void SetExchangeInstrumentsSource(std::function<std::vector<ExchangeInstruments>()> source) {
    SourceHook() = std::move(source);
}

// The texts stand in column order: volume, profit offset, loss offset, reverse offset. For an id
// without an item, the texts 5, 10, 8 and an empty one append a record with Volume 5, profit 10,
// loss 8 and an empty reverse.
void ApplyProductEdit(std::vector<VarietyInfoItem>& items, const std::string& id, const std::string texts[4]) {
    const bool allEmpty = texts[0].empty() && texts[1].empty() && texts[2].empty() && texts[3].empty();
    auto it = std::find_if(items.begin(), items.end(), [&](const VarietyInfoItem& i) { return Fixed(i.Name, sizeof i.Name) == id; });
    if (it != items.end() && allEmpty) {
        items.erase(it);
        return;
    }
    if (it == items.end()) {
        VarietyInfoItem fresh;
        std::memset(&fresh, 0, sizeof fresh);
        CopyCutText(fresh.Name, sizeof fresh.Name, id);
        items.push_back(fresh);
        // push_back may reallocate the vector and invalidate the old iterator, so it is taken
        // again from the new end.
        it = items.end() - 1;
    }
    it->Volume = TickNumber(texts[0]);
    CopyCutText(it->profit, sizeof it->profit, texts[1]);
    CopyCutText(it->loss, sizeof it->loss, texts[2]);
    CopyCutText(it->reverse, sizeof it->reverse, texts[3]);
}

// The move buttons' arrows serve as the headings' sort arrows.
wxBitmap SortArrowBitmap(bool up) { return MoveArrowBitmap(up); }

// The order at the end matters: filling the list reads m_items, so LoadConfig comes first, and
// FillExchanges needs m_groups.
J_WeiTuoCanShuDlg::J_WeiTuoCanShuDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL | wxNO_BORDER, name) {
    CreateTitleAndButtons("CONFIG_ORDER_PARAM");
    m_box = new wxStaticBox(this, wxID_ANY, LangText("CONFIG_MODIFY_ORDER_PARAM"), wxPoint(30, 57), wxSize(442, 376));
    m_exchangeLabel = new wxStaticText(this, wxID_ANY, LangText("EXCHANGE"), wxPoint(39, 95));
    m_exchange = MakeEntryList(this, wxPoint(96, 92), wxSize(106, 22), wxArrayString());
    m_exchange->SetId(ID_EXCHANGE);
    m_list = new wxExtListCtrl(this, ID_LIST, wxPoint(39, 118), wxSize(420, 308),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxLC_EXT_ALTERNATE_ROWS);
    m_personal = new wxStaticBox(this, wxID_ANY, LangText("CONFIG_PERSONALITY_SETUP"), wxPoint(489, 57), wxSize(193, 148));
    m_confirm = new wxCheckBox(this, wxID_ANY, LangText("CONFIG_ORDER_CONFIRM"), wxPoint(504, 85), wxSize(170, 17));
    m_cancel = new wxCheckBox(this, wxID_ANY, LangText("CONFIRM_BEFORE_CANCEL_ORDER"), wxPoint(504, 105), wxSize(170, 17));
    m_tickLabel = new wxStaticText(this, wxID_ANY, LangText("CONFIG_PRICE_TICKER"), wxPoint(495, 150));
    // Digits and arrows drawn by the program: the toolkit's spin control needs more room.
    m_tick = new wxTextCtrl(this, wxID_ANY, "0", wxPoint(585, 146), wxSize(61, 21), 0, wxTextValidator(wxFILTER_DIGITS));
    m_tickArrows = new ArrowSpin(this, wxID_ANY, wxPoint(646, 146), wxSize(16, 21), "wxSpinButton");
    // The arrows work from the text as typed, not from a counter of their own; at 999 another step
    // up leaves 999.
    m_tickArrows->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { SetTickValue(TickValue() + 1); });
    m_tickArrows->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { SetTickValue(TickValue() - 1); });
    // Up and Down are not skipped, so they step the number and never reach the text control; other
    // keys pass through.
    m_tick->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_UP || e.GetKeyCode() == WXK_DOWN)
            SetTickValue(TickValue() + (e.GetKeyCode() == WXK_UP ? 1 : -1));
        else
            e.Skip();
    });
    m_note = new wxStaticText(this, wxID_ANY, LangText("CONFIG_PRICE_METHOD"), wxPoint(496, 184));
    m_note->SetForegroundColour(wxColour(255, 0, 0));
    m_clearBox = new wxStaticBox(this, wxID_ANY, LangText("CONFIG_CLEAR_PRE_SET"), wxPoint(691, 58), wxSize(190, 110));
    const int y[4] = {79, 98, 119, 140};
    // The radios take their own height in place; the group's hidden button lets none show on.
    for (int i = 0; i < 4; ++i)
        m_clear.Add(new wxRadioButton(this, wxID_ANY, LangText(kClearKeys[i]), wxPoint(704, y[i]), wxSize(170, 17),
                                      i == 0 ? wxRB_GROUP : 0));
    m_clear.Finish(this);
    // The toolkit draws no mark in 17 pixels: the boxes take their own height, in place.
    for (wxCheckBox* c : {m_confirm, m_cancel}) TakeNaturalHeight(c);

    // Image 0 is the up arrow and 1 the down arrow, the indexes SortByColumn uses.
    m_images.Add(SortArrowBitmap(true));
    m_images.Add(SortArrowBitmap(false));
    // The list only refers to m_images, which remains a member of the page; the destructor has to
    // detach it.
    m_list->SetImageList(&m_images);
    for (int c = 0; c < 6; ++c) {
        m_list->InsertColumn(c, LangText(kHeadings[c]), wxLIST_FORMAT_LEFT, c >= 3 ? 100 : 70);
        // Must agree with the column range OnEndLabelEdit accepts, 2 to 5.
        if (c >= 2) m_list->SetColumnKind(c, wxEXTLIST_KIND_EDIT);
    }
    m_changed = false;

    Bind(wxEVT_BUTTON, &J_WeiTuoCanShuDlg::OnReturn, this, ID_RETURN_NORMAL);
    Bind(wxEVT_BUTTON, &J_WeiTuoCanShuDlg::OnSaveAndReturn, this, ID_SAVE_AND_RETURN);
    m_exchange->Bind(wxEVT_COMBOBOX, &J_WeiTuoCanShuDlg::OnExchangeSelected, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, &J_WeiTuoCanShuDlg::OnEndLabelEdit, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_COL_CLICK, &J_WeiTuoCanShuDlg::OnColumnClick, this);
    // The begin-edit event is consumed here without a veto.
    m_list->Bind(wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT, [](wxExtListEvent&) {});
    // Clicks from the check boxes and radio buttons propagate to the page. Setting them from code
    // sends no such event, so LoadConfig does not mark the page changed.
    Bind(wxEVT_CHECKBOX, &J_WeiTuoCanShuDlg::OnOptionClicked, this);
    Bind(wxEVT_RADIOBUTTON, &J_WeiTuoCanShuDlg::OnOptionClicked, this);
    Bind(wxEVT_SIZE, &J_WeiTuoCanShuDlg::OnSize, this);
    Bind(wxEVT_LANGUAGE_CHANGED, &J_WeiTuoCanShuDlg::OnLanguageChanged, this);

    LoadConfig();
    m_groups = BuildExchangeInstruments();
    FillExchanges();
}

J_WeiTuoCanShuDlg::~J_WeiTuoCanShuDlg() {
    // The list outlives the page's members until the window base destroys it.
    if (m_list) m_list->SetImageList(nullptr);
}

void J_WeiTuoCanShuDlg::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    // A full copy, so cell edits leave the configuration alone until SaveConfig.
    if (std::vector<VarietyInfoItem>* items = cfg->GetVarietyInfoList()) m_items = *items;
    if (OrderCfg* order = cfg->GetOrderCfg()) {
        const int action = order->ActionAfterOrder.value;
        // Configured actions count from 1 and the buttons from 0: 3 selects button 2. A value
        // outside 1 to 4 selects none.
        m_clear.Select(action >= 1 && action <= 4 ? action - 1 : -1);
        // A stored value other than 0 or 1 leaves the box as it is.
        if (order->bOrderConfirm.value == 0 || order->bOrderConfirm.value == 1) m_confirm->SetValue(order->bOrderConfirm.value);
        SetTickValue(order->PositionVolume.value);
    }
    CancelOrderCfg cancel;
    if (cfg->GetCancelOrderCfg(&cancel)) m_cancel->SetValue(cancel.bCancelConfirm.value);
}

int J_WeiTuoCanShuDlg::TickValue() const {
    // An emptied field gives 0 and 1200 gives 999, so stepping and saving stay in range whatever
    // was typed.
    return std::clamp(TickNumber(std::string(m_tick->GetValue().utf8_str())), 0, 999);
}

// ChangeValue, unlike SetValue, sends no text event.
void J_WeiTuoCanShuDlg::SetTickValue(int value) { m_tick->ChangeValue(wxString::Format("%d", std::clamp(value, 0, 999))); }

void J_WeiTuoCanShuDlg::FillExchanges() {
    if (m_groups.empty()) return;
    for (const ExchangeInstruments& g : m_groups) m_exchange->Append(qm::GbkToWx(g.name));
    m_exchange->SetSelection(0);
    // Selecting an entry from code raises no combo box event, so the first group is listed
    // explicitly.
    FillList(m_groups.front());
}

void J_WeiTuoCanShuDlg::FillList(const ExchangeInstruments& group) {
    // Freezing holds back repainting while the rows are rebuilt. FillProductValues needs the ids
    // already in column 1.
    m_list->Freeze();
    m_list->DeleteAllItems();
    const wxString exchange = qm::GbkToWx(group.name);
    long row = 0;
    for (const InstrumentEntry& e : group.instruments) {
        m_list->InsertItem(row, exchange);
        m_list->SetItem(row, 1, qm::GbkToWx(e.id));
        ++row;
    }
    FillProductValues();
    m_list->Thaw();
}

void J_WeiTuoCanShuDlg::FillProductValues() {
    // Rows by id, the first row of an id taking the values.
    std::map<wxString, long> rowOf;
    // Going backwards lets a lower row overwrite a higher one: for an id in rows 5 and 2, row 2 is
    // kept.
    for (long r = m_list->GetItemCount() - 1; r >= 0; --r) rowOf[m_list->GetItemText(r, 1)] = r;
    for (const VarietyInfoItem& item : m_items) {
        const auto it = rowOf.find(qm::GbkToWx(Fixed(item.Name, sizeof item.Name)));
        // Items of instruments in other exchanges have no row now; they stay in m_items.
        if (it == rowOf.end()) continue;
        const long r = it->second;
        // A volume of -1 is shown as an empty cell.
        m_list->SetItem(r, 2, item.Volume == -1 ? wxString() : wxString::Format("%d", item.Volume));
        m_list->SetItem(r, 3, qm::GbkToWx(Fixed(item.profit, sizeof item.profit)));
        m_list->SetItem(r, 4, qm::GbkToWx(Fixed(item.loss, sizeof item.loss)));
        m_list->SetItem(r, 5, qm::GbkToWx(Fixed(item.reverse, sizeof item.reverse)));
        // Dropping the id makes the first item of a repeated id win, the same item
        // ApplyProductEdit changes.
        rowOf.erase(it);
    }
}

void J_WeiTuoCanShuDlg::OnExchangeSelected(wxCommandEvent&) {
    // Group names are held in GBK, so the combo box text is converted back before comparing. With
    // no match the list stays as it is.
    const std::string name = qm::WxToGbk(m_exchange->GetValue());
    for (const ExchangeInstruments& g : m_groups)
        if (g.name == name) {
            FillList(g);
            return;
        }
}

void J_WeiTuoCanShuDlg::OnEndLabelEdit(wxExtListEvent& event) {
    // An edit left with Escape changes nothing.
    const long row = event.GetIndex();
    const int col = event.GetColumn();
    if (event.IsEditCancelled() || row < 0 || row >= m_list->GetItemCount() || col < 2 || col > 5) return;
    std::string texts[4];
    // The list may still hold the old text during this event, so the edited cell is taken from the
    // event and the other three from the row. Editing column 3, for example, supplies texts[1].
    for (int c = 2; c <= 5; ++c) texts[c - 2] = qm::WxToGbk(c == col ? event.GetText() : m_list->GetItemText(row, c));
    ApplyProductEdit(m_items, qm::WxToGbk(m_list->GetItemText(row, 1)), texts);
    m_changed = true;
}

void J_WeiTuoCanShuDlg::SetColumnImage(int col, int image) {
    wxExtListItem item;
    if (!m_list->GetColumn(col, item)) return;
    item.SetImage(image);
    m_list->SetColumn(col, item);
}

void J_WeiTuoCanShuDlg::SortByColumn(int col, bool ascending) {
    // Image -1 clears the arrow of each heading, so only the sorted column shows one.
    for (int c = 0; c < m_list->GetColumnCount(); ++c) SetColumnImage(c, -1);
    SetColumnImage(col, ascending ? 0 : 1);
    // The rows' order by the column's folded texts, then the texts moved in place.
    const long n = m_list->GetItemCount();
    std::vector<std::pair<std::string, long>> keys(n);
    for (long r = 0; r < n; ++r) keys[r] = {Folded(m_list->GetItemText(r, col)), r};
    // Values compare as text, so 10 sorts before 9. Descending order swaps the operands because
    // negating the test would make equal texts precede each other, which std::sort forbids. Rows
    // with equal texts have no guaranteed order.
    std::sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    std::vector<long> order(n);
    // order[r] is the old row whose text belongs at r: b, A, c sorted upwards gives 1, 0, 2.
    for (long r = 0; r < n; ++r) order[r] = keys[r].second;
    m_list->PermuteRowTexts(order);
}

void J_WeiTuoCanShuDlg::OnColumnClick(wxExtListEvent& event) {
    if (event.GetColumn() >= 0 && event.GetColumn() < 6) SortByColumn(event.GetColumn(), event.IsSortAscending());
}

void J_WeiTuoCanShuDlg::OnOptionClicked(wxCommandEvent& event) {
    m_changed = true;
    event.Skip();
}

void J_WeiTuoCanShuDlg::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    if (std::vector<VarietyInfoItem>* items = cfg->GetVarietyInfoList()) *items = m_items;
    if (OrderCfg* order = cfg->GetOrderCfg()) {
        StoreIfDifferent(order->bOrderConfirm, m_confirm->GetValue());
        // With no mode on the setting stays as it is.
        if (m_clear.Selected() >= 0) StoreIfDifferent(order->ActionAfterOrder, static_cast<int32_t>(m_clear.Selected() + 1));
        StoreIfDifferent(order->PositionVolume, static_cast<int32_t>(TickValue()));
    }
    CancelOrderCfg cancel;
    // The current settings are fetched first so that fields not shown on this page are handed back
    // as they were.
    if (cfg->GetCancelOrderCfg(&cancel)) {
        // One check box drives three flags: the confirmation and both result dialogs. Only the
        // confirmation flag is read back by LoadConfig.
        const bool on = m_cancel->GetValue();
        StoreIfDifferent(cancel.bCancelConfirm, on);
        StoreIfDifferent(cancel.bCancelFailDlg, on);
        StoreIfDifferent(cancel.bCancelSuccessDlg, on);
        cfg->SetCancelOrderCfg(&cancel);
    }
}

void J_WeiTuoCanShuDlg::OnReturn(wxCommandEvent& event) { HandleReturn(event, m_changed); }

void J_WeiTuoCanShuDlg::OnSaveAndReturn(wxCommandEvent&) {
    HandleSaveAndReturn([this] {
        SaveConfig();
        // Cleared inside the callable, so the flag falls only once SaveConfig has run.
        m_changed = false;
    });
}

void J_WeiTuoCanShuDlg::OnSize(wxSizeEvent& event) {
    const int h = event.GetSize().y;
    if (m_box) m_box->SetSize(wxSize(442, h - 100));
    // With the tops at 57 and 118, the box ends at h - 43 and the list at h - 52, which keeps the
    // list inside its frame. A height of 600 gives 500 and 430.
    if (m_list) m_list->SetSize(wxSize(420, h - 170));
    event.Skip();
}

void J_WeiTuoCanShuDlg::OnLanguageChanged(wxCommandEvent& event) {
    RefreshBaseTexts();
    m_box->SetLabel(LangText("CONFIG_MODIFY_ORDER_PARAM"));
    m_exchangeLabel->SetLabel(LangText("EXCHANGE"));
    m_confirm->SetLabel(LangText("CONFIG_ORDER_CONFIRM"));
    m_cancel->SetLabel(LangText("CONFIRM_BEFORE_CANCEL_ORDER"));
    m_tickLabel->SetLabel(LangText("CONFIG_PRICE_TICKER"));
    m_note->SetLabel(LangText("CONFIG_PRICE_METHOD"));
    // Only the labels change; the selected mode stays.
    for (int i = 0; i < 4; ++i) m_clear.Button(i)->SetLabel(LangText(kClearKeys[i]));
    for (int c = 0; c < 6; ++c) {
        wxExtListItem item;
        if (m_list->GetColumn(c, item)) {
            item.SetText(LangText(kHeadings[c]));
            m_list->SetColumn(c, item);
        }
    }
    event.Skip();
}
