#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "terminal/util/ValueToString.h"

TEST(ValueToString, TrimsZerosAndPoint)
{
    struct Case {
        float value;
        const char* text;
    } floats[] = {
        {0.5f, "0.5"}, {1.0f, "1"}, {0.0f, "0"}, {0.333f, "0.33"}, {0.996f, "1"}, {10.0f, "10"},
        {std::numeric_limits<float>::infinity(), ""},
    };
    for (const Case& c : floats) EXPECT_EQ(ValueToString<float>(c.value), c.text) << c.value;
    EXPECT_EQ(ValueToString<float>(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_NE(ValueToString<float>(std::nanf("")).find("nan"), std::string::npos);

    EXPECT_EQ(ValueToString<double>(0.5, 2), "0.5");
    EXPECT_EQ(ValueToString<double>(1.23456, 4), "1.2346");
    EXPECT_EQ(ValueToString<double>(2.10, 4), "2.1");
    EXPECT_EQ(ValueToString<double>(DBL_MAX, 2), "");
    EXPECT_EQ(ValueToString<double>(-DBL_MAX, 4), "");
    EXPECT_EQ(ValueToString<int>(0), "");
    EXPECT_EQ(ValueToString<int>(-12), "-12");
}
