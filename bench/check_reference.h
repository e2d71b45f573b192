// SPDX-License-Identifier: GPL-2.0-or-later
// The thing checks' questions of place answered the plain way, for the tests and the benchmarks to hold the grids to.
#ifndef MOLV_BENCH_CHECK_REFERENCE_H
#define MOLV_BENCH_CHECK_REFERENCE_H

#include <cstdint>

// SectorAlongRay, WallCrossed and FindOverlaps of grix/place_checks.h, the
// way grix asked them before its grids: every linedef of levelMap for each
// ray and square, and every pair of solid things of checkedThings sorted by
// x that lie closer in x than the largest reach. Need no grid.
int32_t ReferenceSectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns);
int32_t ReferenceWallCrossed(int32_t x, int32_t y, int32_t radius);
void ReferenceFindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps);

#endif
