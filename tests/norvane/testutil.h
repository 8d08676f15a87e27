// Helpers shared by the host's tests: scratch folders, running commands, sample graphs.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "norvane/graph/graph.h"
#include "scratchdir.h"
#include "shellquote.h"
#include "testfiles.h"

namespace nrv {
namespace testing {

using zbtest::ScratchDir;
using zbtest::shellQuote;
using zbtest::slurp;

/// Output and exit status of a shell command.
struct RunResult {
  int status;
  std::string out, err;
};

inline RunResult run(const std::string& command, const ScratchDir& dir) {
  std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  int raw = std::system((command + " >" + shellQuote(out) + " 2>" + shellQuote(err)).c_str());
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, slurp(out), slurp(err)};
}

/// Switches the C locale to one with a decimal comma, as a GUI host does with the user's locale,
/// for the life of the object; active() is false when the system lacks such a locale.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if (std::setlocale(LC_ALL, name) != nullptr) {
        active_ = std::localeconv()->decimal_point[0] == ',';
        if (active_) return;
      }
    std::setlocale(LC_ALL, previous_.c_str());
  }
  ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

inline bool commandWorks(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// Texts that break naive writers: markup, quotes, controls, bytes outside UTF-8.
inline const std::string& hostileText() {
  static const std::string text =
      "<b>&amp; \"quoted\" 'single'</b> ]]> \x01\x1b tab\tnew\nline back\\slash "
      "\xff bad \xc3( caf\xc3\xa9 \xe2\x82\xac";
  return text;
}

/// A graph with every property kind, gaps in both id ranges, a self-loop, parallel edges and
/// hostile texts in values and in a property name.
inline void buildSample(Graph& g) {
  std::vector<node> n;
  g.addNodes(6, n);
  g.delNode(n[2]);
  edge a = g.addEdge(n[0], n[1]);
  edge gap = g.addEdge(n[1], n[3]);
  edge b = g.addEdge(n[1], n[3]);
  edge c = g.addEdge(n[1], n[3]);  // parallel
  edge loop = g.addEdge(n[4], n[4]);
  g.addEdge(n[5], n[0]);
  g.delEdge(gap);
  auto* label = g.getProperty<StringProperty>("viewLabel");
  label->setNodeValue(n[0], hostileText());
  label->setNodeValue(n[1], "Ann Author");
  label->setNodeValue(n[3], "");
  label->setNodeValue(n[4], "Loop");
  label->setEdgeValue(a, "edge label");
  g.getProperty<IntegerProperty>("year")->setAllNodeValue(1900);
  g.getProperty<IntegerProperty>("year")->setNodeValue(n[1], 2014);
  g.getProperty<IntegerProperty>("year")->setEdgeValue(b, -5);
  g.getProperty<DoubleProperty>("weight")->setNodeValue(n[3], 2.5);
  g.getProperty<BooleanProperty>("from Kevra")->setNodeValue(n[1], true);
  g.getProperty<ColorProperty>("viewColor")->setNodeValue(n[1], Color::Beige);
  g.getProperty<ColorProperty>("viewColor")->setEdgeValue(c, Color(1, 2, 3, 4));
  g.getProperty<ColorProperty>("highlight")->setNodeValue(n[3], Color::Aquamarine);
  auto* layout = g.getProperty<LayoutProperty>("viewLayout");
  for (node x : g.nodes()) layout->setNodeValue(x, Coord(x.id * 10.f, x.id % 2 * 7.5f, 0));
  g.getProperty<IntegerVectorProperty>("Kevra authors")->setNodeValue(n[1], {0, 2});
  g.getProperty<StringVectorProperty>("Kevra teams")
      ->setNodeValue(n[1], {"TeamA", "Team, \"B\"", hostileText()});
  g.getProperty<StringProperty>("name <&\">")->setNodeValue(n[5], "odd name");
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(n[4], ":/test/texture.png");
  g.getProperty<IntegerProperty>("viewLabelPosition")->setAllNodeValue(2);
  g.getProperty<IntegerProperty>("viewShape")->setNodeValue(n[5], 0);
  // A name that readers of GEXF and GraphML use for something of their own.
  g.getProperty<StringProperty>("key")->setEdgeValue(b, "doe2014");
  g.getProperty<StringProperty>("key")->setNodeValue(n[1], "ann");
  (void)loop;
}

}  // namespace testing
}  // namespace nrv
