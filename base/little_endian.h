// SPDX-License-Identifier: GPL-2.0-or-later
// Little-endian numbers in memory, the byte order of every number in a WAD.
#ifndef MOLV_BASE_LITTLE_ENDIAN_H
#define MOLV_BASE_LITTLE_ENDIAN_H

#include <cstdint>

// Read and written byte by byte, so that a file means the same on a host of
// either byte order and at any alignment. None of them can fail.

// The 16-bit number at bytes, 0 to 65535.
inline uint16_t LittleShort(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The 32-bit number at bytes, as two's complement.
inline int32_t LittleLong(const uint8_t *bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The low 16 bits of value into the two bytes at at.
inline void PutLittleShort(uint8_t *at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The low 32 bits of value into the four bytes at at.
inline void PutLittleLong(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

#endif
