// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: grix's commands on an arbitrary source WAD and thing file.
//
// Input: the length of the thing file (16 bits, little-endian), the thing
// file, then the WAD. Each run extracts the level's things from the WAD and
// includes the thing file into a new PWAD, both through the whole command
// (RunGrix). Each must either fail with one known error line and exit code
// 20, leaving no file behind, or write a file that reads back: the extract
// to the THINGS lump's things, the new WAD to the source level's lumps with
// the thing file's things as THINGS. Built as fuzz_check (with
// GRIX_FUZZ_CHECK set), the same input instead checks the thing file on the
// level (CHECK_THINGS --json): a whole JSON report, or one known error line
// without the banner. The check walks the map for every thing, so it has a
// target of its own and the two readers keep their pace.
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "things/things.h"
#include "grix/grix.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::string;

#ifdef GRIX_FUZZ_CHECK
constexpr bool checkTarget = true;
#else
constexpr bool checkTarget = false;
#endif

// The run in progress: file names and the command line given to RunGrix.
std::string wadPath, thingPath, extractPath, newWadPath;
std::vector<std::string> arguments;
int grixResult;

// Nothing in this frame may need destroying: a failure leaves it by longjmp.
void RunCommand()
{
    static char *argv[9];
    size_t n = 0;
    for (std::string &argument : arguments)
        argv[n++] = argument.data();
    argv[n] = nullptr;
    grixResult = RunGrix(static_cast<int>(n), argv);
}

int32_t Long(const Bytes &b, size_t at)
{
    return static_cast<int32_t>(uint32_t{static_cast<uint8_t>(b[at])} |
                                uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
                                uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 |
                                uint32_t{static_cast<uint8_t>(b[at + 3])} << 24);
}

struct Entry {
    int32_t offset, size;
    std::string name;
};

// The directory of a WAD as this harness reads it; false when the header or
// an entry lies outside the bytes.
bool Directory(const Bytes &wad, std::vector<Entry> &entries)
{
    entries.clear();
    if (wad.size() < 12)
        return false;
    int64_t count = Long(wad, 4), at = Long(wad, 8);
    if (count <= 0)
        return true;
    if (at < 0 || at + 16 * count > static_cast<int64_t>(wad.size()))
        return false;
    for (int64_t i = 0; i < count; ++i, at += 16) {
        const char *name = wad.data() + at + 8;
        entries.push_back({Long(wad, static_cast<size_t>(at)), Long(wad, static_cast<size_t>(at) + 4),
                           std::string(name, strnlen(name, 8))});
    }
    return true;
}

bool IsLevelMarker(const std::string &name)
{
    return name.size() == 4 && name[0] == 'E' && name[1] >= '1' && name[1] <= '3' && name[2] == 'M' &&
           name[3] >= '1' && name[3] <= '9';
}

bool IsLevelLump(const std::string &name)
{
    static const char *const names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES",   "SECTORS",  "REJECT",   "BLOCKMAP"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

// The marker and the lumps of the level as the harness finds them: the
// level lumps after the marker, up to the first other lump or repeated name.
std::vector<Entry> LevelOf(const std::vector<Entry> &entries, const std::string &marker)
{
    std::vector<Entry> level;
    size_t i = 0;
    while (i < entries.size() && entries[i].name != marker)
        ++i;
    if (i == entries.size())
        return level;
    level.push_back(entries[i]);
    for (++i; i < entries.size() && IsLevelLump(entries[i].name); ++i) {
        bool repeated = false;
        for (const Entry &e : level)
            repeated = repeated || e.name == entries[i].name;
        if (repeated)
            break;
        level.push_back(entries[i]);
    }
    return level;
}

Bytes LumpData(const Bytes &wad, const Entry &e)
{
    if (e.size == 0)
        return "";
    return wad.substr(static_cast<size_t>(e.offset), static_cast<size_t>(e.size));
}

// The things of the list as THINGS bytes.
Bytes PackedList()
{
    Bytes b;
    for (const Thing *t = thingList.head; t != nullptr; t = t->next)
        for (int16_t v : {t->x, t->y, t->angle, t->type, t->when}) {
            b.push_back(static_cast<char>(v & 0xFF));
            b.push_back(static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF));
        }
    return b;
}

int ListLength()
{
    int n = 0;
    for (const Thing *t = thingList.head; t != nullptr; t = t->next)
        ++n;
    return n;
}

const std::string banner = "Varnholt, ver 2.00, Thing Extractor.\n"
                           "Extracts and includes the things of a DOOM level; free software under the GPL.\n\n";

bool IsMarkerAt(const char *text)
{
    return text[0] == 'E' && text[1] >= '1' && text[1] <= '3' && text[2] == 'M' && text[3] >= '1' &&
           text[3] <= '9';
}

// Whether the whole of text matches pattern, in which %l stands for a level
// marker (E1M1 to E3M9), %u for a lump name (capitals, or a level marker), %d
// for one or more digits and %q for any text without a double quote. Matched
// by hand: a regular expression took a tenth of each run.
bool Matches(const char *pattern, const char *text)
{
    while (*pattern != '\0') {
        if (*pattern != '%') {
            if (*text != *pattern)
                return false;
            ++pattern;
            ++text;
            continue;
        }
        char kind = pattern[1];
        pattern += 2;
        if (kind == 'l' || kind == 'u') {
            if (IsMarkerAt(text) && Matches(pattern, text + 4))
                return true;
            if (kind == 'l' || *text < 'A' || *text > 'Z')
                return false;
            while (*text >= 'A' && *text <= 'Z')
                ++text;
        } else if (kind == 'd') {
            if (*text < '0' || *text > '9')
                return false;
            while (*text >= '0' && *text <= '9')
                ++text;
        } else {
            while (*text != '\0' && *text != '"')
                ++text;
        }
    }
    return *text == '\0';
}

// The messages grix may end with; the level, lump names and numbers vary.
bool KnownFailure(const std::string &message)
{
    static const char *const known[] = {
        "file \"%q\" is not a WAD file",
        "error reading WAD file",
        "WAD file positioning error",
        "level %l not found in WAD file \"%q\"",
        "level %l has no THINGS lump",
        "lump %u of level %l has a negative size",
        "lump %u of level %l starts before the beginning of the WAD file",
        "lump %u of level %l reaches past the end of the WAD file",
        "lump %u of level %l is larger than the format allows",
        "THINGS lump of level %l holds %d bytes, not a multiple of 10",
        "level %l has no things",
        "level %l has %d things, more than 32767",
        "level %l is too large for a WAD file",
        "file \"%q\" is not a VHN thing extract",
        "Invalid number of things in input file",
        "error reading from input file",
        "empty line read from input file",
        "end of file \"%q\" not found",
        "line %d of \"%q\" does not keep to the columns",
        "level %l has no VERTEXES lump",
        "level %l has no LINEDEFS lump",
        "level %l has no SIDEDEFS lump",
        "level %l has no SECTORS lump",
    };
    for (const char *pattern : known)
        if (Matches(pattern, message.c_str()))
            return true;
    return false;
}

// Whether out, from at to its end, is one line "Program Error: *** MESSAGE
// ***" of a known message.
bool IsKnownErrorLine(const std::string &out, size_t at)
{
    static const std::string head = "Program Error: *** ", tail = " ***\n";
    if (out.compare(at, head.size(), head) != 0 || out.size() < at + head.size() + tail.size() ||
        out.compare(out.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string message = out.substr(at + head.size(), out.size() - tail.size() - at - head.size());
    return message.find('\n') == std::string::npos && KnownFailure(message);
}

// One error line after the banner and the progress line of a good count.
void CheckFailure(int code, const std::string &out, const char *command)
{
    if (code != exitProgramError)
        Finding("%s: exit code %d, not %d: \"%s\"", command, code, exitProgramError, out.c_str());
    if (out.rfind(banner, 0) != 0)
        Finding("%s: no banner in \"%s\"", command, out.c_str());
    size_t at = banner.size();
    if (out.compare(at, 8, "Reading ") == 0) {
        size_t end = out.find(" things...\n", at);
        if (end == std::string::npos || !Matches("Reading %d", out.substr(at, end - at).c_str()) ||
            out[at + 8] == '0')
            Finding("%s: unexpected output \"%s\"", command, out.c_str());
        at = end + 11;
    }
    if (!IsKnownErrorLine(out, at))
        Finding("%s: unexpected output \"%s\"", command, out.c_str());
}

void Run(int &code, std::string &out)
{
    BeginCapture();
    code = GuardedRun(RunCommand);
    out = EndCapture();
    if (code == bodyReturned)
        code = grixResult;
}

void ReadExtract()
{
    ReadThingsFile(extractPath.c_str());
}

void CheckExtract(const Bytes &wad, const std::vector<Entry> &level)
{
    int code;
    std::string out;
    Run(code, out);
    if (code != exitSuccess) {
        CheckFailure(code, out, "extract");
        // A temporary file left behind is found by the check at the end of
        // the run; the output itself is looked for by name.
        if (access(extractPath.c_str(), F_OK) == 0)
            Finding("extract: a failure left a file behind");
        return;
    }
    const Entry *things = nullptr;
    for (const Entry &e : level)
        if (e.name == "THINGS")
            things = &e;
    if (things == nullptr)
        Finding("extract succeeded on a level without THINGS");
    Bytes lump = LumpData(wad, *things);
    if (out != banner + "Saving " + std::to_string(lump.size() / 10) + " things...\n")
        Finding("extract: output \"%s\"", out.c_str());
    ResetProgramState();

    BeginCapture();
    code = GuardedRun(ReadExtract);
    out = EndCapture();
    if (code != bodyReturned)
        Finding("extract: the written file does not read back: \"%s\"", out.c_str());
    if (PackedList() != lump || ListLength() != thingList.count)
        Finding("extract: the written file holds other things than the THINGS lump");
}

void CheckInclude(const Bytes &wad, const std::vector<Entry> &level)
{
    int code;
    std::string out;
    Run(code, out);
    if (code != exitSuccess) {
        CheckFailure(code, out, "include");
        if (access(newWadPath.c_str(), F_OK) == 0)
            Finding("include: a failure left a file behind");
        return;
    }
    std::string count = std::to_string(thingList.count);
    if (out != banner + "Reading " + count + " things...\nWriting level " + level[0].name + " with " +
                   count + " things to \"" + newWadPath + "\"...\n")
        Finding("include: output \"%s\"", out.c_str());

    Bytes written;
    std::vector<Entry> entries;
    if (!ReadWholeFile(newWadPath, written) || written.rfind("PWAD", 0) != 0 ||
        !Directory(written, entries))
        Finding("include: the new WAD is not a WAD");
    if (entries.size() != level.size())
        Finding("include: %zu lumps written for a level of %zu", entries.size(), level.size());
    int64_t end = 12;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        if (e.name != level[i].name || e.offset != end || e.size < 0 ||
            int64_t{e.offset} + e.size > static_cast<int64_t>(written.size()))
            Finding("include: directory entry %zu is out of place", i);
        end += e.size;
        Bytes expected = e.name == "THINGS" ? PackedList() : LumpData(wad, level[i]);
        if (LumpData(written, e) != expected)
            Finding("include: lump %s differs from what it should hold", e.name.c_str());
    }
    if (Long(written, 8) != end || end + 16 * static_cast<int64_t>(entries.size()) !=
                                        static_cast<int64_t>(written.size()))
        Finding("include: the directory is not where the header says, at the end");
    if (ListLength() != thingList.count)
        Finding("include: count %d for a list of %d", thingList.count, ListLength());
}

void CheckThingCheck()
{
    int code;
    std::string out;
    Run(code, out);
    if (code == exitSuccess || code == exitCheckErrors) {
        if (out.rfind("{\"level\": \"", 0) != 0 || out.size() < 3 ||
            out.compare(out.size() - 3, 3, "]}\n") != 0)
            Finding("check: the report is not one JSON document: \"%s\"", out.c_str());
        return;
    }
    if (code != exitProgramError)
        Finding("check: exit code %d: \"%s\"", code, out.c_str());
    if (!IsKnownErrorLine(out, 0))
        Finding("check: unexpected output \"%s\"", out.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BeginDescriptorCheck();
    if (wadPath.empty()) {
        wadPath = ScratchPath("source.wad");
        thingPath = ScratchPath("things.dat");
        extractPath = ScratchPath("extract.dat");
        newWadPath = ScratchPath("new.wad");
    }
    if (size < 2)
        return 0;
    size_t thingSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    WriteScratchFile(thingPath, data + 2, thingSize);
    WriteScratchFile(wadPath, data + 2 + thingSize, size - 2 - thingSize);
    Bytes wad(reinterpret_cast<const char *>(data) + 2 + thingSize, size - 2 - thingSize);

    // The first level the directory names, so that a seed of any one level
    // gets as far as its lumps.
    std::string marker = "E1M1";
    std::vector<Entry> entries;
    if (Directory(wad, entries))
        for (const Entry &e : entries)
            if (IsLevelMarker(e.name)) {
                marker = e.name;
                break;
            }
    std::vector<Entry> level = LevelOf(entries, marker);
    std::string game(1, marker[1]), number(1, marker[3]);

    if (checkTarget) {
        arguments = {"grix", wadPath, "CHECK_THINGS", game, number, thingPath, "--json"};
        CheckThingCheck();
        ResetProgramState();
    } else {
        arguments = {"grix", wadPath, "EXTRACT_THINGS", game, number, extractPath};
        CheckExtract(wad, level);
        ResetProgramState();
        unlink(extractPath.c_str());

        // Forced, so that a thing file the engine would refuse still reaches
        // the writer: the things are the harness's to choose, not the engine's.
        arguments = {"grix", wadPath, "INCLUDE_THINGS", game, number, thingPath, newWadPath, "--force"};
        CheckInclude(wad, level);
        ResetProgramState();
        unlink(newWadPath.c_str());
    }

    if (ScratchHolds(".tmp-"))
        Finding("a temporary file was left behind");
    CheckNoDescriptorLeak();
    return 0;
}
