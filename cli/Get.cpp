#include <filesystem>

#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/Platform.h"
#include "cli/Template.h"
#include "rtl/Utf.h"

namespace urlkit {

namespace {

// Where urlkit reads the Public Suffix List without --suffix-list: where
// the build says (Debian's publicsuffix package natively), a relative
// name beside the program (the Windows zip carries the list there).
std::filesystem::path DefaultSuffixList() {
  std::filesystem::path path{std::u16string(psl::TPublicSuffixList::DefaultPath())};
  return path.is_relative() ? ProgramFolder() / path : path;
}

// The same for --help, the same on every machine.
std::string DefaultSuffixListText() {
  const std::u16string_view name = psl::TPublicSuffixList::DefaultPath();
  const std::string text = rtl::Utf16ToUtf8(name);
  return std::filesystem::path(std::u16string(name)).is_relative() ? text + " in urlkit's folder" : text;
}

// Read once per run, before any input, and only for a template that needs
// it. A list that cannot be read ends the run: every line would fail.
std::shared_ptr<const psl::TPublicSuffixList> LoadSuffixList(const std::string& AFile) {
  std::filesystem::path path;
  if (AFile.empty()) path = DefaultSuffixList();
  else if (const auto text = rtl::Utf8ToUtf16(AFile)) path = *text;
  else path = AFile; // bytes that are no UTF-8, as the system names files
  try {
    return std::make_shared<const psl::TPublicSuffixList>(psl::TPublicSuffixList::Load(path));
  } catch (const psl::EPublicSuffixList& e) {
    throw psl::EPublicSuffixList(e.Code(),
                                 e.Message() + u" ({domain} and {tld} need it; --suffix-list FILE reads another)");
  }
}

} // namespace

void AddGet(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("get", "Print chosen parts of each URL through a template, one line per URL.");
  cmd->footer(
      "Placeholders in TEMPLATE, each replaced by a part of the URL:\n"
      "  {protocol} {username} {password} {host} {port} {path} {document} {params}\n"
      "  {bookmark}        the fields as parse prints them, raw\n"
      "  {url}             the whole URL with user information and bookmark (no\n"
      "                    protocol or host is an error for the line)\n"
      "  {url:noquery}     the same without params and bookmark\n"
      "  {parent}          the first line of 'parents' for it; empty at the root\n"
      "  {fragment}        the fragment, raw: the bookmark, or else what follows the\n"
      "                    first \"#\" of the params\n"
      "  {authority}       user information and \"@\", the host (in brackets when\n"
      "                    IPv6), \":\" and the port, as written\n"
      "  {origin}          protocol, \"://\", host and port; empty without protocol\n"
      "                    or host\n"
      "  {segment:N}       path segment N, the document last: 1 is the first, -1\n"
      "                    the last; empty when there is none\n"
      "  {query:KEY}       the first value of KEY in the params up to their first \"#\",\n"
      "                    raw (empty if none)\n"
      "  {query-all:KEY}   all values of KEY, separated by a space\n"
      "  {domain} {tld}    the registrable domain and the public suffix of the host\n"
      "                    by the Public Suffix List: example.co.uk and co.uk for\n"
      "                    www.example.co.uk; empty for an IP address\n"
      "  {host:ascii}      the host with each international label in its xn-- form\n"
      "  {host:unicode}    and back (IDNA); a label that cannot be converted is an\n"
      "                    error for the line\n"
      "  {decoded:NAME}    any of the above, percent-decoded: {decoded:query:q}\n"
      "  {form:NAME}       the same with \"+\" read as a space first: {form:query:q}\n"
      "Optional parts: a space or an ASCII punctuation character other than a brace,\n"
      "right after \"{\", is written before the value when the value is not empty,\n"
      "and not at all when it is: '{protocol}://{host}{:port}{path}{?params}{#fragment}'.\n"
      "\"{{\" and \"}}\" write braces; any other brace or placeholder is a usage error.");
  // Declared for --help; the template is the first operand.
  cmd->formatter(std::make_shared<TLeadingOperandFormatter>("TEMPLATE"));
  auto shown = std::make_shared<std::string>();
  cmd->add_option("TEMPLATE", *shown, "what to print for each URL, e.g. '{host}'");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "an input without protocol or host is an error, not a line");
  auto scheme = AddDefaultScheme(*cmd, "read URLs without a scheme (//host/x, host/x) with SCHEME");
  auto suffixList = std::make_shared<std::string>();
  cmd->add_option("--suffix-list", *suffixList,
                  "the Public Suffix List for {domain} and {tld}, read once; by default\n" + DefaultSuffixListText())
      ->type_name("FILE")
      ->allow_extra_args(false);
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kLines,
            [strict, scheme, suffixList, &AContext](std::vector<std::string>& AOperands) -> TEachInput {
              if (AOperands.empty()) throw CLI::ValidationError("missing TEMPLATE: urlkit get TEMPLATE [URL...]");
              // Every output line would be two.
              if (!AContext.Options.Null && AOperands.front().find_first_of("\r\n") != std::string::npos)
                throw CLI::ValidationError("TEMPLATE", "a line break in the template would split each line; use -z");
              auto compiled = std::make_shared<TTemplate>(AOperands.front());
              AOperands.erase(AOperands.begin());
              if (compiled->NeedsSuffixList()) compiled->SetSuffixList(LoadSuffixList(*suffixList));
              // Each worker runs a copy, with a record, a renderer and a text of its own for all its URLs.
              TEachInput each = [renderer = TRenderer(std::move(compiled)), strict = *strict, uri = IdURI::TIdURI(),
                                 line = std::u16string()](std::u16string_view AText, const TInputPlace&,
                                                          TOutput& AOut) mutable {
                uri.SetURI(AText);
                if (strict) RequireAbsolute(uri);
                renderer.Render(uri, AText, line);
                AOut.Record(line);
              };
              return ReadWithDefaultScheme(*scheme, std::move(each));
            });
}

} // namespace urlkit
