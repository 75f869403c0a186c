// The front's state as text: one record a line, tab-separated fields, texts with
// their bytes outside printable ASCII escaped as %XX, a version line first and a
// count line last, so that a file of another version or cut short is refused.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/ctp/front/Products.h"
#include "platform/ctp/front/Settlement.h"

namespace qm::ctpfront {

namespace {

// Turns the state of a trading day into text and back. Save walks the engine, the desk and the
// kept statements and writes each item through Out as a tagged record; Load splits the lines again
// and reads them through In. Field order and field counts are a contract between the two, so a
// field added in Save needs the same place and a new count in Load. Record order matters as well,
// since positions, orders and trades attach to accounts and orders read before them. Load fills
// copies and hands them over only at the end.
constexpr const char* kMagic = "QMCTPSTATE";
// Load accepts exactly this number. A change to the layout or meaning of a record needs a new one,
// so that older texts are refused instead of misread.
constexpr int kVersion = 1;

// Builds the body by chained calls: Tag opens a record, each field method puts a tab before its
// value, and End closes the line. The version line and the count line are added only in Finish.
class Out {
public:
    Out& Tag(const char* t)
    {
        m_s += t;
        // Load compares this count with the number of lines between the first and the last, so
        // each Tag must be paired with exactly one End.
        ++m_records;
        return *this;
    }
    // Escaping tabs and line ends keeps a text inside its field and its record: "a b%" is written
    // as "a%20b%25". An empty text leaves an empty field, which SplitTabs keeps in its place.
    Out& S(const std::string& v)
    {
        m_s += '\t';
        static const char hex[] = "0123456789ABCDEF";
        // The bytes are taken as unsigned because a GBK byte held in a signed char would be
        // negative and index outside the hex table.
        for (unsigned char c : v) {
            if (c <= 0x20 || c >= 0x7f || c == '%') {
                m_s += '%';
                m_s += hex[c >> 4];
                m_s += hex[c & 15];
            } else {
                m_s += static_cast<char>(c);
            }
        }
        return *this;
    }
    // Without a precision, to_chars writes the shortest digits that read back to the same double,
    // so prices and balances do not drift over repeated saves. It also ignores the locale. 64
    // bytes are more than the longest such form needs.
    Out& N(double v)
    {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_s += '\t';
        m_s.append(buf, r.ptr);
        return *this;
    }
    Out& I(long long v)
    {
        m_s += '\t';
        m_s += std::to_string(v);
        return *this;
    }
    // Flags go out as their byte value, so '0' becomes 48 and an unset flag becomes 0. An unset
    // flag stays distinct from the digit, and no control byte reaches the text.
    Out& C(char c) { return I(static_cast<unsigned char>(c)); }
    // A fixed-layout record as hex.
    template <class T>
    Out& Raw(const T& rec)
    {
        static const char hex[] = "0123456789abcdef";
        // The bytes are taken as they lie in memory, padding included. The record must therefore
        // be plain data without pointers, and the text can be read back only where the struct has
        // the same layout.
        const auto* p = reinterpret_cast<const unsigned char*>(&rec);
        m_s += '\t';
        for (size_t i = 0; i < sizeof rec; ++i) {
            m_s += hex[p[i] >> 4];
            m_s += hex[p[i] & 15];
        }
        return *this;
    }
    void End() { m_s += '\n'; }
    // The count comes from the Tag calls: a body of three records ends with "END\t3". The final
    // line end is part of the format, and Load refuses a text without it.
    std::string Finish()
    {
        return std::string(kMagic) + '\t' + std::to_string(kVersion) + '\n' + m_s + "END\t" +
               std::to_string(m_records) + '\n';
    }

private:
    std::string m_s;
    long long m_records = 0;
};

// The sessions after a restart take ids above those of the restored orders: a restored id must
// leave room for the sessions of the rest of the day.
constexpr int kLastRestoredSessionId = std::numeric_limits<int>::max() - (1 << 20);

// One record being read; any bad field marks it failed.
class In {
public:
    explicit In(std::vector<std::string> f) : m_f(std::move(f)) {}
    size_t Size() const { return m_f.size(); }
    // Once false it stays false, because each reader only ands its own result into it. Load can
    // thus read a whole record first and test this once afterwards.
    bool ok = true;
    std::string S(size_t i)
    {
        std::string out;
        const std::string& v = Field(i);
        for (size_t k = 0; k < v.size(); ++k) {
            // Two characters must follow the percent sign. A field ending in "%4" falls to the
            // next branch and fails.
            if (v[k] == '%' && k + 2 < v.size()) {
                unsigned x = 0;
                auto r = std::from_chars(v.data() + k + 1, v.data() + k + 3, x, 16);
                // from_chars stops at the first character that is not a hex digit, so "%4G" leaves
                // the pointer one short and is refused.
                if (r.ptr != v.data() + k + 3) {
                    ok = false;
                    return out;
                }
                out += static_cast<char>(x);
                k += 2;
            } else if (v[k] == '%') {
                ok = false;
                return out;
            } else {
                out += v[k];
            }
        }
        return out;
    }
    double N(size_t i)
    {
        const std::string& v = Field(i);
        double d = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), d);
        // The whole field must be consumed: "1.5x" parses as 1.5 but stops before the end and
        // marks the record failed. An empty field fails too.
        ok = ok && !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
        return d;
    }
    long long I(size_t i)
    {
        const std::string& v = Field(i);
        long long n = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        ok = ok && !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
        return n;
    }
    int Int(size_t i)
    {
        // Read wide first, so that 3000000000 is seen to be out of range and refused before the
        // narrowing cast.
        const long long n = I(i);
        ok = ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        return static_cast<int>(n);
    }
    template <class T>
    T Raw(size_t i)
    {
        T rec{};
        const std::string& v = Field(i);
        // Two hex digits stand for each byte, so another struct size shows here as a wrong length.
        // A layout that changed without changing the size would pass this check.
        if (v.size() != 2 * sizeof rec) {
            ok = false;
            return rec;
        }
        auto* p = reinterpret_cast<unsigned char*>(&rec);
        for (size_t k = 0; k < sizeof rec; ++k) {
            unsigned x = 0;
            auto r = std::from_chars(v.data() + 2 * k, v.data() + 2 * k + 2, x, 16);
            ok = ok && r.ptr == v.data() + 2 * k + 2;
            p[k] = static_cast<unsigned char>(x);
        }
        return rec;
    }
    char C(size_t i)
    {
        long long n = I(i);
        // Only byte values are accepted. The cast then gives back the char that Out::C wrote, also
        // for values from 128 up.
        ok = ok && n >= 0 && n < 256;
        return static_cast<char>(n);
    }

private:
    const std::string& Field(size_t i)
    {
        // A missing field gives this shared empty text and marks the record failed, so the readers
        // can return a reference and need no check of their own.
        static const std::string none;
        if (i >= m_f.size()) {
            ok = false;
            return none;
        }
        return m_f[i];
    }
    std::vector<std::string> m_f;
};

// Empty fields are kept: "a\t\tb" gives three parts and an empty line gives one empty part. Load
// identifies fields by position and checks their number, so dropping empty ones would shift the
// rest.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t tab = line.find('\t', pos);
        out.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos)
            return out;
        pos = tab + 1;
    }
}

} // namespace

// Broker 9999 and investor 001 give "9999|001". Save writes the key as one field of the H record
// and Load takes it back whole, without splitting it.
std::string StatementKey(const std::string& broker, const std::string& investor)
{
    return broker + '|' + investor;
}

// The values are listed in the order in which NumberMarks declares its fields; a field moved there
// must be moved here too. The session id is passed in and handed through, since it is read from
// neither the engine nor the desk.
NumberMarks EngineDay::NextNumbers(const Engine& e, const Desk& desk, int nextSessionId)
{
    return NumberMarks{e.m_nextSysId,     e.m_nextTradeId, e.m_nextSeq,           e.m_nextConditionId,
                       desk.nextParkedId, desk.nextExecId, desk.nextPlateSerial, nextSessionId};
}

// The order of writing is what Load depends on: an A record before the account's Y, P, E, C, O and
// T records, a P record before its E records, and the orders before the trades.
std::string EngineDay::Save(const Engine& e, const Desk& desk, const Statements& kept, const NumberMarks* marks)
{
    Out o;
    const FrontData& d = e.m_data;
    o.Tag("D").S(d.tradingDay).S(d.preTradingDay).I(d.settlementId).End();
    // The plain counters are written even when marks are given, and Load then takes the larger of
    // the two for each number.
    o.Tag("N").I(e.m_nextSysId).I(e.m_nextTradeId).I(e.m_nextSeq).I(e.m_nextConditionId).End();
    if (marks)
        o.Tag("NR").I(marks->sysId).I(marks->tradeId).I(marks->seq).I(marks->conditionId).I(marks->parkedId)
            .I(marks->execId).I(marks->plateSerial).I(marks->sessionId).End();
    // Beside the quote, the previous day's prices go into the record. Load needs them to make the
    // instruments again when its own data stands on another trading day.
    for (const auto& ins : d.instruments) {
        const Quote& q = ins.quote;
        o.Tag("I").S(ins.id).N(ins.preSettle).N(ins.preClose).N(ins.preOpenInterest).N(ins.upper).N(ins.lower);
        o.N(q.last).N(q.open).N(q.high).N(q.low).I(q.volume).N(q.turnover).N(q.openInterest);
        for (int k = 0; k < 5; ++k)
            o.N(q.bid[k]).N(q.ask[k]).I(q.bidVol[k]).I(q.askVol[k]);
        o.S(q.updateTime).End();
    }
    for (const auto& kv : e.m_status)
        o.Tag("S").S(kv.first).C(kv.second).End();
    // Registrations are known only by their index, so a state fits data that lists them in the
    // same order.
    for (size_t i = 0; i < d.registrations.size(); ++i)
        o.Tag("B").I(static_cast<long long>(i)).N(d.registrations[i].bankBalance).End();
    for (size_t i = 0; i < e.m_accounts.size(); ++i) {
        const Account& a = e.m_accounts[i];
        long long ai = static_cast<long long>(i);
        // Broker and user accompany the index so that Load can tell when the data lists its
        // accounts differently.
        o.Tag("A").I(ai).S(a.data.broker).S(a.data.user).S(a.data.passwordHash).S(a.data.accountPasswordHash);
        o.N(a.data.preBalance).N(a.deposit).N(a.withdraw).N(a.closeProfit).N(a.commission).N(a.cashIn);
        o.I(a.confirmed ? 1 : 0).S(a.confirmDate).S(a.confirmTime).I(a.maxOrderRef).I(a.data.loginAnswer).End();
        for (const auto& y : a.data.ydDetails)
            o.Tag("Y").I(ai).S(y.instrument).C(y.posiDir).C(y.hedge).I(y.volume).N(y.openPrice).S(y.openDate).S(y.tradeId).End();
        // The map key is not written. Load builds it again from instrument, direction and hedge
        // flag.
        for (const auto& kv : a.positions) {
            const Position& p = kv.second;
            o.Tag("P").I(ai).S(p.instrument).C(p.posiDir).C(p.hedge).I(p.frozenYd).I(p.frozenTd).I(p.openVolume);
            o.I(p.closeVolume).N(p.openAmount).N(p.closeAmount).N(p.closeProfitByDate).N(p.closeProfitByTrade);
            o.N(p.commission).I(p.closeTodayQuota).End();
            for (const auto& det : p.details)
                o.Tag("E").I(ai).S(p.instrument).C(p.posiDir).C(p.hedge).S(det.openDate).S(det.tradeId).I(det.volume)
                    .N(det.openPrice).I(det.today ? 1 : 0).C(det.tradeType).End();
        }
        for (const auto& c : a.combos)
            o.Tag("C").I(ai).S(c.comTradeId).S(c.combo).S(c.legTradeId[0]).S(c.legTradeId[1]).S(c.legInstrument[0])
                .S(c.legInstrument[1]).C(c.legDirection[0]).C(c.legDirection[1]).I(c.volume).C(c.hedge).S(c.openDate)
                .End();
    }
    // An order's index is not written either. It is the record's place among the O records, and
    // trades refer to it, so every order has to be written, finished ones included.
    for (const Order& x : e.m_orders) {
        const OrderInput& in = x.in;
        o.Tag("O").I(x.account).S(in.instrument).S(in.orderRef).S(in.userId).C(in.direction).C(in.offset).C(in.hedge);
        o.C(in.priceType).C(in.timeCondition).C(in.volumeCondition).N(in.limitPrice).I(in.volume).I(in.minVolume);
        o.C(in.contingent).N(in.stopPrice).I(in.requestId).I(in.frontId).I(in.sessionId);
        o.S(x.exchange).S(x.orderSysId).S(x.localId).I(x.traded).C(x.status).C(x.submitStatus).S(x.insertDate);
        o.S(x.insertTime).S(x.updateTime).S(x.cancelTime).S(x.statusMsg).I(x.sequenceNo).I(x.brokerSeq);
        o.N(x.frozenMarginPerLot).N(x.frozenCommissionPerLot).N(x.frozenCashPerLot).I(x.frozenYd).I(x.frozenTd);
        o.C(x.shownStatus).C(x.shownSubmit).S(x.shownMsg).I(x.shownTraded).S(x.shownSysId).End();
    }
    for (const Trade& t : e.m_trades)
        o.Tag("T").I(t.account).I(t.order).S(t.tradeId).N(t.price).I(t.volume).C(t.offset).S(t.instrument)
            .C(t.direction).S(t.tradeDate).S(t.tradeTime).I(t.sequenceNo).C(t.tradeType).End();
    o.Tag("K").I(desk.nextParkedId).End();
    for (const auto& p : desk.parked)
        o.Tag("KO").I(p.account).I(p.frontId).I(p.sessionId).Raw(p.rec).End();
    for (const auto& p : desk.parkedActions)
        o.Tag("KA").I(p.account).Raw(p.rec).End();
    // Exercise orders still hold their option lots (kept in the positions above).
    o.Tag("KX").I(desk.nextExecId).End();
    for (const auto& x : desk.execOrders)
        o.Tag("X").I(x.account).I(x.holdYd).I(x.holdTd).Raw(x.rec).End();
    // The day's transfers beside the deposits and withdrawals they made.
    o.Tag("KB").I(desk.nextPlateSerial).End();
    for (const auto& kv : desk.serials)
        for (const auto& r : kv.second)
            o.Tag("R").I(kv.first).Raw(r).End();
    // How far each account's private flow has come: its numbering goes on after a restart.
    for (const auto& kv : desk.privateNotices)
        if (kv.second > 0)
            o.Tag("PF").I(kv.first).I(kv.second).End();
    for (const auto& day : kept)
        for (const auto& kv : day.second)
            o.Tag("H").S(day.first).S(kv.first).S(kv.second).End();
    return o.Finish();
}

bool EngineDay::Load(Engine& target, Desk& deskOut, Statements& keptOut, const std::string& text, std::string& err,
                     NumberMarks* marksOut)
{
    std::vector<std::string> lines;
    {
        std::istringstream ss(text);
        std::string line;
        while (std::getline(ss, line))
            lines.push_back(line);
    }
    // The name is tested together with its tab before the version is looked at, so a foreign file
    // and a state of another version give different reasons.
    if (lines.empty() || lines[0].rfind(std::string(kMagic) + '\t', 0) != 0) {
        err = "not a state file of the simulated front";
        return false;
    }
    if (lines[0] != std::string(kMagic) + '\t' + std::to_string(kVersion)) {
        err = "state of another version (" + lines[0].substr(std::strlen(kMagic) + 1) + "; this front reads " +
              std::to_string(kVersion) + ")";
        return false;
    }
    // Two lines, the version and the count, are not records. A state of three records has five
    // lines and must end in "END\t3".
    if (lines.size() < 2 || lines.back() != "END\t" + std::to_string(lines.size() - 2)) {
        err = "state is not whole (cut short or changed)";
        return false;
    }
    // getline does not show whether the last line was closed. Without this test, a text that lost
    // only its final line end would pass.
    if (!text.empty() && text.back() != '\n') {
        err = "state is not whole (cut short)";
        return false;
    }

    // Work goes on in copies from here on. Each failure below can simply return, because target,
    // deskOut and keptOut are assigned only after the last check.
    Engine e = target;
    Statements kept;
    Desk desk = deskOut;
    // These lists are refilled by appending, so entries taken over from deskOut would otherwise
    // stand beside the restored ones.
    desk.parked.clear();
    desk.parkedActions.clear();
    desk.execOrders.clear();
    desk.serials.clear();
    FrontData& d = e.m_data;
    e.m_orders.clear();
    e.m_trades.clear();
    e.m_status.clear();
    e.m_activeByInstrument.clear();
    e.m_conditional.clear();
    std::vector<bool> seen(e.m_accounts.size(), false);
    NumberMarks marks;
    // The state's trading day first: its instruments are made from the prices kept with them.
    PriorPrices prior;
    std::string day, pre;
    for (size_t li = 1; li + 1 < lines.size(); ++li) {
        if (lines[li].rfind("D\t", 0) != 0 && lines[li].rfind("I\t", 0) != 0)
            continue;
        In r(SplitTabs(lines[li]));
        if (lines[li][0] == 'D' && r.Size() == 4) {
            day = r.S(1);
            pre = r.S(2);
            d.settlementId = r.Int(3);
        } else if (lines[li][0] == 'I' && r.Size() == 35) {
            prior[r.S(1)] = PriorPrice{r.N(2), r.N(3), r.N(4)};
        }
        if (!r.ok)
            return (err = "state line " + std::to_string(li + 1) + ": bad field", false);
    }
    if (day.empty())
        return (err = "state without its trading day", false);
    // When the data already stands on the state's day, its instruments exist and are kept.
    // Otherwise they are made for that day before any record refers to them.
    if (day != d.tradingDay) {
        if (!StartTradingDay(d, day, prior, err))
            return (err = "state of trading day " + day + ": " + err, false);
        NewInstruments(e);
    }
    // The same day with a different day before it means another calendar or other data, so the
    // state is refused.
    if (d.preTradingDay != pre)
        return (err = "state of trading day " + day + " after " + pre + ", not after " + d.preTradingDay, false);
    // Gives null for an unreadable or unknown index, which callers must test. The pointer goes
    // into e.m_accounts and stays good because that vector is not resized during the load.
    auto account = [&](In& r, size_t i) -> Account* {
        long long a = r.I(i);
        if (!r.ok || a < 0 || static_cast<size_t>(a) >= e.m_accounts.size())
            return nullptr;
        return &e.m_accounts[static_cast<size_t>(a)];
    };
    for (size_t li = 1; li + 1 < lines.size(); ++li) {
        In r(SplitTabs(lines[li]));
        std::string tag = r.S(0);
        auto fail = [&](const char* what) {
            err = "state line " + std::to_string(li + 1) + ": " + what;
            return false;
        };
        auto count = [&](size_t n) { return r.Size() == n; };
        if (tag == "D" && count(4)) {
            // read first
        } else if (tag == "N" && count(5)) {
            e.m_nextSysId = r.Int(1);
            e.m_nextTradeId = r.Int(2);
            e.m_nextSeq = r.Int(3);
            e.m_nextConditionId = r.Int(4);
        } else if (tag == "NR" && count(9)) {
            // Without an NR record the marks stay zero, and the maxima at the end then leave the
            // counters as the N record gave them.
            marks = NumberMarks{r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6), r.Int(7), r.Int(8)};
        } else if (tag == "I" && count(35)) {
            Instrument* ins = d.FindInstrument(r.S(1));
            if (!ins)
                return fail("unknown instrument (state of other data)");
            ins->preSettle = r.N(2);
            ins->preClose = r.N(3);
            ins->preOpenInterest = r.N(4);
            ins->upper = r.N(5);
            ins->lower = r.N(6);
            Quote& q = ins->quote;
            q.last = r.N(7);
            q.open = r.N(8);
            q.high = r.N(9);
            q.low = r.N(10);
            q.volume = r.Int(11);
            q.turnover = r.N(12);
            q.openInterest = r.N(13);
            for (int k = 0; k < 5; ++k) {
                // Each of the five levels takes four fields from field 14 on. The last level, k =
                // 4, uses fields 30 to 33, and the update time follows in field 34.
                q.bid[k] = r.N(14 + 4 * k);
                q.ask[k] = r.N(15 + 4 * k);
                q.bidVol[k] = r.Int(16 + 4 * k);
                q.askVol[k] = r.Int(17 + 4 * k);
            }
            q.updateTime = r.S(34);
        } else if (tag == "S" && count(3)) {
            std::string id = r.S(1);
            if (!d.FindInstrument(id))
                return fail("unknown instrument (state of other data)");
            e.m_status[id] = r.C(2);
        } else if (tag == "B" && count(3)) {
            long long i = r.I(1);
            if (!r.ok || i < 0 || static_cast<size_t>(i) >= d.registrations.size())
                return fail("unknown bank registration (state of other data)");
            d.registrations[static_cast<size_t>(i)].bankBalance = r.N(2);
        } else if (tag == "A" && count(17)) {
            Account* a = account(r, 1);
            // The index alone would accept data whose accounts were reordered, so the names must
            // agree too.
            if (!a || a->data.broker != r.S(2) || a->data.user != r.S(3))
                return fail("unknown account (state of other data)");
            size_t ai = static_cast<size_t>(a - e.m_accounts.data());
            seen[ai] = true;
            a->data.passwordHash = r.S(4);
            a->data.accountPasswordHash = r.S(5);
            a->data.preBalance = r.N(6);
            a->deposit = r.N(7);
            a->withdraw = r.N(8);
            a->closeProfit = r.N(9);
            a->commission = r.N(10);
            a->cashIn = r.N(11);
            a->confirmed = r.I(12) != 0;
            a->confirmDate = r.S(13);
            a->confirmTime = r.S(14);
            a->maxOrderRef = r.Int(15);
            a->data.loginAnswer = r.Int(16);
            // The copy still holds what target had. Emptying the lists here lets the following
            // records append, and is why an A record must come before those of its account.
            a->data.ydDetails.clear();
            a->positions.clear();
            a->combos.clear();
            a->orders.clear();
            a->trades.clear();
        } else if (tag == "Y" && count(9)) {
            Account* a = account(r, 1);
            if (!a || !d.FindInstrument(r.S(2)))
                return fail("bad yesterday's position");
            a->data.ydDetails.push_back(YdDetail{r.S(2), r.C(3), r.C(4), r.Int(5), r.N(6), r.S(7), r.S(8)});
        } else if (tag == "P" && count(15)) {
            Account* a = account(r, 1);
            std::string id = r.S(2);
            if (!a || !d.FindInstrument(id))
                return fail("bad position");
            Position& p = a->positions[Engine::PositionKey(id, r.C(3), r.C(4))];
            p.instrument = id;
            p.posiDir = r.C(3);
            p.hedge = r.C(4);
            p.frozenYd = r.Int(5);
            p.frozenTd = r.Int(6);
            p.openVolume = r.Int(7);
            p.closeVolume = r.Int(8);
            p.openAmount = r.N(9);
            p.closeAmount = r.N(10);
            p.closeProfitByDate = r.N(11);
            p.closeProfitByTrade = r.N(12);
            p.commission = r.N(13);
            p.closeTodayQuota = r.Int(14);
        } else if (tag == "E" && count(11)) {
            Account* a = account(r, 1);
            if (!a)
                return fail("bad position detail");
            // A lot is attached only to a position already read. The position is not created on
            // demand, since its frozen lots and day's totals would then be missing.
            auto it = a->positions.find(Engine::PositionKey(r.S(2), r.C(3), r.C(4)));
            if (it == a->positions.end())
                return fail("position detail without its position");
            it->second.details.push_back(Detail{r.S(5), r.S(6), r.Int(7), r.N(8), r.I(9) != 0, r.C(10)});
        } else if (tag == "C" && count(13)) {
            Account* a = account(r, 1);
            if (!a)
                return fail("bad combination detail");
            ComboDetail c;
            c.comTradeId = r.S(2);
            c.combo = r.S(3);
            c.legTradeId[0] = r.S(4);
            c.legTradeId[1] = r.S(5);
            c.legInstrument[0] = r.S(6);
            c.legInstrument[1] = r.S(7);
            c.legDirection[0] = r.C(8);
            c.legDirection[1] = r.C(9);
            c.volume = r.Int(10);
            c.hedge = r.C(11);
            c.openDate = r.S(12);
            a->combos.push_back(c);
        } else if (tag == "O" && count(42)) {
            Account* a = account(r, 1);
            Order x;
            x.account = r.Int(1);
            OrderInput& in = x.in;
            in.instrument = r.S(2);
            if (!a || !d.FindInstrument(in.instrument))
                return fail("bad order");
            in.orderRef = r.S(3);
            in.userId = r.S(4);
            in.direction = r.C(5);
            in.offset = r.C(6);
            in.hedge = r.C(7);
            in.priceType = r.C(8);
            in.timeCondition = r.C(9);
            in.volumeCondition = r.C(10);
            in.limitPrice = r.N(11);
            in.volume = r.Int(12);
            in.minVolume = r.Int(13);
            in.contingent = r.C(14);
            in.stopPrice = r.N(15);
            in.requestId = r.Int(16);
            in.frontId = r.Int(17);
            in.sessionId = r.Int(18);
            // The highest id accepted is 2147483647 - 1048576 = 2146435071.
            if (in.sessionId > kLastRestoredSessionId)
                return fail("order of a session whose id cannot be continued");
            x.exchange = r.S(19);
            x.orderSysId = r.S(20);
            x.localId = r.S(21);
            x.traded = r.Int(22);
            x.status = r.C(23);
            x.submitStatus = r.C(24);
            x.insertDate = r.S(25);
            x.insertTime = r.S(26);
            x.updateTime = r.S(27);
            x.cancelTime = r.S(28);
            x.statusMsg = r.S(29);
            x.sequenceNo = r.Int(30);
            x.brokerSeq = r.Int(31);
            x.frozenMarginPerLot = r.N(32);
            x.frozenCommissionPerLot = r.N(33);
            x.frozenCashPerLot = r.N(34);
            x.frozenYd = r.Int(35);
            x.frozenTd = r.Int(36);
            x.shownStatus = r.C(37);
            x.shownSubmit = r.C(38);
            x.shownMsg = r.S(39);
            x.shownTraded = r.Int(40);
            x.shownSysId = r.S(41);
            // The index is taken before the order is appended, so it equals the order's place in
            // m_orders and matches the references in the T records.
            int idx = static_cast<int>(e.m_orders.size());
            a->orders.push_back(idx);
            // The two lists by instrument are not part of the text; they are derived again from
            // each order's status. An order that is neither active nor in status 'b' goes into
            // neither list. This has to happen before x is moved away.
            if (x.Active())
                e.m_activeByInstrument[in.instrument].push_back(idx);
            else if (x.status == 'b')
                e.m_conditional[in.instrument].push_back(idx);
            e.m_orders.push_back(std::move(x));
        } else if (tag == "T" && count(13)) {
            Account* a = account(r, 1);
            Trade t;
            t.account = r.Int(1);
            t.order = r.Int(2);
            // Only orders already read count as known. TradeRecord indexes the orders by this
            // number without a check of its own.
            if (!a || t.order < 0 || static_cast<size_t>(t.order) >= e.m_orders.size())
                return fail("bad trade");
            t.tradeId = r.S(3);
            t.price = r.N(4);
            t.volume = r.Int(5);
            t.offset = r.C(6);
            t.instrument = r.S(7);
            t.direction = r.C(8);
            t.tradeDate = r.S(9);
            t.tradeTime = r.S(10);
            t.sequenceNo = r.Int(11);
            t.tradeType = r.C(12);
            a->trades.push_back(static_cast<int>(e.m_trades.size()));
            e.m_trades.push_back(std::move(t));
        } else if (tag == "K" && count(2)) {
            desk.nextParkedId = r.Int(1);
        } else if (tag == "KO" && count(5)) {
            if (!account(r, 1))
                return fail("bad parked order");
            desk.parked.push_back(ParkedOrder{r.Int(1), r.Int(2), r.Int(3), r.Raw<CThostFtdcParkedOrderField>(4)});
            if (desk.parked.back().sessionId > kLastRestoredSessionId)
                return fail("parked order of a session whose id cannot be continued");
        } else if (tag == "KA" && count(3)) {
            if (!account(r, 1))
                return fail("bad parked order action");
            desk.parkedActions.push_back(ParkedAction{r.Int(1), r.Raw<CThostFtdcParkedOrderActionField>(2)});
        } else if (tag == "KX" && count(2)) {
            desk.nextExecId = r.Int(1);
        } else if (tag == "X" && count(5)) {
            if (!account(r, 1))
                return fail("bad exercise order");
            desk.execOrders.push_back(ExecOrder{r.Int(1), r.Int(2), r.Int(3), r.Raw<CThostFtdcExecOrderField>(4)});
        } else if (tag == "KB" && count(2)) {
            desk.nextPlateSerial = r.Int(1);
        } else if (tag == "R" && count(3)) {
            if (!account(r, 1))
                return fail("bad transfer serial");
            desk.serials[r.Int(1)].push_back(r.Raw<CThostFtdcTransferSerialField>(2));
        } else if (tag == "PF" && count(3)) {
            if (!account(r, 1) || r.Int(2) < 0)
                return fail("bad private flow length");
            desk.privateNotices[r.Int(1)] = r.Int(2);
        } else if (tag == "H" && count(4)) {
            // A second record for the same day and key replaces the first.
            kept[r.S(1)][r.S(2)] = r.S(3);
        } else {
            return fail("unknown or malformed record");
        }
        // Values are stored before this test, but only into the copies, so a bad field found here
        // still changes nothing for the caller.
        if (!r.ok)
            return fail("bad field");
    }
    // Numbers up to the marks may have gone out after the state was written.
    e.m_nextSysId = std::max(e.m_nextSysId, marks.sysId);
    // With a counter of 41 and a mark of 100 the next number is 100; with a mark of 0 it stays 41.
    e.m_nextTradeId = std::max(e.m_nextTradeId, marks.tradeId);
    e.m_nextSeq = std::max(e.m_nextSeq, marks.seq);
    e.m_nextConditionId = std::max(e.m_nextConditionId, marks.conditionId);
    desk.nextParkedId = std::max(desk.nextParkedId, marks.parkedId);
    desk.nextExecId = std::max(desk.nextExecId, marks.execId);
    desk.nextPlateSerial = std::max(desk.nextPlateSerial, marks.plateSerial);
    // The session mark is only checked and handed out through marksOut; neither the engine nor the
    // desk takes it.
    if (marks.sessionId > kLastRestoredSessionId)
        return (err = "numbers given ahead up to a session id that cannot be continued", false);
    // An account in the data without an A record would keep target's money and positions beside a
    // restored day, so such a state is refused.
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i])
            return (err = "state without account " + e.m_accounts[i].data.user + " (state of other data)", false);
    // The account data exists twice, in the engine's accounts and in the front data. OnUserLogin
    // reads the password hash and the login answer from the front data, so both copies must agree.
    for (size_t i = 0; i < e.m_accounts.size() && i < d.accounts.size(); ++i) {
        const AccountData& ad = e.m_accounts[i].data;
        d.accounts[i].passwordHash = ad.passwordHash;
        d.accounts[i].accountPasswordHash = ad.accountPasswordHash;
        d.accounts[i].loginAnswer = ad.loginAnswer;
        d.accounts[i].preBalance = ad.preBalance;
        d.accounts[i].ydDetails = ad.ydDetails;
    }
    // Nothing after this point can refuse the state. The reference d points into e and must not be
    // used any more.
    target = std::move(e);
    deskOut = std::move(desk);
    keptOut = std::move(kept);
    if (marksOut)
        *marksOut = marks;
    return true;
}

} // namespace qm::ctpfront
