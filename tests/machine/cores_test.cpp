// The cores the process may use, and the malloc arenas its threads may reserve under a limit.
#include "machine/cores.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The CPUs of the calling thread's mask, in order.
std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

TEST(UsableCores, FollowTheAffinityMask) {
  const std::vector<int> all = allowedCpus();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(machine::usableCores(), all.size());
  // A narrower mask, as `taskset` or a container gives, counts only its own cores.
  for (std::size_t wanted : {std::size_t(1), std::size_t(2), all.size()}) {
    if (wanted > all.size()) continue;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t k = 0; k < wanted; ++k) CPU_SET(all[k], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(machine::usableCores(), wanted);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZB_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZB_OWN_ALLOCATOR 1
#endif
#endif

// The address space the process has reserved, in KiB.
long reservedKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 7, "VmSize:") == 0) return std::strtol(line.c_str() + 7, nullptr, 10);
  return -1;
}

// Starts `threads` threads that each allocate a little and wait until all have; returns what
// that reserved, in MiB, or -1 when it could not be measured.
long reservedByThreads(unsigned threads) {
  std::mutex m;
  std::condition_variable cv;
  unsigned ready = 0;
  bool release = false;
  const long before = reservedKiB();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      void* volatile p = std::malloc(100);  // volatile: kept although unused
      std::unique_lock<std::mutex> lock(m);
      ++ready;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      std::free(p);
    });
  long after = -1;
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready == threads; });
    after = reservedKiB();
    release = true;
    cv.notify_all();
  }
  for (std::thread& t : pool) t.join();
  return before < 0 || after < 0 ? -1 : (after - before) / 1024;
}

// In a child process, so that the limit and the cap stay there: 15 threads under a limit of
// 4 GiB may have 4 arenas of 64 MiB, not 15 (about 1 GiB); their stacks take 8 MiB each.
TEST(MallocArenas, AreCappedUnderAnAddressSpaceLimit) {
#ifdef ZB_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator has no glibc arenas";
#else
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(4) << 30;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    machine::capMallocArenasForThreads(15);
    const long mib = reservedByThreads(15);
    _exit(mib < 0 ? 3 : mib < 15 * 8 + 6 * 64 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the threads reserved an arena each";
#endif
}

}  // namespace
