// Plain-text rendering of the HTML help texts of parameters.
#pragma once

#include <string>

namespace nrv {
namespace cli {

/// The visible text of an HTML fragment: head and style dropped, table rows and paragraphs on
/// lines of their own, cells separated by ": ", entities decoded, blank lines removed.
std::string htmlToText(const std::string& html);

}  // namespace cli
}  // namespace nrv
