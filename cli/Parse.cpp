#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/Fields.h"
#include "rtl/Utf.h"

namespace urlkit {

void AddParse(CLI::App& AApp, Context& AContext) {
  auto* cmd = AApp.add_subcommand("parse", "Print the fields of each URL as one JSON object per line.");
  cmd->footer(
      "Keys: protocol, username, password, host, port, path, document, params, bookmark\n"
      "(all raw, nothing decoded), ipVersion (\"IPv6\" when the host was in brackets,\n"
      "else \"IPv4\") and normalized (the URL with backslashes turned into \"/\" up to\n"
      "the query). Splitting never fails: a missing part is an empty string.");
  auto operands = std::make_shared<std::vector<std::string>>();
  cmd->add_option("URL", *operands, "URLs; \"-\" reads one URL per line from stdin");
  cmd->callback([operands, &AContext] {
    AContext.Status = RunInputs(*operands, AContext.Out, "", [&](std::u16string_view AText, const InputPlace&, Output& AOut) {
      const IdURI::TIdURI uri(AText);
      nlohmann::ordered_json obj;
      for (const Field& f : kFields) obj[f.Name] = rtl::Utf16ToUtf8((uri.*f.Get)());
      obj["ipVersion"] = IPVersionName(uri.IPVersion());
      std::u16string normalized(AText);
      IdURI::TIdURI::NormalizePath(normalized);
      obj["normalized"] = rtl::Utf16ToUtf8(normalized);
      AOut.Line(std::string_view(obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    });
  });
}

} // namespace urlkit
