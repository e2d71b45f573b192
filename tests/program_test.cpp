// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-program runs of molv on fixture files: the command line, every failure
// of the WAD and of the input file, in their order of checks, with standard
// output compared byte for byte and the files left behind.
#include "tests/support/process.h"
#include "tests/support/texts.h"
#include "tests/support/wad_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built molv binary against a small valid WAD and a one-thing input file, then spoils one
// item at a time so that the message shows which check stopped the run. The fixture makes both
// files anew for each test, and a case that needs a bad file overwrites one of them before the
// run. Exit code 10 goes with usage errors and 20 with errors about files. Failures that come
// before the screen mostly pass through Expect, while the last two tests run molv-replay with
// scripted keys and a trace, since a run there could reach the editor. Expected texts are built
// from the paths of the run, because the messages quote the paths as given.
std::string Usage(const std::string &program)
{
    return "Usage is:  " + program +
           "  <wadfilename> <game> <level> <input> <output>\n"
           "<WadFileName>    The Original WAD file\n"
           "<game>           Episode (1 to 3)\n"
           "<level>          Level (1 to 9)\n"
           "<input>          Data file from GRIX\n"
           "<output>         Result for GRIX\n\n"
           "Genrally to edit a file do these four steps.\n"
           "GRIX <wadfilename> EXTRACT_THINGS <game> <level> things.dat\n"
           "MOLV <wadfilename> <game> <level> things.dat newthings.dat\n"
           "GRIX <wadfilename> INCLUDE_THINGS <game> <level> newthings.dat NEWWAD.WAD\n"
           "DOOM -FILE NEWWAD.WAD\n";
}

// A square room of four linedefs around the origin.
std::vector<FixtureLump> Room(const std::string &marker = "E1M1")
{
    // The tests below index this list: the level marker is at 0, LINEDEFS at 2 and VERTEXES at 4.
    // A change in the lump order of SimpleLevel would make them spoil the wrong lump.
    return SimpleLevel(marker, {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}},
                       {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
}

// GoogleTest builds a new fixture object for each test, so a spoiled WAD or input never reaches
// another test. Within one test the files do carry over from case to case.
struct ProgramTest : ::testing::Test {
    std::string dir;
    std::string wad, input, output;
    void SetUp() override
    {
        dir = MakeTempDir();
        wad = dir + "/level.wad";
        input = dir + "/things.dat";
        // Only the path is set and no file is created, so that finding a file there later means
        // that a run wrote it.
        output = dir + "/new.dat";
        WriteFile(wad, BuildWad(Room()));
        WriteFile(input, ThingFileText({{0, 0, 90, 3001, 7}}));
    }
    void TearDown() override { RemoveTree(dir); }

    // Starts molv without scripted keys, so it suits only argument lists that fail before the
    // screen opens.
    RunResult Molv(const std::vector<std::string> &arguments)
    {
        return RunProgram(BinaryPath("molv"), arguments);
    }
    RunResult MolvOn(const std::string &game = "1", const std::string &level = "1")
    {
        return Molv({wad, game, level, input, output});
    }
    // Expects the banner, then exactly text, the exit code, an empty standard
    // error and no output file.
    void Expect(const RunResult &r, const std::string &text, int code)
    {
        EXPECT_EQ(r.out, molvBanner + text);
        EXPECT_EQ(r.exitCode, code);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(FileExists(output));
    }
};

// Five arguments are required, and none, four and six are tried. No file named "a" is supplied,
// yet code 10 is expected rather than 20, so the count must be checked before the WAD is opened.
TEST_F(ProgramTest, BadArgumentCountsPrintTheUsage)
{
    const std::string program = BinaryPath("molv");
    Expect(Molv({}), Usage(program), 10);
    Expect(Molv({"a", "1", "1", "b"}), Usage(program), 10);
    Expect(Molv({"a", "1", "1", "b", "c", "d"}), Usage(program), 10);
}

TEST_F(ProgramTest, GameAndLevelAreCheckedInOrder)
{
    const std::string usage = Usage(BinaryPath("molv"));
    const std::string badGame = "Invalid game value.\n\n" + usage;
    const std::string badLevel = "Invalid level value.\n\n" + usage;
    // "x" has no digits and converts to 0. 65540 is refused because its low 16 bits are 4, just
    // above the range 1 to 3; 65537 in the next test leaves 1 and is accepted.
    for (const char *game : {"0", "4", "-1", "x", "65540"})
        Expect(MolvOn(game, "1"), badGame, 10);
    for (const char *level : {"10", "0", "-9", ""})
        Expect(MolvOn("1", level), badLevel, 10);
    // Both values are wrong here, and only the game may be reported.
    Expect(MolvOn("0", "10"), badGame, 10);
}

TEST_F(ProgramTest, NumbersAreTakenLikeTheStandardConversion)
{
    // Each accepted pair gets as far as the WAD, which lacks these levels.
    std::string missing = ProgramErrorLine("unable to find game level information");
    // The pairs come out as levels 3/9, 2/1, 1/9 and 1/2: trailing letters are dropped, a leading
    // blank or plus is allowed, and 65545 - 65536 = 9. None may come out as 1/1, the one level in
    // the WAD, or the run would go past this error.
    for (auto [game, level] : std::vector<std::pair<const char *, const char *>>{
             {"3abc", "9"}, {" 2", "+1"}, {"+1", "65545"}, {"65537", "2"}})
        Expect(MolvOn(game, level), missing, 20);
}

// The message is the bare text; the loop wraps it with ProgramErrorLine. InputCase differs in
// holding the whole output after the banner.
struct WadCase {
    const char *what;
    Bytes wad;
    std::string message;
};

TEST_F(ProgramTest, WadFailures)
{
    // These are 8 of the 12 header bytes, the id and a count of 1, so the file ends before the
    // directory offset.
    Bytes header = {'I', 'W', 'A', 'D', 1, 0, 0, 0};
    std::vector<FixtureLump> noVertexes = Room();
    noVertexes.erase(noVertexes.begin() + 4);
    std::vector<FixtureLump> noLinedefs = Room();
    noLinedefs.erase(noLinedefs.begin() + 2);
    std::vector<FixtureLump> tinyVertexes = Room();
    // A vertex takes 4 bytes and a linedef 14, so 1 byte here and 6 bytes below hold no whole
    // record. The expected message for both is "out of memory", not a missing lump.
    tinyVertexes[4].data.resize(1);
    std::vector<FixtureLump> tinyLinedefs = Room();
    tinyLinedefs[2].data.resize(6);
    std::vector<FixtureLump> vertexesPastEnd = Room();
    // The override changes only what the directory claims; the lump still carries four vertexes,
    // 16 bytes. A claim of 4000 runs past the end of this small file.
    vertexesPastEnd[4].overrideSize = true;
    vertexesPastEnd[4].size = 4000;
    std::vector<FixtureLump> negativeOffset = Room();
    negativeOffset[2].overrideOffset = true;
    // An offset below zero must fail when seeking, so it has its own message, unlike the bad
    // sizes, which fail as read errors.
    negativeOffset[2].offset = -14;
    std::vector<FixtureLump> hugeVertexes = Room();
    hugeVertexes[4].overrideSize = true;
    // The largest signed 32-bit value: the run must end in the ordinary read error, not in a
    // failed allocation or a crash.
    hugeVertexes[4].size = 0x7FFFFFFF;
    std::vector<FixtureLump> negativeSize = Room();
    negativeSize[4].overrideSize = true;
    negativeSize[4].size = -400;
    std::vector<FixtureLump> nameOnlyLater = Room("E1M2");

    Bytes directoryPastEnd = BuildWad(Room());
    // Bytes 8 to 11 of the header hold the directory offset, low byte first. In a file this small
    // the upper two are zero, so the offset becomes 0xFFF0, or 65520, far past the end.
    directoryPastEnd[8] = 0xF0;
    directoryPastEnd[9] = 0xFF;
    Bytes cutDirectory = BuildWad(Room());
    // Depends on BuildWad writing the directory last: the final 16-byte entry is then left with 13
    // bytes.
    cutDirectory.resize(cutDirectory.size() - 3);

    // A count of 0x80000000 is negative as a signed 32-bit number and must act like an empty
    // directory. The id with a NUL needs its explicit length of 4, or the string would stop after
    // "IWA". With neither geometry lump present the vertex message is expected, which fixes the
    // order of the two searches.
    const WadCase cases[] = {
        {"three bytes", {'I', 'W', 'A'}, "error reading WAD file"},
        {"empty file", {}, "error reading WAD file"},
        {"lower case", BuildWad(Room(), "iwad"), "file \"" + wad + "\" is not a WAD file"},
        {"patch WAD", BuildWad(Room(), "PWAD"), "file \"" + wad + "\" is not a WAD file"},
        {"NUL in id", BuildWad(Room(), std::string("IWA\0", 4)), "file \"" + wad + "\" is not a WAD file"},
        {"ends in header", header, "error reading WAD file"},
        {"directory past end", directoryPastEnd, "error reading WAD file"},
        {"cut directory", cutDirectory, "error reading WAD file"},
        {"empty directory", BuildWad({}), "unable to find game level information"},
        {"negative count", BuildWad(Room(), "IWAD", 0x80000000), "unable to find game level information"},
        {"other level", BuildWad(nameOnlyLater), "unable to find game level information"},
        {"no VERTEXES", BuildWad(noVertexes), "unable to find vertex information"},
        {"no LINEDEFS", BuildWad(noLinedefs), "unable to find linedef information"},
        {"no either", BuildWad({{"E1M1", {}}}), "unable to find vertex information"},
        {"1-byte VERTEXES", BuildWad(tinyVertexes), "out of memory"},
        {"6-byte LINEDEFS", BuildWad(tinyLinedefs), "out of memory"},
        {"VERTEXES past end", BuildWad(vertexesPastEnd), "error reading WAD file"},
        {"huge VERTEXES", BuildWad(hugeVertexes), "error reading WAD file"},
        {"negative size", BuildWad(negativeSize), "error reading WAD file"},
        {"negative offset", BuildWad(negativeOffset), "WAD file positioning error"},
    };
    for (const WadCase &c : cases) {
        // Names the case in a failure report. Expect uses non-fatal checks, so the remaining cases
        // still run.
        SCOPED_TRACE(c.what);
        WriteFile(wad, c.wad);
        Expect(MolvOn(), ProgramErrorLine(c.message), 20);
    }
}

TEST_F(ProgramTest, WadThatCannotBeOpened)
{
    std::string missing = dir + "/missing.wad";
    Expect(Molv({missing, "1", "1", input, output}),
           ProgramErrorLine("unable to open WAD file \"" + missing + "\""), 20);
    // On Linux a folder can often be opened for reading and fails only at the first read, so this
    // pins the open error for it.
    Expect(Molv({dir, "1", "1", input, output}), ProgramErrorLine("unable to open WAD file \"" + dir + "\""), 20);
}

TEST_F(ProgramTest, LevelLumpsAreSearchedPastTheNextMarker)
{
    // E1M1 has no geometry of its own and takes E1M2's; LINEDEFS may come
    // before VERTEXES. The run gets as far as the input file.
    std::vector<FixtureLump> lumps = {{"E1M1", {}}, {"THINGS", {}}};
    std::vector<FixtureLump> next = Room("E1M2");
    // In the joined list the E1M2 marker is at 2, LINEDEFS at 4 and VERTEXES at 6, so a search
    // that stopped at the next marker would find neither.
    lumps.insert(lumps.end(), next.begin(), next.end());
    WriteFile(wad, BuildWad(lumps));
    std::string missing = dir + "/none.dat";
    Expect(Molv({wad, "1", "1", missing, output}),
           ProgramErrorLine("unable to open input file \"" + missing + "\""), 20);
}

struct InputCase {
    const char *what;
    std::string text;
    std::string expected;   // after the banner
};

TEST_F(ProgramTest, InputFileFailures)
{
    const std::string notExtract = ProgramErrorLine("file \"" + input + "\" is not a VHN thing extract");
    const std::string badCount = ProgramErrorLine("Invalid number of things in input file");
    const std::string reading = ProgramErrorLine("error reading from input file");
    const std::string empty = ProgramErrorLine("empty line read from input file");
    const std::string noEnd = ProgramErrorLine("end of file \"" + input + "\" not found");
    const std::string line = "    0     0    90  3001     7\n";
    const std::string read1 = "Reading 1 things...\n";
    // A short count makes END pass for the second thing, and the read after it finds the end of
    // the file; a surplus line stands where END should be. 65536 is 0 in 16 bits and so a bad
    // count. The header and END both need their newline. "\x1A" is split from "END" because E is a
    // hex digit and would be drawn into the escape.
    const InputCase cases[] = {
        {"blank after header", "VNH - THINGS \n1\n" + line + "END\n", notExtract},
        {"lower case header", "vnh - things\n1\n" + line + "END\n", notExtract},
        {"header without newline", "VNH - THINGS", notExtract},
        {"empty file", "", reading},
        {"only header", "VNH - THINGS\n", reading},
        {"count 0", "VNH - THINGS\n0\n" + line + "END\n", badCount},
        {"count letters", "VNH - THINGS\nabc\n" + line + "END\n", badCount},
        {"count -3", "VNH - THINGS\n-3\n" + line + "END\n", badCount},
        {"count 65536", "VNH - THINGS\n65536\n" + line + "END\n", badCount},
        {"fewer lines", "VNH - THINGS\n2\n" + line + "END\n", "Reading 2 things...\n" + reading},
        {"more lines", "VNH - THINGS\n1\n" + line + line + "END\n", read1 + noEnd},
        {"empty line", "VNH - THINGS\n1\n\n" + line + "END\n", read1 + empty},
        {"spaces line", "VNH - THINGS\n   \n", empty},
        {"empty header", "\nVNH - THINGS\n", empty},
        {"blank after END", "VNH - THINGS\n1\n" + line + "END \n", read1 + noEnd},
        {"END without newline", "VNH - THINGS\n1\n" + line + "END", read1 + noEnd},
        {"no END", "VNH - THINGS\n1\n" + line, read1 + reading},
        {"control Z before END", "VNH - THINGS\n1\n" + line + "\x1A" "END\n", read1 + reading},
        {"line of 512", "VNH - THINGS\n1\n" + std::string(511, '1') + "\nEND\n", read1 + empty},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(input, c.text);
        Expect(MolvOn(), c.expected, 20);
    }
}

TEST_F(ProgramTest, InputThatCannotBeOpened)
{
    std::string missing = dir + "/missing.dat";
    Expect(Molv({wad, "1", "1", missing, output}),
           ProgramErrorLine("unable to open input file \"" + missing + "\""), 20);
    Expect(Molv({wad, "1", "1", dir, output}), ProgramErrorLine("unable to open input file \"" + dir + "\""), 20);
}

// The output is checked right after the input is read, before the screen
// opens: the replay's trace then shows no picture and no key, and the keys
// that would insert and save are never read.
struct OutputCase {
    const char *what;
    std::string output;       // as given on the command line
    std::string workingDir;   // where the program runs, or the test's own
    std::string message;
};

TEST_F(ProgramTest, OutputThatIsTheWadOrCannotBeWrittenIsRefusedBeforeEditing)
{
    const std::string sub = dir + "/sub";
    mkdir(sub.c_str(), 0755);
    // A relative link target is resolved from the link's own folder, so this reaches the WAD from
    // any working directory.
    ASSERT_EQ(symlink("level.wad", (dir + "/link.wad").c_str()), 0);
    // A hard link has a path of its own and nothing to resolve, so comparing path names cannot
    // show that it is the WAD.
    ASSERT_EQ(link(wad.c_str(), (dir + "/hard.wad").c_str()), 0);
    ASSERT_EQ(symlink("missing/new.dat", (dir + "/nowhere.dat").c_str()), 0);
    ASSERT_EQ(symlink("loop.dat", (dir + "/loop.dat").c_str()), 0);
    const std::string itself = "\" is the WAD file itself";
    const std::string cannot = "unable to create output file \"";
    // The relative rows depend on workingDir, while the WAD is passed by its full path and opens
    // from anywhere. Messages must quote the output as typed, not as resolved.
    const OutputCase cases[] = {
        {"the WAD's own name", wad, "", "output file \"" + wad + itself},
        {"from its folder", "./level.wad", dir, "output file \"./level.wad" + itself},
        {"from another folder", "../level.wad", sub, "output file \"../level.wad" + itself},
        {"a link to it", dir + "/link.wad", "", "output file \"" + dir + "/link.wad" + itself},
        {"a second name", dir + "/hard.wad", "", "output file \"" + dir + "/hard.wad" + itself},
        {"missing folder", dir + "/missing/new.dat", "", cannot + dir + "/missing/new.dat\""},
        {"a folder", sub, "", "output file \"" + sub + "\" is not a regular file"},
        {"a link into a missing folder", dir + "/nowhere.dat", "", cannot + dir + "/nowhere.dat\""},
        {"a link to itself", dir + "/loop.dat", "", cannot + dir + "/loop.dat\""},
        {"below a file", input + "/new.dat", "", cannot + input + "/new.dat\""},
    };
    const Bytes wadBytes = BuildWad(Room());
    const std::string keys = dir + "/keys.txt", trace = dir + "/trace.txt";
    WriteFile(keys, std::string("Ins e"));
    for (const OutputCase &c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.workingDir = c.workingDir;
        // Expect does not fit here: it looks for a file at the fixture's output path, but these
        // runs are given other paths, some of which exist beforehand. The WAD's bytes and the
        // absent folder are checked instead.
        RunResult r = RunProgram(BinaryPath("molv-replay"),
                                 {"--keys", keys, "--trace", trace, "--", wad, "1", "1", input, c.output}, options);
        EXPECT_EQ(r.exitCode, 20);
        EXPECT_EQ(r.out, molvBanner + "Reading 1 things...\n" + ProgramErrorLine(c.message));
        EXPECT_EQ(r.err, "");
        std::string traced, wadNow;
        // The read must succeed as well, since a trace that was never created would also leave the
        // string empty.
        EXPECT_TRUE(ReadFile(trace, traced));
        EXPECT_EQ(traced, "");
        EXPECT_TRUE(ReadFile(wad, wadNow));
        EXPECT_EQ(wadNow, std::string(wadBytes.begin(), wadBytes.end()));
        EXPECT_FALSE(FileExists(dir + "/missing"));
    }
    // Failures before it keep their place: a bad input is reported first.
    WriteFile(input, std::string("not a thing file\n"));
    // The output is the WAD here too, so two errors compete and the input's must win.
    Expect(Molv({wad, "1", "1", input, wad}), ProgramErrorLine("file \"" + input + "\" is not a VHN thing extract"), 20);
}

// A line molv would misread is refused as INCLUDE_THINGS refuses it, right
// after the input is read: no picture, no key, no output, even for an output
// that is the WAD. Lines in the columns, however wide their numbers, pass.
TEST_F(ProgramTest, LinesOffTheColumnsAreRefusedBeforeTheScreenOpens)
{
    const std::string good = "   50    50    90  3001     7\r\n";   // away from the centre, for Ins
    // The numbers of the good line end at columns 5, 11, 17, 23 and 29. With single spaces they
    // end at 4, 8, 10, 12 and 14, short of their places, and are refused. The wide ones end at 6,
    // 13, 20, 27 and 34, pushed right only by their own width, and pass. The NUL is added as a
    // character because inside the literal it would cut the string.
    struct Case {
        const char *what;
        std::string line;
        int badLine;   // 0 for a line that keeps to the columns
    } cases[] = {
        {"single spaces", "-160 304 0 1 7\r\n", 4},
        {"a NUL inside", std::string("  -160   304     0 ") + '\0' + "    1     7\r\n", 4},
        {"six fields", "    1     2     3     4     5     6\r\n", 4},
        {"wide numbers pushing the columns", "-32768 -32768 -32768 -32768 -32768\r\n", 0},
        {"in the columns", "  -160   304     0     1     7\r\n", 0},
    };
    const std::string keys = dir + "/keys.txt", trace = dir + "/trace.txt";
    WriteFile(keys, std::string("Ins e"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(input, "VNH - THINGS\r\n2\r\n" + good + c.line + "END\r\n");
        // An accepted case leaves an output file. Without this, the next accepted case would pass
        // on the old file and a refused one would fail in Expect.
        unlink(output.c_str());
        RunResult r = RunProgram(BinaryPath("molv-replay"),
                                 {"--keys", keys, "--trace", trace, "--", wad, "1", "1", input, output});
        // An accepted line goes on to the editor, where the scripted keys insert a thing and save,
        // so success means exit code 0 and a written file.
        if (c.badLine == 0) {
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_TRUE(FileExists(output));
            continue;
        }
        Expect(r, "Reading 2 things...\n" +
                      ProgramErrorLine("line " + std::to_string(c.badLine) + " of \"" + input +
                                       "\" does not keep to the columns"),
               20);
        std::string traced;
        EXPECT_TRUE(ReadFile(trace, traced));
        EXPECT_EQ(traced, "");
    }
}

}  // namespace
