// The subcommands of urlkit. Each Add* registers one subcommand on the app;
// its callback stores the exit status in AStatus.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/Io.h"

namespace urlkit {

struct Context {
  Output& Out;
  int Status = 0;
};

void AddParents(CLI::App& AApp, Context& AContext);
void AddParse(CLI::App& AApp, Context& AContext);
void AddCompose(CLI::App& AApp, Context& AContext);
void AddEncode(CLI::App& AApp, Context& AContext);
void AddDecode(CLI::App& AApp, Context& AContext);

} // namespace urlkit
