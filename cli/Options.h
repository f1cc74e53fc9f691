// The input and output options that every urlkit subcommand takes.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/Run.h"

namespace urlkit {

// Adds -j/--jobs N, -f/--file FILE (repeatable), -z/--null and -u/--unique
// to ACommand, stored into AOptions. -j takes a whole number, 0 (one
// worker per core) being the default; anything else is a usage error.
void AddInputOptions(CLI::App& ACommand, TInputOptions& AOptions);

} // namespace urlkit
