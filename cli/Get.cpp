#include "cli/Commands.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"
#include "uri/Fields.h"
#include "uri/Query.h"

namespace urlkit {

using IdURI::FindField;
using IdURI::ForEachQueryPair;
using IdURI::Fragment;
using IdURI::TField;

namespace {

// One piece of a compiled template: literal text, or a placeholder.
struct TPiece {
  enum class TKind { Text, Field, Url, Parent, Fragment, Query, QueryAll } What = TKind::Text;
  std::u16string Text; // the literal, or the key of a query placeholder
  const TField* From = nullptr;
  bool Decoded = false;
};

// Shows TEMPLATE as required in the usage line. It is, but CLI11 never
// sees it as an option: the template is the first operand (Args.h).
class TGetFormatter : public CLI::Formatter {
public:
  std::string make_option_usage(const CLI::Option* AOpt) const override {
    const std::string name = AOpt->get_name(true, false);
    return name == "TEMPLATE" ? name : CLI::Formatter::make_option_usage(AOpt);
  }
};

[[noreturn]] void BadTemplate(const std::string& AMsg) { throw CLI::ValidationError("TEMPLATE", AMsg); }

TPiece CompilePlaceholder(std::u16string_view AName) {
  TPiece piece;
  std::u16string_view name = AName;
  constexpr std::u16string_view kDecoded = u"decoded:";
  if (name.substr(0, kDecoded.size()) == kDecoded) {
    piece.Decoded = true;
    name.remove_prefix(kDecoded.size());
  }
  constexpr std::u16string_view kQuery = u"query:", kQueryAll = u"query-all:";
  const std::string utf8 = rtl::Utf16ToUtf8(name);
  if (name.substr(0, kQuery.size()) == kQuery) {
    piece.What = TPiece::TKind::Query;
    piece.Text = name.substr(kQuery.size());
  } else if (name.substr(0, kQueryAll.size()) == kQueryAll) {
    piece.What = TPiece::TKind::QueryAll;
    piece.Text = name.substr(kQueryAll.size());
  } else if (name == u"url") {
    piece.What = TPiece::TKind::Url;
  } else if (name == u"parent") {
    piece.What = TPiece::TKind::Parent;
  } else if (name == u"fragment") {
    piece.What = TPiece::TKind::Fragment;
  } else if (const TField* f = FindField(utf8)) {
    piece.What = TPiece::TKind::Field;
    piece.From = f;
  } else {
    BadTemplate("unknown placeholder {" + rtl::Utf16ToUtf8(AName) + "}");
  }
  return piece;
}

// "{name}" placeholders, "{{" and "}}" for braces, all else literal.
std::vector<TPiece> CompileTemplate(const std::string& ATemplate) {
  const std::optional<std::u16string> text = rtl::Utf8ToUtf16(ATemplate);
  if (!text) BadTemplate("invalid UTF-8");
  std::vector<TPiece> pieces;
  std::u16string literal;
  auto endLiteral = [&] {
    if (!literal.empty()) pieces.push_back({TPiece::TKind::Text, std::move(literal)});
    literal.clear();
  };
  const std::u16string_view t = *text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if ((c == u'{' || c == u'}') && i + 1 < t.size() && t[i + 1] == c) {
      literal.push_back(c);
      ++i;
    } else if (c == u'{') {
      const std::size_t close = t.find(u'}', i + 1);
      if (close == std::u16string_view::npos)
        BadTemplate("unbalanced \"{\" at character " + std::to_string(i + 1) + " (write \"{{\" for a brace)");
      endLiteral();
      pieces.push_back(CompilePlaceholder(t.substr(i + 1, close - i - 1)));
      i = close;
    } else if (c == u'}') {
      BadTemplate("unbalanced \"}\" at character " + std::to_string(i + 1) + " (write \"}}\" for a brace)");
    } else {
      literal.push_back(c);
    }
  }
  endLiteral();
  return pieces;
}

// Appends the value of APiece for AURI (parsed from AText) to ALine.
void AppendValue(std::u16string& ALine, const TPiece& APiece, const IdURI::TIdURI& AURI, std::u16string_view AText) {
  std::u16string value;
  switch (APiece.What) {
  case TPiece::TKind::Text: ALine += APiece.Text; return;
  case TPiece::TKind::Field: value = (AURI.*APiece.From->Get)(); break;
  case TPiece::TKind::Url: value = AURI.GetFullURI(); break;
  case TPiece::TKind::Parent: value = GetParentURL(rtl::Trim(AText), true); break;
  case TPiece::TKind::Fragment: value = Fragment(AURI); break;
  case TPiece::TKind::Query:
  case TPiece::TKind::QueryAll: {
    bool found = false;
    ForEachQueryPair(AURI.Params(), [&](std::u16string_view AKey, std::u16string_view AValue) {
      if (AKey != APiece.Text || (found && APiece.What == TPiece::TKind::Query)) return;
      if (found) value.push_back(u' ');
      value += AValue;
      found = true;
    });
    break;
  }
  }
  ALine += APiece.Decoded ? IdURI::TIdURI::URLDecode(value) : value;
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
      "  {parent}          the first line of 'parents' for it; empty at the root\n"
      "  {fragment}        the fragment, raw: the bookmark, or else what follows the\n"
      "                    first \"#\" of the params\n"
      "  {query:KEY}       the first value of KEY in the params up to their first \"#\",\n"
      "                    raw (empty if none)\n"
      "  {query-all:KEY}   all values of KEY, separated by a space\n"
      "  {decoded:NAME}    any of the above, percent-decoded: {decoded:query:q}\n"
      "\"{{\" and \"}}\" write braces; any other brace or placeholder is a usage error.");
  // Declared for --help; the template is the first operand.
  cmd->formatter(std::make_shared<TGetFormatter>());
  auto shown = std::make_shared<std::string>();
  cmd->add_option("TEMPLATE", *shown, "what to print for each URL, e.g. '{host}'");
  auto strict = std::make_shared<bool>(false);
  AddStrict(*cmd, *strict, "an input without protocol or host is an error, not a line");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kLines,
            [strict, &AContext](std::vector<std::string>& AOperands) -> TEachInput {
              if (AOperands.empty()) throw CLI::RequiredError("TEMPLATE");
              // Every output line would be two.
              if (!AContext.Options.Null && AOperands.front().find_first_of("\r\n") != std::string::npos)
                BadTemplate("a line break in the template would split each line; use -z");
              auto pieces = std::make_shared<const std::vector<TPiece>>(CompileTemplate(AOperands.front()));
              AOperands.erase(AOperands.begin());
              // Each worker runs a copy, with a record and a text of its own for all its URLs.
              return [pieces, strict = *strict, uri = IdURI::TIdURI(),
                      line = std::u16string()](std::u16string_view AText, const TInputPlace&, TOutput& AOut) mutable {
                uri.SetURI(AText);
                if (strict) RequireAbsolute(uri);
                line.clear();
                for (const TPiece& piece : *pieces) AppendValue(line, piece, uri, AText);
                AOut.Record(line);
              };
            });
}

} // namespace urlkit
