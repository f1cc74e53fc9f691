// The standard reading of the library, per corpus URL: Normalize into one
// text used again, a resolver for one base over absolute references (each
// URL) and over references of a path and query (each URL's text after its
// authority), and ComponentEncode of each URL as a value to put in a
// query. Compare with parse/TIdURI reused, the parse that `get` runs.
#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"
#include "uri/Component.h"
#include "uri/Rfc3986.h"

namespace {

std::size_t NormalizeReused() {
  std::u16string out;
  for (const std::u16string& url : bench::Urls().utf16) {
    IdURI::Normalize(url, out);
    benchmark::DoNotOptimize(out.data());
  }
  return bench::Urls().utf16.size();
}

// Each URL's path, query and fragment: a reference that keeps the base's
// scheme and authority.
const bench::TCorpus& PathReferences() {
  static const bench::TCorpus corpus = [] {
    bench::TCorpus c;
    c.name = bench::Urls().name + " (path references)";
    for (std::size_t i = 0; i < bench::Urls().utf16.size(); ++i) {
      const std::u16string& url = bench::Urls().utf16[i];
      const IdURI::TUriReference r = IdURI::SplitReference(url);
      const std::size_t at = r.Path.data() - url.data();
      c.utf16.push_back(url.substr(at));
      c.utf8.push_back(bench::Urls().utf8[i]); // only their count and bytes are read
      c.bytes += c.utf8.back().size();
    }
    return c;
  }();
  return corpus;
}

template <const bench::TCorpus& (*AInput)()>
std::size_t ResolveReused() {
  static const IdURI::TResolver resolver(u"https://www.example.com/a/b/c/page.html?q=1");
  std::u16string out;
  for (const std::u16string& ref : AInput().utf16) {
    resolver.Resolve(ref, out);
    benchmark::DoNotOptimize(out.data());
  }
  return AInput().utf16.size();
}

std::size_t ComponentEncode() {
  for (const std::u16string& url : bench::Urls().utf16) {
    const std::u16string encoded = IdURI::ComponentEncode(url);
    benchmark::DoNotOptimize(encoded.data());
  }
  return bench::Urls().utf16.size();
}

[[maybe_unused]] const bool registered =
    bench::AddRow({"rfc3986/Normalize reused", false, NormalizeReused, bench::Urls}) &&
    bench::AddRow({"rfc3986/TResolver reused, absolute", false, ResolveReused<bench::Urls>, bench::Urls}) &&
    bench::AddRow({"rfc3986/TResolver reused, path", false, ResolveReused<PathReferences>, PathReferences}) &&
    bench::AddRow({"rfc3986/ComponentEncode", false, ComponentEncode, bench::Urls});

} // namespace
