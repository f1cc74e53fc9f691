// The real-world URL corpus for the property and differential tests: every
// *.txt file of the folder the build names (URLLIST_URL_CORPUS, set by
// CMake to the corpus beside the project where CI has it). A plain clone
// has none, and the tests that need it skip.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rtl/Utf.h"

namespace tests {

inline std::string CorpusDir() {
#ifdef URLLIST_URL_CORPUS
  return URLLIST_URL_CORPUS;
#else
  return {};
#endif
}

// One text per line of each file, in file-name order: a byte-order mark
// and a CR before the LF dropped, empty lines and lines that are not UTF-8
// left out. Empty when the folder is missing.
inline std::vector<std::u16string> CorpusUrls() {
  namespace fs = std::filesystem;
  std::vector<std::u16string> urls;
  std::error_code error;
  const fs::path dir(CorpusDir());
  if (CorpusDir().empty() || !fs::is_directory(dir, error)) return urls;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (auto wide = rtl::Utf8ToUtf16(line)) urls.push_back(std::move(*wide));
    }
  }
  return urls;
}

} // namespace tests
