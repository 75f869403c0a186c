// Module ids (the window ids of the dockable windows, the layout file's page ids, and the
// subscriber ids of business data and quotes), their captions, and the factory that makes
// one window per module id, cached until that window is destroyed.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <wx/string.h>

class wxWindow;

enum ModuleGID {
    GID_QUOT_TABLE = 8100,
    GID_ORDER_INSERT_PANEL = 8101,
    GID_THRADE_RECORD = 8102,
    GID_TRADE_TOTAL_LIST = 8103,
    GID_POSITION_LIST = 8104,
    GID_POSITION_DETAIL_LIST = 8105,
    GID_INSTRUMENT = 8106,
    GID_POSITIONCOMB = 8109,
    GID_ACCOUNT = 8110,
    GID_LOGIN_QUERY = 8112,
    GID_OPEN_ORDER = 8113,
    GID_ALL_ORDER = 8114,
    GID_MODIFY_PASSWORD = 8115,
    GID_SETTLEMENT = 8116,
    GID_BANK_TRANSFER = 8117,
    GID_LOCAL_ORDER_SERVICE = 8118,
    GID_QUERY_ORDER_BATCH = 8119,
    GID_QUERY_ORDER_CONDITION = 8120,
    GID_QUERY_ORDER_POSITION = 8121,
    GID_TRANSFER_RECORDS = 8123,
    GID_QUERY_ORDER_PARKED = 8124,
    GID_MULTI_ACCOUNT = 8126,
    GID_MOVE_POSITION_SERVICE = 8127,
    GID_POSITIONALL = 8128,
    GID_QUERYLOCAL_ORDER = 8129,
    GID_MAIN_FRAME = 8130,
    GID_MULTI_POSITION = 8131,
    GID_PLUGIN_HOST = 8132,
    GID_QUERY_ORDER_PLDETAIL = 8133,
    GID_QUERY_ORDER_POSIPL = 8134,
    GID_MOVE_POSITION_DIALOG = 8136,
    GID_DATA_CENTER_QUOTE = 8137,
    GID_OPTION_TPRICE = 8138,
};

// The caption key of a module id; empty for ids without one.
const char* ModuleCaptionKey(int id);
// The caption text in the current language; empty for ids without a caption key.
wxString GetModuleCaption(int id);

// A module window's constructor: makes the window (window id = module id) under the layout
// host, or answers null. Each module id has one creator; the view libraries replace the
// stand-in panels by registering theirs before the main window builds its layout.
using ModuleCreator = std::function<wxWindow*(wxWindow* host)>;
void SetModuleCreator(int id, ModuleCreator creator);
ModuleCreator GetModuleCreator(int id);
// The instrument selected in the quotation window (module 8100's window); the quotation
// library registers the reader; without one the text is empty.
using SelectedInstrumentReader = std::function<std::string(wxWindow* quoteWindow)>;
void SetSelectedInstrumentReader(SelectedInstrumentReader reader);
std::string SelectedInstrumentOf(wxWindow* quoteWindow);
// The order mode (0 to 5) of the order entry window, -1 when it has none; the order entry
// library registers the reader.
using OrderModeReader = std::function<int(wxWindow* orderEntry)>;
void SetOrderModeReader(OrderModeReader reader);
int OrderModeOf(wxWindow* orderEntry);
// The pages of the local-order container that it builds when the service supports them.
extern const int kLocalOrderPages[5];
// Whether the service supports a module (replaceable for tests; default: the current service).
void SetModuleSupportQuery(std::function<bool(int)> query);
bool IsModuleSupportedNow(int id);

// The one funds window of the process: made under the host on the first call, moved under a
// new host on a later call with another one.
wxWindow* FundAccountInstance(wxWindow* host);

// The lazy factory with its cache. The cache entry goes when its window is destroyed.
class ModuleWindowCache {
public:
    ModuleWindowCache();
    // host: the layout host (null: nothing made); top: the window whose descendants are
    // searched for the local-order container and its pages.
    wxWindow* Get(int id, wxWindow* host, wxWindow* top);
    size_t Size() const { return m_cache->size(); }
    bool Holds(int id) const { return m_cache->count(id) != 0; }

private:
    void Remember(int id, wxWindow* window);
    std::shared_ptr<std::map<int, wxWindow*>> m_cache;
};
