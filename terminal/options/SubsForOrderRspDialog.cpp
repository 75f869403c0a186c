/*
 * Lets the user gather option contracts in a right-hand list and sends subscribe or unsubscribe
 * requests for them. The constructor fills the left list from the current service; the arrow
 * buttons change only the right list, and nothing is sent until one of the lower buttons is
 * pressed. Contract ids are GBK in the service and display strings in the boxes, so they are
 * converted on each crossing. The service is looked up anew for every request, and without one the
 * buttons do nothing.
 */
#include "terminal/options/SubsForOrderRspDialog.h"

#include <set>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "terminal/options/OptionSupport.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"

using namespace options;

namespace {

wxListBox* Box(wxWindow* dlg, int id) { return dynamic_cast<wxListBox*>(dlg->FindWindow(id)); }

// Reads every entry, selected or not, back as GBK ids; a missing box gives an empty vector.
std::vector<std::string> Entries(wxListBox* box)
{
    std::vector<std::string> out;
    if (box)
        for (unsigned i = 0; i < box->GetCount(); ++i) out.push_back(qm::WxToGbk(box->GetString(i)));
    return out;
}

} // namespace

wxBEGIN_EVENT_TABLE(CSubsForOrderRspDialog, wxDialog)
    EVT_BUTTON(CSubsForOrderRspDialog::ID_CLOSE, CSubsForOrderRspDialog::OnClose)
wxEND_EVENT_TABLE()

CSubsForOrderRspDialog::CSubsForOrderRspDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("期权询价订阅退订"), wxDefaultPosition, wxSize(425, 440),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    StyleDialog(this);
    new wxStaticText(this, ID_LABEL, Text("所有期权合约"), wxPoint(10, 10), wxSize(96, 16));
    wxListBox* all = new wxListBox(this, ID_ALL, wxPoint(10, 26), wxSize(170, 350), 0, nullptr,
                                   wxLB_SORT | wxLB_EXTENDED);
    new wxStaticText(this, ID_LABEL, Text("已选期权合约"), wxPoint(240, 10), wxSize(96, 16));
    new wxListBox(this, ID_CHOSEN, wxPoint(240, 26), wxSize(170, 350), 0, nullptr, wxLB_SORT | wxLB_EXTENDED);
    struct Button {
        int id;
        wxString text;
        int x, y, w;
        void (CSubsForOrderRspDialog::*handler)(wxCommandEvent&);
    } buttons[] = {
        {ID_ADD, "-->", 190, 163, 40, &CSubsForOrderRspDialog::OnAdd},
        {ID_REMOVE, "<--", 190, 193, 40, &CSubsForOrderRspDialog::OnRemove},
        {ID_ADD, Text("\"订阅\""), 115, 383, 40, &CSubsForOrderRspDialog::OnSubscribe},
        {ID_REMOVE, Text("\"全部订阅\""), 163, 383, 72, &CSubsForOrderRspDialog::OnSubscribeAll},
        {ID_UNSUBSCRIBE, Text("\"退订\""), 243, 383, 40, &CSubsForOrderRspDialog::OnUnsubscribe},
        {ID_UNSUBSCRIBE_ALL, Text("\"全部退订\""), 291, 383, 72, &CSubsForOrderRspDialog::OnUnsubscribeAll},
    };
    // Some buttons share an id, such as "-->" and the subscribe button, so each handler is bound
    // to its own button object. Binding by id on the dialog could not tell them apart.
    for (const Button& b : buttons) {
        wxButton* button = new wxButton(this, b.id, b.text, wxPoint(b.x, b.y), wxSize(b.w, 24));
        button->Bind(wxEVT_BUTTON, b.handler, this);
    }
    new wxButton(this, ID_CLOSE, Text("BTN_CLOSE_TEXT"), wxPoint(371, 383), wxSize(40, 24));
    if (IPlatformSingleSvr* svr = CurrentService()) {
        std::vector<std::string> options;
        svr->GetOptionsByUnderlying(std::string(), options);
        for (const std::string& id : options) all->Append(qm::GbkToWx(id));
    }
    SetSize(wxSize(425, 440));
    Centre(wxBOTH);
    LogDialogCreation(__FILE_NAME__, __LINE__, this);
}

void CSubsForOrderRspDialog::OnAdd(wxCommandEvent&)
{
    wxListBox* chosen = Box(this, ID_CHOSEN);
    wxListBox* all = Box(this, ID_ALL);
    if (!chosen || !all) return;
    // The set merges both sources, drops duplicates and sorts: A and C already chosen plus B and C
    // selected gives A, B, C. The left list keeps its entries.
    std::set<std::string> ids;
    for (const std::string& id : Entries(chosen)) ids.insert(id);
    wxArrayInt sel;
    all->GetSelections(sel);
    for (int i : sel) ids.insert(qm::WxToGbk(all->GetString(static_cast<unsigned>(i))));
    chosen->Clear();
    for (const std::string& id : ids) chosen->Append(qm::GbkToWx(id));
}

void CSubsForOrderRspDialog::OnRemove(wxCommandEvent&)
{
    wxListBox* chosen = Box(this, ID_CHOSEN);
    if (!chosen) return;
    // Runs from the end because Delete shifts the later entries down. With 1 and 2 selected, 2
    // goes first and then 1; going forward, deleting 1 would move the other into its place and
    // skip it.
    for (int i = static_cast<int>(chosen->GetCount()) - 1; i >= 0; --i)
        if (chosen->IsSelected(i)) chosen->Delete(static_cast<unsigned>(i));
}

void CSubsForOrderRspDialog::OnSubscribe(wxCommandEvent&)
{
    IPlatformSingleSvr* svr = CurrentService();
    if (!svr) return;
    const std::vector<std::string> ids = Entries(Box(this, ID_CHOSEN));
    // An empty list must not be sent from here, because OnSubscribeAll uses exactly that call to
    // ask for everything.
    if (!ids.empty()) svr->SubscribeForQuoteRsp(ids);
}

void CSubsForOrderRspDialog::OnUnsubscribe(wxCommandEvent&)
{
    IPlatformSingleSvr* svr = CurrentService();
    if (!svr) return;
    const std::vector<std::string> ids = Entries(Box(this, ID_CHOSEN));
    // Acts on the whole right-hand list, not just its highlighted entries, and leaves the list
    // unchanged. The empty case is held back because it is the request OnUnsubscribeAll makes.
    if (!ids.empty()) svr->UnSubscribeForQuoteRsp(ids);
}

void CSubsForOrderRspDialog::OnSubscribeAll(wxCommandEvent&)
{
    // The empty vector stands for all contracts; the right-hand list plays no part.
    if (IPlatformSingleSvr* svr = CurrentService()) svr->SubscribeForQuoteRsp(std::vector<std::string>());
}

void CSubsForOrderRspDialog::OnUnsubscribeAll(wxCommandEvent&)
{
    if (IPlatformSingleSvr* svr = CurrentService()) svr->UnSubscribeForQuoteRsp(std::vector<std::string>());
}

void CSubsForOrderRspDialog::OnClose(wxCommandEvent&) { EndModal(wxID_CANCEL); }

CSubsForOrderRspDialog* CreateSubsForOrderRspDialog(wxWindow* parent) { return new CSubsForOrderRspDialog(parent); }
