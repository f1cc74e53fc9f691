#include "cli/Io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <type_traits>

#include "cli/Errors.h"
#include "cli/Pipeline.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>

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
  if (std::fflush(FFile) != 0) throw EUrlkitError("cannot-write", u"cannot write to standard output");
  const int fd = fileno(FFile);
  while (!ABytes.empty()) {
    const ssize_t n = ::write(fd, ABytes.data(), ABytes.size());
    if (n >= 0) {
      ABytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE) throw EOutputClosed{};
    throw EUrlkitError("cannot-write", u"cannot write to standard output");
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
    throw EUrlkitError("cannot-write", u"cannot write to standard output");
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

std::shared_ptr<TFileRanges> TFileRanges::Open(std::FILE* AFile, bool AOwned, const std::string* AName, bool ANull,
                                               std::size_t ABlock, std::size_t AMinBlocks) {
  const int fd = fileno(AFile);
  std::uint64_t base = 0;
  std::uint64_t end = 0;
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  LARGE_INTEGER size;
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size))
    return nullptr;
  const long long at = _lseeki64(fd, 0, SEEK_CUR);
  end = static_cast<std::uint64_t>(size.QuadPart);
#else
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  end = static_cast<std::uint64_t>(st.st_size);
#endif
  if (at < 0 || static_cast<std::uint64_t>(at) >= end) return nullptr;
  base = static_cast<std::uint64_t>(at);
  const std::uint64_t blocks = (end - base + ABlock - 1) / ABlock;
  if (blocks < AMinBlocks) return nullptr;
  std::shared_ptr<TFileRanges> ranges(new TFileRanges());
  ranges->FFile = AFile;
  ranges->FOwned = AOwned;
  ranges->FName = AName;
  ranges->FNull = ANull;
  ranges->FBase = base;
  ranges->FEnd = end;
  ranges->FBlock = ABlock;
  ranges->FBlocks = static_cast<std::size_t>(blocks);
#ifdef _WIN32
  _lseeki64(fd, static_cast<long long>(end), SEEK_SET);
#else
  lseek(fd, static_cast<off_t>(end), SEEK_SET);
#endif
  return ranges;
}

TFileRanges::~TFileRanges() {
#ifdef _WIN32
  // A read at an offset moves a Windows handle's position too: put it back
  // at the end.
  _lseeki64(_fileno(FFile), static_cast<long long>(FEnd), SEEK_SET);
#endif
  if (FOwned) std::fclose(FFile);
}

long long TFileRanges::ReadAt(std::uint64_t AOffset, char* ADst, std::size_t ASize) const {
  std::size_t done = 0;
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(FFile)));
  while (done < ASize) {
    OVERLAPPED at{};
    const std::uint64_t offset = AOffset + done;
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(ASize - done, 1U << 30));
    if (!ReadFile(handle, ADst + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      errno = EIO;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
#else
  const int fd = fileno(FFile);
  while (done < ASize) {
    const ssize_t got = pread(fd, ADst + done, ASize - done, static_cast<off_t>(AOffset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break; // the file got shorter since the run came to it
    done += static_cast<std::size_t>(got);
  }
#endif
  return static_cast<long long>(done);
}

bool TFileRanges::Append(std::string& ABuffer, std::uint64_t AOffset, std::size_t ASize, int& AErrno) const {
  if (AOffset >= FEnd) return true;
  ASize = static_cast<std::size_t>(std::min<std::uint64_t>(ASize, FEnd - AOffset));
  const std::size_t at = ABuffer.size();
  ABuffer.resize(at + ASize);
  const long long got = ReadAt(AOffset, ABuffer.data() + at, ASize);
  if (got < 0) {
    AErrno = errno;
    ABuffer.resize(at);
    return false;
  }
  ABuffer.resize(at + static_cast<std::size_t>(got));
  return true;
}

bool TFileRanges::Read(std::size_t AIndex, std::string& ABlock, std::size_t& ACount, std::string& AError) const {
  ABlock.clear();
  ACount = 0;
  const std::uint64_t lo = FBase + std::uint64_t(AIndex) * FBlock;
  const std::uint64_t hi = std::min<std::uint64_t>(lo + FBlock, FEnd);
  // ABlock holds the file from `from` on: the byte before the block, which
  // says whether a record starts at its first byte, the block, and the
  // byte after it, which says whether a CR at its end is half of a CRLF.
  const std::uint64_t from = AIndex == 0 ? lo : lo - 1;
  int error = 0;
  auto fail = [&] {
    ABlock.clear();
    std::size_t failed = FFailedAt.load();
    while (AIndex < failed && !FFailedAt.compare_exchange_weak(failed, AIndex)) {}
    AError = CannotRead(FName, error);
    return false;
  };
  std::uint64_t known = from; // read up to here
  std::uint64_t limit = FEnd; // where the file ends, as far as is known
  // Reads on up to ASize bytes; a short read means the file got shorter.
  auto readOn = [&](std::uint64_t ASize) {
    const std::uint64_t want = std::min(ASize, limit - known);
    if (!Append(ABlock, known, static_cast<std::size_t>(want), error)) return false;
    if (from + ABlock.size() < known + want) limit = from + ABlock.size();
    known = from + ABlock.size();
    return true;
  };
  if (!readOn(hi + 1 - from)) return fail();

  // The start of the record after the first record end at or after file
  // offset AAt, or where the file ends; npos when the bytes read so far do
  // not tell.
  auto nextStart = [&](std::uint64_t AAt) -> std::uint64_t {
    const char* data = ABlock.data();
    for (std::uint64_t i = AAt; i < known; ++i) {
      const char ch = data[i - from];
      if (FNull ? ch != '\0' : ch != '\n' && ch != '\r') continue;
      if (FNull || ch == '\n') return i + 1;
      if (i + 1 < known) return data[i + 1 - from] == '\n' ? i + 2 : i + 1;
      return known == limit ? i + 1 : UINT64_MAX; // a CR last in what was read
    }
    return known == limit ? limit : UINT64_MAX;
  };

  // The records that start in [lo, hi): from the first start at or after
  // lo up to the first one at or after hi.
  const std::uint64_t start = AIndex == 0 ? lo : nextStart(lo - 1);
  if (start == UINT64_MAX || start >= hi || start >= known) {
    ABlock.clear(); // inside a long record, or past the end
    return true;
  }
  std::uint64_t end = hi < limit ? nextStart(hi - 1) : limit;
  while (end == UINT64_MAX) {
    // The last record goes on past the block: read on, and look only at
    // what comes next (and the CR before it).
    const std::uint64_t scanned = known - 1;
    if (!readOn(FBlock)) return fail();
    end = nextStart(scanned);
  }
  ABlock.resize(static_cast<std::size_t>(end - from));
  ABlock.erase(0, static_cast<std::size_t>(start - from));
  ACount = CountRecords(ABlock, FNull);
  return true;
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

std::filesystem::path ProgramFolder() {
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2); // cut short: a longer path
  }
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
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

std::string ErrorLine(const TInputPlace* APlace, std::string_view AWhat) {
  std::string line = "urlkit: error: ";
  if (APlace != nullptr) line.append(APlace->Describe()).append(": ");
  line.append(AWhat).push_back('\n');
  return line;
}

void ReportError(const TInputPlace* APlace, std::string_view AWhat) {
  const std::string line = ErrorLine(APlace, AWhat);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ReportError(std::string_view AWhat) { ReportError(nullptr, AWhat); }

std::string CannotRead(const std::string* AName, int AErrno) {
  return WithCode(AName == nullptr ? std::string("cannot read standard input")
                                   : *AName + ": cannot read: " + std::strerror(AErrno),
                  "cannot-read");
}

std::string TInputPlace::Describe() const {
  std::string place;
  if (File != nullptr) place.append(*File).append(": ");
  place.append(!FromStdin ? "argument " : Null ? "record " : "line ");
  return place.append(std::to_string(Number));
}

bool RunBlock(const TInputBlock& ABlock, TOutput& AOut, std::string_view ABetween, const TEachInput& AEach,
              const TReportInput& AReport) {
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
      AReport(&place, WithCode("invalid UTF-8 at byte " + std::to_string(at + 1), "invalid-utf8"));
      failed = true;
      ++place.Number;
      return;
    }
    try {
      AEach(text, place, AOut);
    } catch (const rtl::Exception& e) {
      AReport(&place, ErrorText(e));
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
    AReport(nullptr, ABlock.Error);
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

// Files shorter than this many blocks are read through by one thread: a
// block or two gives the workers nothing to share.
constexpr std::size_t kMinRanges = 3;

// Hands the inputs to AEmit in blocks, in input order: operands ("-"
// reading stdin in their place), then each file; with neither, stdin.
// Stops when AEmit returns false. With AAtOffsets, a regular file goes out
// as blocks of TFileRanges, which the workers read. AOwned files are
// closed when read, or with their last block.
void ProduceBlocks(const std::vector<std::string>& AOperands, const TInputOptions& AOptions, bool AAtOffsets,
                   const std::function<bool(TInputBlock&&)>& AEmit) {
  bool any = false; // an input has gone out: the next one is not the first
  auto emit = [&](TInputBlock&& ABlock) {
    const bool inputs = ABlock.Operands != nullptr ? ABlock.OperandCount > 0
                        : ABlock.Range             ? ABlock.RangeIndex == 0 // a record starts there
                                                   : !ABlock.Records.empty();
    ABlock.First = inputs && !any;
    any = any || inputs;
    return AEmit(std::move(ABlock));
  };
  // Once stdin was read at offsets it is at its end: a later "-" reads
  // nothing, as after reading it through (on Windows the workers' reads
  // may still move its position).
  bool stdinAtEnd = false;
  auto stream = [&](std::FILE* AFile, const std::string* AName, bool AOwned) {
    if (AFile == stdin && stdinAtEnd) return true;
    std::shared_ptr<TFileRanges> ranges;
    if (AAtOffsets) ranges = TFileRanges::Open(AFile, AOwned, AName, AOptions.Null, TRecordReader::kBlock, kMinRanges);
    if (ranges) {
      stdinAtEnd = stdinAtEnd || AFile == stdin;
      TInputBlock block;
      for (std::size_t i = 0; i < ranges->Blocks(); ++i) {
        block.Range = ranges;
        block.RangeIndex = i;
        block.Place = {true, 0, AName, AOptions.Null};
        if (!emit(std::move(block))) return false;
      }
      return true;
    }
    struct TClose {
      std::FILE* File;
      ~TClose() {
        if (File != nullptr) std::fclose(File);
      }
    } close{AOwned ? AFile : nullptr};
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
        block.Error = CannotRead(AName, reader.Errno());
        return emit(std::move(block));
      }
      number += count;
      if (!emit(std::move(block))) return false;
    }
  };

  if (AOperands.empty() && AOptions.Files.empty()) {
    stream(stdin, nullptr, false);
    return;
  }
  for (std::size_t i = 0; i < AOperands.size();) {
    if (AOperands[i] == "-") {
      if (!stream(stdin, nullptr, false)) return;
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
      if (!stream(stdin, nullptr, false)) return;
      continue;
    }
    std::FILE* file = OpenFile(name);
    if (file == nullptr) {
      TInputBlock block;
      block.Error = CannotRead(&name, errno);
      if (!emit(std::move(block))) return;
      continue;
    }
    if (!stream(file, &name, true)) return;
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
    ProduceBlocks(AOperands, options, false, [&](TInputBlock&& ABlock) {
      failed = RunBlock(ABlock, AOut, between, AEach,
                        [](const TInputPlace* APlace, std::string_view AWhat) { ReportError(APlace, AWhat); }) ||
               failed;
      return true;
    });
  } else {
    TPipeline pipeline(jobs, AOut, between, AEach);
    ProduceBlocks(AOperands, options, true, [&](TInputBlock&& ABlock) { return pipeline.Push(std::move(ABlock)); });
    failed = pipeline.Finish();
  }
  return failed ? 1 : 0;
}

} // namespace urlkit
