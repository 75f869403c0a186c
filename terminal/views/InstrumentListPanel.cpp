/*
 * Shows the instruments of one exchange at a time, chosen by a row of buttons, with contract data
 * and rates in configurable columns. Rows come from the service proxy in FillRows. Rate answers
 * reach static callbacks, which post an event carrying a shared-data number; the handler turns it
 * back into an instrument id and rewrites that row's rate cells. Each row's item data indexes
 * m_rowInstruments, and m_rowIndex maps ids to the same index, so both must be emptied whenever
 * the rows are deleted and refilled.
 */
#include "terminal/views/InstrumentListPanel.h"

#include <cstring>
#include <set>

#include <wx/button.h>
#include <wx/settings.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/InstrumentListText.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

constexpr int kListId = 1000;
// The service callbacks are static and get no panel pointer, so they reach the panel through this;
// the constructor sets it and the destructor clears it.
LockedPointer<InstrumentListPanel> g_instrumentListPanel;

using MarginPackage = BusinessRspPackage<PlatformStru_InstrumentMarginRate>;
using CommissionPackage = BusinessRspPackage<PlatformStru_InstrumentCommissionRate>;

std::string Field(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }

// The event carries only an integer, so the id string is parked in the shared data store and its
// number sent. OnRateNotice collects and removes the entry. wxQueueEvent takes ownership of the
// event, so it is not deleted here.
void PostNotice(InstrumentListPanel& panel, const std::string& instrumentId, wxEventType type)
{
    int32_t id = 0;
    PutShareData(instrumentId.c_str(), nullptr, id, 0, 0);
    wxCommandEvent* e = new wxCommandEvent(type, -1);
    e->SetInt(id);
    wxQueueEvent(&panel, e);
}

// The instrument id of a margin-shaped answer (26 and 28 share the layout).
int PostMarginShaped(char* package, int bid)
{
    // The answer's type and exact size must match before the id field is read from the payload;
    // anything else is dropped, and the result is 0 either way.
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package || head->BID != bid || head->Size != (int32_t)sizeof(MarginPackage)) return 0;
    const std::string id = Field(package + 24, 31);
    g_instrumentListPanel.With([&](InstrumentListPanel& p) { PostNotice(p, id, wxEVT_INSTRUMENT_MARGINRATE); });
    return 0;
}

} // namespace

wxBEGIN_EVENT_TABLE(InstrumentListPanel, wxPanel)
    EVT_SIZE(InstrumentListPanel::OnSize)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, InstrumentListPanel::OnCfgChanged)
    EVT_COMMAND(wxID_ANY, wxEVT_TRADING_DAY_STARTED, InstrumentListPanel::OnTradingDayStarted)
    EVT_COMMAND(wxID_ANY, wxEVT_INSTRUMENT_MARGINRATE, InstrumentListPanel::OnRateNotice)
    EVT_COMMAND(wxID_ANY, wxEVT_INSTRUMENT_COMMISSIONRATE, InstrumentListPanel::OnRateNotice)
wxEND_EVENT_TABLE()

InstrumentListPanel::InstrumentListPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, kModuleId, wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL, name)
{
    m_list = new wxExtListCtrl(this, kListId, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_VRULES | wxLC_SORT_ASCENDING | wxLC_SORT_DESCENDING
                                   | wxLC_EXT_ALTERNATE_ROWS);
    g_instrumentListPanel.Set(this);
    ListBehaviourParams params;
    params.listId = kModuleId;
    params.settingsPage = 81;
    CfgMgr* cfg = CfgMgr::GetInstance();
    params.exportPrefix = cfg ? qm::GbkToWx(cfg->GetPanelName(kModuleId)) : wxString("InstrumentList");
    // Own groups take the row's instrument id, whichever column comes first.
    params.rowInstrument = [this](long row) { return RowInstrument(row); };
    m_behaviour.reset(new CListBehaviour(this, m_list, params));
    m_list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU,
                 [this](wxContextMenuEvent& event) { m_behaviour->ShowContextMenu(event.GetId() == 1); });
    m_list->Bind(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, [this](wxExtListEvent& event) {
        m_behaviour->OnColumnResized(event.GetColumn());
        event.Skip();
    });
    // Bound on the panel without an id, so it catches clicks from all child buttons; SelectButton
    // ignores ids outside its range.
    Bind(wxEVT_BUTTON, &InstrumentListPanel::OnButton, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, &InstrumentListPanel::OnItemActivated, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    // Columns must exist before BuildButtons, because FillRows does nothing on a list without
    // columns. When either version flag is set there are no buttons, and FillRows then leaves the
    // list empty.
    ApplyListSettings();
    if (!PlatformCfg::NetVersion && !PlatformCfg::LocalVersion) BuildButtons();
}

InstrumentListPanel::~InstrumentListPanel()
{
    // The global pointer is cleared first so that later callbacks no longer find a panel being
    // torn down. The behaviour object goes next, while the list it works on still exists; wx
    // destroys the child windows after this body.
    g_instrumentListPanel.Clear(this);
    m_behaviour.reset();
    if (m_subscribed)
        if (CServiceProxy* svr = views::CurrentSvr())
            for (int bid : {BID_RspQryInstrumentMarginRate, BID_RspQryInstrumentCommissionRate,
                            BID_RspQryOptionInstrTradeCost})
                svr->UnSubscribeBusinessData(bid, kModuleId);
}

int InstrumentListPanel::OnMarginRate(int32_t, char* package)
{
    return PostMarginShaped(package, BID_RspQryInstrumentMarginRate);
}

// Posts the same event as a margin answer, since the row refresh rereads both rates whichever
// answer caused it.
int InstrumentListPanel::OnOptionTradeCost(int32_t, char* package)
{
    return PostMarginShaped(package, BID_RspQryOptionInstrTradeCost);
}

int InstrumentListPanel::OnCommissionRate(int32_t, char* package)
{
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package || head->BID != BID_RspQryInstrumentCommissionRate || head->Size != (int32_t)sizeof(CommissionPackage))
        return 0;
    const std::string id = Field(package + 24, 31);
    // The id in a commission answer may name a product. If the service knows instruments for it,
    // each gets its own notice; otherwise the id is taken as an instrument. Notices for
    // instruments not in the list end harmlessly in RefreshRates, where FindRow gives -1.
    g_instrumentListPanel.With([&](InstrumentListPanel& p) {
        std::set<std::string> instruments;
        CServiceProxy* svr = views::CurrentSvr();
        if (svr && svr->GetInstrumentSetByProductID(id, instruments) > 0) {
            for (const std::string& i : instruments) PostNotice(p, i, wxEVT_INSTRUMENT_COMMISSIONRATE);
        } else {
            PostNotice(p, id, wxEVT_INSTRUMENT_COMMISSIONRATE);
        }
    });
    return 0;
}

// Rebuilds the columns from the configuration and deletes all rows, but leaves m_rowIndex and
// m_rowInstruments alone. A caller that had rows must clear both before filling again.
void InstrumentListPanel::ApplyListSettings()
{
    m_list->DeleteAllItems();
    m_list->DeleteAllColumns();
    m_columnPos.clear();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    if (ListAppearance* look = cfg->GetListCfg(kModuleId)) {
        views::ApplyListLook(m_list, *look, true);
    }
    const int n = cfg->GetListVisibleColumnCount(kModuleId);
    for (int i = 0; i < n; ++i) {
        ListColumnCfg* col = cfg->GetListVisibleColumn(kModuleId, i);
        if (!col) continue;
        // The position comes from the list, not from i, because missing column entries are
        // skipped: if entry 1 is null, entry 2 becomes list column 1.
        const int pos = m_list->GetColumnCount();
        const wxString heading = qm::LanguageTextToWx(cfg->GetColumnText(kModuleId, col->id));
        m_list->InsertColumn(pos, heading, col->id <= 2 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT,
                             views::HeadingWidth(m_list, heading, col->Width));
        m_columnPos[col->id] = pos;
    }
}

// Without a service or any exchange it returns early, leaving no buttons, no rows and no
// subscriptions.
void InstrumentListPanel::BuildButtons()
{
    CServiceProxy* svr = views::CurrentSvr();
    if (!svr) return;
    std::vector<std::string> ids;
    svr->GetExchangeIDList(ids);
    if (ids.empty()) return;
    std::vector<std::string> names;
    for (const std::string& id : ids) names.push_back(svr->GetExchangeName(id));
    const bool cffexComb = svr->HasProductClassInExchange("CFFEX", '3');
    const std::vector<InstrumentList::ButtonPlan> plan = InstrumentList::PlanButtons(ids, names, cffexComb);
    const int y = GetClientSize().GetHeight() - 30;
    for (size_t k = 0; k < plan.size(); ++k) {
        ExchangeButton b;
        // Window ids start at 1, one above the index in m_buttons; SelectButton subtracts it
        // again.
        b.button = new wxButton(this, (int)k + 1, qm::GbkToWx(plan[k].label), wxPoint(5 + 66 * (int)k, y),
                                wxSize(64, 25), 0, wxDefaultValidator, "button");
        b.exchangeId = plan[k].exchangeId;
        b.combination = plan[k].combination ? 1 : 0;
        m_buttons.push_back(b);
    }
    m_current = 0;
    m_exchange = m_buttons[0].exchangeId;
    PaintButtons();
    FillRows();
    svr->SubscribeBusinessData(BID_RspQryInstrumentMarginRate, kModuleId, &InstrumentListPanel::OnMarginRate, false);
    svr->SubscribeBusinessData(BID_RspQryInstrumentCommissionRate, kModuleId, &InstrumentListPanel::OnCommissionRate,
                               false);
    svr->SubscribeBusinessData(BID_RspQryOptionInstrTradeCost, kModuleId, &InstrumentListPanel::OnOptionTradeCost,
                               false);
    // Tells the destructor that there are three subscriptions to undo.
    m_subscribed = true;
}

void InstrumentListPanel::PaintButtons()
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].button->SetBackgroundColour((int)i == m_current ? wxColour(214, 48, 18)
                                                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// Appends rows for m_exchange and never clears, so callers empty the list and both row maps first.
// The set yields each id once, in sorted order.
void InstrumentListPanel::FillRows()
{
    CServiceProxy* svr = views::CurrentSvr();
    if (!svr || m_list->GetColumnCount() < 1 || m_current < 0 || m_current >= (int)m_buttons.size()) return;
    const bool comb = m_buttons[m_current].combination != 0;
    std::set<std::string> ids;
    svr->GetInstrumentList(ids, m_exchange);
    for (const std::string& id : ids) {
        // Only these three exchanges are filtered by product class and the button's combination
        // flag; for the others every instrument is listed.
        if (m_exchange == "CZCE" || m_exchange == "DCE" || m_exchange == "CFFEX")
            if (!InstrumentList::ListedUnder(m_exchange, comb, svr->GetProductClassType(id))) continue;
        // The index is stored as item data because it stays with its row when sorting moves it; a
        // row number would not.
        const long data = (long)m_rowInstruments.size();
        m_rowInstruments.push_back(id);
        const long row = m_list->InsertItem(m_list->GetItemCount(), wxString(), data);
        m_rowIndex[id] = data;
        FillRow(row, id, false);
    }
}

// row must be the current list position. Records that cannot be fetched are passed to CellText as
// null pointers. ratesOnly limits the rewrite to the rate columns.
void InstrumentListPanel::FillRow(long row, const std::string& id, bool ratesOnly)
{
    CServiceProxy* svr = views::CurrentSvr();
    if (!svr || row < 0) return;
    PlatformStru_InstrumentInfo info;
    PlatformStru_InstrumentCommissionRate commission;
    PlatformStru_InstrumentMarginRate margin;
    const bool hasInfo = svr->GetInstrumentInfo(id, info) == 0;
    if (!hasInfo) info.Clear();
    // A zero return alone is not enough: a record with an empty instrument id also counts as
    // having no rate.
    bool hasCommission = svr->GetCommissionRate(id, commission) == 0 && commission.InstrumentID[0];
    if (!hasCommission) commission.Clear();
    bool hasMargin = svr->GetMarginRate(id, margin) == 0 && margin.InstrumentID[0];
    if (!hasMargin) margin.Clear();
    const std::string exchangeName = hasInfo ? svr->GetExchangeName(Field(info.ExchangeID, sizeof info.ExchangeID))
                                             : std::string();
    for (const auto& c : m_columnPos) {
        if (ratesOnly && !InstrumentList::IsRateColumn(c.first)) continue;
        const std::string text = InstrumentList::CellText(c.first, hasInfo ? &info : nullptr,
                                                          hasCommission ? &commission : nullptr,
                                                          hasMargin ? &margin : nullptr, exchangeName);
        const bool language = c.first == 6;  // product class text comes from the language table
        m_list->SetItem(row, c.second, language ? qm::LanguageTextToWx(text) : qm::GbkToWx(text));
    }
}

// Looks up the stored index first and then searches the list for it, since sorting changes row
// positions. An unknown id gives -1.
long InstrumentListPanel::FindRow(const std::string& id) const
{
    auto it = m_rowIndex.find(id);
    return it == m_rowIndex.end() ? -1 : m_list->FindItemByData(it->second);
}

void InstrumentListPanel::RefreshRates(const std::string& id)
{
    const long row = FindRow(id);
    if (row < 0) return;
    FillRow(row, id, true);
    // A new rate can change the row's place when the list is sorted by that column.
    m_list->ResortByHeader();
}

void InstrumentListPanel::OnRateNotice(wxCommandEvent& event)
{
    std::string id;
    // The id is copied out before the entry is removed, so each notice is used once; a number with
    // no entry is ignored.
    if (!GetShareData(event.GetInt(), &id, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    RefreshRates(id);
}

// k is a window id counted from 1: with 4 buttons, 3 selects index 2, while 0, 5 and the button
// already active change nothing. m_exchange has to be updated before FillRows, which reads it.
void InstrumentListPanel::SelectButton(int k)
{
    if (k <= 0 || k > (int)m_buttons.size() || k - 1 == m_current) return;
    m_current = k - 1;
    m_exchange = m_buttons[m_current].exchangeId;
    m_list->DeleteAllItems();
    m_rowIndex.clear();
    m_rowInstruments.clear();
    FillRows();
    m_list->ResortByHeader();
    m_list->RefreshHeader();
    PaintButtons();
}

void InstrumentListPanel::OnButton(wxCommandEvent& event) { SelectButton(event.GetId()); }

// Goes from the row's item data to m_rowInstruments, so it holds after sorting. A row or index out
// of range gives an empty string, which callers treat as no instrument.
std::string InstrumentListPanel::RowInstrument(long row) const
{
    const long data = row >= 0 && row < m_list->GetItemCount() ? m_list->GetItemData(row) : -1;
    return data >= 0 && data < (long)m_rowInstruments.size() ? m_rowInstruments[data] : std::string();
}

// Only asks the service to check both rates; the row itself is rewritten when a rate notice
// arrives.
void InstrumentListPanel::OnItemActivated(wxExtListEvent& event)
{
    const std::string id = RowInstrument(event.GetIndex());
    if (id.empty()) return;
    if (CServiceProxy* svr = views::CurrentSvr()) {
        svr->CheckCommissionRate(id);
        svr->CheckMarginRate(id);
    }
}

void InstrumentListPanel::OnCfgChanged(wxCommandEvent&)
{
    ApplyListSettings();
    // ApplyListSettings has already deleted the rows, so the old indexes must go before FillRows
    // numbers from 0 again.
    m_rowIndex.clear();
    m_rowInstruments.clear();
    FillRows();
}

// The rows follow the new day's instruments: the contracts that expired go.
void InstrumentListPanel::OnTradingDayStarted(wxCommandEvent&)
{
    // The columns and the selected button stay as they are, so the refill shows the same exchange.
    m_list->DeleteAllItems();
    m_rowIndex.clear();
    m_rowInstruments.clear();
    FillRows();
    m_list->ResortByHeader();
}

void InstrumentListPanel::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    for (size_t k = 0; k < m_buttons.size(); ++k) m_buttons[k].button->Move(5 + 74 * (int)k, size.GetHeight() - 30);
    // The list leaves 35 pixels at the bottom for the buttons: at height 400 it is 365 high and
    // the buttons start at 370. Below 35 the height is held at 0 rather than going negative.
    m_list->SetSize(0, 0, size.GetWidth(), std::max(0, size.GetHeight() - 35));
    event.Skip();
}
