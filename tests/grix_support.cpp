// SPDX-License-Identifier: GPL-2.0-or-later
// WAD reading, thing rows and the grix runner of the grix tests.
#include "tests/grix_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <unistd.h>

static int64_t Long(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return static_cast<int32_t>(value);
}

bool ParseWadFile(const std::string &path, ParsedWad &wad, std::string &failure)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        failure = "cannot read " + path;
        return false;
    }
    if (bytes.size() < 12) {
        failure = "no header";
        return false;
    }
    wad.identification = bytes.substr(0, 4);
    int64_t count = Long(bytes, 4);
    int64_t directory = Long(bytes, 8);
    int64_t fileSize = static_cast<int64_t>(bytes.size());
    if (count < 0 || directory < 12 || directory + 16 * count > fileSize) {
        failure = "directory outside the file";
        return false;
    }
    wad.lumps.clear();
    for (int64_t i = 0; i < count; ++i) {
        size_t entry = static_cast<size_t>(directory + 16 * i);
        int64_t offset = Long(bytes, entry);
        int64_t size = Long(bytes, entry + 4);
        if (size < 0 || (size > 0 && (offset < 0 || offset + size > fileSize))) {
            failure = "lump " + std::to_string(i) + " outside the file";
            return false;
        }
        std::string name = bytes.substr(entry + 8, 8);
        name = name.substr(0, name.find('\0'));
        ParsedLump lump{name, {}};
        if (size > 0)
            lump.data.assign(bytes.begin() + offset, bytes.begin() + offset + size);
        wad.lumps.push_back(lump);
    }
    return true;
}

ParsedWad ParseOrFail(const std::string &path)
{
    ParsedWad wad;
    std::string failure;
    EXPECT_TRUE(ParseWadFile(path, wad, failure)) << path << ": " << failure;
    return wad;
}

std::vector<ParsedLump> LevelOf(const ParsedWad &wad, const std::string &marker)
{
    static const std::vector<std::string> levelNames = {
        "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
        "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
    std::vector<ParsedLump> level;
    for (size_t i = 0; i < wad.lumps.size(); ++i) {
        if (wad.lumps[i].name != marker)
            continue;
        level.push_back(wad.lumps[i]);
        for (size_t j = i + 1; j < wad.lumps.size(); ++j) {
            const std::string &name = wad.lumps[j].name;
            if (std::find(levelNames.begin(), levelNames.end(), name) == levelNames.end() ||
                FindParsedLump(level, name) != nullptr)
                break;
            level.push_back(wad.lumps[j]);
        }
        break;
    }
    return level;
}

const Bytes *FindParsedLump(const std::vector<ParsedLump> &lumps, const std::string &name)
{
    for (const ParsedLump &lump : lumps)
        if (lump.name == name)
            return &lump.data;
    return nullptr;
}

ThingRows ThingsOfLump(const Bytes &lump)
{
    ThingRows rows;
    for (size_t at = 0; at + 10 <= lump.size(); at += 10) {
        std::vector<int> row;
        for (size_t field = 0; field < 5; ++field)
            row.push_back(static_cast<int16_t>(lump[at + 2 * field] | lump[at + 2 * field + 1] << 8));
        rows.push_back(row);
    }
    return rows;
}

ThingRows ThingsOfFile(const std::string &text)
{
    ThingRows rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);   // header
    std::getline(lines, line);   // count
    while (std::getline(lines, line) && line.rfind("END", 0) != 0) {
        std::istringstream fields(line);
        std::vector<int> row(5);
        for (int &value : row)
            fields >> value;
        rows.push_back(row);
    }
    return rows;
}

RunResult RunGrix(const std::vector<std::string> &arguments)
{
    return RunProgram(BinaryPath("grix"), arguments);
}

std::string ChocolateDoom()
{
    std::string onPath = FindProgram("chocolate-doom");
    if (!onPath.empty())
        return onPath;
    return access("/usr/games/chocolate-doom", X_OK) == 0 ? "/usr/games/chocolate-doom" : "";
}

Bytes ExitSwitchDemo(int skill, bool lookBack)
{
    // Header: version, skill (0 to 4), episode, map, deathmatch, respawn,
    // fast, no monsters, console player, the four players in the game.
    Bytes demo = {109, static_cast<uint8_t>(skill - 1), 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    auto tics = [&demo](int count, uint8_t buttons, uint8_t turn = 0) {
        for (int i = 0; i < count; ++i)
            demo.insert(demo.end(), {0, 0, turn, buttons});
    };
    tics(10, 0);
    if (lookBack) {
        // Half a turn is 128 in the byte that holds the high byte of the angle.
        tics(1, 0, 128);
        tics(10, 0);
        tics(1, 0, 128);
        tics(2, 0);
    }
    tics(5, 2);
    tics(100, 0);
    demo.push_back(0x80);
    return demo;
}

RunResult PlayDemo(const std::string &iwad, const std::string &pwad, const std::string &demo,
                   const std::string &folder, bool coop)
{
    std::vector<std::string> arguments = {"-iwad", iwad, "-file", pwad, "-nosound", "-nomusic",
                                          "-timedemo", demo, "-statdump", "-"};
    if (coop)
        arguments.push_back("-solo-net");
    const std::string home = folder + "/home";
    RunOptions options;
    options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home,
                           "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CONFIG_HOME=" + home + "/.config"};
    options.workingDir = folder;
    return RunProgram(ChocolateDoom(), arguments, options);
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
static const int randomTypes[] = {3004, 9, 3001, 3002, 58, 3006, 3005, 3003, 7, 16,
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

// The engine's count K of "Items: K / N" (or "Kills: K"), -1 when the line
// is missing.
int EnginePicked(const std::string &statistics, const std::string &label)
{
    size_t at = statistics.find("\t" + label + ": ");
    if (at == std::string::npos)
        return -1;
    return std::stoi(statistics.substr(at + label.size() + 3));
}
