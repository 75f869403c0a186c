/*
 * Shows one row per event with its pop-up checkbox, its sound list or both, and moves their values
 * to and from the configuration. Tables of member pointers tie the rows to their settings, so
 * loading and saving are loops over the same pairs. The values come from four records: order
 * settings, cancel settings, system parameters and the main window. The order, system and
 * main-window records are changed in place, while the cancel record is fetched as a copy and has
 * to be written back.
 */
#include "terminal/settings/PromptSetPanel.h"

#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"

namespace {

// The text key and vertical position of one row.
struct RowPlace {
    const char* key;
    int y;
};

// Indexed by the row constants, so the entries must follow their order.
const RowPlace kRows[CPromptSetPanel::ROW_COUNT] = {
    {"SEND_ORDER_OK", 20},          {"OLS_SEND_ORDER_FAIL", 43},
    {"ORDER_DEALED", 66},           {"CANCEL_ORDER_OK", 116},
    {"OLS_CANCEL_ORDER_FAIL", 139}, {"REACH_UPPER_LIMIT", 189},
    {"CONDITION_ORDER_CONVENT_SUCCESS", 212}, {"CONDITION_ORDER_CONVENT_FAILED", 235},
    {"TRADE_TIME_START_AND_END_PROMPT", 285}, {"DELETE_SELFGROUP_INSTRUMENT", 308},
};

// The order-record pairs of the event rows that live in OrderCfg.
struct OrderPair {
    // Load and save use both controls of this row without a null check. ROW_TRADE_TIME has no
    // checkbox and ROW_DELETE_INSTRUMENT no sound list, so neither may appear in a pair table.
    int row;
    // Pointers to members: combined with a record as order->*p.dlg they reach the setting itself,
    // for reading and for storing.
    CfgBool OrderCfg::*dlg;
    CfgBool OrderCfg::*sound;
};

// In the order the values are stored.
const OrderPair kOrderPairs[] = {
    {CPromptSetPanel::ROW_ORDER_OK, &OrderCfg::bOrderSuccessDlg, &OrderCfg::bOrderSuccessSound},
    {CPromptSetPanel::ROW_ORDER_FAIL, &OrderCfg::bOrderFailDlg, &OrderCfg::bOrderFailSound},
    {CPromptSetPanel::ROW_UPPER_LIMIT, &OrderCfg::bReachUpperLimitDlg, &OrderCfg::bReachUpperLimitSound},
    {CPromptSetPanel::ROW_CONVENT_OK, &OrderCfg::bConventSuccessDlg, &OrderCfg::bConventSuccessSound},
    {CPromptSetPanel::ROW_CONVENT_FAIL, &OrderCfg::bConventFailDlg, &OrderCfg::bConventFailSound},
    {CPromptSetPanel::ROW_TRADED, &OrderCfg::bTradeDlg, &OrderCfg::bTradeSound},
};

// The same idea for the cancel record. A member pointer is bound to its class, so these settings
// cannot share the OrderPair table.
struct CancelPair {
    int row;
    CfgBool CancelOrderCfg::*dlg;
    CfgBool CancelOrderCfg::*sound;
};

const CancelPair kCancelPairs[] = {
    {CPromptSetPanel::ROW_CANCEL_OK, &CancelOrderCfg::bCancelSuccessDlg, &CancelOrderCfg::bCancelSuccessSound},
    {CPromptSetPanel::ROW_CANCEL_FAIL, &CancelOrderCfg::bCancelFailDlg, &CancelOrderCfg::bCancelFailSound},
};

} // namespace

CPromptSetPanel::CPromptSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    wxArrayString sounds;
    // Entry 0 is silence and entry 1 the sound, so the index maps directly to the on/off sound
    // settings.
    sounds.Add(LangText("NO_SOUND"));
    sounds.Add(LangText("HARDDISK_SOUND"));
    struct Box {
        const char* key;
        // first and last are an inclusive range of rows, so the rows of a box must have
        // consecutive constants.
        int y, h, first, last;
    } boxes[] = {{"ORDER_PROMPT", 0, 95, ROW_ORDER_OK, ROW_TRADED},
                 {"CANCEL_ORDER_PROMPT", 96, 70, ROW_CANCEL_OK, ROW_CANCEL_FAIL},
                 {"CONDITION_ORDER_PROMPT", 169, 95, ROW_UPPER_LIMIT, ROW_CONVENT_FAIL},
                 {"SYSTEM_PROMPT", 265, 68, ROW_TRADE_TIME, ROW_DELETE_INSTRUMENT}};
    for (const Box& box : boxes) {
        new wxStaticBox(this, wxID_ANY, LangText(box.key), wxPoint(13, box.y), wxSize(420, box.h));
        for (int row = box.first; row <= box.last; ++row) {
            const int y = kRows[row].y;
            new wxStaticText(this, wxID_ANY, LangText(kRows[row].key), wxPoint(20, y));
            // The trade-time row only plays a sound, so its m_popUp slot gets no checkbox; this is
            // why the next step tests the pointer.
            if (row != ROW_TRADE_TIME)
                m_popUp[row] = new wxCheckBox(this, wxID_ANY, LangText("POP_UP_PROMPT_DIALOG"), wxPoint(110, y),
                                              wxSize(97, 20));
            if (m_popUp[row]) TakeNaturalHeight(m_popUp[row]);
            if (row < ROW_EVENTS) new wxStaticText(this, wxID_ANY, LangText("SOUND_PROMPT"), wxPoint(230, y));
            if (row != ROW_DELETE_INSTRUMENT) m_sound[row] = MakeEntryList(this, wxPoint(300, y), wxSize(100, 20), sounds);
        }
    }
    LoadConfig();
}

void CPromptSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    OrderCfg* order = cfg->GetOrderCfg();
    for (const OrderPair& p : kOrderPairs) {
        m_popUp[p.row]->SetValue((order->*p.dlg).value);
        m_sound[p.row]->SetSelection((order->*p.sound).value ? 1 : 0);
    }
    // The cancel settings are copied into a local record. If the call fails, the cancel rows keep
    // the state they were created with.
    CancelOrderCfg cancel;
    if (cfg->GetCancelOrderCfg(&cancel))
        for (const CancelPair& p : kCancelPairs) {
            m_popUp[p.row]->SetValue((cancel.*p.dlg).value);
            m_sound[p.row]->SetSelection((cancel.*p.sound).value ? 1 : 0);
        }
    // This setting is a number rather than a flag, so it is selected as an entry index.
    if (SystemParamCfg* sys = cfg->GetSystemParamCfg()) SelectEntry(m_sound[ROW_TRADE_TIME], sys->TradeTimeSoundPrompt.value);
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) m_popUp[ROW_DELETE_INSTRUMENT]->SetValue(mw->DelInstrumentWarning.value);
}

// Returns true whenever a configuration exists, without evaluating what StoreIfDifferent reports.
// The page table gives this page, 74, the code 0, so the result adds no change code.
bool CPromptSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    OrderCfg* order = cfg->GetOrderCfg();
    for (const OrderPair& p : kOrderPairs) {
        StoreIfDifferent(order->*p.dlg, m_popUp[p.row]->GetValue());
        StoreIfDifferent(order->*p.sound, m_sound[p.row]->GetSelection() != 0);
    }
    CancelOrderCfg cancel;
    // The current record is read first so that fields this page does not show keep their values
    // when the whole record is set again.
    if (cfg->GetCancelOrderCfg(&cancel)) {
        for (const CancelPair& p : kCancelPairs) {
            StoreIfDifferent(cancel.*p.dlg, m_popUp[p.row]->GetValue());
            StoreIfDifferent(cancel.*p.sound, m_sound[p.row]->GetSelection() != 0);
        }
        // The edits so far exist only in the local copy and would be lost without this call.
        cfg->SetCancelOrderCfg(&cancel);
    }
    if (SystemParamCfg* sys = cfg->GetSystemParamCfg()) {
        const int sel = m_sound[ROW_TRADE_TIME]->GetSelection();
        // With nothing selected -1 is stored, which stays distinct from 0, the silent entry.
        StoreIfDifferent(sys->TradeTimeSoundPrompt, sel == wxNOT_FOUND ? -1 : sel);
    }
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg())
        StoreIfDifferent(mw->DelInstrumentWarning, m_popUp[ROW_DELETE_INSTRUMENT]->GetValue());
    return true;
}
