// The layout tables of the order entry view: one per order mode 0 to 5 with the standard
// panel, and one for another platform type. Shared by the view and the module panel.
#pragma once

struct ViewLayoutCell {
    int x, y, width, height;
    bool shown;
};

const int kLayoutEntries = 15;
const int kLayoutTables = 7;           // modes 0 to 5, then the other platform type
const int kOtherPlatformTable = 6;
enum {
    kEntryFivePrice = 0, kEntryInputPanel, kEntryCommandRow, kEntryRealMsg, kEntryBatch, kEntryCondition,
    kEntryStop, kEntryStopPL, kEntryCheckFivePrice, kEntryCheckTopMost, kEntryCheckStopPL,
    kEntryCheckDynamicStop, kEntryCheckCondition, kEntryNorvPanel, kEntryFakFok,
};

extern const ViewLayoutCell kViewLayouts[kLayoutTables][kLayoutEntries];
