#include "cli/Commands.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"

namespace urlkit {

void AddParents(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("parents",
                                  "List the enclosing directory URLs of each URL, nearest first, up to the site root.\n"
                                  "Listings of several inputs are separated by an empty line.");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "an input without protocol or host is an error, not an empty listing");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kListings,
            [strict](std::vector<std::string>&) -> TEachInput {
              // Each worker runs a copy, with a lister of its own for all its URLs.
              return [strict = *strict, lister = TParentLister()](std::u16string_view AText, const TInputPlace&,
                                                                  TOutput& AOut) mutable {
                if (strict) RequireAbsolute(IdURI::TIdURI(rtl::Trim(AText))); // as the listing reads it
                lister.List(AText, [&](std::u16string_view ALine) { AOut.Line(ALine); });
              };
            });
}

} // namespace urlkit
