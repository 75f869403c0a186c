// Order, trade, trade-total, exercise-order and quote-request records with their keys.
// Binary formats: sizes, offsets and no-value markers are fixed and checked below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ctp/CtpFields.h"
#include "shared/PlatformRecords.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru_KeyText.h"

#pragma pack(push, 8)

// Sum of the trades of one (account, exchange, instrument, direction, offset flag).
struct PlatformStru_TradeTotalInfo {
    // Account, ExchangeID, InstrumentID, Direction and OffsetFlag name the group. TradeTotalKey is
    // built from exactly these five, so changing one of them in a stored total changes where it
    // sorts.
    char Account[32];
    char ExchangeID[9];
    char InstrumentID[31];
    char Direction;
    char OffsetFlag;
    double Price;       // volume-weighted average price
    int32_t Volume;
    double Commission;  // UNSET_DOUBLE once a trade without commission was added
    int32_t RecordID;
    int32_t UpdateSeq;

    PlatformStru_TradeTotalInfo() { Clear(); }
    void Clear();
};

// State of one option exercise order as CTP reports it, followed by the program's own fields. The
// CTP part ends with MacAddress at 487 + 21 = 508, where Account begins; a field of the program
// placed earlier would shift the CTP offsets.
struct PlatformStru_ExecOrderField {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ExecOrderRef[13];
    char UserID[16];
    // The five texts before it take 11 + 13 + 31 + 13 + 16 = 84 bytes, a multiple of four, so no
    // padding precedes this integer.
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
    // TraderID ends at 215, so one padding byte brings this integer to 216.
    int32_t InstallID;
    char OrderSubmitStatus;
    int32_t NotifySequence;
    char TradingDay[9];
    int32_t SettlementID;
    char ExecOrderSysID[21];
    char InsertDate[9];
    char InsertTime[9];
    char CancelTime[9];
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
    // A CTP field in its own right, not to be confused with Account below; ExecOrderKey uses
    // Account.
    char AccountID[13];
    char CurrencyID[4];
    char IPAddress[16];
    char MacAddress[21];
    char Account[32];
    // The program's own: stamped by the exercise-order stores.
    int32_t RecordID;
    int32_t UpdateSeq;

    PlatformStru_ExecOrderField() { Clear(); }
    void Clear();
    // Overwrites the whole record. RecordID and UpdateSeq return to zero too, so code that
    // refreshes a stored record in place has to stamp them again afterwards.
    PlatformStru_ExecOrderField& FromCtp(const CThostFtdcExecOrderField& src);
    // Every CTP field as Name=[value], cut at 1023 characters.
    std::string Format() const;
};

// ---------------------------------------------------------------------------------------------
// Option exercise and quote requests: the leading part of their CTP structures.

struct PlatformStru_InputForQuote {
    // Texts only, so the fields follow each other without padding and the record ends at 126 + 21
    // = 147 bytes, with no rounding.
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char ForQuoteRef[13];
    char UserID[16];
    char ExchangeID[9];
    char InvestUnitID[17];
    char IPAddress[16];
    char MacAddress[21];

    PlatformStru_InputForQuote() { Clear(); }
    void Clear();
    PlatformStru_InputForQuote& FromCtp(const CThostFtdcInputForQuoteField& src);
};

// Request to exercise or abandon an option. Its layout equals that of PlatformStru_ExecOrderField
// up to CloseFlag at offset 118. From there on they differ, with ExchangeID at 119 here and at 132
// there, so the two cannot be copied over each other as blocks.
struct PlatformStru_InputExecOrder {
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
    // In CTP this flag tells exercising from abandoning, so one record serves both requests.
    char ActionType;
    char PosiDirection;
    char ReservePositionFlag;
    char CloseFlag;
    char ExchangeID[9];
    char InvestUnitID[17];
    char AccountID[13];
    char CurrencyID[4];
    char ClientID[11];
    char IPAddress[16];
    // Ends at 189 + 21 = 210; two bytes at the tail round the record up to 212 because its
    // integers need four-byte alignment.
    char MacAddress[21];

    PlatformStru_InputExecOrder() { Clear(); }
    void Clear();
    PlatformStru_InputExecOrder& FromCtp(const CThostFtdcInputExecOrderField& src);
};

// Request that acts on an exercise order sent earlier. CTP finds that order either by FrontID,
// SessionID and ExecOrderRef or by ExchangeID and ExecOrderSysID, which is why the record carries
// both groups.
struct PlatformStru_InputExecOrderAction {
    char BrokerID[11];
    char InvestorID[13];
    // Reference of this action itself; ExecOrderRef below belongs to the order acted on.
    int32_t ExecOrderActionRef;
    char ExecOrderRef[13];
    // ExecOrderRef ends at 28 + 13 = 41, so three padding bytes come before this integer at 44.
    int32_t RequestID;
    int32_t FrontID;
    int32_t SessionID;
    char ExchangeID[9];
    char ExecOrderSysID[21];
    char ActionFlag;
    char UserID[16];
    char InstrumentID[31];

    PlatformStru_InputExecOrderAction() { Clear(); }
    void Clear();
    PlatformStru_InputExecOrderAction& FromCtp(const CThostFtdcInputExecOrderActionField& src);
};

// The action as CTP reports it back. It shares the layout of PlatformStru_InputExecOrderAction up
// to ActionFlag at offset 86; at 87 the request has UserID and this record has ActionDate.
struct PlatformStru_ExecOrderAction {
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
    // Tells how the action fared, not the exercise order, whose state is in OrderSubmitStatus and
    // ExecResult of PlatformStru_ExecOrderField.
    char OrderActionStatus;
    char UserID[16];
    char ActionType;
    char StatusMsg[81];
    char InstrumentID[31];

    PlatformStru_ExecOrderAction() { Clear(); }
    void Clear();
    PlatformStru_ExecOrderAction& FromCtp(const CThostFtdcExecOrderActionField& src);
    std::string Format() const;
};

// Notice of a quote request on an instrument. It has no broker, investor or account field, so it
// cannot be tied to an account from its content.
struct PlatformStru_ForQuoteRsp {
    char TradingDay[9];
    char InstrumentID[31];
    char ForQuoteSysID[21];
    char ForQuoteTime[9];
    char ActionDay[9];
    char ExchangeID[9];

    PlatformStru_ForQuoteRsp() { Clear(); }
    void Clear();
    PlatformStru_ForQuoteRsp& FromCtp(const CThostFtdcForQuoteRspField& src);
    std::string Format() const;
};

// Keys: texts without leading and trailing spaces, cut to 31 (dates 15) characters; the rest
// zero. Ordered field by field; texts shortest first (CompareFixedString).

struct ExecOrderKey {
    // Text slots in the keys are multiples of eight wide because CompareKeyText reads whole 8-byte
    // words and rejects other widths at compile time.
    char Account[32];
    char InstrumentID[32];
    // The order reference is unique only within one front and session, so these two belong to the
    // identity and not just to the sort order.
    int32_t FrontID;
    int32_t SessionID;
    char ExecOrderRef[32];

    ExecOrderKey();
    // Explicit, so a record passed where a key is expected does not turn into one unnoticed.
    explicit ExecOrderKey(const PlatformStru_ExecOrderField& order);
    // An ordered container takes two keys as the same when neither is less than the other, which
    // here means that all five fields match.
    bool operator<(const ExecOrderKey& other) const;
};

// Identifies one trade of one account. The exchange is not part of the key; the instrument, date
// and trade number stand in front of the two flags that separate records sharing them.
struct TradeKey {
    char Account[32];
    char InstrumentID[32];
    // Half the width of the other text slots: a date of eight characters fits with its zero, and
    // 16 still is a whole number of words.
    char TradeDate[16];
    char TradeID[32];
    char Direction;
    char HedgeFlag;

    TradeKey();
    explicit TradeKey(const PlatformStru_TradeInfo& trade);
    bool operator<(const TradeKey& other) const;
};

// Names the group a trade is summed into. It can be built from a trade or from an existing total,
// and both ways give the same key for the same group.
struct TradeTotalKey {
    char Account[32];
    char ExchangeID[32];
    // Wider than the 31-byte slot in the records, so an instrument text that fits the record is
    // not cut in the key.
    char InstrumentID[32];
    char Direction;
    char OffsetFlag;

    TradeTotalKey();
    explicit TradeTotalKey(const PlatformStru_TradeInfo& trade);
    explicit TradeTotalKey(const PlatformStru_TradeTotalInfo& total);
    bool operator<(const TradeTotalKey& other) const;
};

#pragma pack(pop)

// Sizes and offsets.
static_assert(sizeof(PlatformStru_TradeTotalInfo) == 112, "PlatformStru_TradeTotalInfo is 112 bytes");
// The checks stop the build when a field moves, since records already written or exchanged as
// bytes would then be read at the wrong places.
QM_RECORD_AT(PlatformStru_TradeTotalInfo, Account, 0);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, ExchangeID, 32);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, InstrumentID, 41);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, Direction, 72);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, OffsetFlag, 73);
// OffsetFlag ends at 74 and a double aligns to eight, so six padding bytes precede Price. Volume
// ends at 92, and four more bytes lead to Commission at 96.
QM_RECORD_AT(PlatformStru_TradeTotalInfo, Price, 80);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, Volume, 88);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, Commission, 96);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, RecordID, 104);
QM_RECORD_AT(PlatformStru_TradeTotalInfo, UpdateSeq, 108);
static_assert(sizeof(PlatformStru_ExecOrderField) == 548, "PlatformStru_ExecOrderField is 548 bytes");
QM_RECORD_AT(PlatformStru_ExecOrderField, InvestorID, 11);
QM_RECORD_AT(PlatformStru_ExecOrderField, InstrumentID, 24);
QM_RECORD_AT(PlatformStru_ExecOrderField, ExecOrderRef, 55);
QM_RECORD_AT(PlatformStru_ExecOrderField, Volume, 84);
QM_RECORD_AT(PlatformStru_ExecOrderField, OffsetFlag, 113);
QM_RECORD_AT(PlatformStru_ExecOrderField, CloseFlag, 118);
QM_RECORD_AT(PlatformStru_ExecOrderField, PosiDirection, 116);
QM_RECORD_AT(PlatformStru_ExecOrderField, ExchangeID, 132);
QM_RECORD_AT(PlatformStru_ExecOrderField, ExecOrderSysID, 244);
QM_RECORD_AT(PlatformStru_ExecOrderField, ExecResult, 292);
QM_RECORD_AT(PlatformStru_ExecOrderField, FrontID, 308);
QM_RECORD_AT(PlatformStru_ExecOrderField, SessionID, 312);
QM_RECORD_AT(PlatformStru_ExecOrderField, StatusMsg, 327);
QM_RECORD_AT(PlatformStru_ExecOrderField, MacAddress, 487);
// Marks the border between the CTP part and the program's own fields.
QM_RECORD_AT(PlatformStru_ExecOrderField, Account, 508);
QM_RECORD_AT(PlatformStru_ExecOrderField, RecordID, 540);
QM_RECORD_AT(PlatformStru_ExecOrderField, UpdateSeq, 544);
static_assert(sizeof(PlatformStru_InputForQuote) == 147, "PlatformStru_InputForQuote is 147 bytes");
QM_RECORD_AT(PlatformStru_InputForQuote, InvestorID, 11);
QM_RECORD_AT(PlatformStru_InputForQuote, InstrumentID, 24);
QM_RECORD_AT(PlatformStru_InputForQuote, ForQuoteRef, 55);
QM_RECORD_AT(PlatformStru_InputForQuote, UserID, 68);
QM_RECORD_AT(PlatformStru_InputForQuote, ExchangeID, 84);
QM_RECORD_AT(PlatformStru_InputForQuote, InvestUnitID, 93);
QM_RECORD_AT(PlatformStru_InputForQuote, IPAddress, 110);
QM_RECORD_AT(PlatformStru_InputForQuote, MacAddress, 126);
static_assert(sizeof(PlatformStru_InputExecOrder) == 212, "PlatformStru_InputExecOrder is 212 bytes");
QM_RECORD_AT(PlatformStru_InputExecOrder, InvestorID, 11);
QM_RECORD_AT(PlatformStru_InputExecOrder, InstrumentID, 24);
QM_RECORD_AT(PlatformStru_InputExecOrder, ExecOrderRef, 55);
QM_RECORD_AT(PlatformStru_InputExecOrder, UserID, 68);
QM_RECORD_AT(PlatformStru_InputExecOrder, Volume, 84);
QM_RECORD_AT(PlatformStru_InputExecOrder, RequestID, 88);
QM_RECORD_AT(PlatformStru_InputExecOrder, BusinessUnit, 92);
QM_RECORD_AT(PlatformStru_InputExecOrder, OffsetFlag, 113);
QM_RECORD_AT(PlatformStru_InputExecOrder, HedgeFlag, 114);
QM_RECORD_AT(PlatformStru_InputExecOrder, ActionType, 115);
QM_RECORD_AT(PlatformStru_InputExecOrder, PosiDirection, 116);
QM_RECORD_AT(PlatformStru_InputExecOrder, ReservePositionFlag, 117);
QM_RECORD_AT(PlatformStru_InputExecOrder, CloseFlag, 118);
QM_RECORD_AT(PlatformStru_InputExecOrder, ExchangeID, 119);
QM_RECORD_AT(PlatformStru_InputExecOrder, InvestUnitID, 128);
QM_RECORD_AT(PlatformStru_InputExecOrder, AccountID, 145);
QM_RECORD_AT(PlatformStru_InputExecOrder, CurrencyID, 158);
QM_RECORD_AT(PlatformStru_InputExecOrder, ClientID, 162);
QM_RECORD_AT(PlatformStru_InputExecOrder, IPAddress, 173);
QM_RECORD_AT(PlatformStru_InputExecOrder, MacAddress, 189);
static_assert(sizeof(PlatformStru_InputExecOrderAction) == 136, "PlatformStru_InputExecOrderAction is 136 bytes");
QM_RECORD_AT(PlatformStru_InputExecOrderAction, InvestorID, 11);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, ExecOrderActionRef, 24);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, ExecOrderRef, 28);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, RequestID, 44);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, FrontID, 48);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, SessionID, 52);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, ExchangeID, 56);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, ExecOrderSysID, 65);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, ActionFlag, 86);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, UserID, 87);
QM_RECORD_AT(PlatformStru_InputExecOrderAction, InstrumentID, 103);
static_assert(sizeof(PlatformStru_ExecOrderAction) == 332, "PlatformStru_ExecOrderAction is 332 bytes");
QM_RECORD_AT(PlatformStru_ExecOrderAction, InvestorID, 11);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ExecOrderActionRef, 24);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ExecOrderRef, 28);
QM_RECORD_AT(PlatformStru_ExecOrderAction, RequestID, 44);
QM_RECORD_AT(PlatformStru_ExecOrderAction, FrontID, 48);
QM_RECORD_AT(PlatformStru_ExecOrderAction, SessionID, 52);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ExchangeID, 56);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ExecOrderSysID, 65);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ActionFlag, 86);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ActionDate, 87);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ActionTime, 96);
QM_RECORD_AT(PlatformStru_ExecOrderAction, TraderID, 105);
QM_RECORD_AT(PlatformStru_ExecOrderAction, InstallID, 128);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ExecOrderLocalID, 132);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ActionLocalID, 145);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ParticipantID, 158);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ClientID, 169);
QM_RECORD_AT(PlatformStru_ExecOrderAction, BusinessUnit, 180);
QM_RECORD_AT(PlatformStru_ExecOrderAction, OrderActionStatus, 201);
QM_RECORD_AT(PlatformStru_ExecOrderAction, UserID, 202);
QM_RECORD_AT(PlatformStru_ExecOrderAction, ActionType, 218);
QM_RECORD_AT(PlatformStru_ExecOrderAction, StatusMsg, 219);
// The last text ends at 300 + 31 = 331, and one tail byte makes the 332 checked above.
QM_RECORD_AT(PlatformStru_ExecOrderAction, InstrumentID, 300);
static_assert(sizeof(PlatformStru_ForQuoteRsp) == 88, "PlatformStru_ForQuoteRsp is 88 bytes");
QM_RECORD_AT(PlatformStru_ForQuoteRsp, InstrumentID, 9);
QM_RECORD_AT(PlatformStru_ForQuoteRsp, ForQuoteSysID, 40);
QM_RECORD_AT(PlatformStru_ForQuoteRsp, ForQuoteTime, 61);
QM_RECORD_AT(PlatformStru_ForQuoteRsp, ActionDay, 70);
// The last field ends at 79 + 9 = 88, the full size, as there are no integers to align.
QM_RECORD_AT(PlatformStru_ForQuoteRsp, ExchangeID, 79);
static_assert(sizeof(ExecOrderKey) == 104, "ExecOrderKey is 104 bytes");
QM_RECORD_AT(ExecOrderKey, InstrumentID, 32);
QM_RECORD_AT(ExecOrderKey, FrontID, 64);
QM_RECORD_AT(ExecOrderKey, SessionID, 68);
QM_RECORD_AT(ExecOrderKey, ExecOrderRef, 72);
static_assert(sizeof(TradeKey) == 114, "TradeKey is 114 bytes");
QM_RECORD_AT(TradeKey, InstrumentID, 32);
QM_RECORD_AT(TradeKey, TradeDate, 64);
QM_RECORD_AT(TradeKey, TradeID, 80);
// The four texts take 32 + 32 + 16 + 32 = 112 bytes; two flags bring the key to 114, with no
// padding since it holds no integer.
QM_RECORD_AT(TradeKey, Direction, 112);
QM_RECORD_AT(TradeKey, HedgeFlag, 113);
static_assert(sizeof(TradeTotalKey) == 98, "TradeTotalKey is 98 bytes");
QM_RECORD_AT(TradeTotalKey, ExchangeID, 32);
QM_RECORD_AT(TradeTotalKey, InstrumentID, 64);
// Three slots of 32 bytes come first, then the two flags, which gives 98 bytes without padding.
QM_RECORD_AT(TradeTotalKey, Direction, 96);
QM_RECORD_AT(TradeTotalKey, OffsetFlag, 97);
