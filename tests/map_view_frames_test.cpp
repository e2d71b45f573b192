// SPDX-License-Identifier: GPL-2.0-or-later
// The map view's optimised drawing against the plain rasterisation, frame by frame, over thousands of views.
#include "bench/bench.h"
#include "editor/editor.h"

#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

struct View {
    int16_t centreX, centreY, scale;
};

// A fixed pseudo-random sequence (splitmix64), so that every run checks the
// same views.
struct ViewRandom {
    uint64_t state;
    int In(int low, int high)
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return low + static_cast<int>(z % static_cast<uint64_t>(high - low + 1));
    }
};

int16_t Clamp16(int value)
{
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// The benchmarks' own views: the level's centre at these scales.
const int16_t benchmarkScales[] = {1, 10, 40};

// Views the editor can show: the benchmarks' own first, then every corner of
// the bounds at both ends of the zoom, then centres anywhere in the bounds
// and centres near things (so that the panel names one, or only just does
// not), each at a scale from 1 to 40.
std::vector<View> ViewsOf(const BenchLevel &level, int count)
{
    std::vector<View> views;
    for (int16_t scale : benchmarkScales)
        views.push_back({CentreX(level), CentreY(level), scale});
    for (int16_t x : {level.minX, level.maxX})
        for (int16_t y : {level.minY, level.maxY})
            for (int16_t scale : {1, 40})
                views.push_back({x, y, scale});
    ViewRandom random{static_cast<uint64_t>(count) * 7919 + level.things.size()};
    while (static_cast<int>(views.size()) < count) {
        auto scale = static_cast<int16_t>(random.In(1, 40));
        if (random.In(0, 1) == 0) {
            views.push_back({static_cast<int16_t>(random.In(level.minX, level.maxX)),
                             static_cast<int16_t>(random.In(level.minY, level.maxY)), scale});
        } else {
            int last = static_cast<int>(level.things.size()) - 1;
            const Thing &thing = level.things[static_cast<size_t>(random.In(0, last))];
            views.push_back({Clamp16(thing.x + random.In(-6, 6)), Clamp16(thing.y + random.In(-6, 6)), scale});
        }
    }
    return views;
}

struct LevelCase {
    const char *name;
    BenchLevel *level;
    int views;
};

struct MapViewFrames : ::testing::TestWithParam<LevelCase> {
    static void SetUpTestSuite()
    {
        if (access(freedoomWad, R_OK) != 0)
            return;
        OpenDisplay();
        LoadBenchLevels();
    }
};

TEST_P(MapViewFrames, EveryViewEqualsThePlainRasterisation)
{
    if (access(freedoomWad, R_OK) != 0)
        GTEST_SKIP() << freedoomWad << " is not installed (Debian's freedoom package)";
    BenchLevel &level = *GetParam().level;
    UseLevel(level);
    std::vector<View> views = ViewsOf(level, GetParam().views);
    int failures = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        const View &view = views[i];
        uint64_t hash = 0;
        std::string difference = CheckMapView(level, view.centreX, view.centreY, view.scale, hash);
        if (!difference.empty() && ++failures <= 5)
            ADD_FAILURE() << "centre (" << view.centreX << ", " << view.centreY << "), scale " << view.scale
                          << ": " << difference;
        if (i < std::size(benchmarkScales)) {
            const uint64_t *known = KnownFrameHash(CaseName("DrawMapView", level, view.scale));
            ASSERT_NE(known, nullptr) << "no frame kept for the benchmark view at scale " << view.scale;
            EXPECT_EQ(hash, *known) << "the frame of the benchmark view at scale " << view.scale
                                    << " differs from the frame known from before";
        }
    }
    EXPECT_EQ(failures, 0) << "of " << views.size() << " views";
}

INSTANTIATE_TEST_SUITE_P(Levels, MapViewFrames,
                         ::testing::Values(LevelCase{"E1M1", &freedoomE1M1, 1500},
                                           LevelCase{"E1M5", &freedoomE1M5, 1500},
                                           LevelCase{"synthetic", &syntheticLevel, 600}),
                         [](const ::testing::TestParamInfo<LevelCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
