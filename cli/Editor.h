// The URL editing of urlkit edit, normalize and resolve: one input URL
// through a fixed order of steps, each left out unless asked for.
//
//   1. blanks (code units up to U+0020) at both ends dropped;
//   2. --base: the input is a reference, resolved against the base
//      (RFC 3986 section 5.2);
//   3. --drop FIELD, then --set FIELD=VALUE, in the order given;
//   4. the query: --keep-query and --drop-query, then --append-query, then
//      --sort-query;
//   5. --punycode or --idn: the host's labels to their ASCII or Unicode form;
//   6. --normalize (RFC 3986 section 6.2.2), last, so that the output is in
//      normal form whatever the steps before wrote.
//
// (--default-scheme comes before all of them: see DefaultScheme.h.)
//
// The URL is read the RFC 3986 way, by its appendix-B split (Rfc3986.h),
// not by the record's rules, and what no step touches is written back as
// it stands. The fields keep the names that compose and parse give them:
//
//   protocol   the scheme
//   username   the user information up to its first ":"
//   password   the user information after that ":"
//   host       the host (a value with ":" in it goes in brackets: an IPv6 address)
//   port       the port
//   path       the path up to and including its last "/"
//   document   the path after its last "/"
//   params     the query, without "?"
//   bookmark   the fragment, without "#"
//   auth       (--drop only) username and password together
//
// An empty value leaves a field out with its delimiter: --set params= or
// --drop params writes no "?", --drop port no ":". A path set without a
// trailing "/" gets one. Setting a user name,
// password, host or port on a URL without an authority gives it one; a URL
// with an authority has a path that is empty or begins with "/", and one
// is put in front of a path that an edit left without it.
//
// The query is a list of pairs split at "&", each a key up to its first
// "=". A pattern matches the key as DecodeQueryKey reads it, and a pair
// stays when it matches a --keep-query
// pattern (if any is given) and no --drop-query pattern. Appended pairs go
// after the others, key and value escaped by ComponentEncode. --sort-query
// orders all of them by their decoded keys, code point by code point,
// stably. The pairs are written back as they stood, joined by "&"; empty
// pieces (from "&&") are not pairs and are left out, and a query without
// pairs leaves out its "?".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Glob.h"
#include "uri/Rfc3986.h"

namespace urlkit {

enum class TEditField { Protocol, Username, Password, Host, Port, Path, Document, Params, Bookmark, Auth };

// A query key as patterns and --sort-query read it, decoded as a form
// sends it: "+" a space, each "%XX" its byte, every other character its
// UTF-8 bytes, and the bytes read as UTF-8, with U+FFFD for each sequence
// that is not. A "%" that starts no escape stays a "%" (URLDecode would drop
// it with the two characters after it), so that a key reads the same
// before and after --normalize, which only rewrites escapes. ABytes is a
// buffer used again from call to call.
void DecodeQueryKey(std::u16string_view AKey, std::u16string& AOut, std::string& ABytes);

// The field called AName ("auth" only when AWithAuth), or none.
std::optional<TEditField> FindEditField(std::string_view AName, bool AWithAuth) noexcept;

// What --punycode and --idn make of the host.
enum class THostForm { AsWritten, Ascii, Unicode };

struct TEditSteps {
  struct TFieldEdit {
    TEditField Field;
    std::u16string Value; // empty for --drop; a host already in brackets
  };
  struct TPair {
    std::u16string Text; // key "=" value, escaped
    std::u16string Key;  // as patterns and the sort see it
  };

  std::optional<IdURI::TResolver> Base;
  std::vector<TFieldEdit> Fields;
  std::vector<TGlob> KeepQuery, DropQuery;
  std::vector<TPair> AppendQuery;
  bool SortQuery = false;
  THostForm Host = THostForm::AsWritten;
  bool Normalize = false;

  // A --set: the value as it goes into the URL (a host with ":" bracketed).
  void Set(TEditField AField, std::u16string_view AValue);
  void Drop(TEditField AField);
  // An --append-query pair of the key and value as given.
  void Append(std::u16string_view AKey, std::u16string_view AValue);
};

// Runs the steps over one URL after another. Copies share the steps and
// keep buffers of their own: one per worker.
class TUrlEditor {
public:
  explicit TUrlEditor(std::shared_ptr<const TEditSteps> ASteps);

  // AText through the steps. The result views AText or the editor's own
  // buffers, valid until the next call. Throws idna::EIdna for a host that
  // --punycode or --idn cannot convert.
  std::u16string_view Apply(std::u16string_view AText);

private:
  void EditParts(std::u16string_view AText, std::u16string& AOut);
  void EditAuthority(IdURI::TUriReference& AParts);
  void EditPath(IdURI::TUriReference& AParts);
  void EditQuery(std::u16string_view AQuery);

  struct TKeptPair {
    std::u16string_view Text, Key;
    // A key decoded into FKeys lies there, from KeyAt on, as it may move
    // until the last is in; npos when Key views the pair itself.
    std::size_t KeyAt, KeyLength;
  };

  std::shared_ptr<const TEditSteps> FSteps;
  bool FEditsAuthority = false, FEditsPath = false, FEditsQuery = false, FEditsParts = false;
  std::u16string FResolved, FEdited, FNormalized;
  std::u16string FAuthority, FHost, FPath, FQuery, FKeys, FKey;
  std::string FKeyBytes;
  std::vector<TKeptPair> FPairs;
};

} // namespace urlkit
