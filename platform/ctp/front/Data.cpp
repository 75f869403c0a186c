#include "platform/ctp/front/Data.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::ctpfront {

namespace {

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
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        lines.push_back(Line{no, line});
    }
    return true;
}

// strtod in the C locale, whatever the process locale is.
bool Num(const std::string& s, double& v)
{
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    if (s.empty())
        return false;
    char* end = nullptr;
    v = strtod_l(s.c_str(), &end, c);
    return end && *end == '\0';
}

bool Int(const std::string& s, int& v)
{
    double d;
    if (!Num(s, d) || d != std::floor(d))
        return false;
    v = static_cast<int>(d);
    return true;
}

bool Fail(std::string& err, const std::string& file, const Line& line, const char* what)
{
    err = file + " line " + std::to_string(line.no) + ": " + what;
    return false;
}

} // namespace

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

int FrontData::FindAccount(const std::string& broker, const std::string& user) const
{
    for (size_t i = 0; i < accounts.size(); ++i)
        if (accounts[i].broker == broker && accounts[i].user == user)
            return static_cast<int>(i);
    return -1;
}

bool LoadFrontData(const std::string& dir, FrontData& d, std::string& err)
{
    d = FrontData();
    std::vector<Line> lines;
    const std::string base = dir.empty() ? std::string(".") : dir;

    if (!ReadLines(base + "/front.ini", lines, err))
        return false;
    for (const auto& line : lines) {
        const std::string& l = line.text;
        size_t eq = l.find('=');
        if (eq == std::string::npos)
            continue;
        std::string k = l.substr(0, eq), v = l.substr(eq + 1);
        if (k == "TradingDay")
            d.tradingDay = v;
        else if (k == "PreTradingDay")
            d.preTradingDay = v;
        else if (k == "SettlementID")
            d.settlementId = std::atoi(v.c_str());
        else if (k == "FrontID")
            d.frontId = std::atoi(v.c_str());
        else if (k == "SystemName")
            d.systemName = v;
    }

    lines.clear();
    if (!ReadLines(base + "/products.csv", lines, err))
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto f = Split(lines[i].text, ',');
        if (f.size() != 17)
            return Fail(err, "products.csv", lines[i], "expected 17 fields");
        Product p;
        p.exchange = f[0];
        p.id = f[1];
        p.name = f[2];
        p.productClass = f[3].empty() ? '1' : f[3][0];
        double v[12];
        if (!Int(f[4], p.multiplier) || !Num(f[5], p.tick) || !Int(f[6], p.maxMarketVolume) ||
            !Int(f[7], p.maxLimitVolume) || p.tick <= 0 || p.multiplier <= 0)
            return Fail(err, "products.csv", lines[i], "bad number");
        p.sessions = f[8];
        for (int k = 0; k < 8; ++k)
            if (!Num(f[9 + k], v[k]))
                return Fail(err, "products.csv", lines[i], "bad rate");
        p.longMarginByMoney = v[0];
        p.shortMarginByMoney = v[1];
        p.openByMoney = v[2];
        p.openByVolume = v[3];
        p.closeByMoney = v[4];
        p.closeByVolume = v[5];
        p.closeTodayByMoney = v[6];
        p.closeTodayByVolume = v[7];
        d.productIndex[p.id] = static_cast<int>(d.products.size());
        d.products.push_back(p);
    }

    lines.clear();
    if (!ReadLines(base + "/instruments.csv", lines, err))
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto f = Split(lines[i].text, ',');
        if (f.size() != 13 && f.size() != 16)
            return Fail(err, "instruments.csv", lines[i], "expected 13 fields (16 for options)");
        Instrument ins;
        ins.id = f[0];
        ins.exchange = f[1];
        ins.productId = f[2];
        ins.name = f[3];
        auto pit = d.productIndex.find(ins.productId);
        if (pit == d.productIndex.end())
            return Fail(err, "instruments.csv", lines[i], "unknown product");
        ins.product = pit->second;
        if (!Int(f[4], ins.deliveryYear) || !Int(f[5], ins.deliveryMonth) || !Num(f[6], ins.preSettle) ||
            !Num(f[7], ins.preClose) || !Num(f[8], ins.preOpenInterest) || !Num(f[9], ins.upper) ||
            !Num(f[10], ins.lower) || ins.lower >= ins.upper)
            return Fail(err, "instruments.csv", lines[i], "bad number");
        ins.openDate = f[11];
        ins.expireDate = f[12];
        char cls = d.products[static_cast<size_t>(ins.product)].productClass;
        if (f.size() == 16) {
            ins.underlying = f[13];
            ins.optionsType = f[15].empty() ? 0 : f[15][0];
            if (cls != '2' || !d.FindInstrument(ins.underlying) || !Num(f[14], ins.strike) || ins.strike <= 0 ||
                (ins.optionsType != '1' && ins.optionsType != '2'))
                return Fail(err, "instruments.csv", lines[i], "bad option");
        } else if (cls == '2') {
            return Fail(err, "instruments.csv", lines[i], "an option needs its underlying, strike and type");
        }
        if (cls == '3' && (!SplitCombination(ins.id, ins.leg1, ins.leg2) || !d.FindInstrument(ins.leg1) ||
                           !d.FindInstrument(ins.leg2)))
            return Fail(err, "instruments.csv", lines[i], "a combination needs two known legs");
        d.instrumentIndex[ins.id] = static_cast<int>(d.instruments.size());
        d.instruments.push_back(ins);
    }

    lines.clear();
    if (!ReadLines(base + "/accounts.csv", lines, err))
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto f = Split(lines[i].text, ',');
        if (f.size() < 9 || f.size() > 11)
            return Fail(err, "accounts.csv", lines[i], "expected 9 fields (10 with a funds password, 11 with a login answer)");
        AccountData a;
        a.broker = f[0];
        a.user = f[1];
        a.investor = f[2];
        a.passwordHash = f[3];
        a.appId = f[4];
        if (!f[5].empty())
            a.authCodeHashes = Split(f[5], ';');
        a.requireAuth = f[6] == "1";
        if (!Num(f[7], a.preBalance))
            return Fail(err, "accounts.csv", lines[i], "bad balance");
        a.name = f[8];
        a.accountPasswordHash = f.size() >= 10 && !f[9].empty() ? f[9] : a.passwordHash;
        if (f.size() == 11 && !f[10].empty()) {
            double answer = 0;
            if (!Num(f[10], answer) || (answer != 0 && answer != 131 && answer != 140 && answer != 141))
                return Fail(err, "accounts.csv", lines[i], "login answer must be 0, 131, 140 or 141");
            a.loginAnswer = static_cast<int>(answer);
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
        int a = d.FindAccount(f[0], f[1]);
        if (a < 0)
            return Fail(err, "positions.csv", lines[i], "unknown account");
        YdDetail y;
        y.instrument = f[2];
        if (!d.FindInstrument(y.instrument))
            return Fail(err, "positions.csv", lines[i], "unknown instrument");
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
            Registration r{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], 0};
            if (!Num(f[10], r.bankBalance) || r.bankBalance < 0)
                return Fail(err, "registrations.csv", line, "bad balance");
            bool known = false;
            for (const auto& b : d.banks)
                known = known || b.id == r.bankId;
            if (!known)
                return Fail(err, "registrations.csv", line, "unknown bank");
            d.registrations.push_back(r);
        }
    }

    std::ifstream st(base + "/settlement.txt", std::ios::binary);
    if (st) {
        std::stringstream ss;
        ss << st.rdbuf();
        d.settlementTemplate = ss.str();
    }
    return true;
}

} // namespace qm::ctpfront
