// Command-line texts as parameter values.
#include "norvane/cli/parameters.h"

#include <cctype>

#include "norvane/cli/status.h"
#include "norvane/graph/valuetext.h"
#include "norvane/plugin/stringcollection.h"

namespace nrv {
namespace cli {
namespace {

// Lower case, "&" as the word "and", one space between words.
std::string looseChoice(const std::string& text) {
  // "Authors  &  Papers" becomes "authors and papers": runs of spaces end a word once, since
  // endWord() ignores an empty word.
  std::string out, word;
  auto endWord = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += ' ';
    // Only an "&" standing alone is replaced, so "R&D" becomes "r&d".
    out += word == "&" ? "and" : word;
    word.clear();
  };
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)))
      endWord();
    else
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The last word has no space behind it to end it.
  endWord();
  return out;
}

std::string choiceList(const std::vector<std::string>& choices) {
  std::string list;
  for (const std::string& c : choices) list += (list.empty() ? "\"" : ", \"") + c + "\"";
  return list;
}

// Stores `text` as a value of the parameter's kind; false when it is none.
bool setParameter(DataSet& data, const ParameterDescription& d, const std::string& text,
                  std::string& problem) {
  // The argument's type picks the kind to parse, and its value is just a place to parse into.
  // Nothing is stored when the text does not fit.
  auto store = [&](auto value) {
    if (!fromText(text, value)) {
      problem = "\"" + text + "\" is not a value of kind " + d.typeName + " for \"" + d.name + "\"";
      return false;
    }
    data.set(d.name, value);
    return true;
  };
  if (d.typeName == "StringCollection") {
    // The declared default of such a parameter is its list of choices, so the collection built
    // from it supplies the entries to match against.
    StringCollection choices(d.defaultValue);
    int index = choiceIndex(choices.entries(), text);
    if (index < 0) {
      problem = "\"" + text + "\" is not a choice of \"" + d.name + "\" (" +
                choiceList(choices.entries()) + ")";
      return false;
    }
    choices.setCurrent(static_cast<unsigned>(index));
    data.set(d.name, choices);
    return true;
  }
  if (d.typeName == ParameterTypeName<std::vector<std::string>>::value) {
    // Each assignment adds one text; the empty default is the empty list.
    std::vector<std::string> list;
    // Reads back what earlier assignments stored, so that this text is added to them. An empty
    // text adds nothing, but the parameter is still set.
    data.get(d.name, list);
    if (!text.empty()) list.push_back(text);
    data.set(d.name, list);
    return true;
  }
  if (d.typeName == "int") return store(0);
  if (d.typeName == "double") return store(0.0);
  if (d.typeName == "bool") return store(false);
  if (d.typeName == "color") return store(Color());
  if (d.typeName == "unsigned int") {
    // Read as a signed number so that "-1" is refused. The cast below would turn it into a huge
    // count.
    int v = 0;
    if (!fromText(text, v) || v < 0) {
      problem = "\"" + text + "\" is not a value of kind unsigned int for \"" + d.name + "\"";
      return false;
    }
    data.set(d.name, static_cast<unsigned>(v));
    return true;
  }
  // A kind not named above is stored as plain text, without a check.
  data.set(d.name, text);
  return true;
}

}  // namespace

// An exact match wins before the loose comparison starts. With the choices "A & B" and "a and b",
// the text "a and b" gives 1, but "A AND B" fits both loosely and gives -1.
int choiceIndex(const std::vector<std::string>& choices, const std::string& text) {
  for (size_t k = 0; k < choices.size(); ++k)
    if (choices[k] == text) return static_cast<int>(k);
  const std::string loose = looseChoice(text);
  int found = -1;
  for (size_t k = 0; k < choices.size(); ++k) {
    if (looseChoice(choices[k]) != loose) continue;
    if (found >= 0) return -1;
    found = static_cast<int>(k);
  }
  return found;
}

DataSet parameterSet(const WithParameter& plugin, const std::string& pluginName,
                     const std::vector<std::string>& assignments) {
  DataSet data;
  std::string problem;
  // The results are ignored on purpose: a default that does not parse leaves its parameter unset.
  // For a StringCollection the default is the whole list, so its first entry is passed as the
  // choice.
  for (const ParameterDescription& d : plugin.getParameters())
    setParameter(
        data, d,
        d.typeName == "StringCollection" ? StringCollection(d.defaultValue).at(0) : d.defaultValue,
        problem);
  for (const std::string& a : assignments) {
    // Split at the first "=", so a value may contain more of them: "a=b=c" sets a to "b=c".
    size_t eq = a.find('=');
    if (eq == std::string::npos) throw UsageError("expected PARAMETER=VALUE, got \"" + a + "\"");
    const ParameterDescription* d = plugin.getParameter(a.substr(0, eq));
    if (d == nullptr)
      throw UsageError("\"" + pluginName + "\" has no parameter \"" + a.substr(0, eq) + "\"");
    // Assignments are applied in order, so a later value replaces an earlier one, except for lists
    // of texts, which grow.
    if (!setParameter(data, *d, a.substr(eq + 1), problem)) throw UsageError(problem);
  }
  return data;
}

}  // namespace cli
}  // namespace nrv
