// The account service pages in the main window: opened from the menu into the side pane of the
// layout, or into the floating host when the layout has no side-pane shape; the return command
// and the menu check marks.
#include <wx/dialog.h>
#include <wx/minifram.h>

#include "terminal/accountpages/ModifyPwdPage.h"
#include "terminal/accountpages/SettlementPage.h"
#include "terminal/accountpages/TransferRecordsPage.h"
#include "terminal/app/ConfirmationDlg.h"
#include "terminal/app/MainFrame.h"
#include "terminal/dialogs/BankFutureTransferDlg.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/dialogs/BankTransferPanel.h"
#include "terminal/dialogs/NumberKeyPage.h"
#include "terminal/dialogs/OrderParamPage.h"
#include "terminal/dialogs/OwnInstrumentPage.h"
#include "terminal/dialogs/SystemParamPage.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/shell/AccountPages.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"

namespace {

// Both lambdas capture nothing: the page class is fixed by the template argument, so a maker can
// be copied and called at any later time. The page starts at size 0 by 0 and leaves its real size
// to the host. m_bInMainFrame is set after construction, so the page's constructor cannot rely on
// it.
template <class Page>
AccountPageMaker PageMaker(const char* className) {
    AccountPageMaker maker;
    maker.ClassName = className;
    maker.Make = [](wxWindow* parent, bool inMainFrame) -> wxWindow* {
        Page* page = new Page(parent, wxSize(0, 0), "panel");
        page->m_bInMainFrame = inMainFrame;
        return page;
    };
    maker.Title = [](wxWindow* page) {
        // A page not derived from ConfigPanelBase gives null here and so an empty title.
        auto* base = dynamic_cast<ConfigPanelBase*>(page);
        return base ? base->GetTitle() : wxString();
    };
    return maker;
}

// The pages of this build register their commands once.
const bool g_registered = [] {
    // Runs during static initialization, before any window exists, so only maker records are
    // stored here and no page is created.
    auto& makers = AccountPageMakers();
    makers[128] = PageMaker<CJ_ModifyPwdDlg>("CJ_ModifyPwdDlg");
    makers[138] = PageMaker<CJ_ChuRuJinDlg>("CJ_ChuRuJinDlg");
    makers[139] = PageMaker<CJ_JieSuanDlg>("CJ_JieSuanDlg");
    makers[125] = PageMaker<J_ZiXuanHeYueDlg>("J_ZiXuanHeYueDlg");
    // A copy of the entry filled just above, so it must come after it. Both commands share one
    // class name, which the check marks compare.
    makers[456] = makers[125];
    makers[126] = PageMaker<J_WeiTuoCanShuDlg>("J_WeiTuoCanShuDlg");
    makers[127] = PageMaker<J_XiTongCanShuDlg>("J_XiTongCanShuDlg");
    makers[129] = PageMaker<J_ShuZiKuaiJieJianDlg>("J_ShuZiKuaiJieJianDlg");
    AccountPageMaker bank = PageMaker<CBankTransferDlg>("CBankTransferDlg");
    // Replaces the title lambda before the record is stored; this title comes from a static call
    // and needs no page.
    bank.Title = [](wxWindow*) { return CBankTransferDlg::GetBankTransferTitle(); };
    makers[148] = bank;
    return true;
}();

const int kPageCommands[] = {125, 126, 127, 128, 129, 138, 139, 148, 456};

} // namespace

void MainFrame::BindAccountPages() {
    (void)g_registered;
    for (int id : kPageCommands) Bind(wxEVT_MENU, &MainFrame::OnAccountPage, this, id);
    // The range includes both ends, so 138, 139, 148 and 456 get no check mark from this handler.
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateConfigPageMenu, this, 125, 129);
    Bind(wxEVT_BUTTON, &MainFrame::OnReturnNormal, this, 4180);
    Bind(wxEVT_MENU, &MainFrame::OnBankFutureTransfer, this, 111);
    // The settlement history (105) and the About box (5014).
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The registry is filled on first need, and the entry is tested again before the call.
        if (!AuxDialogs().HisCalDlg) RegisterAuxDialogs();
        if (AuxDialogs().HisCalDlg) AuxDialogs().HisCalDlg(this);
    }, 105);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        AboutDlg dlg(this);
        dlg.CentreOnParent();
        dlg.ShowModal();
    }, 5014);
}

void MainFrame::OnBankFutureTransfer(wxCommandEvent&) {
    // The dialog of an earlier call is still held after its ShowModal returned, so it is deleted
    // before the pointer is overwritten.
    DestroyBankFutureTransferDialog();
    m_bankTransferDlg = new CBankFutureTransferDlg(this);
    m_bankTransferDlg->Centre(wxBOTH);
    m_bankTransferDlg->ShowModal();
}

void MainFrame::DestroyBankFutureTransferDialog() {
    // At once: its destructor unsubscribes while the service exists.
    delete m_bankTransferDlg;
    m_bankTransferDlg = nullptr;
}

void MainFrame::OnAccountPage(wxCommandEvent& event) { OpenAccountPage(event.GetId()); }

// Tries the side pane first and falls back to a modal floating dialog. An unknown command or a
// missing notebook does nothing.
void MainFrame::OpenAccountPage(int commandId) {
    const AccountPageMaker* maker = FindAccountPageMaker(commandId);
    ybAuiNotebook* host = GetNotebook();
    if (!maker || !host) return;
    // m_sidePanel holds a single page, so the one shown is put away before another takes its
    // place.
    if (IsSidePageShown()) RestoreNormalView();
    if (host->HasSidePaneShape()) {
        if (wxWindow* entry = GetModuleWindow(GID_ORDER_INSERT_PANEL))
            if (dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry))) CloseFloatingFrame(entry);
        wxWindow* page = maker->Make(host, true);
        // The members are set only once the pane has accepted the page, so a refused page leaves
        // no check mark behind.
        if (page && host->ShowInSidePane(page)) {
            host->LockTabs(true);
            m_sidePanel = page;
            m_sidePanelName = maker->ClassName;
            return;
        }
        // The side pane took only layout style 3: the floating host then.
        if (page) page->Destroy();
    }
    if (!AuxDialogs().FloatPanelDlg) RegisterAuxDialogs();
    IFloatPanelDlg* floating = AuxDialogs().FloatPanelDlg(this);
    if (!floating || !floating->Dialog()) return;
    // A fresh page is made because its parent must be the dialog; false tells it that it is
    // outside the main frame.
    wxWindow* page = maker->Make(floating->Dialog(), false);
    floating->SetPanel(page);
    if (maker->Title) floating->Dialog()->SetTitle(maker->Title(page));
    floating->Dialog()->ShowModal();
    // ShowModal has returned by now; the page is a child of the dialog and goes with it.
    floating->Dialog()->Destroy();
}

void MainFrame::OnReturnNormal(wxCommandEvent&) {
    // The click may come from the page itself: it goes once its handler has returned.
    CallAfter([this] { RestoreNormalView(); });
}

void MainFrame::OnUpdateConfigPageMenu(wxUpdateUIEvent& event) {
    const AccountPageMaker* maker = FindAccountPageMaker(event.GetId());
    // Compares class names, not command ids: a page opened in the side pane by 456 checks item
    // 125, while 126 to 129 stay unchecked. A page in the floating dialog never sets the name.
    event.Check(maker && !m_sidePanelName.empty() && m_sidePanelName == maker->ClassName);
}
