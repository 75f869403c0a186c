/*
 * Keeps a trading day's reference data (trading parameters, products, instruments, commission and
 * margin rates) in XML files, one per kind, in which each account has its own node. Loading parses
 * the file, replaces it if it belongs to another day, splits the comma-separated lines into value
 * positions and decodes them by column name into records. Saving reopens the same file, puts lines
 * under the account's node and writes the whole document back. A load must come first: it creates
 * the file and settles the day, which saving does not do. Loads and saves share one lock.
 */
#include "terminal/datacenter/TradingInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/config/ProgramPaths.h"
#include "terminal/refdata/ExchangeIDDef.h"
#include "terminal/util/CritSec.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/Tools.h"
#include "terminal/util/XmlLoad.h"

namespace {

const char kTradingInfoLog[] = "TradingInfo";
// These names are the file format. The nesting is root, then the trading day and one node per
// account; below the account the kind's node, and in it the column names and the lines. Renaming
// one makes existing files unusable: another root name gets them set aside, another day name makes
// them look like an old day's.
const char kRootName[] = "root";
const char kTradingDayName[] = "tradingday";
const char kColNameName[] = "colname";
const char kLinesName[] = "lines";
const char kLineName[] = "line";

// Serialises every load and save of the cache, of every account.
CCritSec& CacheLock() {
    // Built on first use, so it is ready even if a load is called while other static objects are
    // still being constructed.
    static CCritSec lock;
    return lock;
}

// Accepts a null parent, so lookups can be nested without a check at each level: a missing outer
// node simply makes the inner result null.
TiXmlElement* Child(TiXmlNode* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// Unlike Child, this needs a parent that is not null. LinkEndChild hands the new element over to
// the document, which frees it later; the returned pointer is only borrowed.
TiXmlElement* ChildOrNew(TiXmlNode* parent, const char* name) {
    TiXmlElement* child = parent->FirstChildElement(name);
    if (!child) child = parent->LinkEndChild(new TiXmlElement(name))->ToElement();
    return child;
}

// A missing element, an empty one and one whose first child is not text all give an empty string,
// so callers cannot tell these cases apart here.
std::string Text(const TiXmlElement* element) {
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// Clear deletes the old children first, so the text is replaced and not extended. An empty text
// adds no child at all, which AppendNode then writes as a self-closing element.
void SetText(TiXmlElement* element, const std::string& text) {
    element->Clear();
    if (!text.empty()) element->LinkEndChild(new TiXmlText(text));
}

// Escapes markup characters, control characters and every blank that the reader would drop or
// fold (leading, trailing, or following another blank).
void AppendEscaped(std::string& out, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        default: break;
        }
        // Of two blanks in a row the first stays plain and the second is escaped, which is enough
        // to keep both. In "a  b" the blank at index 1 follows "a" and is written as it is; the
        // one at index 2 follows a blank and becomes a character reference to 20 hex.
        const bool foldedBlank = c == ' ' && (i == 0 || i + 1 == text.size() || text[i - 1] == ' ');
        if (c < 0x20 || c == 0x7F || foldedBlank) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "&#x%02X;", c);
            out += buf;
        } else {
            // Bytes from 0x80 up pass unchanged, so the two halves of a double-byte character stay
            // together. The comparison relies on c being unsigned; as a signed char such bytes
            // would count as below 0x20.
            out += static_cast<char>(c);
        }
    }
}

// Writes an element in one of three forms: self-closing without children, on one line when its
// sole child is text, otherwise with each child on its own line one tab deeper. The one-line form
// matters, since line breaks put around a text would become part of the markup it is read from.
// Attributes and comments are not written, so nothing may be stored in them.
void AppendNode(std::string& out, const TiXmlElement& element, int level) {
    out.append(static_cast<size_t>(level), '\t');
    out += '<';
    out += element.Value();
    const TiXmlNode* first = element.FirstChild();
    if (!first) {
        out += " />\r\n";
        return;
    }
    out += '>';
    if (first->ToText() && !first->NextSibling()) {
        AppendEscaped(out, first->Value());
    } else {
        out += "\r\n";
        for (const TiXmlNode* node = first; node; node = node->NextSibling()) {
            if (const TiXmlElement* child = node->ToElement()) {
                AppendNode(out, *child, level + 1);
            } else if (node->ToText()) {
                out.append(static_cast<size_t>(level + 1), '\t');
                AppendEscaped(out, node->Value());
                out += "\r\n";
            }
        }
        out.append(static_cast<size_t>(level), '\t');
    }
    out += "</";
    out += element.Value();
    out += ">\r\n";
}

// Writes the document beside the file and moves it over the file, so that a failed write
// never leaves half a file.
bool WriteDocument(const TiXmlDocument& doc, const std::string& path) {
    // The declaration only names the encoding; no conversion takes place, so the strings must
    // already hold their bytes in that form.
    std::string text = "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\" ?>\r\n";
    if (const TiXmlElement* root = doc.RootElement()) AppendNode(text, *root, 0);
    // The path is empty when there is no private directory; the caller then gets false and nothing
    // is created.
    if (path.empty()) return false;
    const std::string tmp = path + ".tmp";
    // The temporary file lies beside the target because rename replaces a file in one step only
    // within one file system. O_NOFOLLOW makes the open fail if the name is a symbolic link. The
    // mode given here applies only to a newly created file, so fchmod sets it again for one left
    // over from an earlier run.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is done. With 100 bytes
    // and a first write of 60, the second call starts at 60 and asks for 40. An error or a zero
    // result ends the loop and leaves done short, which counts as failure below.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // close is tested first so that the descriptor is released even after a short write; its own
    // failure also counts, as it can report a late write error.
    const bool ok = ::close(fd) == 0 && done == text.size();
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Four results, because callers react differently: a missing file may be created, one that cannot
// be opened must be left alone, and an unparsable one is put aside before a new one is started.
enum class ReadResult { Missing, Unopenable, Parsed, Unparsable };

// A document counts as parsed when it parses and its document element is "root"; why says what
// is wrong with one that does not.
ReadResult ReadDocument(TiXmlDocument& doc, const std::string& path, std::string* why) {
    std::string reason;
    switch (qm::LoadXmlFile(doc, path, TIXML_ENCODING_LEGACY, qm::XmlLimits(), &reason)) {
    case qm::XmlRead::Missing: return ReadResult::Missing;
    // A file that could not be opened (no descriptor left, no right) says nothing about its
    // content: it stays where it is.
    case qm::XmlRead::Unopenable: return ReadResult::Unopenable;
    case qm::XmlRead::Loaded: break;
    default:
        // Refused (nested too deep, too large) or broken: treated as no cache at all.
        if (why) *why = reason;
        return ReadResult::Unparsable;
    }
    const TiXmlElement* root = doc.RootElement();
    // Well-formed XML with another document element is refused too, so code after Parsed can rely
    // on RootElement being there.
    if (!root || std::strcmp(root->Value(), kRootName) != 0) {
        if (why) *why = "no root element";
        return ReadResult::Unparsable;
    }
    return ReadResult::Parsed;
}

// A file that does not parse would otherwise disable the cache for good: it is kept aside for
// inspection (never over an earlier one) and a new file is started.
void SetAsideFile(const std::string& path, const char* what, const std::string& why) {
    const std::string bad = qm_file::SetAsideFile(path);
    CFileOpr::GetInstance()->FormatLog(kTradingInfoLog, "%s cache file %s (%s), %s%s", what, path.c_str(), why.c_str(),
                                       bad.empty() ? "could not be set aside" : "set aside as ", bad.c_str());
    // If the file could not be moved it is deleted instead, so the bad content is out of the way
    // of the next load in either case where the deletion succeeds.
    if (bad.empty()) std::remove(path.c_str());
}

bool Finite(double v) { return std::isfinite(v); }
// Zero is allowed, as a rate may well be nothing. NaN fails the comparison by itself; the finite
// test is what keeps out positive infinity.
bool Ratio(double v) { return std::isfinite(v) && v >= 0; }

bool KnownExchange(const char* id) {
    // The list is built once, on the first call, and kept for the life of the process. The
    // comparison is exact, including upper and lower case.
    static const std::vector<std::string> known = [] {
        std::vector<std::string> ids;
        CExchangeIDDef().GetExchangeIDList(ids);
        return ids;
    }();
    for (const std::string& k : known)
        if (k == id) return true;
    return false;
}

// Why a record read from the cache cannot be right, or null.
const char* CheckCachedRecord(const PlatformStru_BrokerTradingParams&) { return nullptr; }

const char* CheckCachedRecord(const PlatformStru_ProductInfo& r) {
    // The finite test is not redundant: NaN is not "<= 0", so without it a NaN tick would pass. A
    // tick column missing from the file is caught here as well, because the field then still holds
    // zero.
    if (!Finite(r.PriceTick) || r.PriceTick <= 0) return "price tick not above zero";
    if (r.VolumeMultiple < 1) return "volume multiple below 1";
    if (!KnownExchange(r.ExchangeID)) return "unknown exchange";
    return nullptr;
}

const char* CheckCachedRecord(const PlatformStru_InstrumentInfo& r) {
    if (!r.InstrumentID[0]) return "no instrument id";
    if (!Finite(r.PriceTick) || r.PriceTick <= 0) return "price tick not above zero";
    if (r.VolumeMultiple < 1) return "volume multiple below 1";
    if (!Ratio(r.LongMarginRatio) || !Ratio(r.ShortMarginRatio)) return "margin ratio not finite and not negative";
    if (!KnownExchange(r.ExchangeID)) return "unknown exchange";
    return nullptr;
}

const char* CheckCachedRecord(const PlatformStru_InstrumentCommissionRate& r) {
    if (!r.InstrumentID[0]) return "no instrument id";
    for (double v : {r.OpenRatioByMoney, r.OpenRatioByVolume, r.CloseRatioByMoney, r.CloseRatioByVolume,
                     r.CloseTodayRatioByMoney, r.CloseTodayRatioByVolume, r.StrikeRatioByMoney, r.StrikeRatioByVolume})
        if (!Ratio(v)) return "commission ratio not finite and not negative";
    return nullptr;
}

const char* CheckCachedRecord(const PlatformStru_InstrumentMarginRate& r) {
    if (!r.InstrumentID[0]) return "no instrument id";
    for (double v : {r.LongMarginRatioByMoney, r.LongMarginRatioByVolume, r.ShortMarginRatioByMoney,
                     r.ShortMarginRatioByVolume, r.FixedMargin, r.MiniMargin, r.Royalty, r.ExchFixedMargin,
                     r.ExchMiniMargin})
        if (!Ratio(v)) return "margin ratio not finite and not negative";
    return nullptr;
}

// Why a value cannot be the encoded form of its column, or null.
const char* CheckCachedValue(const TradingInfoColumn& column, const char* value, int32_t length) {
    switch (column.Type) {
    case TradingInfoColumnType::Text:
        // A length equal to the field size is refused as well, because the terminating zero needs
        // the last byte: a field of 31 bytes takes texts of up to 30.
        if (static_cast<size_t>(length) >= column.Size) return "text longer than its field";
        if (std::memchr(value, 0, static_cast<size_t>(length))) return "zero byte in a text";
        return nullptr;
    case TradingInfoColumnType::Double:
        if (length != 16) return "number not of 16 hex digits";
        for (int32_t i = 0; i < length; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return "number not of 16 hex digits";
        return nullptr;
    default:
        return nullptr;
    }
}

// A fresh document: root with the trading day.
void StartDocument(TiXmlDocument& doc, const std::string& tradingDay) {
    // Writing the day at once matters: the next load compares it and would throw the file away if
    // it were absent.
    doc.Clear();
    TiXmlElement* root = doc.LinkEndChild(new TiXmlElement(kRootName))->ToElement();
    SetText(ChildOrNew(root, kTradingDayName), tradingDay);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names.

const char* GetTradingInfoKindName(int32_t kind) {
    switch (kind) {
    case 1: return "tradingparam";
    case 2: return "product";
    case 3: return "instrument";
    case 4: return "commissionrate";
    case 5: return "marginrate";
    default: return "";
    }
}

std::string GetTradingInfoFileName(int32_t kind) {
    // The directory is joined without a separator, so it must bring its own. An empty directory
    // gives an empty path, which WriteDocument refuses.
    const std::string dir = GetPrivateDirStr();
    return dir.empty() ? std::string() : dir + GetTradingInfoKindName(kind) + ".xml";
}

// Builds an element name from any account text. Bytes other than ASCII letters and digits become
// an underscore and two hex digits: group 3 with account "ab.1" gives "SvrGrpID3-Accountab_2E1".
// The underscore is itself escaped, as "_5F", so two different accounts never end up with the same
// node.
std::string GetTradingInfoNodeName(int32_t group, const std::string& account) {
    std::string name = "SvrGrpID" + std::to_string(group) + "-Account";
    for (unsigned char c : account) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "_%02X", c);
            name += buf;
        }
    }
    return name;
}

// ---------------------------------------------------------------------------------------------
// Reading side.

CTradingInfo::CTradingInfo(int32_t kind, int32_t group, const std::string& account, const std::string& tradingDay)
    : m_Kind(kind), m_Group(group), m_Account(account), m_TradingDay(tradingDay) {}

CTradingInfo::~CTradingInfo() = default;

// Takes effect at the next load; rows already loaded stay as they are.
void CTradingInfo::SetTradingDay(const std::string& tradingDay) { m_TradingDay = tradingDay; }

void CTradingInfo::FreeRows() {
    m_RowTexts.clear();
    m_ValueOffsets.clear();
    m_ValueLengths.clear();
    m_RowCount = 0;
    m_ColumnCount = 0;
}

// The position tables are flat, row after row: with 3 columns, row 2 and column 1 are at index 2 *
// 3 + 1 = 7. Indices are not checked. The result points into the row's text and is not ended by a
// zero, so length must be used with it; it stays valid until the rows are freed or loaded again.
const char* CTradingInfo::Value(int32_t row, int32_t column, int32_t& length) const {
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(m_ColumnCount) + static_cast<size_t>(column);
    length = m_ValueLengths[at];
    return m_RowTexts[static_cast<size_t>(row)].data() + m_ValueOffsets[at];
}

// Brings document and file to the state the rest relies on: a root, the trading day and this
// account's node. read tells whether doc holds a parsed file. Each missing part is added and
// written at once, so a file that already has them all is not rewritten. False means that a write
// failed.
bool CTradingInfo::CheckTradingDay(TiXmlDocument& doc, bool read) {
    const std::string path = GetTradingInfoFileName(m_Kind);
    // The day applies to the whole file, so a change of day discards the rows of every account in
    // it. The old file is removed before the new one is written; should that write fail,
    // yesterday's data still cannot be taken for today's.
    if (read && Text(Child(doc.RootElement(), kTradingDayName)) != m_TradingDay) {
        std::remove(path.c_str());
        read = false;
    }
    if (!read) {
        doc.Clear();
        doc.LinkEndChild(new TiXmlElement(kRootName));
        if (!WriteDocument(doc, path)) return false;
    }
    TiXmlElement* root = doc.RootElement();
    if (!Child(root, kTradingDayName)) {
        SetText(ChildOrNew(root, kTradingDayName), m_TradingDay);
        if (!WriteDocument(doc, path)) return false;
    }
    const std::string nodeName = GetTradingInfoNodeName(m_Group, m_Account);
    if (!Child(root, nodeName.c_str())) {
        root->LinkEndChild(new TiXmlElement(nodeName));
        if (!WriteDocument(doc, path)) return false;
    }
    return true;
}

// Fills the column names and value positions from the file, all or nothing: one damaged row frees
// the whole table. It returns false for an account seen for the first time, but by then the file
// and the account's node exist, which a later save needs.
bool CTradingInfo::Load() {
    CCritSecGuard guard(CacheLock());
    m_bLoaded = false;
    m_ColumnNames.clear();
    // Old rows are dropped before anything can fail, so every early return below leaves zero rows
    // and no value of an earlier load.
    FreeRows();

    const std::string path = GetTradingInfoFileName(m_Kind);
    TiXmlDocument doc;
    std::string why;
    const ReadResult result = ReadDocument(doc, path, &why);
    // Returning before CheckTradingDay is deliberate in effect: going on would write a new file
    // over one whose content is merely out of reach for the moment.
    if (result == ReadResult::Unopenable) {
        CFileOpr::GetInstance()->FormatLog(kTradingInfoLog, "cannot open cache file %s", path.c_str());
        return false;
    }
    if (result == ReadResult::Unparsable) SetAsideFile(path, "unreadable", why);
    if (!CheckTradingDay(doc, result == ReadResult::Parsed)) return false;

    const std::string nodeName = GetTradingInfoNodeName(m_Group, m_Account);
    TiXmlElement* kindNode = Child(Child(doc.RootElement(), nodeName.c_str()), GetTradingInfoKindName(m_Kind));
    if (!kindNode) return false;

    const std::string names = Text(Child(kindNode, kColNameName));
    if (!names.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t comma = names.find(',', start);
            m_ColumnNames.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }

    TiXmlElement* lines = Child(kindNode, kLinesName);
    if (!lines || !lines->FirstChildElement()) return false;

    int32_t rows = 0;
    // A first pass only counts the rows. Any child element counts as a row, whatever its name.
    for (TiXmlElement* line = lines->FirstChildElement(); line; line = line->NextSiblingElement()) ++rows;
    const int32_t columns = static_cast<int32_t>(m_ColumnNames.size());
    m_RowCount = rows;
    m_ColumnCount = columns;
    // The tables grow row by row, once a row has shown exactly one value per column, so that a
    // damaged file cannot make them larger than its own text.
    m_RowTexts.reserve(static_cast<size_t>(rows));

    bool complete = true;
    for (TiXmlElement* line = lines->FirstChildElement(); line; line = line->NextSiblingElement()) {
        std::string text = Text(line);
        if (text.empty()) {
            complete = false;
            break;
        }
        // Exactly one value per column.
        const size_t first = m_ValueOffsets.size();
        int32_t count = 0;
        size_t start = 0;
        bool fits = true;
        // Splits at commas and records start and length instead of copying. With 3 columns,
        // "1,22,3" gives starts 0, 2, 5 and lengths 1, 2, 1. "1,22" stops at 2 values and
        // "1,22,3,4" meets a fourth with the count already at 3; both are refused. Two commas in a
        // row give a value of length 0, which is valid.
        for (;;) {
            const size_t comma = text.find(',', start);
            const size_t end = comma == std::string::npos ? text.size() : comma;
            if (count >= columns) {
                fits = false;
                break;
            }
            m_ValueOffsets.push_back(static_cast<int32_t>(start));
            m_ValueLengths.push_back(static_cast<int32_t>(end - start));
            ++count;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!fits || count < columns) {
            m_ValueOffsets.resize(first);
            m_ValueLengths.resize(first);
            complete = false;
            break;
        }
        // The tables hold offsets and not pointers, so moving the string does not disturb them; a
        // short string's characters change their address when it is moved.
        m_RowTexts.push_back(std::move(text));
    }
    if (!complete) {
        FreeRows();
        return false;
    }
    // Without column names the first row already fails the count, so a loaded table has at least
    // one row and one column.
    m_bLoaded = m_RowCount >= 1 && m_ColumnCount >= 1;
    return m_bLoaded;
}

// ---------------------------------------------------------------------------------------------
// Writing side.

CSaveTradingInfo::CSaveTradingInfo(int32_t kind, int32_t group, const std::string& account,
                                   const std::string& tradingDay)
    : m_SaveKind(kind), m_SaveGroup(group), m_SaveAccount(account), m_SaveTradingDay(tradingDay) {}

CSaveTradingInfo::~CSaveTradingInfo() { delete m_pDoc; }

// Prepares the document for adding lines. The node pointers set here point into m_pDoc and become
// invalid with it, which is why they are reset before the old document is deleted.
bool CSaveTradingInfo::OpenFile(bool clearAccount) {
    m_pKindNode = m_pColNameNode = m_pLinesNode = nullptr;
    delete m_pDoc;
    m_pDoc = new TiXmlDocument();
    m_Line.clear();
    m_Line.reserve(kBufferSize);
    m_Names.clear();
    m_Names.reserve(kBufferSize);

    const std::string path = GetTradingInfoFileName(m_SaveKind);
    std::string why;
    const ReadResult result = ReadDocument(*m_pDoc, path, &why);
    // The day's load creates the file; without it there is nothing to write into.
    if (result == ReadResult::Missing || result == ReadResult::Unopenable) return false;
    if (result == ReadResult::Unparsable) {
        SetAsideFile(path, "unreadable", why);
        // Starting afresh loses the rows of the other accounts in this file too; they return only
        // when those accounts save again.
        StartDocument(*m_pDoc, m_SaveTradingDay);
    }

    const std::string nodeName = GetTradingInfoNodeName(m_SaveGroup, m_SaveAccount);
    TiXmlElement* account = ChildOrNew(m_pDoc->RootElement(), nodeName.c_str());
    // Decides between replacing and adding: cleared, the account starts without rows; otherwise
    // the new lines follow those already there.
    if (clearAccount) account->Clear();
    m_pKindNode = ChildOrNew(account, GetTradingInfoKindName(m_SaveKind));
    m_pColNameNode = ChildOrNew(m_pKindNode, kColNameName);
    m_pLinesNode = ChildOrNew(m_pKindNode, kLinesName);
    return true;
}

void CSaveTradingInfo::AppendValue(std::string& buffer, const std::string& value) {
    // A value that does not fit is left out together with its separator.
    if (buffer.size() + value.size() + 1 < static_cast<size_t>(kBufferSize)) {
        buffer += value;
        buffer += ',';
    }
}

// Goes through the records by address, recordSize bytes apart, so they must lie next to each other
// and be of the type that belongs to m_SaveKind. With count 0 the loop is skipped, but the column
// names are still overwritten with nothing and the file is written.
void CSaveTradingInfo::SaveRecords(const void* records, size_t count, size_t recordSize, bool clearAccount) {
    CCritSecGuard guard(CacheLock());
    if (!OpenFile(clearAccount)) return;

    int32_t columnCount = 0;
    const TradingInfoColumn* columns = GetTradingInfoColumns(m_SaveKind, columnCount);
    std::string value;
    for (size_t i = 0; i < count; ++i) {
        const void* record = static_cast<const char*>(records) + i * recordSize;
        m_Line.clear();
        for (int32_t c = 0; c < columnCount; ++c) {
            value.clear();
            EncodeTradingInfoValue(columns[c], record, value);
            AppendValue(m_Line, value);
            // The names are collected during the first record only, in the same order as its
            // values, so that name and value match by position.
            if (i == 0) AppendValue(m_Names, columns[c].Name);
        }
        // Removes the comma after the last value: "a,b," becomes "a,b". If it stayed, the reader
        // would see one more, empty value and refuse the row.
        if (!m_Line.empty()) m_Line.pop_back();
        TiXmlElement* line = m_pLinesNode->LinkEndChild(new TiXmlElement(kLineName))->ToElement();
        SetText(line, m_Line);
    }
    if (!m_Names.empty()) m_Names.pop_back();
    SetText(m_pColNameNode, m_Names);

    const std::string path = GetTradingInfoFileName(m_SaveKind);
    // A failed write is only logged; the caller is not told, and the previous file stays in place.
    if (!WriteDocument(*m_pDoc, path))
        CFileOpr::GetInstance()->FormatLog(kTradingInfoLog, "cannot write cache file %s", path.c_str());
}

// ---------------------------------------------------------------------------------------------
// The kinds.

template <class Record, int32_t Kind>
bool CTradingInfoOf<Record, Kind>::Load() {
    // The base Load takes the same lock again, so CCritSec must allow the owning thread to enter
    // twice. Holding it out here keeps a save from coming between the reading and the setting
    // aside of a damaged file.
    CCritSecGuard guard(CacheLock());
    CTradingInfo::Load();
    m_Records.assign(static_cast<size_t>(GetRowCount()), Record());
    // Fields whose column is not in the file stay zero, and texts stay empty. Clearing raw bytes
    // requires records without virtual functions or members such as std::string.
    if (!m_Records.empty()) std::memset(static_cast<void*>(m_Records.data()), 0, m_Records.size() * sizeof(Record));

    int32_t kindCount = 0;
    const TradingInfoColumn* columns = GetTradingInfoColumns(Kind, kindCount);
    std::string fault;
    for (int32_t c = 0; c < GetColumnCount() && fault.empty(); ++c) {
        const std::string& name = m_ColumnNames[static_cast<size_t>(c)];
        for (int32_t k = 0; k < kindCount; ++k) {
            // Columns are matched by name and not by position, so a file with another column order
            // still loads, and a name unknown to the kind is passed over.
            if (name != columns[k].Name) continue;
            for (int32_t row = 0; row < GetRowCount(); ++row) {
                int32_t length = 0;
                const char* value = Value(row, c, length);
                if (const char* why = CheckCachedValue(columns[k], value, length)) {
                    // Rows are counted from 0 here but from 1 in the log. A non-empty fault also
                    // ends the column loop and skips the record checks below.
                    fault = std::string(why) + ", column " + name + ", line " + std::to_string(row + 1);
                    break;
                }
                DecodeTradingInfoValue(columns[k], value, length, &m_Records[static_cast<size_t>(row)]);
            }
            break;
        }
    }
    // Whole records are checked only after all columns are decoded, since a field not yet reached
    // would still be zero and fail.
    for (int32_t row = 0; row < GetRowCount() && fault.empty() && IsLoaded(); ++row) {
        if (const char* why = CheckCachedRecord(m_Records[static_cast<size_t>(row)]))
            fault = std::string(why) + ", line " + std::to_string(row + 1);
    }
    if (!fault.empty()) {
        // A value no front sends: the whole file is suspect. It goes aside and the day
        // starts afresh without it.
        const std::string path = GetTradingInfoFileName(Kind);
        SetAsideFile(path, "damaged", fault + " of " + GetTradingInfoNodeName(m_Group, m_Account));
        TiXmlDocument doc;
        // Writes a new file with the day and this account's node at once; without it, saves later
        // in the day would find no file and do nothing.
        CheckTradingDay(doc, false);
        FreeRows();
        m_Records.clear();
        m_bLoaded = false;
    }
    return IsLoaded();
}

// The member definitions are in this source file, so each record type has to be instantiated here.
// The number must be the kind whose columns describe that very record, because decoding writes
// into it by these columns.
template class CTradingInfoOf<PlatformStru_BrokerTradingParams, 1>;
template class CTradingInfoOf<PlatformStru_ProductInfo, 2>;
template class CTradingInfoOf<PlatformStru_InstrumentInfo, 3>;
template class CTradingInfoOf<PlatformStru_InstrumentCommissionRate, 4>;
template class CTradingInfoOf<PlatformStru_InstrumentMarginRate, 5>;

void CTradingInfo_PlatformStru_BrokerTradingParams::Save(const PlatformStru_BrokerTradingParams* params) {
    // Adds a line and keeps the earlier ones, hence the last row is the newest. A null pointer is
    // ignored.
    if (params) SaveRecords(params, 1, sizeof *params, false);
}

const PlatformStru_BrokerTradingParams* CTradingInfo_PlatformStru_BrokerTradingParams::GetNewest() const {
    if (!IsLoaded() || GetRowCount() <= 0) return nullptr;
    // Points into the loaded records: it becomes invalid with the next Load or with the object, so
    // copy what is to be kept.
    return &m_Records[static_cast<size_t>(GetRowCount() - 1)];
}

void CTradingInfo_PlatformStru_ProductInfo::Save(const std::vector<PlatformStru_ProductInfo>& records) {
    SaveRecords(records.data(), records.size(), sizeof(PlatformStru_ProductInfo), true);
}

void CTradingInfo_PlatformStru_InstrumentInfo::Save(const std::vector<PlatformStru_InstrumentInfo>& records) {
    SaveRecords(records.data(), records.size(), sizeof(PlatformStru_InstrumentInfo), true);
}

void CTradingInfo_PlatformStru_InstrumentCommissionRate::Save(
    const std::vector<PlatformStru_InstrumentCommissionRate>& records) {
    SaveRecords(records.data(), records.size(), sizeof(PlatformStru_InstrumentCommissionRate), true);
}

void CTradingInfo_PlatformStru_InstrumentMarginRate::Save(
    const std::vector<PlatformStru_InstrumentMarginRate>& records) {
    // Margin rates are added to the rows already stored, unlike the commission rates above, which
    // replace them. A later load returns the rows of all these saves in the order they were
    // written.
    SaveRecords(records.data(), records.size(), sizeof(PlatformStru_InstrumentMarginRate), false);
}

// ---------------------------------------------------------------------------------------------
// The data center's uses.

void LoadTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                          TradingInfoCacheContent& out) {
    // Reset first, so a kind that cannot be loaded stays empty instead of showing the content of
    // an earlier call. The kinds are independent: one failing does not stop the others.
    out = TradingInfoCacheContent();
    {
        CTradingInfo_PlatformStru_BrokerTradingParams info(group, account, tradingDay);
        info.Load();
        if (const PlatformStru_BrokerTradingParams* newest = info.GetNewest()) {
            out.HasBrokerTradingParams = true;
            // Copied here because newest points into info, which ends with this block. The blocks
            // also free one kind's texts before the next is read.
            out.BrokerTradingParams = *newest;
        }
    }
    {
        CTradingInfo_PlatformStru_ProductInfo info(group, account, tradingDay);
        info.Load();
        out.Products = info.GetLoadedRecords();
    }
    {
        CTradingInfo_PlatformStru_InstrumentInfo info(group, account, tradingDay);
        info.Load();
        out.Instruments = info.GetLoadedRecords();
    }
    {
        CTradingInfo_PlatformStru_InstrumentCommissionRate info(group, account, tradingDay);
        info.Load();
        out.CommissionRates = info.GetLoadedRecords();
    }
    {
        CTradingInfo_PlatformStru_InstrumentMarginRate info(group, account, tradingDay);
        info.Load();
        out.MarginRates = info.GetLoadedRecords();
    }
}

void SaveInstrumentsToTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                                       const std::vector<PlatformStru_InstrumentInfo>& instruments) {
    // A temporary object is enough: saving works from the file and the records given, and does not
    // need the object to have loaded anything.
    CTradingInfo_PlatformStru_InstrumentInfo(group, account, tradingDay).Save(instruments);
}

void SaveProductsToTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                                    const std::vector<PlatformStru_ProductInfo>& products) {
    CTradingInfo_PlatformStru_ProductInfo(group, account, tradingDay).Save(products);
}

void SaveBrokerTradingParamsToTradingInfoCache(int32_t group, const std::string& account,
                                               const std::string& tradingDay,
                                               const PlatformStru_BrokerTradingParams& params) {
    CTradingInfo_PlatformStru_BrokerTradingParams(group, account, tradingDay).Save(&params);
}

void SaveRatesToTradingInfoCache(int32_t group, const std::string& account, const std::string& tradingDay,
                                 const std::vector<PlatformStru_InstrumentCommissionRate>& commissionRates,
                                 const std::vector<PlatformStru_InstrumentMarginRate>& marginRates) {
    // The test protects what is stored: saving an empty list would clear the account's commission
    // rates.
    if (!commissionRates.empty())
        CTradingInfo_PlatformStru_InstrumentCommissionRate(group, account, tradingDay).Save(commissionRates);
    // Here an empty save would keep the lines but blank their column names, and the next load
    // would then refuse them.
    if (!marginRates.empty())
        CTradingInfo_PlatformStru_InstrumentMarginRate(group, account, tradingDay).Save(marginRates);
}
