// The base of the main window: the two menu bars with the plug-in menu, the order toolbar with
// its group-button area, the DELAYLOCKED and TOPMOST caption check controls, the module-window
// cache and the restart of the program, with the per-user channel other processes reach the
// window through.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "terminal/app/MenuTables.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/OrderToolBarHost.h"

class CImportExport;
class GroupButtonStrip;
class CWriteLog;
class wxCheckBox;
class wxMenu;
class wxMenuBar;
class wxToolBar;
class ybStaticText;
namespace qm {
class PeerWindow;
struct PeerMessage;
}

// One caption button, shown as a check control on the toolbar row after the order tools (GTK
// has no menu-bar row in the window frame to paint into).
struct CaptionCheckButton {
    int rightOffset = 0;
    int width = 0;
    wxString text;
    bool ticked = false;
    int command = 0;
    bool toggles = true;
    wxCheckBox* control = nullptr;
};

// The tick of the last user activity; the automatic lock counts from it.
int64_t ActivityTimeStamp();
void SetActivityTimeStamp(int64_t tick);

class FrameBase : public wxFrame, public IQuotToolBarHost {
public:
    FrameBase();
    ~FrameBase() override;

    bool CreateMenuBar_Talvence();
    bool CreateMenuBar_J4();
    void AddPluginMenu(wxMenuBar* bar, int position);

    wxToolBar* CreateOrderToolBar() override;
    wxToolBar* RealizeOrderToolBar(wxToolBar* toolbar) override;
    void RefreshOrderToolBar();
    wxWindow* AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size,
                            const wxString& name) override;
    std::vector<wxWindow*> AddToolButtons(wxToolBar* toolbar, const std::vector<wxString>& labels, const wxSize& size,
                                          const wxString& name) override;

    void CreateLockTopMenu();
    // A click on a caption button (command 103 or 104) as the user makes it.
    void OnCaptionCommand(int command);
    const std::vector<CaptionCheckButton>& CaptionButtons() const { return m_captionButtons; }

    void Restart();
    int32_t RestartedInstanceId() const { return m_restartedInstanceId; }
    bool IsClosingOnRequest() const { return m_closingOnRequest; }
    // Closes the window as 系统 → 退出 does, without the question (soon, on the GUI thread).
    void CloseOnRequest();
    // The handle other processes address this window by (0: no channel).
    int32_t PeerHandle() const;
    // Opens the channel; called once the native window exists.
    void OpenPeerChannel();
    // The channel's request handler (GUI thread).
    int64_t OnPeerMessage(const qm::PeerMessage& msg);

    wxWindow* GetModuleWindow(int id);
    ModuleWindowCache& ModuleCache() { return m_moduleCache; }
    wxWindow* GetLayoutHost() const { return m_layoutHost; }
    const std::vector<wxWindow*>& ExtraToolButtons() const { return m_extraButtons; }
    ybStaticText* ToolbarSpacer() const { return m_spacer; }
    GroupButtonStrip* GroupButtons() const { return m_groupStrip; }
    static int FixedToolCount();

    // Builds a toolkit menu bar from the tables (layout submenu from the layout-file manager).
    wxMenuBar* MakeMenuBar(const std::vector<MenuTable>& menus);

protected:
    virtual wxMenu* BuildLayoutMenu();
    virtual int64_t OnPeerCopyData(const qm::PeerMessage& msg);
    bool InstallMenuBar(const std::vector<MenuTable>& menus);
    void OnSize(wxSizeEvent& event);
    // Gives the group buttons the rest of the toolbar row once the toolbar has laid out its
    // tools (after the current events).
    void LayoutOrderToolBar();
    void ArrangeGroupButtons();
    void OnToolButton(wxCommandEvent& event);

    wxWindow* m_layoutHost = nullptr;
    int32_t m_restartedInstanceId = 0;
    bool m_closingOnRequest = false;
    std::unique_ptr<CImportExport> m_importExport;  // the layout-file manager
    wxWindow* m_sidePanel = nullptr;
    wxString m_sidePanelName;
    CWriteLog* m_log = nullptr;
    ybStaticText* m_spacer = nullptr;
    std::vector<wxWindow*> m_extraButtons;
    GroupButtonStrip* m_groupStrip = nullptr;
    bool m_groupLayoutPending = false;
    wxBitmap m_tickedBitmap, m_untickedBitmap;
    std::vector<CaptionCheckButton> m_captionButtons;
    ModuleWindowCache m_moduleCache;
    std::unique_ptr<qm::PeerWindow> m_peer;
    class wxProcess* m_watcher = nullptr;
};
