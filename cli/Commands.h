// The subcommands of urlkit. Each Add* registers one subcommand on the app;
// its callback stores the exit status in AContext.Status.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/Inputs.h"
#include "uri/IdURI.h"

namespace urlkit {

struct TContext {
  TOutput& Out;
  TInputOptions Options; // -j, -f, -z, -u, --max-record, as parsed
  int Status = 0;
  // The chosen command's operands, as written (main fills them in before
  // CLI11 runs the command's callback; see Args.h).
  std::vector<std::string> Operands;
};

// parents: the listings separated by an empty line, an empty listing for a
// failed input.
inline constexpr TLayout kListings{"\n", ""};
// Every other command: one line per input, an empty line for a failed one.
inline constexpr TLayout kLines{"", "\n"};

// Wires ACmd's operands and its run: declares the operand list AName (for
// --help only: the operands themselves come from AContext.Operands) and
// sets ACmd's callback. When the command runs, AMake is called once, after
// the options are parsed, with the operands; it may take leading operands
// of its own (get's template) and returns the per-input callback, which
// then runs over the inputs laid out as ALayout says, the status in
// AContext. The output's records end as -z says from before AMake on. AMake returns an empty function when it has done the
// command's work itself and set the status. A CLI::ParseError thrown by
// AMake is a usage error (exit status 2).
void AddInputs(CLI::App& ACmd, TContext& AContext, const std::string& AName, const std::string& ADescription,
               const TLayout& ALayout, std::function<TEachInput(std::vector<std::string>&)> AMake);

// The --strict flag of parents, parse, get and decode, with its help text.
void AddStrict(CLI::App& ACmd, bool& AStrict, const std::string& ADescription);

// Throws EUrlkitError "not an absolute URL" [not-absolute] unless AURI has a
// protocol and a host.
void RequireAbsolute(const IdURI::TIdURI& AURI);

// Shows AName as a required operand in the usage line (get's TEMPLATE,
// resolve's BASE). It is, but CLI11 never sees it as an option: it is the
// first operand (Args.h).
class TLeadingOperandFormatter : public CLI::Formatter {
public:
  explicit TLeadingOperandFormatter(std::string AName) : FName(std::move(AName)) {}
  std::string make_option_usage(const CLI::Option* AOpt) const override;

private:
  std::string FName;
};

void AddParents(CLI::App& AApp, TContext& AContext);
void AddParse(CLI::App& AApp, TContext& AContext);
void AddGet(CLI::App& AApp, TContext& AContext);
void AddCompose(CLI::App& AApp, TContext& AContext);
void AddEncode(CLI::App& AApp, TContext& AContext);
void AddDecode(CLI::App& AApp, TContext& AContext);
void AddEdit(CLI::App& AApp, TContext& AContext);
void AddNormalize(CLI::App& AApp, TContext& AContext);
void AddResolve(CLI::App& AApp, TContext& AContext);

} // namespace urlkit
