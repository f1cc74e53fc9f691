#include "rtl/Utf.h"

#include <limits>

#include "rtl/Ascii.h"

namespace rtl {

namespace {

// Length of the well-formed UTF-8 sequence at AIn, of the ALeft bytes from
// there, or 0 if there is none. The second-byte ranges are those of the
// Unicode standard's table of well-formed sequences; they exclude
// overlongs, surrogates and values above U+10FFFF.
std::size_t SequenceAt(const char* AIn, std::size_t ALeft, char32_t& ACode) noexcept {
  TUtf8Lead seq = Utf8Lead(static_cast<unsigned char>(AIn[0]));
  if (!seq.Valid || ALeft < seq.Need + 1) return 0;
  for (std::size_t k = 1; k <= seq.Need; ++k)
    if (!Utf8Continue(seq, static_cast<unsigned char>(AIn[k]))) return 0;
  ACode = seq.Bits;
  return seq.Need + 1;
}

} // namespace

void AppendUtf8(std::string& AOut, char32_t ACode) {
  char bytes[4];
  AOut.append(bytes, static_cast<std::size_t>(PutUtf8(bytes, ACode) - bytes));
}

char* PutUtf8(char* AOut, std::u16string_view AText) noexcept {
  const char16_t* in = AText.data();
  const char16_t* const end = in + AText.size();
  while (in != end) {
    if (*in < 0x80) { // an ASCII run, a block at a time; the room of three bytes a unit holds it
      const std::size_t n = detail::NarrowAscii(in, static_cast<std::size_t>(end - in), AOut);
      in += n;
      AOut += n;
      continue;
    }
    char32_t code = *in++;
    if (IsHighSurrogate(code) && in != end && IsLowSurrogate(*in)) code = SurrogatePairValue(char16_t(code), *in++);
    AOut = PutUtf8(AOut, code); // a lone surrogate becomes U+FFFD
  }
  return AOut;
}

void AppendUtf8(std::string& AOut, std::u16string_view AText) {
  // Sized for ASCII first, which needs one byte a unit and is nearly every
  // text; only a text that is not all ASCII takes room for three a unit
  // after its ASCII start.
  const std::size_t start = AOut.size();
  AOut.resize(start + AText.size());
  const std::size_t ascii = detail::NarrowAscii(AText.data(), AText.size(), AOut.data() + start);
  if (ascii == AText.size()) return;
  AOut.resize(start + ascii + 3 * (AText.size() - ascii));
  const char* const end = PutUtf8(AOut.data() + start + ascii, AText.substr(ascii));
  AOut.resize(static_cast<std::size_t>(end - AOut.data()));
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string out;
  AppendUtf8(out, AText);
  return out;
}

namespace {

// The rest of a text whose ASCII start, AFrom bytes, is already at
// AOut[AStart, AStart + AFrom): decoded at the units after it, which are
// one per byte of ABytes, and AOut then cut to the units written. False,
// with AOut cut back to AStart, when a byte sequence is ill-formed. Out of
// line, so that the all-ASCII calls stay small. No step writes more units
// than it reads bytes, so each ASCII run has the room it needs.
[[gnu::noinline]] bool DecodeRest(std::u16string& AOut, std::size_t AStart, std::string_view ABytes,
                                  std::size_t AFrom) noexcept {
  const char* in = ABytes.data() + AFrom;
  const char* const end = ABytes.data() + ABytes.size();
  char16_t* out = AOut.data() + AStart + AFrom;
  while (in != end) {
    if (static_cast<unsigned char>(*in) < 0x80) { // an ASCII run, a block at a time
      const std::size_t n = detail::WidenAscii(in, static_cast<std::size_t>(end - in), out);
      in += n;
      out += n;
      continue;
    }
    char32_t code;
    const std::size_t n = SequenceAt(in, static_cast<std::size_t>(end - in), code);
    if (n == 0) {
      AOut.resize(AStart);
      return false;
    }
    out = PutUtf16(out, code);
    in += n;
  }
  AOut.resize(static_cast<std::size_t>(out - AOut.data()));
  return true;
}

} // namespace

bool AppendUtf16(std::u16string& AOut, std::string_view ABytes) {
  // Never more code units than bytes: sized once, written through a
  // pointer, cut to length at the end.
  const std::size_t start = AOut.size();
  AOut.resize(start + ABytes.size());
  const std::size_t ascii = detail::WidenAscii(ABytes.data(), ABytes.size(), AOut.data() + start);
  return ascii == ABytes.size() || DecodeRest(AOut, start, ABytes, ascii);
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view ABytes) {
  std::optional<std::u16string> out(std::in_place, ABytes.size(), u'\0'); // made in place, returned as it is
  const std::size_t ascii = detail::WidenAscii(ABytes.data(), ABytes.size(), out->data());
  if (ascii != ABytes.size() && !DecodeRest(*out, 0, ABytes, ascii)) out.reset();
  return out;
}

std::size_t FindInvalidUtf8(std::string_view ABytes) {
  for (std::size_t i = 0; i < ABytes.size();) {
    char32_t code;
    const std::size_t n = SequenceAt(ABytes.data() + i, ABytes.size() - i, code);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

std::u16string Decimal(std::size_t AValue) {
  char16_t digits[std::numeric_limits<std::size_t>::digits10 + 1];
  char16_t* const end = digits + sizeof digits / sizeof digits[0];
  char16_t* at = end;
  do {
    *--at = static_cast<char16_t>(u'0' + AValue % 10);
    AValue /= 10;
  } while (AValue != 0);
  return std::u16string(at, end);
}

} // namespace rtl
