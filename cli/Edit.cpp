/*
 * Defines the edit subcommand and the helpers behind its host form, base and per-input run. Option
 * values are checked while the command line is parsed and kept as UTF-8 text. The callback given
 * to AddInputs then converts them to UTF-16, gathers them in one TEditSteps and hands that to a
 * TUrlEditor. The validators are what make the callback's unchecked dereferences and "=" splits
 * valid, so an option's check and its use there have to change together.
 */
#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/EditCommand.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/Fields.h"

namespace urlkit {

// Both callbacks hold AForm by reference, so it has to outlive the parsing of ACommand. A callback
// runs only when its flag is given; with neither flag, AForm keeps the value it came with.
void AddHostForm(CLI::App& ACommand, THostForm& AForm) {
  CLI::Option* ascii = ACommand.add_flag_callback(
      "--punycode", [&AForm] { AForm = THostForm::Ascii; },
      "write each international label of the host in its ASCII form (xn--...)");
  CLI::Option* unicode = ACommand.add_flag_callback(
      "--idn", [&AForm] { AForm = THostForm::Unicode; }, "write each xn-- label of the host in its Unicode form");
  // Giving both flags is a parse error. Without this, both callbacks would run and the later one
  // would silently overwrite the form set by the other.
  ascii->excludes(unicode);
}

// The lambda is mutable because Apply writes to the editor's buffers. The text Apply returns may
// view those buffers, so it is recorded at once, before the next call replaces it.
TEachInput EditEachInput(std::shared_ptr<const TEditSteps> ASteps) {
  // Each worker runs a copy, with an editor of its own for all its URLs.
  return [editor = TUrlEditor(std::move(ASteps))](std::u16string_view AText, const TInputPlace&,
                                                  TOutput& AOut) mutable { AOut.Record(editor.Apply(AText)); };
}

// The UTF-8 check is made here because --base has no validator of its own. ADefaultScheme is
// dereferenced unchecked after conversion, so it must be empty or have passed the check in
// AddDefaultScheme.
IdURI::TResolver MakeBase(const std::string& AName, const std::string& ABase, const std::string& ADefaultScheme) {
  const std::optional<std::u16string> base = rtl::Utf8ToUtf16(ABase);
  if (!base) throw CLI::ValidationError(AName, "invalid UTF-8");
  // The view below may point into this buffer or into base, so both have to live until the
  // resolver has been built.
  std::u16string buffer;
  const std::u16string_view read =
      ADefaultScheme.empty() ? *base : WithDefaultScheme(*base, *rtl::Utf8ToUtf16(ADefaultScheme), buffer);
  try {
    return IdURI::TResolver(rtl::Trim(read));
  } catch (const IdURI::EIdBaseURIException& e) {
    // Rethrown under AName so that a base the resolver refuses is reported as a usage error of
    // that option.
    throw CLI::ValidationError(AName, e.what());
  }
}

namespace {

// A check that the value is NAME=VALUE with a NAME that AKnown accepts
// (empty text) or rejects (the message), and UTF-8 throughout.
CLI::Validator NameAndValue(std::function<std::string(std::string_view, std::string_view)> AKnown) {
  // The tests run from the form of the text to its meaning: first the "=", then the encoding, then
  // AKnown. AKnown can therefore convert both halves without checking them again.
  return CLI::Validator(
      [known = std::move(AKnown)](std::string& AValue) -> std::string {
        // The first "=" splits, so a value may hold more of them: "params=a=1" gives "params" and
        // "a=1". An "=" byte is never part of a longer UTF-8 sequence, so both halves of a valid
        // text are valid too.
        const std::size_t eq = AValue.find('=');
        if (eq == std::string::npos) return "expected NAME=VALUE, got '" + AValue + "'";
        if (!rtl::Utf8ToUtf16(AValue)) return "invalid UTF-8 in '" + AValue.substr(0, eq) + "'";
        return known(std::string_view(AValue).substr(0, eq), std::string_view(AValue).substr(eq + 1));
      },
      "");
}

// An empty result means accepted, as CLI11 expects of a validator; any other text is the error
// message.
CLI::Validator Utf8Text() {
  return CLI::Validator(
      [](std::string& AValue) -> std::string { return rtl::Utf8ToUtf16(AValue) ? "" : "invalid UTF-8"; }, "");
}

// Dereferences the conversion without a test, so invalid UTF-8 here would be undefined behaviour.
// Call it only on text that a validator has passed, or on a part cut at an ASCII character.
std::u16string Wide(std::string_view AText) { return *rtl::Utf8ToUtf16(AText); } // checked by the validators

} // namespace

// The callback at the end keeps cmd as a plain pointer to a subcommand that AApp owns, so AApp has
// to live as long as the callback may run.
void AddEdit(CLI::App& AApp, TContext& AContext) {
  auto* cmd =
      AApp.add_subcommand("edit", "Change each URL: its fields, query pairs and host, against a base, normalized.");
  // The order described here comes from two places: the callback below puts the drops before the
  // sets, and TUrlEditor fixes the rest. A change in either has to be matched in this text.
  cmd->footer(
      "Prints one URL per input. Reads each URL the RFC 3986 way (its appendix-B\n"
      "split into scheme, authority, path, query and fragment), not by the record's\n"
      "rules as parse does: a \"#\" after the \"?\" starts the fragment. What no step\n"
      "touches is written back as it stands. Blanks at both ends are dropped. The\n"
      "steps run in this order, whatever the order of the options:\n"
      "  1. --base: each input is a reference, resolved against URL (as resolve does)\n"
      "  2. every --drop, then every --set, each in the order given\n"
      "  3. --keep-query and --drop-query, then --append-query, then --sort-query\n"
      "  4. --punycode or --idn\n"
      "  5. --normalize (as normalize does), so the output is in normal form\n"
      "Fields: protocol (the scheme), username and password (the user information\n"
      "before and after its first \":\"), host (an IPv6 address goes in brackets),\n"
      "port, path (up to and including the last \"/\"), document (after it), params\n"
      "(the query), bookmark (the fragment); --drop also takes auth, for username\n"
      "and password. An empty value drops the field with its delimiter.\n"
      "The query is split into pairs at \"&\", the key up to the first \"=\". PATTERN is\n"
      "a glob on the key as a form sends it decoded: \"*\" any run, \"?\" one\n"
      "character, [a-z] one of a set ([!a-z] not), \"\\\" before a character for\n"
      "itself; so --drop-query 'utm_*' strips tracking parameters. A pair stays when\n"
      "it matches a --keep-query pattern (if any is given) and no --drop-query one.\n"
      "--append-query escapes KEY and VALUE as encode --component does. The pairs\n"
      "left are written back byte for byte, empty pieces (\"&&\") are left out, and a\n"
      "query left without pairs loses its \"?\".\n"
      "With --base, --default-scheme applies to the base, not to the references.");
  // Holds the values as typed, in UTF-8. They become UTF-16 only in the callback, after the
  // validators have seen them.
  struct TOptions {
    std::vector<std::string> Sets, Drops, Keeps, DropQueries, Appends;
    bool Sort = false, Normalize = false;
    std::string Base;
    THostForm Host = THostForm::AsWritten;
  };
  // The options write into this object by reference. The callback shares ownership of it, so the
  // values are still there after AddEdit returns.
  auto opts = std::make_shared<TOptions>();
  cmd->add_option("-s,--set", opts->Sets,
                  "set a field: protocol, username, password, host, port, path, document,\n"
                  "params or bookmark (repeatable)")
      ->type_name("FIELD=VALUE")
      ->allow_extra_args(false) // one value per option; operands stay operands
      ->check(NameAndValue([](std::string_view AName, std::string_view AValue) -> std::string {
        // With false, "auth" counts as unknown: it stands for two fields, so a single value could
        // not set it.
        const std::optional<TEditField> field = FindEditField(AName, false);
        if (!field) return "unknown field '" + std::string(AName) + "'";
        // An empty protocol passes because it drops the scheme. Port and host values are checked
        // later, in the callback.
        if (*field == TEditField::Protocol && !AValue.empty() && !IsSchemeName(Wide(AValue)))
          return "not a scheme name: '" + std::string(AValue) + "'";
        return {};
      }));
  cmd->add_option("--drop", opts->Drops, "leave out a field, as --set FIELD= does, or auth (repeatable)")
      ->type_name("FIELD")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            // With true, "auth" is accepted. A name that passes is found again in the callback,
            // which is why the lookup there is dereferenced directly.
            return FindEditField(AValue, true) ? "" : "unknown field '" + AValue + "'";
          },
          ""));
  cmd->add_option("--keep-query", opts->Keeps, "keep only the query pairs whose key matches (repeatable)")
      ->type_name("PATTERN")
      ->allow_extra_args(false)
      ->check(Utf8Text());
  cmd->add_option("--drop-query", opts->DropQueries, "leave out the query pairs whose key matches (repeatable)")
      ->type_name("PATTERN")
      ->allow_extra_args(false)
      ->check(Utf8Text());
  // Every key and value is accepted, even empty ones, but the "=" is still required, because the
  // callback splits there without testing for its absence.
  cmd->add_option("--append-query", opts->Appends, "add a query pair, KEY and VALUE escaped (repeatable)")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false)
      ->check(NameAndValue([](std::string_view, std::string_view) { return std::string(); }));
  cmd->add_flag("--sort-query", opts->Sort, "order the query pairs by key, stably");
  AddHostForm(*cmd, opts->Host);
  cmd->add_flag("--normalize", opts->Normalize, "normalize the result by RFC 3986 section 6.2.2, as normalize does");
  cmd->add_option("--base", opts->Base, "resolve each input against URL, as resolve does")
      ->type_name("URL")
      ->allow_extra_args(false);
  auto scheme = AddDefaultScheme(*cmd, "read inputs without a scheme (//host/x, host/x) with SCHEME");
  AddInputs(*cmd, AContext, "URL", "URLs; \"-\" reads one URL per line from stdin", kLines,
            [opts, scheme, cmd](std::vector<std::string>&) -> TEachInput {
              auto steps = std::make_shared<TEditSteps>();
              // Counts the option rather than testing its text, so an empty --base still goes to
              // MakeBase instead of passing for no base at all.
              if (cmd->count("--base") > 0) steps->Base = MakeBase("--base", opts->Base, *scheme);
              // Drops and sets end up in one list in which a later edit of a field wins. With
              // "--set port=80 --drop port" the list is port empty, then port 80, and the result
              // keeps port 80.
              for (const std::string& d : opts->Drops) steps->Drop(*FindEditField(d, true));
              for (const std::string& s : opts->Sets) {
                const std::size_t eq = s.find('=');
                const TEditField field = *FindEditField(std::string_view(s).substr(0, eq), false);
                const std::string value = s.substr(eq + 1);
                // What would make another URL, refused as compose refuses it:
                // the value is written as it stands, a host with ":" in brackets.
                try {
                  const std::u16string wide = Wide(value);
                  if (field == TEditField::Port) IdURI::CheckPort(wide);
                  // An empty host is a drop, so there is nothing to check. A value such as "::1"
                  // is passed with the flag true, and Set adds its brackets afterwards.
                  if (field == TEditField::Host && !wide.empty())
                    IdURI::CheckHost(wide, wide.find(u':') != std::u16string::npos);
                } catch (const IdURI::EIdURIException& e) {
                  throw CLI::ValidationError("--set", rtl::Utf16ToUtf8(e.EnglishMessage()));
                }
                steps->Set(field, Wide(value));
              }
              for (const std::string& k : opts->Keeps) steps->KeepQuery.emplace_back(Wide(k));
              for (const std::string& d : opts->DropQueries) steps->DropQuery.emplace_back(Wide(d));
              for (const std::string& a : opts->Appends) {
                // Only the first "=" separates, so "a=b=c" appends the key "a" with the value
                // "b=c".
                const std::size_t eq = a.find('=');
                steps->Append(Wide(a.substr(0, eq)), Wide(a.substr(eq + 1)));
              }
              steps->SortQuery = opts->Sort;
              steps->Host = opts->Host;
              steps->Normalize = opts->Normalize;
              // From here on the steps are reachable only as const, which lets the copies of the
              // editor share them while each input is processed.
              TEachInput each = EditEachInput(std::move(steps));
              // With a base the inputs are references, which a scheme would make absolute.
              return cmd->count("--base") > 0 ? each : ReadWithDefaultScheme(*scheme, std::move(each));
            });
}

} // namespace urlkit
