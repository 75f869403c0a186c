// The instrument grid's tables and row selection, and the instrument tree filled lazily from a
// stand-in of the trading service, with its contract labels.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "WxTestSupport.h"
#include "terminal/widgets/InstrumentPicker.h"

// An id holding both '-' and '@' loses the product and one more character in front, and everything
// from the '@' on; each '-' left becomes a space. With product "ab", "ab-2101-C-3000@DCE-x" leaves
// "2101-C-3000" and so "2101 C 3000". In the cases where a mark is missing, or the part before '@'
// is too short, the id comes back whole.
TEST(ContractLabel, Cases) {
    const struct {
        const char *product, *id, *label;
    } cases[] = {
        {"ab", "ab-2101-C-3000@DCE-x", "2101 C 3000"},
        {"ab", "ab2101", "ab2101"},            // no '@'
        {"ab", "ab-2101-C", "ab-2101-C"},      // '-' without '@'
        {"ab", "a@b", "a@b"},                  // '@' without '-'
        {"abcdef", "ab@-", "ab@-"},            // shorter than the product and its separator: the id
        {"ab", "ab-@-", ""},                   // exactly as long: nothing left
        {"", "x-1@y", " 1"},                  // the separator place is dropped too
    };
    for (const auto& c : cases) EXPECT_EQ(c.label, InstrumentTree::GetContractLabel(c.product, c.id)) << c.id;
}

namespace {

// Offers two exchanges, of which only SHFE has products, and counts the product queries so that a
// test can tell a lazy fill from a repeated one.
class FakeSource : public InstrumentSource {
public:
    bool available = true;
    int productQueries = 0;
    bool Available() override { return available; }
    void GetExchangeIDList(std::vector<std::string>& out) override { out = {"SHFE", "XYZ"}; }
    std::string GetExchangeName(const std::string& id) override {
        // The name is spelled as UTF-8 bytes, so it doesn't depend on the encoding the source is
        // compiled with. XYZ has no name of its own and gives its id.
        return id == "SHFE" ? "\xE4\xB8\x8A\xE6\x9C\x9F\xE6\x89\x80" : id;  // 上期所
    }
    void GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                         const std::string& id) override {
        ++productQueries;
        // The entries are written out of order on purpose of the container's rule: map and set
        // sort their keys, so the tree is expected to show ab, al, cu and cu2508 before cu2509.
        // For another id the caller's map is left as it was passed in.
        if (id == "SHFE") out = {{"cu", {"cu2509", "cu2508"}}, {"al", {"al2509"}}, {"ab", {"ab-2101-C-3000@X"}}};
    }
};

// Lists the direct children only, in tree order. The cookie carries the toolkit's place in the
// walk and must be the same variable for both calls.
std::vector<std::string> Children(wxTreeCtrl* tree, const wxTreeItemId& item) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
        out.push_back(tree->GetItemText(c).utf8_string());
    return out;
}

// An index past the last child gives an invalid item, not an error, so callers must know that the
// child exists.
wxTreeItemId ChildAt(wxTreeCtrl* tree, const wxTreeItemId& item, size_t index) {
    wxTreeItemIdValue cookie;
    wxTreeItemId c = tree->GetFirstChild(item, cookie);
    for (size_t i = 0; i < index && c.IsOk(); ++i) c = tree->GetNextChild(item, cookie);
    return c;
}

// Calls the handler directly instead of opening the item in the control, so the same item can be
// "expanded" twice in a row whatever its state on the screen.
void Expand(InstrumentTree& picker, wxTreeCtrl* tree, const wxTreeItemId& item) {
    wxTreeEvent ev(wxEVT_TREE_ITEM_EXPANDING, tree, item);
    picker.OnItemExpanding(ev);
}

} // namespace

TEST(InstrumentTreeFill, LazyWithoutDuplicatesLabelsAndSelections) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(20, 20), wxSize(300, 400));
    // Several items are selected at once further down, which needs wxTR_MULTIPLE. The root is
    // hidden, so the exchanges are the top items a user sees.
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(280, 380),
                                wxTR_MULTIPLE | wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS);
    FakeSource source;
    InstrumentTree picker(tree, &source);
    picker.FillExchanges();
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_EQ((std::vector<std::string>{"\xE4\xB8\x8A\xE6\x9C\x9F\xE6\x89\x80", "XYZ"}), Children(tree, root));
    const wxTreeItemId shfe = ChildAt(tree, root, 0);
    // Before its first expansion an exchange holds one placeholder child. A tree item without
    // children gets no expand button, so the user could not open it to load the products.
    EXPECT_EQ(std::vector<std::string>{"__dummy_text__"}, Children(tree, shfe));
    EXPECT_EQ(2, picker.GetItemLevel(shfe));

    Expand(picker, tree, shfe);
    Expand(picker, tree, shfe);  // filled once: nothing added
    EXPECT_EQ((std::vector<std::string>{"ab", "al", "cu"}), Children(tree, shfe));
    // The second expansion neither queried the source again nor doubled the children; the
    // placeholder is gone as well.
    EXPECT_EQ(1, source.productQueries);
    const wxTreeItemId ab = ChildAt(tree, shfe, 0), cu = ChildAt(tree, shfe, 2);
    EXPECT_EQ(3, picker.GetItemLevel(cu));
    Expand(picker, tree, cu);
    Expand(picker, tree, ab);
    EXPECT_EQ((std::vector<std::string>{"cu2508", "cu2509"}), Children(tree, cu));
    EXPECT_EQ((std::vector<std::string>{"2101 C 3000"}), Children(tree, ab));
    // An exchange without products expands to nothing.
    const wxTreeItemId xyz = ChildAt(tree, root, 1);
    // The query brings nothing, yet the placeholder still has to go, or the user would see its
    // text as a product.
    Expand(picker, tree, xyz);
    EXPECT_TRUE(Children(tree, xyz).empty());

    // An exchange, a product and two contracts selected: the two contract ids.
    tree->SelectItem(shfe);
    tree->SelectItem(cu);
    tree->SelectItem(ChildAt(tree, cu, 1));
    tree->SelectItem(ChildAt(tree, ab, 0));
    // The old entry must vanish: the result replaces what the caller's vector held.
    std::vector<std::string> chosen = {"stale"};
    picker.GetSelectedContracts(chosen);
    // The control's order of selected items is not what is tested, so the ids are sorted before
    // the comparison.
    std::sort(chosen.begin(), chosen.end());
    // The full id comes back although the tree shows just "2101 C 3000" for it, so the id can't be
    // taken from the item's text.
    EXPECT_EQ((std::vector<std::string>{"ab-2101-C-3000@X", "cu2509"}), chosen);
    wxTreeEvent ev(wxEVT_TREE_ITEM_ACTIVATED, tree, ChildAt(tree, cu, 0));
    EXPECT_EQ("cu2508", picker.GetContractOfEvent(ev));
    wxTreeEvent onProduct(wxEVT_TREE_ITEM_ACTIVATED, tree, cu);
    EXPECT_EQ("", picker.GetContractOfEvent(onProduct));

    // No service: no exchanges.
    tree->DeleteAllItems();
    source.available = false;
    // A second picker works on the same control, which was emptied first so that leftover
    // exchanges can't be taken for new ones.
    InstrumentTree empty(tree, &source);
    empty.FillExchanges();
    EXPECT_TRUE(Children(tree, tree->GetRootItem()).empty());
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(InstrumentGridTables, ColumnsWidthsIdsAndArrowSelection) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(300, 300));
    auto* grid = new InstrumentGrid(frame, wxID_ANY, wxDefaultPosition, wxSize(280, 280));
    const std::vector<InstrumentGridRow> rows = {{"cu2509", "copper"}, {"al2509", "aluminium"}, {"zn2509", "zinc"}};
    // The three tables share the same rows and differ only in their column names, which fix how
    // many columns ShowTable gives the grid.
    grid->AddTable(rows, {"id"});
    grid->AddTable(rows, {"id", "name"});
    grid->AddTable(rows, {"id", "name", "more"});
    const struct {
        size_t table;
        int cols, width;
    } cases[] = {{0, 1, 50}, {1, 2, 50}, {2, 3, 50}};
    for (const auto& c : cases) {
        ASSERT_TRUE(grid->ShowTable(c.table));
        EXPECT_EQ(c.cols, grid->GetNumberCols());
        EXPECT_EQ(c.width, grid->GetColSize(0)) << c.table;  // the last AddTable set 150 / 3
    }
    // The last case left table 2 showing. Its third column has a heading, but the rows were given
    // just an id and a name, so the cell reads empty.
    EXPECT_EQ("", grid->GetCellValue(0, 2).utf8_string());
    ASSERT_TRUE(grid->ShowTable(1));
    EXPECT_EQ("aluminium", grid->GetCellValue(1, 1).utf8_string());
    EXPECT_EQ("name", grid->GetColLabelValue(1).utf8_string());
    EXPECT_EQ("zn2509", grid->GetInstrumentId(2));
    // One past the last row gives an empty id rather than a failure.
    EXPECT_EQ("", grid->GetInstrumentId(3));
    // The tables are 0 to 2, so 3 is refused. The key steps below use column 1, so table 1 must
    // still be showing after the refusal.
    EXPECT_FALSE(grid->ShowTable(3));
    EXPECT_EQ(23, grid->GetColLabelSize());

    frame->Show();
    wxtest::Settle(frame);
    grid->SetGridCursor(0, 0);
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    grid->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(1, grid->GetGridCursorRow());
    // The cursor moved down in column 0; column 1 being selected shows that Down takes the whole
    // row.
    EXPECT_TRUE(grid->IsInSelection(1, 1));
    wxKeyEvent right(wxEVT_KEY_DOWN);
    right.m_keyCode = WXK_RIGHT;
    grid->GetEventHandler()->ProcessEvent(right);
    // Right moves the cursor within the row, from column 0 to 1.
    EXPECT_EQ(1, grid->GetGridCursorCol());
    wxtest::SaveScreenshot(frame, "InstrumentGrid");
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
