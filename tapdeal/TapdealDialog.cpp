/*
 * Runs an order-entry window built around a price ladder, where clicks on cells send, store or
 * cancel orders for the contract in the edit field. Requests go to the terminal, and the answers
 * and pushes come back through OnApiMessage, which keeps them in members and redraws the grids
 * from there. LayoutLadder fixes the rows and their prices; RefreshLadder then writes the cells,
 * so a change of rows needs them in that order. Click settings, colour style and conditional
 * orders are shared across the process, and the conditional orders are accessed here under
 * windowListMutex.
 */
#include "tapdeal/TapdealDialog.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "platform/win/Clock.h"
#include "shared/RecordFill.h"
#include "tapdeal/CancelDialogs.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/InstrumentPicker.h"
#include "tapdeal/MainFrame.h"
#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealPictures.h"
#include "tapdeal/TapdealState.h"
#include "tapdeal/TapdealText.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"

using namespace tapdeal;

namespace {


// When set, this replaces the real keyboard state, so a test can simulate held modifier keys.
bool (*g_modifierReader)(int) = nullptr;
bool KeyDown(int key) { return g_modifierReader ? g_modifierReader(key) : wxGetKeyState(static_cast<wxKeyCode>(key)); }

// Both values belong to the process, not to a window: the first staggers the position of new
// windows, the second limits the arming warning to one showing.
int g_cascade = 0;
bool g_armWarningShown = false;

// The header menu's commands 32775 to 32780, moved under the toolkit's highest menu id (32766).
constexpr int kMenuIdShift = 10000;
// For example 32775 becomes 22775. OnMenu compares against these shifted values, so the menu and
// the handler must both use the constants.
constexpr int kMenuAutoWidths = 32775 - kMenuIdShift, kMenuCancelAll = 32776 - kMenuIdShift,
              kMenuCancelAllCond = 32778 - kMenuIdShift, kMenuBatchCancel = 32779 - kMenuIdShift,
              kMenuBatchCancelCond = 32780 - kMenuIdShift;

// The column order is relied on by index throughout: 0 to 3 are the buy side (traded, conditional,
// working, bid depth), 4 is the price, and 5 to 8 mirror them for the sell side.
const char* const kLadderTitles[9] = {"买成", "条件", "委托", "市场", "价格", "市场", "委托", "条件", "卖成"};

// The scheme group of a ladder column: its first entry.
int GroupOf(int col) {
    // The result is a base index: +0 and +1 are the header's back and text colours, +4 and +5
    // those of the data rows. Column 5 therefore takes entries 20 and 21 for its title and 24 and
    // 25 below it.
    if (col == 5) return 20;
    if (col == 4) return 28;
    if (col == 3) return 36;
    return 44;
}

template <typename T>
bool Read(const char* payload, int length, T& out) {
    // A longer payload is accepted and its tail ignored; callers that need an exact size compare
    // the length themselves. Copying with memcpy avoids any demand on the payload's alignment.
    if (!payload || length < static_cast<int>(sizeof(T))) return false;
    std::memcpy(&out, payload, sizeof(T));
    return true;
}

// The first record of a payload that is a positive multiple of the record.
template <typename T>
bool ReadFirst(const char* payload, int length, T& out) {
    return length > 0 && length % static_cast<int>(sizeof(T)) == 0 && Read(payload, length, out);
}

} // namespace

void SetModifierReaderForTest(bool (*reader)(int key)) { g_modifierReader = reader; }

// One instance serves all windows of the process. It is returned by reference because
// OnSettingsButton writes new settings through it.
OrderClickSettings& ProcessClickSettings() {
    static OrderClickSettings s;
    return s;
}

// The three timers share one wxEVT_TIMER handler, and OnTimer tells them apart by these ids, so
// the ids must stay distinct.
CTapdealDialog::CTapdealDialog() : m_popupTimer(this, 0x7F998877), m_pollTimer(this, 0x7F998876), m_quoteTimer(this, 0x7F998878) {
    m_scheme = State().colorScheme;
}

CTapdealDialog::~CTapdealDialog() {
    m_popupTimer.Stop();
    m_pollTimer.Stop();
    m_quoteTimer.Stop();
    // The grid holds a pointer to m_images and, as a child window, is destroyed by the base class
    // after the members are gone. Detaching the list here keeps it from pointing at a dead object.
    if (m_gridLadder) m_gridLadder->SetImageList(nullptr);
}

wxRect CTapdealDialog::Dlu(int x, int y, int w, int h) { return DialogRect(this, x, y, w, h); }

bool CTapdealDialog::CreateWindow() {
    if (!Create(nullptr, 130, U("一键下单 -- "), wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN))
        return false;
    SetFont(MakeMappedFont(9, U("宋体")));
    // OnPaint draws through wxAutoBufferedPaintDC, which requires this background style. It also
    // stops the system from erasing the background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    OnInitDialog();
    return true;
}

// Builds the window in a fixed order: controls, grid contents, requests to the terminal, event
// handlers, then size and colours. The final ApplyScheme, FillPositions and RefreshLadder touch
// all the grids, so they have to come after everything is created.
void CTapdealDialog::OnInitDialog() {
    SetIcon(TapdealIcon());
    SetClientSize(Dlu(0, 0, 297, 426).GetSize());
    // Template 130, control by control.
    const wxRect f = Dlu(0, 99, 297, 327);
    // Stays hidden and serves as a measure: OnPaint starts the grey lower panel at its top edge.
    m_frame1031 = new wxWindow(this, 1031, f.GetPosition(), f.GetSize());
    m_frame1031->Hide();
    const wxRect cap = Dlu(6, 8, 158, 13);
    m_caption = new wxStaticText(this, 1030, U("一键下单 -- "), cap.GetPosition(), cap.GetSize(), wxST_NO_AUTORESIZE);
    m_caption->SetFont(wxFont(wxFontInfo(wxSize(8, 16)).Bold().Family(wxFONTFAMILY_SWISS).FaceName(MapFontFace(U("宋体")))));
    const wxRect fixed = Dlu(174, 17, 56, 10);
    m_checkFixed = new wxCheckBox(this, 1009, U("价格列固定"), fixed.GetPosition(), fixed.GetSize());
    m_checkFixed->Hide();
    auto button = [&](int id, const wxRect& r, const wxSize& size) {
        auto* b = new wxBitmapButton(this, id, TapdealPicture(162), r.GetPosition(), size, wxBORDER_NONE);
        return b;
    };
    m_btnTop = button(1011, Dlu(261, 5, 12, 14), wxSize(16, 17));
    m_btnClose = button(3, Dlu(277, 3, 16, 16), wxSize(24, 24));
    m_btnArm = button(1003, Dlu(211, 4, 41, 16), wxSize(62, 23));
    const wxRect acc = Dlu(0, 25, 297, 32), pos = Dlu(0, 56, 297, 43);
    m_gridAccount = new CGridCtrl(this, 1016, acc.GetPosition(), acc.GetSize());
    m_gridPositions = new CGridCtrl(this, 1017, pos.GetPosition(), pos.GetSize());
    const wxRect l1 = Dlu(5, 105, 17, 8), l2 = Dlu(121, 105, 17, 8);
    new wxStaticText(this, wxID_ANY, U("合约"), l1.GetPosition(), l1.GetSize());
    new wxStaticText(this, wxID_ANY, U("手数"), l2.GetPosition(), l2.GetSize());
    const wxRect ei = Dlu(24, 103, 89, 12), eq = Dlu(140, 103, 46, 13), sp = Dlu(176, 104, 10, 12);
    m_editInstrument = new wxTextCtrl(this, 1004, wxString(), ei.GetPosition(), wxSize(ei.width, -1));
    m_editQuantity = new wxTextCtrl(this, 1007, wxString(), eq.GetPosition(), wxSize(eq.width - sp.width, -1));
    // The toolkit's spin control needs its whole size (its two arrows side by side); the
    // settings button moves right of it when it reaches further than the template's field.
    m_spin = new wxSpinButton(this, 1014, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    const wxSize spin = m_spin->GetBestSize();
    // Adding half the height difference centres the arrows on the edit: with an edit 24 high and
    // arrows 30 high the spin control starts 3 pixels above eq.y.
    m_spin->SetSize(m_editQuantity->GetRect().GetRight() + 1, eq.y + (m_editQuantity->GetSize().y - spin.y) / 2, spin.x, spin.y);
    const wxRect set = Dlu(193, 103, 11, 11);
    const int gap = set.x - eq.GetRight();
    m_btnSettings = button(1027, wxRect(std::max(set.x, m_spin->GetRect().GetRight() + gap), set.y, set.width, set.height),
                           wxSize(32, 21));
    const wxRect lad = Dlu(0, 119, 297, 307);
    m_gridLadder = new CGridCtrl(this, 1000, lad.GetPosition(), lad.GetSize());
    m_ladderLeft = lad.x;
    m_ladderTop = lad.y;

    // Lock images 0 to 3 from bitmaps 176, 175, 178, 177.
    for (int r : {176, 175, 178, 177}) m_images.Add(TapdealPicture(r), wxColour(255, 255, 255));
    SetButtonBitmaps();
    m_pInstrumentList = new CInstrumentIDListDialog(this);
    m_pInstrumentList->OnInitDialog();
    m_pQtyList = new CQtyListDialog(this);
    m_pQtyList->OnInitDialog();
    m_editInstrument->SetMaxLength(60);
    // Four digits match the upper limit of 9999 for a quantity.
    m_editQuantity->SetMaxLength(4);
    m_editQuantity->ChangeValue("1");

    // The account summary.
    CGridCtrl* a = m_gridAccount;
    a->SetDefaultHeight(20);
    a->SetDefaultMargin(3);
    a->AllowEditing(false);
    a->AllowSelection(false);
    a->SetRowCount(2);
    a->SetFixedRows(1);
    a->SetColumnCount(4);
    const char* heads[4] = {"动态权益", "可用资金", "冻结资金", "盈亏"};
    for (int c = 0; c < 4; ++c) {
        a->SetColumnWidth(c, 100);
        a->SetCellText(0, c, U(heads[c]));
    }
    a->Enable(false);
    // The positions.
    CGridCtrl* p = m_gridPositions;
    p->SetDefaultHeight(20);
    p->SetDefaultMargin(3);
    p->AllowEditing(false);
    p->AllowSelection(false);
    p->SetRowCount(1);
    p->SetFixedRows(1);
    p->SetColumnCount(7);
    const char* pheads[7] = {"合约", "买卖", "持仓", "可平昨量", "可平今量", "持仓均价", "持仓盈亏"};
    const int widths[7] = {65, 42, 50, 68, 68, 81, 99};
    for (int c = 0; c < 7; ++c) {
        p->SetCellText(0, c, U(pheads[c]));
        // A negative weight means no width of its own, and the column takes the default, for
        // example 65 for the first one.
        p->SetColumnWidth(c, m_positionWeights[c] >= 0 ? m_positionWeights[c] : widths[c]);
    }
    // The ladder.
    CGridCtrl* g = m_gridLadder;
    g->SetDefaultHeight(24);
    g->SetDefaultMargin(0);
    g->AllowEditing(false);
    g->AllowSelection(false);
    g->AllowColumnResize(true);
    g->AllowRowResize(false);
    g->SetFocusFrame(false);
    g->SetTitleTips(false);
    g->SetColumnCount(kLadderColumns);
    g->SetRowCount(20);
    // Grid row 0 holds the titles and row 1 the totals and the lock image. Data row k of the
    // layout sits at grid row k + kLadderFixedRows, an offset that cell access has to add.
    g->SetFixedRows(kLadderFixedRows);
    for (int c = 0; c < kLadderColumns; ++c) {
        g->SetCellText(0, c, U(kLadderTitles[c]));
        g->SetColumnWidth(c, m_ladderWeights[c]);
    }
    g->SetImageList(&m_images);
    GridCellInfo img;
    img.row = 1;
    img.col = 4;
    img.mask = GVIF_IMAGE;
    img.image = 0;
    g->SetCellInfo(&img);
    m_spin->SetRange(1, 9999);
    m_spin->SetValue(1);

    // The account ids, the two one-byte settings and the quick quantities.
    SendRequest(PLUSIN_CMD_QRY_ACCOUNT_ID, nullptr, 0);
    ReqAccountId();
    ReqOrderSetting1();
    ReqOrderSetting2();
    ReqOrderSettingRecord();

    // The fallback of 24 equals the default height set above and keeps the size sums meaningful if
    // the grid reports no height.
    const int rowHeight = g->GetRowHeight(2) > 0 ? g->GetRowHeight(2) : 24;
    const wxSize outer = GetSize(), client = GetClientSize();
    // The difference between outer and client width is the window border. The 450 is the same
    // floor that OnSize applies to the ladder's width, so the ladder is not cut off at the
    // smallest window.
    m_nMinTrackWidth = 2 * m_ladderLeft + (outer.x - client.x) + 450;
    m_nMinTrackHeight = 21 * rowHeight + g->GetFixedRowsHeight() + m_ladderTop + 10;
    SetMinSize(wxSize(m_nMinTrackWidth, m_nMinTrackHeight));

    Bind(wxEVT_CLOSE_WINDOW, &CTapdealDialog::OnClose, this);
    Bind(wxEVT_SIZE, &CTapdealDialog::OnSize, this);
    Bind(wxEVT_PAINT, &CTapdealDialog::OnPaint, this);
    // Bound for id 1000 alone, so clicks on the account and position grids do not reach the ladder
    // code.
    Bind(wxEVT_GRID_NOTIFY, &CTapdealDialog::OnGridNotify, this, 1000);
    Bind(wxEVT_CHAR_HOOK, &CTapdealDialog::OnCharHook, this);
    Bind(wxEVT_LEFT_DOWN, &CTapdealDialog::OnMouse, this);
    Bind(wxEVT_MOTION, &CTapdealDialog::OnMouse, this);
    Bind(wxEVT_TIMER, &CTapdealDialog::OnTimer, this);
    Bind(wxEVT_MENU, &CTapdealDialog::OnMenu, this);
    m_btnClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCloseButton(); });
    m_btnArm->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnArmButton(); });
    m_btnTop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnKeepOnTopButton(); });
    m_btnSettings->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSettingsButton(); });
    m_checkFixed->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        OnRelayout();
        m_dPrevOrderHigh = m_dPrevOrderLow = UNSET_DOUBLE;
    });
    // The quantity lives in the edit field, not in the spin control. Vetoing keeps the control's
    // own value where it is, so it never reaches an end of its range and both arrows go on
    // working.
    m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnQuantitySpin(1); e.Veto(); });
    m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnQuantitySpin(-1); e.Veto(); });
    m_editInstrument->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnInstrumentChanged(); });
    m_editInstrument->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        ShowInstrumentList();
    });
    // Skip lets the edit field handle the press as usual, so the caret still moves to the clicked
    // place before the list appears.
    m_editQuantity->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        ShowQuantityList();
    });
    m_editQuantity->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        // Digits, control characters such as backspace, Delete and the special keys above
        // WXK_START pass; any other key is swallowed because Skip is not called. Ctrl+V counts as
        // a control character, so pasted text can hold letters, and a ladder click tests the
        // quantity again.
        const int k = e.GetKeyCode();
        if ((k >= '0' && k <= '9') || k < WXK_SPACE || k == WXK_DELETE || k > WXK_START) e.Skip();
    });

    m_popupTimer.Start(50);
    m_pollTimer.Start(500);
    const int n = g_cascade++;
    // Each new window is shifted from the last and starts over after ten: the twelfth has n = 11
    // and goes to (32, 24), the same place as the second.
    Move(32 * (n % 10), 24 * (n % 10));
    const ProcessState& s = State();
    // A stored size counts only when both sides reach the minimum. As wxEVT_SIZE is already bound,
    // the change of size also runs the layout in OnSize.
    if (s.dlgWidth >= m_nMinTrackWidth && s.dlgHeight >= m_nMinTrackHeight) SetSize(s.dlgWidth, s.dlgHeight);
    // Every new window switches the process to the dark style.
    m_nColorStyle = 2;
    m_scheme = SchemeOfStyle(2);
    State().colorStyle = 2;
    State().colorScheme = m_scheme;
    ApplyScheme();
    FillPositions();
    RefreshLadder(m_bLocked != 0, true);
}

// --- Texts and caption

void CTapdealDialog::SetInstrumentText(const std::string& instrument) {
    // SetValue raises the text event, so this runs OnInstrumentChanged just as typing does, with
    // its requests and its new subscription.
    if (m_editInstrument) m_editInstrument->SetValue(qm::GbkToWx(instrument));
}

void CTapdealDialog::SetCaption(const wxString& caption) {
    if (m_caption) m_caption->SetLabel(caption);
    SetTitle(caption);
}

wxString CTapdealDialog::InstrumentText() const { return m_editInstrument ? m_editInstrument->GetValue() : wxString(); }
wxString CTapdealDialog::CaptionText() const { return m_caption ? m_caption->GetLabel() : wxString(); }
// The cut at 63 works on GBK bytes, not characters, and leaves room for a terminator in the
// 64-byte request field.
std::string CTapdealDialog::EditInstrument() const { return qm::WxToGbk(InstrumentText()).substr(0, 63); }

void CTapdealDialog::LayoutForClientSize() {
    // OnSize reads the real client size and not the event's, so a hand-made event is enough to run
    // the whole layout without a change of size.
    wxSizeEvent e(GetSize());
    OnSize(e);
}

// --- Pictures and colours

void CTapdealDialog::SetButtonBitmaps() {
    // Style 2 is the dark one; any other value takes the light pictures.
    const bool dark = m_nColorStyle == 2;
    m_btnClose->SetBitmap(TapdealPicture(dark ? 163 : 162));
    m_btnTop->SetBitmap(TapdealPicture(dark ? (m_bKeepOnTop ? 166 : 167) : (m_bKeepOnTop ? 164 : 165)));
    m_btnArm->SetBitmap(TapdealPicture(dark ? (m_bArmed ? 170 : 171) : (m_bArmed ? 168 : 169)));
    m_btnSettings->SetBitmap(TapdealPicture(dark ? 173 : 172));
}

// Repaints everything from m_scheme, so callers set m_scheme first. They follow with FillPositions
// and RefreshLadder, because the recolouring wipes the marked current-price row and the per-cell
// colours of the positions.
void CTapdealDialog::ApplyScheme() {
    const int32_t* e = m_scheme.entries;
    SetButtonBitmaps();
    SetBackgroundColour(Rgb(e[1]));
    m_caption->SetBackgroundColour(Rgb(e[1]));
    m_caption->SetForegroundColour(*wxWHITE);
    m_btnTop->SetBackgroundColour(Rgb(e[1]));
    m_btnClose->SetBackgroundColour(Rgb(e[1]));
    for (wxWindow* w : GetChildren())
        if (auto* t = dynamic_cast<wxStaticText*>(w); t && t != m_caption) {
            // The same grey that OnPaint uses for the lower panel, so the labels blend into it.
            t->SetBackgroundColour(wxColour(0xE1, 0xE0, 0xE0));
            t->SetForegroundColour(*wxBLACK);
        }
    m_btnArm->SetBackgroundColour(wxColour(0xE1, 0xE0, 0xE0));
    m_btnSettings->SetBackgroundColour(wxColour(0xE1, 0xE0, 0xE0));
    auto colourGrid = [&](CGridCtrl* g, int head, int data) {
        for (int r = 0; r < g->GetRowCount(); ++r)
            for (int c = 0; c < g->GetColumnCount(); ++c) {
                const bool fixed = r < g->GetFixedRows();
                g->SetCellBackColor(r, c, e[fixed ? head : data]);
                // Colours come in pairs, the background at the index and the text right after it:
                // the account grid's header uses entries 4 and 5, its data 8 and 9.
                g->SetCellTextColor(r, c, e[(fixed ? head : data) + 1]);
            }
        g->SetBackgroundColor(e[data]);
    };
    colourGrid(m_gridAccount, 4, 8);
    colourGrid(m_gridPositions, 12, 16);
    ColourLadder();
    FillAccountSummary();
    Refresh();
}

// Gives all cells their plain colours, including the current-price row, whose highlight is lost
// until RefreshLadder sets it again.
void CTapdealDialog::ColourLadder() {
    CGridCtrl* g = m_gridLadder;
    const int32_t* e = m_scheme.entries;
    for (int r = 0; r < g->GetRowCount(); ++r)
        for (int c = 0; c < kLadderColumns; ++c) {
            const int grp = GroupOf(c);
            if (r == 0) {
                g->SetCellBackColor(r, c, e[grp]);
                g->SetCellTextColor(r, c, e[grp + 1]);
            } else if (r == 1) {
                g->SetCellBackColor(r, c, e[30]);
                g->SetCellTextColor(r, c, e[31]);
            } else {
                g->SetCellBackColor(r, c, e[grp + 4]);
                g->SetCellTextColor(r, c, e[grp + 5]);
                if (c == 4) {
                    const int k = r - kLadderFixedRows;
                    // Neighbouring price rows alternate: k = 0 takes entry 32, k = 1 entry 34, k =
                    // 2 entry 32 again. RefreshLadder repeats this formula when it takes the
                    // highlight off a row, so the two must agree.
                    g->SetCellBackColor(r, c, e[(k + 1) % 2 == 0 ? 34 : 32]);
                    // Without rows there is no price to compare with the reference, and the text
                    // keeps the group's colour.
                    if (m_layout.rows > 0) g->SetCellTextColor(r, c, LadderPriceColour(PriceOfRow(m_layout, k), m_layout.reference));
                }
            }
        }
    g->SetBackgroundColor(e[44 + 4]);
    // The lock image of the style.
    GridCellInfo img;
    img.row = 1;
    img.col = 4;
    img.mask = GVIF_IMAGE;
    // The image index is built from style and lock: 0 and 1 are the light open and locked
    // pictures, 2 and 3 the dark ones, so dark and locked gives 2 + 1 = 3. FillTotalsRow uses the
    // same sum.
    img.image = (m_nColorStyle == 2 ? 2 : 0) + (m_bLocked ? 1 : 0);
    g->SetCellInfo(&img);
}

// Besides this window's own copy, the style is stored in the process state. Styles 1 and 2 arrive
// here from OnSettingReply.
void CTapdealDialog::ApplyColorStyle(int style) {
    m_nColorStyle = style;
    m_scheme = SchemeOfStyle(style);
    State().colorStyle = style;
    State().colorScheme = m_scheme;
    ApplyScheme();
    FillPositions();
    RefreshLadder(m_bLocked != 0, true);
}

// --- The ladder

void CTapdealDialog::LayoutLadder(bool locked) {
    CGridCtrl* g = m_gridLadder;
    const int rowHeight = g->GetRowHeight(2) > 0 ? g->GetRowHeight(2) : 24;
    int n = LadderRowsThatFit(g->GetClientSize().y, g->GetFixedRowsHeight(), rowHeight, locked);
    // Without a usable tick the rows could not be spaced, so the ladder shrinks to its fixed rows
    // and RefreshLadder then has nothing to draw.
    if (!UsableTick(m_instrument.PriceTick)) n = 0;
    if (n + kLadderFixedRows != g->GetRowCount()) g->SetRowCount(n + kLadderFixedRows);
    // The flag is carried over LayoutRows, so laying out never changes whether a quote has
    // arrived.
    const int32_t has = m_layout.hasQuote;
    m_prevLayout = LadderLayout();
    LayoutRows(m_layout, n, m_lastQuote, m_instrument.PriceTick);
    m_layout.hasQuote = has;
    ColourLadder();
    // The previous layout now describes the rows just painted, so RefreshLadder restores the
    // colours of a row that really exists with these prices.
    m_prevLayout = m_layout;
}

void CTapdealDialog::SetLadderCell(int dataRow, int col, const wxString& text) {
    // Rows outside the layout are dropped silently. This lets RefreshLadder pass the row computed
    // for a depth price without testing it first.
    if (dataRow < 0 || dataRow >= m_layout.rows) return;
    m_gridLadder->SetCellText(dataRow + kLadderFixedRows, col, text);
}

void CTapdealDialog::RefreshLadder(bool locked, bool repaint) {
    // Nothing is drawn before the first quote or without rows. After that the text cells are
    // emptied and written anew from the stored quote, the working volumes, the trades and the
    // conditional orders, so a call at any time shows the current state.
    if (!m_layout.hasQuote || m_layout.rows <= 0) return;
    CGridCtrl* g = m_gridLadder;
    const int32_t* e = m_scheme.entries;
    // The previous current-price row gets its plain colours back.
    const int prev = m_prevLayout.centre;
    // The previous centre is tested against the present row count because the ladder may have
    // become shorter since it was stored.
    if (m_prevLayout.rows > 0 && prev >= 0 && prev < m_layout.rows) {
        g->SetCellBackColor(prev + kLadderFixedRows, 4, e[(prev + 1) % 2 == 0 ? 34 : 32]);
        g->SetCellTextColor(prev + kLadderFixedRows, 4,
                            LadderPriceColour(PriceOfRow(m_prevLayout, prev), m_prevLayout.reference));
    }
    bool relaid = false;
    const int r = PlaceCurrentRow(m_layout, m_lastQuote, m_instrument.PriceTick, locked, &relaid);
    // When the rows have moved to other prices, the text colours that depend on price against
    // reference are stale in every row.
    if (relaid) ColourLadder();
    // The later steps write just the cells that have a value, so old numbers would stay visible
    // without this clearing.
    for (int k = 0; k < m_layout.rows; ++k)
        for (int c = 0; c < kLadderColumns; ++c) g->SetCellText(k + kLadderFixedRows, c, wxString());
    for (int k = 0; k < m_layout.rows; ++k) {
        const double price = PriceOfRow(m_layout, k);
        wxString text = FormatPrice(price, m_instrument.PriceTick);
        // With tick 1, price 3512 and a current volume of 7 the cell reads "@3512 7". A negative
        // volume means none is known, and the number is left out.
        if (k == r)
            text = wxString::Format("@%s %s", text, m_nCurrentVolume >= 0 ? wxString::Format("%d", m_nCurrentVolume) : wxString());
        SetLadderCell(k, 4, text);
        // The maps use the text of PriceKey as key instead of the double, so a price computed from
        // the row and one received from the terminal can meet although their last bits differ.
        const auto pending = m_mapPendingVolumes.find(PriceKey(price));
        if (pending != m_mapPendingVolumes.end()) {
            if (pending->second.first > 0) SetLadderCell(k, 2, wxString::Format("%d", pending->second.first));
            if (pending->second.second > 0) SetLadderCell(k, 6, wxString::Format("%d", pending->second.second));
        }
    }
    if (r >= 0 && r < m_layout.rows) {
        // Comes after the recolouring above, which would otherwise paint over the highlight.
        g->SetCellBackColor(r + kLadderFixedRows, 4, e[52]);
        g->SetCellTextColor(r + kLadderFixedRows, 4, e[53]);
    }
    const PlatformStru_DepthMarketData& q = m_lastQuote;
    const double bids[5] = {q.BidPrice1, q.BidPrice2, q.BidPrice3, q.BidPrice4, q.BidPrice5};
    const double asks[5] = {q.AskPrice1, q.AskPrice2, q.AskPrice3, q.AskPrice4, q.AskPrice5};
    const int bidVols[5] = {q.BidVolume1, q.BidVolume2, q.BidVolume3, q.BidVolume4, q.BidVolume5};
    const int askVols[5] = {q.AskVolume1, q.AskVolume2, q.AskVolume3, q.AskVolume4, q.AskVolume5};
    for (int i = 0; i < 5; ++i) {
        // An unset price level is skipped. A volume of -1 at a valid price shows as a dash.
        if (!NoValue(bids[i])) SetLadderCell(RowOfPrice(m_layout, bids[i]), 3, FormatIntOrDash(bidVols[i]));
        if (!NoValue(asks[i])) SetLadderCell(RowOfPrice(m_layout, asks[i]), 5, FormatIntOrDash(askVols[i]));
    }
    FillTradedColumns();
    FillConditionalColumns();
    FillTotalsRow();
    m_prevLayout = m_layout;
    if (repaint) g->Refresh();
}

void CTapdealDialog::ScrollLadderToPrice() {
    CGridCtrl* g = m_gridLadder;
    const int rowHeight = g->GetRowHeight(2) > 0 ? g->GetRowHeight(2) : 24;
    // Whole rows below the fixed ones. With 20 visible, centre 50 and row height 24 the position
    // is (50 - 10) * 24 = 960, which puts the price in the middle; near the top the result is held
    // at 0.
    const int visible = (g->GetClientSize().y - g->GetFixedRowsHeight()) / rowHeight;
    if (m_layout.rows <= visible) return;
    const int pos = std::max(0, (m_layout.centre - visible / 2) * rowHeight);
    g->SetScrollPosition(SB_VERT, pos);
}

void CTapdealDialog::FillConditionalColumns() {
    std::map<std::string, std::pair<int, int>> sums;
    {
        // The lock covers just the adding up. The grid is written from the local sums afterwards,
        // so other users of the list do not wait for drawing.
        std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
        if (const ConditionalOrders* orders = ConditionalOrdersOf(EditInstrument()))
            for (const auto& o : *orders) {
                // Several orders at one price add up, buys and sells apart: buys of 2 and 3 lots
                // show as 5 in column 1.
                auto& s = sums[PriceKey(o.second.triggerPrice)];
                (o.second.buy ? s.first : s.second) += o.second.volume;
            }
    }
    for (int k = 0; k < m_layout.rows; ++k) {
        SetLadderCell(k, 1, wxString());
        SetLadderCell(k, 7, wxString());
        const auto it = sums.find(PriceKey(PriceOfRow(m_layout, k)));
        if (it == sums.end()) continue;
        if (it->second.first > 0) SetLadderCell(k, 1, wxString::Format("%d", it->second.first));
        if (it->second.second > 0) SetLadderCell(k, 7, wxString::Format("%d", it->second.second));
    }
}

void CTapdealDialog::FillTradedColumns() {
    for (int k = 0; k < m_layout.rows; ++k) {
        // Both cells are emptied first because a price may have left the maps, for example when a
        // fresh trade list replaced them.
        SetLadderCell(k, 0, wxString());
        SetLadderCell(k, 8, wxString());
        const std::string key = PriceKey(PriceOfRow(m_layout, k));
        auto b = m_mapTradedBuy.find(key);
        if (b != m_mapTradedBuy.end()) SetLadderCell(k, 0, wxString::Format("%d", b->second));
        auto s = m_mapTradedSell.find(key);
        if (s != m_mapTradedSell.end()) SetLadderCell(k, 8, wxString::Format("%d", s->second));
    }
}

void CTapdealDialog::FillTotalsRow() {
    CGridCtrl* g = m_gridLadder;
    if (g->GetRowCount() < 2) return;
    for (int c = 0; c < kLadderColumns; ++c) {
        g->SetCellText(1, c, wxString());
        g->SetCellBackColor(1, c, m_scheme.entries[30]);
        g->SetCellTextColor(1, c, m_scheme.entries[31]);
    }
    const PlatformStru_DepthMarketData& q = m_lastQuote;
    // Adds up the known volumes: values of zero or less and the unset mark are passed over, so 10,
    // -1, 5, unset, 0 gives 15.
    auto sum5 = [](std::initializer_list<int> v) {
        int s = 0;
        for (int x : v)
            if (x > 0 && x != UNSET_INT) s += x;
        return s;
    };
    const int asks = sum5({q.AskVolume1, q.AskVolume2, q.AskVolume3, q.AskVolume4, q.AskVolume5});
    const int bids = sum5({q.BidVolume1, q.BidVolume2, q.BidVolume3, q.BidVolume4, q.BidVolume5});
    if (asks > 0) g->SetCellText(1, 5, wxString::Format("%d", asks));
    if (bids > 0) g->SetCellText(1, 3, wxString::Format("%d", bids));
    // The sum runs over the whole map, so working orders at prices outside the visible rows count
    // too, and the total can exceed what the column shows.
    int pendBuy = 0, pendSell = 0;
    for (const auto& p : m_mapPendingVolumes) {
        pendBuy += std::max(0, p.second.first);
        pendSell += std::max(0, p.second.second);
    }
    if (pendBuy > 0) g->SetCellText(1, 2, wxString::Format("%d", pendBuy));
    if (pendSell > 0) g->SetCellText(1, 6, wxString::Format("%d", pendSell));
    int condBuy = 0, condSell = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(State().windowListMutex);
        if (const ConditionalOrders* orders = ConditionalOrdersOf(EditInstrument()))
            for (const auto& o : *orders) (o.second.buy ? condBuy : condSell) += o.second.volume;
    }
    int tradedBuy = 0, tradedSell = 0;
    for (const auto& t : m_mapTradedBuy) tradedBuy += t.second;
    for (const auto& t : m_mapTradedSell) tradedSell += t.second;
    // Conditional and traded totals are written even when zero, while the depth and working totals
    // above stay blank at zero.
    g->SetCellText(1, 1, wxString::Format("%d", condBuy));
    g->SetCellText(1, 7, wxString::Format("%d", condSell));
    g->SetCellText(1, 0, wxString::Format("%d", tradedBuy));
    g->SetCellText(1, 8, wxString::Format("%d", tradedSell));
    // The lock image stays in the price header.
    GridCellInfo img;
    img.row = 1;
    img.col = 4;
    img.mask = GVIF_IMAGE;
    img.image = (m_nColorStyle == 2 ? 2 : 0) + (m_bLocked ? 1 : 0);
    g->SetCellInfo(&img);
}

void CTapdealDialog::FillAccountSummary() {
    CGridCtrl* g = m_gridAccount;
    if (!g) return;
    const PlatformStru_TradingAccountInfo& a = m_account;
    // Funds the terminal cannot work out yet (rates still to come) carry the "no value" mark.
    const double profit = NoValue(a.CloseProfit)      ? a.CloseProfit
                          : NoValue(a.PositionProfit) ? a.PositionProfit
                                                      : a.CloseProfit + a.PositionProfit;
    g->SetCellText(1, 0, AmountOrDash(a.DynamicProfit));
    g->SetCellText(1, 1, AmountOrDash(a.Available));
    g->SetCellText(1, 2, AmountOrDash(a.FrozenCash));
    g->SetCellText(1, 3, AmountOrDash(profit));
    // The profit handed over may be the no-value mark, which the computation above passes through
    // instead of adding it to a real number.
    g->SetCellTextColor(1, 3, AmountColour(profit));
    g->Refresh();
}

void CTapdealDialog::FillPositions() {
    CGridCtrl* g = m_gridPositions;
    if (!g) return;
    // The row count follows m_nPositions, which OnApiMessage limits to two. Rows may be new here,
    // so their colours are set again on each call.
    g->SetRowCount(1 + m_nPositions);
    for (int i = 0; i < m_nPositions; ++i) {
        const PlatformStru_Position& p = m_positions[i];
        const int r = i + 1;
        for (int c = 0; c < 7; ++c) {
            g->SetCellBackColor(r, c, m_scheme.entries[16]);
            g->SetCellTextColor(r, c, m_scheme.entries[17]);
        }
        g->SetCellText(r, 0, qm::GbkToWx(p.InstrumentID, sizeof p.InstrumentID));
        // Just '2' counts as long. '3' gets the short label and anything else the net label, and
        // both use the second colour.
        const bool isLong = p.PosiDirection == '2';
        g->SetCellText(r, 1, U(isLong ? "买  " : p.PosiDirection == '3' ? "  卖" : "净持仓"));
        g->SetCellTextColor(r, 1, isLong ? 0x0000FF : 0x00A000);
        g->SetCellText(r, 2, FormatIntOrDash(p.Position));
        g->SetCellText(r, 3, FormatIntOrDash(p.CanCloseYdVolume));
        g->SetCellText(r, 4, FormatIntOrDash(p.CanCloseTodayVolume));
        g->SetCellText(r, 5, FormatPrice(p.AveragePositionPrice, m_instrument.PriceTick));
        g->SetCellText(r, 6, AmountOrDash(p.PositionProfit));
        g->SetCellTextColor(r, 6, NoValue(p.PositionProfit) ? 0x000000 : p.PositionProfit > 0 ? 0x0000FF : 0x00A000);
        g->SetRowHeight(r, 20);
    }
    // Two positions fill the table's height.
    const int third = (g->GetClientSize().y - 4) / 3;
    if (m_nPositions == 2 && third > 20)
        for (int r = 0; r < 3; ++r) g->SetRowHeight(r, third);
    g->Refresh();
}

// --- Housekeeping

void CTapdealDialog::OnSize(wxSizeEvent& e) {
    e.Skip();
    // The ladder is created after the other two grids, so its presence means that all three can be
    // resized.
    if (!m_gridLadder) return;
    const wxSize client = GetClientSize();
    const int left = m_ladderLeft;
    const int rowHeight = m_gridLadder->GetRowHeight(2) > 0 ? m_gridLadder->GetRowHeight(2) : 24;
    const int width = std::max(client.x - 2 * left, 450);
    // The ladder keeps room for its fixed rows and seven data rows even when the window is lower;
    // the excess is clipped.
    const int height = std::max(m_gridLadder->GetFixedRowsHeight() + 7 * rowHeight + 4, client.y - m_ladderTop);
    m_gridLadder->SetSize(left, m_ladderTop, width, height);
    m_gridAccount->SetSize(m_gridAccount->GetPosition().x, m_gridAccount->GetPosition().y, client.x - 2 * left,
                           m_gridAccount->GetSize().y);
    m_gridPositions->SetSize(m_gridPositions->GetPosition().x, m_gridPositions->GetPosition().y, client.x - 2 * left,
                             m_gridPositions->GetSize().y);
    m_gridAccount->StretchColumnsToFit();
    // The summary's two rows fill its height.
    const int half = (m_gridAccount->GetClientSize().y - 4) / 2;
    if (half > 0) {
        m_gridAccount->SetRowHeight(0, half);
        m_gridAccount->SetRowHeight(1, half);
    }
    // The three buttons are placed from right to left, each measured from the one just moved, so
    // the order of these moves matters.
    const int closeX = client.x - (left + 6) - m_btnClose->GetSize().x;
    m_btnClose->Move(closeX, m_btnClose->GetPosition().y);
    m_btnTop->Move(closeX - 10 - m_btnTop->GetSize().x, m_btnTop->GetPosition().y);
    m_btnArm->Move(m_btnTop->GetPosition().x - 10 - m_btnArm->GetSize().x, m_btnArm->GetPosition().y);
    // The new height may allow another number of rows, so the layout comes before the cells are
    // written.
    LayoutLadder(m_bLocked != 0);
    RefreshLadder(m_bLocked != 0, false);
    // Shares the width by weight, and the rest column takes what the integer division leaves over:
    // three equal weights and a total of 100 give 33, 33 and 34. If the weights sum to zero or
    // less, as with all of them unset, the present widths stay.
    auto spread = [](CGridCtrl* g, const int32_t* weights, int count, int total, int rest) {
        int sum = 0;
        for (int i = 0; i < count; ++i) sum += weights[i];
        if (sum <= 0) return;
        int used = 0;
        for (int i = 0; i < count; ++i) {
            if (i == rest) continue;
            const int w = total * weights[i] / sum;
            g->SetColumnWidth(i, w);
            used += w;
        }
        g->SetColumnWidth(rest, std::max(0, total - used));
    };
    spread(m_gridLadder, m_ladderWeights, 9, client.x - 2 * left - 4, 4);
    spread(m_gridPositions, m_positionWeights, 7, client.x - 2 * left - 4, 6);
    m_gridLadder->Refresh();
    // Another row count can bring other prices into view, and their working volumes have to be
    // asked for.
    if (m_layout.hasQuote && !m_strInstrumentID.empty()) {
        RequestPendingBothSides();
    }
    Refresh();
}

void CTapdealDialog::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(Rgb(m_scheme.entries[1])));
    dc.Clear();
    // The panel reaches from the hidden frame's top to the bottom of the client area, whatever the
    // present window height.
    const wxRect f = m_frame1031 ? wxRect(m_frame1031->GetPosition(), GetClientSize() - wxSize(0, m_frame1031->GetPosition().y))
                                 : wxRect();
    dc.SetBrush(wxBrush(wxColour(0xE1, 0xE0, 0xE0)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(f);
}

// m_dragFrom is the pressed point in window coordinates. The window moves by the pointer's
// distance from it, so pressing at (10, 5) and dragging to (14, 5) moves it 4 pixels right. The
// point is then under the pointer again and needs no update.
void CTapdealDialog::OnMouse(wxMouseEvent& e) {
    // Dragged by any free place as by a caption.
    if (e.LeftDown()) m_dragFrom = e.GetPosition();
    else if (e.Dragging() && e.LeftIsDown()) Move(GetPosition() + e.GetPosition() - m_dragFrom);
    e.Skip();
}

void CTapdealDialog::OnCharHook(wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) {
        OnCloseButton();
        return;
    }
    // Down leads from the edit field into the open list. This has to be caught in the char hook,
    // before the edit field gets the key.
    if (e.GetKeyCode() == WXK_DOWN && FindFocus() == m_editInstrument && m_pInstrumentList && m_pInstrumentList->IsShown()) {
        m_pInstrumentList->OnSetFocusToList();
        return;
    }
    e.Skip();
}

// The event is not skipped, so the toolkit's default close handling does not run and the window is
// hidden instead.
void CTapdealDialog::OnClose(wxCloseEvent&) { OnCloseButton(); }

void CTapdealDialog::OnCloseButton() {
    // Escape, the button and the system close can all lead here, and the work below must be done
    // once.
    if (m_bClosing) return;
    UnsubscribeQuote(EditInstrument());
    m_popupTimer.Stop();
    m_pollTimer.Stop();
    m_quoteTimer.Stop();
    // From here on OnApiMessage drops whatever still arrives for this window, and
    // SayWhyNothingGoes refuses clicks without a box.
    m_bClosing = true;
    if (m_pInstrumentList) m_pInstrumentList->Hide();
    if (m_pQtyList) m_pQtyList->Hide();
    Hide();
    // The frame is told through a queued event, so whatever it does with this window happens after
    // the current handler has returned.
    if (CMainFrame* frame = MainFrame())
        wxQueueEvent(frame, new ApiMsgEvent(EVT_TAPDEAL_DIALOG_CLOSE, ApiMsgBlock(), this));
}

// --- Commands

void CTapdealDialog::OnArmButton() {
    // Arming is refused, with a message, when no order could go out. Disarming skips this test and
    // works at all times.
    if (!m_bArmed && SayWhyNothingGoes()) return;
    m_bArmed = !m_bArmed;
    SetButtonBitmaps();
    if (m_bArmed && !g_armWarningShown) {
        g_armWarningShown = true;
        TapdealMessageBox(this,
                          U("一键下单功能已激活，在相关区域的点击会直接生成报单或撤单，\n不会再弹出确认提示。"
                            "请确认您已了解相关使用说明及风险揭示。\n如有疑问，请联系客服\n"),
                          U("一键下单 提示"), wxOK | wxICON_WARNING);
    }
}

void CTapdealDialog::OnKeepOnTopButton() {
    m_bKeepOnTop = !m_bKeepOnTop;
    SetButtonBitmaps();
    SetWindowStyleFlag(m_bKeepOnTop ? GetWindowStyleFlag() | wxSTAY_ON_TOP : GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
    Show();
}

void CTapdealDialog::OnRelayout() {
    // The layout has to come before the cells, and scrolling comes last because it uses the centre
    // row that the refresh has placed.
    LayoutLadder(m_bLocked != 0);
    RefreshLadder(m_bLocked != 0, true);
    if (m_bLocked) ScrollLadderToPrice();
}

void CTapdealDialog::OnSettingsButton() {
    CDlgOrderSetting dlg(this);
    OrderClickSettings& global = ProcessClickSettings();
    // The dialog edits a copy, so leaving it without OK changes nothing. With OK the result goes
    // either to this window alone or to the settings shared by the process, depending on the
    // choice made in the dialog.
    dlg.m_result = m_bOwnSettings ? m_ownSettings : global;
    dlg.m_nOffset = dlg.m_result.offset;
    dlg.m_bOwnSettings = m_bOwnSettings;
    dlg.OnInitDialog();
    if (dlg.ShowModal() != wxID_OK) return;
    if (dlg.m_bOwnSettings)
        m_ownSettings = dlg.m_result;
    else
        global = dlg.m_result;
    m_bOwnSettings = dlg.m_bOwnSettings;
}

void CTapdealDialog::OnGridNotify(GridNotifyEvent& e) {
    const GridNotifyInfo& info = e.Info();
    if (info.code == NM_CLICK) OnLadderClick(info.row, info.column);
    else if (info.code == NM_RCLICK) OnLadderRightClick(info.row, info.column);
}

void CTapdealDialog::OnLadderClick(int row, int col) {
    // Reads the modifier keys when the click is handled and passes them on as plain values, so the
    // click logic itself does not depend on the keyboard.
    OnLadderClickWith(row, col, KeyDown(WXK_SHIFT), KeyDown(WXK_CONTROL), KeyDown(WXK_ALT));
}

// The full path of a left click: lock toggle in the header, then the tests for terminal, arming,
// click mode and quantity, and last either orders sent at once or conditional orders stored. Each
// failed test ends the click before anything is sent or stored.
void CTapdealDialog::OnLadderClickWith(int row, int col, bool shift, bool ctrl, bool alt) {
    if (row < kLadderFixedRows) {
        // In the fixed rows just the lock cell, row 1 of the price column, reacts.
        if (row != 1 || col != 4) return;
        m_bLocked = !m_bLocked;
        FillTotalsRow();
        m_gridLadder->Refresh();
        OnRelayout();
        // With the previous range unset, the next price-range answer counts as wider, so a locked
        // ladder is refreshed and its working volumes are asked for again.
        m_dPrevOrderHigh = m_dPrevOrderLow = UNSET_DOUBLE;
        return;
    }
    // The reason is tested before the arming, so a user with a dead terminal or a delisted
    // contract gets the message on an unarmed window too.
    if (SayWhyNothingGoes() || !m_bArmed) return;
    const ColumnAction action = LeftClickAction(col);
    const ClickMode mode = ModeOfClick(shift, ctrl, alt, ProcessClickSettings());
    if (mode == ClickMode::Ignore) return;
    // The quantity is checked on every column, also on those that send nothing.
    const int quantity = QuantityOf(qm::WxToGbk(m_editQuantity->GetValue()));
    if (quantity < 0) {
        TapdealMessageBox(this, U("鼠标左键手数错误(需>0,<=9999)"), U("错误提示"), wxOK | wxICON_ERROR);
        return;
    }
    if (action == ColumnAction::None) return;
    // Without rows or a usable step the clicked row has no price.
    if (m_layout.rows <= 0 || !UsableTick(m_layout.step)) return;
    // One click can become several orders, each with its own volume and open or close kind,
    // depending on the mode and the positions held.
    const std::vector<OrderPart> parts = SplitClick(mode, col, quantity, m_positions, m_nPositions);
    const double price = PriceOfRow(m_layout, row - kLadderFixedRows);
    const bool buy = BuyColumn(col);
    const std::string instrument = EditInstrument();
    if (action == ColumnAction::Market) {
        for (const OrderPart& p : parts)
            ReqOrderInsert(buy, p.volume, ProcessClickSettings().priceType == 0, price, instrument, p.kind);
        return;
    }
    // Conditional orders take the price type and the offset from the window's own settings when
    // these are switched on.
    const OrderClickSettings& s = m_bOwnSettings ? m_ownSettings : ProcessClickSettings();
    {
        // Held over the whole loop, so other threads see all parts of one click or none.
        std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
        for (const OrderPart& p : parts) {
            ConditionalOrder o;
            std::memset(&o, 0, sizeof o);
            PutText(o.account, 63, m_strAccountID);
            PutText(o.account2, 63, m_strTradeAccountID);
            PutText(o.instrument, 63, instrument);
            o.tick = m_instrument.PriceTick;
            o.triggerPrice = price;
            o.priceType = s.priceType;
            o.buy = buy ? 1 : 0;
            o.offsetTicks = s.offset;
            o.kind = p.kind;
            o.volume = p.volume;
            AddConditionalOrder(o);
        }
    }
    // The stored orders are drawn from the shared list itself, after the lock of the block above
    // has been given back.
    FillConditionalColumns();
    FillTotalsRow();
    m_gridLadder->Refresh();
}

void CTapdealDialog::OnLadderRightClick(int row, int col) {
    if (row >= 0 && row < kLadderFixedRows) {
        wxMenu menu;
        menu.Append(kMenuAutoWidths, U("自动调整列宽"));
        menu.Append(kMenuCancelAll, U("撤销全部委托单"));
        menu.Append(kMenuCancelAllCond, U("撤销全部条件单"));
        menu.Append(kMenuBatchCancel, U("批量撤销委托单"));
        menu.Append(kMenuBatchCancelCond, U("批量撤销条件单"));
        // The chosen entry does not come back from this call; it arrives as a menu event in
        // OnMenu.
        PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
        return;
    }
    if (row >= kLadderFixedRows && SayWhyNothingGoes()) return;
    // The click is traced even when it does nothing, with -1 as the volume.
    if (!m_bArmed || row < kLadderFixedRows || m_layout.rows <= 0) {
        TraceRightClick(row, col, m_bArmed, -1, false);
        return;
    }
    const double price = PriceOfRow(m_layout, row - kLadderFixedRows);
    const std::string key = PriceKey(price);
    const auto working = m_mapPendingVolumes.find(key);
    TraceRightClick(row, col, true,
                    working == m_mapPendingVolumes.end() ? -1 : (col == 2 ? working->second.first : working->second.second),
                    m_mapCancelMarks.count(key) != 0);
    const std::string instrument = EditInstrument();
    const ColumnAction action = RightClickAction(col);
    if (action == ColumnAction::CancelOrders) {
        // A mark means that a cancel for this price is already on its way, so repeated clicks do
        // not send it again. It is removed when a working volume of 0 is reported for the price,
        // or by OnPollTimer after two seconds.
        if (m_mapCancelMarks.count(key)) return;
        const bool buy = col == 2;
        auto it = m_mapPendingVolumes.find(key);
        // Nothing is sent when the clicked side has no working volume at this price.
        if (it == m_mapPendingVolumes.end() || (buy ? it->second.first : it->second.second) < 1) return;
        m_mapCancelMarks[key] = qm::SteadyMs();
        ReqCancelOrdersAtPrice(instrument, buy, price);
    } else if (action == ColumnAction::Conditional) {
        {
            // The lock ends before the columns are refilled, which take it again on their own.
            std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
            RemoveConditionalOrdersAtPrice(instrument, col == 1, price);
        }
        FillConditionalColumns();
        FillTotalsRow();
        m_gridLadder->Refresh();
    }
}

void CTapdealDialog::OnMenu(wxCommandEvent& e) {
    switch (e.GetId()) {
    case kMenuAutoWidths: OnAutoColumnWidths(); break;
    case kMenuCancelAll: OnCancelAllOrders(); break;
    case kMenuCancelAllCond: OnCancelAllConditional(); break;
    case kMenuBatchCancel: OnBatchCancelOrders(); break;
    case kMenuBatchCancelCond: OnBatchCancelConditional(); break;
    default: e.Skip();
    }
}

void CTapdealDialog::OnQuantitySpin(int delta) {
    long q = 0;
    // An empty field counts as 0, so one step up gives 1. The limits hold at both ends: 9999 plus
    // 1 stays 9999, and 1 minus 1 stays 1.
    m_editQuantity->GetValue().ToLong(&q);
    q = std::min(9999L, std::max(1L, q + delta));
    m_editQuantity->SetValue(wxString::Format("%ld", q));
}

void CTapdealDialog::OnAutoColumnWidths() {
    CGridCtrl* g = m_gridLadder;
    g->FitAllColumnWidths();
    int sum = 0;
    for (int c = 0; c < kLadderColumns; ++c) sum += g->GetColumnWidth(c);
    if (sum <= 0) return;
    const int total = g->GetClientSize().x;
    int used = 0;
    for (int c = 0; c < kLadderColumns; ++c) {
        if (c == 4) continue;
        // The fitted widths are scaled to fill the grid: with a sum of 400 and 600 pixels
        // available, a column of 40 becomes 60. The price column takes the rounding rest.
        // m_ladderWeights is unchanged, so the next OnSize spreads by the weights again.
        const int w = g->GetColumnWidth(c) * total / sum;
        g->SetColumnWidth(c, w);
        used += w;
    }
    g->SetColumnWidth(4, std::max(0, total - used));
    g->Refresh();
}

void CTapdealDialog::StartCancelFlow(bool atOnce) {
    // Starts a chain of messages: the order ids are asked for here, their answer makes
    // OnApiMessage ask for each order, and the answer to the last of these calls FinishCancelFlow.
    // The choice between cancelling at once and showing a list has to be remembered until then.
    if (!m_bArmed) {
        TapdealMessageBox(this, U("当前状态禁止撤单"), U("错误"), wxOK | wxICON_ERROR);
        return;
    }
    m_bCancelAllAtOnce = atOnce ? 1 : 0;
    ReqOrderIndexes();
}

void CTapdealDialog::OnCancelAllOrders() { StartCancelFlow(true); }
void CTapdealDialog::OnBatchCancelOrders() { StartCancelFlow(false); }

std::map<int32_t, ConditionalOrder> CTapdealDialog::ConditionalCopy() const {
    const std::string instrument = FieldText(m_instrument.InstrumentID, sizeof m_instrument.InstrumentID);
    // A copy made under the lock, so a caller can work on it, or keep a dialog open over it,
    // without blocking the list.
    std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
    const ConditionalOrders* o = ConditionalOrdersOf(instrument);
    return o ? *o : std::map<int32_t, ConditionalOrder>();
}

void CTapdealDialog::RequestPendingBothSides() {
    // '0' is the buy side and '1' the sell side, the same coding as in trades and orders.
    RequestPendingVolumes(m_strInstrumentID, '0', true);
    RequestPendingVolumes(m_strInstrumentID, '1', false);
}

void CTapdealDialog::OnCancelAllConditional() {
    {
        // ConditionalCopy takes this mutex again on the same thread, which works because it is
        // recursive.
        std::lock_guard<std::recursive_mutex> g(State().windowListMutex);
        RemoveAllConditionalOrders(ConditionalCopy());
    }
    FillConditionalColumns();
    FillTotalsRow();
    m_gridLadder->Refresh();
}

void CTapdealDialog::OnBatchCancelConditional() {
    CCancelCondConfimDialog dlg(nullptr);
    dlg.m_mapOfferedConditional = ConditionalCopy();
    dlg.m_dPriceTick = m_instrument.PriceTick;
    dlg.m_crBack = m_scheme.entries[1];
    dlg.OnInitDialog();
    // The return value is not needed: the columns are filled again from the shared list, which
    // shows whatever the dialog removed.
    dlg.ShowModal();
    FillConditionalColumns();
    FillTotalsRow();
    m_gridLadder->Refresh();
}

void CTapdealDialog::FinishCancelFlow() {
    // The waiting state is reset before any box or dialog opens. Those run their own event loop,
    // and an order answer arriving meanwhile is then ignored instead of finishing the flow a
    // second time.
    m_awaitingOrders = false;
    m_nLastOrderRequestId = -1;
    if (m_mapOrdersToCancel.empty()) {
        TapdealMessageBox(this, U("当前合约无可撤报单"), U("提示"), wxOK | wxICON_INFORMATION);
        return;
    }
    if (m_bCancelAllAtOnce) {
        CancelAllOrders(m_mapOrdersToCancel, this);
        return;
    }
    CCancelConfirmDialog dlg(this);
    dlg.m_mapOfferedOrders = m_mapOrdersToCancel;
    dlg.m_dPriceTick = m_instrument.PriceTick;
    dlg.m_crBack = m_scheme.entries[1];
    dlg.m_crButton = m_scheme.entries[2];
    dlg.m_sender = this;
    dlg.OnInitDialog();
    dlg.ShowModal();
}

void CTapdealDialog::ShowInstrumentList() {
    if (!m_bShowInstrumentList || !m_pInstrumentList) return;
    m_pInstrumentList->Move(m_editInstrument->GetScreenRect().GetBottomLeft() + wxPoint(0, 1));
    m_pInstrumentList->FilterInstruments(wxString(), true);
    m_pInstrumentList->m_pTargetEdit = m_editInstrument;
    // Shown without activation, so the keyboard stays with the edit field and the user can go on
    // typing.
    m_pInstrumentList->ShowWithoutActivating();
}

void CTapdealDialog::ShowQuantityList() {
    if (!m_bShowQuantityList || !m_pQtyList) return;
    m_pQtyList->Move(m_editQuantity->GetScreenRect().GetBottomLeft() + wxPoint(0, 1));
    m_pQtyList->ShowWithoutActivating();
    m_pQtyList->m_pTargetEdit = m_editQuantity;
    // The focus goes back to the edit field, so a quantity can be typed while the list is open.
    m_editQuantity->SetFocus();
}

// --- The contract or the terminal gone

void CTapdealDialog::OnContractDelisted() {
    m_bDelisted = true;
    // The window is disarmed and stays so; picking a listed contract later lifts m_bDelisted but
    // does not arm it again.
    m_bArmed = 0;
    SetButtonBitmaps();
    m_quoteTimer.Stop();
    SetCaption(U("一键下单 -- ") + qm::GbkToWx(m_strInstrumentID) + U(" 合约已不再上市"));
    // The old day's depth goes; the rows stay, empty, so a click on them is answered.
    m_layout.hasQuote = 0;
    qm::stru::ZeroFill(m_lastQuote);
    m_nCurrentVolume = -1;
    // With the request ids forgotten, working-volume answers still on their way find no entry and
    // cannot fill the emptied maps.
    m_mapPendingRequests.clear();
    m_mapPendingVolumes.clear();
    m_mapTradedBuy.clear();
    m_mapTradedSell.clear();
    for (int k = 0; k < m_layout.rows; ++k)
        for (int c = 0; c < kLadderColumns; ++c) SetLadderCell(k, c, wxString());
    // The current-price row's colours go with its price.
    ColourLadder();
    m_prevLayout = m_layout;
    FillTotalsRow();
    m_gridLadder->Refresh();
}

void CTapdealDialog::OnTerminalGone() {
    m_bArmed = 0;
    SetButtonBitmaps();
    // Polling ends because no one is left to answer. The popup timer goes on, so an open list can
    // still close itself.
    m_pollTimer.Stop();
    m_quoteTimer.Stop();
    SetCaption(U("一键下单 -- ") + qm::GbkToWx(m_strInstrumentID) + U(" Quillmarsh已退出"));
}

// True tells the caller to stop. A closing window stops silently; otherwise a box names the
// reason, with a dead terminal taking precedence over a delisted contract. The look at the
// terminal comes first because it can change the state tested below it.
bool CTapdealDialog::SayWhyNothingGoes() {
    // A click queued before the quit: a box would have a parent about to be deleted.
    CMainFrame* frame = MainFrame();
    if (m_bClosing || !frame || frame->Closing()) return true;
    // A terminal that died a moment ago is found now, not at the next look.
    frame->CheckTerminal();
    wxString text;
    if (State().terminalGone)
        text = U("Quillmarsh已退出，一键下单即将关闭");
    else if (m_bDelisted)
        text = U("合约") + qm::GbkToWx(m_strInstrumentID) + U("已不再上市，请选择其他合约");
    else
        return false;
    TapdealMessageBox(this, text, U("错误提示"), wxOK | wxICON_ERROR);
    return true;
}

// --- Timers

void CTapdealDialog::OnTimer(wxTimerEvent& e) {
    if (e.GetId() == m_popupTimer.GetId()) OnPopupTimer();
    else if (e.GetId() == m_pollTimer.GetId()) OnPollTimer();
    else if (e.GetId() == m_quoteTimer.GetId()) OnQuoteTimeout();
}

void CTapdealDialog::OnPopupTimer() {
    const wxPoint at = wxGetMousePosition();
    // A pop-up stays while the pointer is on it or on the edit it drops from (with the line
    // between them), so the press that opened it does not hide it again.
    auto keep = [&](wxWindow* pop, wxWindow* edit) {
        // The edit's rectangle is stretched down to the top of the pop-up: an edit at 100 and a
        // list at 121 give a height of 21, so the gap between them counts as inside.
        wxRect from = edit->GetScreenRect();
        from.height = pop->GetScreenRect().y - from.y;
        return pop->GetScreenRect().Contains(at) || from.Contains(at);
    };
    if (m_pInstrumentList && m_pInstrumentList->IsShown() && !keep(m_pInstrumentList, m_editInstrument))
        m_pInstrumentList->Hide();
    if (m_pQtyList && m_pQtyList->IsShown() && !keep(m_pQtyList, m_editQuantity)) m_pQtyList->Hide();
}

void CTapdealDialog::OnPollTimer() {
    ReqTradingAccount(m_strTradeAccountID);
    // The answer to this also keeps a locked ladder fresh: a wider price range leads to a refresh
    // and new requests for the working volumes.
    ReqOrderPriceRange(EditInstrument());
    const int64_t now = qm::SteadyMs();
    // A cancel mark older than two seconds is dropped, so the user can try the same price again if
    // no answer came. Erasing returns the next element, which keeps the loop valid.
    for (auto it = m_mapCancelMarks.begin(); it != m_mapCancelMarks.end();)
        it = now - it->second > 2000 ? m_mapCancelMarks.erase(it) : std::next(it);
}

void CTapdealDialog::OnQuoteTimeout() {
    m_quoteTimer.Stop();
    // Any quote for the contract sets this flag, so the warning appears just when none came within
    // the three seconds set in OnInstrumentChanged.
    if (m_bQuoteSinceChange) return;
    TapdealMessageBox(this, U("行情初始化超时，请手动刷新价格"), U("警告"), wxOK | wxICON_WARNING);
}

// --- Host messages

void CTapdealDialog::OnInstrumentChanged() {
    // Range and cancel marks belong to the old contract and go even when the reaction to edits is
    // switched off. Everything below runs on every change of the text, so on each typed character
    // as well.
    m_dOrderHigh = m_dOrderLow = m_dPrevOrderHigh = m_dPrevOrderLow = UNSET_DOUBLE;
    m_mapCancelMarks.clear();
    if (!m_bEditReaction) return;
    const std::string text = EditInstrument();
    // With the terminal gone the window keeps saying so and asks nothing.
    const bool gone = State().terminalGone;
    if (!gone) SetCaption(U("一键下单 -- ") + qm::GbkToWx(text));
    m_mapPendingVolumes.clear();
    if (!gone) {
        ReqInstrumentInfo(text);
        // The new contract is subscribed first; the old one is dropped further down, where
        // m_strInstrumentID still holds the old text.
        SubscribeQuote(text);
        ReqLastQuote(text);
        // The same instrument again keeps its subscription.
        if (text != m_strInstrumentID) UnsubscribeQuote(m_strInstrumentID);
    }
    if (m_pInstrumentList) {
        m_pInstrumentList->Move(m_editInstrument->GetScreenRect().GetBottomLeft() + wxPoint(0, 1));
        m_pInstrumentList->FilterInstruments(qm::GbkToWx(text), false);
        m_pInstrumentList->m_pTargetEdit = m_editInstrument;
        if (IsShown()) m_pInstrumentList->ShowWithoutActivating();
    }
    // Set after the comparison above, which needs the old value.
    m_strInstrumentID = text;
    // With no quote on record, the next pushed quote counts as the first one and lays the ladder
    // out around its own prices.
    m_layout.hasQuote = 0;
    m_bQuoteSinceChange = false;
    RefreshLadder(m_bLocked != 0, true);
    m_quoteTimer.Stop();
    // The timeout starts just for a known contract. A half-typed name gets no quote, and a warning
    // about it would be wrong.
    if (!gone && State().instrumentIds.count(text)) m_quoteTimer.StartOnce(3000);
    // Comes last because it reads the m_strInstrumentID set above and, for a delisted contract,
    // stops the timer just started and replaces the caption.
    MarkIfDelisted();
}

void CTapdealDialog::MarkIfDelisted() {
    if (ListedInstrument(State().delistedIds, m_strInstrumentID)) {
        // With the terminal gone just the flag is set, so the caption goes on saying that the
        // terminal has ended.
        if (State().terminalGone) m_bDelisted = true;
        else OnContractDelisted();
    } else {
        m_bDelisted = false;
    }
}

// '0' adds to the buy side, anything else to the sell side. Volumes at one price add up: trades of
// 3 and 2 lots show as 5.
void CTapdealDialog::AddTraded(char direction, double price, int volume) {
    (direction == '0' ? m_mapTradedBuy : m_mapTradedSell)[PriceKey(price)] += volume;
}

void CTapdealDialog::TraceTraded() const {
    const auto sum = [](const std::map<std::string, int32_t>& m) {
        int total = 0;
        for (const auto& e : m) total += e.second;
        return total;
    };
    TraceShown("traded " + m_strInstrumentID + " buy " + std::to_string(sum(m_mapTradedBuy)) + " sell " +
               std::to_string(sum(m_mapTradedSell)));
}

void CTapdealDialog::WritePendingRow(const std::string& key) {
    // Updates the two working cells of one price without a full refresh. A side at zero is
    // blanked, which is how a cancelled or filled order disappears from the ladder.
    const auto it = m_mapPendingVolumes.find(key);
    if (it == m_mapPendingVolumes.end()) return;
    for (int k = 0; k < m_layout.rows; ++k)
        if (PriceKey(PriceOfRow(m_layout, k)) == key) {
            SetLadderCell(k, 2, it->second.first > 0 ? wxString::Format("%d", it->second.first) : wxString());
            SetLadderCell(k, 6, it->second.second > 0 ? wxString::Format("%d", it->second.second) : wxString());
        }
    m_gridLadder->Refresh();
}

// An answer to a request replaces the quote and lays the ladder out in full. A pushed quote does
// so at the start or on a new trading day; otherwise it updates the cells and the profit of the
// positions.
void CTapdealDialog::OnQuoteMessage(int command, const PlatformStru_DepthMarketData& quote) {
    m_bQuoteSinceChange = true;
    if (command == PLUSIN_CMD_RSP_QUOTE) {
        m_lastQuote = quote;
        m_layout.hasQuote = 1;
        LayoutLadder(m_bLocked != 0);
        RefreshLadder(m_bLocked != 0, true);
        RequestPendingBothSides();
        TraceShown("ladder of " + m_strInstrumentID + " laid out");
        return;
    }
    // The first quote of a new trading day lays the ladder out again around its own prices.
    const bool newDay = m_layout.hasQuote && quote.TradingDay[0] && m_lastQuote.TradingDay[0] &&
                        std::strncmp(quote.TradingDay, m_lastQuote.TradingDay, sizeof quote.TradingDay) != 0;
    // Needs the volumes of the old and the new quote, so it must run before m_lastQuote is
    // overwritten.
    if (m_layout.hasQuote) m_nCurrentVolume = VolumeSincePrevious(m_lastQuote.Volume, quote.Volume);
    if (!m_layout.hasQuote || newDay) {
        m_layout.hasQuote = 1;
        m_lastQuote = quote;
        LayoutLadder(m_bLocked != 0);
        TraceShown("ladder of " + m_strInstrumentID + " laid out");
        if (newDay) RequestPendingBothSides();
    }
    // Taken after a possible first layout, so the comparison below notices just a shift caused by
    // this update.
    const double topBefore = m_layout.top;
    m_lastQuote = quote;
    // A locked ladder is laid out again with every quote. An unlocked one keeps its rows unless
    // the refresh finds that the price needs new ones.
    if (m_bLocked) LayoutLadder(true);
    RefreshLadder(m_bLocked != 0, true);
    // A different top price means the rows now stand for other prices, whose working volumes may
    // not be known yet.
    if (!PriceEqual(topBefore, m_layout.top)) {
        RequestPendingBothSides();
    }
    for (int i = 0; i < m_nPositions; ++i) {
        PlatformStru_Position& p = m_positions[i];
        // The profit is worked out here between the terminal's reports: long 2 lots at 3500 with a
        // last price of 3510 and a multiplier of 10 gives 1 * 10 * 2 * 10 = 200, the same short
        // position -200. With an unset price the previous value stays.
        const double s = p.PosiDirection == '2' ? 1 : -1;
        if (!NoValue(quote.LastPrice) && !NoValue(p.AveragePositionPrice))
            p.PositionProfit = s * (quote.LastPrice - p.AveragePositionPrice) * p.Position * m_instrument.VolumeMultiple;
    }
    FillPositions();
}

void CTapdealDialog::OnApiMessage(int command, int length, const char* payload, int status, int requestId) {
    // Failed answers, and anything that reaches a closing window, are dropped before the payload
    // is looked at.
    if (m_bClosing || status != 0) return;
    switch (command) {
    case PLUSIN_CMD_RSP_TRADING_ACCOUNT:
        if (length != sizeof m_account || !Read(payload, length, m_account)) return;
        FillAccountSummary();
        return;
    case PLUSIN_CMD_RSP_ACCOUNT_ID:
        if (length > 0 && payload) m_strAccountID = FieldText(payload, std::min(length, 63));
        return;
    case PLUSIN_CMD_RSP_ACCOUNT_ID2:
        if (length <= 0 || !payload) return;
        m_strTradeAccountID = FieldText(payload, std::min(length, 63));
        // The funds cannot be asked for properly until this account id is known, so the first
        // request goes out here and the poll timer repeats it.
        ReqTradingAccount(m_strTradeAccountID);
        return;
    case PLUSIN_CMD_RSP_INSTRUMENT_INFO: {
        PlatformStru_InstrumentInfo info;
        if (length != sizeof info || !Read(payload, length, info)) return;
        // An answer for a contract that has been typed over in the meantime is ignored. The
        // comparison ignores case, so the typed text need not match the terminal's spelling.
        if (strcasecmp(FieldText(info.InstrumentID, sizeof info.InstrumentID).c_str(), EditInstrument().c_str()) != 0) return;
        m_instrument = info;
        // Positions and trades are asked for after m_instrument is set, because the position table
        // formats prices with its tick and the profit uses its multiplier.
        ReqInstrumentPositions(EditInstrument());
        ReqTradeBriefs(EditInstrument());
        return;
    }
    case PLUSIN_CMD_RSP_TRADE_BRIEFS: {
        const int size = sizeof(TradeBrief);
        // The payload is a 32-byte contract id followed by whole trade records. Exactly 32 bytes
        // is valid and means no trades, which empties the columns.
        if (!payload || length < 32 || (length - 32) % size != 0) return;
        // The answer holds every trade of the instrument so far: it replaces what the columns
        // added up (trade pushes since the question among them), and only for this instrument.
        if (strcasecmp(FieldText(payload, 32).c_str(), EditInstrument().c_str()) != 0) return;
        m_mapTradedBuy.clear();
        m_mapTradedSell.clear();
        for (int at = 32; at + size <= length; at += size) {
            TradeBrief b;
            std::memcpy(&b, payload + at, size);
            AddTraded(b.Direction, b.Price, b.Volume);
        }
        FillTradedColumns();
        FillTotalsRow();
        m_gridLadder->Refresh();
        TraceTraded();
        return;
    }
    case PLUSIN_CMD_RSP_ORDER_IDS: {
        if (length < 0 || length % 4 != 0 || (length > 0 && !payload)) return;
        const int count = length / 4;
        if (count == 0) {
            TapdealMessageBox(this, U("当前合约无可撤报单"), U("提示"), wxOK | wxICON_INFORMATION);
            return;
        }
        m_awaitingOrders = true;
        for (int i = 0; i < count; ++i) {
            int32_t id;
            std::memcpy(&id, payload + 4 * i, 4);
            // Just the id of the last request is kept, and its answer ends the collection, so the
            // answers have to come in the order of the questions.
            m_nLastOrderRequestId = ReqOrderByIndex(id);
        }
        return;
    }
    case PLUSIN_CMD_RSP_ORDER: {
        // Order answers are used during a cancel flow alone; outside of one they are ignored.
        if (!m_awaitingOrders || m_nLastOrderRequestId < 0) return;
        PlatformStru_OrderInfo o;
        if (!ReadFirst(payload, length, o)) return;
        if ((o.OrderStatus == '1' || o.OrderStatus == '3') &&
            strcasecmp(FieldText(o.InstrumentID, sizeof o.InstrumentID).c_str(), EditInstrument().c_str()) == 0)
            m_mapOrdersToCancel[o.RecordID] = o;
        // Tested after the order was stored and whether or not it qualified, so the flow also ends
        // when the last order is of no interest.
        if (requestId == m_nLastOrderRequestId) FinishCancelFlow();
        return;
    }
    case PLUSIN_CMD_RSP_WAIT_VOLUME: {
        // Each record repeats the request and adds 8 bytes, the first 4 of which hold the volume.
        // Just the first record is read.
        const int size = sizeof(PluginDirectionPriceRequest) + 8;
        if (!payload || length <= 0 || length % size != 0) return;
        PluginDirectionPriceRequest req;
        std::memcpy(&req, payload, sizeof req);
        int32_t sum = 0;
        std::memcpy(&sum, payload + sizeof req, 4);
        // Nothing is left at this price, so its cancel mark can go. This runs before the id is
        // looked up and so works for answers that no entry waits for.
        if (sum == 0) m_mapCancelMarks.erase(PriceKey(req.Price));
        auto it = m_mapPendingRequests.find(requestId);
        // An unknown id, for instance after OnContractDelisted emptied the map, changes no volume.
        if (it == m_mapPendingRequests.end()) return;
        const std::string key = it->second;
        m_mapPendingRequests.erase(it);
        auto& v = m_mapPendingVolumes[key];
        (req.Direction == '0' ? v.first : v.second) = sum;
        WritePendingRow(key);
        FillTotalsRow();
        return;
    }
    case PLUSIN_CMD_RSP_ORDER_PRICE_RANGE: {
        // The payload holds two doubles, the highest order price and then the lowest.
        if (!payload || length <= 0 || length % 16 != 0) return;
        std::memcpy(&m_dOrderHigh, payload, 8);
        std::memcpy(&m_dOrderLow, payload + 8, 8);
        if (!m_bLocked) return;
        // True when either end moved outwards: a high going from 3520 to 3525 counts, one falling
        // to 3515 does not. A known end after an unset one counts as well.
        const bool wider = (!NoValue(m_dOrderHigh) && (NoValue(m_dPrevOrderHigh) || m_dOrderHigh > m_dPrevOrderHigh) &&
                            !PriceEqual(m_dOrderHigh, m_dPrevOrderHigh)) ||
                           (!NoValue(m_dOrderLow) && (NoValue(m_dPrevOrderLow) || m_dPrevOrderLow > m_dOrderLow) &&
                            !PriceEqual(m_dOrderLow, m_dPrevOrderLow));
        if (!wider) return;
        RefreshLadder(true, true);
        // Stored when the range has widened, so a range that shrinks and then returns to the same
        // ends causes no new refresh.
        m_dPrevOrderHigh = m_dOrderHigh;
        m_dPrevOrderLow = m_dOrderLow;
        RequestPendingBothSides();
        return;
    }
    case PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT: {
        const int size = sizeof(PlatformStru_Position);
        if (length < 0 || length % size != 0 || (length > 0 && !payload)) return;
        const int n = std::min(length / size, 2);
        // Cleared first, so a shorter answer leaves no old position behind in the second slot.
        qm::stru::ZeroFill(m_positions);
        for (int i = 0; i < n; ++i) std::memcpy(&m_positions[i], payload + i * size, size);
        m_nPositions = n;
        FillPositions();
        for (int i = 0; i < n; ++i) {
            const PlatformStru_Position& p = m_positions[i];
            TraceShown(wxString::Format("position %s direction %c position %d yesterday %d today %d average %s",
                                        FieldText(p.InstrumentID, sizeof p.InstrumentID), p.PosiDirection,
                                        p.Position, p.CanCloseYdVolume, p.CanCloseTodayVolume,
                                        FormatPrice(p.AveragePositionPrice, m_instrument.PriceTick))
                           .ToStdString());
        }
        return;
    }
    // The terminal asked the account's figures again, as at a new trading day's login.
    case PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY:
        ReqTradingAccount(m_strTradeAccountID);
        return;
    case PLUSIN_CMD_NTF_POSITION_READY:
        ReqInstrumentPositions(EditInstrument());
        return;
    case PLUSIN_CMD_NTF_ORDER_READY:
        // The terminal asks for its trades before its orders: both are in now.
        RequestPendingBothSides();
        if (!EditInstrument().empty()) ReqTradeBriefs(EditInstrument());
        return;
    case PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA:
    case PLUSIN_CMD_RSP_QUOTE: {
        PlatformStru_DepthMarketData q;
        // A contract no longer listed shows no old depth.
        if (m_bDelisted || !ReadFirst(payload, length, q)) return;
        OnQuoteMessage(command, q);
        return;
    }
    case PLUSIN_CMD_PUSH_ORDER: {
        PlatformStru_OrderInfo o;
        if (!ReadFirst(payload, length, o)) return;
        ReqTradingAccount(m_strTradeAccountID);
        ReqInstrumentPositions(EditInstrument());
        // The push tells that something changed at this price, and the volume itself is asked for.
        // The request id is tied to the price key so that the answer finds its row; an id below 1
        // gives nothing to wait for.
        const int id = ReqPendingVolume(EditInstrument(), o.Direction, o.LimitPrice);
        if (id >= 1) m_mapPendingRequests[id] = PriceKey(o.LimitPrice);
        return;
    }
    case PLUSIN_CMD_PUSH_TRADE: {
        PlatformStru_TradeInfo t;
        if (!ReadFirst(payload, length, t)) return;
        ReqTradingAccount(m_strTradeAccountID);
        ReqInstrumentPositions(EditInstrument());
        // The trade is added to the columns at once instead of asking for the whole list again.
        AddTraded(t.Direction, t.Price, t.Volume);
        FillTradedColumns();
        FillTotalsRow();
        m_gridLadder->Refresh();
        TraceTraded();
        return;
    }
    default:
        OnSettingReply(command, length, payload);
    }
}

void CTapdealDialog::OnSettingReply(int command, int length, const char* payload) {
    switch (command) {
    case PLUSIN_CMD_RSP_SETTING_FLAG1:
        if (length == 1 && payload) m_bShowInstrumentList = payload[0] != 0;
        return;
    case PLUSIN_CMD_RSP_SETTING_FLAG2:
        if (length == 1 && payload) m_bShowQuantityList = payload[0] != 0;
        return;
    case PLUSIN_CMD_RSP_ORDER_SETTINGS:
        // 36 bytes are nine 4-byte quantities. An answer of any other length leaves the list as it
        // is.
        if (length == 36 && payload && m_pQtyList) {
            int32_t q[9];
            std::memcpy(q, payload, sizeof q);
            m_pQtyList->SetQuantities(q);
        }
        return;
    case PLUSIN_CMD_NTF_SETTINGS_CHANGED:
        // The notice carries no values that are read here, so all three settings are asked for
        // again.
        ReqOrderSetting1();
        ReqOrderSetting2();
        ReqOrderSettingRecord();
        return;
    case PLUSIN_CMD_PUSH_COLOR_MODE:
        if (length == 4 && payload) {
            int32_t mode;
            std::memcpy(&mode, payload, 4);
            // The terminal's modes 0 and 1 become styles 1 and 2, so mode 1 is the dark one. Other
            // values are ignored.
            if (mode == 0 || mode == 1) ApplyColorStyle(mode + 1);
        }
        return;
    default:
        return;
    }
}
