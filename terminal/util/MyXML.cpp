/*
 * Keeps XML documents as a tree of nodes with GBK text: loads them from a file, answers questions
 * by a path of element names, changes them and writes them back. Load reads the whole file,
 * converts UTF-8 to GBK, cuts "//" comments and hands the text to ParseNode, which calls itself
 * for each child. Valid records the outcome, and path lookups, changes and saving are refused
 * while it is false. The reader is lenient: it trims blanks and drops broken children, so Escape
 * and NameReadsBack must match its habits for a saved document to load as the same tree. Children
 * sit in a container sorted by name, and Order keeps their sequence in the document.
 */
#include "terminal/util/MyXML.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"

namespace {

const size_t kMaxFileBytes = 256u * 1024 * 1024;
const int kErrorTextSize = 512;

// fmt is glued to the prefix and so has to be a string literal. The formats are given as GBK
// bytes, the encoding of the names and contents put into them.
#define XML_LOG(fmt, ...) \
    CFileOpr::GetInstance()->FormatDailyLog("log", "myxml", "[%s][%04d]:" fmt, "MyXML.cpp", __LINE__, ##__VA_ARGS__)

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...)
{
    char buf[kErrorTextSize];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to kErrorTextSize - 1 bytes, so long element names cannot make a message
    // grow without bound.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t SkipBlanks(const std::string& t, size_t pos)
{
    while (pos < t.size() && IsBlank(t[pos])) ++pos;
    // Answers the size of the text when only blanks are left, so callers test for the end before
    // they read a character.
    return pos;
}

std::string Trimmed(const std::string& t, size_t b, size_t e)
{
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    // Works on the half-open range from b to e; a range of blanks alone gives an empty string.
    return t.substr(b, e - b);
}

// --- Escaping --------------------------------------------------------------------------------

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Whether the run of spaces and tabs around pos meets a line break.
bool TouchesLineBreak(const std::string& s, size_t pos)
{
    // In "a \t\nb" both the space and the tab meet the break. StripLineComments would cut them
    // from the end of the line, so Escape has to write both as references.
    size_t l = pos;
    while (l > 0 && (s[l - 1] == ' ' || s[l - 1] == '\t')) --l;
    if (l > 0 && IsLineBreak(s[l - 1])) return true;
    size_t r = pos;
    while (r < s.size() && (s[r] == ' ' || s[r] == '\t')) ++r;
    return r < s.size() && IsLineBreak(s[r]);
}

// The reader trims blanks at both ends of a text or attribute value and spaces and tabs at both
// ends of every line, so those are written as character references ("&#32;", "&#9;", "&#13;",
// "&#10;"); in attribute values tabs and line breaks always are.
std::string Escape(const std::string& s, bool attribute)
{
    // b and e enclose the text without its outer blanks. For a text of blanks alone both end at
    // its size, so every one of them is written as a reference.
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (IsBlank(c)) {
            // A blank stays as it is only where the reader keeps it. The content " a b" becomes
            // "&#32;a b": the first space would be trimmed, the inner one would not. A line break
            // inside content stays raw, but in an attribute it becomes "&#10;" or "&#13;".
            const bool raw = i >= b && i < e && !(attribute && c != ' ') &&
                             (IsLineBreak(c) || !TouchesLineBreak(s, i));
            if (raw) {
                out += c;
            } else {
                out += "&#";
                out += std::to_string(static_cast<unsigned char>(c));
                out += ';';
            }
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '/':
            // "//" would start a line comment on reading.
            out += (i > 0 && s[i - 1] == '/') ? "&#47;" : "/";
            break;
        default: out += c;
        }
    }
    return out;
}

// One pass from left to right, and what was decoded is not looked at again: "&amp;lt;" gives
// "&lt;", not "<".
std::string Unescape(const std::string& s)
{
    if (s.find('&') == std::string::npos) return s;
    static const struct {
        const char* entity;
        char c;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        bool done = false;
        for (const auto& n : kNamed) {
            const size_t len = std::strlen(n.entity);
            if (s.compare(i, len, n.entity) == 0) {
                out += n.c;
                i += len;
                done = true;
                break;
            }
        }
        if (!done && i + 3 < s.size() && s[i + 1] == '#') {
            // Character references of ASCII characters only; anything else stays as written.
            const bool hex = s[i + 2] == 'x' || s[i + 2] == 'X';
            size_t j = i + (hex ? 3 : 2);
            unsigned v = 0;
            size_t digits = 0;
            // At most four digits are read, which also keeps v small. "&#0065;" gives "A", while
            // with a fifth digit the next character is not ";" and the text stays as written.
            while (j < s.size() && digits < 4 &&
                   (hex ? std::isxdigit(static_cast<unsigned char>(s[j])) : std::isdigit(static_cast<unsigned char>(s[j])))) {
                const char d = s[j];
                v = v * (hex ? 16 : 10) +
                    static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10);
                ++j;
                ++digits;
            }
            // A zero would end the text for users of C strings, and a value of 128 or more could
            // be half of a double-byte character.
            if (digits > 0 && j < s.size() && s[j] == ';' && v > 0 && v < 128) {
                out += static_cast<char>(v);
                i = j + 1;
                done = true;
            }
        }
        if (!done) out += s[i++];
    }
    return out;
}

// --- Loading helpers -------------------------------------------------------------------------

// UTF-8 to GBK into at most cap bytes; characters GBK lacks become "?". False when it does not fit.
bool Utf8ToGbk(const char* in, size_t inLen, size_t cap, std::string& out)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv writes straight into the string, so it gets its full size first and is cut to the used
    // part at the end.
    out.assign(cap, '\0');
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLen;
    char* dst = &out[0];
    size_t dstLeft = cap;
    bool ok = true;
    while (srcLeft > 0) {
        // Anything but -1 means that the whole input was converted. After an error src points at
        // the offending character, with everything before it already written.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        // The second test makes sure there is room for the "?" written below.
        if (errno == E2BIG || dstLeft == 0) {
            ok = false;
            break;
        }
        // An invalid or unmappable character: one "?" for its bytes.
        const unsigned char lead = static_cast<unsigned char>(*src);
        // The lead byte tells how long the character should be: for F0 9F 98 80 want is 4 and one
        // "?" replaces all four bytes. Counting stops at a byte that is no continuation, so a cut
        // character does not swallow the one after it.
        const size_t want = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        size_t len = 1;
        while (len < want && len < srcLeft && (static_cast<unsigned char>(src[len]) & 0xC0) == 0x80) ++len;
        src += len;
        srcLeft -= len;
        *dst++ = '?';
        --dstLeft;
    }
    iconv_close(cd);
    if (!ok) return false;
    out.resize(cap - dstLeft);
    return true;
}

bool EndsWith(const std::string& line, size_t pos, const char* what)
{
    // Looks at the text just before pos, so pos may be the position of the first slash after a
    // scheme.
    const size_t n = std::strlen(what);
    return pos >= n && line.compare(pos - n, n, what) == 0;
}

// Whether the "//" at pos starts a comment: not after "tcp:", "udp:", "ftp:", "http:" or "https:".
bool StartsComment(const std::string& text, size_t pos)
{
    return !(EndsWith(text, pos, "tcp:") || EndsWith(text, pos, "udp:") || EndsWith(text, pos, "ftp:") ||
             EndsWith(text, pos, "http:") || EndsWith(text, pos, "https:"));
}

// Cuts "//" comments (outside quotes, not after "tcp:", "udp:", "ftp:", "http:", "https:"),
// trims spaces and tabs from each line and blanks from the whole text.
std::string StripLineComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n) {
        // Works line by line, so a quote never reaches beyond its line.
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = n;
        size_t cut = eol;
        char quote = 0;
        for (size_t i = pos; i < eol; ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            // A quote mark counts only when its partner is on the same line. Thus the apostrophe
            // in "don't // note" does not hide the comment behind it, while a "//" inside
            // "a='x//y'" is kept.
            if ((c == '"' || c == '\'') && text.find(c, i + 1) < eol) {
                quote = c;
                continue;
            }
            if (c == '/' && i + 1 < eol && text[i + 1] == '/') {
                if (!StartsComment(text, i)) {
                    ++i;
                    continue;
                }
                cut = i;
                break;
            }
        }
        size_t b = pos, e = cut;
        while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
        while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
        out.append(text, b, e - b);
        // Runs of line breaks are copied as they stand, so lines stay apart and blank lines
        // survive.
        size_t next = eol;
        while (next < n && (text[next] == '\r' || text[next] == '\n')) ++next;
        out.append(text, eol, next - eol);
        pos = next;
    }
    return Trimmed(out, 0, out.size());
}

// Whether a name, written as the writer writes it, reads back the same: a "//" not after an
// address scheme would start a line comment; an element name with a blank or ">" would end
// early, one starting with "/" reads as an end tag and one ending in "/" as a self-closing tag;
// an attribute name runs to the first "=" and loses the blanks at its ends and beside its line
// breaks.
bool NameReadsBack(const std::string& name, bool attribute)
{
    if (name.empty()) return false;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != '/' || name[i + 1] != '/') continue;
        if (StartsComment(name, i)) return false;
        // Steps over the pair just as StripLineComments does; the two have to agree on where a
        // comment begins.
        ++i;
    }
    if (!attribute)
        return name.find_first_of(" \t\r\n>") == std::string::npos && name.front() != '/' && name.back() != '/';
    // ">" is refused in attribute names too, because the parser ends a tag at the first ">" it
    // meets.
    if (name.find_first_of("=>") != std::string::npos || IsBlank(name.front()) || IsBlank(name.back())) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if ((name[i] == ' ' || name[i] == '\t') && TouchesLineBreak(name, i)) return false;
    return true;
}

// The name of a tag starting at lt and ending at gt: from after "<" and blanks to the next blank
// or the tag end (a "/" just before ">" excluded).
void TagName(const std::string& t, size_t lt, size_t gt, size_t& b, size_t& e)
{
    // For "<a/>" e first runs to the ">" and then steps back over the "/", leaving "a". A tag
    // without a name gives b equal to e, which the callers treat as an error.
    b = lt + 1;
    while (b < gt && IsBlank(t[b])) ++b;
    e = b;
    while (e < gt && !IsBlank(t[e])) ++e;
    if (e == gt && e > b && t[gt - 1] == '/') --e;
}

} // namespace

// --- Construction and loading ----------------------------------------------------------------

CMyXML::CMyXML(const char* name, const char* content)
    : Valid(true), Name(name ? name : ""), Content(content ? content : "")
{
}

CMyXML::CMyXML(const char* fileName, bool isAbsolute, bool emptyWhenMissing)
{
    // A constructor returns nothing, so the outcome is found in Valid.
    Load(fileName, isAbsolute, emptyWhenMissing);
}

void CMyXML::Load(const char* fileName, bool isAbsolute, bool emptyWhenMissing)
{
    // Stays false on every early return below; only a finished parse or an accepted missing file
    // sets it.
    Valid = false;
    if (!fileName || !*fileName) {
        XML_LOG("xml\xCE\xC4\xBC\xFE\xC3\xFB\xCE\xAA\xBF\xD5"); // xml文件名为空
        return;
    }
    if (std::strlen(fileName) >= static_cast<size_t>(MaxFileName)) return;
    if (isAbsolute) {
        FileName = fileName;
    } else {
        char folder[MaxFileName];
        if (!GetModulePathPrefix(folder, sizeof folder)) return;
        // The joined path must stay under the limit with some room to spare, and a longer one
        // fails instead of being cut to the name of another file.
        if (std::strlen(folder) + 1 + std::strlen(fileName) >= static_cast<size_t>(MaxFileName - 32)) return;
        FileName = std::string(folder) + "/" + fileName;
    }

    FILE* f = std::fopen(FileName.c_str(), "rb");
    // A folder can be opened for reading on POSIX systems, so it is recognised by its type and
    // handled like a file that cannot be opened.
    struct stat st {};
    if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        f = nullptr;
    }
    if (!f) {
        if (emptyWhenMissing) {
            // The document has no element name yet but keeps FileName. ResolveOrCreate names it on
            // the first change, and Save can then create the file.
            Valid = true;
            // 无法打开xml文件(%s), 生成合法的空xml
            XML_LOG("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAAxml\xCE\xC4\xBC\xFE(%s), \xC9\xFA\xB3\xC9\xBA\xCF\xB7\xA8\xB5\xC4\xBF\xD5xml",
                    FileName.c_str());
        } else {
            XML_LOG("\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAAxml\xCE\xC4\xBC\xFE(%s)", FileName.c_str()); // 无法打开xml文件(%s)
        }
        return;
    }
    if (static_cast<size_t>(st.st_size) > kMaxFileBytes) {
        std::fclose(f);
        XML_LOG("xml\xCE\xC4\xBC\xFE(%s)\xCC\xAB\xB4\xF3", FileName.c_str()); // xml文件(%s)太大
        return;
    }
    std::string raw;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && raw.size() <= kMaxFileBytes) raw.append(chunk, got);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    // The size is tested once more after reading, since the file may have grown after fstat. The
    // loop stops soon after the limit is passed, so memory stays bounded.
    if (readError || raw.size() > kMaxFileBytes) {
        XML_LOG("\xB6\xC1xml\xCE\xC4\xBC\xFE(%s)\xCA\xA7\xB0\xDC", FileName.c_str()); // 读xml文件(%s)失败
        return;
    }
    // The text ends at its first zero byte.
    const size_t zero = raw.find('\0');
    if (zero != std::string::npos) raw.resize(zero);

    // Only the three-byte UTF-8 mark decides on conversion; the encoding named in the XML
    // declaration is not consulted. Without the mark the bytes are taken as GBK.
    if (raw.size() > 2 && static_cast<unsigned char>(raw[0]) == 0xEF && static_cast<unsigned char>(raw[1]) == 0xBB &&
        static_cast<unsigned char>(raw[2]) == 0xBF) {
        std::string gbk;
        // The mark itself is left out. GBK needs no more bytes than UTF-8 for the same character,
        // so the capacity leaves ample room.
        if (!Utf8ToGbk(raw.data() + 3, raw.size() - 3, raw.size() + raw.size() / 2 + 1024, gbk)) {
            // xml文件(%s)的UTF-8内容转换失败
            XML_LOG("xml\xCE\xC4\xBC\xFE(%s)\xB5\xC4UTF-8\xC4\xDA\xC8\xDD\xD7\xAA\xBB\xBB\xCA\xA7\xB0\xDC", FileName.c_str());
            return;
        }
        raw.swap(gbk);
    }

    // Comments go before parsing, so ParseNode needs no rule for them. The offsets in its error
    // messages therefore count in the stripped text, not in the file.
    const std::string text = StripLineComments(raw);
    std::string error;
    bool fatal = false;
    size_t end = text.size();
    // Reading ends with the root element; text after it is ignored.
    if (ParseNode(text, 0, end, 0, error, fatal)) {
        Valid = true;
    } else {
        // Whatever was read before the error is dropped, so a failed load leaves no partial tree
        // behind.
        Attributes.clear();
        Children.clear();
        Content.clear();
        // 解析xml文件(%s)失败. errmsg=%s
        XML_LOG("\xBD\xE2\xCE\xF6xml\xCE\xC4\xBC\xFE(%s)\xCA\xA7\xB0\xDC. errmsg=%s", FileName.c_str(), error.c_str());
    }
}

// --- Parsing ---------------------------------------------------------------------------------

// On failure, end is where the parse stopped; fatal marks errors the parent must not skip
// (the nesting limit, or a child that could not move the reading on).
bool CMyXML::ParseNode(const std::string& t, size_t start, size_t& end, int level, std::string& error, bool& fatal)
{
    // Reads one element from start, fills this node and sets end just behind the element. The
    // Attributes and Children of the node are expected to be empty, as existing attributes would
    // take precedence over those read.
    const size_t n = t.size();
    const int so = static_cast<int>(start), eo = static_cast<int>(n);
    end = start;
    // Each level of nesting is one level of recursion, so this limit also bounds the stack. The
    // error is fatal and reaches the root, which makes the whole document fail.
    if (level > MaxNodeLevel) {
        error = Printf("CallLevel(%d) > MaxNodeLevel(%d)", level, MaxNodeLevel);
        fatal = true;
        return false;
    }
    size_t off = start;
    if (level == 0) {
        // A declaration is accepted only before the root. When its tag does not end in "?>", off
        // stays and the "<?" is read as an element.
        const size_t p = SkipBlanks(t, off);
        if (t.compare(p, 2, "<?") == 0) {
            const size_t gt = t.find('>', p + 2);
            if (gt != std::string::npos && t[gt - 1] == '?') off = gt + 1;
        }
    }
    off = SkipBlanks(t, off);
    if (off >= n || t[off] != '<') {
        // node 不是从<开始
        error = Printf("node \xB2\xBB\xCA\xC7\xB4\xD3<\xBF\xAA\xCA\xBC Off=%d StartOff=%d EndOff=%d CallLevel=%d",
                       static_cast<int>(off), so, eo, level);
        end = off;
        return false;
    }
    // The first ">" ends the tag, even inside a quoted value; this is why Escape writes ">" as
    // "&gt;".
    const size_t gt = t.find('>', off);
    if (gt == std::string::npos) {
        // node 取开始的<>范围失败
        error = Printf("node \xC8\xA1\xBF\xAA\xCA\xBC\xB5\xC4<>\xB7\xB6\xCE\xA7\xCA\xA7\xB0\xDC Off=%d StartOff=%d EndOff=%d CallLevel=%d",
                       static_cast<int>(off), so, eo, level);
        end = off;
        return false;
    }
    size_t nb, ne;
    TagName(t, off, gt, nb, ne);
    if (ne == nb) {
        // node 取nodename失败
        error = Printf("node \xC8\xA1nodename\xCA\xA7\xB0\xDC Off1=%d Off2=%d StartOff=%d EndOff=%d CallLevel=%d",
                       static_cast<int>(nb), static_cast<int>(ne), so, eo, level);
        end = off;
        return false;
    }
    Name = t.substr(nb, ne - nb);
    // A name that would not read back fails the element once it is read through, so that a parent
    // drops it as a broken child.
    auto done = [&](size_t after) {
        // end is set before the name is tested, so a parent that drops this element goes on behind
        // all of it.
        end = after;
        if (NameReadsBack(Name, false)) return true;
        // node 取nodename失败
        error = Printf("node \xC8\xA1nodename\xCA\xA7\xB0\xDC Off1=%d Off2=%d StartOff=%d EndOff=%d CallLevel=%d",
                       static_cast<int>(nb), static_cast<int>(ne), so, eo, level);
        return false;
    };

    // Attributes.
    const bool selfClosing = gt - off + 1 > 2 && t[gt - 1] == '/';
    // Attributes are read up to limit, which leaves out the "/" of a self-closing tag so that it
    // does not become part of an unquoted value.
    const size_t limit = selfClosing ? gt - 1 : gt;
    size_t a = ne;
    while (a < limit) {
        a = SkipBlanks(t, a);
        if (a >= limit) break;
        const size_t eq = t.find('=', a);
        // A rest without "=" ends the list. A word without a value before another attribute joins
        // its name: in "<x a b=1>" the name is "a b".
        if (eq == std::string::npos || eq >= limit) break;
        const std::string attrName = Trimmed(t, a, eq);
        size_t v = eq + 1;
        while (v < limit && IsBlank(t[v])) ++v;
        size_t vb, ve;
        if (v < limit && (t[v] == '"' || t[v] == '\'')) {
            vb = v + 1;
            const size_t q = t.find(t[v], vb);
            // A value whose closing quote is missing runs to the end of the tag. In that case a
            // becomes limit and the loop ends.
            ve = (q == std::string::npos || q >= limit) ? limit : q;
            a = ve < limit ? ve + 1 : limit;
        } else {
            vb = v;
            ve = v;
            while (ve < limit && !IsBlank(t[ve])) ++ve;
            a = ve;
        }
        // The first of several attributes with the same name wins, and one with an unusable name
        // is skipped without failing the element. The value is trimmed before it is unescaped, so
        // blanks written as "&#32;" survive.
        if (NameReadsBack(attrName, true) && Attributes.find(attrName) == Attributes.end())
            Attributes.emplace(attrName, Unescape(Trimmed(t, vb, ve)));
    }
    if (selfClosing) return done(gt + 1);

    // Inside of the element, up to its end tag.
    size_t pos = gt + 1;
    // Serves only the error message for an incomplete element.
    std::string lastChild;
    for (;;) {
        // Each round takes one piece: the end tag, a child element or a run of text. pos moves
        // forward every time, so the loop ends at the end tag or at the end of the text.
        pos = SkipBlanks(t, pos);
        if (pos >= n) {
            // 解析到最后，但node不完整
            error = Printf("\xBD\xE2\xCE\xF6\xB5\xBD\xD7\xEE\xBA\xF3\xA3\xAC\xB5\xABnode\xB2\xBB\xCD\xEA\xD5\xFB Off=%d StartOff=%d "
                           "EndOff=%d CallLevel=%d m_name=%s subname=%s",
                           static_cast<int>(pos), so, eo, level, Name.c_str(), lastChild.c_str());
            end = n;
            return false;
        }
        if (t[pos] == '<' && pos + 1 < n && t[pos + 1] == '/') {
            const size_t close = t.find('>', pos);
            if (close == std::string::npos) {
                pos = n;
                continue; // reports the incomplete element
            }
            const std::string endName = Trimmed(t, pos + 2, close);
            if (Name.empty()) {
                // node 遇到</，但nodename为空
                error = Printf("node \xD3\xF6\xB5\xBD</\xA3\xAC\xB5\xABnodename\xCE\xAA\xBF\xD5 Off=%d Off1=%d Off2=%d StartOff=%d "
                               "EndOff=%d CallLevel=%d",
                               static_cast<int>(pos), static_cast<int>(pos + 2), static_cast<int>(close), so, eo, level);
                end = close + 1;
                return false;
            }
            if (endName != Name) {
                // node 遇到</，但其内容(%s)不等于nodename(%s)
                error = Printf("node \xD3\xF6\xB5\xBD</\xA3\xAC\xB5\xAB\xC6\xE4\xC4\xDA\xC8\xDD(%s)\xB2\xBB\xB5\xC8\xD3\xDAnodename(%s) "
                               "Off=%d Off1=%d Off2=%d StartOff=%d EndOff=%d CallLevel=%d",
                               endName.c_str(), Name.c_str(), static_cast<int>(pos), static_cast<int>(pos + 2),
                               static_cast<int>(close), so, eo, level);
                // A wrong end tag fails only this element, and the parent goes on behind it. In
                // "<a><b>x</c></a>" b fails at "</c>" and is dropped, after which a finds its own
                // end tag and succeeds.
                end = close + 1;
                return false;
            }
            return done(close + 1);
        }
        if (t[pos] == '<') {
            const size_t cgt = t.find('>', pos);
            if (cgt == std::string::npos) {
                // node 取子节点的开始<>范围失败
                error = Printf("node \xC8\xA1\xD7\xD3\xBD\xDA\xB5\xE3\xB5\xC4\xBF\xAA\xCA\xBC<>\xB7\xB6\xCE\xA7\xCA\xA7\xB0\xDC Off=%d "
                               "newEndOff=%d CallLevel=%d",
                               static_cast<int>(pos), eo, level);
                end = n;
                return false;
            }
            // The name is needed before the child is parsed, because it is the key under which the
            // child is stored. The child finds the same name again with TagName.
            size_t cb, ce;
            TagName(t, pos, cgt, cb, ce);
            if (ce == cb) {
                // node 取子节点的nodename失败
                error = Printf("node \xC8\xA1\xD7\xD3\xBD\xDA\xB5\xE3\xB5\xC4nodename\xCA\xA7\xB0\xDC newOff1=%d newOff2=%d "
                               "StartOff=%d EndOff=%d CallLevel=%d",
                               static_cast<int>(cb), static_cast<int>(ce), so, eo, level);
                end = cgt + 1;
                return false;
            }
            const std::string childName = t.substr(cb, ce - cb);
            lastChild = childName;
            // The child is stored first and parsed in place, which saves copying its finished
            // subtree. Several children may share one name.
            auto it = Children.emplace(childName, CMyXML(childName.c_str(), ""));
            size_t childEnd = n;
            std::string childError;
            bool childFatal = false;
            if (it->second.ParseNode(t, pos, childEnd, level + 1, childError, childFatal)) {
                // The new child is already counted, hence the minus one. Broken children are
                // erased again, so the kept ones are numbered 0, 1, 2 without gaps.
                it->second.Order = static_cast<int32_t>(Children.size()) - 1;
                pos = childEnd;
                continue;
            }
            Children.erase(it);
            // An error that did not move past pos would be met again in every round, so it is
            // passed up as fatal. The root then fails as well.
            if (childFatal || childEnd <= pos) {
                error = childError;
                fatal = true;
                end = childEnd;
                return false;
            }
            pos = childEnd; // a broken child is dropped
            continue;
        }
        size_t lt = t.find('<', pos);
        if (lt == std::string::npos) lt = n;
        const std::string text = Trimmed(t, pos, lt);
        if (!text.empty()) {
            // Text around children is gathered into one content, joined by line breaks:
            // "<a>x<b/>y</a>" gives "x", CR LF, "y".
            if (!Content.empty()) Content += "\r\n";
            // Trimmed before it is unescaped, so outer blanks written as references remain.
            Content += Unescape(text);
        }
        pos = lt;
    }
}

// --- Reading ---------------------------------------------------------------------------------

const CMyXML* CMyXML::Resolve(const char* root, const PathNames& names) const
{
    if (!Valid) return nullptr;
    // A null root accepts any root name.
    if (root && Name != root) return nullptr;
    const CMyXML* cur = this;
    for (const char* name : names) {
        // The first null or empty name ends the path, and names after it are ignored. With no
        // names at all the root itself is the answer.
        if (!name || !*name) break;
        auto it = cur->Children.find(name);
        if (it == cur->Children.end()) return nullptr;
        cur = &it->second;
    }
    return cur;
}

// Passes the path names on in order, so that each public method can take them as plain arguments
// and hand them to the next one.
#define QM_PATH_ARGS n1, n2, n3, n4, n5, n6, n7, n8
#define QM_PATH_PARAMS                                                                                        \
    const char *n1, const char *n2, const char *n3, const char *n4, const char *n5, const char *n6, \
        const char *n7, const char *n8

const CMyXML* CMyXML::FindNode(const char* root, QM_PATH_PARAMS) const
{
    const PathNames names = {QM_PATH_ARGS};
    return Resolve(root, names);
}

CMyXML* CMyXML::FindNode(const char* root, QM_PATH_PARAMS)
{
    const PathNames names = {QM_PATH_ARGS};
    // The cast only takes back the const added by Resolve; this overload is called on a document
    // that may be changed.
    return const_cast<CMyXML*>(Resolve(root, names));
}

bool CMyXML::GetNodeContent(std::string& out, const char* root, QM_PATH_PARAMS) const
{
    const CMyXML* node = FindNode(root, QM_PATH_ARGS);
    if (!node) {
        // out is emptied for a missing node, so no old value stays in it. Only the return value
        // tells a missing node from one without content.
        out.clear();
        return false;
    }
    out = node->Content;
    return true;
}

std::string CMyXML::GetNodeContentStr(const char* root, QM_PATH_PARAMS) const
{
    // Stays empty when the node is missing; callers that must tell this from empty content use
    // GetNodeContent.
    std::string s;
    GetNodeContent(s, root, QM_PATH_ARGS);
    return s;
}

bool CMyXML::GetAttr(const char* attrName, std::string& out, const char* root, QM_PATH_PARAMS) const
{
    out.clear();
    const CMyXML* node = FindNode(root, QM_PATH_ARGS);
    if (!node || !attrName) return false;
    // An attribute present with an empty value answers true, a missing one false.
    auto it = node->Attributes.find(attrName);
    if (it == node->Attributes.end()) return false;
    out = it->second;
    return true;
}

std::string CMyXML::GetAttrStr(const char* attrName, const char* root, QM_PATH_PARAMS) const
{
    std::string s;
    GetAttr(attrName, s, root, QM_PATH_ARGS);
    return s;
}

std::vector<const CMyXML*> CMyXML::SortedChildren() const
{
    // The container is ordered by name, so the document order is restored from Order. The pointers
    // lead into this node and hold only until its children change.
    std::vector<const CMyXML*> list;
    list.reserve(Children.size());
    for (const auto& c : Children) list.push_back(&c.second);
    std::stable_sort(list.begin(), list.end(), [](const CMyXML* a, const CMyXML* b) { return a->Order < b->Order; });
    return list;
}

void CMyXML::GetChildNodes(std::vector<CMyXML>& out, const char* childName, const char* root, QM_PATH_PARAMS) const
{
    out.clear();
    const CMyXML* node = FindNode(root, QM_PATH_ARGS);
    if (!node) return;
    // out receives copies of the whole subtrees, and changes made to them do not reach this
    // document. A null or empty childName takes every child.
    for (const CMyXML* c : node->SortedChildren())
        if (!childName || !*childName || c->Name == childName) out.push_back(*c);
}

void CMyXML::GetAllChildNodes(std::vector<std::pair<std::string, std::string>>& out, const char* root,
                              QM_PATH_PARAMS) const
{
    out.clear();
    const CMyXML* node = FindNode(root, QM_PATH_ARGS);
    if (!node) return;
    for (const CMyXML* c : node->SortedChildren()) out.emplace_back(c->Name, c->Content);
}

// --- Changing --------------------------------------------------------------------------------

CMyXML* CMyXML::ResolveOrCreate(bool create, CMyXML** parent, const char* root, const PathNames& names)
{
    // Set first, so that parent is null after every failure.
    if (parent) *parent = nullptr;
    if (!Valid) return nullptr;
    if (root && Name != root) {
        // A document without a name, as Load leaves it for a missing file, takes the name asked
        // for; one with another name is refused.
        if (!(create && Name.empty())) return nullptr;
        Name = root;
    }
    CMyXML* holder = nullptr;
    CMyXML* cur = this;
    for (const char* name : names) {
        if (!name || !*name) break;
        auto it = cur->Children.find(name);
        if (it == cur->Children.end()) {
            if (!create) return nullptr;
            CMyXML child(name, "");
            // The count before insertion is the next free number, so the new child comes last.
            child.Order = static_cast<int32_t>(cur->Children.size());
            it = cur->Children.emplace(name, std::move(child));
        }
        holder = cur;
        cur = &it->second;
    }
    // Null when the path is empty, since the node returned is then this one and its parent is not
    // known here.
    if (parent) *parent = holder;
    return cur;
}

CMyXML* CMyXML::GetOrCreateNode(bool create, CMyXML** parent, const char* root, QM_PATH_PARAMS)
{
    const PathNames names = {QM_PATH_ARGS};
    return ResolveOrCreate(create, parent, root, names);
}

bool CMyXML::SetNode(const CMyXML& node, const char* root, QM_PATH_PARAMS)
{
    CMyXML copy(node); // node may lie inside this document
    // Missing nodes on the path are created along the way.
    CMyXML* target = GetOrCreateNode(true, nullptr, root, QM_PATH_ARGS);
    if (!target) return false;
    auto old = target->Children.find(copy.Name);
    if (old != target->Children.end()) {
        // Closes the gap the old node leaves. With orders 0, 1, 2 and node 1 replaced, 2 becomes 1
        // and the new node gets 2: a replaced node moves to the end and the numbers stay dense.
        const int32_t order = old->second.Order;
        for (auto& c : target->Children)
            if (c.second.Order > order) --c.second.Order;
        target->Children.erase(old);
    }
    copy.Order = static_cast<int32_t>(target->Children.size());
    // A node inside a document has no file of its own, so Save on it answers false instead of
    // writing this subtree over the file it was loaded from.
    copy.FileName.clear();
    // The key is copied first because copy is moved from in the same call.
    const std::string key = copy.Name;
    target->Children.emplace(key, std::move(copy));
    return true;
}

bool CMyXML::SetAttr(const char* attrName, const char* value)
{
    if (!Valid || !attrName || !*attrName) return false;
    // Replaces an existing value, unlike reading a file, where the first one stays. A null value
    // is stored as empty.
    Attributes[attrName] = value ? value : "";
    return true;
}

bool CMyXML::SetNodeAndSave(const CMyXML& node, const char* root, QM_PATH_PARAMS)
{
    // Tested before the change, so a document without a file is left as it was. When the save
    // itself fails, the change stays in memory.
    if (FileName.empty()) return false;
    if (!SetNode(node, root, QM_PATH_ARGS)) return false;
    return Save();
}

// --- Writing ---------------------------------------------------------------------------------

bool CMyXML::Save() const { return !FileName.empty() && SaveToFile(FileName.c_str()); }

bool CMyXML::SaveToFile(const char* fileName) const
{
    if (!Valid || !fileName || !*fileName || std::strlen(fileName) + 10 >= static_cast<size_t>(MaxFileName))
        return false;
    // Written beside the target and moved over it only when complete.
    char tmp[MaxFileName + 16];
    // The temporary file lies in the target's folder, so rename stays within one file system and
    // replaces the target in one step. Readers see either the old file or the complete new one.
    std::snprintf(tmp, sizeof tmp, "%s.XXXXXX", fileName);
    const int fd = mkstemp(tmp);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        // When fdopen fails the descriptor still belongs to this function, so it is closed here
        // and the empty file removed. On success fclose closes it.
        if (fd >= 0) {
            close(fd);
            unlink(tmp);
        }
        XML_LOG("\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8xml\xCE\xC4\xBC\xFE(%s)", fileName); // 无法创建xml文件(%s)
        return false;
    }
    // mkstemp creates the file for its owner only. The mode of the file being replaced is carried
    // over so that saving does not change who may read it; a new file gets 0644.
    struct stat st {};
    if (stat(fileName, &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0644);
    // No UTF-8 mark is written, so Load takes the bytes that follow as GBK, just as the tree holds
    // them.
    bool ok = std::fputs("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n", f) >= 0;
    ok = ok && WriteNode(f, 0);
    // The calls stand before "&& ok" so that the stream is flushed and closed even after a failed
    // write. A full disk may show only at this point.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(tmp, fileName) != 0) ok = false;
    if (!ok) {
        unlink(tmp);
        XML_LOG("\xD0\xB4xml\xCE\xC4\xBC\xFE(%s)\xCA\xA7\xB0\xDC", fileName); // 写xml文件(%s)失败
    }
    return ok;
}

bool CMyXML::WriteNode(FILE* f, int level) const
{
    // The nesting limit is the parser's own. A node that could not be read back fails the whole
    // save, which leaves the old file in place.
    if (!Valid || !f || level < 0 || level > MaxNodeLevel || !NameReadsBack(Name, false)) return false;
    for (const auto& a : Attributes)
        if (!NameReadsBack(a.first, true)) return false;
    // Content of a single line without children stays between its tags, as in "<a>x</a>";
    // everything else gets lines of its own.
    const bool inl = Children.empty() && Content.find_first_of("\r\n") == std::string::npos;
    const bool selfClosing = inl && Content.empty();
    std::string out(static_cast<size_t>(level), '\t');
    out += '<';
    out += Name;
    for (const auto& a : Attributes) {
        out += ' ';
        out += a.first;
        out += "=\"";
        out += Escape(a.second, true);
        out += "\" ";
    }
    if (selfClosing) {
        // A node with neither content nor children reads back the same from this short form: "<a
        // />".
        out += " />\r\n";
        return std::fwrite(out.data(), 1, out.size(), f) == out.size();
    }
    out += '>';
    if (!inl) out += "\r\n";
    if (!Content.empty()) {
        // The tabs and line breaks added around the content are trimmed again on reading, so the
        // layout does not change the value.
        if (!inl) out.append(static_cast<size_t>(level) + 1, '\t');
        out += Escape(Content, false);
        if (!inl) out += "\r\n";
    }
    if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) return false;
    // Written in document order, so the sequence of the children survives saving and loading.
    for (const CMyXML* c : SortedChildren())
        if (!c->WriteNode(f, level + 1)) return false;
    out.assign(inl ? 0 : static_cast<size_t>(level), '\t');
    out += "</";
    out += Name;
    out += ">\r\n";
    return std::fwrite(out.data(), 1, out.size(), f) == out.size();
}

// --- Typed reading ---------------------------------------------------------------------------

namespace {

// The content when it starts (after blanks and an optional "-") with a digit.
bool NumericContent(const CMyXML& doc, const char* root, const char* n1, const char* n2, const char* n3,
                    std::string& content)
{
    // "12abc" and "-5" pass, while "+5", ".5" and "abc" do not; only the start is checked, and the
    // conversion stops at the first other character.
    if (!doc.GetNodeContent(content, root, n1, n2, n3) || content.empty()) return false;
    size_t p = 0;
    while (p < content.size() && IsBlank(content[p])) ++p;
    if (p < content.size() && content[p] == '-') ++p;
    return p < content.size() && std::isdigit(static_cast<unsigned char>(content[p]));
}

} // namespace

bool GetXmlInt(int& out, const CMyXML& doc, const char* root, const char* name1, const char* name2)
{
    std::string content;
    if (!doc.GetNodeContent(content, root, name1, name2)) {
        // Only a missing node answers false. Content that is not a number gives 0 and true;
        // GetXmlIntDef tells the two apart.
        out = 0;
        return false;
    }
    out = std::atoi(content.c_str());
    return true;
}

int32_t GetXmlIntDef(const CMyXML& doc, const char* root, int32_t def, const char* name1, const char* name2,
                     const char* name3)
{
    std::string content;
    // The default stands in for a missing node, for empty content and for content that does not
    // start as a number.
    if (!NumericContent(doc, root, name1, name2, name3, content)) return def;
    return static_cast<int32_t>(std::strtol(content.c_str(), nullptr, 10));
}

double ReadWithdrawQuotaFactor(const CMyXML& doc, double def)
{
    std::string content;
    // The null root accepts a document whatever its root element is called.
    if (!NumericContent(doc, nullptr, "TradeParam", "WithdrawQuotaFactor", nullptr, content)) return def;
    return CLocaleStrtod(content.c_str(), nullptr);
}

bool GetXmlBool(const CMyXML& doc, const char* root, const char* name1, const char* name2, const char* name3)
{
    std::string content;
    if (!doc.GetNodeContent(content, root, name1, name2, name3)) return false;
    // "1" and "true" in any case are true. Everything else, such as "2" or "yes", is false, and so
    // is a missing node.
    if (content == "1") return true;
    if (content == "0") return false;
    return strcasecmp(content.c_str(), "true") == 0;
}

void ReadReplaceFiles(const CMyXML& doc, std::vector<std::string>& out)
{
    out.clear();
    std::vector<CMyXML> nodes;
    // Takes every child of ReplaceFiles whatever its name, in document order. A missing node
    // leaves out empty.
    doc.GetChildNodes(nodes, nullptr, "update", "ReplaceFiles");
    for (const CMyXML& n : nodes) out.push_back(n.GetContent());
}
