// SPDX-License-Identifier: GPL-2.0-or-later
// The headless back end: the program driven by a script of keys instead of a
// keyboard, with screen shots and a trace of what it did. molv-replay fills
// the script from a key file; tests and the fuzz harness fill it directly.
#ifndef MOLV_PLATFORM_HEADLESS_REPLAY_H
#define MOLV_PLATFORM_HEADLESS_REPLAY_H

#include <cstddef>
#include <cstdint>
#include <string>

// What the program did since the last ReplayReset. Counted by the back end;
// read by tests and harnesses between runs.
struct ReplayCounts {
    int draws;   // pictures finished (FrameComplete)
    int keys;    // keys handed to the program
    int beeps;   // tones started (SpeakerTone)
    int shots;   // screen shots written
};

extern ReplayCounts replayCounts;

// Exit codes of the replay's own failures; the program's codes pass through.
constexpr int replayExitError = 2;       // bad option, key file or shot
constexpr int replayExitOutOfKeys = 3;   // the program asked for a key the script lacks

// Empties the script, zeroes the counts, forgets the shot folder and closes
// the trace. When the script runs out, the next key read prints
// "molv-replay: out of keys" on standard error and ends through EndProcess(3).
void ReplayReset();

// Appends one key (its 16-bit BIOS value) to the script.
void ReplayQueueKey(uint16_t key);

// The value of one key token of a key file (a key name, a single printable
// character or 0xHHHH); false when the token is none of these.
bool ReplayKeyForToken(const std::string &token, uint16_t &key);

// Appends a screen shot named name, written into the shot folder when the
// program next asks for a key. False, with the reason, for a name that is
// not a plain file name ending in .png or .pgm, or when no folder is set.
bool ReplayQueueShot(const std::string &name, std::string &error);

// Appends the steps of a key file's text. False on the first bad token, with
// an error naming its line; the steps before it stay queued.
bool ReplayParseScript(const std::string &text, std::string &error);

// Steps of the script not used yet.
size_t ReplayStepsLeft();

// The folder shots are written into. False, with the reason, when it is not
// a folder.
bool ReplaySetShotFolder(const char *folder, std::string &error);

// Starts the trace: one line per event, flushed at once. False, with the
// reason, when the file cannot be created.
bool ReplayOpenTrace(const char *path, std::string &error);

// Writes the screen as it is now to path: an 8-bit paletted PNG for a name
// ending in .png, a binary PGM (maxval 15) for .pgm. The file appears whole
// or not at all. False with the reason (at most size bytes) otherwise.
bool WriteScreenShot(const char *path, char *error, size_t size);

#endif
