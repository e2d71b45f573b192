// SPDX-License-Identifier: GPL-2.0-or-later
// Text in the stroked font: where it lands, how wide it is, and what opening
// the screen answers.
#include "platform/common/stroke_font.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;   // inclusive
    int count = 0;
};

// The pixels of colour on the screen.
Box Ink(int colour)
{
    Box box;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (screenPixels[y][x] == colour) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

struct TextTest : ::testing::Test {
    void SetUp() override
    {
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        cleardevice();
        setcolor(14);
    }
};

// The texts the program draws, among them the widest menu lines.
const char *const programTexts[] = {
    "General Type Class: 1-Enemy  2-Weapons  3-Bonus  4-Decoration  5-Value",
    "Enemy Type: 1-Trooper 2-Sargeant 3-Imp       4-Demon      5-Spector",
    "            6-Baron   7-LostSoul 8-CocaDemon 9-SpiderBoss A-CyberDemon",
    "Bonus Type: 1-Shotgun 2-ChainSaw  3-ChainGun   4-Launcher   5-PlasmaGun",
    "            B-Rockets C-RocketBox D-EnergyCell E-EnergyPack F-BackPack",
    "Bonus Type: 1-BlueCard  2-YellowCard 3-RedCard    4-Armour+1 5-Health+1",
    "            6-BlueArmor 7-GreenArmor 8-SoulSphere 9-StimPack A-MedKit",
    "            B-RadSuit   C-CompMap    D-BlurSphere E-Beserk   F-Invuln.",
    "Quit without saving: Y to confirm, any key cancels",
    "Cursor Keys to Move (space toggles speed)",
    "Ins to insert Unknown <0010> facing 270",
    "SpiderBoss, facing 315, when xffff",
    "X,Y: -32768,-32768",
    "+/- to Scale",
};

TEST_F(TextTest, TextStaysInTheBoxBelowAndRightOfItsCorner)
{
    std::vector<std::string> texts(std::begin(programTexts), std::end(programTexts));
    // Every printable character on its own, and all of them in a row: the
    // brackets, the slash and the descenders are the tallest.
    std::string all;
    for (int c = 0x20; c < 0x7F; ++c) {
        texts.push_back(std::string(1, static_cast<char>(c)));
        all += static_cast<char>(c);
    }
    texts.push_back(all.substr(0, 50));
    texts.push_back(all.substr(50));
    for (const std::string &text : texts) {
        for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 10}, {20, 470}, {3, 200}}) {
            cleardevice();
            outtextxy(x, y, text.c_str());
            Box ink = Ink(14);
            int64_t width = TextWidth(text.c_str());
            if (text == " ") {
                EXPECT_EQ(ink.count, 0);
                continue;
            }
            ASSERT_GT(ink.count, 0) << text;
            EXPECT_GE(ink.left, x) << text;
            EXPECT_LT(ink.right, x + width) << text;
            EXPECT_GE(ink.top, y) << text;
            // Nine rows at most, so lines ten apart keep a blank row between them.
            EXPECT_LT(ink.bottom, y + 9) << text;
        }
    }
}

TEST_F(TextTest, CapitalsReachTheTopRowAndDescendersTheBottom)
{
    outtextxy(100, 50, "E");
    Box capital = Ink(14);
    EXPECT_EQ(capital.top, 50);
    // A capital is about seven rows high and a digit at most six columns wide.
    EXPECT_GE(capital.bottom - capital.top + 1, 6);
    EXPECT_LE(capital.bottom - capital.top + 1, 8);
    cleardevice();
    outtextxy(100, 50, "gjpqy");
    EXPECT_EQ(Ink(14).bottom, 58);
    cleardevice();
    outtextxy(100, 50, "ace");
    EXPECT_GT(Ink(14).top, 50);   // lower case starts below the capitals
}

TEST_F(TextTest, MenuLinesFitTheScreenAndDigitsTheirCells)
{
    for (const char *text : programTexts)
        EXPECT_LE(20 + TextWidth(text), screenWidth) << text;
    // The typed digits of the value entry stand eight pixels apart.
    for (char c = '0'; c <= '9'; ++c) {
        const char digit[2] = {c, '\0'};
        EXPECT_LE(TextWidth(digit), 8) << c;
        cleardevice();
        outtextxy(308, 20, digit);
        Box ink = Ink(14);
        EXPECT_GE(ink.left, 308);
        EXPECT_LT(ink.right, 316);
        EXPECT_GE(ink.count, 5) << c;
    }
    // The prompt before them ends left of the first.
    EXPECT_LT(20 + TextWidth("Enter a 4 digit value: "), 300);
}

// The pixels one character sets, relative to its corner.
std::vector<std::pair<int, int>> GlyphPixels(char c)
{
    cleardevice();
    const char text[2] = {c, '\0'};
    outtextxy(100, 50, text);
    std::vector<std::pair<int, int>> pixels;
    for (int y = 50; y < 59; ++y)
        for (int x = 100; x < 106; ++x)
            if (screenPixels[y][x] == 14)
                pixels.emplace_back(x - 100, y - 50);
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

TEST_F(TextTest, EveryCharacterHasAGlyphOfItsOwnAndTheSameAdvance)
{
    std::vector<std::vector<std::pair<int, int>>> glyphs;
    for (int c = 0x21; c < 0x7F; ++c) {
        glyphs.push_back(GlyphPixels(static_cast<char>(c)));
        EXPECT_FALSE(glyphs.back().empty()) << static_cast<char>(c);
        EXPECT_EQ(TextWidth(std::string(1, static_cast<char>(c)).c_str()), 6) << static_cast<char>(c);
    }
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = i + 1; j < glyphs.size(); ++j)
            EXPECT_NE(glyphs[i], glyphs[j]) << static_cast<char>(0x21 + i) << " and " << static_cast<char>(0x21 + j);
    // The groups that small fonts blur together differ in at least two pixels each.
    for (const char *group : {"s8B5S", "il1I|", "O0Do", ",.", "A4", "Z2", "Gg69"})
        for (const char *a = group; *a != '\0'; ++a)
            for (const char *b = a + 1; *b != '\0'; ++b) {
                std::vector<std::pair<int, int>> pa = GlyphPixels(*a), pb = GlyphPixels(*b), only;
                std::set_symmetric_difference(pa.begin(), pa.end(), pb.begin(), pb.end(), std::back_inserter(only));
                EXPECT_GE(only.size(), 2u) << *a << " and " << *b;
            }
    // Menus are padded with spaces: a line of any letters ends where one of
    // spaces of the same length ends.
    EXPECT_EQ(TextWidth("            6-Baron   7-LostSoul"), TextWidth("Enemy Type: 1-Trooper 2-Sargeant"));
}

TEST_F(TextTest, TextIsDrawnOverThePictureInTheCurrentColour)
{
    setbkcolor(1);
    cleardevice();
    setcolor(3);
    outtextxy(20, 400, "T to Change default thing type");
    int other = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            other += screenPixels[y][x] != 1 && screenPixels[y][x] != 3;
    EXPECT_EQ(other, 0);
    EXPECT_GT(Ink(3).count, 50);
    setbkcolor(0);
}

TEST_F(TextTest, TextPartlyOrWhollyOffTheScreenIsClipped)
{
    const std::string text = "Cursor Keys to Move (space toggles speed)";
    for (auto [x, y] : std::vector<std::pair<int, int>>{{600, 100}, {-50, 100}, {20, -4}, {20, 476}, {INT_MIN, 0},
                                                        {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}, {-200, -9}}) {
        cleardevice();
        outtextxy(x, y, text.c_str());
        Box ink = Ink(14);
        if (ink.count > 0) {
            EXPECT_GE(static_cast<int64_t>(ink.left), static_cast<int64_t>(x));
            EXPECT_GE(static_cast<int64_t>(ink.top), static_cast<int64_t>(y));
            EXPECT_LT(static_cast<int64_t>(ink.bottom), static_cast<int64_t>(y) + 9);
        }
    }
    cleardevice();
    outtextxy(-50, 100, text.c_str());
    EXPECT_GT(Ink(14).count, 0);   // the part right of the edge shows
    cleardevice();
    outtextxy(INT_MAX, 0, text.c_str());
    outtextxy(0, INT_MIN, text.c_str());
    EXPECT_EQ(Ink(14).count, 0);
}

TEST_F(TextTest, TextAtTheEdgesIsTheSameTextCut)
{
    const char *text = "Bonus Type: 1-Shotgun (Q|gj) 2-ChainSaw";
    outtextxy(100, 200, text);
    std::vector<uint8_t> whole(&screenPixels[0][0], &screenPixels[0][0] + screenWidth * screenHeight);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-7, 200}, {-95, 200}, {560, 200}, {100, -4}, {100, 475},
                                                        {-3, -8}, {637, 479}}) {
        cleardevice();
        outtextxy(x, y, text);
        int dx = x - 100, dy = y - 200;
        int mismatches = 0, shown = 0;
        for (int py = 0; py < screenHeight; ++py)
            for (int px = 0; px < screenWidth; ++px) {
                int sx = px - dx, sy = py - dy;
                bool expected = sx >= 0 && sx < screenWidth && sy >= 0 && sy < screenHeight &&
                                whole[static_cast<size_t>(sy) * screenWidth + sx] == 14;
                mismatches += expected != (screenPixels[py][px] == 14);
                shown += expected;
            }
        EXPECT_EQ(mismatches, 0) << x << "," << y;
        EXPECT_GT(shown, 0) << x << "," << y;
    }
}

TEST(GraphResult, OnlyTheVgaModeOpensAndReadingTheResultResetsIt)
{
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    mode = 1;
    initgraph(&driver, &mode, "");
    int code = graphresult();
    EXPECT_EQ(code, grInvalidMode);
    EXPECT_LT(code, 0);
    EXPECT_STRNE(grapherrormsg(code), "");
    EXPECT_EQ(graphresult(), grOk);   // reading it reset it
}

}  // namespace
