// The boundary of the option price-list library (Strikegrid): the seven functions it exports and
// the click notice it posts to its host. The board is a wxWidgets window built in the same process,
// so window handles are window pointers, and strings, vectors and records cross by pointer.
#pragma once
#include <string>
#include <vector>

#include <wx/event.h>

#include "shared/SharedRecords.h"

class wxWindow;

// The exported names, in the order the host resolves them.
#define OPTIONBOARD_CREATETWND "CreateTWnd"
#define OPTIONBOARD_SETOBJECTINSTRUMENT "SetObjectInstrument"
#define OPTIONBOARD_SETOPTIONINSTRUMENTS "SetOptionInstruments"
#define OPTIONBOARD_NEWMARKETDATA "NewMarketData"
#define OPTIONBOARD_GETDELCLICKPARAM "Get_Del_ClickParam"
#define OPTIONBOARD_GETQUTOINSTRUMENTINFO "GetQutoInstrumentInfo"
#define OPTIONBOARD_SETCOLORMODE "SetColorMode"

// Creates the board as a child of parent on the first call; returns the board window.
typedef wxWindow* (*OptionBoard_CreateTWnd)(wxWindow* parent);
// The underlying whose options the board shows.
typedef void (*OptionBoard_SetObjectInstrument)(std::string* underlying);
// The options to lay out (456-byte instrument records).
typedef void (*OptionBoard_SetOptionInstruments)(std::vector<PlatformStru_InstrumentInfo>* options);
// One 672-byte quote; instruments the board does not show are ignored.
typedef void (*OptionBoard_NewMarketData)(PlatformStru_DepthMarketData* quote);
// The click record stored under key, which is then deleted: kind 0 single click on a price cell,
// 1 double click, 2 chart cell; flag 1 bid-price cell, 0 ask-price or chart cell. False when no
// record has that key.
typedef bool (*OptionBoard_GetDelClickParam)(int key, int* kind, std::string* instrument, int* flag);
// The board's record of the instrument; false when it holds none.
typedef bool (*OptionBoard_GetQutoInstrumentInfo)(std::string* instrument, PlatformStru_InstrumentInfo* out);
// 0 light, 1 dark.
typedef void (*OptionBoard_SetColorMode)(int mode);

// The click notice: a wxThreadEvent of the toolkit's own type wxEVT_THREAD (the same in the host
// and in the library) with this id, posted to the board's parent, its int the key of a newly
// stored click record.
constexpr int kOptionBoardClickId = 2023;
inline void PostOptionBoardClick(wxEvtHandler* host, int key)
{
    wxThreadEvent* event = new wxThreadEvent(wxEVT_THREAD, kOptionBoardClickId);
    event->SetInt(key);
    wxQueueEvent(host, event);
}
