#include "machine/cores.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace machine {

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // More CPUs than a cpu_set_t holds, or no affinity call: the machine's count will do.
  return std::max(1u, std::thread::hardware_concurrency());
}

void capMallocArenasForThreads(unsigned threads) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  // 15 threads would otherwise reserve about 1 GiB whatever they allocate.
  constexpr rlim_t kArenaReservation = rlim_t(64) << 20;
  const rlim_t affordable = limit.rlim_cur / (16 * kArenaReservation);
  const int arenas = static_cast<int>(std::max<rlim_t>(1, std::min<rlim_t>(threads, affordable)));
  mallopt(M_ARENA_MAX, arenas);
}

}  // namespace machine
