// The one road by which the program reads an XML document with TinyXML. TinyXML parses an
// element by calling itself once per level, so a document nested deep enough overflows the
// stack (and its tree is freed the same way). Here the nesting is counted first, without
// recursion and reading the text as TinyXML reads it, and a document nested deeper than the
// bound is refused before TinyXML sees it.
#pragma once
#include <cstddef>
#include <string>

#include <tinyxml.h>

namespace qm {

constexpr int kMaxXmlDepth = 64;                      // element levels a document may nest
constexpr size_t kMaxXmlBytes = 256u * 1024 * 1024;   // larger files are not read

struct XmlLimits {
    int maxDepth = kMaxXmlDepth;
    size_t maxBytes = kMaxXmlBytes;
};

// The deepest element nesting TinyXML reaches when it parses the text with that encoding. The
// text is read as TinyXML reads it, to the point where TinyXML stops: comments to "-->", CDATA
// to "]]>", "<?xml" declarations with their version, encoding and standalone values, any other
// "<!" or "<?" node to its first '>', quoted attribute values, entities, and UTF-8 sequences once
// a byte-order mark or the declaration selects UTF-8. Counting ends as soon as the nesting passes
// limit (limit + 1 is returned then). -1 for a text TinyXML would read past its end (a UTF-8
// sequence cut by the end of the text) or that names its encoding with an entity.
int XmlElementDepth(const char* text, TiXmlEncoding encoding, int limit);

enum class XmlRead {
    Loaded,      // parsed without an error
    Missing,     // no such file
    Unopenable,  // there, but could not be read (no right, no descriptor left): says nothing of its text
    Refused,     // empty, too large, nested too deep or read past its end: never given to TinyXML
    Unparsable,  // TinyXML found an error
};

// The file's text as TinyXML's LoadFile prepares it: CR LF and lone CR become LF and the text
// ends at the first zero byte. Missing, Unopenable, Refused (empty or larger than maxBytes) or
// Loaded; why (when not null) says what went wrong.
XmlRead ReadXmlText(const std::string& path, std::string& text, size_t maxBytes, std::string* why = nullptr);

// Empties the document and parses the text into it, unless the limits refuse the text; a
// refusal is logged under the name (a file path or what the text is). Loaded, Refused or
// Unparsable.
XmlRead ParseXmlText(TiXmlDocument& doc, const std::string& text, TiXmlEncoding encoding, const std::string& name,
                     const XmlLimits& limits = XmlLimits(), std::string* why = nullptr);

// ReadXmlText, then ParseXmlText; what TinyXML's LoadFile does, with the limits. The document
// takes the path as its value, as LoadFile gives it.
XmlRead LoadXmlFile(TiXmlDocument& doc, const std::string& path, TiXmlEncoding encoding,
                    const XmlLimits& limits = XmlLimits(), std::string* why = nullptr);

}  // namespace qm
