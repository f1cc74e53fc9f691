// libcurl's URL API as a peer: one handle, each URL set into it and every
// part read back (curl hands out copies that the caller frees).
#include <curl/curl.h>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"

namespace {

const bench::Corpus& C() { return bench::Urls(); }
std::size_t UrlBytes() { return C().bytes; }

std::size_t Parse() {
  static const CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_USER,  CURLUPART_PASSWORD,
                                    CURLUPART_HOST,   CURLUPART_PORT,  CURLUPART_PATH,
                                    CURLUPART_QUERY,  CURLUPART_FRAGMENT};
  CURLU* h = curl_url();
  for (const std::string& url : C().utf8) {
    if (curl_url_set(h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) continue;
    for (CURLUPart part : parts) {
      char* text = nullptr;
      if (curl_url_get(h, part, &text, 0) == CURLUE_OK) {
        benchmark::DoNotOptimize(text);
        curl_free(text);
      }
    }
  }
  curl_url_cleanup(h);
  return C().utf8.size();
}

[[maybe_unused]] const bool registered = bench::AddRow({"parse/libcurl", true, Parse, UrlBytes});

} // namespace
