// Market-data requests of the simulated front: login, subscriptions and the quote stream.
#include <cfloat>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {

// A client this far behind misses quotes until it has caught up.
constexpr size_t kQuoteBacklog = 4u * 1024 * 1024;

// The ordinary market-data front leaves ExchangeID empty (the trader's quote query fills it).
CThostFtdcDepthMarketDataField MdQuote(FrontCore& c, const Instrument& ins)
{
    // QuoteRecord fills ExchangeID from the instrument, so the field is blanked here on the copy
    // and other users of QuoteRecord still get it.
    CThostFtdcDepthMarketDataField q = QuoteRecord(c, ins);
    std::memset(q.ExchangeID, 0, sizeof q.ExchangeID);
    return q;
}

// Answers a login without looking up broker or user; both are only echoed back. A second login on
// the same connection keeps its session id, because a new one is drawn only while the id is 0.
void OnMdLogin(FrontCore& c, Session& s, const Frame& f)
{
    CThostFtdcReqUserLoginField req;
    std::memcpy(&req, f.Record(), sizeof req);
    // Market-data fronts take any user, as the exchanges' do.
    if (s.sessionId == 0)
        s.sessionId = c.NextSessionId();
    // Serves here as the logged-in mark: PublishQuote and PublishForQuote skip sessions whose
    // account is below 0. The index does not come from the user who logged in.
    s.account = 0;
    const FrontData& d = c.GetEngine().Data();
    CThostFtdcRspUserLoginField rsp{};
    std::string now = NowTime();
    Put(rsp.TradingDay, d.tradingDay);
    Put(rsp.LoginTime, now);
    Put(rsp.BrokerID, Get(req.BrokerID));
    Put(rsp.UserID, Get(req.UserID));
    Put(rsp.SystemName, d.systemName);
    rsp.FrontID = d.frontId;
    rsp.SessionID = s.sessionId;
    Put(rsp.SHFETime, now);
    Put(rsp.DCETime, now);
    Put(rsp.CZCETime, now);
    Put(rsp.FFEXTime, now);
    Put(rsp.INETime, now);
    c.Log("market-data login broker=%s user=%s password=******", Get(req.BrokerID).c_str(), Get(req.UserID).c_str());
    c.Answer(s, f.kind, f.requestId, true, &rsp, 0);
}

void OnMdLogout(FrontCore& c, Session& s, const Frame& f)
{
    CThostFtdcUserLogoutField rsp;
    std::memcpy(&rsp, f.Record(), sizeof rsp);
    // Both subscription sets go with the login, so a later login on this connection starts with
    // none and has to subscribe again.
    s.account = -1;
    s.subscriptions.clear();
    s.forQuoteSubscriptions.clear();
    c.Answer(s, f.kind, f.requestId, true, &rsp, 0);
}

// Handles one instrument per frame and passes the frame's own last flag on to the answer. The
// answer goes out before the first quote, and an unknown instrument gets an error and is not added
// to the set.
void OnSubscribe(FrontCore& c, Session& s, const Frame& f)
{
    CThostFtdcSpecificInstrumentField req;
    std::memcpy(&req, f.Record(), sizeof req);
    std::string id = Get(req.InstrumentID);
    const Instrument* ins = c.GetEngine().Data().FindInstrument(id);
    c.Answer(s, f.kind, f.requestId, f.last, &req, ins ? 0 : ERR_INSTRUMENT_NOT_FOUND);
    if (!ins)
        return;
    c.Log("subscribe %s", id.c_str());
    // Inserted before the check for stopped quotes, so a subscription made during a stop is kept
    // and only the immediate quote is left out. Subscribing twice leaves one entry but sends the
    // current quote again.
    s.subscriptions.insert(id);
    if (c.quotesStopped)
        return;
    CThostFtdcDepthMarketDataField q = MdQuote(c, *ins);
    // Request id -1 marks a notice that answers no request, as in the other pushes of this front.
    c.Send(s, K_RtnDepthMarketData, -1, true, &q, sizeof q, nullptr);
}

void OnUnsubscribe(FrontCore& c, Session& s, const Frame& f)
{
    CThostFtdcSpecificInstrumentField req;
    std::memcpy(&req, f.Record(), sizeof req);
    const std::string id = Get(req.InstrumentID);
    // An id that was never subscribed, or is unknown, is not an error: nothing is logged and the
    // answer still carries error 0.
    if (s.subscriptions.erase(id)) c.Log("unsubscribe %s", id.c_str());
    c.Answer(s, f.kind, f.requestId, f.last, &req, 0);
}

// Serves both the subscribe and the unsubscribe request; the frame kind decides at the end which
// one it is. Unlike OnUnsubscribe, an unknown instrument is refused in both directions.
void OnForQuoteSubscription(FrontCore& c, Session& s, const Frame& f)
{
    CThostFtdcSpecificInstrumentField req;
    std::memcpy(&req, f.Record(), sizeof req);
    std::string id = Get(req.InstrumentID);
    bool known = c.GetEngine().Data().FindInstrument(id) != nullptr;
    c.Answer(s, f.kind, f.requestId, f.last, &req, known ? 0 : ERR_INSTRUMENT_NOT_FOUND);
    if (!known)
        return;
    if (f.kind == K_SubForQuoteRsp)
        s.forQuoteSubscriptions.insert(id);
    else
        s.forQuoteSubscriptions.erase(id);
}

// Sends one quote to each logged-in market-data session subscribed to the instrument. A session
// with more than 4 MiB waiting in its out buffer is passed over, and the missed quote is not kept
// for it.
void PublishQuote(FrontCore& c, const Instrument& ins)
{
    bool any = false;
    CThostFtdcDepthMarketDataField q{};
    c.ForEachSession([&](Session& s) {
        if (s.side != Side::Md || s.account < 0 || !s.subscriptions.count(ins.id) || s.out.size() > kQuoteBacklog)
            return;
        // The record is built when the first receiver is found and then reused, so an instrument
        // nobody listens to costs no conversion and all receivers of a round get the same data.
        if (!any) {
            q = MdQuote(c, ins);
            any = true;
        }
        c.Send(s, K_RtnDepthMarketData, -1, true, &q, sizeof q, nullptr);
    });
}

} // namespace

// Looks at forQuoteSubscriptions only, so a session subscribed just to the instrument's quotes
// gets nothing here. The backlog limit of PublishQuote does not apply.
void PublishForQuote(FrontCore& c, const CThostFtdcForQuoteRspField& rsp)
{
    std::string id = Get(rsp.InstrumentID);
    c.ForEachSession([&](Session& s) {
        if (s.side == Side::Md && s.account >= 0 && s.forQuoteSubscriptions.count(id))
            c.Send(s, K_RtnForQuoteRsp, -1, true, &rsp, sizeof rsp, nullptr);
    });
}

// Converts the engine's quote to the API record. DBL_MAX stands for a price that has no value,
// while missing volumes and amounts are 0, so readers must test prices for DBL_MAX before
// calculating with them.
CThostFtdcDepthMarketDataField QuoteRecord(FrontCore& c, const Instrument& ins)
{
    const FrontData& d = c.GetEngine().Data();
    const Product& p = c.GetEngine().ProductOf(ins);
    const Quote& q = ins.quote;
    const bool czce = ins.exchange == "CZCE";
    // Combinations (DCE and CZCE) quote their book and limits only.
    const bool combination = !ins.leg1.empty();
    // Open, high and low exist only after a trade. With volume 0 they become DBL_MAX, while
    // LastPrice still shows the engine's last price for a single instrument.
    const bool traded = q.volume > 0 && !combination;
    CThostFtdcDepthMarketDataField r{};
    // CZCE quotes carry the natural date, the others the trading day.
    Put(r.TradingDay, czce ? NowDate() : d.tradingDay);
    Put(r.InstrumentID, ins.id);
    Put(r.ExchangeID, ins.exchange);
    Put(r.ExchangeInstID, ins.id);
    r.LastPrice = combination ? DBL_MAX : q.last;
    r.PreSettlementPrice = combination ? DBL_MAX : ins.preSettle;
    r.PreClosePrice = combination ? DBL_MAX : ins.preClose;
    r.PreOpenInterest = combination ? 0 : ins.preOpenInterest;
    r.OpenPrice = traded ? q.open : DBL_MAX;
    r.HighestPrice = traded ? q.high : DBL_MAX;
    r.LowestPrice = traded ? q.low : DBL_MAX;
    r.Volume = combination ? 0 : q.volume;
    // AveragePrice below is derived from this amount: turnover 500000 over volume 10 with
    // multiplier 10 gives 5000 for CZCE and 50000 for the others.
    r.Turnover = combination ? 0 : q.turnover;
    r.OpenInterest = combination ? 0 : q.openInterest;
    r.ClosePrice = DBL_MAX;
    r.SettlementPrice = DBL_MAX;
    r.UpperLimitPrice = ins.upper;
    r.LowerLimitPrice = ins.lower;
    r.PreDelta = 0;
    r.CurrDelta = DBL_MAX;
    Put(r.UpdateTime, q.updateTime);
    r.UpdateMillisec = q.updateMs;
    // These tables of pointers let the loop below fill the numbered fields of the record by level.
    double* bid[5] = {&r.BidPrice1, &r.BidPrice2, &r.BidPrice3, &r.BidPrice4, &r.BidPrice5};
    double* ask[5] = {&r.AskPrice1, &r.AskPrice2, &r.AskPrice3, &r.AskPrice4, &r.AskPrice5};
    int32_t* bidVol[5] = {&r.BidVolume1, &r.BidVolume2, &r.BidVolume3, &r.BidVolume4, &r.BidVolume5};
    int32_t* askVol[5] = {&r.AskVolume1, &r.AskVolume2, &r.AskVolume3, &r.AskVolume4, &r.AskVolume5};
    // A level beyond the limits (the book pressed against one) is empty.
    const double eps = p.tick * 1e-6;
    for (int k = 0; k < 5; ++k) {
        // A level needs volume, a price inside the limit and a price strictly worse than the level
        // before. Bids 3001, 3000, 3000 leave the third level empty, and so does a bid of 2999
        // under a lower limit of 3000. The margin eps, a millionth of a tick, keeps rounding noise
        // from deciding. The comparison uses the engine's price of the level before, even if that
        // level was itself emptied.
        bool bidEmpty = q.bidVol[k] <= 0 || q.bid[k] < ins.lower - eps || (k > 0 && q.bid[k] >= q.bid[k - 1] - eps);
        // The mirror image for asks: prices must rise from level to level and stay at or below the
        // upper limit.
        bool askEmpty = q.askVol[k] <= 0 || q.ask[k] > ins.upper + eps || (k > 0 && q.ask[k] <= q.ask[k - 1] + eps);
        *bid[k] = bidEmpty ? DBL_MAX : q.bid[k];
        *bidVol[k] = bidEmpty ? 0 : q.bidVol[k];
        *ask[k] = askEmpty ? DBL_MAX : q.ask[k];
        *askVol[k] = askEmpty ? 0 : q.askVol[k];
    }
    // Only CZCE sends an average price, per unit; for the others CTP fills Turnover / Volume,
    // the per-unit price times the multiplier.
    if (combination)
        r.AveragePrice = DBL_MAX;
    else if (q.volume <= 0)
        r.AveragePrice = 0;
    else
        r.AveragePrice = czce ? q.turnover / q.volume / p.multiplier : q.turnover / q.volume;
    // The natural date for every exchange, so it can differ from TradingDay where that holds the
    // trading day.
    Put(r.ActionDay, NowDate());
    return r;
}

std::vector<RequestHandler> MdHandlers()
{
    const Side M = Side::Md;
    // The size in each row is what makes the handlers' unchecked memcpy valid, since a frame of
    // another size closes the connection before its handler runs. It must stay the size of the
    // struct the handler copies. Only the login may run before a login.
    return {
        {K_MdUserLogin, "MdReqUserLogin", sizeof(CThostFtdcReqUserLoginField), M, false, OnMdLogin},
        {K_MdUserLogout, "MdReqUserLogout", sizeof(CThostFtdcUserLogoutField), M, true, OnMdLogout},
        {K_SubMarketData, "SubscribeMarketData", sizeof(CThostFtdcSpecificInstrumentField), M, true, OnSubscribe},
        {K_UnSubMarketData, "UnSubscribeMarketData", sizeof(CThostFtdcSpecificInstrumentField), M, true,
         OnUnsubscribe},
        {K_SubForQuoteRsp, "SubscribeForQuoteRsp", sizeof(CThostFtdcSpecificInstrumentField), M, true,
         OnForQuoteSubscription},
        {K_UnSubForQuoteRsp, "UnSubscribeForQuoteRsp", sizeof(CThostFtdcSpecificInstrumentField), M, true,
         OnForQuoteSubscription},
    };
}

// Gives the core the function it calls for quotes; PublishQuote itself is local to this file.
void InstallMdPublisher(FrontCore& c)
{
    c.publishQuote = PublishQuote;
}

} // namespace qm::ctpfront
