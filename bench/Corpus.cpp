/*
 * Builds the benchmark inputs on first use and hands out references to function-local statics. Raw
 * lines come from a file named in the environment or from a seeded generator; Finish cleans them
 * and widens them to UTF-16. Derived then maps a finished corpus text by text into paths or
 * percent-encoded texts, so asking for an encoded set first builds the sets it depends on. Entry i
 * of utf8 and entry i of utf16 come from the same text throughout.
 */
#include "bench/Corpus.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace bench {

namespace {

// A line that is empty after trimming, or that Utf8ToUtf16 refuses, is left out of both vectors,
// which keeps their indexes in step. bytes covers the kept lines alone, without BOM or CR.
TCorpus Finish(std::string AName, std::vector<std::string> ALines) {
  TCorpus c;
  // The file name alone: the label goes into published tables.
  if (const std::size_t slash = AName.find_last_of("/\\"); slash != std::string::npos) AName.erase(0, slash + 1);
  c.name = std::move(AName);
  for (std::string& line : ALines) {
    // The BOM test runs on every line, not just the first. A line of BOM and CR alone shrinks from
    // four bytes to none and is skipped below.
    if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto wide = rtl::Utf8ToUtf16(line);
    if (line.empty() || !wide) continue;
    // The size has to be read before the move on the next line empties the string.
    c.bytes += line.size();
    c.utf8.push_back(std::move(line));
    c.utf16.push_back(std::move(*wide));
  }
  return c;
}

std::vector<std::string> ReadLines(const char* APath) {
  std::vector<std::string> lines;
  // Binary mode leaves the CR of a CR LF ending in place on every platform; Finish removes it. A
  // file that cannot be opened gives no lines.
  std::ifstream in(APath, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> GeneratedUrls() {
  static const char* const schemes[] = {"https", "https", "https", "http"};
  static const char* const hosts[] = {"www.example.com",       "docs.example.org",         "cdn.static-files.net",
                                      "shop.example.co.jp",    "api.service.io",           "news.example.de",
                                      "blog.example.com:8080", "user:pw@files.example.net"};
  static const char* const words[] = {"images", "2024",   "products", "en-us",     "docs",    "static",
                                      "css",    "js",     "article",  "category",  "uploads", "v2",
                                      "search", "assets", "wiki",     "Main_Page", "index"};
  static const char* const docs[] = {"index.html", "page.htm",   "logo.png", "app.min.js",
                                     "style.css",  "report.pdf", "",         "view.php"};
  static const char* const queries[] = {
      "", "", "", "?id=42", "?q=url+parser&page=2", "?utm_source=news&utm_medium=email", "#section-3"};
  // The fixed seed makes every run draw the same sequence, so timings of separate runs compare.
  // Adding or reordering a draw changes all URLs after it.
  std::mt19937 rng(12345);
  auto pick = [&](const auto& arr) { return arr[rng() % std::size(arr)]; };
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    std::string u = std::string(pick(schemes)) + "://" + pick(hosts) + "/";
    // Zero to four directories, each closed by its own slash: a draw of 2 may add "docs/v2/". With
    // an empty document the path still ends in a slash.
    for (int d = static_cast<int>(rng() % 5); d > 0; --d) u += std::string(pick(words)) + "/";
    u += pick(docs);
    u += pick(queries);
    lines.push_back(std::move(u));
  }
  return lines;
}

std::vector<std::string> GeneratedNonAscii() {
  // Some literals are split because a hex escape takes every hex digit that follows: unsplit, the
  // "be" of "ber" would be read as part of the escape before it.
  static const char* const words[] = {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", // 日本語
                                      "\xE6\x9D\xB1\xE4\xBA\xAC",             // 東京
                                      "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
                                      "caf\xC3\xA9",
                                      "na\xC3\xAFve",
                                      "\xC3\xBC"
                                      "ber",
                                      "Stra\xC3\x9F"
                                      "e",
                                      "se\xC3\xB1or",
                                      "r\xC3\xA9sum\xC3\xA9"};
  std::mt19937 rng(777);
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    std::string s = "/";
    // d counts down to 1, and the last word gets ".html" in place of a slash, so a start of 2
    // gives "/word/word.html".
    for (int d = 1 + static_cast<int>(rng() % 4); d > 0; --d)
      s += std::string(words[rng() % std::size(words)]) + (d > 1 ? "/" : ".html");
    lines.push_back(std::move(s));
  }
  return lines;
}

} // namespace

const TCorpus& Urls() {
  static const TCorpus corpus = [] {
    // An unset or empty variable selects the generated set. It is read once, so changing it after
    // the first call has no effect.
    if (const char* path = std::getenv("URLLIST_BENCH_CORPUS"); path && *path) return Finish(path, ReadLines(path));
    return Finish("generated", GeneratedUrls());
  }();
  return corpus;
}

const TCorpus& NonAscii() {
  static const TCorpus corpus = [] {
    if (const char* path = std::getenv("URLLIST_BENCH_NONASCII"); path && *path) return Finish(path, ReadLines(path));
    return Finish("generated", GeneratedNonAscii());
  }();
  return corpus;
}

namespace {

// A corpus made from another, text by text; the name says from which.
template <class F>
TCorpus Derived(const TCorpus& AFrom, const char* AWhat, F&& AMake) {
  // Unlike Finish, this drops nothing: a text that maps to an empty one keeps its place, and the
  // count equals that of the source.
  TCorpus c;
  c.name = AFrom.name + " (" + AWhat + ")";
  for (const std::u16string& text : AFrom.utf16) {
    std::u16string made = AMake(text);
    std::string bytes = rtl::Utf16ToUtf8(made);
    c.bytes += bytes.size();
    c.utf8.push_back(std::move(bytes));
    c.utf16.push_back(std::move(made));
  }
  return c;
}

// Derived calls its function with one argument, and a pointer to PathEncode would not carry the
// default for its second, hence this wrapper.
std::u16string Encoded(const std::u16string& AText) { return IdURI::TIdURI::PathEncode(AText); }

} // namespace

const TCorpus& UrlPaths() {
  static const TCorpus corpus = Derived(Urls(), "paths", [](const std::u16string& AUrl) {
    const IdURI::TIdURI u(AUrl);
    return u.Path() + u.Document();
  });
  return corpus;
}

const TCorpus& UrlPathsEncoded() {
  static const TCorpus corpus = Derived(UrlPaths(), "encoded", Encoded);
  return corpus;
}

const TCorpus& NonAsciiEncoded() {
  static const TCorpus corpus = Derived(NonAscii(), "encoded", Encoded);
  return corpus;
}

} // namespace bench
