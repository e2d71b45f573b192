// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's texts read back by OCR from molv-replay's shots: 97 % of each block, and menu columns to the pixel.
//
// A block is the rows of one or more shots that hold a text, kept in the
// text's own colour only, black on white, scaled up two to four times as an
// image viewer scales a picture, and read with tesseract's single-block mode
// (--psm 6). Accuracy is 1 - Levenshtein distance / length, on the texts
// with each run of white space folded into one space.
#include "catalogue/catalogue.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wad_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int panelColour = 3;   // the status panel
constexpr int menuColour = 14;   // the picker's menus and the prompts
constexpr int width = 640;
constexpr int height = 480;
const int scales[] = {2, 3, 4};

// Rows [top, top + 10 * lines) of one shot.
struct Piece {
    std::string shot;
    int top;
    int lines;
};

struct Block {
    std::string name;
    int colour;
    std::vector<Piece> pieces;        // stacked in this order
    std::vector<std::string> lines;   // the text the pieces show
    bool menu;                        // entries "K-Name" padded into columns
};

// The fixture level: wide enough to scroll right along a row of things, one
// of each type the catalogue names and one it does not, with linedefs
// crossing the panel. The view starts on the first thing.
constexpr int minX = -11714, maxX = 9000, minY = -2000, maxY = 6936;
constexpr int centreX = (minX + maxX) / 2;   // -1357
constexpr int centreY = (minY + maxY) / 2;   // 2468
constexpr int thingStep = 200;               // one scroll step at the start

struct FixtureThing {
    int type, angle, when;
};

std::vector<FixtureThing> RowOfThings()
{
    std::vector<FixtureThing> things;
    for (int type = INT16_MIN; type <= INT16_MAX; ++type)
        if (std::string(ThingTypeName(static_cast<int16_t>(type))).rfind("Unknown <", 0) != 0)
            things.push_back({type, 0, 0});
    things.push_back({10, 0, 0});
    for (size_t k = 0; k < things.size(); ++k) {
        things[k].angle = static_cast<int>(45 * (k % 8));
        things[k].when = static_cast<int>((k * 7) % 32);
    }
    return things;
}

std::string PanelThingLine(const FixtureThing &t)
{
    char line[96];
    snprintf(line, sizeof line, "%s, facing %d, when x%x", ThingTypeName(static_cast<int16_t>(t.type)), t.angle,
             t.when);
    return line;
}

std::string PanelCentreLine(int x, int y)
{
    return "X,Y: " + std::to_string(x) + "," + std::to_string(y);
}

const std::vector<std::string> panelKeys = {
    "T to Change default thing type", "A to Change default thing angle", "Q to Quit without Saving",
    "E to Exit with Saving",          "Cursor Keys to Move (space toggles speed)", "+/- to Scale"};

const std::string classLine = "General Type Class: 1-Enemy  2-Weapons  3-Bonus  4-Decoration  5-Value";

const std::vector<std::vector<std::string>> menus = {
    {"Enemy Type: 1-Trooper 2-Sargeant 3-Imp       4-Demon      5-Spector",
     "            6-Baron   7-LostSoul 8-CocaDemon 9-SpiderBoss A-CyberDemon"},
    {"Bonus Type: 1-Shotgun 2-ChainSaw  3-ChainGun   4-Launcher   5-PlasmaGun",
     "            6-BFG900  7-AmmoClip  8-AmmoBox    9-Shells     A-ShellBox",
     "            B-Rockets C-RocketBox D-EnergyCell E-EnergyPack F-BackPack"},
    {"Bonus Type: 1-BlueCard  2-YellowCard 3-RedCard    4-Armour+1 5-Health+1",
     "            6-BlueArmor 7-GreenArmor 8-SoulSphere 9-StimPack A-MedKit",
     "            B-RadSuit   C-CompMap    D-BlurSphere E-Beserk   F-Invuln.",
     "            G-LiteAmp"},
    {"Bonus Type: 1-Barrel 2-TechColumn"},
};

// Three typed digits each, so that the prompt is still up; all ten digits.
const std::vector<std::string> valueDigits = {"012", "345", "678", "901"};

// The key file of the session and the blocks its shots make.
std::string SessionKeys(const std::vector<FixtureThing> &things, std::vector<Block> &blocks)
{
    std::string keys = "shot:selected.pgm\nUp shot:free.pgm Down\nq shot:quit.pgm n\n";
    std::vector<std::string> selected = {"Del to delete thing"};
    selected.insert(selected.end(), panelKeys.begin(), panelKeys.end());
    selected.push_back(PanelCentreLine(centreX, centreY));
    selected.push_back(PanelThingLine(things[0]));
    std::vector<std::string> free = {"Ins to insert Trooper facing 270"};
    free.insert(free.end(), panelKeys.begin(), panelKeys.end());
    free.push_back(PanelCentreLine(centreX, centreY + thingStep));
    blocks.push_back({"panel with a selected thing", panelColour, {{"selected.pgm", 390, 9}}, selected, false});
    blocks.push_back({"panel without a selected thing", panelColour, {{"free.pgm", 390, 8}}, free, false});
    blocks.push_back({"quit prompt", menuColour, {{"quit.pgm", 10, 1}},
                      {"Quit without saving: Y to confirm, any key cancels"}, false});

    keys += "t shot:class.pgm";
    for (size_t m = 0; m < menus.size(); ++m) {
        std::string shot = "menu" + std::to_string(m + 1) + ".pgm";
        if (m > 0)
            keys += "\nt";
        keys += " " + std::to_string(m + 1) + " shot:" + shot + " z";
        blocks.push_back({"item menu " + std::to_string(m + 1), menuColour,
                          {{shot, 20, static_cast<int>(menus[m].size())}}, menus[m], true});
    }
    blocks.push_back({"class menu", menuColour, {{"class.pgm", 10, 1}}, {classLine}, false});

    Block value = {"value prompt with digits", menuColour, {}, {}, false};
    for (size_t v = 0; v < valueDigits.size(); ++v) {
        std::string shot = "value" + std::to_string(v + 1) + ".pgm";
        const std::string &d = valueDigits[v];
        keys += std::string("\nt 5 ") + d[0] + " " + d[1] + " " + d[2] + " shot:" + shot + " 0";
        value.pieces.push_back({shot, 20, 1});
        value.lines.push_back("Enter a 4 digit value: " + d);
    }
    blocks.push_back(value);

    keys += "\n";
    Block names = {"every type name in the panel", panelColour, {}, {}, false};
    for (size_t k = 0; k < things.size(); ++k) {
        std::string shot = "thing" + std::to_string(k) + ".pgm";
        if (k == 0)
            names.pieces.push_back({"selected.pgm", 470, 1});
        else {
            keys += "Right shot:" + shot + "\n";
            names.pieces.push_back({shot, 470, 1});
        }
        names.lines.push_back(PanelThingLine(things[k]));
    }
    blocks.push_back(names);
    return keys + "q Y\n";
}

struct Session {
    std::string dir;
    std::string problem;   // empty when the shots are there
    std::vector<Block> blocks;
    std::map<std::string, std::vector<uint8_t>> shots;
};

Session *session = nullptr;   // made by SetUpTestSuite, read by the tests

bool ReadShot(const std::string &path, std::vector<uint8_t> &pixels)
{
    std::string data;
    const std::string header = "P5\n640 480\n15\n";
    if (!ReadFile(path, data) || data.compare(0, header.size(), header) != 0 ||
        data.size() != header.size() + width * height)
        return false;
    pixels.assign(data.begin() + static_cast<long>(header.size()), data.end());
    return true;
}

void MakeSession(Session &s)
{
    s.dir = MakeTempDir();
    std::vector<FixtureThing> things = RowOfThings();
    std::vector<std::vector<int>> thingRows;
    for (size_t k = 0; k < things.size(); ++k)
        thingRows.push_back({centreX + thingStep * static_cast<int>(k), centreY, things[k].angle, things[k].type,
                             things[k].when});
    // The bounds, and lines through the panel and the menus.
    WriteFile(s.dir + "/level.wad",
              BuildWad(SimpleLevel("E1M1",
                                   {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}, {-4500, 0},
                                    {1500, 5200}, {-4000, 5000}, {2000, 300}},
                                   {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {6, 7}})));
    WriteFile(s.dir + "/things.dat", ThingFileText(thingRows));
    WriteFile(s.dir + "/keys.txt", SessionKeys(things, s.blocks));
    mkdir((s.dir + "/shots").c_str(), 0755);
    RunResult run = RunProgram(BinaryPath("molv-replay"),
                               {"--keys", s.dir + "/keys.txt", "--shots", s.dir + "/shots", "--", s.dir + "/level.wad",
                                "1", "1", s.dir + "/things.dat", s.dir + "/new.dat"});
    if (run.exitCode != 0) {
        s.problem = "molv-replay ended with " + std::to_string(run.exitCode) + ": " + run.out + run.err;
        return;
    }
    for (const Block &block : s.blocks)
        for (const Piece &piece : block.pieces)
            if (s.shots.count(piece.shot) == 0 && !ReadShot(s.dir + "/shots/" + piece.shot, s.shots[piece.shot])) {
                s.problem = "shot " + piece.shot + " is missing or not a 640x480 PGM";
                return;
            }
}

// The block at the screen's size, one byte per pixel: 0 where the text's
// colour is, 255 elsewhere, with ten white rows above and below.
constexpr int blockBorder = 10;

std::vector<uint8_t> PlainBlock(const Session &s, const Block &block)
{
    std::vector<uint8_t> plain(static_cast<size_t>(blockBorder) * width, 255);
    for (const Piece &piece : block.pieces) {
        const std::vector<uint8_t> &pixels = s.shots.at(piece.shot);
        for (int y = piece.top; y < piece.top + 10 * piece.lines; ++y)
            for (int x = 0; x < width; ++x)
                plain.push_back(y < height && pixels[static_cast<size_t>(y) * width + x] == block.colour ? 0 : 255);
    }
    plain.insert(plain.end(), static_cast<size_t>(blockBorder) * width, 255);
    return plain;
}

// The block as tesseract is given it: black text on white, scaled up as an
// image viewer scales a picture (bilinear interpolation between the centres
// of the pixels).
std::string BlockImage(const Session &s, const Block &block, int scale)
{
    const std::vector<uint8_t> plain = PlainBlock(s, block);
    const int rows = static_cast<int>(plain.size()) / width;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, rows - 1);
        return static_cast<double>(plain[static_cast<size_t>(y) * width + x]);
    };
    const int imageWidth = width * scale;
    const int imageHeight = rows * scale;
    std::string image = "P5\n" + std::to_string(imageWidth) + " " + std::to_string(imageHeight) + "\n255\n";
    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < imageWidth; ++x) {
            double sx = (x + 0.5) / scale - 0.5, sy = (y + 0.5) / scale - 0.5;
            int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            double fx = sx - x0, fy = sy - y0;
            double value = at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy) +
                           at(x0, y0 + 1) * (1 - fx) * fy + at(x0 + 1, y0 + 1) * fx * fy;
            image.push_back(static_cast<char>(static_cast<int>(value + 0.5)));
        }
    return image;
}

// tesseract's reading of the block; output is "tsv" for word boxes, "" for text.
std::string ReadBlock(const Session &s, const Block &block, int scale, const std::string &output)
{
    std::string tesseract = FindProgram("tesseract");
    if (tesseract.empty()) {
        ADD_FAILURE() << "tesseract is not installed (Debian's tesseract-ocr and tesseract-ocr-eng)";
        return "";
    }
    std::string image = s.dir + "/block.pgm";
    WriteFile(image, BlockImage(s, block, scale));
    std::vector<std::string> arguments = {image, "stdout", "--psm", "6"};
    if (!output.empty())
        arguments.push_back(output);
    RunOptions options;
    options.environment = {"OMP_THREAD_LIMIT=1"};   // one core, as the suite runs tests side by side
    RunResult run = RunProgram(tesseract, arguments, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

// UTF-8 to code points, so that a misread "—" costs one character.
std::u32string CodePoints(const std::string &text)
{
    std::u32string points;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        char32_t point = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += 1 + extra;
    }
    return points;
}

// Runs of white space become one space; none at either end.
std::u32string Folded(const std::string &text)
{
    std::u32string folded;
    for (char32_t c : CodePoints(text)) {
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
        if (!space)
            folded.push_back(c);
        else if (!folded.empty() && folded.back() != ' ')
            folded.push_back(' ');
    }
    if (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    return folded;
}

size_t Levenshtein(const std::u32string &a, const std::u32string &b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

TEST(OcrMeasure, LevenshteinAndFoldingCountCharacters)
{
    const struct {
        const char *a, *b;
        size_t distance;
    } cases[] = {
        {"X,Y: 1424,736", "X.Y: 1424.736", 2}, {"kitten", "sitting", 3}, {"", "abc", 3},
        {"a  b\n c", "a b c", 0},              {"Invuln.", "Invuln\xE2\x80\x94", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Levenshtein(Folded(c.a), Folded(c.b)), c.distance) << c.a << " / " << c.b;
}

struct OcrTest : ::testing::TestWithParam<std::string> {
    static void SetUpTestSuite()
    {
        session = new Session;
        MakeSession(*session);
    }
    static void TearDownTestSuite()
    {
        RemoveTree(session->dir);
        delete session;
        session = nullptr;
    }
    const Block &TheBlock()
    {
        for (const Block &block : session->blocks)
            if (block.name == GetParam())
                return block;
        static const Block none{};
        ADD_FAILURE() << "no block " << GetParam();
        return none;
    }
};

TEST_P(OcrTest, BlockReadsAtLeast97PercentOfItsCharacters)
{
    ASSERT_EQ(session->problem, "");
    const Block &block = TheBlock();
    ASSERT_FALSE(block.lines.empty());
    const std::u32string expected = Folded(Joined(block.lines));
    for (int scale : scales) {
        std::string read = ReadBlock(*session, block, scale, "");
        double accuracy = 1.0 - static_cast<double>(Levenshtein(Folded(read), expected)) / expected.size();
        printf("OCR %-32s x%d: %5.1f %%\n", block.name.c_str(), scale, 100 * accuracy);
        EXPECT_GE(accuracy, 0.97) << block.name << " at " << scale << "x reads:\n" << read;
    }
}

struct OcrWord {
    std::string text;
    int left;   // in the scaled image
};

// tesseract's words, line by line, from its word boxes.
std::vector<std::vector<OcrWord>> WordsByLine(const std::string &tsv)
{
    std::map<std::tuple<int, int, int>, std::vector<OcrWord>> byLine;
    std::vector<std::tuple<int, int, int>> order;
    std::istringstream in(tsv);
    std::string line;
    std::getline(in, line);   // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        if (f.size() < 12 || f[0] != "5" || f[11].find_first_not_of(" ") == std::string::npos)
            continue;
        std::tuple<int, int, int> key{std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])};
        if (byLine.count(key) == 0)
            order.push_back(key);
        byLine[key].push_back({f[11], std::stoi(f[6])});
    }
    std::vector<std::vector<OcrWord>> lines;
    for (const auto &key : order)
        lines.push_back(byLine[key]);
    return lines;
}

std::vector<std::string> Words(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// For each expected word, the read word it aligns with (or -1): the
// alignment of least cost where a word read otherwise costs its share of
// misread characters, and a word missed or made up costs one.
std::vector<int> AlignWords(const std::vector<std::string> &expected, const std::vector<OcrWord> &read)
{
    const size_t n = expected.size(), m = read.size();
    std::vector<std::vector<double>> cost(n + 1, std::vector<double>(m + 1));
    auto pairCost = [&](size_t i, size_t j) {
        std::u32string e = Folded(expected[i]), r = Folded(read[j].text);
        return static_cast<double>(Levenshtein(e, r)) / std::max(e.size(), r.size());
    };
    for (size_t i = 0; i <= n; ++i)
        for (size_t j = 0; j <= m; ++j)
            if (i == 0 || j == 0)
                cost[i][j] = static_cast<double>(i + j);
            else
                cost[i][j] = std::min(
                    {cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + pairCost(i - 1, j - 1)});
    std::vector<int> match(n, -1);
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        if (cost[i][j] == cost[i - 1][j - 1] + pairCost(i - 1, j - 1)) {
            match[i - 1] = static_cast<int>(j - 1);
            --i;
            --j;
        } else if (cost[i][j] == cost[i - 1][j] + 1) {
            --i;
        } else {
            --j;
        }
    }
    return match;
}

// The first column with text in the rows of line `line` of the plain block,
// looked for around where tesseract's box starts; -1 if there is none.
int InkStart(const std::vector<uint8_t> &plain, int line, int boxLeft, int scale)
{
    const int top = blockBorder + 10 * line;
    for (int x = std::max(0, boxLeft / scale - 2); x < width && x <= boxLeft / scale + 2; ++x)
        for (int y = top; y < top + 10; ++y)
            if (plain[static_cast<size_t>(y) * width + x] == 0)
                return x;
    return -1;
}

// The entries of a menu line are its words of the form "K-Name"; entry j of
// every line belongs to column j, for the lines are padded with spaces so.
// The menus of more than one line.
struct OcrMenuTest : OcrTest {};

TEST_P(OcrMenuTest, MenuColumnsStartAtTheSamePixel)
{
    ASSERT_EQ(session->problem, "");
    const Block &block = TheBlock();
    ASSERT_TRUE(block.menu && block.lines.size() >= 2) << block.name;
    const std::vector<uint8_t> plain = PlainBlock(*session, block);
    for (int scale : scales) {
        std::vector<std::vector<OcrWord>> read = WordsByLine(ReadBlock(*session, block, scale, "tsv"));
        ASSERT_EQ(read.size(), block.lines.size()) << block.name << " at " << scale << "x";
        std::vector<std::vector<int>> columns;
        for (size_t i = 0; i < block.lines.size(); ++i) {
            std::vector<std::string> expected = Words(block.lines[i]);
            std::vector<int> match = AlignWords(expected, read[i]);
            size_t column = 0;
            for (size_t w = 0; w < expected.size(); ++w) {
                if (expected[w].size() < 3 || expected[w][1] != '-')
                    continue;
                ASSERT_GE(match[w], 0) << "no word read for " << expected[w] << " at " << scale << "x";
                int start = InkStart(plain, static_cast<int>(i), read[i][static_cast<size_t>(match[w])].left, scale);
                ASSERT_GE(start, 0) << expected[w] << " at " << scale << "x";
                if (columns.size() <= column)
                    columns.emplace_back();
                columns[column++].push_back(start);
            }
        }
        for (size_t j = 0; j < columns.size(); ++j) {
            auto [low, high] = std::minmax_element(columns[j].begin(), columns[j].end());
            printf("columns %-14s x%d: column %zu starts at x = %d to %d\n", block.name.c_str(), scale, j + 1, *low,
                   *high);
            EXPECT_EQ(*low, *high) << block.name << " at " << scale << "x, column " << j + 1;
        }
    }
}

std::vector<std::string> BlockNames()
{
    return {"panel with a selected thing",
            "panel without a selected thing",
            "class menu",
            "item menu 1",
            "item menu 2",
            "item menu 3",
            "item menu 4",
            "value prompt with digits",
            "quit prompt",
            "every type name in the panel"};
}

std::string TestName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name;
    for (char c : info.param)
        name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryText, OcrTest, ::testing::ValuesIn(BlockNames()), TestName);
INSTANTIATE_TEST_SUITE_P(ColumnedMenus, OcrMenuTest, ::testing::Values("item menu 1", "item menu 2", "item menu 3"),
                         TestName);

}  // namespace
