/*
 * Turns plain values into answers for the main window and keeps no state between calls. The
 * numbers read from a changed-items name can go straight into PlanChangedItems, which merges them
 * into a plan. The other functions stand alone: each maps its arguments to a flag, a number, a
 * small struct or a list of menu marks, and leaves acting on it to the caller.
 */
#include "terminal/app/Switchboard.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/shell/ModuleWindows.h"

std::vector<int> ChangedItemNumbers(const std::string& name) {
    std::vector<int> out;
    size_t start = 0;
    for (;;) {
        const size_t dash = name.find('-', start);
        // An empty or non-numeric piece reads as 0 and is dropped, so "1--4" gives 1 and 4, and an
        // empty name gives an empty list.
        const int n = std::atoi(name.substr(start, dash == std::string::npos ? std::string::npos : dash - start).c_str());
        if (n != 0) out.push_back(n);
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return out;
}

ChangedItemsPlan PlanChangedItems(const std::vector<int>& items) {
    ChangedItemsPlan plan;
    auto add = [&](int id) {
        // Several items share a window; items 4, 5, 4 add GID_THRADE_RECORD once, at the place of
        // its first appearance.
        if (std::find(plan.windows.begin(), plan.windows.end(), id) == plan.windows.end()) plan.windows.push_back(id);
    };
    for (int item : items) {
        switch (item) {
        case 1: case 3: add(GID_QUOT_TABLE); break;
        case 2: plan.customDefineUI = true; break;
        case 4: case 5: add(GID_THRADE_RECORD); break;
        case 6: case 7: case 8: add(GID_POSITIONALL); break;
        case 9: add(GID_QUERY_ORDER_POSITION); break;
        case 10: add(GID_QUERY_ORDER_BATCH); break;
        case 11: add(GID_QUERY_ORDER_CONDITION); break;
        case 12: add(GID_QUERY_ORDER_PARKED); break;
        case 13: add(GID_ORDER_INSERT_PANEL); break;
        case 22:
            add(GID_ORDER_INSERT_PANEL);
            plan.notifyPlugins = true;
            break;
        case 14: add(GID_ACCOUNT); break;
        case 15: add(GID_ALL_ORDER); break;
        case 16: case 23: add(GID_OPEN_ORDER); break;
        case 17: add(GID_INSTRUMENT); break;
        case 25: plan.positionOrderPage25 = true; break;
        case 26: add(GID_QUERY_ORDER_POSIPL); break;
        default: break;
        }
    }
    return plan;
}

SelectionRelay RelayInstrumentSelection(long sender, bool optionBoardExists, bool quoteExists, bool orderEntryExists,
                                        bool followsOrderEntry) {
    SelectionRelay r;
    // The quotation table's own selection is the one that reaches the option board.
    r.optionBoard = optionBoardExists && quoteExists && sender == GID_QUOT_TABLE;
    r.orderEntry = orderEntryExists && sender != GID_ORDER_INSERT_PANEL && !(followsOrderEntry && sender == GID_QUOT_TABLE);
    return r;
}

int PromptSoundKind(int value) {
    if (value == 1 || value == 4) return 1;
    if (value == 0 || value == 2 || value == 3) return 2;
    return 0;
}

FivePriceSash FivePriceListSash(bool notebookFirst, int sash, int splitterWidth, int width, bool show, int delta) {
    FivePriceSash r{sash, delta, false};
    if (!show) {
        // Undoes the earlier move: after showing shifted the sash from 200 to 250 with delta 50,
        // hiding gives 200 and delta 0.
        r.sash = sash - delta;
        r.delta = 0;
        r.moved = true;
        return r;
    }
    if (notebookFirst && sash < width) {
        r.delta = width - sash;
        r.sash = width;
        r.moved = true;
    } else if (!notebookFirst && splitterWidth - sash < width) {
        // Here the list lies behind the sash, so the delta is negative: splitter 800, sash 600 and
        // width 250 give delta -50 and sash 550; hiding later computes 550 + 50 = 600.
        r.delta = (splitterWidth - sash) - width;
        r.sash = splitterWidth - width;
        r.moved = true;
    }
    return r;
}

// Style 2 with mode 3 gives 515; modes must stay within 0 to 255 or they run into the style.
int OrderModeValue(int uiStyle, int mode) { return uiStyle * 256 + mode; }

bool TrayHideDue(uint32_t elapsedMs) { return elapsedMs >= 500 && elapsedMs <= 1500; }

std::vector<std::pair<int, bool>> LayoutMenuChecks(const std::string& layoutName,
                                                   const std::vector<std::string>& userLayouts, int uiStyle) {
    std::vector<std::pair<int, bool>> out;
    if (!layoutName.empty()) {
        // Unmatched entries are listed too, with false, so that an old mark is cleared.
        for (size_t i = 0; i < userLayouts.size(); ++i)
            out.emplace_back(261 + static_cast<int>(i), userLayouts[i] == layoutName);
        return out;
    }
    const int styles[4] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) out.emplace_back(211 + i, styles[i] == uiStyle);
    return out;
}
