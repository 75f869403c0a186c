// What the order lists' cancel commands decide before they ask or send: which orders may be
// cancelled, the confirmation line of an order, the attached profit-and-loss orders, the action
// records and the user-operation log lines.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ctp/CtpFields.h"

class IPlatformSingleSvr;
struct PlatformStru_OrderInfo;

namespace ordercancel {

// Status '1', '3', 'a' or 'b' (not touched).
bool IsCancellable(char orderStatus);

// The confirmation line of one order ("CANCELQTYPRC_FORMAT", or "PARKEDCANCELQTYPRC_FORMAT"
// for a parked cancel), markers removed; GBK.
std::string ConfirmLine(IPlatformSingleSvr* svr, const PlatformStru_OrderInfo& order, bool parked);

// The six fields taken from the order; everything else zero.
void FillAction(const PlatformStru_OrderInfo& order, CThostFtdcInputOrderActionField& action);
void FillParkedAction(const PlatformStru_OrderInfo& order, CThostFtdcParkedOrderActionField& action);

// The order reference of a profit-and-loss order of the local order engine.
struct PLOrderRef {
    char OrderSysID[21];
    int32_t FrontID;
    int32_t SessionID;
    char OrderRef[13];
};
// The engine registers a reader that copies its profit-and-loss table (in key order) under its lock.
using PLOrderSource = std::function<std::vector<PLOrderRef>()>;
void SetPLOrderSource(PLOrderSource source);
std::vector<PLOrderRef> ReadPLOrders();
// Entries attached to the order: same system id; for an order without one, same front,
// session and order reference.
int CountAttachedPLOrders(const PlatformStru_OrderInfo& order, const std::vector<PLOrderRef>& refs);

// The standard message boxes of the cancel commands (text, caption, style) -> wxYES, wxOK, ...;
// shown through ShowModalBox, so the road tests answer them too; in-process tests replace them.
using MessageBoxFn = std::function<int(const std::string& textKey, const std::string& captionKey, long style)>;
void SetMessageBoxFn(MessageBoxFn fn);
int ShowMessageBox(const std::string& textKey, const std::string& captionKey, long style);

// The user-operation log line of a cancel command (GBK). kind: 0 cancel, 1 parked cancel,
// 2 cancel all; asked: a confirmation was shown; yes: its answer.
std::string UserLogLine(int kind, bool openOrders, bool asked, bool yes, const std::string& title,
                        const std::string& text);
// Writes the line to the day's "UserOperate" file under "UserOper", scrambled.
void WriteUserLog(const std::string& line);

} // namespace ordercancel
