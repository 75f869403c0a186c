// The framed packet and the version texts of the update client.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/app/UpdateDescription.h"
#include "terminal/app/UpdatePacket.h"
#include "tests/app/UpdateServerKit.h"

using namespace qmupd;

namespace {

// Checks how the update client writes and reads its frames, compares version texts and parses a
// description, without a server or a client thread. U32 spells a number as four bytes, lowest
// first, so U32(10) is 0A 00 00 00, and the frame tests use it both to state expected fields and
// to damage a length. Receive feeds ConsumePackets a growing buffer the way a socket would. The
// description test writes each text to a file in a temporary folder, because the parser takes a
// path.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The receive step: bytes arrive in reads, frames are handled and consumed, the rest stays.
std::vector<std::string> Receive(const std::vector<std::string>& reads) {
    std::vector<std::string> names;
    std::string buf;
    for (const std::string& r : reads) {
        buf += r;
        // The result counts bytes from the front of buf. Erasing just those keeps a partial frame
        // for the next read: 30 bytes of a 61-byte frame stay until the other 31 arrive.
        const int32_t used = ConsumePackets(
            buf.data(), static_cast<int32_t>(buf.size()), [] { return true; },
            [&](const char* frame, int32_t len) { names.emplace_back(frame + kPacketHeadSize, len); });
        buf.erase(0, static_cast<size_t>(used));
    }
    return names;
}

} // namespace

TEST(UpdatePacket, RequestFrameOfATenByteName) {
    const std::string name = "0123456789";
    // Prefilled with 0x55 so that the zero fields checked below must have been written by
    // WritePacket; a zeroed buffer would pass without that.
    std::vector<char> frame(name.size() + kPacketExtraSize, '\x55');
    WritePacket(frame.data(), UPDATE_CMD_REQUEST, name.data(), static_cast<int32_t>(name.size()));
    const std::string f(frame.begin(), frame.end());
    // A 52-byte head, the 10-byte name and a 4-byte tail make 66, so the tail starts at offset 62.
    ASSERT_EQ(66u, f.size());
    EXPECT_EQ(U32(0x7CAB5CAA), f.substr(0, 4));
    EXPECT_EQ(U32(10), f.substr(4, 4));
    EXPECT_EQ(U32(0), f.substr(8, 4));
    EXPECT_EQ(U32(0x7FFF0101), f.substr(16, 4));
    EXPECT_EQ(std::string(28, '\0'), f.substr(20, 28));
    EXPECT_EQ(name, f.substr(52, 10));
    EXPECT_EQ(U32(0xBA55CA81), f.substr(62, 4));
    int32_t size = 0;
    EXPECT_TRUE(IsCompletePacket(f.data(), 66, &size));
    EXPECT_EQ(66, size);
}

TEST(UpdatePacket, ReadingFramesFromReads) {
    const std::string a = MakePacket(UPDATE_CMD_FILE, "first");
    const std::string b = MakePacket(UPDATE_CMD_FILE, "second");
    std::string negative = a;
    // As a signed 32-bit number this length is -16.
    negative.replace(4, 4, U32(0xFFFFFFF0));
    std::string huge = a.substr(0, 52);
    // The length is 2147483637. Adding the 56 bytes of head and tail passes INT_MAX, so a size
    // computed in 32 bits would wrap to a negative number.
    huge.replace(4, 4, U32(INT_MAX - 10));
    // In the split case the second read carries 60 of the 62 bytes of b, so b lacks the end of its
    // tail and only "first" is handled.
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> handled;
    } cases[] = {
        {"two frames in one read", {a + b}, {"first", "second"}},
        {"one frame over two reads", {a.substr(0, 30), a.substr(30) + b.substr(0, 60)}, {"first"}},
        {"three garbage bytes first", {"xyz" + a}, {"first"}},
        {"negative length skipped byte by byte", {negative + b}, {"second"}},
        {"length near the limit stays incomplete", {huge + std::string(100, '\0')}, {}},
        {"wrong tail", {a.substr(0, a.size() - 1) + "Z" + b}, {"second"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.handled, Receive(c.reads)) << c.what;

    int32_t size = 0;
    EXPECT_FALSE(IsCompletePacket(huge.data(), static_cast<int32_t>(huge.size()), &size));
    // A huge length is not a bad start, merely a frame whose rest has not come; the reader waits
    // instead of skipping.
    EXPECT_FALSE(IsBadPacketStart(huge.data(), static_cast<int32_t>(huge.size())));
    // Eight bytes, the mark and the length, are enough to reject a negative length, while three
    // bytes of a good mark must be left to grow. An empty buffer counts as bad.
    EXPECT_TRUE(IsBadPacketStart(negative.data(), 8));
    EXPECT_FALSE(IsBadPacketStart(a.data(), 3));
    EXPECT_TRUE(IsBadPacketStart(nullptr, 0));
}

TEST(UpdateVersion, ComparingAndFormatting) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1.2.3.4", "1.2.3.10", -1}, {"1.2.3.4", "1.2.3.4", 0},   {"1.3.0.0", "1.2.4.0", 1},
        {"1,2,3,4", "1.2.3.4", 0},   {"", "0.0.0.1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, CompareVersion(c.a, c.b)) << c.a << " vs " << c.b;
    EXPECT_EQ("1.2.3.4", FormatVersion("1,2,3,4"));
    EXPECT_EQ("1.2.0.0", FormatVersion("1.2"));
}

TEST(UpdateDescription, ParsingCases) {
    const std::string dir = qmtest::MakeTempDir() + "/";
    const std::string digest(64, 'a');
    auto xml = [&](const std::string& inner) { return "<update>" + inner + "</update>"; };
    const std::string head = "<version>1.2.3.10</version><version_min>1.0</version_min>"
                             "<version_svrpath>ver2</version_svrpath>";
    // a.dll is listed twice and after b.exe, so the expected count is 2, not 3.
    const std::string files = "<ReplaceFiles><f sha256=\"" + digest + "\">b.exe</f><f sha256=\"" + digest +
                              "\">a.dll</f><f sha256=\"" + digest + "\">a.dll</f></ReplaceFiles>";
    struct Case {
        const char* what;
        std::string text;
        bool parsed;
        size_t files;
    } cases[] = {
        {"complete", xml(head + "<note>n</note>" + files), true, 2},
        {"empty note accepted", xml(head + "<note></note>" + files), true, 2},
        {"missing note", xml(head + files), false, 0},
        {"missing version_min", xml("<version>1</version><version_svrpath>v</version_svrpath><note/>" + files),
         false, 0},
        {"not xml", "this is no description", false, 0},
        {"no files", xml(head + "<note/>"), true, 0},
        {"file without digest", xml(head + "<note/><ReplaceFiles><f>a.dll</f></ReplaceFiles>"), false, 0},
        {"file outside the folder",
         xml(head + "<note/><ReplaceFiles><f sha256=\"" + digest + "\">..\\evil.dll</f></ReplaceFiles>"), false, 0},
        {"absolute folder",
         xml("<version>1</version><version_min>1</version_min><version_svrpath>/etc</version_svrpath><note/>" +
             files),
         false, 0},
        {"drive letter", xml(head + "<note/><ReplaceFiles><f sha256=\"" + digest + "\">c:\\x</f></ReplaceFiles>"),
         false, 0},
    };
    for (const Case& c : cases) {
        qmtest::WriteFileBytes(dir + "d.xml", c.text);
        // A fresh object for each case, so files from an earlier description cannot be counted. A
        // rejected description must also leave Files empty, even where it listed valid ones.
        UpdateDescription d;
        d.ParseVersionXml(dir + "d.xml");
        EXPECT_EQ(c.parsed, d.Parsed) << c.what;
        EXPECT_EQ(c.files, d.Files.size()) << c.what;
    }
    qmtest::WriteFileBytes(dir + "d.xml", xml(head + "<note>n</note>" + files));
    UpdateDescription d;
    d.ParseVersionXml(dir + "d.xml");
    ASSERT_EQ(2u, d.Files.size());
    // Files is ordered by server path, which puts a.dll first although b.exe was listed before it.
    // The key keeps the server's backslash; UpdateLocalPath turns it into a slash below "update/".
    EXPECT_EQ("ver2\\a.dll", d.Files.begin()->first);
    EXPECT_EQ(dir + "update/ver2/a.dll", UpdateLocalPath(dir, d.Files.begin()->first));
}
