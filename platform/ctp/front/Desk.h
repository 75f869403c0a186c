// What the front keeps beside the engine: parked orders, exercise orders, the
// simulated bank, transfer serials, passwords changed during the run, notices.
// Owned by the front's server thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/ctp/CtpFields.h"

namespace qm::ctpfront {

struct ParkedOrder {
    int account = -1;
    int frontId = 0, sessionId = 0;  // of the session that parked it
    CThostFtdcParkedOrderField rec{};
};

struct ParkedAction {
    int account = -1;
    CThostFtdcParkedOrderActionField rec{};
};

struct ExecOrder {
    int account = -1;
    int holdYd = 0, holdTd = 0;  // option lots held until it runs
    CThostFtdcExecOrderField rec{};
};

struct Bulletin {
    std::string broker;
    std::string text;  // GBK
};

struct TradingNotice {
    int account = -1;
    CThostFtdcTradingNoticeInfoField rec{};
};

struct Desk {
    std::vector<ParkedOrder> parked;
    std::vector<ParkedAction> parkedActions;
    int nextParkedId = 1;
    std::vector<ExecOrder> execOrders;
    int nextExecId = 1;
    int nextForQuoteId = 1;
    std::map<int, std::vector<CThostFtdcTransferSerialField>> serials;  // per account
    int nextPlateSerial = 1;
    std::vector<TradingNotice> notices;
    std::vector<Bulletin> bulletins;
    int nextNoticeSeq = 1;
    int nextTokenKey = 1;
    // Per account: the private notices of the trading day so far, also those made before a
    // restart. A client resuming from "seen N" is given the notices numbered above N.
    std::map<int, int> privateNotices;
};

} // namespace qm::ctpfront
