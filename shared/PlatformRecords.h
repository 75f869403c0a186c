// The platform records that cross to plug-in programs whole: orders, trades, positions,
// position details, the trading account, products, their keys, the short trade record and the
// order input. Plain layouts with fixed sizes and offsets, checked below; a plug-in includes
// this header alone. Their constructors and Clear live in shared/; the terminal's conversions
// from CTP fields and the key orderings live with the family headers of terminal/trading.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/SharedRecords.h"

// Forward declarations are enough here, because the CTP structs appear only as reference
// parameters of FromCtp. A plug-in can therefore include this header without having the CTP
// headers.
struct CThostFtdcOrderField;
struct CThostFtdcTradeField;
struct CThostFtdcInvestorPositionField;
struct CThostFtdcInvestorPositionDetailField;
struct CThostFtdcProductField;

#pragma pack(push, 8)

// One order with its account, frozen amounts and bookkeeping values. The layout is a binary
// contract: a program built against it reads fields by offset, so a field must not be moved,
// resized or inserted without rebuilding both sides. The checks further down stop the build when
// the size or a listed offset changes.
struct PlatformStru_OrderInfo {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    // A text of up to four flags and its ending zero, not a single flag. In CTP the first
    // character belongs to the first leg, and a plain order uses only that one.
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int32_t VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int32_t MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int32_t IsAutoSuspend;
    char BusinessUnit[21];
    int32_t RequestID;
    char OrderLocalID[13];
    char ExchangeID[9];
    char ParticipantID[11];
    char ClientID[11];
    char ExchangeInstID[31];
    char TraderID[21];
    int32_t InstallID;
    char OrderSubmitStatus;
    int32_t NotifySequence;
    char TradingDay[9];
    int32_t SettlementID;
    char OrderSysID[21];
    char OrderSource;
    char OrderStatus;
    char OrderType;
    // In CTP terms VolumeTotal is what is still open, not the size of the order. An order for 10
    // lots with 4 traded has VolumeTotalOriginal 10, VolumeTraded 4 and VolumeTotal 6.
    int32_t VolumeTraded;
    int32_t VolumeTotal;
    char InsertDate[9];
    char InsertTime[9];
    char ActiveTime[9];
    char SuspendTime[9];
    char UpdateTime[9];
    char CancelTime[9];
    char ActiveTraderID[21];
    char ClearingPartID[11];
    int32_t SequenceNo;
    // FrontID, SessionID and OrderRef together name an order from the moment it is sent, before
    // the exchange has given it an OrderSysID. OrderKey holds the same three for that reason, plus
    // account and instrument.
    int32_t FrontID;
    int32_t SessionID;
    char UserProductInfo[11];
    char StatusMsg[81];
    int32_t UserForceClose;
    char ActiveUserID[16];
    int32_t BrokerOrderSeq;
    char RelativeOrderSysID[21];
    int32_t reserved1;
    int32_t IsSwapOrder;
    char BranchID[9];
    char InvestUnitID[17];
    char AccountID[13];
    char CurrencyID[4];
    char IPAddress[16];
    char MacAddress[21];
    char reserved656[90];
    // Wider than InvestorID above (32 bytes against 13), and as wide as the Account in OrderKey
    // and PositionKey, so the text fits there whole.
    char Account[32];  // investor id of the account
    char reserved778[38];
    // The frozen amounts start with the unset marker, not 0. Code that sums them over orders has
    // to test for the marker first, or it enters the total.
    double freezeMargin;          // margin frozen by the remaining volume (investor rate)
    double freezeExchMargin;      // the same from the exchange's ratios
    double freezeCommission;      // commission frozen by the remaining volume
    // Two names for the same eight bytes: writing one changes the other. Clear marks
    // freezePremium, which makes freezeCash read as unset too.
    union {
        double freezePremium;     // premium frozen by a buying open option order
        double freezeCash;
    };
    double leg1FreezeMargin;
    double leg1FreezeExchMargin;
    double leg1FreezeCommission;
    double leg2FreezeMargin;
    double leg2FreezeExchMargin;
    double leg2FreezeCommission;
    // Reset to 0 and not to the unset marker, so code that divides by the tick has to check for 0
    // first.
    double PriceTick;
    int32_t RecordID;
    int32_t UpdateSeq;
    // One byte under two names. A record filled with zeros by other means reads as a built order
    // here, so a record is emptied with Clear and not with a plain memory fill.
    union {
        uint8_t bInvalid;         // 1 in a reset record (no order), 0 in a built one
        uint8_t EmptyFlag;
    };
    int32_t reserved916;

    // The constructor is inline but Clear is not, so a program that creates one of these records
    // also has to link the definition of Clear.
    PlatformStru_OrderInfo() { Clear(); }
    void Clear();
    PlatformStru_OrderInfo& FromCtp(const CThostFtdcOrderField& src);
};

// One fill of an order. An order filled in parts gives several of these records, which share the
// OrderSysID and carry their own TradeID, so volumes have to be added up to get the filled total.
struct PlatformStru_TradeInfo {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char ExchangeID[9];
    char TradeID[21];
    char Direction;
    char OrderSysID[21];
    char ParticipantID[11];
    char ClientID[11];
    char TradingRole;
    char ExchangeInstID[31];
    // A single character here, while the order carries a five-byte text of flags: a trade belongs
    // to one leg, so one flag is enough.
    char OffsetFlag;
    char HedgeFlag;
    double Price;
    int32_t Volume;
    char TradeDate[9];
    char TradeTime[9];
    char TradeType;
    char PriceSource;
    char TraderID[21];
    char OrderLocalID[13];
    char ClearingPartID[11];
    char BusinessUnit[21];
    int32_t SequenceNo;
    char TradingDay[9];
    int32_t SettlementID;
    int32_t BrokerOrderSeq;
    char TradeSource;
    char Account[32];
    double PriceTick;
    // Readers have to test for UNSET_INT before using this as a count. A close-today trade of 5
    // lots holds 5 and an opening trade holds 0; another closing trade holds the marker until it
    // has been matched.
    union {
        // 0 for an opening trade, Volume for a close-today trade, else UNSET_INT until the
        // position details have matched the trade.
        int32_t CloseTdVolume;
        int32_t CloseTodayVolume;
    };
    // Commission and both profits start unset, because 0 is a possible result for them. A reader
    // that shows or adds them has to leave the marker out.
    double TradeCommission;
    double CloseProfitByDate;
    double CloseProfitByTrade;
    int32_t RecordID;
    int32_t UpdateSeq;

    PlatformStru_TradeInfo() { Clear(); }
    void Clear();
    PlatformStru_TradeInfo& FromCtp(const CThostFtdcTradeField& src);
};

// Names one order. The text fields are at least as wide as those of the order record (InstrumentID
// 32 against 31, OrderRef 32 against 13), so a terminated text from there fits whole.
struct OrderKey {
    char Account[32];
    char InstrumentID[32];
    int32_t FrontID;
    int32_t SessionID;
    char OrderRef[32];

    // Zeroes the key, so texts are empty and the bytes behind a shorter text are defined.
    OrderKey();
    // Explicit, so an order is not silently turned into a key where a key is expected.
    explicit OrderKey(const PlatformStru_OrderInfo& order);
    // Lets the key sort a std::map or std::set. While a key is stored in one, the fields it is
    // ordered by must not change, or lookups stop finding it.
    bool operator<(const OrderKey& other) const;
};

// One holding of an instrument in one direction with one hedge flag. PositionKey has no field for
// PositionDate, so two CTP rows that differ only there have the same key and need care when stored
// by it.
struct PlatformStru_Position {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char PosiDirection;  // '1' net, '2' long, '3' short
    char HedgeFlag;
    char PositionDate;
    char TradingDay[9];
    int32_t SettlementID;
    // In CTP, YdPosition is the count carried into the day and does not shrink when lots are
    // closed, so the older lots still held are Position - TodayPosition. Start with 10, close 3 of
    // them and open 2: YdPosition 10, Position 9, TodayPosition 2, and 9 - 2 = 7 older lots
    // remain.
    int32_t Position;
    int32_t TodayPosition;
    int32_t YdPosition;
    int32_t OpenVolume;
    int32_t CloseVolume;
    double OpenAmount;
    double CloseAmount;
    // In CTP, PositionCost values lots from earlier days at the last settlement price, while
    // OpenCost keeps the opening price. One lot opened at 100 with multiplier 10 and settled at
    // 105 has OpenCost 1000 and PositionCost 1050.
    double PositionCost;
    double OpenCost;
    int32_t LongFrozen;
    int32_t ShortFrozen;
    double LongFrozenAmount;
    double ShortFrozenAmount;
    double FrozenMargin;
    double FrozenCommission;
    double FrozenCash;
    double Commission;
    double PreMargin;
    double UseMargin;
    double ExchangeMargin;
    // The two rates add up: price x multiplier x lots x by-money rate, plus lots x by-volume rate.
    // Two lots at 4000 with multiplier 10, rates 0.1 and 0, need 8000. Both start unset, so they
    // have to be filled before use.
    double MarginRateByMoney;
    double MarginRateByVolume;
    double CashIn;
    double PositionProfit;
    double CloseProfit;
    double CloseProfitByDate;
    double CloseProfitByTrade;
    double PreSettlementPrice;
    double SettlementPrice;
    int32_t CombPosition;
    int32_t CombLongFrozen;
    int32_t CombShortFrozen;
    int32_t StrikeFrozen;
    double StrikeFrozenAmount;
    int32_t AbandonFrozen;
    double StrikeFrozenCommission;
    double StrikeFrozenMargin;
    char Account[32];
    char ExchangeID[9];
    double PositionProfitByTrade;
    // With CloseProfitByDate 30 and PositionProfit -10 this is 20. Both parts start unset, so the
    // sum means something only once both are filled.
    union { double TotalProfit; double TotalProfitByDate; };  // CloseProfitByDate + PositionProfit
    // From here on a union gives one value two names, so either name reads what was stored through
    // the other. Clear uses the first name of a pair, which resets the second as well; a pair must
    // not be split into two fields, since that would shift all that follows.
    union { int32_t CloseFrozenTotal; int32_t TotalCloseOrderVolume; };
    union { int32_t CloseFrozenVolume; int32_t CloseOrderVolume; };
    union { int32_t CloseFrozenTodayPart; int32_t CloseOrderVolumeTdPart; };
    union { int32_t CloseFrozenYdPart; int32_t CloseOrderVolumeYdPart; };
    union { int32_t CloseTodayFrozenVolume; int32_t CloseTodayOrderVolume; };
    union { int32_t CloseYdFrozenVolume; int32_t CloseYesterdayOrderVolume; };
    int32_t CanCloseVolume;
    int32_t CanCloseTodayVolume;
    union { int32_t CanCloseYdVolume; int32_t CanCloseYesterdayVolume; };
    union { double AvgPositionPrice; double AveragePositionPrice; };
    union { double AvgOpenPrice; double AverageOpenPrice; };
    // Reset to the unset integer marker by Clear, unlike the reserved text further down, which is
    // zeroed.
    int32_t reserved448;
    int32_t YdPositionRemain;
    // The price used last, not necessarily the latest quote: it goes with the profits computed
    // from it and has to be updated together with them.
    union { double ValuationPrice; double CurPrice; };        // price of the last profit calculation
    union { double PositionMargin; double UseMarginEx; };    // margin the funds use
    double PriceTick;
    char reserved480[16];  // text copied from the instrument record
    char reserved496[80];
    int32_t RecordID;
    int32_t UpdateSeq;
    uint8_t reserved584;

    // A new position is not an empty one of 0 lots: its volumes and amounts hold the unset markers
    // until they are filled.
    PlatformStru_Position() { Clear(); }
    void Clear();
    PlatformStru_Position& FromCtp(const CThostFtdcInvestorPositionField& src);
};

// The lots of one opening trade, known by OpenDate and TradeID. A position is made up of several
// of these when it was opened in several trades, which is what allows profit to be worked out from
// the real opening price of the lots.
struct PlatformStru_PositionDetail {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char HedgeFlag;
    char Direction;
    char OpenDate[9];
    char TradeID[21];
    // In CTP this is what is still open, and a fully closed detail may still be listed with 0.
    // That makes 0 a valid count, different from the UNSET_INT of a record not yet filled.
    int32_t Volume;
    double OpenPrice;
    char TradingDay[9];
    int32_t SettlementID;
    char TradeType;
    char CombInstrumentID[31];
    char ExchangeID[9];
    // By date counts from the last settlement price for lots of earlier days, by trade from the
    // opening price. A long lot opened at 100, last settled at 105 and closed at 108 with
    // multiplier 10 gives 30 by date and 80 by trade. For a lot opened today both start from the
    // opening price.
    double CloseProfitByDate;
    double CloseProfitByTrade;
    double PositionProfitByDate;
    double PositionProfitByTrade;
    double Margin;
    double ExchMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    double LastSettlementPrice;
    double SettlementPrice;
    int32_t CloseVolume;
    // Its reset value is UNSET_INT converted to double, which differs in kind from the marker of
    // the other amounts in this record.
    double CloseAmount;
    int32_t reserved264;
    int32_t reserved268;
    double reserved272[9];
    char Account[32];
    // Clear marks reserved376, and through the union CurPrice is unset as well until a price is
    // stored.
    union { double reserved376; double CurPrice; };
    union { double DetailMargin; double MarginEx; };  // Margin as queried, then as computed
    double PriceTick;
    // Zeroed by Clear, so a reset detail reads as not opened today.
    union { uint8_t bToday; uint8_t IsToday; };        // OpenDate is the current trading day
    char OpenTime[9];                                  // "HH:MM:SS"; "00:00:00" before today
    // A single number, so two details can be put in opening order without comparing date and time
    // texts. It repeats OpenDate and OpenTime and has to be set again when either changes.
    union { int32_t OpenTimeValue; int32_t OpenTimeStamp; };  // OpenDate + OpenTime, seconds
    int32_t RecordID;
    int32_t UpdateSeq;
    union { uint8_t reserved424; uint8_t IsNew; };

    PlatformStru_PositionDetail() { Clear(); }
    void Clear();
    PlatformStru_PositionDetail& FromCtp(const CThostFtdcInvestorPositionDetailField& src);
};

// Names one position by account, instrument, direction and hedge flag. It consists of characters
// only, so it has alignment 1 and no gaps.
struct PositionKey {
    char Account[32];
    char InstrumentID[32];
    char PosiDirection;
    char HedgeFlag;

    PositionKey();
    explicit PositionKey(const PlatformStru_Position& position);
    // The last two arguments have the same type, so swapping them compiles and yields a key for
    // another position. Direction comes first: '2' is long, and the hedge flag follows.
    PositionKey(const char* account, const char* instrumentID, char posiDirection, char hedgeFlag);
    // The position a waiting order freezes.
    explicit PositionKey(const PlatformStru_OrderInfo& order);
    // Sorts keys for ordered containers; as with OrderKey, a stored key must stay unchanged.
    bool operator<(const PositionKey& other) const;
};

// The funds of the account. The trading-account query answer fills only the CTP part; the
// amounts from StaticProfit on are the trading-account store's.
struct PlatformStru_TradingAccountInfo {
    char BrokerID[11];
    char AccountID[13];
    double PreMortgage;
    double PreCredit;
    double PreDeposit;
    double PreBalance;
    double PreMargin;
    double InterestBase;
    double Interest;
    double Deposit;
    double Withdraw;
    // The frozen amounts belong to orders still waiting, while CurrMargin and Commission below
    // belong to what has already traded.
    double FrozenMargin;
    double FrozenCash;
    double FrozenCommission;
    double CurrMargin;
    double CashIn;
    double Commission;
    double CloseProfit;
    double PositionProfit;
    double Balance;
    double Available;
    double WithdrawQuota;
    double Reserve;
    char TradingDay[9];
    int32_t SettlementID;
    double Credit;
    double Mortgage;
    double ExchangeMargin;
    double DeliveryMargin;
    double ExchangeDeliveryMargin;
    double ReserveBalance;
    // Room for a three-letter currency code and its ending zero.
    char CurrencyID[4];
    double PreFundMortgageIn;
    double PreFundMortgageOut;
    double FundMortgageIn;
    double FundMortgageOut;
    double FundMortgageAvailable;
    double MortgageableFund;
    double SpecProductMargin;
    double SpecProductFrozenMargin;
    double SpecProductCommission;
    double SpecProductFrozenCommission;
    double SpecProductPositionProfit;
    double SpecProductCloseProfit;
    double SpecProductPositionProfitByAlg;
    double SpecProductExchangeMargin;
    // The derived amounts build on one another: MarketValueEquity needs DynamicProfit, which needs
    // StaticProfit, so they have to be worked out in that order. All start unset, and a marker
    // left in one input would spoil the results after it.
    double StaticProfit;           // PreBalance - PreCredit - PreMortgage + Mortgage - Withdraw + Deposit
    double DynamicProfit;          // StaticProfit + OptionPremium + CloseProfit + PositionProfit - Commission - MarginInterest
    // Held as percent: 25 means a quarter, not 0.25. MarketValueRiskDegree uses the same scale but
    // is based on another equity, so the two are not interchangeable.
    double RiskDegree;             // percent
    double OptionPremium;
    double OptionMarketValue;
    double MarketValueEquity;      // DynamicProfit + OptionMarketValue
    double MarketValueAvailable;   // Available + OptionMarketValue
    double MarketValueRiskDegree;  // percent, on MarketValueEquity
    double FactorWithdrawQuota;
    // Clear marks this through ExchangeCurrMargin, so CurrMarginEx is reset with it.
    union { double ExchangeCurrMargin; double CurrMarginEx; };
    double reserved456;
    // Left out of the markers in Clear. It is subtracted in DynamicProfit, so 0 leaves that result
    // as it is, where a marker would ruin it.
    union { double MarginInterest; double OvernightMarginInterest; };  // stays 0
    char reserved472[6][50];

    PlatformStru_TradingAccountInfo() { Clear(); }
    void Clear();
};

// The trading rules of one product. Clear only zeroes this record and sets no markers, so a 0 in a
// limit or multiplier can simply mean that the field was not filled.
struct PlatformStru_ProductInfo {
    char ProductID[31];
    char ProductName[21];
    char ExchangeID[9];
    char ProductClass;
    // Units in one lot, which turns a price into money: at a price of 4000 and a multiple of 10,
    // one lot is worth 40000. A multiple left at 0 would make such values 0.
    int32_t VolumeMultiple;
    double PriceTick;
    // Limits in lots for a single order, kept separately for market and limit orders, so the pair
    // to use depends on the order's price type.
    int32_t MaxMarketOrderVolume;
    int32_t MinMarketOrderVolume;
    int32_t MaxLimitOrderVolume;
    int32_t MinLimitOrderVolume;
    char PositionType;
    // In CTP, '1' means that today's and older lots are kept apart and '2' that they are not,
    // which decides whether closing today's lots needs its own offset flag.
    char PositionDateType;
    char CloseDealType;
    char TradeCurrencyID[4];
    char MortgageFundUseRange;
    char ExchangeProductID[31];
    double UnderlyingMultiple;
    char ProductShortName[21];

    PlatformStru_ProductInfo() { Clear(); }
    void Clear();
    PlatformStru_ProductInfo& FromCtp(const CThostFtdcProductField& src);
};

// The short trade record handed to the service interface and on to plug-ins.
struct TradeBrief {
    // Holds just the trade's own data: the commission, the profits and the account of the full
    // trade record have no place here.
    char InstrumentID[31];
    char TradeID[21];
    char Direction;
    char OrderSysID[21];
    char OffsetFlag;
    char HedgeFlag;
    // Gives a name to the four bytes in front of Price. The compiler would leave the same gap for
    // the double's alignment, so the field costs no space and has defined content after zeroing.
    char reserved76[4];
    double Price;
    int32_t Volume;
    char TradeDate[9];
    char TradeTime[9];
    char TradeType;
    char TradingDay[9];
    // 32 bytes, while the InvestorID of the full trade record has 13, so a terminated text from
    // there fits.
    char InvestorID[32];

    TradeBrief();
    // Explicit, so that passing a full trade where a short one is expected has to be written out.
    explicit TradeBrief(const PlatformStru_TradeInfo& trade);
};

// The platform's order input: the library's order-input field with a 64-byte InstrumentID,
// followed by the order-entry data of the order builders.
struct PlatformStru_InputOrder {
    // This record has no constructor and no Clear, unlike the others here. A plain local variable
    // starts with undefined bytes, so create it with empty braces to begin from zeros.
    char BrokerID[11];
    char InvestorID[13];
    // At 64 bytes this is 33 longer than in the order record, which moves what follows: OrderRef
    // is at 88 here and at 55 there. The two must be copied field by field, not as a block.
    char InstrumentID[64];
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    double LimitPrice;
    int32_t VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    int32_t MinVolume;
    char ContingentCondition;
    double StopPrice;
    char ForceCloseReason;
    int32_t IsAutoSuspend;
    char BusinessUnit[21];
    int32_t RequestID;
    int32_t UserForceClose;
    int32_t IsSwapOrder;
    // Order-entry data of the order builders (order kind at 220, account text at 221);
    // the trading service passes it on without reading it.
    char OrderEntryData[132];
};

#pragma pack(pop)

// The checks run at compile time and cost nothing in the program. The packing of 8 caps field
// alignment, so a double still sits on a multiple of 8 and the gaps come out the same wherever
// this header is compiled with the same type sizes.
static_assert(sizeof(PlatformStru_OrderInfo) == 920, "PlatformStru_OrderInfo is 920 bytes");
QM_RECORD_AT(PlatformStru_OrderInfo, BrokerID, 0);
QM_RECORD_AT(PlatformStru_OrderInfo, InvestorID, 11);
QM_RECORD_AT(PlatformStru_OrderInfo, InstrumentID, 24);
QM_RECORD_AT(PlatformStru_OrderInfo, OrderRef, 55);
QM_RECORD_AT(PlatformStru_OrderInfo, UserID, 68);
QM_RECORD_AT(PlatformStru_OrderInfo, OrderPriceType, 84);
QM_RECORD_AT(PlatformStru_OrderInfo, Direction, 85);
QM_RECORD_AT(PlatformStru_OrderInfo, CombOffsetFlag, 86);
QM_RECORD_AT(PlatformStru_OrderInfo, CombHedgeFlag, 91);
// The character fields before it take 84 + 1 + 1 + 5 + 5 = 96 bytes, a multiple of 8, so the price
// follows without a gap.
QM_RECORD_AT(PlatformStru_OrderInfo, LimitPrice, 96);
QM_RECORD_AT(PlatformStru_OrderInfo, VolumeTotalOriginal, 104);
QM_RECORD_AT(PlatformStru_OrderInfo, TimeCondition, 108);
QM_RECORD_AT(PlatformStru_OrderInfo, VolumeCondition, 118);
QM_RECORD_AT(PlatformStru_OrderInfo, ContingentCondition, 124);
QM_RECORD_AT(PlatformStru_OrderInfo, StopPrice, 128);
QM_RECORD_AT(PlatformStru_OrderInfo, RequestID, 168);
QM_RECORD_AT(PlatformStru_OrderInfo, ExchangeID, 185);
QM_RECORD_AT(PlatformStru_OrderInfo, OrderSysID, 296);
QM_RECORD_AT(PlatformStru_OrderInfo, OrderStatus, 318);
QM_RECORD_AT(PlatformStru_OrderInfo, VolumeTraded, 320);
QM_RECORD_AT(PlatformStru_OrderInfo, VolumeTotal, 324);
QM_RECORD_AT(PlatformStru_OrderInfo, InsertDate, 328);
QM_RECORD_AT(PlatformStru_OrderInfo, InsertTime, 337);
QM_RECORD_AT(PlatformStru_OrderInfo, CancelTime, 373);
QM_RECORD_AT(PlatformStru_OrderInfo, FrontID, 420);
QM_RECORD_AT(PlatformStru_OrderInfo, SessionID, 424);
QM_RECORD_AT(PlatformStru_OrderInfo, StatusMsg, 439);
QM_RECORD_AT(PlatformStru_OrderInfo, UserForceClose, 520);
QM_RECORD_AT(PlatformStru_OrderInfo, IsSwapOrder, 572);
QM_RECORD_AT(PlatformStru_OrderInfo, reserved656, 656);
// Account follows from 656 + 90 = 746. The reserved blocks before and after hold it in place and
// keep freezeMargin at 778 + 38 = 816, which is divisible by 8.
QM_RECORD_AT(PlatformStru_OrderInfo, Account, 746);
QM_RECORD_AT(PlatformStru_OrderInfo, reserved778, 778);
QM_RECORD_AT(PlatformStru_OrderInfo, freezeMargin, 816);
QM_RECORD_AT(PlatformStru_OrderInfo, freezeExchMargin, 824);
QM_RECORD_AT(PlatformStru_OrderInfo, freezeCommission, 832);
QM_RECORD_AT(PlatformStru_OrderInfo, freezePremium, 840);
QM_RECORD_AT(PlatformStru_OrderInfo, leg1FreezeMargin, 848);
QM_RECORD_AT(PlatformStru_OrderInfo, leg1FreezeExchMargin, 856);
QM_RECORD_AT(PlatformStru_OrderInfo, leg1FreezeCommission, 864);
QM_RECORD_AT(PlatformStru_OrderInfo, leg2FreezeMargin, 872);
QM_RECORD_AT(PlatformStru_OrderInfo, leg2FreezeExchMargin, 880);
QM_RECORD_AT(PlatformStru_OrderInfo, leg2FreezeCommission, 888);
QM_RECORD_AT(PlatformStru_OrderInfo, PriceTick, 896);
QM_RECORD_AT(PlatformStru_OrderInfo, RecordID, 904);
QM_RECORD_AT(PlatformStru_OrderInfo, UpdateSeq, 908);
// The flag takes one byte at 912; three bytes of padding bring reserved916 to a multiple of 4, and
// 916 + 4 = 920 ends the record without a tail.
QM_RECORD_AT(PlatformStru_OrderInfo, bInvalid, 912);
QM_RECORD_AT(PlatformStru_OrderInfo, reserved916, 916);

static_assert(sizeof(PlatformStru_TradeInfo) == 400, "PlatformStru_TradeInfo is 400 bytes");
QM_RECORD_AT(PlatformStru_TradeInfo, InvestorID, 11);
QM_RECORD_AT(PlatformStru_TradeInfo, InstrumentID, 24);
QM_RECORD_AT(PlatformStru_TradeInfo, OrderRef, 55);
QM_RECORD_AT(PlatformStru_TradeInfo, ExchangeID, 84);
QM_RECORD_AT(PlatformStru_TradeInfo, TradeID, 93);
QM_RECORD_AT(PlatformStru_TradeInfo, Direction, 114);
QM_RECORD_AT(PlatformStru_TradeInfo, OrderSysID, 115);
QM_RECORD_AT(PlatformStru_TradeInfo, OffsetFlag, 190);
QM_RECORD_AT(PlatformStru_TradeInfo, HedgeFlag, 191);
QM_RECORD_AT(PlatformStru_TradeInfo, Price, 192);
QM_RECORD_AT(PlatformStru_TradeInfo, Volume, 200);
QM_RECORD_AT(PlatformStru_TradeInfo, TradeDate, 204);
QM_RECORD_AT(PlatformStru_TradeInfo, TradeTime, 213);
QM_RECORD_AT(PlatformStru_TradeInfo, TradeType, 222);
QM_RECORD_AT(PlatformStru_TradeInfo, TradingDay, 296);
QM_RECORD_AT(PlatformStru_TradeInfo, TradeSource, 316);
QM_RECORD_AT(PlatformStru_TradeInfo, Account, 317);
// Account ends at 317 + 32 = 349, and the double moves up to the next multiple of 8, which is 352.
QM_RECORD_AT(PlatformStru_TradeInfo, PriceTick, 352);
QM_RECORD_AT(PlatformStru_TradeInfo, CloseTdVolume, 360);
// CloseTdVolume ends at 364, so four bytes of padding precede this double. Making the volume eight
// bytes wide would pass this check and still change what a reader of the old layout sees.
QM_RECORD_AT(PlatformStru_TradeInfo, TradeCommission, 368);
QM_RECORD_AT(PlatformStru_TradeInfo, CloseProfitByDate, 376);
QM_RECORD_AT(PlatformStru_TradeInfo, CloseProfitByTrade, 384);
QM_RECORD_AT(PlatformStru_TradeInfo, RecordID, 392);
QM_RECORD_AT(PlatformStru_TradeInfo, UpdateSeq, 396);

// 32 + 32 + 4 + 4 + 32 = 104, so the key has no padding.
static_assert(sizeof(OrderKey) == 104, "OrderKey is 104 bytes");
QM_RECORD_AT(OrderKey, InstrumentID, 32);
QM_RECORD_AT(OrderKey, FrontID, 64);
QM_RECORD_AT(OrderKey, SessionID, 68);
QM_RECORD_AT(OrderKey, OrderRef, 72);

static_assert(sizeof(PlatformStru_Position) == 592, "PlatformStru_Position is 592 bytes");
QM_RECORD_AT(PlatformStru_Position, InstrumentID, 0);
QM_RECORD_AT(PlatformStru_Position, BrokerID, 31);
QM_RECORD_AT(PlatformStru_Position, InvestorID, 42);
QM_RECORD_AT(PlatformStru_Position, PosiDirection, 55);
QM_RECORD_AT(PlatformStru_Position, HedgeFlag, 56);
QM_RECORD_AT(PlatformStru_Position, PositionDate, 57);
QM_RECORD_AT(PlatformStru_Position, TradingDay, 58);
QM_RECORD_AT(PlatformStru_Position, SettlementID, 68);
QM_RECORD_AT(PlatformStru_Position, Position, 72);
QM_RECORD_AT(PlatformStru_Position, TodayPosition, 76);
QM_RECORD_AT(PlatformStru_Position, YdPosition, 80);
QM_RECORD_AT(PlatformStru_Position, OpenVolume, 84);
QM_RECORD_AT(PlatformStru_Position, CloseVolume, 88);
QM_RECORD_AT(PlatformStru_Position, OpenAmount, 96);
QM_RECORD_AT(PlatformStru_Position, CloseAmount, 104);
QM_RECORD_AT(PlatformStru_Position, PositionCost, 112);
QM_RECORD_AT(PlatformStru_Position, OpenCost, 120);
QM_RECORD_AT(PlatformStru_Position, LongFrozen, 128);
QM_RECORD_AT(PlatformStru_Position, ShortFrozen, 132);
QM_RECORD_AT(PlatformStru_Position, LongFrozenAmount, 136);
QM_RECORD_AT(PlatformStru_Position, ShortFrozenAmount, 144);
QM_RECORD_AT(PlatformStru_Position, FrozenMargin, 152);
QM_RECORD_AT(PlatformStru_Position, FrozenCommission, 160);
QM_RECORD_AT(PlatformStru_Position, FrozenCash, 168);
QM_RECORD_AT(PlatformStru_Position, Commission, 176);
QM_RECORD_AT(PlatformStru_Position, PreMargin, 184);
QM_RECORD_AT(PlatformStru_Position, UseMargin, 192);
QM_RECORD_AT(PlatformStru_Position, ExchangeMargin, 200);
QM_RECORD_AT(PlatformStru_Position, MarginRateByMoney, 208);
QM_RECORD_AT(PlatformStru_Position, MarginRateByVolume, 216);
QM_RECORD_AT(PlatformStru_Position, CashIn, 224);
QM_RECORD_AT(PlatformStru_Position, PositionProfit, 232);
QM_RECORD_AT(PlatformStru_Position, CloseProfit, 240);
QM_RECORD_AT(PlatformStru_Position, CloseProfitByDate, 248);
QM_RECORD_AT(PlatformStru_Position, CloseProfitByTrade, 256);
QM_RECORD_AT(PlatformStru_Position, PreSettlementPrice, 264);
QM_RECORD_AT(PlatformStru_Position, SettlementPrice, 272);
QM_RECORD_AT(PlatformStru_Position, CombPosition, 280);
QM_RECORD_AT(PlatformStru_Position, CombLongFrozen, 284);
QM_RECORD_AT(PlatformStru_Position, CombShortFrozen, 288);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozen, 292);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozenAmount, 296);
QM_RECORD_AT(PlatformStru_Position, AbandonFrozen, 304);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozenCommission, 312);
QM_RECORD_AT(PlatformStru_Position, StrikeFrozenMargin, 320);
QM_RECORD_AT(PlatformStru_Position, Account, 328);
QM_RECORD_AT(PlatformStru_Position, ExchangeID, 360);
// ExchangeID ends at 360 + 9 = 369, which leaves seven bytes of padding before this double.
QM_RECORD_AT(PlatformStru_Position, PositionProfitByTrade, 376);
QM_RECORD_AT(PlatformStru_Position, TotalProfit, 384);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenTotal, 392);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenVolume, 396);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenTodayPart, 400);
QM_RECORD_AT(PlatformStru_Position, CloseFrozenYdPart, 404);
QM_RECORD_AT(PlatformStru_Position, CloseTodayFrozenVolume, 408);
QM_RECORD_AT(PlatformStru_Position, CloseYdFrozenVolume, 412);
QM_RECORD_AT(PlatformStru_Position, CanCloseVolume, 416);
QM_RECORD_AT(PlatformStru_Position, CanCloseTodayVolume, 420);
QM_RECORD_AT(PlatformStru_Position, CanCloseYdVolume, 424);
// The closable volumes end at 428, and four bytes of padding lead to 432.
QM_RECORD_AT(PlatformStru_Position, AvgPositionPrice, 432);
QM_RECORD_AT(PlatformStru_Position, AvgOpenPrice, 440);
QM_RECORD_AT(PlatformStru_Position, reserved448, 448);
QM_RECORD_AT(PlatformStru_Position, YdPositionRemain, 452);
QM_RECORD_AT(PlatformStru_Position, ValuationPrice, 456);
QM_RECORD_AT(PlatformStru_Position, PositionMargin, 464);
QM_RECORD_AT(PlatformStru_Position, PriceTick, 472);
QM_RECORD_AT(PlatformStru_Position, reserved480, 480);
QM_RECORD_AT(PlatformStru_Position, reserved496, 496);
QM_RECORD_AT(PlatformStru_Position, RecordID, 576);
QM_RECORD_AT(PlatformStru_Position, UpdateSeq, 580);
// A single byte at 584, after which seven bytes of tail padding round the size up to 592, so that
// doubles stay aligned in an array of positions.
QM_RECORD_AT(PlatformStru_Position, reserved584, 584);

static_assert(sizeof(PlatformStru_PositionDetail) == 432, "PlatformStru_PositionDetail is 432 bytes");
QM_RECORD_AT(PlatformStru_PositionDetail, InstrumentID, 0);
QM_RECORD_AT(PlatformStru_PositionDetail, InvestorID, 42);
QM_RECORD_AT(PlatformStru_PositionDetail, HedgeFlag, 55);
QM_RECORD_AT(PlatformStru_PositionDetail, Direction, 56);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenDate, 57);
QM_RECORD_AT(PlatformStru_PositionDetail, TradeID, 66);
QM_RECORD_AT(PlatformStru_PositionDetail, Volume, 88);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenPrice, 96);
QM_RECORD_AT(PlatformStru_PositionDetail, TradingDay, 104);
QM_RECORD_AT(PlatformStru_PositionDetail, SettlementID, 116);
QM_RECORD_AT(PlatformStru_PositionDetail, TradeType, 120);
QM_RECORD_AT(PlatformStru_PositionDetail, CombInstrumentID, 121);
QM_RECORD_AT(PlatformStru_PositionDetail, ExchangeID, 152);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseProfitByDate, 168);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseProfitByTrade, 176);
QM_RECORD_AT(PlatformStru_PositionDetail, PositionProfitByDate, 184);
QM_RECORD_AT(PlatformStru_PositionDetail, PositionProfitByTrade, 192);
QM_RECORD_AT(PlatformStru_PositionDetail, Margin, 200);
QM_RECORD_AT(PlatformStru_PositionDetail, ExchMargin, 208);
QM_RECORD_AT(PlatformStru_PositionDetail, MarginRateByMoney, 216);
QM_RECORD_AT(PlatformStru_PositionDetail, MarginRateByVolume, 224);
QM_RECORD_AT(PlatformStru_PositionDetail, LastSettlementPrice, 232);
QM_RECORD_AT(PlatformStru_PositionDetail, SettlementPrice, 240);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseVolume, 248);
QM_RECORD_AT(PlatformStru_PositionDetail, CloseAmount, 256);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved264, 264);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved268, 268);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved272, 272);
// The nine reserved doubles take 72 bytes: 272 + 72 = 344. Changing their number would shift the
// account and all that follows it.
QM_RECORD_AT(PlatformStru_PositionDetail, Account, 344);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved376, 376);
QM_RECORD_AT(PlatformStru_PositionDetail, DetailMargin, 384);
QM_RECORD_AT(PlatformStru_PositionDetail, PriceTick, 392);
QM_RECORD_AT(PlatformStru_PositionDetail, bToday, 400);
QM_RECORD_AT(PlatformStru_PositionDetail, OpenTime, 401);
// OpenTime ends at 401 + 9 = 410, and two bytes of padding bring the integer to 412.
QM_RECORD_AT(PlatformStru_PositionDetail, OpenTimeValue, 412);
QM_RECORD_AT(PlatformStru_PositionDetail, RecordID, 416);
QM_RECORD_AT(PlatformStru_PositionDetail, UpdateSeq, 420);
QM_RECORD_AT(PlatformStru_PositionDetail, reserved424, 424);

// 32 + 32 + 1 + 1 = 66. The odd size is fine because no field needs alignment; adding an integer
// would round it up to a multiple of 4.
static_assert(sizeof(PositionKey) == 66, "PositionKey is 66 bytes");
QM_RECORD_AT(PositionKey, InstrumentID, 32);
QM_RECORD_AT(PositionKey, PosiDirection, 64);
QM_RECORD_AT(PositionKey, HedgeFlag, 65);

static_assert(sizeof(PlatformStru_TradingAccountInfo) == 776, "PlatformStru_TradingAccountInfo is 776 bytes");
QM_RECORD_AT(PlatformStru_TradingAccountInfo, AccountID, 11);
// BrokerID and AccountID fill 11 + 13 = 24 bytes, so the first amount follows directly.
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreMortgage, 24);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreCredit, 32);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreDeposit, 40);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreBalance, 48);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreMargin, 56);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, InterestBase, 64);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Interest, 72);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Deposit, 80);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Withdraw, 88);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FrozenMargin, 96);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FrozenCash, 104);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FrozenCommission, 112);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CurrMargin, 120);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CashIn, 128);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Commission, 136);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CloseProfit, 144);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PositionProfit, 152);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Balance, 160);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Available, 168);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, WithdrawQuota, 176);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Reserve, 184);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, TradingDay, 192);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, SettlementID, 204);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Credit, 208);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, Mortgage, 216);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ExchangeMargin, 224);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, DeliveryMargin, 232);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ExchangeDeliveryMargin, 240);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ReserveBalance, 248);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, CurrencyID, 256);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, PreFundMortgageIn, 264);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, SpecProductExchangeMargin, 368);
// Fourteen doubles run from PreFundMortgageIn to SpecProductExchangeMargin: 264 + 14 x 8 = 376.
// Checking both ends of that run shows an added or removed amount, but not two that have changed
// places.
QM_RECORD_AT(PlatformStru_TradingAccountInfo, StaticProfit, 376);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, DynamicProfit, 384);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, RiskDegree, 392);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, OptionPremium, 400);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, OptionMarketValue, 408);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarketValueEquity, 416);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarketValueAvailable, 424);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarketValueRiskDegree, 432);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, FactorWithdrawQuota, 440);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, ExchangeCurrMargin, 448);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, reserved456, 456);
QM_RECORD_AT(PlatformStru_TradingAccountInfo, MarginInterest, 464);
// The six texts of 50 bytes end at 472 + 300 = 772, and four bytes of tail padding make 776.
QM_RECORD_AT(PlatformStru_TradingAccountInfo, reserved472, 472);

static_assert(sizeof(PlatformStru_ProductInfo) == 168, "PlatformStru_ProductInfo is 168 bytes");
QM_RECORD_AT(PlatformStru_ProductInfo, ProductID, 0);
QM_RECORD_AT(PlatformStru_ProductInfo, ProductName, 31);
QM_RECORD_AT(PlatformStru_ProductInfo, ExchangeID, 52);
QM_RECORD_AT(PlatformStru_ProductInfo, ProductClass, 61);
QM_RECORD_AT(PlatformStru_ProductInfo, VolumeMultiple, 64);
QM_RECORD_AT(PlatformStru_ProductInfo, PriceTick, 72);
QM_RECORD_AT(PlatformStru_ProductInfo, MaxMarketOrderVolume, 80);
QM_RECORD_AT(PlatformStru_ProductInfo, MinMarketOrderVolume, 84);
QM_RECORD_AT(PlatformStru_ProductInfo, MaxLimitOrderVolume, 88);
QM_RECORD_AT(PlatformStru_ProductInfo, MinLimitOrderVolume, 92);
QM_RECORD_AT(PlatformStru_ProductInfo, PositionType, 96);
QM_RECORD_AT(PlatformStru_ProductInfo, PositionDateType, 97);
QM_RECORD_AT(PlatformStru_ProductInfo, CloseDealType, 98);
QM_RECORD_AT(PlatformStru_ProductInfo, TradeCurrencyID, 99);
QM_RECORD_AT(PlatformStru_ProductInfo, MortgageFundUseRange, 103);
QM_RECORD_AT(PlatformStru_ProductInfo, ExchangeProductID, 104);
// ExchangeProductID ends at 135, so one byte of padding comes before this double.
QM_RECORD_AT(PlatformStru_ProductInfo, UnderlyingMultiple, 136);
QM_RECORD_AT(PlatformStru_ProductInfo, ProductShortName, 144);

// This record has no hidden padding: InvestorID ends at 120 + 32 = 152, a multiple of 8.
static_assert(sizeof(TradeBrief) == 152, "TradeBrief is 152 bytes");
static_assert(offsetof(TradeBrief, TradeID) == 31, "TradeBrief.TradeID");
static_assert(offsetof(TradeBrief, Direction) == 52, "TradeBrief.Direction");
static_assert(offsetof(TradeBrief, OrderSysID) == 53, "TradeBrief.OrderSysID");
static_assert(offsetof(TradeBrief, OffsetFlag) == 74, "TradeBrief.OffsetFlag");
static_assert(offsetof(TradeBrief, HedgeFlag) == 75, "TradeBrief.HedgeFlag");
static_assert(offsetof(TradeBrief, Price) == 80, "TradeBrief.Price");
static_assert(offsetof(TradeBrief, Volume) == 88, "TradeBrief.Volume");
static_assert(offsetof(TradeBrief, TradeDate) == 92, "TradeBrief.TradeDate");
static_assert(offsetof(TradeBrief, TradeTime) == 101, "TradeBrief.TradeTime");
static_assert(offsetof(TradeBrief, TradeType) == 110, "TradeBrief.TradeType");
static_assert(offsetof(TradeBrief, TradingDay) == 111, "TradeBrief.TradingDay");
static_assert(offsetof(TradeBrief, InvestorID) == 120, "TradeBrief.InvestorID");

static_assert(sizeof(PlatformStru_InputOrder) == 352, "PlatformStru_InputOrder is 352 bytes");
static_assert(offsetof(PlatformStru_InputOrder, InvestorID) == 11, "");
static_assert(offsetof(PlatformStru_InputOrder, InstrumentID) == 24, "");
static_assert(offsetof(PlatformStru_InputOrder, OrderRef) == 88, "");
static_assert(offsetof(PlatformStru_InputOrder, UserID) == 101, "");
static_assert(offsetof(PlatformStru_InputOrder, OrderPriceType) == 117, "");
static_assert(offsetof(PlatformStru_InputOrder, Direction) == 118, "");
static_assert(offsetof(PlatformStru_InputOrder, CombOffsetFlag) == 119, "");
static_assert(offsetof(PlatformStru_InputOrder, CombHedgeFlag) == 124, "");
// CombHedgeFlag ends at 129 and the price needs a multiple of 8, so seven bytes of padding lie
// between them. In the order record the same two fields touch.
static_assert(offsetof(PlatformStru_InputOrder, LimitPrice) == 136, "");
static_assert(offsetof(PlatformStru_InputOrder, VolumeTotalOriginal) == 144, "");
static_assert(offsetof(PlatformStru_InputOrder, TimeCondition) == 148, "");
static_assert(offsetof(PlatformStru_InputOrder, GTDDate) == 149, "");
static_assert(offsetof(PlatformStru_InputOrder, VolumeCondition) == 158, "");
static_assert(offsetof(PlatformStru_InputOrder, MinVolume) == 160, "");
static_assert(offsetof(PlatformStru_InputOrder, ContingentCondition) == 164, "");
static_assert(offsetof(PlatformStru_InputOrder, StopPrice) == 168, "");
static_assert(offsetof(PlatformStru_InputOrder, ForceCloseReason) == 176, "");
static_assert(offsetof(PlatformStru_InputOrder, IsAutoSuspend) == 180, "");
static_assert(offsetof(PlatformStru_InputOrder, BusinessUnit) == 184, "");
static_assert(offsetof(PlatformStru_InputOrder, RequestID) == 208, "");
static_assert(offsetof(PlatformStru_InputOrder, UserForceClose) == 212, "");
static_assert(offsetof(PlatformStru_InputOrder, IsSwapOrder) == 216, "");
// Starts right after IsSwapOrder, since characters need no alignment, and runs to 220 + 132 = 352,
// the end of the record. The order kind is thus element 0 of the array and the account text starts
// at element 1.
static_assert(offsetof(PlatformStru_InputOrder, OrderEntryData) == 220, "");
