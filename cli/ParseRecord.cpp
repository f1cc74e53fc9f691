/*
 * Builds the parse object from left to right in the caller's buffer: the fields from the kFields
 * table, then the IP version, the normalized text, the query pairs and the fragment. Texts from
 * the input go through String, which escapes them; keys and punctuation go through Raw as they
 * are.
 */
#include "cli/ParseRecord.h"

#include <array>

#include "cli/Json.h"
#include "uri/Fields.h"
#include "uri/Query.h"

namespace urlkit {

using IdURI::ForEachQueryPair;
using IdURI::Fragment;
using IdURI::IPVersionName;
using IdURI::kFields;

namespace {

// The keys with what goes before them, made once: "{\"protocol\":", ",\"username\":", ...
const std::array<std::string, kFields.size()>& Keys() {
  // A local static is initialized once even when several workers arrive together, and is only read
  // afterwards, so they share it without a lock.
  static const auto keys = [] {
    std::array<std::string, kFields.size()> k;
    for (std::size_t i = 0; i < kFields.size(); ++i)
      k[i].append(i == 0 ? "{" : ",").append("\"").append(kFields[i].Name).append("\":");
    return k;
  }();
  return keys;
}

} // namespace

std::string_view WriteParseRecord(std::string& ABuffer, const IdURI::TIdURI& AURI, std::u16string_view AText,
                                  std::u16string& ANormalized) {
  const auto& keys = Keys();
  TJsonLine line(ABuffer);
  for (std::size_t i = 0; i < kFields.size(); ++i) line.Raw(keys[i]).String((AURI.*kFields[i].Get)());
  line.Raw(",\"ipVersion\":\"").Raw(IPVersionName(AURI.IPVersion())).Raw("\"");
  // NormalizePath changes its argument in place, so it works on a copy; AText is only a view.
  ANormalized.assign(AText);
  IdURI::TIdURI::NormalizePath(ANormalized);
  line.Raw(",\"normalized\":").String(ANormalized).Raw(",\"query\":[");
  // Decides the comma before each pair: "a=1&b" gives
  // {"key":"a","value":"1"},{"key":"b","value":""}, and no pairs leave an empty array.
  bool first = true;
  ForEachQueryPair(AURI.Params(), [&](std::u16string_view AKey, std::u16string_view AValue) {
    line.Raw(first ? "{\"key\":" : ",{\"key\":").String(AKey).Raw(",\"value\":").String(AValue).Raw("}");
    first = false;
  });
  // ABuffer can be longer than the record, with old bytes after it, so callers must use the
  // returned view and not ABuffer itself.
  return line.Raw("],\"fragment\":").String(Fragment(AURI)).Raw("}").Text();
}

} // namespace urlkit
