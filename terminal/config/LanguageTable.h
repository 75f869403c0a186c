// Display texts by key, read from "language.csv" beside the program (GBK, CR LF lines).
#pragma once
#include <map>
#include <string>
#include <vector>

class LanguageTable {
public:
    LanguageTable() = default;
    virtual ~LanguageTable() = default;

    // Reads "language.csv" from the program's directory; entries are added or replaced.
    // False when the file cannot be opened.
    bool Load();
    // Reads a file at the given path the same way.
    bool LoadFile(const std::string& path);
    // Parses the text of a whole file (up to its first zero byte).
    void Parse(const std::string& text);
    // The display text of the trimmed key, or the trimmed key itself.
    std::string Lookup(const std::string& key) const;
    bool Has(const std::string& key) const;
    void Clear();
    size_t Size() const { return m_texts.size(); }
    // True when the texts were turned into Big5 (traditional-Chinese locales).
    bool IsBig5() const { return m_big5; }

    // Steps of the parse.
    bool ReadLine(std::string& line);
    static size_t SplitCsvLine(const std::string& line, std::vector<std::string>& fields);
    static size_t ReadQuotedField(const std::string& line, size_t pos, std::string& field);
    static size_t ReadPlainField(const std::string& line, size_t pos, std::string& field);
    static std::string TrimSpace(const std::string& text);
    static void ReplaceNewlineEscapes(std::string& text);
    // GBK text to Big5; false (text unchanged) when the system cannot convert all of it.
    static bool ToTraditionalBig5(std::string& text);
    // Whether a locale name ("zh_TW.UTF-8", ...) is Chinese of Taiwan, Hong Kong or Macao.
    static bool IsTraditionalChineseLocale(const char* locale);

private:
    std::map<std::string, std::string> m_texts;
    std::string m_text;  // file text being parsed
    size_t m_pos = 0;    // read position within it
    bool m_big5 = false;
};
