/*
 * Registers parse, which turns each input into one line of JSON. The per-input function parses the
 * text into a record it keeps, applies the strict check if asked, and has WriteParseRecord build
 * the object in a buffer that is also kept. Reusing these between inputs saves allocations, but
 * makes the order of the steps matter.
 */
#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/ParseRecord.h"

namespace urlkit {

void AddParse(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("parse", "Print the fields of each URL as one JSON object per line.");
  cmd->footer(
      "Keys: protocol, username, password, host, port, path, document, params, bookmark\n"
      "(all raw, nothing decoded), ipVersion (\"IPv6\" when the host was in brackets,\n"
      "else \"IPv4\"), normalized (the URL with backslashes turned into \"/\" up to\n"
      "the query), query: the params up to their first \"#\" as an array of\n"
      "{\"key\":..., \"value\":...}, split at each \"&\" and then at the first \"=\"\n"
      "(a pair without \"=\" has an empty value, an empty piece between \"&&\" is\n"
      "skipped, nothing is decoded), and fragment: the bookmark, or else what\n"
      "follows the first \"#\" of the params, raw.\n"
      "Splitting never fails: a missing part is an empty string.");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "an input without protocol or host is an error, not an object");
  auto scheme = AddDefaultScheme(*cmd, "read URLs without a scheme (//host/x, host/x) with SCHEME");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kLines,
            [strict, scheme](std::vector<std::string>&) -> TEachInput {
              // Each worker runs a copy, with a record and texts of its own for all its URLs.
              TEachInput each = [strict = *strict, uri = IdURI::TIdURI(), buffer = std::string(),
                                 normalized = std::u16string()](std::u16string_view AText, const TInputPlace&,
                                                                TOutput& AOut) mutable {
                // Must come first: until then uri still holds the fields of the previous input.
                uri.SetURI(AText);
                if (strict) RequireAbsolute(uri);
                // The view returned points into buffer, which the next input overwrites; Line has
                // copied or delivered the bytes by the time it returns. Line breaks and NULs from
                // the input come out escaped, so Record's check for them is not needed.
                AOut.Line(WriteParseRecord(buffer, uri, AText, normalized));
              };
              return ReadWithDefaultScheme(*scheme, std::move(each));
            });
}

} // namespace urlkit
