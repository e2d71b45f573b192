// SPDX-License-Identifier: GPL-2.0-or-later
// The script of the headless back end, shared by its parser and its key read.
#ifndef MOLV_PLATFORM_HEADLESS_REPLAY_SCRIPT_H
#define MOLV_PLATFORM_HEADLESS_REPLAY_SCRIPT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// One step: a key, a screen shot when shotName is not empty, or what the
// mouse does when pointer.kind is not pointerNone.
struct ReplayStep {
    uint16_t key;
    std::string shotName;
    PointerAction pointer;
};

// The script, filled by ReplayQueueKey, ReplayQueueShot and
// ReplayParseScript, used up by WaitForKey; replayNextStep is the first step
// not used yet.
extern std::vector<ReplayStep> replayScript;
extern size_t replayNextStep;
// Where shots go; set by ReplaySetShotFolder, empty for none.
extern std::string replayShotFolder;

#endif
