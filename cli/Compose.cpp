/*
 * Composes URLs from named fields. Each URL starts as an empty TIdURI, takes the fields of its
 * JSON object if there is one, then the --set values, then the default scheme if the protocol is
 * still empty; ComposeChecked makes the text or throws. That order decides which value wins. The
 * --set texts are checked while the options are parsed, so the code that applies them converts
 * without testing again. A run with only --set never reaches RunInputs and therefore handles its
 * own errors and status.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/DefaultScheme.h"
#include "cli/Errors.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/Fields.h"

namespace urlkit {

using IdURI::ComposeChecked;
using IdURI::FindField;
using IdURI::SetField;

namespace {

[[noreturn]] void Fail(const char* ACode, std::string_view AMsg) { throw EUrlkitError(ACode, AMsg); }

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string_view WithoutTag(std::string_view AMsg) {
  // A message without "] " is returned whole. The result points into AMsg's characters, so it must
  // be used while the exception still exists.
  if (!AMsg.empty() && AMsg.front() == '[') {
    const std::size_t end = AMsg.find("] ");
    if (end != std::string_view::npos) AMsg.remove_prefix(end + 2);
  }
  return AMsg;
}

// Fills AURI from one JSON object with the keys that parse writes.
void SetFromJson(IdURI::TIdURI& AURI, std::u16string_view AText) {
  nlohmann::json obj;
  // A key given twice would silently take its last value.
  std::vector<std::string> keys;
  // The keys of the outermost object arrive at depth 1. {"host":"a","host":"b"} fails at its
  // second key, while the objects inside "query" lie deeper and may repeat names.
  auto onceEach = [&keys](int ADepth, nlohmann::json::parse_event_t AEvent, nlohmann::json& AParsed) {
    if (ADepth == 1 && AEvent == nlohmann::json::parse_event_t::key) {
      const std::string& key = AParsed.get_ref<const std::string&>();
      if (std::find(keys.begin(), keys.end(), key) != keys.end())
        Fail("duplicate-key", "duplicate key \"" + key + "\"");
      keys.push_back(key);
    }
    // Returning false would make the parser discard the element.
    return true;
  };
  // Only the library's own exceptions become invalid-json; a duplicate key reported from the
  // callback keeps its own code.
  try {
    obj = nlohmann::json::parse(rtl::Utf16ToUtf8(AText), onceEach);
  } catch (const nlohmann::json::exception& e) {
    Fail("invalid-json", std::string("invalid JSON: ").append(WithoutTag(e.what())));
  }
  // Must come before the loop: on an array, items() would give the indices as keys, and "0" would
  // be taken for a field name.
  if (!obj.is_object()) Fail("not-an-object", "not a JSON object");
  for (const auto& [key, value] : obj.items()) {
    // Only the type is checked and the content is ignored, so changing "query" without "params"
    // leaves the URL as it was.
    if (key == "query") { // derived from params, which is what composing reads
      if (!value.is_array()) Fail("wrong-type", "field \"query\" is not an array");
      continue;
    }
    // The value is passed as a function, so the type check and the conversion happen when SetField
    // calls it, not before.
    SetField(AURI, key, [&value, &key] {
      if (!value.is_string()) Fail("wrong-type", "field \"" + key + "\" is not a string");
      return *rtl::Utf8ToUtf16(value.get_ref<const std::string&>()); // the parser checked the UTF-8
    });
  }
}

} // namespace

void AddCompose(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("compose", "Compose URLs from fields given as --set options or JSON objects.");
  cmd->footer(
      "Prints one URL per input. The fields come from --set options, or from JSON\n"
      "objects with the keys that 'parse' prints, given as operands or one per stdin\n"
      "line (--set then overrides them). With only --set and no operands, one URL is\n"
      "composed and stdin is not read.\n"
      "User information and bookmark are left out unless asked for; a default port\n"
      "(80 for http, 443 for https, 21 for ftp) is left out; a host with ipVersion\n"
      "\"IPv6\" is written in brackets. Nothing is escaped, so a field that would make\n"
      "another URL is an error that names it: an empty protocol or host; a protocol\n"
      "that is not a letter followed by letters, digits, \"+\", \"-\" or \".\"; a\n"
      "username with \":\", or a username or password with \"/\", \"?\", \"#\", \"\\\" or\n"
      "\"[\"; a host with \"/\", \"?\", \"#\", \"\\\", \"@\", \"[\", \"]\", a space, or \":\"\n"
      "outside brackets; a port that is not digits; a path, or without one a document,\n"
      "that does not start with \"/\"; a path or document with \"?\", \"#\" or \"\\\"; a bookmark\n"
      "with \"/\", or with no path before it, when there are no params; a control\n"
      "character (a line break) in any field; a JSON key given twice. With\n"
      "--default-scheme, an empty protocol is SCHEME.");
  struct TOptions {
    std::vector<std::string> Sets;
    bool Auth = false;
    bool Bookmark = false;
  };
  // CLI11 writes through references into this object after AddCompose has returned, and the
  // command's callback reads it later still; the callback's shared pointer keeps it alive until
  // then.
  auto opts = std::make_shared<TOptions>();
  cmd->add_flag("--auth", opts->Auth, "include user name and password");
  cmd->add_flag("--bookmark", opts->Bookmark, "include the bookmark");
  cmd->add_option("-s,--set", opts->Sets,
                  "set a field: protocol, username, password, host, port, path, document,\n"
                  "params or bookmark (repeatable)")
      ->type_name("FIELD=VALUE")
      ->allow_extra_args(false) // one value per --set; operands stay operands
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            // The first "=" separates the two parts, so "params=a=b" sets params to "a=b", and
            // "host=" is accepted with an empty value.
            const std::size_t eq = AValue.find('=');
            if (eq == std::string::npos) return "expected FIELD=VALUE, got '" + AValue + "'";
            if (FindField(std::string_view(AValue).substr(0, eq)) == nullptr)
              return "unknown field '" + AValue.substr(0, eq) + "'";
            // The whole argument is tested. As it is later cut at an ASCII "=", the part after the
            // cut is valid UTF-8 too, which lets applySets dereference its conversion.
            if (!rtl::Utf8ToUtf16(AValue)) return "invalid UTF-8 in the value of " + AValue.substr(0, eq);
            return {};
          },
          ""));
  auto scheme = AddDefaultScheme(*cmd, "the protocol of a URL whose protocol is empty");
  AddInputs(*cmd, AContext, "JSON", "field objects; \"-\" reads one object per line from stdin", kLines,
            [opts, scheme, &AContext](std::vector<std::string>& AOperands) -> TEachInput {
              IdURI::TIdURIOptionalFieldsSet optional;
              if (opts->Auth) optional.Include(IdURI::ofAuthInfo);
              if (opts->Bookmark) optional.Include(IdURI::ofBookmark);
              // Owns copies of the texts and converts the scheme once, so that it can be copied
              // into the per-input function and used for every record.
              auto applySets = [sets = opts->Sets, scheme = *rtl::Utf8ToUtf16(*scheme)](IdURI::TIdURI& AURI) {
                for (const std::string& s : sets) {
                  const std::size_t eq = s.find('=');
                  SetField(AURI, std::string_view(s).substr(0, eq),
                           *rtl::Utf8ToUtf16(std::string_view(s).substr(eq + 1)));
                }
                // Comes last, so a protocol from the JSON or from --set takes precedence over the
                // default.
                if (AURI.Protocol().empty()) AURI.SetProtocol(scheme);
              };

              // An operand, even "-", or an input file leads to the per-input function below,
              // where the --set values are laid over each object.
              if (AOperands.empty() && AContext.Options.Files.empty() && !opts->Sets.empty()) {
                IdURI::TIdURI uri;
                applySets(uri);
                try {
                  // The URL is composed before Record is entered, so a failure has written nothing
                  // of it.
                  AContext.Out.Record(ComposeChecked(uri, optional));
                  AContext.Status = 0;
                } catch (const rtl::Exception& e) {
                  ReportError("--set: " + ErrorText(e));
                  if (!AContext.Options.Unique) AContext.Out.EndRecord(); // its empty record
                  AContext.Status = 1;
                }
                // The empty function tells AddInputs to skip RunInputs, which would otherwise
                // replace the status set here.
                return {};
              }
              // Captures by value, because the locals of this call are gone when the inputs run.
              // Each input gets a new record, so no field carries over from the one before.
              return [optional, applySets](std::u16string_view AText, const TInputPlace&, TOutput& AOut) {
                IdURI::TIdURI uri;
                SetFromJson(uri, AText);
                applySets(uri);
                AOut.Record(ComposeChecked(uri, optional));
              };
            });
}

} // namespace urlkit
