// SPDX-License-Identifier: GPL-2.0-or-later
// The lines molv and grix print that many tests expect: the banners and the
// failure line.
#ifndef MOLV_TESTS_TEXTS_H
#define MOLV_TESTS_TEXTS_H

#include <string>

// What each program prints first, blank line included. Inline, so that a
// test's own constants may be built from them.
inline const std::string molvBanner =
    "Varnholt, ver 2.00, Thing Editor.\n"
    "Places the things of one DOOM level; free software under the GPL.\n\n";
inline const std::string grixBanner =
    "Varnholt, ver 2.00, Thing Extractor.\n"
    "Extracts and includes the things of a DOOM level; free software under the GPL.\n\n";

// The one line a failure prints before exit code 20.
inline std::string ProgramErrorLine(const std::string &message)
{
    return "Program Error: *** " + message + " ***\n";
}

#endif
