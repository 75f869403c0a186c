// The two outside programs that talk to the main window over the per-user channel: the
// console launcher (order, cancel and quit commands, each answered) and the notice viewer
// (asks for the joined notice text). The command logic is plain and reaches the trading
// service through a small port, so that tests drive it without a front.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "terminal/trading/PlatformInputOrder.h"

struct PlatformStru_DepthMarketData;
struct PlatformStru_OrderInfo;
struct PlatformStru_Position;

constexpr uint64_t COPYDATA_NOTICE_VIEWER = 0x4945;
constexpr uint64_t COPYDATA_CONSOLE = 0x4946;

#pragma pack(push, 1)
// A command of the console launcher (dwData 0).
struct ConsoleCommandRecord {
    int32_t Sequence;
    int32_t Kind;        // 1 order, 2 cancel, other: one of them at random
    int32_t Volume;
    int32_t Reserved;
    char OpenClose;      // '0' open, '1' close
    char Direction;      // '0' buy, '1' sell
    char PriceMode;      // '0' buy at the upper limit, sell at the lower
    char CancelScope;    // '0' the first waiting order only
    char InstrumentID[32];
};
// The answer to a command (dwData 1 towards the launcher).
struct ConsoleReply {
    int32_t Sequence;
    int32_t Status;  // 0 received, 1 handed to the trading service, 2 failed
};
#pragma pack(pop)
static_assert(sizeof(ConsoleCommandRecord) == 52, "");
static_assert(offsetof(ConsoleCommandRecord, Volume) == 8, "");
static_assert(offsetof(ConsoleCommandRecord, OpenClose) == 16, "");
static_assert(offsetof(ConsoleCommandRecord, CancelScope) == 19, "");
static_assert(offsetof(ConsoleCommandRecord, InstrumentID) == 20, "");
static_assert(sizeof(ConsoleReply) == 8, "");

// What the console commands need of the current trading service.
class ConsolePort {
public:
    virtual ~ConsolePort() = default;
    virtual bool HasService() = 0;
    virtual void GetInstrumentList(std::set<std::string>& out) = 0;
    // True with the latest quote of the instrument.
    virtual bool GetQuote(const std::string& instrumentId, PlatformStru_DepthMarketData& out) = 0;
    virtual void GetPositions(std::vector<PlatformStru_Position>& out) = 0;
    virtual void GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) = 0;
    virtual int ReqOrderAction(CThostFtdcInputOrderActionField& action, int requestId) = 0;
    virtual int GetNextRequestID() = 0;
    virtual int ReqOrderInsert(PlatformStru_InputOrder& order, int requestId) = 0;
};

// The port over the registry's current service.
ConsolePort& CurrentServicePort();

// Carries out one command block (dwData 0): the reply (sequence, 0) at once, then exactly one
// of (sequence, 1) or (sequence, 2). A block shorter than the record sends nothing and is
// answered (sequence, 2) when it holds the sequence. rnd stands for the C library's rand().
void RunConsoleCommand(const void* data, size_t size, ConsolePort& port,
                       const std::function<void(int32_t sequence, int32_t status)>& reply,
                       const std::function<int()>& rnd);

// What the main window does with a notice-channel message.
enum class NoticeAction { Ignore, SendContent, ViewerGone };
// The action and, for SendContent, the viewer's receiving handle.
NoticeAction NoticeMessageAction(uint32_t dwData, const std::string& data, int32_t& handle);

// The notice viewer's command line: the path beside the program and the main window's handle.
std::vector<std::string> NoticeViewerArgs(const std::string& programDir, int32_t mainHandle);
