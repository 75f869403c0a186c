// The main window's switchboard decisions that need no window: which module windows a list
// of changed setting items refreshes, which windows an instrument selection reaches, and the
// beep of a prompt sound.
#pragma once
#include <string>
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
SelectionRelay RelayInstrumentSelection(long sender, bool optionBoardExists, bool quoteExists, bool orderEntryExists);

// The beep of a prompt sound: 1 one long beep, 2 two short beeps, 0 none.
int PromptSoundKind(int value);
