// uriparser as a peer: parse from UTF-8 and read every part it splits out.
#include <uriparser/Uri.h>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"

namespace {

const bench::Corpus& C() { return bench::Urls(); }
std::size_t UrlBytes() { return C().bytes; }

void Read(const UriTextRangeA& ARange) {
  benchmark::DoNotOptimize(ARange.first);
  benchmark::DoNotOptimize(ARange.afterLast);
}

std::size_t Parse() {
  for (const std::string& url : C().utf8) {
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
  return C().utf8.size();
}

[[maybe_unused]] const bool registered = bench::AddRow({"parse/uriparser", true, Parse, UrlBytes});

} // namespace
