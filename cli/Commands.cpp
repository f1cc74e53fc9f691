/*
 * Code that the subcommands share, chiefly the link between a command and the input loop. When
 * CLI11 runs a command's callback, AMake first turns the operands into a per-input function, and
 * RunInputs then applies it and yields the exit status. The callback holds AContext by reference,
 * so the context must outlive the parse.
 */
#include "cli/Commands.h"

#include "cli/Errors.h"

namespace urlkit {

void AddInputs(CLI::App& ACmd, TContext& AContext, const std::string& AName, const std::string& ADescription,
               const TLayout& ALayout, std::function<TEachInput(std::vector<std::string>&)> AMake) {
  // Never filled: declared so that --help shows the operands.
  auto shown = std::make_shared<std::vector<std::string>>();
  ACmd.add_option(AName, *shown, ADescription);
  // Capturing shown keeps alive the vector that add_option bound by reference.
  ACmd.callback([shown, &AContext, layout = ALayout, make = std::move(AMake)] {
    // A copy, so that AMake can remove its leading operands without changing the context.
    std::vector<std::string> operands = AContext.Operands;
    AContext.Out.SetNull(AContext.Options.Null);
    const TEachInput each = make(operands);
    if (each) AContext.Status = RunInputs(operands, AContext.Options, AContext.Out, layout, each);
  });
}

std::string TLeadingOperandFormatter::make_option_usage(const CLI::Option* AOpt) const {
  const std::string name = AOpt->get_name(true, false);
  // The bare name reads as required; CLI11's own usage text puts brackets round an operand not
  // marked so.
  return name == FName ? name : CLI::Formatter::make_option_usage(AOpt);
}

void AddStrict(CLI::App& ACmd, bool& AStrict, const std::string& ADescription) {
  ACmd.add_flag("--strict", AStrict, ADescription);
}

void RequireAbsolute(const IdURI::TIdURI& AURI) {
  if (AURI.Protocol().empty() || AURI.Host().empty()) throw EUrlkitError("not-absolute", u"not an absolute URL");
}

} // namespace urlkit
