// SPDX-License-Identifier: GPL-2.0-or-later
// grix on small WADs written here: the command line, what EXTRACT_THINGS and
// INCLUDE_THINGS make of a level, and every failure with its message.
#include "tests/grix_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string UsageText(const std::string &program)
{
    return "Usage is:  " + program + "  <wadfilename> EXTRACT_THINGS <game> <level> <output>\n"
           "      or:  " + program + "  <wadfilename> INCLUDE_THINGS <game> <level> <input> <newwad>\n"
           "      or:  " + program + "  <wadfilename> CHECK_THINGS <game> <level> <input> [--json] [--html <file>]\n"
           "      or:  " + program + "  <wadfilename> LIST_LEVELS\n"
           "<WadFileName>    The Original WAD file\n"
           "<game>           Episode (1 to 3)\n"
           "<level>          Level (1 to 9)\n"
           "<output>         Data file for MOLV\n"
           "<input>          Result from MOLV\n"
           "<newwad>         New WAD file with the level and its new things\n\n"
           "Generally to edit a file do these four steps.\n"
           "GRIX <wadfilename> EXTRACT_THINGS <game> <level> things.dat\n"
           "MOLV <wadfilename> <game> <level> things.dat newthings.dat\n"
           "GRIX <wadfilename> INCLUDE_THINGS <game> <level> newthings.dat NEWWAD.WAD\n"
           "DOOM -FILE NEWWAD.WAD\n";
}

const std::vector<FixtureVertex> square = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
const std::vector<FixtureLinedef> sides = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

TEST(GrixCommandLine, BadCommandLinesPrintUsageAndExit10)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad";
    WriteFile(wad, BuildWad(SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}})));
    const std::string out = folder / "out.dat";
    struct Case {
        std::vector<std::string> arguments;
        std::string before;   // printed between banner and usage
    } cases[] = {
        {{}, ""},
        {{wad, "EXTRACT_THINGS"}, ""},
        {{wad, "EXTRACT_THINGS", "1", "1"}, ""},
        {{wad, "EXTRACT_THINGS", "1", "1", out, "extra"}, ""},
        {{wad, "INCLUDE_THINGS", "1", "1", out}, ""},
        {{wad, "SPLIT_THINGS", "1", "1", out}, "Unknown command \"SPLIT_THINGS\".\n\n"},
        {{wad, "EXTRACT_THINGS", "0", "1", out}, "Invalid game value.\n\n"},
        {{wad, "EXTRACT_THINGS", "4", "1", out}, "Invalid game value.\n\n"},
        {{wad, "EXTRACT_THINGS", "one", "1", out}, "Invalid game value.\n\n"},
        {{wad, "INCLUDE_THINGS", "1", "10", out, out}, "Invalid level value.\n\n"},
        {{wad, "EXTRACT_THINGS", "1", "0", out}, "Invalid level value.\n\n"},
        // The game is judged first.
        {{wad, "EXTRACT_THINGS", "9", "99", out}, "Invalid game value.\n\n"},
        {{wad, "LIST_LEVELS", "1"}, ""},
        {{wad, "CHECK_THINGS", "1", "1"}, ""},
        {{wad, "CHECK_THINGS", "1", "1", out, "--xml"}, ""},
        {{wad, "CHECK_THINGS", "1", "1", out, "--json", "--json"}, ""},
        {{wad, "CHECK_THINGS", "4", "1", out}, "Invalid game value.\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        RunResult result = RunGrix(c.arguments);
        EXPECT_EQ(result.exitCode, 10);
        EXPECT_EQ(result.out, grixBanner + c.before + UsageText(BinaryPath("grix")));
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(FileExists(out));
    }
    // A JSON report is the whole output: no banner, even before the usage.
    RunResult json = RunGrix({wad, "CHECK_THINGS", "1", "0", out, "--json"});
    EXPECT_EQ(json.exitCode, 10);
    EXPECT_EQ(json.out, "Invalid level value.\n\n" + UsageText(BinaryPath("grix")));
}

// Extracting writes exactly what molv's writer writes; including puts those
// values back as the same bytes, also for numbers too wide for the columns.
TEST(GrixFixture, ExtractThenIncludeGivesTheSameThingsLump)
{
    TempFolder folder;
    const ThingRows things = {
        {32, 32, 90, 1, 7},
        {-32768, 32767, -1, -32768, -1},
        {-9999, -10000, 359, 3001, 16},
        {0, 0, 0, 0, 0},
    };
    const std::string wad = folder / "doom.wad";
    WriteFile(wad, BuildWad(SimpleLevel("E2M3", square, sides, things)));

    // Keywords are taken in any letter case.
    RunResult extract = RunGrix({wad, "Extract_Things", "2", "3", folder / "things.dat"});
    EXPECT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.out, grixBanner + "Saving 4 things...\n");
    EXPECT_EQ(extract.err, "");
    std::string text;
    ASSERT_TRUE(ReadFile(folder / "things.dat", text));
    EXPECT_EQ(text, ThingFileText(things));

    RunResult include =
        RunGrix({wad, "include_things", "2", "3", folder / "things.dat", folder / "NEW.WAD"});
    EXPECT_EQ(include.exitCode, 0);
    EXPECT_EQ(include.out, grixBanner + "Reading 4 things...\n" +
                               "Writing level E2M3 with 4 things to \"" + folder / "NEW.WAD" +
                               "\"...\n");
    EXPECT_EQ(include.err, "");
    ParsedWad result;
    std::string failure;
    ASSERT_TRUE(ParseWadFile(folder / "NEW.WAD", result, failure)) << failure;
    EXPECT_EQ(result.identification, "PWAD");
    ASSERT_EQ(result.lumps.size(), 5u);
    EXPECT_EQ(result.lumps[1].data, ThingsLump(things));
    EXPECT_EQ(ListFolder(folder.path), (std::vector<std::string>{"NEW.WAD", "doom.wad", "things.dat"}));
}

// The new WAD holds the one level: its marker and its own lumps in the
// source's order and bytes, up to the first lump that is no level lump or
// that the level already has, with THINGS taken from the edited file.
TEST(GrixFixture, NewWadHoldsTheLevelAloneWithTheEditedThings)
{
    TempFolder folder;
    auto filler = [](size_t size, uint8_t seed) {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(seed + 7 * i);
        return bytes;
    };
    std::vector<FixtureLump> lumps = {
        {"PLAYPAL", filler(48, 1)},
        {"E1M1", {}},
        {"THINGS", ThingsLump({{1, 1, 0, 1, 7}})},
        {"LINEDEFS", LinedefsLump(sides)},
        {"E1M2", filler(3, 2)},   // a marker that holds data of its own
        {"VERTEXES", VertexesLump(square)},
        {"LINEDEFS", LinedefsLump(sides)},
        {"THINGS", ThingsLump({{5, 5, 0, 2, 7}})},
        {"SIDEDEFS", filler(30, 3)},
        {"SEGS", filler(12, 4)},
        {"SSECTORS", filler(4, 5)},
        {"NODES", filler(28, 6)},
        {"SECTORS", filler(26, 7)},
        {"REJECT", filler(1, 8)},
        {"BLOCKMAP", filler(9, 9)},
        {"THINGS", ThingsLump({{6, 6, 0, 3, 7}})},   // a second THINGS ends E1M2
        {"E1M3", {}},
        {"THINGS", ThingsLump({{9, 9, 0, 4, 7}})},
    };
    const std::string wad = folder / "doom.wad";
    WriteFile(wad, BuildWad(lumps));
    const ThingRows edited = {{-100, 200, 45, 3001, 7}, {300, -400, 180, 2001, 1}};
    WriteFile(folder / "edited.dat", ThingFileText(edited));

    RunResult result = RunGrix({wad, "INCLUDE_THINGS", "1", "2", folder / "edited.dat", folder / "new.wad"});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    ParsedWad made;
    std::string failure;
    ASSERT_TRUE(ParseWadFile(folder / "new.wad", made, failure)) << failure;
    EXPECT_EQ(made.identification, "PWAD");
    std::vector<std::string> names;
    for (const ParsedLump &lump : made.lumps)
        names.push_back(lump.name);
    EXPECT_EQ(names, (std::vector<std::string>{"E1M2", "VERTEXES", "LINEDEFS", "THINGS", "SIDEDEFS",
                                               "SEGS", "SSECTORS", "NODES", "SECTORS", "REJECT",
                                               "BLOCKMAP"}));
    for (size_t i = 0; i < made.lumps.size(); ++i) {
        SCOPED_TRACE(made.lumps[i].name);
        EXPECT_EQ(made.lumps[i].data, made.lumps[i].name == "THINGS" ? ThingsLump(edited)
                                                                     : lumps[4 + i].data);
    }
    // The other levels are found in the same directory.
    RunResult first = RunGrix({wad, "EXTRACT_THINGS", "1", "1", folder / "e1m1.dat"});
    ASSERT_EQ(first.exitCode, 0) << first.out;
    std::string text;
    ASSERT_TRUE(ReadFile(folder / "e1m1.dat", text));
    EXPECT_EQ(text, ThingFileText({{1, 1, 0, 1, 7}}));
}

TEST(GrixFixture, MostThingsTheExtractFileCanCount)
{
    TempFolder folder;
    ThingRows many(32767, std::vector<int>{1, 2, 3, 4, 5});
    WriteFile(folder / "doom.wad", BuildWad(SimpleLevel("E1M1", square, sides, many)));
    RunResult result = RunGrix({folder / "doom.wad", "EXTRACT_THINGS", "1", "1", folder / "t.dat"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, grixBanner + "Saving 32767 things...\n");
    std::string text;
    ASSERT_TRUE(ReadFile(folder / "t.dat", text));
    EXPECT_EQ(text.rfind("VNH - THINGS\r\n32767\r\n", 0), 0u);
}

// One failure: the WAD's lumps, the command after the WAD name, and the
// message grix must give.
struct FailureCase {
    std::string label;
    std::vector<FixtureLump> lumps;
    std::vector<std::string> command;   // "@" stands for the folder
    std::string message;
    std::string progress = "";          // lines printed before the error
    std::string wadText = "";           // the WAD as raw text instead of lumps, "-" for none
    std::string identification = "IWAD";
};

std::vector<FixtureLump> Level(const ThingRows &things)
{
    return SimpleLevel("E1M1", square, sides, things);
}

std::vector<FixtureLump> WithLump(std::vector<FixtureLump> lumps, size_t index,
                                  void (*change)(FixtureLump &))
{
    change(lumps[index]);
    return lumps;
}

TEST(GrixFailures, EachFailurePrintsOneLineExits20AndLeavesTheTargetAlone)
{
    const ThingRows one = {{32, 32, 90, 1, 7}};
    std::vector<FailureCase> cases = {
        {"missing WAD", {}, {"EXTRACT_THINGS", "1", "1"},
         "unable to open WAD file \"@/none.wad\"", "", "-"},
        {"foreign WAD", Level(one), {"EXTRACT_THINGS", "1", "1"},
         "file \"@/doom.wad\" is not a WAD file", "", "", "PWAD"},
        {"short WAD", {}, {"EXTRACT_THINGS", "1", "1"}, "error reading WAD file", "", "IW"},
        {"level missing", Level(one), {"EXTRACT_THINGS", "1", "2"},
         "level E1M2 not found in WAD file \"@/doom.wad\""},
        {"no THINGS", {{"E1M1", {}}, {"LINEDEFS", LinedefsLump(sides)}, {"VERTEXES", VertexesLump(square)},
                       {"PLAYPAL", Bytes(48, 0)}, {"THINGS", ThingsLump(one)}},   // beyond the level's end
         {"INCLUDE_THINGS", "1", "1", "@/in.dat"}, "level E1M1 has no THINGS lump"},
        {"THINGS past the end",
         WithLump(Level(one), 1, [](FixtureLump &l) { l.overrideSize = true; l.size = 0x7FFFFFF0; }),
         {"EXTRACT_THINGS", "1", "1"},
         "lump THINGS of level E1M1 reaches past the end of the WAD file"},
        {"lump placed past the end",
         WithLump(Level(one), 4, [](FixtureLump &l) { l.overrideOffset = true; l.offset = 0x7FFFFFF0; }),
         {"INCLUDE_THINGS", "1", "1", "@/in.dat"},
         "lump VERTEXES of level E1M1 reaches past the end of the WAD file"},
        {"negative size",
         WithLump(Level(one), 3, [](FixtureLump &l) { l.overrideSize = true; l.size = -30; }),
         {"INCLUDE_THINGS", "1", "1", "@/in.dat"}, "lump SIDEDEFS of level E1M1 has a negative size"},
        {"negative offset",
         WithLump(Level(one), 2, [](FixtureLump &l) { l.overrideOffset = true; l.offset = -4; }),
         {"INCLUDE_THINGS", "1", "1", "@/in.dat"},
         "lump LINEDEFS of level E1M1 starts before the beginning of the WAD file"},
        {"THINGS not whole",
         WithLump(Level(one), 1, [](FixtureLump &l) { l.data.resize(25); }),
         {"EXTRACT_THINGS", "1", "1"},
         "THINGS lump of level E1M1 holds 25 bytes, not a multiple of 10"},
        {"no things", Level({}), {"EXTRACT_THINGS", "1", "1"}, "level E1M1 has no things"},
        {"too many things", Level(ThingRows(32768, std::vector<int>{1, 2, 3, 4, 5})),
         {"EXTRACT_THINGS", "1", "1"}, "level E1M1 has 32768 things, more than 32767"},
        {"input missing", Level(one), {"INCLUDE_THINGS", "1", "1", "@/none.dat"},
         "unable to open input file \"@/none.dat\""},
        {"input foreign", Level(one), {"INCLUDE_THINGS", "1", "1", "@/doom.wad"},
         "file \"@/doom.wad\" is not a VHN thing extract"},
        {"input short", Level(one), {"INCLUDE_THINGS", "1", "1", "@/short.dat"},
         "error reading from input file", "Reading 2 things...\n"},
    };

    for (const FailureCase &c : cases) {
        // Once with no target and once with a target that must survive.
        for (bool targetExists : {false, true}) {
            SCOPED_TRACE(c.label + (targetExists ? " (target exists)" : ""));
            std::string folder = MakeTempDir();
            auto place = [&](std::string text) {
                for (size_t at; (at = text.find('@')) != std::string::npos;)
                    text.replace(at, 1, folder);
                return text;
            };
            std::string wad = c.wadText == "-" ? folder + "/none.wad" : folder + "/doom.wad";
            if (c.wadText.empty())
                WriteFile(wad, BuildWad(c.lumps, c.identification));
            else if (c.wadText != "-")
                WriteFile(wad, c.wadText);
            WriteFile(folder + "/in.dat", ThingFileText(one));
            WriteFile(folder + "/short.dat", std::string("VNH - THINGS\r\n2\r\n    1     2     3     4     5\r\nEND\r\n"));
            std::vector<std::string> arguments = {wad};
            for (const std::string &argument : c.command)
                arguments.push_back(place(argument));
            const std::string target = folder + "/target";
            arguments.push_back(target);
            const std::string oldTarget = "an older file\r\n";
            if (targetExists)
                WriteFile(target, oldTarget);
            std::vector<std::string> before = ListFolder(folder);

            RunResult result = RunGrix(arguments);
            EXPECT_EQ(result.exitCode, 20);
            EXPECT_EQ(result.out, grixBanner + c.progress + ProgramErrorLine(place(c.message)));
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(ListFolder(folder), before);
            std::string text;
            if (targetExists) {
                ASSERT_TRUE(ReadFile(target, text));
                EXPECT_EQ(text, oldTarget);
            }
            RemoveTree(folder);
        }
    }
}

// The WAD is only ever read: an output that names it, directly or through a
// link, is refused before anything is written.
TEST(GrixFailures, OutputThatIsTheWadIsRefused)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad";
    Bytes bytes = BuildWad(SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}}));
    WriteFile(wad, bytes);
    WriteFile(folder / "in.dat", ThingFileText({{1, 2, 3, 4, 5}}));
    ASSERT_EQ(symlink("doom.wad", (folder / "link.wad").c_str()), 0);
    const std::vector<std::vector<std::string>> commands = {
        {wad, "EXTRACT_THINGS", "1", "1", wad},
        {wad, "INCLUDE_THINGS", "1", "1", folder / "in.dat", wad},
        {wad, "INCLUDE_THINGS", "1", "1", folder / "in.dat", folder / "link.wad"},
    };
    for (const std::vector<std::string> &command : commands) {
        SCOPED_TRACE(command.back());
        RunResult result = RunGrix(command);
        EXPECT_EQ(result.exitCode, 20);
        EXPECT_EQ(result.out,
                  grixBanner + ProgramErrorLine("output file \"" + command.back() + "\" is the WAD file itself"));
        EXPECT_EQ(result.err, "");
        std::string text;
        ASSERT_TRUE(ReadFile(wad, text));
        EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(ListFolder(folder.path), (std::vector<std::string>{"doom.wad", "in.dat", "link.wad"}));
    }
}

// The new WAD must not replace the thing file it is made from, whichever
// name leads to that file; nothing is written.
TEST(GrixFailures, OutputThatIsTheInputIsRefused)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad";
    WriteFile(wad, BuildWad(SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}})));
    const std::string input = folder / "in.dat";
    const std::string text = ThingFileText({{1, 2, 3, 4, 5}});
    WriteFile(input, text);
    ASSERT_EQ(symlink("in.dat", (folder / "link.dat").c_str()), 0);
    ASSERT_EQ(link(input.c_str(), (folder / "hard.dat").c_str()), 0);
    mkdir((folder / "sub").c_str(), 0755);
    const std::vector<std::string> before = ListFolder(folder.path);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {input, input},                     // the same name
        {input, folder / "sub/../in.dat"},  // another spelling
        {input, folder / "link.dat"},       // a link to it
        {folder / "link.dat", input},       // read through a link
        {input, folder / "hard.dat"},       // a second name of the same file
    };
    for (const auto &[from, to] : cases) {
        SCOPED_TRACE(from + " -> " + to);
        RunResult result = RunGrix({wad, "INCLUDE_THINGS", "1", "1", from, to});
        EXPECT_EQ(result.exitCode, 20);
        EXPECT_EQ(result.out, grixBanner + std::string("Program Error: *** output file \"") + to +
                                  "\" is the input file ***\n");
        EXPECT_EQ(result.err, "");
        std::string now;
        ASSERT_TRUE(ReadFile(input, now));
        EXPECT_EQ(now, text);
        EXPECT_EQ(ListFolder(folder.path), before);
    }
}

// An output that cannot be created is reported by the shared writer after
// the input was read, and the WAD is not touched.
TEST(GrixFailures, OutputThatCannotBeCreated)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad";
    WriteFile(wad, BuildWad(SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}})));
    WriteFile(folder / "in.dat", ThingFileText({{1, 2, 3, 4, 5}}));
    const std::string target = folder / "missing/new.wad";
    RunResult result = RunGrix({wad, "INCLUDE_THINGS", "1", "1", folder / "in.dat", target});
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.out, grixBanner + "Reading 1 things...\n" +
                              ProgramErrorLine("unable to create output file \"" + target + "\""));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ListFolder(folder.path), (std::vector<std::string>{"doom.wad", "in.dat"}));
}

}   // namespace
