// Parked orders and parked order actions: kept on the front and sent into the
// market when their instrument's trading state next turns continuous.
#include <cstdio>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {

// The lengths are capped at 11 and 13 bytes, so an id that fills its field without a closing zero
// is still compared without reading into the next field.
bool SameAccount(FrontCore& c, Session& s, const char* broker, const char* investor)
{
    const AccountData& a = c.GetEngine().Data().accounts[static_cast<size_t>(s.account)];
    return std::string(broker, strnlen(broker, 11)) == a.broker && std::string(investor, strnlen(investor, 13)) == a.investor;
}

// Advances the caller's counter and returns the old value right-aligned to twelve characters, so
// 42 becomes ten blanks followed by 42.
std::string NextId(int& counter)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%12d", counter++);
    return buf;
}

// Keeps an order for ReleaseParked to send later. Only the account, instrument, volume and
// direction are checked now; the instrument may be closed, and price or offset are passed on as
// given when the order is entered.
void OnParkedOrderInsert(FrontCore& c, Session& s, const Frame& f)
{
    auto rec = Copy<CThostFtdcParkedOrderField>(f);
    int err = 0;
    const Instrument* ins = c.GetEngine().Data().FindInstrument(Get(rec.InstrumentID));
    if (!SameAccount(c, s, rec.BrokerID, rec.InvestorID))
        err = ERR_INVALID_LOGIN;
    else if (!ins)
        err = ERR_INSTRUMENT_NOT_FOUND;
    else if (rec.VolumeTotalOriginal <= 0 || (rec.Direction != '0' && rec.Direction != '1'))
        err = ERR_BAD_FIELD;
    if (err != 0) {
        // Unlike a refused exercise order, a refused parked order produces the response alone and
        // no private notice.
        c.Answer(s, f.kind, f.requestId, true, &rec, err);
        return;
    }
    Desk& d = c.GetDesk();
    // The exchange is taken from the instrument and replaces whatever the client sent, so the
    // exchange filter of OnQryParkedOrder works on the real one.
    Put(rec.ExchangeID, ins->exchange);
    Put(rec.ParkedOrderID, NextId(d.nextParkedId));
    rec.UserType = '0';
    rec.Status = CtpParkedOrderStatus::NotSent;
    // The client supplied the whole record, so status and error fields are reset here; otherwise
    // its own values would show up in later queries.
    rec.ErrorID = 0;
    std::memset(rec.ErrorMsg, 0, sizeof rec.ErrorMsg);
    // The front and session of the parking client are stored because the order is later entered
    // under them, possibly after that session has ended.
    d.parked.push_back(ParkedOrder{s.account, c.GetEngine().Data().frontId, s.sessionId, rec});
    c.Log("parked order %s of %s kept", Get(rec.ParkedOrderID).c_str(), Get(rec.InstrumentID).c_str());
    // The answer returns the completed record, which is how the client learns the ParkedOrderID it
    // needs to remove the order.
    c.Answer(s, f.kind, f.requestId, true, &rec, 0);
}

// Keeps a cancel request for later. Whether the target order exists is not checked here: it is
// looked up only when the action is released.
void OnParkedOrderAction(FrontCore& c, Session& s, const Frame& f)
{
    auto rec = Copy<CThostFtdcParkedOrderActionField>(f);
    int err = 0;
    if (!SameAccount(c, s, rec.BrokerID, rec.InvestorID))
        err = ERR_INVALID_LOGIN;
    else if (rec.ActionFlag != CtpActionFlag::Delete)
        err = ERR_UNSUPPORTED;
    else if (!rec.OrderRef[0] && !rec.OrderSysID[0])
        err = ERR_BAD_FIELD;
    if (err != 0) {
        c.Answer(s, f.kind, f.requestId, true, &rec, err);
        return;
    }
    Desk& d = c.GetDesk();
    // Here an exchange sent by the client is kept and only an empty one is filled in. An unknown
    // instrument is no error; it leaves the exchange empty.
    if (!rec.ExchangeID[0]) {
        const Instrument* ins = c.GetEngine().Data().FindInstrument(Get(rec.InstrumentID));
        if (ins)
            Put(rec.ExchangeID, ins->exchange);
    }
    // Orders and actions draw from the same counter, so a parked order and a parked action never
    // share an id.
    Put(rec.ParkedOrderActionID, NextId(d.nextParkedId));
    rec.UserType = '0';
    rec.Status = CtpParkedOrderStatus::NotSent;
    // No session is stored beside the record, because its FrontID and SessionID fields already
    // name the order to cancel.
    d.parkedActions.push_back(ParkedAction{s.account, rec});
    c.Answer(s, f.kind, f.requestId, true, &rec, 0);
}

// Marks the order Deleted instead of erasing it, so it still appears in queries while
// ReleaseParked passes over it. Removing it a second time, or after it was sent, gives
// ERR_UNSUITABLE_ORDER_STATUS.
void OnRemoveParkedOrder(FrontCore& c, Session& s, const Frame& f)
{
    auto rec = Copy<CThostFtdcRemoveParkedOrderField>(f);
    int err = ERR_PARKED_NOT_FOUND;
    for (auto& p : c.GetDesk().parked)
        if (p.account == s.account && Get(p.rec.ParkedOrderID) == Get(rec.ParkedOrderID)) {
            err = p.rec.Status == CtpParkedOrderStatus::NotSent ? 0 : ERR_UNSUITABLE_ORDER_STATUS;
            if (err == 0)
                p.rec.Status = CtpParkedOrderStatus::Deleted;
        }
    c.Answer(s, f.kind, f.requestId, true, &rec, err);
}

// Works on parked actions as OnRemoveParkedOrder does on parked orders, with the same statuses and
// errors.
void OnRemoveParkedOrderAction(FrontCore& c, Session& s, const Frame& f)
{
    auto rec = Copy<CThostFtdcRemoveParkedOrderActionField>(f);
    int err = ERR_PARKED_NOT_FOUND;
    for (auto& p : c.GetDesk().parkedActions)
        if (p.account == s.account && Get(p.rec.ParkedOrderActionID) == Get(rec.ParkedOrderActionID)) {
            err = p.rec.Status == CtpParkedOrderStatus::NotSent ? 0 : ERR_UNSUITABLE_ORDER_STATUS;
            if (err == 0)
                p.rec.Status = CtpParkedOrderStatus::Deleted;
        }
    c.Answer(s, f.kind, f.requestId, true, &rec, err);
}

// Returns sent and deleted orders as well as waiting ones; Status and ErrorID in each row tell
// what became of it.
void OnQryParkedOrder(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryParkedOrderField>(f);
    std::vector<CThostFtdcParkedOrderField> out;
    for (const auto& p : c.GetDesk().parked)
        if (p.account == s.account && Match(Get(q.InstrumentID), Get(p.rec.InstrumentID)) &&
            Match(Get(q.ExchangeID), Get(p.rec.ExchangeID)))
            out.push_back(p.rec);
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryParkedOrderAction(FrontCore& c, Session& s, const Frame& f)
{
    auto q = Copy<CThostFtdcQryParkedOrderActionField>(f);
    std::vector<CThostFtdcParkedOrderActionField> out;
    for (const auto& p : c.GetDesk().parkedActions)
        if (p.account == s.account && Match(Get(q.InstrumentID), Get(p.rec.InstrumentID)) &&
            Match(Get(q.ExchangeID), Get(p.rec.ExchangeID)))
            out.push_back(p.rec);
    c.AnswerList(s, f.kind, f.requestId, out);
}

// The session of an account that parked with (front, session), when it is still there.
Session* SessionOf(FrontCore& c, int account, int sessionId)
{
    // Stays null when the session is gone. Only trader sessions are considered, so a market-data
    // session of the same account is not picked.
    Session* found = nullptr;
    c.ForEachSession([&](Session& s) {
        if (s.side == Side::Trader && s.account == account && s.sessionId == sessionId)
            found = &s;
    });
    return found;
}

} // namespace

// Sends whatever waits on the instruments in opened. Orders go before actions, so a parked cancel
// can reach an order released in the same pass.
void ReleaseParked(FrontCore& c, const std::set<std::string>& opened)
{
    Desk& d = c.GetDesk();
    // Goes by index because the element is fetched again after EnterOrder; no reference into the
    // list has to survive that call.
    for (size_t i = 0; i < d.parked.size(); ++i) {
        ParkedOrder& p = d.parked[i];
        if (p.rec.Status != CtpParkedOrderStatus::NotSent || !opened.count(Get(p.rec.InstrumentID)))
            continue;
        // The order is built twice from the record: req in the form a client would have sent, and
        // in as the engine's input with defaults filled in.
        const CThostFtdcParkedOrderField& r = p.rec;
        CThostFtdcInputOrderField req{};
        Put(req.BrokerID, Get(r.BrokerID));
        Put(req.InvestorID, Get(r.InvestorID));
        Put(req.InstrumentID, Get(r.InstrumentID));
        Put(req.OrderRef, Get(r.OrderRef));
        Put(req.UserID, Get(r.UserID));
        req.OrderPriceType = r.OrderPriceType;
        req.Direction = r.Direction;
        std::memcpy(req.CombOffsetFlag, r.CombOffsetFlag, sizeof req.CombOffsetFlag);
        std::memcpy(req.CombHedgeFlag, r.CombHedgeFlag, sizeof req.CombHedgeFlag);
        req.LimitPrice = r.LimitPrice;
        req.VolumeTotalOriginal = r.VolumeTotalOriginal;
        req.TimeCondition = r.TimeCondition;
        req.VolumeCondition = r.VolumeCondition;
        req.MinVolume = r.MinVolume;
        // The wait is over once the order is released, so it is entered without any further
        // condition, whatever the record says.
        req.ContingentCondition = CtpContingentCondition::Immediately;
        req.ForceCloseReason = r.ForceCloseReason;
        req.RequestID = r.RequestID;
        OrderInput in;
        in.instrument = Get(r.InstrumentID);
        in.orderRef = Get(r.OrderRef);
        in.userId = Get(r.UserID);
        in.direction = r.Direction;
        // The engine gets a forced close as a plain close, while req keeps the flag the client
        // sent.
        in.offset = r.CombOffsetFlag[0] == CtpOffsetFlag::ForceClose ? CtpOffsetFlag::Close : r.CombOffsetFlag[0];
        in.hedge = r.CombHedgeFlag[0] ? r.CombHedgeFlag[0] : CtpHedgeFlag::Speculation;
        in.priceType = r.OrderPriceType;
        in.timeCondition = r.TimeCondition;
        in.volumeCondition = r.VolumeCondition ? r.VolumeCondition : CtpVolumeCondition::AnyVolume;
        in.limitPrice = r.LimitPrice;
        in.volume = r.VolumeTotalOriginal;
        in.minVolume = r.MinVolume;
        in.requestId = r.RequestID;
        in.frontId = p.frontId;
        in.sessionId = p.sessionId;
        int account = p.account, sessionId = p.sessionId;
        // The session may be null here. The order still belongs to the account and carries the
        // stored front and session numbers.
        int err = c.EnterOrder(SessionOf(c, account, sessionId), account, in, req, r.RequestID);
        ParkedOrder& after = c.GetDesk().parked[i];
        // Set to Sent even when entry failed, so each order is tried once. A refusal shows as Sent
        // with a non-zero ErrorID and its text.
        after.rec.Status = CtpParkedOrderStatus::Sent;
        after.rec.ErrorID = err;
        if (err)
            Put(after.rec.ErrorMsg, ErrorText(err));
        c.Log("parked order %s sent (error %d)", Get(after.rec.ParkedOrderID).c_str(), err);
    }
    for (size_t i = 0; i < d.parkedActions.size(); ++i) {
        ParkedAction& p = d.parkedActions[i];
        if (p.rec.Status != CtpParkedOrderStatus::NotSent || !opened.count(Get(p.rec.InstrumentID)))
            continue;
        const CThostFtdcParkedOrderActionField& r = p.rec;
        CThostFtdcInputOrderActionField req{};
        Put(req.BrokerID, Get(r.BrokerID));
        Put(req.InvestorID, Get(r.InvestorID));
        req.OrderActionRef = r.OrderActionRef;
        Put(req.OrderRef, Get(r.OrderRef));
        req.RequestID = r.RequestID;
        // These name the session that placed the order to be cancelled, not the one that parked
        // the action.
        req.FrontID = r.FrontID;
        req.SessionID = r.SessionID;
        Put(req.ExchangeID, Get(r.ExchangeID));
        Put(req.OrderSysID, Get(r.OrderSysID));
        req.ActionFlag = r.ActionFlag;
        Put(req.UserID, Get(r.UserID));
        Put(req.InstrumentID, Get(r.InstrumentID));
        int account = p.account;
        // No session is passed, so the outcome is recorded in the parked action's error fields
        // below.
        int err = c.CancelOrder(nullptr, account, req, K_OrderAction, r.RequestID);
        ParkedAction& after = c.GetDesk().parkedActions[i];
        after.rec.Status = CtpParkedOrderStatus::Sent;
        after.rec.ErrorID = err;
        if (err)
            Put(after.rec.ErrorMsg, ErrorText(err));
    }
}

// As in the option table, each size must match the struct its handler copies.
std::vector<RequestHandler> ParkedHandlers()
{
    const Side T = Side::Trader;
    return {
        {K_ParkedOrderInsert, "ReqParkedOrderInsert", sizeof(CThostFtdcParkedOrderField), T, true, OnParkedOrderInsert},
        {K_ParkedOrderAction, "ReqParkedOrderAction", sizeof(CThostFtdcParkedOrderActionField), T, true,
         OnParkedOrderAction},
        {K_RemoveParkedOrder, "ReqRemoveParkedOrder", sizeof(CThostFtdcRemoveParkedOrderField), T, true,
         OnRemoveParkedOrder},
        {K_RemoveParkedOrderAction, "ReqRemoveParkedOrderAction", sizeof(CThostFtdcRemoveParkedOrderActionField), T,
         true, OnRemoveParkedOrderAction},
        {K_QryParkedOrder, "ReqQryParkedOrder", sizeof(CThostFtdcQryParkedOrderField), T, true, OnQryParkedOrder},
        {K_QryParkedOrderAction, "ReqQryParkedOrderAction", sizeof(CThostFtdcQryParkedOrderActionField), T, true,
         OnQryParkedOrderAction},
    };
}

} // namespace qm::ctpfront
