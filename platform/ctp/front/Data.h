// The simulated front's day: accounts, products, the exchanges' holidays,
// yesterday's prices and positions and the settlement statement, read from a
// data folder; the day's instruments are generated from the products.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/ctp/front/Calendar.h"
#include "platform/ctp/front/Pricing.h"

namespace qm::ctpfront {

struct Product {
    std::string exchange;
    std::string id;
    std::string name;  // GBK
    char productClass = '1';
    int multiplier = 1;
    double tick = 1;
    int maxMarketVolume = 0;
    int maxLimitVolume = 0;
    std::string sessions;  // "21:00-23:00;09:00-10:15;..."
    double longMarginByMoney = 0;
    double shortMarginByMoney = 0;
    double openByMoney = 0, openByVolume = 0;
    double closeByMoney = 0, closeByVolume = 0;
    double closeTodayByMoney = 0, closeTodayByVolume = 0;
    // What the day lists (products.csv's header explains the columns).
    double limitRatio = 0;        // futures: the daily limit as a share of the pre-settlement price
    unsigned listedMonths = 0;    // bit m-1: month m is listed (options: carries a series; combinations: a leg)
    int nearMonths = 0;           // the nearest months, listed whatever listedMonths says
    int horizonMonths = 0;        // listed months lie within this many months of the nearest
    int farContracts = 0;         // at most this many besides the near ones (0: no limit); options: series
    DayRule lastDay;              // futures and options: the last trading day
    std::string underlying;       // options: the underlying futures product; combinations: the legs'
    double strikeStep = 0;        // options: strikes at multiples of this
    int strikesEachSide = 0;      // options: strikes above and below the one nearest the underlying
    Smile smile;                  // options: the volatility of the pricing model
};

struct Quote {
    double last = 0, open = 0, high = 0, low = 0;
    double bid[5] = {}, ask[5] = {};
    int bidVol[5] = {}, askVol[5] = {};
    int volume = 0;
    double turnover = 0;
    double openInterest = 0;
    std::string updateTime;  // HH:MM:SS
    int updateMs = 0;
};

struct Instrument {
    std::string id;
    std::string exchange;
    std::string productId;
    std::string name;  // GBK
    int deliveryYear = 0;
    int deliveryMonth = 0;
    double preSettle = 0;
    double preClose = 0;
    double preOpenInterest = 0;
    double upper = 0;
    double lower = 0;
    std::string openDate;
    std::string expireDate;
    int product = -1;  // index into FrontData::products
    // Options: the underlying futures, the strike and '1' call or '2' put.
    std::string underlying;
    double strike = 0;
    char optionsType = 0;
    // Combinations ("SP m2509&m2601"): the two legs.
    std::string leg1, leg2;
    Quote quote;
};

struct Bank {
    std::string id;
    std::string branch;
    std::string name;  // GBK
};

// An account's registration with a bank, and the simulated bank account behind it.
struct Registration {
    std::string broker;
    std::string account;  // futures account (investor)
    std::string bankId;
    std::string bankBranch;
    std::string bankAccount;
    std::string bankPasswordHash;
    std::string customerName;  // GBK
    std::string idCardNo;
    std::string currency;
    std::string regDate;
    double bankBalance = 0;
};

struct YdDetail {
    std::string instrument;
    char posiDir = '2';  // '2' long, '3' short
    char hedge = '1';
    int volume = 0;
    double openPrice = 0;
    std::string openDate;
    std::string tradeId;
};

struct AccountData {
    std::string broker;
    std::string user;
    std::string investor;
    std::string passwordHash;
    std::string accountPasswordHash;  // funds password (transfers); the login password's when not given
    std::string appId;
    std::vector<std::string> authCodeHashes;
    bool requireAuth = false;
    double preBalance = 0;
    std::string name;  // GBK
    // 131 weak, 140 first login, 141 expired: a login then may only change the password.
    int loginAnswer = 0;
    // Condition orders CTP holds for the investor at once; -1 unlimited.
    int conditionQuota = -1;
    std::vector<YdDetail> ydDetails;
};

struct FrontData {
    std::string tradingDay;
    std::string preTradingDay;
    int settlementId = 1;
    int frontId = 1;
    std::string systemName = "TradingHosting";
    std::string settlementTemplate;  // GBK
    Calendar calendar;
    std::vector<Product> products;
    std::vector<Instrument> instruments;
    std::vector<AccountData> accounts;
    std::vector<Bank> banks;
    std::vector<Registration> registrations;
    std::map<std::string, int> instrumentIndex;
    std::map<std::string, int> productIndex;  // by product id

    const Instrument* FindInstrument(const std::string& id) const;
    Instrument* FindInstrument(const std::string& id);
    int FindAccount(const std::string& broker, const std::string& user) const;
};

// Reads front.ini, holidays.csv, products.csv, prices.csv, accounts.csv, positions.csv,
// settlement.txt and (when present) banks.csv and registrations.csv from dir, and generates
// the trading day's instruments. False with a reason when a file is missing or broken, or
// when front.ini names a day that is not a trading day.
bool LoadFrontData(const std::string& dir, FrontData& out, std::string& err);

// The legs of a combination id "prefix leg1&leg2"; false for a plain id.
bool SplitCombination(const std::string& id, std::string& leg1, std::string& leg2);

// Rounds a price to the instrument's tick.
double RoundToTick(double price, double tick);

} // namespace qm::ctpfront
