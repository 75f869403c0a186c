// A stand-in of the quotation-window library: a child panel and a log of the calls it got.
#include <string>
#include <utility>
#include <vector>

#include <wx/panel.h>

#define QUOT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
}

QUOT_EXPORT void CreateQuationWnd(wxWindow* parent)
{
    // The parent owns the panel and deletes it with its other children, so no pointer is kept.
    new wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(50, 50));
    g_log += "create;";
}
QUOT_EXPORT void ShowInstrument(std::string exchangeId, std::string instrumentId)
{
    // Entries end with a semicolon and keep call order: exchange "X" and "rb2510" append
    // "show:X,rb2510;".
    g_log += "show:" + exchangeId + "," + instrumentId + ";";
}
QUOT_EXPORT void SetInstrumentInfo(std::string instrumentId, int volumeMultiple, double priceTick)
{
    g_log += "info:" + instrumentId + "," + std::to_string(volumeMultiple) + ";";
    (void)priceTick;
}
QUOT_EXPORT void SetTradingScales(std::string instrumentId, std::vector<std::pair<std::string, std::string>>* ranges)
{
    // Each range adds ",first-second". A null pointer and an empty vector leave the same entry.
    g_log += "scales:" + instrumentId;
    if (ranges)
        for (auto& r : *ranges) g_log += "," + r.first + "-" + r.second;
    g_log += ";";
}
QUOT_EXPORT void InitFinish(std::string instrumentId) { g_log += "init:" + instrumentId + ";"; }

// The pointer is valid only until the next logged call or reset changes the string.
QUOT_EXPORT const char* TestQuot_Log() { return g_log.c_str(); }
QUOT_EXPORT void TestQuot_Reset() { g_log.clear(); }
