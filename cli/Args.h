// The arguments of one urlkit command, split before CLI11 sees them.
//
// CLI11 rewrites some arguments it takes as operands: "[a,b]" becomes two,
// "[]" none, "++" ends the command, and after "--" an argument may fall
// back to the top level and be read as an option there. urlkit's operands
// are inputs and must arrive exactly as written, so only the options and
// their values go to CLI11 and the operands are kept apart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace urlkit {

struct TCommandArgs {
  std::vector<std::string> Options;  // for CLI11: options, each with its value
  std::vector<std::string> Operands; // every other argument, as written
  // The first option that the command does not know, by its name ("--bogus"
  // of "--bogus=1", "-q" of the cluster "-zq").
  std::optional<std::string> UnknownOption;
};

// Splits the arguments that follow ACommand's name, reading them as CLI11
// would: "--" ends the options (it is dropped, and all after it are
// operands); "--name" and "--name=value" are long options and "-abc" a
// cluster of short ones; an option of ACommand that takes a value takes
// the rest of its cluster, the text after "=", or else the next argument
// (one value, whatever it holds). "-" alone, "-5" (when there is no option
// -5) and every text that does not start with "-" are operands. An option
// ACommand does not know goes to Options, and the first one to
// UnknownOption as well. Never throws for any text.
TCommandArgs SplitCommandArgs(const CLI::App& ACommand, const std::vector<std::string>& AArgs);

struct TArguments {
  std::vector<std::string> ForParser; // the whole line without the operands, for CLI11
  std::vector<std::string> Operands;  // the command's operands, as written
  std::optional<std::string> UnknownCommand;
  std::string Command; // the command's name; empty without one
  // The first option that AApp (before the command) or the command does
  // not know, as in TCommandArgs.
  std::optional<std::string> UnknownOption;
};

// Splits a whole command line (AArgs without the program name): the
// command is the first argument that is not an option (AApp's own options
// are flags only), and the arguments after it are split by
// SplitCommandArgs. Without a command everything goes to ForParser, for
// CLI11 to show the help or version or report the options. A first
// non-option that names no command of AApp ("", "bogus") is returned as
// UnknownCommand, and nothing else is filled in but UnknownOption for the
// options before it.
TArguments SplitArguments(const CLI::App& AApp, const std::vector<std::string>& AArgs);

} // namespace urlkit
