// uriparser as a peer: parse from UTF-8 and read every part it splits out;
// escape and unescape (in place, so each text is copied in first).
#include <uriparser/Uri.h>

#include <cstring>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"

namespace {

void Read(const UriTextRangeA& ARange) {
  benchmark::DoNotOptimize(ARange.first);
  benchmark::DoNotOptimize(ARange.afterLast);
}

std::size_t Parse() {
  for (const std::string& url : bench::Urls().utf8) {
    UriUriA uri;
    const char* error = nullptr;
    if (uriParseSingleUriExA(&uri, url.data(), url.data() + url.size(), &error) == URI_SUCCESS) {
      Read(uri.scheme);
      Read(uri.userInfo);
      Read(uri.hostText);
      Read(uri.portText);
      for (const UriPathSegmentA* s = uri.pathHead; s != nullptr; s = s->next) Read(s->text);
      Read(uri.query);
      Read(uri.fragment);
    }
    uriFreeUriMembersA(&uri);
  }
  return bench::Urls().utf8.size();
}

template <const bench::TCorpus& (*AInput)()>
std::size_t Escape() {
  static std::string out;
  for (const std::string& text : AInput().utf8) {
    out.resize(text.size() * 3 + 1); // the most an escape can need
    const char* end = uriEscapeExA(text.data(), text.data() + text.size(), out.data(), URI_FALSE, URI_FALSE);
    benchmark::DoNotOptimize(end);
  }
  return AInput().utf8.size();
}

template <const bench::TCorpus& (*AInput)()>
std::size_t Unescape() {
  static std::string buffer;
  for (const std::string& text : AInput().utf8) {
    buffer.assign(text); // a NUL-terminated copy to unescape in place
    const char* end = uriUnescapeInPlaceExA(buffer.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    benchmark::DoNotOptimize(end);
  }
  return AInput().utf8.size();
}

using bench::AddRow;

[[maybe_unused]] const bool registered =
    AddRow({"parse/uriparser", true, Parse, bench::Urls}) &&
    AddRow({"encode/uriparser", true, Escape<bench::UrlPaths>, bench::UrlPaths}) &&
    AddRow({"encode non-ASCII/uriparser", true, Escape<bench::NonAscii>, bench::NonAscii}) &&
    AddRow({"decode/uriparser", true, Unescape<bench::UrlPathsEncoded>, bench::UrlPathsEncoded}) &&
    AddRow({"decode non-ASCII/uriparser", true, Unescape<bench::NonAsciiEncoded>, bench::NonAsciiEncoded});

} // namespace
