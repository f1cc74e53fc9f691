/*
 * Turns CLI11's parse errors, and option or command names it would not know, into urlkit's
 * wording. The two functions for unknown names collect candidates from the CLI::App tree and let
 * NearestName pick a hint. UsageMessage goes by the error's kind, finds fixed markers in CLI11's
 * English text, cuts out the parts between them and builds a new sentence; text without those
 * markers is returned unchanged.
 */
#include "cli/Usage.h"

#include "cli/Suggest.h"

namespace urlkit {

namespace {

std::string Quoted(std::string_view AText) { return "'" + std::string(AText) + "'"; }

// The long names of AApp's options, with "--", and of its option groups.
void LongNames(const CLI::App& AApp, std::vector<std::string>& AOut) {
  for (const CLI::Option* opt : AApp.get_options())
    for (const std::string& name : opt->get_lnames()) AOut.push_back("--" + name);
  // CLI11 keeps an option group as a subcommand with an empty name. The recursion therefore
  // reaches options nested in groups, while named commands are skipped and their options never
  // become candidates.
  for (const CLI::App* group : AApp.get_subcommands([](const CLI::App* ASub) { return ASub->get_name().empty(); }))
    LongNames(*group, AOut);
}

std::string Joined(const std::vector<std::string>& ANames) {
  std::string text;
  for (const std::string& name : ANames) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// "For parents" after a message about a command's options.
std::string ForCommand(std::string_view ACommandName) {
  return ACommandName.empty() ? std::string() : " for " + std::string(ACommandName);
}

} // namespace

std::vector<std::string> CommandNames(const CLI::App& AApp) {
  std::vector<std::string> names;
  // The filter leaves out option groups, which CLI11 also lists as subcommands but which cannot be
  // typed as a command.
  for (const CLI::App* sub : AApp.get_subcommands([](const CLI::App* ASub) { return !ASub->get_name().empty(); }))
    names.push_back(sub->get_name());
  return names;
}

std::string UnknownOptionMessage(const CLI::App& ACommand, std::string_view ACommandName, std::string_view AOption) {
  std::string message = "unknown option " + Quoted(AOption) + ForCommand(ACommandName);
  if (AOption.size() > 2 && AOption.substr(0, 2) == "--") { // a one-letter option is too short to guess
    std::vector<std::string> names;
    LongNames(ACommand, names);
    if (const auto near = NearestName(AOption, names)) message += "; did you mean " + Quoted(*near) + "?";
  }
  return message;
}

std::string UnknownCommandMessage(const CLI::App& AApp, std::string_view AName) {
  const std::vector<std::string> names = CommandNames(AApp);
  std::string message = "unknown command " + Quoted(AName);
  if (const auto near = NearestName(AName, names))
    return message + "; did you mean " + Quoted(*near) + "? The commands are " + Joined(names);
  return message + "; the commands are " + Joined(names);
}

std::string UsageMessage(const CLI::ParseError& AError, std::string_view ACommandName) {
  const std::string what = AError.what();
  // CLI11 can raise one kind with several wordings, so the kind only picks the branch, and each
  // branch checks the text before cutting it.
  const std::string kind = AError.get_name();
  if (kind == "ArgumentMismatch") {
    // "--jobs: 1 required N missing"
    const std::size_t colon = what.find(": ");
    const std::size_t required = what.find(" required ");
    if (colon != std::string::npos && required != std::string::npos && what.ends_with(" missing")) {
      // " required " has 10 characters and " missing" has 8. For "--jobs: 1 required N missing"
      // the length is 28 and required is 9, so the cut starts at 19 and takes 28 - 9 - 10 - 8 = 1
      // character, "N".
      const std::string type = what.substr(required + 10, what.size() - required - 10 - 8);
      return "option " + Quoted(what.substr(0, colon)) + " needs a value (" + type + ")";
    }
  } else if (kind == "RequiredError") {
    // "Exactly 1 option from [--path,--params,--url] is required[ and 2 were given]"
    const std::size_t open = what.find("Exactly 1 option from [");
    const std::size_t close = what.find(']');
    if (open == 0 && close != std::string::npos) {
      // 23 is the length of "Exactly 1 option from [", so the cut holds just the list between the
      // brackets.
      std::string options = what.substr(23, close - 23);
      // The search resumes after the two characters just written; resuming at the same position
      // would find the same comma for ever.
      for (std::size_t at = options.find(','); at != std::string::npos; at = options.find(',', at + 2))
        options.replace(at, 1, ", ");
      const std::size_t given = what.find(" and ");
      std::string message = ACommandName.empty() ? std::string("give exactly one of ")
                                                 : std::string(ACommandName) + " needs exactly one of ";
      message += options;
      if (given != std::string::npos)
        message += " (" + what.substr(given + 5, what.find(' ', given + 5) - given - 5) + " given)";
      return message;
    }
  } else if (kind == "ConversionError") {
    // "Could not convert: --strict = x": a value for a flag, or a number out
    // of range.
    constexpr std::string_view kHead = "Could not convert: ";
    // The first " = " divides option from value, so a value that itself contains " = " is quoted
    // whole.
    const std::size_t eq = what.find(" = ");
    if (what.starts_with(kHead) && eq != std::string::npos)
      return "option " + Quoted(what.substr(kHead.size(), eq - kHead.size())) + " cannot take " +
             Quoted(what.substr(eq + 3));
  } else if (kind == "ExtrasError") {
    // "The following argument(s) was/were not expected: a b"
    const std::size_t colon = what.find(": ");
    if (colon != std::string::npos) return "unexpected " + what.substr(colon + 2) + ForCommand(ACommandName);
  }
  return what;
}

} // namespace urlkit
