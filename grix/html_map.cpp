// SPDX-License-Identifier: GPL-2.0-or-later
// The level's map on the check report's page: its linedefs, a marker per
// thing and a ring per problem, as inline SVG.
#include "catalogue/catalogue.h"
#include "grix/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The game the page opens on: single player, skill 3 (the engine's default).
constexpr uint16_t openingGameBit = 1 << 1;
// Half the width of a marker's cross and the length of a start's facing
// stroke, in map units: about a monster's radius, so that markers read as
// things and stay apart when things do.
constexpr int crossHalf = 12;
constexpr int facingLength = 20;
constexpr int ringRadius = 40;

// Some room around the level, so that lines on its edge are not cut.
static int32_t Margin(int32_t extent)
{
    return std::max<int32_t>(64, extent / 20);
}

static void WriteViewBox(const HtmlLevel &level)
{
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    auto take = [&](int32_t x, int32_t y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (int32_t i = 0; i < level.numLines; ++i) {
        take(level.lines[i].x1, level.lines[i].y1);
        take(level.lines[i].x2, level.lines[i].y2);
    }
    // Things far from the map would shrink it to a speck; they matter only
    // for a level without lines.
    if (level.numLines == 0)
        for (int32_t i = 0; i < level.numThings; ++i)
            take(level.things[i].x, level.things[i].y);
    if (minX > maxX) {
        minX = minY = -512;
        maxX = maxY = 512;
    }
    int32_t marginX = Margin(maxX - minX), marginY = Margin(maxY - minY);
    // SVG's y grows downwards: the map is written with y negated.
    fprintf(reportPage.stream, " viewBox=\"%d %d %d %d\"", minX - marginX, -maxY - marginY, maxX - minX + 2 * marginX,
            maxY - minY + 2 * marginY);
}

static void WriteLines(const HtmlLevel &level, bool twoSided)
{
    fprintf(reportPage.stream, "<path class=\"%s\" d=\"", twoSided ? "two-sided" : "one-sided");
    for (int32_t i = 0; i < level.numLines; ++i) {
        const HtmlLine &line = level.lines[i];
        if (line.twoSided == twoSided)
            fprintf(reportPage.stream, "M%d %d %d %d", line.x1, -line.y1, line.x2, -line.y2);
    }
    fputs("\"/>\n", reportPage.stream);
}

static bool HasFacing(int16_t type)
{
    return (type >= 1 && type <= 4) || type == 11;
}

static void WriteMarker(const HtmlThing &thing, int32_t index)
{
    // White markers, the most of a level's, need no class: the page of
    // 32,767 things must stay under 3 MB.
    int colour = ThingMarkerColour(thing.type);
    bool shown = (thing.games & openingGameBit) != 0;
    fprintf(reportPage.stream, "<path data-thing=\"%d\" data-g=\"%u\"", index, thing.games);
    if (colour != 15)
        fprintf(reportPage.stream, " class=\"c%d%s\"", colour, shown ? "" : " off");
    else if (!shown)
        fputs(" class=\"off\"", reportPage.stream);
    fprintf(reportPage.stream, " d=\"M%d %dh%dm%d %dv%d", thing.x - crossHalf, -thing.y, 2 * crossHalf, -crossHalf,
            -crossHalf, 2 * crossHalf);
    if (HasFacing(thing.type)) {
        double radians = thing.angle * M_PI / 180.0;
        fprintf(reportPage.stream, "m0 %dl%ld %ld", -crossHalf, std::lround(facingLength * std::cos(radians)),
                std::lround(-facingLength * std::sin(radians)));
    }
    fputs("\"/>\n", reportPage.stream);
}

// Text of a message in an element or an attribute.
void WriteHtmlText(const char *text)
{
    for (const char *c = text; *c != '\0'; ++c) {
        switch (*c) {
        case '<':
            fputs("&lt;", reportPage.stream);
            break;
        case '>':
            fputs("&gt;", reportPage.stream);
            break;
        case '&':
            fputs("&amp;", reportPage.stream);
            break;
        case '"':
            fputs("&quot;", reportPage.stream);
            break;
        default:
            putc(*c, reportPage.stream);
        }
    }
}

static void WriteRings(const HtmlLevel &level)
{
    fputs("<g class=\"rings\">\n", reportPage.stream);
    for (int32_t k = 0; k < level.numProblems; ++k) {
        const HtmlProblem &problem = level.problems[k];
        if (problem.thing < 0)
            continue;
        const HtmlThing &thing = level.things[problem.thing];
        fprintf(reportPage.stream, "<circle data-problem=\"%d\" class=\"%s\" cx=\"%d\" cy=\"%d\" r=\"%d\"><title>", k,
                problem.error ? "error" : "warning", thing.x, -thing.y, ringRadius);
        WriteHtmlText(problem.check);
        fputs(": ", reportPage.stream);
        WriteHtmlText(problem.text);
        fputs("</title></circle>\n", reportPage.stream);
    }
    fputs("</g>\n", reportPage.stream);
}

void WriteLevelMap(const HtmlLevel &level)
{
    fputs("<svg class=\"map\" preserveAspectRatio=\"xMidYMid meet\"", reportPage.stream);
    WriteViewBox(level);
    fprintf(reportPage.stream, " role=\"img\" aria-label=\"map of %s\">\n", level.name);
    WriteLines(level, true);
    WriteLines(level, false);
    fputs("<g class=\"things\">\n", reportPage.stream);
    for (int32_t i = 0; i < level.numThings; ++i)
        WriteMarker(level.things[i], i);
    fputs("</g>\n", reportPage.stream);
    WriteRings(level);
    fputs("</svg>\n", reportPage.stream);
}
