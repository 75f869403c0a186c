// The order list as the program shows it: 500 generated orders in a frame under Xvfb.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "OrderColumns.h"
#include "WxTestSupport.h"

namespace {

using namespace ordertest;

class OrderListFrame : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "orders", wxPoint(10, 10), wxSize(620, 420));
        list = new OrderList(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, &OrderCell);
        AddOrderColumns(list);
        list->Bind(wxEVT_COMMAND_EXTLIST_COL_CLICK, [this](wxExtListEvent& e) {
            ++colClicks;
            lastAscending = e.IsSortAscending();
        });
        frame->Show();
        list->SetData(MakeOrders(500));
        wxtest::Settle(frame);
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
    }
    wxColour RowPixel(const wxImage& img, long row)
    {
        // Right part of the check-box cell: no picture, no text, no rule.
        const int lh = list->GetMainWindow()->GetLineHeight();
        const int x = 1 + 30, y = (int)row * lh + 1;
        return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
    }
    // Pixels of a cell whose colour is close to the given one.
    int CountColour(const wxImage& img, long row, int col, const wxColour& c)
    {
        const wxRect r = list->GetMainWindow()->GetCellRect(row, col);
        int n = 0;
        for (int y = r.y; y < r.GetBottom(); ++y)
            for (int x = r.x; x < r.GetRight(); ++x)
                if (std::abs(img.GetRed(x, y) - c.Red()) < 40 && std::abs(img.GetGreen(x, y) - c.Green()) < 40 &&
                    std::abs(img.GetBlue(x, y) - c.Blue()) < 40)
                    ++n;
        return n;
    }
    // Dark pixels above and below the middle of the sort arrow's place in column col.
    std::pair<int, int> ArrowPixels(int col)
    {
        wxExtListHeaderWindow* header = list->GetHeaderWindow();
        const wxImage img = wxtest::Grab(header);
        int right = 1;
        for (int c = 0; c <= col; ++c) right += list->GetColumnWidth(c);
        const int h = header->GetClientSize().y, cy = 1 + (h - 2) / 2;
        int top = 0, bottom = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = right - 12; x < right - 1; ++x) {
                const bool dark = img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 300;
                if (!dark) continue;
                if (y < cy) ++top;
                else if (y > cy) ++bottom;
            }
        return {top, bottom};
    }
    // Waits until the header shows the arrow: 1 down, -1 up, 0 none; what it shows.
    std::pair<int, int> WaitForArrow(int col, int expected)
    {
        std::pair<int, int> a;
        wxtest::WaitFor([&] {
            a = ArrowPixels(col);
            const int shown = a.first + a.second == 0 ? 0 : (a.first > a.second ? 1 : (a.first < a.second ? -1 : 2));
            return shown == expected;
        });
        return a;
    }
    void ClickHeader(int col)
    {
        wxExtListHeaderWindow* header = list->GetHeaderWindow();
        int left = 1;
        for (int c = 0; c < col; ++c) left += list->GetColumnWidth(c);
        // Alternate the point inside the column so that no two clicks make a double click.
        const int x = left + 10 + (colClicks % 2) * 20;
        const wxPoint p = header->ClientToScreen(wxPoint(x, header->GetClientSize().y / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(p);
        ASSERT_TRUE(wxtest::WaitFor([&] { return wxGetMousePosition() == p; }));
        const int before = colClicks;
        sim.MouseClick();
        ASSERT_TRUE(wxtest::WaitFor([&] { return colClicks > before; }));
        wxtest::Settle(frame);
    }
    std::vector<int> Volumes()
    {
        std::vector<int> v;
        for (long r = 0; r < list->GetItemCount(); ++r) v.push_back(wxAtoi(list->GetItemText(r, 4)));
        return v;
    }

    wxFrame* frame = nullptr;
    OrderList* list = nullptr;
    int colClicks = 0;
    bool lastAscending = false;
};

TEST_F(OrderListFrame, AlternatingRowsSelectionDirectionColoursAndCheckBoxes)
{
    ASSERT_EQ(list->GetItemCount(), 500);
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemChecked(1, true);
    list->SetItemChecked(3, true);
    list->Refresh();
    wxtest::Settle(frame);
    const wxImage img = wxtest::Grab(list->GetMainWindow());
    wxtest::SaveScreenshot(frame, "OrderListFrame");

    EXPECT_EQ(RowPixel(img, 0), wxColour(255, 255, 245));
    EXPECT_EQ(RowPixel(img, 1), wxColour(240, 240, 240));
    EXPECT_EQ(RowPixel(img, 2), wxColour(255, 255, 245));
    EXPECT_EQ(RowPixel(img, 3), wxColour(189, 189, 255));
    EXPECT_EQ(RowPixel(img, 4), wxColour(255, 255, 245));
    EXPECT_EQ(RowPixel(img, 5), wxColour(240, 240, 240));

    // Buy rows (even) in red, sell rows (odd) in green.
    EXPECT_GT(CountColour(img, 0, 2, wxColour(255, 0, 0)), 5);
    EXPECT_EQ(CountColour(img, 0, 2, wxColour(0, 128, 0)), 0);
    EXPECT_GT(CountColour(img, 1, 2, wxColour(0, 128, 0)), 5);
    EXPECT_EQ(CountColour(img, 1, 2, wxColour(255, 0, 0)), 0);
    // Other cells stay black, on a selected row too.
    EXPECT_GT(CountColour(img, 3, 1, wxColour(0, 0, 0)), 5);

    // The ticked box draws its tick; the empty one does not.
    const wxColour tick(33, 161, 33);
    EXPECT_GT(CountColour(img, 1, 0, tick), 3);
    EXPECT_EQ(CountColour(img, 0, 0, tick), 0);

    // The Chinese direction text is drawn with a face that has it, not with the missing-glyph box.
    wxClientDC dc(list->GetMainWindow());
    dc.SetFont(list->GetFont());
    const int han = dc.GetTextExtent(qm::GbkToWx("\xC2\xF2")).x;
    const int missing = dc.GetTextExtent(wxString(wchar_t(0xE000))).x;
    EXPECT_NE(han, missing);
}

TEST_F(OrderListFrame, HeaderClicksCycleDescendingAscendingOffAndAnotherColumnStartsDescending)
{
    const int volume = 4;
    ClickHeader(volume);
    EXPECT_EQ(list->GetSortColumn(), volume);
    EXPECT_FALSE(lastAscending);
    auto v = Volumes();
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));
    auto arrow = WaitForArrow(volume, 1);
    EXPECT_GT(arrow.first, arrow.second) << "down arrow";
    wxtest::SaveScreenshot(frame, "OrderListHeaderDescending");

    ClickHeader(volume);
    EXPECT_TRUE(lastAscending);
    v = Volumes();
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    arrow = WaitForArrow(volume, -1);
    EXPECT_LT(arrow.first, arrow.second) << "up arrow";

    ClickHeader(volume);
    EXPECT_EQ(list->GetSortColumn(), -1);
    v = Volumes();
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << "rows stay ascending";
    arrow = WaitForArrow(volume, 0);
    EXPECT_EQ(arrow.first + arrow.second, 0) << "no arrow";

    ClickHeader(volume);
    EXPECT_EQ(list->GetSortColumn(), volume);
    EXPECT_FALSE(lastAscending);
    v = Volumes();
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));

    // Equal volumes keep their insertion order reversed when descending.
    for (long r = 1; r < list->GetItemCount(); ++r) {
        if (wxAtoi(list->GetItemText(r, 4)) == wxAtoi(list->GetItemText(r - 1, 4))) {
            ASSERT_GT(list->GetItemText(r - 1, 6), list->GetItemText(r, 6)) << r;
        }
    }

    const int price = 3;
    ClickHeader(price);
    EXPECT_EQ(list->GetSortColumn(), price);
    EXPECT_FALSE(lastAscending);
    for (long r = 1; r < list->GetItemCount(); ++r)
        ASSERT_GE(wxAtof(list->GetItemText(r - 1, 3)), wxAtof(list->GetItemText(r, 3))) << r;
}

} // namespace
