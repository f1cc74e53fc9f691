#include "cli/Commands.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace urlkit {

void AddEncode(CLI::App& AApp, TContext& AContext) {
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
  group->add_flag_callback(
      "--path", [mode] { *mode = "path"; }, "text for a path or document");
  group->add_flag_callback(
      "--params", [mode] { *mode = "params"; }, "text for the query after \"?\"");
  group->add_flag_callback(
      "--url", [mode] { *mode = "url"; }, "a whole URL");
  group->require_option(1);
  AddInputs(*cmd, AContext, "TEXT", "texts; \"-\" reads one text per line from stdin", kLines,
            [mode](std::vector<std::string>&) -> TEachInput {
              auto encode = *mode == "path"     ? &IdURI::TIdURI::PathEncode
                            : *mode == "params" ? &IdURI::TIdURI::ParamsEncode
                                                : &IdURI::TIdURI::URLEncode;
              return [encode](std::u16string_view AText, const TInputPlace&, TOutput& AOut) {
                AOut.Line(encode(AText, nullptr));
              };
            });
}

namespace {

// UTF-8 that fails loudly: decode --strict hands it to URLDecode, which
// otherwise gives empty text for bytes that are not UTF-8, the same as for
// an empty input. Immutable, so one instance serves every thread.
class TStrictUtf8 final : public rtl::TEncoding {
public:
  void GetBytes(std::u16string_view AChars, std::string& AOut) const override {
    rtl::TEncoding::UTF8()->GetBytes(AChars, AOut);
  }
  // Throws rtl::Exception naming the first ill-formed byte.
  std::u16string GetString(std::string_view ABytes) const override {
    std::u16string text;
    if (!rtl::AppendUtf16(text, ABytes))
      throw rtl::Exception(rtl::Utf8ToUtf16("decoded bytes are not UTF-8 (byte " +
                                            std::to_string(rtl::FindInvalidUtf8(ABytes) + 1) + " of " +
                                            std::to_string(ABytes.size()) + ")")
                               .value_or(u""));
    return text;
  }
};

const TStrictUtf8 kStrictUtf8;

} // namespace

void AddDecode(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("decode", "Decode %XX and %uXXXX escapes in texts.");
  cmd->footer(
      "Prints one line per input. Characters written out stay as they are, so a\n"
      "URL copied from a browser's address bar keeps its non-ASCII letters: each\n"
      "counts as its UTF-8 bytes, and all the bytes, the escapes' too, are read\n"
      "as UTF-8 at once. If they are not well-formed (a lone %E9 or %C3, say),\n"
      "the line is empty. \"+\" stays \"+\". A malformed escape is dropped with the\n"
      "3 (or 6) characters it spans. Each %u escape is converted on its own, so a\n"
      "surrogate half (%uD800..%uDFFF) gives U+FFFD, and %uD83D%uDE00 gives two of\n"
      "them; output is always valid UTF-8.\n"
      "With --strict, bytes that are not UTF-8 are an error for the line instead.");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "decoded bytes that are not UTF-8 are an error, not an empty line");
  AddInputs(*cmd, AContext, "TEXT", "texts; \"-\" reads one text per line from stdin", kLines,
            [strict](std::vector<std::string>&) -> TEachInput {
              const rtl::TEncoding* encoding = *strict ? &kStrictUtf8 : nullptr;
              // Each worker runs a copy, with a text of its own for all its lines.
              return [encoding, decoded = std::u16string()](std::u16string_view AText, const TInputPlace&,
                                                            TOutput& AOut) mutable {
                IdURI::TIdURI::URLDecode(AText, decoded, encoding);
                AOut.Record(decoded);
              };
            });
}

} // namespace urlkit
