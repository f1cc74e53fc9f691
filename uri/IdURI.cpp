#include "uri/IdURI.h"

#include "uri/IdText.h"

namespace IdURI {

using detail::CharIsInSet;
using detail::Fetch;
using detail::Pos;
using detail::RPosSlash;
using detail::Text;

bool detail::CharIsInSet(Text AString, std::ptrdiff_t ACharPos, Text ASet) {
  if (ACharPos < 1) throw EIdException(u"Invalid ACharPos");
  if (static_cast<std::size_t>(ACharPos) > AString.size()) return false;
  return ASet.find(AString[static_cast<std::size_t>(ACharPos) - 1]) != Text::npos;
}

TIdURI::TIdURI(std::u16string_view AURI) {
  if (!AURI.empty()) SetURI(AURI);
}

void TIdURI::NormalizePath(std::u16string& APath) {
  const std::size_t c = Pos(u':', APath);
  std::size_t start = 1;
  if (c > 0) {
    start = c + 1;
    // "c:\\x", "http:\/x": the two separators after the colon stay.
    const auto at = static_cast<std::ptrdiff_t>(c);
    if (CharIsInSet(APath, at + 1, u"/\\") && CharIsInSet(APath, at + 2, u"/\\")) start = c + 3;
  }
  for (std::size_t i = start - 1; i < APath.size(); ++i) {
    const char16_t ch = APath[i];
    if (ch == u'?' || ch == u'#') break;
    if (ch == u'\\') APath[i] = u'/';
  }
}

void TIdURI::SetURI(std::u16string_view AURI) {
  FURI.assign(AURI);
  NormalizePath(FURI);
  // W is a view into FURI, which stays untouched for the rest of the parse.
  Text W = FURI;

  FProtocol.clear();
  FUserName.clear();
  FPassword.clear();
  FHost.clear();
  FPort.clear();
  Fpath.clear();
  FDocument.clear();
  FParams.clear();
  FBookmark.clear();
  FIPVersion = Id_IPv4;

  // "?" starts the parameters wherever it stands, even after a "#".
  auto takeParams = [&] {
    if (const std::size_t q = Pos(u'?', W); q > 0) {
      FParams.assign(W.substr(q));
      W = W.substr(0, q - 1);
    }
  };

  if (const std::size_t p = Pos(u"://", W); p > 0) {
    FProtocol.assign(W.substr(0, p - 1));
    W.remove_prefix(p + 2);
    takeParams();

    Text A = Fetch(W, u'/'); // the authority

    if (const std::size_t u = Pos(u'@', A); u > 0) {
      Text I = A.substr(0, u - 1);
      A.remove_prefix(u);
      FUserName.assign(Fetch(I, u':'));
      // A password is only meaningful after a user name.
      if (!FUserName.empty()) FPassword.assign(I);
    }

    const std::size_t open = Pos(u'[', A);
    const std::size_t close = Pos(u']', A);
    if (open > 0 && close > open) {
      Text H = Fetch(A, u']');
      Fetch(H, u'[');
      FHost.assign(H);
      Fetch(A, u':'); // drops what stands between "]" and ":"
      FIPVersion = Id_IPv6;
    } else {
      FHost.assign(Fetch(A, u':'));
    }
    FPort.assign(A);

    // The "/" that ended the authority comes back as the path's first
    // character; an authority with nothing after it still gets "/".
    const std::size_t s = RPosSlash(W);
    Fpath.reserve(s + 1);
    Fpath.push_back(u'/');
    Fpath.append(W.substr(0, s));
    W.remove_prefix(s);
  } else {
    takeParams();
    const std::size_t s = RPosSlash(W);
    Fpath.assign(W.substr(0, s));
    W.remove_prefix(s);
  }

  FDocument.assign(Fetch(W, u'#'));
  FBookmark.assign(W);
}

} // namespace IdURI
