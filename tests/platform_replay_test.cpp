// SPDX-License-Identifier: GPL-2.0-or-later
// molv-replay as a program: its command line, key files, exit codes, shots
// and trace; and molv itself where no display is needed.
#include "tests/support/process.h"
#include "tests/support/wad_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Colours as 0xRRGGBB in index order, so a stored pixel value is its position here: 14 is yellow
// and 15 is white, the two values the tests below look for.
const uint32_t expectedPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Result of either image reader. ok starts false and is set only after the whole image has been
// accepted, so callers must check it before indexing pixels, which stays empty when an image is
// refused. A good picture holds 640 * 480 = 307200 bytes, and pixel (x, y) is at y * 640 + x.
struct Picture {
    bool ok = false;
    std::string problem;
    std::vector<uint8_t> pixels;   // palette indices, row by row
};

// Reads an 8-bit paletted PNG as its indices, checking the palette.
Picture ReadPalettedPng(const std::string &path)
{
    Picture picture;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        picture.problem = "cannot open";
        return picture;
    }
    // The null handlers leave libpng's default error function in place, which reports the error
    // and then jumps to the setjmp point below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> &pixels = picture.pixels;
    // Any libpng error in the calls that follow lands here, so this branch has to release both the
    // read structure and the file itself before returning with ok still false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(file);
        picture.problem = "libpng error";
        return picture;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    // A file without a palette leaves colours at 0. That makes this false, so the loop never
    // touches the null palette pointer.
    bool paletteOk = colours == 16;
    for (int i = 0; paletteOk && i < 16; ++i)
        paletteOk = ((uint32_t{palette[i].red} << 16) | (uint32_t{palette[i].green} << 8) | palette[i].blue) ==
                    expectedPalette[i];
    // The size and format are checked before any row is read: with one byte per pixel and a width
    // of 640, each row fills exactly its 640-byte slice of pixels.
    if (width != 640 || height != 480 || depth != 8 || colourType != PNG_COLOR_TYPE_PALETTE || !paletteOk) {
        picture.problem = "not a 640x480 8-bit PNG with the 16-colour palette";
    } else {
        pixels.resize(640 * 480);
        for (size_t y = 0; y < 480; ++y)
            png_read_row(png, pixels.data() + y * 640, nullptr);
        png_read_end(png, nullptr);
        picture.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return picture;
}

// Reads the PGM form of a shot into the same layout as ReadPalettedPng, so that the two vectors
// can be compared directly. A maxval of 15 means one byte per pixel, holding the palette index
// itself as its grey value.
Picture ReadPgm(const std::string &path)
{
    Picture picture;
    std::string data;
    // The header must match byte for byte. It is 14 bytes long, so a valid file has exactly 14 +
    // 307200 = 307214 bytes; a missing byte or trailing data is refused.
    const std::string header = "P5\n640 480\n15\n";
    if (!ReadFile(path, data) || data.compare(0, header.size(), header) != 0 ||
        data.size() != header.size() + 640 * 480) {
        picture.problem = "not a 640x480 PGM of maxval 15";
        return picture;
    }
    picture.pixels.assign(data.begin() + static_cast<long>(header.size()), data.end());
    picture.ok = true;
    return picture;
}

// Splits at "\n" only, so a carriage return stays at the end of its line and tests can check for
// it. A final newline adds no empty last line.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Names come in whatever order the system gives, and a folder that cannot be opened yields an
// empty list, the same as an empty folder.
std::vector<std::string> FolderEntries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Each test gets its own temporary folder holding a small level and a file with one thing. The
// output and trace files are only named, not created, so a test can take their presence or absence
// as evidence of what the programs did.
struct ReplayTest : ::testing::Test {
    std::string dir, wad, input, output, keys, trace, shots;

    void SetUp() override
    {
        dir = MakeTempDir();
        wad = dir + "/level.wad";
        input = dir + "/things.dat";
        output = dir + "/new.dat";
        keys = dir + "/keys.txt";
        trace = dir + "/trace.txt";
        shots = dir + "/shots";
        mkdir(shots.c_str(), 0755);
        // A closed rectangular room of 4000 by 2000 map units, centred on (1000, -1000). The pixel
        // positions checked in the shots test follow from these corners.
        WriteFile(wad, BuildWad(SimpleLevel("E1M1", {{-1000, -2000}, {3000, -2000}, {3000, 0}, {-1000, 0}},
                                            {{0, 1}, {1, 2}, {2, 3}, {3, 0}})));
        WriteFile(input, ThingFileText({{-500, -1500, 90, 3001, 7}}));
    }
    void TearDown() override { RemoveTree(dir); }

    std::vector<std::string> ProgramArguments() const { return {wad, "1", "1", input, output}; }

    // Writes the key text, then runs molv-replay with all three of its options. The replay's own
    // options must come before "--"; what follows it is handed to the replayed program.
    RunResult Replay(const std::string &keyText, std::vector<std::string> options = {})
    {
        WriteFile(keys, keyText);
        std::vector<std::string> arguments = {"--keys", keys, "--shots", shots, "--trace", trace};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("--");
        for (const std::string &a : ProgramArguments())
            arguments.push_back(a);
        return RunProgram(BinaryPath("molv-replay"), arguments);
    }

    std::vector<std::string> Trace() const
    {
        std::string text;
        ReadFile(trace, text);
        return Lines(text);
    }

    // Keeps the order of the trace and drops its draw, beep and shot lines, leaving just the
    // codes, such as "0x011B" from "key 0x011B".
    std::vector<std::string> TracedKeys() const
    {
        std::vector<std::string> keyLines;
        for (const std::string &line : Trace())
            if (line.compare(0, 4, "key ") == 0)
                keyLines.push_back(line.substr(4));
        return keyLines;
    }
};

TEST_F(ReplayTest, KeyFileTokensReachTheProgramInOrder)
{
    RunResult run = Replay("# every kind of token\n"
                           "Esc F1 f10 HOME   # names in any case\n"
                           "z 7 ~ 0x4400 0x00e0#a comment right after a token\n"
                           "\tKP5 KPDot KPIns KPEnter Tab Backspace Enter PgDn\n"
                           "e\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Named keys and plain characters become 16-bit codes with the character in the low byte: z
    // gives 0x2C7A, and 0x7A is ASCII z, while F1 has no character and ends in 00. Tokens written
    // as hex pass through unchanged, and Enter and KPEnter give the same code.
    EXPECT_EQ(TracedKeys(),
              (std::vector<std::string>{"0x011B", "0x3B00", "0x4400", "0x4700", "0x2C7A", "0x0837", "0x297E",
                                        "0x4400", "0x00E0", "0x4C35", "0x532E", "0x5200", "0x1C0D", "0x0F09",
                                        "0x0E08", "0x1C0D", "0x5100", "0x1265"}));
}

TEST_F(ReplayTest, BadTokenIsRefusedWithItsLineBeforeTheProgramStarts)
{
    RunResult run = Replay("Up\nDown # fine\n\n  Left Sideways Right\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("line 4"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"Sideways\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.compare(0, 13, "molv-replay: "), 0) << run.err;
    EXPECT_FALSE(FileExists(trace));
}

TEST_F(ReplayTest, OwnErrorsEndWithCodeTwoAndLeaveStdoutEmpty)
{
    WriteFile(keys, "e\n");
    const std::string replay = BinaryPath("molv-replay");
    // One faulty command line and a piece of text its error message must contain.
    struct ErrorCase {
        std::vector<std::string> arguments;
        const char *mentions;
    };
    // In order: no key file named, an option without its value, an option given twice, an unknown
    // option, a missing key file, a shots path below a regular file, a shots path that is a
    // regular file, and a trace file in a folder that does not exist.
    const std::vector<ErrorCase> cases = {
        {{"--", wad, "1", "1", input, output}, "--keys"},
        {{"--keys"}, "--keys"},
        {{"--keys", keys, "--keys", keys, "--"}, "twice"},
        {{"--speed", "3", "--keys", keys, "--"}, "--speed"},
        {{"--keys", dir + "/missing.txt", "--"}, "missing.txt"},
        {{"--keys", keys, "--shots", input + "/below", "--"}, "below"},
        {{"--keys", keys, "--shots", input, "--"}, "not a folder"},
        {{"--keys", keys, "--trace", dir + "/nowhere/trace.txt", "--"}, "trace.txt"},
    };
    for (const ErrorCase &c : cases) {
        RunResult run = RunProgram(replay, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.mentions;
        EXPECT_EQ(run.out, "") << c.mentions;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
    // Shot names that could reach outside the folder, or name no known kind.
    for (const char *token : {"shot:../escape.png", "shot:sub/x.png", "shot:/tmp/x.png", "shot:x.bmp", "shot:"}) {
        RunResult run = Replay(std::string("Esc ") + token + " e");
        EXPECT_EQ(run.exitCode, 2) << token;
        EXPECT_EQ(run.out, "") << token;
        EXPECT_NE(run.err.find("line 1"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(FileExists(dir + "/escape.png"));
    // A shot token needs a folder to go to, so the same kind of key file is refused when --shots
    // is not given.
    WriteFile(keys, "shot:a.png e");
    RunResult noFolder = RunProgram(replay, {"--keys", keys, "--", wad, "1", "1", input, output});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_NE(noFolder.err.find("--shots"), std::string::npos) << noFolder.err;
}

TEST_F(ReplayTest, OutOfKeysEndsWithCodeThreeAfterTheProgramsOutput)
{
    RunResult run = Replay("Esc Esc");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "molv-replay: out of keys\n");
    EXPECT_NE(run.out.find("Reading 1 things...\n"), std::string::npos) << run.out;
    // Each Esc is answered with a beep and a redraw. After the third draw the program asks for
    // another key, and that request, not the end of the key file as such, ends the run with code
    // 3. Nothing has been saved by then.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"draw", "key 0x011B", "beep", "draw", "key 0x011B", "beep",
                                                 "draw"}));
    EXPECT_FALSE(FileExists(output));
}

TEST_F(ReplayTest, ShotsShowTheScreenWhenTheProgramNextWaits)
{
    RunResult run = Replay("shot:map.png shot:map.pgm q shot:prompt.png Esc shot:again.PGM e");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Shots use up no key: both map shots are taken during the same wait, before q is delivered.
    // The prompt comes without a draw line of its own, and Esc answers it without a beep and
    // brings the redraw. The upper-case extension is accepted as PGM.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"draw", "shot map.png", "shot map.pgm", "key 0x1071",
                                                 "shot prompt.png", "key 0x011B", "draw", "shot again.PGM",
                                                 "key 0x1265"}));
    Picture png = ReadPalettedPng(shots + "/map.png");
    ASSERT_TRUE(png.ok) << png.problem;
    Picture pgm = ReadPgm(shots + "/map.pgm");
    ASSERT_TRUE(pgm.ok) << pgm.problem;
    EXPECT_EQ(png.pixels, pgm.pixels);
    // The picture: white room edges, the yellow centre mark, nothing else
    // than the palette's indices.
    auto at = [&](const Picture &p, int x, int y) { return p.pixels[static_cast<size_t>(y) * 640 + x]; };
    // (3000 - 1000) / 10 = 200 pixels right of the screen's middle column 320 gives x = 520, the
    // room's right-hand wall.
    EXPECT_EQ(at(pgm, 520, 200), 15);   // map x 3000 at scale 10 around x 1000
    EXPECT_EQ(at(pgm, 303, 228), 14);
    for (uint8_t v : pgm.pixels)
        ASSERT_LT(v, 16);
    // The quit prompt appears in the shot taken while the program waits for
    // its answer, and is gone after the next draw.
    Picture prompt = ReadPalettedPng(shots + "/prompt.png");
    Picture again = ReadPgm(shots + "/again.PGM");
    // Both must have loaded before the loops below index their pixels.
    ASSERT_TRUE(prompt.ok && again.ok);
    // Counts yellow pixels in rows 10 to 19, the band where the prompt is written. It has 6400
    // pixels, and more than 100 of them must be yellow with the prompt up and none after the
    // redraw.
    int promptInk = 0, againInk = 0;
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 640; ++x) {
            promptInk += at(prompt, x, y) == 14;
            againInk += at(again, x, y) == 14;
        }
    EXPECT_GT(promptInk, 100);
    EXPECT_EQ(againInk, 0);
    // The redraw must restore the first picture exactly, not merely remove the prompt's text.
    EXPECT_EQ(again.pixels, pgm.pixels);
}

TEST_F(ReplayTest, ShotThatCannotBeWrittenStopsTheReplayAndWritesNothingElsewhere)
{
    // A folder where the shot should go: the shot cannot take its place.
    mkdir((shots + "/taken.png").c_str(), 0755);
    RunResult run = Replay("Esc shot:taken.png e");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("taken.png"), std::string::npos) << run.err;
    // The folder holds just the blocking entry, so the failed shot left no partly written file
    // beside it.
    EXPECT_EQ(FolderEntries(shots), std::vector<std::string>{"taken.png"});   // no temporary left

    // A link standing at the shot's place is replaced, not written through.
    const std::string outside = dir + "/outside.txt";
    WriteFile(outside, "keep me");
    ASSERT_EQ(symlink(outside.c_str(), (shots + "/link.pgm").c_str()), 0);
    run = Replay("shot:link.pgm e");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string kept;
    ReadFile(outside, kept);
    EXPECT_EQ(kept, "keep me");
    struct stat status;
    // lstat looks at the entry itself. With stat, a link still in place would be followed to
    // outside.txt and would also pass as a regular file.
    ASSERT_EQ(lstat((shots + "/link.pgm").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_TRUE(ReadPgm(shots + "/link.pgm").ok);
}

TEST_F(ReplayTest, StandardOutputIsTheProgramsOwn)
{
    const std::string molv = BinaryPath("molv");
    const std::string replay = BinaryPath("molv-replay");
    // An empty key file is enough because these runs end before any key is asked for; a request
    // for one would give code 3 instead.
    WriteFile(keys, "");
    // The usage path: any number of arguments, argument 0 is the tool's name.
    for (const std::vector<std::string> &arguments :
         std::vector<std::vector<std::string>>{{}, {"a", "b"}, {wad, "4", "1", input, output}, {"--keys", "x"}}) {
        RunResult direct = RunProgram(molv, arguments);
        std::vector<std::string> replayArguments = {"--keys", keys, "--"};
        replayArguments.insert(replayArguments.end(), arguments.begin(), arguments.end());
        RunResult replayed = RunProgram(replay, replayArguments);
        EXPECT_EQ(replayed.exitCode, 10);
        EXPECT_EQ(direct.exitCode, 10);
        std::string expected = direct.out;
        // The usage text contains the name the program was started by, so molv's path is swapped
        // for the replay's name before comparing. The search restarts from the beginning each
        // time, which ends only if BinaryPath returns more than the bare word "molv", as that word
        // is part of the replacement.
        for (size_t at; (at = expected.find(molv)) != std::string::npos;)
            expected.replace(at, molv.size(), "molv-replay");
        EXPECT_EQ(replayed.out, expected);
        EXPECT_NE(replayed.out.find("molv-replay"), std::string::npos) << replayed.out;
        EXPECT_EQ(replayed.err, "");
    }
    // A failure before the screen opens prints the same bytes either way.
    RunResult direct = RunProgram(molv, {wad, "1", "1", dir + "/none.dat", output});
    // Here "--" is left out: the first argument that is not an option, the WAD path, also ends the
    // replay's own options.
    RunResult replayed = RunProgram(replay, {"--keys", keys, wad, "1", "1", dir + "/none.dat", output});
    EXPECT_EQ(direct.exitCode, 20);
    EXPECT_EQ(replayed.exitCode, 20);
    EXPECT_EQ(replayed.out, direct.out);
}

TEST_F(ReplayTest, FreedoomLevelIsEditedThroughTheReplay)
{
    const std::string freedoom = FreedoomWad();
    if (freedoom.empty())
        GTEST_SKIP() << "freedoom1.wad is not installed";
    WriteFile(input, ThingFileText({{1056, -3616, 90, 1, 7}, {1000, -3400, 0, 3004, 12}}));
    WriteFile(keys, "shot:e1m1.png Left Left Ins e");
    RunResult run = RunProgram(BinaryPath("molv-replay"), {"--keys", keys, "--shots", shots, "--", freedoom, "1",
                                                           "1", input, output});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::string saved;
    ASSERT_TRUE(ReadFile(output, saved));
    std::vector<std::string> lines = Lines(saved);
    // Two things went in and one was inserted, so the count on the second line is 3. The old
    // things keep their order and values, and the new one follows them. The "\r" in the expected
    // text checks that lines end in CR LF.
    ASSERT_EQ(lines.size(), 6u) << saved;
    EXPECT_EQ(lines[1], "3\r");
    EXPECT_EQ(lines[2], " 1056 -3616    90     1     7\r");
    EXPECT_EQ(lines[3], " 1000 -3400     0  3004    12\r");
    // Position is read but not checked; angle, type and flags are. The fields start at 0 and a
    // failed read leaves no valid number behind, so a short line fails the comparisons below.
    std::istringstream inserted(lines[4]);
    std::vector<int> fields(5);
    for (int &field : fields)
        inserted >> field;
    EXPECT_EQ(fields[2], 270);
    EXPECT_EQ(fields[3], 3004);
    EXPECT_EQ(fields[4], 7);
    Picture map = ReadPalettedPng(shots + "/e1m1.png");
    ASSERT_TRUE(map.ok) << map.problem;
    int white = 0;
    for (uint8_t v : map.pixels)
        white += v == 15;
    // A rough sign that the level was really drawn: about one percent of the 307200 pixels must be
    // white.
    EXPECT_GT(white, 3000);
}

TEST(Molv, WithoutADisplayOpeningTheScreenIsAGraphicsError)
{
    std::string dir = MakeTempDir();
    WriteFile(dir + "/level.wad", BuildWad(SimpleLevel("E1M1", {{0, 0}, {64, 0}}, {{0, 1}})));
    WriteFile(dir + "/things.dat", ThingFileText({{0, 0, 0, 1, 7}}));
    // The values are copied into strings before unsetenv, since the pointers from getenv may not
    // outlive a change to the environment. They are put back at the end for tests that run later
    // in this process.
    std::string display = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") != nullptr ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The first run leaves the choice of video driver to SDL, the second asks for x11 by name.
    // Both must fail with the same form of message and exit code.
    for (const std::vector<std::string> &environment :
         std::vector<std::vector<std::string>>{{}, {"SDL_VIDEODRIVER=x11"}}) {
        RunOptions options;
        options.environment = environment;
        RunResult run = RunProgram(BinaryPath("molv"),
                                   {dir + "/level.wad", "1", "1", dir + "/things.dat", dir + "/new.dat"}, options);
        EXPECT_EQ(run.exitCode, 20) << run.out << run.err;
        const std::string prefix = "Program Error: *** graphics error (no display could be opened: ";
        size_t at = run.out.find(prefix);
        ASSERT_NE(at, std::string::npos) << run.out;
        // The closing ") ***" and its newline are 6 characters. Finding the prefix first
        // guarantees that the output is long enough for this substr.
        EXPECT_EQ(run.out.substr(run.out.size() - 6), ") ***\n") << run.out;
        // Strictly greater, so at least one character must stand between the prefix and the
        // closing part.
        EXPECT_GT(run.out.size() - at, prefix.size() + 6);   // SDL's reason is there
        EXPECT_FALSE(FileExists(dir + "/new.dat"));
    }
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty())
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    RemoveTree(dir);
}

}  // namespace
