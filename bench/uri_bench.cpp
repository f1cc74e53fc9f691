// Parse and listing over the URL corpus. Each row reports ns per URL (the
// time column), MB/s of UTF-8 input and heap allocations per URL.
#include <benchmark/benchmark.h>

#include "app/ParentURL.h"
#include "bench/AllocCounter.h"
#include "bench/Corpus.h"
#include "uri/IdURI.h"

namespace {

// One iteration is a whole pass over the corpus, so items counts URLs rather than iterations, and
// the per-URL counters divide by it.
template <class F>
void OverCorpus(benchmark::State& state, F&& AWork) {
  const bench::Corpus& c = bench::Urls();
  // Read after the call to Urls(), so that whatever that call allocates stays out of the count.
  const std::uint64_t allocs0 = bench::Allocations();
  std::size_t items = 0;
  for (auto _ : state) {
    for (const std::u16string& url : c.utf16) AWork(url);
    items += c.utf16.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(items));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["allocs/url"] =
      static_cast<double>(bench::Allocations() - allocs0) / static_cast<double>(items);
  // kIsRate divides the items by the elapsed seconds and kInvert turns the result over: 1,000 URLs
  // in 1 ms are 1,000,000 per second, inverted 0.000001, so the value itself is in seconds.
  state.counters["ns/url"] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(c.name);
}

void BM_Parse(benchmark::State& state) {
  OverCorpus(state, [](const std::u16string& url) {
    const IdURI::TIdURI u(url);
    // Handing over each field's pointer makes the compiler keep the parse behind it. The record is
    // local to the call, so its construction and destruction are timed too.
    benchmark::DoNotOptimize(u.Protocol().data());
    benchmark::DoNotOptimize(u.Username().data());
    benchmark::DoNotOptimize(u.Password().data());
    benchmark::DoNotOptimize(u.Host().data());
    benchmark::DoNotOptimize(u.Port().data());
    benchmark::DoNotOptimize(u.Path().data());
    benchmark::DoNotOptimize(u.Document().data());
    benchmark::DoNotOptimize(u.Params().data());
    benchmark::DoNotOptimize(u.Bookmark().data());
  });
}
BENCHMARK(BM_Parse);

// One record reused: the fields keep their capacity between parses.
void BM_ParseReused(benchmark::State& state) {
  IdURI::TIdURI u;
  OverCorpus(state, [&](const std::u16string& url) {
    u.SetURI(url);
    benchmark::DoNotOptimize(u.Host().data());
  });
}
BENCHMARK(BM_ParseReused);

void BM_Listing(benchmark::State& state) {
  OverCorpus(state, [](const std::u16string& url) {
    // The count gives the callback a visible result; without it the compiler could drop work whose
    // lines nobody reads.
    std::size_t lines = 0;
    ListParentURLs(url, [&](std::u16string_view) { ++lines; });
    benchmark::DoNotOptimize(lines);
  });
}
BENCHMARK(BM_Listing);

} // namespace

BENCHMARK_MAIN();
