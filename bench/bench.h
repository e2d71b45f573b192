// SPDX-License-Identifier: GPL-2.0-or-later
// What the benchmark files share: the levels they draw, the reference drawings and the frame checks.
#ifndef MOLV_BENCH_BENCH_H
#define MOLV_BENCH_BENCH_H

#include "bench/renderer_reference.h"
#include "things/things.h"

#include <cstdint>
#include <string>
#include <vector>

// A level held by the benchmark itself, so that the loaders' blocks can be
// given back between iterations without pulling the drawn level away.
struct BenchLevel {
    std::string name;
    std::vector<int16_t> vertexX;
    std::vector<int16_t> vertexY;
    std::vector<uint16_t> linedefStart;
    std::vector<uint16_t> linedefEnd;
    std::vector<Thing> things;
    // The things as SDL's reference draws them, made from things once they are loaded.
    std::vector<ReferenceMarker> markers;
    int16_t minX, minY, maxX, maxY;
};

// Filled by LoadBenchLevels, read by every benchmark.
extern BenchLevel freedoomE1M1;
extern BenchLevel freedoomE1M5;
extern BenchLevel syntheticLevel;

// The IWAD the real levels come from.
extern const char *const freedoomWad;

// Loads E1M1 and E1M5 through the program's own WAD reader and makes the
// synthetic level. Ends the process with a message when the IWAD is missing.
void LoadBenchLevels();

// Makes the level the program's levelGeometry and thingList, in the order of
// the level's things.
void UseLevel(BenchLevel &level);

// The centre the editor starts at: the middle of the bounds.
int16_t CentreX(const BenchLevel &level);
int16_t CentreY(const BenchLevel &level);

// The lines DrawMapView draws for the level at the view, in its order:
// linedefs, then two per thing, then the centre mark; the panel text is not
// among them.
std::vector<ScreenSegment> MapSegments(const BenchLevel &level, int16_t centreX, int16_t centreY,
                                       int16_t scale);

// The straightforward rasterisation: every pixel of the whole line, by its
// definition, kept where it falls on the screen.
void ReferenceLine(uint8_t *pixels, const ScreenSegment &segment);

// The frame DrawMapView must produce, built from MapSegments with
// ReferenceLine and the panel text drawn by outtextxy. Left in screenPixels.
void DrawReferenceFrame(const BenchLevel &level, int16_t centreX, int16_t centreY, int16_t scale);

// 64-bit FNV-1a of screenPixels.
uint64_t FrameHash();

// Draws the view of the level (made current by UseLevel) with DrawMapView
// and with DrawReferenceFrame, and compares the frames: "" when they are
// equal, else what differs. hash is set to the FrameHash of DrawMapView's
// frame.
std::string CheckMapView(const BenchLevel &level, int16_t centreX, int16_t centreY, int16_t scale,
                         uint64_t &hash);

// The name of the benchmark case of an operation on a level at a scale.
std::string CaseName(const char *operation, const BenchLevel &level, int16_t scale);

// The hash the frame of a DrawMapView case (the view at the level's centre)
// had before the drawing was optimised, or nullptr when no case has the name.
const uint64_t *KnownFrameHash(const std::string &caseName);

// SDL2's software renderer (bench/renderer_reference.h) on the
// benchmark's own lines and levels.
void SdlDrawSegments(const std::vector<ScreenSegment> &segments);
void SdlDrawMapView(const BenchLevel &level, int16_t centreX, int16_t centreY, int16_t scale);

// Where the file benchmarks write. Set by main from --work-dir.
extern std::string benchWorkDir;

// Registers the benchmarks of each file.
void RegisterDrawBenchmarks();
void RegisterFileBenchmarks();
void RegisterCheckBenchmarks();

// Prints the hash of the frame of every drawing case, for the table of
// frames known to be right (frame_hashes.h).
void PrintFrameHashes();

#endif
