// What the machine grants this process: the cores it may run on and, under a limit on its
// address space, what each thread's malloc arena costs.
#pragma once

namespace machine {

/// The cores of the process's CPU affinity mask, at least 1; the machine's count where the mask
/// cannot be read.
unsigned usableCores();

/// Under a limit on the address space (ulimit -v), caps glibc's malloc arenas, which reserve
/// 64 MiB each, one per thread by default, so that those of `threads` threads take at most a
/// sixteenth of the limit (at least one arena); without a limit it does nothing. Called before
/// the threads start.
void capMallocArenasForThreads(unsigned threads);

}  // namespace machine
