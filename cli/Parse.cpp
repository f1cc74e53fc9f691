#include "cli/Commands.h"
#include "cli/Fields.h"
#include "cli/Json.h"
#include "cli/Query.h"

namespace urlkit {

void AddParse(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("parse", "Print the fields of each URL as one JSON object per line.");
  cmd->footer(
      "Keys: protocol, username, password, host, port, path, document, params, bookmark\n"
      "(all raw, nothing decoded), ipVersion (\"IPv6\" when the host was in brackets,\n"
      "else \"IPv4\"), normalized (the URL with backslashes turned into \"/\" up to\n"
      "the query) and query: the params as an array of {\"key\":..., \"value\":...},\n"
      "split at each \"&\" and then at the first \"=\" (a pair without \"=\" has an\n"
      "empty value, an empty piece between \"&&\" is skipped, nothing is decoded).\n"
      "Splitting never fails: a missing part is an empty string.");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "an input without protocol or host is an error, not an object");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kLines,
            [strict](std::vector<std::string>&) -> TEachInput {
              // Each worker runs a copy, with a record and texts of its own for all its URLs.
              return [strict = *strict, uri = IdURI::TIdURI(), line = std::string(), normalized = std::u16string()](
                         std::u16string_view AText, const TInputPlace&, TOutput& AOut) mutable {
                uri.SetURI(AText);
                if (strict) RequireAbsolute(uri);
                line.clear();
                line.reserve(192 + AText.size() * 2);
                char sep = '{';
                for (const TField& f : kFields) {
                  line.push_back(sep);
                  sep = ',';
                  line.append("\"").append(f.Name).append("\":");
                  AppendJsonString(line, (uri.*f.Get)());
                }
                line.append(",\"ipVersion\":\"").append(IPVersionName(uri.IPVersion())).append("\"");
                normalized.assign(AText);
                IdURI::TIdURI::NormalizePath(normalized);
                line.append(",\"normalized\":");
                AppendJsonString(line, normalized);
                line.append(",\"query\":[");
                bool first = true;
                ForEachQueryPair(uri.Params(), [&](std::u16string_view AKey, std::u16string_view AValue) {
                  line.append(first ? "{\"key\":" : ",{\"key\":");
                  first = false;
                  AppendJsonString(line, AKey);
                  line.append(",\"value\":");
                  AppendJsonString(line, AValue);
                  line.push_back('}');
                });
                line.append("]}");
                AOut.Line(std::string_view(line));
              };
            });
}

} // namespace urlkit
