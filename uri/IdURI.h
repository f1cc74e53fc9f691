// IdURI: the URI record TIdURI.
//
//   TIdURI u(u"http://user:pw@host:8080/a/b/page.htm?x=1#top");
//   u.Host();       // u"host"
//   u.Path();       // u"/a/b/"          (raw: nothing is decoded)
//   u.Document();   // u"page.htm"
//
// Which characters of a URL land in which field:
//
//   http :// user : pw @ host : 8080 /a/b/ page.htm ? x=1#top
//   |__|     |__|   |_|   |__|   |__| |___| |______|   |_____|
//   Protocol Username     Host   Port Path  Document   Params
//                 Password
//
//   A "#" counts only in the document text: http://h/a/b.htm#s gives the
//   Bookmark "s", while http://h/a?x#s leaves "x#s" in Params.
//
// The parse is a tolerant splitter: it never fails, never decodes percent
// escapes, changes no letter case and checks no field. A missing delimiter
// gives empty fields. Text without "://" takes the relative form: only
// Path, Document, Params and Bookmark are filled.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace IdURI {

enum class TIdIPVersion { Id_IPv4, Id_IPv6 };
using enum TIdIPVersion;

// Base of the URI module's exceptions.
class EIdException : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EIdException"; }
};

class TIdURI {
public:
  // An empty record: every text empty, Id_IPv4.
  TIdURI() = default;
  // Parses AURI as SetURI does; for empty AURI no parse runs.
  explicit TIdURI(std::u16string_view AURI);

  // Replaces every field by the split of AURI (see the header comment).
  // Never throws. AURI itself is not modified; its normalized copy is kept.
  void SetURI(std::u16string_view AURI);

  // Turns backslashes into "/" from just after the first ":" (or from the
  // start, without a ":") up to the first "?" or "#". Two separators right
  // after that ":" (as in "c:\\x" or "http:\/") are left as written. The
  // length never changes.
  static void NormalizePath(std::u16string& APath);

  // Field accessors: each reads or writes its own field and nothing else.
  // All texts are raw, as they stand in the URL.
  const std::u16string& Bookmark() const noexcept { return FBookmark; }
  void SetBookmark(std::u16string_view AValue) { FBookmark = AValue; }
  const std::u16string& Document() const noexcept { return FDocument; }
  void SetDocument(std::u16string_view AValue) { FDocument = AValue; }
  // The host without brackets: http://[::1]/ gives ::1.
  const std::u16string& Host() const noexcept { return FHost; }
  void SetHost(std::u16string_view AValue) { FHost = AValue; }
  const std::u16string& Password() const noexcept { return FPassword; }
  void SetPassword(std::u16string_view AValue) { FPassword = AValue; }
  // Up to and including the last "/"; begins with "/" in the absolute form.
  const std::u16string& Path() const noexcept { return Fpath; }
  void SetPath(std::u16string_view AValue) { Fpath = AValue; }
  // Everything after the first "?", without it.
  const std::u16string& Params() const noexcept { return FParams; }
  void SetParams(std::u16string_view AValue) { FParams = AValue; }
  // As written, digits or not; everything after the host's ":".
  const std::u16string& Port() const noexcept { return FPort; }
  void SetPort(std::u16string_view AValue) { FPort = AValue; }
  const std::u16string& Protocol() const noexcept { return FProtocol; }
  void SetProtocol(std::u16string_view AValue) { FProtocol = AValue; }
  const std::u16string& Username() const noexcept { return FUserName; }
  void SetUsername(std::u16string_view AValue) { FUserName = AValue; }
  // Id_IPv6 when the host was given in brackets.
  TIdIPVersion IPVersion() const noexcept { return FIPVersion; }
  void SetIPVersion(TIdIPVersion AValue) noexcept { FIPVersion = AValue; }

protected:
  std::u16string FDocument;
  std::u16string FProtocol;
  std::u16string FURI;
  std::u16string FPort;
  std::u16string Fpath;
  std::u16string FHost;
  std::u16string FBookmark;
  std::u16string FUserName;
  std::u16string FPassword;
  std::u16string FParams;
  TIdIPVersion FIPVersion = Id_IPv4;
};

} // namespace IdURI
