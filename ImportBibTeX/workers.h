// How many threads the import may run on, and what they cost under a memory limit.
#pragma once

namespace importbibtex {

/// The cores of the process's CPU affinity mask, at least 1: what "threads" = 0 asks for.
unsigned usableCores();

/// Under a limit on the address space (ulimit -v), keeps glibc from reserving a malloc arena
/// of 64 MiB for each of `threads` threads beyond a sixteenth of that limit; else nothing.
void fitMallocArenas(unsigned threads);

}  // namespace importbibtex
