// The host's stream for error messages.
#pragma once

#include <ostream>

namespace nrv {

/// The stream plug-ins write error lines to: standard error unless redirected.
std::ostream& error();
/// Redirects error() to `stream` (not owned); nullptr restores standard error.
void setErrorStream(std::ostream* stream);

/// The stream plug-ins write warnings to (lines that report no failure): standard error unless
/// redirected.
std::ostream& warning();
/// Redirects warning() to `stream` (not owned); nullptr restores standard error.
void setWarningStream(std::ostream* stream);

}  // namespace nrv
