// The seven functions the terminal resolves in libStrikegrid.so, the process-wide state behind
// them (the one board, the window told of clicks) and the library's load and unload steps.
// Built in the same configure as the terminal, with the same compiler, standard library and
// toolkit, so the std::string and std::vector that cross by pointer agree on both sides.
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>

#include "shared/OptionBoardApi.h"
#include "strikegrid/OptionColumns.h"
#include "strikegrid/StrikegridPanel.h"

#define STRIKEGRID_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CStrikegridPanel* g_pPanel = nullptr;
wxWindow* g_hHostWnd = nullptr;

// The panel, looked up under the export mutex.
CStrikegridPanel* Panel()
{
    ExportLock lock;
    return g_pPanel;
}

// The library's unload step (its load step, the column tables, is in OptionColumns.cpp after
// the tables themselves, so that they exist first).
struct StrikegridLibrary {
    ~StrikegridLibrary()
    {
        // A board the host did not destroy goes with the library (only while the toolkit lives).
        ExportLock lock;
        if (g_pPanel && wxTheApp) delete g_pPanel;
        g_pPanel = nullptr;
        g_hHostWnd = nullptr;
    }
} g_library;

} // namespace

STRIKEGRID_EXPORT wxWindow* CreateTWnd(wxWindow* parent)
{
    ExportLock lock;
    if (!g_pPanel && parent) {
        g_pPanel = new CStrikegridPanel(parent);
        // The host destroys the board before it unloads the library.
        g_pPanel->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
            ExportLock inner;
            if (event.GetEventObject() == g_pPanel) g_pPanel = nullptr;
            event.Skip();
        });
    }
    g_hHostWnd = parent;
    if (g_pPanel) g_pPanel->SetHost(parent);
    return g_pPanel;
}

STRIKEGRID_EXPORT void SetObjectInstrument(std::string* underlying)
{
    CStrikegridPanel* panel = Panel();
    if (!panel || !underlying) return;
    if (wxIsMainThread()) {
        panel->SetUnderlying(*underlying);
    } else {
        const std::string copy = *underlying;
        panel->CallAfter([panel, copy] { panel->SetUnderlying(copy); });
    }
}

STRIKEGRID_EXPORT void SetOptionInstruments(std::vector<PlatformStru_InstrumentInfo>* options)
{
    CStrikegridPanel* panel = Panel();
    if (!panel || !options) return;
    if (wxIsMainThread()) {
        panel->SetOptionInstruments(*options);
    } else {
        // The rows are laid out by the board's own thread, from a copy.
        const std::vector<PlatformStru_InstrumentInfo> copy = *options;
        panel->CallAfter([panel, copy] { panel->SetOptionInstruments(copy); });
    }
}

STRIKEGRID_EXPORT void NewMarketData(PlatformStru_DepthMarketData* quote)
{
    CStrikegridPanel* panel = Panel();
    if (panel && quote) panel->OnMarketData(quote);
}

STRIKEGRID_EXPORT bool Get_Del_ClickParam(int key, int* kind, std::string* instrumentId, int* bidFlag)
{
    ExportLock lock;
    if (!g_pPanel) return false;
    ClickParam click;
    const bool found = g_pPanel->GetDelClickParam(key, &click);
    if (kind) *kind = click.kind;
    if (instrumentId) *instrumentId = std::string(click.instrumentId, strnlen(click.instrumentId, sizeof click.instrumentId));
    if (bidFlag) *bidFlag = click.bidFlag;
    return found;
}

STRIKEGRID_EXPORT bool GetQutoInstrumentInfo(std::string* instrumentId, PlatformStru_InstrumentInfo* out)
{
    ExportLock lock;
    if (!g_pPanel || !instrumentId || !out) return false;
    return g_pPanel->GetInstrumentInfo(*instrumentId, out);
}

STRIKEGRID_EXPORT void SetColorMode(int mode)
{
    if (CStrikegridPanel* panel = Panel()) panel->SetColorMode(mode);
}
