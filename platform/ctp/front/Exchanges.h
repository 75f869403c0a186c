// What each exchange takes and how the order notices of each exchange run,
// as tables: an exchange's variant is a row.
#pragma once
#include <string>
#include <vector>

#include "platform/ctp/front/Data.h"

namespace qm::ctpfront {

struct OrderInput;

// How an order went at the exchange; each exchange sends its own notices for it.
enum class Scenario {
    Rests,        // nothing traded, the order queues
    FillsAtOnce,  // traded in full on arrival
    PartRests,    // part traded on arrival, the rest queues
    FakPart,      // immediate-or-cancel, part traded, the rest canceled
    FakNone,      // immediate-or-cancel (FAK or FOK), nothing traded
    FillsLater,   // a queueing order trades (all or part of the rest)
};

// One step of a notice sequence after CTP's first notice ('a', submitted).
//  'N' an order notice with status and submit status ('F': all traded '0' or part traded '1');
//      msg is the UTF-8 StatusMsg, null: "全部成交" or "部分成交" by the status;
//      VolumeTraded shows the lots before this event for status '3', after it otherwise;
//  'R' CTP sends its last order notice again before applying the exchange's;
//  'T' the trade notices.
struct NoticeStep {
    char kind;
    char status;
    char submit;
    const char* msg;
};

const std::vector<NoticeStep>& NoticeSequence(const std::string& exchange, Scenario scenario);

// The exchange's refusal of an order, as the order notice's StatusMsg (GBK,
// "已撤单报单被拒绝" and the exchange's words); empty when the exchange takes the order.
// state: the instrument's trading state.
std::string ExchangeRefusal(const Instrument& ins, const Product& p, const OrderInput& in, char state);

// Orders that trade at the best prices and never queue (market, best price or five levels with IOC).
bool MarketLike(const OrderInput& in);
// Condition orders held by CTP until their price condition holds ('5'..'H').
bool HeldByFront(char contingent);
// Stop-loss and take-profit orders held by the exchange ('2', '3').
bool HeldByExchange(char contingent);

} // namespace qm::ctpfront
