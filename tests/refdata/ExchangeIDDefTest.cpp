/*
 * Checks how an XML file becomes a list of exchange ids, by running a table of file texts through
 * CExchangeIDDef. Each case gets its own temporary directory, builds the object from the path
 * there and compares the list it hands out. The cases separate two outcomes that are easily
 * confused: a file without a usable ExchangeIDs element gives the built-in defaults, while one
 * whose entries are all rejected gives an empty list.
 */
#include "terminal/refdata/ExchangeIDDef.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

// The order counts, since the vectors are compared element by element.
const Texts kDefaults = {"SHFE", "CZCE", "DCE", "CFFEX", "INE", "SSE", "SZSE"};

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/exchangeiddef.XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path + "'";
        (void)system(cmd.c_str());
    }
    // Binary mode and the explicit size keep the \r\n of the texts unchanged; an empty text still
    // creates a file, unlike the missing case.
    std::string Write(const std::string& text) {
        std::string file = path + "/exchangeiddef.xml";
        FILE* f = fopen(file.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return file;
    }
};

TEST(ExchangeIDDef, FileCases) {
    const struct {
        const char* name;
        const char* text;  // nullptr: no file
        Texts want;
    } cases[] = {
        {"missing", nullptr, kDefaults},
        {"empty", "", kDefaults},
        {"not XML", "<root><ExchangeIDs><ExchangeID source=\"future\">SHFE</Exchange", kDefaults},
        {"accepted in document order, any root name",
         "<anything>\r\n <ExchangeIDs>\r\n  <ExchangeID source=\"future\" name=\"a\">DCE</ExchangeID>\r\n"
         "  <ExchangeID source=\"stock\">SSE</ExchangeID>\r\n </ExchangeIDs>\r\n</anything>\r\n",
         {"DCE", "SSE"}},
        {"duplicates kept at both places",
         "<root><ExchangeIDs><ExchangeID source=\"future\">SHFE</ExchangeID>"
         "<ExchangeID source=\"future\">DCE</ExchangeID><ExchangeID source=\"future\">SHFE</ExchangeID>"
         "</ExchangeIDs></root>",
         {"SHFE", "DCE", "SHFE"}},
        {"without text or source skipped",
         "<root><ExchangeIDs><ExchangeID source=\"future\"></ExchangeID><ExchangeID>CZCE</ExchangeID>"
         "<ExchangeID source=\"future\">INE</ExchangeID></ExchangeIDs></root>",
         {"INE"}},
        {"none accepted: empty, no defaults",
         "<root><ExchangeIDs><ExchangeID>SHFE</ExchangeID><ExchangeID name=\"x\">DCE</ExchangeID>"
         "</ExchangeIDs></root>",
         {}},
        {"ExchangeIDs one level too deep",
         "<root><exchanges><ExchangeIDs><ExchangeID source=\"future\">SHFE</ExchangeID></ExchangeIDs>"
         "</exchanges></root>",
         kDefaults},
        {"root named ExchangeIDs",
         "<ExchangeIDs><ExchangeID source=\"future\">SHFE</ExchangeID></ExchangeIDs>", kDefaults},
        {"ExchangeIDs without children", "<root><ExchangeIDs/></root>", kDefaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = c.text ? dir.Write(c.text) : dir.path + "/exchangeiddef.xml";
        CExchangeIDDef def(file, true);
        // The leftover entry proves that the call replaces the contents: if it only appended,
        // "stale" would remain, even where an empty list is expected.
        Texts out = {"stale"};
        def.GetExchangeIDList(out);
        EXPECT_EQ(c.want, out);
    }
}

}  // namespace
