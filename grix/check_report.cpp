// SPDX-License-Identifier: GPL-2.0-or-later
// The reports of CHECK_THINGS: a text table with one line per problem, or
// one JSON document.
#include "base/errors.h"
#include "grix/html_check.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/level_lumps.h"

#include <charconv>
#include <cstdio>
#include <cstring>

// Indexed by ammunition kind and used as the keys of the JSON report, so the order must be that of
// the kinds.
static const char *const ammoNames[ammoKinds] = {"bullets", "shells", "rockets", "cells"};

// A damage in halves as a decimal number: "45" or "22.5".
static const char *Halves(char *text, size_t size, int64_t halves)
{
    // The division drops the odd half and the suffix brings it back: 45 halves give 22 and ".5",
    // 90 give plain "45". The number must not be negative, as the sign of -1 would be lost in the
    // division.
    snprintf(text, size, "%lld%s", static_cast<long long>(halves / 2), halves % 2 != 0 ? ".5" : "");
    return text;
}

static void PrintTotalsTable(const char *title, const SkillTotals *totals)
{
    HtmlSkill skills[5];
    // Works out the three ratios of every skill from the totals; the JSON report takes them from
    // the same call, so both reports agree.
    TakeSkills(skills, totals);
    printf("%s\n", title);
    printf("  skill  things  kills  items  monster health  bullets  shells  rockets  cells"
           "  ammo damage  health  armour  damage/health  health/kill  armour/kill\n");
    for (int skill = 1; skill <= 5; ++skill) {
        const SkillTotals &t = totals[skill - 1];
        // Halves returns this buffer as its result, so it has to last until printf is done. The
        // column widths repeat those of the heading, such as 14 for "monster health", and the two
        // must be changed together.
        char damage[32];
        printf("  %5d  %6d  %5d  %5d  %14lld  %7lld  %6lld  %7lld  %5lld  %11s  %6lld  %6lld  %13.2f  %11.2f"
               "  %11.2f\n",
               skill, t.things, t.kills, t.items, static_cast<long long>(t.monsterHealth),
               static_cast<long long>(t.ammo[ammoBullets]), static_cast<long long>(t.ammo[ammoShells]),
               static_cast<long long>(t.ammo[ammoRockets]), static_cast<long long>(t.ammo[ammoCells]),
               Halves(damage, sizeof damage, t.ammoDamageHalves), static_cast<long long>(t.health),
               static_cast<long long>(t.armour), skills[skill - 1].damagePerHealth, skills[skill - 1].healthPerMonster,
               skills[skill - 1].armourPerMonster);
    }
}

// Zero takes the plural too: "0 errors", "1 error", "2 errors".
static const char *Plural(int64_t count)
{
    return count == 1 ? "" : "s";
}

static void PrintTablesAndProblems();

void FormatProblemText(char *text, size_t size, const ThingProblem *p)
{
    // A negative index marks a problem of the level as a whole. It must be dealt with first, since
    // below the index is used on both checkedThings and thingLineNotes, which run in step.
    if (p->thing < 0) {
        snprintf(text, size, "level %s: %s", levelLumps.levelName, p->message);
        return;
    }
    const Thing *thing = checkedThings[p->thing];
    snprintf(text, size, "line %d, thing %d at (%d, %d), %s (%d): %s", thingLineNotes[p->thing].line, p->thing,
             thing->x, thing->y, CheckTypeName(thing->type), thing->type, p->message);
}

void PrintCheckText()
{
    printf("Level %s: %d things; player starts", levelLumps.levelName, thingList.count);
    // Remembers whether any number was printed, so that the sentence reads "player starts 1 3;" or
    // "player starts none;".
    bool anyStart = false;
    for (int player = 1; player <= 4; ++player)
        if (thingCheck.playerStart[player - 1]) {
            printf(" %d", player);
            anyStart = true;
        }
    printf("%s; %d deathmatch starts.\n\n", anyStart ? "" : " none", thingCheck.deathmatchStarts);
    PrintTablesAndProblems();
    if (thingCheck.errors + thingCheck.warnings == 0)
        printf("No problems.\n");
    else
        printf("%d problem%s: %d error%s, %d warning%s.\n", thingCheck.errors + thingCheck.warnings,
               Plural(thingCheck.errors + thingCheck.warnings), thingCheck.errors, Plural(thingCheck.errors),
               thingCheck.warnings, Plural(thingCheck.warnings));
}

// The form for one level among several: the counts stand in the heading instead of a closing line,
// and a blank line parts it from what follows.
void PrintLevelText()
{
    printf("%s: %d thing%s, %d error%s, %d warning%s\n\n", levelLumps.levelName, thingList.count,
           Plural(thingList.count), thingCheck.errors, Plural(thingCheck.errors), thingCheck.warnings,
           Plural(thingCheck.warnings));
    PrintTablesAndProblems();
    printf("\n");
}

static void PrintTablesAndProblems()
{
    PrintTotalsTable("Single player:", thingCheck.single);
    PrintTotalsTable("Co-operative:", thingCheck.coop);
    printf("\n");
    for (const ThingProblem *p = thingCheck.firstProblem; p != nullptr; p = p->next) {
        char text[problemTextSize];
        FormatProblemText(text, sizeof text, p);
        // Seven is the length of "warning", so "error" gets two spaces more and the next column
        // stays in line.
        printf("%-7s  %-21s  %s\n", p->error ? "error" : "warning", p->check, text);
    }
}

// Whether a character ends a run of plain characters of a JSON string: the
// end, a quote, a backslash, a control character, and for a page's script
// element a "/" (written escaped after a "<"). A table read for each
// character is much quicker than the tests, and a report of a large level
// holds millions of characters.
struct RunStops {
    // True marks a character that stops a run. The two tables differ only in "/", which stops a
    // run in the page table.
    bool plain[256];
    bool page[256];
};

static constexpr RunStops MakeRunStops()
{
    // Clears both tables, so bytes from 0x80 up don't stop a run and are copied as they are. The
    // loop marks 0 as well, which is what ends the scan in AppendJsonString at the end of the
    // text.
    RunStops stops{};
    for (int c = 0; c < 0x20; ++c)
        stops.plain[c] = stops.page[c] = true;
    stops.plain['"'] = stops.page['"'] = true;
    stops.plain['\\'] = stops.page['\\'] = true;
    stops.page['/'] = true;
    return stops;
}

static constexpr RunStops runStops = MakeRunStops();

// A part of the report built in memory and written at once: a large
// level's report holds tens of thousands of problems, and a call of fprintf
// for each of their parts took longer than the checks that found them. The
// caller gives room enough: 6 bytes for each character of a JSON string.
struct TextBuffer {
    // Has no terminator; the length alone says how much is filled. The functions that append don't
    // test for room.
    char *text;
    size_t length;
};

static void AppendText(TextBuffer &buffer, const char *text)
{
    size_t length = strlen(text);
    memcpy(buffer.text + buffer.length, text, length);
    buffer.length += length;
}

static void AppendNumber(TextBuffer &buffer, int32_t value)
{
    // to_chars writes no terminator and returns the end of what it wrote. The longest number,
    // -2147483648, has 11 characters, so the 16 given here suffice, but the buffer must really
    // have them left.
    buffer.length = static_cast<size_t>(
        std::to_chars(buffer.text + buffer.length, buffer.text + buffer.length + 16, value).ptr - buffer.text);
}

// A JSON string of text that may hold quotes (type names and messages),
// copied a run of plain characters at a time.
static void AppendJsonString(TextBuffer &buffer, const char *text, bool forPage)
{
    buffer.text[buffer.length++] = '"';
    const bool *stops = forPage ? runStops.page : runStops.plain;
    for (const char *c = text; *c != '\0';) {
        const char *run = c;
        // Needs no test for the end, as both tables stop at the zero byte. The cast matters where
        // char is signed: a byte such as 0xE9 would otherwise be a negative index.
        while (!stops[static_cast<unsigned char>(*c)])
            ++c;
        memcpy(buffer.text + buffer.length, run, static_cast<size_t>(c - run));
        buffer.length += static_cast<size_t>(c - run);
        if (*c == '\0')
            break;
        // Only the page table stops here for a "/". After a "<" it is escaped, so "</script>"
        // becomes "<\/script>" and can't close the element that holds the report; "a/b" stays as
        // it is. The first test keeps c[-1] from reading before the text.
        if (*c == '/' && (c == text || c[-1] != '<'))
            buffer.text[buffer.length++] = '/';
        else if (static_cast<unsigned char>(*c) < 0x20)
            buffer.length += static_cast<size_t>(snprintf(buffer.text + buffer.length, 7, "\\u%04x", *c));
        else
            buffer.length += static_cast<size_t>(snprintf(buffer.text + buffer.length, 3, "\\%c", *c));
        ++c;
    }
    // Overwrites the terminator that snprintf leaves after an escape at the end of the text.
    buffer.text[buffer.length++] = '"';
}

static void PrintJsonString(FILE *out, const char *text, bool forPage)
{
    TextBuffer buffer{static_cast<char *>(MustAlloc(6 * strlen(text) + 3)), 0};
    AppendJsonString(buffer, text, forPage);
    fwrite(buffer.text, 1, buffer.length, out);
}

static void PrintJsonTotals(FILE *out, const char *key, const SkillTotals *totals)
{
    HtmlSkill skills[5];
    TakeSkills(skills, totals);
    // Starts with a comma, so this must come after another member of the same object.
    fprintf(out, ",\n \"%s\": [", key);
    for (int skill = 1; skill <= 5; ++skill) {
        const SkillTotals &t = totals[skill - 1];
        char damage[32];
        fprintf(out, "%s{\"skill\": %d, \"things\": %d, \"kills\": %d, \"items\": %d, \"monster_health\": %lld",
                skill == 1 ? "" : ",\n   ", skill, t.things, t.kills, t.items, static_cast<long long>(t.monsterHealth));
        for (int kind = 0; kind < ammoKinds; ++kind)
            fprintf(out, ", \"%s\": %lld", ammoNames[kind], static_cast<long long>(t.ammo[kind]));
        fprintf(out,
                ", \"ammo_damage\": %s, \"health\": %lld, \"armour\": %lld, \"ratios\": {\"damage_per_health\": "
                "%.2f, \"health_per_monster\": %.2f, \"armour_per_monster\": %.2f}}",
                Halves(damage, sizeof damage, t.ammoDamageHalves), static_cast<long long>(t.health),
                static_cast<long long>(t.armour), skills[skill - 1].damagePerHealth, skills[skill - 1].healthPerMonster,
                skills[skill - 1].armourPerMonster);
    }
    fprintf(out, "]");
}

void PrintCheckJson(FILE *out, bool forPage)
{
    PrintLevelJson(out, true, forPage);
    fprintf(out, "\n");
}

// Writes one object without a newline at the end, so that it can stand alone or in the "levels"
// array. There every level but the first has to be passed as not first, to get the comma before
// it.
void PrintLevelJson(FILE *out, bool first, bool forPage)
{
    if (!first)
        fprintf(out, ",\n ");
    fprintf(out, "{\"level\": \"%s\", \"things\": %d", levelLumps.levelName, thingList.count);
    PrintJsonTotals(out, "skills", thingCheck.single);
    PrintJsonTotals(out, "coop", thingCheck.coop);
    fprintf(out, ",\n \"player_starts\": [");
    const char *separator = "";
    for (int player = 1; player <= 4; ++player)
        if (thingCheck.playerStart[player - 1]) {
            fprintf(out, "%s%d", separator, player);
            separator = ", ";
        }
    fprintf(out, "], \"deathmatch_starts\": %d, \"errors\": %d, \"warnings\": %d,\n \"problems\": [",
            thingCheck.deathmatchStarts, thingCheck.errors, thingCheck.warnings);
    separator = "";
    for (const ThingProblem *p = thingCheck.firstProblem; p != nullptr; p = p->next) {
        // Room for one problem: six bytes for each character of the message and of a type name of
        // up to 64, then 256 for the keys, the check's name and the numbers. Longer keys or names
        // need a larger buffer, as nothing tests for room.
        char text[6 * (sizeof p->message + 64) + 256];
        TextBuffer line{text, 0};
        AppendText(line, separator);
        AppendText(line,
                   p->error ? "{\"severity\": \"error\", \"check\": \"" : "{\"severity\": \"warning\", \"check\": \"");
        AppendText(line, p->check);
        separator = ",\n   ";
        // Writes the same keys as for a thing, with null as their values, so that a reader finds
        // every key in every problem.
        if (p->thing < 0) {
            AppendText(line, "\", \"line\": null, \"thing\": null, \"x\": null, \"y\": null, \"type\": null, "
                             "\"type_name\": null");
        } else {
            const Thing *thing = checkedThings[p->thing];
            const int32_t values[] = {thingLineNotes[p->thing].line, p->thing, thing->x, thing->y, thing->type};
            // In step with the values above. The first key begins with the quote that closes the
            // check's name, which was left open.
            const char *const keys[] = {"\", \"line\": ", ", \"thing\": ", ", \"x\": ", ", \"y\": ", ", \"type\": "};
            for (int key = 0; key < 5; ++key) {
                AppendText(line, keys[key]);
                AppendNumber(line, values[key]);
            }
            AppendText(line, ", \"type_name\": ");
            AppendJsonString(line, CheckTypeName(thing->type), forPage);
        }
        AppendText(line, ", \"message\": ");
        AppendJsonString(line, p->message, forPage);
        AppendText(line, "}");
        fwrite(line.text, 1, line.length, out);
    }
    fprintf(out, "]}");
}

void PrintWadJsonStart(FILE *out, const char *wadFileName, bool forPage)
{
    fprintf(out, "{\"wad\": ");
    // Escaped because a file name may hold quotes or backslashes. The "levels" array stays open
    // for PrintLevelJson until PrintWadJsonEnd closes it.
    PrintJsonString(out, wadFileName, forPage);
    fprintf(out, ", \"levels\": [");
}

void PrintWadJsonEnd(FILE *out, int32_t errors, int32_t warnings)
{
    fprintf(out, "],\n \"errors\": %d, \"warnings\": %d}\n", errors, warnings);
}

void PrintWadEnd(const char *wadFileName, int levels, int32_t errors, int32_t warnings, bool json)
{
    // The JSON form uses neither the name nor the number of levels: PrintWadJsonStart has written
    // the name, and the levels are the entries of the array.
    if (json)
        PrintWadJsonEnd(stdout, errors, warnings);
    else
        printf("WAD file \"%s\": %d level%s, %d error%s, %d warning%s.\n", wadFileName, levels, Plural(levels), errors,
               Plural(errors), warnings, Plural(warnings));
}
