// SPDX-License-Identifier: GPL-2.0-or-later
// The WAD readers, FindLump, the level loader and the new WAD's writer, on
// fixture files and on the real Freedoom IWAD.
#include "tests/support/files.h"
#include "tests/support/wad_fixture.h"
#include "wad/wad.h"
#include "wad/wad_writer.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

// Exercises the WAD code end to end by writing small files into a temporary folder, opening them
// and checking the global state that results. Each WadTest gets its own folder; Write stores bytes
// as test.wad there, and Load also opens that file and loads one level. Results are read from
// lumpDirectory and levelGeometry, which the tests share, so teardown closes the WAD before its
// folder goes. The writer tests compare a new WAD byte for byte or check its size limit without
// writing, and the last test loads a real IWAD.
struct WadTest : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = MakeTempDir(); }
    void TearDown() override
    {
        // Also runs after the test that only writes a new WAD, so CloseWad has to accept that
        // nothing was opened.
        CloseWad();
        RemoveTree(dir);
    }
    std::string Write(const Bytes &bytes)
    {
        std::string path = dir + "/test.wad";
        WriteFile(path, bytes);
        return path;
    }
    void Load(const std::vector<FixtureLump> &lumps, int game, int level)
    {
        OpenWad(Write(BuildWad(lumps)).c_str());
        LoadLevelGeometry(static_cast<int16_t>(game), static_cast<int16_t>(level));
    }
};

TEST_F(WadTest, ReadersAreLittleEndianWhateverTheHost)
{
    // The header gives no lumps and a directory at offset 12, so the bytes from 12 on are free to
    // serve as raw numbers for the readers.
    Bytes bytes = {'I', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                   0x01, 0x02, 0x78, 0x56, 0x34, 0x12, 0xFF, 0x80};
    OpenWad(Write(bytes).c_str());
    EXPECT_EQ(lumpDirectory.firstLump, nullptr);
    SeekWad(12);
    EXPECT_EQ(ReadWadLong(), -1);
    EXPECT_EQ(ReadWadShort(), 513);
    EXPECT_EQ(ReadWadLong(), 0x12345678);
    // Shorts come back unsigned: FF 80 is 33023 here, not -32513.
    EXPECT_EQ(ReadWadShort(), 0x80FF);
}

TEST_F(WadTest, DirectoryIsReadInFileOrderWithTerminatedNames)
{
    // The explicit length 5 keeps the null inside the last name; without it the string would end
    // at AB and the bytes after the terminator would go untested.
    Bytes bytes = BuildWad({{"E1M1", {}}, {"VERTEXES", Bytes(4, 1)}, {"E1M1", {}},
                            {std::string("AB\0CD", 5), {}}});
    OpenWad(Write(bytes).c_str());
    // No program the process starts inherits the open WAD.
    EXPECT_NE(fcntl(fileno(lumpDirectory.wadStream), F_GETFD) & FD_CLOEXEC, 0);
    const char *names[] = {"E1M1", "VERTEXES", "E1M1", "AB"};
    LumpEntry *entry = lumpDirectory.firstLump;
    for (const char *name : names) {
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, name);
        entry = NextLump(entry);
    }
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(lumpDirectory.lumpCount, 4);
    EXPECT_EQ(lumpDirectory.firstLump[1].size, 4);

    LumpEntry *first = lumpDirectory.firstLump;
    EXPECT_EQ(FindLump(first, "E1M1"), first);
    // The search starts at the entry it is given and goes forward, so a second lump of the same
    // name is reached by starting past the first.
    EXPECT_EQ(FindLump(first + 1, "E1M1"), first + 2);
    EXPECT_EQ(FindLump(first, "VERTEXES"), first + 1);
    EXPECT_EQ(FindLump(first, "e1m1"), nullptr);
    EXPECT_EQ(FindLump(first, "E1M1    "), nullptr);
    EXPECT_EQ(FindLump(first, "AB"), first + 3);
    EXPECT_EQ(FindLump(first, "ABCD"), nullptr);
    EXPECT_EQ(FindLump(nullptr, "E1M1"), nullptr);
}

TEST_F(WadTest, NegativeLumpCountGivesAnEmptyDirectory)
{
    // The count is read as signed, making 0xFFFFFFFF -1, although one entry really stands in the
    // file.
    OpenWad(Write(BuildWad({{"E1M1", {}}}, "IWAD", 0xFFFFFFFF)).c_str());
    EXPECT_EQ(lumpDirectory.firstLump, nullptr);
}

TEST_F(WadTest, BoundsTakeInTheOrigin)
{
    Load(SimpleLevel("E1M1", {{100, 200}, {900, 700}, {500, 300}}, {{0, 1}}), 1, 1);
    EXPECT_EQ(levelGeometry.numVertices, 3);
    EXPECT_EQ(levelGeometry.numLinedefs, 1);
    // The smallest x of the vertices is 100, yet the bound is 0, because the origin counts as a
    // point of the level.
    EXPECT_EQ(levelGeometry.minX, 0);
    EXPECT_EQ(levelGeometry.maxX, 900);
    EXPECT_EQ(levelGeometry.minY, 0);
    EXPECT_EQ(levelGeometry.maxY, 700);
}

TEST_F(WadTest, NegativeCoordinatesAndHighVertexNumbers)
{
    // Coordinates are signed 16-bit values: 0xFFFF loads as -1 and 0x8000 as -32768.
    Load(SimpleLevel("E2M7", {{0xFFFF, -5}, {0x8000, -200}}, {{1, 0}, {0xFFFF, 40000}}), 2, 7);
    EXPECT_EQ(levelGeometry.vertexX[0], -1);
    EXPECT_EQ(levelGeometry.vertexX[1], -32768);
    EXPECT_EQ(levelGeometry.minX, -32768);
    EXPECT_EQ(levelGeometry.maxX, 0);
    EXPECT_EQ(levelGeometry.minY, -200);
    EXPECT_EQ(levelGeometry.maxY, 0);
    // Vertex numbers are unsigned, unlike coordinates, and are stored even though this level has
    // only two vertices.
    EXPECT_EQ(levelGeometry.linedefStart[1], 0xFFFF);
    EXPECT_EQ(levelGeometry.linedefEnd[1], 40000);
}

TEST_F(WadTest, IncompleteRecordsAreNotRead)
{
    // 10 bytes of VERTEXES are two vertices; 30 bytes of LINEDEFS two linedefs.
    Bytes vertexes = VertexesLump({{1, 2}, {3, 4}});
    vertexes.push_back(0x55);
    vertexes.push_back(0x55);
    Bytes linedefs = LinedefsLump({{0, 1}, {1, 0}});
    linedefs.push_back(0);
    linedefs.push_back(0);
    Load({{"E1M1", {}}, {"VERTEXES", vertexes}, {"LINEDEFS", linedefs}}, 1, 1);
    EXPECT_EQ(levelGeometry.numVertices, 2);
    // A third vertex made from the two spare bytes would have x 0x5555, or 21845, and raise this
    // bound.
    EXPECT_EQ(levelGeometry.maxX, 3);
    EXPECT_EQ(levelGeometry.numLinedefs, 2);
}

TEST_F(WadTest, LevelsBeyondSixteenBitSizesLoadInFull)
{
    // 40,000 vertices (160,000 bytes) and 40,000 linedefs (560,000 bytes).
    std::vector<FixtureVertex> vertices;
    std::vector<FixtureLinedef> linedefs;
    for (int i = 0; i < 40000; ++i) {
        // x runs from -15000 to 14999 and then starts over, and y ends at 39999 / 2 = 19999, so
        // all coordinates fit 16 bits while the counts do not fit a signed short.
        vertices.push_back({i % 30000 - 15000, i / 2});
        linedefs.push_back({i, (i + 1) % 40000});
    }
    Load(SimpleLevel("E3M9", vertices, linedefs), 3, 9);
    EXPECT_EQ(levelGeometry.numVertices, 40000);
    EXPECT_EQ(levelGeometry.numLinedefs, 40000);
    EXPECT_EQ(levelGeometry.vertexY[39999], 19999);
    EXPECT_EQ(levelGeometry.linedefStart[39999], 39999);
    EXPECT_EQ(levelGeometry.linedefEnd[39999], 0);
    EXPECT_EQ(levelGeometry.minX, -15000);
    EXPECT_EQ(levelGeometry.maxY, 19999);
}

// A directory entry of small numbers as a written WAD holds it.
std::string DirectoryEntry(char offset, char size, const std::string &name)
{
    // The name may have at most 8 characters; a longer one would make the unsigned padding length
    // wrap round.
    return std::string{offset, 0, 0, 0, size, 0, 0, 0} + name + std::string(8 - name.size(), '\0');
}

TEST_F(WadTest, NewWadIsTheLumpsBehindTheHeaderWithTheDirectoryLast)
{
    const uint8_t things[] = {1, 2, 3};
    NewWad wad;
    BeginNewWad(wad);
    AddNewWadLump(wad, "E1M1", nullptr, 0);
    AddNewWadLump(wad, "THINGS", things, 3);
    AddNewWadLump(wad, "VERTEXES", things + 1, 2);
    ASSERT_TRUE(NewWadFits(wad));
    std::string path = dir + "/new.wad";
    CreateNewWad(wad, path.c_str());
    WriteNewWad(wad);
    std::string written;
    ASSERT_TRUE(ReadFile(path, written));
    // The directory starts at 0x11, or 17: 12 header bytes plus 0 + 3 + 2 bytes of data. The empty
    // E1M1 takes the offset of the lump after it, 12.
    std::string expected = std::string("PWAD\3\0\0\0\x11\0\0\0", 12) + "\1\2\3\2\3" +
                           DirectoryEntry(12, 0, "E1M1") + DirectoryEntry(12, 3, "THINGS") +
                           DirectoryEntry(15, 2, "VERTEXES");
    EXPECT_EQ(written, expected);
}

TEST(NewWad, FitsWhileItsDirectoryEndsWithin32Bits)
{
    // Data of no lump is read until the file is written, so sizes alone do.
    NewWad wad;
    BeginNewWad(wad);
    AddNewWadLump(wad, "E1M1", nullptr, 0);
    // Header, data and two 16-byte entries add up to exactly INT32_MAX, the largest end that fits.
    AddNewWadLump(wad, "THINGS", nullptr, INT32_MAX - 12 - 2 * 16);
    EXPECT_TRUE(NewWadFits(wad));
    BeginNewWad(wad);
    AddNewWadLump(wad, "E1M1", nullptr, 0);
    AddNewWadLump(wad, "THINGS", nullptr, INT32_MAX - 12 - 2 * 16 + 1);
    EXPECT_FALSE(NewWadFits(wad));
    // Lumps that share a region in the source still add up in the new file.
    BeginNewWad(wad);
    // Three times 1073741823 is 3221225469, which a 32-bit signed sum would wrap to a negative
    // number that seems to fit.
    for (int i = 0; i < 3; ++i)
        AddNewWadLump(wad, "SEGS", nullptr, INT32_MAX / 2);
    EXPECT_FALSE(NewWadFits(wad));
}

TEST(Freedoom, EveryLevelOfTheFirstThreeEpisodesLoads)
{
    std::string wad = FreedoomWad();
    if (wad.empty())
        GTEST_SKIP() << "freedoom1.wad is not installed";
    for (int game = 1; game <= 3; ++game)
        for (int level = 1; level <= 9; ++level) {
            OpenWad(wad.c_str());
            LoadLevelGeometry(static_cast<int16_t>(game), static_cast<int16_t>(level));
            // The geometry is checked after closing, so its arrays must outlive the open WAD.
            CloseWad();
            EXPECT_GT(levelGeometry.numLinedefs, 100) << "E" << game << "M" << level;
            for (int32_t i = 0; i < levelGeometry.numLinedefs; ++i) {
                // An ASSERT ends the test at the first bad number instead of reporting thousands.
                ASSERT_LT(levelGeometry.linedefStart[i], levelGeometry.numVertices);
                ASSERT_LT(levelGeometry.linedefEnd[i], levelGeometry.numVertices);
            }
            if (game == 1 && level == 1) {
                EXPECT_EQ(levelGeometry.minX, -400);
                EXPECT_EQ(levelGeometry.maxX, 3248);
                EXPECT_EQ(levelGeometry.minY, -864);
                EXPECT_EQ(levelGeometry.maxY, 2336);
            }
        }
}

}  // namespace
