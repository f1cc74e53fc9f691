// Component: ComponentEncode, FormDecode and URLEncodeKeepingEscapes, on
// the module's one encoder and decoder.
#include "uri/Component.h"

#include <algorithm>

#include "uri/IdURI.h"
#include "uri/Percent.h"

namespace IdURI {

using percent::TEscapeSet;

std::u16string ComponentEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  return percent::Encode(TEscapeSet::Component, ASrc, AByteEncoding, false);
}

std::u16string FormDecode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  std::u16string result;
  FormDecode(ASrc, result, AByteEncoding);
  return result;
}

void FormDecode(std::u16string_view ASrc, std::u16string& AResult, const rtl::TEncoding* AByteEncoding) {
  if (ASrc.find(u'+') == std::u16string_view::npos) {
    TIdURI::URLDecode(ASrc, AResult, AByteEncoding);
    return;
  }
  // The spaces go in first, so that the bytes are decoded all at once as
  // URLDecode does; it then decodes the text it is given into a new one.
  std::u16string spaced(ASrc);
  std::replace(spaced.begin(), spaced.end(), u'+', u' ');
  TIdURI::URLDecode(spaced, AResult, AByteEncoding);
}

std::u16string URLEncodeKeepingEscapes(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  TIdURI uri(ASrc);
  auto keep = [AByteEncoding](TEscapeSet ASet, std::u16string_view AText) {
    return percent::Encode(ASet, AText, AByteEncoding, true);
  };
  std::u16string path, document, params;
  try {
    path = keep(TEscapeSet::Path, uri.Path());
    document = keep(TEscapeSet::Path, uri.Document());
    params = keep(TEscapeSet::Params, uri.Params());
  } catch (const rtl::EArgumentException&) {
    percent::ThrowLoneSurrogateInURL(ASrc, uri);
    throw;
  }
  uri.SetPath(path);
  uri.SetDocument(document);
  uri.SetParams(params);
  return uri.URI();
}

} // namespace IdURI
