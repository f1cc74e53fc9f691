#include "app/ParentURL.h"
#include "cli/Commands.h"

namespace urlkit {

void AddParents(CLI::App& AApp, Context& AContext) {
  auto* cmd = AApp.add_subcommand(
      "parents", "List the enclosing directory URLs of each URL, nearest first, up to the site root.\n"
                 "Listings of several inputs are separated by an empty line.");
  auto operands = std::make_shared<std::vector<std::string>>();
  cmd->add_option("URL", *operands, "URLs; \"-\" reads one URL per line from stdin");
  cmd->callback([operands, &AContext] {
    AContext.Status = RunInputs(*operands, AContext.Out, "\n",
                                [&](std::u16string_view AText, const InputPlace&, Output& AOut) {
                                  ListParentURLs(AText, [&](std::u16string_view ALine) {
                                    AOut.Line(ALine);
                                  });
                                });
  });
}

} // namespace urlkit
