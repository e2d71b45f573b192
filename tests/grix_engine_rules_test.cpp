// SPDX-License-Identifier: GPL-2.0-or-later
// grix's loading rule, sprite rule and stuck rule against the chocolate-doom
// engine: Doom II types in a Doom 1 level give the engine's kills and items
// on every skill and mode, and a player start that grix calls stuck is one
// the engine's player cannot walk away from.
#include "tests/grix_support.h"

#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

nlohmann::json ReportOf(const RunResult &run)
{
    nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << run.out;
    return json;
}

struct Doom2Set {
    const char *what;
    std::vector<std::vector<int>> inserted;   // put after the first 40 things
    const char *error;                         // the error grix must report, or ""
};

// A Doom II monster stops the loading whatever its flags; the burning barrel
// (whose sprite freedoom1.wad holds) and type 87 load, are drawn or not, and
// stop nothing. Both stand behind player 1, who turns round to see them.
const Doom2Set doom2Sets[] = {
    {"a chaingunner with no skill bits", {{-80, 1400, 0, 65, 0}}, "doom2-monster"},
    {"a revenant of every skill", {{-80, 1400, 0, 66, 7}}, "doom2-monster"},
    {"a burning barrel and type 87", {{-300, 1280, 0, 70, 7}, {-250, 1300, 0, 87, 7}}, ""},
};

// The set of each kind, with the starts first so that player 1 loads.
ThingRows Doom2Things(const ThingRows &original, const Doom2Set &set, unsigned seed)
{
    ThingRows random = RandomThings(original, seed), things;
    for (const std::vector<int> &thing : random)
        if ((thing[3] >= 1 && thing[3] <= 4) || thing[3] == 11)
            things.push_back(thing);
    for (const std::vector<int> &thing : random)
        if (!((thing[3] >= 1 && thing[3] <= 4) || thing[3] == 11))
            things.push_back(thing);
    things.insert(things.begin() + 40, set.inserted.begin(), set.inserted.end());
    return things;
}

// One test per skill; its six engine runs (three sets, alone and
// co-operative) run at once.
class GrixDoom2Engine : public testing::TestWithParam<int> {};

TEST_P(GrixDoom2Engine, KillsAndItemsAreTheEngines)
{
    const int skill = GetParam();
    const std::string iwad = FreedoomWad();
    ASSERT_FALSE(iwad.empty()) << "freedoom1.wad is not installed";
    ASSERT_FALSE(ChocolateDoom().empty()) << "chocolate-doom is not installed";
    const ThingRows original = ThingsOfLump(*FindParsedLump(LevelOf(ParseOrFail(iwad), "E1M1"), "THINGS"));
    TempFolder folder;
    WriteFile(folder / "exit.lmp", ExitSwitchDemo(skill, true));
    std::vector<nlohmann::json> reports;
    std::vector<std::future<RunResult>> games;
    for (size_t kind = 0; kind < std::size(doom2Sets); ++kind) {
        const Doom2Set &set = doom2Sets[kind];
        const std::string name = "set" + std::to_string(kind);
        WriteFile(folder / (name + ".dat"), ThingFileText(Doom2Things(original, set, 20 + static_cast<unsigned>(kind))));
        // The engine is to meet the errors grix reports, so the WAD is written anyway.
        RunResult fold = RunGrix(
            {iwad, "INCLUDE_THINGS", "1", "1", folder / (name + ".dat"), folder / (name + ".wad"), "--force"});
        ASSERT_EQ(fold.exitCode, 0) << fold.out;
        // The IWAD holds the burning barrel's sprite; the new WAD alone does not.
        RunResult check = RunGrix({iwad, "CHECK_THINGS", "1", "1", folder / (name + ".dat"), "--json"});
        reports.push_back(ReportOf(check));
        for (bool coop : {false, true}) {
            const std::string run = folder / (name + (coop ? "-coop" : "-alone"));
            ASSERT_EQ(mkdir(run.c_str(), 0700), 0) << run;
            games.push_back(std::async(std::launch::async, [=, &folder] {
                return PlayDemo(iwad, folder / (name + ".wad"), folder / "exit.lmp", run, coop);
            }));
        }
    }
    for (size_t kind = 0; kind < std::size(doom2Sets); ++kind) {
        SCOPED_TRACE(doom2Sets[kind].what);
        const nlohmann::json &level = reports[kind];
        // A random set may lack a key on some skill.
        std::string errors;
        for (const nlohmann::json &problem : level["problems"])
            if (problem["severity"] == "error" && problem["check"] != "key-missing")
                errors += problem["check"].get<std::string>() + " ";
        EXPECT_EQ(errors, doom2Sets[kind].error[0] != '\0' ? std::string(doom2Sets[kind].error) + " " : "");
        for (bool coop : {false, true}) {
            SCOPED_TRACE(coop ? "co-operative" : "alone");
            RunResult game = games[2 * kind + (coop ? 1 : 0)].get();
            const nlohmann::json &totals = level[coop ? "coop" : "skills"][skill - 1];
            EXPECT_EQ(EngineTotal(game.out, "Kills"), totals["kills"].get<int>()) << game.out << game.err;
            EXPECT_EQ(EngineTotal(game.out, "Items"), totals["items"].get<int>()) << game.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySkill, GrixDoom2Engine, testing::Values(1, 2, 3, 4, 5));

// A room of 112 units square whose east wall is an exit switch, with player
// 1 at its centre facing east and a health bonus 48 units away in each of
// the four directions. deep: a cross of impassable lines 64 units long at
// the start holds the player's square from every side; otherwise one
// impassable line 12 units north of the start reaches 4 units into it.
std::vector<FixtureLump> WalkLevel(bool deep)
{
    std::vector<FixtureVertex> vertices = {{-56, -56}, {-56, 56}, {56, 56}, {56, -56}};
    struct Line {
        int start, end, flags, special;
    };
    std::vector<Line> lines = {{0, 1, 1, 0}, {1, 2, 1, 0}, {2, 3, 1, 11}, {3, 0, 1, 0}};
    const std::vector<std::pair<FixtureVertex, FixtureVertex>> inner =
        deep ? std::vector<std::pair<FixtureVertex, FixtureVertex>>{{{-32, 0}, {32, 0}}, {{0, -32}, {0, 32}}}
             : std::vector<std::pair<FixtureVertex, FixtureVertex>>{{{-32, 12}, {32, 12}}};
    for (const auto &[a, b] : inner) {
        vertices.push_back(a);
        vertices.push_back(b);
        lines.push_back({static_cast<int>(vertices.size()) - 2, static_cast<int>(vertices.size()) - 1, 1 | 4, 0});
    }
    Bytes linedefs, sidedefs, segs, blockmap;
    int sides = 0, segCount = 0;
    auto side = [&sidedefs](const char *middle) {
        PutShort(sidedefs, 0);
        PutShort(sidedefs, 0);
        for (const char *texture : {"-", "-", middle}) {
            std::string name(texture);
            name.resize(8, '\0');
            sidedefs.insert(sidedefs.end(), name.begin(), name.end());
        }
        PutShort(sidedefs, 0);
    };
    auto seg = [&](int from, int to, int linedef, int back) {
        double angle = std::atan2(vertices[to].y - vertices[from].y, vertices[to].x - vertices[from].x);
        for (int value : {from, to, static_cast<int>(std::lround(angle / (2 * M_PI) * 65536)) & 0xFFFF, linedef, back, 0})
            PutShort(segs, value);
        ++segCount;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        bool twoSided = (line.flags & 4) != 0;
        side(twoSided ? "-" : "STARTAN3");
        if (twoSided)
            side("-");
        for (int value : {line.start, line.end, line.flags, line.special, 0, sides, twoSided ? sides + 1 : 0xFFFF})
            PutShort(linedefs, value);
        sides += twoSided ? 2 : 1;
        seg(line.start, line.end, static_cast<int>(i), 0);
        if (twoSided)
            seg(line.end, line.start, static_cast<int>(i), 1);
    }
    // One subsector and no node: the engine finds every point in it. One
    // block of the blockmap lists every linedef.
    Bytes subsectors, sectors;
    PutShort(subsectors, segCount);
    PutShort(subsectors, 0);
    PutShort(sectors, 0);
    PutShort(sectors, 128);
    for (const char *flat : {"FLOOR4_8", "CEIL3_5\0"})
        sectors.insert(sectors.end(), flat, flat + 8);
    for (int value : {192, 0, 0})
        PutShort(sectors, value);
    for (int value : {-64, -64, 1, 1, 5, 0})
        PutShort(blockmap, value);
    for (size_t i = 0; i < lines.size(); ++i)
        PutShort(blockmap, static_cast<int>(i));
    PutShort(blockmap, 0xFFFF);
    const ThingRows things = {{0, 0, 0, 1, 7}, {48, 0, 0, 2014, 7}, {-48, 0, 0, 2014, 7},
                              {0, 48, 0, 2014, 7}, {0, -48, 0, 2014, 7}};
    return {{"E1M1", {}},          {"THINGS", ThingsLump(things)}, {"LINEDEFS", linedefs},
            {"SIDEDEFS", sidedefs}, {"VERTEXES", VertexesLump(vertices)}, {"SEGS", segs},
            {"SSECTORS", subsectors}, {"NODES", {}}, {"SECTORS", sectors}, {"REJECT", {0}},
            {"BLOCKMAP", blockmap}};
}

// Walking, never running, so that no step the engine tries reaches a bonus
// the player has not walked towards: north, south, north again, west, and
// east to the switch, which it then uses.
Bytes WalkDemo()
{
    Bytes demo = {109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    auto tics = [&demo](int count, int forward, int side, uint8_t buttons) {
        for (int i = 0; i < count; ++i)
            demo.insert(demo.end(), {static_cast<uint8_t>(forward), static_cast<uint8_t>(side), 0, buttons});
    };
    tics(5, 0, 0, 0);
    tics(14, 0, -24, 0);
    tics(28, 0, 24, 0);
    tics(14, 0, -24, 0);
    tics(14, -25, 0, 0);
    tics(40, 25, 0, 0);
    tics(5, 0, 0, 2);
    tics(40, 0, 0, 0);
    demo.push_back(0x80);
    return demo;
}

TEST(GrixStuckEngine, APlayerStartGrixCallsStuckCannotWalk)
{
    const std::string iwad = FreedoomWad();
    ASSERT_FALSE(iwad.empty()) << "freedoom1.wad is not installed";
    ASSERT_FALSE(ChocolateDoom().empty()) << "chocolate-doom is not installed";
    TempFolder folder;
    WriteFile(folder / "walk.lmp", WalkDemo());
    std::future<RunResult> games[2];
    for (bool deep : {false, true}) {
        const std::string run = folder / (deep ? "deep" : "shallow");
        ASSERT_EQ(mkdir(run.c_str(), 0700), 0) << run;
        WriteFile(run + "/level.wad", BuildWad(WalkLevel(deep), "PWAD"));
        games[deep] = std::async(std::launch::async, [=, &folder] {
            return PlayDemo(iwad, run + "/level.wad", folder / "walk.lmp", run);
        });
    }
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep in a cross of lines" : "4 units into a line");
        const std::string run = folder / (deep ? "deep" : "shallow");
        nlohmann::json report = ReportOf(RunGrix({run + "/level.wad", "CHECK_WAD", "--json"}));
        bool stuck = false;
        for (const nlohmann::json &problem : report["levels"][0]["problems"])
            stuck = stuck || (problem["check"] == "stuck" && problem["thing"] == 0);
        RunResult game = games[deep].get();
        int picked = EnginePicked(game.out, "Items");
        ASSERT_GE(picked, 0) << "the level did not end\n" << game.out << game.err;
        EXPECT_EQ(stuck, deep) << report.dump();
        EXPECT_EQ(picked == 0, deep) << game.out;
    }
}

}   // namespace
