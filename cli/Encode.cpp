#include "cli/Commands.h"
#include "uri/IdURI.h"

namespace urlkit {

void AddEncode(CLI::App& AApp, Context& AContext) {
  auto* cmd = AApp.add_subcommand("encode", "Percent-encode texts as UTF-8, as a path, query or whole URL.");
  cmd->footer(
      "Prints one line per input. Upper-case hex; a \"%\" already in the text is\n"
      "encoded too.\n"
      "  --path    for a path or document: keeps A-Z a-z 0-9, !$&'(),-./:;=?@_~ and\n"
      "            U+007F; escapes everything else, including \"+\"\n"
      "  --params  for the query: as --path, and also keeps \"+\" and U+0080\n"
      "  --url     a whole URL: encodes its path, document and params as above and\n"
      "            prints it without user information, bookmark or default port");
  auto mode = std::make_shared<std::string>();
  auto* group = cmd->add_option_group("mode", "what the text is (exactly one)");
  group->add_flag_callback("--path", [mode] { *mode = "path"; }, "text for a path or document");
  group->add_flag_callback("--params", [mode] { *mode = "params"; }, "text for the query after \"?\"");
  group->add_flag_callback("--url", [mode] { *mode = "url"; }, "a whole URL");
  group->require_option(1);
  auto operands = std::make_shared<std::vector<std::string>>();
  cmd->add_option("TEXT", *operands, "texts; \"-\" reads one text per line from stdin");
  cmd->callback([mode, operands, &AContext] {
    auto encode = *mode == "path"   ? &IdURI::TIdURI::PathEncode
                  : *mode == "params" ? &IdURI::TIdURI::ParamsEncode
                                      : &IdURI::TIdURI::URLEncode;
    AContext.Status = RunInputs(*operands, AContext.Out, "", [&](std::u16string_view AText, const InputPlace&, Output& AOut) {
      AOut.Line(encode(AText, nullptr));
    });
  });
}

void AddDecode(CLI::App& AApp, Context& AContext) {
  auto* cmd = AApp.add_subcommand("decode", "Decode %XX and %uXXXX escapes in texts.");
  cmd->footer(
      "Prints one line per input. Characters written out stay as they are, so a\n"
      "URL copied from a browser's address bar keeps its non-ASCII letters: each\n"
      "counts as its UTF-8 bytes, and all the bytes, the escapes' too, are read\n"
      "as UTF-8 at once. If they are not well-formed (a lone %E9 or %C3, say),\n"
      "the line is empty. \"+\" stays \"+\". A malformed escape is dropped with the\n"
      "3 (or 6) characters it spans. Each %u escape is converted on its own, so a\n"
      "surrogate half (%uD800..%uDFFF) gives U+FFFD, and %uD83D%uDE00 gives two of\n"
      "them; output is always valid UTF-8.");
  auto operands = std::make_shared<std::vector<std::string>>();
  cmd->add_option("TEXT", *operands, "texts; \"-\" reads one text per line from stdin");
  cmd->callback([operands, &AContext] {
    AContext.Status = RunInputs(*operands, AContext.Out, "", [&](std::u16string_view AText, const InputPlace&, Output& AOut) {
      AOut.Line(IdURI::TIdURI::URLDecode(AText));
    });
  });
}

} // namespace urlkit
