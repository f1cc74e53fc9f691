// What edit, normalize and resolve share: the options of the host form
// and the run of TUrlEditor over the inputs.
#pragma once

#include <memory>

#include <CLI/CLI.hpp>

#include "cli/Editor.h"
#include "cli/Run.h"

namespace urlkit {

// Adds --punycode and --idn (one or neither) to ACommand, into AForm.
void AddHostForm(CLI::App& ACommand, THostForm& AForm);

// The per-input run of the three commands: one record per input, the
// editor's result. Throws for a host that --punycode or --idn cannot
// convert, or a result that would be two records (a line break in BASE).
TEachInput EditEachInput(std::shared_ptr<const TEditSteps> ASteps);

// The resolver of ABase, read with ADefaultScheme as --default-scheme reads
// an input; throws CLI::ValidationError naming AName (a usage error) when
// the base has no scheme.
IdURI::TResolver MakeBase(const std::string& AName, const std::string& ABase, const std::string& ADefaultScheme);

} // namespace urlkit
