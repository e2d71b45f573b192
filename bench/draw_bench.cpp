// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing benchmarks: DrawMapView, line and the cleared frame, each beside SDL2's software renderer doing the same.
#include "bench/bench.h"
#include "editor/editor.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>

// Times the map view, the line primitive and the screen clear, each paired with SDL2's software
// renderer on the same work. Before DrawMapView is timed, FrameCheck compares one frame with the
// reference rasterisation and then with a stored hash; BenchLine makes its own comparison with a
// reference buffer. The case name ties these together, since it is the benchmark's name, the key
// of the cached result and the key of the stored hash. DrawMapView draws the level last given to
// UseLevel, so that call has to come first.
static const int16_t benchScales[] = {1, 10, 40};

static BenchLevel *const drawnLevels[] = {&freedoomE1M1, &freedoomE1M5, &syntheticLevel};

// What the frame check found for each case, so that it runs once per case
// however often the benchmark library calls the case. Written and read by
// FrameCheck only.
static std::map<std::string, std::string> frameCheckResults;

// Draws the case both ways and compares: the frame DrawMapView makes must
// equal the plain reference rasterisation and the frame known from before
// any optimisation. Returns an empty text when both hold, else what failed.
static const std::string &FrameCheck(const std::string &name, BenchLevel &level, int16_t scale)
{
    // Inserting into a std::map leaves its existing elements in place, so the references returned
    // here stay valid as later cases are added.
    auto known = frameCheckResults.find(name);
    if (known != frameCheckResults.end())
        return known->second;
    // The new entry starts as an empty text, which reads as success until CheckMapView's answer is
    // assigned.
    std::string &result = frameCheckResults[name];
    UseLevel(level);
    uint64_t hash = 0;
    result = CheckMapView(level, CentreX(level), CentreY(level), scale, hash);
    if (!result.empty())
        return result;
    // A case without a stored hash fails too, so a new level or scale also needs its row in
    // knownFrames.
    const uint64_t *knownHash = KnownFrameHash(name);
    if (knownHash == nullptr)
        result = "no known frame hash for this case";
    else if (*knownHash != hash)
        result = "frame differs from the frame known from before";
    return result;
}

static void BenchDrawMapView(benchmark::State &state, BenchLevel *level, int16_t scale)
{
    const std::string &failure = FrameCheck(CaseName("DrawMapView", *level, scale), *level, scale);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    // This is needed although FrameCheck also selects the level: a cached result returns before
    // its UseLevel call, and another case may have selected a different level since.
    UseLevel(*level);
    int16_t centreX = CentreX(*level);
    int16_t centreY = CentreY(*level);
    for (auto _ : state) {
        DrawMapView(centreX, centreY, scale);
        benchmark::ClobberMemory();
    }
    state.SetLabel("frame checked");
}

static void BenchSdlMapView(benchmark::State &state, BenchLevel *level, int16_t scale)
{
    // SDL is opened before the loop so that its set-up isn't timed. UseLevel isn't needed, as the
    // level is passed to SdlDrawMapView directly.
    OpenSdlReference();
    int16_t centreX = CentreX(*level);
    int16_t centreY = CentreY(*level);
    for (auto _ : state) {
        SdlDrawMapView(*level, centreX, centreY, scale);
        benchmark::ClobberMemory();
    }
    state.SetLabel("SDL2 software renderer");
}

static void DrawSegments(const std::vector<ScreenSegment> &segments)
{
    // No segment is expected to have colour -1, so the first one sets its colour. After that
    // setcolor is called only on a change: colours 4, 4, 7 cost two calls.
    int colour = -1;
    for (const ScreenSegment &s : segments) {
        if (s.colour != colour) {
            colour = s.colour;
            setcolor(colour);
        }
        line(s.x1, s.y1, s.x2, s.y2);
    }
}

static void BenchLine(benchmark::State &state, int16_t scale)
{
    std::vector<ScreenSegment> segments =
        MapSegments(syntheticLevel, CentreX(syntheticLevel), CentreY(syntheticLevel), scale);
    // Being static keeps a whole frame off the stack, but its contents survive from call to call,
    // so it is cleared each time.
    static uint8_t expected[screenHeight][screenWidth];
    memset(expected, 0, sizeof expected);
    for (const ScreenSegment &s : segments)
        ReferenceLine(&expected[0][0], s);
    // Both buffers start from zero, so the comparison also catches pixels set where no line should
    // be. Drawing the segments in the same order matters where they cross in different colours.
    memset(screenPixels, 0, sizeof screenPixels);
    DrawSegments(segments);
    if (memcmp(expected, screenPixels, sizeof expected) != 0) {
        state.SkipWithError("lines differ from the reference rasterisation");
        return;
    }
    for (auto _ : state) {
        DrawSegments(segments);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(segments.size()) + " lines, checked");
}

static void BenchSdlLine(benchmark::State &state, int16_t scale)
{
    OpenSdlReference();
    std::vector<ScreenSegment> segments =
        MapSegments(syntheticLevel, CentreX(syntheticLevel), CentreY(syntheticLevel), scale);
    for (auto _ : state) {
        SdlDrawSegments(segments);
        benchmark::ClobberMemory();
    }
    state.SetLabel("SDL_RenderDrawLine");
}

static void BenchClear(benchmark::State &state)
{
    setbkcolor(0);
    for (auto _ : state) {
        cleardevice();
        benchmark::ClobberMemory();
    }
}

static void BenchSdlClear(benchmark::State &state)
{
    OpenSdlReference();
    for (auto _ : state) {
        SdlClear();
        benchmark::ClobberMemory();
    }
    state.SetLabel("SDL_RenderClear");
}

void RegisterDrawBenchmarks()
{
    for (BenchLevel *level : drawnLevels)
        for (int16_t scale : benchScales) {
            // The plain name must match a name in knownFrames exactly. The reference adds a suffix
            // to it, so a filter on the plain name selects both.
            std::string name = CaseName("DrawMapView", *level, scale);
            benchmark::RegisterBenchmark(name.c_str(), BenchDrawMapView, level, scale)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((name + "/ref:SDL2").c_str(), BenchSdlMapView, level, scale)
                ->Unit(benchmark::kMicrosecond);
        }
    for (int16_t scale : benchScales) {
        std::string name = CaseName("line", syntheticLevel, scale);
        benchmark::RegisterBenchmark(name.c_str(), BenchLine, scale)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/ref:SDL2").c_str(), BenchSdlLine, scale)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("cleardevice/640x480", BenchClear)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cleardevice/640x480/ref:SDL2", BenchSdlClear)->Unit(benchmark::kMicrosecond);
}

void PrintFrameHashes()
{
    for (BenchLevel *level : drawnLevels)
        for (int16_t scale : benchScales) {
            UseLevel(*level);
            DrawMapView(CentreX(*level), CentreY(*level), scale);
            // Prints a row ready for the knownFrames table. The padding to 16 digits keeps leading
            // zeros, as in 0x0fdcd3413fa28307. The frame isn't compared with the reference here.
            printf("    {\"%s\", 0x%016" PRIx64 "ull},\n", CaseName("DrawMapView", *level, scale).c_str(),
                   FrameHash());
        }
}
