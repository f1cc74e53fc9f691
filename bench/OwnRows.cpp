// Rows of this library (parse, listing, UTF-8 to UTF-16) and the limits
// they are held against: a memcpy of the same bytes, and widening each URL
// into an owned std::u16string, the least any owned-text parse must do.
#include <cstring>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"
#include "bench/Rows.h"
#include "bench/Widen.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"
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

// What a caller holding UTF-8 pays: the bytes decoded straight into a
// record of its own, as the peers parse UTF-8.
std::size_t ParseFromUtf8() {
  for (const std::string& url : C().utf8) {
    IdURI::TIdURI u;
    u.SetUtf8URI(url); // the corpus holds well-formed lines only
    ReadFields(u);
  }
  return C().utf8.size();
}

// As a loop over many inputs runs: one record for the whole pass.
std::size_t ParseFromUtf8Reused() {
  IdURI::TIdURI u;
  for (const std::string& url : C().utf8) {
    u.SetUtf8URI(url);
    ReadFields(u);
  }
  return C().utf8.size();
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

// The strict decoder against the widening floors (bench/Widen.h): into a
// new text, into one used again, and over text that is mostly not ASCII;
// the encoder against the memcpy.
template <const bench::TCorpus& (*AInput)()>
std::size_t Utf8ToUtf16() {
  for (const std::string& text : AInput().utf8) {
    const auto wide = rtl::Utf8ToUtf16(text);
    benchmark::DoNotOptimize(wide->data());
  }
  return AInput().utf8.size();
}

std::size_t AppendUtf16Reused() {
  std::u16string wide;
  for (const std::string& url : C().utf8) {
    wide.clear();
    rtl::AppendUtf16(wide, url);
    benchmark::DoNotOptimize(wide.data());
  }
  return C().utf8.size();
}

// And back: each UTF-16 text into one std::string used again, as urlkit
// writes its output.
template <const bench::TCorpus& (*AInput)()>
std::size_t AppendUtf8Reused() {
  std::string bytes;
  for (const std::u16string& text : AInput().utf16) {
    bytes.clear();
    rtl::AppendUtf8(bytes, text);
    benchmark::DoNotOptimize(bytes.data());
  }
  return AInput().utf16.size();
}

[[maybe_unused]] const bool registered =
    bench::AddRow({"parse/TIdURI", false, ParseFresh, bench::Urls}) &&
    bench::AddRow({"parse/TIdURI reused", false, ParseReused, bench::Urls}) &&
    bench::AddRow({"parse/TIdURI from UTF-8", false, ParseFromUtf8, bench::Urls}) &&
    bench::AddRow({"parse/TIdURI from UTF-8 reused", false, ParseFromUtf8Reused, bench::Urls}) &&
    bench::AddRow({"listing/GetParentURL", false, Listing, bench::Urls}) &&
    bench::AddRow({"listing/TParentLister reused", false, ListingReused, bench::Urls}) &&
    bench::AddRow({"limit/memcpy", false, Memcpy, bench::Urls}) &&
    bench::AddRow({"limit/widen to u16string", false, bench::WidenRow<bench::Urls>, bench::Urls}) &&
    bench::AddRow({"limit/widen into a reused u16string", false, bench::WidenReusedRow<bench::Urls>, bench::Urls}) &&
    bench::AddRow({"limit/Utf8ToUtf16", false, Utf8ToUtf16<bench::Urls>, bench::Urls}) &&
    bench::AddRow({"limit/AppendUtf16 into a reused u16string", false, AppendUtf16Reused, bench::Urls}) &&
    bench::AddRow({"limit/AppendUtf8 into a reused string", false, AppendUtf8Reused<bench::Urls>, bench::Urls}) &&
    bench::AddRow({"limit non-ASCII/Utf8ToUtf16", false, Utf8ToUtf16<bench::NonAscii>, bench::NonAscii}) &&
    bench::AddRow(
        {"limit non-ASCII/AppendUtf8 into a reused string", false, AppendUtf8Reused<bench::NonAscii>, bench::NonAscii});

} // namespace
