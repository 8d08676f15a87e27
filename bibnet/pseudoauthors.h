// Names that stand for no person: an author field's placeholders for an unknown author.
#pragma once

#include <string>

namespace bibnet {

/// Whether `name`, as a whole, is a placeholder: "Anonymous", "Anon.", "Anon", "Unknown",
/// "N. N." or "NN", in any case and with any blanks between its letters.
bool isPseudoAuthor(const std::string& name);

}  // namespace bibnet
