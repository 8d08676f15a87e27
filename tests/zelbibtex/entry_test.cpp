// Entries, fields and field handles.
#include "zelbibtex/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zelbib::Entry;
using zelbib::FieldHandle;
using zelbib::ValuePart;

// Checks how an Entry files its fields under lower-cased names and how a FieldHandle reads,
// creates, extends and walks them. A handle may name a field that does not exist yet: reading its
// value gives empty text, and adding a part creates the field. The last tests check that names,
// parts and line numbers survive copies, moves and assignments. Each test builds its own entries
// in memory and shares no state with the others.
TEST(EntryTest, NewEntryTakesItsKeyAsSortKey) {
  Entry e("article", "velt2014", 3);
  EXPECT_EQ(e.type(), "article");
  EXPECT_EQ(e.key(), "velt2014");
  EXPECT_EQ(e.sortKey(), "velt2014");
  EXPECT_EQ(e.line(), 3);
  EXPECT_EQ(e.comment(), "");
  EXPECT_TRUE(e.fields().empty());

  Entry copy = e;
  // An empty sort key stays empty rather than falling back to the key, and the copy made before
  // keeps its own.
  e.setSortKey("");
  EXPECT_EQ(e.sortKey(), "");
  EXPECT_EQ(copy.sortKey(), "velt2014");
  // Differs from the key, so the move is seen to carry the sort key along and not to derive it
  // from the key again.
  copy.setSortKey("Velt, 2014");
  Entry moved = std::move(copy);
  EXPECT_EQ(moved.sortKey(), "Velt, 2014");
  EXPECT_EQ(moved.key(), "velt2014");
}

TEST(EntryTest, AddFieldFilesUnderLowerCaseAndKeepsTheFirstField) {
  Entry e("misc", "k", 1);
  FieldHandle h = e.addField("Year", 12);
  // The handle gives the lower-cased name the field is filed under; the field itself keeps the
  // spelling it was added with.
  EXPECT_EQ(h.name(), "year");
  EXPECT_FALSE(h.isMissing());
  EXPECT_EQ(h->name(), "Year");
  EXPECT_EQ(h->line(), 12);
  h << ValuePart(zelbib::Number, "1999");

  FieldHandle again = e.addField("YEAR", 20);
  EXPECT_EQ(again->name(), "Year");
  EXPECT_EQ(again->line(), 12);
  ASSERT_EQ(again->valueParts().size(), 1u);
  EXPECT_EQ(e.fields().size(), 1u);

  // Bytes outside A-Z are not folded.
  EXPECT_EQ(e.addField("\xC3\x89T\xC3\xA9", 2).name(), "\xC3\x89t\xC3\xA9");
}

TEST(EntryTest, LookupsDoNotFoldCase) {
  Entry e("misc", "k", 1);
  e.addField("Year", 1);
  // Only addField folds case. hasField and field take the name as given, so callers must pass it
  // in lower case.
  EXPECT_FALSE(e.hasField("Year"));
  EXPECT_TRUE(e.field("Year").isMissing());
  EXPECT_TRUE(e.hasField("year"));
  EXPECT_FALSE(e.field("year").isMissing());
}

TEST(EntryTest, MissingHandleRendersEmptyAndCreatesItsFieldOnAdd) {
  Entry e("misc", "k", 1);
  FieldHandle h = e.field("author");
  EXPECT_TRUE(h.isMissing());
  // True although the field is missing: the handle still stands for a name in an entry. Use
  // isMissing to ask whether the field exists.
  EXPECT_TRUE(static_cast<bool>(h));
  EXPECT_EQ(h.name(), "author");
  EXPECT_EQ(h.entry(), &e);
  EXPECT_EQ(h.value(), "");
  // Clearing a missing field must not create it.
  h.clear();
  EXPECT_FALSE(e.hasField("author"));

  h << ValuePart(zelbib::Quoted, "Velt");
  EXPECT_FALSE(h.isMissing());
  // The << operator takes no line, so a field it creates has -1; add and append are given one.
  EXPECT_EQ(h->line(), -1);
  EXPECT_EQ(h.value(), "Velt");
  EXPECT_EQ(e.field("author").value(), "Velt");

  FieldHandle title = e.field("title");
  title.add(ValuePart(zelbib::Braced, "T"), 7);
  EXPECT_EQ(e.field("title")->line(), 7);

  std::vector<ValuePart> parts = {ValuePart(zelbib::Braced, "a"), ValuePart(zelbib::Number, "1")};
  e.field("note").append(parts.begin(), parts.end(), 9);
  // Parts are joined with nothing between them.
  EXPECT_EQ(e.field("note").value(), "a1");
  EXPECT_EQ(e.field("note")->line(), 9);

  e.field("note").clear();
  // Clearing drops the parts but keeps the field, so an empty field and a missing one remain
  // distinct.
  EXPECT_TRUE(e.hasField("note"));
  EXPECT_EQ(e.field("note").value(), "");
}

TEST(EntryTest, MacroPartsRenderEmptyOnAFreeEntry) {
  Entry e("misc", "k", 1);
  e.addField("month", 1) << ValuePart(zelbib::Quoted, "A") << ValuePart(zelbib::String, "jan")
                         << ValuePart(zelbib::Braced, "B");
  // The jan part adds nothing to the value and does not stop the parts after it.
  EXPECT_EQ(e.field("month").value(), "AB");
}

TEST(EntryTest, IterationVisitsFieldsInKeyOrderThenTurnsNull) {
  Entry e("misc", "k", 1);
  FieldHandle none = e.firstField();
  // A null handle, unlike one for a missing field, is false and has no entry.
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_EQ(none.name(), "{null}");
  EXPECT_EQ(none.entry(), nullptr);

  e.addField("year", 1);
  e.addField("author", 2);
  e.addField("type", 3);
  std::vector<std::string> names;
  for (FieldHandle h = e.firstField(); h; h.next()) names.push_back(h.name());
  // Sorted by name, not in the order of adding, which was year, author, type.
  EXPECT_EQ(names, (std::vector<std::string>{"author", "type", "year"}));

  FieldHandle h = e.firstField();
  ++h;
  ++h;
  // The third step goes past the last of three fields, and the handle turns null.
  ++h;
  EXPECT_FALSE(static_cast<bool>(h));
  EXPECT_EQ(h.name(), "{null}");
}

TEST(EntryTest, LongestFieldNamePrefersTheFirstAmongEquals) {
  Entry e("misc", "k", 1);
  EXPECT_EQ(e.longestFieldName(), "");
  e.addField("year", 1);
  e.addField("type", 1);
  // Both names have four letters; type wins as the first in key order, although year was added
  // first.
  EXPECT_EQ(e.longestFieldName(), "type");
  e.addField("author", 1);
  EXPECT_EQ(e.longestFieldName(), "author");
}

// Names are shared with keys where they can be; every copy, move and assignment keeps them.
TEST(EntryTest, FieldNamesSurviveCopiesMovesAndTheirOriginals) {
  // Covers a name equal to its key, names that differ from it in case, long and short ones, and
  // the empty name. Lower-cased they must stay distinct, or the size check below fails.
  const std::vector<std::string> names = {"journal", "Author", "AVeryLongFieldNameOfManyBytes",
                                          "averylongfieldnameinlowercase", ""};
  std::vector<Entry> entries(4);
  std::vector<zelbib::Field> fields(3);
  {
    // The scope ends the originals before the checks, so the names must not depend on them.
    Entry e("misc", "k", 1);
    for (const std::string& n : names) e.addField(n, 2) << ValuePart(zelbib::Braced, n);
    Entry moved(e);
    entries[0] = e;
    entries[1] = Entry(e);
    entries[2] = std::move(moved);
    entries[3] = entries[2];
    entries[3] = entries[3];
    zelbib::Field f = e.fields().at("author");
    fields[0] = f;
    fields[1] = std::move(f);
    fields[2] = zelbib::Field(e.fields().at(""));
    fields[2] = fields[2];
  }
  for (const Entry& e : entries) {
    ASSERT_EQ(e.fields().size(), names.size());
    for (const std::string& n : names) EXPECT_EQ(e.fields().at(zelbib::lowerCased(n)).name(), n);
  }
  EXPECT_EQ(fields[0].name(), "Author");
  EXPECT_EQ(fields[1].name(), "Author");
  EXPECT_EQ(fields[1].valueParts().size(), 1u);
  EXPECT_EQ(fields[2].name(), "");
  EXPECT_EQ(zelbib::Field("Some Name", 4).name(), "Some Name");
  EXPECT_EQ(zelbib::Field("Some Name", 4).line(), 4);
  EXPECT_EQ(zelbib::Field().name(), "");
  EXPECT_EQ(zelbib::Field().line(), -1);
}

// One part is held in place and more on the heap: each count must survive copies, moves and
// assignments across the two kinds of storage, and clearing must allow the field to grow again.
TEST(EntryTest, FieldPartsSurviveCopiesMovesAndAssignmentsAtEveryCount) {
  auto contents = [](const zelbib::Field& f) {
    std::vector<std::string> out;
    for (const ValuePart& p : f.valueParts()) out.push_back(p.content());
    return out;
  };
  for (std::size_t n : {0u, 1u, 2u, 3u, 9u}) {
    SCOPED_TRACE(n);
    Entry e("misc", "k", 1);
    FieldHandle h = e.addField("note", 1);
    std::vector<std::string> want;
    for (std::size_t i = 0; i < n; ++i) {
      // The index makes each part distinct, so a lost or reordered one shows up.
      want.push_back("a part long enough to need heap storage " + std::to_string(i));
      h << ValuePart(zelbib::Quoted, want.back());
    }
    // Refers to the field inside e, so the checks after h.clear() see the same field the handle
    // changes.
    const zelbib::Field& f = e.fields().at("note");
    ASSERT_EQ(f.valueParts().size(), n);
    EXPECT_EQ(f.valueParts().empty(), n == 0);
    if (n != 0) {
      EXPECT_EQ(f.valueParts().front().content(), want[0]);
      EXPECT_EQ(f.valueParts()[n - 1].content(), want[n - 1]);
    }

    // The line is kept beside the parts, so every copy, move and clear must carry it along.
    EXPECT_EQ(f.line(), 1);
    zelbib::Field copy(f);
    EXPECT_EQ(contents(copy), want);
    EXPECT_EQ(copy.line(), 1);
    zelbib::Field moved(std::move(copy));
    EXPECT_EQ(contents(moved), want);
    EXPECT_EQ(moved.line(), 1);
    for (std::size_t other : {0u, 1u, 4u}) {
      SCOPED_TRACE(other);
      Entry o("misc", "o", 1);
      FieldHandle oh = o.addField("note", 7);
      for (std::size_t i = 0; i < other; ++i) oh << ValuePart(zelbib::Braced, "x");
      zelbib::Field target = o.fields().at("note");
      target = f;
      EXPECT_EQ(contents(target), want);
      EXPECT_EQ(target.line(), 1);
      zelbib::Field source = o.fields().at("note");
      target = std::move(source);
      EXPECT_EQ(target.valueParts().size(), other);
      EXPECT_EQ(target.line(), 7);
      target = target;
      EXPECT_EQ(target.valueParts().size(), other);
      EXPECT_EQ(target.line(), 7);
    }
    Entry again(e);
    EXPECT_EQ(contents(again.fields().at("note")), want);

    h.clear();
    EXPECT_TRUE(f.valueParts().empty());
    EXPECT_EQ(f.line(), 1);
    h << ValuePart(zelbib::Number, "1") << ValuePart(zelbib::String, "jan");
    // Two parts are stored, but jan renders empty, so the second is checked by its type instead.
    EXPECT_EQ(h.value(), "1");
    EXPECT_EQ(f.valueParts()[1].type(), zelbib::String);
  }
}

}  // namespace
