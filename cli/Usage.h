// Usage errors in urlkit's words: the option parser (CLI11) reports in its
// own ("The following argument was not expected: --bogus"), urlkit says
// "unknown option '--bogus' for parents; did you mean '--strict'?".
#pragma once

#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace urlkit {

// For an option that ACommand does not know, as written ("--bogus",
// "-q"): the message, with the nearest long option of ACommand as a hint
// when one is near. ACommandName is empty for the options before a command.
std::string UnknownOptionMessage(const CLI::App& ACommand, std::string_view ACommandName, std::string_view AOption);

// For an unknown command: its name, the nearest command as a hint when one
// is near, and the list of them.
std::string UnknownCommandMessage(const CLI::App& AApp, std::string_view AName);

// AError, which CLI11 raised while parsing the options of the command
// ACommandName (empty: before any command), reworded: a missing option
// value, a value that the option cannot take (a flag's), a choice of
// options of which exactly one must be given, an unexpected argument.
// Messages of urlkit's own checks (the values of -j and --set, get's
// template) pass unchanged.
std::string UsageMessage(const CLI::ParseError& AError, std::string_view ACommandName);

// The names of AApp's commands, in the order they were added.
std::vector<std::string> CommandNames(const CLI::App& AApp);

} // namespace urlkit
