// Quick modification of a working order: the change list (the new order and the cancel of the
// old one, sent once the exchange confirmed the cancel) and the request entries that the order
// and position lists hand to the order entry. GUI thread; no window.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "terminal/orderentry/OrderList.h"

class IPlatformSingleSvr;
struct PlatformStru_OrderInfo;
struct PlatformStru_DepthMarketData;

// A change list is an order list with one item and one cancel slot; it waits for its cancel
// without a time-out.
struct ChangeInput {
    std::string contract, account;
    int buy = 0;
    int openClose = 0;  // 0 open, 1 close today, 2 close
    double price = 0;
    int volume = 0;
    int hedge = 0;      // 0 speculation, 1 arbitrage, 2 hedge
    int market = 0;
    int swap = 0;
};
// The order's contract, account, direction, offset, hedge and swap flag with the dialog's values.
ChangeInput ChangeInputOf(const PlatformStru_OrderInfo& order, double price, int volume, int market);
OrderList* BuildChangeList(const ChangeInput& input);
// The order's cancel as the list's only slot; its line (the limit price, also for a market
// order) appended to the text, which becomes the list's text.
void BuildChangeCancel(std::string& text, OrderList* list, const PlatformStru_OrderInfo& order);
// The new order's lines for the confirmation question.
std::string FormatChangeText(const OrderList* list);
int CancelChangeList(OrderList* list, int& failIndex, std::string& resultText);
int SendChangeList(OrderList* list, int& failIndex, std::string& resultText);

// What a modify request's shared-data entry asks: 2 change an order (account, ExchangeID,
// OrderSysID), 1 reverse and 3 lock a position (account, contract, direction, hedge).
struct ModifyRequest {
    int command = 0;
    std::vector<std::string> fields;
};
// False for another command or too few fields.
bool ParseModifyRequest(const std::string& name, int value, ModifyRequest& out);

// The account's service in the service registry; null when the account has none.
IPlatformSingleSvr* ServiceOfAccount(const std::string& account);
// Tests answer the account lookup in place of the registry; null gives the registry back.
using AccountSvrLookup = std::function<IPlatformSingleSvr*(const std::string&)>;
void SetAccountSvrLookup(AccountSvrLookup lookup);
// The volume and price prompts of a change (No is the default); true for Yes.
bool AskChangeRisk(const char* textKey);
// The contract's quote (zeroed without one) and, when the service knows the contract, its tick.
void ReadQuoteAndTick(IPlatformSingleSvr* svr, const std::string& contract, PlatformStru_DepthMarketData& quote,
                      double& tick);
