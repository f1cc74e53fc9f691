// Uses each installed library once and prints what it got, in ASCII.
#include <app/ParentURL.h>
#include <rtl/Encoding.h>
#include <rtl/Utf.h>
#include <uri/IdURI.h>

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
