/*
 * Keeps an in-memory store of instruments, products and login times, with indexes that answer
 * lookups by exchange, product, combination leg and option underlying. SetInstrumentInfo feeds the
 * store one record at a time and updates the plain indexes as it goes; the option indexes depend
 * on other records being present, so they are rebuilt in one pass after the last one.
 * RemoveInstrumentsNotIn and RemoveProductsWithoutInstruments then prune what is no longer wanted.
 * The getters hand back copies, so a caller holds nothing that points into the store.
 * RebuildOptionIndexes and the multimap helpers take no lock themselves and rely on the caller
 * holding m_Lock.
 */
#include "terminal/refdata/PlatformDataMgr_Instruments.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/win/Clock.h"
#include "terminal/config/PriceHelpers.h"

namespace {

// Reads a fixed-size char field that may fill its whole array without a terminator: strnlen stops
// at N, so the read stays inside the field.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies at most N - 1 characters and zeroes the rest, so the field ends in a terminator whatever
// the length of the text. With N = 9, "SHFE" gives 4 copied bytes and 5 zeros; a 12-character text
// is cut to 8.
template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    memcpy(field, text.data(), n);
    memset(field + n, 0, N - n);
}

bool IsOption(char productClass) { return productClass == '2' || productClass == '6'; }

const char kCombination = '3';

}  // namespace

// Infers the exchange from the shape of an instrument ID: its length, the case of its letters and
// where the digits start. Only lengths 5 and 6 are recognised; anything else, or a pattern that
// does not match, gives an empty string, which callers must treat as unknown.
std::string GuessExchangeID(const std::string& id) {
    const size_t n = id.size();
    // Guards the reads of id[0] to id[2] below.
    if (n < 3) return "";
    // The characters are held as unsigned char because isdigit, islower and isupper are undefined
    // for negative values other than EOF, which a plain char could produce.
    const unsigned char c0 = id[0], c1 = id[1], c2 = id[2];
    if (n == 6) {
        // The specific prefixes must be tested before the general lower-case rule further down.
        // "sc2401" returns INE here and "jd2401" returns DCE from the table; placed later, both
        // would come out as SHFE, as "cu2401" does.
        if (isdigit(c2) && c0 == 's' && c1 == 'c') return "INE";
        if (isdigit(c2)) {
            static const char* const kDce[] = {"bb", "fb", "jd", "jm", "pp"};
            for (const char* p : kDce)
                if (c0 == (unsigned char)p[0] && c1 == (unsigned char)p[1]) return "DCE";
        }
        if (islower(c0) && islower(c1) && isdigit(c2)) return "SHFE";
        // Has to precede the general upper-case rule: "AP2401" is CZCE, while another
        // six-character ID such as "IF2401" falls through to CFFEX.
        if (c0 == 'A' && c1 == 'P' && isdigit(c2)) return "CZCE";
        if (isupper(c0) && isupper(c1) && isdigit(c2)) return "CFFEX";
    } else if (n == 5) {
        // With five characters, the number of leading letters decides as well as their case:
        // "m2401" is DCE, "SR401" is CZCE and "T2403" is CFFEX.
        if (islower(c0) && isdigit(c1)) return "DCE";
        if (isupper(c0) && isupper(c1) && isdigit(c2)) return "CZCE";
        if (isupper(c0) && isdigit(c1)) return "CFFEX";
    }
    return "";
}

// Looks for an exact key and value pair by walking the entries of that key, so the cost grows with
// the number of values under the key.
bool MultimapContains(const std::multimap<std::string, std::string>& m, const std::string& key,
                      const std::string& value) {
    auto range = m.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == value) return true;
    return false;
}

CPlatformDataMgr_Instruments::CPlatformDataMgr_Instruments(bool showCombinations, bool showOptions)
    : m_bShowCombinations(showCombinations), m_bShowOptions(showOptions) {
    // A zero LoginTickCount is how GetLoginInfo and GetTradingDay recognise that no login has been
    // recorded, so the struct must start zeroed.
    memset(static_cast<void*>(&m_LoginTime), 0, sizeof(m_LoginTime));
}

CPlatformDataMgr_Instruments::~CPlatformDataMgr_Instruments() {}

// A multimap accepts identical pairs, so the check keeps each pair unique. Setting the same
// instrument twice therefore leaves one row, and readers can copy a key's range without removing
// duplicates.
void CPlatformDataMgr_Instruments::MultimapAdd(std::multimap<std::string, std::string>& m, const std::string& key,
                                               const std::string& value) {
    if (!MultimapContains(m, key, value)) m.insert(std::make_pair(key, value));
}

// An empty key means every key: the values of the whole map are gathered through a set, which
// makes them distinct and sorted. For a given key the range is copied in insertion order and is
// already distinct because MultimapAdd filled it. An unknown key leaves out empty.
void CPlatformDataMgr_Instruments::DistinctValues(const std::multimap<std::string, std::string>& m,
                                                  const std::string& key, std::vector<std::string>& out) {
    out.clear();
    if (!key.empty()) {
        auto range = m.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
        return;
    }
    std::set<std::string> all;
    for (auto& kv : m) all.insert(kv.second);
    out.assign(all.begin(), all.end());
}

// The display switches are applied when lists are read, not when records are stored. A hidden
// combination or option is still in the store and can be found by its ID.
bool CPlatformDataMgr_Instruments::IsVisible(const PlatformStru_InstrumentInfo& info) const {
    if (!m_bShowCombinations && info.ProductClass == kCombination) return false;
    if (!m_bShowOptions && IsOption(info.ProductClass)) return false;
    return true;
}

// Stores one record and files its ID in the lookup indexes. An empty instrumentID stores nothing,
// yet isLast is still honoured, so a closing call without a record can finish a load.
void CPlatformDataMgr_Instruments::SetInstrumentInfo(const std::string& instrumentID,
                                                     const PlatformStru_InstrumentInfo& info, bool fillExchange,
                                                     bool isLast) {
    PlatformStru_InstrumentInfo copy = info;
    if (fillExchange && info.ExchangeID[0] == 0 && info.InstrumentID[0] != 0) {
        std::string guess = GuessExchangeID(Text(info.InstrumentID));
        if (!guess.empty()) SetText(copy.ExchangeID, guess);
    }

    CCritSecGuard guard(m_Lock);
    if (!instrumentID.empty()) {
        m_Instruments.Set(instrumentID, copy);
        m_AllIDs.insert(instrumentID);
        // A combination is indexed under both legs, and under the ordered key "leg1&leg2" for
        // FindCombinationByLegs. If the ID cannot be split, it is still stored and listed but
        // cannot be found by leg. A later combination with the same ordered legs replaces the
        // earlier one in the pair map.
        if (info.ProductClass == kCombination) {
            std::string leg1, leg2;
            if (SplitCombInstrumentID(instrumentID, leg1, leg2)) {
                MultimapAdd(m_CombinationsByLeg, leg1, instrumentID);
                MultimapAdd(m_CombinationsByLeg, leg2, instrumentID);
                m_CombinationByLegPair[leg1 + "&" + leg2] = instrumentID;
            }
        } else {
            m_IDsWithoutCombinations.insert(instrumentID);
        }
        const std::string productID = Text(info.ProductID);
        const std::string exchangeID = Text(info.ExchangeID);
        m_InstrumentsByProduct[productID].insert(instrumentID);
        m_InstrumentsByExchange[exchangeID].insert(instrumentID);
        m_ProductsByExchange[exchangeID].insert(productID);
    }
    // An option may arrive before its underlying, and RebuildOptionIndexes skips options whose
    // underlying is not stored. Running it once at the end avoids losing those options and avoids
    // a full pass for every record.
    if (isLast) RebuildOptionIndexes();
}

// Recomputes the four option maps from scratch. The caller must hold m_Lock, as SetInstrumentInfo
// and RemoveInstrumentsNotIn do, because the maps are empty or partial while this runs.
void CPlatformDataMgr_Instruments::RebuildOptionIndexes() {
    m_OptionProductsByExchange.clear();
    m_OptionsByUnderlying.clear();
    m_CallsByUnderlying.clear();
    m_PutsByUnderlying.clear();
    m_Instruments.ForEach([this](const std::string& id, const PlatformStru_InstrumentInfo& option) {
        if (!IsOption(option.ProductClass)) return;
        const std::string underID = Text(option.UnderlyingInstrID);
        const PlatformStru_InstrumentInfo* under = m_Instruments.Find(underID);
        // An option without a stored underlying is left out of all four maps, so its underlying is
        // not reported by IsUnderlyingInstrument on its account.
        if (!under) return;
        // The exchange and product come from the underlying, not from the option. Many options
        // share one underlying product, and MultimapAdd reduces them to a single row.
        MultimapAdd(m_OptionProductsByExchange, Text(under->ExchangeID), Text(under->ProductID));
        MultimapAdd(m_OptionsByUnderlying, underID, id);
        // An option with any other type code stays in m_OptionsByUnderlying but appears among
        // neither calls nor puts.
        if (option.OptionsType == '1')
            MultimapAdd(m_CallsByUnderlying, underID, id);
        else if (option.OptionsType == '2')
            MultimapAdd(m_PutsByUnderlying, underID, id);
    });
}

void CPlatformDataMgr_Instruments::SetProductInfo(const std::string& productID, const PlatformStru_ProductInfo& info) {
    CCritSecGuard guard(m_Lock);
    m_Products[productID] = info;
}

// Keeps a product only if m_ProductsByExchange lists it under the product's own exchange. Call it
// after the instruments are loaded: with no instruments stored, that index is empty and every
// product is erased.
void CPlatformDataMgr_Instruments::RemoveProductsWithoutInstruments() {
    CCritSecGuard guard(m_Lock);
    for (auto it = m_Products.begin(); it != m_Products.end();) {
        auto ex = m_ProductsByExchange.find(Text(it->second.ExchangeID));
        if (ex != m_ProductsByExchange.end() && ex->second.count(it->first))
            ++it;
        else
            it = m_Products.erase(it);
    }
}

// Drops each stored instrument whose ID is not in listed and returns the dropped IDs. Passing an
// empty set empties the store. The indexes hold IDs of their own, so each has to be cleaned in the
// same locked step or lookups would return IDs that no longer resolve.
std::vector<std::string> CPlatformDataMgr_Instruments::RemoveInstrumentsNotIn(const std::set<std::string>& listed) {
    CCritSecGuard guard(m_Lock);
    std::vector<std::string> removed;
    m_Instruments.RemoveIf([&](const std::string& id, const PlatformStru_InstrumentInfo&) {
        if (listed.count(id)) return false;
        removed.push_back(id);
        return true;
    });
    // With nothing dropped the indexes still match the store, so the passes below can be skipped.
    if (removed.empty()) return removed;
    const std::set<std::string> gone(removed.begin(), removed.end());
    auto eraseGone = [&gone](std::set<std::string>& ids) {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        for (auto it = ids.begin(); it != ids.end();) it = gone.count(*it) ? ids.erase(it) : std::next(it);
    };
    auto eraseFromMap = [&](std::map<std::string, std::set<std::string>>& byKey) {
        for (auto it = byKey.begin(); it != byKey.end();) {
            eraseGone(it->second);
            // A key whose set has become empty is removed too, so a product or exchange without
            // instruments does not linger as an empty entry.
            it = it->second.empty() ? byKey.erase(it) : std::next(it);
        }
    };
    eraseGone(m_AllIDs);
    eraseGone(m_IDsWithoutCombinations);
    eraseGone(m_AddedIDs);
    eraseGone(m_CallerIDs);
    eraseFromMap(m_InstrumentsByProduct);
    eraseFromMap(m_InstrumentsByExchange);
    // A product stays listed under its exchange while one of its instruments does.
    m_ProductsByExchange.clear();
    m_Instruments.ForEach([this](const std::string&, const PlatformStru_InstrumentInfo& info) {
        m_ProductsByExchange[Text(info.ExchangeID)].insert(Text(info.ProductID));
    });
    // A row goes when either its leg or its combination was dropped. If only one leg is gone, the
    // combination can still be found through the other.
    for (auto it = m_CombinationsByLeg.begin(); it != m_CombinationsByLeg.end();)
        it = gone.count(it->first) || gone.count(it->second) ? m_CombinationsByLeg.erase(it) : std::next(it);
    // Only the combination itself is checked here. A pair with a dropped leg may stay, and
    // FindCombinationByLegs rejects it because it first requires both legs to be stored.
    for (auto it = m_CombinationByLegPair.begin(); it != m_CombinationByLegPair.end();)
        it = gone.count(it->second) ? m_CombinationByLegPair.erase(it) : std::next(it);
    // A dropped instrument may have been an option or the underlying of one; rebuilding covers
    // both cases.
    RebuildOptionIndexes();
    return removed;
}

void CPlatformDataMgr_Instruments::SetLoginInfo(const LoginTimeInfo& info) {
    CCritSecGuard guard(m_Lock);
    m_LoginTime = info;
}

void CPlatformDataMgr_Instruments::AddInstrumentIDToList(std::string instrumentID) {
    CCritSecGuard guard(m_Lock);
    m_AddedIDs.insert(instrumentID);
}

void CPlatformDataMgr_Instruments::SetInstrumentIDList(const std::set<std::string>& ids) {
    CCritSecGuard guard(m_Lock);
    m_CallerIDs = ids;
}

// On a miss, out is zeroed, so no values from an earlier use of the struct survive. GetProductInfo
// differs: it leaves out unchanged when it returns false.
bool CPlatformDataMgr_Instruments::GetInstrumentInfo(const std::string& instrumentID,
                                                     PlatformStru_InstrumentInfo& out) {
    if (m_Instruments.CopyOut(instrumentID, out)) return true;
    memset(static_cast<void*>(&out), 0, sizeof(out));
    return false;
}

char CPlatformDataMgr_Instruments::GetProductClassType(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    const PlatformStru_InstrumentInfo* info = m_Instruments.Find(instrumentID);
    // An unknown instrument yields (char)0xFF. Compare with the same cast: where char is signed
    // the value is -1 and does not equal the int 0xFF.
    return info ? info->ProductClass : (char)0xFF;
}

int CPlatformDataMgr_Instruments::GetInstrumentMultiple(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    const PlatformStru_InstrumentInfo* info = m_Instruments.Find(instrumentID);
    // Unknown instruments give -1, so check the result before using it in a calculation.
    return info ? info->VolumeMultiple : -1;
}

std::string CPlatformDataMgr_Instruments::GetProductID(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    const PlatformStru_InstrumentInfo* info = m_Instruments.Find(instrumentID);
    return info ? Text(info->ProductID) : std::string();
}

bool CPlatformDataMgr_Instruments::GetExchangeID(const std::string& instrumentID, std::string& out) {
    CCritSecGuard guard(m_Lock);
    const PlatformStru_InstrumentInfo* info = m_Instruments.Find(instrumentID);
    if (!info) {
        out.clear();
        return false;
    }
    out = Text(info->ExchangeID);
    return true;
}

// Returns an empty string both for an unknown instrument and for a stored one with no exchange;
// the overload with a bool result tells them apart.
std::string CPlatformDataMgr_Instruments::GetExchangeID(const std::string& instrumentID) {
    std::string out;
    GetExchangeID(instrumentID, out);
    return out;
}

bool CPlatformDataMgr_Instruments::GetProductInfo(const std::string& productID, PlatformStru_ProductInfo& out) {
    CCritSecGuard guard(m_Lock);
    auto it = m_Products.find(productID);
    if (it == m_Products.end()) return false;
    out = it->second;
    return true;
}

// Needs two hits, the instrument and then the product it names. Both lookups run under one guard,
// so no removal can come between them. On failure out is left unchanged.
bool CPlatformDataMgr_Instruments::GetProductInfoByInstrument(const std::string& instrumentID,
                                                              PlatformStru_ProductInfo& out) {
    CCritSecGuard guard(m_Lock);
    const PlatformStru_InstrumentInfo* info = m_Instruments.Find(instrumentID);
    if (!info) return false;
    auto p = m_Products.find(Text(info->ProductID));
    if (p == m_Products.end()) return false;
    out = p->second;
    return true;
}

bool CPlatformDataMgr_Instruments::IsUnderlyingInstrument(const std::string& instrumentID) {
    CCritSecGuard guard(m_Lock);
    return m_OptionsByUnderlying.find(instrumentID) != m_OptionsByUnderlying.end();
}

// Walks the exchange's instruments and stops at the first one of the wanted class; an empty or
// unknown exchange gives false.
bool CPlatformDataMgr_Instruments::HasProductClassInExchange(std::string exchangeID, char productClass) {
    if (exchangeID.empty()) return false;
    CCritSecGuard guard(m_Lock);
    auto ex = m_InstrumentsByExchange.find(exchangeID);
    if (ex == m_InstrumentsByExchange.end()) return false;
    for (const std::string& id : ex->second) {
        const PlatformStru_InstrumentInfo* info = m_Instruments.Find(id);
        if (info && info->ProductClass == productClass) return true;
    }
    return false;
}

int CPlatformDataMgr_Instruments::GetAllInstrumentList(std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out = m_bShowCombinations ? m_AllIDs : m_IDsWithoutCombinations;
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetInstrumentList(std::set<std::string>& out, std::string exchangeID) {
    // Delegated before the guard is taken, since GetAllInstrumentList locks m_Lock itself.
    if (exchangeID.empty()) return GetAllInstrumentList(out);
    CCritSecGuard guard(m_Lock);
    out.clear();
    m_Instruments.ForEach([&](const std::string& id, const PlatformStru_InstrumentInfo& info) {
        // The end position is only a hint: it makes insertion cheap when IDs arrive in ascending
        // order, and the resulting set is the same in any order.
        if (IsVisible(info) && Text(info.ExchangeID) == exchangeID) out.insert(out.end(), id);
    });
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetInstrumentVector(std::vector<std::string>& out, std::string exchangeID) {
    std::set<std::string> ids;
    GetInstrumentList(ids, exchangeID);
    out.assign(ids.begin(), ids.end());
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetInstrumentListByProductID(const std::string& productID,
                                                               std::vector<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto it = m_InstrumentsByProduct.find(productID);
    if (it != m_InstrumentsByProduct.end()) out.assign(it->second.begin(), it->second.end());
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetInstrumentSetByProductID(const std::string& productID,
                                                              std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto it = m_InstrumentsByProduct.find(productID);
    if (it != m_InstrumentsByProduct.end()) out = it->second;
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetProductIDList(std::vector<std::string>& out, std::string exchangeID) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    for (auto& kv : m_Products)
        if (exchangeID.empty() || Text(kv.second.ExchangeID) == exchangeID) out.push_back(kv.first);
    return (int)out.size();
}

// Maps product IDs to their instrument IDs. An empty exchangeID returns the whole index; otherwise
// a product is included when the first ID in its set belongs to that exchange.
int CPlatformDataMgr_Instruments::GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                                                  std::string exchangeID) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    if (exchangeID.empty()) {
        out = m_InstrumentsByProduct;
        return (int)out.size();
    }
    for (auto& kv : m_InstrumentsByProduct) {
        // Protects the dereference of begin() below.
        if (kv.second.empty()) continue;
        const PlatformStru_InstrumentInfo* info = m_Instruments.Find(*kv.second.begin());
        if (info && Text(info->ExchangeID) == exchangeID) out[kv.first] = kv.second;
    }
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetInstrumentInfoList(std::vector<PlatformStru_InstrumentInfo>& out,
                                                        std::string exchangeID) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    m_Instruments.ForEach([&](const std::string&, const PlatformStru_InstrumentInfo& info) {
        if (IsVisible(info) && (exchangeID.empty() || Text(info.ExchangeID) == exchangeID)) out.push_back(info);
    });
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetProductInfoList(std::vector<PlatformStru_ProductInfo>& out,
                                                     std::string exchangeID) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    for (auto& kv : m_Products)
        if (exchangeID.empty() || Text(kv.second.ExchangeID) == exchangeID) out.push_back(kv.second);
    return (int)out.size();
}

// Returns the set last given to SetInstrumentIDList, minus IDs that RemoveInstrumentsNotIn has
// dropped since. Newly stored instruments do not appear in it by themselves.
int CPlatformDataMgr_Instruments::GetInstrumentIDList(std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out = m_CallerIDs;
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetExchangeIDList(std::vector<std::string>& out) {
    // The list is fixed after construction: no lock.
    m_ExchangeIDDef.GetExchangeIDList(out);
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    // Maps an exchange to its position in out. An index stays valid when push_back reallocates the
    // vector, where a pointer or reference to a group would not. Groups appear in the order their
    // exchange is first met among visible instruments.
    std::map<std::string, size_t> groupOf;
    m_Instruments.ForEach([&](const std::string& id, const PlatformStru_InstrumentInfo& info) {
        if (!IsVisible(info)) return;
        std::string exchangeID = Text(info.ExchangeID);
        auto g = groupOf.find(exchangeID);
        if (g == groupOf.end()) {
            g = groupOf.insert(std::make_pair(exchangeID, out.size())).first;
            out.push_back(ExchangeInstrumentGroup());
            out.back().ExchangeID = exchangeID;
        }
        out[g->second].Items.push_back(std::make_pair(id, Text(info.InstrumentName)));
    });
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    for (auto& ex : m_ProductsByExchange) {
        out.push_back(ExchangeProductIDGroup());
        out.back().ExchangeID = ex.first;
        for (const std::string& productID : ex.second) {
            ProductInstrumentIDs item;
            item.ProductID = productID;
            auto it = m_InstrumentsByProduct.find(productID);
            if (it != m_InstrumentsByProduct.end()) item.InstrumentIDs.assign(it->second.begin(), it->second.end());
            out.back().Items.push_back(item);
        }
    }
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    for (auto& ex : m_ProductsByExchange) {
        out.push_back(ExchangeProductInfoGroup());
        out.back().ExchangeID = ex.first;
        for (const std::string& productID : ex.second) {
            auto it = m_Products.find(productID);
            // A product known only through its instruments has no stored info and is skipped, so a
            // group can have fewer items than in GetExchangeProductIDGroups, or none.
            if (it != m_Products.end()) out.back().Items.push_back(it->second);
        }
    }
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetOptionUnderlyingProductIDs(const std::string& exchangeID,
                                                                std::vector<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto range = m_OptionProductsByExchange.equal_range(exchangeID);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return (int)out.size();
}

// An empty underlyingID returns the options of all underlyings, through the empty-key rule of
// DistinctValues.
int CPlatformDataMgr_Instruments::GetOptionsByUnderlying(const std::string& underlyingID,
                                                         std::vector<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    DistinctValues(m_OptionsByUnderlying, underlyingID, out);
    return (int)out.size();
}

void CPlatformDataMgr_Instruments::GetCallPutOptionsByUnderlying(const std::string& underlyingID,
                                                                 std::vector<std::string>& calls,
                                                                 std::vector<std::string>& puts) {
    // One guard spans both reads, so calls and puts come from the same build of the option
    // indexes.
    CCritSecGuard guard(m_Lock);
    DistinctValues(m_CallsByUnderlying, underlyingID, calls);
    DistinctValues(m_PutsByUnderlying, underlyingID, puts);
}

int CPlatformDataMgr_Instruments::GetUnderlyingInstrumentIDs(std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    // The multimap repeats the key for each option, so an underlying with 40 options is met 40
    // times; the set reduces it to one.
    for (auto& kv : m_OptionsByUnderlying) out.insert(kv.first);
    return (int)out.size();
}

int CPlatformDataMgr_Instruments::GetUnderlyingInstrumentIDList(std::vector<std::string>& out) {
    std::set<std::string> ids;
    GetUnderlyingInstrumentIDs(ids);
    out.assign(ids.begin(), ids.end());
    return (int)out.size();
}

bool CPlatformDataMgr_Instruments::GetCombInstrumentIDsByLeg(const std::string& legID, std::vector<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    out.clear();
    auto range = m_CombinationsByLeg.equal_range(legID);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return !out.empty();
}

// Finds the combination of two legs given in either order and reports the legs in their stored
// order. With "a&b" stored, a query for b and a succeeds on the second lookup and returns a as
// firstLeg. When it returns false, the three outputs are unchanged.
bool CPlatformDataMgr_Instruments::FindCombinationByLegs(std::string legA, std::string legB,
                                                         std::string& combinationID, std::string& firstLeg,
                                                         std::string& secondLeg) {
    PlatformStru_InstrumentInfo info;
    // Only the presence of both legs matters here; the copied record is not used.
    if (!GetInstrumentInfo(legA, info) || !GetInstrumentInfo(legB, info)) return false;
    CCritSecGuard guard(m_Lock);
    auto it = m_CombinationByLegPair.find(legA + "&" + legB);
    if (it != m_CombinationByLegPair.end()) {
        combinationID = it->second;
        firstLeg = legA;
        secondLeg = legB;
        return true;
    }
    it = m_CombinationByLegPair.find(legB + "&" + legA);
    if (it != m_CombinationByLegPair.end()) {
        combinationID = it->second;
        firstLeg = legB;
        secondLeg = legA;
        return true;
    }
    return false;
}

int CPlatformDataMgr_Instruments::GetLoginInfo(LoginTimeInfo& out) {
    CCritSecGuard guard(m_Lock);
    if (m_LoginTime.LoginTickCount == 0) {
        memset(static_cast<void*>(&out), 0, sizeof(out));
        return -1;
    }
    out = m_LoginTime;
    return 0;
}

std::string CPlatformDataMgr_Instruments::GetTradingDay() {
    CCritSecGuard guard(m_Lock);
    return m_LoginTime.LoginTickCount != 0 ? Text(m_LoginTime.TradingDay) : std::string();
}

// Compares dates as numbers, so the argument must be eight plain digits: atoi would stop at the
// first dash and read "2024-03-15" as 2024.
bool CPlatformDataMgr_Instruments::IsCurrentTradingDay(const char* yyyymmdd) {
    if (yyyymmdd == nullptr) return false;
    int day = atoi(GetTradingDay().c_str());
    // Without a recorded trading day the local calendar date stands in. For 15 March 2024, tm_year
    // is 124 and tm_mon is 2, giving 20240000 + 300 + 15 = 20240315.
    if (day == 0) {
        time_t now = (time_t)qm::WallSeconds();
        struct tm local;
        localtime_r(&now, &local);
        day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    }
    return day == atoi(yyyymmdd);
}

// Gives the exchange's own time from the login record, or the general LoginTime if the exchange is
// not in the table or its time does not start with a digit. The login tick count is returned from
// under the same lock, so both values belong to one login; before any login it is 0 and out is
// empty.
uint32_t CPlatformDataMgr_Instruments::GetExchangeTime(const std::string& exchangeID, std::string& out) {
    CCritSecGuard guard(m_Lock);
    const struct {
        const char* id;
        // A reference to the array keeps its size, which Text needs to deduce N; a plain pointer
        // would not compile there.
        const char (&time)[9];
    } own[] = {{"SHFE", m_LoginTime.SHFETime},
               {"DCE", m_LoginTime.DCETime},
               {"CZCE", m_LoginTime.CZCETime},
               {"CFFEX", m_LoginTime.FFEXTime},
               {"INE", m_LoginTime.INETime}};
    out = Text(m_LoginTime.LoginTime);
    for (const auto& e : own) {
        // A front without a link to the exchange answers "--:--:--" or nothing.
        if (exchangeID == e.id && e.time[0] >= '0' && e.time[0] <= '9') out = Text(e.time);
    }
    return m_LoginTime.LoginTickCount;
}
