// SPDX-License-Identifier: GPL-2.0-or-later
// grix CHECK_THINGS and LIST_LEVELS on Freedoom's IWADs: the statistics
// against the chocolate-doom engine's own counts, no error on any level of
// episodes 1 to 3, and the list of levels of both IWADs.
#include "tests/grix_support.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

namespace {

// Runs the check and hands back its JSON, with the exit code through exitCode. The parser is
// called with exceptions off, so output that is not JSON comes back as a discarded value and a
// recorded failure that shows it.
nlohmann::json CheckJson(const std::string &iwad, int game, int level, const std::string &things, int &exitCode)
{
    RunResult run = RunGrix({iwad, "CHECK_THINGS", std::to_string(game), std::to_string(level), things, "--json"});
    exitCode = run.exitCode;
    nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << run.out;
    return json;
}

// Random things folded into E1M1 are played on one skill, alone and as a
// co-operative game: the engine's totals of kills and items are grix's. One
// test per skill, so that the engine's runs share out over the test jobs.
class GrixCheckEngine : public testing::TestWithParam<int> {};

TEST_P(GrixCheckEngine, KillsAndItemsAreTheEngines)
{
    const int skill = GetParam();
    const std::string iwad = FreedoomWad();
    ASSERT_FALSE(iwad.empty()) << "freedoom1.wad is not installed";
    ASSERT_FALSE(ChocolateDoom().empty()) << "chocolate-doom is not installed";
    const ThingRows original = ThingsOfLump(*FindParsedLump(LevelOf(ParseOrFail(iwad), "E1M1"), "THINGS"));
    TempFolder folder;
    // The demo depends on the skill alone, so one file written before the loops serves all three
    // sets and both modes of play.
    WriteFile(folder / "exit.lmp", ExitSwitchDemo(skill));
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("set " + std::to_string(seed));
        WriteFile(folder / "things.dat", ThingFileText(RandomThings(original, seed)));
        int exitCode = -1;
        nlohmann::json report = CheckJson(iwad, 1, 1, folder / "things.dat", exitCode);
        // A random set may lack a key on some skill; no other error.
        for (const nlohmann::json &problem : report["problems"]) {
            // The exit code is left unasserted for this reason: a missing key is an error and
            // would change it, yet the set still counts.
            if (problem["severity"] == "error") {
                ASSERT_EQ(problem["check"], "key-missing") << problem;
            }
        }
        // The same things.dat goes into the check and into the WAD that the engine plays, so both
        // totals are of one set.
        RunResult fold = RunGrix({iwad, "INCLUDE_THINGS", "1", "1", folder / "things.dat", folder / "NEW.WAD"});
        ASSERT_EQ(fold.exitCode, 0) << fold.out;
        for (bool coop : {false, true}) {
            SCOPED_TRACE(coop ? "co-operative" : "alone");
            RunResult game = PlayDemo(iwad, folder / "NEW.WAD", folder / "exit.lmp", folder.path, coop);
            // The arrays start at 0 and skills at 1: skill 3 is entry 2.
            const nlohmann::json &totals = report[coop ? "coop" : "skills"][skill - 1];
            EXPECT_EQ(EngineTotal(game.out, "Kills"), totals["kills"].get<int>()) << game.out << game.err;
            EXPECT_EQ(EngineTotal(game.out, "Items"), totals["items"].get<int>()) << game.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySkill, GrixCheckEngine, testing::Values(1, 2, 3, 4, 5));

// The warnings a level may give. A check missing from this set fails the test even when its
// severity is a warning.
const std::set<std::string> warningChecks = {
    "ignored-type", "coop-start-missing", "few-deathmatch-starts", "many-deathmatch-starts",
    "no-skill", "outside-map", "stuck", "overlap", "other-level", "teleport-no-destination"};

TEST(GrixCheckFreedoom, NoLevelOfTheFirstThreeEpisodesHasAnError)
{
    const std::string iwad = FreedoomWad();
    ASSERT_FALSE(iwad.empty()) << "freedoom1.wad is not installed";
    TempFolder folder;
    for (int game = 1; game <= 3; ++game) {
        for (int level = 1; level <= 9; ++level) {
            SCOPED_TRACE("E" + std::to_string(game) + "M" + std::to_string(level));
            RunResult extract = RunGrix({iwad, "EXTRACT_THINGS", std::to_string(game), std::to_string(level),
                                         folder / "things.dat"});
            // Stops here on failure, since the check below would otherwise read a file left by the
            // level before.
            ASSERT_EQ(extract.exitCode, 0) << extract.out;
            int exitCode = -1;
            nlohmann::json report = CheckJson(iwad, game, level, folder / "things.dat", exitCode);
            EXPECT_EQ(exitCode, 0);
            EXPECT_EQ(report["errors"], 0);
            for (const nlohmann::json &problem : report["problems"]) {
                EXPECT_EQ(problem["severity"], "warning") << problem;
                EXPECT_EQ(warningChecks.count(problem["check"].get<std::string>()), 1u) << problem;
            }
        }
    }
}

// What LIST_LEVELS must print for an IWAD: its markers from its directory.
std::string ExpectedLevelList(const ParsedWad &wad)
{
    std::string text = grixBanner;
    for (const ParsedLump &lump : wad.lumps) {
        const std::string &name = lump.name;
        // Tests the fixed letters and the length, so E1M1 and E4M9 match and PLAYPAL does not. For
        // the other form, rfind from position 0 matches at the start of the name alone.
        bool episode = name.size() == 4 && name[0] == 'E' && name[2] == 'M';
        bool map = name.size() == 5 && name.rfind("MAP", 0) == 0;
        if (!episode && !map)
            continue;
        char line[128];
        // A thing record takes 10 bytes: a THINGS lump of 250 bytes gives 25.
        size_t things = FindParsedLump(LevelOf(wad, name), "THINGS")->size() / 10;
        // E4M1 fails on its episode digit and MAP07 on its form, so both get the refusal text.
        bool editable = episode && name[1] >= '1' && name[1] <= '3' && name[3] >= '1';
        snprintf(line, sizeof line, "%-5s  %5zu things  %s\n", name.c_str(), things,
                 editable ? "editable" : "not editable: molv and grix take episodes 1 to 3, levels 1 to 9");
        text += line;
    }
    return text;
}

TEST(GrixCheckFreedoom, ListLevelsOfBothIwads)
{
    const std::string first = FreedoomWad();
    ASSERT_FALSE(first.empty()) << "freedoom1.wad is not installed";
    // Cuts the five characters "1.wad" and puts "2.wad" in their place, so the second IWAD must
    // lie in the same folder as the first.
    const std::string second = first.substr(0, first.size() - 5) + "2.wad";
    const struct {
        std::string path;
        size_t levels;
    } iwads[] = {{first, 36}, {second, 32}};
    for (const auto &iwad : iwads) {
        SCOPED_TRACE(iwad.path);
        RunResult run = RunGrix({iwad.path, "LIST_LEVELS"});
        EXPECT_EQ(run.exitCode, 0);
        const std::string expected = ExpectedLevelList(ParseOrFail(iwad.path));
        EXPECT_EQ(run.out, expected);
        // Ties the expected text to a known length: without this, a marker missed both here and by
        // grix would go unseen. The first IWAD must give 36 + 3 = 39 lines.
        EXPECT_EQ(static_cast<size_t>(std::count(expected.begin(), expected.end(), '\n')),
                  iwad.levels + 3);   // and the banner's three lines
    }
}

}   // namespace
