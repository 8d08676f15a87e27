// HTML help texts as plain text.
#include "norvane/cli/helptext.h"

#include <cctype>
#include <sstream>

namespace nrv {
namespace cli {
namespace {

// Marks the end of a table cell until lines are tidied.
const char kCellEnd = '\x01';

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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

std::string htmlToText(const std::string& html) {
  std::string text;
  size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      size_t end = html.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = lower(html.substr(i + 1, end - i - 1));
      std::string name = tag.substr(0, tag.find_first_of(" \t\n/", tag[0] == '/' ? 1 : 0));
      i = end + 1;
      if (name == "head" || name == "style" || name == "script") {
        size_t close = lower(html).find("</" + name, i);
        i = close == std::string::npos ? html.size() : html.find('>', close) + 1;
        continue;
      }
      if (name == "br" || name == "br/" || name == "/tr" || name == "p" || name == "/p" ||
          name == "/table" || name == "/div")
        text += '\n';
      else if (name == "/th" || name == "/td")
        text += kCellEnd;
      continue;
    }
    if (c == '&') {
      size_t end = html.find(';', i);
      if (end != std::string::npos && end - i <= 8) {
        appendEntity(html.substr(i + 1, end - i - 1), text);
        i = end + 1;
        continue;
      }
    }
    text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    ++i;
  }
  // Tidy each line: trim, drop a trailing cell separator, drop empty lines.
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line)) {
    std::string tidy;
    for (char c : line) {
      if (c != kCellEnd)
        tidy += c;
      else if (tidy.find_first_not_of(' ') != std::string::npos)
        tidy += ": ";
    }
    size_t a = tidy.find_first_not_of(' ');
    if (a == std::string::npos) continue;
    tidy = tidy.substr(a, tidy.find_last_not_of(' ') - a + 1);
    if (tidy.size() >= 2 && tidy.compare(tidy.size() - 1, 1, ":") == 0 &&
        line.find(kCellEnd) != std::string::npos && line.back() == kCellEnd)
      tidy.erase(tidy.size() - 1);
    out += tidy + "\n";
  }
  return out;
}

}  // namespace cli
}  // namespace nrv
