/*
 * Implements two modal dialogs for the stop-loss and take-profit of a position: one builds a new
 * record from a position, the other edits an existing record. The runners at the end create the
 * dialog, copy the input into its member, load the instrument, and take the record back after OK;
 * loading reads that member, so the order matters. Both dialogs read their shared controls into
 * posipl::Legs and have them checked before the record is touched. The add dialog's fields hold
 * distances from a basis price, while the edit dialog's fields hold the trigger prices themselves.
 */
#include "terminal/localorderpanels/PosiPLDialogs.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

using lofields::Field;

namespace {

constexpr double kNotComputed = -17891602.0;

// An empty or non-numeric field reads as 0, and reading stops at the first character that does not
// fit, so "12x" gives 12.
double FieldNumber(const wxString& text) { return std::strtod(text.ToStdString().c_str(), nullptr); }
wxString PriceText(double price, double tick) { return wxString::FromUTF8(FormatPriceByTick(price, tick)); }
bool HasPrice(double p) { return !IsInvalidDouble(p) && p > 0; }

// The language text of a format key filled with the arguments (GBK texts).
template <class... Args>
wxString Formatted(const char* key, const char* defaultFormat, Args... args)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string format = cfg ? cfg->GetTextWithFormatCheck(key, defaultFormat) : std::string(defaultFormat);
    char text[512];
    // The arguments must match the conversions of the language text in number, order and type,
    // with strings passed as char pointers. Text beyond the buffer is cut.
    std::snprintf(text, sizeof text, format.c_str(), args...);
    return qm::LanguageTextToWx(text);
}
std::string KeyText(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Without a configuration the key itself is shown, so a label is not left blank.
    return cfg ? cfg->GetText(key) : std::string(key);
}

PlatformStru_DepthMarketData ZeroQuote()
{
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    return q;
}
// The latest quote; false when the service has none (without a service: a zero quote, found).
bool ReadQuote(const std::string& instrument, PlatformStru_DepthMarketData& quote)
{
    quote = ZeroQuote();
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) return true;
    if (svc->GetQuotInfo(instrument, quote) == 0) return true;
    // Cleared again in case the failed call wrote part of it, since ReadInstrument uses the quote
    // without looking at the result.
    quote = ZeroQuote();
    return false;
}
// The instrument's tick and the quote's limits; false when the instrument is unknown.
bool ReadInstrument(const std::string& instrument, double& tick, double& upper, double& lower)
{
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) {
        // Without a service the call still succeeds with a tick of 0, and upper and lower keep
        // whatever the caller had in them.
        tick = 0;
        return true;
    }
    PlatformStru_InstrumentInfo info;
    // An unknown instrument leaves the outputs untouched, so the dialogs keep the tick of 1.0 set
    // in their constructors.
    if (svc->GetInstrumentInfo(instrument, info) != 0) return false;
    tick = info.PriceTick;
    PlatformStru_DepthMarketData quote;
    // A missing quote is no failure here; both limits then become 0.
    ReadQuote(instrument, quote);
    upper = quote.UpperLimitPrice;
    lower = quote.LowerLimitPrice;
    return true;
}

// The spins have no position of their own: a click steps the field.
void Spin(wxWindow* parent, int id, const wxPoint& at) { new ArrowSpin(parent, id, at, wxSize(18, 20), "spin"); }
wxStaticText* Label(wxWindow* parent, int id, const wxString& text, int x, int y, int w, bool right = true)
{
    // A left-aligned label gets no fixed-size style and may grow with its text, whereas a
    // right-aligned one keeps its width so that its right edge stays beside the field.
    return new wxStaticText(parent, id, text, wxPoint(x, y), wxSize(w, 16), right ? wxALIGN_RIGHT | wxST_NO_AUTORESIZE : 0);
}
wxComboBox* Combo(wxWindow* parent, int id, int x, int y, std::initializer_list<const char*> keys)
{
    auto* c = new wxComboBox(parent, id, wxString(), wxPoint(x, y), wxSize(88, 20), 0, nullptr, wxCB_READONLY);
    // The key order is part of the logic: the dialogs interpret the selected index, so reordering
    // a list changes what a choice means.
    for (const char* k : keys) c->Append(PageText(k));
    return c;
}
// The read-only combo boxes show their longest choice whole only as wide as the toolkit draws
// them: each grows to that width, and the controls right of the combos, on the rows they span,
// move along by the largest growth, so that a column there stays a column.
void WidenCombos(wxWindow* dialog)
{
    // top, bottom and right start at opposite extremes so that the first combo that has to grow
    // sets them. They then describe the rows covered by the growing combos and the leftmost of
    // their old right edges.
    int more = 0, top = INT_MAX, bottom = -1, right = INT_MAX;
    for (wxWindow* c : dialog->GetChildren()) {
        auto* combo = dynamic_cast<wxComboBox*>(c);
        if (!combo || combo->GetBestSize().x <= combo->GetSize().x) continue;
        // The old rectangle is taken before SetSize, because the second pass compares against the
        // edges as they were. A combo at x 101 with width 88 ends at 188; if it needs 120, more
        // becomes 32.
        const wxRect r = combo->GetRect();
        more = std::max(more, combo->GetBestSize().x - r.width);
        top = std::min(top, r.GetTop());
        bottom = std::max(bottom, r.GetBottom());
        right = std::min(right, r.GetRight());
        combo->SetSize(combo->GetBestSize().x, r.height);
    }
    if (more <= 0) return;
    // A second pass is needed because the largest growth is known just after the first. With a
    // right edge of 188, a label at x 189 on those rows moves by 32 to 221, while a spin at 171
    // stays. Combos and the surrounding static boxes keep their place.
    for (wxWindow* w : dialog->GetChildren()) {
        const wxRect r = w->GetRect();
        if (dynamic_cast<wxComboBox*>(w) || wxIsKindOf(w, wxStaticBox) || r.x <= right || r.GetBottom() < top || r.GetTop() > bottom)
            continue;
        w->Move(r.x + more, r.y);
    }
}

void WriteUserLine(const char* leadUtf8, const wxString& params)
{
    // The lead and the parameters are joined as wide text and converted to GBK once, for the user
    // operation log.
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8(leadUtf8) + params));
}

} // namespace

// ---------------------------------------------------------------- shared legs

posipl::Legs PosiPLLegControls::Read(bool isLong) const
{
    posipl::Legs l;
    l.isLong = isLong;
    l.doLose = doLose->GetValue();
    l.doGain = doGain->GetValue();
    l.loseValue = FieldNumber(lose->GetValue());
    l.gainValue = FieldNumber(gain->GetValue());
    l.priceOffset = FieldNumber(offset->GetValue());
    // Trigger types count from 1 and the list from 0: the last price is 1 and the second item is
    // 2. A box without a selection would give 0.
    l.triggerType = triggerType->GetSelection() + 1;
    return l;
}

// 1 is the limit price and 2 the reverse price with an offset; -1 means that neither button is
// set. The edit dialog's FillForm maps the same numbers back to the buttons.
int PosiPLLegControls::PriceMode() const { return limit->GetValue() ? 1 : reverse->GetValue() ? 2 : -1; }

// Collects the texts as the user saw them, in UTF-8, so the log shows what was typed and not the
// parsed numbers. runInServer is passed through; the edit dialog, which has no server box, gives
// -1.
std::string PosiPLLegControls::LogText(int runInServer) const
{
    posipl::LogTexts t;
    t.doLose = doLose->GetValue();
    t.doGain = doGain->GetValue();
    t.loseText = lose->GetValue().ToStdString(wxConvUTF8);
    t.gainText = gain->GetValue().ToStdString(wxConvUTF8);
    t.triggerTypeText = triggerType->GetStringSelection().ToStdString(wxConvUTF8);
    if (limit->GetValue()) t.closeModeText = limit->GetLabel().ToStdString(wxConvUTF8);
    else if (reverse->GetValue()) t.closeModeText = reverse->GetLabel().ToStdString(wxConvUTF8);
    t.offsetText = offset->GetValue().ToStdString(wxConvUTF8);
    t.runInServer = runInServer;
    return posipl::LegsLogText(t);
}

// Maps the flag characters '1' to '9' to 0 to 8, so '3' gives 2, and anything else to 0. FillForm
// in the edit dialog reverses this by adding the number to '1'.
int PosiPLHedgeNumber(char hedgeFlag) { return hedgeFlag >= '1' && hedgeFlag <= '9' ? hedgeFlag - '1' : 0; }

// The marker is compared with a tolerance because it is a double. Zero passes this test, so a
// caller that needs a real price has to ask HasPrice as well.
bool PosiPLHasAverage(double price) { return !IsInvalidDouble(price) && std::fabs(price - kNotComputed) > 1e-6; }

// ---------------------------------------------------------------- add dialog

CAddOrderPosiPLDailog::CAddOrderPosiPLDailog(wxWindow* parent, const wxString& title, const wxSize&,
                                             const wxString& name)
    : CEditOrderDialogFrame(parent, title, wxSize(432, 360), name, "CAddOrderPosiPLDailog", __LINE__),
      m_timer(this, ID_TIMER)
{
    m_passKeysWithoutFocus = true;
    // The record and the position stay zeroed until a runner fills them in, so the constructor
    // cannot show anything that depends on the instrument.
    std::memset(static_cast<void*>(&m_Position), 0, sizeof m_Position);
    std::memset(static_cast<void*>(&m_PLDetail), 0, sizeof m_PLDetail);
    m_PriceTick = 1.0;
    new wxStaticBox(this, 3131, PageText("ID_ADDPOSIPL_STATICBOX1"), wxPoint(5, 5), wxSize(416, 192));
    m_info = Label(this, ID_INFO, wxString(), 21, 29, 384, false);
    Label(this, 3119, PageText("ID_ADDPOSIPL_CLOSEMODE_LABEL"), 21, 53, 80);
    // Index 0 closes today's volume and index 1 the earlier volume; the handlers test for 0.
    m_closeType = Combo(this, ID_CLOSETYPE, 101, 53, {"OLS_CLOSE_TODAY", "OLS_CLOSE"});
    m_closeType->SetSelection(1);
    Label(this, 3120, PageText("TITLE_QTY"), 21, 77, 80);
    m_volume = new wxTextCtrl(this, ID_VOLUME, wxString(), wxPoint(101, 77), wxSize(70, 20));
    Spin(this, ID_SPIN_VOLUME, wxPoint(171, 77));
    m_canClose = new wxStaticText(this, ID_CANCLOSE, wxString(), wxPoint(245, 77), wxSize(160, 64), wxST_NO_AUTORESIZE);
    Label(this, 3121, PageText("ID_ADDPOSIPL_PRICE_LABEL"), 21, 101, 80);
    // Index 0 is the last price, 1 the average position price and 2 the average open price, the
    // cases that RefreshPreview and OnOk switch on.
    m_basis = Combo(this, ID_BASIS, 101, 101, {"CFieldValueTool_LastPrice", "8104006", "8104007"});
    Label(this, 3122, PageText("ID_ADDPOSIPL_PRICE_LABEL2"), 189, 101, 48, false);
    m_legs.doGain = new wxCheckBox(this, ID_DOGAIN, PageText("OLS_STOP_P"), wxPoint(21, 127), wxSize(80, 16));
    m_legs.gain = new wxTextCtrl(this, ID_GAIN, wxString(), wxPoint(101, 125), wxSize(70, 20));
    Spin(this, ID_SPIN_GAIN, wxPoint(171, 125));
    Label(this, ID_GAIN_PREVIEW, "0.0", 189, 125, 80, false);
    m_legs.doLose = new wxCheckBox(this, ID_DOLOSE, PageText("OLS_STOP_L"), wxPoint(21, 151), wxSize(80, 16));
    m_legs.lose = new wxTextCtrl(this, ID_LOSE, wxString(), wxPoint(101, 149), wxSize(70, 20));
    Spin(this, ID_SPIN_LOSE, wxPoint(171, 149));
    Label(this, ID_LOSE_PREVIEW, "0.0", 189, 149, 80, false);
    Label(this, 3125, PageText("ID_ADDPOSIPL_CONDPRICE_LABEL"), 21, 173, 80);
    m_legs.triggerType = Combo(this, ID_TRIGGERTYPE, 101, 173, {"CFieldValueTool_LastPrice", "OLS_B_S_PRICE3"});
    m_legs.triggerType->SetSelection(0);
    Label(this, ID_WATCHED, wxString(), 189, 173, 80, false);
    new wxStaticBox(this, 3132, PageText("OLS_CLOSE_MODE"), wxPoint(5, 201), wxSize(416, 92));
    Label(this, 3129, PageText("ID_ADDPOSIPL_DETAIL2_LABEL"), 21, 221, 384, false);
    // wxRB_GROUP starts a group that the limit button, created later without the flag, joins.
    // Creating them the other way round would stop them from excluding each other.
    m_legs.reverse = new wxRadioButton(this, ID_REVERSE, PageText("OLS_REVERSE"), wxPoint(21, 247), wxSize(80, 16), wxRB_GROUP);
    m_legs.offset = new wxTextCtrl(this, ID_OFFSET, wxString(), wxPoint(101, 245), wxSize(70, 20));
    Spin(this, ID_SPIN_OFFSET, wxPoint(171, 245));
    m_legs.limit = new wxRadioButton(this, ID_LIMIT, PageText("OLS_PRICE_LIMIT"), wxPoint(21, 271), wxSize(160, 16));
    m_legs.reverse->SetValue(true);
    m_server = new wxCheckBox(this, ID_SERVER, PageText("OLS_RUN_IN_SERVER"), wxPoint(21, 301), wxSize(128, 16));
    new wxButton(this, ID_POSI_OK, PageText("ASKNAMEDLG_OK"), wxPoint(293, 299), wxSize(60, 26));
    new wxButton(this, ID_POSI_CANCEL, PageText("ASKNAMEDLG_CANCEL"), wxPoint(357, 299), wxSize(60, 26));
    // Has to follow the creation of the controls, since it measures and moves the children that
    // exist at this moment.
    WidenCombos(this);

    Bind(wxEVT_BUTTON, &CAddOrderPosiPLDailog::OnOk, this, ID_POSI_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, ID_POSI_CANCEL);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RefreshPreview(); }, ID_TIMER);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnCloseTypeChanged(); }, ID_CLOSETYPE);
    // One handler serves the four spins, told apart by id; a spin that is not volume, gain or lose
    // steps the offset. The Bind calls below capture the lambda by value, because it goes out of
    // scope with the constructor.
    auto spin = [this](wxSpinEvent& e, bool up) {
        if (e.GetId() == ID_SPIN_VOLUME) StepVolume(up);
        else StepPrice(e.GetId() == ID_SPIN_GAIN ? ID_GAIN : e.GetId() == ID_SPIN_LOSE ? ID_LOSE : ID_OFFSET, up);
    };
    Bind(wxEVT_SPIN_UP, [spin](wxSpinEvent& e) { spin(e, true); });
    Bind(wxEVT_SPIN_DOWN, [spin](wxSpinEvent& e) { spin(e, false); });
    m_FocusOrder = {ID_CLOSETYPE, ID_VOLUME, ID_BASIS, ID_DOLOSE, ID_LOSE, ID_DOGAIN, ID_GAIN, ID_TRIGGERTYPE,
                    ID_REVERSE, ID_OFFSET, ID_LIMIT, ID_POSI_OK, ID_POSI_CANCEL};
    SetClientSize(432, 360 - 30);
    SetSize(432, 360);
}

CAddOrderPosiPLDailog::~CAddOrderPosiPLDailog() { m_timer.Stop(); }

// Volume still free for a new record: what can be closed less what existing records cover.
// Closable 5 with 3 covered leaves 2, and with 8 covered gives 0 and not -3.
int CAddOrderPosiPLDailog::Remaining(bool today) const
{
    return today ? std::max(0, m_CloseToday - m_CoveredToday) : std::max(0, m_CloseYd - m_CoveredYd);
}

// The format takes three pairs of a kind text and a number, in the order closable, covered and
// remaining. kind is a local string so that its char pointers stay valid during the call.
wxString CAddOrderPosiPLDailog::CanCloseText(bool today) const
{
    const std::string kind = KeyText(today ? "CFieldValueTool_CloseToday" : "CFieldValueTool_CloseYesterday");
    return Formatted("PosiPLADD_CanCloseMsg", "%s%d%s%d%s%d", kind.c_str(), today ? m_CloseToday : m_CloseYd,
                     kind.c_str(), today ? m_CoveredToday : m_CoveredYd, kind.c_str(), Remaining(today));
}

void CAddOrderPosiPLDailog::ShowCanClose(bool today)
{
    m_canClose->SetLabel(CanCloseText(today));
    // Wrap puts line breaks into the label's current text, so it has to be repeated after each
    // SetLabel.
    m_canClose->Wrap(160);
}

// Returns 0 for an unknown instrument before a control is filled. The volume field is then still
// empty, reads as 0 and is refused by OnOk.
int CAddOrderPosiPLDailog::LoadInstrumentAndQuote()
{
    const std::string instrument = Field(m_Position.InstrumentID);
    if (!ReadInstrument(instrument, m_PriceTick, m_UpperLimit, m_LowerLimit)) return 0;
    m_CloseToday = std::max(0, m_Position.CanCloseTodayVolume);
    m_CloseYd = std::max(0, m_Position.CanCloseYdVolume);
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        // The lock spans both queries so that the two covered volumes come from the same state of
        // the engine.
        CCritSecGuard guard(engine->GetMutex());
        // The engine is asked for the closing side: a long position is closed by selling, so isBuy
        // is 0. The last argument, 1 for today and 2 for earlier volume, matches the nOffsetKind
        // that FillPLDetail stores.
        const int isBuy = IsLong() ? 0 : 1;
        const int hedge = PosiPLHedgeNumber(m_Position.HedgeFlag);
        m_CoveredToday = engine->GetPosiPLVolume(Field(m_Position.InvestorID), instrument, isBuy, hedge, 1);
        m_CoveredYd = engine->GetPosiPLVolume(Field(m_Position.InvestorID), instrument, isBuy, hedge, 2);
    }
    // Today's volume is offered first if some of it is uncovered; otherwise the earlier volume is
    // preselected, even if nothing of it remains.
    m_TodayFirst = m_CloseToday - m_CoveredToday > 0;
    m_info->SetLabel(Formatted("ID_ADDPOSIPL_POSITIONINFO_LABEL", "%s%s%s", instrument.c_str(),
                               KeyText(IsLong() ? "OLS_BUY" : "OLS_SELL").c_str(),
                               CFieldValueTool::HedgeFlag2String(m_Position.HedgeFlag).c_str()));
    // Setting a selection from code raises no combo box event, so the closable text and the volume
    // that OnCloseTypeChanged would set are filled in below.
    m_closeType->SetSelection(m_TodayFirst ? 0 : 1);
    m_basis->SetSelection(0);
    ShowCanClose(m_TodayFirst);
    m_volume->ChangeValue(wxString::Format("%d", Remaining(m_TodayFirst)));
    const wxString zero = PriceText(0, m_PriceTick);
    m_legs.doGain->SetValue(true);
    m_legs.gain->ChangeValue(zero);
    m_legs.doLose->SetValue(true);
    m_legs.lose->ChangeValue(zero);
    m_legs.offset->ChangeValue(zero);
    return 1;
}

// The timer runs just while the dialog is visible. The first refresh comes 500 ms after showing,
// and until then the previews keep their initial text.
bool CAddOrderPosiPLDailog::Show(bool show)
{
    if (show) m_timer.Start(500);
    else m_timer.Stop();
    return wxDialog::Show(show);
}

void CAddOrderPosiPLDailog::OnCloseTypeChanged()
{
    const bool today = m_closeType->GetSelection() == 0;
    ShowCanClose(today);
    // The remaining volume of the new type replaces whatever the user had typed.
    m_volume->ChangeValue(wxString::Format("%d", Remaining(today)));
}

void CAddOrderPosiPLDailog::StepVolume(bool up)
{
    int v = std::atoi(m_volume->GetValue().ToStdString().c_str());
    // Going up stops at 9999 or at the remaining volume, whichever is lower. A larger typed number
    // is not pulled back: with 10 remaining, 12 stays 12 on up and becomes 11 on down.
    if (up && v < 9999 && v < Remaining(m_closeType->GetSelection() == 0)) ++v;
    else if (!up && v > 0) --v;
    m_volume->ChangeValue(wxString::Format("%d", v));
}

void CAddOrderPosiPLDailog::StepPrice(int fieldId, bool up)
{
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(fieldId));
    if (!field) return;
    // These fields hold distances, so the range runs from 0 to the width of the day's price band:
    // limits of 2700 and 3300 allow up to 600.
    const double v = posipl::StepField(FieldNumber(field->GetValue()), m_PriceTick, up, m_UpperLimit - m_LowerLimit, 0);
    field->ChangeValue(PriceText(v, m_PriceTick));
}

void CAddOrderPosiPLDailog::RefreshPreview()
{
    PlatformStru_DepthMarketData quote;
    const bool found = ReadQuote(Field(m_Position.InstrumentID), quote);
    const bool isLong = IsLong();
    // The preview's basis: the last price unrounded, an average rounded to the tick.
    auto basis = [&](double& b) {
        switch (m_basis->GetSelection()) {
        case 0: b = quote.LastPrice; return HasPrice(b);
        case 1: b = m_Position.AveragePositionPrice; break;
        case 2: b = m_Position.AverageOpenPrice; break;
        default: return false;
        }
        // A position may come without a computed average; the preview then shows "-" instead of a
        // price built on the marker.
        if (!PosiPLHasAverage(b)) return false;
        RoundPriceToTick(m_PriceTick, b);
        return true;
    };
    auto preview = [&](wxCheckBox* box, wxTextCtrl* field, int label, int sign) {
        wxString text = "-";
        double b = 0;
        // The basis is worked out last, after the quote and the check box have passed. If one of
        // the three fails, the dash stays.
        if (found && box->GetValue() && basis(b)) {
            double p = b + sign * FieldNumber(field->GetValue());
            if (m_basis->GetSelection() != 0) RoundPriceToTick(m_PriceTick, p);
            text = PriceText(p, m_PriceTick);
        }
        static_cast<wxStaticText*>(FindWindow(label))->SetLabel(text);
    };
    // The sign follows the position's direction. For a long position with basis 3000, a gain of 20
    // shows 3020 and a loss of 10 shows 2990; for a short one they show 2980 and 3010.
    preview(m_legs.doGain, m_legs.gain, ID_GAIN_PREVIEW, isLong ? 1 : -1);
    preview(m_legs.doLose, m_legs.lose, ID_LOSE_PREVIEW, isLong ? -1 : 1);
    wxString watched = "-";
    if (found) {
        const double p = posipl::WatchedPrice(quote, m_legs.triggerType->GetSelection() + 1, isLong);
        // DBL_MAX of either sign stands for no price in a quote and is shown as "-".
        if (!IsInvalidDouble(p) && std::fabs(p) != DBL_MAX) watched = PriceText(p, m_PriceTick);
    }
    static_cast<wxStaticText*>(FindWindow(ID_WATCHED))->SetLabel(watched);
}

// Each refusal returns without Finish, so the dialog stays open with the user's input. The volume
// is checked before the quote is read.
void CAddOrderPosiPLDailog::OnOk(wxCommandEvent&)
{
    const bool today = m_closeType->GetSelection() == 0;
    const int volume = std::atoi(m_volume->GetValue().ToStdString().c_str());
    if (volume < 1) return posipl::ReportRefusal("OIP_QTYBIGZERO");
    // The ceiling is the remaining volume of the selected close type, from the counts taken when
    // the dialog was loaded.
    if (volume > Remaining(today)) return posipl::ReportRefusal("PosiPLADD_QtyOverMsg");
    PlatformStru_DepthMarketData quote;
    if (!ReadQuote(Field(m_Position.InstrumentID), quote))
        return posipl::ReportRefusal("PosiPLADD_NoQuotNoBasisPrice", "MAINFRAME_INITIALIZE_ERROR_CAPTION");
    double basis = DBL_MAX;
    switch (m_basis->GetSelection()) {
    // Before the first trade of a day there may be no last price, so the previous settlement price
    // steps in. The preview has no such fallback and shows "-" in that case.
    case 0: basis = HasPrice(quote.LastPrice) ? quote.LastPrice : quote.PreSettlementPrice; break;
    case 1: basis = m_Position.AveragePositionPrice; break;
    case 2: basis = m_Position.AverageOpenPrice; break;
    default: break;
    }
    // HasPrice adds the refusal of zero and negative values, which PosiPLHasAverage lets through.
    if (!PosiPLHasAverage(basis) || !HasPrice(basis))
        return posipl::ReportRefusal("PosiPLADD_PriceIsInvilad", "MAINFRAME_INITIALIZE_ERROR_CAPTION");
    // The basis is rounded for all three choices and before the triggers are derived, so the check
    // and the stored record start from the same number.
    RoundPriceToTick(m_PriceTick, basis);
    const posipl::Legs legs = m_legs.Read(IsLong());
    double lose = 0, gain = 0;
    posipl::TriggersFromBasis(legs.isLong, basis, legs.loseValue, legs.gainValue, lose, gain);
    // CheckLegs gives a null pointer when the legs are acceptable and otherwise the text key of
    // the refusal. It gets the computed trigger prices, not the distances from the fields.
    if (const char* refusal = posipl::CheckLegs(legs, lose, gain, m_PriceTick, quote)) return posipl::ReportRefusal(refusal);
    FillPLDetail(basis, volume, today ? 1 : 2);
    // The log names the basis by its list index, 0 to 2, and not by its price.
    const wxString params = "[" + m_info->GetLabel() + "],\t " + wxString::Format(wxString::FromUTF8("平仓类型=[%d],\t "), today ? 1 : 2) +
                            wxString::FromUTF8("手数=[") + m_volume->GetValue() + "],\t " +
                            wxString::Format(wxString::FromUTF8("基准价格=[%d],\t \r\n"), m_basis->GetSelection()) +
                            wxString::FromUTF8(m_legs.LogText(m_server->GetValue() ? 1 : 0));
    WriteUserLine("用户新增持仓止盈止损，对话框中单击[确认]确认\n", params);
    // Must come after FillPLDetail, since the runner takes m_PLDetail as soon as the modal loop
    // has ended.
    Finish(wxID_OK);
}

void CAddOrderPosiPLDailog::FillPLDetail(double basis, int volume, int closeType)
{
    // Clearing first gives fields not set below a defined zero, among them the trigger price of a
    // leg that is switched off.
    std::memset(static_cast<void*>(&m_PLDetail), 0, sizeof m_PLDetail);
    LocalPLDetail& d = m_PLDetail;
    const std::string instrument = Field(m_Position.InstrumentID);
    lofields::Put(d.InstrumentID, instrument);
    const int server = m_server->GetValue() ? 1 : 0;
    // One check box decides for the record as a whole and for both of its legs.
    d.bIsRunInServer = d.bGainIsServ = d.bLoseIsServ = server;
    d.nStatus = conPLDetailActive;
    d.orderSrc.nSourceKind = 1;
    d.orderSrc.nOffsetKind = closeType;
    // This is the side of the closing order, the opposite of the position: 0, a sell, for a long
    // one. The edit dialog derives the position's direction back from it.
    d.orderSrc.bIsBuy = IsLong() ? 0 : 1;
    d.orderSrc.bIsMarket = 0;
    d.orderSrc.nHedgeStatus = PosiPLHedgeNumber(m_Position.HedgeFlag);
    d.orderSrc.fPrice = basis;
    d.orderSrc.nVolume = volume;
    lofields::Put(d.orderSrc.InstrumentID, instrument);
    const posipl::Legs legs = m_legs.Read(IsLong());
    d.plparam.nPriceBase = 0;
    d.plparam.bDoStopLose = legs.doLose;
    d.plparam.fStopLoseOffset = legs.loseValue;
    d.plparam.bDoStopGain = legs.doGain;
    d.plparam.fStopGainOffset = legs.gainValue;
    d.plparam.nTriggerPriceType = legs.triggerType;
    d.plparam.nOrderPriceMode = m_legs.PriceMode();
    d.plparam.fOrderPriceOffset = legs.priceOffset;
    double lose = 0, gain = 0;
    // Repeats the calculation of OnOk with the same rounded basis, so the stored triggers are the
    // ones that were checked. Both distances are stored above even for a leg that is off, but a
    // trigger price just for a leg that is on.
    posipl::TriggersFromBasis(legs.isLong, basis, legs.loseValue, legs.gainValue, lose, gain);
    if (legs.doGain) d.fStopGainTriggerPrice = gain;
    if (legs.doLose) d.fStopLoseTriggerPrice = lose;
}

// ---------------------------------------------------------------- edit dialog

CEditOrderPosiPLDailog::CEditOrderPosiPLDailog(wxWindow* parent, const wxString& title, const wxSize&,
                                               const wxString& name)
    : CEditOrderDialogFrame(parent, title, wxSize(432, 284), name, "CEditOrderPosiPLDailog", __LINE__)
{
    m_passKeysWithoutFocus = true;
    std::memset(static_cast<void*>(&m_PLDetail), 0, sizeof m_PLDetail);
    m_PriceTick = 1.0;
    m_info = Label(this, ID_INFO, wxString(), 21, 15, 400);
    m_closeMode = Label(this, ID_CLOSEMODE, wxString(), 21, 39, 96);
    m_qty = Label(this, ID_QTY, PageText("TITLE_QTY"), 21, 63, 96);
    m_legs.doGain = new wxCheckBox(this, ID_DOGAIN, PageText("8121010"), wxPoint(205, 41), wxSize(80, 16));
    m_legs.gain = new wxTextCtrl(this, ID_GAIN, wxString(), wxPoint(285, 39), wxSize(70, 20));
    Spin(this, ID_SPIN_GAIN, wxPoint(355, 39));
    m_legs.doLose = new wxCheckBox(this, ID_DOLOSE, PageText("8121011"), wxPoint(205, 65), wxSize(80, 16));
    m_legs.lose = new wxTextCtrl(this, ID_LOSE, wxString(), wxPoint(285, 63), wxSize(70, 20));
    Spin(this, ID_SPIN_LOSE, wxPoint(355, 63));
    Label(this, 3216, PageText("ID_ADDPOSIPL_CONDPRICE_LABEL"), 205, 87, 80);
    m_legs.triggerType = Combo(this, ID_TRIGGERTYPE, 285, 87, {"OLS_LASTPRICE3", "OLS_B_S_PRICE3"});
    m_legs.triggerType->SetSelection(0);
    new wxStaticBox(this, 3220, PageText("OLS_CLOSE_MODE"), wxPoint(5, 111), wxSize(416, 100));
    Label(this, 3218, PageText("ID_EDITPOSIPL_DETAIL2_LABEL"), 21, 135, 384, false);
    m_legs.reverse = new wxRadioButton(this, ID_REVERSE, PageText("OLS_REVERSE"), wxPoint(21, 161), wxSize(80, 16), wxRB_GROUP);
    m_legs.offset = new wxTextCtrl(this, ID_OFFSET, wxString(), wxPoint(101, 159), wxSize(70, 20));
    Spin(this, ID_SPIN_OFFSET, wxPoint(171, 159));
    m_legs.limit = new wxRadioButton(this, ID_LIMIT, PageText("OLS_PRICE_LIMIT"), wxPoint(21, 185), wxSize(160, 16));
    m_legs.reverse->SetValue(true);
    new wxButton(this, ID_POSI_OK, PageText("ASKNAMEDLG_OK"), wxPoint(293, 223), wxSize(60, 26));
    new wxButton(this, ID_POSI_CANCEL, PageText("ASKNAMEDLG_CANCEL"), wxPoint(357, 223), wxSize(60, 26));
    // Called last among the control creation for the same reason as in the add dialog.
    WidenCombos(this);
    Bind(wxEVT_BUTTON, &CEditOrderPosiPLDailog::OnOk, this, ID_POSI_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, ID_POSI_CANCEL);
    auto spin = [this](wxSpinEvent& e, bool up) {
        // There is no volume spin here because the quantity is a plain label, so an id other than
        // gain or lose means the offset.
        StepPrice(e.GetId() == ID_SPIN_GAIN ? ID_GAIN : e.GetId() == ID_SPIN_LOSE ? ID_LOSE : ID_OFFSET, up);
    };
    Bind(wxEVT_SPIN_UP, [spin](wxSpinEvent& e) { spin(e, true); });
    Bind(wxEVT_SPIN_DOWN, [spin](wxSpinEvent& e) { spin(e, false); });
    m_FocusOrder = {ID_DOLOSE, ID_LOSE, ID_DOGAIN, ID_GAIN, ID_TRIGGERTYPE, ID_REVERSE, ID_OFFSET, ID_LIMIT,
                    ID_POSI_OK, ID_POSI_CANCEL};
    SetSize(432, 284);
}

// m_PLDetail must be set before this call. The tick has to be read before FillForm, which formats
// the prices with it; an unknown instrument returns 0 and leaves the form unfilled.
int CEditOrderPosiPLDailog::LoadInstrumentAndQuote()
{
    if (!ReadInstrument(Field(m_PLDetail.InstrumentID), m_PriceTick, m_UpperLimit, m_LowerLimit)) return 0;
    FillForm();
    return 1;
}

void CEditOrderPosiPLDailog::FillForm()
{
    const LocalPLDetail& d = m_PLDetail;
    const std::string hedge = CFieldValueTool::HedgeFlag2String(static_cast<char>('1' + d.orderSrc.nHedgeStatus));
    // bIsBuy describes the closing order, so 1 belongs to a short position and is shown with the
    // sell text.
    m_info->SetLabel(Formatted("ID_EDITPOSIPL_POSITIONINFO_LABEL", "%s%s%s", Field(d.InstrumentID).c_str(),
                               KeyText(d.orderSrc.bIsBuy == 1 ? "OLS_SELL" : "OLS_BUY").c_str(), hedge.c_str()));
    m_closeMode->SetLabel(Formatted("ID_EDITPOSIPL_CLOSEMODE_LABEL", "%s",
                                    KeyText(d.orderSrc.nOffsetKind == 1 ? "CFieldValueTool_CloseToday"
                                                                    : "CFieldValueTool_CloseYesterday").c_str()));
    m_qty->SetLabel(Formatted("ID_EDITPOSIPL_QTY_LABEL", "%d", d.orderSrc.nVolume));
    m_legs.doLose->SetValue(d.plparam.bDoStopLose != 0);
    // The field takes the absolute trigger price, not the distance kept in plparam.
    m_legs.lose->ChangeValue(PriceText(d.fStopLoseTriggerPrice, m_PriceTick));
    m_legs.doGain->SetValue(d.plparam.bDoStopGain != 0);
    m_legs.gain->ChangeValue(PriceText(d.fStopGainTriggerPrice, m_PriceTick));
    // An unknown type shows the first item and is kept as it was unless the user picks one.
    m_keptTriggerType = d.plparam.nTriggerPriceType;
    const int type = d.plparam.nTriggerPriceType;
    // Stored types 1 and 2 become list indexes 0 and 1.
    m_legs.triggerType->SetSelection(type == 1 || type == 2 ? type - 1 : 0);
    // Any mode other than 1 selects the reverse button, so confirming the form then stores mode 2.
    if (d.plparam.nOrderPriceMode == 1) m_legs.limit->SetValue(true);
    else m_legs.reverse->SetValue(true);
    m_legs.offset->ChangeValue(PriceText(d.plparam.fOrderPriceOffset, m_PriceTick));
}

void CEditOrderPosiPLDailog::StepPrice(int fieldId, bool up)
{
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(fieldId));
    if (!field) return;
    // The offset is a distance and the other two fields are prices, so their ranges differ. With
    // limits of 2700 and 3300 the offset steps within 0 to 600 and a trigger within 2700 to 3300.
    const bool offset = fieldId == ID_OFFSET;
    const double v = posipl::StepField(FieldNumber(field->GetValue()), m_PriceTick, up,
                                       offset ? m_UpperLimit - m_LowerLimit : m_UpperLimit, offset ? 0 : m_LowerLimit);
    field->ChangeValue(PriceText(v, m_PriceTick));
}

void CEditOrderPosiPLDailog::OnOk(wxCommandEvent&)
{
    PlatformStru_DepthMarketData quote;
    if (!ReadQuote(Field(m_PLDetail.InstrumentID), quote))
        return posipl::ReportRefusal("PosiPLADD_NoQuotNoBasisPrice", "MAINFRAME_INITIALIZE_ERROR_CAPTION");
    // A closing sell, bIsBuy 0, means that the position is long.
    posipl::Legs legs = m_legs.Read(m_PLDetail.orderSrc.bIsBuy == 0);
    const int kept = m_keptTriggerType;
    const bool unknownType = kept != 1 && kept != 2;
    // Puts the unknown type back while the list still shows its first item. A stored 5 reads as 1
    // here and becomes 5 again; with the second item chosen it is saved as 2.
    if (unknownType && legs.triggerType == 1) legs.triggerType = kept;
    // The field values go in directly as trigger prices, with no basis involved.
    if (const char* refusal = posipl::CheckLegs(legs, legs.loseValue, legs.gainValue, m_PriceTick, quote))
        return posipl::ReportRefusal(refusal);
    // The record is written from here on, after the last refusal, so a refused form leaves it as
    // it was loaded.
    LocalPLDetail& d = m_PLDetail;
    d.plparam.nPriceBase = 0;
    d.plparam.bDoStopLose = legs.doLose;
    d.fStopLoseTriggerPrice = legs.loseValue;
    d.plparam.bDoStopGain = legs.doGain;
    d.fStopGainTriggerPrice = legs.gainValue;
    d.plparam.nTriggerPriceType = legs.triggerType;
    d.plparam.nOrderPriceMode = m_legs.PriceMode();
    d.plparam.fOrderPriceOffset = legs.priceOffset;
    const wxString params = m_info->GetLabel() + ",\t " + m_closeMode->GetLabel() + ",\t " + m_qty->GetLabel() +
                            ",\t \r\n" + wxString::FromUTF8(m_legs.LogText(-1));
    WriteUserLine("用户编辑持仓止盈止损，对话框中单击[确认]确认\n", params);
    Finish(wxID_OK);
}

// ---------------------------------------------------------------- runners

int RunAddPosiPLDialog(wxWindow* parent, const PlatformStru_Position& position)
{
    // The constructor ignores the size given here and uses its own fixed one.
    auto* dialog = new CAddOrderPosiPLDailog(parent, PageText("新增持仓止盈止损"), wxSize(310, 250), "dialog");
    dialog->m_Position = position;
    // The result is not used: the dialog opens for an unknown instrument as well.
    dialog->LoadInstrumentAndQuote();
    int id = 0;
    if (dialog->ShowModal() == wxID_OK)
        if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
            // The lock is taken after the modal run has ended, so the engine is not held up while
            // the user is typing.
            CCritSecGuard guard(engine->GetMutex());
            // The QMID is read from the record after the engine has accepted it. A result of 0
            // covers a cancelled dialog, no engine and a record the engine turned down.
            if (engine->MakePosiPLDetailAndRun(dialog->m_PLDetail)) id = dialog->m_PLDetail.QMID;
        }
    // The record has to be read before this, because Destroy gives up the dialog and its members.
    dialog->Destroy();
    return id;
}

int RunEditPosiPLDialog(wxWindow* parent, LocalPLDetail& detail)
{
    auto* dialog = new CEditOrderPosiPLDailog(parent, PageText("CONDITIONCURRENT_TITLE"), wxSize(310, 250), "dialog");
    // The dialog works on a copy, so the caller's record stays unchanged on cancel.
    dialog->m_PLDetail = detail;
    dialog->LoadInstrumentAndQuote();
    const int result = dialog->ShowModal();
    // Just the caller's record is updated; passing it on to the engine is left to the caller.
    if (result == wxID_OK) detail = dialog->m_PLDetail;
    dialog->Destroy();
    return result;
}
