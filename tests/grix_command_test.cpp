// SPDX-License-Identifier: GPL-2.0-or-later
// grix on small WADs written here: the command line, what EXTRACT_THINGS and
// INCLUDE_THINGS make of a level, and every failure with its message.
#include "tests/grix_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the grix binary on WADs written into fresh temporary folders and judges it from outside: by
// exit code, by the text it prints and by the files it leaves behind. The expected exit codes are
// 0 for success, 1 when CHECK_THINGS finds errors, 10 for a bad command line and 20 for a failure
// once the work has begun. Output is compared as whole text built from the banner, progress lines
// and error line, so a changed word or an extra line breaks a test. Folder listings taken after a
// run also catch stray files.
std::string UsageText(const std::string &program)
{
    return "Usage is:  " + program + "  <wadfilename> EXTRACT_THINGS <game> <level> <output>\n"
           "      or:  " + program + "  <wadfilename> INCLUDE_THINGS <game> <level> <input> <newwad> [--force]\n"
           "      or:  " + program + "  <wadfilename> CHECK_THINGS <game> <level> <input> [--json] [--html <file>]\n"
           "      or:  " + program + "  <wadfilename> CHECK_WAD [<map> ...] [--json] [--html <file>]\n"
           "      or:  " + program + "  <wadfilename> LIST_LEVELS\n"
           "<WadFileName>    The Original WAD file\n"
           "<game>           Episode (1 to 3)\n"
           "<level>          Level (1 to 9)\n"
           "<map>            A level of the WAD (E1M1, MAP07); none for all\n"
           "<output>         Data file for MOLV\n"
           "<input>          Result from MOLV\n"
           "<newwad>         New WAD file with the level and its new things\n"
           "--force          Write it even when the engine would refuse the things\n\n"
           "Generally to edit a file do these four steps.\n"
           "GRIX <wadfilename> EXTRACT_THINGS <game> <level> things.dat\n"
           "MOLV <wadfilename> <game> <level> things.dat newthings.dat\n"
           "GRIX <wadfilename> INCLUDE_THINGS <game> <level> newthings.dat NEWWAD.WAD\n"
           "DOOM -FILE NEWWAD.WAD\n";
}

// Corners of a 64 by 64 room. The pairs in sides index this list, and the last one, {3, 0}, closes
// the loop, so a change to one list has to fit the other.
const std::vector<FixtureVertex> square = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
const std::vector<FixtureLinedef> sides = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

TEST(GrixCommandLine, BadCommandLinesPrintUsageAndExit10)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad";
    // The WAD and its level are valid, so a refusal below can come only from the command line.
    WriteFile(wad, BuildWad(SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}})));
    const std::string out = folder / "out.dat";
    // An empty reason goes with a wrong number of arguments or with options that are unknown,
    // repeated or misplaced. A reason is printed for an unknown command or a number out of range.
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
        // CHECK_WAD's options follow its levels; --html takes a file.
        {{wad, "CHECK_WAD", "--json", "E1M1"}, ""},
        {{wad, "CHECK_WAD", "E1M1", "--html"}, ""},
        {{wad, "CHECK_WAD", "--html", out, "--html", out}, ""},
        {{wad, "INCLUDE_THINGS", "1", "1", out, out, "--json"}, ""},
        {{wad, "INCLUDE_THINGS", "1", "1", out, out, "--force", "--force"}, ""},
        {{wad, "EXTRACT_THINGS", "1", "1", out, "--force"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        RunResult result = RunGrix(c.arguments);
        EXPECT_EQ(result.exitCode, 10);
        // The usage names the program by the path it was started with, so the expected text is
        // built from the same path.
        EXPECT_EQ(result.out, grixBanner + c.before + UsageText(BinaryPath("grix")));
        EXPECT_EQ(result.err, "");
        // The output must not exist after a refused command. For CHECK_THINGS the same name is the
        // input and is missing, yet the exit code is 10 and not 20: the command line is judged
        // before files are opened.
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
    // A row holds x, y, angle, type and flags, each a signed 16-bit number in the lump. -9999 fits
    // in five characters while -10000 and -32768 need six, and flags of -1 set all 16 bits, so
    // both signs and both extremes make the round trip.
    const ThingRows things = {
        {32, 32, 90, 1, 7},
        {-32768, 32767, -1, -32768, -1},
        {-9999, -10000, 359, 3001, 16},
        {0, 0, 0, 0, 0},
    };
    const std::string wad = folder / "doom.wad";
    // The marker E2M3 matches the arguments 2 and 3 used below: the first digit is the game, the
    // second the level.
    WriteFile(wad, BuildWad(SimpleLevel("E2M3", square, sides, things)));

    // Keywords are taken in any letter case.
    RunResult extract = RunGrix({wad, "Extract_Things", "2", "3", folder / "things.dat"});
    EXPECT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.out, grixBanner + "Saving 4 things...\n");
    EXPECT_EQ(extract.err, "");
    std::string text;
    ASSERT_TRUE(ReadFile(folder / "things.dat", text));
    // Comparing with the shared writer's text pins the blanks and line ends too, since the reader
    // of this format goes by columns.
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
    // A fatal check, because the next one indexes the list. The five lumps are the marker, THINGS,
    // LINEDEFS, SIDEDEFS and VERTEXES, so THINGS is at index 1.
    ASSERT_EQ(result.lumps.size(), 5u);
    EXPECT_EQ(result.lumps[1].data, ThingsLump(things));
    // The exact listing shows that no temporary file stays behind. Names are sorted by byte value,
    // which puts capitals before small letters.
    EXPECT_EQ(ListFolder(folder.path), (std::vector<std::string>{"NEW.WAD", "doom.wad", "things.dat"}));
}

// The new WAD holds the one level: its marker and its own lumps in the
// source's order and bytes, up to the first lump that is no level lump or
// that the level already has, with THINGS taken from the edited file.
TEST(GrixFixture, NewWadHoldsTheLevelAloneWithTheEditedThings)
{
    TempFolder folder;
    // Bytes climb by 7 from the seed and wrap at 256: filler(3, 2) gives 2, 9, 16. Each lump
    // filled this way has its own seed, so data copied from the wrong lump shows up.
    auto filler = [](size_t size, uint8_t seed) {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(seed + 7 * i);
        return bytes;
    };
    // E1M2 is at index 4 and its lumps run through index 14, with VERTEXES ahead of LINEDEFS so
    // that a fixed output order would be noticed. E1M1 before it and E1M3 after it have THINGS of
    // their own, which must not be picked up.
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
    // Three things replace one, so THINGS grows from 10 to 30 bytes and the lumps behind it must
    // get new offsets in the new WAD.
    const ThingRows edited = {{-100, 200, 45, 3001, 7}, {300, -400, 180, 2001, 1}, {0, 0, 90, 1, 7}};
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
    // Lump i of the new WAD comes from lump 4 + i of the source, 4 being the index of the E1M2
    // marker; a lump added ahead of it would change that number. At i = 0 the marker's own three
    // bytes are compared as well.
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
    // E1M1 ends at the E1M2 marker, which is no level lump, so its single thing is found and not
    // one of the later THINGS.
    EXPECT_EQ(text, ThingFileText({{1, 1, 0, 1, 7}}));
}

TEST(GrixFixture, MostThingsTheExtractFileCanCount)
{
    TempFolder folder;
    // 32767 is the largest signed 16-bit number. One thing more is refused, as the "too many
    // things" case below shows.
    ThingRows many(32767, std::vector<int>{1, 2, 3, 4, 5});
    WriteFile(folder / "doom.wad", BuildWad(SimpleLevel("E1M1", square, sides, many)));
    RunResult result = RunGrix({folder / "doom.wad", "EXTRACT_THINGS", "1", "1", folder / "t.dat"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, grixBanner + "Saving 32767 things...\n");
    std::string text;
    ASSERT_TRUE(ReadFile(folder / "t.dat", text));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the heading, then the count on a line of its own.
    EXPECT_EQ(text.rfind("VNH - THINGS\r\n32767\r\n", 0), 0u);
}

// One failure: the WAD's lumps, the command after the WAD name, and the
// message grix must give.
struct FailureCase {
    // Shown in the trace of a failed check, with a note when the target existed beforehand.
    std::string label;
    // Used only when wadText is empty.
    std::vector<FixtureLump> lumps;
    std::vector<std::string> command;   // "@" stands for the folder
    // The bare message; ProgramErrorLine adds the frame around it. An "@" is replaced here too,
    // since many messages quote a path.
    std::string message;
    std::string progress = "";          // lines printed before the error
    std::string wadText = "";           // the WAD as raw text instead of lumps, "-" for none
    // The four letters at the start of a WAD built from lumps; they have no effect when wadText is
    // set.
    std::string identification = "IWAD";
};

// The cases below change lumps by position: 0 is the marker, 1 THINGS, 2 LINEDEFS, 3 SIDEDEFS and
// 4 VERTEXES.
std::vector<FixtureLump> Level(const ThingRows &things)
{
    return SimpleLevel("E1M1", square, sides, things);
}

// Works on its own copy of the list and returns it. The change is a plain function pointer, so a
// lambda passed here cannot capture anything, and the index is not checked.
std::vector<FixtureLump> WithLump(std::vector<FixtureLump> lumps, size_t index,
                                  void (*change)(FixtureLump &))
{
    change(lumps[index]);
    return lumps;
}

// The added lumps follow directly after the last one. Behind Level they therefore belong to E1M1
// as long as their names are those of level lumps the level does not have yet.
std::vector<FixtureLump> Plus(std::vector<FixtureLump> lumps, const std::vector<FixtureLump> &more)
{
    lumps.insert(lumps.end(), more.begin(), more.end());
    return lumps;
}

TEST(GrixFailures, EachFailurePrintsOneLineExits20AndLeavesTheTargetAlone)
{
    const ThingRows one = {{32, 32, 90, 1, 7}};
    // The common tail of the messages for lumps that are whole but over a limit.
    const std::string tooLarge = " of level E1M1 is larger than the format allows";
    // Sizes are one step over a limit: 65537 vertices of 4 bytes where 16-bit numbers reach 65536
    // of them, or 3 bytes of REJECT where 3 sectors need 9 bits, so 2 bytes. The 16 bytes of
    // VERTEXES placed at 0x7FFFFFF0 end at 2147483648, one more than a signed 32-bit number holds,
    // so an end computed in 32 bits would wrap. EXTRACT_THINGS also fails on lumps other than
    // THINGS, because the whole level is checked first.
    std::vector<FailureCase> cases = {
        {"missing WAD", {}, {"EXTRACT_THINGS", "1", "1"},
         "unable to open WAD file \"@/none.wad\"", "", "-"},
        {"foreign WAD", Level(one), {"EXTRACT_THINGS", "1", "1"},
         "file \"@/doom.wad\" is not a WAD file", "", "", "ZWAD"},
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
        // Lumps the file holds whole but that hold more than their format
        // can name; each is refused before any of them is read.
        {"VERTEXES beyond 16-bit numbers",
         WithLump(Level(one), 4, [](FixtureLump &l) { l.data.resize(65537 * 4); }),
         {"EXTRACT_THINGS", "1", "1"}, "lump VERTEXES" + tooLarge},
        {"SEGS beyond 16-bit numbers", Plus(Level(one), {{"SEGS", Bytes(65537 * 12, 0)}}),
         {"INCLUDE_THINGS", "1", "1", "@/in.dat"}, "lump SEGS" + tooLarge},
        {"REJECT beyond a bit for each pair of sectors",
         Plus(Level(one), {{"SECTORS", Bytes(3 * 26, 0)}, {"REJECT", Bytes(3, 0)}}),
         {"INCLUDE_THINGS", "1", "1", "@/in.dat"}, "lump REJECT" + tooLarge},
        {"BLOCKMAP beyond 16-bit offsets", Plus(Level(one), {{"BLOCKMAP", Bytes(2 * 65536 + 2, 0)}}),
         {"EXTRACT_THINGS", "1", "1"}, "lump BLOCKMAP" + tooLarge},
        {"a lump past the end is named before one too large",
         Plus(WithLump(Level(one), 4, [](FixtureLump &l) { l.data.resize(65537 * 4); }),
              {{"BLOCKMAP", {}, false, 0, true, 100}}),
         {"EXTRACT_THINGS", "1", "1"}, "lump BLOCKMAP of level E1M1 reaches past the end of the WAD file"},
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
            // Puts the folder's path in place of each "@". The search starts again from the
            // beginning after a replacement, so the path itself must contain no "@" or the loop
            // would not end.
            auto place = [&](std::string text) {
                for (size_t at; (at = text.find('@')) != std::string::npos;)
                    text.replace(at, 1, folder);
                return text;
            };
            // For "-" the name is none.wad and neither branch below writes it, which gives the
            // missing file.
            std::string wad = c.wadText == "-" ? folder + "/none.wad" : folder + "/doom.wad";
            if (c.wadText.empty())
                WriteFile(wad, BuildWad(c.lumps, c.identification));
            else if (c.wadText != "-")
                WriteFile(wad, c.wadText);
            // A sound thing file is there in each run, so an INCLUDE_THINGS case that names it
            // fails because of the WAD.
            WriteFile(folder + "/in.dat", ThingFileText(one));
            // The count promises 2 things but END follows the first. The count is read and
            // announced before the gap is met, hence the progress line in that case.
            WriteFile(folder + "/short.dat", std::string("VNH - THINGS\r\n2\r\n    1     2     3     4     5\r\nEND\r\n"));
            std::vector<std::string> arguments = {wad};
            for (const std::string &argument : c.command)
                arguments.push_back(place(argument));
            const std::string target = folder + "/target";
            // The output is the last argument of both EXTRACT_THINGS and INCLUDE_THINGS, so one
            // target serves all the cases.
            arguments.push_back(target);
            const std::string oldTarget = "an older file\r\n";
            if (targetExists)
                WriteFile(target, oldTarget);
            // Taken once all fixtures are written, so that any difference afterwards is grix's
            // doing.
            std::vector<std::string> before = ListFolder(folder);

            RunResult result = RunGrix(arguments);
            EXPECT_EQ(result.exitCode, 20);
            EXPECT_EQ(result.out, grixBanner + c.progress + ProgramErrorLine(place(c.message)));
            EXPECT_EQ(result.err, "");
            // Equal listings mean that no target was created where none was, that an existing one
            // was not removed, and that no temporary file is left.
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
    // The link's target is relative and is resolved from the link's own folder, so it leads to the
    // WAD wherever the temporary folder is.
    ASSERT_EQ(symlink("doom.wad", (folder / "link.wad").c_str()), 0);
    // The last command gives a name that differs from the WAD's, so comparing the two names as
    // text would let it through.
    const std::vector<std::vector<std::string>> commands = {
        {wad, "EXTRACT_THINGS", "1", "1", wad},
        {wad, "INCLUDE_THINGS", "1", "1", folder / "in.dat", wad},
        {wad, "INCLUDE_THINGS", "1", "1", folder / "in.dat", folder / "link.wad"},
    };
    for (const std::vector<std::string> &command : commands) {
        SCOPED_TRACE(command.back());
        RunResult result = RunGrix(command);
        EXPECT_EQ(result.exitCode, 20);
        // The message quotes the output as it was typed, link or not. No "Reading" line comes
        // before it, so the refusal precedes the reading of the things.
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
    // Type 4 is not a player 1 start, so without --force these things would be refused too. The
    // message expected below shows that the output's name is judged before the things are.
    const std::string text = ThingFileText({{1, 2, 3, 4, 5}});
    WriteFile(input, text);
    ASSERT_EQ(symlink("in.dat", (folder / "link.dat").c_str()), 0);
    // A hard link has no path to resolve back to in.dat. Only the identity of the file itself
    // tells that both names mean the same one.
    ASSERT_EQ(link(input.c_str(), (folder / "hard.dat").c_str()), 0);
    // The folder must exist, or the system could not follow "sub/../in.dat" back to the input.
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
        // Read by its own name even when grix was given the link, since this is the file that
        // would have been overwritten.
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
    // The type is 1, a player 1 start, so the check of the things passes and the run gets as far
    // as creating the output.
    WriteFile(folder / "in.dat", ThingFileText({{1, 2, 3, 1, 5}}));
    const std::string target = folder / "missing/new.wad";
    RunResult result = RunGrix({wad, "INCLUDE_THINGS", "1", "1", folder / "in.dat", target});
    EXPECT_EQ(result.exitCode, 20);
    // No "Writing level" line appears, because the output has to be created before that is
    // announced.
    EXPECT_EQ(result.out, grixBanner + "Reading 1 things...\n" +
                              ProgramErrorLine("unable to create output file \"" + target + "\""));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ListFolder(folder.path), (std::vector<std::string>{"doom.wad", "in.dat"}));
}

// Lumps at their formats' limits are taken, and copied byte for byte from
// the WAD through a buffer far smaller than they are.
TEST(GrixFixture, LumpsAtTheFormatsLimitsAreCopiedWhole)
{
    TempFolder folder;
    // i * 31 alone repeats after 256 bytes, so a misplaced block could go unnoticed; i / 65536
    // adds one more for each 64 KiB. With seed 5, byte 0 is 5 and byte 65536 is 6.
    auto pattern = [](size_t size, uint8_t seed) {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(seed + i * 31 + i / 65536);
        return bytes;
    };
    // SEGS holds 65536 whole records of 12 bytes, numbered 0 to 65535, and 11 bytes over; a
    // twelfth would make a record too many. BLOCKMAP is 65536 words of 2 bytes, two bytes less
    // than the size refused above.
    std::vector<FixtureLump> lumps = Plus(Level({{32, 32, 90, 1, 7}}), {
        {"SEGS", pattern(65536 * 12 + 11, 1)},   // a part of a record is no record
        {"SECTORS", pattern(3 * 26, 2)},
        {"REJECT", pattern(2, 3)},               // 9 bits, in 2 bytes
        {"BLOCKMAP", pattern(2 * 65536, 4)},
    });
    // 65536 vertices of 4 bytes, one vertex below the refused size.
    lumps[4].data = pattern(65536 * 4, 5);       // VERTEXES
    WriteFile(folder / "doom.wad", BuildWad(lumps));
    // The same thing that the level already holds, so THINGS should come out unchanged and one
    // loop can compare all the lumps.
    WriteFile(folder / "in.dat", ThingFileText({{32, 32, 90, 1, 7}}));
    RunResult result = RunGrix({folder / "doom.wad", "INCLUDE_THINGS", "1", "1", folder / "in.dat", folder / "new.wad"});
    ASSERT_EQ(result.exitCode, 0) << result.out;
    ParsedWad made = ParseOrFail(folder / "new.wad");
    ASSERT_EQ(made.lumps.size(), lumps.size());
    for (size_t i = 0; i < lumps.size(); ++i) {
        SCOPED_TRACE(lumps[i].name);
        EXPECT_EQ(made.lumps[i].name, lumps[i].name);
        EXPECT_EQ(made.lumps[i].data, lumps[i].data);
    }
    // Extracting applies the same limits to the level, so it has to accept these lumps as well.
    EXPECT_EQ(RunGrix({folder / "doom.wad", "EXTRACT_THINGS", "1", "1", folder / "t.dat"}).exitCode, 0);
}

// A thing file with an error for the engine (the level would not start, or
// the engine would stop) makes no WAD: the message names the first error and
// the command that lists them all, which does. Warnings pass; --force writes
// the WAD whatever the things.
TEST(GrixInclude, ThingsTheEngineRefusesMakeNoWadUnlessForced)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad", input = folder / "in.dat", target = folder / "new.wad";
    // With SECTORS added the level has six lumps, the number checked after the forced run.
    WriteFile(wad, BuildWad(Plus(Level({{32, 32, 90, 1, 7}}), {{"SECTORS", Bytes(26, 0)}})));
    const std::string unknown = "type 9999 is not in the engine's table: the engine stops with \"Unknown type\"";
    const std::string noStart = "no player 1 start: the level cannot start";
    struct Case {
        const char *what;
        ThingRows things;
        std::string first;     // after the file's name, "" when the WAD is written
        std::string message;   // of the first error
    } cases[] = {
        {"an unknown type that appears", {{32, 32, 90, 1, 7}, {40, 40, 0, 9999, 4}},
         " has 1 error for the engine, the first on line 4: ", unknown},
        {"no player 1 start", {{32, 32, 90, 2, 7}, {40, 40, 0, 3001, 7}},
         " has 1 error for the engine, the first for level E1M1: ", noStart},
        {"both, twice", {{1, 1, 0, 9999, 1}, {32, 32, 90, 3, 7}, {2, 2, 0, 9999, 7}},
         " has 3 errors for the engine, the first for level E1M1: ", noStart},
        {"warnings only", {{32, 32, 90, 1, 7}, {40, 40, 0, 9999, 16 + 8}, {9, 9, 0, 0, 7}}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(input, ThingFileText(c.things));
        // Removes the WAD left by the forced run of the case before; otherwise the listing below
        // would find it. On the first pass there is nothing to remove, so the result is ignored.
        unlink(target.c_str());
        std::string reading = "Reading " + std::to_string(c.things.size()) + " things...\n";
        std::string writing = "Writing level E1M1 with " + std::to_string(c.things.size()) + " things to \"" +
                              target + "\"...\n";
        RunResult result = RunGrix({wad, "INCLUDE_THINGS", "1", "1", input, target});
        // CHECK_THINGS runs on the same input to show that both commands agree: exit code 0 where
        // INCLUDE_THINGS writes, 1 where it refuses.
        RunResult check = RunGrix({wad, "CHECK_THINGS", "1", "1", input});
        if (c.first.empty()) {
            EXPECT_EQ(result.exitCode, 0) << result.out;
            EXPECT_EQ(result.out, grixBanner + reading + writing);
            EXPECT_EQ(check.exitCode, 0) << check.out;
            continue;
        }
        // The command as the message must spell it, with the program's path and the arguments just
        // used, so it can be run as it stands.
        const std::string command = BinaryPath("grix") + " " + wad + " CHECK_THINGS 1 1 " + input;
        EXPECT_EQ(result.exitCode, 20);
        EXPECT_EQ(result.out, grixBanner + reading +
                                  ProgramErrorLine("\"" + input + "\"" + c.first + c.message + " (" + command +
                                                   " lists them; --force writes the WAD anyway)"));
        EXPECT_EQ(ListFolder(folder.path), (std::vector<std::string>{"doom.wad", "in.dat"}));
        // The command named is the one that lists them.
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_NE(check.out.find("error  "), std::string::npos) << check.out;
        // The wording in the check's report has to match the one in the refusal; the line end
        // makes sure nothing follows it.
        EXPECT_NE(check.out.find(c.message + "\n"), std::string::npos) << check.out;

        RunResult forced = RunGrix({wad, "INCLUDE_THINGS", "1", "1", input, target, "--force"});
        EXPECT_EQ(forced.exitCode, 0) << forced.out;
        // Forcing prints the same lines as an ordinary run, with no word about the errors.
        EXPECT_EQ(forced.out, grixBanner + reading + writing);
        ParsedWad made = ParseOrFail(target);
        ASSERT_EQ(made.lumps.size(), 6u);
        // The things are decoded from the new lump and must equal the rows given, unknown types
        // included: forcing changes nothing in them.
        EXPECT_EQ(ThingsOfLump(made.lumps[1].data), c.things);
    }
    // A line off the columns is refused even when forced: the WAD would not
    // hold the things the file shows.
    WriteFile(input, std::string("VNH - THINGS\r\n1\r\n32 32 90 1 7\r\nEND\r\n"));
    // The warnings-only case left its WAD here, and it would make the last check fail.
    unlink(target.c_str());
    RunResult offColumns = RunGrix({wad, "INCLUDE_THINGS", "1", "1", input, target, "--force"});
    EXPECT_EQ(offColumns.exitCode, 20);
    EXPECT_EQ(offColumns.out, grixBanner + "Reading 1 things...\n" +
                                  ProgramErrorLine("line 3 of \"" + input + "\" does not keep to the columns"));
    EXPECT_FALSE(FileExists(target));
}

}   // namespace
