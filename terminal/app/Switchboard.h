// The main window's decisions that need no window: which module windows a list of changed
// setting items refreshes, which windows an instrument selection reaches, the beep of a
// prompt sound, the sash beside the five-level list, order modes and tray hiding.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The non-zero numbers of a changed-items name ("1-4-22"), in text order.
std::vector<int> ChangedItemNumbers(const std::string& name);

struct ChangedItemsPlan {
    std::vector<int> windows;     // module ids told to read their settings again, each once
    bool customDefineUI = false;  // item 2: panel names, captions and shortcut keys
    bool positionOrderPage25 = false;  // item 25: the position-order page gets the int 25
    bool notifyPlugins = false;   // item 22: the order settings changed
};
ChangedItemsPlan PlanChangedItems(const std::vector<int>& items);

// Who hears an instrument selection of the sender (a module id).
struct SelectionRelay {
    bool optionBoard = false;
    bool orderEntry = false;
};
// A selection the quotation table made to follow the order entry's contract does not go back to
// the order entry: arriving late, it would undo what the trader typed since.
SelectionRelay RelayInstrumentSelection(long sender, bool optionBoardExists, bool quoteExists, bool orderEntryExists,
                                        bool followsOrderEntry = false);

// The beep of a prompt sound: 1 one long beep, 2 two short beeps, 0 none.
int PromptSoundKind(int value);

// The splitter beside the order entry's notebook when its five-level list of the width is shown
// or hidden: the new sash (unchanged when no move is needed) and the remembered sash delta.
struct FivePriceSash {
    int sash;
    int delta;
    bool moved;
};
FivePriceSash FivePriceListSash(bool notebookFirst, int sash, int splitterWidth, int width, bool show, int delta);

// The int of the order-mode request: UI style × 256 + order mode.
int OrderModeValue(int uiStyle, int mode);

// Whether a timer tick elapsedMs after the activation hides the minimised window into the tray.
bool TrayHideDue(uint32_t elapsedMs);

// The check marks of the layout menu: with a current layout name, the user entry of that name
// (261 + its index); without one, the built-in entry of the UI style (211 to 214 are the styles
// 3, 0, 1 and 2). Ids not listed keep their marks.
std::vector<std::pair<int, bool>> LayoutMenuChecks(const std::string& layoutName,
                                                   const std::vector<std::string>& userLayouts, int uiStyle);

