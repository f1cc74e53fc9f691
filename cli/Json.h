// JSON strings written by hand: parse prints one object per input, and a
// general JSON library costs more per line than the parse itself.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace urlkit {

// Writes the characters of AText as they stand inside a JSON string, in
// UTF-8, at AOut, which has room for six bytes per code unit ("\u001f"),
// and returns the end: '"' and '\' escaped, \b \f \n \r \t for those
// controls, \u00xx (lower-case hex) for the other controls below U+0020,
// everything else as it is. A lone surrogate becomes U+FFFD, so the output
// is always valid UTF-8. Each run between two escapes goes over in one
// step.
char* PutJsonChars(char* AOut, std::u16string_view AText) noexcept;

// One line of JSON built piece by piece in ABuffer from AFrom on. ABuffer
// keeps its size from line to line as room, so that writing a piece calls
// into the string only when the room must grow; Text() is ABuffer up to
// the end of what was written.
class TJsonLine {
public:
  explicit TJsonLine(std::string& ABuffer, std::size_t AFrom = 0) noexcept : FBuffer(ABuffer), FAt(AFrom) {}

  TJsonLine& Raw(std::string_view ABytes) {
    std::memcpy(Room(ABytes.size()), ABytes.data(), ABytes.size());
    FAt += ABytes.size();
    return *this;
  }
  // AText as a JSON string, quotes included (see PutJsonChars).
  TJsonLine& String(std::u16string_view AText) {
    if (AText.size() > kPiece) return LongString(AText);
    char* at = Room(2 + 6 * AText.size());
    *at = '"';
    at = PutJsonChars(at + 1, AText);
    *at++ = '"';
    FAt = static_cast<std::size_t>(at - FBuffer.data());
    return *this;
  }
  std::string_view Text() const noexcept { return {FBuffer.data(), FAt}; }

private:
  // A longer text goes in pieces of this many units, so that the room of
  // six bytes a unit never runs far past what is written.
  static constexpr std::size_t kPiece = 4096;
  TJsonLine& LongString(std::u16string_view AText);

  char* Room(std::size_t ABytes) {
    if (FBuffer.size() - FAt < ABytes) FBuffer.resize(FAt + ABytes + FBuffer.size());
    return FBuffer.data() + FAt;
  }

  std::string& FBuffer;
  std::size_t FAt;
};

// Appends AText as a JSON string, quotes included, to AOut.
void AppendJsonString(std::string& AOut, std::u16string_view AText);

} // namespace urlkit
