// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing the thing extract file.
#include "things/things.h"
#include "driver/decimal.h"
#include "driver/errors.h"
#include "driver/settings.h"

#include <cstring>

// Where each field's number starts in a thing line: the separating space
// before its column. A number that runs beyond its column (only -10000 to
// -32768 need six characters) pushes the start of the following fields along,
// so that every line the writer makes reads back to the same values.
static const int fieldStart[5] = {0, 5, 11, 17, 23};

void ParseThingLine(const char *line, Thing *thing)
{
    int16_t values[5];
    int length = static_cast<int>(strlen(line));
    int position = 0;
    for (int field = 0; field < 5; ++field) {
        int start = fieldStart[field] > position ? fieldStart[field] : position;
        if (start >= length) {
            // A line too short to reach this column holds no number for it.
            values[field] = 0;
            position = start;
            continue;
        }
        const char *end;
        values[field] = ConvertDecimal(line + start, &end);
        position = static_cast<int>(end - line);
    }
    thing->x = values[0];
    thing->y = values[1];
    thing->angle = values[2];
    thing->type = values[3];
    thing->when = values[4];
}

void ReadThingsFile()
{
    const char *name = runSettings.inputFileName;
    OpenInputFile(name);
    if (strcmp(ReadDataLine(), "VNH - THINGS\n") != 0)
        ProgramError("file \"%s\" is not a VHN thing extract", name);
    thingList.count = ConvertDecimal(ReadDataLine());
    if (thingList.count <= 0)
        ProgramError("Invalid number of things in input file");
    printf("Reading %d things...\n", thingList.count);
    thingList.head = nullptr;
    thingList.tail = nullptr;
    for (int i = 0; i < thingList.count; ++i) {
        Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
        ParseThingLine(ReadDataLine(), thing);
        AppendThing(thing);
    }
    if (strcmp(ReadDataLine(), "END\n") != 0)
        ProgramError("end of file \"%s\" not found", name);
    CloseDataFile();
}

void WriteThingsFile()
{
    if (thingList.head == nullptr)
        return;
    CreateOutputFile(runSettings.outputFileName);
    printf("Saving %d things...\n", thingList.count);
    WriteDataText("VNH - THINGS\n");
    WriteDataText("%d\n", thingList.count);
    for (Thing *thing = thingList.head; thing != nullptr; thing = thing->next)
        WriteDataText("%5d %5d %5d %5d %5d\n", thing->x, thing->y, thing->angle, thing->type,
                      thing->when);
    WriteDataText("END\n");
    CloseDataFile();
}
