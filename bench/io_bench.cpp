// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up and list benchmarks: the level loader, the thing file reader and writer and RemoveThing, each beside the plain standard-library way.
#include "bench/bench.h"
#include "base/errors.h"
#include "driver/settings.h"
#include "grix/grix.h"
#include "wad/wad.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Times loading a level, reading and writing a thing file, removing a thing from the list and
// listing a WAD's levels; all but the last have a plain counterpart to compare with. The cases
// share the program's global state, such as the open WAD, the lump directory, thingList and
// levelGeometry, so each sets up what it needs. Memory taken by the program's readers is given
// back with ReleaseAllBlocks while the timer is paused, and globals that pointed into it are reset
// afterwards. Because that release also takes the lump directory, the WAD is reopened, untimed,
// before each geometry load.
static void BenchLoadLevelGeometry(benchmark::State &state)
{
    runSettings.wadFileName = freedoomWad;
    runSettings.game = 1;
    runSettings.level = 5;
    for (auto _ : state) {
        state.PauseTiming();
        CloseWad();
        ReleaseAllBlocks();
        OpenWad(freedoomWad);
        state.ResumeTiming();
        LoadLevelGeometry(runSettings.game, runSettings.level);
        benchmark::DoNotOptimize(levelGeometry.numLinedefs);
    }
    CloseWad();
    ReleaseAllBlocks();
    levelGeometry = LevelGeometry{};
    state.SetLabel(std::to_string(freedoomE1M5.linedefStart.size()) + " linedefs");
}

// The same two lumps read whole with fread into vectors and decoded, as a
// programmer would load them without the program's checked readers.
static void BenchFreadGeometry(benchmark::State &state)
{
    runSettings.game = 1;
    runSettings.level = 5;
    OpenWad(freedoomWad);
    // Each map has lumps of the same names, so the search for VERTEXES and LINEDEFS starts at the
    // E1M5 marker, not at the head of the directory.
    LumpEntry *marker = FindLump(lumpDirectory.firstLump, "E1M5");
    // The entries are copied by value because their offsets and sizes are still needed after the
    // directory's blocks are released below.
    LumpEntry vertexes = *FindLump(marker, "VERTEXES");
    LumpEntry linedefs = *FindLump(marker, "LINEDEFS");
    CloseWad();
    ReleaseAllBlocks();
    FILE *wad = fopen(freedoomWad, "rb");
    for (auto _ : state) {
        std::vector<uint8_t> bytes(static_cast<size_t>(vertexes.size));
        fseek(wad, vertexes.offset, SEEK_SET);
        if (fread(bytes.data(), 1, bytes.size(), wad) != bytes.size())
            state.SkipWithError("short read");
        // A vertex is four bytes: x, then y, each a signed 16-bit number with the low byte first.
        // Bytes F0 FF join to 0xFFF0, which the cast turns into -16.
        size_t n = bytes.size() / 4;
        std::vector<int16_t> x(n), y(n);
        int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (size_t i = 0; i < n; ++i) {
            x[i] = static_cast<int16_t>(bytes[4 * i] | bytes[4 * i + 1] << 8);
            y[i] = static_cast<int16_t>(bytes[4 * i + 2] | bytes[4 * i + 3] << 8);
            minX = x[i] < minX ? x[i] : minX;
            maxX = x[i] > maxX ? x[i] : maxX;
            minY = y[i] < minY ? y[i] : minY;
            maxY = y[i] > maxY ? y[i] : maxY;
        }
        bytes.resize(static_cast<size_t>(linedefs.size));
        fseek(wad, linedefs.offset, SEEK_SET);
        if (fread(bytes.data(), 1, bytes.size(), wad) != bytes.size())
            state.SkipWithError("short read");
        // A linedef takes 14 bytes, of which only the first two fields, its start and end vertex
        // numbers, are decoded. They are kept unsigned, so numbers above 32767 don't turn
        // negative.
        size_t m = bytes.size() / 14;
        std::vector<uint16_t> start(m), end(m);
        for (size_t i = 0; i < m; ++i) {
            start[i] = static_cast<uint16_t>(bytes[14 * i] | bytes[14 * i + 1] << 8);
            end[i] = static_cast<uint16_t>(bytes[14 * i + 2] | bytes[14 * i + 3] << 8);
        }
        // Without these uses the compiler could drop the decoding, as nothing else reads the
        // vectors.
        benchmark::DoNotOptimize(start.data());
        benchmark::DoNotOptimize(end.data());
        benchmark::DoNotOptimize(minX + maxX + minY + maxY);
    }
    fclose(wad);
    state.SetLabel("fread into vectors");
}

static std::string WorkFile(const char *name)
{
    return benchWorkDir + "/" + name;
}

// A thing extract file of the synthetic level's 32,767 things, written by
// the program's own writer.
static std::string ThingFileOf32767()
{
    // Both reading benchmarks get their file from here, so they parse identical bytes.
    std::string path = WorkFile("bench-things.dat");
    UseLevel(syntheticLevel);
    WriteThingsFile(path.c_str());
    return path;
}

static void BenchReadThingsFile(benchmark::State &state)
{
    std::string path = ThingFileOf32767();
    for (auto _ : state) {
        ReadThingsFile(path.c_str());
        benchmark::DoNotOptimize(thingList.tail);
        // The things just read are given back outside the timing, so memory doesn't grow with the
        // number of iterations.
        state.PauseTiming();
        ReleaseAllBlocks();
        state.ResumeTiming();
    }
    // The last release took the list's nodes, so the list is emptied lest later code follow dead
    // pointers.
    thingList = ThingList{nullptr, nullptr, 0};
    state.SetLabel(std::to_string(syntheticLevel.things.size()) + " things");
}

static void BenchFgetsThings(benchmark::State &state)
{
    std::string path = ThingFileOf32767();
    for (auto _ : state) {
        FILE *file = fopen(path.c_str(), "rb");
        char text[512];
        std::vector<Thing> things;
        // The first line is the heading and is overwritten unread; the second holds the count,
        // which only sizes the reservation.
        if (fgets(text, sizeof text, file) == nullptr || fgets(text, sizeof text, file) == nullptr)
            state.SkipWithError("short file");
        things.reserve(static_cast<size_t>(atoi(text)));
        while (fgets(text, sizeof text, file) != nullptr) {
            int x, y, angle, type, when;
            // The closing END line yields no number, so sscanf returns 0 and the loop stops there.
            if (sscanf(text, "%d %d %d %d %d", &x, &y, &angle, &type, &when) != 5)
                break;
            things.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(angle),
                              static_cast<int16_t>(type), static_cast<int16_t>(when), nullptr});
        }
        fclose(file);
        benchmark::DoNotOptimize(things.data());
    }
    state.SetLabel("fgets and sscanf");
}

static void BenchWriteThingsFile(benchmark::State &state)
{
    std::string path = WorkFile("bench-written.dat");
    UseLevel(syntheticLevel);
    for (auto _ : state)
        WriteThingsFile(path.c_str());
    unlink(path.c_str());
    state.SetLabel(std::to_string(syntheticLevel.things.size()) + " things");
}

// fprintf of the same lines to a file beside the target, then the same
// fsync and rename that make the program's write safe.
static void BenchFprintfThings(benchmark::State &state)
{
    std::string path = WorkFile("bench-written-ref.dat");
    std::string temporary = path + ".tmp";
    for (auto _ : state) {
        FILE *file = fopen(temporary.c_str(), "wb");
        fprintf(file, "VNH - THINGS\r\n%d\r\n", static_cast<int>(syntheticLevel.things.size()));
        for (const Thing &t : syntheticLevel.things)
            fprintf(file, "%5d %5d %5d %5d %5d\r\n", t.x, t.y, t.angle, t.type, t.when);
        fprintf(file, "END\r\n");
        // fsync only reaches what the kernel already has, so the stdio buffer must be flushed
        // first. The rename comes last, so the target's name never refers to a half-written file.
        fflush(file);
        fsync(fileno(file));
        fclose(file);
        rename(temporary.c_str(), path.c_str());
    }
    unlink(path.c_str());
    state.SetLabel("fprintf, fsync, rename");
}

static void BenchRemoveThing(benchmark::State &state)
{
    UseLevel(syntheticLevel);
    std::vector<Thing> &things = syntheticLevel.things;
    size_t middle = things.size() / 2;
    // With 32,767 things the middle index is 16383. It has a neighbour on both sides, so removing
    // it changes neither the head nor the tail, and two links are enough to restore the list.
    Thing *target = &things[middle];
    for (auto _ : state) {
        RemoveThing(target);
        // Put it back where it was for the next iteration.
        things[middle - 1].next = target;
        // This relies on UseLevel linking the things in vector order. It restores the target's own
        // link whatever RemoveThing left in it.
        target->next = &things[middle + 1];
    }
    state.SetLabel("middle of " + std::to_string(things.size()));
}

// The textbook unlink: walk to the link that points at the thing and
// bypass it.
static void BenchUnlinkThing(benchmark::State &state)
{
    UseLevel(syntheticLevel);
    std::vector<Thing> &things = syntheticLevel.things;
    size_t middle = things.size() / 2;
    Thing *target = &things[middle];
    for (auto _ : state) {
        Thing *previous = nullptr;
        // The walk holds the address of the link rather than the node, so removing the head needs
        // no separate case: the write through link then changes thingList.head itself.
        Thing **link = &thingList.head;
        while (*link != nullptr && *link != target) {
            previous = *link;
            link = &(*link)->next;
        }
        if (*link != nullptr) {
            *link = target->next;
            // If the last thing goes, the tail moves back to the one before it, or to null when it
            // was the only one.
            if (thingList.tail == target)
                thingList.tail = previous;
        }
        benchmark::ClobberMemory();
        things[middle - 1].next = target;
        target->next = &things[middle + 1];
    }
    state.SetLabel("walk and unlink");
}

// A WAD of 160,000 level markers, each with a THINGS lump, whose editable
// names all come in its second half: a search back through the directory for
// each marker would make LIST_LEVELS quadratic in them.
static std::string WriteManyMarkersWad()
{
    const int markers = 160000;
    // The header takes 12 bytes: the four-letter tag, the entry count and the directory offset. A
    // single 10-byte thing follows, so the directory starts at byte 22, and all the THINGS entries
    // share that one lump.
    const uint32_t thingOffset = 12;
    const uint32_t directoryOffset = thingOffset + 10;
    std::string bytes = "IWAD";
    // Writes the low byte first, whatever the host's byte order: 22 becomes 16 00 00 00 in
    // hexadecimal.
    auto putLong = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    // Each marker brings a THINGS entry with it, so the count is 320,000.
    putLong(2 * markers);
    putLong(directoryOffset);
    const unsigned char thing[10] = {32, 0, 32, 0, 90, 0, 1, 0, 7, 0};
    bytes.append(reinterpret_cast<const char *>(thing), sizeof thing);
    auto putEntry = [&](uint32_t offset, uint32_t size, const std::string &name) {
        putLong(offset);
        putLong(size);
        std::string padded = name;
        // Directory names are exactly eight bytes, so THINGS gets two zero bytes. An entry is then
        // 16 bytes long.
        padded.resize(8, '\0');
        bytes += padded;
    };
    for (int i = 0; i < markers; ++i) {
        // The first 80,000 markers get episodes 4 to 9 and the rest 1 to 3. For example, i = 13
        // gives E5M3 and i = 80000 gives E3M5.
        int episode = i < markers / 2 ? 4 + i % 6 : 1 + i % 3;
        putEntry(0, 0, "E" + std::to_string(episode) + "M" + std::to_string(1 + i / 6 % 9));
        putEntry(thingOffset, 10, "THINGS");
    }
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // string literal.
    char path[] = "/tmp/molv-bench-markers-XXXXXX";
    int descriptor = mkstemp(path);
    if (descriptor < 0 || write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return "";
    close(descriptor);
    return path;
}

static void BenchListLevels(benchmark::State &state)
{
    std::string wad = WriteManyMarkersWad();
    if (wad.empty()) {
        state.SkipWithError("cannot write the WAD");
        return;
    }
    // The listing's 160,000 lines go nowhere; standard output comes back after.
    fflush(stdout);
    // The flush just before sends text already buffered to the real output; otherwise it would end
    // up in /dev/null. The duplicate keeps that output reachable until it is put back.
    int saved = dup(STDOUT_FILENO);
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(nowhere, STDOUT_FILENO);
    for (auto _ : state) {
        OpenWad(wad.c_str());
        ListLevels(wad.c_str());
        // Flushing inside the loop counts the cost of writing the whole listing, and leaves
        // nothing buffered to spill onto the restored output.
        fflush(stdout);
        CloseWad();
        state.PauseTiming();
        ReleaseAllBlocks();
        state.ResumeTiming();
    }
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(nowhere);
    unlink(wad.c_str());
    state.SetLabel("160000 markers");
}

// The sizes in these names are fixed text, while several labels are computed from the data. If the
// synthetic level or the marker count changes, the names must be changed by hand.
void RegisterFileBenchmarks()
{
    benchmark::RegisterBenchmark("LoadLevelGeometry/E1M5", BenchLoadLevelGeometry)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LoadLevelGeometry/E1M5/ref:fread", BenchFreadGeometry)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadThingsFile/32767", BenchReadThingsFile)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadThingsFile/32767/ref:sscanf", BenchFgetsThings)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WriteThingsFile/32767", BenchWriteThingsFile)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WriteThingsFile/32767/ref:fprintf", BenchFprintfThings)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RemoveThing/32767", BenchRemoveThing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RemoveThing/32767/ref:unlink", BenchUnlinkThing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ListLevels/160000", BenchListLevels)->Unit(benchmark::kMillisecond);
}
