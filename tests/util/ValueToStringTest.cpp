#include <cfloat>
#include <clocale>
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

// The number-to-text cases on which the dialogs' form and this helper agree; they differ in
// the markers (positive infinity, not-a-number and the 0xCC fill give "0" there), the largest
// double (written in full there) and the int 0 ("0" there).
TEST(ValueToString, SharedCasesOfTheDialogs)
{
    struct Case {
        double value;
        int precision;
        const char* text;
    } doubles[] = {
        {1.5, 2, "1.5"},       {2.0, 2, "2"},          {100.0, 2, "100"},     {0.0, 2, "0"},
        {3.14159, 2, "3.14"},  {6.83, 4, "6.83"},      {1.23456, 4, "1.2346"}, {1.23456, 3, "1.23"},
        {-0.001, 2, "-0"},     {-2.5, 2, "-2.5"},
    };
    for (const Case& c : doubles) EXPECT_EQ(c.text, ValueToString<double>(c.value, c.precision)) << c.value;
    struct IntCase {
        int value;
        const char* text;
    } ints[] = {{-42, "-42"}, {2147483647, "2147483647"}, {-858993460, "-858993460"}};
    for (const IntCase& c : ints) EXPECT_EQ(c.text, ValueToString<int>(c.value, 2)) << c.value;
    // A decimal comma in the process locale changes nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ("1.5", ValueToString<double>(1.5, 2));
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
}
