/*
 * Registers parents, which writes a listing of several lines for each input instead of one record.
 * The option values live in shared storage until the callback given to AddInputs copies them into
 * a per-input function. That function optionally refuses inputs that are not absolute, then
 * streams the lister's lines to the output.
 */
#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"

namespace urlkit {

void AddParents(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("parents",
                                  "List the enclosing directory URLs of each URL, nearest first, up to the site root.\n"
                                  "Listings of several inputs are separated by an empty line.");
  cmd->footer(
      "A URL of N segments lists N parents, each nearly as long as the URL: one\n"
      "60,000-character URL of short segments lists about a gigabyte. --depth N\n"
      "lists at most the N nearest parents of each URL.");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "an input without protocol or host is an error, not an empty listing");
  // SIZE_MAX stands for no limit, so List needs no separate case for a missing --depth.
  auto depth = std::make_shared<std::size_t>(SIZE_MAX);
  cmd->add_option("--depth", *depth, "list at most the N nearest parents of each URL")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            // At most 18 digits, so the number fits a 64-bit size_t; "0" passes, while an empty
            // text or a sign does not.
            if (!AValue.empty() && AValue.size() <= 18 && AValue.find_first_not_of("0123456789") == std::string::npos)
              return {};
            return "expected a number of parents, got '" + AValue + "'";
          },
          ""));
  auto scheme = AddDefaultScheme(*cmd, "read URLs without a scheme (//host/x, host/x) with SCHEME");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kListings,
            [strict, depth, scheme](std::vector<std::string>&) -> TEachInput {
              // Each worker runs a copy, with a lister of its own for all its URLs.
              TEachInput each = [strict = *strict, depth = *depth, lister = TParentLister()](
                                    std::u16string_view AText, const TInputPlace&, TOutput& AOut) mutable {
                // Comes before List, so that an input refused here leaves no part of a listing in
                // the output. The parsed URI serves this check alone; List gets the text itself.
                if (strict) RequireAbsolute(IdURI::TIdURI(rtl::Trim(AText))); // as the listing reads it
                // Each parent goes to AOut as List finds it instead of being gathered first, so a
                // very long listing is not held here as a whole.
                lister.List(
                    AText, [&](std::u16string_view ALine) { AOut.Line(ALine); }, depth);
              };
              return ReadWithDefaultScheme(*scheme, std::move(each));
            });
}

} // namespace urlkit
