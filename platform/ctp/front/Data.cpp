/*
 * Loads the front's data directory into one FrontData and checks it row by row, stopping at the
 * first error with a message that names the file and, for a bad row, its line. The order of the
 * files matters: holidays, products and prior prices are gathered first and handed to
 * StartTradingDay, then accounts are read, then positions, which refer to both accounts and
 * instruments. Banks, registrations and the settlement text are optional and come last. The small
 * parsers at the top are shared by these steps, and the lookup functions serve the loader as well
 * as other callers.
 */
#include "platform/ctp/front/Data.h"

#include "platform/ctp/front/Products.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::ctpfront {

namespace {

// Empty fields are kept, so "a,,b" gives three parts, and an empty line still gives one empty
// part. Callers may therefore read element 0 without a size check. There is no quoting: a
// separator always splits.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// A kept line with its place in the file. Skipped lines are counted too, so the number in an error
// message matches what an editor shows.
struct Line {
    size_t no;  // 1-based line number in the file
    std::string text;
};

// Lines of a text file without comments, blank lines and CR.
bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& err)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = "cannot read " + path;
        return false;
    }
    std::string line;
    size_t no = 0;
    while (std::getline(in, line)) {
        ++no;
        // The CR goes first, so that a line holding nothing else counts as blank below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Lines are appended, so a caller that reuses its vector has to clear it between files.
        lines.push_back(Line{no, line});
    }
    return true;
}

// strtod in the C locale, whatever the process locale is.
bool Num(const std::string& s, double& v)
{
    // Created on the first call and kept for the life of the process.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    // Without this test an empty text would pass as 0, because strtod_l would stop at once on the
    // terminating zero.
    if (s.empty())
        return false;
    char* end = nullptr;
    v = strtod_l(s.c_str(), &end, c);
    // The whole text must have been consumed, so "12x" fails. v has been overwritten by then, and
    // callers must not use it after a false.
    return end && *end == '\0';
}

// Goes through Num, so "10.0" and "1e2" are accepted as whole numbers while "2.5" is not. v is
// left alone on failure.
bool Int(const std::string& s, int& v)
{
    double d;
    if (!Num(s, d) || d != std::floor(d))
        return false;
    v = static_cast<int>(d);
    return true;
}

// Returns false in every case, so that a loader step can report and leave in one return statement.
bool Fail(std::string& err, const std::string& file, const Line& line, const char* what)
{
    err = file + " line " + std::to_string(line.no) + ": " + what;
    return false;
}

} // namespace

// Takes the two legs from an id made of a prefix, a blank and two ids joined by &. "SP x1&x2"
// gives "x1" and "x2". An id without the blank, or without an & after it, is no combination, and
// the legs stay untouched.
bool SplitCombination(const std::string& id, std::string& leg1, std::string& leg2)
{
    size_t blank = id.find(' ');
    if (blank == std::string::npos)
        return false;
    size_t amp = id.find('&', blank);
    if (amp == std::string::npos)
        return false;
    leg1 = id.substr(blank + 1, amp - blank - 1);
    leg2 = id.substr(amp + 1);
    return true;
}

double RoundToTick(double price, double tick)
{
    if (tick <= 0)
        return price;
    return std::round(price / tick) * tick;
}

// The index maps an id to a position in instruments, and the pointer refers to the stored element
// itself, not to a copy. An unknown id gives null.
const Instrument* FrontData::FindInstrument(const std::string& id) const
{
    auto it = instrumentIndex.find(id);
    return it == instrumentIndex.end() ? nullptr : &instruments[static_cast<size_t>(it->second)];
}

Instrument* FrontData::FindInstrument(const std::string& id)
{
    auto it = instrumentIndex.find(id);
    return it == instrumentIndex.end() ? nullptr : &instruments[static_cast<size_t>(it->second)];
}

// Linear search on broker and user together, since the same user may occur under different
// brokers. The first match wins, and -1 means none.
int FrontData::FindAccount(const std::string& broker, const std::string& user) const
{
    for (size_t i = 0; i < accounts.size(); ++i)
        if (accounts[i].broker == broker && accounts[i].user == user)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Months as the product table writes them: "1-12", "1;3;5;7;9;11", "1;3-11".
bool ParseMonths(const std::string& text, unsigned& months)
{
    // Bit m-1 stands for month m, so "1;3-11" sets bit 0 and bits 2 to 10, which is 0x7FD.
    months = 0;
    for (const std::string& part : Split(text, ';')) {
        size_t dash = part.find('-');
        int from = 0, to = 0;
        // A part without a dash is a range of one month, its number serving as both ends. An empty
        // part fails in Int, so an empty column or a trailing semicolon is refused.
        if (!Int(part.substr(0, dash), from) || !Int(dash == std::string::npos ? part.substr(0, dash) : part.substr(dash + 1), to) ||
            from < 1 || to > 12 || from > to)
            return false;
        for (int m = from; m <= to; ++m)
            months |= 1u << (m - 1);
    }
    return months != 0;
}

// Number of columns in a row. The names table below and the f[k] indexes in ParseProduct have to
// change together with it.
constexpr size_t kProductFields = 29;

// One row of products.csv; false with the reason.
bool ParseProduct(const std::vector<std::string>& f, const std::vector<Product>& earlier, Product& p, std::string& why)
{
    // In column order, because names[k] is what an error message calls field k.
    static const char* const names[kProductFields] = {
        "ExchangeID", "ProductID", "ProductName", "ProductClass", "VolumeMultiple", "PriceTick",
        "MaxMarketOrderVolume", "MaxLimitOrderVolume", "Sessions", "LongMarginRatioByMoney",
        "ShortMarginRatioByMoney", "OpenRatioByMoney", "OpenRatioByVolume", "CloseRatioByMoney",
        "CloseRatioByVolume", "CloseTodayRatioByMoney", "CloseTodayRatioByVolume", "LimitRatio", "ListedMonths",
        "NearMonths", "HorizonMonths", "FarContracts", "LastTradingDay", "Underlying", "StrikeStep",
        "StrikesEachSide", "Volatility", "Skew", "Curvature"};
    if (f.size() != kProductFields) {
        why = "expected " + std::to_string(kProductFields) + " fields, found " + std::to_string(f.size());
        return false;
    }
    auto bad = [&](size_t k) {
        why = (f[k].empty() ? std::string("missing ") : std::string("bad ")) + names[k];
        return false;
    };
    // These columns must hold text whatever the product class. The test has to precede the read of
    // f[3][0] below.
    for (size_t k : {0, 1, 2, 3, 8})
        if (f[k].empty())
            return bad(k);
    p.exchange = f[0];
    p.id = f[1];
    p.name = f[2];
    p.productClass = f[3][0];
    if (f[3].size() != 1 || (p.productClass != '1' && p.productClass != '2' && p.productClass != '3'))
        return bad(3);
    if (!Int(f[4], p.multiplier) || p.multiplier <= 0)
        return bad(4);
    if (!Num(f[5], p.tick) || p.tick <= 0)
        return bad(5);
    if (!Int(f[6], p.maxMarketVolume) || p.maxMarketVolume < 0)
        return bad(6);
    if (!Int(f[7], p.maxLimitVolume) || p.maxLimitVolume <= 0)
        return bad(7);
    p.sessions = f[8];
    // In the order of columns 9 to 16, so one loop can parse them and still name the right column
    // in an error.
    double* rates[8] = {&p.longMarginByMoney, &p.shortMarginByMoney, &p.openByMoney, &p.openByVolume,
                        &p.closeByMoney, &p.closeByVolume, &p.closeTodayByMoney, &p.closeTodayByVolume};
    for (size_t k = 0; k < 8; ++k)
        if (!Num(f[9 + k], *rates[k]) || *rates[k] < 0)
            return bad(9 + k);
    if (!ParseMonths(f[18], p.listedMonths))
        return bad(18);
    // Which of the remaining columns are read depends on the class. Columns not read for a class
    // may hold anything, but they must be present for the field count.
    const bool futures = p.productClass == '1', option = p.productClass == '2';
    if (futures) {
        if (!Num(f[17], p.limitRatio) || p.limitRatio <= 0 || p.limitRatio >= 1)
            return bad(17);
        if (!Int(f[19], p.nearMonths) || p.nearMonths < 0)
            return bad(19);
        // The horizon may not be shorter than the run of near months.
        if (!Int(f[20], p.horizonMonths) || p.horizonMonths < 1 || p.horizonMonths < p.nearMonths)
            return bad(20);
    }
    // Futures may have no far contracts, whereas an option product needs at least one.
    if ((futures || option) && (!Int(f[21], p.farContracts) || p.farContracts < (option ? 1 : 0)))
        return bad(21);
    if ((futures || option) && !ParseDayRule(f[22], p.lastDay))
        return bad(22);
    // The underlying has to be a futures product of the same exchange in a row further up, because
    // earlier holds just the rows already accepted. Moving an option row above its futures row
    // makes loading fail.
    if (!futures) {
        p.underlying = f[23];
        bool known = false;
        for (const Product& e : earlier)
            known = known || (e.id == p.underlying && e.productClass == '1' && e.exchange == p.exchange);
        if (!known) {
            why = p.underlying.empty() ? "missing Underlying"
                                       : "Underlying " + p.underlying + " is no futures product of " + p.exchange +
                                             " listed above";
            return false;
        }
    }
    if (option) {
        if (!Num(f[24], p.strikeStep) || p.strikeStep <= 0)
            return bad(24);
        if (!Int(f[25], p.strikesEachSide) || p.strikesEachSide < 0)
            return bad(25);
        if (!Num(f[26], p.smile.atmVol) || p.smile.atmVol <= 0 || p.smile.atmVol > 5)
            return bad(26);
        if (!Num(f[27], p.smile.skew))
            return bad(27);
        if (!Num(f[28], p.smile.curvature))
            return bad(28);
    }
    // Ids have to be unique across exchanges as well, because productIndex is keyed by the id
    // alone.
    for (const Product& e : earlier)
        if (e.id == p.id) {
            why = "product " + p.id + " is listed twice";
            return false;
        }
    return true;
}

} // namespace

// Returns false with err set at the first problem; d then holds whatever was loaded up to that
// point and should not be used.
bool LoadFrontData(const std::string& dir, FrontData& d, std::string& err)
{
    d = FrontData();
    std::vector<Line> lines;
    // An empty dir means the current directory.
    const std::string base = dir.empty() ? std::string(".") : dir;

    if (!ReadLines(base + "/front.ini", lines, err))
        return false;
    std::string tradingDay, preTradingDay;
    for (const auto& line : lines) {
        const std::string& l = line.text;
        size_t eq = l.find('=');
        if (eq == std::string::npos)
            continue;
        // Splits at the first equals sign, so a value may contain more of them. Blanks are not
        // trimmed, and a key that matches none of the names below is ignored.
        std::string k = l.substr(0, eq), v = l.substr(eq + 1);
        if (k == "TradingDay")
            tradingDay = v;
        else if (k == "PreTradingDay")
            preTradingDay = v;
        else if (k == "SettlementID")
            d.settlementId = std::atoi(v.c_str());
        else if (k == "FrontID")
            d.frontId = std::atoi(v.c_str());
        else if (k == "SystemName")
            d.systemName = v;
    }
    if (tradingDay.empty()) {
        err = "front.ini: missing TradingDay";
        return false;
    }

    lines.clear();
    if (!ReadLines(base + "/holidays.csv", lines, err))
        return false;
    for (const auto& line : lines) {
        auto f = Split(line.text, ',');
        long days;
        // Just the first column is read, so further columns are free for remarks.
        if (!Calendar::ToDays(f[0], days))
            return Fail(err, "holidays.csv", line, "bad date (YYYYMMDD)");
        d.calendar.AddHoliday(days);
    }

    lines.clear();
    if (!ReadLines(base + "/products.csv", lines, err))
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        Product p;
        std::string why;
        if (!ParseProduct(Split(lines[i].text, ','), d.products, p, why))
            return Fail(err, "products.csv", lines[i], why.c_str());
        // The index is taken before the push_back, when size() is still the position the product
        // is about to get.
        d.productIndex[p.id] = static_cast<int>(d.products.size());
        d.products.push_back(p);
    }

    lines.clear();
    if (!ReadLines(base + "/prices.csv", lines, err))
        return false;
    PriorPrices prior;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto f = Split(lines[i].text, ',');
        if (f.size() != 4)
            return Fail(err, "prices.csv", lines[i], "expected 4 fields");
        PriorPrice pp;
        if (f[0].empty() || !Num(f[1], pp.settle) || !Num(f[2], pp.close) || !Num(f[3], pp.openInterest) ||
            pp.settle <= 0 || pp.close <= 0 || pp.openInterest < 0)
            return Fail(err, "prices.csv", lines[i], "bad number");
        // A later row with the same id replaces the earlier one.
        prior[f[0]] = pp;
    }
    // An empty text means the day is acceptable; otherwise it completes the error message. The
    // check needs the holidays, so it cannot move up to where front.ini is read.
    if (std::string problem = TradingDayProblem(d.calendar, tradingDay); !problem.empty()) {
        err = "front.ini: TradingDay " + problem;
        return false;
    }
    // Has to run before positions.csv is read: no row read here adds an instrument, yet each
    // position must name a known one.
    if (!StartTradingDay(d, tradingDay, prior, err))
        return false;
    // PreTradingDay is optional and serves as a cross-check: the value in d is kept, and a
    // differing one in the file is an error.
    if (!preTradingDay.empty() && preTradingDay != d.preTradingDay) {
        err = "front.ini: PreTradingDay " + preTradingDay + " is not the trading day before " + tradingDay + " (" +
              d.preTradingDay + ")";
        return false;
    }

    lines.clear();
    if (!ReadLines(base + "/accounts.csv", lines, err))
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto f = Split(lines[i].text, ',');
        // The last three columns are optional, so each is tested for presence by the field count
        // before it is read.
        if (f.size() < 9 || f.size() > 12)
            return Fail(err, "accounts.csv", lines[i],
                        "expected 9 fields (10 with a funds password, 11 with a login answer, 12 with a condition-order quota)");
        AccountData a;
        a.broker = f[0];
        a.user = f[1];
        a.investor = f[2];
        a.passwordHash = f[3];
        a.appId = f[4];
        // Splitting an empty column would give a list with one empty hash instead of an empty
        // list.
        if (!f[5].empty())
            a.authCodeHashes = Split(f[5], ';');
        a.requireAuth = f[6] == "1";
        if (!Num(f[7], a.preBalance))
            return Fail(err, "accounts.csv", lines[i], "bad balance");
        a.name = f[8];
        // Without a funds password of its own the account uses the hash of its login password.
        a.accountPasswordHash = f.size() >= 10 && !f[9].empty() ? f[9] : a.passwordHash;
        if (f.size() >= 11 && !f[10].empty()) {
            double answer = 0;
            if (!Num(f[10], answer) || (answer != 0 && answer != 131 && answer != 140 && answer != 141))
                return Fail(err, "accounts.csv", lines[i], "login answer must be 0, 131, 140 or 141");
            a.loginAnswer = static_cast<int>(answer);
        }
        if (f.size() == 12 && !f[11].empty()) {
            double quota = 0;
            // The comparison with the truncated value refuses fractions: 2.5 becomes 2 and
            // differs.
            if (!Num(f[11], quota) || quota < 0 || quota != static_cast<int>(quota))
                return Fail(err, "accounts.csv", lines[i], "condition-order quota must be a whole number from 0");
            a.conditionQuota = static_cast<int>(quota);
        }
        d.accounts.push_back(a);
    }

    lines.clear();
    if (!ReadLines(base + "/positions.csv", lines, err))
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto f = Split(lines[i].text, ',');
        if (f.size() != 9)
            return Fail(err, "positions.csv", lines[i], "expected 9 fields");
        // Accounts must be loaded already; a position for an unknown one stops the load instead of
        // being dropped.
        int a = d.FindAccount(f[0], f[1]);
        if (a < 0)
            return Fail(err, "positions.csv", lines[i], "unknown account");
        YdDetail y;
        y.instrument = f[2];
        if (!d.FindInstrument(y.instrument))
            return Fail(err, "positions.csv", lines[i], "unknown instrument");
        // Empty columns take defaults, direction '2' and hedge '1'. Where a column holds more, its
        // first character counts.
        y.posiDir = f[3].empty() ? '2' : f[3][0];
        y.hedge = f[4].empty() ? '1' : f[4][0];
        if (!Int(f[5], y.volume) || y.volume <= 0 || !Num(f[6], y.openPrice) || (y.posiDir != '2' && y.posiDir != '3'))
            return Fail(err, "positions.csv", lines[i], "bad position");
        y.openDate = f[7];
        y.tradeId = f[8];
        d.accounts[static_cast<size_t>(a)].ydDetails.push_back(y);
    }

    // The simulated banks: optional files.
    lines.clear();
    // Takes the read error of an optional file, which is dropped: a missing file leaves its list
    // empty, while a bad row in an existing file still fails the load.
    std::string ignored;
    if (ReadLines(base + "/banks.csv", lines, ignored)) {
        for (const auto& line : lines) {
            auto f = Split(line.text, ',');
            if (f.size() != 3 || f[0].empty())
                return Fail(err, "banks.csv", line, "expected 3 fields");
            d.banks.push_back(Bank{f[0], f[1], f[2]});
        }
    }
    lines.clear();
    if (ReadLines(base + "/registrations.csv", lines, ignored)) {
        for (const auto& line : lines) {
            auto f = Split(line.text, ',');
            if (f.size() != 11)
                return Fail(err, "registrations.csv", line, "expected 11 fields");
            // The balance starts at 0 and is filled from the eleventh column, the one that needs
            // parsing.
            Registration r{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], 0};
            if (!Num(f[10], r.bankBalance) || r.bankBalance < 0)
                return Fail(err, "registrations.csv", line, "bad balance");
            bool known = false;
            // Each registration must name a bank from banks.csv, so that file has to be read
            // first. If it is absent, the first registration row is refused.
            for (const auto& b : d.banks)
                known = known || b.id == r.bankId;
            if (!known)
                return Fail(err, "registrations.csv", line, "unknown bank");
            d.registrations.push_back(r);
        }
    }

    // Read whole and unchanged, not through ReadLines, so blank lines and lines starting with #
    // stay in the template. If the file cannot be opened, the template keeps its initial value.
    std::ifstream st(base + "/settlement.txt", std::ios::binary);
    if (st) {
        std::stringstream ss;
        ss << st.rdbuf();
        d.settlementTemplate = ss.str();
    }
    return true;
}

} // namespace qm::ctpfront
