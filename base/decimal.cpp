// SPDX-License-Identifier: GPL-2.0-or-later
// The decimal conversion used by the command line and the thing extract file.
#include "base/decimal.h"

int16_t ConvertDecimal(const char *text, const char **end)
{
    const char *p = text;
    while (*p == ' ' || (*p >= 0x09 && *p <= 0x0D))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only the low 16 bits of the result count, so the sum is kept modulo
    // 2^16 as it grows; no length of digits can overflow it.
    uint16_t value = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9') {
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
        ++p;
    }
    if (p == digits) {
        if (end != nullptr)
            *end = text;
        return 0;
    }
    if (negative)
        value = static_cast<uint16_t>(0u - value);
    if (end != nullptr)
        *end = p;
    return static_cast<int16_t>(value);
}
