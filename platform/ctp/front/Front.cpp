/*
 * Runs a CTP-like trading and market data front for many clients from a single poll loop. Each
 * round runs calls posted by other threads, accepts connections, cuts received bytes into frames
 * and hands each request to the handler registered for its kind, then moves the quotes and lets
 * the day keeper act. Answers and notices are only appended to buffers on the way and reach the
 * sockets near the end of the round. The engine, the desk and the session list have no lock of
 * their own: the public wrappers reach them through Call, which runs a function on the loop's
 * thread and waits for it. Start has to build the engine and restore the day before it listens,
 * and Stop has to join the thread before it takes the sessions apart.
 */
#include "platform/ctp/front/Front.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <future>
#include <poll.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ctp/front/Day.h"
#include "platform/ctp/front/Errors.h"
#include "platform/ctp/front/FrontCore.h"
#include "platform/win/Clock.h"

namespace qm::ctpfront {

using namespace qm::ctpnet;

namespace {
constexpr size_t kMaxPendingOut = 256u * 1024 * 1024;  // a client this far behind is dropped
}

// Builds the error part of an answer. Error 0 leaves the message all zero; another number gets its
// text from the loaded error table.
WireRspInfo MakeRspInfo(int errorId)
{
    WireRspInfo info{};
    info.ErrorID = errorId;
    if (errorId != 0) {
        std::string text = ErrorText(errorId);
        Put(info.ErrorMsg, text);
    }
    return info;
}

FrontCore::FrontCore() : day(std::make_unique<DayKeeper>()) {}

FrontCore::~FrontCore()
{
    Stop();
}

void FrontCore::Log(const char* fmt, ...)
{
    if (!verbose)
        return;
    // vsnprintf cuts a longer text at 1023 bytes and still ends the string.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // Milliseconds too: the pacing of a client's queries shows in the gaps between lines.
    const int64_t wallMs = qm::Clock().WallMs();
    const time_t t = static_cast<time_t>(wallMs / 1000);
    tm lt{};
    localtime_r(&t, &lt);
    std::fprintf(stderr, "[ctpfront %02d:%02d:%02d.%03d] %s\n", lt.tm_hour, lt.tm_min, lt.tm_sec,
                 static_cast<int>(wallMs % 1000), buf);
}

// Returns false with a reason in err when a step fails. m_running turns true only after every step
// that can fail, just before the thread starts; until then Call runs its function directly in the
// caller.
bool FrontCore::Start(int port, const std::string& dataDir, const std::string& host, std::string& err)
{
    if (m_running) {
        err = "already started";
        return false;
    }
    FrontData data;
    if (!LoadFrontData(dataDir, data, err) || !LoadErrorTable(dataDir, err))
        return false;
    m_engine = std::make_unique<Engine>(std::move(data));
    m_nextSessionId = 0x1a2b0001;
    // Handlers, desk and private flow start empty on every Start. This has to come before
    // day->Start, or the orders and notices of a restored day would be wiped again. The test
    // switches such as errorAnswers and refusals are not touched here, so they carry over a Stop
    // and Start.
    m_handlers.clear();
    kindByName.clear();
    m_desk = Desk();
    for (auto* table : {&TraderHandlers, &MdHandlers, &AccountHandlers, &ParkedHandlers, &OptionHandlers,
                        &NoticeHandlers})
        for (const RequestHandler& h : (*table)()) {
            // A kind listed in two tables would end up with the handler of the later table.
            m_handlers[h.kind] = h;
            kindByName[h.name] = h.kind;
        }
    InstallTraderPublisher(*this);
    InstallMdPublisher(*this);
    m_privateFlow.clear();
    if (!day->Start(*this, dataDir, err)) {
        Log("%s", err.c_str());
        return false;
    }
    // A restored day's orders keep their sessions: new sessions take ids above them.
    for (const Order& o : m_engine->Orders())
        m_nextSessionId = std::max(m_nextSessionId, o.in.sessionId + 1);
    for (const ParkedOrder& p : m_desk.parked)
        m_nextSessionId = std::max(m_nextSessionId, p.sessionId + 1);
    // The maximum can only raise the number. With restored orders up to session 0x1a2b0005 the
    // next login would take 0x1a2b0006, unless SessionIdAhead asks for more.
    m_nextSessionId = std::max(m_nextSessionId, day->SessionIdAhead());
    m_listen = ListenTcp(host, port, err);
    if (m_listen < 0)
        return false;
    // Asked from the socket rather than copied from the argument, because with port 0 the system
    // picks the port.
    m_port = LocalPort(m_listen);
    // Has to be reset before the thread starts: after an earlier Stop it is still true, and Run
    // would leave at once.
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    Log("listening on %s:%d, trading day %s, %zu instruments, %zu accounts", host.c_str(), m_port,
        m_engine->Data().tradingDay.c_str(), m_engine->Data().instruments.size(), m_engine->Data().accounts.size());
    return true;
}

void FrontCore::Stop()
{
    if (!m_running)
        return;
    m_stop = true;
    // The loop may be sleeping in poll without a timeout; without this wake the join below could
    // wait forever.
    m_wake.Wake();
    if (m_thread.joinable())
        m_thread.join();
    // From here on the loop's thread is gone, so the caller's thread may work on the core alone.
    // Bytes still waiting in the sessions' buffers are discarded with them.
    day->Stop(*this);
    for (auto& s : m_sessions)
        CloseFd(s->fd);
    m_sessions.clear();
    CloseFd(m_listen);
    m_listen = -1;
    m_running = false;
    // Calls posted after the loop ended still run, so nobody waits forever.
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lk(m_callMutex);
        calls.swap(m_calls);
    }
    for (auto& c : calls)
        c();
}

// Runs fn on the loop's thread and returns when it is done, which is why callers may capture their
// locals by reference. When the front is not running, or the caller already is the loop's thread,
// fn runs directly; posting it from that thread would wait for a loop that is itself waiting.
void FrontCore::Call(const std::function<void()>& fn)
{
    if (!m_running || std::this_thread::get_id() == m_thread.get_id()) {
        fn();
        return;
    }
    // A promise cannot be copied but a std::function needs a copyable closure, hence the shared
    // pointer. It also keeps the promise alive until set_value has returned, even if the waiter
    // has already left.
    auto done = std::make_shared<std::promise<void>>();
    auto result = done->get_future();
    {
        std::lock_guard<std::mutex> lk(m_callMutex);
        m_calls.push_back([fn, done] {
            fn();
            done->set_value();
        });
    }
    m_wake.Wake();
    result.wait();
}

// Queues one frame for a session; nothing is written to the socket here. The record is encoded at
// once, so it may be a local of the caller. Frames for a closing session are dropped.
void FrontCore::Send(Session& s, uint32_t kind, int32_t requestId, bool last, const void* record, size_t size,
                     const WireRspInfo* rsp)
{
    if (s.closing)
        return;
    if (answerDelayMs > 0 && kind >= kRspOffset) {
        std::string frame;
        EncodeFrame(frame, kind, requestId, last, record, size, rsp);
        // With a delay of 200 ms, an answer made at 5000 is due at 5200.
        s.delayed.emplace_back(qm::SteadyMs() + answerDelayMs, std::move(frame));
        return;
    }
    if (!s.delayed.empty() && !(noticesPassHeldAnswers && kind < kRspOffset)) {  // keeps the session's order
        std::string frame;
        EncodeFrame(frame, kind, requestId, last, record, size, rsp);
        // Takes the due time of the last held frame. If that is 5200, a notice made at 5050 also
        // leaves at 5200, right behind it. With noticesPassHeldAnswers set, kinds below kRspOffset
        // skip this queue and go straight to the output.
        s.delayed.emplace_back(s.delayed.back().first, std::move(frame));
        return;
    }
    EncodeFrame(s.out, kind, requestId, last, record, size, rsp);
}

// Reaches trader sessions that are logged in at this moment. Unlike private notices these are not
// stored, so a client that logs in later does not get them replayed.
void FrontCore::SendPublic(uint32_t kind, const void* record, size_t size)
{
    for (auto& s : m_sessions)
        if (!s->closing && s->side == Side::Trader && s->account >= 0)
            Send(*s, kind, -1, true, record, size, nullptr);
}

// Sent right after the hello, so a client also learns of the refusals that were set before it
// connected.
void FrontCore::SendRefusals(Session& s)
{
    for (const auto& kv : refusals) {
        WireRefusal r{kv.first, kv.second};
        Send(s, K_Refusal, 0, true, &r, sizeof r, nullptr);
    }
}

// Counts all held frames, including notices that queue behind held answers.
int FrontCore::DelayedCount()
{
    int n = 0;
    for (auto& s : m_sessions)
        n += static_cast<int>(s->delayed.size());
    return n;
}

// Looks only at the front of each queue, so the order holds even when the delay was shortened
// meanwhile: a frame due at 5100 behind one due at 5400 waits until 5400.
void FrontCore::ReleaseDelayed(int64_t now)
{
    for (auto& s : m_sessions)
        while (!s->delayed.empty() && s->delayed.front().first <= now) {
            s->out += s->delayed.front().second;
            s->delayed.pop_front();
        }
}

// Returns 0 when nothing is held, which Run takes as no deadline. The front of each queue is
// enough, since ReleaseDelayed cannot take a later frame before it.
int64_t FrontCore::NextDelayedDue() const
{
    int64_t due = 0;
    for (const auto& s : m_sessions)
        if (!s->delayed.empty() && (due == 0 || s->delayed.front().first < due))
            due = s->delayed.front().first;
    return due;
}

// Stores the notice for the account even when nobody is logged in, so that ReplayPrivate can send
// it later. The stored list and the count in the desk must grow together, because a notice's
// number follows from both. Open sessions get the frame by the same holding rule as in Send.
void FrontCore::SendPrivate(int account, uint32_t kind, const void* record, size_t size, const WireRspInfo* rsp)
{
    std::string frame;
    EncodeFrame(frame, kind, -1, true, record, size, rsp);
    m_privateFlow[account].push_back(frame);
    ++m_desk.privateNotices[account];
    for (auto& s : m_sessions)
        if (!s->closing && s->side == Side::Trader && s->account == account) {
            if (s->delayed.empty() || noticesPassHeldAnswers)
                s->out += frame;
            else
                s->delayed.emplace_back(s->delayed.back().first, frame);
        }
}

// Sends the stored notices a client asks for in its hello. The session must already have its
// account.
void FrontCore::ReplayPrivate(Session& s)
{
    // The notices held are the last ones of the day: those made before a restart are counted
    // but no longer held, so that the numbering goes on across it.
    const auto& flow = m_privateFlow[s.account];
    const auto counted = m_desk.privateNotices.find(s.account);
    const int made = counted == m_desk.privateNotices.end() ? 0 : std::max(0, counted->second);
    // If the count were smaller than the stored list, the list's size wins; otherwise the unsigned
    // subtraction below would wrap around.
    const size_t total = std::max(flow.size(), static_cast<size_t>(made));
    const size_t held = total - flow.size();  // numbers of the notices not held
    // With 10 notices counted and 3 held, total is 10 and held is 7. Resume mode 0 starts at 7 and
    // sends all three; mode 1 with 8 seen sends flow[1] and flow[2]; mode 1 with 4 seen is raised
    // to 7. Other modes, or a negative privateSeen, send nothing.
    size_t from = total;
    if (s.hello.privateResume == 0)
        from = held;
    else if (s.hello.privateResume == 1 && s.hello.privateSeen >= 0)
        from = std::clamp(static_cast<size_t>(s.hello.privateSeen), held, total);
    for (size_t i = from; i < total; ++i)
        s.out += flow[i - held];
}

void FrontCore::Publish(const std::vector<EngineEvent>& events)
{
    if (!publishEvent)
        return;
    for (const auto& e : events)
        publishEvent(*this, e);
}

// quotesStopped holds back only the sending: QuoteRound still moves the prices and orders still
// trade.
void FrontCore::SendQuote(const Instrument& ins)
{
    if (publishQuote && !quotesStopped)
        publishQuote(*this, ins);
}

void FrontCore::SendQuoteWithCombos(Instrument& ins)
{
    SendQuote(ins);
    for (int c : m_engine->CombosOf(ins.id))
        SendQuote(m_engine->Data().instruments[static_cast<size_t>(c)]);
}

// Skips closing sessions but includes those that have not sent their hello. Callers that send
// something check helloed themselves; Dispatch gives the others the current settings once their
// hello arrives.
void FrontCore::ForEachSession(const std::function<void(Session&)>& fn)
{
    for (auto& s : m_sessions)
        if (!s->closing)
            fn(*s);
}

namespace {

// id may be an instrument or a whole product and goes into both id fields. An empty enterTime
// means now.
CThostFtdcInstrumentStatusField StatusRecord(const std::string& exchange, const std::string& id, char status,
                                             const std::string& enterTime = "")
{
    CThostFtdcInstrumentStatusField r{};
    Put(r.ExchangeID, exchange);
    Put(r.ExchangeInstID, id);
    Put(r.InstrumentID, id);
    r.InstrumentStatus = status;
    r.TradingSegmentSN = 1;
    Put(r.EnterTime, enterTime.empty() ? NowTime() : enterTime);
    r.EnterReason = '1';  // automatic
    return r;
}

} // namespace

// Sets the trading state of every instrument whose id, product or exchange equals key, and returns
// false when there is none.
bool FrontCore::SetInstrumentStatus(const std::string& key, char status, const std::string& enterTime)
{
    Engine& e = *m_engine;
    std::vector<Instrument*> hit;
    std::vector<std::pair<std::string, std::string>> notices;  // (exchange, id)
    for (auto& ins : e.Data().instruments)
        if (ins.id == key || ins.productId == key || ins.exchange == key)
            hit.push_back(&ins);
    if (hit.empty())
        return false;
    // An instrument named by its own id gets its own notice, otherwise there is one per product.
    // An exchange with 2 products of 3 instruments each gives 6 state changes but 2 notices.
    std::set<std::string> products;
    for (Instrument* ins : hit) {
        if (ins->id == key)
            notices.emplace_back(ins->exchange, ins->id);
        else if (products.insert(ins->productId).second)
            notices.emplace_back(ins->exchange, ins->productId);
    }
    // Only real changes are collected, so setting '2' or '6' a second time does not release parked
    // orders or run exercises again.
    std::set<std::string> opened, closed;
    for (Instrument* ins : hit) {
        char before = e.Status(ins->id);
        e.SetStatus(ins->id, status);
        if (status == '2' && before != '2')
            opened.insert(ins->id);
        if (status == '6' && before != '6')
            closed.insert(ins->id);
    }
    Log("instrument state of %s set to %c", key.c_str(), status);
    for (const auto& n : notices) {
        CThostFtdcInstrumentStatusField r = StatusRecord(n.first, n.second, status, enterTime);
        SendPublic(K_RtnInstrumentStatus, &r, sizeof r);
    }
    // Comes after the loop above, so clients get the new state before the notices of the orders it
    // sets off, and all matched instruments already have their new state in the engine.
    if (!opened.empty())
        ReleaseParked(*this, opened);
    for (const auto& id : closed)
        RunExercises(id);
    return true;
}

void FrontCore::SendAllStatuses(Session& s)
{
    std::map<std::string, std::pair<std::string, char>> byProduct;
    // emplace keeps the first entry, so a product is reported with the state of its first
    // instrument in the data.
    for (const auto& ins : m_engine->Data().instruments)
        byProduct.emplace(ins.productId, std::make_pair(ins.exchange, m_engine->Status(ins.id)));
    for (const auto& kv : byProduct) {
        CThostFtdcInstrumentStatusField r = StatusRecord(kv.second.first, kv.first, kv.second.second);
        Send(s, K_RtnInstrumentStatus, -1, true, &r, sizeof r, nullptr);
    }
}

// The stored notices and their count have to be cleared together. With the count left at
// yesterday's number, ReplayPrivate would go on numbering from there. The sessions are dropped as
// well, so that clients log in again for the new day.
void FrontCore::NewTradingDay()
{
    m_privateFlow.clear();
    m_desk.privateNotices.clear();
    DropSessions("new trading day");
}

void FrontCore::DropSessions(const char* why)
{
    for (auto& s : m_sessions) {
        // Cuts the connection in both directions at once; what still waits in s->out is not sent.
        shutdown(s->fd, SHUT_RDWR);
        CloseSession(*s, why);
    }
}

// Only marks the session, and the first reason given is the one logged. Run closes the descriptor
// and erases the session at the end of its round, so code further up the call chain can go on
// using the reference.
void FrontCore::CloseSession(Session& s, const char* why)
{
    if (s.closing)
        return;
    s.closing = true;
    Log("connection %llu closed: %s", static_cast<unsigned long long>(s.id), why);
}

// Takes all waiting connections until accept4 fails, so the listening socket must be non-blocking
// or the loop would hang once the queue is empty.
void FrontCore::Accept()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto s = std::make_unique<Session>();
        s->fd = fd;
        s->id = m_nextConn++;
        char from[INET_ADDRSTRLEN] = "?";
        if (peer.sin_family == AF_INET)
            inet_ntop(AF_INET, &peer.sin_addr, from, sizeof from);
        Log("connection %llu opened from %s", static_cast<unsigned long long>(s->id), from);
        m_sessions.push_back(std::move(s));
    }
}

void FrontCore::ReadFrom(Session& s)
{
    char buf[65536];
    // At most 8 reads of 64 KB, or 512 KB, per client and round, so one busy client cannot hold up
    // the others. The rest stays in the socket and poll reports it again.
    for (int round = 0; round < 8 && !s.closing; ++round) {
        ssize_t n = recv(s.fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                CloseSession(s, "read failed");
            return;
        }
        if (n == 0) {
            CloseSession(s, s.reader.Pending() ? "peer left in the middle of a frame" : "peer closed");
            return;
        }
        if (s.reader.Feed(buf, static_cast<size_t>(n)) != FrameReader::State::Ok) {
            CloseSession(s, s.reader.Error().c_str());
            return;
        }
        Frame f;
        // Dispatch may close the session, for instance by the drop switch; the frames behind that
        // one are then not handled.
        while (!s.closing && s.reader.Next(f))
            if (!Dispatch(s, f))
                CloseSession(s, "bad request");
        // Next can also come upon a malformed frame, so the reader's state is checked once more
        // after the loop.
        if (s.reader.GetState() != FrameReader::State::Ok)
            CloseSession(s, s.reader.Error().c_str());
    }
}

void FrontCore::FlushOut(Session& s)
{
    if (!s.out.empty())
        day->ReserveNumbers(*this);  // the numbers in s.out survive a kill from here on
    size_t sent = 0;
    while (sent < s.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the whole process.
        ssize_t n = send(s.fd, s.out.data() + sent, s.out.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                CloseSession(s, "write failed");
            break;
        }
        sent += static_cast<size_t>(n);
    }
    // What the socket did not take stays for the next round, where Run asks for POLLOUT. The size
    // limit is checked on this rest, not on what was queued before sending.
    s.out.erase(0, sent);
    if (s.out.size() > kMaxPendingOut)
        CloseSession(s, "client too slow");
}

// Handles one frame; false makes ReadFrom close the connection as a bad request. The first frame
// must be a hello. After it the switches come before the login check, so an error set by switch
// also answers a client that is not logged in. Requests answered or ignored by errorAnswers or
// unanswered return early and do not count towards dropAfterRequests.
bool FrontCore::Dispatch(Session& s, const Frame& f)
{
    if (!s.helloed) {
        if (f.kind != K_Hello || f.RecordSize() != sizeof(WireHello))
            return false;
        std::memcpy(&s.hello, f.Record(), sizeof s.hello);
        if (s.hello.side != static_cast<uint32_t>(Side::Trader) && s.hello.side != static_cast<uint32_t>(Side::Md))
            return false;
        s.side = static_cast<Side>(s.hello.side);
        s.helloed = true;
        Send(s, K_FlowControl, 0, true, &flow, sizeof flow, nullptr);
        SendRefusals(s);
        return true;
    }
    auto it = m_handlers.find(f.kind);
    if (it == m_handlers.end())
        return false;
    const RequestHandler& h = it->second;
    // The exact size is checked here, so a handler can rely on recordSize bytes being present.
    if (h.side != s.side || !f.hasRecord || f.hasRspInfo || f.RecordSize() != h.recordSize)
        return false;
    auto err = errorAnswers.find(f.kind);
    if (err != errorAnswers.end() && err->second != 0) {
        WireRspInfo info = MakeRspInfo(err->second);
        Send(s, Rsp(f.kind), f.requestId, true, nullptr, 0, &info);
        Log("%s answered with error %d by switch", h.name, err->second);
        return true;
    }
    if (unanswered.count(f.kind)) {
        Log("%s left unanswered by switch", h.name);
        return true;
    }
    auto busy = busyAnswers.find(f.kind);
    // With 2 set, the next two requests of this kind get ERR_NEED_RETRY and the third is handled.
    // The counter is shared by all sessions. These answers go out as K_RspError, not as the
    // request's own answer kind, and do not use up the query allowance.
    if (busy != busyAnswers.end() && busy->second > 0) {
        --busy->second;
        WireRspInfo info = MakeRspInfo(ERR_NEED_RETRY);
        Send(s, K_RspError, f.requestId, true, nullptr, 0, &info);
        Log("%s answered with error %d by switch (%d more)", h.name, ERR_NEED_RETRY, busy->second);
    } else if (IsQueryKind(f.kind) && s.account >= 0 && !QueryAllowed(s)) {
        WireRspInfo info = MakeRspInfo(ERR_NEED_RETRY);
        Send(s, K_RspError, f.requestId, true, nullptr, 0, &info);
        Log("%s answered with error %d: over %d queries a second", h.name, ERR_NEED_RETRY, queriesPerSecond);
    } else if (h.needsLogin && s.account < 0) {
        WireRspInfo info = MakeRspInfo(ERR_NOT_LOGIN_YET);
        Send(s, Rsp(f.kind), f.requestId, true, nullptr, 0, &info);
    } else {
        if (IsQueryKind(f.kind))
            Log("query %s", h.name);
        h.fn(*this, s, f);
    }
    // With 3 set, the third request is still handled before the connection is cut. Held answers
    // are moved to the output first so that they can still leave, but there is only one attempt to
    // send: what the socket does not take is lost.
    if (dropAfterRequests > 0 && ++s.requests >= dropAfterRequests) {
        for (auto& d : s.delayed)
            s.out += d.second;
        s.delayed.clear();
        FlushOut(s);
        shutdown(s.fd, SHUT_RDWR);
        CloseSession(s, "dropped by switch");
    }
    return true;
}

// Sliding window of one second per session. With a limit of 1 and a query at 5000, one at 5600 is
// refused and one at 6000 passes, as the first is then 1000 ms old. Refused queries are not
// recorded, so retrying does not lengthen the wait. A limit of 0 or less means none.
bool FrontCore::QueryAllowed(Session& s)
{
    if (queriesPerSecond <= 0)
        return true;
    int64_t now = qm::SteadyMs();
    while (!s.queryTimes.empty() && now - s.queryTimes.front() >= 1000)
        s.queryTimes.pop_front();
    if (static_cast<int>(s.queryTimes.size()) >= queriesPerSecond)
        return false;
    s.queryTimes.push_back(now);
    return true;
}

// Moves prices one step for the instruments that logged-in market data sessions subscribe to and
// those with resting orders, so such orders can trade even if nobody watches the instrument. The
// set makes sure each instrument steps once per round.
void FrontCore::QuoteRound()
{
    std::set<std::string> subscribed;
    for (auto& s : m_sessions)
        if (!s->closing && s->side == Side::Md && s->account >= 0)
            subscribed.insert(s->subscriptions.begin(), s->subscriptions.end());
    for (const auto& id : m_engine->RestingInstruments())
        subscribed.insert(id);
    std::vector<EngineEvent> events;
    for (const auto& id : subscribed) {
        Instrument* ins = m_engine->Data().FindInstrument(id);
        if (!ins || m_engine->Status(id) != '2')  // prices move only in continuous trading
            continue;
        m_engine->Step(*ins, events);
        SendQuoteWithCombos(*ins);
    }
    // Published after the loop, so the quotes of the round are queued before the notices of the
    // trades they caused.
    Publish(events);
}

void FrontCore::Run()
{
    std::vector<pollfd> fds;
    while (!m_stop) {
        fds.clear();
        fds.push_back({m_wake.ReadFd(), POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        // POLLOUT is asked for only while output waits; a socket with room is nearly always
        // writable, and poll would otherwise return at once every time.
        for (auto& s : m_sessions)
            fds.push_back({s->fd, static_cast<short>(POLLIN | (s->out.empty() ? 0 : POLLOUT)), 0});
        // -1 means sleep until a descriptor is ready. Each deadline below can only shorten the
        // wait.
        int timeout = -1;
        double rate = quoteRate.load();
        int64_t now = qm::SteadyMs();
        if (rate > 0) {
            if (m_nextQuoteMs == 0)
                m_nextQuoteMs = now;
            timeout = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(m_nextQuoteMs - now, 1000)));
        }
        int64_t due = NextDelayedDue();
        if (due != 0) {
            int wait = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(due - now, 1000)));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
        // The drop time is wall clock time while the other waits use the steady clock, so it is
        // checked at least about every 200 ms instead of being slept towards.
        if (dropAtWallMs > 0)
            timeout = timeout < 0 ? 200 : std::min(timeout, 200);
        if (int dayWait = day->WaitMs(); dayWait >= 0)
            timeout = timeout < 0 ? dayWait : std::min(timeout, dayWait);
        int n = poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            // Must come before the calls are taken. A call posted after the swap then leaves its
            // wake in place for the next poll; draining afterwards could swallow that wake and
            // leave its caller waiting.
            m_wake.Drain();
            std::vector<std::function<void()>> calls;
            {
                std::lock_guard<std::mutex> lk(m_callMutex);
                calls.swap(m_calls);
            }
            for (auto& c : calls)
                c();
        }
        if (m_stop)
            break;
        if (fds[1].revents)
            Accept();
        // fds[i] belongs to m_sessions[i - 2]. This holds because Accept only appends and closed
        // sessions are erased only at the end of the round; new connections are polled from the
        // next round on.
        for (size_t i = 2; i < fds.size(); ++i) {
            Session& s = *m_sessions[i - 2];
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                ReadFrom(s);
        }
        // Read again, since a call run above may have changed the rate.
        rate = quoteRate.load();
        now = qm::SteadyMs();
        if (rate > 0 && now >= m_nextQuoteMs) {
            QuoteRound();
            int64_t interval = static_cast<int64_t>(1000.0 / rate);
            // At 4 rounds a second the interval is 250 ms. A round due at 5000 but run at 5010 is
            // followed by one at 5250, so small delays do not add up. One run at 5600 sets the
            // next to 5600, not to the missed 5250, so a long stall is not made up round by round.
            m_nextQuoteMs = std::max(m_nextQuoteMs + interval, now);
        } else if (rate <= 0) {
            m_nextQuoteMs = 0;
        }
        if (dropAtWallMs > 0 && qm::Clock().WallMs() >= dropAtWallMs) {
            dropAtWallMs = 0;
            DropSessions("dropped at the set time");
        }
        day->Tick(*this);
        // After the tick and before the flush, so that frames due by now still leave in this
        // round.
        ReleaseDelayed(qm::SteadyMs());
        for (auto& s : m_sessions)
            if (!s->closing && !s->out.empty())
                FlushOut(*s);
        // The one place in the loop where sessions are destroyed; nothing may hold a Session
        // reference past this point. The index moves on only when nothing was erased.
        for (size_t i = 0; i < m_sessions.size();) {
            if (m_sessions[i]->closing) {
                CloseFd(m_sessions[i]->fd);
                m_sessions.erase(m_sessions.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
}

// ---- Front ----

Front::Front() : m_core(std::make_unique<FrontCore>()) {}

Front::~Front()
{
    Stop();
}

bool Front::Start(int port, const std::string& dataDir, std::string* err, const std::string& host)
{
    std::string e;
    bool ok = m_core->Start(port, dataDir, host, e);
    if (err)
        *err = e;
    return ok;
}

int Front::Port() const
{
    return m_core->Port();
}

void Front::Stop()
{
    m_core->Stop();
}

void Front::SetVerbose(bool on)
{
    m_core->verbose = on;
}

void Front::SetQuoteRate(double roundsPerSecond)
{
    m_core->quoteRate = roundsPerSecond > 0 ? roundsPerSecond : 0;
    // The empty call wakes the loop, which may be asleep without a timeout; the new rate then
    // counts at once. A rate of 0 or less stops the rounds.
    m_core->Call([] {});
}

// Returns false for an unknown instrument. The new price is sent before the order events it
// causes.
bool Front::SetQuote(const std::string& instrument, double bid, int bidVolume, double ask, int askVolume)
{
    bool ok = false;
    FrontCore* core = m_core.get();
    core->Call([&] {
        Instrument* ins = core->GetEngine().Data().FindInstrument(instrument);
        if (!ins)
            return;
        std::vector<EngineEvent> events;
        core->GetEngine().SetQuote(*ins, bid, bidVolume, ask, askVolume, events);
        core->SendQuoteWithCombos(*ins);
        core->Publish(events);
        ok = true;
    });
    return ok;
}

void Front::SetFlowControl(int maxInFlight, int maxPerSecond)
{
    FrontCore* core = m_core.get();
    core->Call([=] {
        core->flow = WireFlowControl{maxInFlight, maxPerSecond};
        core->ForEachSession([&](Session& s) {
            if (s.helloed)
                core->Send(s, K_FlowControl, 0, true, &core->flow, sizeof core->flow, nullptr);
        });
    });
}

// Not relaxed, clients are told one request in flight and the front allows one query a second. A
// client that keeps to the first can still get ERR_NEED_RETRY for asking too soon after its last
// query.
void Front::RelaxFlowControl(bool relaxed)
{
    FrontCore* core = m_core.get();
    core->Call([=] {
        core->flow = relaxed ? WireFlowControl{0, 0} : WireFlowControl{1, 0};
        core->queriesPerSecond = relaxed ? 0 : 1;
        core->ForEachSession([&](Session& s) {
            if (s.helloed)
                core->Send(s, K_FlowControl, 0, true, &core->flow, sizeof core->flow, nullptr);
        });
    });
}

namespace {

// Runs fn on the server thread with the kind of the named request; false for an unknown name.
bool WithRequestKind(FrontCore* core, const std::string& requestName, const std::function<void(uint32_t)>& fn)
{
    bool ok = false;
    core->Call([&] {
        auto it = core->kindByName.find(requestName);
        if (it == core->kindByName.end())
            return;
        fn(it->second);
        ok = true;
    });
    return ok;
}

} // namespace

bool Front::SetErrorAnswer(const std::string& requestName, int errorId)
{
    FrontCore* core = m_core.get();
    // Error 0 is stored too, but Dispatch ignores it, so it switches the error answer off.
    return WithRequestKind(core, requestName, [&](uint32_t kind) { core->errorAnswers[kind] = errorId; });
}

// Tells clients which code to give for a request; Dispatch itself does not consult refusals. Code
// 0 removes the entry and is still sent, so connected clients learn that the refusal is lifted.
bool Front::SetRefusal(const std::string& requestName, int code)
{
    if (code != 0 && code != -2 && code != -3)
        return false;
    FrontCore* core = m_core.get();
    return WithRequestKind(core, requestName, [&](uint32_t kind) {
        if (code == 0)
            core->refusals.erase(kind);
        else
            core->refusals[kind] = code;
        WireRefusal r{kind, code};
        core->ForEachSession([&](Session& s) {
            if (s.helloed)
                core->Send(s, K_Refusal, 0, true, &r, sizeof r, nullptr);
        });
    });
}

bool Front::SetBusyAnswers(const std::string& requestName, int times)
{
    FrontCore* core = m_core.get();
    return WithRequestKind(core, requestName,
                           [&](uint32_t kind) { core->busyAnswers[kind] = times > 0 ? times : 0; });
}

bool Front::SetUnanswered(const std::string& requestName, bool on)
{
    FrontCore* core = m_core.get();
    return WithRequestKind(core, requestName, [&](uint32_t kind) {
        if (on)
            core->unanswered.insert(kind);
        else
            core->unanswered.erase(kind);
    });
}

// Applies to answers made from now on; frames already held keep their due time.
void Front::SetAnswerDelay(int ms)
{
    FrontCore* core = m_core.get();
    core->Call([=] { core->answerDelayMs = ms > 0 ? ms : 0; });
}

void Front::SetNoticesPassHeldAnswers(bool on)
{
    FrontCore* core = m_core.get();
    core->Call([=] { core->noticesPassHeldAnswers = on; });
}

int Front::DelayedAnswers() const
{
    int n = 0;
    FrontCore* core = m_core.get();
    core->Call([&] { n = core->DelayedCount(); });
    return n;
}

void Front::DropAfterRequests(int requests)
{
    FrontCore* core = m_core.get();
    core->Call([=] {
        core->dropAfterRequests = requests > 0 ? requests : 0;
        // Counting starts anew for open sessions, so requests made before this call do not bring
        // the drop closer.
        core->ForEachSession([](Session& s) { s.requests = 0; });
    });
}

// 0 or less cancels the drop. For a time already past, a running front drops the connections in
// the same round that runs this call.
void Front::DropConnectionsAt(int64_t wallMs)
{
    FrontCore* core = m_core.get();
    core->Call([=] { core->dropAtWallMs = wallMs > 0 ? wallMs : 0; });
}

void Front::StopQuotes(bool stop)
{
    m_core->quotesStopped = stop;
}

bool Front::SetInstrumentStatus(const std::string& key, char status)
{
    if (status < '0' || status > '6')
        return false;
    bool ok = false;
    FrontCore* core = m_core.get();
    core->Call([&] { ok = core->SetInstrumentStatus(key, status); });
    return ok;
}

bool Front::SendTradingNotice(const std::string& broker, const std::string& investor, const std::string& text)
{
    bool ok = false;
    FrontCore* core = m_core.get();
    core->Call([&] { ok = PushTradingNotice(*core, broker, investor, text); });
    return ok;
}

void Front::AddBulletin(const std::string& broker, const std::string& text)
{
    FrontCore* core = m_core.get();
    // Has to come after Start, which begins with a new desk and would discard the bulletin.
    core->Call([&] { core->GetDesk().bulletins.push_back(Bulletin{broker, text}); });
}

// Does the day keeper's due work now; when this returns, the tick is done. The port check leaves a
// front that was never started alone.
void Front::Poke()
{
    FrontCore* core = m_core.get();
    core->Call([core] {
        if (core->Port() != 0)
            core->day->Tick(*core);
    });
}

void Front::SetDayMode(DayMode mode)
{
    FrontCore* core = m_core.get();
    core->Call([core, mode] {
        if (core->Port() != 0)
            core->day->SetMode(*core, mode);
    });
}

bool Front::SetSettleTime(const std::string& hhmmss, std::string* err)
{
    int t = ParseTimeOfDay(hhmmss);
    std::string why = "not a time of day HH:MM:SS";
    bool ok = false;
    FrontCore* core = m_core.get();
    // A text that ParseTimeOfDay rejects gives a negative t and never reaches the day keeper,
    // which can otherwise put its own reason into why.
    if (t >= 0)
        core->Call([&] { ok = core->Port() != 0 && core->day->SetSettleTime(*core, t, why); });
    if (!ok && err)
        *err = why;
    return ok;
}

int Front::SettleTime() const
{
    int t = 0;
    FrontCore* core = m_core.get();
    core->Call([&] { t = core->day->SettleTime(); });
    return t;
}

void Front::SetStateDir(const std::string& dir)
{
    FrontCore* core = m_core.get();
    core->Call([&] { core->day->SetStateDir(dir); });
}

bool Front::Settle()
{
    bool ok = false;
    FrontCore* core = m_core.get();
    core->Call([&] { ok = core->Port() != 0 && core->day->Settle(*core); });
    return ok;
}

// Before the first Start there is no engine: the result is then empty and *preTradingDay is left
// as it was.
std::string Front::TradingDay(std::string* preTradingDay) const
{
    std::string day;
    FrontCore* core = m_core.get();
    core->Call([&] {
        if (core->Port() == 0)
            return;
        day = core->GetEngine().Data().tradingDay;
        if (preTradingDay)
            *preTradingDay = core->GetEngine().Data().preTradingDay;
    });
    return day;
}

void Front::DropConnections()
{
    FrontCore* core = m_core.get();
    core->Call([core] { core->DropSessions("dropped on request"); });
}

// Counts open connections, including those not logged in yet.
int Front::ConnectionCount() const
{
    int n = 0;
    FrontCore* core = m_core.get();
    core->Call([&] { core->ForEachSession([&](Session&) { ++n; }); });
    return n;
}

bool Front::SetConditionQuota(const std::string& broker, const std::string& investor, int quota)
{
    bool ok = false;
    FrontCore* core = m_core.get();
    core->Call([&] {
        int a = core->GetEngine().Data().FindAccount(broker, investor);
        if (a < 0)
            return;
        // Any negative quota is stored as -1, so -5 and -1 mean the same.
        core->GetEngine().SetConditionQuota(a, quota < 0 ? -1 : quota);
        ok = true;
    });
    return ok;
}

bool Front::GetFunds(const std::string& broker, const std::string& investor, FundsView& out) const
{
    bool ok = false;
    FrontCore* core = m_core.get();
    core->Call([&] {
        int a = core->GetEngine().Data().FindAccount(broker, investor);
        if (a < 0)
            return;
        Funds f = core->GetEngine().AccountFunds(a);
        // Filled by position, so this order must match the members of FundsView. For an unknown
        // account out stays untouched.
        out = FundsView{f.balance,  f.available,      f.currMargin, f.frozenMargin, f.commission,
                        f.closeProfit, f.positionProfit, f.deposit, f.withdraw,  f.cashIn};
        ok = true;
    });
    return ok;
}

// Returns -1 for an unknown account but 0 for a known one without such a position. Only positions
// whose key ends with the '1' passed below are looked up.
int Front::PositionVolume(const std::string& broker, const std::string& investor, const std::string& instrument,
                          char posiDir) const
{
    int v = -1;
    FrontCore* core = m_core.get();
    core->Call([&] {
        int a = core->GetEngine().Data().FindAccount(broker, investor);
        if (a < 0)
            return;
        const auto& positions = core->GetEngine().Accounts()[static_cast<size_t>(a)].positions;
        auto it = positions.find(Engine::PositionKey(instrument, posiDir, '1'));
        v = it == positions.end() ? 0 : it->second.Total();
    });
    return v;
}

} // namespace qm::ctpfront
