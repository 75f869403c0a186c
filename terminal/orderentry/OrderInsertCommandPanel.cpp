/*
 * Creates all command buttons once and switches order modes by hiding every button and showing the
 * few the mode needs. ShowButtonsForMode starts from a clean state each time, and SetStopPLMode
 * changes its result afterwards, so a mode change undoes the latter and it has to be called again.
 * The platform type is asked of the service on each call, and a missing service counts as not type
 * 1.
 */
#include "terminal/orderentry/OrderInsertCommandPanel.h"

#include <wx/button.h>

#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"

namespace {

struct ButtonSpec {
    int id;
    int w, h;
    const char* key;
};
// Send, FAKFOK and NORV can share one label key because ShowButtonsForMode shows at most one of
// them.
const ButtonSpec kButtons[] = {
    {ID_CMD_SEND, 85, 44, "OLS_NEW_ORDER"},   {ID_CMD_BATCH, 85, 44, "OLS_BATCH"},
    {ID_CMD_CONDITION, 85, 44, "OLS_CONDITION"}, {ID_CMD_PROFIT, 85, 44, "OLS_PROFIT_ORDER"},
    {ID_CMD_STOP, 85, 44, "OLS_STOP_ORDER"},  {ID_CMD_FAKFOK, 85, 44, "OLS_NEW_ORDER"},
    {ID_CMD_NORV, 85, 44, "OLS_NEW_ORDER"},   {ID_CMD_CANCEL, 85, 44, "OLS_CANCEL"},
    {ID_CMD_PARKED, 42, 21, "OLS_PARK"},      {ID_CMD_MARKET, 42, 21, "OLS_MARKET"},
};

bool PlatformTypeOne()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    return svr && svr->GetPlatformType() == 1;
}

} // namespace

COrderInsertCommandPanel::COrderInsertCommandPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    // The panel owns its child buttons, so no pointers are kept and the later calls find them by
    // id.
    for (const ButtonSpec& b : kButtons) new wxButton(this, b.id, wxEmptyString, wxPoint(0, 0), wxSize(b.w, b.h));
    ReloadText();
}

void COrderInsertCommandPanel::ReloadText()
{
    for (const ButtonSpec& b : kButtons)
        if (wxWindow* w = FindWindow(b.id)) w->SetLabel(WxTxt(b.key));
}

void COrderInsertCommandPanel::ShowButtonsForMode(int mode)
{
    // These share the origin, since a mode shows one of them at a time.
    for (int id : {ID_CMD_SEND, ID_CMD_BATCH, ID_CMD_CONDITION, ID_CMD_PROFIT, ID_CMD_STOP, ID_CMD_FAKFOK, ID_CMD_NORV})
        if (wxWindow* w = FindWindow(id)) w->Move(0, 0);
    if (wxWindow* w = FindWindow(ID_CMD_CANCEL)) w->Move(88, 0);
    if (wxWindow* w = FindWindow(ID_CMD_PARKED)) w->Move(88, 23);
    // The two small buttons span the width of cancel: 88 + 42 = 130, a gap of one, then 131 + 42 =
    // 173 = 88 + 85.
    if (wxWindow* w = FindWindow(ID_CMD_MARKET)) w->Move(131, 23);
    for (int id = ID_CMD_SEND; id <= 31110; ++id)
        if (wxWindow* w = FindWindow(id)) {
            w->Hide();
            // Undoes SetStopPLMode, which may have left parked and market disabled.
            w->Enable();
        }
    m_shown.clear();
    std::vector<int> show;
    const bool typeOne = PlatformTypeOne();
    if (typeOne) {
        switch (mode) {
        case 0: show = {ID_CMD_SEND, ID_CMD_CANCEL, ID_CMD_PARKED, ID_CMD_MARKET}; break;
        case 1: show = m_shown = {ID_CMD_BATCH, ID_CMD_CANCEL}; break;
        case 2: show = m_shown = {ID_CMD_CONDITION, ID_CMD_CANCEL}; break;
        case 3: show = m_shown = {ID_CMD_SEND, ID_CMD_CANCEL, ID_CMD_PARKED, ID_CMD_MARKET}; break;
        case 4: show = m_shown = {ID_CMD_STOP, ID_CMD_CANCEL}; break;
        case 5: show = m_shown = {ID_CMD_FAKFOK, ID_CMD_CANCEL}; break;
        default: break;
        }
    } else {
        show = m_shown = {ID_CMD_NORV, ID_CMD_CANCEL};
    }
    for (int id : show)
        if (wxWindow* w = FindWindow(id)) w->Show();
    wxWindow* cancel = FindWindow(ID_CMD_CANCEL);
    if (cancel) {
        // Modes 0 and 3 halve cancel to make room for the small buttons: 21 + 2 + 21 = 44, the
        // height of the button beside it.
        if (typeOne && (mode == 0 || mode == 3)) cancel->SetSize(85, 21);
        else if (!typeOne || (mode >= 1 && mode <= 5)) cancel->SetSize(85, 44);
    }
    IPlatformSingleSvr* svr = OrderEntrySvr();
    // Without order type 8, parked disappears and market takes over its place at the size of
    // cancel. In mode 0 it goes from 42 x 21 at x 131 to 85 x 21 at x 88.
    if (svr && !svr->IsOrderTypeEnabled(8)) {
        wxWindow* parked = FindWindow(ID_CMD_PARKED);
        wxWindow* market = FindWindow(ID_CMD_MARKET);
        if (parked) parked->Hide();
        if (market && parked && cancel) market->SetSize(parked->GetPosition().x, parked->GetPosition().y,
                                                        cancel->GetSize().x, cancel->GetSize().y);
    }
}

void COrderInsertCommandPanel::GetButtonList(std::vector<int>& out) const
{
    // Appends to out and keeps what the caller already had in it.
    out.insert(out.end(), m_shown.begin(), m_shown.end());
}

void COrderInsertCommandPanel::SetStopPLMode(bool attached)
{
    if (!PlatformTypeOne()) return;
    if (wxWindow* w = FindWindow(ID_CMD_SEND)) w->Show(!attached);
    if (wxWindow* w = FindWindow(ID_CMD_PROFIT)) w->Show(attached);
    // Disabled, not hidden, so the row keeps its layout while a stop is attached.
    if (wxWindow* w = FindWindow(ID_CMD_PARKED)) w->Enable(!attached);
    if (wxWindow* w = FindWindow(ID_CMD_MARKET)) w->Enable(!attached);
}
