// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing the thing extract file.
#include "things/things.h"
#include "base/decimal.h"
#include "base/errors.h"
#include "base/output_path.h"
#include "things/data_file.h"
#include "things/list_rescue.h"

#include <cstdio>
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

ThingLineNote *thingLineNotes = nullptr;

static bool IsBlank(char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool ThingLineKeepsColumns(const char *line, const Thing *thing)
{
    const int32_t read[5] = {thing->x, thing->y, thing->angle, thing->type, thing->when};
    const char *p = line;
    int fields = 0;
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            break;
        if (fields == 5)
            return false;   // more than five fields: the rest is never read
        bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        const char *digits = p;
        int32_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (value <= 32768)   // beyond that it is out of range however it goes on
                value = value * 10 + (*p - '0');
        if (p == digits || (*p != '\0' && !IsBlank(*p)))
            return false;   // no digits, or something else inside the number
        if (negative)
            value = -value;
        if (value != read[fields])
            return false;   // out of range, or read from another column
        ++fields;
    }
    return fields == 5;
}

void RefuseMisreadLines(const char *inputFileName)
{
    for (int i = 0; i < thingList.count; ++i)
        if (!thingLineNotes[i].keepsColumns)
            ProgramError("line %d of \"%s\" does not keep to the columns", thingLineNotes[i].line, inputFileName);
}

static void ReadThings(const char *name, bool announce)
{
    OpenInputFile(name);
    if (strcmp(ReadDataLine(), "VNH - THINGS\n") != 0)
        ProgramError("file \"%s\" is not a VHN thing extract", name);
    thingList.count = ConvertDecimal(ReadDataLine());
    if (thingList.count <= 0)
        ProgramError("Invalid number of things in input file");
    if (announce)
        printf("Reading %d things...\n", thingList.count);
    thingList.head = nullptr;
    thingList.tail = nullptr;
    thingLineNotes =
        static_cast<ThingLineNote *>(MustAlloc(sizeof(ThingLineNote) * static_cast<size_t>(thingList.count)));
    for (int i = 0; i < thingList.count; ++i) {
        Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
        const char *line = ReadDataLine();
        ParseThingLine(line, thing);
        thingLineNotes[i] = ThingLineNote{dataLineNumber, ThingLineKeepsColumns(line, thing)};
        AppendThing(thing);
    }
    if (strcmp(ReadDataLine(), "END\n") != 0)
        ProgramError("end of file \"%s\" not found", name);
    CloseDataFile();
}

void ReadThingsFile(const char *inputFileName)
{
    ReadThings(inputFileName, true);
}

void ReadThingsFileQuietly(const char *inputFileName)
{
    ReadThings(inputFileName, false);
}

int FormatDecimal(int value, int width, char *text)
{
    char digits[12];
    int count = 0;
    // Works on the negative side, which holds every int including INT_MIN.
    int rest = value < 0 ? value : -value;
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        digits[count++] = '-';
    int length = 0;
    while (length < width - count)
        text[length++] = ' ';
    while (count > 0)
        text[length++] = digits[--count];
    return length;
}

int FormatThingLine(const Thing *thing, char *text)
{
    const int16_t fields[5] = {thing->x, thing->y, thing->angle, thing->type, thing->when};
    int length = 0;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            text[length++] = ' ';
        length += FormatDecimal(fields[i], 5, text + length);
    }
    text[length++] = '\r';
    text[length++] = '\n';
    return length;
}

void WriteThingsFile(const char *outputFileName)
{
    if (thingList.head == nullptr)
        return;
    CreateOutputFile(outputFileName);
    printf("Saving %d things...\n", thingList.count);
    WriteDataText("VNH - THINGS\n");
    WriteDataText("%d\n", thingList.count);
    char line[thingLineMax];
    for (Thing *thing = thingList.head; thing != nullptr; thing = thing->next)
        WriteDataBytes(line, static_cast<size_t>(FormatThingLine(thing, line)));
    WriteDataText("END\n");
    CloseDataFile();
}

void SaveEditedThings(const char *outputFileName)
{
    if (thingList.head != nullptr) {
        // The edits exist nowhere else: a failed save puts them in a rescue file.
        outputFailureRescue = RescueEditsOfFailedSave;
        WriteThingsFile(outputFileName);
        return;
    }
    printf("No things left to save: \"%s\" was not written.\n", outputFileName);
}
