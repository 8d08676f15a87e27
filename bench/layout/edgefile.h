// Reading the benchmark's NAME.edges files, for the layout drivers.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

// Reads "u v" lines; "# n=N ..." declares isolated nodes too, otherwise the largest id decides.
// On failure, says why on standard error and returns false.
inline bool readEdgeFile(const char* path, unsigned& n,
                         std::vector<std::pair<unsigned, unsigned>>& edges) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    return false;
  }
  n = 0;
  edges.clear();
  std::string line;
  unsigned lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty()) continue;
    if (line[0] == '#') {
      unsigned declared = 0;
      if (std::sscanf(line.c_str(), "# n=%u", &declared) == 1) n = std::max(n, declared);
      continue;
    }
    // Whitespace-separated ids; a stream per line would cost seconds at a million nodes.
    unsigned u = 0, v = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    auto id = [&](unsigned& out) {
      while (p != end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      const auto r = std::from_chars(p, end, out);
      if (r.ec != std::errc()) return false;
      p = r.ptr;
      return true;
    };
    if (!id(u) || !id(v)) {
      std::cerr << path << ":" << lineNumber << ":1: expected two node ids: '" << line << "'\n";
      return false;
    }
    edges.emplace_back(u, v);
    n = std::max(n, std::max(u, v) + 1);
  }
  return true;
}
