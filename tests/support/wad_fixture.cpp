// SPDX-License-Identifier: GPL-2.0-or-later
// The WAD and thing file writers of the tests, and where the real IWAD is.
#include "tests/support/wad_fixture.h"

#include <cstdio>
#include <unistd.h>

// Builds a WAD in memory, with every number appended low byte first to a growing byte vector. The
// lump writers turn plain structs into lump data, SimpleLevel gathers that data into an ordered
// list, and BuildWad lays the list out behind a header and closes it with the directory.
// ThingFileText and FreedoomWad stand apart from this path.
void PutShort(Bytes &bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutLong(Bytes &bytes, int64_t value)
{
    // Only the low 32 bits are kept, so -1 becomes four 0xFF bytes.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

Bytes VertexesLump(const std::vector<FixtureVertex> &vertices)
{
    Bytes bytes;
    for (const FixtureVertex &v : vertices) {
        PutShort(bytes, v.x);
        PutShort(bytes, v.y);
    }
    return bytes;
}

Bytes LinedefsLump(const std::vector<FixtureLinedef> &linedefs)
{
    Bytes bytes;
    for (const FixtureLinedef &l : linedefs) {
        PutShort(bytes, l.start);
        PutShort(bytes, l.end);
        // The five shorts come out as 0, 0, 0, 0, 0xFFFF: no flags, special or tag, sidedef 0 on
        // the right and none on the left. With both vertices that makes 14 bytes per linedef.
        for (int i = 0; i < 5; ++i)
            PutShort(bytes, i == 3 ? 0 : 0xFFFF * (i == 4));
    }
    return bytes;
}

Bytes ThingsLump(const std::vector<std::vector<int>> &things)
{
    Bytes bytes;
    for (const std::vector<int> &t : things)
        for (int value : t)
            PutShort(bytes, value);
    return bytes;
}

Bytes BuildWad(const std::vector<FixtureLump> &lumps, const std::string &identification,
               int64_t lumpCountOverride)
{
    Bytes bytes(identification.begin(), identification.end());
    // An override, 0 included, changes only the header's count; the directory still lists every
    // lump.
    int64_t count = lumpCountOverride >= 0 ? lumpCountOverride : static_cast<int64_t>(lumps.size());
    PutLong(bytes, count);
    size_t directoryField = bytes.size();
    // Holds the place of the directory offset, which is known only after the lump data is laid out
    // and is then patched in.
    PutLong(bytes, 0);
    std::vector<int32_t> offsets;
    for (const FixtureLump &lump : lumps) {
        // Taken before the data is appended, so an empty lump shares its offset with the next one.
        offsets.push_back(static_cast<int32_t>(bytes.size()));
        bytes.insert(bytes.end(), lump.data.begin(), lump.data.end());
    }
    int64_t directory = static_cast<int64_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[directoryField + i] = static_cast<uint8_t>((directory >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < lumps.size(); ++i) {
        const FixtureLump &lump = lumps[i];
        PutLong(bytes, lump.overrideOffset ? lump.offset : offsets[i]);
        PutLong(bytes, lump.overrideSize ? lump.size : static_cast<int32_t>(lump.data.size()));
        // Longer names are cut to 8 bytes.
        for (size_t c = 0; c < 8; ++c)
            bytes.push_back(c < lump.name.size() ? static_cast<uint8_t>(lump.name[c]) : 0);
    }
    return bytes;
}

std::vector<FixtureLump> SimpleLevel(const std::string &marker,
                                     const std::vector<FixtureVertex> &vertices,
                                     const std::vector<FixtureLinedef> &linedefs,
                                     const std::vector<std::vector<int>> &things)
{
    std::vector<FixtureLump> lumps;
    lumps.push_back({marker, {}});
    lumps.push_back({"THINGS", ThingsLump(things)});
    lumps.push_back({"LINEDEFS", LinedefsLump(linedefs)});
    lumps.push_back({"SIDEDEFS", Bytes(30 * linedefs.size(), 0)});
    lumps.push_back({"VERTEXES", VertexesLump(vertices)});
    return lumps;
}

std::string ThingFileText(const std::vector<std::vector<int>> &things)
{
    std::string text = "VNH - THINGS\r\n" + std::to_string(things.size()) + "\r\n";
    char line[80];
    for (const std::vector<int> &t : things) {
        // The widths are minimums: -10000 takes six characters and pushes later fields right. Five
        // ints of 11 characters still fit in the buffer.
        snprintf(line, sizeof line, "%5d %5d %5d %5d %5d\r\n", t[0], t[1], t[2], t[3], t[4]);
        text += line;
    }
    return text + "END\r\n";
}

std::string FreedoomWad()
{
    const char *candidates[] = {"/usr/share/games/doom/freedoom1.wad", "/usr/share/doom/freedoom1.wad"};
    for (const char *path : candidates)
        if (access(path, R_OK) == 0)
            return path;
    return "";
}
