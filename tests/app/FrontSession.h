// A second session of the demo account at ctpfront, for road tests that trade beside the
// terminal and read what the front holds.
#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/app/XDriver.h"
#include "tests/platform/ctp/CtpTestClients.h"

struct FrontSession {
    ctptest::TraderClient client;
    explicit FrontSession(int port) : client(port) { client.Ready("880001"); }

    bool Trade(const char* instrument, char direction, double price, int volume) {
        CThostFtdcInputOrderField order = client.Order(instrument, direction, CtpOffsetFlag::Open, price, volume);
        return client.api->ReqOrderInsert(&order, ++client.reqId) == 0 &&
               client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded);
    }
    // Net lots per "instrument,direction" (today's and yesterday's parts added).
    std::map<std::string, int> Positions() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // one query a second
        {
            std::lock_guard<std::mutex> lk(client.m);
            client.positions.clear();
        }
        CThostFtdcQryInvestorPositionField q{};
        const int id = ++client.reqId;
        if (client.api->ReqQryInvestorPosition(&q, id) != 0 || !client.WaitLast(client.positionAnswers, id)) return {};
        std::map<std::string, int> out;
        std::lock_guard<std::mutex> lk(client.m);
        for (const auto& p : client.positions)
            out[std::string(p.InstrumentID) + "," + (p.PosiDirection == CtpPosiDirection::Long ? "long" : "short")] +=
                p.Position;
        return out;
    }
    // The account's funds as the front answers its query.
    bool Funds(CThostFtdcTradingAccountField& out) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // one query a second
        CThostFtdcQryTradingAccountField q{};
        const int id = ++client.reqId;
        if (client.api->ReqQryTradingAccount(&q, id) != 0 || !client.WaitLast(client.accountAnswers, id)) return false;
        std::lock_guard<std::mutex> lk(client.m);
        if (client.accounts.empty()) return false;
        out = client.accounts.back();
        return true;
    }
    // Waits until the front holds the lots.
    bool WaitHolding(const std::map<std::string, int>& want, std::map<std::string, int>& seen) {
        return xdrive::WaitUntil(
            [&] {
                seen = Positions();
                for (const auto& w : want) {
                    auto it = seen.find(w.first);
                    if ((it == seen.end() ? 0 : it->second) != w.second) return false;
                }
                return true;
            },
            std::chrono::seconds(120));
    }
    static std::string Describe(const std::map<std::string, int>& m) {
        std::string s;
        for (const auto& e : m) s += e.first + "=" + std::to_string(e.second) + " ";
        return s;
    }
};
