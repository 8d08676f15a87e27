// Reads a .bib file through the installed zelbibtex and prints each entry's key and title.
#include <iostream>

#include "zelbibtex/base.h"
#include "zelbibtex/file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: list_keys FILE.bib\n";
    return 2;
  }
  zelbib::File file;
  try {
    file.readFromFile(argv[1], zelbib::File::StrictQuote);
  } catch (const zelbib::parsing_error& e) {
    std::cerr << "parse error: " << e.what() << "\n";
    return 1;
  }
  for (const zelbib::FileEntry& entry : file.entries()) {
    std::cout << entry.key() << ": " << entry.field("title").value() << "\n";
  }
  return 0;
}
