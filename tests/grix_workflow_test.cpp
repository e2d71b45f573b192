// SPDX-License-Identifier: GPL-2.0-or-later
// The work flow of the usage text on freedoom1.wad: grix extracts, molv
// (in its headless replay) inserts a thing and saves, grix includes.
#include "tests/grix_support.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(GrixWorkFlow, ExtractEditIncludeKeepsTheInsertedThing)
{
    const std::string iwadPath = FreedoomWad();
    if (iwadPath.empty())
        GTEST_SKIP() << "freedoom1.wad is not installed";
    const std::string replay = BinaryPath("molv-replay");

    std::string folder = MakeTempDir();
    const std::string things = folder + "/things.dat";
    const std::string newThings = folder + "/newthings.dat";
    const std::string newWad = folder + "/NEWWAD.WAD";

    RunResult extract = RunGrix({iwadPath, "EXTRACT_THINGS", "1", "1", things});
    ASSERT_EQ(extract.exitCode, 0) << extract.out;

    // Imp as the default type, its angle turned once, one insertion at the
    // middle of the map, exit with saving.
    WriteFile(folder + "/keys", std::string("t 1 3 a Ins e\n"));
    RunResult edit = RunProgram(replay, {"--keys", folder + "/keys", "--", iwadPath, "1", "1", things, newThings});
    ASSERT_EQ(edit.exitCode, 0) << edit.out << edit.err;
    EXPECT_EQ(edit.err, "");

    RunResult include = RunGrix({iwadPath, "INCLUDE_THINGS", "1", "1", newThings, newWad});
    ASSERT_EQ(include.exitCode, 0) << include.out;

    ParsedWad iwad, made;
    std::string failure;
    ASSERT_TRUE(ParseWadFile(iwadPath, iwad, failure)) << failure;
    ASSERT_TRUE(ParseWadFile(newWad, made, failure)) << failure;
    const std::vector<ParsedLump> source = LevelOf(iwad, "E1M1");
    ThingRows expected = ThingsOfLump(*FindParsedLump(source, "THINGS"));
    EXPECT_NE(edit.out.find("Reading " + std::to_string(expected.size()) + " things...\n"), std::string::npos);
    EXPECT_NE(edit.out.find("Saving " + std::to_string(expected.size() + 1) + " things...\n"), std::string::npos);

    // The view starts in the middle of the bounds of the vertexes and the origin.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    const Bytes &vertexes = *FindParsedLump(source, "VERTEXES");
    for (size_t at = 0; at + 4 <= vertexes.size(); at += 4) {
        int x = static_cast<int16_t>(vertexes[at] | vertexes[at + 1] << 8);
        int y = static_cast<int16_t>(vertexes[at + 2] | vertexes[at + 3] << 8);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    expected.push_back({(minX + maxX) / 2, (minY + maxY) / 2, 315, 3001, 7});
    EXPECT_EQ(ThingsOfLump(*FindParsedLump(LevelOf(made, "E1M1"), "THINGS")), expected);
    for (const ParsedLump &lump : source) {
        if (lump.name == "THINGS")
            continue;
        const Bytes *copy = FindParsedLump(made.lumps, lump.name);
        ASSERT_NE(copy, nullptr) << lump.name;
        EXPECT_TRUE(*copy == lump.data) << lump.name;
    }
    RemoveTree(folder);
}

}   // namespace
