// libcurl as a peer. Its URL API: one handle, each URL set into it and
// every part read back (curl hands out copies that the caller frees).
// curl_easy_escape and curl_easy_unescape for percent notation.
#include <curl/curl.h>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"

namespace {

std::size_t Parse() {
  static const CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_HOST,
                                    CURLUPART_PORT,   CURLUPART_PATH, CURLUPART_QUERY,    CURLUPART_FRAGMENT};
  // The handle is created once per pass, so its cost is spread over all URLs; each successful set
  // replaces the previous URL.
  CURLU* h = curl_url();
  for (const std::string& url : bench::Urls().utf8) {
    // The flag admits schemes that libcurl has no support for. A refused URL is skipped but still
    // counted in the return value.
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
  return bench::Urls().utf8.size();
}

// Created on the first call and kept for the life of the process, so the escape and unescape loops
// share one handle.
CURL* Easy() {
  static CURL* const handle = curl_easy_init();
  return handle;
}

template <const bench::TCorpus& (*AInput)()>
std::size_t Escape() {
  for (const std::string& text : AInput().utf8) {
    // libcurl reads a length of 0 as a request to use strlen; data() is NUL-terminated, so an
    // empty text still measures as empty.
    char* out = curl_easy_escape(Easy(), text.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(out);
    curl_free(out);
  }
  return AInput().utf8.size();
}

template <const bench::TCorpus& (*AInput)()>
std::size_t Unescape() {
  for (const std::string& text : AInput().utf8) {
    int length = 0;
    char* out = curl_easy_unescape(Easy(), text.data(), static_cast<int>(text.size()), &length);
    benchmark::DoNotOptimize(out);
    // The result is libcurl's allocation and has to go back through curl_free on each pass.
    curl_free(out);
  }
  return AInput().utf8.size();
}

using bench::AddRow;

// Each corpus is named twice: as the template argument the loop runs over, and as the row's own
// corpus. The two must match.
[[maybe_unused]] const bool registered =
    AddRow({"parse/libcurl", true, Parse, bench::Urls}) &&
    AddRow({"encode/curl_easy_escape", true, Escape<bench::UrlPaths>, bench::UrlPaths}) &&
    AddRow({"encode non-ASCII/curl_easy_escape", true, Escape<bench::NonAscii>, bench::NonAscii}) &&
    AddRow({"decode/curl_easy_unescape", true, Unescape<bench::UrlPathsEncoded>, bench::UrlPathsEncoded}) &&
    AddRow({"decode non-ASCII/curl_easy_unescape", true, Unescape<bench::NonAsciiEncoded>, bench::NonAsciiEncoded});

} // namespace
