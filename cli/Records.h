// urlkit's input records and the readers that cut a stream into blocks of
// them. Lines end at LF, CRLF or a CR alone (files with classic Mac line
// ends would otherwise run together into one input); under -z records end
// at NUL, and CR and LF are bytes like any other. A last record without
// its end counts; an empty stream has none. The rule is written once,
// here, and every reader, counter and splitter of records goes through it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace urlkit {

// Whether AChar ends a record: LF or CR, or NUL under -z.
constexpr bool IsRecordEnd(char AChar, bool ANull) noexcept {
  return ANull ? AChar == '\0' : AChar == '\n' || AChar == '\r';
}

// The length of the record end at AData[AAt], a byte that ends a record:
// 2 for a CR followed by LF, which is one line end, else 1; 0 for a CR last
// in AData while AMore says that more bytes may follow, its LF among them.
constexpr std::size_t EndLength(std::string_view AData, std::size_t AAt, bool ANull, bool AMore) noexcept {
  if (ANull || AData[AAt] == '\n') return 1;
  if (AAt + 1 < AData.size()) return AData[AAt + 1] == '\n' ? 2 : 1;
  return AMore ? 0 : 1;
}

// The first byte of AData at or after AFrom that ends a record, or npos.
std::size_t FindRecordEnd(std::string_view AData, bool ANull, std::size_t AFrom = 0) noexcept;

// Calls AOnRecord with each record of a block of whole records (as the
// readers below cut them), without its end.
void ForEachRecord(std::string_view ABlock, bool ANull, const std::function<void(std::string_view)>& AOnRecord);

// The number of records ForEachRecord finds in ABlock.
std::size_t CountRecords(std::string_view ABlock, bool ANull) noexcept;

// Blocks of whole records from a stream, one after the other. A UTF-8
// byte-order mark at the start of the stream is not part of its first
// record. A block never splits a record (nor a CRLF), so each can be split
// on its own; it holds about kBlock bytes unless the stream ends, and more
// when one record is longer.
//
// A record longer than AMaxRecord bytes is not held: once that much of it
// is read without its end, it is skipped to its end and comes out as a
// block of its own that only counts it (ALong). Shorter records are held
// whole, and so may be one slightly longer than the limit; RunBlock tells
// both apart by their length alone.
class TRecordReader {
public:
  // Enough records that a worker's share of the run is long beside the
  // hand-over of a block to it.
  static constexpr std::size_t kBlock = 128 * 1024;

  // Reads at most ALimit bytes of AFile: a regular file only up to the size
  // it had when the run started, as TFileRanges reads it.
  TRecordReader(std::FILE* AFile, bool ANull, std::size_t AMaxRecord, std::uint64_t ALimit = UINT64_MAX)
      : FFile(AFile), FNull(ANull), FMaxRecord(AMaxRecord), FLeft(ALimit) {}
  // The next block, and the number of records in it; false at the end.
  // With ALong, ABlock is empty and ACount 1: a record longer than the
  // limit, skipped. The storage ABlock had becomes the reader's own, so
  // pass an emptied block back rather than one still in use. Throws
  // rtl::Exception("cannot read") when the stream cannot be read; the
  // blocks before were whole.
  bool Next(std::string& ABlock, std::size_t& ACount, bool& ALong);
  // The errno of the failed read.
  int Errno() const noexcept { return FErrno; }

private:
  void ReadMore();
  void SkipRecord();
  std::size_t CutAfter() const noexcept;
  std::FILE* FFile;
  bool FNull;
  std::size_t FMaxRecord;
  std::uint64_t FLeft;          // bytes that may still be read
  std::string FData;            // read, not yet handed out
  std::size_t FNoEndBefore = 0; // FData holds no usable record end before this
  bool FStarted = false;        // the first read is done
  bool FEof = false;
  bool FFailed = false;
  int FErrno = 0;
};

// A regular file that several workers read at once, each its own block at
// its own offset, instead of one thread reading it through for them all.
// Block K holds the records that start in bytes [K, K + 1) * ABlock of what
// was left of the file when the run came to it, up to AEnd (the size it
// had when the run started) and after a byte-order mark at its start;
// where a record starts is known from the byte before it, so no block
// waits for the one before. The number of a block's first record is known
// only once the blocks before it are counted.
class TFileRanges {
public:
  // Null when AFile cannot be read at offsets (a pipe, a terminal, a
  // device) or holds fewer than AMinBlocks blocks. Otherwise the stream's
  // position moves to the end at once, where reading it through would
  // leave it, and AOwned is closed with the last block. A record longer
  // than AMaxRecord is left out of its block as TRecordReader leaves it
  // out.
  static std::shared_ptr<TFileRanges> Open(std::FILE* AFile, bool AOwned, bool ANull, std::size_t AMaxRecord,
                                           std::uint64_t AEnd, std::size_t ABlock, std::size_t AMinBlocks);
  ~TFileRanges();
  TFileRanges(const TFileRanges&) = delete;
  TFileRanges& operator=(const TFileRanges&) = delete;

  std::size_t Blocks() const noexcept { return FBlocks; }
  // Block AIndex into ABlock, cut as TRecordReader cuts its blocks (whole
  // records, no CRLF split), and the number of its records; empty when no
  // record starts in it (inside a long one). With ALong its last record,
  // counted, was longer than the limit and is not in ABlock. Safe on
  // several threads at once. False when the file cannot be read, with the
  // errno in AErrno; the blocks after it are then left out (FailedBefore).
  bool Read(std::size_t AIndex, std::string& ABlock, std::size_t& ACount, bool& ALong, int& AErrno) const;
  // Whether a block before AIndex could not be read: the reading of the
  // file stopped there, as with one thread.
  bool FailedBefore(std::size_t AIndex) const noexcept { return FFailedAt.load() < AIndex; }

private:
  TFileRanges() = default;
  // Appends up to ASize bytes of the file at AOffset, clamped to its end;
  // false on failure.
  bool Append(std::string& ABuffer, std::uint64_t AOffset, std::size_t ASize, int& AErrno) const;

  std::FILE* FFile = nullptr;
  bool FOwned = false;
  bool FNull = false;
  std::size_t FMaxRecord = 0;
  std::uint64_t FBase = 0; // the position the run found the file at
  std::uint64_t FEnd = 0;  // where the run reads it up to
  std::size_t FBlock = 0;
  std::size_t FBlocks = 0;
  mutable std::atomic<std::size_t> FFailedAt{SIZE_MAX};
};

} // namespace urlkit
