/*
 * Turns what a one-click window asks or orders into request records and sends them to the
 * terminal. Every sender ends in SendRequest, which takes an id, registers the window under it and
 * sends without waiting for the answer. The records carry the window's account strings, so these
 * have to be set before a request that names the account. The per-price tables share the text keys
 * of PriceKey, and m_mapPendingRequests ties a request id to the ladder price it asked about.
 */
#include "tapdeal/TapdealOperations.h"

#include <cstring>
#include <iterator>
#include <set>

#include "hookline/Hookline.h"
#include "shared/RecordFill.h"
#include "tapdeal/TapdealDialog.h"
#include "tapdeal/TapdealState.h"

using namespace tapdeal;

// The record members have no initialisers in the class, so they are emptied here before the window
// can read them.
CTapdealOperations::CTapdealOperations() {
    m_instrument = PlatformStru_InstrumentInfo{};
    qm::stru::ZeroFill(m_account);
    qm::stru::ZeroFill(m_positions);
    qm::stru::ZeroFill(m_lastQuote);
}

CTapdealOperations::~CTapdealOperations() = default;

// Valid only because the object is in fact a CTapdealDialog; an object of this class alone must
// not get here.
CTapdealDialog* CTapdealOperations::Self() { return static_cast<CTapdealDialog*>(this); }

// Text keys avoid comparing doubles in the maps. They depend on the tick in m_instrument, so keys
// made under another tick need not match.
std::string CTapdealOperations::PriceKey(double price) const { return FormatPrice(price, m_instrument.PriceTick); }

int CTapdealOperations::SendRequest(uint16_t command, const void* payload, int length) {
    // Checked before an id is taken: without the link no id is used up and no entry is left in the
    // request map.
    if (!Link()) return -1;
    const int32_t id = NextRequestId();
    // Registered before the send, so that a quick reply already finds its window.
    RegisterRequest(id, Self());
    // The senders pass addresses of their own locals, so the payload must not be used after this
    // call returns.
    SendToTerminal(command, payload, length, id);
    return id;
}

void CTapdealOperations::ReqAccountId() { SendRequest(PLUSIN_CMD_QRY_ACCOUNT_ID2, nullptr, 0); }

void CTapdealOperations::ReqTradingAccount(const std::string& account) {
    AccountRequest r;
    PutText(r.Account, sizeof r.Account, account);
    SendRequest(PLUSIN_CMD_QRY_TRADING_ACCOUNT, &r, sizeof r);
}

void CTapdealOperations::ReqInstrumentInfo(const std::string& instrument) {
    const InstrumentRequest r = MakeInstrumentRequest(instrument);
    SendRequest(PLUSIN_CMD_QRY_INSTRUMENT_INFO, &r, sizeof r);
}

void CTapdealOperations::ReqInstrumentPositions(const std::string& instrument) {
    const PluginInstrumentRequest r = MakeAccountInstrumentRequest(m_strAccountID, m_strTradeAccountID, instrument);
    SendRequest(PLUSIN_CMD_QRY_POSITIONS_OF_INSTRUMENT, &r, sizeof r);
}

int CTapdealOperations::ReqPendingVolume(const std::string& instrument, char direction, double price) {
    const PluginDirectionPriceRequest r =
        MakePriceRequest(m_strAccountID, m_strTradeAccountID, instrument, direction, price);
    return SendRequest(PLUSIN_CMD_QRY_WAIT_VOLUME, &r, sizeof r);
}

void CTapdealOperations::ReqOrderPriceRange(const std::string& instrument) {
    const PluginInstrumentRequest r = MakeAccountInstrumentRequest(m_strAccountID, m_strTradeAccountID, instrument);
    SendRequest(PLUSIN_CMD_QRY_ORDER_PRICE_RANGE, &r, sizeof r);
}

int CTapdealOperations::ReqOrderByIndex(int32_t orderId) {
    return SendRequest(PLUSIN_CMD_QRY_ORDER_BY_ID, &orderId, sizeof orderId);
}

void CTapdealOperations::ReqOrderIndexes() {
    // Emptied even when there is no link and nothing is sent.
    m_mapOrdersToCancel.clear();
    SendRequest(PLUSIN_CMD_QRY_ORDER_IDS, nullptr, 0);
}

void CTapdealOperations::ReqTradeBriefs(const std::string& instrument) {
    m_mapTradedBuy.clear();
    m_mapTradedSell.clear();
    // The payload is the bare text with its closing null: a name of 6 characters goes out as 7
    // bytes.
    SendRequest(PLUSIN_CMD_QRY_TRADE_BRIEFS, instrument.c_str(), static_cast<int>(instrument.size() + 1));
}

void CTapdealOperations::ReqLastQuote(const std::string& instrument) {
    const InstrumentRequest r = MakeInstrumentRequest(instrument);
    SendRequest(PLUSIN_CMD_QRY_QUOTE, &r, sizeof r);
}

void CTapdealOperations::SubscribeQuote(const std::string& instrument) {
    const InstrumentRequest r = MakeInstrumentRequest(instrument);
    SendRequest(PLUSIN_CMD_SUBSCRIBE_QUOTE, &r, sizeof r);
}

void CTapdealOperations::UnsubscribeQuote(const std::string& instrument) {
    const InstrumentRequest r = MakeInstrumentRequest(instrument);
    SendRequest(PLUSIN_CMD_UNSUBSCRIBE_QUOTE, &r, sizeof r);
}

void CTapdealOperations::ReqOrderSetting1() { SendRequest(PLUSIN_CMD_QRY_SETTING_FLAG1, nullptr, 0); }
void CTapdealOperations::ReqOrderSetting2() { SendRequest(PLUSIN_CMD_QRY_SETTING_FLAG2, nullptr, 0); }
void CTapdealOperations::ReqOrderSettingRecord() { SendRequest(PLUSIN_CMD_QRY_ORDER_SETTINGS, nullptr, 0); }

void CTapdealOperations::ReqOrderInsert(bool buy, int volume, bool market, double price, const std::string& instrument,
                                        int kind) {
    PlatformStru_InputOrder order;
    // Zeroes the padding too, as the whole record is sent as raw bytes.
    std::memset(&order, 0, sizeof order);
    BuildInputOrder(instrument, buy, volume, price, market, m_strTradeAccountID, order, kind);
    const int id = SendRequest(PLUSIN_CMD_ORDER_INSERT, &order, sizeof order);
    // Without the link the result is -1 and the id of the last order that did go out is kept.
    if (id > 0) m_nLastOrderRequestId = id;
}

void CTapdealOperations::ReqCancelOrdersAtPrice(const std::string& instrument, bool buy, double price) {
    // Direction '0' is buy and '1' is sell.
    const PluginDirectionPriceRequest r =
        MakePriceRequest(m_strAccountID, m_strTradeAccountID, instrument, buy ? '0' : '1', price);
    SendRequest(PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION, &r, sizeof r);
}

// Asks for each ladder row's volume on one side. When both sides are wanted, only the first call
// may pass clear, since a second clear would drop the ids of the first side's requests.
void CTapdealOperations::RequestPendingVolumes(const std::string& instrument, char direction, bool clear) {
    if (clear) {
        m_mapPendingRequests.clear();
        // Only the ladder's prices keep their volumes: the map does not grow as the market moves.
        std::set<std::string> rows;
        // The same expression as in the request loop below, so both give the same keys. With top
        // 102, step 0.5 and 3 rows they stand for 102, 101.5 and 101; with no rows the set is
        // empty and all volumes go.
        for (int k = 0; k < m_layout.rows; ++k) rows.insert(PriceKey(m_layout.top - k * m_layout.step));
        for (auto it = m_mapPendingVolumes.begin(); it != m_mapPendingVolumes.end();)
            it = rows.count(it->first) ? std::next(it) : m_mapPendingVolumes.erase(it);
    }
    for (int k = 0; k < m_layout.rows; ++k) {
        const double price = m_layout.top - k * m_layout.step;
        const std::string text = PriceKey(price);
        const int id = ReqPendingVolume(instrument, direction, price);
        // Ids start at 1, so this leaves out the -1 of a request that was not sent.
        if (id >= 1) m_mapPendingRequests[id] = text;
    }
}
