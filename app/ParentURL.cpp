#include "app/ParentURL.h"

#include "rtl/Utf.h"
#include "uri/IdURI.h"

std::u16string GetParentURL(std::u16string_view AURL, bool AWithTrailingSlash) {
  const IdURI::TIdURI uri(AURL); // freed on every path out

  const std::u16string& protocol = uri.Protocol();
  const std::u16string& host = uri.Host();
  const std::size_t baseLength = protocol.size() + 3 + host.size();
  // http://host/ is one code unit longer than http://host and has no parent.
  if (baseLength + 1 >= AURL.size()) return {};

  std::u16string path;
  path.reserve(uri.Path().size() + uri.Document().size());
  path.append(uri.Path()).append(uri.Document());
  if (!path.empty() && path.back() == u'/') path.pop_back(); // one only

  const std::size_t slash = path.rfind(u'/');
  std::size_t keep = 0; // characters of path to keep
  if (slash != std::u16string::npos) keep = AWithTrailingSlash ? slash + 1 : slash;

  std::u16string result;
  result.reserve(baseLength + keep);
  result.append(protocol).append(u"://").append(host).append(path, 0, keep);
  return result;
}

void ListParentURLs(std::u16string_view AText,
                    const std::function<void(std::u16string_view)>& AOnLine) {
  std::u16string current(rtl::Trim(AText));
  for (;;) {
    std::u16string parent = GetParentURL(current, true);
    if (parent.empty()) return;
    AOnLine(parent);
    current = std::move(parent);
  }
}

std::vector<std::u16string> ListParentURLs(std::u16string_view AText) {
  std::vector<std::u16string> lines;
  ListParentURLs(AText, [&](std::u16string_view ALine) { lines.emplace_back(ALine); });
  return lines;
}
