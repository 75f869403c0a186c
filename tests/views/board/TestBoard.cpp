// A small option board for the host's tests: the seven exports of the option price-list library,
// plus hooks through which a test clicks cells and reads what the board was given.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/weakref.h>

#include "shared/OptionBoardApi.h"

// C linkage keeps the plain function names, so they can be looked up by name at run time, and
// default visibility exports them even where the build hides symbols.
#define BOARD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using RawInstrument = std::array<char, sizeof(PlatformStru_InstrumentInfo)>;

// One click waiting to be fetched by its key.
struct Click {
    int kind;
    std::string instrument;
    int flag;
};

// The weak reference becomes null when the parent destroys the panel, so the next CreateTWnd
// builds a new one instead of returning a dangling pointer.
wxWeakRef<wxWindow> g_board;
std::string g_underlying;
std::vector<RawInstrument> g_options;
std::map<int, Click> g_clicks;
int g_nextKey = 1;
int g_quotes = 0;
int g_colorMode = -1;
std::string g_lastQuote;

// Reads the id from the record's leading bytes and stops at 31, so an id without a terminator does
// not run on into the next field.
std::string IdOf(const RawInstrument& r) { return std::string(r.data(), strnlen(r.data(), 31)); }

} // namespace

// While the panel lives, further calls return it and ignore the parent they are given.
BOARD_EXPORT wxWindow* CreateTWnd(wxWindow* parent)
{
    if (!g_board) {
        wxPanel* board = new wxPanel(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize());
        board->SetBackgroundColour(wxColour(230, 236, 250));
        g_board = board;
    }
    return g_board.get();
}

BOARD_EXPORT void SetObjectInstrument(std::string* underlying) { g_underlying = underlying ? *underlying : ""; }

// Replaces the whole set with byte copies, so the caller's vector is not needed afterwards. Null
// leaves no options.
BOARD_EXPORT void SetOptionInstruments(std::vector<PlatformStru_InstrumentInfo>* options)
{
    g_options.clear();
    if (!options) return;
    for (const PlatformStru_InstrumentInfo& o : *options) {
        RawInstrument r;
        std::memcpy(r.data(), &o, r.size());
        g_options.push_back(r);
    }
}

// Counts a quote only if its id is among the options; quotes for other instruments leave the count
// and the last id as they were.
BOARD_EXPORT void NewMarketData(PlatformStru_DepthMarketData* quote)
{
    if (!quote) return;
    const std::string id(quote->InstrumentID, strnlen(quote->InstrumentID, sizeof quote->InstrumentID));
    for (const RawInstrument& r : g_options)
        if (IdOf(r) == id) {
            ++g_quotes;
            g_lastQuote = id;
        }
}

// Hands out a click once: the entry is erased, so a second call with the same key returns false
// and leaves the outputs untouched.
BOARD_EXPORT bool Get_Del_ClickParam(int key, int* kind, std::string* instrument, int* flag)
{
    auto it = g_clicks.find(key);
    if (it == g_clicks.end()) return false;
    *kind = it->second.kind;
    *instrument = it->second.instrument;
    *flag = it->second.flag;
    g_clicks.erase(it);
    return true;
}

BOARD_EXPORT bool GetQutoInstrumentInfo(std::string* instrument, PlatformStru_InstrumentInfo* out)
{
    if (!instrument || !out) return false;
    for (const RawInstrument& r : g_options)
        if (IdOf(r) == *instrument) {
            std::memcpy(static_cast<void*>(out), r.data(), r.size());
            return true;
        }
    return false;
}

#ifndef TESTBOARD_NO_COLOR
// Defining TESTBOARD_NO_COLOR builds a board that lacks this export.
BOARD_EXPORT void SetColorMode(int mode) { g_colorMode = mode; }
#endif

// Test hooks.
BOARD_EXPORT int TestBoard_Click(int kind, const char* instrument, int flag)
{
    // The click is stored before the event is posted, so that the host finds it under the key
    // however soon it asks. Keys count up from 1 and are not reused after a fetch.
    const int key = g_nextKey++;
    g_clicks[key] = Click{kind, instrument ? instrument : "", flag};
    if (g_board && g_board->GetParent()) PostOptionBoardClick(g_board->GetParent(), key);
    return key;
}
BOARD_EXPORT const char* TestBoard_Underlying() { return g_underlying.c_str(); }
BOARD_EXPORT int TestBoard_OptionCount() { return (int)g_options.size(); }
BOARD_EXPORT const char* TestBoard_OptionId(int i)
{
    // The static string keeps the returned pointer valid until the next call; an index out of
    // range gives an empty id.
    static std::string id;
    id = i >= 0 && i < (int)g_options.size() ? IdOf(g_options[i]) : "";
    return id.c_str();
}
BOARD_EXPORT int TestBoard_QuoteCount() { return g_quotes; }
BOARD_EXPORT int TestBoard_ColorMode() { return g_colorMode; }
BOARD_EXPORT bool TestBoard_HasWindow() { return g_board.get() != nullptr; }
