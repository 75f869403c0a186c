/*
 * Makes the dockable module windows on demand and keeps the process-wide hooks they depend on. A
 * request goes to a ModuleWindowCache, which returns its remembered window or runs the creator
 * registered for the id; the local-order pages instead come into being together with their
 * container. Creators, the support query and the two readers sit in function-local statics, so
 * they can be set before anything here has run. Destroy events clear both the cache entries and
 * the shared funds window pointer, so neither is left pointing at a dead window.
 */
#include "terminal/shell/ModuleWindows.h"

#include <algorithm>
#include <iterator>

#include <wx/panel.h>

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/ServiceProxy.h"

const int kLocalOrderPages[5] = {GID_QUERY_ORDER_CONDITION, GID_QUERY_ORDER_POSIPL, GID_QUERY_ORDER_POSITION,
                                 GID_QUERY_ORDER_PARKED, GID_QUERY_ORDER_BATCH};

namespace {

struct CaptionRow {
    int id;
    const char* key;
};
// An id without a row, such as GID_MAIN_FRAME, has an empty caption.
const CaptionRow kCaptions[] = {
    {GID_QUOT_TABLE, "GID_QUOT_TABLE_CAPTION"},
    {GID_ORDER_INSERT_PANEL, "GID_ORDER_INSERT_PANEL_CAPTION"},
    {GID_THRADE_RECORD, "GID_THRADE_RECORD_CAPTION"},
    {GID_INSTRUMENT, "GID_INSTRUMENT_CAPTION"},
    {GID_POSITIONCOMB, "GID_POSITIONCOMB_CAPTION"},
    {GID_ACCOUNT, "GID_ACCOUNT_CAPTION"},
    {GID_OPEN_ORDER, "GID_OPEN_ORDER_CAPTION"},
    {GID_ALL_ORDER, "GID_ALL_ORDER_CAPTION"},
    {GID_QUERY_ORDER_BATCH, "GID_QUERY_ORDER_BATCH_CAPTION"},
    {GID_QUERY_ORDER_CONDITION, "GID_QUERY_ORDER_CONDITION_CAPTION"},
    {GID_QUERY_ORDER_POSITION, "GID_QUERY_ORDER_POSITION_CAPTION"},
    {GID_QUERY_ORDER_PARKED, "GID_QUERY_ORDER_PARKED_CAPTION"},
    {GID_MULTI_ACCOUNT, "GID_MULTI_ACCOUNT_CAPTION"},
    {GID_POSITIONALL, "GID_POSITIONALL_CAPTION"},
    {GID_QUERYLOCAL_ORDER, "GID_QUERYLOCAL_ORDER_CAPTION"},
    {GID_MULTI_POSITION, "GID_MULTI_POSITION_CAPTION"},
    {GID_QUERY_ORDER_POSIPL, "GID_QUERY_ORDER_POSIPL_CAPTION"},
    {GID_OPTION_TPRICE, "GID_OPTION_TPRICE_CAPTION"},
};

// Until a module's own window lands: a plain panel carrying the module id.
wxWindow* StandInPanel(wxWindow* host, int id, const wxString& name) {
    // The host owns the panel as its child window and deletes it.
    return new wxPanel(host, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name);
}

wxWindow* StandInLocalOrderContainer(wxWindow* host) {
    wxWindow* container = StandInPanel(host, GID_QUERYLOCAL_ORDER, "panel");
    // Support is asked once, while the container is built; a page refused here is not added by a
    // later change of service.
    for (int page : kLocalOrderPages)
        if (IsModuleSupportedNow(page)) StandInPanel(container, page, "panel");
    return container;
}

wxWindow* g_fundAccount = nullptr;

// Filled on first use. An id with no entry, such as GID_POSITIONCOMB, gets no window until a
// creator is registered for it.
std::map<int, ModuleCreator>& Creators() {
    static std::map<int, ModuleCreator> creators = [] {
        std::map<int, ModuleCreator> m;
        for (int id : {GID_QUOT_TABLE, GID_ORDER_INSERT_PANEL, GID_THRADE_RECORD, GID_OPEN_ORDER, GID_ALL_ORDER,
                       GID_POSITIONALL})
            m[id] = [id](wxWindow* host) { return StandInPanel(host, id, "panel"); };
        for (int id : {GID_INSTRUMENT, GID_OPTION_TPRICE})
            m[id] = [id](wxWindow* host) { return StandInPanel(host, id, wxEmptyString); };
        m[GID_ACCOUNT] = FundAccountInstance;
        m[GID_QUERYLOCAL_ORDER] = StandInLocalOrderContainer;
        return m;
    }();
    return creators;
}

std::function<bool(int)>& SupportQuery() {
    static std::function<bool(int)> query;
    return query;
}

} // namespace

// Never answers null, so GetModuleCaption can test the first character directly.
const char* ModuleCaptionKey(int id) {
    for (const CaptionRow& r : kCaptions)
        if (r.id == id) return r.key;
    return "";
}

wxString GetModuleCaption(int id) {
    const char* key = ModuleCaptionKey(id);
    return *key ? LangText(key) : wxString();
}

// Replaces the earlier creator but leaves windows already cached as they are. An empty creator
// makes Get answer null for the id.
void SetModuleCreator(int id, ModuleCreator creator) { Creators()[id] = std::move(creator); }

ModuleCreator GetModuleCreator(int id) {
    auto it = Creators().find(id);
    return it != Creators().end() ? it->second : ModuleCreator();
}

void SetModuleSupportQuery(std::function<bool(int)> query) { SupportQuery() = std::move(query); }

bool IsModuleSupportedNow(int id) {
    // A query that is set decides alone; setting an empty one brings back the current service, and
    // without a service nothing is supported.
    if (SupportQuery()) return SupportQuery()(id);
    CServiceProxy* svr = CurrentSvr();
    return svr && svr->IsModuleSupported(id);
}

wxWindow* FundAccountInstance(wxWindow* host) {
    if (!g_fundAccount) {
        g_fundAccount = new wxPanel(host, GID_ACCOUNT, wxDefaultPosition, wxDefaultSize,
                                    wxTAB_TRAVERSAL | wxNO_BORDER | wxHSCROLL | wxVSCROLL, "panel");
        g_fundAccount->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& e) {
            // Destroy events of child windows propagate up to this handler too, so only the
            // panel's own event may clear the pointer.
            if (e.GetEventObject() == g_fundAccount) g_fundAccount = nullptr;
            e.Skip();
        });
    } else if (g_fundAccount->GetParent() != host) {
        g_fundAccount->Reparent(host);
    }
    return g_fundAccount;
}

ModuleWindowCache::ModuleWindowCache() : m_cache(std::make_shared<std::map<int, wxWindow*>>()) {}

// The window must not be null; Get checks that first.
void ModuleWindowCache::Remember(int id, wxWindow* window) {
    (*m_cache)[id] = window;
    // A window can outlive the cache object, so its handler holds the map weakly and does nothing
    // once the map is gone.
    std::weak_ptr<std::map<int, wxWindow*>> cache = m_cache;
    window->Bind(wxEVT_DESTROY, [cache, id, window](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == window)
            if (auto map = cache.lock()) {
                // The entry is erased only while it still names this window, so a newer window
                // under the same id stays.
                auto it = map->find(id);
                if (it != map->end() && it->second == window) map->erase(it);
            }
        e.Skip();
    });
}

wxWindow* ModuleWindowCache::Get(int id, wxWindow* host, wxWindow* top) {
    if (!host) return nullptr;
    auto it = m_cache->find(id);
    // A hit ignores host and does not run the creator, so a cached window is not moved here.
    if (it != m_cache->end()) return it->second;
    wxWindow* window = nullptr;
    const bool page = std::find(std::begin(kLocalOrderPages), std::end(kLocalOrderPages), id) != std::end(kLocalOrderPages);
    if (id == GID_QUERYLOCAL_ORDER || page) {
        // Asking for page 8120 first builds the whole container but caches only the page; a later
        // request for 8129 finds that container under top.
        wxWindow* container = top ? top->FindWindow(GID_QUERYLOCAL_ORDER) : nullptr;
        if (!container) {
            auto c = Creators().find(GID_QUERYLOCAL_ORDER);
            if (c != Creators().end() && c->second) container = c->second(host);
        }
        // A page is searched under top, so a container just made under host yields it only if host
        // lies within top. An unsupported page is not found, and nothing is cached.
        window = page ? (top ? top->FindWindow(id) : nullptr) : container;
        if (page && window && !container) window = nullptr;
    } else {
        auto c = Creators().find(id);
        if (c != Creators().end() && c->second) window = c->second(host);
    }
    if (!window) return nullptr;
    Remember(id, window);
    return window;
}

namespace {
SelectedInstrumentReader& Reader() {
    static SelectedInstrumentReader reader;
    return reader;
}
} // namespace

void SetSelectedInstrumentReader(SelectedInstrumentReader reader) { Reader() = std::move(reader); }

namespace {
OrderModeReader& ModeReader() {
    static OrderModeReader reader;
    return reader;
}
} // namespace

void SetOrderModeReader(OrderModeReader reader) { ModeReader() = std::move(reader); }

int OrderModeOf(wxWindow* orderEntry) {
    // An empty std::function throws when called, so the reader is tested first.
    return orderEntry && ModeReader() ? ModeReader()(orderEntry) : -1;
}

std::string SelectedInstrumentOf(wxWindow* quoteWindow) {
    return quoteWindow && Reader() ? Reader()(quoteWindow) : std::string();
}
