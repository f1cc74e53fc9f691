#include "rtl/Ascii.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A step of either direction, with its input and output unit types.
template <class TIn, class TOut>
using TStep = std::size_t (*)(const TIn*, std::size_t, TOut*) noexcept;

// The forms of each step this machine has: the portable one everywhere,
// the SSE2 one where it is built.
std::vector<std::pair<const char*, TStep<char, char16_t>>> WidenForms() {
  return {
    {"portable", rtl::detail::WidenAsciiPortable},
#if defined(__SSE2__)
        {"SSE2", rtl::detail::WidenAsciiSse2},
#endif
    {
      "used", rtl::detail::WidenAscii
    }
  };
}

std::vector<std::pair<const char*, TStep<char16_t, char>>> NarrowForms() {
  return {
    {"portable", rtl::detail::NarrowAsciiPortable},
#if defined(__SSE2__)
        {"SSE2", rtl::detail::NarrowAsciiSse2},
#endif
    {
      "used", rtl::detail::NarrowAscii
    }
  };
}

// Runs AStep over AIn and checks what a step promises: the count of ASCII
// units at the start, those units converted, nothing written past the end
// (a guard unit stands there).
template <class TIn, class TOut>
void Check(const char* AName, TStep<TIn, TOut> AStep, const std::basic_string<TIn>& AIn) {
  std::size_t ascii = 0;
  while (ascii < AIn.size() && static_cast<std::make_unsigned_t<TIn>>(AIn[ascii]) < 0x80) ++ascii;
  constexpr TOut kGuard = static_cast<TOut>(0x5A);
  std::basic_string<TOut> out(AIn.size() + 1, kGuard);
  ASSERT_EQ(AStep(AIn.data(), AIn.size(), out.data()), ascii) << AName << ", " << AIn.size() << " units";
  for (std::size_t i = 0; i < ascii; ++i) ASSERT_EQ(out[i], static_cast<TOut>(AIn[i])) << AName << " at " << i;
  ASSERT_EQ(out[AIn.size()], kGuard) << AName << " wrote past the end";
}

// Every length up to four blocks and a bit, and every place for the first
// unit at 0x80 or above, none among them: the ends of the blocks, the
// overlapping tail and the half blocks all come up. The units above 0x7F
// include those from 0x8000 up, which are negative as 16-bit lanes.
TEST(AsciiRuns, EveryLengthAndEveryPlaceOfTheFirstOtherUnit) {
  const unsigned char highBytes[] = {0x80, 0xC3, 0xFF};
  const char16_t highUnits[] = {0x80, 0xFF, 0x100, 0x7FF, 0x8000, 0xD800, 0xFFFF};
  for (std::size_t n = 0; n <= 70; ++n) {
    for (std::size_t at = 0; at <= n; ++at) { // at == n: all ASCII
      std::string bytes(n, 'a');
      std::u16string units(n, u'a');
      for (std::size_t i = 0; i < n; ++i) bytes[i] = units[i] = static_cast<char>(0x20 + (i * 7) % 0x5F);
      for (const unsigned char high : highBytes) {
        if (at < n) bytes[at] = static_cast<char>(high);
        for (const auto& [name, step] : WidenForms()) Check<char, char16_t>(name, step, bytes);
      }
      for (const char16_t high : highUnits) {
        if (at < n) units[at] = high;
        for (const auto& [name, step] : NarrowForms()) Check<char16_t, char>(name, step, units);
      }
    }
  }
}

// Seeded random texts, mostly ASCII with other units sprinkled in, and
// texts of any bytes or units at all.
TEST(AsciiRuns, RandomTexts) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = random() % 100;
    const bool mostlyAscii = round % 2 == 0;
    std::string bytes(n, '\0');
    std::u16string units(n, u'\0');
    for (std::size_t i = 0; i < n; ++i) {
      const bool high = mostlyAscii ? random() % 40 == 0 : random() % 2 == 0;
      bytes[i] = static_cast<char>(high ? 0x80 | random() : random() & 0x7F);
      units[i] = static_cast<char16_t>(high ? 0x80 + random() % 0xFF80 : random() & 0x7F);
    }
    for (const auto& [name, step] : WidenForms()) Check<char, char16_t>(name, step, bytes);
    for (const auto& [name, step] : NarrowForms()) Check<char16_t, char>(name, step, units);
  }
}

} // namespace
