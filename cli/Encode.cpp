/*
 * Adds the encode and decode subcommands, which turn each input text into one line of output. The
 * two Add functions run before the command line is parsed, so they only declare options and keep
 * the values in shared pointers. The callback passed to AddInputs reads those values later and
 * returns the function that handles every input. Workers may copy that function, so it carries
 * just a function pointer or buffers of its own. For strict decoding, a UTF-8 encoding defined
 * here throws on bytes that are not UTF-8.
 */
#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/Errors.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/Component.h"
#include "uri/IdURI.h"

namespace urlkit {

void AddEncode(CLI::App& AApp, TContext& AContext) {
  auto* cmd =
      AApp.add_subcommand("encode", "Percent-encode texts as UTF-8, as a path, query, one component or whole URL.");
  cmd->footer(
      "Prints one line per input. Upper-case hex.\n"
      "  --path       for a path or document: keeps A-Z a-z 0-9, !$&'(),-./:;=?@_~\n"
      "               and U+007F; escapes everything else, including \"+\"\n"
      "  --params     for the query: as --path, and also keeps \"+\" and U+0080\n"
      "  --component  one query key or value, or one path segment: keeps only\n"
      "               A-Z a-z 0-9 -._~, so \"/\", \"?\", \"#\", \"&\", \"=\" and \"+\" are\n"
      "               escaped too: a&b=c/d?e#f+g gives a%26b%3Dc%2Fd%3Fe%23f%2Bg\n"
      "  --url        a whole URL: encodes its path, document and params as above and\n"
      "               prints it without user information, bookmark or default port\n"
      "A \"%\" already in the text is encoded too, so %20 becomes %2520 and each run\n"
      "escapes the escapes of the run before. To make a URL safe once, use --url\n"
      "--keep-escapes: a \"%\" with two hex digits stays as it is, and encoding the\n"
      "result again changes nothing. (normalize escapes nothing: it only tidies the\n"
      "escapes that are there.)");
  // Shared, because the flag callbacks write it and the AddInputs callback reads it after this
  // function has returned; a local would be gone by then.
  auto mode = std::make_shared<std::string>();
  auto* group = cmd->add_option_group("mode", "what the text is (exactly one)");
  group->add_flag_callback(
      "--path", [mode] { *mode = "path"; }, "text for a path or document");
  group->add_flag_callback(
      "--params", [mode] { *mode = "params"; }, "text for the query after \"?\"");
  group->add_flag_callback(
      "--component", [mode] { *mode = "component"; }, "one query key or value, or one path segment");
  group->add_flag_callback(
      "--url", [mode] { *mode = "url"; }, "a whole URL");
  // Exactly one flag must be given, so *mode is never empty once parsing has succeeded, and the
  // choice of encoder below can treat whatever is left at its end as "url".
  group->require_option(1);
  auto keep = std::make_shared<bool>(false);
  cmd->add_flag("--keep-escapes", *keep, "with --url: keep each %XX escape as it is, so that a URL is escaped once");
  auto scheme = AddDefaultScheme(*cmd, "with --url: read URLs without a scheme (//host/x, host/x) with SCHEME");
  AddInputs(*cmd, AContext, "TEXT", "texts; \"-\" reads one text per line from stdin", kLines,
            [mode, keep, scheme](std::vector<std::string>&) -> TEachInput {
              // These checks need the parsed mode, so they stand here and not with the
              // declarations. A misplaced option is a usage error instead of being ignored: --path
              // --keep-escapes is rejected, --url --keep-escapes passes.
              if (*mode != "url" && *keep) throw CLI::ValidationError("--keep-escapes", "works with --url only");
              if (*mode != "url" && !scheme->empty())
                throw CLI::ValidationError("--default-scheme", "works with --url only");
              // Chosen once, not per input. The five functions share one signature, so a single
              // pointer can hold the choice. With --url and no --keep-escapes the four tests fail
              // and URLEncode remains.
              auto encode = *mode == "path"        ? &IdURI::TIdURI::PathEncode
                            : *mode == "params"    ? &IdURI::TIdURI::ParamsEncode
                            : *mode == "component" ? &IdURI::ComponentEncode
                            : *keep                ? &IdURI::URLEncodeKeepingEscapes
                                                   : &IdURI::TIdURI::URLEncode;
              // The text is encoded in full before Line is called, so an encoder that throws
              // leaves nothing half written, as RunInputs requires.
              TEachInput each = [encode](std::u16string_view AText, const TInputPlace&, TOutput& AOut) {
                AOut.Line(encode(AText, nullptr));
              };
              return ReadWithDefaultScheme(*scheme, std::move(each));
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
  // Throws EUrlkitError naming the first ill-formed byte.
  std::u16string GetString(std::string_view ABytes) const override {
    std::u16string text;
    // The index found counts from 0, the message from 1: a%E9 decodes to the two bytes 61 E9, the
    // lone E9 is at index 1, and the message says byte 2 of 2.
    if (!rtl::AppendUtf16(text, ABytes))
      throw EUrlkitError("decoded-not-utf8", "decoded bytes are not UTF-8 (byte " +
                                                 std::to_string(rtl::FindInvalidUtf8(ABytes) + 1) + " of " +
                                                 std::to_string(ABytes.size()) + ")");
    return text;
  }
};

// Has static lifetime, so the bare pointer that decode's workers copy stays valid for the whole
// run.
const TStrictUtf8 kStrictUtf8;

} // namespace

void AddDecode(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("decode", "Decode %XX and %uXXXX escapes in texts.");
  cmd->footer(
      "Prints one line per input. Characters written out stay as they are, so a\n"
      "URL copied from a browser's address bar keeps its non-ASCII letters: each\n"
      "counts as its UTF-8 bytes, and all the bytes, the escapes' too, are read\n"
      "as UTF-8 at once. If they are not well-formed (a lone %E9 or %C3, say),\n"
      "the line is empty. \"+\" stays \"+\" (see --form). A malformed escape is\n"
      "dropped with the 3 (or 6) characters it spans. Each %u escape is converted\n"
      "on its own, so a surrogate half (%uD800..%uDFFF) gives U+FFFD, and\n"
      "%uD83D%uDE00 gives two of them; output is always valid UTF-8.\n"
      "With --strict, bytes that are not UTF-8 are an error for the line instead.\n"
      "With --form, each \"+\" reads as a space, as HTML forms send it: a+b%2Bc\n"
      "gives \"a b+c\".");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "decoded bytes that are not UTF-8 are an error, not an empty line");
  auto form = std::make_shared<bool>(false);
  cmd->add_flag("--form", *form, "read \"+\" as a space, as HTML forms send it");
  AddInputs(*cmd, AContext, "TEXT", "texts; \"-\" reads one text per line from stdin", kLines,
            [strict, form](std::vector<std::string>&) -> TEachInput {
              // With nullptr the decoders use their default, where bytes that are not UTF-8 give
              // an empty line and no error.
              const rtl::TEncoding* encoding = *strict ? &kStrictUtf8 : nullptr;
              // Each worker runs a copy, with a text of its own for all its lines.
              return [encoding, form = *form, decoded = std::u16string()](std::u16string_view AText, const TInputPlace&,
                                                                          TOutput& AOut) mutable {
                // With --form a "+" has to become a space before %2B is decoded, or the two would
                // end up alike: a+b%2Bc gives "a b+c" here and "a+b+c" from URLDecode.
                if (form) IdURI::FormDecode(AText, decoded, encoding);
                else IdURI::TIdURI::URLDecode(AText, decoded, encoding);
                AOut.Record(decoded);
              };
            });
}

} // namespace urlkit
