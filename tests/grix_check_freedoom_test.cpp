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

nlohmann::json CheckJson(const std::string &iwad, int game, int level, const std::string &things, int &exitCode)
{
    RunResult run = RunGrix({iwad, "CHECK_THINGS", std::to_string(game), std::to_string(level), things, "--json"});
    exitCode = run.exitCode;
    nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << run.out;
    return json;
}

// The engine's total N of "Kills: K / N" or "Items: K / N" in its
// statistics; with nothing to count it prints "Kills: 0" alone. -1 when the
// line is missing.
int EngineTotal(const std::string &statistics, const std::string &label)
{
    size_t at = statistics.find("\t" + label + ": ");
    if (at == std::string::npos)
        return -1;
    std::string line = statistics.substr(at, statistics.find('\n', at) - at);
    size_t slash = line.find(" / ");
    return slash == std::string::npos ? 0 : std::stoi(line.substr(slash + 3));
}

// Doom 1 types of every kind the engine counts or not: monsters (the Lost
// Soul counts for no kill), pickups that count as items and those that do
// not, keys, weapons, ammunition and solid and plain decorations.
const int randomTypes[] = {3004, 9, 3001, 3002, 58, 3006, 3005, 3003, 7, 16,
                           2013, 2014, 2015, 2022, 2023, 2024, 2026, 2045,
                           2007, 2048, 2008, 2049, 2010, 2046, 2047, 17, 8, 2001, 2002, 2003,
                           2004, 2005, 2006, 2011, 2012, 2018, 2019, 2025, 5, 6, 13,
                           2035, 2028, 48, 34, 10, 12, 15, 24, 59};

// A random set of 80 things on E1M1, the same for every skill, with the
// level's starts and player 1 before the exit switch. The things stand where
// the level's own things stand, which are inside it; those near the player
// are left free, so that nothing is picked up or in the way.
ThingRows RandomThings(const ThingRows &original, unsigned seed)
{
    std::vector<std::pair<int, int>> places;
    ThingRows things;
    for (const std::vector<int> &thing : original) {
        if (thing[3] == 1)
            things.push_back({-376, 1280, 180, 1, 7});
        else if ((thing[3] >= 2 && thing[3] <= 4) || thing[3] == 11)
            things.push_back(thing);
        else if (std::abs(thing[0] + 376) > 128 || std::abs(thing[1] - 1280) > 128)
            places.push_back({thing[0], thing[1]});
    }
    std::mt19937 random(seed);
    for (int i = 0; i < 80; ++i) {
        const std::pair<int, int> &place = places[random() % places.size()];
        things.push_back({place.first, place.second, static_cast<int>(45 * (random() % 8)),
                          randomTypes[random() % std::size(randomTypes)], static_cast<int>(random() % 32)});
    }
    std::shuffle(things.begin(), things.end(), random);
    return things;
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
    WriteFile(folder / "exit.lmp", ExitSwitchDemo(skill));
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("set " + std::to_string(seed));
        WriteFile(folder / "things.dat", ThingFileText(RandomThings(original, seed)));
        int exitCode = -1;
        nlohmann::json report = CheckJson(iwad, 1, 1, folder / "things.dat", exitCode);
        ASSERT_EQ(exitCode, 0) << report.dump();
        RunResult fold = RunGrix({iwad, "INCLUDE_THINGS", "1", "1", folder / "things.dat", folder / "NEW.WAD"});
        ASSERT_EQ(fold.exitCode, 0) << fold.out;
        for (bool coop : {false, true}) {
            SCOPED_TRACE(coop ? "co-operative" : "alone");
            RunResult game = PlayDemo(iwad, folder / "NEW.WAD", folder / "exit.lmp", folder.path, coop);
            const nlohmann::json &totals = report[coop ? "coop" : "skills"][skill - 1];
            EXPECT_EQ(EngineTotal(game.out, "Kills"), totals["kills"].get<int>()) << game.out << game.err;
            EXPECT_EQ(EngineTotal(game.out, "Items"), totals["items"].get<int>()) << game.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySkill, GrixCheckEngine, testing::Values(1, 2, 3, 4, 5));

const std::set<std::string> warningChecks = {
    "ignored-type", "coop-start-missing", "few-deathmatch-starts", "many-deathmatch-starts",
    "no-skill", "outside-map", "stuck-in-wall", "overlap", "other-level"};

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
        bool episode = name.size() == 4 && name[0] == 'E' && name[2] == 'M';
        bool map = name.size() == 5 && name.rfind("MAP", 0) == 0;
        if (!episode && !map)
            continue;
        char line[128];
        size_t things = FindParsedLump(LevelOf(wad, name), "THINGS")->size() / 10;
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
        EXPECT_EQ(static_cast<size_t>(std::count(expected.begin(), expected.end(), '\n')),
                  iwad.levels + 3);   // and the banner's three lines
    }
}

}   // namespace
