// Field text as people read it: TeX accents and special letters in UTF-8, braces left out.
#include "zelbibtex/readabletext.h"

#include "zelbibtex/directtext.h"

namespace zelbib {

namespace {

void appendReadable(const Text& text, std::string& out) {
  bool firstWord = true;
  for (const Word* w : text.words()) {
    if (!firstWord) out += ' ';
    firstWord = false;
    for (const Letter* l : w->letters()) {
      if (const SingleLetter* single = l->asSingle()) {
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

}  // namespace

std::string readableContent(const Text& text) {
  std::string out;
  appendReadable(text, out);
  return out;
}

std::string readableText(const std::string& fieldText) {
  if (isPlainWord(fieldText)) return fieldText;
  Text text;
  if (!detail::readTextDirectly(fieldText, text)) text.readFrom(fieldText, "");
  text.translate(unicodeaccents());
  return readableContent(text);
}

}  // namespace zelbib
