// SPDX-License-Identifier: GPL-2.0-or-later
// A program of the build with a planted fault that only a memory checker
// sees: its output depends on heap bytes it never wrote.
#include <cstdio>
#include <cstdlib>

// The fault is the point: the compiler's warning of it stays quiet here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

int main()
{
    // malloc, not new: the block must come back unwritten, and neither
    // AddressSanitizer nor UndefinedBehaviorSanitizer looks at what it holds,
    // so that the program ends with 0 in every build but under memcheck.
    unsigned char *block = static_cast<unsigned char *>(malloc(64));
    if (block == nullptr)
        return 1;
    int high = 0;
    for (int i = 0; i < 64; ++i)
        high += block[i] > 127;
    printf("%s\n", high > 32 ? "mostly high" : "mostly low");
    free(block);
    return 0;
}
