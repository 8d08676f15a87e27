// The library's exception type.
#include "zelbibtex/base.h"

namespace zelbib {

// Takes the nesting limit in the refusal message from kMaxBraceDepth, so the two stay in step, and
// builds errors whose position is held beside `what()`, not in its text.
std::string braceDepthMessage() {
  return "braces nested too deeply (more than " + std::to_string(kMaxBraceDepth) + " levels)";
}

parsing_error::parsing_error(const std::string& what)
    : std::runtime_error(what), inline_(true), l_(0), c_(0) {}

parsing_error::parsing_error(const std::string& fileName, const std::string& what, unsigned int l,
                             unsigned int c)
    : std::runtime_error(what), inline_(false), fileName_(fileName), l_(l), c_(c) {}

parsing_error::~parsing_error() = default;

}  // namespace zelbib
