// Registration of the FM^3 layout and the translation between the graph store and the FM^3 core.
#include "norvane/layout/fm3layout.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/layout/fm3/multilevel.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"

namespace nrv {

namespace {
constexpr const char* kUnitEdgeLength = "unit edge length";
constexpr const char* kSeed = "seed";
constexpr const char* kThreads = "threads";
// The core's defaults are the parameters' defaults.
const fm3::Options kDefaults;

// Atomic because a host thread may set it while layouts start on others. Each layout reads it once
// at its start, so a change reaches only layouts begun later.
std::atomic<unsigned> processThreads{0};

// Node ids may have gaps; the core wants 0 .. n-1.
struct CoreInput {
  // The order is the key to everything that follows: the core's node i is nodes[i], and its
  // position comes back as positions[i].
  std::vector<node> nodes;
  std::vector<std::pair<unsigned, unsigned>> edges;
};

CoreInput coreInputOf(const Graph& graph) {
  CoreInput in;
  in.nodes = graph.nodes();
  // Maps a node id to its place in `nodes`. With ids 2, 5 and 9 the entries index[2], index[5] and
  // index[9] become 0, 1 and 2, so an edge from 9 to 2 reaches the core as (2, 0). The entries of
  // unused ids stay 0 and are not read, since edges end at nodes of the graph.
  std::vector<unsigned> index(graph.nodeIdBound(), 0);
  for (unsigned i = 0; i < in.nodes.size(); ++i) index[in.nodes[i].id] = i;
  in.edges.reserve(graph.numberOfEdges());
  for (edge e : graph.edges())
    in.edges.emplace_back(index[graph.source(e).id], index[graph.target(e).id]);
  return in;
}

enum class Outcome { Done, Failed, Halted };

std::string haltedMessage(ProgressState answer) {
  return answer == ProgressState::Stop ? "the layout was stopped before every node had a position"
                                       : "the layout was cancelled";
}

// Halted: the progress answered Cancel or Stop. `error` says why it is not Done.
Outcome layOut(const CoreInput& in, const fm3::Options& options, std::vector<fm3::Point>& positions,
               std::string& error, const std::function<ProgressState(int, int)>& progress) {
  // Kept outside the callback because the core is told only whether to go on; the message below
  // needs to know whether the answer was Stop or Cancel.
  ProgressState answer = ProgressState::Continue;
  try {
    if (fm3::MultilevelLayout(options).call(static_cast<unsigned>(in.nodes.size()), in.edges,
                                            positions, [&](int step, int max) {
                                              answer = progress(step, max);
                                              return answer == ProgressState::Continue;
                                            }))
      return Outcome::Done;
  } catch (const std::exception& e) {
    // Out of memory on a huge graph, chiefly: a failed layout, not a failed host.
    error = std::string("FM^3 layout failed: ") + e.what();
    return Outcome::Failed;
  }
  error = haltedMessage(answer);
  return Outcome::Halted;
}

void storePositions(const CoreInput& in, const std::vector<fm3::Point>& positions,
                    LayoutProperty& result) {
  // Needs one position per node, so it is called only after Outcome::Done. Coordinates narrow from
  // double to float here.
  for (unsigned i = 0; i < in.nodes.size(); ++i)
    result.setNodeValue(in.nodes[i], Coord(static_cast<float>(positions[i].x),
                                           static_cast<float>(positions[i].y), 0.0f));
}
}  // namespace

FM3Layout::FM3Layout(const PluginContext* context) : LayoutAlgorithm(context) {
  addInParameter<double>(kUnitEdgeLength, "Desired length of an edge.",
                         realText(kDefaults.unitEdgeLength), false);
  addInParameter<unsigned>(kSeed, "Seed of the random choices; one seed, one drawing.",
                           std::to_string(kDefaults.seed), false);
  addInParameter<unsigned>(kThreads,
                           "Threads of the layout; 0: the process's default, every core it may "
                           "use unless set otherwise. The drawing does not depend on it.",
                           "0", false);
}

void FM3Layout::setDefaultThreads(unsigned threads) { processThreads = threads; }
unsigned FM3Layout::defaultThreads() { return processThreads; }

std::string FM3Layout::name() const { return kName; }
std::string FM3Layout::author() const { return "Norvane layout team"; }
std::string FM3Layout::date() const { return "21/12/2026"; }
std::string FM3Layout::info() const {
  return "Fast Multipole Multilevel Method: a force-directed layout for large graphs";
}
std::string FM3Layout::release() const { return "1.0"; }

bool FM3Layout::check(std::string& errorMessage) {
  double unit = kDefaults.unitEdgeLength;
  // `unit` keeps the valid default when there is no data set or it lacks the parameter. The
  // condition is written as a negated "finite and positive" so that NaN is rejected along with
  // infinities, zero and negative values.
  if (dataSet != nullptr && dataSet->get(kUnitEdgeLength, unit) &&
      !(std::isfinite(unit) && unit > 0)) {
    errorMessage = "\"unit edge length\" must be a positive number, not " + realText(unit);
    return false;
  }
  return true;
}

bool FM3Layout::run() {
  fm3::Options options;
  unsigned threads = 0;
  if (dataSet != nullptr) {
    dataSet->get(kUnitEdgeLength, options.unitEdgeLength);
    unsigned seed = 1;
    if (dataSet->get(kSeed, seed)) options.seed = seed;
    dataSet->get(kThreads, threads);
  }
  // A 0 from both the parameter and the process default is passed on as 0.
  options.threads = threads != 0 ? threads : defaultThreads();
  const CoreInput input = coreInputOf(*graph);
  std::vector<fm3::Point> positions;
  PluginProgress* progress = pluginProgress;
  std::string error;
  const Outcome outcome = layOut(input, options, positions, error, [progress](int step, int max) {
    return progress == nullptr ? ProgressState::Continue : progress->progress(step, max);
  });
  if (outcome != Outcome::Done) {
    // A failure replaces whatever message the progress holds, while a halt keeps one that is
    // already there.
    if (progress != nullptr && (outcome == Outcome::Failed || progress->getError().empty()))
      progress->setError(error);
    return false;
  }
  storePositions(input, positions, *result);
  return true;
}

// State shared by the layout thread and store(). The mutex guards the report fields, `outcome` and
// `finished` while the thread runs; `input`, `positions` and `error` are written by the thread
// alone and read only after it is joined.
struct FM3LayoutAside::Job {
  CoreInput input;
  std::vector<fm3::Point> positions;
  std::string error;
  Outcome outcome = Outcome::Failed;
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;
  // Counts reports so that store() notices a new one even if its step repeats. Reports that arrive
  // while it is busy merge into the latest.
  std::uint64_t reports = 0;
  int step = 0, max = 0;  // the core's last report
  std::atomic<ProgressState> answer{ProgressState::Continue};
  std::thread thread;
};

FM3LayoutAside::FM3LayoutAside(const Graph& graph, std::shared_future<void> after)
    : job_(std::make_unique<Job>()) {
  Job& job = *job_;
  fm3::Options options;
  options.threads = FM3Layout::defaultThreads();
  options.yielding = true;
  // Lists made here, so that the thread only reads the graph, beside other readers.
  graph.nodes();
  graph.edges();
  // The thread holds a reference to the heap-allocated Job, not to this object, and a reference to
  // the graph, which must therefore outlive the thread.
  job.thread = std::thread([&job, &graph, options, after] {
    // A default-constructed future has no state to wait for. The wait goes in slices of 20 ms so
    // that a cancel from the destructor is noticed before `after` is ready.
    if (after.valid())
      while (after.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
             job.answer == ProgressState::Continue) {
      }
    job.input = coreInputOf(graph);
    const Outcome outcome =
        layOut(job.input, options, job.positions, job.error, [&job](int step, int max) {
          {
            std::lock_guard<std::mutex> lock(job.mutex);
            ++job.reports;
            job.step = step;
            job.max = max;
          }
          job.changed.notify_one();
          // The answer to some earlier report, as the core does not wait for store() to reply to
          // this one.
          return job.answer.load();
        });
    // Set under the lock so that store() cannot test `finished`, miss the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> lock(job.mutex);
    job.outcome = outcome;
    job.finished = true;
    job.changed.notify_one();
  });
}

FM3LayoutAside::~FM3LayoutAside() {
  if (job_ == nullptr) return;
  // Set before the join, which would otherwise wait for the whole layout.
  job_->answer = ProgressState::Cancel;
  job_->thread.join();
}

bool FM3LayoutAside::store(LayoutProperty& result, PluginProgress* progress, std::string& error) {
  Job& job = *job_;
  // The reports are passed on from this thread, since progress objects are not shared; an
  // answer other than Continue halts the layout even when it came after the last report.
  ProgressState halted = ProgressState::Continue;
  std::uint64_t shown = 0;
  std::unique_lock<std::mutex> lock(job.mutex);
  for (;;) {
    // Tested before `finished`, so the last report is still passed on when the layout ends while
    // progress->progress() is running.
    if (progress != nullptr && job.reports != shown) {
      shown = job.reports;
      const int step = job.step, max = job.max;
      // Released during the call, since the layout thread needs the mutex for its next report and
      // would stall behind a slow progress object.
      lock.unlock();
      const ProgressState answer = progress->progress(step, max);
      // The first answer other than Continue stands: a Cancel after a Stop changes neither the
      // message nor the job.
      if (answer != ProgressState::Continue && halted == ProgressState::Continue) {
        halted = answer;
        job.answer = answer;
      }
      lock.lock();
      continue;
    }
    if (job.finished) break;
    // Needs no predicate, because the loop tests both conditions again after every wake-up,
    // spurious ones included.
    job.changed.wait(lock);
  }
  lock.unlock();
  job.thread.join();
  Outcome outcome = job.outcome;
  error = job.error;
  if (outcome == Outcome::Done && halted != ProgressState::Continue) {
    outcome = Outcome::Halted;
    error = haltedMessage(halted);
  }
  // Moved out before the reset, which destroys the Job and leaves `job` dangling. The null job_
  // then tells the destructor that nothing is left to cancel or join.
  CoreInput input = std::move(job.input);
  std::vector<fm3::Point> positions = std::move(job.positions);
  job_.reset();
  if (outcome != Outcome::Done) {
    if (progress != nullptr && (outcome == Outcome::Failed || progress->getError().empty()))
      progress->setError(error);
    return false;
  }
  storePositions(input, positions, result);
  return true;
}

NRV_PLUGIN(FM3Layout)

}  // namespace nrv
