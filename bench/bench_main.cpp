// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point of molv-bench: opens the headless screen, loads the levels and runs the benchmarks.
//
//   molv-bench [--work-dir DIR] [--frame-hashes] [benchmark options...]
#include "bench/bench.h"
#include "editor/editor.h"

#include <benchmark/benchmark.h>

#include <cstring>

std::string benchWorkDir = ".";

int main(int argc, char **argv)
{
    bool printHashes = false;
    // Our own options first; the rest goes to the benchmark library.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--frame-hashes") == 0)
            printHashes = true;
        else if (strcmp(argv[i], "--work-dir") == 0 && i + 1 < argc)
            benchWorkDir = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    OpenDisplay();
    LoadBenchLevels();
    if (printHashes) {
        PrintFrameHashes();
        return 0;
    }
    RegisterDrawBenchmarks();
    RegisterFileBenchmarks();
    RegisterCheckBenchmarks();
    RegisterWadCheckBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
