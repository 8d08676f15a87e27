// The host's layout algorithm: the FM^3 core applied to a graph of the store.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "norvane/plugin/algorithm.h"

namespace nrv {

class Graph;
class LayoutProperty;
class PluginProgress;

/// Places every node of the graph by the Fast Multipole Multilevel Method (S. Hachul and
/// M. Jünger, Graph Drawing 2004; see fm3/multilevel.h for the method, its options and its
/// running time, O(n log n + m)).
///
/// | parameter          | type         | default | meaning                              |
/// |--------------------|--------------|---------|--------------------------------------|
/// | "unit edge length" | double       | 10      | desired length of an edge            |
/// | "seed"             | unsigned int | 1       | seed of the random choices           |
/// | "threads"          | unsigned int | 0       | threads of the layout; 0: the default |
/// |                    |              |         | of the process (setDefaultThreads)   |
///
/// The drawing is the same with any number of threads.
///
/// Nodes get z = 0; edges keep their values (no bends). Progress goes to the progress object
/// in thousandths; when it answers Cancel or Stop, run() returns false and `result` is left as
/// it was. A graph without nodes is laid out trivially.
class FM3Layout : public LayoutAlgorithm {
 public:
  /// The name it is registered under, which plug-ins and the host ask for.
  static constexpr const char* kName = "FM^3 (OGDF)";

  explicit FM3Layout(const PluginContext* context);
  std::string name() const override;
  std::string author() const override;
  std::string date() const override;
  std::string info() const override;
  std::string release() const override;
  /// Rejects a unit edge length that is not a positive finite number.
  bool check(std::string& errorMessage) override;
  bool run() override;

  /// The threads of every layout whose "threads" is 0 or unset, as for the layouts that
  /// imports run; 0, the initial value, means every core the process may use.
  static void setDefaultThreads(unsigned threads);
  static unsigned defaultThreads();
};

/// The FM^3 layout of a graph, computed on a thread of its own with the registered algorithm's
/// defaults (the same positions), so that other work goes on beside it. That thread reads the
/// graph's nodes and edges, which must not change until store() is called (or this goes); its
/// properties may. Its threads take only the cores that other work leaves until store() waits
/// for it. With `after`, it begins once that is ready: memory being freed, say, that it would
/// add to.
class FM3LayoutAside {
 public:
  explicit FM3LayoutAside(const Graph& graph, std::shared_future<void> after = {});
  ~FM3LayoutAside();  // cancels it when store() was never called
  FM3LayoutAside(const FM3LayoutAside&) = delete;
  FM3LayoutAside& operator=(const FM3LayoutAside&) = delete;

  /// Waits for the positions, passing the layout's reports on to `progress` (whose answer may
  /// cancel or stop it), and stores them in `result`, a property of a graph with the nodes the
  /// layout was made of. False, `result` untouched, with a one-line `error` (also set on
  /// `progress`, as run() does) when the layout failed or was halted. Called once.
  bool store(LayoutProperty& result, PluginProgress* progress, std::string& error);

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

}  // namespace nrv
