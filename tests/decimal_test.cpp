// SPDX-License-Identifier: GPL-2.0-or-later
// The decimal conversion shared by the command line and the thing file.
#include "base/decimal.h"

#include <gtest/gtest.h>

struct DecimalCase {
    const char *text;
    int value;
    int endOffset;   // where the number ended; 0 when there was none
};

TEST(Decimal, ConvertsLikeTheStandardConversionKeepingTheLow16Bits)
{
    const DecimalCase cases[] = {
        {"0", 0, 1},          {"42", 42, 2},        {"  +1", 1, 4},       {"-1", -1, 2},
        {"3abc", 3, 1},       {" 2", 2, 2},         {"\t\n\v\f\r 7x", 7, 7},
        {"x", 0, 0},          {"", 0, 0},           {"-", 0, 0},          {"+-3", 0, 0},
        {"- 3", 0, 0},        {"65537", 1, 5},      {"65536", 0, 5},      {"32767", 32767, 5},
        {"32768", -32768, 5}, {"-32768", -32768, 6}, {"-32769", 32767, 6}, {"65535", -1, 5},
        {"99999999999999999999", -1, 20},
        {"\x1A" "5", 0, 0},   {"0010", 10, 4},
    };
    for (const DecimalCase &c : cases) {
        const char *end = nullptr;
        EXPECT_EQ(ConvertDecimal(c.text, &end), c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.endOffset) << '"' << c.text << '"';
    }
}
