// The URLs the benchmarks run over: the file named by URLLIST_BENCH_CORPUS
// (one UTF-8 URL per line), or else a reproducible generated corpus of
// realistic web URLs.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct TCorpus {
  std::string name;
  std::vector<std::string> utf8;     // as read
  std::vector<std::u16string> utf16; // the same, widened
  std::size_t bytes = 0;             // UTF-8 bytes over all URLs
};

// Loaded once per process.
const TCorpus& Urls();

// Non-ASCII path-like texts: URLLIST_BENCH_NONASCII, or a generated set of
// Japanese and accented Latin words.
const TCorpus& NonAscii();

// The path of each URL as the parse splits it (Path followed by Document),
// the input of the encoders.
const TCorpus& UrlPaths();

// The same texts after PathEncode, the input of the decoders.
const TCorpus& UrlPathsEncoded();
const TCorpus& NonAsciiEncoded();

} // namespace bench
