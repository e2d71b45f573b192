// SPDX-License-Identifier: GPL-2.0-or-later
// ProgramError, and MustAlloc with the chain of its blocks that ReleaseAllBlocks gives back.
#include "base/errors.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every block MustAlloc hands out stays linked into this chain, so the blocks
// the program stops using (a deleted thing, a discarded list) stay reachable
// until the process ends instead of showing up as leaks; only a harness that
// runs the program many times in one process gives them back.
struct BlockHeader {
    BlockHeader *next;
    alignas(std::max_align_t) unsigned char data[1];
};

static BlockHeader *allocatedBlocks = nullptr;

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
    constexpr size_t headerSize = offsetof(BlockHeader, data);
    BlockHeader *block = nullptr;
    if (size <= SIZE_MAX - headerSize)
        block = static_cast<BlockHeader *>(malloc(headerSize + size));
    if (block == nullptr)
        ProgramError("out of memory");
    block->next = allocatedBlocks;
    allocatedBlocks = block;
    return reinterpret_cast<unsigned char *>(block) + headerSize;
}

void ReleaseAllBlocks()
{
    while (allocatedBlocks != nullptr) {
        BlockHeader *next = allocatedBlocks->next;
        free(allocatedBlocks);
        allocatedBlocks = next;
    }
}
