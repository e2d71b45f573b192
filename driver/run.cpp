// SPDX-License-Identifier: GPL-2.0-or-later
// molv's run sequence from banner to exit code, its command line and usage text.
#include "driver/run.h"
#include "driver/command_line.h"
#include "base/errors.h"
#include "base/output_path.h"
#include "driver/settings.h"
#include "editor/editor.h"
#include "things/things.h"
#include "wad/wad.h"

#include <csignal>
#include <cstdio>

void PrintUsage(const char *programName)
{
    printf("Usage is:  %s  <wadfilename> <game> <level> <input> <output>\n", programName);
    PrintWadGameAndLevel();
    printf("<input>          Data file from GRIX\n");
    printf("<output>         Result for GRIX\n\n");
    EndUsage("Genrally to edit a file do these four steps.");
}

void ParseArguments(int argumentCount, char **arguments)
{
    // A platform may pass no argument 0 at all; the usage line then names none.
    const char *programName = argumentCount > 0 && arguments[0] != nullptr ? arguments[0] : "";
    if (argumentCount != 6)
        PrintUsage(programName);
    runSettings.wadFileName = arguments[1];
    if (!CheckGameAndLevel(arguments[2], arguments[3]))
        PrintUsage(programName);
    runSettings.inputFileName = arguments[4];
    runSettings.outputFileName = arguments[5];
}

// Before the screen opens, so that no edit is made for an output that could
// never be written: one that would replace the WAD, or that cannot be made.
static void CheckOutput()
{
    if (NamesSameFile(runSettings.wadFileName, runSettings.outputFileName))
        ProgramError("output file \"%s\" is the WAD file itself", runSettings.outputFileName);
    CheckOutputWritable(runSettings.outputFileName);
}

int RunMolv(int argumentCount, char **arguments)
{
    // A file-size limit fails a write with EFBIG, which the writer reports,
    // instead of killing the program mid-save.
    signal(SIGXFSZ, SIG_IGN);
    PrintBanner("Thing Editor", "Places the things of one DOOM level");
    ParseArguments(argumentCount, arguments);
    OpenWad(runSettings.wadFileName);
    LoadLevelGeometry(runSettings.game, runSettings.level);
    CloseWad();
    ReadThingsFile(runSettings.inputFileName);
    RefuseMisreadLines(runSettings.inputFileName);
    CheckOutput();
    GuardEdits(runSettings.outputFileName);
    OpenDisplay();
    bool save = EditThings();
    CloseDisplay();
    LetSignalsInForTheSave();
    if (save)
        SaveEditedThings(runSettings.outputFileName);
    return exitSuccess;
}
