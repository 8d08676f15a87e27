// Field text as people read it: TeX accents and special letters in UTF-8, braces left out.
#include "zelbibtex/readabletext.h"

#include "zelbibtex/directtext.h"
#include "zelbibtex/textaccess.h"
#include "zelbibtex/textcursor.h"

namespace zelbib {

namespace {

// Commands that print a symbol, a logo or nothing (font switches, \relax, the italic correction),
// as a reader sees them on the page.
struct CommandText {
  const char* command;
  const char* text;
};

const CommandText kCommandTexts[] = {
    {"&", "&"},
    {"%", "%"},
    {"$", "$"},
    {"#", "#"},
    {"_", "_"},
    {"slash", "/"},
    {"/", ""},
    {"relax", ""},
    {"ldots", "…"},
    {"dots", "…"},
    {"S", "§"},
    {"copyright", "©"},
    {"rm", ""},
    {"bf", ""},
    {"it", ""},
    {"sl", ""},
    {"sc", ""},
    {"sf", ""},
    {"tt", ""},
    {"em", ""},
    {"sltt", ""},
    {"normalfont", ""},
    {"upshape", ""},
    {"itshape", ""},
    {"bfseries", ""},
    {"scshape", ""},
    {"mdseries", ""},
    {"TeX", "TeX"},
    {"LaTeX", "LaTeX"},
    {"LaTeXe", "LaTeX2e"},
    {"LaTeX3", "LaTeX3"},
    {"BibTeX", "BibTeX"},
    {"AmS", "AMS"},
    {"AMS", "AMS"},
    {"METAFONT", "METAFONT"},
    {"MF", "METAFONT"},
    {"MP", "MetaPost"},
    {"ConTeXt", "ConTeXt"},
    {"XeTeX", "XeTeX"},
    {"LuaTeX", "LuaTeX"},
    {"eTeX", "e-TeX"},
    {"pdfTeX", "pdfTeX"},
    {"TUB", "TUGboat"},
};

const char* commandText(const std::string& command) {
  for (const CommandText& c : kCommandTexts)
    if (command == c.command) return c.text;
  return nullptr;
}

// Writes out the commands of kCommandTexts as their letters before the accents are translated,
// which drops every command it cannot pair with a letter after it (`\TeX{}`, `\$5`).
void spellOutCommands(Text& text) {
  for (Word* w : TextAccess::words(text)) {
    std::vector<Letter*>& letters = TextAccess::letters(*w);
    for (std::size_t k = 0; k < letters.size(); ++k) {
      if (PseudoLetter* group = dynamic_cast<PseudoLetter*>(letters[k])) {
        spellOutCommands(TextAccess::nested(*group));
        continue;
      }
      const TokenLetter* command = letters[k]->asToken();
      const char* spelled = command != nullptr ? commandText(command->token()) : nullptr;
      if (spelled == nullptr) continue;
      std::vector<Letter*> replacement;
      for (const char* c = spelled; *c != '\0'; ++c) replacement.push_back(new SingleLetter(*c));
      delete letters[k];
      letters.erase(letters.begin() + static_cast<std::ptrdiff_t>(k));
      letters.insert(letters.begin() + static_cast<std::ptrdiff_t>(k), replacement.begin(),
                     replacement.end());
      k += replacement.size();
      --k;
    }
  }
}

void appendReadable(const Text& text, std::string& out) {
  bool separate = false;
  for (const Word* w : text.words()) {
    // A word that reads as nothing (a font switch) leaves no double blank.
    const std::size_t mark = out.size();
    if (separate) out += ' ';
    const std::size_t start = out.size();
    const auto& letters = w->letters();
    for (std::size_t k = 0; k < letters.size(); ++k) {
      const Letter* l = letters[k];
      if (const SingleLetter* single = l->asSingle()) {
        // A backslash ending a word is a control space: the blank after it is there already.
        if (single->character() == '\\' && k + 1 == letters.size()) continue;
        out += single->character();
      } else if (const TokenLetter* command = l->asToken()) {
        const char* letter = specialLetter(command->token());
        if (command->token() == "-") {
          // A discretionary hyphen is a place to break, not a letter.
        } else if (letter != nullptr) {
          out += letter;
        } else {
          out += '\\';
          out += command->token();
        }
      } else {
        appendReadable(*l->asPseudo()->text(), out);
      }
    }
    if (out.size() == start)
      out.resize(mark);
    else
      separate = true;
  }
}

// Text that the grammar reads as one word of single letters reads and renders as itself.
bool isPlainWord(const std::string& s) {
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 3 || b == '\\' || b == '{' || b == '}' || b == ' ' || b == '\t' || b == '\n' ||
        b == '\r')
      return false;
  }
  return true;
}

// The control word at `at` (a backslash and letters), or "" for a control symbol or none.
std::string controlWord(const std::string& s, std::size_t at) {
  if (at >= s.size() || s[at] != '\\') return "";
  std::size_t end = at + 1;
  while (end < s.size() && detail::isAsciiLetter(static_cast<unsigned char>(s[end]))) ++end;
  return s.substr(at + 1, end - at - 1);
}

// Past the control word of `length` letters at `at` and the blanks TeX skips after it.
std::size_t pastControlWord(const std::string& s, std::size_t at, std::size_t length) {
  std::size_t end = at + 1 + length;
  while (end < s.size() && (s[end] == ' ' || s[end] == '\t' || s[end] == '\n')) ++end;
  return end;
}

}  // namespace

std::string textModeBranches(const std::string& fieldText) {
  if (fieldText.find("\\ifmmode") == std::string::npos) return fieldText;
  std::string out;
  std::size_t at = 0;
  while (at < fieldText.size()) {
    const std::size_t open = fieldText.find("\\ifmmode", at);
    if (open == std::string::npos || controlWord(fieldText, open) != "ifmmode") {
      const std::size_t upTo = open == std::string::npos ? fieldText.size() : open + 1;
      out.append(fieldText, at, upTo - at);
      at = upTo;
      continue;
    }
    // Finds \else and \fi at the depth of \ifmmode; another \if… is not followed.
    std::size_t elseAt = std::string::npos, fiAt = std::string::npos;
    int depth = 0;
    for (std::size_t k = pastControlWord(fieldText, open, 7); k < fieldText.size(); ++k) {
      const char c = fieldText[k];
      if (c == '{') ++depth;
      if (c == '}' && --depth < 0) break;
      if (c != '\\') continue;
      const std::string word = controlWord(fieldText, k);
      if (word.empty()) {
        ++k;  // a control symbol such as \{ is no brace
        continue;
      }
      if (depth == 0 && word == "else" && elseAt == std::string::npos) elseAt = k;
      if (depth == 0 && word == "fi") {
        fiAt = k;
        break;
      }
      if (word.compare(0, 2, "if") == 0) break;
      k += word.size();
    }
    if (fiAt == std::string::npos) {
      out.append(fieldText, at, open + 1 - at);
      at = open + 1;
      continue;
    }
    out.append(fieldText, at, open - at);
    if (elseAt != std::string::npos) {
      const std::size_t branch = pastControlWord(fieldText, elseAt, 4);
      out.append(fieldText, branch, fiAt - branch);
    }
    at = pastControlWord(fieldText, fiAt, 2);
  }
  return out;
}

std::string readableContent(const Text& text) {
  std::string out;
  appendReadable(text, out);
  return out;
}

std::string readableText(const std::string& fieldText) {
  if (isPlainWord(fieldText)) return fieldText;
  const std::string chosen = textModeBranches(fieldText);
  Text text;
  if (!detail::readTextDirectly(chosen, text)) text.readFrom(chosen, "");
  spellOutCommands(text);
  text.translate(unicodeaccents());
  return readableContent(text);
}

}  // namespace zelbib
