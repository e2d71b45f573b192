// SPDX-License-Identifier: GPL-2.0-or-later
// The banner, the check of game and level and the usage lines that the
// command lines of molv and grix share.
#include "driver/command_line.h"
#include "base/decimal.h"
#include "base/errors.h"
#include "driver/settings.h"

#include <cstdio>

// The build passes the project's version, so that it is written in one place.
static const char *const programVersion = MOLV_VERSION;

void PrintBanner(const char *title, const char *summary)
{
    printf("Varnholt, ver %s, %s.\n", programVersion, title);
    printf("%s; free software under the GPL.\n\n", summary);
}

bool CheckGameAndLevel(const char *gameText, const char *levelText)
{
    runSettings.game = ConvertDecimal(gameText);
    if (runSettings.game < 1 || runSettings.game > 3) {
        printf("Invalid game value.\n\n");
        return false;
    }
    runSettings.level = ConvertDecimal(levelText);
    if (runSettings.level < 1 || runSettings.level > 9) {
        printf("Invalid level value.\n\n");
        return false;
    }
    return true;
}

void PrintWadGameAndLevel()
{
    printf("<WadFileName>    The Original WAD file\n");
    printf("<game>           Episode (1 to 3)\n");
    printf("<level>          Level (1 to 9)\n");
}

void EndUsage(const char *title)
{
    printf("%s\n", title);
    printf("GRIX <wadfilename> EXTRACT_THINGS <game> <level> things.dat\n");
    printf("MOLV <wadfilename> <game> <level> things.dat newthings.dat\n");
    printf("GRIX <wadfilename> INCLUDE_THINGS <game> <level> newthings.dat NEWWAD.WAD\n");
    printf("DOOM -FILE NEWWAD.WAD\n");
    EndProcess(exitUsage);
}
