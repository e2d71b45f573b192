// SPDX-License-Identifier: GPL-2.0-or-later
// Hashes of the frames DrawMapView drew for each benchmark case before the drawing was optimised.
//
// Made with `molv-bench --frame-hashes` on the plain drawing path. A change
// that alters a single pixel of any case makes its benchmark fail.
#ifndef MOLV_BENCH_FRAME_HASHES_H
#define MOLV_BENCH_FRAME_HASHES_H

#include <cstdint>

struct KnownFrame {
    const char *name;
    uint64_t hash;   // FrameHash of the frame
};

static const KnownFrame knownFrames[] = {
    {"DrawMapView/E1M1/scale:1", 0x0005e5da86a31f3dull},
    {"DrawMapView/E1M1/scale:10", 0x58562a5fafc7f272ull},
    {"DrawMapView/E1M1/scale:40", 0x7050a395d1e09c2bull},
    {"DrawMapView/E1M5/scale:1", 0x0ee79f89e9841673ull},
    {"DrawMapView/E1M5/scale:10", 0xfa8e38565f241d37ull},
    {"DrawMapView/E1M5/scale:40", 0x33b33fcf4b3e1111ull},
    {"DrawMapView/synthetic/scale:1", 0xb737758324d1fc37ull},
    {"DrawMapView/synthetic/scale:10", 0x067f751fca9eaa7cull},
    {"DrawMapView/synthetic/scale:40", 0xab1402eb9152e2eeull},
};

#endif
