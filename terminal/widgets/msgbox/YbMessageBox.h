// The terminal's own prompt boxes: CYbMessageBox (modal yes/no questions with a "do not ask
// again" check box) and CYbMessageBoxEx (the modeless over-band condition-order box).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "platform/ctp/CtpFields.h"

// Button flags.
enum { YBMB_OK = 1, YBMB_CANCEL = 2, YBMB_YES = 4, YBMB_NO = 8 };
// Setting kinds the check box switches off.
enum {
    YBMB_KIND_NONE = 0,
    YBMB_KIND_ORDER_CONFIRM = 1,
    YBMB_KIND_CANCEL_CONFIRM = 2,
    YBMB_KIND_EX_NONE = 3,
    YBMB_KIND_DEL_INSTRUMENT = 4,
    YBMB_KIND_REACH_UPPER_LIMIT = 5,
};
enum { YBMB_ID_TEXT = 1001, YBMB_ID_CHECK = 1002, YBMB_ID_COUNTDOWN = 8091 };

// What the boxes reach of the local order engine, the trade-information pop-up, the main
// window's log and its beep; those subsystems register their implementation.
class IYbMessageBoxServices {
public:
    virtual ~IYbMessageBoxServices() = default;
    // Under the engine's lock: fills a local condition order from the refused server order and
    // adds it; false when the order cannot be converted.
    virtual bool ConvertServCondToLocal(const CThostFtdcInputOrderField& order) = 0;
    // Under the engine's lock: leg 0 take-profit, 1 stop-loss; 1 when converted, else 0.
    virtual int ConvertPLDetailLegToLocal(int plDetailId, int leg) = 0;
    virtual bool TradeInfoDlgExists() = 0;
    virtual void AddTradeInfoMessage(const std::string& detailKey, const std::string& title, bool show) = 0;
    // An order-log entry for the main window's log (texts already looked up).
    virtual void PostTradeInfo(const std::string& title, const std::string& detail) = 0;
    // The beep event to the application's top window: 0 two short beeps, 1 one long beep.
    virtual void Beep(int value) = 0;
};
void SetYbMessageBoxServices(IYbMessageBoxServices* services);

// The seam through which tests answer modal boxes: when set, it is called with the box once its
// modal loop runs, and is expected to end it (click, key or close).
using ModalDialogHook = std::function<void(wxDialog& box)>;
void SetModalBoxHook(ModalDialogHook hook);
// A box about to run its modal loop hands itself to the hook once the loop runs.
void ArmModalBoxHook(wxDialog* box);

// The language text of a key (the key itself without a table).
wxString YbText(const char* key);

class CYbMessageBox : public wxDialog {
public:
    explicit CYbMessageBox(wxWindow* parent);

    void SetYesNoMessage(int kind, const wxString& title, const wxString& text);
    bool Show(bool show = true) override;
    int ShowModal() override;

    int m_ButtonFlags = 0;
    int m_SettingKind = 0;
    wxString m_Title;
    wxString m_Text;

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};

class CYbMessageBoxEx : public wxDialog {
public:
    explicit CYbMessageBoxEx(wxWindow* parent);

    bool Show(bool show = true) override;
    int ConvertOrder(bool automatic);

    wxTimer m_Timer;
    unsigned int m_CountdownSeconds = 0;
    CThostFtdcInputOrderField m_InputOrder;
    int m_PLDetailID = 0;
    int m_Leg = 0;
    int m_ButtonFlags = 0;
    int m_SettingKind = 0;
    wxString m_Title;
    wxString m_Text;

    // The next cascade offset (tests start a new cascade).
    static void ResetCascade();

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void Finish(int id);
    void ReportCancel();

    bool m_Answered = false;  // later answers (queued clicks, a close) do nothing
};

// The owners' road for a refused over-band condition order: converted at once when the
// over-band box is switched off, else shown modeless; the sound setting then beeps.
void ReportOverBoundOrder(wxWindow* mainWindow, const CThostFtdcInputOrderField* order, int plDetailId, int leg,
                          const wxString& text);
