#include "terminal/util/XmlLoad.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "terminal/util/FileOpr.h"

namespace qm {

namespace {

// Reads a text the way TinyXML 2.6 parses it, keeping only what decides where elements open and
// close. Each step below names the TinyXML routine it follows; where TinyXML gives up, so does
// the scan, and the nesting reached up to there is TinyXML's.
class DepthScan {
public:
    DepthScan(const char* text, TiXmlEncoding encoding, int limit)
        : m_p(text), m_utf8(encoding == TIXML_ENCODING_UTF8), m_unknown(encoding == TIXML_ENCODING_UNKNOWN),
          m_limit(limit)
    {
    }

    int Run()
    {
        // TiXmlDocument::Parse: a byte-order mark selects UTF-8 when no encoding was given.
        const unsigned char* u = reinterpret_cast<const unsigned char*>(m_p);
        if (m_unknown && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            m_utf8 = true;
            m_unknown = false;
        }
        SkipBlanks();
        while (*m_p && !TooDeep()) {
            const Node node = Identify();
            bool ok;
            if (node == Node::None) break;
            if (node == Node::Declaration) {
                std::string encoding;
                ok = Declaration(&encoding);
                // The first declaration of a document read without an encoding chooses it.
                if (m_unknown) {
                    if (encoding.find('&') != std::string::npos) m_odd = true;
                    m_utf8 = encoding.empty() || StartsWith(encoding.c_str(), "UTF-8", true) ||
                             StartsWith(encoding.c_str(), "UTF8", true);
                    m_unknown = false;
                }
            } else if (node == Node::Element) {
                ok = Element();
            } else {
                ok = Leaf(node);
            }
            if (!ok || m_odd) break;
            SkipBlanks();
        }
        if (m_odd) return -1;
        return m_deepest;
    }

private:
    enum class Node { None, Declaration, Comment, CData, Unknown, Element };

    static bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    static bool IsAlpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
    static bool IsAlphaNum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }

    int Lower(char c) const
    {
        const int v = c;
        if (m_utf8) return v < 128 ? std::tolower(v) : v;
        return std::tolower(v);
    }

    // TiXmlBase::StringEqual: whether the text at p begins with tag.
    bool StartsWith(const char* p, const char* tag, bool ignoreCase) const
    {
        if (!*p) return false;
        for (; *tag; ++p, ++tag) {
            if (!*p) return false;
            if (ignoreCase ? Lower(*p) != Lower(*tag) : *p != *tag) return false;
        }
        return true;
    }

    // TiXmlBase::SkipWhiteSpace; in UTF-8 it also passes byte-order marks and U+FFFE, U+FFFF.
    void SkipBlanks()
    {
        for (;;) {
            const unsigned char* u = reinterpret_cast<const unsigned char*>(m_p);
            if (m_utf8 && u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                m_p += 3;
            } else if (*m_p && IsBlank(*m_p)) {
                ++m_p;
            } else {
                return;
            }
        }
    }

    bool TooDeep() const { return m_deepest > m_limit; }

    // TiXmlNode::Identify, at a '<' after blanks.
    Node Identify()
    {
        SkipBlanks();
        if (*m_p != '<') return Node::None;
        if (StartsWith(m_p, "<?xml", true)) return Node::Declaration;
        if (StartsWith(m_p, "<!--", false)) return Node::Comment;
        if (StartsWith(m_p, "<![CDATA[", false)) return Node::CData;
        if (StartsWith(m_p, "<!", false)) return Node::Unknown;
        const unsigned char next = static_cast<unsigned char>(m_p[1]);
        return IsAlpha(next) || next == '_' ? Node::Element : Node::Unknown;
    }

    // TiXmlBase::ReadName.
    bool Name()
    {
        const unsigned char first = static_cast<unsigned char>(*m_p);
        if (!first || !(IsAlpha(first) || first == '_')) return false;
        while (*m_p && (IsAlphaNum(static_cast<unsigned char>(*m_p)) || *m_p == '_' || *m_p == '-' || *m_p == '.' ||
                        *m_p == ':'))
            ++m_p;
        return true;
    }

    // TiXmlBase::GetEntity at '&': numeric references run to the next ';' anywhere in the text
    // and are accepted when the characters back to their '#' or 'x' are digits.
    bool Entity()
    {
        const char* p = m_p;
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3]) return false;
            const char* q = std::strchr(p + (hex ? 3 : 2), ';');
            if (!q) return false;
            const char* const end = q + 1;
            for (--q; *q != (hex ? 'x' : '#'); --q) {
                const char c = *q;
                const bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
                if (!digit) return false;
            }
            m_p = end;
            return true;
        }
        static const char* const kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
        for (const char* name : kNamed) {
            const size_t n = std::strlen(name);
            if (std::strncmp(name, p, n) == 0) {
                m_p += n;
                return true;
            }
        }
        ++m_p;
        return true;
    }

    // TiXmlBase::GetChar: one character of a text; in UTF-8 a lead byte takes its whole
    // sequence, whatever the bytes that follow.
    bool Char()
    {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        const int length = m_utf8 ? TiXmlBase::utf8ByteTable[c] : 1;
        if (length == 1) {
            if (c == '&') return Entity();
            ++m_p;
            return true;
        }
        if (length <= 0) return false;
        for (int i = 1; i < length; ++i)
            if (!m_p[i]) {
                m_odd = true;  // TinyXML would step past the end of the text
                return false;
            }
        m_p += length;
        return true;
    }

    // TiXmlText::Parse of an element's text (blanks condensed): to the next '<'.
    bool Text()
    {
        while (*m_p && *m_p != '<') {
            if (IsBlank(*m_p))
                ++m_p;
            else if (!Char())
                return false;
        }
        return *m_p != 0;
    }

    // TiXmlAttribute::Parse; the name and the value (first character and the one past its last)
    // when they are wanted.
    bool Attribute(std::string_view* name = nullptr, std::pair<const char*, const char*>* value = nullptr)
    {
        SkipBlanks();
        const char* nameBegin = m_p;
        if (!Name() || !*m_p) return false;
        if (name) *name = std::string_view(nameBegin, static_cast<size_t>(m_p - nameBegin));
        SkipBlanks();
        if (*m_p != '=') return false;
        ++m_p;
        SkipBlanks();
        if (!*m_p) return false;
        if (*m_p == '\'' || *m_p == '"') {
            const char quote = *m_p++;
            const char* begin = m_p;
            while (*m_p && *m_p != quote)
                if (!Char()) return false;
            if (!*m_p) return false;
            if (value) *value = {begin, m_p};
            ++m_p;
            return true;
        }
        const char* begin = m_p;
        while (*m_p && !IsBlank(*m_p) && *m_p != '/' && *m_p != '>') {
            if (*m_p == '\'' || *m_p == '"') return false;
            ++m_p;
        }
        if (value) *value = {begin, m_p};
        return true;
    }

    // TiXmlDeclaration::Parse: to the first '>' outside its version, encoding and standalone
    // values.
    bool Declaration(std::string* encoding)
    {
        m_p += 5;
        while (*m_p) {
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            SkipBlanks();
            if (!*m_p) return false;
            if (StartsWith(m_p, "version", true) || StartsWith(m_p, "standalone", true)) {
                if (!Attribute()) return false;
            } else if (StartsWith(m_p, "encoding", true)) {
                std::pair<const char*, const char*> value;
                if (!Attribute(nullptr, &value)) return false;
                if (encoding) encoding->assign(value.first, value.second);
            } else {
                while (*m_p && *m_p != '>' && !IsBlank(*m_p)) ++m_p;
            }
        }
        return false;
    }

    // From past an opening of that length, byte by byte, to past the closing text; false when
    // the text ends first.
    bool Through(size_t opening, const char* closing)
    {
        m_p += opening;
        while (*m_p && !StartsWith(m_p, closing, false)) ++m_p;
        if (!*m_p) return false;
        m_p += std::strlen(closing);
        return true;
    }

    // Comments, CDATA, declarations and unknown nodes (TiXmlUnknown::Parse: to the first '>');
    // false where TinyXML stops.
    bool Leaf(Node node)
    {
        switch (node) {
        case Node::Comment: return Through(4, "-->");
        case Node::CData: return Through(9, "]]>");
        case Node::Declaration: return Declaration(nullptr);
        default: return Through(1, ">");
        }
    }

    // TiXmlElement::Parse and ReadValue with an explicit stack of the open elements' names in
    // place of TinyXML's recursion. At the '<' of an element; true when it closed.
    bool Element()
    {
        std::vector<std::pair<const char*, size_t>> open;
        for (;;) {
            // A start tag: one level deeper than the open elements.
            m_deepest = std::max(m_deepest, static_cast<int>(open.size()) + 1);
            if (TooDeep()) return false;
            ++m_p;
            SkipBlanks();
            const char* name = m_p;
            if (!Name() || !*m_p) return false;
            const size_t nameLength = static_cast<size_t>(m_p - name);
            m_attributes.clear();
            for (;;) {
                SkipBlanks();
                if (!*m_p) return false;
                if (*m_p == '/') {
                    ++m_p;
                    if (*m_p != '>') return false;
                    ++m_p;
                    break;
                }
                if (*m_p == '>') {
                    ++m_p;
                    open.emplace_back(name, nameLength);
                    break;
                }
                std::string_view attribute;
                if (!Attribute(&attribute) || !*m_p) return false;
                // TinyXML refuses an attribute named twice.
                if (!m_attributes.insert(attribute).second) return false;
            }
            // The content of the innermost open element, up to its next child element.
            bool child = false;
            while (!child) {
                if (open.empty()) return true;
                SkipBlanks();
                while (*m_p) {
                    if (*m_p != '<') {
                        if (!Text()) return false;
                    } else if (StartsWith(m_p, "</", false)) {
                        break;
                    } else {
                        const Node node = Identify();
                        if (node == Node::Element) {
                            child = true;
                            break;
                        }
                        if (!Leaf(node)) return false;
                    }
                    SkipBlanks();
                }
                if (child) break;
                if (!*m_p) return false;
                // The end tag must name the innermost element.
                const std::pair<const char*, size_t>& top = open.back();
                if (std::strncmp(m_p + 2, top.first, top.second) != 0) return false;
                m_p += 2 + top.second;
                SkipBlanks();
                if (*m_p != '>') return false;
                ++m_p;
                open.pop_back();
            }
        }
    }

    const char* m_p;
    bool m_utf8;
    bool m_unknown;
    const int m_limit;
    int m_deepest = 0;
    bool m_odd = false;
    std::unordered_set<std::string_view> m_attributes;  // of the start tag being read
};

void LogRefusal(const std::string& name, const std::string& why)
{
    CFileOpr::GetInstance()->FormatDailyLog("log", "xmlload", "[%s][%04d]:%s refused: %s", "XmlLoad.cpp", __LINE__,
                                            name.c_str(), why.c_str());
}

}  // namespace

int XmlElementDepth(const char* text, TiXmlEncoding encoding, int limit)
{
    if (!text) return 0;
    return DepthScan(text, encoding, limit).Run();
}

XmlRead ReadXmlText(const std::string& path, std::string& text, size_t maxBytes, std::string* why)
{
    text.clear();
    std::string reason;
    XmlRead result = XmlRead::Loaded;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        result = errno == ENOENT || errno == ENOTDIR ? XmlRead::Missing : XmlRead::Unopenable;
    } else {
        std::string raw;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = std::strerror(errno);
                result = XmlRead::Unopenable;
                break;
            }
            if (n == 0) break;
            if (raw.size() + static_cast<size_t>(n) > maxBytes) {
                reason = "larger than " + std::to_string(maxBytes) + " bytes";
                result = XmlRead::Refused;
                break;
            }
            raw.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        if (result == XmlRead::Loaded) {
            // TinyXML's LoadFile: the text up to its first zero byte, line ends made LF.
            text.reserve(raw.size());
            for (size_t i = 0; i < raw.size() && raw[i]; ++i) {
                if (raw[i] == '\r') {
                    text += '\n';
                    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                } else {
                    text += raw[i];
                }
            }
        }
    }
    if (why) *why = reason;
    return result;
}

XmlRead ParseXmlText(TiXmlDocument& doc, const std::string& text, TiXmlEncoding encoding, const std::string& name,
                     const XmlLimits& limits, std::string* why)
{
    doc.Clear();
    doc.ClearError();
    std::string reason;
    if (text.size() > limits.maxBytes) {
        reason = "larger than " + std::to_string(limits.maxBytes) + " bytes";
    } else {
        const int depth = XmlElementDepth(text.c_str(), encoding, limits.maxDepth);
        if (depth < 0)
            reason = "a character sequence runs past the end or the encoding is written with entities";
        else if (depth > limits.maxDepth)
            reason = "elements nested deeper than " + std::to_string(limits.maxDepth) + " levels";
    }
    if (!reason.empty()) {
        LogRefusal(name, reason);
        if (why) *why = reason;
        return XmlRead::Refused;
    }
    doc.Parse(text.c_str(), nullptr, encoding);
    if (doc.Error()) {
        if (why) *why = doc.ErrorDesc() ? doc.ErrorDesc() : "parse error";
        return XmlRead::Unparsable;
    }
    if (why) why->clear();
    return XmlRead::Loaded;
}

XmlRead LoadXmlFile(TiXmlDocument& doc, const std::string& path, TiXmlEncoding encoding, const XmlLimits& limits,
                    std::string* why)
{
    doc.Clear();
    doc.ClearError();
    doc.SetValue(path);
    std::string text, reason;
    XmlRead result = ReadXmlText(path, text, limits.maxBytes, &reason);
    if (result == XmlRead::Refused) LogRefusal(path, reason);
    if (result == XmlRead::Loaded) {
        result = ParseXmlText(doc, text, encoding, path, limits, &reason);
        doc.SetValue(path);
    }
    if (why) *why = reason;
    return result;
}

}  // namespace qm
