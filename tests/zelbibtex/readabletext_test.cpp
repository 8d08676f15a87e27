// Tests of field text as people read it.
#include "zelbibtex/readabletext.h"

#include <gtest/gtest.h>

#include <string>

#include "zelbibtex/base.h"

namespace zelbib {
namespace {

TEST(ReadableTextTest, ReadsAccentsAndSpecialLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\\'E}va  Nord", "Éva Nord"},
      // Every word is read on its own: a lone accent command stays.
      {"\\v{S}imon Kova\\v c", "Šimon Kova\\v c"},
      {"\\\"{\\i} \\'\\j \\.I", "ï ȷ İ"},
      {"\\L{}ukasz {{\\o}} x\\ss \\AE{} \\aa", "Łukasz ø xß Æ å"},
      // An accent without a letter after it in its word stays, one without a composed letter goes.
      {"\\'e\\' \\v{x} \\'{}", "é\\' x"},
      {"\\textsc{Ivo} {\\sc Ivo}", "Ivo Ivo"},
      {"Caf\xE9 M\xC3\xBCller", "Caf\xE9 M\xC3\xBCller"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(readableText(input), expected);
  }
  EXPECT_THROW(readableText("{unbalanced"), parsing_error);
}

// Name words read as TeX reads them: inside braces an accent command at the end of a word takes
// the next word's first letter, and a discretionary hyphen is no letter at any depth.
TEST(ReadableTextTest, ReadsNameWordsAsTeXDoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Fran{\\c c}ois", "François"},
      {"Old{\\v r}ich", "Oldřich"},
      {"Old{\\v{r}}ich", "Oldřich"},
      {"{\\' E}va", "Éva"},
      {"Ra{\\' \\i}l", "Raíl"},
      {"{\\\" o \\' e}", "ö é"},
      {"Ko\\-ło\\-dziej\\-ska", "Kołodziejska"},
      {"Ko\\-{\\l}o\\-dziej", "Kołodziej"},
      {"{Ko{\\-}ło}", "Koło"},
      // Only a letter the accent composes with is taken; other commands take nothing.
      {"{\\c 1}", "\\c 1"},
      {"{\\v x}", "\\v x"},
      {"{\\TeX x}", "TeX x"},
      // Outside braces the words stay apart, as the name splitter has already cut them.
      {"\\c c", "\\c c"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(readableText(input), expected);
  }
}

// What a reader sees on the page for commands that are no letters; unknown ones stay as written.
TEST(ReadableTextTest, ReadsSymbolsLogosAndSwitches) {
  const std::pair<std::string, std::string> cases[] = {
      {"Hill \\& Dale", "Hill & Dale"},
      {"50\\% \\$5 \\#1 a\\_b", "50% $5 #1 a_b"},
      {"ACM\\slash{}SIGGRAPH \\TeX{}book", "ACM/SIGGRAPH TeXbook"},
      {"The Errors of \\TeX", "The Errors of TeX"},
      {"{\\LaTeX} and \\BibTeX{} in \\TUB", "LaTeX and BibTeX in TUGboat"},
      // The grammar reads digits into a command's name.
      {"{\\LaTeX3} team", "LaTeX3 team"},
      {"{\\rm trad.} {\\em it\\/} x\\relax y", "trad. it x y"},
      {"Christina A. L.\\ Thiele", "Christina A. L. Thiele"},
      {"\\raise x \\ifmmode", "\\raise x \\ifmmode"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(readableText(input), expected);
  }
}

// Accents some databases write for both modes: text mode's branch is the one read.
TEST(ReadableTextTest, TakesTheTextModeBranch) {
  const std::pair<std::string, std::string> cases[] = {
      {"Antu\\ifmmode \\check{s}\\else \\v{s}\\fi{}ek", "Antu\\v{s}{}ek"},
      {"\\ifmmode \\check{C}\\else \\v{C}\\fi{}i\\ifmmode \\check{z}\\else \\v{z}\\fi{}ek",
       "\\v{C}{}i\\v{z}{}ek"},
      {"a\\ifmmode x\\fi b", "ab"},
      {"{\\ifmmode {a\\else} b\\else c\\fi}", "{c}"},
      // Choices that do not close, or nest another conditional, stay as written.
      {"a\\ifmmode x\\else y", "a\\ifmmode x\\else y"},
      {"{a\\ifmmode x} \\fi", "{a\\ifmmode x} \\fi"},
      {"\\ifmmode \\ifx a\\fi\\fi", "\\ifmmode \\ifx a\\fi\\fi"},
      {"\\ifmmodex \\fi", "\\ifmmodex \\fi"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(textModeBranches(input), expected);
  }
  EXPECT_EQ(readableText("Dra\\ifmmode \\check{s}\\else \\v{s}\\fi{}ar"), "Drašar");
}

}  // namespace
}  // namespace zelbib
