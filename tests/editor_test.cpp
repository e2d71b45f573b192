// SPDX-License-Identifier: GPL-2.0-or-later
// The map view, the editing loop and the type picker, run as a whole program
// through molv-replay: what the keys do is read from the output file, the
// refusals from the trace and the picture from screen dumps.
#include "tests/support/process.h"
#include "tests/support/wad_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

// Bounds minX -1000, maxX 3000, minY -2000, maxY 0: the view starts at
// (1000, -1000).
std::vector<FixtureLump> Level()
{
    return SimpleLevel("E1M1", {{-1000, -2000}, {3000, -2000}, {3000, 0}, {-1000, 0}},
                       {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
}

struct Screen {
    std::vector<uint8_t> pixels;
    int At(int x, int y) const { return pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; }
    int Count(int colour, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == colour;
        return n;
    }
};

struct Session {
    RunResult run;
    std::vector<std::string> trace;
    bool saved = false;
    std::string output;   // the output file, if one was written

    int Count(const std::string &event) const
    {
        return static_cast<int>(std::count(trace.begin(), trace.end(), event));
    }
};

struct EditorTest : ::testing::Test {
    std::string dir, wad, input, outputPath;
    std::vector<std::vector<int>> things = {{-500, -1500, 90, 3001, 7}};

    void SetUp() override
    {
        dir = MakeTempDir();
        wad = dir + "/level.wad";
        input = dir + "/things.dat";
        outputPath = dir + "/new.dat";
        WriteFile(wad, BuildWad(Level()));
    }
    void TearDown() override { RemoveTree(dir); }

    Session Replay(const std::string &keys)
    {
        WriteFile(input, ThingFileText(things));
        WriteFile(dir + "/keys.txt", keys);
        Session s;
        s.run = RunProgram(BinaryPath("molv-replay"),
                           {"--keys", dir + "/keys.txt", "--shots", dir, "--trace", dir + "/trace.txt",
                            "--", wad, "1", "1", input, outputPath});
        std::string trace;
        ReadFile(dir + "/trace.txt", trace);
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);)
            s.trace.push_back(line);
        s.saved = ReadFile(outputPath, s.output);
        return s;
    }

    // A session that must end normally and save: returns the things written.
    std::vector<std::vector<int>> Saved(const std::string &keys)
    {
        Session s = Replay(keys);
        EXPECT_EQ(s.run.exitCode, 0) << s.run.out << s.run.err;
        EXPECT_TRUE(s.saved);
        std::vector<std::vector<int>> result;
        std::istringstream lines(s.output);
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        while (std::getline(lines, line) && line != "END\r") {
            std::istringstream fields(line);
            std::vector<int> t(5);
            for (int &v : t)
                fields >> v;
            result.push_back(t);
        }
        return result;
    }

    Screen Shot(const std::string &name)
    {
        std::string data;
        Screen screen;
        if (!ReadFile(dir + "/" + name, data))
            return screen;
        const std::string header = "P5\n640 480\n15\n";
        EXPECT_EQ(data.substr(0, header.size()), header);
        screen.pixels.assign(data.begin() + static_cast<long>(header.size()), data.end());
        EXPECT_EQ(screen.pixels.size(), 640u * 480u);
        return screen;
    }
};

TEST_F(EditorTest, FirstScreenIsDrawnBeforeTheFirstKey)
{
    Session s = Replay("");
    EXPECT_EQ(s.run.exitCode, 3);
    EXPECT_EQ(s.run.err, "molv-replay: out of keys\n");
    EXPECT_EQ(s.trace, (std::vector<std::string>{"draw"}));
    EXPECT_FALSE(s.saved);
}

TEST_F(EditorTest, InsertedThingTakesTheCentreAndTheDefaults)
{
    auto saved = Saved("Ins e");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], (std::vector<int>{-500, -1500, 90, 3001, 7}));
    EXPECT_EQ(saved[1], (std::vector<int>{1000, -1000, 270, 3004, 7}));
    Session s = Replay("Ins e");
    EXPECT_EQ(s.output, "VNH - THINGS\r\n2\r\n"
                        " -500 -1500    90  3001     7\r\n"
                        " 1000 -1000   270  3004     7\r\n"
                        "END\r\n");
    EXPECT_EQ(s.run.out.substr(s.run.out.find("Reading")),
              "Reading 1 things...\nSaving 2 things...\n");
    EXPECT_EQ(s.trace, (std::vector<std::string>{"draw", "key 0x5200", "draw", "key 0x1265"}));
}

TEST_F(EditorTest, ScrollingIsBoundedOnTheCentreBeforeTheMove)
{
    // Ten steps of 200 carry x from 1000 to 3000; the eleventh is refused.
    std::string tenRight;
    for (int i = 0; i < 10; ++i)
        tenRight += "Right ";
    Session s = Replay(tenRight + "Right Ins e");
    EXPECT_EQ(s.Count("beep"), 1);
    auto saved = Saved(tenRight + "Ins e");
    EXPECT_EQ(saved.back()[0], 3000);
    // The last permitted step may pass the bound: from 2900 one step reaches
    // 3100, and the next is refused.
    std::string slowLeft = "Space ";
    for (int i = 0; i < 10; ++i)
        slowLeft += "Left ";
    slowLeft += "Space ";
    EXPECT_EQ(Saved(slowLeft + tenRight + "Right Ins e").back()[0], 3100);
    EXPECT_EQ(Replay(slowLeft + tenRight + "Right Right Ins e").Count("beep"), 1);
    // Up from -1000: five steps reach 0 = maxY, the sixth is refused.
    Session up = Replay("Up Up Up Up Up Up Ins e");
    EXPECT_EQ(up.Count("beep"), 1);
    EXPECT_EQ(Saved("Up Up Up Up Up Ins e").back()[1], 0);
    // Down and Left the same way towards minY -2000 and minX -1000.
    Session down = Replay("Down Down Down Down Down Down Ins e");
    EXPECT_EQ(down.Count("beep"), 1);
    Session left = Replay("Left Left Left Left Left Left Left Left Left Left Left Ins e");
    EXPECT_EQ(left.Count("beep"), 1);
    EXPECT_EQ(Saved("Left Left Left Left Left Left Left Left Left Left Ins e").back()[0], -1000);
    // Space switches to steps of one pixel (10 map units) and back.
    EXPECT_EQ(Saved("Space Right Space Right Ins e").back()[0], 1210);
}

TEST_F(EditorTest, ZoomStaysBetweenOneAndForty)
{
    std::string out30;
    for (int i = 0; i < 30; ++i)
        out30 += "- ";
    Session s = Replay(out30 + "- e");
    EXPECT_EQ(s.Count("beep"), 1);
    // At scale 40 a step is 800 map units; the keypad minus works the same.
    EXPECT_EQ(Saved(out30 + "Right Ins e").back()[0], 1800);
    EXPECT_EQ(Saved(out30.substr(2) + "KPMinus Right Ins e").back()[0], 1800);
    std::string in9;
    for (int i = 0; i < 9; ++i)
        in9 += "+ ";
    Session in = Replay(in9 + "+ KPPlus e");
    EXPECT_EQ(in.Count("beep"), 2);
    EXPECT_EQ(Saved(in9 + "Right Ins e").back()[0], 1020);
}

// A click moves the centre to the map point under it, held within the
// level's bounds; a wheel notch is the zoom key of its direction, refused
// alike at the ends; during the picker and the quit prompt the mouse does
// nothing.
TEST_F(EditorTest, ClickCentresWithinTheBoundsAndTheWheelZoomsAsPlusAndMinus)
{
    // 120 pixels west and 60 south of the centre at 10 map units a pixel.
    EXPECT_EQ(Saved("click 200 300 Ins e").back(), (std::vector<int>{-200, -1600, 270, 3004, 7}));
    // The top left corner, twice: the centre stops at (minX, maxY).
    EXPECT_EQ(Saved("click 0 0 click 0 0 click 0 0 Ins e").back(), (std::vector<int>{-1000, 0, 270, 3004, 7}));
    // Two notches out make a step 240 units; at scale 1 a notch in beeps.
    EXPECT_EQ(Saved("wheel -2 Right Ins e").back()[0], 1240);
    std::string in9;
    for (int i = 0; i < 9; ++i)
        in9 += "+ ";
    Session in = Replay(in9 + "wheel 1 e");
    EXPECT_EQ(in.Count("beep"), 1);
    EXPECT_EQ(in.Count("wheel 1"), 1);
    // Dropped while the picker and the prompt wait: the type is the Imp, the
    // prompt is cancelled by Esc, and the centre has not moved.
    Session s = Replay("t click 0 0 1 wheel 1 3 q click 0 0 Esc Ins e");
    EXPECT_EQ(s.Count("click 0 0"), 0);
    EXPECT_EQ(s.Count("beep"), 0);
    EXPECT_NE(s.output.find(" 1000 -1000   270  3001     7"), std::string::npos) << s.output;
}

TEST_F(EditorTest, KeysWithoutAnActionBeepAndChangeNothing)
{
    Session s = Replay("Esc z F1 Home 6 Del Enter e");
    EXPECT_EQ(s.Count("beep"), 7);   // Del: nothing under the centre
    EXPECT_FALSE(s.saved);
    EXPECT_EQ(s.run.exitCode, 0);
    // Ins with a thing under the centre is refused.
    things = {{1000, -1000, 0, 1, 0}};
    Session full = Replay("Ins e");
    EXPECT_EQ(full.Count("beep"), 1);
    EXPECT_FALSE(full.saved);
}

TEST_F(EditorTest, KeypadActsAsArrowsInsAndDelWithNumLockOnOrOff)
{
    EXPECT_EQ(Saved("KP6 KP8 KP0 e").back(), (std::vector<int>{1200, -800, 270, 3004, 7}));
    EXPECT_EQ(Saved("KPRight KPUp KPIns e").back(), (std::vector<int>{1200, -800, 270, 3004, 7}));
    EXPECT_EQ(Saved("KP4 KP2 KPIns KPDot KPIns e").back(), (std::vector<int>{800, -1200, 270, 3004, 7}));
    Session s = Replay("KPLeft KPDown KPIns KPDel KPDel KPIns e");
    EXPECT_EQ(s.Count("beep"), 1);
}

TEST_F(EditorTest, AngleTurnsByFortyFiveAndWraps)
{
    EXPECT_EQ(Saved("a Ins e").back()[2], 315);
    EXPECT_EQ(Saved("A a Ins e").back()[2], 0);
    EXPECT_EQ(Saved("a a a a a a a a Ins e").back()[2], 270);
    // Changing the defaults changes no thing already in the list.
    auto saved = Saved("Ins t 1 3 a Right Ins e");
    EXPECT_EQ(saved[1], (std::vector<int>{1000, -1000, 270, 3004, 7}));
    EXPECT_EQ(saved[2], (std::vector<int>{1200, -1000, 315, 3001, 7}));
}

TEST_F(EditorTest, QuitPromptConfirmsWithYAndCancelsSilently)
{
    for (const char *keys : {"Ins q y", "Ins Q Y", "q Y"}) {
        Session s = Replay(keys);
        EXPECT_EQ(s.run.exitCode, 0) << keys;
        EXPECT_FALSE(s.saved) << keys;
        EXPECT_EQ(s.Count("beep"), 0) << keys;
    }
    Session cancel = Replay("Ins q Esc q Up q n e");
    EXPECT_EQ(cancel.Count("beep"), 0);
    EXPECT_TRUE(cancel.saved);
    // The prompt is drawn in yellow at the top and gone after the next draw.
    Replay("q shot:prompt.pgm Esc shot:after.pgm e");
    EXPECT_GT(Shot("prompt.pgm").Count(14, 20, 10, 640, 20), 100);
    EXPECT_EQ(Shot("after.pgm").Count(14, 20, 10, 640, 20), 0);
}

TEST_F(EditorTest, ListIsKeptAfterExitWithAnyChange)
{
    const std::vector<int> centre = {1000, -1000, 0, 1, 0}, away = {-500, -1500, 90, 3001, 7};
    const std::vector<int> added = {1000, -1000, 270, 3004, 7};
    struct Case {
        const char *keys;
        std::vector<std::vector<int>> before;
        bool saved;
        std::vector<std::vector<int>> after;
    };
    const Case cases[] = {
        {"Del e", {centre, away}, true, {away}},                         // deletions alone count
        {"Right Ins Del e", {centre, away}, true, {centre, away}},       // so does an insertion undone
        {"Del Ins e", {centre}, true, {added}},                           // the new thing is the whole list
        {"Del q y", {centre, away}, false, {}},                          // quit drops the change
        {"Up Down Space t 1 2 a e", {centre, away}, false, {}},          // no insertion, no deletion
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        things = c.before;
        Session s = Replay(c.keys);
        EXPECT_EQ(s.run.exitCode, 0);
        EXPECT_EQ(s.saved, c.saved);
        EXPECT_EQ(s.run.out.find("Saving") != std::string::npos, c.saved);
        if (c.saved) {
            EXPECT_EQ(Saved(c.keys), c.after);
        }
        unlink(outputPath.c_str());
    }
}

TEST_F(EditorTest, DeletingEveryThingWritesNothingAndSaysSo)
{
    // A thing file holds at least one thing, so an emptied list is not
    // written; a file already there keeps its content.
    things = {{1000, -1000, 0, 1, 0}};
    const std::string said = "Reading 1 things...\nNo things left to save: \"" + outputPath + "\" was not written.\n";
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing output" : "no output");
        if (existing)
            WriteFile(outputPath, std::string("the old file\r\n"));
        Session s = Replay("Del e");
        EXPECT_EQ(s.run.exitCode, 0);
        EXPECT_EQ(s.run.out.substr(s.run.out.find("Reading")), said);
        EXPECT_EQ(s.saved, existing);
        if (existing) {
            EXPECT_EQ(s.output, "the old file\r\n");
        }
    }
}

TEST_F(EditorTest, OfTwoThingsUnderTheCentreDelRemovesTheLaterOne)
{
    things = {{1001, -999, 0, 2001, 7}, {999, -1001, 0, 2002, 7}, {1005, -1000, 0, 2003, 7}};
    auto saved = Saved("Del Right Ins e");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0][3], 2001);
    EXPECT_EQ(saved[1][3], 2003);   // 5 units away: never selected
    Session s = Replay("Del Del Del e");
    EXPECT_EQ(s.Count("beep"), 1);
}

struct PickCase {
    const char *keys;
    int type;
    int beeps;
};

TEST_F(EditorTest, PickerMenusAndValueEntry)
{
    const PickCase cases[] = {
        {"t 1 1", 3004, 0},     {"t 1 a", 16, 0},      {"T 1 A", 16, 0},      {"t 1 3", 3001, 0},
        {"t 1 9", 7, 0},        {"t 2 1", 2001, 0},    {"t 2 F", 8, 0},       {"t 2 e", 17, 0},
        {"t 3 g", 2045, 0},     {"t 3 6", 2019, 0},    {"t 4 1", 2035, 0},    {"t 4 2", 48, 0},
        {"t Esc", 3004, 1},     {"t 6", 3004, 1},      {"t Up", 3004, 1},     {"t 1 b", 3004, 1},
        {"t 4 3", 3004, 1},     {"t 2 0", 3004, 1},    {"t 3 h", 3004, 1},    {"t KP1 KP3", 3001, 0},
        {"t 5 0 0 5 8", 58, 0}, {"t 5 9 9 9 9", 9999, 0}, {"t 5 0 0 0 0", 0, 0},
        {"t 5 1 2 Enter", 120, 1}, {"t 5 3 0 Enter", 300, 1}, {"t 5 Esc", 0, 1},
        {"t 5 a", 0, 1},        {"t 5 1 F", 10, 1},    {"t KP5 KP1 KP2 KP3 KP4", 1234, 0},
    };
    for (const PickCase &c : cases) {
        Session s = Replay(std::string(c.keys) + " Ins e");
        EXPECT_EQ(s.Count("beep"), c.beeps) << c.keys;
        ASSERT_TRUE(s.saved) << c.keys;
        EXPECT_NE(s.output.find(" " + std::to_string(c.type) + "     7\r\nEND"), std::string::npos)
            << c.keys << "\n" << s.output;
    }
}

TEST_F(EditorTest, PickerTextsAppearWhereTheyAreDrawn)
{
    Replay("t shot:class.pgm 3 shot:menu.pgm 1 "
           "t 5 shot:entry.pgm 1 shot:one.pgm 2 3 shot:three.pgm 4 shot:four.pgm e");
    Screen classLine = Shot("class.pgm");
    EXPECT_GT(classLine.Count(14, 20, 10, 640, 20), 100);
    EXPECT_EQ(classLine.Count(14, 0, 20, 640, 60), 0);
    Screen menu = Shot("menu.pgm");
    for (int y : {20, 30, 40, 50})
        EXPECT_GT(menu.Count(14, 20, y, 640, y + 10), 20) << y;
    Screen entry = Shot("entry.pgm");
    EXPECT_GT(entry.Count(14, 20, 20, 300, 30), 50);
    EXPECT_EQ(entry.Count(14, 300, 20, 340, 30), 0);
    EXPECT_GT(Shot("one.pgm").Count(14, 300, 20, 308, 30), 0);
    EXPECT_EQ(Shot("one.pgm").Count(14, 308, 20, 340, 30), 0);
    Screen three = Shot("three.pgm");
    for (int x : {300, 308, 316})
        EXPECT_GT(three.Count(14, x, 20, x + 8, 30), 0) << x;
    EXPECT_EQ(three.Count(14, 324, 20, 340, 30), 0);
    // The fourth digit ends the entry at once; the next pass redraws the map.
    EXPECT_EQ(Shot("four.pgm").Count(14, 0, 0, 640, 60), 0);
}

TEST_F(EditorTest, PictureColoursAndPanel)
{
    // A monster, a player start and an unknown type well away from the centre
    // and the lines, and one thing under the centre.
    things = {{2000, -500, 0, 3001, 7}, {0, -500, 0, 1, 7}, {2000, -1500, 0, 10, 7},
              {1000, -1000, 90, 10, -1}};
    Replay("shot:selected.pgm Del shot:empty.pgm e");
    Screen s = Shot("selected.pgm");
    ASSERT_FALSE(s.pixels.empty());
    // Map (2000, -500) at scale 10 around (1000, -1000) is pixel (420, 190).
    EXPECT_EQ(s.At(420, 190), 4);
    EXPECT_EQ(s.At(420, 191), 4);
    EXPECT_EQ(s.At(220, 190), 2);
    EXPECT_EQ(s.At(420, 290), 15);
    // The room's edges: x = 3000 is column 520, y = 0 is row 140.
    EXPECT_EQ(s.At(520, 200), 15);
    EXPECT_EQ(s.At(400, 140), 15);
    // The centre mark lies over everything, end points included.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{303, 228}, {335, 252}, {303, 252}, {335, 228}, {319, 240}})
        EXPECT_EQ(s.At(x, y), 14) << x << "," << y;
    // Panel lines in cyan, the detail line only while a thing is selected.
    for (int y = 390; y < 470; y += 10)
        EXPECT_GT(s.Count(3, 20, y, 640, y + 10), 20) << y;
    EXPECT_GT(s.Count(3, 20, 470, 640, 480), 20);
    Screen e = Shot("empty.pgm");
    EXPECT_EQ(e.Count(3, 0, 470, 640, 480), 0);
    EXPECT_GT(e.Count(3, 20, 390, 640, 400), s.Count(3, 20, 390, 640, 400));   // the longer Ins line
    EXPECT_EQ(s.Count(14, 0, 0, 640, 480), e.Count(14, 0, 0, 640, 480));
}

TEST_F(EditorTest, EveryPassRedrawsAndTracesItsKey)
{
    Session s = Replay("Esc q Esc t 9 e");
    EXPECT_EQ(s.trace, (std::vector<std::string>{"draw", "key 0x011B", "beep", "draw", "key 0x1071",
                                                 "key 0x011B", "draw", "key 0x1474", "key 0x0A39",
                                                 "beep", "draw", "key 0x1265"}));
}

}  // namespace
