// Bulletins and trading notices, the exchange-rate, investor, maximum-volume and
// combination-position queries, and the monitoring centre's token.
#include <cmath>
#include <cstdio>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {

// Needs a logged-in session: an account of -1 would become a huge index. Every row of the table
// below therefore sets needsLogin.
const AccountData& Me(FrontCore& c, Session& s) { return c.GetEngine().Data().accounts[static_cast<size_t>(s.account)]; }

// The maximum-volume query as it crosses the wire (92 bytes).
#pragma pack(push, 4)
struct MaxVolumeRecord {
    char BrokerID[11];
    char InvestorID[13];
    char InstrumentID[31];
    char Direction;
    char OffsetFlag;
    char HedgeFlag;
    // The fields before it take 58 bytes, so two bytes of padding put this at offset 60. With the
    // 28 bytes after it the record comes to 92.
    int32_t MaxVolume;
    char ExchangeID[9];
    char InvestUnitID[17];
    char reserved[2];
};
#pragma pack(pop)
// The handler reads the request as this struct and copies it back whole into the API's struct, so
// the sizes must be equal and MaxVolume must sit at the checked offset.
static_assert(sizeof(MaxVolumeRecord) == sizeof(CThostFtdcQueryMaxOrderVolumeField), "max-volume record size");
static_assert(offsetof(MaxVolumeRecord, MaxVolume) == 60, "MaxVolume offset");

// Checks the request, lets the engine work out the volume for the session's account, and returns
// the request record with the result filled in. The broker and investor in the request are not
// used to choose the account.
void OnQueryMaxOrderVolume(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<MaxVolumeRecord>(f);
    std::string id = Get(q.InstrumentID);
    const Instrument* ins = c.GetEngine().Data().FindInstrument(id);
    // A zero byte means the client left the flag out, and it is then taken as opening. The hedge
    // flag below falls back to speculation in the same way.
    char offset = q.OffsetFlag ? q.OffsetFlag : CtpOffsetFlag::Open;
    int err = 0;
    // The instrument is checked first, so an unknown one is reported even if the flags are bad
    // too. Accepted offsets are open '0', close '1', close today '3' and close yesterday '4'; any
    // other, such as '2', is a bad field.
    if (!ins)
        err = ERR_INSTRUMENT_NOT_FOUND;
    else if ((q.Direction != '0' && q.Direction != '1') ||
             (offset != '0' && offset != '1' && offset != '3' && offset != '4'))
        err = ERR_BAD_FIELD;
    // On an error the engine is not asked, and the record goes back with MaxVolume and ExchangeID
    // as the client sent them.
    if (err == 0) {
        q.MaxVolume = c.GetEngine().MaxOrderVolume(s.account, id, q.Direction, offset,
                                                   q.HedgeFlag ? q.HedgeFlag : CtpHedgeFlag::Speculation);
        Put(q.ExchangeID, ins->exchange);
    }
    CThostFtdcQueryMaxOrderVolumeField out;
    std::memcpy(&out, &q, sizeof out);
    c.Answer(s, f.kind, f.requestId, true, &out, err);
}

// Describes the session's own account whatever the request record says, so there is always exactly
// one answer.
void OnQryInvestor(FrontCore& c, Session& s, const Frame& f)
{
    const AccountData& a = Me(c, s);
    // Zeroed first because the name is copied without a terminator: at most 80 bytes are written,
    // which leaves a NUL within its 81.
    CThostFtdcInvestorField r{};
    Put(r.InvestorID, a.investor);
    Put(r.BrokerID, a.broker);
    Put(r.InvestorGroupID, a.broker);
    // The investor's name where the record carries it (the first 81 reserved bytes).
    std::memcpy(r.reserved1, a.name.data(), std::min<size_t>(a.name.size(), 80));
    r.IsActive = 1;
    c.Answer(s, f.kind, f.requestId, true, &r, 0);
}

// Each currency filter applies on its own, and an empty one matches all. An empty source with
// target CNY gives the USD and HKD rows, two empty filters give all four, and USD to HKD gives the
// "no record" answer, as no cross rate is calculated.
void OnQryExchangeRate(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryExchangeRateField>(f);
    struct Rate {
        const char* from;
        const char* to;
        double rate;
    };
    // Fixed rates; each pair is listed in both directions, the second being the rounded inverse of
    // the first. A change to one has to be made to the other as well.
    static const Rate rates[] = {{"USD", "CNY", 7.1835}, {"CNY", "USD", 0.139208}, {"HKD", "CNY", 0.9162},
                                 {"CNY", "HKD", 1.091465}};
    std::vector<CThostFtdcExchangeRateField> out;
    for (const auto& rt : rates) {
        if (!Match(Get(q.FromCurrencyID), rt.from) || !Match(Get(q.ToCurrencyID), rt.to))
            continue;
        CThostFtdcExchangeRateField r{};
        Put(r.BrokerID, Me(c, s).broker);
        Put(r.FromCurrencyID, rt.from);
        r.FromCurrencyUnit = 1;
        Put(r.ToCurrencyID, rt.to);
        r.ExchangeRate = rt.rate;
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Lists the bulletins of the session's broker in the order they are stored. The fields of the
// request are not read.
void OnQryNotice(FrontCore& c, Session& s, const Frame& f)
{
    std::vector<CThostFtdcNoticeField> out;
    for (const auto& b : c.GetDesk().bulletins) {
        if (b.broker != Me(c, s).broker)
            continue;
        CThostFtdcNoticeField r{};
        Put(r.BrokerID, b.broker);
        Put(r.Content, b.text);
        // Taken before the push, so the labels run from 0 to 9 and the eleventh bulletin gets 0
        // again. They number this answer's rows and do not identify a bulletin.
        Put(r.SequenceLabel, std::to_string(out.size() % 10));
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Lists what PushTradingNotice stored for this account. A notice to a whole broker is stored once
// per account, so matching the account index is enough here.
void OnQryTradingNotice(FrontCore& c, Session& s, const Frame& f)
{
    std::vector<CThostFtdcTradingNoticeField> out;
    for (const auto& n : c.GetDesk().notices) {
        if (n.account != s.account)
            continue;
        CThostFtdcTradingNoticeField r{};
        Put(r.BrokerID, Get(n.rec.BrokerID));
        r.InvestorRange = '2';  // one investor
        Put(r.InvestorID, Get(n.rec.InvestorID));
        r.SequenceSeries = n.rec.SequenceSeries;
        Put(r.SendTime, Get(n.rec.SendTime));
        r.SequenceNo = n.rec.SequenceNo;
        Put(r.FieldContent, Get(n.rec.FieldContent));
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQueryToken(FrontCore& c, Session& s, const Frame& f)
{
    const AccountData& a = Me(c, s);
    // The answer repeats the query; the token follows as a notice.
    auto q = Copy<CThostFtdcQueryCFMMCTradingAccountTokenField>(f);
    c.Answer(s, f.kind, f.requestId, true, &q, 0);
    CThostFtdcCFMMCTradingAccountTokenField t{};
    Put(t.ParticipantID, a.broker);
    Put(t.AccountID, a.investor);
    // Advanced on every query, so two queries of one session get different keys and therefore
    // different tokens.
    t.KeyID = c.GetDesk().nextTokenKey++;
    // A one-time token of the session: not a secret of the account.
    char token[24];
    // Session id 26 and key 7 give "T0000001A000007". Even a key of ten digits makes only 19
    // characters, which fits the buffer.
    std::snprintf(token, sizeof token, "T%08X%06d", static_cast<unsigned>(s.sessionId), t.KeyID);
    Put(t.Token, token);
    // Sent to the asking session alone through Send; SendPrivate would also keep it for replay and
    // pass it to the account's other sessions.
    c.Send(s, K_RtnCFMMCTradingAccountToken, -1, true, &t, sizeof t, nullptr);
}

// Gives up to two rows for each combination of the account, one per leg that is still open. Only
// the combination id of the request filters; an empty one lists them all.
void OnQryCombineDetail(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryInvestorPositionCombineDetailField>(f);
    const Engine& e = c.GetEngine();
    const Account& a = c.GetEngine().Accounts()[static_cast<size_t>(s.account)];
    std::vector<CThostFtdcInvestorPositionCombineDetailField> out;
    for (const auto& cd : a.combos) {
        if (!Match(Get(q.CombInstrumentID), cd.combo))
            continue;
        const Instrument* combo = e.Data().FindInstrument(cd.combo);
        for (int leg = 0; leg < 2; ++leg) {
            const Instrument* ins = e.Data().FindInstrument(cd.legInstrument[leg]);
            // Only what is still open of the leg's own detail counts.
            int open = 0;
            // Starts at the previous settlement price, which holds for a detail carried over from
            // an earlier day. A detail opened today replaces it with its open price below.
            double basis = ins->preSettle;  // margined as the leg's own detail
            // A bought leg ('0') is held as a long position ('2') and a sold leg as a short one
            // ('3'). The key needs this form to find the leg's details.
            char posiDir = cd.legDirection[leg] == '0' ? '2' : '3';
            auto it = a.positions.find(Engine::PositionKey(cd.legInstrument[leg], posiDir, cd.hedge));
            if (it != a.positions.end())
                for (const auto& d : it->second.details)
                    if (d.tradeId == cd.legTradeId[leg]) {
                        open = d.volume;
                        if (d.today)
                            basis = d.openPrice;
                    }
            // A leg that has been closed, or whose detail is gone, gives no row, while the other
            // leg of the same combination can still be listed.
            if (open == 0)
                continue;
            const Product& p = e.ProductOf(*ins);
            double rate = posiDir == '2' ? p.longMarginByMoney : p.shortMarginByMoney;
            CThostFtdcInvestorPositionCombineDetailField r{};
            Put(r.TradingDay, e.Data().tradingDay);
            Put(r.OpenDate, cd.openDate);
            // Falls back to the leg's exchange when the combination itself is not among the
            // instruments.
            Put(r.ExchangeID, combo ? combo->exchange : ins->exchange);
            r.SettlementID = e.Data().settlementId;
            Put(r.BrokerID, a.data.broker);
            Put(r.InvestorID, a.data.investor);
            Put(r.ComTradeID, cd.comTradeId);
            Put(r.TradeID, cd.legTradeId[leg]);
            Put(r.InstrumentID, cd.legInstrument[leg]);
            r.HedgeFlag = cd.hedge;
            r.Direction = cd.legDirection[leg];
            r.TotalAmt = open;
            // Margin by money only. Two lots opened today at 4000 with multiplier 10 and rate 0.1
            // give 8000; carried over with a previous settlement of 3950 they give 7900.
            r.Margin = basis * open * p.multiplier * rate;
            r.ExchMargin = r.Margin;
            r.MarginRateByMoney = rate;
            r.LegID = leg;
            r.LegMultiple = 1;
            Put(r.CombInstrumentID, cd.combo);
            out.push_back(r);
        }
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

} // namespace

// Makes a separate notice for each matching account, stores it for the query and sends it to the
// account's sessions. An empty investor matches every account of the broker. Returns false when no
// account matched, and then nothing is stored or sent.
bool PushTradingNotice(FrontCore& c, const std::string& broker, const std::string& investor, const std::string& text)
{
    bool any = false;
    const auto& accounts = c.GetEngine().Data().accounts;
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].broker != broker || (!investor.empty() && accounts[i].investor != investor))
            continue;
        TradingNotice n;
        // The index in the accounts list, the same number a trader session holds as its account,
        // which is how OnQryTradingNotice finds the notice.
        n.account = static_cast<int>(i);
        Put(n.rec.BrokerID, broker);
        Put(n.rec.InvestorID, accounts[i].investor);
        Put(n.rec.SendTime, NowTime());
        // Put cuts a text that is too long for the field, so the stored and the sent notice are
        // shortened alike.
        Put(n.rec.FieldContent, text);
        n.rec.SequenceSeries = 1;
        // One counter serves all accounts: a notice to three investors takes three successive
        // numbers, and an investor can see gaps between his own.
        n.rec.SequenceNo = c.GetDesk().nextNoticeSeq++;
        c.GetDesk().notices.push_back(n);
        c.SendPrivate(n.account, K_RtnTradingNotice, &n.rec, sizeof n.rec, nullptr);
        any = true;
    }
    return any;
}

std::vector<RequestHandler> NoticeHandlers()
{
    const Side T = Side::Trader;
    // Every row requires a login because the handlers index the accounts with the session's
    // account. The sizes must match the structs the handlers copy, as Copy does not check the
    // length; for the maximum volume the assertion above ties the two structs together.
    return {
        {K_QueryMaxOrderVolume, "ReqQueryMaxOrderVolume", sizeof(CThostFtdcQueryMaxOrderVolumeField), T, true,
         OnQueryMaxOrderVolume},
        {K_QryInvestor, "ReqQryInvestor", sizeof(CThostFtdcQryInvestorField), T, true, OnQryInvestor},
        {K_QryExchangeRate, "ReqQryExchangeRate", sizeof(CThostFtdcQryExchangeRateField), T, true, OnQryExchangeRate},
        {K_QryNotice, "ReqQryNotice", sizeof(CThostFtdcQryNoticeField), T, true, OnQryNotice},
        {K_QryTradingNotice, "ReqQryTradingNotice", sizeof(CThostFtdcQryTradingNoticeField), T, true,
         OnQryTradingNotice},
        {K_QueryCFMMCTradingAccountToken, "ReqQueryCFMMCTradingAccountToken",
         sizeof(CThostFtdcQueryCFMMCTradingAccountTokenField), T, true, OnQueryToken},
        {K_QryInvestorPositionCombineDetail, "ReqQryInvestorPositionCombineDetail",
         sizeof(CThostFtdcQryInvestorPositionCombineDetailField), T, true, OnQryCombineDetail},
    };
}

} // namespace qm::ctpfront
