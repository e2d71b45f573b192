// SPDX-License-Identifier: GPL-2.0-or-later
// Small WAD and thing files written by the tests themselves, so that each case
// states its own directory, lumps and sizes; and the real IWAD.
#ifndef MOLV_TESTS_WAD_FIXTURE_H
#define MOLV_TESTS_WAD_FIXTURE_H

#include "tests/support/files.h"

#include <cstdint>
#include <string>
#include <vector>

void PutShort(Bytes &bytes, int value);
void PutLong(Bytes &bytes, int64_t value);

struct FixtureLump {
    std::string name;   // up to 8 characters, padded with NULs
    Bytes data;
    // When set, the directory states these instead of the real place and size.
    bool overrideOffset = false;
    int32_t offset = 0;
    bool overrideSize = false;
    int32_t size = 0;
};

struct FixtureVertex {
    int x, y;
};

struct FixtureLinedef {
    int start, end;
};

Bytes VertexesLump(const std::vector<FixtureVertex> &vertices);
Bytes LinedefsLump(const std::vector<FixtureLinedef> &linedefs);
// THINGS lump: 10 bytes per thing (x, y, angle, type, flags).
Bytes ThingsLump(const std::vector<std::vector<int>> &things);

// Lays out header, lump data and directory (directory last).
// identification is normally "IWAD"; lumpCount < 0 means "the real count".
Bytes BuildWad(const std::vector<FixtureLump> &lumps, const std::string &identification = "IWAD",
               int64_t lumpCountOverride = -1);

// The lumps of one plain level: marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES.
std::vector<FixtureLump> SimpleLevel(const std::string &marker,
                                     const std::vector<FixtureVertex> &vertices,
                                     const std::vector<FixtureLinedef> &linedefs,
                                     const std::vector<std::vector<int>> &things = {});

// A thing extract file as the writer makes it (CR LF line ends).
std::string ThingFileText(const std::vector<std::vector<int>> &things);

// The real IWAD from Debian's freedoom package, or "" when it is missing.
std::string FreedoomWad();

#endif
