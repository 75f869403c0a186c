/*
 * Exercises CMyXML by writing small files into the fixture's program folder, loading them and
 * checking the tree, the log and the bytes that come back out. Reading, lookup and typed access
 * are covered first on their own terms; the larger tests then save a tree, load it again and
 * compare both, so reader and writer must agree on names, blanks and escapes. Failures are judged
 * by three things together: the returned flag, the line in the daily log and the files left on
 * disk. Expected texts are GBK bytes, the form in which the class hands out its strings.
 */
#include "terminal/util/MyXML.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/util/LogTestFixture.h"

namespace {

// GBK texts used below.
const char kGbkZhongGuo[] = "\xD6\xD0\xB9\xFA";            // 中国
const char kUtf8ZhongGuo[] = "\xE4\xB8\xAD\xE5\x9B\xBD";   // 中国
const char kGbkNotFromLt[] = "node \xB2\xBB\xCA\xC7\xB4\xD3<\xBF\xAA\xCA\xBC"; // node 不是从<开始
// This phrase and the two after it are searched for in the log as raw GBK bytes, so they must
// match the logged text byte for byte.
const char kGbkCannotOpen[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAAxml";        // 无法打开xml
const char kGbkParseFailed[] = "\xBD\xE2\xCE\xF6xml";                       // 解析xml
const char kGbkCannotCreate[] = "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8xml";      // 无法创建xml

class MyXMLTest : public LogTestFixture {
protected:
    // The date in the name comes from the fixture's clock. Before the first logged line there is
    // no file and the result is empty.
    std::string Log() { return Read(logs + "/log/myxml-20240305.log"); }
    int LogLines()
    {
        const std::string log = Log();
        int n = 0;
        // Counts CR LF pairs, stepping two bytes past each one; an empty log gives 0.
        for (size_t p = log.find("\r\n"); p != std::string::npos; p = log.find("\r\n", p + 2)) ++n;
        return n;
    }
};

// The depth is the number of elements: Nested(2) gives <n0><n1>x</n1></n0>.
std::string Nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<n" + std::to_string(i) + ">";
    s += "x";
    for (int i = depth - 1; i >= 0; --i) s += "</n" + std::to_string(i) + ">";
    return s;
}

TEST_F(MyXMLTest, LineCommentsAreNotXml)
{
    Write("c.xml",
          "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
          "// a remark on its own line\r\n"
          "<platform> // after the root\r\n"
          "  <Front>tcp://10.0.0.1:80</Front>   // the front\r\n"
          "  <Web>https://a.b/c</Web>\r\n"
          "  <Note a=\"x//y\" b='p//q'>keep</Note>\r\n"
          "  <Half>it's</Half> // gone, and so would be an end tag after it\r\n"
          "</platform>\r\n");
    // With the first flag false the name is taken below the program folder, as GetFileName
    // confirms; the round-trip tests pass true with a full path. The second flag decides whether a
    // missing file is accepted as a new, nameless document.
    CMyXML doc("c.xml", false, false);
    ASSERT_TRUE(doc.IsValid()) << Log();
    EXPECT_EQ(bin + "/c.xml", doc.GetFileName());
    EXPECT_EQ("tcp://10.0.0.1:80", doc.GetNodeContentStr("platform", "Front"));
    // Two slashes after the colon of an address do not start a remark, and neither do those inside
    // a quoted attribute value.
    EXPECT_EQ("https://a.b/c", doc.GetNodeContentStr("platform", "Web"));
    EXPECT_EQ("x//y", doc.GetAttrStr("a", "platform", "Note"));
    EXPECT_EQ("p//q", doc.GetAttrStr("b", "platform", "Note"));
    EXPECT_EQ("keep", doc.GetNodeContentStr("platform", "Note"));
    // The lone apostrophe has no partner on its line, so it does not shield the remark that
    // follows.
    EXPECT_EQ("it's", doc.GetNodeContentStr("platform", "Half"));
    // The remarks must not turn up as text of the root element either.
    EXPECT_EQ("", doc.GetContent());
}

TEST_F(MyXMLTest, Utf8BomFileReadsLikeItsGbkTwin)
{
    const std::string body = "<root name=\"%s\">\r\n\t<Item>%s</Item>\r\n\t<Item>IF%s</Item>\r\n</root>\r\n";
    auto fill = [&](const char* text) {
        std::string s = body;
        // Searches from the start each time and ends because the inserted text holds no "%s"
        // itself.
        for (size_t p; (p = s.find("%s")) != std::string::npos;) s.replace(p, 2, text);
        return s;
    };
    Write("gbk.xml", fill(kGbkZhongGuo));
    // Neither file declares an encoding, so the three-byte mark in front is what tells the reader
    // that this one is UTF-8.
    Write("utf8.xml", "\xEF\xBB\xBF" + fill(kUtf8ZhongGuo));
    CMyXML gbk("gbk.xml", false, false), utf8("utf8.xml", false, false);
    ASSERT_TRUE(gbk.IsValid());
    ASSERT_TRUE(utf8.IsValid()) << Log();
    EXPECT_EQ(kGbkZhongGuo, utf8.GetAttrStr("name", "root"));
    std::vector<std::pair<std::string, std::string>> a, b;
    gbk.GetAllChildNodes(a, "root");
    utf8.GetAllChildNodes(b, "root");
    EXPECT_EQ(a, b);
    ASSERT_EQ(2u, b.size());
    EXPECT_EQ(std::string("IF") + kGbkZhongGuo, b[1].second);

    // Characters GBK lacks and broken UTF-8 become "?".
    Write("odd.xml", "\xEF\xBB\xBF<r>\xF0\x9F\x98\x80|\xFF|\xE4\xB8\xAD</r>");
    CMyXML odd("odd.xml", false, false);
    ASSERT_TRUE(odd.IsValid());
    // The four-byte character becomes one "?", the stray 0xFF another, and the last character
    // converts to its two GBK bytes.
    EXPECT_EQ(std::string("?|?|\xD6\xD0"), odd.GetContent());
}

TEST_F(MyXMLTest, NestingLimit)
{
    Write("ten.xml", Nested(10));
    Write("eleven.xml", Nested(11));
    CMyXML ten("ten.xml", false, false);
    ASSERT_TRUE(ten.IsValid());
    // The names lead from the root, n0, down to the ninth element; the tenth is then read relative
    // to it.
    const CMyXML* n8 = ten.FindNode("n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8");
    ASSERT_NE(nullptr, n8);
    // A null root name skips the check of the node's own name, so the lookup starts directly with
    // its children.
    EXPECT_EQ("x", n8->GetNodeContentStr(nullptr, "n9"));

    CMyXML eleven("eleven.xml", false, false);
    EXPECT_FALSE(eleven.IsValid());
    // Levels in the message count from 0: n0 is level 0 and n9 is level 9, so n10, the eleventh
    // element, is the first one over the limit.
    EXPECT_NE(std::string::npos, Log().find("CallLevel(10) > MaxNodeLevel(9)")) << Log();
    EXPECT_EQ(nullptr, eleven.FindNode(nullptr));

    // Writing refuses the same depth, and the file on disk stays as it was.
    CMyXML deep("n0");
    CMyXML* node = &deep;
    // Ten children below n0 make eleven levels. Building such a tree in memory works; the refusal
    // comes on saving.
    for (int i = 1; i <= 10; ++i) node = node->GetOrCreateNode(true, nullptr, nullptr, ("n" + std::to_string(i)).c_str());
    const std::string before = Read(bin + "/ten.xml");
    EXPECT_FALSE(deep.SaveToFile((bin + "/ten.xml").c_str()));
    EXPECT_EQ(before, Read(bin + "/ten.xml"));
}

TEST_F(MyXMLTest, DuplicateChildrenKeepFileOrder)
{
    Write("g.xml", "<r><Group id=\"1\">a</Group><Other/><Group id=\"2\">b</Group></r>");
    CMyXML doc("g.xml", false, false);
    ASSERT_TRUE(doc.IsValid());
    // Of several children with the same name, a lookup by name finds the first.
    EXPECT_EQ("a", doc.GetNodeContentStr("r", "Group"));
    std::vector<CMyXML> groups;
    doc.GetChildNodes(groups, "Group", "r");
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ("1", groups[0].GetAttrStr("id", nullptr));
    EXPECT_EQ("2", groups[1].GetAttrStr("id", nullptr));
    std::vector<CMyXML> all;
    // An empty child name selects the children whatever they are called.
    doc.GetChildNodes(all, "", "r");
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ("Other", all[1].GetName());
    // Order counts from 0 across differently named siblings, so the second Group, the third child,
    // has order 2.
    EXPECT_EQ(2, all[2].GetOrder());
    EXPECT_EQ(nullptr, doc.FindNode("wrongroot", "Group"));
}

// Any root name given, the empty one too, must be the document element's name; only null skips it.
TEST_F(MyXMLTest, RootNameIsCheckedUnlessNull)
{
    Write("root.xml", "<r><Group>a</Group></r>");
    CMyXML doc("root.xml", false, false);
    ASSERT_TRUE(doc.IsValid());
    const struct {
        const char* root;
        bool found;
    } cases[] = {{nullptr, true}, {"r", true}, {"", false}, {"wrongroot", false}};
    for (const auto& c : cases) {
        const char* label = c.root ? c.root : "(null)";
        EXPECT_EQ(c.found, doc.FindNode(c.root, "Group") != nullptr) << label;
        EXPECT_EQ(c.found ? "a" : "", doc.GetNodeContentStr(c.root, "Group")) << label;
        // With false as its first argument this only looks up, so the document stays the same from
        // case to case.
        EXPECT_EQ(c.found, doc.GetOrCreateNode(false, nullptr, c.root, "Group") != nullptr) << label;
        // SetNode changes its object on success, so it works on a copy and the next case still
        // finds one child.
        CMyXML copy(doc);
        EXPECT_EQ(c.found, copy.SetNode(CMyXML("x"), c.root)) << label;
        EXPECT_EQ("r", copy.GetName()) << label;
    }
}

TEST_F(MyXMLTest, AttributesAndBrokenChildren)
{
    Write("a.xml",
          "<?xml version=\"1.0\"?><r  x = \"1 \"  y='a b' z=plain w=\"first\" w=\"second\" =\"noname\" q=\"1\"/>");
    CMyXML doc("a.xml", false, false);
    ASSERT_TRUE(doc.IsValid()) << Log();
    // The blank inside the quotes is trimmed: "1 " is read as "1".
    EXPECT_EQ("1", doc.GetAttrStr("x", "r"));
    EXPECT_EQ("a b", doc.GetAttrStr("y", "r"));
    EXPECT_EQ("plain", doc.GetAttrStr("z", "r"));
    // When an attribute is repeated, the first value stays.
    EXPECT_EQ("first", doc.GetAttrStr("w", "r"));
    EXPECT_EQ("1", doc.GetAttrStr("q", "r"));
    // x, y, z, w and q remain; the second w and the value without a name are passed over without
    // failing the load.
    EXPECT_EQ(5u, doc.GetAttributes().size());
    // Starts with a value to show that a failed lookup clears the output and does not leave the
    // old text in it.
    std::string v = "stale";
    EXPECT_FALSE(doc.GetAttr("missing", v, "r"));
    EXPECT_EQ("", v);

    // A child closed by the wrong name is dropped; its parent still loads.
    Write("b.xml", "<r><b>1</c><d>2</d>text\r\nmore</r>");
    CMyXML broken("b.xml", false, false);
    ASSERT_TRUE(broken.IsValid()) << Log();
    EXPECT_EQ(nullptr, broken.FindNode("r", "b"));
    EXPECT_EQ("2", broken.GetNodeContentStr("r", "d"));
    // The dropped child uses up no number, so d becomes the first child with order 0.
    EXPECT_EQ(0, broken.FindNode("r", "d")->GetOrder());
    EXPECT_EQ("text\r\nmore", broken.GetContent());
}

// Missing, empty, truncated and binary files: an invalid document, a log line, nothing else on disk.
TEST_F(MyXMLTest, BadFiles)
{
    struct Case {
        const char* name;
        const char* bytes; // null: no file
        // The length is passed separately because the binary sample contains zero bytes, at which
        // a plain C string would end. Its literal is split after \x7F because the E that follows
        // would otherwise be read as another hex digit.
        size_t len;
        const char* logged;
    } cases[] = {
        {"missing.xml", nullptr, 0, kGbkCannotOpen},
        {"empty.xml", "", 0, kGbkNotFromLt},
        {"truncated.xml", "<platform><RunMode>2</RunMode><Option><Rec", 42, kGbkParseFailed},
        {"unclosed.xml", "<platform><RunMode>2</RunMode>", 30, kGbkParseFailed},
        {"binary.xml", "\x7F" "ELF\x02\x01\x00<a>\x00\xFF\xFE", 12, kGbkParseFailed},
        {"bom-only.xml", "\xEF\xBB\xBF", 3, kGbkParseFailed},
        {"folder.xml", nullptr, 0, kGbkCannotOpen},
    };
    // A folder under the requested name exists but cannot be read as a file; it must be logged
    // like a missing one.
    ASSERT_EQ(0, mkdir((bin + "/folder.xml").c_str(), 0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes) Write(c.name, std::string(c.bytes, c.len));
        // The tree and the line count are taken before the load, so that each case is compared
        // with its own starting point.
        const auto tree = Tree(root);
        const int lines = LogLines();
        CMyXML doc(c.name, false, false);
        EXPECT_FALSE(doc.IsValid());
        EXPECT_EQ(lines + 1, LogLines());
        EXPECT_NE(std::string::npos, Log().rfind(c.logged));
        EXPECT_EQ(nullptr, doc.FindNode(nullptr));
        // An invalid document refuses to be saved, and the tree comparison below proves that no
        // out.xml was left behind.
        EXPECT_FALSE(doc.SaveToFile((bin + "/out.xml").c_str()));
        auto after = Tree(root);
        auto expected = tree;
        // The log and its folders may first appear during a case. Removing them from both sets
        // excuses these three paths and nothing else.
        for (const char* log : {"/bin/log_Quillmarsh", "/bin/log_Quillmarsh/log", "/bin/log_Quillmarsh/log/myxml-20240305.log"}) {
            after.erase(log);
            expected.erase(log);
        }
        EXPECT_EQ(expected, after);
    }
    EXPECT_NE(std::string::npos, Log().find(std::string(kGbkNotFromLt) + " Off=0 StartOff=0 EndOff=0 CallLevel=0"));

    // Accepting a missing file does not extend to an unusable name: the empty name and the path of
    // 1100 characters below stay invalid.
    CMyXML empty("missing.xml", false, true);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ("", empty.GetName());
    CMyXML noName("", false, true);
    EXPECT_FALSE(noName.IsValid());
    CMyXML tooLong(std::string(1100, 'a').c_str(), true, true);
    EXPECT_FALSE(tooLong.IsValid());
}

TEST_F(MyXMLTest, SavedBytesAndRoundTrip)
{
    CMyXML doc("root");
    CMyXML e("e", "x");
    e.SetAttr("a", "1");
    ASSERT_TRUE(doc.SetNode(e, "root"));
    ASSERT_TRUE(doc.SetNode(CMyXML("empty"), "root"));
    // Sub does not exist yet; SetNode creates the step and places the new node beneath it.
    ASSERT_TRUE(doc.SetNode(CMyXML("deep", "y"), "root", "Sub"));
    const std::string path = bin + "/saved.xml";
    ASSERT_TRUE(doc.SaveToFile(path.c_str()));
    // Fixes the layout byte for byte: one tab per level, CR LF line ends, a blank after each
    // attribute, and a childless, textless element written as "<empty />".
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
              "<root>\r\n"
              "\t<e a=\"1\" >x</e>\r\n"
              "\t<empty />\r\n"
              "\t<Sub>\r\n"
              "\t\t<deep>y</deep>\r\n"
              "\t</Sub>\r\n"
              "</root>\r\n",
              Read(path));

    // Values holding markup, quotes, slashes and GBK text read back unchanged.
    const std::vector<std::string> values = {
        "a<b>&c", "say \"hi\" it's", "x//y // z", "tcp://1.2.3.4:80", "&amp; stays", std::string(kGbkZhongGuo) + "&",
        "&#47;", "/", "//", "line1\r\nline2",
    };
    CMyXML tricky("root");
    for (size_t i = 0; i < values.size(); ++i) {
        // Each value is stored both as content and as an attribute. Texts such as "&amp; stays"
        // and "&#47;" already look like references, so the writer has to escape their ampersand or
        // the reader would decode them into something else.
        CMyXML v(("v" + std::to_string(i)).c_str(), values[i].c_str());
        v.SetAttr("attr", values[i].c_str());
        tricky.SetNode(v, nullptr);
    }
    ASSERT_TRUE(tricky.SaveToFile(path.c_str()));
    CMyXML back(path.c_str(), true, false);
    ASSERT_TRUE(back.IsValid()) << Log();
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string name = "v" + std::to_string(i);
        EXPECT_EQ(values[i], back.GetNodeContentStr("root", name.c_str())) << i;
        EXPECT_EQ(values[i], back.GetAttrStr("attr", "root", name.c_str())) << i;
    }
    // Reading the saved file and saving it again gives the same bytes.
    const std::string first = Read(path);
    // Save writes to the path the document was loaded from, so the comparison checks that a second
    // pass changes nothing.
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(first, Read(path));
}

// The tree as one text: name, attributes, content and children in document order.
std::string Dump(const CMyXML& node)
{
    std::string s = "<" + node.GetName();
    for (const auto& a : node.GetAttributes()) s += " [" + a.first + "]=[" + a.second + "]";
    s += ">" + node.GetContent();
    std::vector<CMyXML> children;
    // With null for both names the direct children come back in order, and the recursion brings in
    // the levels below.
    node.GetChildNodes(children, nullptr, nullptr);
    for (const CMyXML& c : children) s += Dump(c);
    return s + "</>";
}

// Names and texts written, as an element's name and as an attribute's, read back the same; a
// name that would not is refused by the writer and the file keeps what it held.
TEST_F(MyXMLTest, NamesAndTextsReadBackOrAreRefused)
{
    const std::string gbk = kGbkZhongGuo;
    const struct {
        const char* label;
        std::string name, text;
        bool element, attribute;  // whether the name is written in that use
    } cases[] = {
        {"plain", "Server", "tcp://1.2.3.4:80", true, true},
        {"dashes", "a--b", "x -- y <!-- z -->", true, true},
        {"quotes", "q\"'x'", "say \"hi\" it's", true, true},
        {"markup", "a<b&c;", "a<b>&amp;c", true, true},
        {"GBK", gbk, gbk + "//" + gbk, true, true},
        {"one slash", "a/b", "/", true, true},
        {"an address", "http://h", "//", true, true},
        {"two slashes", "a//b", "x//y", false, false},
        {"an address and two slashes", "tcp://a//b", "t", false, false},
        {"leading slash", "/a", "t", false, true},
        {"trailing slash", "a/", "t", false, true},
        {"blank inside", "a b", "t", false, true},
        {"equals sign", "a=b", "t", true, false},
        {"greater-than", "a>b", "t", false, false},
        {"blank at the end", "a ", "t", false, false},
        {"line break", "a\r\nb", "t", false, true},
        {"blank beside a line break", "a \nb", "t", false, false},
    };
    const std::string path = bin + "/names.xml";
    const std::string before = "<?xml version=\"1.0\"?>\r\n<old />\r\n";
    for (const auto& c : cases) {
        for (bool asElement : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (asElement ? " as an element" : " as an attribute"));
            CMyXML doc("r");
            // The name under test goes either on the element or on its attribute, with a harmless
            // name in the other place, so a refusal can be pinned on one use.
            CMyXML node(asElement ? c.name.c_str() : "e", c.text.c_str());
            ASSERT_TRUE(node.SetAttr(asElement ? "a" : c.name.c_str(), c.text.c_str()));
            // Setting accepts all of these names; whether a name can be written is decided only
            // when the document is saved.
            ASSERT_TRUE(doc.SetNode(node, "r"));
            // The file gets known contents before each attempt, so a refused save can be shown to
            // have left them untouched.
            Write("names.xml", before);
            const bool written = asElement ? c.element : c.attribute;
            ASSERT_EQ(written, doc.SaveToFile(path.c_str())) << Read(path);
            if (!written) {
                EXPECT_EQ(before, Read(path));
                continue;
            }
            CMyXML back(path.c_str(), true, false);
            ASSERT_TRUE(back.IsValid()) << Read(path) << Log();
            EXPECT_EQ(Dump(doc), Dump(back)) << Read(path);
        }
    }
    // A document without a name is not written either.
    Write("names.xml", before);
    EXPECT_FALSE(CMyXML("").SaveToFile(path.c_str()));
    EXPECT_EQ(before, Read(path));
}

// Whatever the reader takes from a file, saved and read again, gives the same tree; names that
// would not survive the writer are refused on reading: such an element is dropped like a broken
// child (a broken document element fails the load), such an attribute passed over.
TEST_F(MyXMLTest, WhatTheReaderTakesReadsBackAfterSaving)
{
    const std::string gbk = kGbkZhongGuo;
    const struct {
        const char* label;
        std::string bytes;
        std::string tree;  // empty: the document does not load
    } cases[] = {
        {"an attribute named // in quotes", "<' //='/>", "<'></>"},
        {"an element name holding // in quotes", "<r><x'//'>1</x'//'><y>2</y></r>", "<r><y>2</></>"},
        {"an attribute name holding // in quotes", "<r a'//'b=\"1\" c=\"2\"/>", "<r [c]=[2]></>"},
        {"element names ending in a slash", "<r><a/ >x</a/><b/ /><c>3</c></r>", "<r><c>3</></>"},
        {"an element name starting with a slash", "<r>< /c /><d/></r>", "<r><d></></>"},
        {"a document element starting with a slash", "< /x>t</ /x>", ""},
        {"an address as a name", "<r><tcp://h>2</tcp://h><e ftp://f=\"1\"/></r>",
         "<r><tcp://h>2</><e [ftp://f]=[1]></></>"},
        // One element a line: a quote in a name pairs with the next quote of its line.
        {"dashes, quotes, markup and GBK",
         "<r>\r\n<a--b k\"q=\"v&amp;\" n<m='x'>t</a--b>\r\n<e&f/>\r\n<" + gbk + " " + gbk + "=\"" + gbk +
             "//\">&lt;&amp;</" + gbk + ">\r\n</r>",
         "<r><a--b [k\"q]=[v&] [n<m]=[x]>t</><e&f></><" + gbk + " [" + gbk + "]=[" + gbk + "//]><&</></>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write("in.xml", c.bytes);
        CMyXML doc("in.xml", false, false);
        // An empty expected tree stands for a load that must fail, as when the document element
        // itself has a refused name.
        ASSERT_EQ(!c.tree.empty(), doc.IsValid()) << Log();
        if (c.tree.empty()) continue;
        // Checks the first reading against the table before the round trip; otherwise the same
        // mistake in both readings would cancel out.
        EXPECT_EQ(c.tree, Dump(doc));
        const std::string path = bin + "/out.xml";
        ASSERT_TRUE(doc.SaveToFile(path.c_str()));
        CMyXML back(path.c_str(), true, false);
        ASSERT_TRUE(back.IsValid()) << Read(path) << Log();
        EXPECT_EQ(Dump(doc), Dump(back)) << Read(path);
        const std::string first = Read(path);
        // Goes back to out.xml, where this document was loaded from; in.xml is not written again.
        ASSERT_TRUE(back.Save());
        EXPECT_EQ(first, Read(path));
    }
}

// Blanks the reader trims (at both ends of a value, at both ends of each of its lines) are
// written as character references and read back.
TEST_F(MyXMLTest, BlanksAtEndsAndLineBreaksRoundTrip)
{
    // Covers blanks at the ends, values made only of blanks, and blanks next to a line break,
    // where trimming each line would otherwise eat them: "a  \nb" would come back as "a\nb".
    const std::vector<std::string> values = {
        " b", "c ", "\tx\t", " ", "\r\n", "\nlead", "trail\r\n", "a\r\n    indented", "a  \nb", "a\n\t\n\tb",
        "in  side", "t\tab", " \t\r\n mixed \r\n\t ",
    };
    CMyXML doc("root");
    for (size_t i = 0; i < values.size(); ++i) {
        CMyXML v(("v" + std::to_string(i)).c_str(), values[i].c_str());
        v.SetAttr("x", values[i].c_str());
        doc.SetNode(v, nullptr);
    }
    const std::string path = bin + "/blanks.xml";
    ASSERT_TRUE(doc.SaveToFile(path.c_str()));
    CMyXML back(path.c_str(), true, false);
    ASSERT_TRUE(back.IsValid()) << Log();
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string name = "v" + std::to_string(i);
        EXPECT_EQ(values[i], back.GetNodeContentStr("root", name.c_str())) << i;
        EXPECT_EQ(values[i], back.GetAttrStr("x", "root", name.c_str())) << i;
    }
    // Blanks inside a line stay as they are.
    const std::string saved = Read(path);
    // Item 10 is "in  side"; its two inner blanks are written plainly, in content and attribute
    // alike.
    EXPECT_NE(std::string::npos, saved.find("<v10 x=\"in  side\" >in  side</v10>")) << saved;
    // A blank at the start becomes &#32;, which the reader decodes without trimming it.
    EXPECT_NE(std::string::npos, saved.find("<v0 x=\"&#32;b\" >&#32;b</v0>")) << saved;
}

TEST_F(MyXMLTest, SetNodeMovesToTheEnd)
{
    Write("s.xml", "<cfg><Server>old</Server><Proxy/><Server>second</Server><Log/></cfg>");
    CMyXML doc("s.xml", false, false);
    ASSERT_TRUE(doc.IsValid());
    // The first Server is removed and the new one is appended after Log, while the second Server
    // keeps its place. A caller that depends on sibling order has to expect this move.
    ASSERT_TRUE(doc.SetNodeAndSave(CMyXML("Server", "new"), "cfg"));
    CMyXML back("s.xml", false, false);
    std::vector<std::pair<std::string, std::string>> kids;
    back.GetAllChildNodes(kids, "cfg");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Proxy", ""}, {"Server", "second"}, {"Log", ""}, {"Server", "new"}};
    EXPECT_EQ(expected, kids);
    EXPECT_FALSE(doc.SetNode(CMyXML("x"), "wrongroot"));
    EXPECT_FALSE(CMyXML("n").SetNodeAndSave(CMyXML("x"), nullptr)); // no file name

    // A document without a name takes the root name on creation.
    CMyXML empty("missing.xml", false, true);
    CMyXML* parent = nullptr;
    // Creates the missing steps Test and LogThreadID in one call and reports Test, the direct
    // parent of the returned node, through the second argument.
    CMyXML* made = empty.GetOrCreateNode(true, &parent, "platform", "Test", "LogThreadID");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("platform", empty.GetName());
    EXPECT_EQ(empty.FindNode("platform", "Test"), parent);
    EXPECT_EQ(nullptr, empty.GetOrCreateNode(false, &parent, "platform", "Nope"));
    // A failed lookup resets the parent pointer, which still held Test from the call before.
    EXPECT_EQ(nullptr, parent);
}

TEST_F(MyXMLTest, SaveFailuresChangeNothing)
{
    CMyXML doc("root", "text");
    const int lines = LogLines();
    // Saving does not create missing folders, as the check on the next line confirms.
    EXPECT_FALSE(doc.SaveToFile((bin + "/no/such/folder/x.xml").c_str()));
    EXPECT_FALSE(Exists(bin + "/no"));
    // A plain file where the path needs a folder is the second way to fail; its contents must
    // survive.
    Write("plainfile", "data");
    EXPECT_FALSE(doc.SaveToFile((bin + "/plainfile/x.xml").c_str()));
    EXPECT_EQ("data", Read(bin + "/plainfile"));
    // One log line for each of the two refused saves.
    EXPECT_EQ(lines + 2, LogLines());
    EXPECT_NE(std::string::npos, Log().rfind(kGbkCannotCreate));

    // Root is not held back by permission bits, so these saves would succeed and the checks would
    // be meaningless.
    if (geteuid() != 0) {
        const std::string ro = bin + "/ro";
        ASSERT_EQ(0, mkdir(ro.c_str(), 0755));
        Write("ro/keep.xml", "<keep/>");
        // Takes away write permission on the folder, not on keep.xml itself, and saving over the
        // existing file is still expected to fail.
        chmod(ro.c_str(), 0555);
        EXPECT_FALSE(doc.SaveToFile((ro + "/keep.xml").c_str()));
        EXPECT_FALSE(doc.SaveToFile((ro + "/new.xml").c_str()));
        // Write permission comes back before the checks, as TearDown could not delete the files in
        // this folder without it.
        chmod(ro.c_str(), 0755);
        EXPECT_EQ("<keep/>", Read(ro + "/keep.xml"));
        EXPECT_FALSE(Exists(ro + "/new.xml"));
    }
}

TEST_F(MyXMLTest, TypedReading)
{
    Write("t.xml",
          "<platform>"
          "<B><True>TRUE</True><Yes>yes</Yes><One>1</One><Zero>0</Zero><Spaced> 1</Spaced></B>"
          "<I><Neg>-12</Neg><Minus>-</Minus><Tail>12abc</Tail><Word>abc</Word><Empty></Empty></I>"
          "<TradeParam><WithdrawQuotaFactor>0.65</WithdrawQuotaFactor></TradeParam>"
          "</platform>");
    CMyXML doc("t.xml", false, false);
    ASSERT_TRUE(doc.IsValid());
    EXPECT_TRUE(GetXmlBool(doc, "platform", "B", "True"));
    // "yes" does not count as true: of the values here, "TRUE" and "1" do, and a missing node
    // reads as false.
    EXPECT_FALSE(GetXmlBool(doc, "platform", "B", "Yes"));
    EXPECT_TRUE(GetXmlBool(doc, "platform", "B", "One"));
    EXPECT_FALSE(GetXmlBool(doc, "platform", "B", "Zero"));
    EXPECT_TRUE(GetXmlBool(doc, "platform", "B", "Spaced")); // content loses its blanks
    EXPECT_FALSE(GetXmlBool(doc, "platform", "B", "Missing"));

    // Leading digits are enough, so "12abc" gives 12. Without a digit, as in "-", "abc" or an
    // empty node, the default 7 is returned, just as for a missing node.
    const struct {
        const char* name;
        int32_t expected;
    } ints[] = {{"Neg", -12}, {"Minus", 7}, {"Tail", 12}, {"Word", 7}, {"Empty", 7}, {"Missing", 7}};
    for (const auto& c : ints) EXPECT_EQ(c.expected, GetXmlIntDef(doc, "platform", 7, "I", c.name)) << c.name;

    int n = -1;
    EXPECT_TRUE(GetXmlInt(n, doc, "platform", "I", "Tail"));
    EXPECT_EQ(12, n);
    // Without a default, a missing node is reported by the return value and the output is set to
    // 0, not left at 12.
    EXPECT_FALSE(GetXmlInt(n, doc, "platform", "I", "Missing"));
    EXPECT_EQ(0, n);

    EXPECT_DOUBLE_EQ(0.65, ReadWithdrawQuotaFactor(doc, 0.8));
    // Under another root name the factor is not found, so the caller's fallback comes back.
    EXPECT_DOUBLE_EQ(0.8, ReadWithdrawQuotaFactor(CMyXML("other"), 0.8));

    Write("u.xml", "<update><ReplaceFiles><F>a.exe</F><G>b.dll</G><F>c.txt</F></ReplaceFiles></update>");
    std::vector<std::string> files;
    ReadReplaceFiles(CMyXML("u.xml", false, false), files);
    // The contents are collected in document order whatever the children are called: F, G and F
    // again.
    EXPECT_EQ((std::vector<std::string>{"a.exe", "b.dll", "c.txt"}), files);
}

} // namespace
