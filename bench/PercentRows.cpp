// Percent notation and composition: PathEncode and ParamsEncode over URL
// paths and over mostly non-ASCII text, URLDecode of what PathEncode made
// of them (into a new text, and into one used again), GetFullURI over the
// parsed corpus, and a memcpy of each input set as the limit its MB/s is
// held against.
#include <cstring>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"
#include "bench/Widen.h"
#include "uri/IdURI.h"

namespace {

using IdURI::TIdURI;

template <const bench::TCorpus& (*AInput)(), std::u16string (*AOperation)(std::u16string_view, const rtl::TEncoding*)>
std::size_t Each() {
  for (const std::u16string& text : AInput().utf16) {
    const std::u16string result = AOperation(text, nullptr);
    benchmark::DoNotOptimize(result.data());
  }
  return AInput().utf16.size();
}

// URLDecode into one text used again, as a loop over many texts runs it.
template <const bench::TCorpus& (*AInput)()>
std::size_t DecodeReused() {
  std::u16string result;
  for (const std::u16string& text : AInput().utf16) {
    TIdURI::URLDecode(text, result);
    benchmark::DoNotOptimize(result.data());
  }
  return AInput().utf16.size();
}

template <const bench::TCorpus& (*AInput)()>
std::size_t Memcpy() {
  static char buffer[1 << 16];
  for (const std::string& text : AInput().utf8) {
    std::memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer));
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  return AInput().utf8.size();
}

// The URLs of the corpus that compose: protocol and host present.
const bench::TCorpus& Composable() {
  static const bench::TCorpus corpus = [] {
    bench::TCorpus c;
    c.name = bench::Urls().name + " (with protocol and host)";
    for (std::size_t i = 0; i < bench::Urls().utf16.size(); ++i) {
      const TIdURI u(bench::Urls().utf16[i]);
      if (u.Protocol().empty() || u.Host().empty()) continue;
      c.utf8.push_back(bench::Urls().utf8[i]);
      c.utf16.push_back(bench::Urls().utf16[i]);
      c.bytes += c.utf8.back().size();
    }
    return c;
  }();
  return corpus;
}

// Parsed once, outside the timing: the row times the composition alone.
const std::vector<TIdURI>& Records() {
  static const std::vector<TIdURI> records = [] {
    std::vector<TIdURI> r;
    for (const std::u16string& url : Composable().utf16) r.emplace_back(url);
    return r;
  }();
  return records;
}

std::size_t Compose() {
  for (const TIdURI& u : Records()) {
    const std::u16string full = u.GetFullURI();
    benchmark::DoNotOptimize(full.data());
  }
  return Records().size();
}

using bench::AddRow;
using bench::NonAscii;
using bench::NonAsciiEncoded;
using bench::UrlPaths;
using bench::UrlPathsEncoded;

[[maybe_unused]] const bool registered =
    AddRow({"encode/PathEncode", false, Each<UrlPaths, TIdURI::PathEncode>, UrlPaths}) &&
    AddRow({"encode/ParamsEncode", false, Each<UrlPaths, TIdURI::ParamsEncode>, UrlPaths}) &&
    AddRow({"encode/memcpy (limit)", false, Memcpy<UrlPaths>, UrlPaths}) &&
    AddRow({"encode/widen to u16string (limit)", false, bench::WidenRow<UrlPaths>, UrlPaths}) &&
    AddRow({"encode non-ASCII/PathEncode", false, Each<NonAscii, TIdURI::PathEncode>, NonAscii}) &&
    AddRow({"encode non-ASCII/ParamsEncode", false, Each<NonAscii, TIdURI::ParamsEncode>, NonAscii}) &&
    AddRow({"encode non-ASCII/memcpy (limit)", false, Memcpy<NonAscii>, NonAscii}) &&
    AddRow({"decode/URLDecode", false, Each<UrlPathsEncoded, TIdURI::URLDecode>, UrlPathsEncoded}) &&
    AddRow({"decode/memcpy (limit)", false, Memcpy<UrlPathsEncoded>, UrlPathsEncoded}) &&
    AddRow({"decode/widen to u16string (limit)", false, bench::WidenRow<UrlPathsEncoded>, UrlPathsEncoded}) &&
    AddRow({"decode/URLDecode reused", false, DecodeReused<UrlPathsEncoded>, UrlPathsEncoded}) &&
    AddRow({"decode/widen into a reused u16string (limit)", false, bench::WidenReusedRow<UrlPathsEncoded>,
            UrlPathsEncoded}) &&
    AddRow({"decode non-ASCII/URLDecode reused", false, DecodeReused<NonAsciiEncoded>, NonAsciiEncoded}) &&
    AddRow({"decode non-ASCII/URLDecode", false, Each<NonAsciiEncoded, TIdURI::URLDecode>, NonAsciiEncoded}) &&
    AddRow({"decode non-ASCII/memcpy (limit)", false, Memcpy<NonAsciiEncoded>, NonAsciiEncoded}) &&
    AddRow({"compose/GetFullURI", false, Compose, Composable}) &&
    AddRow({"compose/memcpy (limit)", false, Memcpy<Composable>, Composable});

} // namespace
