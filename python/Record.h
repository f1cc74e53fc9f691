// What the module derives from a parsed record, shared by parse and the
// URL type, so that both read a URL the same way: the field names, the IP
// version, the fragment and the query pairs.
#pragma once

#include <Python.h>

#include <string_view>

#include "cli/Fields.h"
#include "cli/Query.h"
#include "python/Text.h"
#include "uri/IdURI.h"

namespace pyurllist {

// The interned strs the module hands out again and again, made once when
// the module loads (MakeNames): parse's keys in its order, the IP versions.
struct TNames {
  PyObject* Fields[urlkit::kFields.size()]; // protocol ... bookmark
  PyObject* IPVersion;                      // "ipVersion"
  PyObject* Normalized;
  PyObject* Query;
  PyObject* Key;
  PyObject* Value;
  PyObject* IPv4;
  PyObject* IPv6;
  PyObject* Http;
  PyObject* Https;
};
extern TNames GNames;
void MakeNames();

// "IPv4" or "IPv6", borrowed.
inline PyObject* IPVersionStr(IdURI::TIdIPVersion AVersion) noexcept {
  return AVersion == IdURI::Id_IPv6 ? GNames.IPv6 : GNames.IPv4;
}

// A str of the protocol AProtocol: most URLs share one of two.
inline PyObject* ProtocolStr(std::u16string_view AProtocol) {
  if (AProtocol == u"https") return Py_NewRef(GNames.Https);
  if (AProtocol == u"http") return Py_NewRef(GNames.Http);
  return NewStr(AProtocol);
}

// The fragment as a user means it: the bookmark, or else the text after
// the first "#" of the parameters (which the record keeps there).
inline std::u16string_view Fragment(const IdURI::TIdURI& AURI) noexcept {
  if (!AURI.Bookmark().empty()) return AURI.Bookmark();
  const std::u16string_view params = AURI.Params();
  const std::size_t hash = params.find(u'#');
  return hash == std::u16string_view::npos ? std::u16string_view() : params.substr(hash + 1);
}

// Calls AOnPair(key, value) for each query pair of the parameters AParams,
// which stop at their first "#", as the fragment starts there.
template <class TOnPair>
void ForEachQueryPair(std::u16string_view AParams, TOnPair&& AOnPair) {
  urlkit::ForEachQueryPair(AParams.substr(0, AParams.find(u'#')), AOnPair);
}

} // namespace pyurllist
