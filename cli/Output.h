// What urlkit writes: the results on stdout, in blocks, and the error
// lines on stderr, each naming the place of its input.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace urlkit {

// Standard output, buffered in blocks; no flush per line. A closed pipe
// (EPIPE) throws EOutputClosed so that main can end quietly; any other
// failed write throws EOutputFailed, once: the output writes nothing after
// it. Records end at LF, or at NUL once SetNull says so (-z).
class TOutput {
public:
  explicit TOutput(std::FILE* AFile) : FFile(AFile) { FBuffer.reserve(kBlock); }
  // A TOutput that hands each full block to ASink instead of a stream, for
  // the workers of a parallel run; its records end as ANull says.
  TOutput(std::function<void(std::string_view)> ASink, bool ANull);
  ~TOutput();
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;

  void Write(std::string_view ABytes);
  void Write(std::u16string_view AText); // as UTF-8
  void Line(std::u16string_view AText) {
    Write(AText);
    EndRecord();
  }
  void Line(std::string_view ABytes) {
    Write(ABytes);
    EndRecord();
  }
  // LF, or NUL under -z.
  void EndRecord() { Write(std::string_view(FNull ? "\0" : "\n", 1)); }
  // AText as one output record, for a command that writes one per input.
  // Throws EUrlkitError, before anything is written, when AText holds a
  // record end (LF or CR in lines, where CR ends an input line too:
  // [holds-line-break]; NUL under -z: [holds-nul]): the record would come
  // out as two.
  void Record(std::u16string_view AText);
  void Flush();

  // Records end at NUL from now on (-z), or at LF.
  void SetNull(bool ANull) noexcept { FNull = ANull; }
  bool Null() const noexcept { return FNull; }
  // From now on each distinct record is written once, at its first
  // occurrence (-u): a set of the records written so far, so memory grows
  // with the distinct records. Help and version text are written before.
  void StartUnique();

  static constexpr std::size_t kBlock = 64 * 1024;

private:
  void Deliver(std::string_view ABytes);
  void WriteFile(std::string_view ABytes);

  std::FILE* FFile = nullptr;
  std::function<void(std::string_view)> FSink;
  std::string FBuffer;
  bool FNull = false;
  bool FFailed = false; // a write failed: nothing more is written
  // -u: the records seen, and the start of a record not yet ended.
  std::unique_ptr<std::unordered_set<std::string>> FSeen;
  std::string FPartial;
};

struct EOutputClosed {};
// The errno of the failed write.
struct EOutputFailed {
  int Errno;
};

// Where an input came from, for error messages: "argument 2", "line 17",
// "urls.txt: line 3"; "record N" instead of "line N" under -z.
struct TInputPlace {
  bool FromStdin; // a record of a stream (stdin or File), not an operand
  std::size_t Number;
  const std::string* File = nullptr; // the -f name, or none for stdin
  bool Null = false;
  std::string Describe() const;
};

// "urlkit: error: <APlace>: <AWhat>" and its LF, or without a place.
std::string ErrorLine(const TInputPlace* APlace, std::string_view AWhat);
// The same on stderr, flushed at once.
void ReportError(const TInputPlace* APlace, std::string_view AWhat);
void ReportError(std::string_view AWhat);

// The words for a file that cannot be read: "cannot read standard input
// [cannot-read]", or "urls.txt: cannot read: <why> [cannot-read]".
std::string CannotRead(const std::string* AName, int AErrno);

} // namespace urlkit
