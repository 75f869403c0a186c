// The plug-in protocol shared by the terminal, Hookline and every plug-in: the command words,
// the status word, the body with its request id, and the records that only plug-ins exchange.
// A message is one copy-data block: command in bits 0 to 15 of the command word, status in
// bits 16 to 31; the body is the int32 request id followed by the payload. Little-endian,
// GBK texts zero-padded to their field, 32-bit handles. Needs no library of the terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Command words by family: 0x1000 registration and liveness, 0x2000 account, 0x3000 reference
// data, 0x4000 orders, 0x5000 positions, 0x6000 exchanges, 0x7000 quotes, 0x8000 trading,
// 0x9000 settings, 0xA000 order filter, 0xB000 colour.
constexpr uint16_t PLUSIN_CMD_HEARTBEAT = 0x1001;
constexpr uint16_t PLUSIN_CMD_REFRESH_HOST_PANEL = 0x1003;
constexpr uint16_t PLUSIN_CMD_REGISTER = 0x1004;
constexpr uint16_t PLUSIN_CMD_REGISTER_RSP = 0x1005;
constexpr uint16_t PLUSIN_CMD_QUIT = 0x1006;
constexpr uint16_t PLUSIN_CMD_ACTIVATE = 0x1007;

constexpr uint16_t PLUSIN_CMD_QRY_ACCOUNT_LIST = 0x2001;
constexpr uint16_t PLUSIN_CMD_RSP_ACCOUNT_LIST = 0x2002;
constexpr uint16_t PLUSIN_CMD_QRY_TRADING_ACCOUNT = 0x2003;
constexpr uint16_t PLUSIN_CMD_RSP_TRADING_ACCOUNT = 0x2004;
constexpr uint16_t PLUSIN_CMD_QRY_ACCOUNT_ID = 0x2005;
constexpr uint16_t PLUSIN_CMD_RSP_ACCOUNT_ID = 0x2006;
constexpr uint16_t PLUSIN_CMD_QRY_ACCOUNT_ID2 = 0x2007;
constexpr uint16_t PLUSIN_CMD_RSP_ACCOUNT_ID2 = 0x2008;
constexpr uint16_t PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY = 0x2009;

constexpr uint16_t PLUSIN_CMD_QRY_INSTRUMENT_IDS = 0x3001;
constexpr uint16_t PLUSIN_CMD_RSP_INSTRUMENT_IDS = 0x3002;
constexpr uint16_t PLUSIN_CMD_QRY_INSTRUMENT_INFO = 0x3003;
constexpr uint16_t PLUSIN_CMD_RSP_INSTRUMENT_INFO = 0x3004;
constexpr uint16_t PLUSIN_CMD_QRY_PRODUCT_TEXT = 0x3005;
constexpr uint16_t PLUSIN_CMD_RSP_PRODUCT_TEXT = 0x3006;
constexpr uint16_t PLUSIN_CMD_QRY_PRODUCT_IDS = 0x3010;
constexpr uint16_t PLUSIN_CMD_RSP_PRODUCT_IDS = 0x3011;
constexpr uint16_t PLUSIN_CMD_QRY_UNDERLYING_PRODUCT_IDS = 0x3012;
constexpr uint16_t PLUSIN_CMD_RSP_UNDERLYING_PRODUCT_IDS = 0x3013;
constexpr uint16_t PLUSIN_CMD_QRY_OPTIONS_BY_UNDERLYING = 0x3014;
constexpr uint16_t PLUSIN_CMD_RSP_OPTIONS_BY_UNDERLYING = 0x3015;
constexpr uint16_t PLUSIN_CMD_QRY_PRODUCT_INFO = 0x3016;
constexpr uint16_t PLUSIN_CMD_RSP_PRODUCT_INFO = 0x3017;
constexpr uint16_t PLUSIN_CMD_QRY_ALL_PRODUCT_INFO = 0x3018;
constexpr uint16_t PLUSIN_CMD_RSP_ALL_PRODUCT_INFO = 0x3019;
constexpr uint16_t PLUSIN_CMD_QRY_INSTRUMENTS_BY_PRODUCT = 0x3020;
constexpr uint16_t PLUSIN_CMD_RSP_INSTRUMENTS_BY_PRODUCT = 0x3021;
constexpr uint16_t PLUSIN_CMD_QRY_TRADING_TIMESPAN = 0x3022;
constexpr uint16_t PLUSIN_CMD_RSP_TRADING_TIMESPAN = 0x3023;
constexpr uint16_t PLUSIN_CMD_QRY_TRADING_DAY = 0x3024;
constexpr uint16_t PLUSIN_CMD_RSP_TRADING_DAY = 0x3025;
constexpr uint16_t PLUSIN_CMD_QRY_TRADE_BRIEFS = 0x3500;
constexpr uint16_t PLUSIN_CMD_RSP_TRADE_BRIEFS = 0x3501;

constexpr uint16_t PLUSIN_CMD_QRY_ORDER_IDS = 0x4001;
constexpr uint16_t PLUSIN_CMD_RSP_ORDER_IDS = 0x4002;
constexpr uint16_t PLUSIN_CMD_QRY_ORDER_BY_ID = 0x4003;
constexpr uint16_t PLUSIN_CMD_QRY_ORDER_BY_KEY = 0x4004;
constexpr uint16_t PLUSIN_CMD_RSP_ORDER = 0x4005;
constexpr uint16_t PLUSIN_CMD_QRY_WAIT_VOLUME = 0x4007;
constexpr uint16_t PLUSIN_CMD_RSP_WAIT_VOLUME = 0x4008;
constexpr uint16_t PLUSIN_CMD_NTF_ORDER_READY = 0x4009;
constexpr uint16_t PLUSIN_CMD_QRY_ORDER_PRICE_RANGE = 0x4010;
constexpr uint16_t PLUSIN_CMD_RSP_ORDER_PRICE_RANGE = 0x4011;
constexpr uint16_t PLUSIN_CMD_QRY_OPEN_WAIT_VOLUME = 0x4012;
constexpr uint16_t PLUSIN_CMD_RSP_OPEN_WAIT_VOLUME = 0x4013;

constexpr uint16_t PLUSIN_CMD_QRY_POSITION_IDS = 0x5101;
constexpr uint16_t PLUSIN_CMD_RSP_POSITION_IDS = 0x5102;
constexpr uint16_t PLUSIN_CMD_QRY_POSITION_BY_ID = 0x5103;
constexpr uint16_t PLUSIN_CMD_QRY_POSITION_BY_KEY = 0x5104;
constexpr uint16_t PLUSIN_CMD_RSP_POSITION = 0x5105;
constexpr uint16_t PLUSIN_CMD_QRY_POSITIONS_OF_INSTRUMENT = 0x5106;
constexpr uint16_t PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT = 0x5107;
constexpr uint16_t PLUSIN_CMD_QRY_POSITIONS = 0x5108;
constexpr uint16_t PLUSIN_CMD_RSP_POSITIONS = 0x5109;
constexpr uint16_t PLUSIN_CMD_QRY_POSITION_DETAILS = 0x510A;
constexpr uint16_t PLUSIN_CMD_RSP_POSITION_DETAILS = 0x510B;
constexpr uint16_t PLUSIN_CMD_QRY_POSITION_COMB_IDS = 0x5501;
constexpr uint16_t PLUSIN_CMD_RSP_POSITION_COMB_IDS = 0x5502;
constexpr uint16_t PLUSIN_CMD_QRY_POSITION_COMB_BY_ID = 0x5503;
constexpr uint16_t PLUSIN_CMD_RSP_POSITION_COMB = 0x5504;
constexpr uint16_t PLUSIN_CMD_NTF_POSITION_READY = 0x5A04;
constexpr uint16_t PLUSIN_CMD_NTF_POSITION_COMB_DETAIL_READY = 0x5A05;

constexpr uint16_t PLUSIN_CMD_QRY_EXCHANGE_IDS = 0x6001;
constexpr uint16_t PLUSIN_CMD_RSP_EXCHANGE_IDS = 0x6002;
constexpr uint16_t PLUSIN_CMD_QRY_EXCHANGE_TIME = 0x6003;
constexpr uint16_t PLUSIN_CMD_RSP_EXCHANGE_TIME = 0x6004;
constexpr uint16_t PLUSIN_CMD_QRY_TRADING_SESSIONS = 0x6005;
constexpr uint16_t PLUSIN_CMD_RSP_TRADING_SESSIONS = 0x6006;

constexpr uint16_t PLUSIN_CMD_SUBSCRIBE_QUOTE = 0x7001;
constexpr uint16_t PLUSIN_CMD_SUBSCRIBE_QUOTE_RSP = 0x7002;
constexpr uint16_t PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA = 0x7003;
constexpr uint16_t PLUSIN_CMD_UNSUBSCRIBE_QUOTE = 0x7004;
constexpr uint16_t PLUSIN_CMD_PUSH_GROUP_INSTRUMENTS = 0x7006;
constexpr uint16_t PLUSIN_CMD_PUSH_CURRENT_INSTRUMENT = 0x7008;
constexpr uint16_t PLUSIN_CMD_QRY_QUOTE = 0x7009;
constexpr uint16_t PLUSIN_CMD_RSP_QUOTE = 0x700A;
constexpr uint16_t PLUSIN_CMD_QRY_SIMULATION_FLAG = 0x700C;
constexpr uint16_t PLUSIN_CMD_RSP_SIMULATION_FLAG = 0x700D;
constexpr uint16_t PLUSIN_CMD_QRY_OWN_GROUP_INSTRUMENTS = 0x7011;
constexpr uint16_t PLUSIN_CMD_RSP_OWN_GROUP_INSTRUMENTS = 0x7012;

constexpr uint16_t PLUSIN_CMD_ORDER_INSERT = 0x8001;
constexpr uint16_t PLUSIN_CMD_ORDER_INSERT_RSP = 0x8002;
constexpr uint16_t PLUSIN_CMD_ORDER_ACTION = 0x8004;
constexpr uint16_t PLUSIN_CMD_ORDER_ACTION_RSP = 0x8005;
constexpr uint16_t PLUSIN_CMD_PUSH_ORDER = 0x8007;
constexpr uint16_t PLUSIN_CMD_PUSH_TRADE = 0x8008;
constexpr uint16_t PLUSIN_CMD_CANCEL_BY_INSTRUMENT = 0x8009;
constexpr uint16_t PLUSIN_CMD_CANCEL_BY_PRICE = 0x8010;
constexpr uint16_t PLUSIN_CMD_QRY_CURRENT_INSTRUMENT = 0x8011;
constexpr uint16_t PLUSIN_CMD_RSP_CURRENT_INSTRUMENT = 0x8012;
constexpr uint16_t PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION = 0x8013;
constexpr uint16_t PLUSIN_CMD_PUSH_ORDER_ACTION_RSP = 0x8014;
constexpr uint16_t PLUSIN_CMD_PUSH_ORDER_ACTION_ERR = 0x8015;
constexpr uint16_t PLUSIN_CMD_PUSH_ORDER_INSERT_RSP = 0x8016;
constexpr uint16_t PLUSIN_CMD_ORDER_INSERT_DIRECT = 0x8018;
constexpr uint16_t PLUSIN_CMD_ORDER_INSERT_DIRECT_RSP = 0x8019;

constexpr uint16_t PLUSIN_CMD_QRY_SETTING_FLAG1 = 0x9001;
constexpr uint16_t PLUSIN_CMD_RSP_SETTING_FLAG1 = 0x9002;
constexpr uint16_t PLUSIN_CMD_QRY_SETTING_FLAG2 = 0x9003;
constexpr uint16_t PLUSIN_CMD_RSP_SETTING_FLAG2 = 0x9004;
constexpr uint16_t PLUSIN_CMD_QRY_ORDER_SETTINGS = 0x9005;
constexpr uint16_t PLUSIN_CMD_RSP_ORDER_SETTINGS = 0x9006;
constexpr uint16_t PLUSIN_CMD_NTF_SETTINGS_CHANGED = 0x9007;

constexpr uint16_t PLUSIN_CMD_FILTER_ATTACH = 0xA001;
constexpr uint16_t PLUSIN_CMD_FILTER_ATTACH_RSP = 0xA002;
constexpr uint16_t PLUSIN_CMD_FILTER_DETACH = 0xA003;
constexpr uint16_t PLUSIN_CMD_FILTER_DETACH_RSP = 0xA004;
constexpr uint16_t PLUSIN_CMD_FILTER_ORDER_INSERT = 0xA005;

constexpr uint16_t PLUSIN_CMD_PUSH_COLOR_MODE = 0xB000;
constexpr uint16_t PLUSIN_CMD_QRY_COLOR_MODE = 0xB001;
constexpr uint16_t PLUSIN_CMD_RSP_COLOR_MODE = 0xB002;

namespace plugin {

// Status words of host messages.
constexpr uint16_t kStatusOk = 0;
constexpr uint16_t kStatusFailed = 999;
constexpr uint16_t kStatusNoQuote = 1;  // 0x7002 at the limit, 0x700A without a stored quote

// The interface library's version: 1.0.0.1; a plug-in's must be above kOldestRefusedVersion.
constexpr uint32_t kLibraryVersion = 0x01000001;
constexpr uint32_t kOldestRefusedVersion = 0x01000000;

// Text widths of the list replies and request texts.
constexpr size_t kAccountSlot = 13;
constexpr size_t kShortSlot = 32;
constexpr size_t kInstrumentSlot = 64;
// Size of the 0x3006 product text (the text cut to one less).
constexpr size_t kProductTextSize = 4096;

// Display positions of a plug-in window.
enum DisplayPos : int32_t {
    kPosFree = 0,
    kPosFirstDocked = 1,
    kPosLastDocked = 5,
    kPosQuote = 6,
    kPosOwned = 7,
};

// The command word of a command and a status; a return code travels as its 16 low bits.
constexpr uint32_t JoinCommand(uint32_t command, int32_t status) {
    return (command & 0xFFFFu) | ((static_cast<uint32_t>(status) & 0xFFFFu) << 16);
}
constexpr uint16_t CommandOf(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }
constexpr uint16_t StatusOf(uint32_t word) { return static_cast<uint16_t>(word >> 16); }

// Body of a message: the request id, then the payload.
inline std::string MakeBody(int32_t requestId, const void* payload, size_t size) {
    std::string body(4 + size, '\0');
    std::memcpy(&body[0], &requestId, 4);
    if (size > 0 && payload) std::memcpy(&body[4], payload, size);
    return body;
}
// The request id at the head of a body; false when the body is shorter than the id.
inline bool SplitBody(const void* body, size_t size, int32_t* requestId, const char** payload, size_t* payloadSize) {
    if (!body || size < 4) return false;
    std::memcpy(requestId, body, 4);
    *payload = size > 4 ? static_cast<const char*>(body) + 4 : nullptr;
    *payloadSize = size - 4;
    return true;
}

} // namespace plugin

#pragma pack(push, 4)

// Payload of 0x1004.
struct PluginRegisterInfo {
    char AppID[100];         // the APPID of a registered descriptor
    char Identity2[100];     // second identity text, not read by the host
    char ExePath[256];       // full path of the plug-in's program
    int32_t PluginWindow;    // the plug-in's own window (an X window id here)
    int32_t DisplayPos;      // plugin::DisplayPos
    uint32_t Version;        // interface library version
};

// The head shared by the instrument requests.
struct PluginInstrumentRequest {
    char Account[32];        // not read by the host
    char Account2[32];       // not read by the host
    char InstrumentID[32];
};

struct PluginPriceRequest {
    PluginInstrumentRequest Head;
    double Price;
};

struct PluginDirectionPriceRequest {
    PluginInstrumentRequest Head;
    char Direction;          // '0' buy, '1' sell
    char Zero[7];
    double Price;
};

// Payload of the pushes 0x8014, 0x8015 and 0x8016.
struct PluginOrderResponse {
    char Order[208];         // the first 208 bytes of the event's order record
    int32_t ErrorID;
    char ErrorMsg[81];
    char Pad[3];
};

// Payload of 0x6004.
struct PluginExchangeTime {
    int32_t ExchangeTime;
    char DayAndTime[32];     // trading day, one blank, the exchange's time
};

#pragma pack(pop)

static_assert(sizeof(PluginRegisterInfo) == 468, "registration record is 468 bytes");
static_assert(offsetof(PluginRegisterInfo, Identity2) == 100, "second identity at 100");
static_assert(offsetof(PluginRegisterInfo, ExePath) == 200, "path at 200");
static_assert(offsetof(PluginRegisterInfo, PluginWindow) == 456, "plug-in window at 456");
static_assert(offsetof(PluginRegisterInfo, DisplayPos) == 460, "display position at 460");
static_assert(offsetof(PluginRegisterInfo, Version) == 464, "version at 464");
static_assert(sizeof(PluginInstrumentRequest) == 96, "instrument request is 96 bytes");
static_assert(offsetof(PluginInstrumentRequest, Account2) == 32, "second account at 32");
static_assert(offsetof(PluginInstrumentRequest, InstrumentID) == 64, "instrument at 64");
static_assert(sizeof(PluginPriceRequest) == 104, "price request is 104 bytes");
static_assert(offsetof(PluginPriceRequest, Price) == 96, "price at 96");
static_assert(sizeof(PluginDirectionPriceRequest) == 112, "direction price request is 112 bytes");
static_assert(offsetof(PluginDirectionPriceRequest, Direction) == 96, "direction at 96");
static_assert(offsetof(PluginDirectionPriceRequest, Price) == 104, "price at 104");
static_assert(sizeof(PluginOrderResponse) == 296, "order response is 296 bytes");
static_assert(offsetof(PluginOrderResponse, ErrorID) == 208, "error id at 208");
static_assert(offsetof(PluginOrderResponse, ErrorMsg) == 212, "error text at 212");
static_assert(sizeof(PluginExchangeTime) == 36, "exchange time is 36 bytes");
static_assert(offsetof(PluginExchangeTime, DayAndTime) == 4, "day and time at 4");
static_assert(plugin::JoinCommand(PLUSIN_CMD_RSP_INSTRUMENT_INFO, plugin::kStatusFailed) == 0x03E73004u, "failure word");
static_assert(plugin::JoinCommand(PLUSIN_CMD_ORDER_INSERT_RSP, -999) == 0xFC198002u, "return code word");
