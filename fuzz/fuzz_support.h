// SPDX-License-Identifier: GPL-2.0-or-later
// What every fuzz target shares: running the program's code so that its end
// comes back to the harness, capturing what it prints, scratch files, and the
// reset between runs that keeps memory and descriptors bounded.
#ifndef MOLV_FUZZ_SUPPORT_H
#define MOLV_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What GuardedRun reports when the body returned without ending the process.
constexpr int bodyReturned = -1;

// Runs body. Returns the exit code when the program ended the process
// (ProgramError, usage, ...), or bodyReturned.
int GuardedRun(void (*body)());

// Standard output of the program is collected between these two calls.
void BeginCapture();
std::string EndCapture();

// A file in this process's own scratch folder on a memory file system.
std::string ScratchPath(const char *name);
void WriteScratchFile(const std::string &path, const uint8_t *data, size_t size);
bool ReadWholeFile(const std::string &path, std::string &bytes);
// Names in the scratch folder that contain text (a temporary file left over).
bool ScratchHolds(const char *text);

// Puts the WAD reader, the thing file and the allocator back to their state at
// program start: open files closed, every block given back.
void ResetProgramState();

// Ends the run as a finding: prints the reason and aborts, so that libFuzzer
// keeps the input.
[[noreturn]] void Finding(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A finding when a file descriptor opened since BeginDescriptorCheck is
// still open.
void BeginDescriptorCheck();
void CheckNoDescriptorLeak();

// The five values of one thing.
struct ThingFields {
    int16_t x, y, angle, type, when;
    bool operator==(const ThingFields &) const = default;
};

// The things of the list in order, after checking that the list ends, that
// head and tail agree with its links and that count is its length; a finding
// otherwise.
std::vector<ThingFields> CheckedThingList();
// The same checks, for a caller that needs only the length of the list.
int CheckedThingCount();

// The line ProgramError prints for message.
std::string ErrorLine(const std::string &message);

#endif
