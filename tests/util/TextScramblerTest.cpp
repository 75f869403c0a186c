/*
 * Checks a scrambler that replaces text byte by byte in place, and its inverse. Bytes from 32 up
 * are exchanged among themselves, control characters stay as they are, and the table from
 * GetUnscrambleTable undoes the exchange. Both functions get only a pointer, so the text ends at
 * its first zero byte.
 */
#include "terminal/util/TextScrambler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string Scrambled(std::string s) {
    ScrambleText(&s[0]);
    return s;
}

TEST(TextScrambler, CodeTableIsAPermutationAboveControlCharacters) {
    std::set<unsigned char> images;
    for (int c = 32; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        const unsigned char img = static_cast<unsigned char>(Scrambled(one)[0]);
        EXPECT_GE(img, 32) << c;
        images.insert(img);
    }
    // 224 is 256 - 32: as many different images as inputs, so no two bytes collide and the mapping
    // can be undone.
    EXPECT_EQ(images.size(), 224u);
    const unsigned char* inv = GetUnscrambleTable();
    EXPECT_EQ(inv, GetUnscrambleTable());
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(inv[c], 0) << c;
}

TEST(TextScrambler, RoundTripsAndKeepsControlCharacters) {
    std::string all;
    // Starts at 1 because a zero byte would end the text.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string cases[] = {
        all,
        "\r\n\t\r\n",
        "09:08:07.006 , [Send] instrument=rb2405 volume=3\tprice=3850",
        "\xd3\xc3\xbb\xa7\xb2\xd9\xd7\xf7",  // GBK text
        "",
    };
    for (const auto& t : cases) {
        const std::string s = Scrambled(t);
        ASSERT_EQ(s.size(), t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            const bool control = static_cast<unsigned char>(t[i]) < 32;
            EXPECT_EQ(static_cast<unsigned char>(s[i]) < 32, control) << i;
            if (control) {
                EXPECT_EQ(s[i], t[i]);
            }
        }
        // Only texts longer than 8 bytes must come out changed; the GBK case has exactly 8 and is
        // not held to this.
        if (t.size() > 8 && t != "\r\n\t\r\n") {
            EXPECT_NE(s, t);
        }
        std::string back = s;
        UnscrambleText(GetUnscrambleTable(), &back[0]);
        EXPECT_EQ(back, t);
    }
    ScrambleText(nullptr);
    UnscrambleText(GetUnscrambleTable(), nullptr);
}

} // namespace
