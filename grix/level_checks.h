// SPDX-License-Identifier: GPL-2.0-or-later
// The checks of where a level's things start and of what its lines need:
// `stuck`, `key-missing` and `teleport-no-destination`, which CheckThings runs.
#ifndef MOLV_GRIX_LEVEL_CHECKS_H
#define MOLV_GRIX_LEVEL_CHECKS_H

#include <cstdint>

// Called by CheckThings once the line grids are built, with the number of
// things the engine loads: the sector of each placed one (of a type above 0)
// and the test of where each that moves starts.
void PrepareStuckCheck(int32_t loaded);
// The sector a placed thing stands in (SectorAt). Needs PrepareStuckCheck.
int32_t PlacedSector(int32_t index);
// Called by CheckThings for each placed thing: one that moves but starts
// where it may not stand, with no step that frees it.
void CheckStuck(int32_t index);
// Called by CheckThings last: the locked linedefs whose key and the
// teleporters whose destination never appear in some game.
void CheckLineNeeds(int32_t loaded);

#endif
