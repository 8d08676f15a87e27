// The bibliography file model: macros, preamble, stored entries and the exception type.
#include "zelbibtex/file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using zelbib::Entry;
using zelbib::File;
using zelbib::ValuePart;

TEST(FileTest, StringTextLooksUpExactNames) {
  File f;
  // With true as second argument an unknown macro gives an empty text; with false it throws a
  // range_error whose message is just the name.
  EXPECT_EQ(f.stringText("jan", true), "");
  try {
    f.stringText("jan", false);
    FAIL() << "no range_error";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "jan");
  }

  std::vector<ValuePart> parts = {ValuePart(zelbib::Quoted, "A "),
                                  ValuePart(zelbib::String, "jan")};
  // defineString keeps the name as spelled, so "full" is not found below.
  f.defineString("Full", parts.begin(), parts.end());
  // jan was not defined when Full was.
  EXPECT_EQ(f.stringText("Full", false), "A ");
  EXPECT_EQ(f.stringText("full", true), "");

  std::vector<ValuePart> none;
  // Defining a name again replaces its parts. A macro with no parts still counts as defined: its
  // text is empty and the strict lookup does not throw.
  f.defineString("Full", none.begin(), none.end());
  EXPECT_EQ(f.stringText("Full", false), "");
  EXPECT_TRUE(f.strings().at("Full").empty());
}

TEST(FileTest, AddToStringFoldsTheName) {
  File f;
  // Unlike defineString, addToString files the macro under the lower-case name and appends to what
  // is there: "Jan" and "uary" make "January". Lookups do not fold, so "Jan" itself stays unknown.
  f.addToString("Jan", ValuePart(zelbib::Braced, "Jan"));
  f.addToString("JAN", ValuePart(zelbib::Braced, "uary"));
  EXPECT_EQ(f.stringText("jan", false), "January");
  EXPECT_EQ(f.stringText("Jan", true), "");
  EXPECT_EQ(f.strings().size(), 1u);
}

TEST(FileTest, PreambleComponentsStartOnNewlineOrWhenEmpty) {
  File f;
  // The flag asks for a new component. The first call starts one anyway because there is none, b
  // joins it, and c opens the second, which gives sizes 2 and 1. The text runs over both, and the
  // String part contributes its own name, b.
  f.addToPreamble(ValuePart(zelbib::Braced, "a"), false);
  f.addToPreamble(ValuePart(zelbib::String, "b"), false);
  f.addToPreamble(ValuePart(zelbib::Quoted, "c"), true);
  ASSERT_EQ(f.preambleComponents().size(), 2u);
  EXPECT_EQ(f.preambleComponents()[0].size(), 2u);
  EXPECT_EQ(f.preamble(), "abc");
  f.clearPreamble();
  EXPECT_EQ(f.preamble(), "");
}

TEST(FileTest, StoredEntriesAreCopiesThatExpandMacros) {
  File f;
  f.addToString("jan", ValuePart(zelbib::Braced, "January"));
  Entry e("misc", "k", 4);
  e.addField("month", 5) << ValuePart(zelbib::Quoted, "A ") << ValuePart(zelbib::String, "jan")
                         << ValuePart(zelbib::Braced, " B");
  e.setComment("before");
  // addEntry stores a copy and returns a pointer to it inside the file. The later changes to e
  // must not reach that copy, and the pointer must not be used once the entries are cleared.
  zelbib::FileEntry* stored = f.addEntry(e);
  e.setComment("changed");
  e.field("month").clear();

  ASSERT_EQ(f.entries().size(), 1u);
  EXPECT_EQ(stored, &f.entries()[0]);
  EXPECT_EQ(stored->comment(), "before");
  EXPECT_EQ(stored->line(), 4);
  // The stored copy belongs to a file, so its macro part finds a text: "A " + "January" + " B". On
  // a free entry the same part would render empty.
  EXPECT_EQ(stored->field("month").value(), "A January B");
  EXPECT_EQ(e.field("month").value(), "");
  // A macro defined after the entry still expands.
  f.addToString("later", ValuePart(zelbib::Number, "7"));
  stored->addField("day", 6) << ValuePart(zelbib::String, "later");
  EXPECT_EQ(f.entries()[0].field("day").value(), "7");

  f.clearEntries();
  EXPECT_TRUE(f.entries().empty());
}

// A stored entry's fields live in the file's storage; what is copied or moved out must not.
TEST(FileTest, EntriesTakenOutOfAFileOutliveIt) {
  // Declared before the file's block so that the entries are still read after f is destroyed.
  std::vector<Entry> taken;
  Entry assigned;
  {
    File f;
    Entry e("misc", "k", 1);
    for (const char* name : {"title", "Author", "year"})
      e.addField(name, 2) << ValuePart(zelbib::Braced, zelbib::lowerCased(name) + " of k");
    zelbib::FileEntry* stored = f.addEntry(e);
    // Three ways out of the file are covered: a copy, a move construction and a move assignment,
    // each from its own stored entry. All become plain Entry objects, which have to own their
    // fields.
    taken.push_back(*stored);
    taken.push_back(std::move(*f.addEntry(e)));
    assigned = std::move(*f.addEntry(e));
    // This one remains a FileEntry and is declared after f, so it is destroyed before the file.
    zelbib::FileEntry twice(std::move(*stored));
    EXPECT_EQ(twice.field("year").value(), "year of k");
    // Storage given back by cleared entries serves new ones.
    f.clearEntries();
    f.addEntry(e)->addField("note", 3) << ValuePart(zelbib::Braced, "n");
    // Three fields come from e and the fourth is note.
    EXPECT_EQ(f.entries()[0].fields().size(), 4u);
  }
  taken.push_back(std::move(assigned));
  for (const Entry& e : taken) {
    EXPECT_EQ(e.type(), "misc");
    ASSERT_EQ(e.fields().size(), 3u);
    EXPECT_EQ(e.field("author").value(), "author of k");
    EXPECT_EQ(e.field("author")->name(), "Author");
    EXPECT_EQ(e.field("title")->valueParts().size(), 1u);
  }
}

// The constructor used decides isInline(): with a message alone any location is part of the text,
// and the file name and numbers stay empty and 0. With separate values what() is only the message,
// so whoever prints it must add the place.
TEST(ParsingErrorTest, CarriesTheLocationOnlyWhenGiven) {
  zelbib::parsing_error alone("file.bib:3:4: bad");
  EXPECT_TRUE(alone.isInline());
  EXPECT_STREQ(alone.what(), "file.bib:3:4: bad");
  EXPECT_EQ(alone.fileName(), "");
  EXPECT_EQ(alone.line(), 0u);
  EXPECT_EQ(alone.column(), 0u);

  zelbib::parsing_error located("file.bib", "bad", 3, 4);
  EXPECT_FALSE(located.isInline());
  EXPECT_STREQ(located.what(), "bad");
  EXPECT_EQ(located.fileName(), "file.bib");
  EXPECT_EQ(located.line(), 3u);
  EXPECT_EQ(located.column(), 4u);
}

}  // namespace
