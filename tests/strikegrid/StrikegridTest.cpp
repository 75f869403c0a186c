// A host that loads libStrikegrid.so by its path, resolves the seven names and drives the
// board under Xvfb: rows, quotes, clicks and the exports as tables; the column tables and
// their dialog in process.
#include <dlfcn.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "shared/OptionBoardApi.h"
#include "shared/RecordFill.h"
#include "strikegrid/OptionColumns.h"
#include "strikegrid/grid/GridCtrl.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

constexpr double kUnset = DBL_MAX;

struct Board {
    void* lib = nullptr;
    OptionBoard_CreateTWnd CreateTWnd = nullptr;
    OptionBoard_SetObjectInstrument SetObjectInstrument = nullptr;
    OptionBoard_SetOptionInstruments SetOptionInstruments = nullptr;
    OptionBoard_NewMarketData NewMarketData = nullptr;
    OptionBoard_GetDelClickParam GetDelClickParam = nullptr;
    OptionBoard_GetQutoInstrumentInfo GetQutoInstrumentInfo = nullptr;
    OptionBoard_SetColorMode SetColorMode = nullptr;
};

// The library stays loaded for the whole test program (one board per process, as in the
// terminal).
Board& Lib()
{
    static Board b = [] {
        Board x;
        const std::string path = std::string(QM_BIN_DIR) + "/libStrikegrid.so";
        x.lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!x.lib) return x;
        x.CreateTWnd = (OptionBoard_CreateTWnd)dlsym(x.lib, OPTIONBOARD_CREATETWND);
        x.SetObjectInstrument = (OptionBoard_SetObjectInstrument)dlsym(x.lib, OPTIONBOARD_SETOBJECTINSTRUMENT);
        x.SetOptionInstruments = (OptionBoard_SetOptionInstruments)dlsym(x.lib, OPTIONBOARD_SETOPTIONINSTRUMENTS);
        x.NewMarketData = (OptionBoard_NewMarketData)dlsym(x.lib, OPTIONBOARD_NEWMARKETDATA);
        x.GetDelClickParam = (OptionBoard_GetDelClickParam)dlsym(x.lib, OPTIONBOARD_GETDELCLICKPARAM);
        x.GetQutoInstrumentInfo = (OptionBoard_GetQutoInstrumentInfo)dlsym(x.lib, OPTIONBOARD_GETQUTOINSTRUMENTINFO);
        x.SetColorMode = (OptionBoard_SetColorMode)dlsym(x.lib, OPTIONBOARD_SETCOLORMODE);
        return x;
    }();
    return b;
}

PlatformStru_InstrumentInfo Option(const char* id, double strike, char type, double tick = 0.2)
{
    PlatformStru_InstrumentInfo info;
    std::strncpy(info.InstrumentID, id, sizeof info.InstrumentID);
    info.StrikePrice = strike;
    info.OptionsType = type;
    info.PriceTick = tick;
    std::strcpy(info.UnderlyingInstrID, "m2509");
    return info;
}

PlatformStru_DepthMarketData Quote(const char* id, double last, int volume = 100, double preSettle = 50,
                                   double open = kUnset)
{
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    std::strncpy(q.InstrumentID, id, sizeof q.InstrumentID);
    q.LastPrice = last;
    q.BidPrice1 = last - 1;
    q.AskPrice1 = last + 1;
    q.PreSettlementPrice = preSettle;
    q.OpenPrice = open;
    q.Volume = volume;
    return q;
}

// The host window: receives the click notices.
class Host : public wxFrame {
public:
    Host(const wxString& title) : wxFrame(nullptr, wxID_ANY, title, wxPoint(10, 10), wxSize(900, 420))
    {
        Bind(wxEVT_THREAD, [this](wxThreadEvent& e) { keys.push_back(e.GetInt()); }, kOptionBoardClickId);
    }
    std::vector<int> keys;
};

class StrikegridBoard : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        Board& b = Lib();
        ASSERT_NE(nullptr, b.lib) << dlerror();
        ASSERT_TRUE(b.CreateTWnd && b.SetObjectInstrument && b.SetOptionInstruments && b.NewMarketData &&
                    b.GetDelClickParam && b.GetQutoInstrumentInfo && b.SetColorMode);
        // Before the board exists every export answers false or does nothing.
        int kind = 7, flag = 7;
        std::string id = "untouched";
        EXPECT_FALSE(b.GetDelClickParam(1, &kind, &id, &flag));
        EXPECT_EQ(7, kind);
        EXPECT_EQ("untouched", id);
        PlatformStru_InstrumentInfo out;
        std::memset(static_cast<void*>(&out), 0x5A, sizeof out);
        std::string any = "m2509-C-1000";
        EXPECT_FALSE(b.GetQutoInstrumentInfo(&any, &out));
        EXPECT_EQ(0x5A, static_cast<unsigned char>(out.InstrumentID[0]));
        PlatformStru_DepthMarketData q = Quote("x", 1);
        b.NewMarketData(&q);
        b.SetColorMode(0);
        std::vector<PlatformStru_InstrumentInfo> none;
        b.SetOptionInstruments(&none);
        host = new Host("board host");
        host->Show();
        board = b.CreateTWnd(host);
        ASSERT_NE(nullptr, board);
        board->SetSize(host->GetClientSize());
        wxtest::Settle(host);
    }
    static void TearDownTestSuite()
    {
        // The host destroys the board before the library would go.
        if (board) board->Destroy();
        board = nullptr;
        if (host) host->Destroy();
        if (second) second->Destroy();
        wxtest::WaitFor([] { return false; }, 50);
    }
    // The board's grid: the library's own grid class, reached through the same header.
    static CGridCtrl* Grid() { return static_cast<CGridCtrl*>(board->FindWindow(4003)); }
    static int Col(int id)
    {
        for (int c = 0; c < Grid()->GetColumnCount(); ++c)
            if (Grid()->GetCellData(0, c) == id) return c;
        return -1;
    }
    static int RowOfStrike(const wxString& strike)
    {
        for (int r = 1; r < Grid()->GetRowCount(); ++r)
            if (Grid()->GetCellText(r, Col(8)) == strike) return r;
        return -1;
    }
    static void Load(std::vector<PlatformStru_InstrumentInfo> options)
    {
        std::string underlying = "m2509";
        Lib().SetObjectInstrument(&underlying);
        Lib().SetOptionInstruments(&options);
    }
    // A click (or double click) through the grid's own mouse handling at a cell.
    static void Click(int row, int col, bool twice = false)
    {
        CGridCtrl* g = Grid();
        g->EnsureCellVisible(row, col);
        GridRect r;
        ASSERT_TRUE(g->GetCellRect(row, col, &r));
        const GridPoint p{r.left + 5, r.top + 5};
        if (twice) {
            g->OnLButtonDblClk(p);
        } else {
            g->OnLButtonDown(p, 0);
            g->OnLButtonUp(p);
        }
        wxtest::WaitFor([] { return false; }, 30);
    }

    static Host* host;
    static Host* second;
    static wxWindow* board;
};
Host* StrikegridBoard::host = nullptr;
Host* StrikegridBoard::second = nullptr;
wxWindow* StrikegridBoard::board = nullptr;

} // namespace

TEST_F(StrikegridBoard, RowsByNumericStrike)
{
    Load({Option("m-C-1000", 1000, '1'), Option("m-P-1000", 1000, '2'), Option("m-C-950", 950, '1'),
          Option("m-C-1050", 1050, '1'), Option("m-C-2.4", 2.4, '1'), Option("m-C-2.45", 2.45, '1'),
          Option("m-C-1050b", 1050, '1'), Option("m-bad", kUnset, '1')});
    const std::vector<wxString> expected = {"2.4", "2.45", "950", "1000", "1050"};
    ASSERT_EQ(int(expected.size()) + 1, Grid()->GetRowCount());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], Grid()->GetCellText(int(i) + 1, Col(8)));
    // Data cells keep the grid's default format: centred, a text too wide for its cell ends in an ellipsis.
    for (int col : {Col(1), Col(5), Col(8), Col(105)}) {
        const unsigned format = Grid()->GetCell(1, col)->GetFormat();
        EXPECT_EQ(unsigned(DT_CENTER | DT_VCENTER | DT_SINGLELINE), format & unsigned(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
        EXPECT_TRUE(format & DT_END_ELLIPSIS) << "column " << col;
    }
    // Two options of one strike and side: the later one is clickable.
    Click(RowOfStrike("1050"), Col(2));
    ASSERT_FALSE(host->keys.empty());
    int kind = -1, flag = -1;
    std::string id;
    ASSERT_TRUE(Lib().GetDelClickParam(host->keys.back(), &kind, &id, &flag));
    EXPECT_EQ("m-C-1050b", id);
    EXPECT_EQ(0, kind);
    EXPECT_EQ(1, flag);
    EXPECT_FALSE(Lib().GetDelClickParam(host->keys.back(), &kind, &id, &flag));  // fetched once
    EXPECT_EQ("", id);
    wxtest::Settle(host);
    wxtest::SaveScreenshot(host, "strikegrid_rows");
}

TEST_F(StrikegridBoard, QuotesAndColours)
{
    // A quote for an instrument not yet listed is cached and shown once it is, with 现量 0.
    PlatformStru_DepthMarketData early = Quote("q-C-100", 12.4, 80);
    Lib().NewMarketData(&early);
    Lib().NewMarketData(nullptr);
    Load({Option("q-C-100", 100, '1', 0.2), Option("q-P-100", 100, '2', 1), Option("q-C-200", 200, '1', 0.05),
          Option("q-P-200", 200, '2', 0.2)});
    const int r100 = RowOfStrike("100"), r200 = RowOfStrike("200");
    ASSERT_GT(r100, 0);
    EXPECT_EQ("12.4", Grid()->GetCellText(r100, Col(1)));
    EXPECT_EQ("0", Grid()->GetCellText(r100, Col(4)));
    EXPECT_EQ("80", Grid()->GetCellText(r100, Col(5)));
    // 120 after 100 shows 20; after SetColorMode, 0.
    PlatformStru_DepthMarketData a = Quote("q-P-100", 40, 100), b = Quote("q-P-100", 41, 120);
    Lib().NewMarketData(&a);
    Lib().NewMarketData(&b);
    EXPECT_EQ("20", Grid()->GetCellText(r100, Col(104)));
    EXPECT_EQ("41", Grid()->GetCellText(r100, Col(101)));  // tick 1: no decimals
    // The first quote of a new day, below the old day's volume, shows its own volume.
    PlatformStru_DepthMarketData day = Quote("q-P-100", 41, 15);
    Lib().NewMarketData(&day);
    EXPECT_EQ("15", Grid()->GetCellText(r100, Col(104)));
    Lib().SetColorMode(0);
    EXPECT_EQ("0", Grid()->GetCellText(r100, Col(104)));
    // Ticks 0.05: two decimals; colours against the reference.
    const struct {
        double last, preSettle, open;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {3.1, 5, kUnset, "3.10", GridRGB(0, 201, 0)},    // below the pre-settlement: green
        {5, 5, kUnset, "5.00", GridRGB(255, 0, 0)},      // equal: red
        {6, kUnset, 7, "6.00", GridRGB(0, 201, 0)},      // no pre-settlement: against the open
        {6, kUnset, kUnset, "6.00", GridRGB(0, 201, 0)}, // neither: every valid price green
        {kUnset, kUnset, kUnset, "-", GridRGB(255, 0, 0)}, // neither and no price: "-" in red
        {kUnset, 5, kUnset, "-", GridRGB(255, 0, 0)},    // unset price: "-" in red
    };
    for (const auto& c : cases) {
        PlatformStru_DepthMarketData q = Quote("q-C-200", c.last, 10, c.preSettle, c.open);
        Lib().NewMarketData(&q);
        EXPECT_EQ(c.text, Grid()->GetCellText(r200, Col(1))) << c.text;
        EXPECT_EQ(c.colour, Grid()->GetCell(r200, Col(1))->GetTextColor()) << c.text;
    }
    // Every field unset, infinite or not a number, and an id filling its field: no crash.
    PlatformStru_DepthMarketData wild = Quote("q-P-200", std::numeric_limits<double>::infinity(), 0,
                                              std::numeric_limits<double>::quiet_NaN());
    Lib().NewMarketData(&wild);
    EXPECT_EQ("-", Grid()->GetCellText(r200, Col(101)));
    PlatformStru_DepthMarketData full = Quote("", 1);
    std::memset(full.InstrumentID, 'x', sizeof full.InstrumentID);
    Lib().NewMarketData(&full);
    // The instrument record of a listed option; an unknown id leaves out untouched.
    std::string known = "q-C-200", unknown = "nope";
    PlatformStru_InstrumentInfo out;
    ASSERT_TRUE(Lib().GetQutoInstrumentInfo(&known, &out));
    EXPECT_DOUBLE_EQ(200, out.StrikePrice);
    std::memset(static_cast<void*>(&out), 0x33, sizeof out);
    EXPECT_FALSE(Lib().GetQutoInstrumentInfo(&unknown, &out));
    EXPECT_EQ(0x33, static_cast<unsigned char>(out.InstrumentID[0]));
    Lib().SetColorMode(1);
    wxtest::Settle(host);
    wxtest::SaveScreenshot(host, "strikegrid_quotes_dark");
}

// A new list keeps the quotes of the options it still holds and drops the others: an option of
// another day listed again later shows no quote of the day it was dropped.
TEST_F(StrikegridBoard, ANewListDropsTheQuotesOfOptionsNoLongerListed)
{
    Load({Option("d-C-300", 300, '1'), Option("d-C-400", 400, '1')});
    PlatformStru_DepthMarketData kept = Quote("d-C-300", 7.2), dropped = Quote("d-C-400", 3.4);
    Lib().NewMarketData(&kept);
    Lib().NewMarketData(&dropped);
    ASSERT_EQ("3.4", Grid()->GetCellText(RowOfStrike("400"), Col(1)));
    // The next day lists 300 and 500; 400 expired.
    Load({Option("d-C-300", 300, '1'), Option("d-C-500", 500, '1')});
    EXPECT_EQ("7.2", Grid()->GetCellText(RowOfStrike("300"), Col(1)));
    EXPECT_EQ(-1, RowOfStrike("400"));
    Load({Option("d-C-300", 300, '1'), Option("d-C-400", 400, '1')});
    EXPECT_EQ("", Grid()->GetCellText(RowOfStrike("400"), Col(1)));
    EXPECT_EQ("7.2", Grid()->GetCellText(RowOfStrike("300"), Col(1)));
}

TEST_F(StrikegridBoard, Clicks)
{
    Load({Option("k-C-10", 10, '1'), Option("k-P-10", 10, '2'), Option("k-P-20", 20, '2')});
    const int r10 = RowOfStrike("10"), r20 = RowOfStrike("20");
    const struct {
        const char* name;
        int row, columnId;
        bool twice;
        bool posts;
        int kind, flag;
        const char* id;
    } cases[] = {
        {"strike column", r10, 8, false, false, 0, 0, ""},
        {"last price", r10, 1, false, false, 0, 0, ""},
        {"call bid", r10, 2, false, true, 0, 1, "k-C-10"},
        {"call ask", r10, 3, false, true, 0, 0, "k-C-10"},
        {"put bid", r10, 102, false, true, 0, 1, "k-P-10"},
        {"call bid of a row with only a put", r20, 2, false, false, 0, 0, ""},
        {"header row", 0, 2, false, false, 0, 0, ""},
        {"double click on a put ask", r10, 103, true, true, 1, 0, "k-P-10"},
    };
    for (const auto& c : cases) {
        const size_t before = host->keys.size();
        const int col = Col(c.columnId);
        ASSERT_GE(col, 0) << c.name;
        Click(c.row, col, c.twice);
        wxtest::WaitFor([&] { return host->keys.size() > before; }, c.posts ? 1000 : 100);
        ASSERT_EQ(before + (c.posts ? 1 : 0), host->keys.size()) << c.name;
        if (!c.posts) continue;
        int kind = -1, flag = -1;
        std::string id;
        ASSERT_TRUE(Lib().GetDelClickParam(host->keys.back(), &kind, &id, &flag)) << c.name;
        EXPECT_EQ(c.kind, kind) << c.name;
        EXPECT_EQ(c.flag, flag) << c.name;
        EXPECT_EQ(c.id, id) << c.name;
    }
}

TEST_F(StrikegridBoard, BadInputAndOtherThreads)
{
    // Strikes 0 and negative get rows; an empty list empties the board; another underlying's
    // list replaces the rows.
    Load({Option("b-C-0", 0, '1'), Option("b-P-neg", -5, '2'), Option("b-C-nan", std::nan(""), '1')});
    ASSERT_EQ(3, Grid()->GetRowCount());
    EXPECT_EQ("-5", Grid()->GetCellText(1, Col(8)));
    EXPECT_EQ("0", Grid()->GetCellText(2, Col(8)));
    Load({});
    EXPECT_EQ(1, Grid()->GetRowCount());
    Load({Option("z-C-7", 7, '1'), Option("z-P-7", 7, '2')});
    ASSERT_EQ(2, Grid()->GetRowCount());
    // Exports from another thread: the quote goes into its cells under the locks, the list is
    // laid out by the board's own thread.
    std::thread other([] {
        PlatformStru_DepthMarketData q = Quote("z-C-7", 3.2, 5);
        Lib().NewMarketData(&q);
        std::vector<PlatformStru_InstrumentInfo> list = {Option("z-C-7", 7, '1'), Option("z-C-8", 8, '1')};
        Lib().SetOptionInstruments(&list);
        Lib().SetColorMode(0);
    });
    other.join();
    EXPECT_EQ("3.2", Grid()->GetCellText(1, Col(1)));
    ASSERT_TRUE(wxtest::WaitFor([] { return Grid()->GetRowCount() == 3; }));
    EXPECT_EQ("3.2", Grid()->GetCellText(RowOfStrike("7"), Col(1)));  // the cached quote again
}

TEST_F(StrikegridBoard, CreateTwiceKeepsTheBoardAndMovesTheClicks)
{
    second = new Host("second host");
    EXPECT_EQ(board, Lib().CreateTWnd(second));
    Load({Option("t-C-10", 10, '1')});
    Click(RowOfStrike("10"), Col(2));
    EXPECT_TRUE(wxtest::WaitFor([] { return !second->keys.empty(); }));
    int kind, flag;
    std::string id;
    EXPECT_TRUE(Lib().GetDelClickParam(second->keys.back(), &kind, &id, &flag));
    EXPECT_EQ("t-C-10", id);
    EXPECT_EQ(board, Lib().CreateTWnd(host));  // clicks go to the first host again
}

TEST(StrikegridColumns, DefaultsAndTheDialog)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    BuildColumnNames();
    BuildDefaultColumnOrders();
    EXPECT_EQ((std::vector<int>{2, 3, 1, 4, 5}), g_vecSideColumns);
    EXPECT_EQ((std::vector<int>{2, 3, 1, 4, 5, 8, 105, 104, 101, 103, 102}), g_vecBoardColumns);
    EXPECT_EQ(wxString::FromUTF8("行权价"), g_mapBoardColumnNames[8]);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cols");
    {
        CDlgSetOptionCols dlg(frame);
        wxListCtrl* list = dlg.List();
        ASSERT_EQ(6, list->GetItemCount());
        // The chosen ones first, checked, in their order; then K线 unchecked.
        const int order[] = {2, 3, 1, 4, 5, 6};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(order[i], int(list->GetItemData(i)));
            EXPECT_EQ(i < 5, list->IsItemChecked(i));
        }
        // Checking K线 and confirming.
        list->CheckItem(5, true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dlg.OnConfirm(ok);
        EXPECT_EQ((std::vector<int>{2, 3, 1, 4, 5, 6}), g_vecSideColumns);
        EXPECT_EQ((std::vector<int>{2, 3, 1, 4, 5, 6, 8, 106, 105, 104, 101, 103, 102}), g_vecBoardColumns);
    }
    {
        CDlgSetOptionCols dlg(frame);
        wxListCtrl* list = dlg.List();
        // Reopened: the chosen columns first, checked, in their order.
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(list->IsItemChecked(i)) << i;
        EXPECT_EQ(6, int(list->GetItemData(5)));
        // Moving rows: the second up becomes the first; the first up and the last down change nothing.
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxCommandEvent up(wxEVT_BUTTON, CDlgSetOptionCols::kUpId), down(wxEVT_BUTTON, CDlgSetOptionCols::kDownId);
        dlg.OnMoveUp(up);
        EXPECT_EQ(3, int(list->GetItemData(0)));
        EXPECT_EQ(2, int(list->GetItemData(1)));
        dlg.OnMoveUp(up);
        EXPECT_EQ(3, int(list->GetItemData(0)));
        list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(5, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dlg.OnMoveDown(down);
        EXPECT_EQ(6, int(list->GetItemData(5)));
        // Nothing checked: an empty side and a board of 8 alone.
        for (int i = 0; i < list->GetItemCount(); ++i) list->CheckItem(i, false);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dlg.OnConfirm(ok);
        EXPECT_TRUE(g_vecSideColumns.empty());
        EXPECT_EQ((std::vector<int>{8}), g_vecBoardColumns);
    }
    frame->Destroy();
}
