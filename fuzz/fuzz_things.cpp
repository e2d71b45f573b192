// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the thing extract file reader on arbitrary file bytes.
//
// Every run must either end with exactly one error line of the reader (after
// the "Reading" line when the count was good) and exit code 20, or fill a
// well-formed list of count things which, written out, reads back the same.
#include "base/errors.h"
#include "driver/settings.h"
#include "fuzz/fuzz_support.h"
#include "things/data_file.h"
#include "things/things.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Paths of the run's files.
std::string inputPath, outputPath;

void ReadInput()
{
    ReadThingsFile(inputPath.c_str());
}

void WriteOutput()
{
    WriteThingsFile(outputPath.c_str());
}

void ReadOutput()
{
    ReadThingsFile(outputPath.c_str());
}

std::string ReadingLine(int count)
{
    return "Reading " + std::to_string(count) + " things...\n";
}

void CheckFailure(int code, const std::string &out)
{
    if (code != exitProgramError)
        Finding("exit code %d, not %d", code, exitProgramError);
    // Failures that can only come before the count is known.
    const std::string early[] = {
        "file \"" + inputPath + "\" is not a VHN thing extract",
        "Invalid number of things in input file",
    };
    for (const std::string &message : early)
        if (out == ErrorLine(message))
            return;
    // What follows the "Reading" line, if there is one.
    std::string rest = out;
    bool counted = false;
    if (rest.rfind("Reading ", 0) == 0) {
        size_t end = rest.find(" things...\n");
        if (end == std::string::npos)
            Finding("unexpected output: \"%s\"", out.c_str());
        int count = std::atoi(rest.c_str() + 8);
        if (count < 1 || count > maxThings || rest.substr(0, end + 11) != ReadingLine(count))
            Finding("bad reading line in \"%s\"", out.c_str());
        rest = rest.substr(end + 11);
        counted = true;
    }
    if (rest == ErrorLine("error reading from input file") ||
        rest == ErrorLine("empty line read from input file"))
        return;
    if (counted && rest == ErrorLine("end of file \"" + inputPath + "\" not found"))
        return;
    Finding("unexpected output: \"%s\"", out.c_str());
}

// Writes the list, reads the written file back and compares.
void CheckRoundTrip(const std::vector<ThingFields> &things)
{
    BeginCapture();
    int code = GuardedRun(WriteOutput);
    std::string out = EndCapture();
    if (code != bodyReturned || out != "Saving " + std::to_string(things.size()) + " things...\n")
        Finding("writing a good list failed: code %d, \"%s\"", code, out.c_str());
    if (ScratchHolds(".tmp-"))
        Finding("a temporary file was left beside the output");
    ResetProgramState();

    BeginCapture();
    code = GuardedRun(ReadOutput);
    out = EndCapture();
    if (code != bodyReturned || out != ReadingLine(static_cast<int>(things.size())))
        Finding("reading the written file failed: code %d, \"%s\"", code, out.c_str());
    if (CheckedThingList() != things)
        Finding("the written file reads back to other things");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BeginDescriptorCheck();
    if (inputPath.empty()) {
        inputPath = ScratchPath("things.dat");
        outputPath = ScratchPath("written.dat");
    }
    WriteScratchFile(inputPath, data, size);

    BeginCapture();
    int code = GuardedRun(ReadInput);
    std::string out = EndCapture();
    if (code == bodyReturned) {
        std::vector<ThingFields> things = CheckedThingList();
        if (things.empty() || out != ReadingLine(thingList.count))
            Finding("a good read printed \"%s\" for %zu things", out.c_str(), things.size());
        if (dataFile != nullptr)
            Finding("the input file was left open");
        CheckRoundTrip(things);
    } else {
        CheckFailure(code, out);
    }
    ResetProgramState();
    CheckNoDescriptorLeak();
    return 0;
}
