// The order entry view: a scrolled window holding the input panels, the command row and the
// check boxes, placed by order mode; its accessors read and write the inputs of the panel in
// use (the standard panel while the service's platform type is 1).
#pragma once
#include <string>
#include <vector>

#include <wx/scrolwin.h>

class COrderInputPanel;
class CNorvOrderInputPanel;
class COrderInsertCommandPanel;
class COrderFAKFOKPanel;
class COrderBatchPanel;
class COrderConditionPanel;
class COrderStopPanel;
class COrderPositionPanel;
class CStaticFivePriceList;
class COrderRealMsgPanel;
class wxCheckBox;

enum {
    ID_CHECK_FIVE_PRICE = 31202,
    ID_CHECK_TOP_MOST = 31203,
    ID_CHECK_STOP_PL = 31204,
    ID_CHECK_DYNAMIC_STOP = 31205,
    ID_CHECK_CONDITION = 31206,
};

class COrderInsertView : public wxScrolledWindow {
public:
    COrderInsertView(wxWindow* parent, const wxString& name);
    ~COrderInsertView() override;

    virtual void SetStyleAndMode(int style, int mode);
    virtual void SetOrderMode(int mode);
    virtual void LayoutForMode(int style, int mode);

    int GetOrderMode() const { return m_orderMode; }
    int GetInputStyle() const { return m_inputStyle; }
    const std::vector<int>& FocusList() const { return m_focusList; }
    // True when a current service exists and answers platform type 1.
    static bool IsPlatformTypeOne();
    // The input style the main window answers (0 without one).
    static int AskInputStyle();

    void SetInstrumentID(const std::string& id);
    std::string GetInstrumentID() const;
    void SetAccount(const std::string& account);
    std::string GetAccount() const;
    void SetOrderType(int type);
    int GetOrderType() const;
    void SetPrice(double price);
    double GetPrice() const;
    void SetPriceText(const wxString& text);
    wxString GetPriceText() const;
    // True while the price field is empty or still holds what SetPrice or SetPriceText put there.
    bool PriceIsPlaced() const;
    wxString GetLimitPriceText() const;
    void SetVolume(int volume);
    int GetVolume() const;
    bool IsBuy() const;
    void SetDirection(bool buy);
    int GetOpenClose() const;
    void SetOpenClose(int choice);
    int GetHedge() const;
    void SetHedge(int hedge);
    bool IsSwap() const;
    bool IsAutoOpenClose() const;
    void SetAutoOpenClose(bool automatic);
    bool IsMarketPrice() const;
    void SetMarketPrice(bool market);
    void ResetStopPLCheck();
    // Leaves the stop-loss/take-profit attachment: the check cleared and enabled, the panel back
    // to its defaults, and the check's event handled at once.
    void DetachStopPL();

    COrderInputPanel* InputPanel() const { return m_inputPanel; }
    CNorvOrderInputPanel* NorvPanel() const { return m_norvPanel; }
    COrderInsertCommandPanel* CommandPanel() const { return m_commandPanel; }
    COrderFAKFOKPanel* FakFokPanel() const { return m_fakFokPanel; }
    COrderBatchPanel* BatchPanel() const { return m_batchPanel; }
    COrderConditionPanel* ConditionPanel() const { return m_conditionPanel; }
    COrderStopPanel* StopPanel() const { return m_stopPanel; }
    COrderPositionPanel* PositionPanel() const { return m_positionPanel; }
    CStaticFivePriceList* FivePriceList() const { return m_fivePriceList; }
    COrderRealMsgPanel* RealMsgPanel() const { return m_realMsgPanel; }

protected:
    // The panel the accessors use: the standard panel with platform type 1, the order-type
    // panel otherwise; the other one answers null.
    COrderInputPanel* ActivePanel() const;
    CNorvOrderInputPanel* ActiveNorvPanel() const;
    // The window of the panel in use (either twin), null when it is missing.
    wxWindow* ActiveInputWindow() const;

    int m_inputStyle = -1;
    int m_orderMode = -1;
    COrderInputPanel* m_inputPanel = nullptr;
    CNorvOrderInputPanel* m_norvPanel = nullptr;
    COrderInsertCommandPanel* m_commandPanel = nullptr;
    COrderFAKFOKPanel* m_fakFokPanel = nullptr;
    COrderBatchPanel* m_batchPanel = nullptr;
    COrderConditionPanel* m_conditionPanel = nullptr;
    COrderStopPanel* m_stopPanel = nullptr;
    COrderPositionPanel* m_positionPanel = nullptr;
    CStaticFivePriceList* m_fivePriceList = nullptr;
    COrderRealMsgPanel* m_realMsgPanel = nullptr;
    wxWindow* m_layoutWindows[15] = {};
    std::vector<int> m_focusList;
    // The price text the program last wrote.
    wxString m_placedPrice;
};
