// The cores the process may use.
#include "norvane/layout/fm3/parallel.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace nrv {
namespace fm3 {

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

}  // namespace fm3
}  // namespace nrv
