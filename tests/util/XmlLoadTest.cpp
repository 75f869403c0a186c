/*
 * Checks the XML nesting guard against TinyXML itself. The XmlElementDepth tests mostly give one
 * text both to qm::XmlElementDepth and to a real parse, whose tree TreeDepth measures, and require
 * the same number in each encoding. The XmlLoadTest cases then go through qm::ParseXmlText and
 * qm::LoadXmlFile, compare the result codes, and read the log to see that a refusal was reported.
 * Levels and Repeat build the nested input for them.
 */
#include "terminal/util/XmlLoad.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/util/LogTestFixture.h"

namespace {

// The element nesting of a parsed tree (small documents only: it recurses).
int TreeDepth(const TiXmlNode* node)
{
    int deepest = 0;
    // Only element children add a level; text, comments and declarations are passed over. The
    // starting node itself is not counted, so a document holding <a><b/></a> gives 2 and one
    // without elements gives 0.
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (c->ToElement()) deepest = std::max(deepest, 1 + TreeDepth(c));
    return deepest;
}

// The parse error state is ignored on purpose: after an error the elements already built stay in
// the tree, and their depth is the number to compare. Broken documents can therefore be table
// cases too.
int TinyXmlDepth(const std::string& text, TiXmlEncoding encoding)
{
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, encoding);
    return TreeDepth(&doc);
}

std::string Repeat(const std::string& piece, int n)
{
    std::string s;
    // n must not be negative, as the cast would turn it into a huge size; 0 gives an empty string.
    s.reserve(piece.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

// n real levels of <a>, each followed by what the filler says, then their end tags.
std::string Levels(int n, const std::string& filler = "")
{
    // The filler goes inside each level, before the next start tag: Levels(2, "x") is
    // <a>x<a>x</a></a>.
    return Repeat("<a>" + filler, n) + Repeat("</a>", n);
}

// UNKNOWN lets a byte-order mark or the first declaration choose the encoding, while the other two
// are set by the caller. The same bytes can therefore nest differently under each.
const TiXmlEncoding kEncodings[] = {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_LEGACY, TIXML_ENCODING_UTF8};

// Markup that hides or fakes end tags must be counted as TinyXML reads it.
TEST(XmlElementDepth, CountsAsTinyXmlReads)
{
    const std::string utf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Two cases traced: <?pi x='> ends at the > inside the quotes, so the <b><b/> after it is real
    // markup within <a>, depth 3. In UTF-8, \xE0 announces three bytes and swallows the "</"
    // behind it; "a>" is left as text, <a> stays open and <b> lands inside it, depth 2.
    struct Case {
        const char* what;
        std::string text;
        int depth;  // under TIXML_ENCODING_UNKNOWN
    } const cases[] = {
        {"plain", "<a><b><c/></b></a>", 3},
        {"comment hiding end tags", "<a><!-- </a></a></a> --><b><c/></b></a>", 3},
        {"comment with a start tag", "<a><!-- <b><b><b> --></a>", 1},
        {"CDATA hiding end tags", "<a><![CDATA[ </a></a> ]]><b><c/></b></a>", 3},
        {"CDATA hiding start tags", "<a><![CDATA[<b><b><b>]]></a>", 1},
        {"processing instruction ends at its first >", "<a><?pi x='>' <b><b/></b> ?></a>", 3},
        {"declaration value with markup", "<a><?xml version='</a><b>' ?><c/></a>", 2},
        {"doctype with a subset stops the document", "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a><b/></a>", 0},
        {"quoted attribute with end tags", "<a x='</a></a>' y=\"</a>\"><b><c/></b></a>", 3},
        {"quoted attribute with start tags", "<a x='<b><b><b>'><c/></a>", 2},
        {"text with >", "<a> x > y <b/></a>", 2},
        {"end tag with blanks", "<a><b></b  ><c><d/></c></a>", 3},
        {"wrong end tag stops", "<a><b></c><d><e><f/></e></d></a>", 2},
        {"entity running to the next ;", "<a>&#x<b><c/></b>x1;<d/></a>", 2},
        {"entity reaching no ;", "<a>&#x41<b><c/></b></a>", 1},
        {"unknown tag", "<a>< b><c><d/></c></a>", 3},
        {"two roots", "<a/><b><c><d/></c></b>", 3},
        {"text at the top stops", "<a/>text<b><c/></b>", 1},
        // Once UTF-8 is chosen a lead byte takes the bytes after it, '<' and quotes included.
        {"UTF-8 lead byte takes an end tag", utf8Decl + "<a>\xE0</a><b></b></a>", 2},
        {"UTF-8 lead byte in an attribute", "<?xml version='1.0'?><a x='\xE0'><b/>'/></a>", 1},
        {"UTF-8 by byte-order mark", "\xEF\xBB\xBF<a>\xE0</a><b/></a>", 2},
        {"comments are read byte by byte", utf8Decl + "<a><!--\xE0--><b/></a>", 2},
        {"legacy encoding keeps bytes", "<?xml version='1.0' encoding='GB2312'?><a>\xE0</a><b><c/></b>", 2},
        {"only the first declaration chooses",
         "<?xml version='1.0' encoding='GBK'?><a/><?xml version='1.0' encoding='UTF-8'?><b>\xE0</b><c/></b>", 1},
        {"byte-order mark as a blank in a tag", utf8Decl + "<a \xEF\xBB\xBF><b/></a>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bound of 100 lies above each depth in the table, so it does not affect the count.
        // This line pins the written number; the loop below has no numbers for the other encodings
        // and relies on TinyXML's tree.
        EXPECT_EQ(c.depth, qm::XmlElementDepth(c.text.c_str(), TIXML_ENCODING_UNKNOWN, 100));
        for (TiXmlEncoding e : kEncodings)
            EXPECT_EQ(TinyXmlDepth(c.text, e), qm::XmlElementDepth(c.text.c_str(), e, 100)) << "encoding " << e;
    }
}

// Random mixtures of the pieces that decide where TinyXML opens and closes elements: the count
// must equal the depth of the tree TinyXML builds, in every encoding.
TEST(XmlElementDepth, MatchesTinyXmlOnRandomDocuments)
{
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b x='1'>", "</b>", "<c/>", "<b\n>", "</b >", "<_u>", "</_u>", "<a y=\"", "<a z=",
        "<!--", "-->", "<![CDATA[", "]]>", "<?pi ", "?>", "<?xml version='1.0'?>",
        "<?xml version='1.0' encoding='UTF-8'?>", "<?xml encoding='GB2312'?>", "<?XML ", "<!DOCTYPE x [", "]>",
        "'", "\"", ">", "<", "/", "/>", "=", " ", "\n", "\t", "text", "&amp;", "&#x41;", "&#x", "&#", ";", "x", "#",
        "1", "\xE0", "\xC3", "\xF0\x9F", "\xEF\xBB\xBF", "\xB0\xA1", "< a>", "</", "<a", "\r", "\v", "\x7F",
        "<\x7F>", "<\xB0>", "</\xB0>", "&#x1x2;", "&#1#2;", "&quot;", "&lt;", "<?xml version=x'y' ?>",
        "<?xml standalone='no' version=1 encoding=utf8 ?>", "<?xml encoding=\"\" ?>", " x='2'", " x=\"3\"",
    };
    // The fixed seed makes each run build the same documents, so a failure can be repeated. Adding
    // or moving a piece changes them all.
    std::mt19937 rng(20240305);
    int compared = 0;
    for (int doc = 0; doc < 30000; ++doc) {
        std::string text;
        // One to 40 pieces, each with at most one '<', so nesting cannot pass 40 and the bound of
        // 1000 below plays no part.
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        for (TiXmlEncoding e : kEncodings) {
            const int depth = qm::XmlElementDepth(text.c_str(), e, 1000);
            if (depth < 0) continue;  // TinyXML would read past the end: never handed to it
            ASSERT_EQ(TinyXmlDepth(text, e), depth) << "encoding " << e << ": " << text;
            ++compared;
        }
    }
    // 30000 documents in three encodings make 90000 possible comparisons. Skipped texts are not
    // counted, so this keeps the test from passing with most of its input left out.
    EXPECT_GT(compared, 60000);
}

TEST(XmlElementDepth, RefusesTextsTinyXmlWouldReadPast)
{
    const std::string utf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // \xE0 leads a three-byte character but is the last byte here, so stepping by its length would
    // jump over the terminating zero.
    EXPECT_EQ(-1, qm::XmlElementDepth((utf8Decl + "<a>text\xE0").c_str(), TIXML_ENCODING_UNKNOWN, 10));
    // The same inside an attribute value: \xF0 calls for four bytes and two are there. The
    // encoding comes from the caller this time, not from a declaration.
    EXPECT_EQ(-1, qm::XmlElementDepth("<a x='\xF0\x9F", TIXML_ENCODING_UTF8, 10));
    // The same bytes are harmless where the document is not UTF-8.
    EXPECT_EQ(1, qm::XmlElementDepth("<a>text\xE0", TIXML_ENCODING_LEGACY, 10));
    // An encoding written with entities cannot be judged without decoding it.
    EXPECT_EQ(-1, qm::XmlElementDepth("<?xml version='1.0' encoding='&#85;TF-8'?><a/>", TIXML_ENCODING_UNKNOWN, 10));
}

class XmlLoadTest : public LogTestFixture {
protected:
    // Lines of earlier cases may still be in the log, so a check has to search for its own case's
    // name or path.
    std::string Log() { return Read(logs + "/log/xmlload-20240305.log"); }
};

// Deep documents are refused before TinyXML sees them, however their end tags are hidden; a
// document at the bound is parsed. 40 000 levels overflow the stack inside TinyXML.
TEST_F(XmlLoadTest, DeepDocumentsAreRefusedBeforeParsing)
{
    // The cases follow this constant, but the log text expected below spells out 64, so a new
    // bound needs that text changed as well.
    const int bound = qm::kMaxXmlDepth;
    struct Case {
        const char* what;
        std::string text;
        qm::XmlRead result;
    } const cases[] = {
        {"at the bound", Levels(bound), qm::XmlRead::Loaded},
        {"one over", Levels(bound + 1), qm::XmlRead::Refused},
        {"40 000 levels", Levels(40000), qm::XmlRead::Refused},
        {"end tags in comments", Levels(40000, "<!--</a></a>-->"), qm::XmlRead::Refused},
        {"end tags in CDATA", Levels(40000, "<![CDATA[</a></a>]]>"), qm::XmlRead::Refused},
        {"start tags after an instruction's first >", "<r><?pi >" + Levels(40000) + "?></r>", qm::XmlRead::Refused},
        {"end tags in declarations", Levels(40000, "<?xml version='</a></a>'?>"), qm::XmlRead::Refused},
        {"end tags in attributes", Repeat("<a x='</a></a>'>", 40000), qm::XmlRead::Refused},
        {"comments at the bound", Levels(bound, "<!--</a></a>-->"), qm::XmlRead::Loaded},
        {"unclosed at the bound", Repeat("<a>", bound), qm::XmlRead::Unparsable},
        {"unclosed one over", Repeat("<a>", bound + 1), qm::XmlRead::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument doc;
        std::string why;
        // The case's label is passed as the document's name, which is how its refusal is found in
        // the log. The unclosed cases show the order of checks: at the bound the parser runs and
        // fails, one level deeper the depth check answers first.
        EXPECT_EQ(c.result, qm::ParseXmlText(doc, c.text, TIXML_ENCODING_UNKNOWN, c.what, qm::XmlLimits(), &why));
        if (c.result == qm::XmlRead::Refused) {
            // An empty document shows that no part of the refused text was parsed into it.
            EXPECT_EQ(nullptr, doc.FirstChild());
            EXPECT_NE(std::string::npos, Log().find(std::string(c.what) + " refused: elements nested deeper than 64"));
        }
        if (c.result == qm::XmlRead::Loaded) { EXPECT_EQ(bound, TreeDepth(&doc)); }
    }
    // A smaller bound of the caller's own.
    TiXmlDocument doc;
    qm::XmlLimits limits;
    // The bound is inclusive: three levels load, four are refused.
    limits.maxDepth = 3;
    EXPECT_EQ(qm::XmlRead::Loaded, qm::ParseXmlText(doc, Levels(3), TIXML_ENCODING_LEGACY, "three", limits));
    EXPECT_EQ(qm::XmlRead::Refused, qm::ParseXmlText(doc, Levels(4), TIXML_ENCODING_LEGACY, "four", limits));
}

// A file reads as TinyXML's own LoadFile reads it: line ends, a zero byte, the encoding.
TEST_F(XmlLoadTest, FilesReadAsTinyXmlLoadFileReadsThem)
{
    // The text is joined from parts because a literal converted to std::string ends at its first
    // zero byte, which would lose <tail/>. It mixes CR LF with a lone CR, both of which TinyXML's
    // LoadFile turns into LF.
    const std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<r a=\"1\r\n2\">\r\n"
                                          "<t>x\ry\r\n</t><u>\xD6\xD0</u></r>\r\n") +
                              std::string(1, '\0') + "<tail/>";
    const std::string path = Write("doc.xml", bytes);
    TiXmlDocument ours, theirs;
    ASSERT_EQ(qm::XmlRead::Loaded, qm::LoadXmlFile(ours, path, TIXML_DEFAULT_ENCODING));
    ASSERT_TRUE(theirs.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING));
    // Printing both trees compares structure, attributes and text in one step.
    TiXmlPrinter a, b;
    ours.Accept(&a);
    theirs.Accept(&b);
    EXPECT_EQ(b.Str(), a.Str());
    // The document must carry its path as its value, as it does after LoadFile.
    EXPECT_EQ(path, ours.ValueStr());

    // A path that runs through a regular file counts as missing, while a folder exists but cannot
    // be opened as a document. For "too large", the declaration and its line end already make 41
    // bytes, over the limit of 40.
    struct Case {
        const char* what;
        std::string path;
        size_t maxBytes;
        qm::XmlRead result;
    } const cases[] = {
        {"missing", bin + "/none.xml", qm::kMaxXmlBytes, qm::XmlRead::Missing},
        {"below a file", path + "/x.xml", qm::kMaxXmlBytes, qm::XmlRead::Missing},
        {"a folder", bin, qm::kMaxXmlBytes, qm::XmlRead::Unopenable},
        {"too large", path, 40, qm::XmlRead::Refused},
        {"empty", Write("empty.xml", ""), qm::kMaxXmlBytes, qm::XmlRead::Unparsable},
        {"broken", Write("broken.xml", "<r><t></r>"), qm::kMaxXmlBytes, qm::XmlRead::Unparsable},
        {"deep", Write("deep.xml", Levels(40000, "<!--</a>-->")), qm::kMaxXmlBytes, qm::XmlRead::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument doc;
        qm::XmlLimits limits;
        limits.maxBytes = c.maxBytes;
        std::string why;
        EXPECT_EQ(c.result, qm::LoadXmlFile(doc, c.path, TIXML_DEFAULT_ENCODING, limits, &why));
        // Each case here fails, and each must give the caller a reason; only refusals are also
        // looked up in the log.
        EXPECT_FALSE(why.empty());
        if (c.result == qm::XmlRead::Refused) { EXPECT_NE(std::string::npos, Log().find(c.path + " refused")); }
    }
}

}  // namespace
