#include "cli/ParseRecord.h"

#include "cli/Fields.h"
#include "cli/Json.h"
#include "cli/Query.h"

namespace urlkit {

void AppendParseRecord(std::string& ALine, const IdURI::TIdURI& AURI, std::u16string_view AText,
                       std::u16string& ANormalized) {
  ALine.reserve(ALine.size() + 192 + AText.size() * 2);
  char sep = '{';
  for (const TField& f : kFields) {
    ALine.push_back(sep);
    sep = ',';
    ALine.append("\"").append(f.Name).append("\":");
    AppendJsonString(ALine, (AURI.*f.Get)());
  }
  ALine.append(",\"ipVersion\":\"").append(IPVersionName(AURI.IPVersion())).append("\"");
  ANormalized.assign(AText);
  IdURI::TIdURI::NormalizePath(ANormalized);
  ALine.append(",\"normalized\":");
  AppendJsonString(ALine, ANormalized);
  ALine.append(",\"query\":[");
  bool first = true;
  ForEachQueryPair(AURI.Params(), [&](std::u16string_view AKey, std::u16string_view AValue) {
    ALine.append(first ? "{\"key\":" : ",{\"key\":");
    first = false;
    AppendJsonString(ALine, AKey);
    ALine.append(",\"value\":");
    AppendJsonString(ALine, AValue);
    ALine.push_back('}');
  });
  ALine.append("]}");
}

} // namespace urlkit
