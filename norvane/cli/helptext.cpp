// HTML help texts as plain text.
#include "norvane/cli/helptext.h"

#include <cctype>
#include <sstream>

namespace nrv {
namespace cli {
namespace {

// Mark the end of a table cell and a continued cell value until lines are tidied.
const char kCellEnd = '\x01';
const char kIndent = '\x02';

// Lower-cases byte by byte, so the result is as long as its input and an offset found in one is
// valid in the other; htmlToText() relies on this. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Takes the name without its "&" and ";". A name not listed is written back with both, so it stays
// visible; "nbsp" becomes a plain space and collapses with its neighbours later.
void appendEntity(const std::string& name, std::string& out) {
  if (name == "amp")
    out += '&';
  else if (name == "lt")
    out += '<';
  else if (name == "gt")
    out += '>';
  else if (name == "quot")
    out += '"';
  else if (name == "apos" || name == "#39")
    out += '\'';
  else if (name == "nbsp")
    out += ' ';
  else
    out += "&" + name + ";";
}

}  // namespace

// Works in two passes: tags first become line breaks and marker bytes, then each line is tidied
// and its markers spelled out. A row of the cells "type" and "int" is "type", kCellEnd, "int",
// kCellEnd, newline after the first pass and "type: int" after the second.
std::string htmlToText(const std::string& html) {
  const std::string lowered = lower(html);
  std::string text;
  unsigned cellsClosed = 0;  // in the current table row
  size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      size_t end = html.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = lowered.substr(i + 1, end - i - 1);
      // The search starts at 1 so that the slash of a closing tag stays in the name: "/td" is kept
      // whole, while "br/" gives "br".
      std::string name = tag.substr(0, tag.find_first_of(" \t\n/", 1));
      i = end + 1;
      if (name == "head" || name == "style" || name == "script") {
        // Skips the element's content as well as its tag; if it is never closed, the rest of the
        // text is dropped.
        size_t close = lowered.find("</" + name, i);
        size_t closeEnd = close == std::string::npos ? close : html.find('>', close);
        i = closeEnd == std::string::npos ? html.size() : closeEnd + 1;
      } else if (name == "tr") {
        cellsClosed = 0;
      } else if (name == "/td" || name == "/th") {
        ++cellsClosed;
        text += kCellEnd;
      } else if (name == "br") {
        text += '\n';
        // A break inside a value cell continues that value, indented under it.
        if (cellsClosed > 0) text += kIndent;
      } else if (name == "/tr" || name == "p" || name == "/p" || name == "/table" ||
                 name == "div" || name == "/div") {
        text += '\n';
      }
      continue;
    }
    if (c == '&') {
      size_t end = html.find(';', i);
      // Without a ";" at most 8 characters on, the "&" is ordinary text.
      if (end != std::string::npos && end - i <= 8) {
        appendEntity(html.substr(i + 1, end - i - 1), text);
        i = end + 1;
        continue;
      }
    }
    text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    ++i;
  }

  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line)) {
    bool indent = false;
    std::string tidy;
    for (char ch : line) {
      if (ch == kIndent) {
        indent = true;
      } else if (ch == kCellEnd) {
        // Separates a cell from the next; dropped after an empty cell.
        if (!tidy.empty()) tidy += kCellEnd;
      } else if (ch != ' ' || (!tidy.empty() && tidy.back() != ' ')) {
        tidy += ch;
      }
    }
    while (!tidy.empty() && (tidy.back() == ' ' || tidy.back() == kCellEnd)) tidy.pop_back();
    if (tidy.empty()) continue;
    std::string shown = indent ? "  " : "";
    // A space after a marker survived the tidying, so ":" is enough there; elsewhere ": " supplies
    // it.
    for (size_t k = 0; k < tidy.size(); ++k) {
      if (tidy[k] != kCellEnd)
        shown += tidy[k];
      else if (k + 1 < tidy.size() && tidy[k + 1] == ' ')
        shown += ":";
      else
        shown += ": ";
    }
    out += shown + "\n";
  }
  return out;
}

}  // namespace cli
}  // namespace nrv
