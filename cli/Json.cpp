#include "cli/Json.h"

#include "rtl/Utf.h"

namespace urlkit {

void AppendJsonString(std::string& AOut, std::u16string_view AText) {
  AOut.push_back('"');
  std::size_t from = 0; // start of the run not yet appended
  auto flush = [&](std::size_t AUpTo) { rtl::AppendUtf8(AOut, AText.substr(from, AUpTo - from)); };
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c >= 0x20 && c != u'"' && c != u'\\') continue;
    flush(i);
    from = i + 1;
    switch (c) {
    case u'"': AOut += "\\\""; break;
    case u'\\': AOut += "\\\\"; break;
    case u'\b': AOut += "\\b"; break;
    case u'\f': AOut += "\\f"; break;
    case u'\n': AOut += "\\n"; break;
    case u'\r': AOut += "\\r"; break;
    case u'\t': AOut += "\\t"; break;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      AOut += "\\u00";
      AOut.push_back(kHex[c >> 4]);
      AOut.push_back(kHex[c & 0xF]);
    }
    }
  }
  flush(AText.size());
  AOut.push_back('"');
}

} // namespace urlkit
