// Boost.URL as a peer: parse from UTF-8 into a url_view and read its parts.
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"

namespace {

const bench::Corpus& C() { return bench::Urls(); }
std::size_t UrlBytes() { return C().bytes; }

template <class T>
void Read(const T& APart) {
  benchmark::DoNotOptimize(APart.data());
  benchmark::DoNotOptimize(APart.size());
}

std::size_t Parse() {
  for (const std::string& url : C().utf8) {
    // parse_uri_reference takes relative text too, as the record does.
    auto r = boost::urls::parse_uri_reference(url);
    if (!r) continue;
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
  return C().utf8.size();
}

[[maybe_unused]] const bool registered = bench::AddRow({"parse/Boost.URL", true, Parse, UrlBytes});

} // namespace
