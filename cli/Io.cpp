#include "cli/Io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <type_traits>

#include "cli/Pipeline.h"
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

TOutput::~TOutput() {
  try {
    Flush();
  } catch (...) {
    // Nowhere left to report a failed final write.
  }
}

TOutput::TOutput(std::function<void(std::string_view)> ASink, bool ANull) : FSink(std::move(ASink)) {
  FBuffer.reserve(kBlock);
  FOptions.Null = ANull;
}

void TOutput::Write(std::string_view ABytes) {
  if (FBuffer.size() + ABytes.size() > kBlock) Flush();
  if (ABytes.size() >= kBlock) {
    Deliver(ABytes); // a block of its own, without copying it into the buffer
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

void TOutput::Write(std::u16string_view AText) {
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

void TOutput::Flush() {
  if (FBuffer.empty()) return;
  struct TClear {
    std::string& Buffer;
    ~TClear() { Buffer.clear(); } // empty even when the delivery throws
  } clear{FBuffer};
  Deliver(FBuffer);
}

void TOutput::StartUnique() {
  if (!FSeen) FSeen = std::make_unique<std::unordered_set<std::string>>();
}

void TOutput::Deliver(std::string_view ABytes) {
  if (FSink) {
    FSink(ABytes);
    return;
  }
  if (!FSeen) {
    WriteFile(ABytes);
    return;
  }
  // Only records seen for the first time pass; a record cut by the end of
  // a block waits for the rest of it.
  const char end = FOptions.Null ? '\0' : '\n';
  std::string fresh;
  while (!ABytes.empty()) {
    const std::size_t at = ABytes.find(end);
    if (at == std::string_view::npos) {
      FPartial.append(ABytes);
      break;
    }
    std::string_view record = ABytes.substr(0, at);
    ABytes.remove_prefix(at + 1);
    if (!FPartial.empty()) {
      FPartial.append(record);
      record = FPartial;
    }
    if (FSeen->insert(std::string(record)).second) fresh.append(record).push_back(end);
    FPartial.clear();
    if (fresh.size() >= kBlock) {
      WriteFile(fresh);
      fresh.clear();
    }
  }
  WriteFile(fresh);
}

void TOutput::WriteFile(std::string_view ABytes) {
#ifndef _WIN32
  // Straight to the descriptor, in one call however large: through stdio's
  // 4 KiB buffer a block became two writes, and with several workers the
  // one writing thread spent more time in calls than copying.
  if (std::fflush(FFile) != 0) throw rtl::Exception(u"cannot write to standard output");
  const int fd = fileno(FFile);
  while (!ABytes.empty()) {
    const ssize_t n = ::write(fd, ABytes.data(), ABytes.size());
    if (n >= 0) {
      ABytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE) throw EOutputClosed{};
    throw rtl::Exception(u"cannot write to standard output");
  }
#else
  // At most a block per write, as before the workers came: under Wine, two
  // runs that wrote larger pieces to a pipe ended early as if it had closed.
  while (!ABytes.empty()) {
    const std::string_view piece = ABytes.substr(0, kBlock);
    ABytes.remove_prefix(piece.size());
    errno = 0; // a value left by an earlier call must not pass for a closed pipe
    const std::size_t n = std::fwrite(piece.data(), 1, piece.size(), FFile);
    if (n == piece.size() && std::fflush(FFile) == 0) continue;
    if (errno == EPIPE || errno == EINVAL) throw EOutputClosed{}; // EINVAL: a closed pipe on Windows
    throw rtl::Exception(u"cannot write to standard output");
  }
#endif
}

std::size_t TRecordReader::CutAfter() const noexcept {
  // Backwards from the end to the last record end: a block normally holds
  // many short records, so this stops within the last one.
  const char* data = FData.data();
  std::size_t i = FData.size();
  while (i > FNoEndBefore) {
    const char ch = data[--i];
    if (FNull) {
      if (ch == '\0') return i + 1;
    } else if (ch == '\n') {
      return i + 1;
    } else if (ch == '\r') {
      // A CR last in what has been read: an LF may follow with the next
      // read, and CRLF is one line end, not two. The line before it ends
      // the block instead.
      if (i + 1 < FData.size() || FEof) return i + 1;
    }
  }
  return 0;
}

namespace {

// Records in a block cut by TRecordReader: its record ends, and one more
// when the last record has none (only at the end of a stream).
std::size_t CountRecords(std::string_view ABlock, bool ANull) noexcept {
  if (ABlock.empty()) return 0;
  const char end = ANull ? '\0' : '\n';
  std::size_t n = 0;
  for (const char ch : ABlock) n += ch == end; // vectorized
  if (!ANull && std::memchr(ABlock.data(), '\r', ABlock.size()) != nullptr) {
    // A CR ends a line too, except the CR of a CRLF.
    for (std::size_t i = 0; i < ABlock.size(); ++i)
      n += ABlock[i] == '\r' && (i + 1 == ABlock.size() || ABlock[i + 1] != '\n');
  }
  const char last = ABlock.back();
  return n + (ANull ? last != '\0' : last != '\n' && last != '\r');
}

} // namespace

void TRecordReader::ReadMore() {
  const std::size_t at = FData.size();
  FData.resize(at + kBlock);
  const std::size_t n = std::fread(FData.data() + at, 1, kBlock, FFile);
  FData.resize(at + n);
  if (n < kBlock) {
    FEof = true;
    // Not the end of the input: taken as one, the rest would be lost
    // without a word and the run reported as a success.
    FFailed = std::ferror(FFile) != 0;
    if (FFailed) FErrno = errno;
  }
}

bool TRecordReader::Next(std::string& ABlock, std::size_t& ACount) {
  while (!FEof && FData.size() < kBlock) ReadMore();
  for (;;) {
    // After a failed read only whole records go out; the one it cut short
    // is dropped.
    const std::size_t cut = FEof && !FFailed ? FData.size() : CutAfter();
    if (cut > 0) {
      // The read bytes become the block, and the start of the next record
      // moves to the front of the emptied buffer that the caller passed
      // in: no copy of the block, and the buffers go round.
      ABlock.assign(FData, cut, std::string::npos);
      FData.resize(cut);
      FData.swap(ABlock);
      FNoEndBefore = 0;
      ACount = CountRecords(ABlock, FNull);
      return true;
    }
    if (FFailed) {
      FData.clear();
      FFailed = false;
      throw rtl::Exception(u"cannot read");
    }
    if (FEof) return false;
    // One record longer than a block so far: read on, and scan only what
    // comes next (the CR rule looks one byte back).
    FNoEndBefore = FData.empty() ? 0 : FData.size() - 1;
    ReadMore();
  }
}

void ForEachRecord(std::string_view ABlock, bool ANull, const std::function<void(std::string_view)>& AOnRecord) {
  // Nearly every block has no CR: its records end at one byte, found by
  // memchr. (find_first_of would call memchr once per byte of the block.)
  const bool anyCr = !ANull && std::memchr(ABlock.data(), '\r', ABlock.size()) != nullptr;
  const char end = ANull ? '\0' : '\n';
  while (!ABlock.empty()) {
    const char* data = ABlock.data();
    std::size_t at;
    if (!anyCr) {
      const void* found = std::memchr(data, end, ABlock.size());
      at = found != nullptr ? static_cast<const char*>(found) - data : ABlock.size();
    } else {
      at = 0;
      while (at < ABlock.size() && data[at] != '\n' && data[at] != '\r') ++at;
    }
    std::size_t next = at == ABlock.size() ? at : at + 1;
    if (anyCr && at < ABlock.size() && data[at] == '\r' && next < ABlock.size() && data[next] == '\n') ++next;
    AOnRecord(ABlock.substr(0, at));
    ABlock.remove_prefix(next);
  }
}

bool StdinIsTerminal() {
#ifdef _WIN32
  // _isatty is true for every character device, NUL among them, and
  // "urlkit parents < NUL" would be taken for a user at a console.
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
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

std::string TInputPlace::Describe() const {
  std::string place;
  if (File != nullptr) place.append(*File).append(": ");
  place.append(!FromStdin ? "argument " : Null ? "record " : "line ");
  return place.append(std::to_string(Number));
}

bool RunBlock(const TInputBlock& ABlock, TOutput& AOut, std::string_view ABetween, const TEachInput& AEach,
              const std::function<void(std::string_view)>& AReport) {
  bool failed = false;
  bool first = ABlock.First;
  TInputPlace place = ABlock.Place;
  std::u16string text;

  auto one = [&](std::string_view ABytes) {
    if (!first) AOut.Write(ABetween);
    first = false;
    text.clear();
    if (IsAscii(ABytes)) {
      text.resize(ABytes.size());
      for (std::size_t i = 0; i < ABytes.size(); ++i) text[i] = static_cast<unsigned char>(ABytes[i]);
    } else if (!rtl::AppendUtf16(text, ABytes)) {
      const std::size_t at = rtl::FindInvalidUtf8(ABytes);
      AReport(place.Describe() + ": invalid UTF-8 at byte " + std::to_string(at + 1));
      failed = true;
      ++place.Number;
      return;
    }
    try {
      AEach(text, place, AOut);
    } catch (const rtl::Exception& e) {
      AReport(place.Describe() + ": " + e.what());
      failed = true;
    }
    ++place.Number;
  };

  if (ABlock.Operands != nullptr) {
    for (std::size_t i = 0; i < ABlock.OperandCount; ++i) one(ABlock.Operands[i]);
  } else {
    ForEachRecord(ABlock.Records, place.Null, one);
  }
  if (!ABlock.Error.empty()) {
    AReport(ABlock.Error);
    failed = true;
  }
  return failed;
}

namespace {

constexpr std::size_t kOperandsPerBlock = 256;

std::FILE* OpenFile(const std::string& AName) {
#ifdef _WIN32
  // The name came in as UTF-16 and is UTF-8 here; the narrow fopen would
  // read it in the ANSI code page.
  const std::u16string name = rtl::Utf8ToUtf16(AName).value_or(u"");
  return _wfopen(reinterpret_cast<const wchar_t*>(name.c_str()), L"rb");
#else
  return std::fopen(AName.c_str(), "rb");
#endif
}

// Hands the inputs to AEmit in blocks, in input order: operands ("-"
// reading stdin in their place), then each file; with neither, stdin.
// Stops when AEmit returns false.
void ProduceBlocks(const std::vector<std::string>& AOperands, const TInputOptions& AOptions,
                   const std::function<bool(TInputBlock&&)>& AEmit) {
  bool any = false; // an input has gone out: the next one is not the first
  auto emit = [&](TInputBlock&& ABlock) {
    const bool inputs = ABlock.Operands != nullptr ? ABlock.OperandCount > 0 : !ABlock.Records.empty();
    ABlock.First = inputs && !any;
    any = any || inputs;
    return AEmit(std::move(ABlock));
  };
  auto stream = [&](std::FILE* AFile, const std::string* AName) {
    TRecordReader reader(AFile, AOptions.Null);
    std::size_t number = 1;
    TInputBlock block; // the pipeline hands back an emptied one, with its capacity
    for (;;) {
      block.Error.clear();
      block.Place = {true, number, AName, AOptions.Null};
      std::size_t count = 0;
      try {
        if (!reader.Next(block.Records, count)) return true;
      } catch (const rtl::Exception&) {
        block.Records.clear(); // one loop leaves the block before in it
        block.Error = AName == nullptr ? std::string("cannot read standard input")
                                       : *AName + ": cannot read: " + std::strerror(reader.Errno());
        return emit(std::move(block));
      }
      number += count;
      if (!emit(std::move(block))) return false;
    }
  };

  if (AOperands.empty() && AOptions.Files.empty()) {
    stream(stdin, nullptr);
    return;
  }
  for (std::size_t i = 0; i < AOperands.size();) {
    if (AOperands[i] == "-") {
      if (!stream(stdin, nullptr)) return;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < AOperands.size() && end - i < kOperandsPerBlock && AOperands[end] != "-") ++end;
    TInputBlock block;
    block.Operands = &AOperands[i];
    block.OperandCount = end - i;
    block.Place = {false, i + 1};
    if (!emit(std::move(block))) return;
    i = end;
  }
  for (const std::string& name : AOptions.Files) {
    if (name == "-") {
      if (!stream(stdin, nullptr)) return;
      continue;
    }
    std::FILE* file = OpenFile(name);
    if (file == nullptr) {
      TInputBlock block;
      block.Error = name + ": cannot read: " + std::strerror(errno);
      if (!emit(std::move(block))) return;
      continue;
    }
    const bool more = stream(file, &name);
    std::fclose(file);
    if (!more) return;
  }
}

} // namespace

int RunInputs(const std::vector<std::string>& AOperands, TOutput& AOut, std::string_view ABetween,
              const TEachInput& AEach) {
  const TInputOptions& options = AOut.Options();
  if (AOperands.empty() && options.Files.empty() && StdinIsTerminal()) return 2;

  // Under -u the results merge into one list, with nothing between them.
  std::string between(options.Unique ? std::string_view() : ABetween);
  if (options.Null) std::replace(between.begin(), between.end(), '\n', '\0');
  if (options.Unique) AOut.StartUnique();
  const unsigned jobs = options.Jobs != 0 ? options.Jobs : std::max(1U, std::thread::hardware_concurrency());

  bool failed = false;
  if (jobs == 1) {
    ProduceBlocks(AOperands, options, [&](TInputBlock&& ABlock) {
      failed = RunBlock(ABlock, AOut, between, AEach, ReportError) || failed;
      return true;
    });
  } else {
    TPipeline pipeline(jobs, AOut, between, AEach);
    ProduceBlocks(AOperands, options, [&](TInputBlock&& ABlock) { return pipeline.Push(std::move(ABlock)); });
    failed = pipeline.Finish();
  }
  return failed ? 1 : 0;
}

} // namespace urlkit
