// How the main window reaches the log dialog, the trading-notice dialog, the disconnection
// prompt and the trade-information pop-up. Those dialogs register their makers here when
// they land; until then none exists and the callers take their "does not exist" branches.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

class CImportExport;
class wxDialog;
class wxWindow;

struct LogParam {
    std::string Text;  // GBK
    int Kind = 0;      // 0 literal text, 1 a language key looked up when shown
};

struct LogMessage {
    std::string Title;      // language key of the text before a colon (a text that is no key shows as it is)
    std::string FormatKey;  // language key of a printf format
    std::vector<LogParam> Params;
};

struct PendingLogItem {
    std::string TypeKey;  // "LOG_TYPE_GLOBAL", "LOG_TYPE_SYSTEM" or "LOG_TYPE_ORDER"
    LogMessage Message;
};

class ILogDialog {
public:
    virtual ~ILogDialog() = default;
    // An empty time means now; writes time and text into fields 0 and 1 of its status bar.
    virtual void AddLogItem(const LogMessage& message, const std::string& typeKey, const std::string& time) = 0;
    virtual void ShowDialog() = 0;
    virtual wxWindow* Window() = 0;
};

class ITradingNoticeDialog {
public:
    virtual ~ITradingNoticeDialog() = default;
    virtual void AddNotice(const wxString& text) = 0;
    virtual wxWindow* Window() = 0;
};

// The floating host of an account page or panel (CFloatPanelDlg): a modal dialog that keeps one
// panel sized to its client width and its client height less 30 pixels.
class IFloatPanelDlg {
public:
    virtual ~IFloatPanelDlg() = default;
    virtual void SetPanel(wxWindow* panel) = 0;
    virtual wxDialog* Dialog() = 0;
};

class ITradeInfoPopup {
public:
    virtual ~ITradeInfoPopup() = default;
    virtual void AddMessage(const wxString& detail, const wxString& title, bool show) = 0;
    virtual wxWindow* Window() = 0;
};

struct AuxDialogMakers {
    std::function<ILogDialog*(wxWindow* parent)> LogDlg;
    std::function<ITradingNoticeDialog*(wxWindow* parent)> TradingNoticeDlg;
    std::function<wxWindow*(wxWindow* parent)> DisConnPromptDlg;
    std::function<ITradeInfoPopup*(wxWindow* parent)> TradeInfoDlg;
    // The floating host of an account page.
    std::function<IFloatPanelDlg*(wxWindow* parent)> FloatPanelDlg;
    // The screen lock: a new lock dialog without parent, which the caller runs modally and
    // destroys (wxID_OK once the password was accepted).
    std::function<wxDialog*()> LockFrameDlg;
    // The password change, run modally over the parent.
    std::function<void(wxWindow* parent)> ModifyPwdDlg;
    // The dialog of Query command 140 to 147, run modally over the parent.
    std::function<void(int command, wxWindow* parent)> QueryDlg;
    // The name of a user layout to save, asked modally; false when cancelled.
    std::function<bool(wxWindow* parent, CImportExport* layouts, wxString& name)> AskNameDlg;
    // The settlement history, run modally over the parent.
    std::function<void(wxWindow* parent)> HisCalDlg;
};
AuxDialogMakers& AuxDialogs();

// The process-wide log dialog (null while none exists); the status bar creates and deletes it.
ILogDialog* LogDlgInstance();
void CreateLogDlg(wxWindow* parent);
void DestroyLogDlg();
// The process-wide trade-information pop-up.
ITradeInfoPopup* TradeInfoInstance();
void CreateTradeInfoDlg(wxWindow* parent);
void DestroyTradeInfoDlg();
// A dialog's destructor: clears whichever instance pointer still names it.
void ForgetAuxDialog(wxWindow* dialog);

// Posts wxEVT_TRADE_INFO_LOG with a heap copy to the application's top window.
void PostTradeInfo(const LogMessage& message);
