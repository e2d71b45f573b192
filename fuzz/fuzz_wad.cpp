// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the WAD directory and the level loader on arbitrary file bytes.
//
// Every run must either end with exactly one error line of the reader and
// exit code 20, or load a level whose directory, vertices, linedefs and bounds
// agree with the bytes of the file as this harness reads them itself.
#include "base/errors.h"
#include "driver/settings.h"
#include "fuzz/fuzz_support.h"
#include "wad/wad.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The input of the run in progress, for the body and the checks.
const uint8_t *inputBytes;
size_t inputSize;
std::string wadPath;

bool IsLevelMarker(const char *name)
{
    return name[0] == 'E' && name[1] >= '1' && name[1] <= '3' && name[2] == 'M' &&
           name[3] >= '1' && name[3] <= '9' && name[4] == '\0';
}

// Opens the WAD and loads the first level that its directory names, so that
// a seed holding any one level reaches the geometry loader. Without a level
// marker E1M1 is asked for, as the program would be.
void LoadWad()
{
    runSettings.wadFileName = wadPath.c_str();
    runSettings.game = 1;
    runSettings.level = 1;
    OpenWad(wadPath.c_str());
    for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = NextLump(entry)) {
        if (IsLevelMarker(entry->name)) {
            runSettings.game = static_cast<int16_t>(entry->name[1] - '0');
            runSettings.level = static_cast<int16_t>(entry->name[3] - '0');
            break;
        }
    }
    LoadLevelGeometry(runSettings.game, runSettings.level);
    CloseWad();
}

int32_t Long(size_t at)
{
    return static_cast<int32_t>(uint32_t{inputBytes[at]} | uint32_t{inputBytes[at + 1]} << 8 |
                                uint32_t{inputBytes[at + 2]} << 16 |
                                uint32_t{inputBytes[at + 3]} << 24);
}

int16_t Short(size_t at)
{
    return static_cast<int16_t>(inputBytes[at] | inputBytes[at + 1] << 8);
}

struct Entry {
    int32_t offset, size;
    std::string name;
};

// The directory as this harness reads it from the bytes. Only called after
// OpenWad succeeded, so the header and every entry lie within the input.
std::vector<Entry> Directory()
{
    std::vector<Entry> entries;
    int32_t count = Long(4);
    size_t at = static_cast<size_t>(Long(8));
    for (int32_t i = 0; i < count; ++i, at += 16) {
        if (at + 16 > inputSize)
            Finding("directory entry %d lies past the end, yet OpenWad read it", i);
        const char *name = reinterpret_cast<const char *>(inputBytes + at + 8);
        entries.push_back({Long(at), Long(at + 4), std::string(name, strnlen(name, 8))});
    }
    return entries;
}

// The first entry at or after from with the name, or entries.size().
size_t Find(const std::vector<Entry> &entries, size_t from, const std::string &name)
{
    while (from < entries.size() && entries[from].name != name)
        ++from;
    return from;
}

void CheckLoadedLevel()
{
    std::vector<Entry> entries = Directory();
    size_t n = 0;
    for (const LumpEntry *e = lumpDirectory.firstLump; e != nullptr; e = NextLump(e), ++n) {
        if (n >= entries.size() || e->offset != entries[n].offset || e->size != entries[n].size ||
            e->name != entries[n].name || e->name[8] != '\0')
            Finding("directory entry %zu differs from the file", n);
    }
    if (n != entries.size())
        Finding("directory holds %zu entries, the file %zu", n, entries.size());

    char marker[levelMarkerSize];
    LevelMarkerName(runSettings.game, runSettings.level, marker);
    size_t level = Find(entries, 0, marker);
    size_t vertexes = Find(entries, level, "VERTEXES");
    size_t linedefs = Find(entries, level, "LINEDEFS");
    if (vertexes >= entries.size() || linedefs >= entries.size())
        Finding("level loaded without its lumps");

    const LevelGeometry &g = levelGeometry;
    const Entry &v = entries[vertexes];
    if (g.numVertices != v.size / 4)
        Finding("%d vertices from a lump of %d bytes", g.numVertices, v.size);
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < g.numVertices; ++i) {
        size_t at = static_cast<size_t>(v.offset) + 4 * static_cast<size_t>(i);
        if (at + 4 > inputSize)
            Finding("vertex %d lies past the end of the file, yet was read", i);
        int16_t x = Short(at), y = Short(at + 2);
        if (g.vertexX[i] != x || g.vertexY[i] != y)
            Finding("vertex %d differs from the file", i);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (g.minX != minX || g.maxX != maxX || g.minY != minY || g.maxY != maxY)
        Finding("bounds differ from the vertices");

    const Entry &l = entries[linedefs];
    if (g.numLinedefs != l.size / 14)
        Finding("%d linedefs from a lump of %d bytes", g.numLinedefs, l.size);
    for (int32_t i = 0; i < g.numLinedefs; ++i) {
        size_t at = static_cast<size_t>(l.offset) + 14 * static_cast<size_t>(i);
        if (at + 14 > inputSize)
            Finding("linedef %d lies past the end of the file, yet was read", i);
        if (g.linedefStart[i] != static_cast<uint16_t>(Short(at)) ||
            g.linedefEnd[i] != static_cast<uint16_t>(Short(at + 2)))
            Finding("linedef %d differs from the file", i);
    }
}

// "out of memory" is right only for a lump too small to hold the array the
// loader asks for; any other cause would be a wrong message.
bool OutOfMemoryIsRight()
{
    char marker[levelMarkerSize];
    LevelMarkerName(runSettings.game, runSettings.level, marker);
    LumpEntry *level = FindLump(lumpDirectory.firstLump, marker);
    if (level == nullptr)
        return false;
    const LumpEntry *vertexes = FindLump(level, "VERTEXES");
    const LumpEntry *linedefs = FindLump(level, "LINEDEFS");
    return vertexes != nullptr && linedefs != nullptr &&
           (vertexes->size / 2 == 0 || linedefs->size / 7 == 0);
}

void CheckFailure(int code, const std::string &out)
{
    if (code != exitProgramError)
        Finding("exit code %d, not %d", code, exitProgramError);
    const std::string messages[] = {
        "file \"" + wadPath + "\" is not a WAD file",
        "error reading WAD file",
        "WAD file positioning error",
        "unable to find game level information",
        "unable to find vertex information",
        "unable to find linedef information",
    };
    for (const std::string &message : messages)
        if (out == ErrorLine(message))
            return;
    if (out == ErrorLine("out of memory") && OutOfMemoryIsRight())
        return;
    Finding("unexpected output: \"%s\"", out.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BeginDescriptorCheck();
    inputBytes = data;
    inputSize = size;
    if (wadPath.empty())
        wadPath = ScratchPath("level.wad");
    WriteScratchFile(wadPath, data, size);

    BeginCapture();
    int code = GuardedRun(LoadWad);
    std::string out = EndCapture();
    if (code == bodyReturned) {
        if (!out.empty())
            Finding("a good load printed \"%s\"", out.c_str());
        CheckLoadedLevel();
    } else {
        CheckFailure(code, out);
    }
    ResetProgramState();
    CheckNoDescriptorLeak();
    return 0;
}
