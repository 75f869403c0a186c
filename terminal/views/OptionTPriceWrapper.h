// The option board host (8138): loads the option price-list library in the option run modes,
// hosts its board, feeds it the underlying, its options and their quotes, and turns board clicks
// into an instrument selection and a mouse order (or the quotation window for a chart cell).
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include <wx/panel.h>

#include "shared/OptionBoardApi.h"
#include "terminal/views/OptionTPriceTimes.h"

class wxThreadEvent;

class COptionTPriceWrapper : public wxPanel {
public:
    static constexpr int kModuleId = 8138;
    // The file names of the two libraries, looked for only in the program's folder.
    static const char* BoardLibraryName();
    static const char* QuotationLibraryName();

    COptionTPriceWrapper(wxWindow* parent, const wxString& name = "panel");
    ~COptionTPriceWrapper() override;

    // Data-center callback of the quotes of the board's options.
    static int OnRtnDepthMarketData(int32_t gid, char* package);
    static bool IsBound();

    wxWindow* GetBoard() const { return m_board; }
    int GetColorMode() const { return m_colorMode; }
    const TradingTimeTable& GetTradingTimes() const { return m_times; }
    // Handles a board click record stored under key, as the click notice does.
    void HandleClick(int key);
    void ShowQuotationWindow(const std::string& instrument, const std::string& exchange, int volumeMultiple,
                             const std::string& product, double tick);

private:
    void OnSize(wxSizeEvent& event);
    void OnObjectInstrument(wxCommandEvent& event);
    void OnMarketData(wxCommandEvent& event);
    void OnColorModeDark(wxCommandEvent& event);
    void OnColorModeLight(wxCommandEvent& event);
    void OnTradingDayReady(wxCommandEvent& event);
    // Lists the underlying's options on the board and subscribes their quotes.
    void ListOptions(const std::string& underlying);
    void OnBoardClick(wxThreadEvent& event);
    void LoadBoardLibrary();

    TradingTimeTable m_times;
    void* m_boardLib = nullptr;
    OptionBoard_CreateTWnd m_CreateTWnd = nullptr;
    OptionBoard_SetObjectInstrument m_SetObjectInstrument = nullptr;
    OptionBoard_SetOptionInstruments m_SetOptionInstruments = nullptr;
    OptionBoard_NewMarketData m_NewMarketData = nullptr;
    OptionBoard_GetDelClickParam m_GetDelClickParam = nullptr;
    OptionBoard_GetQutoInstrumentInfo m_GetQutoInstrumentInfo = nullptr;
    OptionBoard_SetColorMode m_SetColorMode = nullptr;
    wxWindow* m_board = nullptr;
    int m_colorMode = 0;
    std::string m_underlying;  // the one listed last
    void* m_quotLib = nullptr;
    // The windows the quotation library made below this panel; gone before it is freed.
    std::set<wxWindow*> m_quotWindows;

    wxDECLARE_EVENT_TABLE();
};
