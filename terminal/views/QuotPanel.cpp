/*
 * Shows the quote grid with one table per visible instrument group and turns clicks, keys and menu
 * commands on it into instrument notices, mouse orders and configuration changes. A quote enters
 * at OnQuotPackage, waits in s_road and is taken by OnRtnDepthMarketData, which hands it to the
 * table of each group and then lets the tables draw. SelectGroup carries out a group change: it
 * puts the entry's table into the grid, moves the subscriptions and records the group in the
 * configuration. m_entries owns the tables and row stores, so the grid has to let go of a table
 * before its entry is destroyed.
 */
#include "terminal/views/QuotPanel.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/file.h>
#include <wx/settings.h>
#include <wx/toolbar.h>

#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/QuotCellTexts.h"
#include "terminal/views/QuotHost.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

// Static, because OnQuotPackage is registered as a plain callback that carries no panel; the
// constructor attaches the panel to it and the destructor detaches it.
ViewPackageRoad<CQuotPanel> CQuotPanel::s_road;
bool CQuotPanel::s_refreshedOnce = false;

namespace {

// The quote record begins 16 bytes into a package, so the instrument id lies at 16 plus its offset
// in the record. PostLatest gets this range to tell which waiting quote a new one replaces.
constexpr int kPackageRecordOffset = 16;
constexpr size_t kQuotIdOffset = kPackageRecordOffset + offsetof(PlatformStru_DepthMarketData, InstrumentID);
constexpr size_t kQuotIdLength = sizeof(PlatformStru_DepthMarketData::InstrumentID);
// OnRtnDepthMarketData copies a whole record from that offset, so a record that outgrew the
// package must stop the build.
static_assert(kPackageRecordOffset + sizeof(PlatformStru_DepthMarketData) <= kQuotPackageSize, "");
// The plug-in ids run from 481 to 530, 50 in all, which is the limit BuildContextMenu puts on its
// loop. Ids 454 and 455 have no entry in the event table below, so those two commands pass on up
// the window chain.
constexpr int kMenuProfit = 454, kMenuCondition = 455, kMenuColumnConfig = 451, kMenuExport = 452,
              kMenuSelectInstrument = 453, kMenuAutoWidth = 471, kMenuPluginFirst = 481, kMenuPluginLast = 530;
const char* const kSpreadwick = "Spreadwick";

CQuotPanel* g_panel = nullptr;  // GUI thread's view of the one panel

// Group names in the configuration are GBK while the literals here are UTF-8; they are converted
// so that BuildGroups can compare the two byte for byte.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// Exchange group names (GBK) and their exchanges.
const std::vector<std::pair<std::string, std::string>>& ExchangeGroups() {
    static const std::vector<std::pair<std::string, std::string>> groups = {
        {Gbk("郑商所合约"), "CZCE"}, {Gbk("大商所合约"), "DCE"}, {Gbk("上期所合约"), "SHFE"},
        {Gbk("中金所合约"), "CFFEX"}, {Gbk("能源中心"), "INE"}};
    return groups;
}

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// Without a configuration the key itself is shown.
wxString Text(const char* key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? qm::LanguageTextToWx(cfg->GetText(key)) : wxString(key);
}


}  // namespace

CQuotPanel* FindQuotPanel() { return g_panel; }

wxBEGIN_EVENT_TABLE(CQuotPanel, wxPanel)
    EVT_SIZE(CQuotPanel::OnSize)
    EVT_GRID_CELL_LEFT_CLICK(CQuotPanel::OnCellLeftClick)
    EVT_GRID_CELL_LEFT_DCLICK(CQuotPanel::OnCellLeftDClick)
    EVT_GRID_CELL_RIGHT_CLICK(CQuotPanel::OnContextMenu)
    EVT_GRID_LABEL_RIGHT_CLICK(CQuotPanel::OnContextMenu)
    EVT_GRID_RANGE_SELECTED(CQuotPanel::OnRangeSelect)
    EVT_GRID_COL_SIZE(CQuotPanel::OnColumnResized)
    EVT_MENU_RANGE(kMenuColumnConfig, kMenuSelectInstrument, CQuotPanel::OnMenuCommand)
    EVT_MENU(kMenuAutoWidth, CQuotPanel::OnMenuCommand)
    EVT_MENU_RANGE(kMenuPluginFirst, kMenuPluginLast, CQuotPanel::OnMenuCommand)
wxEND_EVENT_TABLE()

CQuotPanel::CQuotPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
    SetBackgroundColour(wxColour(255, 255, 240));
    m_grid = new MainGrid(this);
    m_grid->Bind(wxEVT_KEY_DOWN, &CQuotPanel::OnKeyDown, this);
    Bind(wxEVT_QUOT_DEPTHMARKETDATA, &CQuotPanel::OnRtnDepthMarketData, this);
    Bind(wxEVT_CFG_CHANGED, &CQuotPanel::OnCfgChanged, this);
    Bind(wxEVT_PANEL_SHORTCUT, &CQuotPanel::OnModuleFocus, this);
    Bind(wxEVT_TOOLBAR_GROUP_BUTTON, &CQuotPanel::OnSelectGroup, this);
    Bind(wxEVT_BUTTON, &CQuotPanel::OnSelectGroup, this);
    Bind(wxEVT_SUBSCRIBE_EVENTS, &CQuotPanel::OnModuleSubscribe, this);
    Bind(wxEVT_TRADING_DAY_STARTED, &CQuotPanel::OnTradingDayStarted, this);
    Bind(wxEVT_ORDER_INSTRUMENT_CHANGED, &CQuotPanel::OnOrderInstrumentChanged, this);

    // The service has to be known before BuildGroups, which gives it to each table and reads the
    // first quotes from it.
    m_svc = IsQuotMultiAccountMode() ? nullptr : QuotService();
    BuildGroups();
    RefreshQuotesOnce();
    g_panel = this;
    // Attached before the subscription, so that the first callback already finds the panel.
    s_road.Attach(this);
    if (m_svc) m_svc->SubscribeBusinessData(BID_RtnDepthMarketData, kQuotModuleId, &CQuotPanel::OnQuotPackage, false);
    // Reads the quotes again after subscribing, while m_fullRefresh is set, so that one which
    // arrived between the filling of the tables and the subscription is not missed.
    RefreshAllRows();
}

CQuotPanel::~CQuotPanel() {
    // Unsubscribe, then clear the pointer under the callback's lock: a callback running now
    // finishes its post first, later ones find no panel.
    if (m_svc) m_svc->UnSubscribeBusinessData(BID_RtnDepthMarketData, kQuotModuleId);
    s_road.Detach(this);
    if (g_panel == this) g_panel = nullptr;
    // The tables belong to m_entries, so the grid gives up its pointer before they are destroyed
    // below. RemoveButtons also has to run before the clear, because it looks through the entries
    // to see whether there were buttons.
    m_grid->SetQuoteTable(nullptr);
    m_grid->Destroy();
    m_grid = nullptr;
    RemoveButtons();
    m_entries.clear();
}

int CQuotPanel::OnQuotPackage(int32_t, char* package) {
    // A quote of an instrument whose earlier quote still waits for the GUI thread replaces it.
    s_road.PostLatest(package, BID_RtnDepthMarketData, kQuotPackageSize, wxEVT_QUOT_DEPTHMARKETDATA, kQuotIdOffset,
                      kQuotIdLength, wxID_ANY);
    return 0;
}

// Stands in for an instrument without a quote. Prices are set to UNSET_DOUBLE because zero can be
// a real price; the volumes keep the zero of the memset.
PlatformStru_DepthMarketData CQuotPanel::MakeEmptyQuote(const std::string& instrumentId) {
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    // Copies at most one byte less than the field, so the zero left by the memset always ends the
    // id.
    std::strncpy(q.InstrumentID, instrumentId.c_str(), sizeof q.InstrumentID - 1);
    double* prices[] = {&q.LastPrice,       &q.PreSettlementPrice, &q.PreClosePrice,   &q.OpenPrice,
                        &q.HighestPrice,    &q.LowestPrice,        &q.ClosePrice,      &q.SettlementPrice,
                        &q.UpperLimitPrice, &q.LowerLimitPrice,    &q.BidPrice1,       &q.AskPrice1,
                        &q.BidPrice2,       &q.AskPrice2,          &q.BidPrice3,       &q.AskPrice3,
                        &q.BidPrice4,       &q.AskPrice4,          &q.BidPrice5,       &q.AskPrice5,
                        &q.AveragePrice,    &q.BidPrice6,          &q.AskPrice6,       &q.BidPrice7,
                        &q.AskPrice7,       &q.BidPrice8,          &q.AskPrice8,       &q.BidPrice9,
                        &q.AskPrice9,       &q.BidPrice10,         &q.AskPrice10};
    for (double* p : prices) *p = UNSET_DOUBLE;
    // Nine bytes: the eight characters and their terminating zero.
    std::memcpy(q.UpdateTime, "00:00:00", 9);
    return q;
}

// --- Building the groups

void CQuotPanel::ApplyListLook() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg ? cfg->GetListCfg(kQuotListId) : nullptr;
    if (!look) return;
    m_grid->SetLabelBackgroundColour(QuotColour(look->HeadBgColor));
    m_grid->SetLabelTextColour(QuotColour(look->HeadColor));
    m_grid->SetDefaultCellBackgroundColour(QuotColour(look->BgColor));
    m_grid->SetDefaultCellTextColour(QuotColour(look->TextColor));
    wxFont font = m_grid->GetDefaultCellFont();
    wxFont described;
    const wxString desc = qm::GbkToWx(look->Font, sizeof look->Font);
    // The grid keeps its present font when the configured description is empty or cannot be
    // parsed. A parsed one has its face name passed through MapFontFace before use.
    if (!desc.empty() && described.SetNativeFontInfoUserDesc(desc) && described.IsOk()) {
        described.SetFaceName(MapFontFace(described.GetFaceName()));
        font = described;
    }
    m_grid->SetDefaultCellFont(font);
    m_grid->SetLabelFont(font);
    wxClientDC dc(m_grid);
    dc.SetFont(font);
    // Rows, header and vertical scroll step share one height, the text height plus 6 pixels: text
    // 15 pixels high gives 21. One scroll step therefore moves the grid by one row.
    const int h = dc.GetTextExtent("H").y + 6;
    m_grid->SetDefaultRowSize(h, true);
    m_grid->SetColLabelSize(h);
    m_grid->SetScrollLineY(h);
}

// Builds the entries from nothing at construction: first the configuration's instrument lists are
// brought up to date, then each visible group gets a table, a store and a button. Later
// configuration changes go through RebuildGroups, which keeps existing entries.
void CQuotPanel::BuildGroups() {
    ApplyListLook();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const int groupCount = cfg->GetInstrumentGroupCount();
    bool downloaded = false;
    if (groupCount > 0 && !PlatformCfg::LocalVersion) {
        std::map<std::string, std::vector<std::string>> mains;
        // This also stops a download that is still running; in that case the groups keep the
        // instruments they had.
        downloaded = StopMainInstrumentsFetchForQuot(mains);
        if (downloaded) {
            for (int g = 0; g < groupCount; ++g) {
                CInstrumentGroup* group = cfg->GetInstrumentGroup(g);
                if (!group) continue;
                for (const auto& eg : ExchangeGroups()) {
                    auto it = mains.find(eg.second);
                    // Only a group whose name equals one of the exchange names is overwritten, and
                    // only when the download brought instruments for that exchange. An empty list
                    // leaves the group as it was instead of emptying it.
                    if (eg.first != group->GetName() || it == mains.end() || it->second.empty()) continue;
                    group->Instruments().clear();
                    for (const std::string& id : it->second) group->AddInstrument(id);
                }
            }
        }
        // Runs after the lists were replaced, so downloaded ids the service does not know are
        // dropped as well, and before the save, so they are not stored.
        DropUnknownInstruments();
        if (downloaded) {
            cfg->Save();
            std::string from = "InstrumentGroup.xml", to = "InstrumentGroupBak.xml";
            PrependProgramDir(from);
            PrependProgramDir(to);
            qm_file::CopyPrivateFile(from, to);
        }
    }
    RemoveButtons();
    m_entries.clear();
    for (int g = 0; g < groupCount; ++g) {
        CInstrumentGroup* group = cfg->GetInstrumentGroup(g);
        // Hidden groups get no entry, so an index into m_entries is not a configuration index:
        // with groups 0 and 2 visible and 1 hidden, group 2 is entry 1.
        if (!group || !group->IsVisible()) continue;
        auto entry = std::make_unique<GroupEntry>();
        entry->groupId = group->GetId();
        entry->name = group->GetName();
        entry->table = std::make_unique<QuotGridTable>(m_svc);
        entry->store = std::make_unique<QuotRowMap>();
        FillEntry(*entry, group->Instruments());
        m_entries.push_back(std::move(entry));
    }
    AddButtons();
    // ButtonIdOf gives 0 for an entry without a button; an id that matches no button makes
    // SelectGroup take the first entry.
    SelectGroup(0);
}

// Removes from the configuration's groups each instrument the service has no information on, and
// returns the ids removed, one per group they were in. Without a service nothing can be judged
// unknown, so nothing is dropped.
std::vector<std::string> CQuotPanel::DropUnknownInstruments() {
    std::vector<std::string> dropped;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || !m_svc) return dropped;
    for (int g = 0; g < cfg->GetInstrumentGroupCount(); ++g) {
        CInstrumentGroup* group = cfg->GetInstrumentGroup(g);
        if (!group) continue;
        std::vector<std::string>& ids = group->Instruments();
        // The list walked is the one DelGroupInstrument shortens, so the index stays put after a
        // removal: with a, b, c and b unknown, position 1 holds c next and c is looked at in its
        // turn.
        for (size_t i = 0; i < ids.size();) {
            PlatformStru_InstrumentInfo info;
            if (m_svc->GetInstrumentInfo(ids[i], info) != 0) {
                // A copy, because removing the element would invalidate a reference to it, and the
                // id is still needed below.
                const std::string gone = ids[i];
                cfg->DelGroupInstrument(group->GetId(), gone.c_str());
                dropped.push_back(gone);
                if (i < ids.size() && ids[i] == gone) ++i;  // not removed: go on
            } else {
                ++i;
            }
        }
    }
    return dropped;
}

// Makes the entry's rows from the ids in their order. The store is set on the table before the
// quotes are read, because SetRowStore drops the quotes kept for former rows and would otherwise
// throw away the ones just given.
void CQuotPanel::FillEntry(GroupEntry& entry, const std::vector<std::string>& ids) {
    entry.store->Clear();
    for (const std::string& id : ids) entry.store->AppendRow(id);
    entry.table->SetRowStore(entry.store.get());
    entry.table->SetRowCount(entry.store->Size());
    for (const std::string& id : ids) RefillRow(entry, id);
}

void CQuotPanel::RefillRow(GroupEntry& entry, const std::string& id) {
    PlatformStru_DepthMarketData quote;
    // A failed lookup may leave the record unset, so the whole of it is replaced by an empty
    // quote. The row then shows no old values.
    if (!m_svc || m_svc->GetQuotInfo(id, quote) != 0) quote = MakeEmptyQuote(id);
    // Without repaint the table only keeps the quote and makes the texts when the row is read, so
    // refilling groups that are not on screen stays cheap.
    entry.table->UpdateRow(quote, false);
}

// Forgets the button pointers and has the host create and realize its tool bar again without the
// group buttons. That is done only when there was a button, so a panel without buttons leaves the
// bar alone.
void CQuotPanel::RemoveButtons() {
    IQuotToolBarHost* host = QuotToolBarHost();
    bool had = false;
    for (auto& e : m_entries) {
        had = had || e->button;
        e->button = nullptr;
    }
    if (host && had) host->RealizeOrderToolBar(host->CreateOrderToolBar());
}

// Labels and returned buttons correspond by index, so m_entries must be complete and in its final
// order here. When the host returns fewer buttons than labels, the remaining entries get null.
void CQuotPanel::AddButtons() {
    IQuotToolBarHost* host = QuotToolBarHost();
    if (!host) return;
    wxToolBar* bar = host->CreateOrderToolBar();
    if (!bar) return;
    std::vector<wxString> labels;
    labels.reserve(m_entries.size());
    for (auto& e : m_entries) labels.push_back(qm::GbkToWx(e->name));
    const std::vector<wxWindow*> buttons = host->AddToolButtons(bar, labels, wxSize(72, -1), "button");
    for (size_t i = 0; i < m_entries.size(); ++i) m_entries[i]->button = i < buttons.size() ? buttons[i] : nullptr;
    host->RealizeOrderToolBar(bar);
}

int CQuotPanel::ButtonIdOf(int index) const {
    if (index < 0 || index >= static_cast<int>(m_entries.size()) || !m_entries[index]->button) return 0;
    return m_entries[index]->button->GetId();
}

void CQuotPanel::RefreshQuotesOnce() {
    if (s_refreshedOnce) return;
    // Set before the configuration is looked up, so the one attempt in the life of the program is
    // used up even when there is no configuration.
    s_refreshedOnce = true;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    size_t k = 0;
    for (int g = 0; g < cfg->GetInstrumentGroupCount() && k < m_entries.size(); ++g) {
        CInstrumentGroup* group = cfg->GetInstrumentGroup(g);
        if (!group || !group->IsVisible()) continue;
        // k advances on visible groups only and so stays in step with m_entries, which was filled
        // by the same walk over the same groups.
        GroupEntry& e = *m_entries[k++];
        for (const auto& kv : e.store->AllRows())
            if (!kv.second.empty()) RefillRow(e, kv.second[0]);
    }
    SelectGroup(ButtonIdOf(0));
}

// Reads the current quote of every instrument in the visible groups once. It is called before each
// batch of quotes, but after the first complete run the cleared flag makes it return at once.
void CQuotPanel::RefreshAllRows() {
    if (!m_fullRefresh) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (cfg) {
        size_t k = 0;
        for (int g = 0; g < cfg->GetInstrumentGroupCount() && k < m_entries.size(); ++g) {
            CInstrumentGroup* group = cfg->GetInstrumentGroup(g);
            if (!group || !group->IsVisible()) continue;
            GroupEntry& e = *m_entries[k++];
            for (const std::string& id : group->Instruments()) RefillRow(e, id);
        }
    }
    // Selecting the current entry again puts its table back into the grid, with the refreshed
    // quotes behind it.
    SelectGroup(ButtonIdOf(m_current));
    m_fullRefresh = false;
}

// Column widths belong to the grid, so they are applied again after each change of table.
void CQuotPanel::ShowTable(GroupEntry& entry) {
    m_grid->SetQuoteTable(entry.table.get());
    if (CfgMgr* cfg = CfgMgr::GetInstance()) ApplyQuoteColumnWidths(*m_grid, *cfg);
}

// Shows the entry whose button has this id, or the first entry when none matches. Callers that may
// be working without buttons therefore have to set m_current themselves afterwards.
void CQuotPanel::SelectGroup(int buttonId) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || m_entries.empty()) return;
    int index = 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->button && m_entries[i]->button->GetId() == buttonId) index = static_cast<int>(i);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // All buttons go back to the system face colour first, so that only the chosen one stays
    // marked.
    for (auto& e : m_entries)
        if (e->button) e->button->SetBackgroundColour(face);
    if (wxWindow* b = m_entries[index]->button) b->SetBackgroundColour(wxColour(214, 48, 18));
    m_current = index;
    GroupEntry& entry = *m_entries[index];
    ShowTable(entry);
    UpdateSubscriptions(entry.table.get());
    // Selecting a row raises the range event that OnRangeSelect handles, so changing the group can
    // also announce the instrument of the cursor row.
    m_grid->SelectCursorRow();
    cfg->SetCurrentGroupId(entry.groupId);
    m_grid->Refresh();
}

// Makes the service deliver quotes for exactly the instruments of this table. SetSubscribeStatus
// takes 1 to unsubscribe and 0 to subscribe. A null table leaves nothing wanted, so all listed
// instruments are unsubscribed.
void CQuotPanel::UpdateSubscriptions(QuotGridTable* table) {
    if (!m_svc) return;
    // An instrument and, for a combination, its legs first.
    auto withLegs = [&](const std::string& id, std::vector<std::string>& out) {
        if (PlatformCfg::UseComb && m_svc->GetProductClassType(id) == '3') {
            std::string leg1, leg2;
            ParseCombInstrumentID(id, leg1, leg2);
            if (!leg1.empty()) out.push_back(leg1);
            if (!leg2.empty()) out.push_back(leg2);
        }
        out.push_back(id);
    };
    std::vector<std::string> wanted;
    if (table && table->GetRowStore())
        for (const auto& kv : table->GetRowStore()->AllRows())
            if (!kv.second.empty()) withLegs(kv.second[0], wanted);
    std::set<std::string> all;
    m_svc->GetInstrumentList(all, "");

    // The panel already holds exactly these (the construction selects the first group three
    // times, a click on the shown group's button): the front sees no unsubscribe and subscribe.
    const std::set<std::string> wantedSet(wanted.begin(), wanted.end());
    // Two conditions have to hold: each wanted id is subscribed, and no listed id outside the
    // wanted set is. Either failing leads to the full round below.
    bool held = true;
    for (const std::string& id : wantedSet) held = held && m_svc->GetSubscribeStatus(id, kQuotModuleId);
    for (auto it = all.begin(); held && it != all.end(); ++it)
        held = wantedSet.count(*it) || !m_svc->GetSubscribeStatus(*it, kQuotModuleId);
    if (held) return;

    std::vector<std::string> ids;
    for (const std::string& id : all) withLegs(id, ids);
    // Everything is unsubscribed before the wanted ids are subscribed. In the other order, an id
    // that is wanted and also listed, perhaps as the leg of a combination, would lose its
    // subscription again.
    for (const std::string& id : ids) m_svc->SetSubscribeStatus(id, kQuotModuleId, 1);
    for (const std::string& id : wanted) m_svc->SetSubscribeStatus(id, kQuotModuleId, 0);
}

// --- Notices

void CQuotPanel::OnRtnDepthMarketData(wxCommandEvent& event) {
    RefreshAllRows();
    // Every quote waiting now, the newest of each instrument, then one paint.
    s_road.TakeAll([this](const char* package) {
        PlatformStru_DepthMarketData quote;
        // Copied out instead of being read through a cast pointer, as the bytes of a package need
        // not be aligned for the record's doubles.
        std::memcpy(&quote, package + kPackageRecordOffset, sizeof quote);
        quote.InstrumentID[sizeof quote.InstrumentID - 1] = 0;  // an id that fills its field ends there
        // Each table gets the quote, since one instrument can be in several groups; a table that
        // is not shown only keeps it for later.
        for (auto& e : m_entries) e->table->UpdateRow(quote, true);
    });
    // Asked after the waiting quotes were taken, so it tells whether more came in meanwhile. If
    // so, FlushIfDue may put off drawing until its gap of 4 ms has passed.
    const bool waiting = s_road.AnyWaiting();
    for (auto& e : m_entries) e->table->FlushIfDue(waiting);
}

void CQuotPanel::OnSize(wxSizeEvent&) {
    if (m_grid) m_grid->SetSize(GetClientSize());
}

void CQuotPanel::OnModuleFocus(wxCommandEvent&) {
    if (m_grid) m_grid->SetFocus();
}

void CQuotPanel::OnSelectGroup(wxCommandEvent& event) { SelectGroup(event.GetInt()); }

void CQuotPanel::OnModuleSubscribe(wxCommandEvent& event) {
    // The value 0 ends the quote feed; any other value leaves the subscription as it is.
    if (event.GetInt() == 0 && m_svc) m_svc->UnSubscribeBusinessData(BID_RtnDepthMarketData, kQuotModuleId);
}

// The new day's instruments are in: the contracts that expired leave the groups, as unknown
// ones do at the start, and their quotes are no longer asked for.
void CQuotPanel::OnTradingDayStarted(wxCommandEvent&) {
    const std::vector<std::string> dropped = DropUnknownInstruments();
    if (dropped.empty()) return;
    // A dropped id means the lookup ran, so m_svc is not null here. These ids are unsubscribed by
    // name because UpdateSubscriptions reaches only instruments in the service's list or in the
    // table, and an expired contract may be in neither.
    for (const std::string& id : dropped) m_svc->SetSubscribeStatus(id, kQuotModuleId, 1);
    wxCommandEvent changed(wxEVT_CFG_CHANGED, GetId());
    OnCfgChanged(changed);
}

// Follows the contract chosen in the order entry: the first group holding it is shown and its row
// selected. An instrument that is in no group changes nothing.
void CQuotPanel::OnOrderInstrumentChanged(wxCommandEvent& event) {
    std::string id;
    if (!GetShareData(event.GetInt(), &id, nullptr, nullptr, 0, nullptr)) return;
    // The entry in the shared store was put there for this one notice, so it is removed as soon as
    // the id has been read.
    RemoveShareData(event.GetInt());
    for (size_t g = 0; g < m_entries.size(); ++g) {
        const int row = m_entries[g]->table->FindRow(id);
        if (row < 0) continue;
        // The selections made here are the order entry's own contract (and the group's cursor
        // row on the way): they do not go back to it.
        m_followingOrderEntry = true;
        // Without buttons ButtonIdOf gives 0 and SelectGroup shows the first entry, whichever
        // group was asked for; the test below then shows the right one.
        SelectGroup(ButtonIdOf(static_cast<int>(g)));
        if (m_current != static_cast<int>(g)) {  // without buttons the index is chosen directly
            m_current = static_cast<int>(g);
            ShowTable(*m_entries[g]);
            UpdateSubscriptions(m_entries[g]->table.get());
        }
        if (m_grid->GetNumberCols() > 0) {
            m_grid->SetGridCursor(row, 0);
            m_grid->SelectBlock(row, 0, row, m_grid->GetNumberCols() - 1, false);
            m_grid->MakeCellVisible(row, 0);
        }
        // Cleared only after the selections above, because AnnounceInstrument reads the flag while
        // their events are handled.
        m_followingOrderEntry = false;
        return;
    }
}

// Rebuilds the entries, then shows the current one again. The index may be out of range after the
// rebuild: with no entries left it becomes -1 and the grid is only redrawn, otherwise the first
// entry is taken.
void CQuotPanel::OnCfgChanged(wxCommandEvent&) {
    RebuildGroups();
    if (m_current < 0 || m_current >= static_cast<int>(m_entries.size())) {
        if (m_entries.empty()) {
            m_current = -1;
            m_grid->Refresh();
            // Leads to OnSize, which fits the grid to the panel again.
            SendSizeEvent();
            return;
        }
        m_current = 0;
    }
    ShowTable(*m_entries[m_current]);
    UpdateSubscriptions(m_entries[m_current]->table.get());
    m_grid->SelectCursorRow();
    m_grid->Refresh();
    SendSizeEvent();
}

// Brings the entries in line with the configuration while keeping the table of every group that
// still exists, found by its id. The grid may be showing one of these tables, so reuse spares it a
// change of table; names and rows are read anew in any case.
void CQuotPanel::RebuildGroups() {
    ApplyListLook();
    CfgMgr* cfg = CfgMgr::GetInstance();
    const int32_t shownGroup =
        (m_current >= 0 && m_current < static_cast<int>(m_entries.size())) ? m_entries[m_current]->groupId : -1;
    RemoveButtons();
    std::vector<std::unique_ptr<GroupEntry>> old;
    old.swap(m_entries);
    if (cfg) {
        for (int g = 0; g < cfg->GetInstrumentGroupCount(); ++g) {
            CInstrumentGroup* group = cfg->GetInstrumentGroup(g);
            if (!group || !group->IsVisible()) continue;
            std::unique_ptr<GroupEntry> entry;
            for (auto& o : old)
                if (o && o->groupId == group->GetId()) entry = std::move(o);
            if (!entry) {
                entry = std::make_unique<GroupEntry>();
                entry->groupId = group->GetId();
                entry->table = std::make_unique<QuotGridTable>(m_svc);
                entry->store = std::make_unique<QuotRowMap>();
            }
            entry->name = group->GetName();
            FillEntry(*entry, group->Instruments());
            m_entries.push_back(std::move(entry));
        }
    }
    bool shownGone = true;
    for (auto& e : m_entries)
        if (e->groupId == shownGroup) shownGone = false;
    if (shownGone) {
        // The grid shows a table about to go: take it off first.
        m_grid->SetQuoteTable(nullptr);
        m_current = m_entries.empty() ? -1 : 0;
        // No group is on show for the moment, so all quotes are unsubscribed; the selection that
        // follows subscribes again for its own table.
        UpdateSubscriptions(nullptr);
    } else {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i]->groupId == shownGroup) m_current = static_cast<int>(i);
    }
    // Destroys the tables of the vanished groups. This has to come after the grid was taken off
    // them above.
    old.clear();
    AddButtons();
    if (cfg && cfg->GetCurrentGroupId() > 0 && !m_entries.empty()) {
        int index = 0;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i]->groupId == cfg->GetCurrentGroupId()) index = static_cast<int>(i);
        SelectGroup(ButtonIdOf(index));
        // SelectGroup falls back to the first entry when there are no buttons, so the index is set
        // once more; OnCfgChanged then shows the table that belongs to it.
        m_current = index;
    }
}

// --- Queries of other windows

bool CQuotPanel::GetCurrentGroup(std::string& name, int& id) {
    if (m_current < 0 || m_current >= static_cast<int>(m_entries.size())) return false;
    name = m_entries[m_current]->name;
    id = m_entries[m_current]->groupId;
    return true;
}

// Gives the instrument only when exactly one distinct row is selected, and an empty text
// otherwise. Overlapping blocks repeat rows, hence the sort and unique: 3 and 3 count as one row,
// while 3 and 5 give nothing.
void CQuotPanel::GetSelectedInstrument(std::string& out) {
    out.clear();
    std::vector<int> rows;
    if (!m_grid || !GetGridSelectedRows(*m_grid, rows)) return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.size() != 1) return;
    if (auto* t = dynamic_cast<QuotGridTable*>(m_grid->GetTable())) out = t->GetRowInstrument(rows[0]);
}

// --- Clicks

bool CQuotPanel::IsPluginsEnabled() const { return m_svc && m_svc->IsPluginsEnabled(); }

// Tells the main window, and the plug-in host when plug-ins are enabled, which instrument was
// chosen. The id travels through the shared store and the event carries only the entry's number.
void CQuotPanel::AnnounceInstrument(const std::string& id) {
    int32_t entryId = 0;
    // The flag marks a selection that came from the order entry itself, so that the receiver can
    // keep it from going back there.
    PutShareData(id.c_str(), nullptr, entryId, 0, m_followingOrderEntry ? kSelectionFollowsOrderEntry : 0);
    wxCommandEvent ev(wxEVT_INSTRUMENT_SELECTED);
    ev.SetInt(entryId);
    ev.SetExtraLong(kQuotModuleId);
    if (IsPluginsEnabled())
        if (IQuotPluginHost* host = QuotPluginHost()) host->SetCurrentInstrument(id);
    if (wxWindow* top = TopWindow()) wxPostEvent(top, ev);
    else RemoveShareData(entryId);
}

std::string CQuotPanel::ClickLogText(const std::string& instrumentId, char direction) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    // The format is a configured text, so the lookup is also given the conversions that snprintf
    // has arguments for. With the plain "%s%c", the id "ag2412" and direction '0' make "ag24120".
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("USEROPERATE_CLICK_PMT", "%s%c") : "%s%c";
    char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Output beyond 511 characters is cut off; the last byte of the buffer holds the terminating
    // zero.
    std::snprintf(buf, sizeof buf, format.c_str(), instrumentId.c_str(), direction);
#pragma GCC diagnostic pop
    return buf;
}

// Sends a click on a price as an order request: value is 1 for a single click and 2 for a double
// click. A row without an instrument sends nothing.
void CQuotPanel::SendMouseOrder(int row, char direction, int value) {
    auto* table = dynamic_cast<QuotGridTable*>(m_grid->GetTable());
    if (!table) return;
    const std::string id = table->GetRowInstrument(row);
    if (id.empty()) return;
    // Posted ahead of the order event to the same window, so the instrument notice is handled
    // first. Each event has a shared entry of its own, because each receiver uses up the one it is
    // given.
    AnnounceInstrument(id);
    int32_t entryId = 0;
    PutShareData(id.c_str(), nullptr, entryId, 0, value);
    wxCommandEvent ev(wxEVT_MOUSE_ORDER);
    ev.SetInt(entryId);
    // Carries the character code, so '0' for the bid side arrives as 48 and '1' for the ask side
    // as 49.
    ev.SetExtraLong(direction);
    if (wxWindow* top = TopWindow()) wxPostEvent(top, ev);
    else RemoveShareData(entryId);
    CFileOpr::GetInstance()->FormatDailyLogEx(true, "UserOper", "UserOperate", "%s",
                                              ClickLogText(id, direction).c_str());
}

void CQuotPanel::OnCellLeftClick(wxGridEvent& event) {
    event.Skip();  // the grid moves its cursor and selects
    auto* table = dynamic_cast<QuotGridTable*>(m_grid->GetTable());
    if (!table) return;
    const int id = table->GetColumnId(event.GetCol());
    // The event's column is a position in the grid, which depends on the configured columns, so
    // the test is made on the column id. The range has to agree with the ids for which
    // GetColumnDirection gives a side.
    if (id >= QUOT_COL_BID1 && id <= QUOT_COL_ASKVOL1)
        SendMouseOrder(event.GetRow(), table->GetColumnDirection(event.GetCol()), 1);
}

void CQuotPanel::OnCellLeftDClick(wxGridEvent& event) {
    event.Skip();
    wxCommandEvent enter(wxEVT_QUOTGRID_ENTER, 0);
    enter.SetEventObject(this);
    // The parent is offered the double click first, and when it handles the event no order is sent
    // and no plug-in started.
    if (GetParent() && GetParent()->GetEventHandler()->ProcessEvent(enter)) return;
    auto* table = dynamic_cast<QuotGridTable*>(m_grid->GetTable());
    if (!table) return;
    const int id = table->GetColumnId(event.GetCol());
    if (id >= QUOT_COL_BID1 && id <= QUOT_COL_ASKVOL1) {
        // The first press of the double click has already gone through OnCellLeftClick, which sent
        // the value 1.
        SendMouseOrder(event.GetRow(), table->GetColumnDirection(event.GetCol()), 2);
    } else if (id == QUOT_COL_INSTRUMENT && IsPluginsEnabled() &&
               (PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3)) {
        IQuotPluginHost* host = QuotPluginHost();
        if (!host) return;
        std::vector<std::string> apps;
        host->GetMenuPlugins(2, apps);
        // Searches from the back and stops at the first match, so the program is started at most
        // once even if it is listed twice. m_svc is not null here, as IsPluginsEnabled has tested
        // it.
        for (auto it = apps.rbegin(); it != apps.rend(); ++it) {
            if (*it != kSpreadwick) continue;
            if (m_svc->IsUnderlyingInstrument(table->GetRowInstrument(event.GetRow()))) host->StartPlugin(*it);
            break;
        }
    }
}

void CQuotPanel::OnRangeSelect(wxGridRangeSelectEvent& event) {
    event.Skip();
    // Deselections and blocks of several rows are ignored, since only a single row names one
    // instrument.
    if (!event.Selecting() || event.GetTopRow() != event.GetBottomRow()) return;
    auto* table = dynamic_cast<QuotGridTable*>(m_grid->GetTable());
    if (!table) return;
    const std::string id = table->GetRowInstrument(event.GetTopRow());
    if (!id.empty()) AnnounceInstrument(id);
}

// --- Context menu and its commands

void CQuotPanel::OnContextMenu(wxGridEvent& event) {
    BuildContextMenu(event.GetRow());
    // The menu is built even when the panel is not on screen, but popped up only when it is.
    if (m_menu->GetMenuItemCount() > 0 && IsShownOnScreen()) PopupMenu(m_menu.get(), ScreenToClient(wxGetMousePosition()));
    event.Skip();
}

wxMenu* CQuotPanel::BuildContextMenu(int row) {
    m_rightClickRow = row;
    // A right click on a column header comes with row -1; the selection then stays as it is.
    if (m_rightClickRow >= 0 && m_grid->GetNumberCols() > 0)
        m_grid->SelectBlock(m_rightClickRow, 0, m_rightClickRow, m_grid->GetNumberCols() - 1, false);
    // Kept as a member because OnMenuCommand looks the chosen plug-in item up in it later.
    m_menu = std::make_unique<wxMenu>();
    wxCommandEvent query(wxEVT_QUERY_SIDE_PANE);
    query.SetInt(0);
    // Handled at once rather than posted, because the answer is read from the same event: 1 means
    // the pane is open. With no main window the value stays 0 and the select item is offered.
    if (wxWindow* top = TopWindow()) top->GetEventHandler()->ProcessEvent(query);
    const bool settingsOpen = query.GetInt() == 1;
    if (m_svc && m_svc->IsOrderTypeEnabled(4)) m_menu->Append(kMenuProfit, Text("CONTEXTMENU_PROFIT"));
    if (m_svc && m_svc->IsOrderTypeEnabled(2)) m_menu->Append(kMenuCondition, Text("CONTEXTMENU_CONDITION"));
    m_menu->Append(kMenuAutoWidth, Text("CONTEXTMENU_AUTO_ADJUST_COL_WIDTH"));
    m_menu->Append(kMenuExport, Text("CONTEXTMENU_EXPORT"));
    m_menu->Append(kMenuColumnConfig, Text("CONTEXTMENU_COLUMNCONFIG"));
    if (!settingsOpen) {
        m_menu->AppendSeparator();
        m_menu->Append(kMenuSelectInstrument, Text("CONTEXTMENU_SELECTINSTRUMENT"));
    }
    IQuotPluginHost* host = QuotPluginHost();
    if (IsPluginsEnabled() && host) {
        std::vector<std::string> apps;
        host->GetMenuPlugins(2, apps);
        auto* table = dynamic_cast<QuotGridTable*>(m_grid->GetTable());
        const std::string rowId = table && m_rightClickRow >= 0 ? table->GetRowInstrument(m_rightClickRow) : "";
        // The lookup through m_svc needs no null test here, as IsPluginsEnabled already requires a
        // service.
        const bool dropSpreadwick = PlatformCfg::RunMode == 1 || !m_svc->IsUnderlyingInstrument(rowId);
        if (dropSpreadwick) apps.erase(std::remove(apps.begin(), apps.end(), kSpreadwick), apps.end());
        if (!apps.empty()) {
            m_menu->AppendSeparator();
            for (size_t j = 0; j < apps.size() && j < 50; ++j) {
                std::string menuName;
                // An unregistered program is skipped but its number is not reused, so the ids may
                // have gaps. Numbering follows the list: j = 2 gives id 483 and, with an empty
                // menu name, the text "Item 3".
                if (!host->GetPluginMenuName(apps[j], menuName)) continue;
                const wxString text =
                    menuName.empty() ? wxString::Format("Item %d", static_cast<int>(j) + 1) : qm::GbkToWx(menuName);
                // The program id is stored as the item's help text, where OnMenuCommand reads it
                // back; the list of programs need not be kept.
                m_menu->Append(kMenuPluginFirst + static_cast<int>(j), text, qm::GbkToWx(apps[j]));
            }
        }
    }
    return m_menu.get();
}

void CQuotPanel::OnMenuCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= kMenuPluginFirst && id <= kMenuPluginLast) {
        IQuotPluginHost* host = QuotPluginHost();
        if (!IsPluginsEnabled() || !m_menu || !host) return;
        if (wxMenuItem* item = m_menu->FindItem(id)) host->StartPlugin(qm::WxToGbk(item->GetHelp()));
        return;
    }
    switch (id) {
    case kMenuColumnConfig:
    case kMenuSelectInstrument: {
        wxCommandEvent open(wxEVT_OPEN_CONFIG_PAGE);
        open.SetInt(id == kMenuColumnConfig ? 76 : 52);
        if (wxWindow* top = TopWindow()) top->GetEventHandler()->ProcessEvent(open);
        break;
    }
    case kMenuAutoWidth:
        AutoSizeGridColumns(*m_grid);
        // The grid raises its column size event for a drag by the user, not for widths set by
        // code, so they are stored explicitly here.
        StoreColumnWidths();
        break;
    case kMenuExport:
        Export();
        break;
    default:
        event.Skip();
    }
}

void CQuotPanel::StoreColumnWidths() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Widths are matched by position. If the grid's column count differs from the configured one,
    // as when it has no table, they would be written to the wrong columns, so nothing is stored.
    if (!cfg || m_grid->GetNumberCols() != cfg->GetListVisibleColumnCount(kQuotListId)) return;
    for (int i = 0; i < m_grid->GetNumberCols(); ++i)
        if (ListColumnCfg* c = cfg->GetListVisibleColumn(kQuotListId, i)) c->Width = m_grid->GetColSize(i);
}

void CQuotPanel::OnColumnResized(wxGridSizeEvent& event) {
    event.Skip();
    CfgMgr* cfg = CfgMgr::GetInstance();
    const int col = event.GetRowOrCol();
    if (!cfg || col < 0 || col >= cfg->GetListVisibleColumnCount(kQuotListId)) return;
    if (ListColumnCfg* c = cfg->GetListVisibleColumn(kQuotListId, col)) c->Width = m_grid->GetColSize(col);
}

wxString CQuotPanel::ExportFileName(const wxString& prefix, int year, int month, int day) {
    // The date is padded with zeros: 5 March 2024 gives the prefix followed by "20240305.csv".
    return prefix + wxString::Format("%04d%02d%02d", year, month, day) + ".csv";
}

// Builds the table as shown, the header line first, in GBK with CRLF line ends. Without a table
// only the header line is written.
std::string CQuotPanel::ExportText() {
    std::string text;
    const int cols = m_grid->GetNumberCols();
    for (int c = 0; c < cols; ++c) {
        if (c) text += ',';
        text += qm::WxToGbk(m_grid->GetColLabelValue(c));
    }
    text += "\r\n";
    wxGridTableBase* table = m_grid->GetTable();
    for (int r = 0; table && r < m_grid->GetNumberRows(); ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c) text += ',';
            // GetValue makes the texts of a row whose quote is still waiting, so rows scrolled out
            // of view are exported with their latest quote too.
            text += qm::WxToGbk(table->GetValue(r, c));
        }
        text += "\r\n";
    }
    return text;
}

void CQuotPanel::Export() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    const wxString prefix = cfg ? qm::GbkToWx(cfg->GetPanelName(kQuotModuleId)) : wxString();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    const wxString name = ExportFileName(prefix, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    wxFileDialog dlg(this, Text("SAVE_AS"), wxString(), name, Text("TEXTFILE_FILTER"), wxFD_SAVE, wxDefaultPosition,
                     wxDefaultSize, "filedlg");
    if (dlg.ShowModal() != wxID_OK) return;
    wxFile file;
    if (!file.Create(dlg.GetPath(), true)) return;
    // Made after the dialog has closed, so the file holds the quotes of that moment and not those
    // from when the menu was opened.
    const std::string text = ExportText();
    file.Write(text.data(), text.size());
}

// --- Delete

void CQuotPanel::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_DELETE && event.GetKeyCode() != WXK_NUMPAD_DELETE) {
        // The handler is bound to the grid, so other keys have to be passed on or its cursor keys
        // and shortcuts would stop working.
        event.Skip();
        return;
    }
    DeleteSelectedRows();
}

void CQuotPanel::DeleteSelectedRows() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    auto* table = dynamic_cast<QuotGridTable*>(m_grid->GetTable());
    if (!cfg || !table || m_current < 0 || m_current >= static_cast<int>(m_entries.size())) return;
    std::vector<int> rows;
    // The result is not needed: without a table rows stays empty and the next test ends the
    // method.
    GetGridSelectedRows(*m_grid, rows);
    if (rows.empty()) return;
    MainWindowCfg* mw = cfg->GetMainWindowCfg();
    if (mw && mw->DelInstrumentWarning.value) {
        CYbMessageBox box(this);
        box.SetYesNoMessage(YBMB_KIND_DEL_INSTRUMENT, Text("TITLE_DELETE_INSTRUMENTID"), Text("DELETE_INSTRUMENT_CONFIRM"));
        if (box.ShowModal() != wxID_YES) return;
    }
    const int32_t groupId = m_entries[m_current]->groupId;
    // The ids are read and taken out of the configuration before the table deletes its rows,
    // because DeleteRows renumbers the remaining rows and consumes the vector.
    for (int r : rows) {
        const std::string id = table->GetRowInstrument(r);
        if (!id.empty()) cfg->DelGroupInstrument(groupId, id.c_str());
    }
    table->DeleteRows(rows);
    // The table now has fewer rows, so it is given to the grid again. The old selection is then
    // cleared, as its row numbers may belong to other instruments by now.
    ShowTable(*m_entries[m_current]);
    m_grid->ClearSelection();
    m_grid->SelectCursorRow();
    m_grid->Refresh();
}
