// CTP-shaped field structures and code values.
//
// Every structure has the byte layout of the CTP trader interface (6.3
// generation) on a 32-bit little-endian machine with natural alignment:
// int32 at 4, double at 8, the whole structure padded to its largest
// member. On x86_64 that is the compiler's natural layout for these member
// types, so the structures are declared plainly and every size and every
// offset this system relies on is checked below. Bytes this system never
// reads are kept as `reserved*` members so the sizes stay exact.
//
// Texts are zero-terminated GBK in fixed slots (a slot of width w holds at
// most w-1 characters). Value-initialise a structure (`T f{}`) to zero it.
#pragma once

#include <cstddef>
#include <cstdint>

// Compile-time layout check with no run-time cost. The message is pasted together from the
// arguments, so a wrong size fails the build with text such as "CThostFtdcRspInfoField must be 88
// bytes". The place of use supplies the semicolon. If a check fails after an edit, correct the
// members rather than the number, because the number states the layout the interface expects.
#define QM_CTP_SIZE(T, n) static_assert(sizeof(T) == (n), #T " must be " #n " bytes")
// A correct size does not show two members swapped or a width shifted between neighbours, so
// chosen members are also pinned by offset. A member without its own check is held by the checked
// ones around it, and its declared order has to be kept by hand. offsetof is well defined for
// standard-layout types, so keep these structures free of virtual functions and data-carrying
// bases.
#define QM_CTP_AT(T, f, off) static_assert(offsetof(T, f) == (off), #T "::" #f " must be at " #off)

// The pack(push, 8) that follows can lower a member's alignment but cannot raise it, so the target
// itself must align double at 8. With 4-byte doubles, Turnover in the depth quote would sit at
// 140, right after the int32 Volume at 136, instead of at 144, and the members after it would move
// too.
static_assert(alignof(double) == 8 && alignof(int32_t) == 4, "CTP layouts need 8-aligned doubles");

#pragma pack(push, 8)

// ---------------------------------------------------------------------------
// Code values of the one-character fields.

namespace CtpDirection {
// The codes are printable characters, not small integers: Buy is the byte 48, so comparing a field
// with the number 0 does not test for Buy. A value-initialised field holds the zero byte, which
// matches no code in any of these groups, so a field left unset stays distinguishable from a real
// choice.
constexpr char Buy = '0';
constexpr char Sell = '1';
}  // namespace CtpDirection

namespace CtpPosiDirection {
// This group is numbered differently from CtpDirection: '1' is Net here but Sell there. Converting
// a trade side to a position side needs an explicit mapping (Buy '0' to Long '2', Sell '1' to
// Short '3' for an opening trade); copying the character across gives a wrong or undefined side.
constexpr char Net = '1';
constexpr char Long = '2';
constexpr char Short = '3';
}  // namespace CtpPosiDirection

namespace CtpOffsetFlag {
constexpr char Open = '0';
// On exchanges that keep today's and earlier positions apart, such as SHFE and INE, a plain Close
// is applied to the earlier position, and volume opened today has to be closed with CloseToday.
// Closing 5 lots of which 2 were opened today therefore takes two orders there: 2 with CloseToday
// and 3 with Close or CloseYesterday.
constexpr char Close = '1';
constexpr char ForceClose = '2';
constexpr char CloseToday = '3';
constexpr char CloseYesterday = '4';
// The value jumps from '4' to '6', so the codes cannot be walked as a continuous range or used
// directly as a table index.
constexpr char LocalForceClose = '6';
}  // namespace CtpOffsetFlag

namespace CtpHedgeFlag {
// There is no code for an unspecified hedge purpose, so a zeroed hedge field has to be filled in
// before an order or a rate query that depends on it is sent.
constexpr char Speculation = '1';
constexpr char Arbitrage = '2';
constexpr char Hedge = '3';
}  // namespace CtpHedgeFlag

namespace CtpOrderPriceType {
// A market order: the exchange matches it at available prices, so LimitPrice does not bound the
// fill. Not every exchange accepts this type, which is why market-like orders are often sent as
// LimitPrice orders at the daily price limit.
constexpr char AnyPrice = '1';
constexpr char LimitPrice = '2';
constexpr char BestPrice = '3';
constexpr char LastPrice = '4';
constexpr char LastPricePlusOneTick = '5';
constexpr char LastPricePlusTwoTicks = '6';
constexpr char LastPricePlusThreeTicks = '7';
constexpr char AskPrice1 = '8';
constexpr char AskPrice1PlusOneTick = '9';
// The sequence continues from '9' to 'A', and these are not adjacent in ASCII ('9' + 1 is ':').
// Adding ticks to a code by arithmetic breaks here, so pick the constant by name.
constexpr char AskPrice1PlusTwoTicks = 'A';
constexpr char AskPrice1PlusThreeTicks = 'B';
constexpr char BidPrice1 = 'C';
constexpr char BidPrice1PlusOneTick = 'D';
constexpr char BidPrice1PlusTwoTicks = 'E';
constexpr char BidPrice1PlusThreeTicks = 'F';
// Last code of the list. As with the other types above LimitPrice, support differs by exchange, so
// the type has to suit the exchange of the instrument.
constexpr char FiveLevelPrice = 'G';
}  // namespace CtpOrderPriceType

namespace CtpTimeCondition {
constexpr char ImmediateOrCancel = '1';  // IOC: FAK and FOK orders
// Good for the current trading section, a shorter life than GoodForDay.
constexpr char GoodForSection = '2';
constexpr char GoodForDay = '3';
// This condition works together with the order's GTDDate member, which carries the last valid day
// as eight digits; the other conditions do not need that date.
constexpr char GoodTillDate = '4';
constexpr char GoodTillCancel = '5';
constexpr char GoodForAuction = '6';
}  // namespace CtpTimeCondition

namespace CtpVolumeCondition {
// Together with ImmediateOrCancel this gives a fill-and-kill order: for 10 lots with 4 available,
// 4 trade and the remaining 6 are cancelled.
constexpr char AnyVolume = '1';
// Uses the order's MinVolume member as the threshold. For 10 lots with MinVolume 5 and 4
// available, nothing trades; with 7 available, 7 can trade.
constexpr char MinVolume = '2';
constexpr char CompleteVolume = '3';  // FOK
}  // namespace CtpVolumeCondition

namespace CtpContingentCondition {
// The ordinary case: the order is active as soon as it is accepted and StopPrice plays no part.
// The price conditions further down compare a market price with StopPrice before the order is
// released.
constexpr char Immediately = '1';
constexpr char Touch = '2';
constexpr char TouchProfit = '3';
constexpr char ParkedOrder = '4';
constexpr char LastPriceAboveStop = '5';
// The strict and the inclusive conditions differ at exact equality. With StopPrice 3500 and a last
// price of 3500, this one fires and LastPriceAboveStop does not.
constexpr char LastPriceAtOrAboveStop = '6';
constexpr char LastPriceBelowStop = '7';
constexpr char LastPriceAtOrBelowStop = '8';
constexpr char AskPriceAboveStop = '9';
constexpr char AskPriceAtOrAboveStop = 'A';
constexpr char AskPriceBelowStop = 'B';
constexpr char AskPriceAtOrBelowStop = 'C';
constexpr char BidPriceAboveStop = 'D';
constexpr char BidPriceAtOrAboveStop = 'E';
constexpr char BidPriceBelowStop = 'F';
// The sequence goes from 'F' straight to 'H'. Code that validates or maps a condition has to list
// the values, since a range test from 'A' to 'H' would also accept 'G'.
constexpr char BidPriceAtOrBelowStop = 'H';
}  // namespace CtpContingentCondition

namespace CtpForceCloseReason {
// An ordinary client order carries this character explicitly. The zero byte left by
// value-initialisation is not the same value as '0'.
constexpr char NotForceClose = '0';
constexpr char LackDeposit = '1';
constexpr char ClientOverPositionLimit = '2';
constexpr char MemberOverPositionLimit = '3';
constexpr char NotMultiple = '4';
constexpr char Violation = '5';
constexpr char Other = '6';
// Stands apart from the digit run of the other reasons, so a digit-only check does not cover it.
constexpr char NearExpiry = 'Z';
}  // namespace CtpForceCloseReason

namespace CtpOrderStatus {
// A final state, as is Canceled. A switch over these codes needs both the digit and the lower-case
// letter values.
constexpr char AllTraded = '0';
// Still working in the exchange's book: part has traded and the rest can trade or be cancelled.
// The NotQueueing variants describe the same fill situation for an order that is no longer in the
// book.
constexpr char PartTradedQueueing = '1';
constexpr char PartTradedNotQueueing = '2';
constexpr char NoTradeQueueing = '3';
constexpr char NoTradeNotQueueing = '4';
// Cancelled does not mean untouched. An order for 10 lots that traded 4 before the cancellation
// ends here with VolumeTraded 4, so fills have to be read from the volume and not inferred from
// the status.
constexpr char Canceled = '5';
// CTP reports a new order with this status before the exchange has answered, so it is a normal
// intermediate state and not a failure.
constexpr char Unknown = 'a';
// A conditional order that is waiting for its trigger; it becomes Touched when the condition is
// met.
constexpr char NotTouched = 'b';
constexpr char Touched = 'c';
constexpr char Error = 'd';
}  // namespace CtpOrderStatus

namespace CtpOrderSubmitStatus {
// Tracks the progress of the latest request on the order, separately from OrderStatus, which tells
// how the order itself stands. Both members have to be read to describe an order fully.
constexpr char InsertSubmitted = '0';
constexpr char CancelSubmitted = '1';
constexpr char ModifySubmitted = '2';
constexpr char Accepted = '3';
constexpr char InsertRejected = '4';
// A refused cancellation does not end the order: it can still be queueing and still trade.
// Treating this like InsertRejected would drop a live order.
constexpr char CancelRejected = '5';
constexpr char ModifyRejected = '6';
}  // namespace CtpOrderSubmitStatus

namespace CtpOrderType {
// Describes how an order came into being, as opposed to its price type or its trigger.
constexpr char Normal = '0';
constexpr char DeriveFromQuote = '1';
constexpr char DeriveFromCombination = '2';
constexpr char Combination = '3';
constexpr char Conditional = '4';
constexpr char Swap = '5';
}  // namespace CtpOrderType

namespace CtpTradeType {
// The one value of this group that is neither a digit nor a letter, so a test for digits does not
// recognise it.
constexpr char SplitCombination = '#';
constexpr char Common = '0';
constexpr char OptionsExecution = '1';
constexpr char OTC = '2';
constexpr char EFPDerived = '3';
constexpr char CombinationDerived = '4';
}  // namespace CtpTradeType

namespace CtpProductClass {
// Option handling has to consider two classes, Options and SpotOption. Testing for Options alone
// leaves out options on a spot underlying.
constexpr char Futures = '1';
constexpr char Options = '2';
constexpr char Combination = '3';
constexpr char Spot = '4';
constexpr char EFP = '5';
constexpr char SpotOption = '6';
}  // namespace CtpProductClass

namespace CtpOptionsType {
// Meaningful for option instruments. A future has no option type, so check the product class
// before reading a value that is not Put as a call.
constexpr char Call = '1';
constexpr char Put = '2';
}  // namespace CtpOptionsType

namespace CtpPositionDate {
// Separates the volume opened in the current trading day from what was carried over. Exchanges
// such as SHFE and INE report the two as separate position records, so one instrument and side can
// arrive twice with different dates, and the volumes have to be added for a total.
constexpr char Today = '1';
constexpr char Earlier = '2';
}  // namespace CtpPositionDate

namespace CtpActionFlag {
// The cancellation request for an order or an exercise. As it is the character '0', the action
// field has to be set explicitly; a zeroed structure does not ask for a deletion.
constexpr char Delete = '0';
}  // namespace CtpActionFlag

namespace CtpMaxMarginSide {
// Margins of both sides add up: long 8000 and short 6000 take 14000. Under Yes the same pair takes
// 8000, the larger of the two.
constexpr char No = '0';
constexpr char Yes = '1';  // margin of the larger side only
}  // namespace CtpMaxMarginSide

namespace CtpInstrumentStatus {
// Phases of the trading session. Orders are matched continuously in Continuous, while the three
// auction codes cover collecting orders, balancing and matching, so whether an order can be
// entered or cancelled depends on the phase.
constexpr char BeforeTrading = '0';
constexpr char NoTrading = '1';
constexpr char Continuous = '2';
constexpr char AuctionOrdering = '3';
constexpr char AuctionBalance = '4';
constexpr char AuctionMatch = '5';
constexpr char Closed = '6';
}  // namespace CtpInstrumentStatus

namespace CtpExecActionType {
// Abandon is a request in its own right, sent with the same structure as an exercise, because an
// option in the money can be exercised automatically at expiry unless the holder gives it up.
constexpr char Exercise = '1';
constexpr char Abandon = '2';
}  // namespace CtpExecActionType

namespace CtpReservePositionFlag {
// The numbering runs against the usual reading of a flag: '0' keeps the futures position that
// results from the exercise and '1' does not. Do not convert a boolean to this character without
// checking its sense.
constexpr char Reserve = '0';
constexpr char DoNotReserve = '1';
}  // namespace CtpReservePositionFlag

namespace CtpExecCloseFlag {
// Here too '0' is the affirmative choice, so a "close automatically" checkbox that is ticked maps
// to '0' and not to '1'.
constexpr char AutoClose = '0';
constexpr char NoAutoClose = '1';
}  // namespace CtpExecCloseFlag

namespace CtpExecResult {
// The letters 'n' and 'c' stand for an exercise that has no result or was withdrawn, whereas the
// digits are outcomes of processing. Only '0' is a success, and the other digits name the reason
// for refusal.
constexpr char NotExecuted = 'n';
constexpr char Canceled = 'c';
constexpr char Succeeded = '0';
constexpr char NotEnoughPosition = '1';
constexpr char NotEnoughFunds = '2';
constexpr char NoSuchParticipant = '3';
constexpr char NoSuchClient = '4';
// The value '5' is not defined here, so the reasons are not a gapless index into a message table.
constexpr char NoSuchInstrument = '6';
constexpr char NoRight = '7';
constexpr char InvalidVolume = '8';
constexpr char NotEnoughHistoryTrade = '9';
}  // namespace CtpExecResult

namespace CtpParkedOrderStatus {
// A parked order is held by CTP and sent later. While it is NotSent it can still be removed; once
// Sent it has to be cancelled like any other order.
constexpr char NotSent = '1';
constexpr char Sent = '2';
constexpr char Deleted = '3';
}  // namespace CtpParkedOrderStatus

// ---------------------------------------------------------------------------
// Response information, login, authentication, settlement confirmation.

struct CThostFtdcRspInfoField {
    // Zero means success. Answers in CTP carry this record next to their data, so the number has
    // to be examined before the data record is used.
    int32_t ErrorID;
    // Holds up to 80 bytes of GBK, which is 40 double-byte characters. Convert it to the display
    // encoding before showing it. The text ends at byte 85, and three bytes of tail padding bring
    // the structure to 88, a multiple of the int32 alignment.
    char ErrorMsg[81];
};
QM_CTP_SIZE(CThostFtdcRspInfoField, 88);
QM_CTP_AT(CThostFtdcRspInfoField, ErrorMsg, 4);

// Login request. The character slots fill exactly 224 bytes, so the closing int32 lands aligned
// without padding and the size is 228. Changing the width of one reserved block has to be balanced
// elsewhere, or the one-time password moves away from offset 131.
struct CThostFtdcReqUserLoginField {
    char reserved1[9];
    char BrokerID[11];
    char UserID[16];
    // Password in plain text, up to 40 bytes and a terminator. Copies of this structure carry it
    // with them, so they should not be logged or kept longer than the request needs.
    char Password[41];
    char UserProductInfo[11];
    char reserved2[43];
    char OneTimePassword[41];
    char reserved3[52];
    int32_t reserved4;
};
QM_CTP_SIZE(CThostFtdcReqUserLoginField, 228);
QM_CTP_AT(CThostFtdcReqUserLoginField, BrokerID, 9);
QM_CTP_AT(CThostFtdcReqUserLoginField, UserID, 20);
QM_CTP_AT(CThostFtdcReqUserLoginField, Password, 36);
QM_CTP_AT(CThostFtdcReqUserLoginField, UserProductInfo, 77);
QM_CTP_AT(CThostFtdcReqUserLoginField, OneTimePassword, 131);

// Login answer, the source of the identifiers that later requests depend on. Together FrontID,
// SessionID and an order reference identify an order placed in this session. The text before
// FrontID ends at 86, so two padding bytes precede it at 88.
struct CThostFtdcRspUserLoginField {
    char TradingDay[9];
    char LoginTime[9];
    char BrokerID[11];
    char UserID[16];
    char SystemName[41];
    int32_t FrontID;
    int32_t SessionID;
    // Highest order reference already used, as text of up to 12 characters. New references have to
    // be larger, so it is parsed as a number and counted up from there; comparing the text
    // directly would put "9" above "10".
    char MaxOrderRef[13];
    // The exchange clocks that follow are "HH:MM:SS" texts, eight characters and the terminator,
    // taken at login. The difference from the local clock gives an offset for estimating each
    // exchange's time later. A clock can be empty, so parse it before relying on it.
    char SHFETime[9];
    char DCETime[9];
    char CZCETime[9];
    char FFEXTime[9];
    char INETime[9];
};
QM_CTP_SIZE(CThostFtdcRspUserLoginField, 156);
QM_CTP_AT(CThostFtdcRspUserLoginField, LoginTime, 9);
QM_CTP_AT(CThostFtdcRspUserLoginField, BrokerID, 18);
QM_CTP_AT(CThostFtdcRspUserLoginField, UserID, 29);
QM_CTP_AT(CThostFtdcRspUserLoginField, SystemName, 45);
QM_CTP_AT(CThostFtdcRspUserLoginField, FrontID, 88);
QM_CTP_AT(CThostFtdcRspUserLoginField, SessionID, 92);
QM_CTP_AT(CThostFtdcRspUserLoginField, MaxOrderRef, 96);
QM_CTP_AT(CThostFtdcRspUserLoginField, SHFETime, 109);
QM_CTP_AT(CThostFtdcRspUserLoginField, DCETime, 118);
QM_CTP_AT(CThostFtdcRspUserLoginField, CZCETime, 127);
QM_CTP_AT(CThostFtdcRspUserLoginField, FFEXTime, 136);
QM_CTP_AT(CThostFtdcRspUserLoginField, INETime, 145);

// With character arrays alone the alignment is 1, so the size is the plain sum 11 + 16 = 27 and
// there is no padding.
struct CThostFtdcUserLogoutField {
    char BrokerID[11];
    char UserID[16];
};
QM_CTP_SIZE(CThostFtdcUserLogoutField, 27);

// Terminal authentication, which CTP expects before the login where the broker requires it. The
// slots follow one another without gaps: 11, 27, 38 and 55 are running sums of the widths, ending
// at 88.
struct CThostFtdcReqAuthenticateField {
    char BrokerID[11];
    char UserID[16];
    char UserProductInfo[11];
    // Authorisation code issued for the AppID, at most 16 characters. It is a credential and
    // deserves the same care as a password.
    char AuthCode[17];
    char AppID[33];
};
QM_CTP_SIZE(CThostFtdcReqAuthenticateField, 88);
QM_CTP_AT(CThostFtdcReqAuthenticateField, UserProductInfo, 27);
QM_CTP_AT(CThostFtdcReqAuthenticateField, AuthCode, 38);
QM_CTP_AT(CThostFtdcReqAuthenticateField, AppID, 55);

// Answer to the authentication. Its first 38 bytes match the request, after which the layouts
// part, so the AuthCode offset of the request does not apply here.
struct CThostFtdcRspAuthenticateField {
    char BrokerID[11];
    char UserID[16];
    char UserProductInfo[11];
    char reserved1[34];
};
QM_CTP_SIZE(CThostFtdcRspAuthenticateField, 72);

// Changes the trading login's password, hence the UserID key. OldPassword begins at 27 and
// NewPassword at 68. Both slots are 41 bytes wide and the size check sees only their sum, so their
// order has to be preserved.
struct CThostFtdcUserPasswordUpdateField {
    char BrokerID[11];
    char UserID[16];
    char OldPassword[41];
    char NewPassword[41];
};
QM_CTP_SIZE(CThostFtdcUserPasswordUpdateField, 109);

// Changes the funds password, which belongs to an account in a currency and not to a login. The
// key is therefore AccountID plus CurrencyID, and the password slots start at 24 and 65, not at 27
// and 68 as in the login variant.
struct CThostFtdcTradingAccountPasswordUpdateField {
    char BrokerID[11];
    char AccountID[13];
    char OldPassword[41];
    char NewPassword[41];
    char CurrencyID[4];
};
QM_CTP_SIZE(CThostFtdcTradingAccountPasswordUpdateField, 110);
QM_CTP_AT(CThostFtdcTradingAccountPasswordUpdateField, CurrencyID, 106);

// Asks whether a settlement statement has been confirmed. The answer uses the confirmation record
// below, which has a different layout after InvestorID.
struct CThostFtdcQrySettlementInfoConfirmField {
    char BrokerID[11];
    char InvestorID[13];
    char AccountID[13];
    char CurrencyID[4];
};
QM_CTP_SIZE(CThostFtdcQrySettlementInfoConfirmField, 41);
QM_CTP_AT(CThostFtdcQrySettlementInfoConfirmField, AccountID, 24);
QM_CTP_AT(CThostFtdcQrySettlementInfoConfirmField, CurrencyID, 37);

// Both the confirmation request and the answer of the confirmation query.
struct CThostFtdcSettlementInfoConfirmField {
    char BrokerID[11];
    char InvestorID[13];
    // Date as "YYYYMMDD", eight characters and the terminator. Comparing it with the trading day
    // from the login shows whether today's confirmation has been made; without it CTP refuses new
    // orders.
    char ConfirmDate[9];
    char ConfirmTime[9];
    // ConfirmTime ends at byte 42, so two padding bytes come before this int32 at 44. It is kept
    // as an integer because that alignment also fixes the total of 68.
    int32_t reserved1;
    char reserved2[17];
};
QM_CTP_SIZE(CThostFtdcSettlementInfoConfirmField, 68);
QM_CTP_AT(CThostFtdcSettlementInfoConfirmField, ConfirmDate, 24);
QM_CTP_AT(CThostFtdcSettlementInfoConfirmField, ConfirmTime, 33);

// ---------------------------------------------------------------------------
// Orders and trades.

struct CThostFtdcInputOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    // The client's own reference, up to 12 characters. It has to increase within a session and is
    // the link between this request and the order and trade records that come back.
    char OrderRef[13];
    char UserID[16];
    char OrderPriceType;
    char Direction;
    // One offset character per leg, with room for four and the terminator. A single-leg order uses
    // element 0, so it is compared as CombOffsetFlag[0] and not as one character like the
    // OffsetFlag of a trade. CombHedgeFlag is built in the same way.
    char CombOffsetFlag[5];
    char CombHedgeFlag[5];
    // The five character fields before it end exactly at 96, a multiple of 8, so no padding is
    // needed here.
    double LimitPrice;
    int32_t VolumeTotalOriginal;
    char TimeCondition;
    char GTDDate[9];
    char VolumeCondition;
    // VolumeCondition ends at 119, so one padding byte precedes this member at 120. Its value
    // matters when VolumeCondition is CtpVolumeCondition::MinVolume.
    int32_t MinVolume;
    char ContingentCondition;
    // Trigger price for the conditional types. Three padding bytes follow ContingentCondition to
    // bring this double to 128.
    double StopPrice;
    char ForceCloseReason;
    int32_t IsAutoSuspend;
    char BusinessUnit[21];
    // Number chosen by the client to pair an answer with its request. BusinessUnit ends at 165, so
    // three padding bytes come before it.
    int32_t RequestID;
    int32_t UserForceClose;
    int32_t IsSwapOrder;
    // Fills the tail from 180 to 272 exactly. Since 272 is a multiple of 8, the compiler adds
    // nothing behind it.
    char reserved1[92];
};
QM_CTP_SIZE(CThostFtdcInputOrderField, 272);
QM_CTP_AT(CThostFtdcInputOrderField, InvestorID, 11);
QM_CTP_AT(CThostFtdcInputOrderField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcInputOrderField, OrderRef, 55);
QM_CTP_AT(CThostFtdcInputOrderField, UserID, 68);
QM_CTP_AT(CThostFtdcInputOrderField, OrderPriceType, 84);
QM_CTP_AT(CThostFtdcInputOrderField, Direction, 85);
QM_CTP_AT(CThostFtdcInputOrderField, CombOffsetFlag, 86);
QM_CTP_AT(CThostFtdcInputOrderField, CombHedgeFlag, 91);
QM_CTP_AT(CThostFtdcInputOrderField, LimitPrice, 96);
QM_CTP_AT(CThostFtdcInputOrderField, VolumeTotalOriginal, 104);
QM_CTP_AT(CThostFtdcInputOrderField, TimeCondition, 108);
QM_CTP_AT(CThostFtdcInputOrderField, GTDDate, 109);
QM_CTP_AT(CThostFtdcInputOrderField, VolumeCondition, 118);
QM_CTP_AT(CThostFtdcInputOrderField, MinVolume, 120);
QM_CTP_AT(CThostFtdcInputOrderField, ContingentCondition, 124);
QM_CTP_AT(CThostFtdcInputOrderField, StopPrice, 128);
QM_CTP_AT(CThostFtdcInputOrderField, ForceCloseReason, 136);
QM_CTP_AT(CThostFtdcInputOrderField, IsAutoSuspend, 140);
QM_CTP_AT(CThostFtdcInputOrderField, BusinessUnit, 144);
QM_CTP_AT(CThostFtdcInputOrderField, RequestID, 168);
QM_CTP_AT(CThostFtdcInputOrderField, UserForceClose, 172);
QM_CTP_AT(CThostFtdcInputOrderField, IsSwapOrder, 176);

// State of an order as CTP reports it. A new copy arrives on every change, so a holder replaces
// the earlier copy instead of adding volumes up. Before the exchange has accepted the order, it is
// identified by FrontID, SessionID and OrderRef; afterwards ExchangeID with OrderSysID identifies
// it as well.
struct CThostFtdcOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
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
    // Here the layout leaves that of the entry request: this text starts at 172, where the request
    // has UserForceClose. Copying 272 bytes from one structure to the other would therefore
    // corrupt the tail.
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
    // Number given by the exchange, empty until the order has reached it. It is unique within an
    // exchange, so use it together with ExchangeID. The text can be padded with leading blanks;
    // compare it in the same form everywhere.
    char OrderSysID[21];
    char OrderSource;
    char OrderStatus;
    char OrderType;
    // Lots filled so far, over the whole life of the order and not for the last fill.
    int32_t VolumeTraded;
    // Lots not yet traded, in spite of the name. An order for 10 lots with 4 filled shows
    // VolumeTotalOriginal 10, VolumeTraded 4 and VolumeTotal 6.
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
    // With SessionID this tells which login placed the order. OrderRef alone is not enough,
    // because two sessions of the same user can use the same reference.
    int32_t FrontID;
    int32_t SessionID;
    char UserProductInfo[11];
    // Status or refusal text in GBK. It starts at the odd offset 439, which is fine for
    // characters, and ends exactly at 520, where the next int32 is aligned.
    char StatusMsg[81];
    int32_t UserForceClose;
    char ActiveUserID[16];
    int32_t BrokerOrderSeq;
    char RelativeOrderSysID[21];
    int32_t reserved1;
    // At 572, where the failed conditional order keeps ErrorID. The two records look alike up to
    // 568, so reading one through a pointer to the other would turn an error number into a swap
    // flag.
    int32_t IsSwapOrder;
    char BranchID[9];
    char InvestUnitID[17];
    char AccountID[13];
    char CurrencyID[4];
    char IPAddress[16];
    char MacAddress[21];
};
QM_CTP_SIZE(CThostFtdcOrderField, 656);
QM_CTP_AT(CThostFtdcOrderField, InvestorID, 11);
QM_CTP_AT(CThostFtdcOrderField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcOrderField, OrderRef, 55);
QM_CTP_AT(CThostFtdcOrderField, UserID, 68);
QM_CTP_AT(CThostFtdcOrderField, OrderPriceType, 84);
QM_CTP_AT(CThostFtdcOrderField, Direction, 85);
QM_CTP_AT(CThostFtdcOrderField, CombOffsetFlag, 86);
QM_CTP_AT(CThostFtdcOrderField, CombHedgeFlag, 91);
QM_CTP_AT(CThostFtdcOrderField, LimitPrice, 96);
QM_CTP_AT(CThostFtdcOrderField, VolumeTotalOriginal, 104);
QM_CTP_AT(CThostFtdcOrderField, TimeCondition, 108);
QM_CTP_AT(CThostFtdcOrderField, VolumeCondition, 118);
QM_CTP_AT(CThostFtdcOrderField, ContingentCondition, 124);
QM_CTP_AT(CThostFtdcOrderField, StopPrice, 128);
QM_CTP_AT(CThostFtdcOrderField, RequestID, 168);
QM_CTP_AT(CThostFtdcOrderField, ExchangeID, 185);
QM_CTP_AT(CThostFtdcOrderField, OrderSysID, 296);
QM_CTP_AT(CThostFtdcOrderField, OrderStatus, 318);
QM_CTP_AT(CThostFtdcOrderField, VolumeTraded, 320);
QM_CTP_AT(CThostFtdcOrderField, VolumeTotal, 324);
QM_CTP_AT(CThostFtdcOrderField, InsertDate, 328);
QM_CTP_AT(CThostFtdcOrderField, InsertTime, 337);
QM_CTP_AT(CThostFtdcOrderField, CancelTime, 373);
QM_CTP_AT(CThostFtdcOrderField, FrontID, 420);
QM_CTP_AT(CThostFtdcOrderField, SessionID, 424);
QM_CTP_AT(CThostFtdcOrderField, StatusMsg, 439);
QM_CTP_AT(CThostFtdcOrderField, UserForceClose, 520);
QM_CTP_AT(CThostFtdcOrderField, IsSwapOrder, 572);
QM_CTP_AT(CThostFtdcOrderField, IPAddress, 619);
QM_CTP_AT(CThostFtdcOrderField, MacAddress, 635);

// A condition order held by the front that fired and whose order CTP refused.
struct CThostFtdcErrorConditionalOrderField {
    // The layout equals that of the order record up to and including the int32 at 568. It then
    // inserts ErrorID and ErrorMsg, which moves IsSwapOrder from 572 to 660 and the size from 656
    // to 744.
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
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
    int32_t FrontID;
    int32_t SessionID;
    char UserProductInfo[11];
    char StatusMsg[81];
    int32_t UserForceClose;
    char ActiveUserID[16];
    int32_t BrokerOrderSeq;
    char RelativeOrderSysID[21];
    int32_t ZCETotalTradedVolume;
    // Reason for the refusal, carried in the record itself and not only in a separate response
    // record.
    int32_t ErrorID;
    char ErrorMsg[81];
    // ErrorMsg ends at 657, so three padding bytes come first. The account and address members
    // behind it are shifted by 88 bytes against the order record: MacAddress is at 723 here and at
    // 635 there.
    int32_t IsSwapOrder;
    char BranchID[9];
    char InvestUnitID[17];
    char AccountID[13];
    char CurrencyID[4];
    char IPAddress[16];
    char MacAddress[21];
};
QM_CTP_SIZE(CThostFtdcErrorConditionalOrderField, 744);
QM_CTP_AT(CThostFtdcErrorConditionalOrderField, OrderSysID, 296);
QM_CTP_AT(CThostFtdcErrorConditionalOrderField, ErrorID, 572);

// One fill. An order can produce several, so volumes are added up per order. The record has no
// FrontID or SessionID; the order is found through ExchangeID and OrderSysID. The same trades can
// be delivered again after a reconnect, so duplicates have to be recognised before they are added
// to a total.
struct CThostFtdcTradeField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char OrderRef[13];
    char UserID[16];
    char ExchangeID[9];
    // Number given by the exchange and unique within it. The two sides of a self-trade carry the
    // same number, so a duplicate check needs Direction as well.
    char TradeID[21];
    char Direction;
    char OrderSysID[21];
    char ParticipantID[11];
    char ClientID[11];
    char TradingRole;
    char ExchangeInstID[31];
    // A single character, unlike the five-character CombOffsetFlag of orders, because a fill
    // belongs to one leg.
    char OffsetFlag;
    char HedgeFlag;
    double Price;
    int32_t Volume;
    // Can differ from TradingDay: a fill in the night session counts towards the next trading day.
    // Group statements and positions by TradingDay.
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
    // TradingDay ends at 305, so three padding bytes precede this member at 308. The record closes
    // with text up to 334 and two more padding bytes, because Price gives the structure an
    // alignment of 8.
    int32_t SettlementID;
    int32_t BrokerOrderSeq;
    char TradeSource;
    char reserved1[17];
};
QM_CTP_SIZE(CThostFtdcTradeField, 336);
QM_CTP_AT(CThostFtdcTradeField, InvestorID, 11);
QM_CTP_AT(CThostFtdcTradeField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcTradeField, OrderRef, 55);
QM_CTP_AT(CThostFtdcTradeField, ExchangeID, 84);
QM_CTP_AT(CThostFtdcTradeField, TradeID, 93);
QM_CTP_AT(CThostFtdcTradeField, Direction, 114);
QM_CTP_AT(CThostFtdcTradeField, OrderSysID, 115);
QM_CTP_AT(CThostFtdcTradeField, OffsetFlag, 190);
QM_CTP_AT(CThostFtdcTradeField, HedgeFlag, 191);
QM_CTP_AT(CThostFtdcTradeField, Price, 192);
QM_CTP_AT(CThostFtdcTradeField, Volume, 200);
QM_CTP_AT(CThostFtdcTradeField, TradeDate, 204);
QM_CTP_AT(CThostFtdcTradeField, TradeTime, 213);
QM_CTP_AT(CThostFtdcTradeField, TradeType, 222);
QM_CTP_AT(CThostFtdcTradeField, TradingDay, 296);
QM_CTP_AT(CThostFtdcTradeField, TradeSource, 316);

// Cancellation request. The order is named either by FrontID, SessionID and OrderRef or by
// ExchangeID and OrderSysID. The second form also reaches orders placed by another session, but
// needs an order the exchange has already numbered.
struct CThostFtdcInputOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int32_t OrderActionRef;
    char OrderRef[13];
    // OrderRef ends at 41, so three padding bytes come before this number at 44.
    int32_t RequestID;
    int32_t FrontID;
    int32_t SessionID;
    char ExchangeID[9];
    char OrderSysID[21];
    char ActionFlag;
    // Belongs to a change of price and is not used by a deletion. Starts at 88 after a single
    // padding byte behind ActionFlag.
    double LimitPrice;
    int32_t VolumeChange;
    char UserID[16];
    char InstrumentID[31];
    char reserved1[61];
};
QM_CTP_SIZE(CThostFtdcInputOrderActionField, 208);
QM_CTP_AT(CThostFtdcInputOrderActionField, OrderActionRef, 24);
QM_CTP_AT(CThostFtdcInputOrderActionField, OrderRef, 28);
QM_CTP_AT(CThostFtdcInputOrderActionField, RequestID, 44);
QM_CTP_AT(CThostFtdcInputOrderActionField, FrontID, 48);
QM_CTP_AT(CThostFtdcInputOrderActionField, SessionID, 52);
QM_CTP_AT(CThostFtdcInputOrderActionField, ExchangeID, 56);
QM_CTP_AT(CThostFtdcInputOrderActionField, OrderSysID, 65);
QM_CTP_AT(CThostFtdcInputOrderActionField, ActionFlag, 86);
QM_CTP_AT(CThostFtdcInputOrderActionField, LimitPrice, 88);
QM_CTP_AT(CThostFtdcInputOrderActionField, VolumeChange, 96);
QM_CTP_AT(CThostFtdcInputOrderActionField, UserID, 100);
QM_CTP_AT(CThostFtdcInputOrderActionField, InstrumentID, 116);

// The exchange's record of an order action (error notice of a cancellation).
struct CThostFtdcOrderActionField {
    // The first 100 bytes agree with the cancellation request. From there the exchange's own data
    // follows, so UserID is at 214 here and at 100 in the request.
    char BrokerID[11];
    char InvestorID[13];
    int32_t OrderActionRef;
    char OrderRef[13];
    int32_t RequestID;
    int32_t FrontID;
    int32_t SessionID;
    char ExchangeID[9];
    char OrderSysID[21];
    char ActionFlag;
    double LimitPrice;
    int32_t VolumeChange;
    char ActionDate[9];
    char ActionTime[9];
    char TraderID[21];
    int32_t InstallID;
    char OrderLocalID[13];
    char ActionLocalID[13];
    char ParticipantID[11];
    char ClientID[11];
    char BusinessUnit[21];
    // Status of the action and not of the order it refers to; a refused cancellation leaves the
    // order as it was.
    char OrderActionStatus;
    char UserID[16];
    // Explains the result of the action in GBK, up to 80 bytes.
    char StatusMsg[81];
    char InstrumentID[31];
    char reserved1[66];
};
QM_CTP_SIZE(CThostFtdcOrderActionField, 408);
QM_CTP_AT(CThostFtdcOrderActionField, OrderActionRef, 24);
QM_CTP_AT(CThostFtdcOrderActionField, OrderRef, 28);
QM_CTP_AT(CThostFtdcOrderActionField, LimitPrice, 88);
QM_CTP_AT(CThostFtdcOrderActionField, ActionDate, 100);
QM_CTP_AT(CThostFtdcOrderActionField, InstallID, 140);
QM_CTP_AT(CThostFtdcOrderActionField, OrderActionStatus, 213);
QM_CTP_AT(CThostFtdcOrderActionField, UserID, 214);
QM_CTP_AT(CThostFtdcOrderActionField, StatusMsg, 230);
QM_CTP_AT(CThostFtdcOrderActionField, InstrumentID, 311);

// ---------------------------------------------------------------------------
// Positions.

struct CThostFtdcInvestorPositionField {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    // Uses the CtpPosiDirection codes, where long is '2' and short is '3', and not the buy and
    // sell codes of an order.
    char PosiDirection;
    char HedgeFlag;
    char PositionDate;
    // Carried-over volume as of the start of the trading day; closing does not reduce it. With 5
    // lots carried over and 2 of them closed, this stays 5 while Position is 3. Use Position minus
    // TodayPosition for what is left of the earlier volume.
    int32_t YdPosition;
    // Current total of this record, including what is frozen by working closing orders, so it is
    // not by itself the volume that can still be closed.
    int32_t Position;
    int32_t LongFrozen;
    int32_t ShortFrozen;
    // The four int32 volumes end at 76, so four padding bytes precede this first double at 80.
    double LongFrozenAmount;
    double ShortFrozenAmount;
    int32_t OpenVolume;
    int32_t CloseVolume;
    double OpenAmount;
    double CloseAmount;
    // Cost basis of the position, with carried-over lots valued at the previous settlement price.
    // OpenCost further down uses the original opening prices instead. The basis chosen decides
    // whether a profit counts from yesterday's settlement or from the opening of the position.
    double PositionCost;
    double PreMargin;
    double UseMargin;
    double FrozenMargin;
    double FrozenCash;
    double FrozenCommission;
    double CashIn;
    double Commission;
    double CloseProfit;
    double PositionProfit;
    double PreSettlementPrice;
    double SettlementPrice;
    char TradingDay[9];
    int32_t SettlementID;
    double OpenCost;
    double ExchangeMargin;
    int32_t CombPosition;
    int32_t CombLongFrozen;
    int32_t CombShortFrozen;
    // Profit by date measures from the previous settlement price for carried-over lots, and by
    // trade from the opening price. For a long lot opened at 3400, settled at 3450 and closed at
    // 3500, the difference is 50 by date and 100 by trade, before the contract multiplier.
    double CloseProfitByDate;
    double CloseProfitByTrade;
    // Volume from the current trading day that is contained in Position.
    int32_t TodayPosition;
    double MarginRateByMoney;
    double MarginRateByVolume;
    // Lots frozen by exercise requests. AbandonFrozen counts those frozen by requests to give up
    // the right. Both limit what can still be closed.
    int32_t StrikeFrozen;
    double StrikeFrozenAmount;
    int32_t AbandonFrozen;
    char reserved1[36];
};
QM_CTP_SIZE(CThostFtdcInvestorPositionField, 360);
QM_CTP_AT(CThostFtdcInvestorPositionField, BrokerID, 31);
QM_CTP_AT(CThostFtdcInvestorPositionField, InvestorID, 42);
QM_CTP_AT(CThostFtdcInvestorPositionField, PosiDirection, 55);
QM_CTP_AT(CThostFtdcInvestorPositionField, HedgeFlag, 56);
QM_CTP_AT(CThostFtdcInvestorPositionField, PositionDate, 57);
QM_CTP_AT(CThostFtdcInvestorPositionField, YdPosition, 60);
QM_CTP_AT(CThostFtdcInvestorPositionField, Position, 64);
QM_CTP_AT(CThostFtdcInvestorPositionField, LongFrozen, 68);
QM_CTP_AT(CThostFtdcInvestorPositionField, ShortFrozen, 72);
QM_CTP_AT(CThostFtdcInvestorPositionField, LongFrozenAmount, 80);
QM_CTP_AT(CThostFtdcInvestorPositionField, ShortFrozenAmount, 88);
QM_CTP_AT(CThostFtdcInvestorPositionField, OpenVolume, 96);
QM_CTP_AT(CThostFtdcInvestorPositionField, CloseVolume, 100);
QM_CTP_AT(CThostFtdcInvestorPositionField, OpenAmount, 104);
QM_CTP_AT(CThostFtdcInvestorPositionField, CloseAmount, 112);
QM_CTP_AT(CThostFtdcInvestorPositionField, PositionCost, 120);
QM_CTP_AT(CThostFtdcInvestorPositionField, PreMargin, 128);
QM_CTP_AT(CThostFtdcInvestorPositionField, UseMargin, 136);
QM_CTP_AT(CThostFtdcInvestorPositionField, FrozenMargin, 144);
QM_CTP_AT(CThostFtdcInvestorPositionField, FrozenCash, 152);
QM_CTP_AT(CThostFtdcInvestorPositionField, FrozenCommission, 160);
QM_CTP_AT(CThostFtdcInvestorPositionField, CashIn, 168);
QM_CTP_AT(CThostFtdcInvestorPositionField, Commission, 176);
QM_CTP_AT(CThostFtdcInvestorPositionField, CloseProfit, 184);
QM_CTP_AT(CThostFtdcInvestorPositionField, PositionProfit, 192);
QM_CTP_AT(CThostFtdcInvestorPositionField, PreSettlementPrice, 200);
QM_CTP_AT(CThostFtdcInvestorPositionField, SettlementPrice, 208);
QM_CTP_AT(CThostFtdcInvestorPositionField, TradingDay, 216);
QM_CTP_AT(CThostFtdcInvestorPositionField, SettlementID, 228);
QM_CTP_AT(CThostFtdcInvestorPositionField, OpenCost, 232);
QM_CTP_AT(CThostFtdcInvestorPositionField, ExchangeMargin, 240);
QM_CTP_AT(CThostFtdcInvestorPositionField, CombPosition, 248);
QM_CTP_AT(CThostFtdcInvestorPositionField, CombLongFrozen, 252);
QM_CTP_AT(CThostFtdcInvestorPositionField, CombShortFrozen, 256);
QM_CTP_AT(CThostFtdcInvestorPositionField, CloseProfitByDate, 264);
QM_CTP_AT(CThostFtdcInvestorPositionField, CloseProfitByTrade, 272);
QM_CTP_AT(CThostFtdcInvestorPositionField, TodayPosition, 280);
QM_CTP_AT(CThostFtdcInvestorPositionField, MarginRateByMoney, 288);
QM_CTP_AT(CThostFtdcInvestorPositionField, MarginRateByVolume, 296);
QM_CTP_AT(CThostFtdcInvestorPositionField, StrikeFrozen, 304);
QM_CTP_AT(CThostFtdcInvestorPositionField, StrikeFrozenAmount, 312);
QM_CTP_AT(CThostFtdcInvestorPositionField, AbandonFrozen, 320);

// One opening trade and what is left of it, so a position summary corresponds to several of these
// records. This level is what a first-in, first-out closing calculation needs.
struct CThostFtdcInvestorPositionDetailField {
    char InstrumentID[31];
    char BrokerID[11];
    char InvestorID[13];
    char HedgeFlag;
    // Buy or sell of the opening trade, in the CtpDirection codes. A long position appears as '0'
    // here but as '2' in the PosiDirection of the summary.
    char Direction;
    char OpenDate[9];
    char TradeID[21];
    // Lots still open from this trade. It can be 0 after the whole trade has been closed, and such
    // records have to be skipped when open lots are counted.
    int32_t Volume;
    double OpenPrice;
    char TradingDay[9];
    int32_t SettlementID;
    char TradeType;
    char CombInstrumentID[31];
    char ExchangeID[9];
    // ExchangeID ends at 161, so seven padding bytes are needed to reach 168. The row of doubles
    // that starts here runs without gaps up to 248.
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
    double CloseAmount;
};
QM_CTP_SIZE(CThostFtdcInvestorPositionDetailField, 264);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, BrokerID, 31);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, InvestorID, 42);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, HedgeFlag, 55);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, Direction, 56);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, OpenDate, 57);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, TradeID, 66);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, Volume, 88);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, OpenPrice, 96);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, TradingDay, 104);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, SettlementID, 116);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, TradeType, 120);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, CombInstrumentID, 121);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, ExchangeID, 152);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, CloseProfitByDate, 168);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, CloseProfitByTrade, 176);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, PositionProfitByDate, 184);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, PositionProfitByTrade, 192);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, Margin, 200);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, ExchMargin, 208);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, MarginRateByMoney, 216);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, MarginRateByVolume, 224);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, LastSettlementPrice, 232);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, SettlementPrice, 240);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, CloseVolume, 248);
QM_CTP_AT(CThostFtdcInvestorPositionDetailField, CloseAmount, 256);

// One leg of a combined position. Legs of the same combination share ComTradeID and are told apart
// by LegID, so a two-leg spread takes two records.
struct CThostFtdcInvestorPositionCombineDetailField {
    char TradingDay[9];
    char OpenDate[9];
    char ExchangeID[9];
    int32_t SettlementID;
    char BrokerID[11];
    char InvestorID[13];
    char ComTradeID[21];
    char TradeID[21];
    char InstrumentID[31];
    char HedgeFlag;
    char Direction;
    // Three character fields end at 131, so one padding byte comes before this volume at 132.
    int32_t TotalAmt;
    double Margin;
    double ExchMargin;
    double MarginRateByMoney;
    double MarginRateByVolume;
    int32_t LegID;
    // Weight of the leg within the combination, used when combined lots are converted to lots of
    // the leg.
    int32_t LegMultiple;
    char CombInstrumentID[31];
    char reserved1[25];
};
QM_CTP_SIZE(CThostFtdcInvestorPositionCombineDetailField, 232);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, OpenDate, 9);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, ExchangeID, 18);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, SettlementID, 28);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, BrokerID, 32);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, InvestorID, 43);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, ComTradeID, 56);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, TradeID, 77);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, InstrumentID, 98);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, HedgeFlag, 129);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, Direction, 130);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, TotalAmt, 132);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, Margin, 136);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, ExchMargin, 144);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, MarginRateByMoney, 152);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, MarginRateByVolume, 160);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, LegID, 168);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, LegMultiple, 172);
QM_CTP_AT(CThostFtdcInvestorPositionCombineDetailField, CombInstrumentID, 176);

// ---------------------------------------------------------------------------
// Option exercise and quote requests.

struct CThostFtdcInputExecOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExecOrderRef[13];
    char UserID[16];
    int32_t Volume;
    int32_t RequestID;
    char BusinessUnit[21];
    // Three consecutive codes starting here are single characters, not the five-character texts of
    // an order, so each is assigned directly.
    char OffsetFlag;
    char HedgeFlag;
    char ActionType;
    char PosiDirection;
    char ReservePositionFlag;
    char CloseFlag;
    // Follows CloseFlag at 119. In the answering record ExecOrderLocalID is inserted at this point
    // and the exchange moves to 132.
    char ExchangeID[9];
    char InvestUnitID[17];
    char AccountID[13];
    char CurrencyID[4];
    char ClientID[11];
    char IPAddress[16];
    char MacAddress[21];
};
QM_CTP_SIZE(CThostFtdcInputExecOrderField, 212);
QM_CTP_AT(CThostFtdcInputExecOrderField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcInputExecOrderField, ExecOrderRef, 55);
QM_CTP_AT(CThostFtdcInputExecOrderField, UserID, 68);
QM_CTP_AT(CThostFtdcInputExecOrderField, Volume, 84);
QM_CTP_AT(CThostFtdcInputExecOrderField, RequestID, 88);
QM_CTP_AT(CThostFtdcInputExecOrderField, BusinessUnit, 92);
QM_CTP_AT(CThostFtdcInputExecOrderField, OffsetFlag, 113);
QM_CTP_AT(CThostFtdcInputExecOrderField, HedgeFlag, 114);
QM_CTP_AT(CThostFtdcInputExecOrderField, ActionType, 115);
QM_CTP_AT(CThostFtdcInputExecOrderField, PosiDirection, 116);
QM_CTP_AT(CThostFtdcInputExecOrderField, ReservePositionFlag, 117);
QM_CTP_AT(CThostFtdcInputExecOrderField, CloseFlag, 118);
QM_CTP_AT(CThostFtdcInputExecOrderField, ExchangeID, 119);
QM_CTP_AT(CThostFtdcInputExecOrderField, InvestUnitID, 128);
QM_CTP_AT(CThostFtdcInputExecOrderField, AccountID, 145);
QM_CTP_AT(CThostFtdcInputExecOrderField, CurrencyID, 158);
QM_CTP_AT(CThostFtdcInputExecOrderField, ClientID, 162);
QM_CTP_AT(CThostFtdcInputExecOrderField, IPAddress, 173);
QM_CTP_AT(CThostFtdcInputExecOrderField, MacAddress, 189);

// Withdraws an exercise request. It resembles the order cancellation up to ActionFlag at 86, but
// has neither price nor volume change, so UserID follows at 87 and not at 100. The two requests
// cannot share code past that byte.
struct CThostFtdcInputExecOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int32_t ExecOrderActionRef;
    char ExecOrderRef[13];
    int32_t RequestID;
    int32_t FrontID;
    int32_t SessionID;
    char ExchangeID[9];
    char ExecOrderSysID[21];
    char ActionFlag;
    char UserID[16];
    char InstrumentID[31];
    // The named members end at 134 and this block completes 188, a multiple of 4, without further
    // padding.
    char reserved1[54];
};
QM_CTP_SIZE(CThostFtdcInputExecOrderActionField, 188);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, ExecOrderActionRef, 24);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, ExecOrderRef, 28);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, RequestID, 44);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, FrontID, 48);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, SessionID, 52);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, ExchangeID, 56);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, ExecOrderSysID, 65);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, ActionFlag, 86);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, UserID, 87);
QM_CTP_AT(CThostFtdcInputExecOrderActionField, InstrumentID, 103);

// State of an exercise request as reported back. It plays the part that the order record has for
// orders: it is replaced on every change and found by FrontID, SessionID and ExecOrderRef, or by
// ExchangeID and ExecOrderSysID.
struct CThostFtdcExecOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExecOrderRef[13];
    char UserID[16];
    int32_t Volume;
    int32_t RequestID;
    char BusinessUnit[21];
    char OffsetFlag;
    char HedgeFlag;
    char ActionType;
    char PosiDirection;
    char ReservePositionFlag;
    char CloseFlag;
    char ExecOrderLocalID[13];
    char ExchangeID[9];
    char ParticipantID[11];
    char ClientID[11];
    char ExchangeInstID[31];
    char TraderID[21];
    // TraderID ends at 215, so one padding byte precedes this number at 216.
    int32_t InstallID;
    char OrderSubmitStatus;
    int32_t NotifySequence;
    char TradingDay[9];
    int32_t SettlementID;
    char ExecOrderSysID[21];
    char InsertDate[9];
    char InsertTime[9];
    char CancelTime[9];
    // Outcome in the CtpExecResult codes. It is separate from OrderSubmitStatus, which says how
    // far the request got; an accepted request can still fail for lack of position or funds.
    char ExecResult;
    char ClearingPartID[11];
    int32_t SequenceNo;
    int32_t FrontID;
    int32_t SessionID;
    char UserProductInfo[11];
    char StatusMsg[81];
    char ActiveUserID[16];
    int32_t BrokerExecOrderSeq;
    char BranchID[9];
    char InvestUnitID[17];
    char AccountID[13];
    char CurrencyID[4];
    char IPAddress[16];
    char MacAddress[21];
};
QM_CTP_SIZE(CThostFtdcExecOrderField, 508);
QM_CTP_AT(CThostFtdcExecOrderField, InvestorID, 11);
QM_CTP_AT(CThostFtdcExecOrderField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcExecOrderField, ExecOrderRef, 55);
QM_CTP_AT(CThostFtdcExecOrderField, Volume, 84);
QM_CTP_AT(CThostFtdcExecOrderField, OffsetFlag, 113);
QM_CTP_AT(CThostFtdcExecOrderField, PosiDirection, 116);
QM_CTP_AT(CThostFtdcExecOrderField, CloseFlag, 118);
QM_CTP_AT(CThostFtdcExecOrderField, ExchangeID, 132);
QM_CTP_AT(CThostFtdcExecOrderField, ExecOrderSysID, 244);
QM_CTP_AT(CThostFtdcExecOrderField, ExecResult, 292);
QM_CTP_AT(CThostFtdcExecOrderField, FrontID, 308);
QM_CTP_AT(CThostFtdcExecOrderField, SessionID, 312);
QM_CTP_AT(CThostFtdcExecOrderField, StatusMsg, 327);
QM_CTP_AT(CThostFtdcExecOrderField, MacAddress, 487);

// The record of a withdrawal of an exercise. It matches the withdrawal request up to ActionFlag;
// at 87, where the request has UserID, this record has the action's date.
struct CThostFtdcExecOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int32_t ExecOrderActionRef;
    char ExecOrderRef[13];
    int32_t RequestID;
    int32_t FrontID;
    int32_t SessionID;
    char ExchangeID[9];
    char ExecOrderSysID[21];
    char ActionFlag;
    char ActionDate[9];
    char ActionTime[9];
    char TraderID[21];
    int32_t InstallID;
    char ExecOrderLocalID[13];
    char ActionLocalID[13];
    char ParticipantID[11];
    char ClientID[11];
    char BusinessUnit[21];
    char OrderActionStatus;
    char UserID[16];
    // Shows whether the withdrawn request was an exercise or an abandonment.
    char ActionType;
    char StatusMsg[81];
    char InstrumentID[31];
    char reserved1[57];
};
QM_CTP_SIZE(CThostFtdcExecOrderActionField, 388);
QM_CTP_AT(CThostFtdcExecOrderActionField, ExecOrderActionRef, 24);
QM_CTP_AT(CThostFtdcExecOrderActionField, ExecOrderRef, 28);
QM_CTP_AT(CThostFtdcExecOrderActionField, RequestID, 44);
QM_CTP_AT(CThostFtdcExecOrderActionField, FrontID, 48);
QM_CTP_AT(CThostFtdcExecOrderActionField, SessionID, 52);
QM_CTP_AT(CThostFtdcExecOrderActionField, ExchangeID, 56);
QM_CTP_AT(CThostFtdcExecOrderActionField, ExecOrderSysID, 65);
QM_CTP_AT(CThostFtdcExecOrderActionField, ActionFlag, 86);
QM_CTP_AT(CThostFtdcExecOrderActionField, ActionDate, 87);
QM_CTP_AT(CThostFtdcExecOrderActionField, ActionTime, 96);
QM_CTP_AT(CThostFtdcExecOrderActionField, TraderID, 105);
QM_CTP_AT(CThostFtdcExecOrderActionField, InstallID, 128);
QM_CTP_AT(CThostFtdcExecOrderActionField, ExecOrderLocalID, 132);
QM_CTP_AT(CThostFtdcExecOrderActionField, ActionLocalID, 145);
QM_CTP_AT(CThostFtdcExecOrderActionField, ParticipantID, 158);
QM_CTP_AT(CThostFtdcExecOrderActionField, ClientID, 169);
QM_CTP_AT(CThostFtdcExecOrderActionField, BusinessUnit, 180);
QM_CTP_AT(CThostFtdcExecOrderActionField, OrderActionStatus, 201);
QM_CTP_AT(CThostFtdcExecOrderActionField, UserID, 202);
QM_CTP_AT(CThostFtdcExecOrderActionField, ActionType, 218);
QM_CTP_AT(CThostFtdcExecOrderActionField, StatusMsg, 219);
QM_CTP_AT(CThostFtdcExecOrderActionField, InstrumentID, 300);

// Asks the market makers for a quote in an instrument. It carries no side and no volume, so it
// creates no order and no position.
struct CThostFtdcInputForQuoteField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ForQuoteRef[13];
    char UserID[16];
    char ExchangeID[9];
    char InvestUnitID[17];
    char IPAddress[16];
    char MacAddress[21];
};
QM_CTP_SIZE(CThostFtdcInputForQuoteField, 147);
QM_CTP_AT(CThostFtdcInputForQuoteField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcInputForQuoteField, ForQuoteRef, 55);
QM_CTP_AT(CThostFtdcInputForQuoteField, UserID, 68);
QM_CTP_AT(CThostFtdcInputForQuoteField, ExchangeID, 84);
QM_CTP_AT(CThostFtdcInputForQuoteField, InvestUnitID, 93);
QM_CTP_AT(CThostFtdcInputForQuoteField, IPAddress, 110);
QM_CTP_AT(CThostFtdcInputForQuoteField, MacAddress, 126);

// Notice that a quote has been requested. Both days are present because the trading day and the
// calendar day differ in a night session: ForQuoteTime belongs to ActionDay, not to TradingDay.
struct CThostFtdcForQuoteRspField {
    char TradingDay[9];
    char InstrumentID[31];
    char ForQuoteSysID[21];
    char ForQuoteTime[9];
    char ActionDay[9];
    char ExchangeID[9];
};
QM_CTP_SIZE(CThostFtdcForQuoteRspField, 88);
QM_CTP_AT(CThostFtdcForQuoteRspField, InstrumentID, 9);
QM_CTP_AT(CThostFtdcForQuoteRspField, ForQuoteSysID, 40);
QM_CTP_AT(CThostFtdcForQuoteRspField, ForQuoteTime, 61);
QM_CTP_AT(CThostFtdcForQuoteRspField, ActionDay, 70);
QM_CTP_AT(CThostFtdcForQuoteRspField, ExchangeID, 79);

// ---------------------------------------------------------------------------
// Reference data and rates.

struct CThostFtdcInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
    char InstrumentName[21];
    char ExchangeInstID[31];
    char ProductID[31];
    char ProductClass;
    int32_t DeliveryYear;
    int32_t DeliveryMonth;
    // Limits per single order, given separately for market and limit orders. A larger total has to
    // be split: 1200 lots with a limit of 500 take three orders of 500, 500 and 200.
    int32_t MaxMarketOrderVolume;
    int32_t MinMarketOrderVolume;
    int32_t MaxLimitOrderVolume;
    int32_t MinLimitOrderVolume;
    // Units of the underlying per lot. Money amounts need it: 2 lots at 3500 with a multiplier of
    // 10 are worth 3500 x 10 x 2 = 70000. Leaving it out understates margin, profit and commission
    // by that factor.
    int32_t VolumeMultiple;
    // Smallest price step. An order price has to be a multiple of it. As doubles cannot hold steps
    // such as 0.2 exactly, round to the nearest number of ticks instead of testing the remainder
    // for zero.
    double PriceTick;
    char CreateDate[9];
    char OpenDate[9];
    char ExpireDate[9];
    char StartDelivDate[9];
    char EndDelivDate[9];
    char InstLifePhase;
    // Integer used as a truth value. Two padding bytes after InstLifePhase bring it to 208.
    int32_t IsTrading;
    char PositionType;
    char PositionDateType;
    double LongMarginRatio;
    double ShortMarginRatio;
    // Takes the CtpMaxMarginSide codes and decides whether opposite positions are charged together
    // or by the larger side.
    char MaxMarginSideAlgorithm;
    // Instrument an option refers to. It starts at the odd offset 233 directly behind a
    // one-character member and ends at 264, where StrikePrice is aligned without padding.
    char UnderlyingInstrID[31];
    double StrikePrice;
    char OptionsType;
    double UnderlyingMultiple;
    // A single character at 288 followed by seven padding bytes, since the doubles round the size
    // up to 296.
    char CombinationType;
};
QM_CTP_SIZE(CThostFtdcInstrumentField, 296);
QM_CTP_AT(CThostFtdcInstrumentField, ExchangeID, 31);
QM_CTP_AT(CThostFtdcInstrumentField, InstrumentName, 40);
QM_CTP_AT(CThostFtdcInstrumentField, ExchangeInstID, 61);
QM_CTP_AT(CThostFtdcInstrumentField, ProductID, 92);
QM_CTP_AT(CThostFtdcInstrumentField, ProductClass, 123);
QM_CTP_AT(CThostFtdcInstrumentField, DeliveryYear, 124);
QM_CTP_AT(CThostFtdcInstrumentField, DeliveryMonth, 128);
QM_CTP_AT(CThostFtdcInstrumentField, MaxMarketOrderVolume, 132);
QM_CTP_AT(CThostFtdcInstrumentField, MinMarketOrderVolume, 136);
QM_CTP_AT(CThostFtdcInstrumentField, MaxLimitOrderVolume, 140);
QM_CTP_AT(CThostFtdcInstrumentField, MinLimitOrderVolume, 144);
QM_CTP_AT(CThostFtdcInstrumentField, VolumeMultiple, 148);
QM_CTP_AT(CThostFtdcInstrumentField, PriceTick, 152);
QM_CTP_AT(CThostFtdcInstrumentField, CreateDate, 160);
QM_CTP_AT(CThostFtdcInstrumentField, OpenDate, 169);
QM_CTP_AT(CThostFtdcInstrumentField, ExpireDate, 178);
QM_CTP_AT(CThostFtdcInstrumentField, StartDelivDate, 187);
QM_CTP_AT(CThostFtdcInstrumentField, EndDelivDate, 196);
QM_CTP_AT(CThostFtdcInstrumentField, InstLifePhase, 205);
QM_CTP_AT(CThostFtdcInstrumentField, IsTrading, 208);
QM_CTP_AT(CThostFtdcInstrumentField, PositionType, 212);
QM_CTP_AT(CThostFtdcInstrumentField, PositionDateType, 213);
QM_CTP_AT(CThostFtdcInstrumentField, LongMarginRatio, 216);
QM_CTP_AT(CThostFtdcInstrumentField, ShortMarginRatio, 224);
QM_CTP_AT(CThostFtdcInstrumentField, MaxMarginSideAlgorithm, 232);
QM_CTP_AT(CThostFtdcInstrumentField, UnderlyingInstrID, 233);
QM_CTP_AT(CThostFtdcInstrumentField, StrikePrice, 264);
QM_CTP_AT(CThostFtdcInstrumentField, OptionsType, 272);
QM_CTP_AT(CThostFtdcInstrumentField, UnderlyingMultiple, 280);
QM_CTP_AT(CThostFtdcInstrumentField, CombinationType, 288);

// Data shared by the contracts of a product. The names repeat those of the instrument record, but
// the order differs: multiplier and tick come before the volume limits here and after them there,
// so copy member by member.
struct CThostFtdcProductField {
    char ProductID[31];
    char ProductName[21];
    char ExchangeID[9];
    char ProductClass;
    int32_t VolumeMultiple;
    double PriceTick;
    int32_t MaxMarketOrderVolume;
    int32_t MinMarketOrderVolume;
    int32_t MaxLimitOrderVolume;
    int32_t MinLimitOrderVolume;
    char PositionType;
    char PositionDateType;
    // Tells whether closing is subject to special treatment for the product; it has no counterpart
    // in the instrument record.
    char CloseDealType;
    char TradeCurrencyID[4];
    char MortgageFundUseRange;
    char ExchangeProductID[31];
    double UnderlyingMultiple;
};
QM_CTP_SIZE(CThostFtdcProductField, 144);
QM_CTP_AT(CThostFtdcProductField, ProductName, 31);
QM_CTP_AT(CThostFtdcProductField, ExchangeID, 52);
QM_CTP_AT(CThostFtdcProductField, ProductClass, 61);
QM_CTP_AT(CThostFtdcProductField, VolumeMultiple, 64);
QM_CTP_AT(CThostFtdcProductField, PriceTick, 72);
QM_CTP_AT(CThostFtdcProductField, MaxMarketOrderVolume, 80);
QM_CTP_AT(CThostFtdcProductField, MinMarketOrderVolume, 84);
QM_CTP_AT(CThostFtdcProductField, MaxLimitOrderVolume, 88);
QM_CTP_AT(CThostFtdcProductField, MinLimitOrderVolume, 92);
QM_CTP_AT(CThostFtdcProductField, PositionType, 96);
QM_CTP_AT(CThostFtdcProductField, PositionDateType, 97);
QM_CTP_AT(CThostFtdcProductField, CloseDealType, 98);
QM_CTP_AT(CThostFtdcProductField, TradeCurrencyID, 99);
QM_CTP_AT(CThostFtdcProductField, MortgageFundUseRange, 103);
QM_CTP_AT(CThostFtdcProductField, ExchangeProductID, 104);
QM_CTP_AT(CThostFtdcProductField, UnderlyingMultiple, 136);

struct CThostFtdcInstrumentCommissionRateField {
    char InstrumentID[31];
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    double OpenRatioByMoney;
    double OpenRatioByVolume;
    double CloseRatioByMoney;
    double CloseRatioByVolume;
    // Applies to closing lots opened on the same day, which can cost more or less than closing
    // older ones. A closing order that covers both kinds is charged in two parts.
    double CloseTodayRatioByMoney;
    double CloseTodayRatioByVolume;
    // The text ends at 131 and five padding bytes follow to reach 136.
    char reserved1[27];
};
QM_CTP_SIZE(CThostFtdcInstrumentCommissionRateField, 136);
QM_CTP_AT(CThostFtdcInstrumentCommissionRateField, InvestorRange, 31);
QM_CTP_AT(CThostFtdcInstrumentCommissionRateField, BrokerID, 32);
QM_CTP_AT(CThostFtdcInstrumentCommissionRateField, InvestorID, 43);
QM_CTP_AT(CThostFtdcInstrumentCommissionRateField, OpenRatioByMoney, 56);
QM_CTP_AT(CThostFtdcInstrumentCommissionRateField, CloseTodayRatioByVolume, 96);

// The same pairs as for futures, at the same offsets up to 104, with an exercise fee pair added
// behind them. The first 104 bytes can be read alike in both records; the reserved tail starts at
// 120 here and at 104 there.
struct CThostFtdcOptionInstrCommRateField {
    char InstrumentID[31];
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    double OpenRatioByMoney;
    double OpenRatioByVolume;
    double CloseRatioByMoney;
    double CloseRatioByVolume;
    double CloseTodayRatioByMoney;
    double CloseTodayRatioByVolume;
    // Charged for exercising, not for trading. For options the rates by money are often zero and
    // the amount per lot is what counts, so both parts have to be added here as well.
    double StrikeRatioByMoney;
    double StrikeRatioByVolume;
    char reserved1[26];
};
QM_CTP_SIZE(CThostFtdcOptionInstrCommRateField, 152);
QM_CTP_AT(CThostFtdcOptionInstrCommRateField, BrokerID, 32);
QM_CTP_AT(CThostFtdcOptionInstrCommRateField, InvestorID, 43);
QM_CTP_AT(CThostFtdcOptionInstrCommRateField, OpenRatioByMoney, 56);
QM_CTP_AT(CThostFtdcOptionInstrCommRateField, CloseTodayRatioByVolume, 96);
QM_CTP_AT(CThostFtdcOptionInstrCommRateField, StrikeRatioByMoney, 104);
QM_CTP_AT(CThostFtdcOptionInstrCommRateField, StrikeRatioByVolume, 112);

// Margin rates per side. As with commissions, the part by money and the part by volume are added.
// At a long rate of 0.1 by money, 2 lots at 3500 with multiplier 10 need 70000 x 0.1 = 7000. The
// rates depend on the hedge purpose, so a cache needs HedgeFlag in its key.
struct CThostFtdcInstrumentMarginRateField {
    char InstrumentID[31];
    char InvestorRange;
    char BrokerID[11];
    char InvestorID[13];
    char HedgeFlag;
    // HedgeFlag ends at 57, so seven padding bytes come before the rates at 64.
    double LongMarginRatioByMoney;
    double LongMarginRatioByVolume;
    double ShortMarginRatioByMoney;
    double ShortMarginRatioByVolume;
    // Truth value. When it is set, the rates are additions to the exchange's rates and not
    // complete rates, so they cannot be applied alone.
    int32_t IsRelative;
    char reserved1[26];
};
QM_CTP_SIZE(CThostFtdcInstrumentMarginRateField, 128);
QM_CTP_AT(CThostFtdcInstrumentMarginRateField, BrokerID, 32);
QM_CTP_AT(CThostFtdcInstrumentMarginRateField, InvestorID, 43);
QM_CTP_AT(CThostFtdcInstrumentMarginRateField, HedgeFlag, 56);
QM_CTP_AT(CThostFtdcInstrumentMarginRateField, LongMarginRatioByMoney, 64);
QM_CTP_AT(CThostFtdcInstrumentMarginRateField, ShortMarginRatioByVolume, 88);
QM_CTP_AT(CThostFtdcInstrumentMarginRateField, IsRelative, 96);

// Margin components and premium for one lot of an option, from the investor's and from the
// exchange's point of view. BrokerID leads here, in contrast to the rate records above, which
// begin with InstrumentID.
struct CThostFtdcOptionInstrTradeCostField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char HedgeFlag;
    double FixedMargin;
    double MiniMargin;
    double Royalty;
    double ExchFixedMargin;
    double ExchMiniMargin;
    char reserved1[26];
};
QM_CTP_SIZE(CThostFtdcOptionInstrTradeCostField, 128);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, InvestorID, 11);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, HedgeFlag, 55);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, FixedMargin, 56);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, MiniMargin, 64);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, Royalty, 72);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, ExchFixedMargin, 80);
QM_CTP_AT(CThostFtdcOptionInstrTradeCostField, ExchMiniMargin, 88);

// Account-wide rules that decide which price margins are computed from and how profit enters the
// available funds. A local margin or funds calculation has to follow these codes, or its results
// drift from the values CTP reports.
struct CThostFtdcBrokerTradingParamsField {
    char BrokerID[11];
    char InvestorID[13];
    char MarginPriceType;
    char Algorithm;
    // Decides whether realised profit counts towards the funds available for new positions.
    char AvailIncludeCloseProfit;
    char CurrencyID[4];
    char OptionRoyaltyPriceType;
};
QM_CTP_SIZE(CThostFtdcBrokerTradingParamsField, 32);
QM_CTP_AT(CThostFtdcBrokerTradingParamsField, MarginPriceType, 24);
QM_CTP_AT(CThostFtdcBrokerTradingParamsField, Algorithm, 25);
QM_CTP_AT(CThostFtdcBrokerTradingParamsField, AvailIncludeCloseProfit, 26);
QM_CTP_AT(CThostFtdcBrokerTradingParamsField, CurrencyID, 27);
QM_CTP_AT(CThostFtdcBrokerTradingParamsField, OptionRoyaltyPriceType, 31);

// ---------------------------------------------------------------------------
// Quotes and funds.

struct CThostFtdcDepthMarketDataField {
    char TradingDay[9];
    char InstrumentID[31];
    char ExchangeID[9];
    char ExchangeInstID[31];
    double LastPrice;
    double PreSettlementPrice;
    double PreClosePrice;
    double PreOpenInterest;
    double OpenPrice;
    double HighestPrice;
    double LowestPrice;
    // Total of the trading day, not of the last update. The volume between two snapshots is the
    // difference: 1500 after 1480 means 20 lots. Turnover is cumulative in the same way. Four
    // padding bytes follow so that Turnover starts at 144.
    int32_t Volume;
    double Turnover;
    double OpenInterest;
    double ClosePrice;
    double SettlementPrice;
    double UpperLimitPrice;
    double LowerLimitPrice;
    double PreDelta;
    double CurrDelta;
    char UpdateTime[9];
    // Milliseconds that belong to UpdateTime, which has a resolution of one second. Both are
    // needed to order snapshots within the same second. UpdateTime ends at 217, so three padding
    // bytes come before it.
    int32_t UpdateMillisec;
    // First of five price levels. A level takes 32 bytes: bid price, bid volume with padding, ask
    // price, ask volume with padding. The bid of level n is at 224 + 32 x (n - 1), which gives 256
    // for level 2, and the ask lies 16 bytes further, 368 for level 5.
    double BidPrice1;
    int32_t BidVolume1;
    double AskPrice1;
    int32_t AskVolume1;
    // Levels 2 to 5 are filled by exchanges or services that supply depth. Where they do not,
    // check price and volume before showing the level.
    double BidPrice2;
    int32_t BidVolume2;
    double AskPrice2;
    int32_t AskVolume2;
    double BidPrice3;
    int32_t BidVolume3;
    double AskPrice3;
    int32_t AskVolume3;
    double BidPrice4;
    int32_t BidVolume4;
    double AskPrice4;
    int32_t AskVolume4;
    double BidPrice5;
    int32_t BidVolume5;
    double AskPrice5;
    int32_t AskVolume5;
    double AveragePrice;
    // Calendar day of UpdateTime, which can differ from TradingDay in the night session. A time
    // stamp for charts has to be built with care for that difference. The text ends at 401 and is
    // padded to 408.
    char ActionDay[9];
};
QM_CTP_SIZE(CThostFtdcDepthMarketDataField, 408);
QM_CTP_AT(CThostFtdcDepthMarketDataField, InstrumentID, 9);
QM_CTP_AT(CThostFtdcDepthMarketDataField, ExchangeID, 40);
QM_CTP_AT(CThostFtdcDepthMarketDataField, ExchangeInstID, 49);
QM_CTP_AT(CThostFtdcDepthMarketDataField, LastPrice, 80);
QM_CTP_AT(CThostFtdcDepthMarketDataField, LowestPrice, 128);
QM_CTP_AT(CThostFtdcDepthMarketDataField, Volume, 136);
QM_CTP_AT(CThostFtdcDepthMarketDataField, Turnover, 144);
QM_CTP_AT(CThostFtdcDepthMarketDataField, CurrDelta, 200);
QM_CTP_AT(CThostFtdcDepthMarketDataField, UpdateTime, 208);
QM_CTP_AT(CThostFtdcDepthMarketDataField, UpdateMillisec, 220);
QM_CTP_AT(CThostFtdcDepthMarketDataField, BidPrice1, 224);
QM_CTP_AT(CThostFtdcDepthMarketDataField, BidVolume1, 232);
QM_CTP_AT(CThostFtdcDepthMarketDataField, AskPrice1, 240);
QM_CTP_AT(CThostFtdcDepthMarketDataField, AskVolume1, 248);
QM_CTP_AT(CThostFtdcDepthMarketDataField, BidPrice2, 256);
QM_CTP_AT(CThostFtdcDepthMarketDataField, AskPrice5, 368);
QM_CTP_AT(CThostFtdcDepthMarketDataField, AskVolume5, 376);
QM_CTP_AT(CThostFtdcDepthMarketDataField, AveragePrice, 384);
QM_CTP_AT(CThostFtdcDepthMarketDataField, ActionDay, 392);

// Funds of one account in one currency. Members beginning with Pre come from the previous
// settlement, while the others change during the day, so differences between the two groups show
// the day's movement. Amounts in different currencies must not be added without conversion.
struct CThostFtdcTradingAccountField {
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
    double FrozenMargin;
    // Funds held back by working orders. Along with FrozenMargin and FrozenCommission it is
    // released when the order is cancelled, or replaced by the actual charge when it trades.
    double FrozenCash;
    double FrozenCommission;
    double CurrMargin;
    double CashIn;
    double Commission;
    double CloseProfit;
    double PositionProfit;
    double Balance;
    // What can be used for new positions. It depends on account rules such as the treatment of
    // realised profit, so the reported value is preferable to a local sum.
    double Available;
    // What can be transferred out. It can be lower than Available, so a withdrawal has to be
    // checked against this member.
    double WithdrawQuota;
    double Reserve;
    char TradingDay[9];
    // TradingDay ends at 201, so three padding bytes precede this number at 204.
    int32_t SettlementID;
    double Credit;
    double Mortgage;
    double ExchangeMargin;
    double DeliveryMargin;
    double ExchangeDeliveryMargin;
    double ReserveBalance;
    // Lies between doubles: four characters at 256 and four padding bytes, after which the pledge
    // amounts continue at 264.
    char CurrencyID[4];
    double PreFundMortgageIn;
    double PreFundMortgageOut;
    double FundMortgageIn;
    double FundMortgageOut;
    double FundMortgageAvailable;
    double MortgageableFund;
    // From here to the end the amounts concern special products. They repeat the general members
    // for that group alone.
    double SpecProductMargin;
    double SpecProductFrozenMargin;
    double SpecProductCommission;
    double SpecProductFrozenCommission;
    double SpecProductPositionProfit;
    double SpecProductCloseProfit;
    double SpecProductPositionProfitByAlg;
    double SpecProductExchangeMargin;
};
QM_CTP_SIZE(CThostFtdcTradingAccountField, 376);
QM_CTP_AT(CThostFtdcTradingAccountField, AccountID, 11);
QM_CTP_AT(CThostFtdcTradingAccountField, PreMortgage, 24);
QM_CTP_AT(CThostFtdcTradingAccountField, PreCredit, 32);
QM_CTP_AT(CThostFtdcTradingAccountField, PreDeposit, 40);
QM_CTP_AT(CThostFtdcTradingAccountField, PreBalance, 48);
QM_CTP_AT(CThostFtdcTradingAccountField, PreMargin, 56);
QM_CTP_AT(CThostFtdcTradingAccountField, InterestBase, 64);
QM_CTP_AT(CThostFtdcTradingAccountField, Interest, 72);
QM_CTP_AT(CThostFtdcTradingAccountField, Deposit, 80);
QM_CTP_AT(CThostFtdcTradingAccountField, Withdraw, 88);
QM_CTP_AT(CThostFtdcTradingAccountField, FrozenMargin, 96);
QM_CTP_AT(CThostFtdcTradingAccountField, FrozenCash, 104);
QM_CTP_AT(CThostFtdcTradingAccountField, FrozenCommission, 112);
QM_CTP_AT(CThostFtdcTradingAccountField, CurrMargin, 120);
QM_CTP_AT(CThostFtdcTradingAccountField, CashIn, 128);
QM_CTP_AT(CThostFtdcTradingAccountField, Commission, 136);
QM_CTP_AT(CThostFtdcTradingAccountField, CloseProfit, 144);
QM_CTP_AT(CThostFtdcTradingAccountField, PositionProfit, 152);
QM_CTP_AT(CThostFtdcTradingAccountField, Balance, 160);
QM_CTP_AT(CThostFtdcTradingAccountField, Available, 168);
QM_CTP_AT(CThostFtdcTradingAccountField, WithdrawQuota, 176);
QM_CTP_AT(CThostFtdcTradingAccountField, Reserve, 184);
QM_CTP_AT(CThostFtdcTradingAccountField, TradingDay, 192);
QM_CTP_AT(CThostFtdcTradingAccountField, SettlementID, 204);
QM_CTP_AT(CThostFtdcTradingAccountField, Credit, 208);
QM_CTP_AT(CThostFtdcTradingAccountField, Mortgage, 216);
QM_CTP_AT(CThostFtdcTradingAccountField, ExchangeMargin, 224);
QM_CTP_AT(CThostFtdcTradingAccountField, DeliveryMargin, 232);
QM_CTP_AT(CThostFtdcTradingAccountField, ExchangeDeliveryMargin, 240);
QM_CTP_AT(CThostFtdcTradingAccountField, ReserveBalance, 248);
QM_CTP_AT(CThostFtdcTradingAccountField, CurrencyID, 256);
QM_CTP_AT(CThostFtdcTradingAccountField, PreFundMortgageIn, 264);
QM_CTP_AT(CThostFtdcTradingAccountField, SpecProductExchangeMargin, 368);

// ---------------------------------------------------------------------------
// Parked orders.

struct CThostFtdcParkedOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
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
    char ExchangeID[9];
    // Number given when the order is stored. Removing a parked order needs this number and not the
    // order reference.
    char ParkedOrderID[13];
    char UserType;
    // State in the CtpParkedOrderStatus codes. Sent says that the order was passed on, not that it
    // was accepted, so ErrorID has to be read too.
    char Status;
    int32_t ErrorID;
    char ErrorMsg[81];
    // ErrorMsg ends at 285, so three padding bytes come first.
    int32_t IsSwapOrder;
    char reserved1[84];
};
QM_CTP_SIZE(CThostFtdcParkedOrderField, 376);
QM_CTP_AT(CThostFtdcParkedOrderField, OrderRef, 55);
QM_CTP_AT(CThostFtdcParkedOrderField, LimitPrice, 96);
QM_CTP_AT(CThostFtdcParkedOrderField, RequestID, 168);
QM_CTP_AT(CThostFtdcParkedOrderField, ExchangeID, 176);
QM_CTP_AT(CThostFtdcParkedOrderField, ParkedOrderID, 185);
QM_CTP_AT(CThostFtdcParkedOrderField, Status, 199);
QM_CTP_AT(CThostFtdcParkedOrderField, ErrorID, 200);
QM_CTP_AT(CThostFtdcParkedOrderField, ErrorMsg, 204);
QM_CTP_AT(CThostFtdcParkedOrderField, IsSwapOrder, 288);

// A cancellation deposited for later sending. Its first 147 bytes are those of the ordinary
// cancellation request, which lets both be filled in the same way; the storage number, the state
// and the error follow.
struct CThostFtdcParkedOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    int32_t OrderActionRef;
    char OrderRef[13];
    int32_t RequestID;
    int32_t FrontID;
    int32_t SessionID;
    char ExchangeID[9];
    char OrderSysID[21];
    char ActionFlag;
    double LimitPrice;
    int32_t VolumeChange;
    char UserID[16];
    char InstrumentID[31];
    // Separate numbering from ParkedOrderID: a stored cancellation is removed with its own
    // request, which expects this number.
    char ParkedOrderActionID[13];
    char UserType;
    char Status;
    int32_t ErrorID;
    char ErrorMsg[81];
    char reserved1[55];
};
QM_CTP_SIZE(CThostFtdcParkedOrderActionField, 304);
QM_CTP_AT(CThostFtdcParkedOrderActionField, OrderActionRef, 24);
QM_CTP_AT(CThostFtdcParkedOrderActionField, OrderSysID, 65);
QM_CTP_AT(CThostFtdcParkedOrderActionField, LimitPrice, 88);
QM_CTP_AT(CThostFtdcParkedOrderActionField, InstrumentID, 116);
QM_CTP_AT(CThostFtdcParkedOrderActionField, ParkedOrderActionID, 147);
QM_CTP_AT(CThostFtdcParkedOrderActionField, Status, 161);
QM_CTP_AT(CThostFtdcParkedOrderActionField, ErrorID, 164);
QM_CTP_AT(CThostFtdcParkedOrderActionField, ErrorMsg, 168);

// Removes a stored order before it is sent. The record for stored cancellations below has the same
// widths and the same 54 bytes, so a mix-up between the two is caught by the type name alone and
// not by the size.
struct CThostFtdcRemoveParkedOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char ParkedOrderID[13];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcRemoveParkedOrderField, 54);

struct CThostFtdcRemoveParkedOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    char ParkedOrderActionID[13];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcRemoveParkedOrderActionField, 54);

// ---------------------------------------------------------------------------
// Query records.

struct CThostFtdcQryOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char OrderSysID[21];
    // Start and end are "HH:MM:SS" texts. They carry no date, so they select within the trading
    // day.
    char InsertTimeStart[9];
    char InsertTimeEnd[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryOrderField, 120);
QM_CTP_AT(CThostFtdcQryOrderField, ExchangeID, 55);
QM_CTP_AT(CThostFtdcQryOrderField, OrderSysID, 64);
QM_CTP_AT(CThostFtdcQryOrderField, InsertTimeStart, 85);
QM_CTP_AT(CThostFtdcQryOrderField, InsertTimeEnd, 94);
QM_CTP_AT(CThostFtdcQryOrderField, InvestUnitID, 103);

// Has the same widths as the order query, with TradeID in the place of OrderSysID at 64. The
// offsets agree, but the meaning of that slot does not.
struct CThostFtdcQryTradeField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char TradeID[21];
    char TradeTimeStart[9];
    char TradeTimeEnd[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryTradeField, 120);
QM_CTP_AT(CThostFtdcQryTradeField, TradeID, 64);
QM_CTP_AT(CThostFtdcQryTradeField, TradeTimeStart, 85);
QM_CTP_AT(CThostFtdcQryTradeField, TradeTimeEnd, 94);
QM_CTP_AT(CThostFtdcQryTradeField, InvestUnitID, 103);

// Filter for the position summary. With InstrumentID empty the answer covers the investor's
// instruments, and the records have to be collected until CTP marks the last one.
struct CThostFtdcQryInvestorPositionField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryInvestorPositionField, 81);
QM_CTP_AT(CThostFtdcQryInvestorPositionField, InstrumentID, 24);
QM_CTP_AT(CThostFtdcQryInvestorPositionField, ExchangeID, 55);
QM_CTP_AT(CThostFtdcQryInvestorPositionField, InvestUnitID, 64);

struct CThostFtdcQryInvestorPositionDetailField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryInvestorPositionDetailField, 81);
QM_CTP_AT(CThostFtdcQryInvestorPositionDetailField, InstrumentID, 24);

// Offset 24 holds the code of the combination and not of a leg, although the record is otherwise
// shaped like the two position queries above.
struct CThostFtdcQryInvestorPositionCombineDetailField {
    char BrokerID[11];
    char InvestorID[13];
    char CombInstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryInvestorPositionCombineDetailField, 81);
QM_CTP_AT(CThostFtdcQryInvestorPositionCombineDetailField, CombInstrumentID, 24);

// CurrencyID selects one currency of an account held in several. BizType sits between it and
// AccountID, which therefore starts at 29.
struct CThostFtdcQryTradingAccountField {
    char BrokerID[11];
    char InvestorID[13];
    char CurrencyID[4];
    char BizType;
    char AccountID[13];
};
QM_CTP_SIZE(CThostFtdcQryTradingAccountField, 42);
QM_CTP_AT(CThostFtdcQryTradingAccountField, CurrencyID, 24);
QM_CTP_AT(CThostFtdcQryTradingAccountField, BizType, 28);
QM_CTP_AT(CThostFtdcQryTradingAccountField, AccountID, 29);

struct CThostFtdcQryInvestorField {
    char BrokerID[11];
    char InvestorID[13];
};
QM_CTP_SIZE(CThostFtdcQryInvestorField, 24);

struct CThostFtdcQryTradingCodeField {
    char BrokerID[11];
    char InvestorID[13];
    char ExchangeID[9];
    char ClientID[11];
    char ClientIDType;
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryTradingCodeField, 62);
QM_CTP_AT(CThostFtdcQryTradingCodeField, ExchangeID, 24);
QM_CTP_AT(CThostFtdcQryTradingCodeField, ClientID, 33);
QM_CTP_AT(CThostFtdcQryTradingCodeField, ClientIDType, 44);
QM_CTP_AT(CThostFtdcQryTradingCodeField, InvestUnitID, 45);

// HedgeFlag is inserted behind the instrument, so ExchangeID is at 56 here and at 55 in the
// commission query below. That one byte also makes the record 82 bytes long instead of 81.
struct CThostFtdcQryInstrumentMarginRateField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    // Select the purpose explicitly. The rates differ by purpose, and the answer repeats the flag,
    // which allows it to be matched with the query.
    char HedgeFlag;
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryInstrumentMarginRateField, 82);
QM_CTP_AT(CThostFtdcQryInstrumentMarginRateField, HedgeFlag, 55);
QM_CTP_AT(CThostFtdcQryInstrumentMarginRateField, ExchangeID, 56);
QM_CTP_AT(CThostFtdcQryInstrumentMarginRateField, InvestUnitID, 65);

struct CThostFtdcQryInstrumentCommissionRateField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryInstrumentCommissionRateField, 81);
QM_CTP_AT(CThostFtdcQryInstrumentCommissionRateField, ExchangeID, 55);
QM_CTP_AT(CThostFtdcQryInstrumentCommissionRateField, InvestUnitID, 64);

struct CThostFtdcQryOptionInstrCommRateField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryOptionInstrCommRateField, 81);

// The two prices are inputs to the calculation and not filters. They make the answer depend on the
// moment of asking, so a cached result becomes outdated when the market moves. The texts end at 98
// and six padding bytes complete 104.
struct CThostFtdcQryOptionInstrTradeCostField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char HedgeFlag;
    double InputPrice;
    double UnderlyingPrice;
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryOptionInstrTradeCostField, 104);
QM_CTP_AT(CThostFtdcQryOptionInstrTradeCostField, HedgeFlag, 55);
QM_CTP_AT(CThostFtdcQryOptionInstrTradeCostField, InputPrice, 56);
QM_CTP_AT(CThostFtdcQryOptionInstrTradeCostField, UnderlyingPrice, 64);
QM_CTP_AT(CThostFtdcQryOptionInstrTradeCostField, ExchangeID, 72);
QM_CTP_AT(CThostFtdcQryOptionInstrTradeCostField, InvestUnitID, 81);

// Selects products by code, class or exchange. The class uses the CtpProductClass characters.
struct CThostFtdcQryProductField {
    char ProductID[31];
    char ProductClass;
    char ExchangeID[9];
};
QM_CTP_SIZE(CThostFtdcQryProductField, 41);
QM_CTP_AT(CThostFtdcQryProductField, ProductClass, 31);

// Filter by contract, exchange or product. InstrumentID leads and there is no broker or investor,
// because the result does not depend on the account.
struct CThostFtdcQryInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
    char ExchangeInstID[31];
    char ProductID[31];
};
QM_CTP_SIZE(CThostFtdcQryInstrumentField, 102);
QM_CTP_AT(CThostFtdcQryInstrumentField, ExchangeID, 31);
QM_CTP_AT(CThostFtdcQryInstrumentField, ExchangeInstID, 40);
QM_CTP_AT(CThostFtdcQryInstrumentField, ProductID, 71);

struct CThostFtdcQryDepthMarketDataField {
    char InstrumentID[31];
    char ExchangeID[9];
};
QM_CTP_SIZE(CThostFtdcQryDepthMarketDataField, 40);

// TradingDay chooses the statement. A day as "YYYYMMDD" asks for a daily statement, and a month as
// "YYYYMM" for a monthly one.
struct CThostFtdcQrySettlementInfoField {
    char BrokerID[11];
    char InvestorID[13];
    char TradingDay[9];
    char AccountID[13];
    char CurrencyID[4];
};
QM_CTP_SIZE(CThostFtdcQrySettlementInfoField, 50);
QM_CTP_AT(CThostFtdcQrySettlementInfoField, TradingDay, 24);
QM_CTP_AT(CThostFtdcQrySettlementInfoField, AccountID, 33);
QM_CTP_AT(CThostFtdcQrySettlementInfoField, CurrencyID, 46);

struct CThostFtdcQryNoticeField {
    char BrokerID[11];
};
QM_CTP_SIZE(CThostFtdcQryNoticeField, 11);

struct CThostFtdcQryTransferBankField {
    char BankID[4];
    char BankBrchID[5];
};
QM_CTP_SIZE(CThostFtdcQryTransferBankField, 9);

struct CThostFtdcQryTransferSerialField {
    char BrokerID[11];
    char AccountID[13];
    char BankID[4];
    char CurrencyID[4];
};
QM_CTP_SIZE(CThostFtdcQryTransferSerialField, 32);
QM_CTP_AT(CThostFtdcQryTransferSerialField, BankID, 24);
QM_CTP_AT(CThostFtdcQryTransferSerialField, CurrencyID, 28);

// The branch member is spelled BankBrchID here and BankBranchID in the registration query below.
// Both are five bytes wide, so generic code has to follow the name that each record uses.
struct CThostFtdcQryContractBankField {
    char BrokerID[11];
    char BankID[4];
    char BankBrchID[5];
};
QM_CTP_SIZE(CThostFtdcQryContractBankField, 20);
QM_CTP_AT(CThostFtdcQryContractBankField, BankBrchID, 15);

// Asks for the links between a futures account and bank accounts. A transfer needs the bank and
// branch codes found in the answer.
struct CThostFtdcQryAccountregisterField {
    char BrokerID[11];
    char AccountID[13];
    char BankID[4];
    char BankBranchID[5];
    char CurrencyID[4];
};
QM_CTP_SIZE(CThostFtdcQryAccountregisterField, 37);
QM_CTP_AT(CThostFtdcQryAccountregisterField, BankBranchID, 28);
QM_CTP_AT(CThostFtdcQryAccountregisterField, CurrencyID, 33);

struct CThostFtdcQryParkedOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryParkedOrderField, 81);

struct CThostFtdcQryParkedOrderActionField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryParkedOrderActionField, 81);

// Three code texts of 11, 4 and 4 bytes. The direction matters, as exchanging source and target
// asks for the inverse rate.
struct CThostFtdcQryExchangeRateField {
    char BrokerID[11];
    char FromCurrencyID[4];
    char ToCurrencyID[4];
};
QM_CTP_SIZE(CThostFtdcQryExchangeRateField, 19);
QM_CTP_AT(CThostFtdcQryExchangeRateField, ToCurrencyID, 15);

// Like the order query with the exercise number in the slot at 64, but without InvestUnitID, so it
// ends at 103 and not at 120.
struct CThostFtdcQryExecOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExchangeID[9];
    char ExecOrderSysID[21];
    char InsertTimeStart[9];
    char InsertTimeEnd[9];
};
QM_CTP_SIZE(CThostFtdcQryExecOrderField, 103);
QM_CTP_AT(CThostFtdcQryExecOrderField, ExecOrderSysID, 64);
QM_CTP_AT(CThostFtdcQryExecOrderField, InsertTimeStart, 85);
QM_CTP_AT(CThostFtdcQryExecOrderField, InsertTimeEnd, 94);

// Passed through unread; this system names none of its fields.
struct CThostFtdcQueryMaxOrderVolumeField {
    // Declared as int32 and not as bytes so that the record gets an alignment of 4 along with its
    // 23 x 4 = 92 bytes. A character array of the same length would have an alignment of 1.
    int32_t reserved1[23];
};
QM_CTP_SIZE(CThostFtdcQueryMaxOrderVolumeField, 92);

struct CThostFtdcQryCFMMCTradingAccountKeyField {
    char BrokerID[11];
    char InvestorID[13];
};
QM_CTP_SIZE(CThostFtdcQryCFMMCTradingAccountKeyField, 24);

// Carries InvestUnitID in addition to the key query's members, which is why the two records are 41
// and 24 bytes long.
struct CThostFtdcQueryCFMMCTradingAccountTokenField {
    char BrokerID[11];
    char InvestorID[13];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQueryCFMMCTradingAccountTokenField, 41);

struct CThostFtdcQryTradingNoticeField {
    char BrokerID[11];
    char InvestorID[13];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcQryTradingNoticeField, 41);

// AccountID comes behind CurrencyID, the reverse of the settlement queries, where the account
// comes first.
struct CThostFtdcQryBrokerTradingParamsField {
    char BrokerID[11];
    char InvestorID[13];
    char CurrencyID[4];
    char AccountID[13];
};
QM_CTP_SIZE(CThostFtdcQryBrokerTradingParamsField, 41);
QM_CTP_AT(CThostFtdcQryBrokerTradingParamsField, AccountID, 28);

// ---------------------------------------------------------------------------
// Query answers and notices.

struct CThostFtdcInvestorField {
    char InvestorID[13];
    char BrokerID[11];
    char InvestorGroupID[13];
    char reserved1[133];
    // The reserved block ends at 170, so two padding bytes come before this truth value at 172.
    int32_t IsActive;
    char reserved2[218];
};
QM_CTP_SIZE(CThostFtdcInvestorField, 396);
QM_CTP_AT(CThostFtdcInvestorField, BrokerID, 13);
QM_CTP_AT(CThostFtdcInvestorField, InvestorGroupID, 24);
QM_CTP_AT(CThostFtdcInvestorField, IsActive, 172);

// Client code of an investor at one exchange. There is one record for each exchange and code type,
// so a search needs ExchangeID and ClientIDType and not only the investor.
struct CThostFtdcTradingCodeField {
    char InvestorID[13];
    char BrokerID[11];
    char ExchangeID[9];
    char ClientID[11];
    int32_t IsActive;
    char ClientIDType;
    char reserved1[27];
};
QM_CTP_SIZE(CThostFtdcTradingCodeField, 76);
QM_CTP_AT(CThostFtdcTradingCodeField, ExchangeID, 24);
QM_CTP_AT(CThostFtdcTradingCodeField, ClientID, 33);
QM_CTP_AT(CThostFtdcTradingCodeField, IsActive, 44);
QM_CTP_AT(CThostFtdcTradingCodeField, ClientIDType, 48);

struct CThostFtdcExchangeField {
    char ExchangeID[9];
    // Up to 60 bytes of GBK, to be converted before display.
    char ExchangeName[61];
    char ExchangeProperty;
};
QM_CTP_SIZE(CThostFtdcExchangeField, 71);

// One piece of a settlement statement. A statement is longer than one record, so the pieces are
// joined in the order of SequenceNo until the last answer arrives.
struct CThostFtdcSettlementInfoField {
    char TradingDay[9];
    int32_t SettlementID;
    char BrokerID[11];
    char InvestorID[13];
    int32_t SequenceNo;
    // Up to 500 bytes of GBK. A double-byte character can be divided between two pieces, so join
    // the bytes first and convert the whole text afterwards; converting piece by piece can spoil
    // the characters at the seams.
    char Content[501];
    char reserved1[17];
};
QM_CTP_SIZE(CThostFtdcSettlementInfoField, 564);
QM_CTP_AT(CThostFtdcSettlementInfoField, SettlementID, 12);
QM_CTP_AT(CThostFtdcSettlementInfoField, BrokerID, 16);
QM_CTP_AT(CThostFtdcSettlementInfoField, InvestorID, 27);
QM_CTP_AT(CThostFtdcSettlementInfoField, SequenceNo, 40);
QM_CTP_AT(CThostFtdcSettlementInfoField, Content, 44);

// Broker's notice with the same 500-byte text limit as a statement piece. The number in
// SequenceLabel is a text of one character and not an integer.
struct CThostFtdcNoticeField {
    char BrokerID[11];
    char Content[501];
    char SequenceLabel[2];
};
QM_CTP_SIZE(CThostFtdcNoticeField, 514);

// Change of trading phase. It is pushed when the phase changes, so the latest state has to be kept
// by the receiver for later checks. InstrumentStatus uses the CtpInstrumentStatus codes.
struct CThostFtdcInstrumentStatusField {
    char ExchangeID[9];
    char ExchangeInstID[31];
    char SettlementGroupID[9];
    char InstrumentID[31];
    char InstrumentStatus;
    // Number of the trading section. InstrumentStatus ends at 81, so three padding bytes precede
    // it at 84.
    int32_t TradingSegmentSN;
    char EnterTime[9];
    char EnterReason;
};
QM_CTP_SIZE(CThostFtdcInstrumentStatusField, 100);
QM_CTP_AT(CThostFtdcInstrumentStatusField, SettlementGroupID, 40);
QM_CTP_AT(CThostFtdcInstrumentStatusField, InstrumentID, 49);
QM_CTP_AT(CThostFtdcInstrumentStatusField, InstrumentStatus, 80);
QM_CTP_AT(CThostFtdcInstrumentStatusField, TradingSegmentSN, 84);
QM_CTP_AT(CThostFtdcInstrumentStatusField, EnterTime, 88);
QM_CTP_AT(CThostFtdcInstrumentStatusField, EnterReason, 97);

// The pushed trading notice; queried notices are converted into it.
struct CThostFtdcTradingNoticeInfoField {
    // Differs from the queried record in order and content: FieldContent stands before the
    // sequence members here, and there is neither InvestorRange nor UserID. A conversion therefore
    // has to go member by member and cannot copy a block.
    char BrokerID[11];
    char InvestorID[13];
    char SendTime[9];
    char FieldContent[501];
    // A 16-bit integer at 534, directly followed by SequenceNo at 536. Declaring it as int32 would
    // move it to 536 and shift everything behind it.
    int16_t SequenceSeries;
    int32_t SequenceNo;
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcTradingNoticeInfoField, 560);
QM_CTP_AT(CThostFtdcTradingNoticeInfoField, SendTime, 24);
QM_CTP_AT(CThostFtdcTradingNoticeInfoField, FieldContent, 33);
QM_CTP_AT(CThostFtdcTradingNoticeInfoField, SequenceSeries, 534);
QM_CTP_AT(CThostFtdcTradingNoticeInfoField, SequenceNo, 536);
QM_CTP_AT(CThostFtdcTradingNoticeInfoField, InvestUnitID, 540);

// The answer record of the trading-notice query.
struct CThostFtdcTradingNoticeField {
    // InvestorRange between the two identifiers moves InvestorID to 12, against 11 in the pushed
    // notice.
    char BrokerID[11];
    char InvestorRange;
    char InvestorID[13];
    // InvestorID ends at 25, so a single padding byte aligns this 16-bit number at 26.
    int16_t SequenceSeries;
    char UserID[16];
    char SendTime[9];
    int32_t SequenceNo;
    // The same 501-byte width as in the pushed notice, so the text fits without being shortened
    // when it is converted.
    char FieldContent[501];
    char InvestUnitID[17];
};
QM_CTP_SIZE(CThostFtdcTradingNoticeField, 580);
QM_CTP_AT(CThostFtdcTradingNoticeField, InvestorRange, 11);
QM_CTP_AT(CThostFtdcTradingNoticeField, InvestorID, 12);
QM_CTP_AT(CThostFtdcTradingNoticeField, SequenceSeries, 26);
QM_CTP_AT(CThostFtdcTradingNoticeField, UserID, 28);
QM_CTP_AT(CThostFtdcTradingNoticeField, SendTime, 44);
QM_CTP_AT(CThostFtdcTradingNoticeField, SequenceNo, 56);
QM_CTP_AT(CThostFtdcTradingNoticeField, FieldContent, 60);
QM_CTP_AT(CThostFtdcTradingNoticeField, InvestUnitID, 561);

// Bank that the broker has a contract with. BankID and BankBrchID together identify the entry, and
// BankName is GBK text for display.
struct CThostFtdcContractBankField {
    char BrokerID[11];
    char BankID[4];
    char BankBrchID[5];
    char BankName[101];
};
QM_CTP_SIZE(CThostFtdcContractBankField, 121);
QM_CTP_AT(CThostFtdcContractBankField, BankName, 20);

struct CThostFtdcExchangeRateField {
    char BrokerID[11];
    char FromCurrencyID[4];
    // The rate below refers to this number of units of the source currency, so an amount is
    // divided by it before the rate is applied. FromCurrencyID ends at 15 and one padding byte
    // follows.
    double FromCurrencyUnit;
    char ToCurrencyID[4];
    double ExchangeRate;
};
QM_CTP_SIZE(CThostFtdcExchangeRateField, 40);
QM_CTP_AT(CThostFtdcExchangeRateField, FromCurrencyID, 11);
QM_CTP_AT(CThostFtdcExchangeRateField, FromCurrencyUnit, 16);
QM_CTP_AT(CThostFtdcExchangeRateField, ToCurrencyID, 24);
QM_CTP_AT(CThostFtdcExchangeRateField, ExchangeRate, 32);

// Answer of the transfer-bank query; the terminal does not handle it.
struct CThostFtdcTransferBankField {
    // The structure is complete only so that its size of 116 is right: 110 bytes of text, two
    // padding bytes and an int32.
    char BankID[4];
    char BankBrchID[5];
    char reserved1[101];
    int32_t reserved2;
};
QM_CTP_SIZE(CThostFtdcTransferBankField, 116);

// Answer of the broker trading-algorithm query; the terminal does not handle it.
struct CThostFtdcBrokerTradingAlgosField {
    // Plain bytes keep both the size of 54 and an alignment of 1.
    char reserved1[54];
};
QM_CTP_SIZE(CThostFtdcBrokerTradingAlgosField, 54);

// Key for the investor's access to the CFMMC query service. It has the same shape as the token
// record below: AccountID ends at 35, one padding byte aligns KeyID at 36 and the secret text
// starts at 40.
struct CThostFtdcCFMMCTradingAccountKeyField {
    char reserved1[11];
    char ParticipantID[11];
    char AccountID[13];
    int32_t KeyID;
    // Secret text of up to 20 characters; it should stay out of logs.
    char CurrentKey[21];
};
QM_CTP_SIZE(CThostFtdcCFMMCTradingAccountKeyField, 64);
QM_CTP_AT(CThostFtdcCFMMCTradingAccountKeyField, ParticipantID, 11);
QM_CTP_AT(CThostFtdcCFMMCTradingAccountKeyField, AccountID, 22);
QM_CTP_AT(CThostFtdcCFMMCTradingAccountKeyField, KeyID, 36);
QM_CTP_AT(CThostFtdcCFMMCTradingAccountKeyField, CurrentKey, 40);

struct CThostFtdcCFMMCTradingAccountTokenField {
    char reserved1[11];
    char ParticipantID[11];
    char AccountID[13];
    int32_t KeyID;
    // Stands at the same offset and has the same width as CurrentKey in the key record, yet the
    // two values are not interchangeable.
    char Token[21];
};
QM_CTP_SIZE(CThostFtdcCFMMCTradingAccountTokenField, 64);
QM_CTP_AT(CThostFtdcCFMMCTradingAccountTokenField, KeyID, 36);
QM_CTP_AT(CThostFtdcCFMMCTradingAccountTokenField, Token, 40);

// Instrument of a market-data subscription answer.
struct CThostFtdcSpecificInstrumentField {
    // Contract code of up to 30 characters. In subscription answers it is accompanied by a
    // response record, which has to be checked to see whether this instrument succeeded.
    char InstrumentID[31];
};
QM_CTP_SIZE(CThostFtdcSpecificInstrumentField, 31);

// ---------------------------------------------------------------------------
// Bank-futures transfers. The four records share their leading fields up to
// Password; LongCustomerName-style tails that nothing reads are reserved.

struct CThostFtdcReqTransferField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    // Serial number on the bank's side; PlateSerial and FutureSerial come from the platform and
    // the futures side. Searching for a transfer needs the number of the matching side.
    char BankSerial[13];
    char TradingDay[9];
    // TradingDay ends at 98, so two padding bytes come first.
    int32_t PlateSerial;
    char LastFragment;
    int32_t SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    // Bank password, at 257, next to the futures funds password at 311. Both are 41 bytes wide and
    // easily mixed up, and which one is needed depends on the direction of the transfer and on the
    // bank.
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    // InstallID stands before FutureSerial in the transfer records and behind it in the account
    // query records. Both are int32, so a mix-up would compile and pass a size check unnoticed.
    int32_t InstallID;
    int32_t FutureSerial;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    // Amount in the currency named by CurrencyID. Three padding bytes precede it at 384, and the
    // double gives the record an alignment of 8.
    double TradeAmount;
    double FutureFetchAmount;
    char FeePayFlag;
    double CustFee;
    double BrokerFee;
    char Message[129];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    // OperNo ends at 687, so one padding byte comes before this number.
    int32_t RequestID;
    int32_t TID;
    char TransferStatus;
    char reserved1[161];
};
QM_CTP_SIZE(CThostFtdcReqTransferField, 864);
QM_CTP_AT(CThostFtdcReqTransferField, BrokerID, 16);
QM_CTP_AT(CThostFtdcReqTransferField, PlateSerial, 100);
QM_CTP_AT(CThostFtdcReqTransferField, SessionID, 108);
QM_CTP_AT(CThostFtdcReqTransferField, BankAccount, 216);
QM_CTP_AT(CThostFtdcReqTransferField, AccountID, 298);
QM_CTP_AT(CThostFtdcReqTransferField, Password, 311);
QM_CTP_AT(CThostFtdcReqTransferField, TradeAmount, 384);
QM_CTP_AT(CThostFtdcReqTransferField, RequestID, 688);
QM_CTP_AT(CThostFtdcReqTransferField, TransferStatus, 696);

// Answer to a transfer, equal to the request up to and including TransferStatus at 696. The error
// pair follows at 700 and 704, which moves the reserved tail from 697 to 785.
struct CThostFtdcRspTransferField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int32_t PlateSerial;
    char LastFragment;
    int32_t SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int32_t InstallID;
    int32_t FutureSerial;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    double TradeAmount;
    double FutureFetchAmount;
    char FeePayFlag;
    double CustFee;
    double BrokerFee;
    char Message[129];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int32_t RequestID;
    int32_t TID;
    char TransferStatus;
    // Has to be examined even though a record has arrived, because a refused transfer is reported
    // with the same structure. The amount counts as moved only when there is no error.
    int32_t ErrorID;
    char ErrorMsg[81];
    char reserved1[161];
};
QM_CTP_SIZE(CThostFtdcRspTransferField, 952);
QM_CTP_AT(CThostFtdcRspTransferField, AccountID, 298);
QM_CTP_AT(CThostFtdcRspTransferField, TradeAmount, 384);
QM_CTP_AT(CThostFtdcRspTransferField, TransferStatus, 696);
QM_CTP_AT(CThostFtdcRspTransferField, ErrorID, 700);
QM_CTP_AT(CThostFtdcRspTransferField, ErrorMsg, 704);

// Asks the bank for the balance of a linked account. It has neither amounts nor fees, so its
// alignment is 4, Digest follows CurrencyID directly at 381 and the size is 688.
struct CThostFtdcReqQueryAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int32_t PlateSerial;
    char LastFragment;
    int32_t SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    // At 352, the place of InstallID in the transfer records. The offset check on this member
    // guards the exchanged order.
    int32_t FutureSerial;
    int32_t InstallID;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int32_t RequestID;
    int32_t TID;
    char reserved1[161];
};
QM_CTP_SIZE(CThostFtdcReqQueryAccountField, 688);
QM_CTP_AT(CThostFtdcReqQueryAccountField, BrokerID, 16);
QM_CTP_AT(CThostFtdcReqQueryAccountField, AccountID, 298);
QM_CTP_AT(CThostFtdcReqQueryAccountField, FutureSerial, 352);
QM_CTP_AT(CThostFtdcReqQueryAccountField, RequestID, 516);
QM_CTP_AT(CThostFtdcReqQueryAccountField, TID, 520);

// The bank's answer to the balance query. It repeats the query up to TID at 520 and adds amounts
// and the error pair. The doubles raise the alignment to 8, so four padding bytes appear before
// BankUseAmount at 528.
struct CThostFtdcNotifyQueryAccountField {
    char TradeCode[7];
    char BankID[4];
    char BankBranchID[5];
    char BrokerID[11];
    char BrokerBranchID[31];
    char TradeDate[9];
    char TradeTime[9];
    char BankSerial[13];
    char TradingDay[9];
    int32_t PlateSerial;
    char LastFragment;
    int32_t SessionID;
    char CustomerName[51];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustType;
    char BankAccount[41];
    char BankPassWord[41];
    char AccountID[13];
    char Password[41];
    int32_t FutureSerial;
    int32_t InstallID;
    char UserID[16];
    char VerifyCertNoFlag;
    char CurrencyID[4];
    char Digest[36];
    char BankAccType;
    char DeviceID[3];
    char BankSecuAccType;
    char BrokerIDByBank[33];
    char BankSecuAcc[41];
    char BankPwdFlag;
    char SecuPwdFlag;
    char OperNo[17];
    int32_t RequestID;
    int32_t TID;
    double BankUseAmount;
    // Amount that can be withdrawn, which can be lower than the usable amount in BankUseAmount.
    double BankFetchAmount;
    int32_t ErrorID;
    char ErrorMsg[81];
    char reserved1[161];
};
QM_CTP_SIZE(CThostFtdcNotifyQueryAccountField, 792);
QM_CTP_AT(CThostFtdcNotifyQueryAccountField, AccountID, 298);
QM_CTP_AT(CThostFtdcNotifyQueryAccountField, BankUseAmount, 528);
QM_CTP_AT(CThostFtdcNotifyQueryAccountField, BankFetchAmount, 536);
QM_CTP_AT(CThostFtdcNotifyQueryAccountField, ErrorID, 544);
QM_CTP_AT(CThostFtdcNotifyQueryAccountField, ErrorMsg, 548);

// One entry of the transfer history. It contains much of what a transfer record has but in an
// order of its own, beginning with PlateSerial at 0, so nothing can be copied over as a block.
struct CThostFtdcTransferSerialField {
    int32_t PlateSerial;
    char TradeDate[9];
    char TradingDay[9];
    char TradeTime[9];
    // Tells the kind and direction of the transfer; TradeAmount itself does not show the
    // direction.
    char TradeCode[7];
    int32_t SessionID;
    char BankID[4];
    char BankBranchID[5];
    char BankAccType;
    char BankAccount[41];
    char BankSerial[13];
    char BrokerID[11];
    char BrokerBranchID[31];
    char FutureAccType;
    char AccountID[13];
    char InvestorID[13];
    int32_t FutureSerial;
    char IdCardType;
    char IdentifiedCardNo[51];
    char CurrencyID[4];
    double TradeAmount;
    double CustFee;
    double BrokerFee;
    // State of the entry. Read it together with ErrorID before adding TradeAmount to a sum, since
    // a history can also contain failed or reversed transfers.
    char AvailabilityFlag;
    char OperatorCode[17];
    char BankNewAccount[41];
    // BankNewAccount ends at 323, so one padding byte precedes this number. The message behind it
    // ends at 409 and the record is padded to 416.
    int32_t ErrorID;
    char ErrorMsg[81];
};
QM_CTP_SIZE(CThostFtdcTransferSerialField, 416);
QM_CTP_AT(CThostFtdcTransferSerialField, TradingDay, 13);
QM_CTP_AT(CThostFtdcTransferSerialField, TradeTime, 22);
QM_CTP_AT(CThostFtdcTransferSerialField, TradeCode, 31);
QM_CTP_AT(CThostFtdcTransferSerialField, BankID, 44);
QM_CTP_AT(CThostFtdcTransferSerialField, BankAccount, 54);
QM_CTP_AT(CThostFtdcTransferSerialField, BrokerBranchID, 119);
QM_CTP_AT(CThostFtdcTransferSerialField, FutureSerial, 180);
QM_CTP_AT(CThostFtdcTransferSerialField, CurrencyID, 236);
QM_CTP_AT(CThostFtdcTransferSerialField, TradeAmount, 240);
QM_CTP_AT(CThostFtdcTransferSerialField, ErrorMsg, 328);

// Link between a bank account and a futures account. An account can have several, told apart by
// bank and currency, so a lookup by AccountID alone can return the wrong bank.
struct CThostFtdcAccountregisterField {
    char TradeDay[9];
    char BankID[4];
    char BankBranchID[5];
    char BankAccount[41];
    char BrokerID[11];
    char BrokerBranchID[31];
    char AccountID[13];
    char IdCardType;
    char IdentifiedCardNo[51];
    char CustomerName[51];
    char CurrencyID[4];
    // Shows whether the record stands for an opened or a closed link. A closed one remains as a
    // record and should not be offered for transfers.
    char OpenOrDestroy;
    char RegDate[9];
    char OutDate[9];
    // OutDate ends exactly at 240, so this int32 needs no padding.
    int32_t TID;
    char CustType;
    char BankAccType;
    char reserved1[161];
};
QM_CTP_SIZE(CThostFtdcAccountregisterField, 408);
QM_CTP_AT(CThostFtdcAccountregisterField, BankAccount, 18);
QM_CTP_AT(CThostFtdcAccountregisterField, BrokerID, 59);
QM_CTP_AT(CThostFtdcAccountregisterField, AccountID, 101);
QM_CTP_AT(CThostFtdcAccountregisterField, CustomerName, 166);
QM_CTP_AT(CThostFtdcAccountregisterField, TID, 240);

// Repeal records reach only callbacks this system leaves unhandled.
struct CThostFtdcReqRepealField;
// A declaration without members makes an incomplete type: pointers to it can be passed through
// callback signatures, but sizeof, member access and copies do not compile. Handling such a record
// first needs the full structure with its size and offset checks, placed inside the pack region
// above.
struct CThostFtdcRspRepealField;

#pragma pack(pop)
