/*
 * Checks that secret comparison covers length and every byte value, and that wiping leaves a
 * string empty but usable and a byte buffer zeroed.
 */
#include "terminal/util/SecretText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SecretEquals, WholeTextsOfAnyByte) {
    // The explicit length keeps the zero byte; from the literal alone the string would end after
    // "a".
    const std::string zero("a\0b", 3);
    struct Case {
        std::string a, b;
        bool equal;
    } const cases[] = {
        {"", "", true},          {"qm888888", "qm888888", true}, {"qm888888", "qm88888", false},
        {"qm88888", "qm888888", false}, {"qm888888", "qm888889", false}, {"", "x", false},
        {zero, zero, true},      {zero, "a", false},            {zero, std::string("a\0c", 3), false},
        {"\xff", "\x7f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + "|" + c.b);
        EXPECT_EQ(SecretEquals(c.a, c.b), c.equal);
        // Swapped arguments must agree, so a shorter text is tried on both sides.
        EXPECT_EQ(SecretEquals(c.b, c.a), c.equal);
    }
}

TEST(WipeString, LeavesAnEmptyTextThatStillWorks) {
    // The 100 characters exceed the usual in-object storage, so heap text is covered too.
    for (std::string s : {std::string(), std::string("short"), std::string(100, 'p')}) {
        WipeString(s);
        EXPECT_TRUE(s.empty());
        s = "again";
        EXPECT_EQ(s, "again");
    }
    char bytes[4] = {'a', 'b', 'c', 'd'};
    WipeBytes(bytes, sizeof bytes);
    for (char b : bytes) EXPECT_EQ(b, 0);
}

}  // namespace
