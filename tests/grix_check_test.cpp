// SPDX-License-Identifier: GPL-2.0-or-later
// grix CHECK_THINGS and LIST_LEVELS on small WADs written here: each check on
// a fixture that shows it, the statistics per skill worked out by hand, the
// two reports, and the refusal of a misread line when folding.
#include "tests/grix_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

namespace {

// One linedef record: vertices, flags, front and back sidedef (-1: none).
struct MapLine {
    // start and end are indexes into the vertex list, front and back into the sidedefs. As a
    // 16-bit value, -1 is written as 0xFFFF.
    int start, end, flags, front, back;
};

// The fixture map: a square room from (0, 0) to (512, 512), its walls
// running clockwise so that their fronts face in, and inside it an
// impassable two-sided linedef from (384, 128) to (384, 384) and a stray
// one-sided linedef from (448, 400) to (448, 480) that faces east. One sector,
// 128 high.
std::vector<FixtureLump> RoomLevel(const std::string &marker = "E1M1")
{
    // Vertices 0 to 3 are the corners, 4 and 5 the inner linedef, 6 and 7 the stray one. The
    // linedefs name them by position, so a new vertex belongs at the end.
    const std::vector<FixtureVertex> vertices = {{0, 0}, {0, 512}, {512, 512}, {512, 0},
                                                 {384, 128}, {384, 384}, {448, 400}, {448, 480}};
    // The position here is the linedef's number in grix's messages: linedef 0 is the west wall at
    // x = 0, which the text report test expects by that number. Sidedefs 0 to 6 are each used
    // once.
    const std::vector<MapLine> lines = {{0, 1, 1, 0, -1}, {1, 2, 1, 1, -1}, {2, 3, 1, 2, -1},
                                        {3, 0, 1, 3, -1}, {4, 5, 1, 4, 5}, {6, 7, 0, 6, -1}};
    // A sector record has 26 bytes, with the floor height in the first two and the ceiling height
    // in the next two, low byte first. Setting byte 2 alone to 128 puts the ceiling at 128 above a
    // floor at 0.
    Bytes linedefs, sidedefs, sectors(26, 0);
    sectors[2] = 128;
    for (const MapLine &line : lines) {
        // Seven 16-bit values make the 14 bytes of a linedef record. The two zeros are its special
        // type and its tag.
        for (int value : {line.start, line.end, line.flags, 0, 0, line.front, line.back})
            PutShort(linedefs, value);
    }
    // The count must cover the highest sidedef number used above, which is 6. Each record has 30
    // bytes: two offsets, three texture names of 8 bytes and the sector number.
    for (int side = 0; side < 7; ++side) {
        PutShort(sidedefs, 0);
        PutShort(sidedefs, 0);
        for (int texture = 0; texture < 3; ++texture) {
            // A name of "-" means no texture; seven zeros fill it up to 8 bytes.
            sidedefs.push_back('-');
            sidedefs.insert(sidedefs.end(), 7, 0);
        }
        PutShort(sidedefs, 0);
    }
    // Other tests rely on this order: ThreeLevels replaces the THINGS data at index 1, and the
    // failure test removes SECTORS by dropping the last lump.
    return {{marker, {}},
            {"THINGS", ThingsLump({{64, 64, 0, 1, 7}})},
            {"LINEDEFS", linedefs},
            {"SIDEDEFS", sidedefs},
            {"VERTEXES", VertexesLump(vertices)},
            {"SECTORS", sectors}};
}

// The four player starts and four deathmatch starts, apart and inside the
// room: a file of these alone has no problem. They fill lines 3 to 10.
const ThingRows starts = {{64, 64, 90, 1, 7},   {128, 64, 90, 2, 7},  {192, 64, 90, 3, 7},
                          {256, 64, 90, 4, 7},  {64, 448, 0, 11, 7},  {128, 448, 0, 11, 7},
                          {192, 448, 0, 11, 7}, {256, 448, 0, 11, 7}};

ThingRows WithStarts(const ThingRows &things)
{
    ThingRows all = starts;
    all.insert(all.end(), things.begin(), things.end());
    return all;
}

// The starts less those of one type, which is the fourth value of a row. Dropping a row moves the
// later ones up a line, so the cases that use this expect problems of the whole level, not of a
// line.
ThingRows Without(int type)
{
    ThingRows kept;
    for (const std::vector<int> &thing : starts)
        if (thing[3] != type)
            kept.push_back(thing);
    return kept;
}

// Seven more starts make eleven with the four of the fixture. They lie three to a row: for i = 4,
// x is 320 + 24 * 1 = 344 and y is 256 + 64 * 1 = 320, clear of the walls.
ThingRows ManyDeathmatchStarts()
{
    ThingRows all = starts;
    for (int i = 0; i < 7; ++i)
        all.push_back({320 + 24 * (i % 3), 256 + 64 * (i / 3), 0, 11, 7});
    return all;
}

// The checks expected with severity "error" and exit code 1. A name that is not here is expected
// as a warning, so a new error check has to be added to this set.
const std::set<std::string> errorChecks = {"unknown-type", "doom2-type", "doom2-monster", "key-missing", "no-player-start",
                                           "off-columns"};

// A problem cut down to what the cases compare: the name of the check and the line it points to.
// Its wording is tested in the text report instead.
struct Problem {
    std::string check;
    int line;   // 0 for the level as a whole
    // Orders by check name and then by line, so that sorted lists can be compared whatever order
    // grix reports in.
    bool operator<(const Problem &other) const
    {
        return check != other.check ? check < other.check : line < other.line;
    }
    bool operator==(const Problem &other) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Problem's namespace. A
// failed comparison then shows "stuck@11" rather than raw bytes.
void PrintTo(const Problem &problem, std::ostream *out)
{
    *out << problem.check << "@" << problem.line;
}

// Keeps the raw run beside the parsed JSON, because the tests also look at the exit code, the
// error stream and the exact output.
struct Report {
    RunResult run;
    nlohmann::json json;
};

// Needs a doom.wad with an E1M1 already in the folder, and overwrites things.dat on each call.
// Output that does not parse gives a discarded value, which the callers test for before they read
// it.
Report Check(const TempFolder &folder, const std::string &thingFile)
{
    WriteFile(folder / "things.dat", thingFile);
    Report report;
    report.run = RunGrix({folder / "doom.wad", "CHECK_THINGS", "1", "1", folder / "things.dat", "--json"});
    report.json = nlohmann::json::parse(report.run.out, nullptr, false);
    return report;
}

// A null line becomes 0, which no line of a file can have. Repeated problems are kept, so the
// number of times a check fires is compared too.
std::vector<Problem> ProblemsOf(const nlohmann::json &json)
{
    std::vector<Problem> problems;
    for (const nlohmann::json &p : json["problems"])
        problems.push_back({p["check"].get<std::string>(), p["line"].is_null() ? 0 : p["line"].get<int>()});
    std::sort(problems.begin(), problems.end());
    return problems;
}

struct CheckCase {
    std::string label;
    ThingRows things;
    std::vector<Problem> problems;
};

TEST(GrixCheck, EachCheckOnAFixtureThatShowsIt)
{
    TempFolder folder;
    // One WAD serves all the cases, since a case changes nothing but things.dat.
    WriteFile(folder / "doom.wad", BuildWad(RoomLevel()));
    const CheckCase cases[] = {
        {"the starts alone", starts, {}},
        {"unknown type", WithStarts({{100, 200, 0, 9999, 7}}), {{"unknown-type", 11}}},
        {"unknown type in multiplayer only", WithStarts({{100, 200, 0, 9999, 16 | 4}}),
         {{"unknown-type", 11}}},
        // The engine looks the type up only for a thing it spawns.
        {"unknown type on no skill", WithStarts({{100, 200, 0, 32000, 0}}), {{"no-skill", 11}}},
        // The fixture holds no sprites; nothing after the monster loads.
        {"Doom II decoration and monster",
         WithStarts({{200, 200, 0, 79, 1}, {100, 200, 0, 65, 7}, {300, 300, 0, 9999, 7}}),
         {{"doom2-type", 11}, {"doom2-monster", 12}}},
        {"Doom II monster on no skill", WithStarts({{100, 200, 0, 66, 8}}), {{"doom2-monster", 11}}},
        {"Doom II decoration on no skill", WithStarts({{100, 200, 0, 79, 8}}), {{"no-skill", 11}}},
        {"type 0 and a negative type", WithStarts({{100, 200, 0, 0, 7}, {200, 200, 0, -5, 7}}),
         {{"ignored-type", 11}, {"ignored-type", 12}}},
        {"no player 1 start", Without(1), {{"no-player-start", 0}}},
        {"no player 3 start", Without(3), {{"coop-start-missing", 0}}},
        {"no deathmatch start", {starts.begin(), starts.begin() + 4}, {{"few-deathmatch-starts", 0}}},
        {"eleven deathmatch starts", ManyDeathmatchStarts(), {{"many-deathmatch-starts", 0}}},
        {"multiplayer and ambush bits only", WithStarts({{100, 200, 0, 3001, 16 | 8}}),
         {{"no-skill", 11}}},
        {"outside the room", WithStarts({{600, 200, 0, 2014, 7}, {-40, -40, 0, 2014, 7}}),
         {{"outside-map", 11}, {"outside-map", 12}}},
        // The ray east meets the stray linedef's back; the other rays find
        // the room.
        {"behind a stray one-sided linedef", WithStarts({{400, 440, 0, 2014, 7}}), {}},
        // The start steps out; the monsters' shorter steps do not.
        {"wall and inner linedef crossed",
         WithStarts({{10, 200, 0, 3001, 7}, {394, 250, 0, 3004, 7}, {8, 256, 90, 2, 7}}),
         {{"stuck", 11}, {"stuck", 12}}},
        // Touching is not crossing; a thing that does not block is never stuck.
        {"touching the wall, not solid", WithStarts({{20, 300, 0, 3001, 7}, {4, 200, 0, 2014, 7}}), {}},
        // Each holds the other: no step of 8 parts them.
        {"Imp on a Trooper", WithStarts({{300, 300, 0, 3001, 7}, {330, 300, 0, 3004, 7}}),
         {{"overlap", 12}, {"stuck", 11}, {"stuck", 12}}},
        {"Imp beside a Trooper", WithStarts({{300, 300, 0, 3001, 7}, {340, 300, 0, 3004, 7}}), {}},
        {"on different skills", WithStarts({{300, 300, 0, 3001, 1}, {330, 300, 0, 3004, 6}}), {}},
        {"together in co-operative games only",
         WithStarts({{300, 300, 0, 3001, 1}, {330, 300, 0, 3004, 16 | 1}}),
         {{"overlap", 12}, {"stuck", 11}, {"stuck", 12}}},
        {"a monster on player 1's start", WithStarts({{70, 70, 0, 3001, 4}}),
         {{"overlap", 11}, {"stuck", 3}, {"stuck", 11}}},
        {"two deathmatch starts on one spot", WithStarts({{64, 448, 0, 11, 7}}), {}},
        {"on three before it", WithStarts({{300, 300, 0, 3001, 7}, {310, 300, 0, 3001, 7},
                                            {320, 300, 0, 3001, 7}, {305, 305, 0, 3001, 7}}),
         {{"overlap", 12}, {"overlap", 13}, {"overlap", 14}, {"stuck", 11}, {"stuck", 12}, {"stuck", 13},
          {"stuck", 14}}},
        {"most things outside",
         WithStarts(ThingRows(9, std::vector<int>{1000, 1000, 0, 2014, 7})),
         {{"other-level", 0}, {"outside-map", 11}, {"outside-map", 12}, {"outside-map", 13},
          {"outside-map", 14}, {"outside-map", 15}, {"outside-map", 16}, {"outside-map", 17},
          {"outside-map", 18}, {"outside-map", 19}}},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.label);
        Report report = Check(folder, ThingFileText(c.things));
        ASSERT_FALSE(report.json.is_discarded()) << report.run.out;
        std::vector<Problem> expected = c.problems;
        // The cases list their problems in reading order, while ProblemsOf returns them sorted.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ProblemsOf(report.json), expected);
        bool anyError = false;
        for (const nlohmann::json &p : report.json["problems"]) {
            // The severity expected follows from the name of the check alone, and one error among
            // the problems is enough to decide the exit code below.
            bool error = errorChecks.count(p["check"].get<std::string>()) != 0;
            anyError = anyError || error;
            EXPECT_EQ(p["severity"], error ? "error" : "warning") << p;
            // A problem of the whole level has neither a line nor a thing; the two must be null
            // together.
            if (p["line"].is_null()) {
                EXPECT_TRUE(p["thing"].is_null()) << p;
            } else {
                int thing = p["line"].get<int>() - 3;
                EXPECT_EQ(p["thing"], thing) << p;
                EXPECT_EQ(p["x"], c.things[thing][0]) << p;
                EXPECT_EQ(p["y"], c.things[thing][1]) << p;
                EXPECT_EQ(p["type"], c.things[thing][3]) << p;
            }
        }
        // Warnings leave the exit code at 0. A run that cannot be carried out gives 20, as the
        // failure tests below expect.
        EXPECT_EQ(report.run.exitCode, anyError ? 1 : 0);
        EXPECT_EQ(report.run.err, "");
    }
}

// Lines that keep to the columns or not, in a file of the starts: the
// reader's reading of each bad line becomes an off-columns error naming it.
TEST(GrixCheck, LinesOffTheColumnsAreErrorsNamingTheLine)
{
    TempFolder folder;
    WriteFile(folder / "doom.wad", BuildWad(RoomLevel()));
    const std::string good = ThingFileText(starts);
    // Cuts the text before its END line, so that a ninth thing can be added by hand with spacing
    // that ThingFileText would not write.
    const std::string head = good.substr(0, good.find("END"));
    // What else the misread values give is reported too.
    const struct {
        std::string line;
        // Has to be in ProblemsOf's order, by check name and then line, because this test does not
        // sort it.
        std::vector<Problem> problems;
    } cases[] = {
        {"  300   300     0  3001     7", {}},
        {"  300\t  300\t    0\t 3001\t    7", {}},
        {"300 300 0 3001 7", {{"ignored-type", 11}, {"off-columns", 11}}},
        {"  300   30O     0  3001     7", {{"off-columns", 11}}},
        {"  300   300     0  3001", {{"no-skill", 11}, {"off-columns", 11}}},
        {"  300   300     0  3001     7     7", {{"off-columns", 11}}},
        {"  300   300     0 70000     7", {{"off-columns", 11}, {"unknown-type", 11}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = head + c.line + "\r\nEND\r\n";
        // Raises the count on the second line from 8 to 9 so that it takes in the added line. The
        // five characters replaced are the digit and the line ends around it, which keeps an 8
        // inside a thing's row from matching.
        text.replace(text.find("\r\n8\r\n"), 5, "\r\n9\r\n");
        Report report = Check(folder, text);
        ASSERT_FALSE(report.json.is_discarded()) << report.run.out;
        EXPECT_EQ(ProblemsOf(report.json), c.problems);
        // Each misread line in the table gives at least off-columns, so an empty list marks the
        // lines that keep to the columns.
        bool keeps = c.problems.empty();
        EXPECT_EQ(report.run.exitCode, keeps ? 0 : 1);

        // Folds the same file. The check reports a misread line and goes on, whereas folding has
        // to stop, since it would write the wrong values into a WAD.
        RunResult include = RunGrix({folder / "doom.wad", "INCLUDE_THINGS", "1", "1", folder / "things.dat",
                                     folder / "new.wad"});
        if (keeps) {
            EXPECT_EQ(include.exitCode, 0) << include.out;
        } else {
            EXPECT_EQ(include.exitCode, 20);
            EXPECT_EQ(include.out, std::string(grixBanner) + "Reading 9 things...\n" +
                                       "Program Error: *** line 11 of \"" + folder / "things.dat" +
                                       "\" does not keep to the columns ***\n");
            // The refusal must come before the output is written, so no new WAD may be left
            // behind.
            EXPECT_FALSE(FileExists(folder / "new.wad"));
        }
        // Clears the output of this case, or the next one would find it and fail the test that no
        // file exists.
        RemoveTree(folder / "new.wad");
    }
}

// The totals of each skill, worked out from the engine's facts by hand.
struct Totals {
    // The tables of the statistics test fill these fields by position, so their order must not
    // change without the rows.
    int things, kills, items, monsterHealth, bullets, shells, rockets, cells;
    // A double, because a cell counts 22.5: an odd number of cells gives a half.
    double ammoDamage;
    int health, armour;
};

// Compares one skill's record with the totals and works out the ratios from those totals, so that
// a case need not list them.
void ExpectTotals(const nlohmann::json &record, int skill, const Totals &t)
{
    SCOPED_TRACE("skill " + std::to_string(skill));
    EXPECT_EQ(record["skill"], skill);
    EXPECT_EQ(record["things"], t.things);
    EXPECT_EQ(record["kills"], t.kills);
    EXPECT_EQ(record["items"], t.items);
    EXPECT_EQ(record["monster_health"], t.monsterHealth);
    EXPECT_EQ(record["bullets"], t.bullets);
    EXPECT_EQ(record["shells"], t.shells);
    EXPECT_EQ(record["rockets"], t.rockets);
    EXPECT_EQ(record["cells"], t.cells);
    // Exact comparison is sound here: the sums are multiples of 0.5, which a double holds without
    // rounding.
    EXPECT_EQ(record["ammo_damage"].get<double>(), t.ammoDamage);
    EXPECT_EQ(record["health"], t.health);
    EXPECT_EQ(record["armour"], t.armour);
    // The ratios, to two places; 0 without a monster.
    const nlohmann::json &ratios = record["ratios"];
    // A double, so that the divisions below keep their fractions, and 1 in place of 0 so that they
    // cannot divide by zero.
    const double kills = t.kills > 0 ? t.kills : 1;
    // The tolerance is half of the second decimal place. For skill 1 alone, 2296 / 60 is 38.2667,
    // and a reported 38.27 is 0.0033 away.
    EXPECT_NEAR(ratios["damage_per_health"].get<double>(), t.kills > 0 ? t.ammoDamage / t.monsterHealth : 0, 0.005);
    EXPECT_NEAR(ratios["health_per_monster"].get<double>(), t.kills > 0 ? t.health / kills : 0, 0.005);
    EXPECT_NEAR(ratios["armour_per_monster"].get<double>(), t.kills > 0 ? t.armour / kills : 0, 0.005);
}

TEST(GrixCheck, StatisticsPerSkillAndMode)
{
    TempFolder folder;
    WriteFile(folder / "doom.wad", BuildWad(RoomLevel()));
    // Each row holds only a type and its skill bits; the loop below adds the place and the angle.
    const ThingRows pickups = {
        {3001, 1},        // Imp, skills 1 and 2: a kill of 60
        {9, 16 | 7},      // Sargeant, co-operative only: a kill of 30
        {2007, 7},        // clip: 10 bullets
        {2001, 4},        // shotgun, skills 4 and 5: 8 shells
        {2011, 2},        // stim pack, skill 3: 10 health
        {2019, 7},        // blue armour: 200
        {2013, 7},        // soul sphere: an item, 100 health
        {3006, 7},        // lost soul: no kill
        {8, 7},           // backpack: 10 bullets, 4 shells, 1 rocket, 20 cells
        {2046, 2},        // box of rockets, skill 3: 5 rockets
        {17, 4},          // energy pack, skills 4 and 5: 100 cells
    };
    ThingRows things;
    // Lays the things out five to a row, 64 apart across and 80 apart up, so that none is stuck or
    // overlaps: the test expects no problem at all. Thing 7 goes to x = 48 + 64 * 2 = 176 and y =
    // 160 + 80 * 1 = 240.
    for (size_t i = 0; i < pickups.size(); ++i)
        things.push_back({48 + 64 * static_cast<int>(i % 5), 160 + 80 * static_cast<int>(i / 5), 0,
                          pickups[i][0], pickups[i][1]});
    Report report = Check(folder, ThingFileText(WithStarts(things)));
    ASSERT_FALSE(report.json.is_discarded()) << report.run.out;
    EXPECT_EQ(report.run.exitCode, 0) << report.run.out;
    EXPECT_EQ(report.json["level"], "E1M1");
    // The eight starts and the eleven pickups and monsters, whatever skill they are on. The
    // records per skill leave the starts out.
    EXPECT_EQ(report.json["things"], 19);
    EXPECT_EQ(report.json["player_starts"], nlohmann::json::array({1, 2, 3, 4}));
    EXPECT_EQ(report.json["deathmatch_starts"], 4);
    EXPECT_EQ(report.json["problems"], nlohmann::json::array());
    // Damage: a bullet 10, a shell 70, a rocket 90 + 128, a cell 22.5;
    // ammunition doubled on skills 1 and 5.
    const Totals single[5] = {
        {6, 1, 1, 60, 40, 8, 2, 40, 2296, 100, 200},
        {6, 1, 1, 60, 20, 4, 1, 20, 1148, 100, 200},
        {7, 0, 1, 0, 20, 4, 6, 20, 2238, 110, 200},
        {7, 0, 1, 0, 20, 12, 1, 120, 3958, 100, 200},
        {7, 0, 1, 0, 40, 24, 2, 240, 7916, 100, 200},
    };
    // Asserted rather than expected, because the loop reads entries 0 to 4 of both arrays.
    ASSERT_EQ(report.json["skills"].size(), 5u);
    ASSERT_EQ(report.json["coop"].size(), 5u);
    for (int skill = 1; skill <= 5; ++skill) {
        // Skill 1 worked through: the clip and the backpack give 20 bullets, doubled to 40; the
        // backpack's 4 shells, 1 rocket and 20 cells become 8, 2 and 40. The damage is 400 + 560 +
        // 436 + 900 = 2296. Its six things are the Imp, clip, armour, soul sphere, lost soul and
        // backpack.
        ExpectTotals(report.json["skills"][skill - 1], skill, single[skill - 1]);
        // A co-operative game differs by the Sargeant alone, as no other thing here has the
        // multiplayer bit. On skills 3 to 5 this makes the first kill, so ratios that were 0 now
        // have a value: on skill 3, 2238 / 30 = 74.60.
        Totals coop = single[skill - 1];
        coop.things += 1;
        coop.kills += 1;
        coop.monsterHealth += 30;
        ExpectTotals(report.json["coop"][skill - 1], skill, coop);
    }
}

TEST(GrixCheck, TextReportHasTheTablesAndOneLinePerProblem)
{
    TempFolder folder;
    // A level other than E1M1 shows that the report's name follows the arguments.
    WriteFile(folder / "doom.wad", BuildWad(RoomLevel("E2M4")));
    WriteFile(folder / "things.dat",
              ThingFileText({{64, 64, 90, 1, 7}, {100, 200, 0, 9999, 7}, {10, 200, 0, 3001, 1}}));
    // The command is in small letters here and in capitals elsewhere: both must be taken.
    RunResult run = RunGrix({folder / "doom.wad", "check_things", "2", "4", folder / "things.dat"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string heading = "  skill  things  kills  items  monster health  bullets  shells  rockets  cells"
                                "  ammo damage  health  armour  damage/health  health/kill  armour/kill\n";
    // One ending serves all ten rows: without ammunition, health or armour in the file, each ratio
    // is 0, also on skills 1 and 2 where the Imp counts.
    const std::string ratios = "           0.00         0.00         0.00\n";
    // The Imp has only bit 1, so it is counted on skills 1 and 2, while the unknown type counts as
    // a thing on all five. No thing has the multiplayer bit, so the two tables agree. The problems
    // of the level come first, then those of a line: three missing starts, the deathmatch starts,
    // the unknown type and the stuck Imp make six.
    const std::string expected =
        std::string(grixBanner) + "Reading 3 things...\n" +
        "Level E2M4: 3 things; player starts 1; 0 deathmatch starts.\n\n"
        "Single player:\n" + heading +
        "      1       2      1      0              60        0       0        0      0            0       0       0" + ratios +
        "      2       2      1      0              60        0       0        0      0            0       0       0" + ratios +
        "      3       1      0      0               0        0       0        0      0            0       0       0" + ratios +
        "      4       1      0      0               0        0       0        0      0            0       0       0" + ratios +
        "      5       1      0      0               0        0       0        0      0            0       0       0" + ratios +
        "Co-operative:\n" + heading +
        "      1       2      1      0              60        0       0        0      0            0       0       0" + ratios +
        "      2       2      1      0              60        0       0        0      0            0       0       0" + ratios +
        "      3       1      0      0               0        0       0        0      0            0       0       0" + ratios +
        "      4       1      0      0               0        0       0        0      0            0       0       0" + ratios +
        "      5       1      0      0               0        0       0        0      0            0       0       0" + ratios +
        "\n"
        "warning  coop-start-missing     level E2M4: no player 2 start: a co-operative game of 2 players cannot start\n"
        "warning  coop-start-missing     level E2M4: no player 3 start: a co-operative game of 3 players cannot start\n"
        "warning  coop-start-missing     level E2M4: no player 4 start: a co-operative game of 4 players cannot start\n"
        "warning  few-deathmatch-starts  level E2M4: 0 deathmatch starts: the engine refuses to start a deathmatch "
        "game with fewer than 4\n"
        "error    unknown-type           line 4, thing 1 at (100, 200), unknown type (9999): type 9999 is not in "
        "the engine's table: the engine stops with \"Unknown type\"\n"
        "warning  stuck                  line 5, thing 2 at (10, 200), Imp (3001): its square touches linedef 0, "
        "a one-sided wall, and no step of 8 in any of the 8 directions frees it\n"
        "6 problems: 1 error, 5 warnings.\n";
    EXPECT_EQ(run.out, expected);
}

TEST(GrixCheck, JsonIsTheWholeOutputAndFailuresStayOneLine)
{
    TempFolder folder;
    WriteFile(folder / "doom.wad", BuildWad(RoomLevel()));
    // Also leaves behind the valid things.dat that the WAD without sectors is tried with below.
    Report report = Check(folder, ThingFileText(starts));
    ASSERT_FALSE(report.json.is_discarded()) << report.run.out;
    // The parser skips white space at the end, so the closing line end needs a test of its own.
    EXPECT_EQ(report.run.out.back(), '\n');
    EXPECT_EQ(report.run.out.find("Varnholt"), std::string::npos);

    // The level's map must be there; the thing file is molv's.
    std::vector<FixtureLump> noSectors = RoomLevel();
    // SECTORS is the last lump of RoomLevel.
    noSectors.pop_back();
    WriteFile(folder / "nosectors.wad", BuildWad(noSectors));
    // A well-formed file whose count is 0, which is refused rather than checked as an empty level.
    WriteFile(folder / "bad.dat", std::string("VNH - THINGS\r\n0\r\nEND\r\n"));
    const struct {
        std::string wad, input, message;
    } failures[] = {
        {"nosectors.wad", "things.dat", "level E1M1 has no SECTORS lump"},
        {"doom.wad", "bad.dat", "Invalid number of things in input file"},
        {"doom.wad", "missing.dat", "unable to open input file \"" + folder / "missing.dat" + "\""},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.message);
        RunResult run = RunGrix({folder / f.wad, "CHECK_THINGS", "1", "1", folder / f.input, "--json"});
        EXPECT_EQ(run.exitCode, 20);
        // The whole output is compared: with --json a failure is this one line of plain text,
        // without the banner or the "Reading" line that a failed fold prints.
        EXPECT_EQ(run.out, "Program Error: *** " + f.message + " ***\n");
    }
}

TEST(GrixListLevels, EveryMarkerInDirectoryOrder)
{
    TempFolder folder;
    // A lump that belongs to no level, ahead of the first marker, must not be listed.
    std::vector<FixtureLump> lumps = {{"PLAYPAL", Bytes(48, 1)}};
    // Adds a level with its marker first. For 0 things it leaves the THINGS lump out instead of
    // adding an empty one, and VERTEXES comes last, so that lumps.back() is that lump right after
    // a call.
    auto add = [&lumps](const std::string &marker, int things) {
        lumps.push_back({marker, {}});
        if (things > 0)
            lumps.push_back({"THINGS", ThingsLump(ThingRows(things, std::vector<int>{1, 2, 0, 3001, 7}))});
        lumps.push_back({"VERTEXES", VertexesLump({{0, 0}})});
    };
    add("E1M1", 3);
    add("MAP07", 2);
    add("E4M1", 1);
    add("E3M9", 5);
    add("E2M2", 0);
    // A second E1M1, with 4 things instead of 3 so that the two lines can be told apart. It is
    // listed, but only the first can be edited.
    add("E1M1", 4);
    add("E1M0", 1);
    add("E2M3", 65535);   // more than a thing file counts
    add("E2M4", 1);
    // Changes the VERTEXES of E2M4, so it has to stand before the next add, which would make
    // another lump the last.
    lumps.back().overrideOffset = true;   // its VERTEXES past the end of the file
    lumps.back().offset = 0x7FFFFF00;
    add("E2M5", 1);
    // 131074 bytes, one 16-bit value more than 65536 of them. Standing after the lumps of E2M5 and
    // before the next marker, it belongs to that level.
    lumps.push_back({"BLOCKMAP", Bytes(2 * 65536 + 2, 0)});
    lumps.push_back({"E2M6", {}});
    // 25 bytes hold two whole records and 5 bytes over, so the list counts 2 things and still
    // refuses the level.
    lumps.push_back({"THINGS", Bytes(25, 0)});
    lumps.push_back({"E1M10", {}});   // no level name
    WriteFile(folder / "doom.wad", BuildWad(lumps));
    RunResult run = RunGrix({folder / "doom.wad", "List_Levels"});
    EXPECT_EQ(run.exitCode, 0);
    // The lines follow the directory, not the names: MAP07 stands between levels of episodes, and
    // the second E1M1 after E2M2.
    EXPECT_EQ(run.out, std::string(grixBanner) +
                           "E1M1       3 things  editable\n"
                           "MAP07      2 things  not editable: molv and grix take episodes 1 to 3, levels 1 to 9\n"
                           "E4M1       1 things  not editable: molv and grix take episodes 1 to 3, levels 1 to 9\n"
                           "E3M9       5 things  editable\n"
                           "E2M2       0 things  not editable: no THINGS lump\n"
                           "E1M1       4 things  not editable: an earlier marker of the same name is the one edited\n"
                           "E1M0       1 things  not editable: molv and grix take episodes 1 to 3, levels 1 to 9\n"
                           "E2M3   65535 things  not editable: level E2M3 has 65535 things, more than 32767\n"
                           "E2M4       1 things  not editable: lump VERTEXES of level E2M4 reaches past the end of "
                           "the WAD file\n"
                           "E2M5       1 things  not editable: lump BLOCKMAP of level E2M5 is larger than the format "
                           "allows\n"
                           "E2M6       2 things  not editable: THINGS lump of level E2M6 holds 25 bytes, not a "
                           "multiple of 10\n");
    // "editable" is what EXTRACT_THINGS takes: it refuses every other level
    // of the first three episodes.
    for (const char *level : {"11", "39", "22", "23", "24", "25", "26"}) {
        SCOPED_TRACE(level);
        RunResult extract = RunGrix({folder / "doom.wad", "EXTRACT_THINGS", std::string(1, level[0]),
                                     std::string(1, level[1]), folder / "x.dat"});
        // Made into a std::string so that the characters are compared and not the pointers.
        bool editable = level == std::string("11") || level == std::string("39");
        EXPECT_EQ(extract.exitCode, editable ? 0 : 20) << extract.out;
        // Removes the extracted file, so that each level starts without one from the level before.
        unlink((folder / "x.dat").c_str());
    }

    // A WAD without a marker is no failure: grix says so in place of the list and still exits with
    // 0.
    WriteFile(folder / "empty.wad", BuildWad({{"PLAYPAL", Bytes(48, 1)}}));
    run = RunGrix({folder / "empty.wad", "LIST_LEVELS"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string(grixBanner) + "No levels in WAD file \"" + folder / "empty.wad" + "\".\n");
}

}   // namespace

// The page's WAD means are the means of each level's own ratios: E1M1 has an
// Imp (60) and a clip (100 of damage), E1M2 an Imp and two clips, E1M3 none
// of them, so skill 3's damage per health is (1.67 + 3.33) / 2 and the level
// without a monster counts for nothing.
std::vector<FixtureLump> ThreeLevels()
{
    std::vector<FixtureLump> lumps;
    // The third level has a clip but no monster, so its ratio shows as 0.00 and must stay out of
    // the mean: counted in, it would pull the mean of skill 3 from 2.50 down to 1.67.
    const std::vector<ThingRows> levels = {{{64, 64, 90, 1, 7}, {200, 200, 0, 3001, 7}, {300, 300, 0, 2007, 7}},
                                           {{64, 64, 90, 1, 7}, {200, 200, 0, 3001, 7}, {300, 300, 0, 2007, 7},
                                            {300, 400, 0, 2007, 7}},
                                           {{64, 64, 90, 1, 7}, {300, 300, 0, 2007, 7}}};
    for (size_t i = 0; i < levels.size(); ++i) {
        std::vector<FixtureLump> level = RoomLevel("E1M" + std::to_string(i + 1));
        // Index 1 is the THINGS lump of RoomLevel; the map itself is the same in all three levels.
        level[1].data = ThingsLump(levels[i]);
        lumps.insert(lumps.end(), level.begin(), level.end());
    }
    return lumps;
}

// The cells of skill 3's damage ratio and its mean in a page's single-player
// table, as "ratio/mean".
std::vector<std::string> DamageCells(const std::string &page)
{
    std::vector<std::string> cells;
    const std::string ratio = "<td data-ratio=\"damage_per_health\">", mean = "<td data-mean=\"damage_per_health\">";
    // Goes from one skill 3 row to the next, one row per level on the page, starting a character
    // further on so that the same row is not found again.
    for (size_t row = page.find("data-skill=\"single-3\""); row != std::string::npos;
         row = page.find("data-skill=\"single-3\"", row + 1)) {
        // Both searches start at the row, so they meet that row's own cells first. r and m stand
        // just behind the opening tags, and the text runs to the next "<".
        size_t r = page.find(ratio, row) + ratio.size(), m = page.find(mean, row) + mean.size();
        cells.push_back(page.substr(r, page.find('<', r) - r) + "/" + page.substr(m, page.find('<', m) - m));
    }
    return cells;
}

TEST(GrixCheck, HtmlPageHasTheMeansOfTheWadsLevels)
{
    TempFolder folder;
    WriteFile(folder / "doom.wad", BuildWad(ThreeLevels()));
    // Has an Imp but no clip, unlike the E1M1 in the WAD. The damage ratio of the file is
    // therefore 0.00 while the mean stays 2.50, which shows that the mean is taken from the WAD's
    // levels and not from this file.
    WriteFile(folder / "things.dat", ThingFileText(WithStarts({{200, 200, 0, 3001, 7}})));
    RunResult run = RunGrix({folder / "doom.wad", "CHECK_THINGS", "1", "1", folder / "things.dat", "--html",
                             folder / "page.html", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The page goes to its own file, so standard output must still be JSON alone; parse throws
    // here if it is not, and the test fails.
    EXPECT_EQ(nlohmann::json::parse(run.out)["level"], "E1M1");
    std::string page;
    ASSERT_TRUE(ReadFile(folder / "page.html", page));
    const std::string row = "<tr data-skill=\"single-3\" class=\"chosen\"><td>3</td><td>1</td><td>60</td><td>0</td>"
                            "<td data-ratio=\"damage_per_health\">0.00</td><td data-mean=\"damage_per_health\">2.50"
                            "</td><td data-ratio=\"health_per_monster\">0.00</td><td data-mean=\"health_per_monster\">"
                            "0.00</td>";
    EXPECT_NE(page.find(row), std::string::npos) << page.substr(page.find("data-skill=\"single-3\""), 400);
    // The page is refused where it would replace a source.
    RunResult onWad = RunGrix({folder / "doom.wad", "CHECK_THINGS", "1", "1", folder / "things.dat", "--html",
                               folder / "doom.wad"});
    EXPECT_EQ(onWad.exitCode, 20);
    // Looks for the message within the output, as other text may stand around it.
    EXPECT_NE(onWad.out.find("output file \"" + (folder / "doom.wad") + "\" is the WAD file itself"),
              std::string::npos) << onWad.out;
}

// CHECK_WAD's page: a section per level checked, in directory order, with the
// JSON that --json prints; the means are over all the WAD's levels, also when
// one alone is named (E1M2: 3.33 against the mean 2.50).
TEST(GrixCheck, WadPageHasEveryLevelCheckedAndTheMeansOfAll)
{
    TempFolder folder;
    WriteFile(folder / "doom.wad", BuildWad(ThreeLevels()));
    RunResult run = RunGrix({folder / "doom.wad", "CHECK_WAD", "--html", folder / "page.html", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::string page;
    ASSERT_TRUE(ReadFile(folder / "page.html", page));
    std::vector<std::string> sections;
    const std::string section = "<section class=\"level\" data-level=\"";
    // Collects the four characters after each section's opening, which are the level's name, in
    // the order of the page. A missing, repeated or misplaced level changes the list.
    for (size_t at = page.find(section); at != std::string::npos; at = page.find(section, at + 1))
        sections.push_back(page.substr(at + section.size(), 4));
    EXPECT_EQ(sections, (std::vector<std::string>{"E1M1", "E1M2", "E1M3"}));
    EXPECT_NE(page.find("data-open-level=\"E1M3\""), std::string::npos);
    // Each level shows its own ratio against the one mean they share: 100 / 60 = 1.67, 200 / 60 =
    // 3.33, and 0.00 for the level without a monster.
    EXPECT_EQ(DamageCells(page), (std::vector<std::string>{"1.67/2.50", "3.33/2.50", "0.00/2.50"}));
    const std::string open = "<script type=\"application/json\" id=\"report\">";
    size_t start = page.find(open);
    ASSERT_NE(start, std::string::npos);
    start += open.size();
    // Both sides are parsed first, so that differences of spacing between the page and the printed
    // JSON do not matter.
    EXPECT_EQ(nlohmann::json::parse(page.substr(start, page.find("</script>", start) - start)),
              nlohmann::json::parse(run.out));

    // The level is named in small letters, and the report must still give it as E1M2.
    RunResult named = RunGrix({folder / "doom.wad", "CHECK_WAD", "e1m2", "--html", folder / "one.html"});
    EXPECT_EQ(named.exitCode, 0) << named.out;
    EXPECT_NE(named.out.find("E1M2: 4 things"), std::string::npos) << named.out;
    ASSERT_TRUE(ReadFile(folder / "one.html", page));
    EXPECT_EQ(page.find("data-level=\"E1M1\""), std::string::npos);
    // A single section, yet the mean is still 2.50: naming a level limits what is shown, not what
    // the mean is taken over.
    EXPECT_EQ(DamageCells(page), std::vector<std::string>{"3.33/2.50"});

    // CHECK_WAD must refuse the WAD as its page just as CHECK_THINGS does.
    RunResult onWad = RunGrix({folder / "doom.wad", "CHECK_WAD", "--html", folder / "doom.wad"});
    EXPECT_EQ(onWad.exitCode, 20);
    EXPECT_NE(onWad.out.find("output file \"" + (folder / "doom.wad") + "\" is the WAD file itself"),
              std::string::npos) << onWad.out;
}
