// urlkit's byte-level input and output: UTF-8 records in, UTF-8 records out,
// streamed in blocks so that memory stays flat however long the input is.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace urlkit {

// How a run reads its inputs and writes its results: the options that every
// subcommand takes (-j, -f, -z, -u).
struct TInputOptions {
  unsigned Jobs = 0;              // workers; 0 means one per core, 1 a plain loop
  std::vector<std::string> Files; // read after the operands, in this order; "-" is stdin
  bool Null = false;              // records end at NUL, in and out, instead of lines
  bool Unique = false;            // each distinct output record once
};

// Standard output, buffered in blocks; no flush per line. A closed pipe
// (EPIPE) throws EOutputClosed so that main can end quietly.
//
// The TOutput of the run also holds the run's TInputOptions: every
// subcommand hands it to RunInputs, which reads them there, and Line ends
// a record with NUL instead of LF under -z.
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
  void EndRecord() { Write(std::string_view(FOptions.Null ? "\0" : "\n", 1)); }
  void Flush();

  TInputOptions& Options() noexcept { return FOptions; }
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
  TInputOptions FOptions;
  // -u: the records seen, and the start of a record not yet ended.
  std::unique_ptr<std::unordered_set<std::string>> FSeen;
  std::string FPartial;
};

struct EOutputClosed {};

// Blocks of whole records from a stream, for the pipeline. Lines end at LF,
// CRLF or a CR alone (files with classic Mac line ends would otherwise run
// together into one input); under -z records end at NUL, and CR and LF are
// bytes like any other. A last record without its end counts; an empty
// stream has none. A block never splits a record (nor a CRLF), so each can
// be split on its own; it holds about kBlock bytes unless the stream ends,
// and more when one record is longer.
class TRecordReader {
public:
  // Enough records that a worker's share of the run is long beside the
  // hand-over of a block to it.
  static constexpr std::size_t kBlock = 128 * 1024;

  TRecordReader(std::FILE* AFile, bool ANull) : FFile(AFile), FNull(ANull) {}
  // The next block, and the number of records in it; false at the end.
  // The storage ABlock had becomes the reader's own, so pass an emptied
  // block back rather than one still in use. Throws
  // rtl::Exception("cannot read") when the stream cannot be read; the
  // blocks before were whole.
  bool Next(std::string& ABlock, std::size_t& ACount);
  // The errno of the failed read.
  int Errno() const noexcept { return FErrno; }

private:
  void ReadMore();
  std::size_t CutAfter() const noexcept;
  std::FILE* FFile;
  bool FNull;
  std::string FData;            // read, not yet handed out
  std::size_t FNoEndBefore = 0; // FData holds no usable record end before this
  bool FEof = false;
  bool FFailed = false;
  int FErrno = 0;
};

// A regular file that several workers read at once, each its own block at
// its own offset, instead of one thread reading it through for them all.
// Block K holds the records that start in bytes [K, K + 1) * ABlock of what
// was left of the file when the run came to it; where a record starts is
// known from the byte before it, so no block waits for the one before. The
// number of a block's first record is known only once the blocks before
// it are counted.
class TFileRanges {
public:
  // Null when AFile cannot be read at offsets (a pipe, a terminal, a
  // device) or holds fewer than AMinBlocks blocks. Otherwise the stream's
  // position moves to the end at once, where reading it through would
  // leave it, and AOwned is closed with the last block. AName is the -f
  // name, or none for stdin, as in TInputPlace.
  static std::shared_ptr<TFileRanges> Open(std::FILE* AFile, bool AOwned, const std::string* AName, bool ANull,
                                           std::size_t ABlock, std::size_t AMinBlocks);
  ~TFileRanges();
  TFileRanges(const TFileRanges&) = delete;
  TFileRanges& operator=(const TFileRanges&) = delete;

  std::size_t Blocks() const noexcept { return FBlocks; }
  // Block AIndex into ABlock, cut as TRecordReader cuts its blocks (whole
  // records, no CRLF split), and the number of its records; empty when no
  // record starts in it (inside a long one). Safe on several threads at
  // once. False when the file cannot be read, with the error line for it
  // in AError; the blocks after it are then left out (FailedBefore).
  bool Read(std::size_t AIndex, std::string& ABlock, std::size_t& ACount, std::string& AError) const;
  // Whether a block before AIndex could not be read: the reading of the
  // file stopped there, as with one thread.
  bool FailedBefore(std::size_t AIndex) const noexcept { return FFailedAt.load() < AIndex; }

private:
  TFileRanges() = default;
  // Up to ASize bytes at AOffset into ADst, fewer at the end; -1 on failure.
  long long ReadAt(std::uint64_t AOffset, char* ADst, std::size_t ASize) const;
  // Appends up to ASize bytes of the file at AOffset, clamped to its end;
  // false on failure.
  bool Append(std::string& ABuffer, std::uint64_t AOffset, std::size_t ASize, int& AErrno) const;

  std::FILE* FFile = nullptr;
  bool FOwned = false;
  const std::string* FName = nullptr;
  bool FNull = false;
  std::uint64_t FBase = 0; // the position the run found the file at
  std::uint64_t FEnd = 0;  // its size then
  std::size_t FBlock = 0;
  std::size_t FBlocks = 0;
  mutable std::atomic<std::size_t> FFailedAt{SIZE_MAX};
};

// The line for a file that cannot be read: "cannot read standard input
// [cannot-read]", or "urls.txt: cannot read: <why> [cannot-read]".
std::string CannotRead(const std::string* AName, int AErrno);

// Calls AOnRecord with each record of a block from TRecordReader, without
// its end.
void ForEachRecord(std::string_view ABlock, bool ANull, const std::function<void(std::string_view)>& AOnRecord);

bool StdinIsTerminal();

// The folder that holds the running program (urlkit.exe's on Windows);
// empty when the system does not tell.
std::filesystem::path ProgramFolder();

// Prepares the standard streams: binary mode and UTF-8 on Windows consoles,
// a quiet EPIPE instead of SIGPIPE elsewhere.
void InitStreams();

// Where an input came from, for error messages: "argument 2", "line 17",
// "urls.txt: line 3"; "record N" instead of "line N" under -z.
struct TInputPlace {
  bool FromStdin; // a record of a stream (stdin or File), not an operand
  std::size_t Number;
  const std::string* File = nullptr; // the -f name, or none for stdin
  bool Null = false;
  std::string Describe() const;
};

// "urlkit: error: <AWhat>" on stderr, flushed at once.
void ReportError(std::string_view AWhat);
// The same for an input: "urlkit: error: <APlace>: <AWhat>", or as above
// without a place.
std::string ErrorLine(const TInputPlace* APlace, std::string_view AWhat);
void ReportError(const TInputPlace* APlace, std::string_view AWhat);

// What a command does with one input; see RunInputs.
using TEachInput = std::function<void(std::u16string_view, const TInputPlace&, TOutput&)>;

// Runs AEach on every input text in turn: each operand, with "-" standing
// for the records of stdin, then the records of each -f file; with neither
// operands nor files, the records of stdin unless it is a terminal. An
// input that is not valid UTF-8, or for which AEach throws rtl::Exception,
// is reported on stderr with its place, and the rest still runs; so is a
// file that cannot be opened or read ("urls.txt: cannot read: ..."), and a
// stdin that cannot be read ("cannot read standard input"). ABetween is
// written to AOut before each input but the first, failed ones too, so
// that output blocks line up with inputs; its LFs become NULs under -z, and
// under -u it is left out (the results merge into one list).
//
// AEach writes its result to the TOutput it is given, never to another one,
// and keeps no state between calls that another input could see: with
// more than one job, inputs run at the same time on several threads, each
// with a TOutput of its own and a copy of AEach, and what they write comes
// out in input order, byte for byte as with one job, errors included. A
// copy may keep buffers for the inputs after it (a mutable lambda), as
// long as no result depends on what they held.
//
// Returns the exit status: 0, 1 when any input failed, 2 when there is no
// input to read (no operands or files, and stdin is a terminal).
int RunInputs(const std::vector<std::string>& AOperands, TOutput& AOut, std::string_view ABetween,
              const TEachInput& AEach);

} // namespace urlkit
