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
    {"DrawMapView/E1M1/scale:1", 0x4f9f3e8658b44e16ull},
    {"DrawMapView/E1M1/scale:10", 0xcebed3f7ab1da95eull},
    {"DrawMapView/E1M1/scale:40", 0x0fdcd3413fa28307ull},
    {"DrawMapView/E1M5/scale:1", 0xb89425594fcc9ed2ull},
    {"DrawMapView/E1M5/scale:10", 0xdc55b15093f5be54ull},
    {"DrawMapView/E1M5/scale:40", 0x5eca32f1b0abe650ull},
    {"DrawMapView/synthetic/scale:1", 0xd1e490c550320e30ull},
    {"DrawMapView/synthetic/scale:10", 0x49f9f592d9807032ull},
    {"DrawMapView/synthetic/scale:40", 0xe6bf552501c472f6ull},
};

#endif
