#include "cli/Options.h"

namespace urlkit {

void AddInputOptions(CLI::App& ACommand, TInputOptions& AOptions) {
  const std::string group = "Input and output";
  ACommand
      .add_option("-j,--jobs", AOptions.Jobs,
                  "worker threads; 0, the default, is one per core, 1 reads and\n"
                  "processes in one loop")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            if (!AValue.empty() && AValue.find_first_not_of("0123456789") == std::string::npos) return {};
            return "expected a number of jobs (0 for one per core), got '" + AValue + "'";
          },
          ""))
      ->group(group);
  ACommand.add_option("-f,--file", AOptions.Files,
                      "read inputs from FILE, one per line; \"-\" is stdin (repeatable)")
      ->type_name("FILE")
      ->allow_extra_args(false) // one file per -f; operands stay operands
      ->group(group);
  ACommand
      .add_flag("-z,--null", AOptions.Null,
                "records end at NUL, in and out, instead of lines (for texts with\n"
                "line breaks)")
      ->group(group);
  ACommand
      .add_flag("-u,--unique", AOptions.Unique,
                "write each distinct output line once, at its first occurrence;\n"
                "memory grows with the distinct lines (parents then writes no empty\n"
                "line between listings)")
      ->group(group);
}

} // namespace urlkit
