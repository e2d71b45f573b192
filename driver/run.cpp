// SPDX-License-Identifier: GPL-2.0-or-later
// molv's run sequence from banner to exit code, its command line and banner.
#include "driver/run.h"
#include "driver/decimal.h"
#include "driver/errors.h"
#include "driver/settings.h"
#include "editor/editor.h"
#include "things/things.h"
#include "wad/wad.h"

#include <cstdio>


static const char *const programVersion = "2.00";
static const char *const programTitle = "Thing Editor";

static void PrintBanner(const char *title)
{
    printf("Varnholt, ver %s, %s.\n", programVersion, title);
    printf("Places the things of one DOOM level; free software under the GPL.\n\n");
}

void PrintUsage(const char *programName)
{
    printf("Usage is:  %s  <wadfilename> <game> <level> <input> <output>\n", programName);
    printf("<WadFileName>    The Original WAD file\n");
    printf("<game>           Episode (1 to 3)\n");
    printf("<level>          Level (1 to 9)\n");
    printf("<input>          Data file from GRIX\n");
    printf("<output>         Result for GRIX\n\n");
    printf("Genrally to edit a file do these four steps.\n");
    printf("GRIX <wadfilename> EXTRACT_THINGS <game> <level> things.dat\n");
    printf("MOLV <wadfilename> <game> <level> things.dat newthings.dat\n");
    printf("GRIX <wadfilename> INCLUDE_THINGS <game> <level> newthings.dat NEWWAD.WAD\n");
    printf("DOOM -FILE NEWWAD.WAD\n");
    EndProcess(exitUsage);
}

void ParseArguments(int argumentCount, char **arguments)
{
    // A platform may pass no argument 0 at all; the usage line then names none.
    const char *programName = argumentCount > 0 && arguments[0] != nullptr ? arguments[0] : "";
    if (argumentCount != 6)
        PrintUsage(programName);
    runSettings.wadFileName = arguments[1];
    runSettings.game = ConvertDecimal(arguments[2]);
    if (runSettings.game < 1 || runSettings.game > 3) {
        printf("Invalid game value.\n\n");
        PrintUsage(programName);
    }
    runSettings.level = ConvertDecimal(arguments[3]);
    if (runSettings.level < 1 || runSettings.level > 9) {
        printf("Invalid level value.\n\n");
        PrintUsage(programName);
    }
    runSettings.inputFileName = arguments[4];
    runSettings.outputFileName = arguments[5];
}

int RunMolv(int argumentCount, char **arguments)
{
    PrintBanner(programTitle);
    ParseArguments(argumentCount, arguments);
    OpenWad(runSettings.wadFileName);
    LoadLevelGeometry();
    CloseWad();
    ReadThingsFile();
    OpenDisplay();
    EditThings();
    CloseDisplay();
    WriteThingsFile();
    fflush(stdout);
    return exitSuccess;
}
