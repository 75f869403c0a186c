// The switchboard's decisions: changed setting items to windows, instrument selections to
// the option board and the order entry, prompt sounds to beeps.
#include <gtest/gtest.h>

#include "terminal/shell/ModuleWindows.h"
#include "terminal/app/Switchboard.h"

// Each string goes through ChangedItemNumbers and the result through PlanChangedItems, so the rows
// cover parser and planner together. The window lists are compared as vectors: order counts, and a
// window named twice would fail. In the row 4 to 12, nine items come down to six windows.
TEST(Switchboard, ChangedItemsTellEachWindowOnce) {
    struct Case {
        const char* name;
        std::vector<int> windows;
        bool customDefineUI, page25, plugins;
    };
    const Case cases[] = {
        {"1-3-13-22", {GID_QUOT_TABLE, GID_ORDER_INSERT_PANEL}, false, false, true},
        {"2", {}, true, false, false},
        {"0-abc", {}, false, false, false},
        {"25", {}, false, true, false},
        {"4-5-6-7-8-9-10-11-12", {GID_THRADE_RECORD, GID_POSITIONALL, GID_QUERY_ORDER_POSITION, GID_QUERY_ORDER_BATCH,
                                  GID_QUERY_ORDER_CONDITION, GID_QUERY_ORDER_PARKED}, false, false, false},
        {"14-15-16-23-17-26-18-19-20-21-24-99", {GID_ACCOUNT, GID_ALL_ORDER, GID_OPEN_ORDER, GID_INSTRUMENT,
                                                 GID_QUERY_ORDER_POSIPL}, false, false, false},
        {"--13--", {GID_ORDER_INSERT_PANEL}, false, false, false},
        {"", {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangedItemsPlan plan = PlanChangedItems(ChangedItemNumbers(c.name));
        EXPECT_EQ(c.windows, plan.windows);
        EXPECT_EQ(c.customDefineUI, plan.customDefineUI);
        EXPECT_EQ(c.page25, plan.positionOrderPage25);
        EXPECT_EQ(c.plugins, plan.notifyPlugins);
    }
    EXPECT_EQ((std::vector<int>{1, 3, 13, 22}), ChangedItemNumbers("1-3-13-22"));
    // A part that does not start with a number is dropped, here x and the empty last part, while
    // 7y still counts as 7.
    EXPECT_EQ((std::vector<int>{7}), ChangedItemNumbers("x-7y-"));
}

TEST(Switchboard, InstrumentSelectionsReachTheBoardOnlyFromTheQuotesAndTheEntryFromOthers) {
    struct Case {
        long sender;
        bool board, quote, entry;
        bool toBoard, toEntry;
        // The default lets a row leave the flag out; only the last two rows set it.
        bool follows = false;  // the quotes selected the row after the order entry's contract
    };
    const Case cases[] = {
        {GID_QUOT_TABLE, true, true, true, true, true},
        {GID_OPTION_TPRICE, true, true, true, false, true},
        {GID_ORDER_INSERT_PANEL, true, true, true, false, false},
        {GID_POSITIONALL, true, true, true, false, true},
        {GID_QUOT_TABLE, true, false, true, false, true},
        {GID_QUOT_TABLE, false, true, false, false, false},
        // The order entry's own contract comes back from the quotes late: only the board hears it.
        {GID_QUOT_TABLE, true, true, true, true, false, true},
        {GID_POSITIONALL, true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        // With the quotes as sender, clearing either the board or the quote flag keeps the board
        // from being told. The follows flag silences the order entry for the quotes alone: the
        // last row sets it with GID_POSITIONALL as sender and the entry is still told.
        const SelectionRelay r = RelayInstrumentSelection(c.sender, c.board, c.quote, c.entry, c.follows);
        EXPECT_EQ(c.toBoard, r.optionBoard);
        EXPECT_EQ(c.toEntry, r.orderEntry);
    }
}

TEST(Switchboard, PromptSoundsBeepLongShortOrNot) {
    // Indexed by the value, so the loop has to stop at 5; -1 cannot be an index and is checked on
    // its own.
    const int kinds[] = {2, 1, 2, 2, 1, 0};
    for (int value = 0; value <= 5; ++value) EXPECT_EQ(kinds[value], PromptSoundKind(value)) << value;
    EXPECT_EQ(0, PromptSoundKind(-1));
}

TEST(Switchboard, FivePriceListMovesTheSashOnEitherSideAndBack) {
    struct Case {
        const char* name;
        bool first;
        int sash, splitter, width;
        bool show;
        int delta;
        FivePriceSash expect;
    };
    // The delta is the signed distance the sash was moved, and hiding subtracts it again. First
    // window: 150 is less than 170, so the sash goes to 170 with delta 20, and back to 170 - 20 =
    // 150. Second window: its width is 1000 - 900 = 100, so the sash goes to 1000 - 170 = 830 with
    // delta -70, and back to 830 + 70 = 900.
    const Case cases[] = {
        {"first window, too narrow", true, 150, 1000, 170, true, 0, {170, 20, true}},
        {"first window, hide", true, 170, 1000, 170, false, 20, {150, 0, true}},
        {"second window, too narrow", false, 900, 1000, 170, true, 0, {830, -70, true}},
        {"second window, hide", false, 830, 1000, 170, false, -70, {900, 0, true}},
        {"room enough: no move, delta kept", true, 400, 1000, 170, true, 5, {400, 5, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FivePriceSash r = FivePriceListSash(c.first, c.sash, c.splitter, c.width, c.show, c.delta);
        EXPECT_EQ(c.expect.sash, r.sash);
        EXPECT_EQ(c.expect.delta, r.delta);
        EXPECT_EQ(c.expect.moved, r.moved);
    }
}

TEST(Switchboard, OrderModeAndTrayHiding) {
    // The first argument sits above the low byte: 3 * 256 + 4 = 772.
    EXPECT_EQ(772, OrderModeValue(3, 4));
    // Hiding is due within a span: 500 already counts and 1500 still does, while 400 and 1600 lie
    // outside it.
    EXPECT_FALSE(TrayHideDue(400));
    EXPECT_TRUE(TrayHideDue(500));
    EXPECT_TRUE(TrayHideDue(700));
    EXPECT_TRUE(TrayHideDue(1500));
    EXPECT_FALSE(TrayHideDue(1600));
}

TEST(Switchboard, LayoutMenuChecksTheStyleOrTheUserLayoutByName) {
    using Checks = std::vector<std::pair<int, bool>>;
    // With an empty layout name the style decides: 3 checks 211 and 2 checks 214. The user layout
    // "mine" gets no pair in the result.
    EXPECT_EQ((Checks{{211, true}, {212, false}, {213, false}, {214, false}}), LayoutMenuChecks("", {"mine"}, 3));
    EXPECT_EQ((Checks{{211, false}, {212, false}, {213, false}, {214, true}}), LayoutMenuChecks("", {}, 2));
    // A name switches the result to the user layouts, numbered from 261 in list order. "wide" is
    // the second, so 262 is checked and the style has no effect.
    EXPECT_EQ((Checks{{261, false}, {262, true}}), LayoutMenuChecks("wide", {"mine", "wide"}, 3));
}
