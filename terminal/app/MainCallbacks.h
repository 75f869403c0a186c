// The main window's business callbacks (subscriber 8130): each checks the business id and the
// exact package size, copies what its handler needs to the heap (or the shared data store)
// and posts it to the main window; plus the plain rules their handlers apply.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class wxEvtHandler;

// The eight business ids of the main window, in subscription order, with their package sizes.
struct MainSubscription {
    int bid;
    int size;
    int (*callback)(int32_t gid, char* package);
};
extern const MainSubscription kMainSubscriptions[8];

// Where the callbacks post (the main window; tests put their own handler). Set before the
// first subscription.
void SetMainCallbackTarget(wxEvtHandler* target);

int InstrumentStatusCallBackFunc(int32_t gid, char* package);
int FrontDisconnectedCallBackFunc(int32_t gid, char* package);
int FrontConnectedCallBackFunc(int32_t gid, char* package);
int LoginCallBackFunc(int32_t gid, char* package);
int TradingNoticeCallBackFunc(int32_t gid, char* package);
int AlertMessageCallBackFunc(int32_t gid, char* package);
int NoticeCallBackFunc(int32_t gid, char* package);
int SettlementConfirmCallBackFunc(int32_t gid, char* package);

// Copies sizes of the heap records the callbacks post.
constexpr int kInstrumentStatusRecord = 100;
constexpr int kTradingNoticeRecord = 560;
constexpr int kAlertMessageRecord = 514;
constexpr int kNoticePackage = 620;
constexpr int kLoginPackage = 272;

// Log key of an instrument status character; empty for unknown states.
const char* InstrumentStatusKey(char status);
// The notice index of a two-byte sequence label: its leading digits (at most two, blanks
// first skipped); -1 when the label starts with no digit (a sign, a letter, nothing).
int NoticeIndexOf(const char* label);
// Whether a login answer's message goes to the trading-notice dialog: ErrorID 0, a message,
// and neither "no error" (any case) nor "正确" in it. msg is GBK.
bool LoginMessageShown(int32_t errorId, const std::string& msg);
// The re-query question: asked when some pages hold records and their sum exceeds
// pages x maxItemCount.
bool NeedsRequeryPrompt(const std::vector<long>& counts, int maxItemCount);
// A fixed-width GBK field as text, up to its terminator or its width.
std::string FieldText(const char* field, size_t width);
// The trading-notice text of a 560-byte record: SendTime + ":\r\n" when present, FieldContent.
std::string TradingNoticeText(const char* record);
// A 620-byte notice query answer package (business id 35), everything else zero.
void InitNoticePackage(char* package);
