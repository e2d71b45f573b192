// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark of grix's thing checks on E1M5 with thousands of things, beside the same questions asked of every linedef.
#include "bench/bench.h"
#include "bench/check_reference.h"
#include "base/errors.h"
#include "grix/map_grid.h"
#include "grix/place_checks.h"
#include "grix/thing_check.h"
#include "wad/level_lumps.h"
#include "wad/level_map.h"
#include "wad/wad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// E1M5's map lumps as the checks read them, held here so that the blocks
// the checks take may be given back between iterations.
struct HeldMap {
    std::vector<int16_t> vertexX, vertexY;
    std::vector<uint16_t> linedefStart, linedefEnd, linedefFlags, linedefFront, linedefBack;
    std::vector<uint16_t> sidedefSector;
    int32_t numSectors;
};

HeldMap heldE1M5;

template <typename T> std::vector<T> Held(const T *values, int32_t count)
{
    return std::vector<T>(values, values + count);
}

void LoadHeldMap()
{
    OpenWad(freedoomWad);
    FindLevelLumps(1, 5, freedoomWad);
    LoadMapLumps();
    CloseWad();
    LoadLevelMap();
    const LevelMap &map = levelMap;
    heldE1M5 = HeldMap{Held(map.vertexX, map.numVertices), Held(map.vertexY, map.numVertices),
                       Held(map.linedefStart, map.numLinedefs), Held(map.linedefEnd, map.numLinedefs),
                       Held(map.linedefFlags, map.numLinedefs), Held(map.linedefFront, map.numLinedefs),
                       Held(map.linedefBack, map.numLinedefs), Held(map.sidedefSector, map.numSidedefs),
                       map.numSectors};
    ReleaseAllBlocks();
    lumpDirectory.firstLump = nullptr;
    levelLumps = LevelLumps{};
}

void UseHeldMap()
{
    HeldMap &held = heldE1M5;
    levelMap = LevelMap{static_cast<int32_t>(held.vertexX.size()), held.vertexX.data(), held.vertexY.data(),
                        static_cast<int32_t>(held.linedefStart.size()), held.linedefStart.data(),
                        held.linedefEnd.data(), held.linedefFlags.data(), held.linedefFront.data(),
                        held.linedefBack.data(), static_cast<int32_t>(held.sidedefSector.size()),
                        held.sidedefSector.data(), held.numSectors};
}

// Starts, monsters (the spider demon has the largest radius), solid and
// plain decorations, pickups, and a few types the checks report.
const int16_t benchTypes[] = {1, 2, 3, 4, 11, 11, 3004, 9, 3001, 3002, 58, 3005, 3003, 7, 16, 2035, 2028,
                              48, 34, 25, 30, 44, 10, 15, 2011, 2012, 2007, 2048, 2001, 2018, 5, 0, 9999, 64};

// count things at random over E1M5's bounds and a little beyond, a third of
// them on a 64-unit lattice where things pile up, with every skill and
// multiplayer bit at random. The same for every run.
struct BenchThings {
    std::vector<Thing> things;
    std::vector<ThingLineNote> notes;
};

BenchThings MakeThings(int32_t count)
{
    const HeldMap &held = heldE1M5;
    auto [minX, maxX] = std::minmax_element(held.vertexX.begin(), held.vertexX.end());
    auto [minY, maxY] = std::minmax_element(held.vertexY.begin(), held.vertexY.end());
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<int> x(*minX - 128, *maxX + 128), y(*minY - 128, *maxY + 128);
    BenchThings made;
    for (int32_t i = 0; i < count; ++i) {
        int thingX = x(random), thingY = y(random);
        if (random() % 3 == 0) {
            thingX -= thingX % 64;
            thingY -= thingY % 64;
        }
        made.things.push_back(Thing{static_cast<int16_t>(thingX), static_cast<int16_t>(thingY),
                                    static_cast<int16_t>(45 * (random() % 8)),
                                    benchTypes[random() % std::size(benchTypes)],
                                    static_cast<int16_t>(random() % 32), nullptr});
        made.notes.push_back(ThingLineNote{i + 3, true});
    }
    return made;
}

void UseThings(BenchThings &made)
{
    thingList = ThingList{nullptr, nullptr, 0};
    for (Thing &thing : made.things)
        AppendThing(&thing);
    thingList.count = static_cast<int16_t>(made.things.size());
    thingLineNotes = made.notes.data();
}

void BenchCheckThings(benchmark::State &state, int32_t count)
{
    UseHeldMap();
    BenchThings made = MakeThings(count);
    UseThings(made);
    for (auto _ : state) {
        CheckThings();
        benchmark::DoNotOptimize(thingCheck.warnings);
        state.PauseTiming();
        ReleaseAllBlocks();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(thingCheck.warnings) + " warnings");
    thingList = ThingList{nullptr, nullptr, 0};
    thingLineNotes = nullptr;
}

// The questions of place alone, as CheckThings asked them of every linedef:
// where each thing stands, whether a solid one is stuck in a wall, and
// which solid things overlap. The rest of the checks is left out, so the
// reference is the lighter of the two.
void BenchLinearScans(benchmark::State &state, int32_t count)
{
    UseHeldMap();
    BenchThings made = MakeThings(count);
    std::vector<const Thing *> pointers;
    for (const Thing &thing : made.things)
        pointers.push_back(&thing);
    checkedThings = pointers.data();
    std::vector<int32_t> firstOverlap(static_cast<size_t>(count)), overlaps(static_cast<size_t>(count));
    int32_t outside = 0;
    for (auto _ : state) {
        outside = 0;
        int32_t walls = 0;
        for (const Thing &thing : made.things) {
            if (thing.type <= 0)
                continue;
            bool inside = false;
            for (int quarterTurns = 0; quarterTurns < 4 && !inside; ++quarterTurns)
                inside = ReferenceSectorAlongRay(thing.x, thing.y, quarterTurns) >= 0;
            outside += inside ? 0 : 1;
            int32_t radius = SolidRadius(thing.type);
            if (radius > 0 && Appearances(&thing) != 0 && ReferenceWallCrossed(thing.x, thing.y, radius) >= 0)
                ++walls;
        }
        ReferenceFindOverlaps(count, firstOverlap.data(), overlaps.data());
        benchmark::DoNotOptimize(walls);
        benchmark::DoNotOptimize(overlaps.data());
    }
    checkedThings = nullptr;
    state.SetLabel(std::to_string(outside) + " outside");
}

} // namespace

void RegisterCheckBenchmarks()
{
    LoadHeldMap();
    for (int32_t count : {4000, 32767}) {
        std::string name = "CheckThings/E1M5/" + std::to_string(count);
        benchmark::RegisterBenchmark(name.c_str(), BenchCheckThings, count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/ref:linear-scans").c_str(), BenchLinearScans, count)
            ->Unit(benchmark::kMillisecond);
    }
}
