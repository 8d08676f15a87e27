// Value stores in their sparse and dense forms, against a plain map, and shared texts.
#include "norvane/graph/valuestore.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"

namespace nrv {
namespace {

// One write: `value` for `id`, or a reset when `reset` is set.
struct Write {
  unsigned id;
  // Zero stands for the default; the text store gets its own default text in that case.
  int value;
  // When set, the value is ignored and the id is reset instead of written.
  bool reset = false;
};

std::vector<Write> ascending(unsigned from, unsigned to, unsigned step) {
  std::vector<Write> w;
  // Values run from 1 to 97 and are thus never the default: id 96 gets 97 and id 97 starts again
  // at 1. The upper end of the range is excluded.
  for (unsigned id = from; id < to; id += step) w.push_back({id, static_cast<int>(id % 97) + 1});
  return w;
}

std::vector<Write> descending(unsigned from, unsigned to, unsigned step) {
  // Reversing keeps the same ids and values, so the steps are still counted from the lower end: 3
  // to 10000 by 50 starts at 9953 and ends at 3.
  std::vector<Write> w = ascending(from, to, step);
  return std::vector<Write>(w.rbegin(), w.rend());
}

std::vector<Write> scattered(unsigned bound, unsigned count) {
  std::vector<Write> w;
  // The fixed seed gives the same ids on each run. The multiplication wraps, which is well defined
  // for unsigned numbers, and the shift takes the better mixed high bits. Ids may repeat, so later
  // writes can overwrite earlier ones.
  unsigned long long seed = 7;
  for (unsigned k = 0; k < count; ++k) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const unsigned id = static_cast<unsigned>((seed >> 33) % bound);
    // Every fifth write gives the default back, every seventh resets.
    w.push_back({id, k % 5 == 0 ? 0 : static_cast<int>(k), k % 7 == 0});
  }
  return w;
}

// The model must hold non-default values only; an id missing from it is expected to read as the
// default.
template <class T>
void expectSame(const ValueStore<T>& store, const std::map<unsigned, T>& model, unsigned bound,
                const T& def) {
  // Ascending reads take the store's shortcut, the others its search.
  std::vector<unsigned> order;
  for (unsigned id = 0; id < bound + 3; ++id) order.push_back(id);
  // A large prime step makes the reads jump back and forth: with a bound of 10000 they go 0, 7919,
  // 5835. The three extra ids check reads past the bound.
  for (unsigned k = 0; k < bound + 3; ++k) order.push_back((k * 7919u) % (bound + 3));
  for (unsigned id : order) {
    auto it = model.find(id);
    const T& want = it == model.end() ? def : it->second;
    // Stops at the first wrong id, since one broken store could otherwise report thousands of
    // failures.
    if (store.get(id, def) != want) {
      ADD_FAILURE() << "id " << id;
      return;
    }
  }
  std::map<unsigned, T> seen;
  unsigned last = 0;
  bool first = true;
  store.forEach(def, [&](unsigned id, const T& v) {
    // The flag is needed because the first id may be 0, which is not greater than the starting
    // value of last.
    EXPECT_TRUE(first || id > last) << "ids out of order at " << id;
    first = false;
    last = id;
    // The walk may also hand out cells that hold the default, so these are skipped before
    // comparing with the model.
    if (!(v == def)) seen[id] = v;
  });
  EXPECT_EQ(seen, model);
}

TEST(ValueStoreTest, EveryWritePatternReadsLikeAMap) {
  struct Case {
    const char* name;
    unsigned bound;
    std::vector<Write> writes;
    // Expected form after all writes; it is checked on the integer store only.
    bool dense;
  };
  // The form depends on more than the number of values. The long descending case makes 2500 writes
  // over one id in 40 and still turns dense, while 200 descending writes stay sparse. In the last
  // case ids reach 299 with a bound of 10, and those past 12 are checked through the walk alone.
  const Case cases[] = {
      {"few ascending stay sparse", 10000, ascending(5, 10000, 100), false},
      {"many ascending turn dense", 10000, ascending(0, 10000, 2), true},
      {"few descending stay sparse", 10000, descending(3, 10000, 50), false},
      {"long out-of-order tail turns dense", 100000, descending(0, 100000, 40), true},
      {"scattered with defaults and resets", 5000, scattered(5000, 3000), true},
      {"scattered rare", 100000, scattered(100000, 400), false},
      {"ids beyond the bound", 10, ascending(0, 300, 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValueStore<int> numbers;
    ValueStore<std::string> texts;
    std::map<unsigned, int> numberModel;
    std::map<unsigned, std::string> textModel;
    // A default that is not the empty string shows that the store uses the default it is given.
    const std::string noText = "none";
    for (const Write& w : c.writes) {
      const std::string text = w.value == 0 ? noText : "value " + std::to_string(w.value);
      if (w.reset) {
        numbers.reset(w.id, 0);
        texts.reset(w.id, noText);
      } else {
        numbers.set(w.id, w.value, 0, c.bound);
        texts.set(w.id, text, noText, c.bound);
      }
      // Writing the default counts the same as a reset: the id must disappear from the model in
      // both cases.
      if (w.reset || w.value == 0) {
        numberModel.erase(w.id);
        textModel.erase(w.id);
      } else {
        numberModel[w.id] = w.value;
        textModel[w.id] = text;
      }
    }
    expectSame(numbers, numberModel, c.bound, 0);
    expectSame(texts, textModel, c.bound, noText);
    EXPECT_EQ(numbers.isDense(), c.dense);
    // Clearing must drop the values and also return the store to its sparse form, whatever it had
    // become.
    numbers.clear();
    texts.clear();
    expectSame(numbers, {}, c.bound, 0);
    expectSame(texts, {}, c.bound, noText);
    EXPECT_FALSE(numbers.isDense());
  }
}

TEST(ValueStoreTest, ValueReadFromTheStoreSurvivesItsGrowth) {
  // A small bound makes the store dense at once and grow; a large one keeps it sparse.
  for (unsigned bound : {4u, 100000u}) {
    SCOPED_TRACE(bound);
    ValueStore<std::vector<int>> lists;
    ValueStore<std::string> texts;
    const std::vector<int> list(50, 7);
    lists.set(0, list, {}, bound);
    texts.set(0, std::string(40, 'x'), "", bound);
    // Each write below may move the cells the value was read from.
    for (unsigned id = 1; id < 200; ++id) {
      // The value is passed straight from get to set on the same store, so set must not lose it if
      // its cells move before the value is stored.
      lists.set(id, lists.get(id - 1, {}), {}, bound);
      texts.set(id, texts.get(id - 1, ""), "", bound);
    }
    EXPECT_EQ(lists.isDense(), bound == 4);
    // Each id takes its value from the one before, so a value damaged at any step would be carried
    // on to id 199.
    EXPECT_EQ(lists.get(199, {}), list);
    EXPECT_EQ(texts.get(199, ""), std::string(40, 'x'));
  }
}

TEST(ValueStoreTest, RepeatedTextsAreHeldOnceAndStayApart) {
  ValueStore<std::string> texts;
  const std::string ack = "Nelson H. F. Beebe, University of Utah, Salt Lake City";
  for (unsigned id = 0; id < 100; ++id) {
    texts.set(id, ack, "", 1000);
    texts.set(id + 1000, "title " + std::to_string(id), "", 2000);
  }
  // Comparing addresses, not contents, shows that equal texts share one place while different
  // titles have their own.
  EXPECT_EQ(&texts.get(0, ""), &texts.get(99, ""));
  EXPECT_NE(&texts.get(1000, ""), &texts.get(1001, ""));
  // Changing one holder leaves the others.
  texts.set(50, "other", "", 1000);
  EXPECT_EQ(texts.get(50, ""), "other");
  EXPECT_EQ(texts.get(49, ""), ack);
  EXPECT_EQ(texts.get(51, ""), ack);
  texts.reset(51, "");
  EXPECT_EQ(texts.get(51, ""), "");
  EXPECT_EQ(texts.get(52, ""), ack);
}

TEST(ValueStoreTest, TextsNobodySharesMoveToCellsOfTheirOwn) {
  struct Case {
    const char* name;
    std::function<std::string(unsigned)> text;
    // Whether the store should still be sharing texts after 3000 writes.
    bool sharing;
  };
  const Case cases[] = {
      {"one long text again and again", [](unsigned) { return std::string(60, 'a'); }, true},
      {"a few journals in turn",
       [](unsigned i) { return "Journal of Things, volume " + std::to_string(i % 5); }, true},
      {"every text new", [](unsigned i) { return "Author " + std::to_string(i); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValueStore<std::string> texts;
    for (unsigned id = 0; id < 3000; ++id) texts.set(id, c.text(id), "", 3000);
    EXPECT_EQ(texts.isSharing(), c.sharing);
    // Leaving the shared form moves the texts, so all of them are read again to check that none
    // was lost or mixed up.
    for (unsigned id = 0; id < 3000; ++id) {
      if (texts.get(id, "") != c.text(id)) {
        ADD_FAILURE() << "id " << id;
        break;
      }
    }
    // A cleared store starts sharing again, even after texts that did not repeat had made it stop.
    texts.clear();
    EXPECT_TRUE(texts.isSharing());
  }
}

// The same graph contents with values placed sparse or dense behave alike through the API.
TEST(ValueStoreTest, PropertiesBehaveAlikeSparseAndDense) {
  for (unsigned valued : {4u, 900u}) {
    SCOPED_TRACE(std::to_string(valued) + " of 1000 nodes valued");
    Graph g;
    std::vector<node> n;
    g.addNodes(1000, n);
    auto* label = g.getProperty<StringProperty>("viewLabel");
    auto* year = g.getProperty<IntegerProperty>("year");
    for (unsigned i = 0; i < valued; ++i) {
      // Four labels repeat over the nodes, whereas the years are all different, so both repeated
      // and distinct values are covered.
      label->setNodeValue(n[i], "node " + std::to_string(i % 4));
      year->setNodeValue(n[i], 1990 + static_cast<int>(i));
    }
    EXPECT_EQ(label->numberOfNonDefaultValuatedNodes(), valued);
    g.delNode(n[1]);
    // Two labels are now gone, one by deletion and one by writing the default, but only the
    // deletion affects the years: hence minus 2 for labels and minus 1 for years.
    label->setNodeValue(n[valued - 1], "");
    EXPECT_EQ(label->numberOfNonDefaultValuatedNodes(), valued - 2);
    EXPECT_EQ(year->numberOfNonDefaultValuatedNodes(), valued - 1);
    EXPECT_EQ(label->getNodeValue(n[1]), "");
    EXPECT_EQ(label->getNodeValue(n[0]), "node 0");
    EXPECT_EQ(label->getNodeValue(n[2]), "node 2");
    EXPECT_EQ(label->getNodeValue(n[valued - 1]), "");
    // This is the first node that was not given a year, just past the valued ones.
    EXPECT_EQ(year->getNodeValue(n[valued]), 0);

    StringProperty copy(&g);
    copy.copy(*label);
    // The copy must own its values: the change may not show in the original, and its count stays
    // the same because node 0 already had a label.
    copy.setNodeValue(n[0], "changed");
    EXPECT_EQ(label->getNodeValue(n[0]), "node 0");
    EXPECT_EQ(copy.numberOfNonDefaultValuatedNodes(), valued - 2);

    label->setAllNodeValue("all");
    node later = g.addNode();
    EXPECT_EQ(label->getNodeValue(n[0]), "all");
    EXPECT_EQ(label->getNodeValue(later), "all");
    EXPECT_EQ(label->numberOfNonDefaultValuatedNodes(), 0u);
    // Writing to a node made after the default changed must store a value for it alone.
    label->setNodeValue(later, "last");
    EXPECT_EQ(label->numberOfNonDefaultValuatedNodes(), 1u);
    // With 4 valued nodes, n[3] is the one blanked before the copy was made; with 900 it still has
    // its label. Setting all labels of the original has not reached the copy.
    EXPECT_EQ(copy.getNodeValue(n[3]), valued > 4 ? "node 3" : "");
  }
}

}  // namespace
}  // namespace nrv
