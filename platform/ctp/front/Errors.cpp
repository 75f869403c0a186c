/*
 * Turns UTF-8 literals into GBK and answers error lookups from a table kept in memory.
 * LoadErrorTable parses and checks a whole file into a local list first, and merges it into the
 * shared rows only when every check has passed, so a failed load leaves the earlier table as it
 * was. Lookups scan those rows from the front under the table's mutex, while converted literals
 * sit in a separate cache with its own lock.
 */
#include "platform/ctp/front/Errors.h"

#include <iconv.h>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <vector>
#include <mutex>
#include <string>

namespace qm::ctpfront {

namespace {

std::string ToGbk(const char* utf8)
{
    std::string in(utf8);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Input that is not valid UTF-8 makes iconv fail, and the original bytes go back unchanged;
    // WireText relies on this for text already in GBK.
    if (rc == static_cast<size_t>(-1))
        return in;
    out.resize(out.size() - dstLeft);
    return out;
}

struct Row {
    int id;
    std::string name;
    std::string text;  // GBK
};

std::mutex g_tableMutex;
std::deque<Row> g_rows;  // references stay valid as rows are added

// Ids a loaded file must cover. An id added to ErrorId is checked at load only if it is listed
// here too.
const int kUsedIds[] = {
    ERR_INVALID_LOGIN, ERR_NOT_LOGIN_YET, ERR_OLD_PASSWORD_MISMATCH, ERR_BAD_FIELD, ERR_INSTRUMENT_NOT_FOUND,
    ERR_INSTRUMENT_NOT_TRADING, ERR_DUPLICATE_ORDER_REF, ERR_ORDER_NOT_FOUND, ERR_UNSUITABLE_ORDER_STATUS,
    ERR_UNSUPPORTED, ERR_OVER_CLOSE_POSITION, ERR_INSUFFICIENT_MONEY, ERR_SETTLEMENT_NOT_CONFIRMED,
    ERR_PARKED_NOT_FOUND, ERR_OVER_CLOSETODAY_POSITION, ERR_OVER_CLOSEYESTERDAY_POSITION, ERR_CONDITION_QUOTA,
    ERR_AUTH_FAILED, ERR_NOT_AUTHENTICATED, ERR_NOT_AN_OPTION, ERR_EXEC_ORDER_NOT_FOUND,
    ERR_PRICE_TYPE_UNSUPPORTED, ERR_NEED_RETRY, ERR_WEAK_PASSWORD, ERR_FIRST_LOGIN, ERR_PASSWORD_EXPIRED,
    ERR_PASSWORD_MUST_DIFFER, ERR_BANK_NOT_REGISTERED, ERR_WRONG_BANK_PASSWORD, ERR_BANK_INSUFFICIENT,
    ERR_WRONG_FUNDS_PASSWORD, ERR_BAD_AMOUNT,
};

} // namespace

// The view stays valid after the lock is released: map nodes do not move and no entry is erased.
std::string_view Gbk(const char* utf8)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> cache;
    std::lock_guard<std::mutex> lk(mutex);
    auto it = cache.find(utf8);
    if (it == cache.end())
        it = cache.emplace(utf8, ToGbk(utf8)).first;
    return it->second;
}

std::string WireText(const std::string& text) { return ToGbk(text.c_str()); }

bool LoadErrorTable(const std::string& dir, std::string& err)
{
    std::string path = dir + "/errors.csv";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot be read";
        return false;
    }
    std::vector<Row> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // For "3,NAME,text" a is 1 and b is 6; later commas belong to the text. GBK trail bytes
        // start at 0x40, so none can pass for a comma (0x2C).
        size_t a = line.find(','), b = a == std::string::npos ? a : line.find(',', a + 1);
        char* end = nullptr;
        long id = a == std::string::npos ? 0 : std::strtol(line.c_str(), &end, 10);
        // The number must end exactly at the first comma, so "3x,NAME,text" is refused; an empty
        // id parses as 0 and fails the range check.
        if (b == std::string::npos || end != line.c_str() + a || id <= 0 || id > 99999 || b == a + 1 ||
            b + 1 >= line.size() || line.size() - b - 1 > 80) {
            err = path + " line " + std::to_string(number) + ": expected id,name,text (a text of at most 80 bytes)";
            return false;
        }
        rows.push_back(Row{static_cast<int>(id), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    for (int id : kUsedIds) {
        bool found = false;
        for (const auto& r : rows)
            found = found || r.id == id;
        if (!found) {
            err = path + ": no text for error " + std::to_string(id);
            return false;
        }
    }
    std::lock_guard<std::mutex> lk(g_tableMutex);
    // Texts handed out before stay valid: rows are only ever added, the file's ahead of older
    // ones in the file's order.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        bool same = false;
        for (const auto& old : g_rows)
            same = same || (old.id == r->id && old.name == r->name && old.text == r->text);
        // Pushing to the front reverses order, hence the backward walk.
        if (!same)
            g_rows.push_front(std::move(*r));
    }
    return true;
}

const char* ErrorText(int id)
{
    {
        std::lock_guard<std::mutex> lk(g_tableMutex);
        // The first match wins when an id has several rows; ErrorTextByName reaches the others.
        for (const auto& r : g_rows)
            if (r.id == id)
                return r.text.c_str();
    }
    return Gbk("CTP:未知错误").data();
}

std::string ErrorTextByName(const std::string& name)
{
    std::lock_guard<std::mutex> lk(g_tableMutex);
    for (const auto& r : g_rows)
        if (r.name == name)
            return r.text;
    return {};
}

} // namespace qm::ctpfront
