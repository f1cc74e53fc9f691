// What every fuzz target shares: the fuzzer's bytes as UTF-16 text, and a
// check that reports a broken invariant with the text it broke on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace fuzz {

// Each pair of bytes is one code unit, low byte first, so that every unit
// value comes up, lone surrogates included. An odd last byte is dropped.
inline std::u16string TextFromBytes(const std::uint8_t* AData, std::size_t ASize) {
  std::u16string text(ASize / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(AData[2 * i] | (AData[2 * i + 1] << 8));
  return text;
}

// The text with every code unit outside printable ASCII as \uXXXX, for the
// report of a failed check.
inline std::string Show(std::u16string_view AText) {
  std::string s;
  for (const char16_t c : AText) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      s.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      s += hex;
    }
  }
  return s;
}

// Aborts, so that the fuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* AWhat, std::u16string_view AText, std::string_view ADetail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n  input: \"%s\"\n", AWhat, Show(AText).c_str());
  if (!ADetail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(ADetail.size()), ADetail.data());
  std::abort();
}

inline void Check(bool AOk, const char* AWhat, std::u16string_view AText, std::string_view ADetail = {}) {
  if (!AOk) Fail(AWhat, AText, ADetail);
}

// Returns ARun(AText), for an operation that must not throw at all: any
// exception is a broken invariant, named after AOperation.
template <class F>
auto MustNotThrow(const char* AOperation, const std::u16string& AText, F&& ARun) {
  try {
    return ARun(AText);
  } catch (const std::exception& e) {
    Fail((std::string(AOperation) + " threw").c_str(), AText, e.what());
  } catch (...) {
    Fail((std::string(AOperation) + " threw a non-standard exception").c_str(), AText);
  }
}

} // namespace fuzz
