// The order pipeline of the order entry: every ordinary order of the module ends in
// InsertOrder, which splits it, asks for confirmation and the risk prompts, sends it and
// reports the outcome; the fill modes only write the order into the view.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal/orderentry/OrderInsertView.h"
#include "terminal/orderentry/OrderList.h"

class CLocalOrderService;
struct KeyOrderItem;
struct PlatformStru_DepthMarketData;
struct PlatformStru_OrderInfo;

// Which action asked for the order: 1 the panel's buttons, 2/3 click and double click in the
// quotation list, 4/5 in the position list, 6 a keyboard quick order (text = its key name).
struct ConfirmContext {
    int32_t source = 1;
    std::string text;
};

// What the confirm step asks: the dialog's answer (true = Yes) and its log text.
struct ConfirmRequest {
    double tick, upperLimit, lowerLimit;
    int32_t automatic, market;
    ConfirmContext context;
    std::string title;       // GBK
    std::string cancelText;  // GBK
    OrderList* list;
};
struct ConfirmAnswer {
    bool yes = false;
    std::string logText;  // GBK
};
// Replaces the confirm dialog (tests); null restores it.
using ConfirmHook = std::function<ConfirmAnswer(ConfirmRequest&)>;
void SetConfirmHook(ConfirmHook hook);

class COrderInsertOperations : public COrderInsertView {
public:
    COrderInsertOperations(wxWindow* parent, const wxString& name);
    ~COrderInsertOperations() override;

    int InsertOrder(OrderInputRecord& record, int& sent, COrderInsertView* view, int mode,
                    const ConfirmContext& context);
    void ExecuteKeyOrder(const std::string& contract, COrderInsertView* view, const KeyOrderItem& keyOrder);
    void ReversePosition(COrderInsertView* view, const std::string& account, const std::string& contract,
                         char posiDirection, char hedgeFlag, int volume, int lock);
    void MakeInputOrderFromView(COrderInsertView* view, PlatformStru_InputOrder& out);
    int GetDefaultOrderVolume(int& multiplier, const std::string& contract, COrderInsertView* view, int& base);

    static int ShowOrderMessage(const char* titleKey, const char* textKey, bool popup);
    void ShowOrderFailMessage(COrderInsertView* view, const OrderListItem& item, const char* titleKey, bool popup);
    void ShowInputOrderFailMessage(COrderInsertView* view, const PlatformStru_InputOrder& order,
                                   const std::string& error, const char* titleKey, bool popup);

    static int IsOrderConfirmSet();
    static int GetAutoOpenCloseSetting(int& closeMode);
    static int IsReTrackSet();
    static int IsSimulateMarketSet();
    static int GetVolumeLimitSetting();
    static int GetDifferPriceSetting();

    double m_priceTick = 0;
    double m_upperLimit = 0;
    double m_lowerLimit = 0;
    int32_t m_volumeMultiplier = 1;
    uint8_t m_priceRefresh = 0;
    int32_t m_reactToInput = 1;
    int32_t m_filling = 0;
    CLocalOrderService* m_localOrders = nullptr;
    uint8_t m_showMessages = 1;
    std::map<std::string, int32_t> m_hotKeyVolumes;
    // The key-to-volume map from the order setting's volume multiples, built anew.
    void RebuildHotKeyVolumes();
    std::map<OrderList*, int32_t> m_pendingLists;
    // The opens of a reverse wait until the front has taken each of its closes (their order
    // references); a refused close drops them, and so do kHeldOpenTicks timer ticks without
    // every answer.
    struct HeldOpens {
        OrderList* opens = nullptr;
        std::vector<std::string> closeRefs;
        std::vector<bool> taken;
        int32_t ticks = 0;
    };
    static const int32_t kHeldOpenTicks = 10;
    std::vector<HeldOpens> m_heldOpens;
    // Sends the list; a reverse's opens are held back as above. SendOrderList's results.
    int SendListHoldingOpens(OrderList* list, int& failIndex, std::string& resultText);
    // An order notice of this terminal's session / a refused insert of it.
    void OnHeldCloseNotice(const PlatformStru_OrderInfo& order);
    void OnHeldCloseRefused(const CThostFtdcInputOrderField& order, const std::string& error);
    void TickHeldOpens();
    // Change lists of the quick modification: they wait for their cancel without a time-out.
    std::map<OrderList*, int32_t> m_pendingChangeLists;

protected:
    // Writes the contract into the view with the react flag cleared and the filling flag set.
    void WriteContract(COrderInsertView* view, const std::string& contract);
    // A risk question (Yes and No, No the default); true on Yes.
    bool AskRisk(const char* textKey);

    // Sets the offset a command chose, keeping the trader's own choice for ReturnCommandOffset.
    void SetCommandOffset(COrderInsertView* view, int choice);
    // On a contract change: the offset a command set, still shown, goes back to the trader's.
    void ReturnCommandOffset();

private:
    // Tells the trader that lots of the contract are held by waiting closes: they are not
    // closed, and a reverse opens nothing.
    void ShowHeldCloseMessage(const std::string& contract, int held, int closable, bool reverse);
    void SendReleasedOpens(OrderList* opens);
    void DropHeldOpens(size_t index, const std::string& error);
    bool m_reversing = false;
    void FillView(COrderInsertView* view, const OrderInputRecord& record, int mode);
    // The offset the last command set (-1 none) and the one shown before it.
    int m_commandOffset = -1;
    int m_offsetBeforeCommand = 0;
};

struct VarietyInfoItem;
// The per-product item of the contract: the one named by the contract id, else by its product
// (the id's letters), compared without case; null when none.
const VarietyInfoItem* FindVarietyItem(const std::string& contract);

// The reference price of the deviation prompt.
double GetQuoteRefPrice(const PlatformStru_DepthMarketData& quote, bool marketMaker, bool buy);
