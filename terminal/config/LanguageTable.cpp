/*
 * Turns a comma-separated text file into a map from trimmed key to display text. LoadFile reads
 * the bytes, converts them to Big5 when the locale calls for it, and hands them to Parse. Parse
 * walks the text by m_pos through ReadLine, splits each line into fields and stores the first two.
 * Lookup and Has trim their key the same way, so white space around a key does not matter.
 */
#include "terminal/config/LanguageTable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <sstream>

#include "terminal/config/ProgramPaths.h"

namespace {

// Works on unsigned bytes and fixed characters, so bytes above 127 cannot match and the C locale
// has no say, as it would with isspace.
bool IsAsciiSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The locale that decides the system's text code page.
const char* SystemLocaleName() {
    // POSIX order of precedence: the first variable that is set and not empty decides. With LC_ALL
    // and LC_CTYPE empty, LANG=zh_TW.UTF-8 is the answer.
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v)
            return v;
    }
    return "";
}

} // namespace

bool LanguageTable::Load() {
    std::string path = "language.csv";
    PrependProgramDir(path);
    return LoadFile(path);
}

// A failed open or read returns before m_texts is touched, so entries from earlier loads survive
// it.
bool LanguageTable::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    // Conversion comes before parsing so that keys and values end up in the same encoding. If it
    // fails, the text is parsed as it was read and the flag stays false.
    m_big5 = false;
    if (IsTraditionalChineseLocale(SystemLocaleName()))
        m_big5 = ToTraditionalBig5(text);
    Parse(text);
    return true;
}

void LanguageTable::Parse(const std::string& text) {
    m_text = text;
    size_t zero = m_text.find('\0');
    if (zero != std::string::npos)
        m_text.resize(zero);
    m_pos = 0;
    std::string line;
    std::vector<std::string> fields;
    while (ReadLine(line)) {
        // A blank line or a line of one field is skipped, and fields after the second are ignored.
        // A line "KEY," has two fields, so KEY is stored with an empty text.
        if (SplitCsvLine(line, fields) < 2)
            continue;
        std::string value = fields[1];
        ReplaceNewlineEscapes(value);
        // A key that occurs again replaces the earlier text.
        m_texts[TrimSpace(fields[0])] = value;
    }
    m_text.clear();
    m_pos = 0;
}

bool LanguageTable::ReadLine(std::string& line) {
    if (m_pos >= m_text.size())
        return false;
    // Only CR LF ends a line; a lone LF stays inside it. The last line may lack its CR LF and then
    // runs to the end of the text.
    size_t end = m_text.find("\r\n", m_pos);
    if (end == std::string::npos) {
        line.assign(m_text, m_pos, std::string::npos);
        m_pos = m_text.size();
    } else {
        line.assign(m_text, m_pos, end - m_pos);
        m_pos = end + 2;
    }
    return true;
}

// Returns the index of the comma that ends the field, or the line's size. For "a""b"c,d from
// position 0 the field becomes a"bc and the result is 7. Without a closing quote the field takes
// the rest of the line, commas included.
size_t LanguageTable::ReadQuotedField(const std::string& line, size_t pos, std::string& field) {
    field.clear();
    size_t i = pos + 1; // after the opening quote
    while (i < line.size()) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                i += 2;
                continue;
            }
            ++i; // closing quote
            break;
        }
        field += line[i++];
    }
    // Text after the closing quote, up to the next comma, belongs to the field.
    while (i < line.size() && line[i] != ',')
        field += line[i++];
    return i;
}

size_t LanguageTable::ReadPlainField(const std::string& line, size_t pos, std::string& field) {
    size_t comma = line.find(',', pos);
    if (comma == std::string::npos)
        comma = line.size();
    field.assign(line, pos, comma - pos);
    return comma;
}

// Searching byte by byte is sound in GBK and Big5, because neither a comma nor a quote occurs as
// the second byte of a character.
size_t LanguageTable::SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    if (line.empty())
        return 0;
    size_t pos = 0;
    for (;;) {
        std::string field;
        size_t end = (pos < line.size() && line[pos] == '"') ? ReadQuotedField(line, pos, field)
                                                             : ReadPlainField(line, pos, field);
        fields.push_back(field);
        if (end >= line.size())
            break;
        // After a trailing comma pos equals the line's size, and the next round adds one empty
        // field: "a," gives "a" and "".
        pos = end + 1; // after the comma
    }
    return fields.size();
}

std::string LanguageTable::TrimSpace(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsAsciiSpace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsAsciiSpace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

void LanguageTable::ReplaceNewlineEscapes(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
            // A double-byte character: its second byte may be a backslash.
            out += text[i];
            // Copying both bytes together keeps 0xA5 0x5C followed by n intact instead of reading
            // its last two bytes as a newline escape.
            out += text[++i];
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
            continue;
        }
        out += text[i];
    }
    text.swap(out);
}

bool LanguageTable::ToTraditionalBig5(std::string& text) {
    iconv_t cd = iconv_open("BIG5", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Both encodings use at most two bytes a character, so this is ample; the extra 16 keep the
    // buffer from being empty.
    std::string out(text.size() * 2 + 16, '\0');
    char* in = text.empty() ? nullptr : &text[0];
    size_t inLeft = text.size();
    char* dst = &out[0];
    size_t outLeft = out.size();
    size_t rc = inLeft ? iconv(cd, &in, &inLeft, &dst, &outLeft) : 0;
    iconv_close(cd);
    // The text is swapped only after a full conversion, so one character without a Big5 form
    // leaves all of it unchanged.
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    out.resize(out.size() - outLeft);
    text.swap(out);
    return true;
}

bool LanguageTable::IsTraditionalChineseLocale(const char* locale) {
    if (!locale)
        return false;
    // Comparing five characters accepts any suffix, such as zh_HK.Big5; zh_CN does not match.
    return std::strncmp(locale, "zh_TW", 5) == 0 || std::strncmp(locale, "zh_HK", 5) == 0 ||
           std::strncmp(locale, "zh_MO", 5) == 0;
}

std::string LanguageTable::Lookup(const std::string& key) const {
    std::string k = TrimSpace(key);
    auto it = m_texts.find(k);
    return it == m_texts.end() ? k : it->second;
}

bool LanguageTable::Has(const std::string& key) const {
    return m_texts.count(TrimSpace(key)) != 0;
}

void LanguageTable::Clear() {
    m_texts.clear();
    m_text.clear();
    m_pos = 0;
    m_big5 = false;
}
