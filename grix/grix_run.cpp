// SPDX-License-Identifier: GPL-2.0-or-later
// The run sequence of grix, its command line and usage text.
#include "grix/grix.h"
#include "grix/html_check.h"
#include "base/errors.h"
#include "base/output_path.h"
#include "driver/command_line.h"
#include "driver/settings.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/level_lumps.h"
#include "wad/level_map.h"
#include "wad/wad.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>

GrixCommand grixCommand;
bool forceWad = false;
bool jsonReport = false;
const char *htmlReportName = nullptr;
char **checkedLevelNames = nullptr;
int checkedLevelCount = 0;

// The options from arguments[first] on (after CHECK_THINGS's input, after
// CHECK_WAD's levels), in any order, each at most once: --json, and --html
// with its file. False when anything else is there.
static bool ParseCheckOptions(int first, int argumentCount, char **arguments, bool &json, const char *&html)
{
    json = false;
    html = nullptr;
    for (int i = first; i < argumentCount; ++i) {
        if (strcmp(arguments[i], "--json") == 0 && !json)
            json = true;
        else if (strcmp(arguments[i], "--html") == 0 && html == nullptr && i + 1 < argumentCount)
            html = arguments[++i];
        else
            return false;
    }
    return true;
}

// Where CHECK_WAD's options begin: its levels are the arguments before the
// first that names an option.
static int WadCheckOptionsStart(int argumentCount, char **arguments)
{
    int first = 3;
    while (first < argumentCount && strcmp(arguments[first], "--json") != 0 && strcmp(arguments[first], "--html") != 0)
        ++first;
    return first;
}

void PrintGrixUsage(const char *programName)
{
    printf("Usage is:  %s  <wadfilename> EXTRACT_THINGS <game> <level> <output>\n", programName);
    printf("      or:  %s  <wadfilename> INCLUDE_THINGS <game> <level> <input> <newwad> [--force]\n", programName);
    printf("      or:  %s  <wadfilename> CHECK_THINGS <game> <level> <input> [--json] [--html <file>]\n", programName);
    printf("      or:  %s  <wadfilename> CHECK_WAD [<map> ...] [--json] [--html <file>]\n", programName);
    printf("      or:  %s  <wadfilename> LIST_LEVELS\n", programName);
    PrintWadGameAndLevel();
    printf("<map>            A level of the WAD (E1M1, MAP07); none for all\n");
    printf("<output>         Data file for MOLV\n");
    printf("<input>          Result from MOLV\n");
    printf("<newwad>         New WAD file with the level and its new things\n");
    printf("--force          Write it even when the engine would refuse the things\n\n");
    EndUsage("Generally to edit a file do these four steps.");
}

void ParseGrixArguments(int argumentCount, char **arguments)
{
    const char *programName = argumentCount > 0 && arguments[0] != nullptr ? arguments[0] : "";
    if (argumentCount < 3)
        PrintGrixUsage(programName);
    const char *command = arguments[2];
    if (strcasecmp(command, "EXTRACT_THINGS") == 0) {
        grixCommand = extractThings;
    } else if (strcasecmp(command, "INCLUDE_THINGS") == 0) {
        grixCommand = includeThings;
    } else if (strcasecmp(command, "CHECK_THINGS") == 0) {
        grixCommand = checkThings;
    } else if (strcasecmp(command, "CHECK_WAD") == 0) {
        grixCommand = checkWad;
    } else if (strcasecmp(command, "LIST_LEVELS") == 0) {
        grixCommand = listLevels;
    } else {
        printf("Unknown command \"%s\".\n\n", command);
        PrintGrixUsage(programName);
    }
    runSettings.wadFileName = arguments[1];
    runSettings.inputFileName = nullptr;
    runSettings.outputFileName = nullptr;
    if (grixCommand == checkWad) {
        int options = WadCheckOptionsStart(argumentCount, arguments);
        if (!ParseCheckOptions(options, argumentCount, arguments, jsonReport, htmlReportName))
            PrintGrixUsage(programName);
        checkedLevelNames = arguments + 3;
        checkedLevelCount = options - 3;
        runSettings.outputFileName = htmlReportName;
        return;
    }
    forceWad = grixCommand == includeThings && argumentCount == 8 && strcmp(arguments[7], "--force") == 0;
    if (grixCommand == checkThings) {
        if (argumentCount < 6 || !ParseCheckOptions(6, argumentCount, arguments, jsonReport, htmlReportName))
            PrintGrixUsage(programName);
    } else if (argumentCount != (grixCommand == listLevels ? 3 : forceWad ? 8 : grixCommand == includeThings ? 7 : 6)) {
        PrintGrixUsage(programName);
    }
    if (grixCommand == listLevels)
        return;
    if (!CheckGameAndLevel(arguments[3], arguments[4]))
        PrintGrixUsage(programName);
    if (grixCommand == extractThings) {
        runSettings.outputFileName = arguments[5];
    } else if (grixCommand == checkThings) {
        runSettings.inputFileName = arguments[5];
        runSettings.outputFileName = htmlReportName;
    } else {
        runSettings.inputFileName = arguments[5];
        runSettings.outputFileName = arguments[6];
    }
}

// The output replaces its target, so an output that names the WAD (or a link
// to it) would replace the WAD, which is only ever read, and one that names
// the input would replace the things it is made from.
static void RefuseWritingSources()
{
    const char *output = runSettings.outputFileName;
    if (output == nullptr)
        return;
    if (NamesSameFile(runSettings.wadFileName, output))
        ProgramError("output file \"%s\" is the WAD file itself", output);
    if (runSettings.inputFileName != nullptr && NamesSameFile(runSettings.inputFileName, output))
        ProgramError("output file \"%s\" is the input file", output);
}

int RunThingCheck(const char *wadFileName, const char *inputFileName)
{
    LoadMapLumps();
    if (htmlReportName != nullptr)
        GatherWadMeans();
    CloseWad();
    LoadLevelMap();
    if (jsonReport)
        ReadThingsFileQuietly(inputFileName);
    else
        ReadThingsFile(inputFileName);
    // CHECK_THINGS takes episodes 1 to 3 alone: Doom 1 levels.
    CheckThings(LevelRules{true, lumpDirectory.firstLump, lumpDirectory.pwad});
    // Before the report, so that a page that cannot be written leaves one
    // line of failure and no report that seems to have succeeded.
    if (htmlReportName != nullptr)
        WriteThingCheckPage(htmlReportName, wadFileName);
    if (jsonReport)
        PrintCheckJson(stdout, false);
    else
        PrintCheckText();
    return thingCheck.errors > 0 ? exitCheckErrors : exitSuccess;
}

int RunGrix(int argumentCount, char **arguments)
{
    // A file-size limit fails a write with EFBIG, which the writer reports,
    // instead of killing the program mid-write.
    signal(SIGXFSZ, SIG_IGN);
    // A JSON report is the whole of the output.
    bool json = false;
    const char *html;
    int options = -1;
    if (argumentCount >= 3 && strcasecmp(arguments[2], "CHECK_WAD") == 0)
        options = WadCheckOptionsStart(argumentCount, arguments);
    else if (argumentCount >= 6 && strcasecmp(arguments[2], "CHECK_THINGS") == 0)
        options = 6;
    if (options >= 0 && !ParseCheckOptions(options, argumentCount, arguments, json, html))
        json = false;
    if (!json)
        PrintBanner("Thing Extractor", "Extracts and includes the things of a DOOM level");
    ParseGrixArguments(argumentCount, arguments);
    RefuseWritingSources();
    OpenAnyWad(runSettings.wadFileName);
    if (grixCommand == checkWad)
        return RunWadCheck(runSettings.wadFileName, checkedLevelNames, checkedLevelCount);
    if (grixCommand == listLevels) {
        ListLevels(runSettings.wadFileName);
        return exitSuccess;
    }
    FindLevelLumps(runSettings.game, runSettings.level, runSettings.wadFileName);
    if (grixCommand == checkThings)
        return RunThingCheck(runSettings.wadFileName, runSettings.inputFileName);
    if (grixCommand == extractThings) {
        LoadThingsLump();
        CloseWad();
        WriteThingsFile(runSettings.outputFileName);
    } else {
        // The WAD stays open: the level's other lumps are copied from it
        // into the new one.
        ReadThingsFile(runSettings.inputFileName);
        RefuseMisreadLines(runSettings.inputFileName);
        if (!forceWad)
            RefuseEngineErrors(arguments[0] != nullptr && arguments[0][0] != '\0' ? arguments[0] : "grix",
                               runSettings.wadFileName, runSettings.game, runSettings.level, runSettings.inputFileName);
        WriteLevelWad(runSettings.outputFileName);
        CloseWad();
    }
    return exitSuccess;
}
