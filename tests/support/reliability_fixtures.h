// SPDX-License-Identifier: GPL-2.0-or-later
// What the reliability tests of files share: a command run as a list, and
// the room of E1M1 with many things that their saves write.
#ifndef MOLV_TESTS_SUPPORT_RELIABILITY_FIXTURES_H
#define MOLV_TESTS_SUPPORT_RELIABILITY_FIXTURES_H

#include "tests/support/process.h"
#include "tests/support/wad_fixture.h"

#include <string>
#include <vector>

// The program command[0] with the rest as its arguments.
inline RunResult RunCommand(const std::vector<std::string> &command, const RunOptions &options = {})
{
    return RunProgram(command[0], {command.begin() + 1, command.end()}, options);
}

// n things away from the centre of the room, so that Ins at the centre is
// taken; the first is player 1's start, so that the level would start (and
// grix writes a WAD of it).
inline std::vector<std::vector<int>> ManyThings(int n)
{
    std::vector<std::vector<int>> things;
    for (int i = 0; i < n; ++i)
        things.push_back({200 + 10 * (i % 100), 200 + 10 * (i / 100), 90, i == 0 ? 1 : 3001, 7});
    return things;
}

// A square room of E1M1 around the origin.
inline std::vector<FixtureLump> Room()
{
    return SimpleLevel("E1M1", {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}},
                       {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{0, 0, 90, 1, 7}});
}

#endif
