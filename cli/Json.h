// JSON strings written by hand: parse prints one object per input, and a
// general JSON library costs more per line than the parse itself.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace urlkit {

// The most bytes the JSON string of a text of AUnits code units takes: its
// quotes, and six bytes a unit ("\u001f").
constexpr std::size_t JsonStringBound(std::size_t AUnits) noexcept { return 2 + 6 * AUnits; }

// Writes AText as a JSON string, quotes included, in UTF-8 at AOut, which
// has room for JsonStringBound(AText.size()) bytes, and returns the end:
// '"' and '\' escaped, \b \f \n \r \t for those controls, \u00xx
// (lower-case hex) for the other controls below U+0020, everything else as
// it is. A lone surrogate becomes U+FFFD, so the output is always valid
// UTF-8. Each run between two escapes goes over in one step.
char* PutJsonString(char* AOut, std::u16string_view AText) noexcept;

// The same, appended to AOut.
void AppendJsonString(std::string& AOut, std::u16string_view AText);

// One line of JSON built piece by piece in ABuffer, which keeps its size
// from line to line as room, so that writing a piece calls into the
// string only when the room must grow. Text() is the line so far.
class TJsonLine {
public:
  explicit TJsonLine(std::string& ABuffer) noexcept : FBuffer(ABuffer) {}

  TJsonLine& Raw(std::string_view ABytes) {
    std::memcpy(Room(ABytes.size()), ABytes.data(), ABytes.size());
    FAt += ABytes.size();
    return *this;
  }
  TJsonLine& String(std::u16string_view AText) {
    char* const at = Room(JsonStringBound(AText.size()));
    FAt += static_cast<std::size_t>(PutJsonString(at, AText) - at);
    return *this;
  }
  std::string_view Text() const noexcept { return {FBuffer.data(), FAt}; }

private:
  char* Room(std::size_t ABytes) {
    if (FBuffer.size() - FAt < ABytes) FBuffer.resize(FAt + ABytes + FBuffer.size());
    return FBuffer.data() + FAt;
  }

  std::string& FBuffer;
  std::size_t FAt = 0;
};

} // namespace urlkit
