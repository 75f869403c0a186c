#pragma once
// Reference data of the trading day for one account: instruments, products,
// exchanges, option chains, combination legs and the last trade login times.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/refdata/ExchangeIDDef.h"
#include "terminal/refdata/IdMap.h"
#include "terminal/util/CritSec.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/ExchangeInstrumentGroup.h"
#include "terminal/trading/PlatformStru.h"

#pragma pack(push, 4)
struct LoginTimeInfo {
    uint32_t LoginTickCount;  // non-zero: the times below are valid
    char TradingDay[9];
    char SHFETime[9];
    char DCETime[9];
    char CZCETime[9];
    char FFEXTime[9];
    char LoginTime[9];  // the front's own time
    char INETime[9];
};
#pragma pack(pop)

struct ProductInstrumentIDs {
    std::string ProductID;
    std::vector<std::string> InstrumentIDs;
};

struct ExchangeProductIDGroup {
    std::string ExchangeID;
    std::vector<ProductInstrumentIDs> Items;
};

struct ExchangeProductInfoGroup {
    std::string ExchangeID;
    std::vector<PlatformStru_ProductInfo> Items;
};

// Exchange of an instrument guessed from the form of its id; "" when no rule fits.
std::string GuessExchangeID(const std::string& instrumentID);

// True when one of the key's entries has the value.
bool MultimapContains(const std::multimap<std::string, std::string>& m, const std::string& key,
                      const std::string& value);

class CPlatformDataMgr_Instruments {
public:
    CPlatformDataMgr_Instruments(bool showCombinations, bool showOptions);
    ~CPlatformDataMgr_Instruments();
    CPlatformDataMgr_Instruments(const CPlatformDataMgr_Instruments&) = delete;
    CPlatformDataMgr_Instruments& operator=(const CPlatformDataMgr_Instruments&) = delete;

    // Writers.
    void SetInstrumentInfo(const std::string& instrumentID, const PlatformStru_InstrumentInfo& info, bool fillExchange,
                           bool isLast);
    void SetProductInfo(const std::string& productID, const PlatformStru_ProductInfo& info);
    void RemoveProductsWithoutInstruments();
    // Drops every instrument that listed lacks (the day's complete instrument answer), with its
    // place in every list and index; the ids dropped.
    std::vector<std::string> RemoveInstrumentsNotIn(const std::set<std::string>& listed);
    void SetLoginInfo(const LoginTimeInfo& info);
    void AddInstrumentIDToList(std::string instrumentID);
    void SetInstrumentIDList(const std::set<std::string>& ids);

    // One instrument or product.
    // Without the lock: an instrument stored meanwhile is copied whole.
    bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out);
    // Whether the instrument is listed, without the lock and without a copy.
    bool HasInstrument(std::string_view instrumentID) const { return m_Instruments.Contains(instrumentID); }
    char GetProductClassType(const std::string& instrumentID);
    int GetInstrumentMultiple(const std::string& instrumentID);
    std::string GetProductID(const std::string& instrumentID);
    bool GetExchangeID(const std::string& instrumentID, std::string& out);
    std::string GetExchangeID(const std::string& instrumentID);
    bool GetProductInfo(const std::string& productID, PlatformStru_ProductInfo& out);
    bool GetProductInfoByInstrument(const std::string& instrumentID, PlatformStru_ProductInfo& out);
    bool IsUnderlyingInstrument(const std::string& instrumentID);
    bool HasProductClassInExchange(std::string exchangeID, char productClass);

    // Calls read(record) under the store's lock, without a copy; false when the instrument is
    // not stored. read must not call back into the store.
    template <class F>
    bool ReadInstrumentInfo(std::string_view instrumentID, F&& read) {
        CCritSecGuard guard(m_Lock);
        return m_Instruments.Read(instrumentID, read);
    }

    // Lists.
    int GetAllInstrumentList(std::set<std::string>& out);
    int GetInstrumentList(std::set<std::string>& out, std::string exchangeID);
    int GetInstrumentVector(std::vector<std::string>& out, std::string exchangeID);
    int GetInstrumentListByProductID(const std::string& productID, std::vector<std::string>& out);
    int GetInstrumentSetByProductID(const std::string& productID, std::set<std::string>& out);
    int GetProductIDList(std::vector<std::string>& out, std::string exchangeID);
    int GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out, std::string exchangeID);
    int GetInstrumentInfoList(std::vector<PlatformStru_InstrumentInfo>& out, std::string exchangeID);
    int GetProductInfoList(std::vector<PlatformStru_ProductInfo>& out, std::string exchangeID);
    int GetInstrumentIDList(std::set<std::string>& out);
    int GetExchangeIDList(std::vector<std::string>& out);
    int GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out);
    int GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out);
    int GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out);

    // Options and combinations.
    int GetOptionUnderlyingProductIDs(const std::string& exchangeID, std::vector<std::string>& out);
    int GetOptionsByUnderlying(const std::string& underlyingID, std::vector<std::string>& out);
    void GetCallPutOptionsByUnderlying(const std::string& underlyingID, std::vector<std::string>& calls,
                                       std::vector<std::string>& puts);
    int GetUnderlyingInstrumentIDs(std::set<std::string>& out);
    int GetUnderlyingInstrumentIDList(std::vector<std::string>& out);
    bool GetCombInstrumentIDsByLeg(const std::string& legID, std::vector<std::string>& out);
    bool FindCombinationByLegs(std::string legA, std::string legB, std::string& combinationID, std::string& firstLeg,
                               std::string& secondLeg);

    // Login times.
    int GetLoginInfo(LoginTimeInfo& out);
    std::string GetTradingDay();
    bool IsCurrentTradingDay(const char* yyyymmdd);
    // The exchange's time of the login answer, or the front's when the answer gives none for
    // it (any id: every exchange's clock runs from the same answer); returns LoginTickCount.
    uint32_t GetExchangeTime(const std::string& exchangeID, std::string& out);

private:
    bool IsVisible(const PlatformStru_InstrumentInfo& info) const;
    void RebuildOptionIndexes();
    static void MultimapAdd(std::multimap<std::string, std::string>& m, const std::string& key,
                            const std::string& value);
    static void DistinctValues(const std::multimap<std::string, std::string>& m, const std::string& key,
                               std::vector<std::string>& out);

    CCritSec m_Lock;
    bool m_bShowCombinations;
    bool m_bShowOptions;
    CExchangeIDDef m_ExchangeIDDef;
    std::map<std::string, PlatformStru_ProductInfo> m_Products;
    std::map<std::string, std::set<std::string>> m_ProductsByExchange;
    std::multimap<std::string, std::string> m_OptionProductsByExchange;
    std::multimap<std::string, std::string> m_OptionsByUnderlying;
    std::multimap<std::string, std::string> m_CallsByUnderlying;
    std::multimap<std::string, std::string> m_PutsByUnderlying;
    CIdMap<PlatformStru_InstrumentInfo> m_Instruments;
    std::set<std::string> m_AllIDs;
    std::set<std::string> m_IDsWithoutCombinations;
    std::map<std::string, std::set<std::string>> m_InstrumentsByProduct;
    std::map<std::string, std::set<std::string>> m_InstrumentsByExchange;
    std::multimap<std::string, std::string> m_CombinationsByLeg;
    std::map<std::string, std::string> m_CombinationByLegPair;
    std::set<std::string> m_AddedIDs;
    std::set<std::string> m_CallerIDs;
    LoginTimeInfo m_LoginTime;
};
