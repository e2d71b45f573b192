// SPDX-License-Identifier: GPL-2.0-or-later
// The decimal conversion shared by every reader of numbers.
#ifndef MOLV_DRIVER_DECIMAL_H
#define MOLV_DRIVER_DECIMAL_H

#include <cstdint>

// Called by the command lines and the thing file reader; cannot fail. Skips
// white space (0x09 to 0x0D and 0x20), takes an optional sign and the decimal
// digits that follow; no digits give 0. Only the low 16 bits count, read as a
// signed number. When end is given it receives the position just after the
// last digit, or text itself when there was no number.
int16_t ConvertDecimal(const char *text, const char **end = nullptr);

#endif
