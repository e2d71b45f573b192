// SPDX-License-Identifier: GPL-2.0-or-later
// The thing list operations, the thing line layout both ways and the line
// reader's text-mode rules.
#include "base/errors.h"
#include "tests/support/wad_fixture.h"
#include "things/data_file.h"
#include "things/things.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

Thing *NewThing(int x)
{
    Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
    *thing = Thing{static_cast<int16_t>(x), 0, 0, 0, 0, nullptr};
    return thing;
}

// The x values along the list, checking head, tail and the links agree.
std::vector<int> Walk()
{
    std::vector<int> xs;
    Thing *last = nullptr;
    for (Thing *t = thingList.head; t != nullptr; t = t->next) {
        xs.push_back(t->x);
        last = t;
    }
    EXPECT_EQ(thingList.tail, last);
    return xs;
}

TEST(ThingList, AppendRemoveAndDiscardKeepOrderAndNeverCount)
{
    thingList = ThingList{nullptr, nullptr, 99};
    Thing *a = NewThing(1), *b = NewThing(2), *c = NewThing(3), *d = NewThing(4);
    AppendThing(a);
    EXPECT_EQ(thingList.head, a);
    EXPECT_EQ(thingList.tail, a);
    AppendThing(b);
    AppendThing(c);
    AppendThing(d);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2, 3, 4}));

    RemoveThing(b);   // middle
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 4}));
    RemoveThing(a);   // head
    EXPECT_EQ(thingList.head, c);
    RemoveThing(d);   // tail
    EXPECT_EQ(thingList.tail, c);
    EXPECT_EQ(c->next, nullptr);
    RemoveThing(c);   // the only one
    EXPECT_EQ(thingList.head, nullptr);
    EXPECT_EQ(thingList.tail, nullptr);

    AppendThing(a);   // after emptying, a new thing is head and tail again
    EXPECT_EQ(thingList.head, a);
    EXPECT_EQ(thingList.tail, a);
    DiscardThings();
    EXPECT_TRUE(Walk().empty());
    DiscardThings();
    EXPECT_EQ(thingList.count, 99);
}

TEST(ThingList, RemoveTakesTheGivenRecordNotAnEqualOne)
{
    thingList = ThingList{nullptr, nullptr, 0};
    Thing *first = NewThing(7), *second = NewThing(7);
    AppendThing(first);
    AppendThing(second);
    RemoveThing(second);
    EXPECT_EQ(thingList.head, first);
    EXPECT_EQ(thingList.tail, first);
}

struct LineCase {
    const char *line;
    int values[5];
    bool keepsColumns;   // the values read are the numbers written
};

TEST(ThingLine, FieldsAreReadFromTheirColumns)
{
    const LineCase cases[] = {
        {"  100  -200    90  3004     7\n", {100, -200, 90, 3004, 7}, true},
        {"-9999 -9999 -9999 -9999 -9999\n", {-9999, -9999, -9999, -9999, -9999}, true},
        {"32767 32767 32767 32767 32767\n", {32767, 32767, 32767, 32767, 32767}, true},
        // Numbers that spill out of their columns push the next fields along.
        {"-10000 -10000     5     7     7\n", {-10000, -10000, 5, 7, 7}, true},
        {"-32768 -32768 -32768 -32768 -32768\n", {-32768, -32768, -32768, -32768, -32768}, true},
        {"    1 -12345     3     4     5\n", {1, -12345, 3, 4, 5}, true},
        // Text after a number up to the next column is ignored.
        {"   1x    2y    3z    4w    5v\n", {1, 2, 3, 4, 5}, false},
        // Single spaces at other positions are misread by the column rules.
        {"1 2 3 4 5\n", {1, 4, 0, 0, 0}, false},
        {"10 20 30 40 50\n", {10, 30, 50, 0, 0}, false},
        // A line that ends early gives 0 for the columns it does not reach.
        {"    5     6\n", {5, 6, 0, 0, 0}, false},
        {"    5", {5, 0, 0, 0, 0}, false},
        {"\t", {0, 0, 0, 0, 0}, false},
        // White space other than at the columns is fine while every number
        // is read where it stands; a sixth field, a sign without digits or a
        // number beyond 16 bits is not read as written.
        {"    1\t    2\t    3\t    4\t    5\n", {1, 2, 3, 4, 5}, true},
        {"   +1    2     3     4     5  \n", {1, 2, 3, 4, 5}, true},
        {"    1     2     3     4     5     6\n", {1, 2, 3, 4, 5}, false},
        {"    1     -     3     4     5\n", {1, 0, 3, 4, 5}, false},
        {"70000     2     3     4     5\n", {4464, 2, 3, 4, 5}, false},
        {"-32769     2     3     4     5\n", {32767, 2, 3, 4, 5}, false},
    };
    for (const LineCase &c : cases) {
        Thing t{};
        ParseThingLine(c.line, &t);
        int got[5] = {t.x, t.y, t.angle, t.type, t.when};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got[i], c.values[i]) << "field " << i << " of \"" << c.line << '"';
        EXPECT_EQ(ThingLineKeepsColumns(c.line, &t), c.keepsColumns) << '"' << c.line << '"';
    }
}

struct ThingFileTest : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        dir = MakeTempDir();
        thingList = ThingList{nullptr, nullptr, 0};
    }
    void TearDown() override { RemoveTree(dir); }
};

TEST_F(ThingFileTest, EverySixteenBitValueReadsBackAsWritten)
{
    std::string path = dir + "/things.txt";
    // Two files of 32,767 things whose fields run through the 16-bit values
    // in different orders; the extremes follow on their own.
    for (int half = 0; half < 2; ++half) {
        thingList = ThingList{nullptr, nullptr, 0};
        int first = half == 0 ? -32768 : 0;
        int count = 32767;
        for (int i = 0; i < count; ++i) {
            int v = first + i;
            Thing *t = NewThing(v);
            t->y = static_cast<int16_t>(-v - 1);
            t->angle = static_cast<int16_t>(v * 7);
            t->type = static_cast<int16_t>(v ^ 0x5555);
            t->when = static_cast<int16_t>(v * 13 + 1);
            AppendThing(t);
        }
        thingList.count = static_cast<int16_t>(count);
        std::vector<Thing> written;
        for (Thing *t = thingList.head; t != nullptr; t = t->next)
            written.push_back(*t);
        testing::internal::CaptureStdout();
        WriteThingsFile(path.c_str());
        DiscardThings();
        ReadThingsFile(path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "Saving " + std::to_string(count) + " things...\nReading " +
                               std::to_string(count) + " things...\n");
        ASSERT_EQ(thingList.count, count);
        size_t i = 0;
        for (Thing *t = thingList.head; t != nullptr; t = t->next, ++i) {
            ASSERT_LT(i, written.size());
            ASSERT_EQ(t->x, written[i].x);
            ASSERT_EQ(t->y, written[i].y);
            ASSERT_EQ(t->angle, written[i].angle);
            ASSERT_EQ(t->type, written[i].type);
            ASSERT_EQ(t->when, written[i].when);
            // What the writer writes always keeps to the columns.
            ASSERT_TRUE(thingLineNotes[i].keepsColumns) << i;
            ASSERT_EQ(thingLineNotes[i].line, static_cast<int32_t>(i) + 3);
        }
        EXPECT_EQ(i, written.size());
    }
    thingList = ThingList{nullptr, nullptr, 0};
    Thing *t = NewThing(32767);
    *t = Thing{32767, -32768, -10000, -9999, -1, nullptr};
    AppendThing(t);
    thingList.count = 1;
    testing::internal::CaptureStdout();
    WriteThingsFile(path.c_str());
    std::string text;
    ASSERT_TRUE(ReadFile(path, text));
    EXPECT_EQ(text, "VNH - THINGS\r\n1\r\n32767 -32768 -10000 -9999    -1\r\nEND\r\n");
    ReadThingsFile(path.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(thingList.head->x, 32767);
    EXPECT_EQ(thingList.head->y, -32768);
    EXPECT_EQ(thingList.head->angle, -10000);
    EXPECT_EQ(thingList.head->type, -9999);
    EXPECT_EQ(thingList.head->when, -1);
}

TEST_F(ThingFileTest, LinesDropCarriageReturnsEndAtControlZAndComeIn511Pieces)
{
    std::string path = dir + "/lines.txt";
    std::string longLine(600, 'x');
    WriteFile(path, "a\r\nb\rc\n" + longLine + "\nlast\x1A" "after\n");
    OpenInputFile(path.c_str());
    // No program the process starts inherits the open input.
    EXPECT_NE(fcntl(fileno(dataFile), F_GETFD) & FD_CLOEXEC, 0);
    // dataLineNumber counts the lines of the file: a dropped CR ends none,
    // and the pieces of a long line are on one.
    EXPECT_STREQ(ReadDataLine(), "a\n");
    EXPECT_EQ(dataLineNumber, 1);
    EXPECT_STREQ(ReadDataLine(), "bc\n");
    EXPECT_EQ(dataLineNumber, 2);
    EXPECT_EQ(std::string(ReadDataLine()), std::string(511, 'x'));
    EXPECT_EQ(dataLineNumber, 3);
    EXPECT_EQ(std::string(ReadDataLine()), std::string(89, 'x') + "\n");
    EXPECT_EQ(dataLineNumber, 3);
    EXPECT_STREQ(ReadDataLine(), "last");
    EXPECT_EQ(dataLineNumber, 4);
    EXPECT_EXIT(ReadDataLine(), ::testing::ExitedWithCode(20), "");
    CloseDataFile();
}

}  // namespace
