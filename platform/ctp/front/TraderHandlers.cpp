// Trader requests of the simulated front: authentication, login, settlement,
// orders, cancels and the queries.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Day.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"
#include "platform/ctp/front/Sha256.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {

// Answers the trader side's requests. TraderHandlers ties each request kind to its record size and
// handler; a handler views the frame through Rec, finds the account through the session and
// replies with Answer or AnswerList. Orders and cancels pass through FrontCore::EnterOrder and
// CancelOrder to the engine, whose events PublishEvent turns into private notices. An accepted
// login sets the session's account, on which the handlers using AccountOf depend; logout takes it
// away again. Rec casts without a check, so the size in the table must belong to the type the
// handler reads.
template <class T>
const T& Rec(const Frame& f)
{
    return *reinterpret_cast<const T*>(f.Record());
}

// OnQryTradingCode gives one trading code for each of these. An exchange missing here yields no
// code, even if the data has instruments of it.
const char* kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};

// Needs a session with an accepted login: after a logout s.account is -1, which the cast would
// turn into a huge index.
Account& AccountOf(FrontCore& c, Session& s) { return c.GetEngine().Accounts()[static_cast<size_t>(s.account)]; }

// The client writes the broker and investor into its order requests itself. Comparing them with
// the session's account keeps a session from trading under another name.
bool SameAccount(FrontCore& c, Session& s, const std::string& broker, const std::string& investor)
{
    const Account& a = AccountOf(c, s);
    return broker == a.data.broker && investor == a.data.investor;
}

// ---- Records from the engine ----

CThostFtdcOrderField OrderRecord(FrontCore& c, const Order& o)
{
    const Engine& e = c.GetEngine();
    const Account& a = c.GetEngine().Accounts()[static_cast<size_t>(o.account)];
    // Zeroed first, so that fields not set below go out empty and CombOffsetFlag and CombHedgeFlag
    // end after their single character.
    CThostFtdcOrderField r{};
    Put(r.BrokerID, a.data.broker);
    Put(r.InvestorID, a.data.investor);
    Put(r.InstrumentID, o.in.instrument);
    Put(r.OrderRef, o.in.orderRef);
    Put(r.UserID, o.in.userId);
    r.OrderPriceType = o.in.priceType;
    r.Direction = o.in.direction;
    r.CombOffsetFlag[0] = o.in.offset;
    r.CombHedgeFlag[0] = o.in.hedge;
    r.LimitPrice = o.in.limitPrice;
    r.VolumeTotalOriginal = o.in.volume;
    r.TimeCondition = o.in.timeCondition;
    r.VolumeCondition = o.in.volumeCondition;
    r.MinVolume = o.in.minVolume;
    r.ContingentCondition = o.in.contingent;
    r.StopPrice = o.in.stopPrice;
    r.ForceCloseReason = CtpForceCloseReason::NotForceClose;
    r.RequestID = o.in.requestId;
    Put(r.OrderLocalID, o.localId);
    Put(r.ExchangeID, o.exchange);
    // The front has no separate client codes; the investor id serves as one here, in the trade
    // record and in the trading code query.
    Put(r.ClientID, a.data.investor);
    Put(r.ExchangeInstID, o.in.instrument);
    r.OrderSubmitStatus = o.submitStatus;
    Put(r.TradingDay, e.Data().tradingDay);
    r.SettlementID = e.Data().settlementId;
    Put(r.OrderSysID, o.orderSysId);
    r.OrderSource = '0';
    r.OrderStatus = o.status;
    r.OrderType = o.in.contingent == CtpContingentCondition::Immediately ? CtpOrderType::Normal
                                                                         : CtpOrderType::Conditional;
    r.VolumeTraded = o.traded;
    r.VolumeTotal = o.Remaining();
    Put(r.InsertDate, o.insertDate);
    Put(r.InsertTime, o.insertTime);
    Put(r.UpdateTime, o.updateTime);
    Put(r.CancelTime, o.cancelTime);
    r.SequenceNo = o.sequenceNo;
    // Front id, session id and order reference together identify an order to its client.
    // CancelOrder searches by the same three values.
    r.FrontID = o.in.frontId;
    r.SessionID = o.in.sessionId;
    Put(r.StatusMsg, o.statusMsg);
    r.BrokerOrderSeq = o.brokerSeq;
    Put(r.CurrencyID, "CNY");
    return r;
}

CThostFtdcTradeField TradeRecord(FrontCore& c, const Trade& t)
{
    const Engine& e = c.GetEngine();
    const Account& a = c.GetEngine().Accounts()[static_cast<size_t>(t.account)];
    // Relies on t.order being a valid index into the engine's orders, which Load checks for
    // restored trades.
    const Order& o = e.Orders()[static_cast<size_t>(t.order)];
    CThostFtdcTradeField r{};
    Put(r.BrokerID, a.data.broker);
    Put(r.InvestorID, a.data.investor);
    // A trade may carry its own instrument and direction. Where it leaves them empty or zero,
    // those of the order apply.
    const std::string& instrument = t.instrument.empty() ? o.in.instrument : t.instrument;
    Put(r.InstrumentID, instrument);
    Put(r.OrderRef, o.in.orderRef);
    Put(r.UserID, o.in.userId);
    Put(r.ExchangeID, o.exchange);
    Put(r.TradeID, t.tradeId);
    r.Direction = t.direction ? t.direction : o.in.direction;
    Put(r.OrderSysID, o.orderSysId);
    Put(r.ClientID, a.data.investor);
    r.TradingRole = '1';
    Put(r.ExchangeInstID, instrument);
    r.OffsetFlag = t.offset;
    r.HedgeFlag = o.in.hedge;
    r.Price = t.price;
    r.Volume = t.volume;
    Put(r.TradeDate, t.tradeDate);
    Put(r.TradeTime, t.tradeTime);
    r.TradeType = t.tradeType;
    r.PriceSource = '0';
    Put(r.OrderLocalID, o.localId);
    r.SequenceNo = t.sequenceNo;
    Put(r.TradingDay, e.Data().tradingDay);
    r.SettlementID = e.Data().settlementId;
    r.BrokerOrderSeq = o.brokerSeq;
    r.TradeSource = '0';
    return r;
}

// The order records are built from the order inside the event, not from a new lookup in the
// engine. For a trade, TradeRecord does look up the order by its index. Any event that is neither
// a refused conditional order nor an order change is treated as a trade.
void PublishEvent(FrontCore& c, const EngineEvent& ev)
{
    if (ev.type == EngineEvent::ConditionalRefused) {
        CThostFtdcOrderField o = OrderRecord(c, ev.order);
        CThostFtdcErrorConditionalOrderField r{};
        // Guards the memcpy below: if either struct changes so that the tail no longer sits at
        // this distance, the build stops instead of sending shifted fields.
        static_assert(offsetof(CThostFtdcOrderField, IsSwapOrder) == offsetof(CThostFtdcErrorConditionalOrderField, IsSwapOrder) - 88,
                      "the error record is the order record with the error inserted");
        // Everything up to RelativeOrderSysID is laid out as in the order record.
        std::memcpy(&r, &o, offsetof(CThostFtdcOrderField, reserved1));
        // From here on the two layouts differ, because the error fields push the rest back. The
        // remaining fields are therefore filled one at a time.
        r.ErrorID = ev.errorId;
        Put(r.ErrorMsg, std::string(ErrorText(ev.errorId)));
        r.IsSwapOrder = o.IsSwapOrder;
        std::memcpy(r.BranchID, o.BranchID, sizeof r.BranchID);
        std::memcpy(r.InvestUnitID, o.InvestUnitID, sizeof r.InvestUnitID);
        std::memcpy(r.AccountID, o.AccountID, sizeof r.AccountID);
        std::memcpy(r.CurrencyID, o.CurrencyID, sizeof r.CurrencyID);
        std::memcpy(r.IPAddress, o.IPAddress, sizeof r.IPAddress);
        std::memcpy(r.MacAddress, o.MacAddress, sizeof r.MacAddress);
        c.SendPrivate(ev.order.account, K_RtnErrorConditionalOrder, &r, sizeof r, nullptr);
        return;
    }
    if (ev.type == EngineEvent::OrderChanged) {
        CThostFtdcOrderField r = OrderRecord(c, ev.order);
        c.SendPrivate(ev.order.account, K_RtnOrder, &r, sizeof r, nullptr);
    } else {
        CThostFtdcTradeField r = TradeRecord(c, ev.trade);
        c.SendPrivate(ev.trade.account, K_RtnTrade, &r, sizeof r, nullptr);
    }
}

// ---- Login ----

void OnAuthenticate(FrontCore& c, Session& s, const Frame& f)
{
    // Proves the client program for an account, not the user's password. Success is only noted in
    // the session, and OnUserLogin asks for it when the account requires it.
    const auto& req = Rec<CThostFtdcReqAuthenticateField>(f);
    CThostFtdcRspAuthenticateField rsp{};
    Put(rsp.BrokerID, Get(req.BrokerID));
    Put(rsp.UserID, Get(req.UserID));
    Put(rsp.UserProductInfo, Get(req.UserProductInfo));
    int a = c.GetEngine().Data().FindAccount(Get(req.BrokerID), Get(req.UserID));
    bool ok = false;
    if (a >= 0) {
        const AccountData& ad = c.GetEngine().Data().accounts[static_cast<size_t>(a)];
        // Both the application id and one of the account's code hashes must fit. An account
        // without hashes cannot pass, since ok starts false.
        if (Get(req.AppID) == ad.appId)
            for (const auto& h : ad.authCodeHashes)
                ok = ok || CheckSecret(h, Get(req.AuthCode));
    }
    if (ok)
        s.authAccount = a;
    // The code itself is masked in the log. OnUserLogin does the same with the password.
    c.Log("authenticate broker=%s user=%s app=%s code=****** %s", Get(req.BrokerID).c_str(), Get(req.UserID).c_str(),
          Get(req.AppID).c_str(), ok ? "passed" : "refused");
    // An unknown account, a wrong application id and a wrong code give the same error, so the
    // answer does not tell which it was.
    c.Answer(s, f.kind, f.requestId, true, &rsp, ok ? 0 : ERR_AUTH_FAILED);
}

// The clock is read once, so the login time and the exchanges' times agree. The record carries the
// session id as it stands, so an accepted login must assign one before calling this.
CThostFtdcRspUserLoginField LoginRecord(FrontCore& c, Session& s, const std::string& broker, const std::string& user)
{
    const FrontData& d = c.GetEngine().Data();
    CThostFtdcRspUserLoginField rsp{};
    std::string now = NowTime();
    Put(rsp.TradingDay, d.tradingDay);
    Put(rsp.LoginTime, now);
    Put(rsp.BrokerID, broker);
    Put(rsp.UserID, user);
    Put(rsp.SystemName, d.systemName);
    rsp.FrontID = d.frontId;
    rsp.SessionID = s.sessionId;
    Put(rsp.SHFETime, now);
    Put(rsp.DCETime, now);
    Put(rsp.CZCETime, now);
    Put(rsp.FFEXTime, now);
    Put(rsp.INETime, now);
    return rsp;
}

void OnUserLogin(FrontCore& c, Session& s, const Frame& f)
{
    const auto& req = Rec<CThostFtdcReqUserLoginField>(f);
    std::string broker = Get(req.BrokerID), user = Get(req.UserID);
    int a = c.GetEngine().Data().FindAccount(broker, user);
    int err = 0;
    // Testing a < 0 first keeps the index valid. An unknown user and a wrong password give the
    // same error, and the checks that reveal more about the account come only after the password
    // has passed.
    if (a < 0 || !CheckSecret(c.GetEngine().Data().accounts[static_cast<size_t>(a)].passwordHash, Get(req.Password)))
        err = ERR_INVALID_LOGIN;
    else if (c.GetEngine().Data().accounts[static_cast<size_t>(a)].requireAuth && s.authAccount != a)
        err = ERR_NOT_AUTHENTICATED;
    else if (c.GetEngine().Data().accounts[static_cast<size_t>(a)].loginAnswer != 0)
        err = c.GetEngine().Data().accounts[static_cast<size_t>(a)].loginAnswer;  // only a password change follows
    if (err == 0) {
        // A second login over the same session keeps its id, so orders entered earlier can still
        // be cancelled by front, session and reference.
        if (s.sessionId == 0)
            s.sessionId = c.NextSessionId();
        s.account = a;
    }
    CThostFtdcRspUserLoginField rsp = LoginRecord(c, s, broker, user);
    if (err == 0) {
        char ref[16];
        // Tells the client the highest order reference the account has on record. It is read only
        // after an accepted login, because AccountOf needs s.account.
        std::snprintf(ref, sizeof ref, "%d", AccountOf(c, s).maxOrderRef);
        Put(rsp.MaxOrderRef, ref);
    }
    c.Log("trader login broker=%s user=%s password=****** %s (error %d)", broker.c_str(), user.c_str(),
          err ? "refused" : "accepted", err);
    // The answer goes out before the replay, so the client knows its session id before notices of
    // earlier orders and trades arrive.
    c.Answer(s, f.kind, f.requestId, true, &rsp, err);
    if (err == 0) {
        c.ReplayPrivate(s);
        if (s.hello.publicResume != 2)  // the public flow from its start: the states so far
            c.SendAllStatuses(s);
    }
}

void OnUserLogout(FrontCore& c, Session& s, const Frame& f)
{
    CThostFtdcUserLogoutField rsp = Copy<CThostFtdcUserLogoutField>(f);
    // Only the account is taken from the session. Its id stays, and a new login over the same
    // session goes on with it.
    s.account = -1;
    c.Answer(s, f.kind, f.requestId, true, &rsp, 0);
}

// ---- Settlement ----

void OnQrySettlementInfoConfirm(FrontCore& c, Session& s, const Frame& f)
{
    const Account& a = AccountOf(c, s);
    std::vector<CThostFtdcSettlementInfoConfirmField> out;
    // An account that has not confirmed gets an empty list, which is how a client learns that it
    // still has to confirm.
    if (a.confirmed) {
        CThostFtdcSettlementInfoConfirmField r{};
        Put(r.BrokerID, a.data.broker);
        Put(r.InvestorID, a.data.investor);
        Put(r.ConfirmDate, a.confirmDate);
        Put(r.ConfirmTime, a.confirmTime);
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnSettlementInfoConfirm(FrontCore& c, Session& s, const Frame& f)
{
    // A reference, so the record built below shows the date and time the account holds after
    // Confirm. The account comes from the session; the request's own fields are not read.
    Account& a = AccountOf(c, s);
    c.GetEngine().Confirm(s.account, c.GetEngine().Data().tradingDay, NowTime());
    c.Log("settlement of trading day %s confirmed by %s", c.GetEngine().Data().tradingDay.c_str(),
          a.data.investor.c_str());
    CThostFtdcSettlementInfoConfirmField r{};
    Put(r.BrokerID, a.data.broker);
    Put(r.InvestorID, a.data.investor);
    Put(r.ConfirmDate, a.confirmDate);
    Put(r.ConfirmTime, a.confirmTime);
    c.Answer(s, f.kind, f.requestId, true, &r, 0);
}

void OnQrySettlementInfo(FrontCore& c, Session& s, const Frame& f)
{
    const Account& a = AccountOf(c, s);
    std::string day = Get(Rec<CThostFtdcQrySettlementInfoField>(f).TradingDay);
    std::string text = c.day->Statement(c, s.account, day);
    std::vector<CThostFtdcSettlementInfoField> out;
    // One byte of Content stays free for the closing zero.
    constexpr size_t kChunk = sizeof(CThostFtdcSettlementInfoField::Content) - 1;
    size_t pos = 0;
    // Cuts the text into records of at most kChunk bytes. An empty statement skips the loop and is
    // answered with an empty list.
    while (pos < text.size()) {
        // Whole characters only: a GBK lead byte (0x81 and up) starts two bytes.
        size_t n = 0;
        while (pos + n < text.size()) {
            size_t w = static_cast<unsigned char>(text[pos + n]) >= 0x81 ? 2 : 1;
            // A character that does not fit whole starts the next record. With 5 bytes of room,
            // "abcd" followed by a two-byte character gives n = 4, and the character moves on
            // undivided.
            if (n + w > kChunk)
                break;
            n += w;
        }
        // A text ending in a lone lead byte counts two bytes for it, one past the end; this brings
        // n back to what is there.
        n = std::min(n, text.size() - pos);
        CThostFtdcSettlementInfoField r{};
        Put(r.TradingDay, day);
        r.SettlementID = c.GetEngine().Data().settlementId;
        Put(r.BrokerID, a.data.broker);
        Put(r.InvestorID, a.data.investor);
        // Numbered from 1, so that the client can join the pieces in order.
        r.SequenceNo = static_cast<int32_t>(out.size() + 1);
        // Copied with its exact length into a zeroed record, so the byte after the piece is
        // already the terminator.
        std::memcpy(r.Content, text.data() + pos, n);
        out.push_back(r);
        pos += n;
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

// ---- Orders ----

void OnOrderInsert(FrontCore& c, Session& s, const Frame& f)
{
    // Only translates the request into the engine's terms and checks the names. Whether the order
    // can be taken is decided in the engine, reached through EnterOrder.
    const auto& req = Rec<CThostFtdcInputOrderField>(f);
    OrderInput in;
    in.instrument = Get(req.InstrumentID);
    in.orderRef = Get(req.OrderRef);
    in.userId = Get(req.UserID);
    in.direction = req.Direction;
    // A forced close is entered as an ordinary close, so that is what the order records show
    // later.
    in.offset = req.CombOffsetFlag[0] == CtpOffsetFlag::ForceClose ? CtpOffsetFlag::Close : req.CombOffsetFlag[0];
    // A hedge flag left at zero counts as speculation. In the same way an empty contingent
    // condition below means an order that works at once.
    in.hedge = req.CombHedgeFlag[0] ? req.CombHedgeFlag[0] : CtpHedgeFlag::Speculation;
    in.priceType = req.OrderPriceType;
    in.timeCondition = req.TimeCondition;
    in.volumeCondition = req.VolumeCondition;
    in.limitPrice = req.LimitPrice;
    in.volume = req.VolumeTotalOriginal;
    in.minVolume = req.MinVolume;
    in.contingent = req.ContingentCondition ? req.ContingentCondition : CtpContingentCondition::Immediately;
    in.stopPrice = req.StopPrice;
    in.requestId = req.RequestID;
    // Front and session id come from the front itself and not from the request, because the order
    // is later found by them.
    in.frontId = c.GetEngine().Data().frontId;
    in.sessionId = s.sessionId;
    if (!SameAccount(c, s, Get(req.BrokerID), Get(req.InvestorID))) {
        // The request goes back unchanged with the error, so the client can match it to its order
        // reference.
        c.Answer(s, f.kind, f.requestId, true, &req, ERR_INVALID_LOGIN);
        return;
    }
    c.EnterOrder(&s, s.account, in, req, f.requestId);
}

void OnOrderAction(FrontCore& c, Session& s, const Frame& f)
{
    const auto& req = Rec<CThostFtdcInputOrderActionField>(f);
    if (!SameAccount(c, s, Get(req.BrokerID), Get(req.InvestorID))) {
        c.Answer(s, f.kind, f.requestId, true, &req, ERR_INVALID_LOGIN);
        return;
    }
    // The request kind is passed along so that a refusal is answered under the kind that was
    // asked.
    c.CancelOrder(&s, s.account, req, static_cast<int>(f.kind), f.requestId);
}

// ---- Queries ----

void OnQryOrder(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryOrderField>(f);
    std::vector<CThostFtdcOrderField> out;
    // The account holds indexes into the engine's orders, so only its own orders are visited, in
    // the order in which they were listed. All the conditions of the query must hold together.
    for (int idx : AccountOf(c, s).orders) {
        const Order& o = c.GetEngine().Orders()[static_cast<size_t>(idx)];
        if (Match(Get(q.InstrumentID), o.in.instrument) && Match(Get(q.ExchangeID), o.exchange) &&
            Match(Get(q.OrderSysID), o.orderSysId))
            out.push_back(OrderRecord(c, o));
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryTrade(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryTradeField>(f);
    std::vector<CThostFtdcTradeField> out;
    for (int idx : AccountOf(c, s).trades) {
        const Trade& t = c.GetEngine().Trades()[static_cast<size_t>(idx)];
        // A trade leads to its order by index; instrument and exchange are compared through the
        // order.
        const Order& o = c.GetEngine().Orders()[static_cast<size_t>(t.order)];
        if (Match(Get(q.InstrumentID), o.in.instrument) && Match(Get(q.ExchangeID), o.exchange) &&
            Match(Get(q.TradeID), t.tradeId))
            out.push_back(TradeRecord(c, t));
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryInvestorPosition(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryInvestorPositionField>(f);
    Engine& e = c.GetEngine();
    const Account& a = AccountOf(c, s);
    std::vector<CThostFtdcInvestorPositionField> out;
    for (const auto& kv : a.positions) {
        const Position& p = kv.second;
        const Instrument* ins = e.Data().FindInstrument(p.instrument);
        if (!ins || !Match(Get(q.InstrumentID), p.instrument) || !Match(Get(q.ExchangeID), ins->exchange))
            continue;
        // A position with no lots left is still reported when something was opened or closed in
        // it, because its volumes, commission and close profit belong to the day's picture.
        if (p.Total() == 0 && p.openVolume == 0 && p.closeVolume == 0)
            continue;
        const Product& prod = e.ProductOf(*ins);
        double rate = p.posiDir == CtpPosiDirection::Long ? prod.longMarginByMoney : prod.shortMarginByMoney;
        // A long position gains when the price rises and a short one when it falls. The sign lets
        // one formula serve both.
        double sign = p.posiDir == CtpPosiDirection::Long ? 1 : -1;
        // Sums the lots listed as yesterday's for this instrument, direction and hedge flag. They
        // are taken from ydDetails, while the current position is counted from the position's own
        // details.
        int ydOpen = 0;
        for (const auto& y : a.data.ydDetails)
            if (y.instrument == p.instrument && y.posiDir == p.posiDir && y.hedge == p.hedge)
                ydOpen += y.volume;
        // Builds one record from the lots that the two flags admit: today's, yesterday's or both.
        // The date only labels the record.
        auto make = [&](char date, bool todayPart, bool ydPart) {
            CThostFtdcInvestorPositionField r{};
            Put(r.InstrumentID, p.instrument);
            Put(r.BrokerID, a.data.broker);
            Put(r.InvestorID, a.data.investor);
            r.PosiDirection = p.posiDir;
            r.HedgeFlag = p.hedge;
            r.PositionDate = date;
            r.YdPosition = ydPart ? ydOpen : 0;
            int frozen = 0;
            for (const auto& d : p.details) {
                if ((d.today && !todayPart) || (!d.today && !ydPart))
                    continue;
                // Today's lots count from their open price, older ones from the previous
                // settlement price. Two long lots opened at 3900 with a settlement of 4000, a
                // reference price of 4020, multiplier 10 and a rate of 0.1 give an open cost of
                // 78000, a position cost of 80000, a margin of 8000 and a profit of 20 * 2 * 10 =
                // 400.
                double basis = d.today ? d.openPrice : ins->preSettle;
                r.Position += d.volume;
                r.OpenCost += d.openPrice * d.volume * prod.multiplier;
                r.PositionCost += basis * d.volume * prod.multiplier;
                // Only the seller of an option puts up margin, at an amount per lot the engine
                // works out. A bought option adds nothing.
                if (prod.productClass == CtpProductClass::Options)
                    r.UseMargin += p.posiDir == CtpPosiDirection::Short ? e.OptionMarginPerLot(*ins) * d.volume : 0;
                else
                    r.UseMargin += basis * d.volume * prod.multiplier * rate;
                if (prod.productClass != CtpProductClass::Options)  // an option's value is in its premium
                    r.PositionProfit += sign * (Engine::RefPrice(*ins) - basis) * d.volume * prod.multiplier;
                if (!d.today)
                    r.PreMargin += ins->preSettle * d.volume * prod.multiplier * rate;
            }
            if (todayPart)
                frozen += p.frozenTd;
            if (ydPart)
                frozen += p.frozenYd;
            if (p.posiDir == CtpPosiDirection::Long)
                r.LongFrozen = frozen;
            else
                r.ShortFrozen = frozen;
            r.TodayPosition = todayPart ? p.Td() : 0;
            // These totals are kept per position and not per lot. They go only into the record
            // covering today, or a position split in two would report them twice.
            if (todayPart) {
                r.OpenVolume = p.openVolume;
                r.CloseVolume = p.closeVolume;
                r.OpenAmount = p.openAmount;
                r.CloseAmount = p.closeAmount;
                r.Commission = p.commission;
                r.CloseProfit = p.closeProfitByDate;
                r.CloseProfitByDate = p.closeProfitByDate;
                r.CloseProfitByTrade = p.closeProfitByTrade;
            }
            r.ExchangeMargin = r.UseMargin;
            r.PreSettlementPrice = ins->preSettle;
            // The last price is given as the settlement price here and in the position details.
            r.SettlementPrice = ins->quote.last;
            Put(r.TradingDay, e.Data().tradingDay);
            r.SettlementID = e.Data().settlementId;
            r.MarginRateByMoney = rate;
            out.push_back(r);
        };
        // Where the exchange keeps today's lots apart, two records may follow. With 3 lots from
        // yesterday and 2 from today, they show positions of 2 and 3; elsewhere one record shows a
        // position of 5, with 2 as today's and 3 as yesterday's.
        if (SplitsToday(ins->exchange)) {
            if (p.Td() > 0 || p.openVolume > 0 || p.closeVolume > 0)
                make(CtpPositionDate::Today, true, false);
            // The record also appears when yesterday's lots are all gone but ydOpen is not zero.
            // It then shows a position of 0 beside the number held at the start.
            if (p.Yd() > 0 || ydOpen > 0)
                make(CtpPositionDate::Earlier, false, true);
        } else {
            make(CtpPositionDate::Today, true, true);
        }
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryInvestorPositionDetail(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryInvestorPositionDetailField>(f);
    Engine& e = c.GetEngine();
    const Account& a = AccountOf(c, s);
    std::vector<CThostFtdcInvestorPositionDetailField> out;
    for (const auto& kv : a.positions) {
        const Position& p = kv.second;
        const Instrument* ins = e.Data().FindInstrument(p.instrument);
        if (!ins || !Match(Get(q.InstrumentID), p.instrument) || !Match(Get(q.ExchangeID), ins->exchange))
            continue;
        const Product& prod = e.ProductOf(*ins);
        double rate = p.posiDir == CtpPosiDirection::Long ? prod.longMarginByMoney : prod.shortMarginByMoney;
        double sign = p.posiDir == CtpPosiDirection::Long ? 1 : -1;
        // One record for each lot entry, so purchases at different prices or dates stay apart,
        // while OnQryInvestorPosition adds them up.
        for (const auto& d : p.details) {
            CThostFtdcInvestorPositionDetailField r{};
            Put(r.InstrumentID, p.instrument);
            Put(r.BrokerID, a.data.broker);
            Put(r.InvestorID, a.data.investor);
            r.HedgeFlag = p.hedge;
            // A position direction becomes the side of the trade that opened it: long was bought,
            // short was sold.
            r.Direction = p.posiDir == CtpPosiDirection::Long ? CtpDirection::Buy : CtpDirection::Sell;
            Put(r.OpenDate, d.openDate);
            Put(r.TradeID, d.tradeId);
            r.Volume = d.volume;
            r.OpenPrice = d.openPrice;
            Put(r.TradingDay, e.Data().tradingDay);
            r.SettlementID = e.Data().settlementId;
            r.TradeType = d.tradeType;
            Put(r.ExchangeID, ins->exchange);
            double basis = d.today ? d.openPrice : ins->preSettle;
            if (prod.productClass != CtpProductClass::Options) {  // an option's value is in its premium
                r.PositionProfitByDate = sign * (Engine::RefPrice(*ins) - basis) * d.volume * prod.multiplier;
                // By date counts from the previous settlement for older lots, by trade from the
                // open price. Two long lots opened at 3900, settled at 4000 and now at 4020 with
                // multiplier 10 show 400 by date and 2400 by trade. For today's lots both are
                // equal.
                r.PositionProfitByTrade = sign * (Engine::RefPrice(*ins) - d.openPrice) * d.volume * prod.multiplier;
            }
            if (prod.productClass == CtpProductClass::Options)  // a bought option holds no margin
                r.Margin = p.posiDir == CtpPosiDirection::Short ? e.OptionMarginPerLot(*ins) * d.volume : 0;
            else
                r.Margin = basis * d.volume * prod.multiplier * rate;
            r.ExchMargin = r.Margin;
            r.MarginRateByMoney = rate;
            r.LastSettlementPrice = ins->preSettle;
            r.SettlementPrice = ins->quote.last;
            out.push_back(r);
        }
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryTradingAccount(FrontCore& c, Session& s, const Frame& f)
{
    const Account& a = AccountOf(c, s);
    // The engine works out all the figures, and this handler only copies them, so a change to how
    // funds are counted belongs there. The reply is one record, not a list.
    Funds fu = c.GetEngine().AccountFunds(s.account);
    CThostFtdcTradingAccountField r{};
    Put(r.BrokerID, a.data.broker);
    Put(r.AccountID, a.data.investor);
    r.PreBalance = fu.preBalance;
    r.PreMargin = fu.preMargin;
    r.Deposit = fu.deposit;
    r.Withdraw = fu.withdraw;
    r.CashIn = fu.cashIn;
    r.FrozenCash = fu.frozenCash;
    r.FrozenMargin = fu.frozenMargin;
    r.FrozenCommission = fu.frozenCommission;
    r.CurrMargin = fu.currMargin;
    r.Commission = fu.commission;
    r.CloseProfit = fu.closeProfit;
    r.PositionProfit = fu.positionProfit;
    r.Balance = fu.balance;
    r.Available = fu.available;
    r.WithdrawQuota = fu.withdrawQuota;
    Put(r.TradingDay, c.GetEngine().Data().tradingDay);
    r.SettlementID = c.GetEngine().Data().settlementId;
    r.ExchangeMargin = fu.currMargin;
    Put(r.CurrencyID, "CNY");
    c.Answer(s, f.kind, f.requestId, true, &r, 0);
}

void OnQryTradingCode(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryTradingCodeField>(f);
    const Account& a = AccountOf(c, s);
    std::vector<CThostFtdcTradingCodeField> out;
    // Each exchange gets the same code, the investor id, and each is reported as active.
    for (const char* ex : kExchanges) {
        if (!Match(Get(q.ExchangeID), ex))
            continue;
        CThostFtdcTradingCodeField r{};
        Put(r.InvestorID, a.data.investor);
        Put(r.BrokerID, a.data.broker);
        Put(r.ExchangeID, ex);
        Put(r.ClientID, a.data.investor);
        r.IsActive = 1;
        r.ClientIDType = '1';
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Instruments named by a query: one instrument, all of a product id, or all.
std::vector<const Instrument*> Named(FrontCore& c, const std::string& id, const std::string& exchange)
{
    // Asking for product id "rb" gives all its contracts, asking for one contract's id only that
    // one. The pointers lead into the engine's instrument list and are good only until that list
    // changes, so callers use them within the request.
    std::vector<const Instrument*> out;
    for (const auto& ins : c.GetEngine().Data().instruments)
        if ((id.empty() || ins.id == id || ins.productId == id) && Match(exchange, ins.exchange))
            out.push_back(&ins);
    return out;
}

void OnQryMarginRate(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryInstrumentMarginRateField>(f);
    const Account& a = AccountOf(c, s);
    std::vector<CThostFtdcInstrumentMarginRateField> out;
    for (const Instrument* ins : Named(c, Get(q.InstrumentID), Get(q.ExchangeID))) {
        // Rates are kept per product, yet each instrument gets a record under its own id, also
        // when the query named a product.
        const Product& p = c.GetEngine().ProductOf(*ins);
        CThostFtdcInstrumentMarginRateField r{};
        Put(r.InstrumentID, ins->id);
        r.InvestorRange = '1';
        Put(r.BrokerID, a.data.broker);
        Put(r.InvestorID, a.data.investor);
        // The hedge flag is echoed back, or speculation when none was given. It does not select a
        // rate: the product has one pair for all flags.
        r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : CtpHedgeFlag::Speculation;
        r.LongMarginRatioByMoney = p.longMarginByMoney;
        r.ShortMarginRatioByMoney = p.shortMarginByMoney;
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryCommissionRate(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryInstrumentCommissionRateField>(f);
    const Account& a = AccountOf(c, s);
    std::vector<CThostFtdcInstrumentCommissionRateField> out;
    for (const Instrument* ins : Named(c, Get(q.InstrumentID), Get(q.ExchangeID))) {
        const Product& p = c.GetEngine().ProductOf(*ins);
        CThostFtdcInstrumentCommissionRateField r{};
        Put(r.InstrumentID, ins->id);
        r.InvestorRange = '1';
        Put(r.BrokerID, a.data.broker);
        Put(r.InvestorID, a.data.investor);
        // Commission has a part by money and a part by lot, each given separately for opening,
        // closing and closing lots of the same day.
        r.OpenRatioByMoney = p.openByMoney;
        r.OpenRatioByVolume = p.openByVolume;
        r.CloseRatioByMoney = p.closeByMoney;
        r.CloseRatioByVolume = p.closeByVolume;
        r.CloseTodayRatioByMoney = p.closeTodayByMoney;
        r.CloseTodayRatioByVolume = p.closeTodayByVolume;
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryProduct(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryProductField>(f);
    std::vector<CThostFtdcProductField> out;
    for (const auto& p : c.GetEngine().Data().products) {
        // A product class of zero in the query does not filter; any other value must be equal.
        if (!Match(Get(q.ProductID), p.id) || !Match(Get(q.ExchangeID), p.exchange) ||
            (q.ProductClass && q.ProductClass != p.productClass))
            continue;
        CThostFtdcProductField r{};
        Put(r.ProductID, p.id);
        Put(r.ProductName, p.name);
        Put(r.ExchangeID, p.exchange);
        r.ProductClass = p.productClass;
        r.VolumeMultiple = p.multiplier;
        r.PriceTick = p.tick;
        r.MaxMarketOrderVolume = p.maxMarketVolume;
        r.MinMarketOrderVolume = 1;
        r.MaxLimitOrderVolume = p.maxLimitVolume;
        r.MinLimitOrderVolume = 1;
        r.PositionType = '2';
        // Has to agree with OnQryInvestorPosition: '1' goes with the exchanges whose positions are
        // reported in separate records for today and earlier, '2' with those reported in one.
        r.PositionDateType = SplitsToday(p.exchange) ? '1' : '2';
        r.CloseDealType = '0';
        Put(r.TradeCurrencyID, "CNY");
        r.MortgageFundUseRange = '0';
        Put(r.ExchangeProductID, p.id);
        r.UnderlyingMultiple = 1;
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryInstrument(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryInstrumentField>(f);
    std::vector<CThostFtdcInstrumentField> out;
    for (const auto& ins : c.GetEngine().Data().instruments) {
        if (!Match(Get(q.InstrumentID), ins.id) || !Match(Get(q.ExchangeID), ins.exchange) ||
            !Match(Get(q.ExchangeInstID), ins.id) || !Match(Get(q.ProductID), ins.productId))
            continue;
        // Volume limits, multiplier, tick and margin rates belong to the product, while name,
        // dates and option terms belong to the instrument itself.
        const Product& p = c.GetEngine().ProductOf(ins);
        CThostFtdcInstrumentField r{};
        Put(r.InstrumentID, ins.id);
        Put(r.ExchangeID, ins.exchange);
        Put(r.InstrumentName, ins.name);
        Put(r.ExchangeInstID, ins.id);
        Put(r.ProductID, ins.productId);
        r.ProductClass = p.productClass;
        r.DeliveryYear = ins.deliveryYear;
        r.DeliveryMonth = ins.deliveryMonth;
        r.MaxMarketOrderVolume = p.maxMarketVolume;
        r.MinMarketOrderVolume = 1;
        r.MaxLimitOrderVolume = p.maxLimitVolume;
        r.MinLimitOrderVolume = 1;
        r.VolumeMultiple = p.multiplier;
        r.PriceTick = p.tick;
        Put(r.CreateDate, ins.openDate);
        Put(r.OpenDate, ins.openDate);
        Put(r.ExpireDate, ins.expireDate);
        // The data has no separate delivery period, so both of its ends are given as the expiry
        // date.
        Put(r.StartDelivDate, ins.expireDate);
        Put(r.EndDelivDate, ins.expireDate);
        r.InstLifePhase = '1';
        r.IsTrading = 1;
        r.PositionType = '2';
        r.PositionDateType = SplitsToday(ins.exchange) ? '1' : '2';
        r.LongMarginRatio = p.longMarginByMoney;
        r.ShortMarginRatio = p.shortMarginByMoney;
        r.MaxMarginSideAlgorithm = CtpMaxMarginSide::No;
        Put(r.UnderlyingInstrID, ins.underlying);
        r.StrikePrice = ins.strike;
        r.OptionsType = ins.optionsType;
        r.UnderlyingMultiple = 1;
        r.CombinationType = ins.leg1.empty() ? '0' : '1';  // '1': same product, two months
        out.push_back(r);
    }
    c.AnswerList(s, f.kind, f.requestId, out);
}

void OnQryBrokerTradingParams(FrontCore& c, Session& s, const Frame& f)
{
    const Account& a = AccountOf(c, s);
    // Fixed values, the same for each account. They tell a client how to reckon margin and
    // available money by itself, so they must be changed together with the engine's own
    // calculation.
    CThostFtdcBrokerTradingParamsField r{};
    Put(r.BrokerID, a.data.broker);
    Put(r.InvestorID, a.data.investor);
    r.MarginPriceType = '4';  // today's lots at their open price, as the engine margins them
    r.Algorithm = '2';  // floating losses count, floating profits do not
    r.AvailIncludeCloseProfit = '0';
    Put(r.CurrencyID, "CNY");
    r.OptionRoyaltyPriceType = '1';
    c.Answer(s, f.kind, f.requestId, true, &r, 0);
}

} // namespace

// Stands outside the unnamed namespace, so other source files can declare and use it as well.
// QuoteRecord makes the record, so this query adds only the choice of instruments.
void OnQryDepthMarketDataImpl(FrontCore& c, Session& s, const Frame& f)
{
    const auto& q = Rec<CThostFtdcQryDepthMarketDataField>(f);
    std::vector<CThostFtdcDepthMarketDataField> out;
    for (const auto& ins : c.GetEngine().Data().instruments)
        if (Match(Get(q.InstrumentID), ins.id) && Match(Get(q.ExchangeID), ins.exchange))
            out.push_back(QuoteRecord(c, ins));
    c.AnswerList(s, f.kind, f.requestId, out);
}

// Enters an order for an account, with or without a session behind it: s may be null, and then no
// direct answer is sent. Returns 0 or the engine's error code. An accepted order gets no Answer
// either; its order and trade notices are the reply.
int FrontCore::EnterOrder(Session* s, int account, const OrderInput& in, const CThostFtdcInputOrderField& req,
                          int requestId)
{
    int orderIndex = -1;
    std::vector<EngineEvent> events;
    int err = GetEngine().Insert(account, in, orderIndex, events);
    if (err != 0) {
        Log("order %s of %s refused: error %d", in.orderRef.c_str(), in.instrument.c_str(), err);
        if (s)
            Answer(*s, K_OrderInsert, requestId, true, &req, err);
        // A refusal goes out twice: as the answer to the session that asked, and as a private
        // notice to the account. Without a session the notice is the only word of it.
        WireRspInfo info = MakeRspInfo(err);
        SendPrivate(account, K_ErrRtnOrderInsert, &req, sizeof req, &info);
        return err;
    }
    // The price limits are looked up for the log line alone, so the search through the instruments
    // is spared when the log is not verbose. If the instrument is not found, both print as 0.
    if (verbose) {
        double upper = 0, lower = 0;
        for (const auto& ins : GetEngine().Data().instruments)
            if (ins.id == in.instrument) {
                upper = ins.upper;
                lower = ins.lower;
                break;
            }
        Log("order %s of %s entered: direction %c offset %c price %.4f volume %d (limits %.4f %.4f)",
            in.orderRef.c_str(), in.instrument.c_str(), in.direction, in.offset, in.limitPrice, in.volume, upper,
            lower);
    }
    // The events are sent only after the engine has finished with the order, so the notices
    // describe a completed step.
    Publish(events);
    return 0;
}

// Cancels one order for an account; s may be null as in EnterOrder. A result of 0 means the
// request was dealt with, not that the order is gone: the exchange's own refusal also returns 0
// and is reported through the order's events.
int FrontCore::CancelOrder(Session* s, int account, const CThostFtdcInputOrderActionField& req, int requestKind,
                           int requestId)
{
    Engine& e = GetEngine();
    int err = 0;
    int idx = -1;
    std::vector<EngineEvent> events;
    // Deleting is the only action offered. Other flags are refused before any order is looked up.
    if (req.ActionFlag != CtpActionFlag::Delete) {
        err = ERR_UNSUPPORTED;
    } else {
        // The client's own key of front, session and reference is tried first. The exchange's
        // order number is used only when that key is absent or finds nothing.
        if (req.OrderRef[0])
            idx = e.FindOrder(account, req.FrontID, req.SessionID, Get(req.OrderRef));
        if (idx < 0 && req.OrderSysID[0])
            idx = e.FindOrderBySysId(account, Get(req.ExchangeID), Get(req.OrderSysID));
        const Order* o = idx >= 0 ? &e.Orders()[static_cast<size_t>(idx)] : nullptr;
        // Only a working order meets the exchange's state. Finished and conditional orders go on
        // to the engine's Cancel, which decides about them itself.
        if (o && o->Active() && !TakesCancels(e.Status(o->in.instrument))) {  // the exchange refuses it
            EngineDay::RefuseCancelByExchange(e, idx, ForbiddenNowText(o->exchange), events);
            // This refusal comes as a change to the order and not as an error to the request, so
            // neither Answer nor the error notice below is sent.
            Publish(events);
            return 0;
        }
        err = idx < 0 ? ERR_ORDER_NOT_FOUND : e.Cancel(account, idx, events);
    }
    // No error here implies that idx is valid, since an order not found has set one. The log line
    // below depends on that.
    if (err == 0) {
        Log("order %s of %s cancelled", e.Orders()[static_cast<size_t>(idx)].in.orderRef.c_str(),
            e.Orders()[static_cast<size_t>(idx)].in.instrument.c_str());
        Publish(events);
        return 0;
    }
    if (s)
        Answer(*s, static_cast<uint32_t>(requestKind), requestId, true, &req, err);
    // The notice has another record type than the request, so the fields are carried over one by
    // one. Like a refused entry, it goes to the account whether or not a session asked.
    CThostFtdcOrderActionField act{};
    Put(act.BrokerID, Get(req.BrokerID));
    Put(act.InvestorID, Get(req.InvestorID));
    act.OrderActionRef = req.OrderActionRef;
    Put(act.OrderRef, Get(req.OrderRef));
    act.RequestID = req.RequestID;
    act.FrontID = req.FrontID;
    act.SessionID = req.SessionID;
    Put(act.ExchangeID, Get(req.ExchangeID));
    Put(act.OrderSysID, Get(req.OrderSysID));
    act.ActionFlag = req.ActionFlag;
    Put(act.ActionDate, e.Data().tradingDay);
    Put(act.ActionTime, NowTime());
    act.OrderActionStatus = 'c';  // rejected
    Put(act.UserID, Get(req.UserID));
    Put(act.StatusMsg, ErrorText(err));
    Put(act.InstrumentID, Get(req.InstrumentID));
    WireRspInfo info = MakeRspInfo(err);
    SendPrivate(account, K_ErrRtnOrderAction, &act, sizeof act, &info);
    return err;
}

// Each row gives the request kind, its name, the size of its record, the side, a flag and the
// handler. The flag is false only for authentication and login, the two requests that come before
// s.account is set. A new request needs a row here, with the size of the type its handler reads.
std::vector<RequestHandler> TraderHandlers()
{
    const Side T = Side::Trader;
    return {
        {K_Authenticate, "ReqAuthenticate", sizeof(CThostFtdcReqAuthenticateField), T, false, OnAuthenticate},
        {K_UserLogin, "ReqUserLogin", sizeof(CThostFtdcReqUserLoginField), T, false, OnUserLogin},
        {K_UserLogout, "ReqUserLogout", sizeof(CThostFtdcUserLogoutField), T, true, OnUserLogout},
        {K_SettlementInfoConfirm, "ReqSettlementInfoConfirm", sizeof(CThostFtdcSettlementInfoConfirmField), T, true,
         OnSettlementInfoConfirm},
        {K_OrderInsert, "ReqOrderInsert", sizeof(CThostFtdcInputOrderField), T, true, OnOrderInsert},
        {K_OrderAction, "ReqOrderAction", sizeof(CThostFtdcInputOrderActionField), T, true, OnOrderAction},
        {K_QrySettlementInfoConfirm, "ReqQrySettlementInfoConfirm", sizeof(CThostFtdcQrySettlementInfoConfirmField), T,
         true, OnQrySettlementInfoConfirm},
        {K_QrySettlementInfo, "ReqQrySettlementInfo", sizeof(CThostFtdcQrySettlementInfoField), T, true,
         OnQrySettlementInfo},
        {K_QryOrder, "ReqQryOrder", sizeof(CThostFtdcQryOrderField), T, true, OnQryOrder},
        {K_QryTrade, "ReqQryTrade", sizeof(CThostFtdcQryTradeField), T, true, OnQryTrade},
        {K_QryInvestorPosition, "ReqQryInvestorPosition", sizeof(CThostFtdcQryInvestorPositionField), T, true,
         OnQryInvestorPosition},
        {K_QryInvestorPositionDetail, "ReqQryInvestorPositionDetail", sizeof(CThostFtdcQryInvestorPositionDetailField),
         T, true, OnQryInvestorPositionDetail},
        {K_QryTradingAccount, "ReqQryTradingAccount", sizeof(CThostFtdcQryTradingAccountField), T, true,
         OnQryTradingAccount},
        {K_QryTradingCode, "ReqQryTradingCode", sizeof(CThostFtdcQryTradingCodeField), T, true, OnQryTradingCode},
        {K_QryInstrumentMarginRate, "ReqQryInstrumentMarginRate", sizeof(CThostFtdcQryInstrumentMarginRateField), T,
         true, OnQryMarginRate},
        {K_QryInstrumentCommissionRate, "ReqQryInstrumentCommissionRate",
         sizeof(CThostFtdcQryInstrumentCommissionRateField), T, true, OnQryCommissionRate},
        {K_QryProduct, "ReqQryProduct", sizeof(CThostFtdcQryProductField), T, true, OnQryProduct},
        {K_QryInstrument, "ReqQryInstrument", sizeof(CThostFtdcQryInstrumentField), T, true, OnQryInstrument},
        {K_QryDepthMarketData, "ReqQryDepthMarketData", sizeof(CThostFtdcQryDepthMarketDataField), T, true,
         OnQryDepthMarketDataImpl},
        {K_QryBrokerTradingParams, "ReqQryBrokerTradingParams", sizeof(CThostFtdcQryBrokerTradingParamsField), T, true,
         OnQryBrokerTradingParams},
    };
}

// PublishEvent is local to this source file, so the core reaches it only through this pointer.
// Install it before orders are entered, or their events do not come here to be made into notices.
void InstallTraderPublisher(FrontCore& c)
{
    c.publishEvent = PublishEvent;
}

} // namespace qm::ctpfront
