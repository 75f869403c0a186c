/*
 * Connects the option dialogs to the rest of the terminal: one entry is registered as a callback,
 * and the others build a dialog and hand it to one shared modal run.
 */
#include "terminal/options/OptionDialogs.h"

#include "terminal/options/ExecOrderManagerDialog.h"
#include "terminal/options/ForOrderInsertDialog.h"
#include "terminal/options/OptionExecOrderDialog.h"
#include "terminal/options/SubsForOrderRspDialog.h"
#include "terminal/views/PositionServices.h"

namespace {

template <class D>
void RunModal(D* dlg)
{
    // ShowModal blocks until EndModal, so Destroy cannot run under an open dialog.
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace

void RegisterOptionDialogs()
{
    PositionDialogFactory f = GetPositionDialogFactory();
    f.runExercise = &RunOptionExecOrderDialog;
    SetPositionDialogFactory(f);
}

void RunForQuoteDialog(wxWindow* parent) { RunModal(CreateForOrderInsertDialog(parent)); }
void RunExecOrderManagerDialog(wxWindow* parent) { RunModal(CreateExecOrderManagerDialog(parent)); }
void RunSubsForQuoteDialog(wxWindow* parent) { RunModal(CreateSubsForOrderRspDialog(parent)); }
