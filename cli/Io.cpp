#include "cli/Io.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <type_traits>

#include "rtl/Exception.h"
#include "rtl/Utf.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace urlkit {

Output::~Output() {
  try {
    Flush();
  } catch (...) {
    // Nowhere left to report a failed final write.
  }
}

void Output::Write(std::string_view ABytes) {
  if (FBuffer.size() + ABytes.size() > kBlock) Flush();
  if (ABytes.size() >= kBlock) {
    FBuffer.assign(ABytes);
    Flush();
    return;
  }
  FBuffer.append(ABytes);
}

namespace {

// Whether every code unit is below 0x80: one branch-free pass that the
// compiler vectorizes, so that ASCII text, nearly every URL, can be
// converted by plain narrowing and widening.
template <class TChar>
bool IsAscii(std::basic_string_view<TChar> AText) noexcept {
  unsigned bits = 0;
  for (const TChar ch : AText) bits |= static_cast<std::make_unsigned_t<TChar>>(ch);
  return bits < 0x80;
}

} // namespace

void Output::Write(std::u16string_view AText) {
  // Converts straight into the block; a text longer than the block is
  // written through on its own.
  if (FBuffer.size() + AText.size() * 3 > kBlock) Flush();
  if (IsAscii(AText)) {
    const std::size_t at = FBuffer.size();
    FBuffer.resize(at + AText.size());
    char* out = FBuffer.data() + at;
    for (std::size_t i = 0; i < AText.size(); ++i) out[i] = static_cast<char>(AText[i]);
  } else {
    rtl::AppendUtf8(FBuffer, AText);
  }
  if (FBuffer.size() >= kBlock) Flush();
}

void Output::Flush() {
  if (FBuffer.empty()) return;
  const std::size_t n = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile);
  const bool ok = n == FBuffer.size() && std::fflush(FFile) == 0;
  FBuffer.clear();
  if (!ok) {
    if (errno == EPIPE
#ifdef _WIN32
        || errno == EINVAL // a closed pipe on Windows
#endif
    )
      throw OutputClosed{};
    throw rtl::Exception(u"cannot write to standard output");
  }
}

bool LineReader::Fill() {
  if (FEof) return false;
  if (FBegin > 0) { // keep the unfinished line at the front
    std::memmove(FBuffer.data(), FBuffer.data() + FBegin, FEnd - FBegin);
    FEnd -= FBegin;
    FBegin = 0;
  }
  if (FEnd == FBuffer.size()) FBuffer.resize(FBuffer.size() * 2); // a long line
  const std::size_t n = std::fread(FBuffer.data() + FEnd, 1, FBuffer.size() - FEnd, FFile);
  if (n == 0) {
    FEof = true;
    // Not the end of the input: taken as one, the rest would be lost
    // without a word and the run reported as a success.
    if (std::ferror(FFile)) throw rtl::Exception(u"cannot read standard input");
    return false;
  }
  FEnd += n;
  return true;
}

bool LineReader::Next(std::string& ALine) {
  std::size_t scanned = FBegin;
  for (;;) {
    const char* from = FBuffer.data() + scanned;
    const std::size_t left = FEnd - scanned;
    const void* lf = std::memchr(from, '\n', left);
    const std::size_t upto = lf != nullptr ? static_cast<const char*>(lf) - from : left;
    const void* cr = std::memchr(from, '\r', upto);
    const void* stop = cr != nullptr ? cr : lf;
    if (stop != nullptr) {
      std::size_t end = static_cast<const char*>(stop) - FBuffer.data();
      if (cr != nullptr && end + 1 == FEnd) {
        // A CR at the end of what has been read: an LF may follow in the
        // next block, and CRLF is one line end, not two.
        const std::size_t offset = end - FBegin;
        const bool more = Fill();
        end = FBegin + offset; // Fill moves the unfinished line to the front
        if (more) {
          scanned = end;
          continue;
        }
      }
      ALine.assign(FBuffer.data() + FBegin, end - FBegin);
      std::size_t next = end + 1;
      if (FBuffer[end] == '\r' && next < FEnd && FBuffer[next] == '\n') ++next;
      FBegin = next;
      ++FLine;
      return true;
    }
    const std::size_t pending = FEnd - FBegin;
    if (!Fill()) {
      if (FBegin == FEnd) return false;
      ALine.assign(FBuffer.data() + FBegin, FEnd - FBegin); // no final line end
      FBegin = FEnd;
      ++FLine;
      return true;
    }
    scanned = FBegin + pending;
  }
}

bool StdinIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

void InitStreams() {
#ifdef _WIN32
  // Bytes pass unchanged: no CRLF translation, UTF-8 both ways.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void ReportError(std::string_view AWhat) {
  std::string line = "urlkit: error: ";
  line.append(AWhat).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string InputPlace::Describe() const {
  return (FromStdin ? "line " : "argument ") + std::to_string(Number);
}

int RunInputs(const std::vector<std::string>& AOperands, Output& AOut, std::string_view ABetween,
              const std::function<void(std::u16string_view, const InputPlace&, Output&)>& AEach) {
  bool failed = false;
  bool first = true;
  std::u16string text;

  auto one = [&](std::string_view ABytes, const InputPlace& APlace) {
    if (!first) AOut.Write(ABetween);
    first = false;
    text.clear();
    if (IsAscii(ABytes)) {
      text.resize(ABytes.size());
      for (std::size_t i = 0; i < ABytes.size(); ++i) text[i] = static_cast<unsigned char>(ABytes[i]);
    } else if (!rtl::AppendUtf16(text, ABytes)) {
      const std::size_t at = rtl::FindInvalidUtf8(ABytes);
      ReportError(APlace.Describe() + ": invalid UTF-8 at byte " + std::to_string(at + 1));
      failed = true;
      return;
    }
    try {
      AEach(text, APlace, AOut);
    } catch (const rtl::Exception& e) {
      ReportError(APlace.Describe() + ": " + e.what());
      failed = true;
    }
  };

  auto readStdin = [&] {
    LineReader reader(stdin);
    std::string line;
    while (reader.Next(line)) one(line, {true, reader.LineNumber()});
  };

  if (AOperands.empty()) {
    if (StdinIsTerminal()) return 2;
    readStdin();
  } else {
    std::size_t number = 0;
    for (const std::string& operand : AOperands) {
      ++number;
      if (operand == "-")
        readStdin();
      else
        one(operand, {false, number});
    }
  }
  return failed ? 1 : 0;
}

} // namespace urlkit
