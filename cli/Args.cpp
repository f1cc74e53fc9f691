/*
 * Sorts a command line into what CLI11 may parse and the operands it must not touch.
 * SplitArguments walks the leading options, matches the next argument against the names of AApp's
 * subcommands and passes the rest to SplitCommandArgs, which looks each option up in that command
 * to learn whether a value follows. Neither keeps state between calls. An unknown option does not
 * stop the scan; it is noted in the result for the caller to act on.
 */
#include "cli/Args.h"

namespace urlkit {

namespace {

// An unknown option (null) and a flag, whose maximum is 0 items, take no value, so the argument
// after them is judged on its own.
bool TakesValue(const CLI::Option* AOption) { return AOption != nullptr && AOption->get_items_expected_max() > 0; }

// CLI11's test for the first character of an option name.
bool OptionStart(char AChar) { return AChar != '-' && AChar != '!' && AChar != ' ' && AChar != '\n'; }

} // namespace

TCommandArgs SplitCommandArgs(const CLI::App& ACommand, const std::vector<std::string>& AArgs) {
  TCommandArgs out;
  for (std::size_t i = 0; i < AArgs.size(); ++i) {
    const std::string& arg = AArgs[i];
    if (arg == "--") {
      // The scan ends here, so a second "--" is an operand like any other text.
      out.Operands.insert(out.Operands.end(), AArgs.begin() + static_cast<std::ptrdiff_t>(i) + 1, AArgs.end());
      break;
    }
    bool needsNext = false;
    auto unknown = [&](std::string AName) {
      if (!out.UnknownOption) out.UnknownOption = std::move(AName);
    };
    // A third dash fails OptionStart here and in the next branch, so "---x" ends up an operand.
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0 && OptionStart(arg[2])) {
      const std::string name = arg.substr(0, arg.find('='));
      const CLI::Option* opt = ACommand.get_option_no_throw(name);
      if (opt == nullptr) unknown(name);
      // The sizes are equal only when there is no "=": for "--set=a=b" the name is the 5
      // characters "--set" of 9, so the value is already inside and the next argument is left
      // alone.
      needsNext = name.size() == arg.size() && TakesValue(opt);
    } else if (arg.size() > 1 && arg[0] == '-' && OptionStart(arg[1])) {
      const bool digit = arg[1] >= '0' && arg[1] <= '9';
      if (digit && ACommand.get_option_no_throw(arg.substr(0, 2)) == nullptr) { // a negative number
        out.Operands.push_back(arg);
        continue;
      }
      // A cluster: flags up to the first option that takes a value, which
      // takes the rest of the cluster, or the next argument.
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const CLI::Option* opt = ACommand.get_option_no_throw(std::string{'-', arg[k]});
        if (opt == nullptr) {
          unknown(std::string{'-', arg[k]});
          // Whether the letters after an unknown one are flags or its value cannot be told, so the
          // cluster is read no further.
          break;
        }
        if (TakesValue(opt)) {
          // With an option -s that takes a value, "-s" gives 2 == 2 and needs the next argument;
          // "-sx" gives 2 against 3, so "x" is the value.
          needsNext = k + 1 == arg.size();
          break;
        }
      }
    } else {
      out.Operands.push_back(arg);
      continue;
    }
    out.Options.push_back(arg);
    // Stepping i over the value keeps it from being classified, even if it is "--" or starts with
    // "-". An option at the very end goes on without one.
    if (needsNext && i + 1 < AArgs.size()) out.Options.push_back(AArgs[++i]);
  }
  return out;
}

TArguments SplitArguments(const CLI::App& AApp, const std::vector<std::string>& AArgs) {
  TArguments out;
  auto at = AArgs.begin();
  // A lone "-" or an empty argument ends this loop and is then looked up as a command name.
  for (; at != AArgs.end() && at->size() > 1 && (*at)[0] == '-' && *at != "--"; ++at) {
    // The app's own options are flags (--help, --version), one per argument.
    const std::string name = at->substr(0, at->find('='));
    if (!out.UnknownOption && AApp.get_option_no_throw(name) == nullptr) out.UnknownOption = name;
  }
  out.ForParser.assign(AArgs.begin(), at);
  if (at == AArgs.end() || *at == "--") {
    out.ForParser.insert(out.ForParser.end(), at, AArgs.end());
    return out;
  }
  const std::string& name = *at;
  const std::vector<const CLI::App*> found =
      AApp.get_subcommands([&](const CLI::App* ASub) { return ASub->get_name() == name; });
  if (found.empty()) {
    out.ForParser.clear();
    out.UnknownCommand = name;
    return out;
  }
  TCommandArgs split = SplitCommandArgs(*found.front(), std::vector<std::string>(at + 1, AArgs.end()));
  out.Command = name;
  // An unknown option before the command comes first on the line, so it wins over one after it.
  if (!out.UnknownOption) out.UnknownOption = std::move(split.UnknownOption);
  out.ForParser.push_back(name);
  // For "get T --strict a" the parser receives "get --strict", and T and a stay behind as
  // operands.
  out.ForParser.insert(out.ForParser.end(), split.Options.begin(), split.Options.end());
  out.Operands = std::move(split.Operands);
  return out;
}

} // namespace urlkit
