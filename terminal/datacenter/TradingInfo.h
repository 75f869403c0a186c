// The day's reference-data cache: five XML files in the user's private folder (tradingparam.xml,
// product.xml, instrument.xml, commissionrate.xml, marginrate.xml; 0600 in a 0700 folder), each
// holding the records of one kind for every server group and account that logged in on the
// file's trading day. A file of another day is deleted at the first load; a file that does not
// parse, or whose values no front sends (a text longer than its field, a price tick not above
// zero, a volume multiple below 1, a ratio negative or not finite, an unknown exchange), is set
// aside as "<name>.bad", logged, and started afresh.
//
// A cache object serves one kind, one account and one trading day for one load or one save.
// All loads and saves of the process run under one lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/SharedRecords.h"
#include "terminal/datacenter/TradingInfoColumns.h"
#include "terminal/trading/PlatformStru.h"

class TiXmlDocument;
class TiXmlElement;

enum TradingInfoKind : int32_t {
    TradingInfoKind_BrokerTradingParams = 1,
    TradingInfoKind_Product = 2,
    TradingInfoKind_Instrument = 3,
    TradingInfoKind_CommissionRate = 4,
    TradingInfoKind_MarginRate = 5,
};

// "tradingparam", "product", "instrument", "commissionrate", "marginrate"; "" for another kind.
const char* GetTradingInfoKindName(int32_t kind);
// The user's private folder, the kind name and ".xml"; empty when there is no private folder.
std::string GetTradingInfoFileName(int32_t kind);
// "SvrGrpID<group>-Account<account>". Letters and digits of the account are kept; every other
// byte becomes "_" and two upper-case hex digits, so that the name is always a valid element
// name whatever the account holds.
std::string GetTradingInfoNodeName(int32_t group, const std::string& account);

// The reading side: the file into rows of values.
class CTradingInfo {
public:
    CTradingInfo(int32_t kind, int32_t group, const std::string& account, const std::string& tradingDay);
    virtual ~CTradingInfo();
    CTradingInfo(const CTradingInfo&) = delete;
    CTradingInfo& operator=(const CTradingInfo&) = delete;

    // Reads the account's lines of the kind. Creates the file when it is missing, deletes and
    // recreates it when it belongs to another day, sets it aside and recreates it when it
    // does not parse. One line whose number of values differs from the column list discards
    // the whole kind. The kinds' Load also checks every value and record, and sets a file
    // with one that fails aside in the same way.
    virtual bool Load();
    virtual void SetTradingDay(const std::string& tradingDay);

    int32_t GetKind() const { return m_Kind; }
    bool IsLoaded() const { return m_bLoaded; }
    int32_t GetRowCount() const { return m_RowCount; }
    int32_t GetColumnCount() const { return m_ColumnCount; }
    const std::vector<std::string>& GetColumnNames() const { return m_ColumnNames; }

protected:
    // Makes the document belong to the trading day and hold the account's element, writing
    // the file when it changed it. False when the file cannot be made usable.
    bool CheckTradingDay(TiXmlDocument& doc, bool read);
    // Offset and length of a value; row and column within range.
    const char* Value(int32_t row, int32_t column, int32_t& length) const;
    void FreeRows();

    int32_t m_Kind;
    int32_t m_Group;
    std::string m_Account;
    std::string m_TradingDay;
    bool m_bLoaded = false;
    std::vector<std::string> m_ColumnNames;
    int32_t m_ColumnCount = 0;
    int32_t m_RowCount = 0;
    std::vector<std::string> m_RowTexts;
    std::vector<int32_t> m_ValueOffsets;  // row after row, m_ColumnCount per row
    std::vector<int32_t> m_ValueLengths;
};

// The writing side.
class CSaveTradingInfo {
public:
    static constexpr int32_t kBufferSize = 10240;

    CSaveTradingInfo(int32_t kind, int32_t group, const std::string& account, const std::string& tradingDay);
    ~CSaveTradingInfo();
    CSaveTradingInfo(const CSaveTradingInfo&) = delete;
    CSaveTradingInfo& operator=(const CSaveTradingInfo&) = delete;

protected:
    // Reads the file and finds or makes the account's kind element with its colname and
    // lines; with clearAccount the account's earlier content goes. False (nothing to write)
    // when the file is missing.
    bool OpenFile(bool clearAccount);
    // Writes count records (recordSize bytes each) after the lines already there, rewrites the
    // column list and saves the file, under the process-wide lock.
    void SaveRecords(const void* records, size_t count, size_t recordSize, bool clearAccount);

private:
    void AppendValue(std::string& buffer, const std::string& value);

    int32_t m_SaveKind;
    int32_t m_SaveGroup;
    std::string m_SaveAccount;
    std::string m_SaveTradingDay;
    std::string m_Line;
    std::string m_Names;
    TiXmlDocument* m_pDoc = nullptr;
    TiXmlElement* m_pKindNode = nullptr;
    TiXmlElement* m_pColNameNode = nullptr;
    TiXmlElement* m_pLinesNode = nullptr;
};

// A kind bound to its record.
template <class Record, int32_t Kind>
class CTradingInfoOf : public CTradingInfo, public CSaveTradingInfo {
public:
    CTradingInfoOf(int32_t group, const std::string& account, const std::string& tradingDay)
        : CTradingInfo(Kind, group, account, tradingDay), CSaveTradingInfo(Kind, group, account, tradingDay) {}

    bool Load() override;

    // The rows read by Load, zero where a column was missing.
    const Record* GetRecords() const { return m_Records.data(); }
    // The records when the kind loaded at least one, else none.
    std::vector<Record> GetLoadedRecords() const {
        if (!IsLoaded() || GetRowCount() <= 0) return {};
        return std::vector<Record>(m_Records.begin(), m_Records.begin() + GetRowCount());
    }

protected:
    std::vector<Record> m_Records;
};

extern template class CTradingInfoOf<PlatformStru_BrokerTradingParams, 1>;
extern template class CTradingInfoOf<PlatformStru_ProductInfo, 2>;
extern template class CTradingInfoOf<PlatformStru_InstrumentInfo, 3>;
extern template class CTradingInfoOf<PlatformStru_InstrumentCommissionRate, 4>;
extern template class CTradingInfoOf<PlatformStru_InstrumentMarginRate, 5>;

// Broker trading parameters: every save of the day adds one line.
class CTradingInfo_PlatformStru_BrokerTradingParams : public CTradingInfoOf<PlatformStru_BrokerTradingParams, 1> {
public:
    using CTradingInfoOf::CTradingInfoOf;
    void Save(const PlatformStru_BrokerTradingParams* params);
    // The latest saved record of the day, or null when nothing loaded.
    const PlatformStru_BrokerTradingParams* GetNewest() const;
};

// Products: a save replaces the account's products.
class CTradingInfo_PlatformStru_ProductInfo : public CTradingInfoOf<PlatformStru_ProductInfo, 2> {
public:
    using CTradingInfoOf::CTradingInfoOf;
    void Save(const std::vector<PlatformStru_ProductInfo>& records);
};

// Instruments: a save replaces the account's instruments.
class CTradingInfo_PlatformStru_InstrumentInfo : public CTradingInfoOf<PlatformStru_InstrumentInfo, 3> {
public:
    using CTradingInfoOf::CTradingInfoOf;
    void Save(const std::vector<PlatformStru_InstrumentInfo>& records);
};

// Commission rates: a save replaces the account's rates.
class CTradingInfo_PlatformStru_InstrumentCommissionRate
    : public CTradingInfoOf<PlatformStru_InstrumentCommissionRate, 4> {
public:
    using CTradingInfoOf::CTradingInfoOf;
    void Save(const std::vector<PlatformStru_InstrumentCommissionRate>& records);
};

// Margin rates: every save appends its lines; loading them in order lets the latest win.
class CTradingInfo_PlatformStru_InstrumentMarginRate : public CTradingInfoOf<PlatformStru_InstrumentMarginRate, 5> {
public:
    using CTradingInfoOf::CTradingInfoOf;
    void Save(const std::vector<PlatformStru_InstrumentMarginRate>& records);
};

// ---------------------------------------------------------------------------------------------
// The data center's uses, one call each.

// Everything the cache holds for one account and day. Empty vectors for kinds not loaded.
struct TradingInfoCacheContent {
    bool HasBrokerTradingParams = false;
    PlatformStru_BrokerTradingParams BrokerTradingParams;  // the newest of the day
    std::vector<PlatformStru_ProductInfo> Products;
    std::vector<PlatformStru_InstrumentInfo> Instruments;
    std::vector<PlatformStru_InstrumentCommissionRate> CommissionRates;
    std::vector<PlatformStru_InstrumentMarginRate> MarginRates;  // in file order: later lines win
};

// At the trading login: loads the five kinds in order (creating the day's files).
void LoadTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                          TradingInfoCacheContent& out);
// After the last instrument answer: the instruments of all exchanges.
void SaveInstrumentsToTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                                       const std::vector<PlatformStru_InstrumentInfo>& instruments);
// After the products without instruments were dropped: the products of all exchanges.
void SaveProductsToTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                                    const std::vector<PlatformStru_ProductInfo>& products);
// A broker trading parameters answer without error.
void SaveBrokerTradingParamsToTradingInfoCache(int32_t group, const std::string& account,
                                               const std::string& tradingDay,
                                               const PlatformStru_BrokerTradingParams& params);
// At the data center's destruction: each list only when it is not empty.
void SaveRatesToTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                                 const std::vector<PlatformStru_InstrumentCommissionRate>& commissionRates,
                                 const std::vector<PlatformStru_InstrumentMarginRate>& marginRates);
