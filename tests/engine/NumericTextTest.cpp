/*
 * Checks that numeric text compares and converts by value. Exponent forms, padded decimals and
 * plain integers agree, and unreadable text counts as zero.
 */
#include "NumericText.h"

#include <gtest/gtest.h>

TEST(NumericText, ComparesByValue)
{
    struct Case
    {
        const char* text;
        bool isOne;
        int asInt;
    };
    const Case cases[] = {
        {"1E0", true, 1},   {"1", true, 1},           {" 1.0 ", true, 1},  {"0E0", false, 0},
        {"1E1", false, 10}, {"2.476E3", false, 2476}, {"4E0", false, 4},   {"", false, 0},
        {"yes", false, 0},  {"nan", false, 0},        {"-1E0", false, -1}, {"1e0", true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumericTextEquals(QString::fromLatin1(c.text), 1), c.isOne) << c.text;
        EXPECT_EQ(NumericTextToInt(QString::fromLatin1(c.text)), c.asInt) << c.text;
    }
    // A value beyond int's range is clamped to the largest int.
    EXPECT_EQ(NumericTextToInt(QStringLiteral("1E30")), std::numeric_limits<int>::max());
}
