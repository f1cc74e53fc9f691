// The strs that parse and the URL type hand out again and again: the field
// names, the IP versions, the common protocols. The fragment and the query
// pairs both read as urlkit reads them (uri/Query.h).
#pragma once

#include <Python.h>

#include <string_view>

#include "python/Text.h"
#include "uri/Fields.h"
#include "uri/IdURI.h"

namespace pyurllist {

// The interned strs the module hands out again and again, made once when
// the module loads (MakeNames): parse's keys in its order, the IP versions.
struct TNames {
  PyObject* Fields[IdURI::kFields.size()]; // protocol ... bookmark
  PyObject* IPVersion;                     // "ipVersion"
  PyObject* Normalized;
  PyObject* Query;
  PyObject* Fragment;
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

} // namespace pyurllist
