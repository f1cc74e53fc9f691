// Rows of this library (parse, listing) and the limits they are held
// against: a memcpy of the same bytes, and widening each URL into an
// owned std::u16string, the least any owned-text parse must do.
#include <cstring>

#include <benchmark/benchmark.h>

#include "app/ParentURL.h"
#include "bench/Corpus.h"
#include "bench/Rows.h"
#include "bench/Widen.h"
#include "uri/IdURI.h"

namespace {

const bench::TCorpus& C() { return bench::Urls(); }

// Reads all nine fields, as a caller of the parse would.
void ReadFields(const IdURI::TIdURI& u) {
  for (const std::u16string* f : {&u.Protocol(), &u.Username(), &u.Password(), &u.Host(), &u.Port(), &u.Path(),
                                  &u.Document(), &u.Params(), &u.Bookmark()})
    benchmark::DoNotOptimize(f->data());
}

std::size_t ParseFresh() {
  for (const std::u16string& url : C().utf16) {
    const IdURI::TIdURI u(url);
    ReadFields(u);
  }
  return C().utf16.size();
}

// One record for the whole pass: the fields keep their buffers.
std::size_t ParseReused() {
  IdURI::TIdURI u;
  for (const std::u16string& url : C().utf16) {
    u.SetURI(url);
    ReadFields(u);
  }
  return C().utf16.size();
}

std::size_t Listing() {
  std::size_t lines = 0;
  for (const std::u16string& url : C().utf16) ListParentURLs(url, [&](std::u16string_view) { ++lines; });
  benchmark::DoNotOptimize(lines);
  return C().utf16.size();
}

// One lister for every URL, as urlkit's workers list.
std::size_t ListingReused() {
  std::size_t lines = 0;
  TParentLister lister;
  for (const std::u16string& url : C().utf16) lister.List(url, [&](std::u16string_view) { ++lines; });
  benchmark::DoNotOptimize(lines);
  return C().utf16.size();
}

std::size_t Memcpy() {
  static char buffer[1 << 16];
  for (const std::string& url : C().utf8) {
    const std::size_t n = std::min(url.size(), sizeof buffer);
    std::memcpy(buffer, url.data(), n);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
  }
  return C().utf8.size();
}

std::size_t Widen() {
  for (const std::string& url : C().utf8) {
    const std::u16string wide = bench::Widened(url);
    benchmark::DoNotOptimize(wide.data());
  }
  return C().utf8.size();
}

[[maybe_unused]] const bool registered =
    bench::AddRow({"parse/TIdURI", false, ParseFresh, bench::Urls}) &&
    bench::AddRow({"parse/TIdURI reused", false, ParseReused, bench::Urls}) &&
    bench::AddRow({"listing/GetParentURL", false, Listing, bench::Urls}) &&
    bench::AddRow({"listing/TParentLister reused", false, ListingReused, bench::Urls}) &&
    bench::AddRow({"limit/memcpy", false, Memcpy, bench::Urls}) &&
    bench::AddRow({"limit/widen to u16string", false, Widen, bench::Urls});

} // namespace
