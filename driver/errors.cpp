// SPDX-License-Identifier: GPL-2.0-or-later
// ProgramError, MustAlloc and the process end that both of them rely on.
#include "driver/driver.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#ifdef MOLV_FUZZING
// The fuzz harness must survive the failure path, so a fuzz build hands the
// end of the process to it instead of exiting (fuzz/fuzz_support.cpp).
[[noreturn]] void FuzzEndProcess(int code);
void *FuzzAllocate(size_t size);
#endif

void EndProcess(int code)
{
    fflush(stdout);
#ifdef MOLV_FUZZING
    FuzzEndProcess(code);
#else
    exit(code);
#endif
}

void ProgramError(const char *format, ...)
{
    va_list arguments;
    fputs("Program Error: *** ", stdout);
    va_start(arguments, format);
    vfprintf(stdout, format, arguments);
    va_end(arguments);
    fputs(" ***\n", stdout);
    EndProcess(exitProgramError);
}

void *MustAlloc(size_t size)
{
    // malloc(0) may hand out a block on this host; the program's rule is that
    // such a request gets none.
    if (size == 0)
        ProgramError("out of memory");
#ifdef MOLV_FUZZING
    void *block = FuzzAllocate(size);
#else
    void *block = malloc(size);
#endif
    if (block == nullptr)
        ProgramError("out of memory");
    return block;
}
