#include "cli/Records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/Platform.h"
#include "rtl/Exception.h"

namespace urlkit {

namespace {

// EF BB BF: dropped at the start of a stream, as text tools do.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t Find(std::string_view AData, char AChar, std::size_t AFrom) noexcept {
  if (AFrom >= AData.size()) return std::string_view::npos;
  const void* at = std::memchr(AData.data() + AFrom, AChar, AData.size() - AFrom);
  return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - AData.data()) : std::string_view::npos;
}

// The record ends of one block, from the front, with memchr: the next LF
// (NUL under -z) and the next CR are kept until passed, so that each is
// searched for once. Nearly every block has no CR at all, and a block of
// CR-ended lines is not searched for an LF from every line on.
class TEnds {
public:
  TEnds(std::string_view AData, bool ANull)
      : FData(AData), FNull(ANull), FEnd(Find(AData, ANull ? '\0' : '\n', 0)),
        FCr(ANull ? std::string_view::npos : Find(AData, '\r', 0)) {}
  // The first record end at or after AFrom, or npos.
  std::size_t Next(std::size_t AFrom) noexcept {
    if (FEnd < AFrom) FEnd = Find(FData, FNull ? '\0' : '\n', AFrom);
    if (FCr < AFrom) FCr = Find(FData, '\r', AFrom);
    return std::min(FEnd, FCr);
  }

private:
  std::string_view FData;
  bool FNull;
  std::size_t FEnd;
  std::size_t FCr;
};

} // namespace

std::size_t FindRecordEnd(std::string_view AData, bool ANull, std::size_t AFrom) noexcept {
  const std::size_t end = Find(AData, ANull ? '\0' : '\n', AFrom);
  if (ANull) return end;
  // A CR before that LF, if any, ends the record first.
  const std::size_t cr = Find(AData.substr(0, end), '\r', AFrom);
  return std::min(end, cr);
}

void ForEachRecord(std::string_view ABlock, bool ANull, const std::function<void(std::string_view)>& AOnRecord) {
  TEnds ends(ABlock, ANull);
  std::size_t from = 0;
  while (from < ABlock.size()) {
    const std::size_t at = ends.Next(from);
    if (at == std::string_view::npos) {
      AOnRecord(ABlock.substr(from)); // the last record, without its end
      return;
    }
    AOnRecord(ABlock.substr(from, at - from));
    from = at + EndLength(ABlock, at, ANull, false);
  }
}

std::size_t CountRecords(std::string_view ABlock, bool ANull) noexcept {
  if (ABlock.empty()) return 0;
  const char* data = ABlock.data();
  const std::size_t size = ABlock.size();
  std::size_t n = 0;
  // Branch-free passes that the compiler vectorizes: one record per LF
  // (NUL), and one per CR whose EndLength is 1, that is every CR but the
  // one of a CRLF, whose LF is counted already.
  const char end = ANull ? '\0' : '\n';
  for (std::size_t i = 0; i < size; ++i) n += data[i] == end;
  if (!ANull && std::memchr(data, '\r', size) != nullptr) {
    for (std::size_t i = 0; i + 1 < size; ++i) n += (data[i] == '\r') & (data[i + 1] != '\n');
    n += data[size - 1] == '\r';
  }
  return n + !IsRecordEnd(ABlock.back(), ANull); // a last record without its end
}

void TRecordReader::ReadMore() {
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, FLeft));
  const std::size_t at = FData.size();
  FData.resize(at + want);
  const std::size_t n = want == 0 ? 0 : std::fread(FData.data() + at, 1, want, FFile);
  FData.resize(at + n);
  FLeft -= n;
  if (n < want || FLeft == 0) {
    FEof = true;
    // Not the end of the input: taken as one, the rest would be lost
    // without a word and the run reported as a success.
    FFailed = n < want && std::ferror(FFile) != 0;
    if (FFailed) FErrno = errno;
  }
  if (!FStarted) {
    FStarted = true;
    if (FData.compare(0, 3, kByteOrderMark) == 0) FData.erase(0, 3);
  }
}

std::size_t TRecordReader::CutAfter() const noexcept {
  // Backwards from the end to the last record end: a block normally holds
  // many short records, so this stops within the last one. A CR last in
  // what has been read may have its LF in the next read (EndLength 0): the
  // record before it ends the block instead.
  for (std::size_t i = FData.size(); i > FNoEndBefore; --i) {
    if (!IsRecordEnd(FData[i - 1], FNull)) continue;
    const std::size_t length = EndLength(FData, i - 1, FNull, !FEof);
    if (length != 0) return i - 1 + length;
  }
  return 0;
}

void TRecordReader::SkipRecord() {
  // FData holds the start of the record and no end of it, but perhaps a CR
  // last, whose LF may come with the next read.
  bool afterCr = !FNull && !FData.empty() && FData.back() == '\r';
  FData.clear();
  while (!FEof) {
    ReadMore();
    std::size_t next = 0; // where the record after it starts
    if (afterCr) {
      next = !FData.empty() && FData[0] == '\n' ? 1 : 0;
    } else {
      const std::size_t at = FindRecordEnd(FData, FNull);
      if (at == std::string::npos) {
        FData.clear();
        continue;
      }
      const std::size_t length = EndLength(FData, at, FNull, !FEof);
      if (length == 0) {
        afterCr = true;
        FData.clear();
        continue;
      }
      next = at + length;
    }
    FData.erase(0, next);
    return;
  }
  FData.clear(); // it ends with the stream
}

bool TRecordReader::Next(std::string& ABlock, std::size_t& ACount, bool& ALong) {
  ALong = false;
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
    if (FData.size() > 1 && FData.size() - 1 > FMaxRecord) {
      // Longer than the limit, whatever ends it (a CR last may): left out.
      SkipRecord();
      FNoEndBefore = 0;
      ABlock.clear();
      ACount = 1;
      ALong = true;
      return true;
    }
    // One record longer than a block so far: read on, and scan only what
    // comes next (the CR rule looks one byte back).
    FNoEndBefore = FData.empty() ? 0 : FData.size() - 1;
    ReadMore();
  }
}

std::shared_ptr<TFileRanges> TFileRanges::Open(std::FILE* AFile, bool AOwned, bool ANull, std::size_t AMaxRecord,
                                               std::uint64_t AEnd, std::size_t ABlock, std::size_t AMinBlocks) {
  const std::optional<TFileFacts> facts = RegularFile(AFile);
  if (!facts) return nullptr;
  const std::uint64_t end = std::min(AEnd, facts->Size);
  std::uint64_t base = facts->Position;
  if (base >= end) return nullptr;
  char start[3];
  if (end - base >= 3 && ReadAt(AFile, base, start, 3) == 3 && std::string_view(start, 3) == kByteOrderMark) base += 3;
  const std::uint64_t blocks = (end - base + ABlock - 1) / ABlock;
  if (blocks < AMinBlocks) {
    SeekTo(AFile, facts->Position); // left to TRecordReader, where it was
    return nullptr;
  }
  std::shared_ptr<TFileRanges> ranges(new TFileRanges());
  ranges->FFile = AFile;
  ranges->FOwned = AOwned;
  ranges->FNull = ANull;
  ranges->FMaxRecord = AMaxRecord;
  ranges->FBase = base;
  ranges->FEnd = end;
  ranges->FBlock = ABlock;
  ranges->FBlocks = static_cast<std::size_t>(blocks);
  SeekTo(AFile, end);
  return ranges;
}

TFileRanges::~TFileRanges() {
  // A read at an offset moves a Windows handle's position too: put it back
  // at the end.
  SeekTo(FFile, FEnd);
  if (FOwned) std::fclose(FFile);
}

bool TFileRanges::Append(std::string& ABuffer, std::uint64_t AOffset, std::size_t ASize, int& AErrno) const {
  if (AOffset >= FEnd) return true;
  ASize = static_cast<std::size_t>(std::min<std::uint64_t>(ASize, FEnd - AOffset));
  const std::size_t at = ABuffer.size();
  ABuffer.resize(at + ASize);
  const long long got = ReadAt(FFile, AOffset, ABuffer.data() + at, ASize);
  if (got < 0) {
    AErrno = errno;
    ABuffer.resize(at);
    return false;
  }
  ABuffer.resize(at + static_cast<std::size_t>(got));
  return true;
}

bool TFileRanges::Read(std::size_t AIndex, std::string& ABlock, std::size_t& ACount, bool& ALong, int& AErrno) const {
  ABlock.clear();
  ACount = 0;
  ALong = false;
  const std::uint64_t lo = FBase + std::uint64_t(AIndex) * FBlock;
  const std::uint64_t hi = std::min<std::uint64_t>(lo + FBlock, FEnd);
  // ABlock holds the file from `from` on: the byte before the block, which
  // says whether a record starts at its first byte, the block, and the
  // byte after it, which says whether a CR at its end is half of a CRLF.
  const std::uint64_t from = AIndex == 0 ? lo : lo - 1;
  AErrno = 0;
  auto fail = [&] {
    ABlock.clear();
    std::size_t failed = FFailedAt.load();
    while (AIndex < failed && !FFailedAt.compare_exchange_weak(failed, AIndex)) {}
    return false;
  };
  std::uint64_t known = from; // read up to here
  std::uint64_t limit = FEnd; // where the file ends, as far as is known
  // Reads on up to ASize bytes; a short read means the file got shorter.
  auto readOn = [&](std::uint64_t ASize) {
    const std::uint64_t want = std::min(ASize, limit - known);
    if (!Append(ABlock, known, static_cast<std::size_t>(want), AErrno)) return false;
    if (from + ABlock.size() < known + want) limit = from + ABlock.size();
    known = from + ABlock.size();
    return true;
  };
  if (!readOn(hi + 1 - from)) return fail();

  // The start of the record after the first record end at or after file
  // offset AAt, or where the file ends; UINT64_MAX when the bytes read so
  // far do not tell.
  auto nextStart = [&](std::uint64_t AAt) -> std::uint64_t {
    const std::size_t at = FindRecordEnd(ABlock, FNull, static_cast<std::size_t>(AAt - from));
    if (at == std::string::npos) return known == limit ? limit : UINT64_MAX;
    const std::size_t length = EndLength(ABlock, at, FNull, known < limit);
    return length == 0 ? UINT64_MAX : from + at + length;
  };

  // The records that start in [lo, hi): from the first start at or after
  // lo up to the first one at or after hi.
  const std::uint64_t start = AIndex == 0 ? lo : nextStart(lo - 1);
  if (start == UINT64_MAX || start >= hi || start >= known) {
    ABlock.clear(); // inside a long record, or past the end
    return true;
  }
  std::uint64_t end = hi < limit ? nextStart(hi - 1) : limit;
  // Where the last record starts, when it goes on past the block: after the
  // last record end before it, or where the block's records start.
  std::uint64_t last = start;
  if (end == UINT64_MAX) {
    last = hi - 1;
    while (last > start && !IsRecordEnd(ABlock[static_cast<std::size_t>(last - 1 - from)], FNull)) --last;
  }
  while (end == UINT64_MAX) {
    if (known - last - 1 > FMaxRecord) { // known > hi > last
      // Longer than the limit, whatever ends it: left out, and the blocks
      // after it find no record start until its end.
      ABlock.resize(static_cast<std::size_t>(last - from));
      ABlock.erase(0, static_cast<std::size_t>(start - from));
      ACount = CountRecords(ABlock, FNull) + 1;
      ALong = true;
      return true;
    }
    // Read on, and look only at what comes next (and the CR before it).
    const std::uint64_t scanned = known - 1;
    if (!readOn(FBlock)) return fail();
    end = nextStart(scanned);
  }
  ABlock.resize(static_cast<std::size_t>(end - from));
  ABlock.erase(0, static_cast<std::size_t>(start - from));
  ACount = CountRecords(ABlock, FNull);
  return true;
}

} // namespace urlkit
