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
    // The user-operation line of a quick order from a quotation click (GBK).
    static std::string FormatMouseOrderLog(const std::string& contract, char side, int defaultVolume, int action);

    // Quick modification (value 2) and the position list's reverse (1) and lock (3); the event's
    // int is a shared-data entry whose value is the command.
    void OnModifyOrder(wxCommandEvent& event);
    // Asks for the new price and volume and cancels the order; 0 when nothing was done.
    int QuickModifyOrder(const PlatformStru_OrderInfo& order);
    // Replacement in one request (wxEVT_REPLACE_ORDER; entry: account, ExchangeID, OrderSysID).
    void OnReplaceOrder(wxCommandEvent& event);
    // A change list whose cancel is confirmed is sent; one whose cancel was refused is dropped
    // with the refusal shown.
    void ReleaseChangeLists(const PlatformStru_OrderInfo& order);
    void DropRefusedChangeLists(const CThostFtdcInputOrderActionField& refused, const std::string& error);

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
    void OnNorvOrder(wxCommandEvent& event);
    void OnFivePriceClick(wxCommandEvent& event);
    // Gives the contract's quote to the five-level list; repaints it when it changed or always.
    void FeedFivePriceList(bool repaint);
    void OnLaterButton(wxCommandEvent& event);
    void OnFivePriceListCheck(wxCommandEvent& event);
    void OnTopMostCheck(wxCommandEvent& event);
    void OnStopPLCheck(wxCommandEvent& event);
    void OnDynamicStopLossCheck(wxCommandEvent& event);
    // The contract's stop-loss, take-profit and close offsets in ticks; false without an item.
    bool StopPLDefaults(double& loss, double& profit, double& reverse);
    void OnFrameKeyDown(wxCommandEvent& event);
    void OnFocusDefault(wxCommandEvent& event);
    void OnFrameConfigChanged(wxCommandEvent& event);
    void OnSelectOrderMode(wxCommandEvent& event);
    void OnGridInstrumentChanged(wxCommandEvent& event);
    void OnAutoOpenCloseToggle(wxCommandEvent& event);
    // Close today, close or open by the closable volumes opposite to the order.
    void ChooseAutoOpenClose();
    void OnReloadText(wxCommandEvent& event);
    void OnCMDMouseOrder(wxCommandEvent& event);
    void OnPositionClickOrder(wxCommandEvent& event);
    void OnKeyboardOrder(wxCommandEvent& event);
    // Writes the contract into the view and takes its tick and limits when it changed.
    void TakeContract(const std::string& contract);
    void OnTimer(wxTimerEvent& event);
    void TakeQuotePrice(IPlatformSingleSvr* svr);
    void ApplyFivePriceCheck();
    void ApplyContract(const std::string& contract, bool notifyMain);
    // wxEVT_ORDER_INSTRUMENT_CHANGED to the main window with an entry named by the contract.
    void NotifyMainOfContract(const std::string& contract);
    void OnMouseWheel(wxMouseEvent& event);
    void RefreshLimits();

    // The special order buttons and their shared checks, prompts and notices.
    void BindSpecialOrders();
    void OnConditionOrder(wxCommandEvent& event);
    void OnProfitLossOrder(wxCommandEvent& event);
    void OnStopOrder(wxCommandEvent& event);
    void OnParkedOrder(wxCommandEvent& event);
    void OnBatchOrder(wxCommandEvent& event);
    bool SpecialContractAndVolume();
    bool SpecialTickCheck(double price, const char* textKey);
    bool SpecialRiskPrompts(double price);
    void SpecialSendFailed(const PlatformStru_InputOrder& order, int code);
    void SpecialMarketReset();
    bool SpecialConfirm(const char* captionKey, const std::string& description, bool marketWarning,
                        const char* logFormat);
    int SendSpecialOrder(PlatformStru_InputOrder& order);
    // True (with the message) for a market order built as a limit without a price.
    bool MarketWithoutLimitPrice(const PlatformStru_InputOrder& order);
    // The parked-order mode the user chose; -2 when declined.
    int AskParkedMode(bool market);
    // The view's order as its confirmations show it: contract, direction, offset, volume, price.
    std::string OrderFieldsText();

    wxTimer m_timer;
    uint8_t m_refreshRealMsg = 1;
    // Direction, offset and hedge of the last live-information refresh.
    int m_closeInputs = -1;
    std::unique_ptr<ForQuoteNoticeWindow> m_forQuoteNotices;

    wxDECLARE_EVENT_TABLE();
};

// The contingent condition of a server-side condition by price source (1 last, 2 bid, 3 ask) and
// comparison (1 <=, 2 >=, 3 <, 4 >); 0 for other values.
char ConditionCharacter(int priceSource, int compareOp);
// Whether the reference price already meets the comparison with the trigger.
bool ConditionHolds(int compareOp, double reference, double trigger);

// The module factory entry of 8101.
OrderInsertPanel* CreateOrderInsertPanel(wxWindow* parent);
