/*
 * Hosts an option board that lives in a shared library and passes data between it and the trading
 * service. Quotes reach a static callback, which stores each package and queues its number to the
 * panel; the handler then copies it out and feeds the board. A selected instrument is resolved to
 * its underlying, whose options are listed on the board and subscribed. A click on the board goes
 * back to the top window as a selection and an order, or opens a quotation window from a second
 * library. Calls into the board need g_bound, and windows must be destroyed before the library
 * that holds their code is closed.
 */
#include "terminal/views/OptionTPriceWrapper.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include <wx/app.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/QuotHost.h"
#include "terminal/views/ViewSupport.h"

namespace {

// The service's callback is static, so this is its way to the panel. The constructor sets it, and
// the destructor clears it before taking anything else down.
LockedPointer<COptionTPriceWrapper> g_live;
// True from the moment all seven board exports are resolved until the destructor runs. The
// function pointers may be null while it is false, so handlers test it before calling through
// them.
bool g_bound = false;

using QuotPackage = BusinessQuotPackage<PlatformStru_DepthMarketData>;
// Packages are accepted only at exactly this size, and the buffer in OnMarketData has it too; the
// assertion stops the build if the structure's layout drifts from it.
constexpr int32_t kQuotPackageSize = 696;
static_assert(sizeof(QuotPackage) == kQuotPackageSize, "quote package");

// The quotation-window library's exports (a library outside the system).
typedef void (*Quot_CreateQuationWnd)(wxWindow* parent);
// Strings and vectors cross the library boundary by value or pointer, so the library must be built
// with a compatible C++ runtime and standard library layout.
typedef void (*Quot_ShowInstrument)(std::string exchangeId, std::string instrumentId);
typedef void (*Quot_SetInstrumentInfo)(std::string instrumentId, int volumeMultiple, double priceTick);
typedef void (*Quot_SetTradingScales)(std::string instrumentId, std::vector<TimeRange>* ranges);
typedef void (*Quot_InitFinish)(std::string instrumentId);

// Record fields are fixed arrays that may be filled to the last byte with no terminator: "ab" in a
// 4-byte field stops at the zero, "abcd" is taken as all four characters.
std::string Field(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }

// Only by absolute path in the program's folder: never the library search path or the
// working folder.
void* LoadFromProgramDir(const char* fileName)
{
    std::string path = fileName;
    PrependProgramDir(path);
    if (path.empty() || path[0] != '/') return nullptr;
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the library's symbols from being used by libraries loaded later.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// The event carries only the number of a share-data entry, which its receiver fetches. With no top
// window nobody would do so, and the entry is removed here. wxQueueEvent takes ownership of the
// event.
void PostToTop(wxEventType type, int entry, long extra)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) {
        RemoveShareData(entry);
        return;
    }
    wxCommandEvent* e = new wxCommandEvent(type, 0);
    e->SetInt(entry);
    e->SetExtraLong(extra);
    wxQueueEvent(top, e);
}

} // namespace

wxBEGIN_EVENT_TABLE(COptionTPriceWrapper, wxPanel)
    EVT_SIZE(COptionTPriceWrapper::OnSize)
    EVT_COMMAND(wxID_ANY, wxEVT_INSTRUMENT_SELECTED, COptionTPriceWrapper::OnObjectInstrument)
    EVT_COMMAND(wxID_ANY, wxEVT_RTN_DEPTHMARKETDATA, COptionTPriceWrapper::OnMarketData)
    EVT_COMMAND(wxID_ANY, wxEVT_OPTION_BOARD_DARK, COptionTPriceWrapper::OnColorModeDark)
    EVT_COMMAND(wxID_ANY, wxEVT_OPTION_BOARD_LIGHT, COptionTPriceWrapper::OnColorModeLight)
    EVT_COMMAND(wxID_ANY, wxEVT_TRADING_DAY_READY, COptionTPriceWrapper::OnTradingDayReady)
wxEND_EVENT_TABLE()

const char* COptionTPriceWrapper::BoardLibraryName() { return "libStrikegrid.so"; }
const char* COptionTPriceWrapper::QuotationLibraryName() { return "libQuovane.so"; }
bool COptionTPriceWrapper::IsBound() { return g_bound; }

COptionTPriceWrapper::COptionTPriceWrapper(wxWindow* parent, const wxString& name)
    : wxPanel(parent, kModuleId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    g_live.Set(this);
    Bind(wxEVT_THREAD, &COptionTPriceWrapper::OnBoardClick, this, kOptionBoardClickId);
    OptionTPrice::LoadTradingTimes(m_times);
    // In other run modes no board is loaded and g_bound stays false, so the panel stays empty and
    // its handlers make no calls into the library.
    if (PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3) LoadBoardLibrary();
}

void COptionTPriceWrapper::LoadBoardLibrary()
{
    m_boardLib = LoadFromProgramDir(BoardLibraryName());
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "Strikegrid", "%s%s", Gbk("加载Strikegrid").c_str(),
                                            Gbk(m_boardLib ? "成功" : "失败").c_str());
    if (!m_boardLib) return;
    m_CreateTWnd = (OptionBoard_CreateTWnd)dlsym(m_boardLib, OPTIONBOARD_CREATETWND);
    m_SetObjectInstrument = (OptionBoard_SetObjectInstrument)dlsym(m_boardLib, OPTIONBOARD_SETOBJECTINSTRUMENT);
    m_SetOptionInstruments = (OptionBoard_SetOptionInstruments)dlsym(m_boardLib, OPTIONBOARD_SETOPTIONINSTRUMENTS);
    m_NewMarketData = (OptionBoard_NewMarketData)dlsym(m_boardLib, OPTIONBOARD_NEWMARKETDATA);
    m_GetDelClickParam = (OptionBoard_GetDelClickParam)dlsym(m_boardLib, OPTIONBOARD_GETDELCLICKPARAM);
    m_GetQutoInstrumentInfo = (OptionBoard_GetQutoInstrumentInfo)dlsym(m_boardLib, OPTIONBOARD_GETQUTOINSTRUMENTINFO);
    m_SetColorMode = (OptionBoard_SetColorMode)dlsym(m_boardLib, OPTIONBOARD_SETCOLORMODE);
    // All or nothing: a single missing export leaves the board unbound, though the library stays
    // loaded until the destructor closes it.
    if (!m_CreateTWnd || !m_SetObjectInstrument || !m_SetOptionInstruments || !m_NewMarketData || !m_GetDelClickParam
        || !m_GetQutoInstrumentInfo || !m_SetColorMode)
        return;
    g_bound = true;
    m_board = m_CreateTWnd(this);
    m_SetColorMode(m_colorMode);
    // Subscribed last, so the board exists and has its colours before the first package can
    // arrive.
    if (CServiceProxy* svr = views::CurrentSvr())
        svr->SubscribeBusinessData(BID_RtnDepthMarketData, kModuleId, &COptionTPriceWrapper::OnRtnDepthMarketData,
                                   false);
}

COptionTPriceWrapper::~COptionTPriceWrapper()
{
    g_live.Clear(this);
    if (g_bound) {
        if (CServiceProxy* svr = views::CurrentSvr()) {
            svr->UnSubscribeQuotByGID(kModuleId);
            svr->UnSubscribeBusinessData(BID_RtnDepthMarketData, kModuleId);
        }
        // Destroying a child window runs its destructor at once, and that code may lie in the
        // library, so this must come before dlclose. Clearing the pointer keeps the later check
        // from destroying the board twice.
        if (m_board) m_board->Destroy();
        m_board = nullptr;
        g_bound = false;
    }
    m_CreateTWnd = nullptr;
    m_SetObjectInstrument = nullptr;
    m_SetOptionInstruments = nullptr;
    m_NewMarketData = nullptr;
    m_GetDelClickParam = nullptr;
    m_GetQutoInstrumentInfo = nullptr;
    m_SetColorMode = nullptr;
    if (m_board) m_board->Destroy();  // a board of an unbound library never exists; kept safe
    // The quotation window, a child of this panel, goes before its library.
    for (wxWindow* w : m_quotWindows)
        if (GetChildren().Find(w)) w->Destroy();
    // The set may hold windows that have already gone; the search among the children above keeps
    // Destroy from being called on those.
    m_quotWindows.clear();
    if (m_quotLib) dlclose(m_quotLib);
    m_quotLib = nullptr;
    if (m_boardLib) dlclose(m_boardLib);
    m_boardLib = nullptr;
}

// Called by the service with a raw package. One of another kind or size is ignored, and the result
// is 0 in every case.
int COptionTPriceWrapper::OnRtnDepthMarketData(int32_t, char* package)
{
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package || head->BID != BID_RtnDepthMarketData || head->Size != kQuotPackageSize) return 0;
    g_live.With([&](COptionTPriceWrapper& w) {
        int32_t id = 0;
        // The entry and the event carrying its number are made together inside With, so nothing is
        // stored without an event to fetch it.
        PutShareData(nullptr, package, id, kQuotPackageSize, 0);
        wxCommandEvent* e = new wxCommandEvent(wxEVT_RTN_DEPTHMARKETDATA, -1);
        e->SetInt(id);
        wxQueueEvent(&w, e);
    });
    return 0;
}

void COptionTPriceWrapper::OnMarketData(wxCommandEvent& event)
{
    char copy[kQuotPackageSize];
    std::memset(copy, 0, sizeof copy);
    int32_t length = 0;
    if (!GetShareData(event.GetInt(), nullptr, copy, &length, sizeof copy, nullptr)) return;
    // Removed before the g_bound test, so the entry is freed even when there is no board to show
    // the quote.
    RemoveShareData(event.GetInt());
    if (!g_bound) return;
    PlatformStru_DepthMarketData quote;
    // The quote record starts 16 bytes into the package. It is copied into a real record because a
    // char array need not be aligned for one.
    std::memcpy(static_cast<void*>(&quote), copy + 16, sizeof quote);
    m_NewMarketData(&quote);
}

void COptionTPriceWrapper::OnObjectInstrument(wxCommandEvent& event)
{
    std::string instrument;
    if (!GetShareData(event.GetInt(), &instrument, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    CServiceProxy* svr = views::CurrentSvr();
    if (!svr || !g_bound || instrument.empty()) return;
    std::string underlying = instrument;
    // For an option the board shows its underlying's whole list. The lookup's result is not
    // tested: an empty UnderlyingInstrID simply keeps the selected instrument.
    if (!svr->IsUnderlyingInstrument(instrument)) {
        PlatformStru_InstrumentInfo info;
        info.Clear();
        svr->GetInstrumentInfo(instrument, info);
        const std::string u = Field(info.UnderlyingInstrID, sizeof info.UnderlyingInstrID);
        if (!u.empty()) underlying = u;
    }
    ListOptions(underlying);
}

void COptionTPriceWrapper::OnTradingDayReady(wxCommandEvent&)
{
    // The underlying's options of the new day: expired ones go, new series and strikes come.
    if (g_bound && !m_underlying.empty()) ListOptions(m_underlying);
}

// Callers must have checked g_bound, since the board's functions are called here without a test.
// The order matters: the board learns its underlying and options first, and only then gets their
// quotes.
void COptionTPriceWrapper::ListOptions(const std::string& underlying)
{
    CServiceProxy* svr = views::CurrentSvr();
    if (!svr) return;
    // Remembered for OnTradingDayReady, which passes this very member in; assigning a string to
    // itself is harmless.
    m_underlying = underlying;
    std::vector<std::string> options;
    svr->GetOptionsByUnderlying(m_underlying, options);
    std::vector<PlatformStru_InstrumentInfo> records;
    for (const std::string& id : options) {
        PlatformStru_InstrumentInfo info;
        info.Clear();
        // An option without a record is left off the list given to the board, but is still
        // subscribed below.
        if (svr->GetInstrumentInfo(id, info) == 0) records.push_back(info);
    }
    // The library takes a non-const pointer, so it gets a copy and cannot alter m_underlying.
    std::string shown = m_underlying;
    m_SetObjectInstrument(&shown);
    m_SetOptionInstruments(&records);
    // Drops the whole previous subscription of this panel first; otherwise quotes of the former
    // underlying's options would keep coming.
    svr->UnSubscribeQuotByGID(kModuleId);
    for (const std::string& id : options) {
        svr->SetSubscribeStatus(id, kModuleId, 0);
        PlatformStru_DepthMarketData quote;
        // The quote already at hand is shown at once, so the cells need not wait for the next one
        // to arrive.
        if (svr->GetQuotInfo(id, quote) == 0) m_NewMarketData(&quote);
    }
}

void COptionTPriceWrapper::OnBoardClick(wxThreadEvent& event)
{
    if (g_bound) HandleClick(event.GetInt());
}

// The key stands for a click held by the library, which gives back the instrument, kind and flag.
// The click is dropped if the library refuses the key or names no instrument.
void COptionTPriceWrapper::HandleClick(int key)
{
    if (!g_bound) return;
    int kind = 0, flag = 1;
    std::string instrument;
    if (!m_GetDelClickParam(key, &kind, &instrument, &flag) || instrument.empty()) return;
    // Plug-ins started from now on are given this instrument, where the service runs plug-ins.
    CServiceProxy* svr = views::CurrentSvr();
    if (svr && svr->IsPluginsEnabled())
        if (IQuotPluginHost* host = QuotPluginHost()) host->SetCurrentInstrument(instrument);
    int32_t entry = 0;
    PutShareData(instrument.c_str(), nullptr, entry, 0, 0);
    // Queued before any order event, so the top window handles the selection first.
    PostToTop(wxEVT_INSTRUMENT_SELECTED, entry, kModuleId);
    PlatformStru_InstrumentInfo info;
    info.Clear();
    const bool known = m_GetQutoInstrumentInfo(&instrument, &info);
    const OptionTPrice::ClickOrder order = OptionTPrice::MapClick(kind, flag);
    if (kind == 2) {
        // Kind 2 sends no order. It needs the library's instrument record for the exchange,
        // product, multiplier and tick, so an unknown instrument opens nothing.
        if (known)
            ShowQuotationWindow(instrument, Field(info.ExchangeID, sizeof info.ExchangeID), info.VolumeMultiple,
                                Field(info.ProductID, sizeof info.ProductID), info.PriceTick);
    } else {
        PutShareData(instrument.c_str(), nullptr, entry, 0, order.value);
        // The direction travels as its character code: flag 1 gives '0', sent as 48, and flag 0
        // gives '1', sent as 49.
        PostToTop(wxEVT_MOUSE_ORDER, entry, order.direction);
    }
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("USEROPERATE_CLICK_PMT", "%s%c") : "%s%c";
    char line[512];
    std::snprintf(line, sizeof line, format.c_str(), instrument.c_str(), order.direction);
    views::LogUserOperation(line);
}

void COptionTPriceWrapper::ShowQuotationWindow(const std::string& instrument, const std::string& exchange,
                                               int volumeMultiple, const std::string& product, double tick)
{
    // The library is loaded and its window created on the first use only; later calls lead the
    // existing window to another instrument.
    if (!m_quotLib) {
        m_quotLib = LoadFromProgramDir(QuotationLibraryName());
        if (!m_quotLib) return;
        Quot_CreateQuationWnd create = (Quot_CreateQuationWnd)dlsym(m_quotLib, "CreateQuationWnd");
        if (!create) return;
        // The creating function returns nothing, so its windows are found by comparing the
        // children before and after: with the board alone before and the board and Q after, Q is
        // recorded for the destructor to destroy.
        std::set<wxWindow*> before(GetChildren().begin(), GetChildren().end());
        create(this);
        for (wxWindow* w : GetChildren())
            if (!before.count(w)) m_quotWindows.insert(w);
    }
    Quot_ShowInstrument show = (Quot_ShowInstrument)dlsym(m_quotLib, "ShowInstrument");
    if (!show) return;
    show(exchange, instrument);
    Quot_SetInstrumentInfo setInfo = (Quot_SetInstrumentInfo)dlsym(m_quotLib, "SetInstrumentInfo");
    if (!setInfo) return;
    setInfo(instrument, volumeMultiple, tick);
    // Without known ranges this step is skipped and the sequence still ends with InitFinish,
    // whereas a missing export ends it early.
    if (const std::vector<TimeRange>* ranges = OptionTPrice::FindTradingTimes(m_times, exchange, product)) {
        Quot_SetTradingScales scales = (Quot_SetTradingScales)dlsym(m_quotLib, "SetTradingScales");
        if (!scales) return;
        // The library gets a non-const pointer, so a copy keeps m_times unchanged for later
        // lookups; it lives only until this block ends.
        std::vector<TimeRange> copy = *ranges;
        scales(instrument, &copy);
    }
    Quot_InitFinish finish = (Quot_InitFinish)dlsym(m_quotLib, "InitFinish");
    if (finish) finish(instrument);
}

void COptionTPriceWrapper::OnSize(wxSizeEvent& event)
{
    if (g_bound && m_board) {
        m_board->SetSize(0, 0, GetClientSize().GetWidth(), GetClientSize().GetHeight());
        m_board->Refresh();
    }
    // Lets the panel's default size handling run as well.
    event.Skip();
}

void COptionTPriceWrapper::OnColorModeDark(wxCommandEvent&)
{
    if (!g_bound) return;
    // The library takes 1 for dark and 0 for light.
    m_colorMode = 1;
    m_SetColorMode(1);
}

void COptionTPriceWrapper::OnColorModeLight(wxCommandEvent&)
{
    if (!g_bound) return;
    m_colorMode = 0;
    m_SetColorMode(0);
}
