// How many threads the import may run on, and what they cost under a memory limit.
#include "workers.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace importbibtex {

unsigned usableCores() {
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0)
    return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)));
}

void fitMallocArenas(unsigned threads) {
  rlimit address{};
  if (getrlimit(RLIMIT_AS, &address) != 0 || address.rlim_cur == RLIM_INFINITY) return;
  // One arena of 64 MiB for each 16 times 64 MiB of the limit.
  const rlim_t arenas = address.rlim_cur / (rlim_t(16) << 26);
  mallopt(M_ARENA_MAX, static_cast<int>(std::clamp<rlim_t>(arenas, 1, std::max(1u, threads))));
}

}  // namespace importbibtex
