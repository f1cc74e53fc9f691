/*
 * Declares the shared input and output options on a subcommand and binds them to one
 * TInputOptions. Values are checked as text first, so a bad one ends as a usage error with its own
 * message. The size option runs ParseSize twice, once to check and once to store, so both agree on
 * what a size is.
 */
#include "cli/Options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace urlkit {

namespace {

// "1000", "64K", "64M", "1G" (K, M and G are 1024, 1024^2 and 1024^3, in
// either case): the bytes, or nothing when AText is none of these or 0.
std::optional<std::size_t> ParseSize(std::string_view AText) {
  std::size_t unit = 1;
  if (!AText.empty()) {
    switch (AText.back()) {
    case 'k':
    case 'K': unit = std::size_t(1) << 10; break;
    case 'm':
    case 'M': unit = std::size_t(1) << 20; break;
    case 'g':
    case 'G': unit = std::size_t(1) << 30; break;
    default: break;
    }
    // A unit still at 1 means no suffix was found, and the last character stays for the digit
    // test: "64B" fails there. A lone "K" becomes empty and fails too.
    if (unit != 1) AText.remove_suffix(1);
  }
  // Signs, blanks and points are refused here, and 15 digits at most keep std::stoull from
  // throwing for a value out of range.
  if (AText.empty() || AText.size() > 15 || AText.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const std::size_t number = std::stoull(std::string(AText));
  // Compares by division, since number * unit could wrap round before a test of the product. "64K"
  // gives 64 * 1024 = 65536; with a 64-bit size_t, 8589934591G is the largest count of G that
  // passes.
  if (number == 0 || number > SIZE_MAX / 2 / unit) return std::nullopt;
  return number * unit;
}

} // namespace

// The options keep references into AOptions, so it must outlive the parsing of ACommand.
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
  // The result of ParseSize is used without a test because CLI11 runs the check below before this
  // callback. Without the option the callback does not run and MaxRecord keeps its value.
  ACommand
      .add_option_function<std::string>(
          "--max-record", [&AOptions](const std::string& AValue) { AOptions.MaxRecord = *ParseSize(AValue); },
          "the longest input in bytes (K, M, G: KiB, MiB, GiB); a longer one is an\n"
          "error for its record, skipped without being held (default 64M)")
      ->type_name("SIZE")
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            if (ParseSize(AValue)) return {};
            return "expected a size in bytes such as 1000, 64K or 64M, got '" + AValue + "'";
          },
          ""))
      ->group(group);
}

} // namespace urlkit
