// The move and swap dialogs become the position list's makers. The program refers to
// qm_PositionOpsLinked so that this registration is linked in.
#include <type_traits>

#include <wx/weakref.h>

#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/positionops/dialogs/MovePositionDlg.h"
#include "terminal/positionops/dialogs/SwapPositionDlg.h"
#include "terminal/views/PositionServices.h"

namespace {

// The position list's handle of its one move dialog; the dialog goes with the handle.
class MoveDialogHandle : public IPositionMoveDialog {
public:
    explicit MoveDialogHandle(wxWindow* parent) : m_dlg(new CMovePositionDlg(parent)) {}
    ~MoveDialogHandle() override {
        if (m_dlg) m_dlg->Destroy();
    }
    void InitData(const PlatformStru_Position& position) override {
        if (!m_dlg) return;
        m_dlg->Position = position;
        m_dlg->InitData(CMovePositionServiceThread::GetInstance());
    }
    void ShowDialog() override {
        if (!m_dlg) return;
        m_dlg->Show();
        m_dlg->Raise();
    }
    bool IsDialogShown() const override { return m_dlg && m_dlg->IsShown(); }

private:
    wxWeakRef<CMovePositionDlg> m_dlg;
};

// The position list's handle of its one swap dialog; the dialog goes with the handle.
class SwapDialogHandle : public IPositionSwapDialog {
public:
    explicit SwapDialogHandle(wxWindow* parent) : m_dlg(new CSwapPositionDlg(parent)) {}
    ~SwapDialogHandle() override {
        if (m_dlg) m_dlg->Destroy();
    }
    void InitData(const PlatformStru_Position& position, const std::vector<PlatformStru_Position>& positions) override {
        if (!m_dlg) return;
        m_dlg->Position1 = position;
        m_dlg->InitData(CMovePositionServiceThread::GetInstance(), positions);
    }
    void ShowDialog() override {
        if (!m_dlg) return;
        m_dlg->Show();
        m_dlg->Raise();
    }
    bool IsDialogShown() const override { return m_dlg && m_dlg->IsShown(); }

private:
    wxWeakRef<CSwapPositionDlg> m_dlg;
};

int Register() {
    PositionDialogFactory f = GetPositionDialogFactory();
    f.makeMove = [](wxWindow* parent) -> std::unique_ptr<IPositionMoveDialog> {
        return std::unique_ptr<IPositionMoveDialog>(new MoveDialogHandle(parent));
    };
    f.makeSwap = [](wxWindow* parent) -> std::unique_ptr<IPositionSwapDialog> {
        return std::unique_ptr<IPositionSwapDialog>(new SwapDialogHandle(parent));
    };
    SetPositionDialogFactory(f);
    return 0;
}

} // namespace

int qm_PositionOpsLinked = Register();
