// The state every one-click window keeps and the requests it sends the terminal. Every sender
// registers the window under the request id it uses, so the frame can hand the reply back.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <wx/frame.h>

#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"
#include "tapdeal/TapdealCore.h"
#include "tapdeal/TapdealSettings.h"

class CTapdealDialog;

namespace tapdeal {

// The ladder's layout: whether a quote came, data rows, centre row, top, centre and reference
// prices and the price step.
struct LadderLayout {
    int32_t hasQuote = 0;
    int32_t rows = 0;
    int32_t centre = 0;
    double top = 0;
    double centrePrice = 0;
    double reference = 0;
    double step = 0;
};

} // namespace tapdeal

class CTapdealOperations : public wxFrame {
public:
    CTapdealOperations();
    ~CTapdealOperations() override;

    // The senders: nothing without the link (-1 from those with a result).
    void ReqAccountId();
    void ReqTradingAccount(const std::string& account);
    void ReqInstrumentInfo(const std::string& instrument);
    void ReqInstrumentPositions(const std::string& instrument);
    int ReqPendingVolume(const std::string& instrument, char direction, double price);
    void ReqOrderPriceRange(const std::string& instrument);
    int ReqOrderByIndex(int32_t orderId);
    void ReqOrderIndexes();
    void ReqTradeBriefs(const std::string& instrument);
    void ReqLastQuote(const std::string& instrument);
    void SubscribeQuote(const std::string& instrument);
    void UnsubscribeQuote(const std::string& instrument);
    void ReqOrderSetting1();
    void ReqOrderSetting2();
    void ReqOrderSettingRecord();
    void ReqOrderInsert(bool buy, int volume, bool market, double price, const std::string& instrument, int kind);
    void ReqCancelOrdersAtPrice(const std::string& instrument, bool buy, double price);
    // The key of every per-price table: the price printed with the instrument's price tick.
    std::string PriceKey(double price) const;
    // One pending-volume request per ladder row.
    void RequestPendingVolumes(const std::string& instrument, char direction, bool clear);

    std::map<int32_t, std::string> m_mapPendingRequests;
    std::map<std::string, std::pair<int32_t, int32_t>> m_mapPendingVolumes;
    std::string m_strAccountID;
    std::string m_strTradeAccountID;
    std::string m_strInstrumentID;
    int32_t m_nMinTrackWidth = 40;
    int32_t m_nMinTrackHeight = 20;
    bool m_bClosing = false;
    bool m_bShowInstrumentList = true;
    bool m_bShowQuantityList = true;
    bool m_bEditReaction = true;
    int32_t m_nLastOrderRequestId = -1;
    std::map<int32_t, PlatformStru_OrderInfo> m_mapOrdersToCancel;
    std::map<std::string, int32_t> m_mapTradedBuy;
    std::map<std::string, int32_t> m_mapTradedSell;
    std::map<std::string, int64_t> m_mapCancelMarks;
    int32_t m_nCurrentVolume = -1;
    tapdeal::LadderLayout m_layout;
    tapdeal::LadderLayout m_prevLayout;
    PlatformStru_InstrumentInfo m_instrument;
    PlatformStru_TradingAccountInfo m_account;
    int32_t m_nPositions = 0;
    PlatformStru_Position m_positions[2];
    PlatformStru_DepthMarketData m_lastQuote;
    double m_dOrderHigh = UNSET_DOUBLE, m_dOrderLow = UNSET_DOUBLE;
    double m_dPrevOrderHigh = UNSET_DOUBLE, m_dPrevOrderLow = UNSET_DOUBLE;
    tapdeal::TapdealColorScheme m_scheme{};

protected:
    // Takes the next id, registers this window and sends; the id, or -1 without the link.
    int SendRequest(uint16_t command, const void* payload, int length);
    CTapdealDialog* Self();
};
