/*
 * Fills the shared table of dialog makers during static initialisation, so the code that opens a
 * dialog needs the table and not the dialog classes. Some makers return a new window to the
 * caller, while others run a modal dialog on the stack and return when it closes.
 */
#include "terminal/dialogs/AuxDialogsRegistry.h"

#include "terminal/dialogs/AskNameDlg.h"
#include "terminal/dialogs/DisConnPromptDlg.h"
#include "terminal/dialogs/FloatPanelDlg.h"
#include "terminal/dialogs/HisCalDlg.h"
#include "terminal/dialogs/LockFrameDlg.h"
#include "terminal/dialogs/LogDlg.h"
#include "terminal/dialogs/ModifyPwdDlg.h"
#include "terminal/dialogs/QueryDialogs.h"
#include "terminal/dialogs/TradeInfoDlg.h"
#include "terminal/dialogs/TradingNoticeDlg.h"
#include "terminal/shell/AuxDialogs.h"

void RegisterAuxDialogs() {
    AuxDialogMakers& m = AuxDialogs();
    // LogDlg doubles as the mark that the table is filled, so a second call changes nothing.
    if (m.LogDlg) return;
    m.LogDlg = [](wxWindow* parent) -> ILogDialog* { return new LogDlg(parent); };
    m.TradingNoticeDlg = [](wxWindow* parent) -> ITradingNoticeDialog* { return new TradingNoticeDlg(parent); };
    m.DisConnPromptDlg = [](wxWindow* parent) -> wxWindow* { return new DisConnPromptDlg(parent); };
    m.TradeInfoDlg = [](wxWindow* parent) -> ITradeInfoPopup* { return new CTradeInfoDlg(parent); };
    m.LockFrameDlg = []() -> wxDialog* { return new LockFrameDlg(); };
    m.ModifyPwdDlg = [](wxWindow* parent) {
        ModifyPwdDlg dlg(parent);
        dlg.ShowModal();
    };
    m.QueryDlg = &RunQueryDialog;
    // On cancel the caller's name is left untouched. The name is read after ShowModal returns,
    // while the dialog and its combo box still exist.
    m.AskNameDlg = [](wxWindow* parent, CImportExport* layouts, wxString& name) {
        AskNameDlg dlg(parent, layouts);
        if (dlg.ShowModal() != wxID_OK) return false;
        name = dlg.GetInputName();
        return true;
    };
    m.FloatPanelDlg = [](wxWindow* parent) -> IFloatPanelDlg* { return new CFloatPanelDlg(parent); };
    m.HisCalDlg = [](wxWindow* parent) {
        HisCalDlg dlg(parent);
        dlg.ShowModal();
    };
}

namespace {
// Returns a value so that the call can serve as the initialiser of a variable.
int Register() {
    RegisterAuxDialogs();
    return 1;
}
} // namespace

int qm_AuxDialogsLinked = Register();
