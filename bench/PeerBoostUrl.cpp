// Boost.URL as a peer: parse from UTF-8 into a url_view and read its parts;
// encode with the path character set, and decode.
#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>
#include <boost/url/rfc/pchars.hpp>
#include <boost/url/url_view.hpp>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"

namespace {

// Passing pointer and length through DoNotOptimize keeps the compiler from discarding the accessor
// calls; the characters themselves are not copied.
template <class T>
void Read(const T& APart) {
  benchmark::DoNotOptimize(APart.data());
  benchmark::DoNotOptimize(APart.size());
}

// The return value counts every URL, including those the parser refuses and the loop skips.
std::size_t Parse() {
  for (const std::string& url : bench::Urls().utf8) {
    // parse_uri_reference takes relative text too, as the record does.
    auto r = boost::urls::parse_uri_reference(url);
    if (!r) continue;
    // The view points into the characters of url, so it must not outlive this iteration.
    const boost::urls::url_view& u = *r;
    Read(u.scheme());
    Read(u.encoded_user());
    Read(u.encoded_password());
    Read(u.encoded_host());
    Read(u.port());
    Read(u.encoded_path());
    Read(u.encoded_query());
    Read(u.encoded_fragment());
  }
  return bench::Urls().utf8.size();
}

// The corpus is a template argument, so each instantiation is a plain function that takes no
// arguments and can stand in a row.
template <const bench::TCorpus& (*AInput)()>
std::size_t Encode() {
  for (const std::string& text : AInput().utf8) {
    // pchars does not contain the slash, so separators are escaped too: "/a" becomes "%2Fa".
    const std::string out = boost::urls::encode(text, boost::urls::pchars);
    benchmark::DoNotOptimize(out.data());
  }
  return AInput().utf8.size();
}

template <const bench::TCorpus& (*AInput)()>
std::size_t Decode() {
  for (const std::string& text : AInput().utf8) {
    // This checks the escapes first; a text with a malformed one is skipped, yet still counted in
    // the result.
    auto pct = boost::urls::make_pct_string_view(text);
    if (!pct) continue;
    const std::string out = pct->decode();
    benchmark::DoNotOptimize(out.data());
  }
  return AInput().utf8.size();
}

using bench::AddRow;

// The initialiser runs for its side effect: rows are added from top to bottom, and the first
// AddRow to return false ends the chain.
[[maybe_unused]] const bool registered =
    AddRow({"parse/Boost.URL", true, Parse, bench::Urls}) &&
    AddRow({"encode/Boost.URL", true, Encode<bench::UrlPaths>, bench::UrlPaths}) &&
    AddRow({"encode non-ASCII/Boost.URL", true, Encode<bench::NonAscii>, bench::NonAscii}) &&
    AddRow({"decode/Boost.URL", true, Decode<bench::UrlPathsEncoded>, bench::UrlPathsEncoded}) &&
    AddRow({"decode non-ASCII/Boost.URL", true, Decode<bench::NonAsciiEncoded>, bench::NonAsciiEncoded});

} // namespace
