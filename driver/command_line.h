// SPDX-License-Identifier: GPL-2.0-or-later
// What the command lines of molv and grix share: the banner, the check of game
// and level, and the lines their usage texts have in common.
#ifndef MOLV_DRIVER_COMMAND_LINE_H
#define MOLV_DRIVER_COMMAND_LINE_H

// Called first by molv and grix: prints the two banner lines, naming the
// program by title and saying what it does by summary. Cannot fail.
void PrintBanner(const char *title, const char *summary);

// Called by the command lines of molv and grix: converts game and level into
// runSettings and checks their ranges. A value out of range prints "Invalid
// game value." or "Invalid level value." and a blank line, and returns false,
// leaving the usage text to the caller.
bool CheckGameAndLevel(const char *gameText, const char *levelText);

// Called by the usage texts of molv and grix: prints the lines that explain
// the arguments both programs take, WAD, game and level. Cannot fail.
void PrintWadGameAndLevel();

// Called at the end of the usage texts of molv and grix: prints title and the
// four commands that edit a level's things, and ends the process with exit
// code 10.
[[noreturn]] void EndUsage(const char *title);

#endif
