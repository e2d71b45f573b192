// SPDX-License-Identifier: GPL-2.0-or-later
// What the grix tests share: running grix, reading a WAD back lump by lump,
// and the things of a THINGS lump or of a thing extract file.
#ifndef MOLV_TESTS_GRIX_SUPPORT_H
#define MOLV_TESTS_GRIX_SUPPORT_H

#include "tests/support/process.h"
#include "tests/support/texts.h"
#include "tests/support/wad_fixture.h"

#include <string>
#include <vector>

struct ParsedLump {
    std::string name;
    Bytes data;
};

struct ParsedWad {
    std::string identification;
    std::vector<ParsedLump> lumps;
};

using ThingRows = std::vector<std::vector<int>>;

// Reads a whole WAD, checking every directory entry against the file. False
// (with a reason in failure) when the file is not a well-formed WAD.
bool ParseWadFile(const std::string &path, ParsedWad &wad, std::string &failure);

// ParseWadFile that fails the test (naming the path and the reason) when the
// file is no well-formed WAD.
ParsedWad ParseOrFail(const std::string &path);

// The marker of a level and the level lumps that follow it, as the source
// has them.
std::vector<ParsedLump> LevelOf(const ParsedWad &wad, const std::string &marker);

// The data of the first lump of that name in lumps, or nullptr.
const Bytes *FindParsedLump(const std::vector<ParsedLump> &lumps, const std::string &name);

// Five signed 16-bit values per thing.
ThingRows ThingsOfLump(const Bytes &lump);

// The things of a thing extract file (the lines between count line and END).
ThingRows ThingsOfFile(const std::string &text);

// grix with these arguments.
RunResult RunGrix(const std::vector<std::string> &arguments);

// The chocolate-doom engine, or "" when it is not installed.
std::string ChocolateDoom();

// A vanilla demo of episode 1, map 1 at the skill (1 to 5), player 1 alone:
// stand still (lookBack: turn round for a few tics, so that what lies behind
// is drawn, and back), press USE for five tics, then wait. With player 1
// before E1M1's exit switch it ends the level at once.
Bytes ExitSwitchDemo(int skill, bool lookBack = false);

// The engine's statistics of one play of the demo (its -statdump text), with
// the IWAD and the PWAD; coop plays it as a co-operative game of one.
RunResult PlayDemo(const std::string &iwad, const std::string &pwad, const std::string &demo,
                   const std::string &folder, bool coop = false);

// The engine's total N of "Kills: K / N" or "Items: K / N" in its
// statistics (0 when it prints "Kills: 0" alone), and its count K; -1 when
// the line is missing.
int EngineTotal(const std::string &statistics, const std::string &label);
int EnginePicked(const std::string &statistics, const std::string &label);

// A random set of 80 Doom 1 things on E1M1 (original: the level's own
// things), the same for every skill, with the level's starts and player 1
// before the exit switch, in random order.
ThingRows RandomThings(const ThingRows &original, unsigned seed);

#endif
