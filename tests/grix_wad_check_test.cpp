// SPDX-License-Identifier: GPL-2.0-or-later
// grix on PWADs and CHECK_WAD on small WADs written here: every level in one
// run, the levels named, the loading rule and the sprite rule of Doom II
// types in a Doom 1 level, locked lines without their key and teleporters
// without a destination.
#include "tests/grix_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A sector's number is its place in the vector given to MapLevel. The front and back of a Line,
// and the sidedefs made from them, refer to it by that number.
struct Sector {
    int floor, ceiling, tag;
};

// One linedef: vertexes, flags, special, tag, front and back sector (-1:
// none); each side gets a sidedef of its own.
struct Line {
    // The tables below fill these by position, so a changed order would still compile and give
    // other levels.
    int start, end, flags, special, tag, front, back;
};

// Packs the tables into the binary lumps of one level. Sidedefs are numbered as they are made,
// line by line and front before back. In Room the four one-sided walls take 0 to 3, and linedef 4
// takes 4 and 5. No check is made that vertex and sector numbers exist.
std::vector<FixtureLump> MapLevel(const std::string &marker, const std::vector<FixtureVertex> &vertices,
                                  const std::vector<Line> &lines, const std::vector<Sector> &sectors,
                                  const ThingRows &things)
{
    Bytes linedefs, sidedefs, sectorBytes;
    int sides = 0;
    // Appends one 30-byte sidedef and returns its number: two offsets, three texture names of 8
    // bytes, and the sector.
    auto side = [&](int sector) {
        for (int value : {0, 0})
            PutShort(sidedefs, value);
        // A texture name of "-" means no texture. The seven zero bytes fill the name up to its
        // fixed 8.
        for (int texture = 0; texture < 3; ++texture) {
            sidedefs.push_back('-');
            sidedefs.insert(sidedefs.end(), 7, 0);
        }
        PutShort(sidedefs, sector);
        return sides++;
    };
    for (const Line &line : lines) {
        // The two initialisers run from left to right, so the front side gets the lower number. A
        // line without a back sector gets 0xFFFF, the value that stands for no sidedef, and no
        // record is written for it.
        int front = side(line.front), back = line.back < 0 ? 0xFFFF : side(line.back);
        // Seven 16-bit values make the 14 bytes of a linedef, in the order the format lays down.
        for (int value : {line.start, line.end, line.flags, line.special, line.tag, front, back})
            PutShort(linedefs, value);
    }
    for (const Sector &sector : sectors) {
        PutShort(sectorBytes, sector.floor);
        PutShort(sectorBytes, sector.ceiling);
        // Floor and ceiling flat, 8 bytes each, are filled with dashes throughout, so these names
        // have no terminating zero.
        sectorBytes.insert(sectorBytes.end(), 16, '-');
        // Light level, sector special and tag end the 26-byte sector record.
        for (int value : {160, 0, sector.tag})
            PutShort(sectorBytes, value);
    }
    // The marker is an empty lump, and the level's lumps must follow it directly to belong to it.
    // The lumps a node builder makes (SEGS, SSECTORS, NODES, REJECT, BLOCKMAP) are left out.
    return {{marker, {}},
            {"THINGS", ThingsLump(things)},
            {"LINEDEFS", linedefs},
            {"SIDEDEFS", sidedefs},
            {"VERTEXES", VertexesLump(vertices)},
            {"SECTORS", sectorBytes}};
}

// A room (0, 0) to (512, 512), 128 high, with a closet of tag 5 from (256,
// 256) to (320, 320) in it. Linedef 1 (the north wall) is a blue locked door,
// linedef 2 (the east wall) a teleporter of tag 5.
std::vector<FixtureLump> Room(const std::string &marker, const ThingRows &things)
{
    // The front of a linedef is on its right, so the walls run clockwise to face into the room.
    // The closet's lines run clockwise too, which makes the closet (sector 1) their front and the
    // room (sector 0) their back. Flag 1 blocks movement, flag 4 marks a two-sided line.
    return MapLevel(marker,
                    {{0, 0}, {0, 512}, {512, 512}, {512, 0}, {256, 256}, {256, 320}, {320, 320}, {320, 256}},
                    {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 26, 0, 0, -1}, {2, 3, 1, 97, 5, 0, -1}, {3, 0, 1, 0, 0, 0, -1},
                     {4, 5, 4, 0, 0, 1, 0}, {5, 6, 4, 0, 0, 1, 0}, {6, 7, 4, 0, 0, 1, 0}, {7, 4, 4, 0, 0, 1, 0}},
                    {{0, 128, 0}, {0, 128, 5}}, things);
}

// The four player starts and four deathmatch starts, a blue card and a
// teleport destination in the closet: no problem.
const ThingRows starts = {{64, 64, 90, 1, 7},   {128, 64, 90, 2, 7},  {192, 64, 90, 3, 7}, {256, 64, 90, 4, 7},
                          {64, 448, 0, 11, 7},  {128, 448, 0, 11, 7}, {192, 448, 0, 11, 7}, {256, 448, 0, 11, 7},
                          {400, 400, 0, 5, 7},  {288, 288, 0, 14, 7}};

ThingRows With(ThingRows things, const ThingRows &more)
{
    things.insert(things.end(), more.begin(), more.end());
    return things;
}

// Runs CHECK_WAD on the levels given (an empty list means the whole WAD) and returns the parsed
// report. The exit code goes out through exitCode, as the callers expect different ones.
nlohmann::json CheckJson(const std::string &wad, const std::vector<std::string> &levels, int &exitCode)
{
    std::vector<std::string> arguments = {wad, "CHECK_WAD"};
    arguments.insert(arguments.end(), levels.begin(), levels.end());
    arguments.push_back("--json");
    RunResult run = RunGrix(arguments);
    exitCode = run.exitCode;
    // With false as its last argument, parse returns a discarded value on bad JSON instead of
    // throwing, so the test can show what grix printed.
    nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << run.out;
    return json;
}

// check@line of every problem of a level's report, in report order.
std::vector<std::string> Problems(const nlohmann::json &level)
{
    // A problem that belongs to no single thing has a null line and gets "-", as in
    // "key-missing@-"; one with a line gives "unknown-type@13". Duplicates are kept, so the number
    // of equal problems is compared too.
    std::vector<std::string> problems;
    for (const nlohmann::json &p : level["problems"])
        problems.push_back(p["check"].get<std::string>() + "@" + (p["line"].is_null() ? "-" : p["line"].dump()));
    return problems;
}

TEST(GrixPwad, EveryCommandReadsAPwadAndNothingElse)
{
    TempFolder folder;
    WriteFile(folder / "doom.wad", BuildWad(Room("E1M1", starts)));
    WriteFile(folder / "things.dat", ThingFileText(starts));
    // The commands below all read NEW.WAD, so the test stops here when it was not made.
    ASSERT_EQ(RunGrix({folder / "doom.wad", "INCLUDE_THINGS", "1", "1", folder / "things.dat", folder / "NEW.WAD"})
                  .exitCode, 0);
    RunResult list = RunGrix({folder / "NEW.WAD", "LIST_LEVELS"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, grixBanner + "E1M1      10 things  editable\n");
    RunResult extract = RunGrix({folder / "NEW.WAD", "EXTRACT_THINGS", "1", "1", folder / "again.dat"});
    EXPECT_EQ(extract.exitCode, 0) << extract.out;
    RunResult check = RunGrix({folder / "NEW.WAD", "CHECK_THINGS", "1", "1", folder / "things.dat", "--json"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    // An unknown first letter, lower case and a name of three letters must each be refused with
    // exit code 20.
    for (const char *identification : {"ZWAD", "pwad", "PWA"}) {
        WriteFile(folder / "odd.wad", BuildWad(Room("E1M1", starts), identification));
        RunResult refused = RunGrix({folder / "odd.wad", "CHECK_WAD"});
        EXPECT_EQ(refused.exitCode, 20);
        EXPECT_EQ(refused.out, grixBanner + ProgramErrorLine("file \"" + folder / "odd.wad" + "\" is not a WAD file"));
    }
}

TEST(GrixCheckWad, EveryLevelInDirectoryOrderOrThoseNamed)
{
    TempFolder folder;
    const std::string wad = folder / "levels.wad";
    std::vector<FixtureLump> lumps = Room("MAP01", starts);
    // E2M3 sorts before MAP01 but stands after it in the file, so a report sorted by name would
    // fail the checks below.
    for (const FixtureLump &lump : Room("E2M3", With(starts, {{100, 100, 0, 9999, 7}})))
        lumps.push_back(lump);
    WriteFile(wad, BuildWad(lumps, "PWAD"));
    int exitCode = -1;
    nlohmann::json all = CheckJson(wad, {}, exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(all["wad"], wad);
    ASSERT_EQ(all["levels"].size(), 2u);
    EXPECT_EQ(all["levels"][0]["level"], "MAP01");
    EXPECT_EQ(all["levels"][1]["level"], "E2M3");
    EXPECT_EQ(all["levels"][1]["things"], 11);
    EXPECT_EQ(Problems(all["levels"][1]), std::vector<std::string>{"unknown-type@13"});
    EXPECT_EQ(all["errors"], 1);
    EXPECT_EQ(all["warnings"], 0);

    // The name is given in lower case and must still find MAP01. The exit code is 0 here because
    // the faulty E2M3 is not checked.
    nlohmann::json named = CheckJson(wad, {"map01"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(named["levels"].size(), 1u);
    EXPECT_EQ(named["levels"][0]["level"], "MAP01");

    // One missing level refuses the whole run: the output holds the error alone, with no report on
    // MAP01, and names the level in capitals.
    RunResult missing = RunGrix({wad, "CHECK_WAD", "MAP01", "e1m1"});
    EXPECT_EQ(missing.exitCode, 20);
    EXPECT_EQ(missing.out, grixBanner + ProgramErrorLine("level E1M1 not found in WAD file \"" + wad + "\""));

    RunResult text = RunGrix({wad, "CHECK_WAD"});
    EXPECT_EQ(text.exitCode, 1);
    // A match at the banner's length means that the report starts directly after the banner.
    EXPECT_EQ(text.out.find("MAP01: 10 things, 0 errors, 0 warnings\n"), grixBanner.size()) << text.out;
    EXPECT_NE(text.out.find("\nE2M3: 11 things, 1 error, 0 warnings\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nerror    unknown-type           line 13, thing 10 at (100, 100)"), std::string::npos)
        << text.out;
    const std::string summary = "WAD file \"" + wad + "\": 2 levels, 1 error, 0 warnings.\n";
    EXPECT_EQ(text.out.substr(text.out.size() - summary.size()), summary);
}

TEST(GrixCheckWad, ADoom2MonsterEndsTheLoadingOfADoom1Level)
{
    TempFolder folder;
    // Player 1, an Imp, a Chaingunner on no skill, an Imp and player 2's start.
    const ThingRows things = {{64, 64, 90, 1, 7}, {200, 200, 0, 3001, 7}, {300, 200, 0, 65, 0},
                              {400, 200, 0, 3001, 7}, {128, 64, 90, 2, 7}};
    std::vector<FixtureLump> lumps = Room("E1M1", things);
    for (const FixtureLump &lump : Room("MAP01", things))
        lumps.push_back(lump);
    WriteFile(folder / "doom.wad", BuildWad(lumps, "PWAD"));
    int exitCode = -1;
    nlohmann::json report = CheckJson(folder / "doom.wad", {}, exitCode);
    EXPECT_EQ(exitCode, 1);
    const nlohmann::json &doom1 = report["levels"][0], &doom2 = report["levels"][1];
    EXPECT_EQ(Problems(doom1), (std::vector<std::string>{"coop-start-missing@-", "coop-start-missing@-",
                                                         "coop-start-missing@-", "few-deathmatch-starts@-",
                                                         "doom2-monster@5", "key-missing@-",
                                                         "teleport-no-destination@-"}));
    // Problem 4 is the doom2-monster entry in the list above. The two things after it are the
    // second Imp and player 2's start.
    EXPECT_NE(doom1["problems"][4]["message"].get<std::string>().find("2 things after it"), std::string::npos)
        << doom1["problems"][4];
    EXPECT_EQ(doom1["player_starts"], nlohmann::json::array({1}));
    EXPECT_EQ(Problems(doom2), (std::vector<std::string>{"coop-start-missing@-", "coop-start-missing@-",
                                                         "few-deathmatch-starts@-", "no-skill@5", "key-missing@-",
                                                         "teleport-no-destination@-"}));
    // Index 0 is skill 1. The co-operative count of 1 is the first Imp; the player start is not
    // counted.
    for (int skill = 0; skill < 5; ++skill) {
        EXPECT_EQ(doom1["skills"][skill]["kills"], 1);
        EXPECT_EQ(doom1["coop"][skill]["things"], 1);
        EXPECT_EQ(doom2["skills"][skill]["kills"], 2);
    }
}

TEST(GrixCheckWad, ADoom2TypeIsAnErrorOnlyWithoutItsSprite)
{
    TempFolder folder;
    // A burning barrel, type 87 and a hanging body (on no skill).
    const ThingRows things = With(starts, {{100, 300, 0, 70, 7}, {150, 300, 0, 87, 7}, {200, 300, 0, 79, 0}});
    const struct {
        const char *what;
        std::vector<FixtureLump> sprites;
        std::vector<std::string> problems;
        // Text expected in the first problem. A nullptr also means that no error is expected, so
        // the exit code must be 0 although no-skill is still reported.
        const char *message;
    } cases[] = {
        {"no sprites", {}, {"doom2-type@13", "no-skill@15"}, "needs an IWAD that holds them"},
        {"another sprite", {{"S_START", {}}, {"TROOA1", Bytes(8, 0)}, {"S_END", {}}},
         {"doom2-type@13", "no-skill@15"}, "FCAN"},
        {"its sprite", {{"SS_START", {}}, {"FCANA0", Bytes(8, 0)}, {"SS_END", {}}}, {"no-skill@15"}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FixtureLump> lumps = Room("E1M1", things);
        // The sprites follow the level's lumps, and their start marker is no level lump, so it
        // ends the level.
        lumps.insert(lumps.end(), c.sprites.begin(), c.sprites.end());
        WriteFile(folder / "doom.wad", BuildWad(lumps, "PWAD"));
        int exitCode = -1;
        nlohmann::json level = CheckJson(folder / "doom.wad", {}, exitCode)["levels"][0];
        EXPECT_EQ(Problems(level), c.problems);
        EXPECT_EQ(exitCode, c.message != nullptr ? 1 : 0);
        if (c.message != nullptr) {
            EXPECT_NE(level["problems"][0]["message"].get<std::string>().find(c.message), std::string::npos)
                << level["problems"][0];
        }
    }
}

TEST(GrixCheckWad, LockedLinesAndTeleportersNeedTheirThings)
{
    TempFolder folder;
    // The first eight of starts are the player and deathmatch starts. Blue card and destination
    // are left out, so that each case can add its own.
    ThingRows noKey(starts.begin(), starts.begin() + 8), destination = {{288, 288, 0, 14, 7}};
    // The last value of a thing holds its flags: 1 is skills 1 and 2, 2 is skill 3, 4 is skills 4
    // and 5, and 16 keeps it out of single player. So 16 | 4 leaves a key for co-operative play on
    // skills 4 and 5 only. The destination at (100, 100) lies in the room, whose tag is 0 and not
    // 5.
    const struct {
        const char *what;
        ThingRows things;
        std::vector<std::string> problems;
        const char *message;
    } cases[] = {
        {"blue card and destination", starts, {}, nullptr},
        {"a blue skull instead", With(With(noKey, {{400, 400, 0, 40, 7}}), destination), {}, nullptr},
        {"a red key only", With(With(noKey, {{400, 400, 0, 13, 7}}), destination), {"key-missing@-"},
         "linedef 1, a blue locked door, opens with a blue key, and none appears on skills 1 to 5 in single "
         "player and co-operative play"},
        {"the blue card on skills 4 and 5 in co-operative play",
         With(With(noKey, {{400, 400, 0, 5, 16 | 4}}), destination), {"key-missing@-"},
         "none appears on skills 1 to 5 in single player and skills 1 to 3 in co-operative play"},
        {"the destination outside the closet", With(With(noKey, {{400, 400, 0, 5, 7}}), {{100, 100, 0, 14, 7}}),
         {"teleport-no-destination@-"},
         "linedef 2, a teleporter of tag 5, has no teleport destination in a sector of its tag on skills 1 to 5"},
        {"the destination on skill 3 only", With(With(noKey, {{400, 400, 0, 5, 7}}), {{288, 288, 0, 14, 2}}),
         {"teleport-no-destination@-"}, "on skills 1, 2, 4 and 5 in single player and co-operative play"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(folder / "doom.wad", BuildWad(Room("E1M1", c.things), "PWAD"));
        int exitCode = -1;
        nlohmann::json level = CheckJson(folder / "doom.wad", {}, exitCode)["levels"][0];
        EXPECT_EQ(Problems(level), c.problems);
        if (c.message != nullptr) {
            EXPECT_NE(level["problems"][0]["message"].get<std::string>().find(c.message), std::string::npos)
                << level["problems"][0];
        }
    }
}

TEST(GrixCheckWad, StuckNamesWhatHoldsAThingThatMoves)
{
    TempFolder folder;
    // An Imp with its centre 2 units from the west wall, a lamp in the wall,
    // a Trooper on a barrel, and an Imp 5 units into the south wall.
    const ThingRows things = With(starts, {{2, 200, 0, 3001, 7}, {4, 300, 0, 2028, 7}, {400, 200, 0, 3004, 7},
                                           {400, 200, 0, 2035, 7}, {200, 15, 0, 3001, 7}});
    WriteFile(folder / "doom.wad", BuildWad(Room("E1M1", things), "PWAD"));
    int exitCode = -1;
    nlohmann::json level = CheckJson(folder / "doom.wad", {}, exitCode)["levels"][0];
    EXPECT_EQ(Problems(level), (std::vector<std::string>{"stuck@13", "stuck@15", "overlap@16"}));
    EXPECT_EQ(level["problems"][0]["message"],
              "its square touches linedef 0, a one-sided wall, and no step of 8 in any of the 8 directions frees it");
    EXPECT_EQ(level["problems"][1]["message"],
              "its square overlaps that of thing 13 (line 16), and no step of 8 in any of the 8 directions frees it");
}

// The Imp fits the closet's outline: its square ends at y = 320, right at the north side. What
// holds it is the height of 0, so the answer depends on whether a line can open the closet.
TEST(GrixCheckWad, AMonsterInAClosetThatOpensOnlyWaits)
{
    TempFolder folder;
    const ThingRows things = With(starts, {{288, 300, 0, 3001, 7}});
    // The closet of tag 5 shut (ceiling 0): the teleporter of its tag
    // opens nothing, an open-door switch (103) does, and so does a door on
    // its own side.
    const struct {
        const char *what;
        int special;
        bool stuck;
    } cases[] = {{"a teleporter", 97, true}, {"a door switch", 103, false}, {"a door", 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool door = c.special == 1;
        // Linedef 4 runs from vertex 5 to 4, the reverse of Room, so that its front faces the room
        // and the closet lies behind it. A door of special 1 opens the sector at its back and
        // needs no tag. In that case linedef 2 loses its special, so nothing else can open the
        // closet.
        std::vector<FixtureLump> level = MapLevel(
            "E1M1", {{0, 0}, {0, 512}, {512, 512}, {512, 0}, {256, 256}, {256, 320}, {320, 320}, {320, 256}},
            {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 26, 0, 0, -1}, {2, 3, 1, door ? 0 : c.special, 5, 0, -1},
             {3, 0, 1, 0, 0, 0, -1}, {5, 4, 4, door ? 1 : 0, 0, 0, 1}, {5, 6, 4, 0, 0, 1, 0},
             {6, 7, 4, 0, 0, 1, 0}, {7, 4, 4, 0, 0, 1, 0}},
            {{0, 128, 0}, {0, 0, 5}}, things);
        WriteFile(folder / "doom.wad", BuildWad(level, "PWAD"));
        int exitCode = -1;
        nlohmann::json report = CheckJson(folder / "doom.wad", {}, exitCode)["levels"][0];
        std::vector<std::string> problems = Problems(report);
        // Only the Imp's own entry is looked for, as changing the special of linedef 2 can change
        // the other problems of the level.
        bool stuck = std::find(problems.begin(), problems.end(), "stuck@13") != problems.end();
        EXPECT_EQ(stuck, c.stuck) << report["problems"].dump();
    }
}

}   // namespace
