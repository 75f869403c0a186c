// Options: exercise orders (kept until the option closes), quote requests that
// reach the market-data subscribers, and the option rate queries.
#include <cstdio>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {

// True when the broker and investor named in a request are those of the account the session is
// logged in to, so one session cannot act for another account. The session's account number is
// used directly as an index into the data's accounts, so it must be valid before a handler runs.
bool SameDataAccount(FrontCore& c, Session& s, const std::string& broker, const std::string& investor)
{
    const AccountData& a = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    return broker == a.broker && investor == a.investor;
}

// Gives null both for an unknown id and for an instrument whose product is not an option.
// OnExecOrderInsert looks the id up separately so that it can report the two cases with different
// errors.
const Instrument* OptionOf(FrontCore& c, const std::string& id)
{
    const Instrument* ins = c.GetEngine().Data().FindInstrument(id);
    if (!ins || c.GetEngine().ProductOf(*ins).productClass != CtpProductClass::Options)
        return nullptr;
    return ins;
}

// Checks the request, takes a hold on the lots, then stores the order in the desk's list with
// result NotExecuted. Nothing is exercised here: RunExercises settles the order later, unless
// OnExecOrderAction cancels it first.
void OnExecOrderInsert(FrontCore& c, Session& s, const Frame& f)
{
    auto req = Copy<CThostFtdcInputExecOrderField>(f);
    Engine& e = c.GetEngine();
    std::string id = Get(req.InstrumentID);
    const Instrument* opt = OptionOf(c, id);
    // An unset hedge flag counts as speculation. The same value goes to the hold and into the
    // stored record, so a later release or exercise addresses the position the lots were taken
    // from.
    char hedge = req.HedgeFlag ? req.HedgeFlag : CtpHedgeFlag::Speculation;
    // HoldForExercise fills yd and td with the split of the held lots. They stay 0 for a request
    // of volume 0, which skips the hold.
    int err = 0, yd = 0, td = 0;
    // DCE abandons a whole position with an exercise of volume 0: it holds no lots.
    auto dceAbandon = [&](const std::string& exchange) {
        return exchange == "DCE" && req.ActionType == CtpExecActionType::Exercise;
    };
    // The order of the tests matters: opt is known to be non-null by the time its exchange is
    // read, and the hold comes last, so a request refused by an earlier test has taken no lots.
    // Volume 0 passes only as a DCE exercise; an abandon of volume 0 is a bad field on every
    // exchange.
    if (!SameDataAccount(c, s, Get(req.BrokerID), Get(req.InvestorID)))
        err = ERR_INVALID_LOGIN;
    else if (!e.Data().FindInstrument(id))
        err = ERR_INSTRUMENT_NOT_FOUND;
    else if (!opt)
        err = ERR_NOT_AN_OPTION;
    else if (req.ActionType != CtpExecActionType::Exercise && req.ActionType != CtpExecActionType::Abandon)
        err = ERR_BAD_FIELD;
    else if (req.Volume < 0 || (req.Volume == 0 && !dceAbandon(opt->exchange)))
        err = ERR_BAD_FIELD;
    else if (e.Status(id) == CtpInstrumentStatus::Closed)
        err = ERR_INSTRUMENT_NOT_TRADING;
    else if (req.Volume > 0)
        err = e.HoldForExercise(s.account, id, hedge, req.Volume, yd, td);
    // A refusal goes out twice, as the response to the requesting session and as an error notice
    // on the account's private flow, both carrying the request as it was received.
    if (err != 0) {
        c.Log("exercise of %s refused: error %d", id.c_str(), err);
        c.Answer(s, f.kind, f.requestId, true, &req, err);
        WireRspInfo info = MakeRspInfo(err);
        c.SendPrivate(s.account, K_ErrRtnExecOrderInsert, &req, sizeof req, &info);
        return;
    }
    Desk& d = c.GetDesk();
    ExecOrder x;
    x.account = s.account;
    // The split is kept with the order because ReleaseHold and Exercise need the same two numbers
    // again when the order ends.
    x.holdYd = yd;
    x.holdTd = td;
    CThostFtdcExecOrderField& r = x.rec;
    // Copies the bytes of all fields before ExchangeID in one go. This holds only while both
    // structs have the same fields in the same order up to that point; the fields after it are set
    // one by one below.
    std::memcpy(&r, &req, offsetof(CThostFtdcInputExecOrderField, ExchangeID));  // the common head
    r.HedgeFlag = hedge;
    r.PosiDirection = CtpPosiDirection::Long;
    char buf[16];
    // The number is right-aligned to twelve characters, so 7 becomes eleven blanks and a 7. Local
    // and system id are the same text, and the counter moves on so the next order gets a new one.
    std::snprintf(buf, sizeof buf, "%12d", d.nextExecId++);
    Put(r.ExecOrderLocalID, buf);
    Put(r.ExecOrderSysID, buf);
    Put(r.ExchangeID, opt->exchange);
    Put(r.ExchangeInstID, id);
    Put(r.ClientID, Get(req.InvestorID));
    r.OrderSubmitStatus = CtpOrderSubmitStatus::Accepted;
    Put(r.TradingDay, e.Data().tradingDay);
    r.SettlementID = e.Data().settlementId;
    Put(r.InsertDate, e.Data().tradingDay);
    Put(r.InsertTime, NowTime());
    r.ExecResult = CtpExecResult::NotExecuted;
    r.SequenceNo = d.nextExecId;
    r.FrontID = e.Data().frontId;
    r.SessionID = s.sessionId;
    Put(r.StatusMsg, std::string(Gbk("执行宣告已接受")));
    r.BrokerExecOrderSeq = d.nextExecId;
    Put(r.AccountID, Get(req.InvestorID));
    Put(r.CurrencyID, "CNY");
    // The list stores a copy. The reference r still points at the local x, so the log line and the
    // notice below do not depend on where the list keeps its elements.
    d.execOrders.push_back(x);
    c.Log("exercise order %s of %s: action %c volume %d offset %c direction %c reserve %c close %c",
          Get(r.ExecOrderSysID).c_str(), id.c_str(), req.ActionType, req.Volume, req.OffsetFlag ? req.OffsetFlag : '-',
          req.PosiDirection ? req.PosiDirection : '-', req.ReservePositionFlag ? req.ReservePositionFlag : '-',
          req.CloseFlag ? req.CloseFlag : '-');
    // As for orders, an accepted request is answered by its notice alone.
    c.SendPrivate(s.account, K_RtnExecOrder, &r, sizeof r, nullptr);
}

// Cancels a pending exercise order: finds it among the account's own orders, gives the held lots
// back and marks the record Canceled. The record stays in the list, so queries still show it.
void OnExecOrderAction(FrontCore& c, Session& s, const Frame& f)
{
    auto req = Copy<CThostFtdcInputExecOrderActionField>(f);
    Desk& d = c.GetDesk();
    int err = 0;
    ExecOrder* found = nullptr;
    if (!SameDataAccount(c, s, Get(req.BrokerID), Get(req.InvestorID))) {
        err = ERR_INVALID_LOGIN;
    } else if (req.ActionFlag != CtpActionFlag::Delete) {
        // Deleting is the one action supported; any other flag is refused before the list is
        // searched.
        err = ERR_UNSUPPORTED;
    } else {
        for (auto& x : d.execOrders) {
            if (x.account != s.account)
                continue;
            // An order reference counts only together with the front and session that issued it,
            // as two sessions may use the same reference. The system id is enough by itself. An
            // empty key in the request is skipped, otherwise it would match records where that
            // field is empty too.
            bool byRef = req.ExecOrderRef[0] && Get(x.rec.ExecOrderRef) == Get(req.ExecOrderRef) &&
                         x.rec.FrontID == req.FrontID && x.rec.SessionID == req.SessionID;
            bool bySys = req.ExecOrderSysID[0] && Get(x.rec.ExecOrderSysID) == Get(req.ExecOrderSysID);
            if (byRef || bySys)
                found = &x;
        }
        if (!found)
            err = ERR_EXEC_ORDER_NOT_FOUND;
        else if (found->rec.ExecResult != CtpExecResult::NotExecuted)
            err = ERR_UNSUITABLE_ORDER_STATUS;
    }
    if (err != 0) {
        c.Answer(s, f.kind, f.requestId, true, &req, err);
        // The error notice has a different struct from the request. The fields before UserID are
        // copied as one block, which needs the same layout in both structs up to there, and the
        // rest are filled by name; whatever is not set stays zero.
        CThostFtdcExecOrderActionField act{};
        std::memcpy(&act, &req, offsetof(CThostFtdcInputExecOrderActionField, UserID));  // the common head
        Put(act.ActionDate, c.GetEngine().Data().tradingDay);
        Put(act.ActionTime, NowTime());
        act.OrderActionStatus = 'c';
        Put(act.UserID, Get(req.UserID));
        act.ActionType = '1';
        Put(act.StatusMsg, ErrorText(err));
        Put(act.InstrumentID, Get(req.InstrumentID));
        WireRspInfo info = MakeRspInfo(err);
        c.SendPrivate(s.account, K_ErrRtnExecOrderAction, &act, sizeof act, &info);
        return;
    }
    // The lots must be released with the stored split before it is cleared on the next line;
    // clearing it first would release nothing and leave the lots held.
    c.GetEngine().ReleaseHold(s.account, Get(found->rec.InstrumentID), found->rec.HedgeFlag, found->holdYd,
                              found->holdTd);
    found->holdYd = found->holdTd = 0;
    // Any result other than NotExecuted makes RunExercises pass over the order and makes a second
    // cancel fail with ERR_UNSUITABLE_ORDER_STATUS.
    found->rec.ExecResult = CtpExecResult::Canceled;
    c.Log("exercise order %s cancelled", Get(found->rec.ExecOrderSysID).c_str());
    Put(found->rec.CancelTime, NowTime());
    Put(found->rec.StatusMsg, std::string(Gbk("执行宣告已撤销")));
    CThostFtdcExecOrderField r = found->rec;
    c.SendPrivate(s.account, K_RtnExecOrder, &r, sizeof r, nullptr);
}

// Lists the account's exercise orders that match all three filters, including cancelled and
// executed ones, since records are not removed when an order ends.
void OnQryExecOrder(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryExecOrderField>(f);
    std::vector<CThostFtdcExecOrderField> out;
    for (const auto& x : c.GetDesk().execOrders)
        if (x.account == s.account && Match(Get(q.InstrumentID), Get(x.rec.InstrumentID)) &&
            Match(Get(q.ExchangeID), Get(x.rec.ExchangeID)) && Match(Get(q.ExecOrderSysID), Get(x.rec.ExecOrderSysID)))
            out.push_back(x.rec);
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Validates a quote request and turns it into a notice handed to PublishForQuote. Nothing is
// stored, and the instrument need not be an option: any known one that is not closed is accepted.
void OnForQuoteInsert(FrontCore& c, Session& s, const Frame& f)
{
    auto req = Copy<CThostFtdcInputForQuoteField>(f);
    const Instrument* ins = c.GetEngine().Data().FindInstrument(Get(req.InstrumentID));
    int err = 0;
    if (!SameDataAccount(c, s, Get(req.BrokerID), Get(req.InvestorID)))
        err = ERR_INVALID_LOGIN;
    else if (!ins)
        err = ERR_INSTRUMENT_NOT_FOUND;
    else if (c.GetEngine().Status(ins->id) == CtpInstrumentStatus::Closed)
        err = ERR_INSTRUMENT_NOT_TRADING;
    if (err != 0) {
        c.Answer(s, f.kind, f.requestId, true, &req, err);
        WireRspInfo info = MakeRspInfo(err);
        c.SendPrivate(s.account, K_ErrRtnForQuoteInsert, &req, sizeof req, &info);
        return;
    }
    // As for orders, an accepted request gets no answer: the response and the error notice are
    // the refusal's (the terminal reads the response as a failure).
    CThostFtdcForQuoteRspField n{};
    Put(n.TradingDay, c.GetEngine().Data().tradingDay);
    Put(n.InstrumentID, ins->id);
    char buf[24];
    // The id comes from a counter on the desk, so requests from all sessions share one sequence.
    std::snprintf(buf, sizeof buf, "%d", c.GetDesk().nextForQuoteId++);
    Put(n.ForQuoteSysID, buf);
    Put(n.ForQuoteTime, NowTime());
    Put(n.ActionDay, NowDate());
    Put(n.ExchangeID, ins->exchange);
    PublishForQuote(c, n);
}

// Builds one row of per-lot costs for each option that matches the requested id. The instrument's
// underlying is looked up as well, because the minimum margin depends on the futures price and not
// on the option's.
void OnQryOptionTradeCost(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryOptionInstrTradeCostField>(f);
    const AccountData& a = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    std::vector<CThostFtdcOptionInstrTradeCostField> out;
    for (const auto& ins : c.GetEngine().Data().instruments) {
        if (c.GetEngine().ProductOf(ins).productClass != CtpProductClass::Options ||
            !Match(Get(q.InstrumentID), ins.id))
            continue;
        const Product& p = c.GetEngine().ProductOf(ins);
        const Instrument* under = c.GetEngine().Data().FindInstrument(ins.underlying);
        const Product& up = c.GetEngine().ProductOf(*under);
        CThostFtdcOptionInstrTradeCostField r{};
        Put(r.BrokerID, a.broker);
        Put(r.InvestorID, a.investor);
        Put(r.InstrumentID, ins.id);
        r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : CtpHedgeFlag::Speculation;
        // The per-lot margin includes the premium, which is taken out to leave the fixed part.
        // With a margin of 5000, a previous settlement of 80 and a multiplier of 10, the premium
        // is 800 and FixedMargin is 4200.
        double margin = c.GetEngine().OptionMarginPerLot(ins);
        double premium = ins.preSettle * p.multiplier;
        r.FixedMargin = margin - premium;
        // Half of the short margin on one lot of the underlying: with a previous settlement of
        // 4000, a multiplier of 10 and a rate of 0.08 this gives 0.5 * 4000 * 10 * 0.08 = 1600.
        r.MiniMargin = 0.5 * under->preSettle * up.multiplier * up.shortMarginByMoney;
        // The premium at the price the client asks about, or at the last price when it sends none.
        // An input of 85 with a multiplier of 10 gives 850.
        r.Royalty = (q.InputPrice > 0 ? q.InputPrice : ins.quote.last) * p.multiplier;
        r.ExchFixedMargin = r.FixedMargin;
        r.ExchMiniMargin = r.MiniMargin;
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Rates are kept per product, but the answer has one row per option, so options of the same
// product get equal rows that differ only in InstrumentID.
void OnQryOptionCommRate(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryOptionInstrCommRateField>(f);
    const AccountData& a = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    std::vector<CThostFtdcOptionInstrCommRateField> out;
    for (const auto& ins : c.GetEngine().Data().instruments) {
        const Product& p = c.GetEngine().ProductOf(ins);
        // The id in the query may name a single option or be the product id, which selects every
        // option of that product.
        if (p.productClass != CtpProductClass::Options ||
            !(Match(Get(q.InstrumentID), ins.id) || Get(q.InstrumentID) == ins.productId))
            continue;
        CThostFtdcOptionInstrCommRateField r{};
        Put(r.InstrumentID, ins.id);
        r.InvestorRange = '1';
        Put(r.BrokerID, a.broker);
        Put(r.InvestorID, a.investor);
        r.OpenRatioByMoney = p.openByMoney;
        r.OpenRatioByVolume = p.openByVolume;
        r.CloseRatioByMoney = p.closeByMoney;
        r.CloseRatioByVolume = p.closeByVolume;
        r.CloseTodayRatioByMoney = p.closeTodayByMoney;
        r.CloseTodayRatioByVolume = p.closeTodayByVolume;
        // Products carry no separate rate for exercising, so the closing rates are reported for
        // it.
        r.StrikeRatioByMoney = p.closeByMoney;
        r.StrikeRatioByVolume = p.closeByVolume;
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

} // namespace

// The underlying's open at the strike, as the exchange reports an exercise: a trade of type
// option execution.
void FrontCore::SendExerciseTrade(const ExecOrder& x)
{
    const Instrument* opt = m_engine->Data().FindInstrument(Get(x.rec.InstrumentID));
    // The volume is read from the held lots and not from the request, so this has to run before
    // RunExercises clears them.
    const int volume = x.holdYd + x.holdTd;
    // A DCE exercise of volume 0 holds no lots and ends here: giving up a position opens nothing
    // in the underlying.
    if (!opt || volume <= 0)
        return;
    const AccountData& a = m_engine->Data().accounts[static_cast<size_t>(x.account)];
    CThostFtdcTradeField t{};
    Put(t.BrokerID, a.broker);
    Put(t.InvestorID, a.investor);
    Put(t.InstrumentID, opt->underlying);
    Put(t.ExchangeID, opt->exchange);
    // The prefix marks the trade id as coming from an exercise, while OrderSysID below holds the
    // plain id and leads back to the exercise order.
    Put(t.TradeID, "E" + Get(x.rec.ExecOrderSysID));
    // Exercising a call ('1') buys the underlying ('0'); exercising a put sells it ('1').
    t.Direction = opt->optionsType == '1' ? '0' : '1';
    Put(t.OrderSysID, Get(x.rec.ExecOrderSysID));
    Put(t.ClientID, a.investor);
    t.TradingRole = '1';
    Put(t.ExchangeInstID, opt->underlying);
    t.OffsetFlag = '0';
    t.HedgeFlag = x.rec.HedgeFlag;
    t.Price = opt->strike;
    t.Volume = volume;
    Put(t.TradeDate, m_engine->Data().tradingDay);
    Put(t.TradeTime, NowTime());
    t.TradeType = '1';  // option execution
    Put(t.TradingDay, m_engine->Data().tradingDay);
    t.SettlementID = m_engine->Data().settlementId;
    SendPrivate(x.account, K_RtnTrade, &t, sizeof t, nullptr);
}

// Settles all orders still pending on one option, of every account. An exercise is carried out by
// the engine and reported as a trade, an abandon only gives its lots back. A second call for the
// same option finds no NotExecuted record left and does nothing.
void FrontCore::RunExercises(const std::string& option)
{
    for (auto& x : m_desk.execOrders) {
        if (Get(x.rec.InstrumentID) != option || x.rec.ExecResult != CtpExecResult::NotExecuted)
            continue;
        if (x.rec.ActionType == CtpExecActionType::Exercise) {
            m_engine->Exercise(x.account, option, x.rec.HedgeFlag, x.holdYd, x.holdTd);
            SendExerciseTrade(x);
        } else
            m_engine->ReleaseHold(x.account, option, x.rec.HedgeFlag, x.holdYd, x.holdTd);
        // Cleared only after the engine and SendExerciseTrade have used the split, so the finished
        // order no longer claims any lots.
        x.holdYd = x.holdTd = 0;
        // An abandon ends as Succeeded too; only ActionType, Volume and the status text tell it
        // from an exercise.
        x.rec.ExecResult = CtpExecResult::Succeeded;
        // A DCE exercise of volume 0 gets the abandon text although its action type is Exercise.
        const bool exercised = x.rec.ActionType == CtpExecActionType::Exercise && x.rec.Volume > 0;
        Put(x.rec.StatusMsg, std::string(Gbk(exercised ? "执行成功" : "放弃执行成功")));
        Log("exercise order %s of %s executed", Get(x.rec.ExecOrderSysID).c_str(), option.c_str());
        CThostFtdcExecOrderField r = x.rec;
        SendPrivate(x.account, K_RtnExecOrder, &r, sizeof r, nullptr);
    }
}

// Each row ties a request kind to its name, body size, side and handler. The size must be that of
// the struct the handler copies from the frame, so change both together.
std::vector<RequestHandler> OptionHandlers()
{
    const Side T = Side::Trader;
    return {
        {K_ExecOrderInsert, "ReqExecOrderInsert", sizeof(CThostFtdcInputExecOrderField), T, true, OnExecOrderInsert},
        {K_ExecOrderAction, "ReqExecOrderAction", sizeof(CThostFtdcInputExecOrderActionField), T, true,
         OnExecOrderAction},
        {K_QryExecOrder, "ReqQryExecOrder", sizeof(CThostFtdcQryExecOrderField), T, true, OnQryExecOrder},
        {K_ForQuoteInsert, "ReqForQuoteInsert", sizeof(CThostFtdcInputForQuoteField), T, true, OnForQuoteInsert},
        {K_QryOptionInstrTradeCost, "ReqQryOptionInstrTradeCost", sizeof(CThostFtdcQryOptionInstrTradeCostField), T,
         true, OnQryOptionTradeCost},
        {K_QryOptionInstrCommRate, "ReqQryOptionInstrCommRate", sizeof(CThostFtdcQryOptionInstrCommRateField), T, true,
         OnQryOptionCommRate},
    };
}

} // namespace qm::ctpfront
