// SPDX-License-Identifier: GPL-2.0-or-later
// grix on the real freedoom1.wad: every level round trip, and the new WAD as
// other readers see it: python3-omg and the chocolate-doom engine.
#include "tests/grix_support.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

TEST(GrixFreedoom, EveryLevelRoundTripsToTheSameLumps)
{
    const std::string iwadPath = FreedoomWad();
    if (iwadPath.empty())
        GTEST_SKIP() << "freedoom1.wad is not installed";
    const ParsedWad iwad = ParseOrFail(iwadPath);
    TempFolder folder;
    for (int game = 1; game <= 3; ++game) {
        for (int level = 1; level <= 9; ++level) {
            const std::string name = "E" + std::to_string(game) + "M" + std::to_string(level);
            SCOPED_TRACE(name);
            const std::vector<ParsedLump> source = LevelOf(iwad, name);
            ASSERT_EQ(source.size(), 11u);
            const ThingRows things = ThingsOfLump(*FindParsedLump(source, "THINGS"));
            const std::string extract = folder / (name + ".dat");
            const std::string pwad = folder / (name + ".wad");

            RunResult out = RunGrix({iwadPath, "EXTRACT_THINGS", std::to_string(game),
                                     std::to_string(level), extract});
            ASSERT_EQ(out.exitCode, 0) << out.out;
            EXPECT_EQ(out.out, grixBanner + ("Saving " + std::to_string(things.size()) + " things...\n"));
            std::string text;
            ASSERT_TRUE(ReadFile(extract, text));
            EXPECT_EQ(text, ThingFileText(things));

            RunResult in = RunGrix({iwadPath, "INCLUDE_THINGS", std::to_string(game),
                                    std::to_string(level), extract, pwad});
            ASSERT_EQ(in.exitCode, 0) << in.out;
            EXPECT_EQ(in.err, "");
            const ParsedWad made = ParseOrFail(pwad);
            EXPECT_EQ(made.identification, "PWAD");
            ASSERT_EQ(made.lumps.size(), source.size());
            for (size_t i = 0; i < source.size(); ++i) {
                SCOPED_TRACE(source[i].name);
                EXPECT_EQ(made.lumps[i].name, source[i].name);
                EXPECT_TRUE(made.lumps[i].data == source[i].data);
            }
        }
    }
}

// The things of E1M1, edited: some removed, some moved, some added with
// values at the ends of the 16-bit range.
ThingRows EditedE1M1(const ThingRows &original)
{
    ThingRows edited;
    for (size_t i = 0; i < original.size(); ++i)
        if (i % 5 != 0)
            edited.push_back(original[i]);
    edited[0][0] += 16;
    edited[0][1] -= 16;
    edited.push_back({-32768, 32767, 359, 3001, 7});
    edited.push_back({32767, -32768, 0, 2001, 0});
    edited.push_back({-10000, -1, 45, 3004, 23});
    return edited;
}

std::string DebianPython()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "";
}

TEST(GrixFreedoom, PythonOmgReadsTheEditedThings)
{
    const std::string iwadPath = FreedoomWad();
    if (iwadPath.empty())
        GTEST_SKIP() << "freedoom1.wad is not installed";
    const std::string python = DebianPython();
    if (python.empty() || RunProgram(python, {"-c", "import omg"}).exitCode != 0)
        GTEST_SKIP() << "python3-omg is not installed";

    const ParsedWad iwad = ParseOrFail(iwadPath);
    const ThingRows edited = EditedE1M1(ThingsOfLump(*FindParsedLump(LevelOf(iwad, "E1M1"), "THINGS")));
    TempFolder folder;
    WriteFile(folder / "edited.dat", ThingFileText(edited));
    RunResult in = RunGrix({iwadPath, "INCLUDE_THINGS", "1", "1", folder / "edited.dat", folder / "NEW.WAD"});
    ASSERT_EQ(in.exitCode, 0) << in.out;

    RunResult omg = RunProgram(python, {std::string(GRIX_TEST_SOURCE_DIR) + "/grix_omg_things.py",
                                        folder / "NEW.WAD", "E1M1"});
    ASSERT_EQ(omg.exitCode, 0) << omg.err;
    ThingRows seen;
    std::istringstream lines(omg.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<int> row(5);
        for (int &value : row) {
            fields >> value;
            value = static_cast<int16_t>(value);   // omg reads angle and type unsigned
        }
        seen.push_back(row);
    }
    EXPECT_EQ(seen, edited);
}

// The engine only reports a level's statistics once the level is finished,
// so the edited level puts player 1 before the exit switch and the demo
// presses it; the kill count it reports then is the count of monsters in our
// THINGS that appear on skill 3 (flag value 2).
TEST(GrixFreedoom, ChocolateDoomPlaysTheNewWadAndCountsOurMonsters)
{
    const std::string iwadPath = FreedoomWad();
    if (iwadPath.empty())
        GTEST_SKIP() << "freedoom1.wad is not installed";
    const std::string engine = ChocolateDoom();
    if (engine.empty())
        GTEST_SKIP() << "chocolate-doom is not installed";

    const std::set<int> monsters = {3004, 9, 65, 3001, 3002, 58, 3006, 3005, 69, 3003,
                                    68, 71, 66, 67, 64, 7, 16, 84, 72};
    const ParsedWad iwad = ParseOrFail(iwadPath);
    ThingRows edited;
    ThingRows removed;
    for (std::vector<int> thing : ThingsOfLump(*FindParsedLump(LevelOf(iwad, "E1M1"), "THINGS"))) {
        if (monsters.count(thing[3]) != 0) {
            removed.push_back(thing);
            continue;
        }
        if (thing[3] == 1) {
            thing[0] = -376;
            thing[1] = 1280;
            thing[2] = 180;
        }
        edited.push_back(thing);
    }
    ASSERT_GE(removed.size(), 3u);
    // Three Imps where the level had monsters, so they stand inside it.
    for (size_t i = 0; i < 3; ++i)
        edited.push_back({removed[i][0], removed[i][1], 90, 3001, 7});
    int expectedKills = 0;
    for (const std::vector<int> &thing : edited)
        if (monsters.count(thing[3]) != 0 && (thing[4] & 2) != 0 && (thing[4] & 16) == 0)
            ++expectedKills;
    ASSERT_EQ(expectedKills, 3);

    TempFolder folder;
    WriteFile(folder / "edited.dat", ThingFileText(edited));
    RunResult in = RunGrix({iwadPath, "INCLUDE_THINGS", "1", "1", folder / "edited.dat", folder / "NEWWAD.WAD"});
    ASSERT_EQ(in.exitCode, 0) << in.out;
    WriteFile(folder / "exit.lmp", ExitSwitchDemo(3));
    RunResult game = PlayDemo(iwadPath, folder / "NEWWAD.WAD", folder / "exit.lmp", folder.path);
    // The engine always ends a timed demo with exit code 255; its text tells.
    EXPECT_NE(game.out.find("adding " + folder / "NEWWAD.WAD"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("E1M1"), std::string::npos) << game.out;
    EXPECT_NE(game.out.find("Kills: 0 / " + std::to_string(expectedKills) + " "), std::string::npos)
        << game.out << game.err;
}

}   // namespace
