// Uses each installed library once and prints what it got, in ASCII.
// Every installed header is included, so that each is shown to find the
// others it includes in the installed tree.
#include <urllist/idna/Idna.h>
#include <urllist/listing/ParentURL.h>
#include <urllist/psl/PublicSuffix.h>
#include <urllist/rtl/Encoding.h>
#include <urllist/rtl/Exception.h>
#include <urllist/rtl/Utf.h>
#include <urllist/uri/Component.h>
#include <urllist/uri/Fields.h>
#include <urllist/uri/IdURI.h>
#include <urllist/uri/Query.h>
#include <urllist/uri/Rfc3986.h>

#include <cstdio>

int main() {
  using IdURI::TIdURI;
  const TIdURI uri(u"http://u:p@host:80/a b/c.htm?x y#f");
  std::printf("%s\n", rtl::Utf16ToUtf8(uri.GetFullURI()).c_str());
  std::printf("%s\n", rtl::Utf16ToUtf8(TIdURI::URLEncode(uri.GetFullURI() + u"\u00e9")).c_str());
  std::printf("%s\n", rtl::Utf16ToUtf8(TIdURI::URLDecode(u"%7E%u0041", rtl::TEncoding::UTF8())).c_str());
  std::printf("%s\n", rtl::Utf16ToUtf8(GetParentURL(u"http://host/a/b.htm", true)).c_str());
  try {
    IdURI::EIdURIException::Toss(u"x");
  } catch (const IdURI::EIdException& e) {
    std::printf("%s\n", e.ClassName());
  }
  return 0;
}
