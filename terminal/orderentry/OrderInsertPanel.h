// The order entry module window (module and subscriber 8101): the view and pipeline below
// it, the business subscriptions, the contract change, the check boxes, the commands of the
// main window and the send buttons of the standard panel.
#pragma once
#include <memory>
#include <string>

#include <wx/timer.h>

#include "terminal/orderentry/OrderInsertOperations.h"

class ForQuoteNoticeWindow;

class OrderInsertPanel : public COrderInsertOperations {
public:
    OrderInsertPanel(wxWindow* parent, const wxString& name);
    ~OrderInsertPanel() override;

    void SetStyleAndMode(int style, int mode) override;
    void SetOrderMode(int mode) override;
    void ChangeStyleAndMode(int mode, int style);

    // The business callbacks of the data-center threads.
    static int OnOrderPackage(int gid, char* package);
    static int OnTradePackage(int gid, char* package);
    static int OnForQuotePackage(int gid, char* package);

    void SendStandardOrder(int kind, int minVolume);
    void LoadAccountsAndContracts();
    void ReloadText();
    // The contract whose quotes the panel has subscribed.
    static std::string SubscribedContract();

    // The width the five-level check last reported to the main window.
    int m_reportedWidth = 0;
    // Packages handled by the GUI thread (counts, for tests).
    int m_packagesHandled = 0;
    // The quote-request notice window (none unless "ReceiveForQuote" is on).
    ForQuoteNoticeWindow* ForQuoteNotices() const { return m_forQuoteNotices.get(); }

private:
    void OnSubscribeEvents(wxCommandEvent& event);
    void OnOrderPackageEvent(wxCommandEvent& event);
    void OnForQuoteNotice(wxCommandEvent& event);
    // Sends a released pending list and reports a refused item under the title.
    void SendReleasedList(OrderList* list, const char* titleKey);
    void OnInstrumentChanged(wxCommandEvent& event);
    void OnSendOrder(wxCommandEvent& event);
    void OnMarketOrder(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnFakFokOrder(wxCommandEvent& event);
    void OnFivePriceClick(wxCommandEvent& event);
    // Gives the contract's quote to the five-level list; repaints it when it changed or always.
    void FeedFivePriceList(bool repaint);
    void OnLaterButton(wxCommandEvent& event);
    void OnFivePriceListCheck(wxCommandEvent& event);
    void OnTopMostCheck(wxCommandEvent& event);
    void OnFrameKeyDown(wxCommandEvent& event);
    void OnFocusDefault(wxCommandEvent& event);
    void OnFrameConfigChanged(wxCommandEvent& event);
    void OnSelectOrderMode(wxCommandEvent& event);
    void OnGridInstrumentChanged(wxCommandEvent& event);
    void OnAutoOpenCloseToggle(wxCommandEvent& event);
    void OnRelayout(wxCommandEvent& event);
    void OnReloadText(wxCommandEvent& event);
    void OnShareDataStub(wxCommandEvent& event);
    void OnCMDMouseOrder(wxCommandEvent& event);
    void OnPositionClickOrder(wxCommandEvent& event);
    void OnKeyboardOrder(wxCommandEvent& event);
    // Writes the contract into the view and takes its tick and limits when it changed.
    void TakeContract(const std::string& contract);
    void OnTimer(wxTimerEvent& event);
    void ApplyFivePriceCheck();
    void ApplyContract(const std::string& contract, bool notifyMain);
    void RefreshLimits();

    wxTimer m_timer;
    uint8_t m_refreshRealMsg = 1;
    std::unique_ptr<ForQuoteNoticeWindow> m_forQuoteNotices;

    wxDECLARE_EVENT_TABLE();
};

// The module factory entry of 8101.
OrderInsertPanel* CreateOrderInsertPanel(wxWindow* parent);
