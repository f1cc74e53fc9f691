#include "cli/Run.h"

#include <algorithm>
#include <cerrno>

#include "cli/Errors.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace urlkit {

bool RunBlock(const TInputBlock& ABlock, TOutput& AOut, const TBlockRules& ARules, const TEachInput& AEach,
              const TReportInput& AReport) {
  bool failed = false;
  bool first = ABlock.First;
  TInputPlace place = ABlock.Place;
  std::u16string text;

  // Each input gives its result, or ARules.Failed in its place: a failed
  // input never shifts the results of the ones after it.
  auto fail = [&](std::string_view AWhat) {
    AReport(&place, AWhat);
    AOut.Write(ARules.Failed);
    failed = true;
  };
  auto run = [&](std::string_view ABytes) {
    if (ABytes.size() > ARules.MaxRecord) return fail(ARules.TooLong);
    if (!rtl::AssignUtf16(text, ABytes))
      return fail(
          WithCode("invalid UTF-8 at byte " + std::to_string(rtl::FindInvalidUtf8(ABytes) + 1), "invalid-utf8"));
    try {
      AEach(text, place, AOut);
    } catch (const rtl::Exception& e) {
      fail(ErrorText(e));
    }
  };
  auto next = [&] {
    if (!first) AOut.Write(ARules.Between);
    first = false;
  };

  if (ABlock.Operands != nullptr) {
    for (std::size_t i = 0; i < ABlock.OperandCount; ++i, ++place.Number) {
      next();
      run(ABlock.Operands[i]);
    }
  } else {
    ForEachRecord(ABlock.Records, place.Null, [&](std::string_view ARecord) {
      next();
      run(ARecord);
      ++place.Number;
    });
  }
  if (ABlock.Long) { // a record too long to be held
    next();
    fail(ARules.TooLong);
  }
  if (!ABlock.Error.empty()) {
    AReport(nullptr, ABlock.Error);
    failed = true;
  }
  return failed;
}

TRunFiles TakeRunFiles(const TInputOptions& AOptions) {
  TRunFiles files;
  files.Stdout = RegularFile(stdout);
  if (const std::optional<TFileFacts> in = RegularFile(stdin)) files.Stdin = in->Size;
  for (const std::string& name : AOptions.Files)
    files.Files.push_back(name == "-" ? files.Stdin : RegularFileSize(name));
  return files;
}

namespace {

constexpr std::size_t kOperandsPerBlock = 256;

// Files shorter than this many blocks are read through by one thread: a
// block or two gives the workers nothing to share.
constexpr std::size_t kMinRanges = 3;

} // namespace

void ProduceBlocks(const std::vector<std::string>& AOperands, const TInputOptions& AOptions, const TRunFiles& AFiles,
                   bool AAtOffsets, const std::function<bool(TInputBlock&&)>& AEmit) {
  bool any = false; // an input has gone out: the next one is not the first
  auto emit = [&](TInputBlock&& ABlock) {
    const bool inputs = ABlock.Operands != nullptr ? ABlock.OperandCount > 0
                        : ABlock.Range             ? ABlock.RangeIndex == 0 // a record starts there
                                                   : !ABlock.Records.empty() || ABlock.Long;
    ABlock.First = inputs && !any;
    any = any || inputs;
    return AEmit(std::move(ABlock));
  };
  auto error = [&](std::string AWhat) {
    TInputBlock block;
    block.Error = std::move(AWhat);
    return emit(std::move(block));
  };
  // Once stdin was read at offsets it is at its end: a later "-" reads
  // nothing, as after reading it through (on Windows the workers' reads
  // may still move its position).
  bool stdinAtEnd = false;
  auto stream = [&](std::FILE* AFile, const std::string* AName, bool AOwned, std::optional<std::uint64_t> AEnd) {
    struct TClose {
      std::FILE* File;
      ~TClose() {
        if (File != nullptr) std::fclose(File);
      }
    } close{AOwned ? AFile : nullptr};
    if (AFile == stdin && stdinAtEnd) return true;
    const std::optional<TFileFacts> facts = RegularFile(AFile);
    if (facts && AFiles.Stdout && facts->SameFile(*AFiles.Stdout)) {
      // Read, it would take in what this run writes, without end when
      // stdout appends to it.
      return error(
          WithCode(AName != nullptr ? *AName + ": input file is output file" : "standard input is the output file",
                   "input-is-output"));
    }
    const std::uint64_t end = facts ? std::min(facts->Size, AEnd.value_or(UINT64_MAX)) : UINT64_MAX;
    std::shared_ptr<TFileRanges> ranges;
    if (AAtOffsets && facts)
      ranges =
          TFileRanges::Open(AFile, AOwned, AOptions.Null, AOptions.MaxRecord, end, TRecordReader::kBlock, kMinRanges);
    if (ranges) {
      close.File = nullptr; // closed with the last block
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
    TRecordReader reader(AFile, AOptions.Null, AOptions.MaxRecord,
                         !facts                  ? UINT64_MAX
                         : end > facts->Position ? end - facts->Position
                                                 : 0);
    std::size_t number = 1;
    TInputBlock block; // the pipeline hands back an emptied one, with its capacity
    for (;;) {
      block.Error.clear();
      block.Place = {true, number, AName, AOptions.Null};
      std::size_t count = 0;
      try {
        if (!reader.Next(block.Records, count, block.Long)) return true;
      } catch (const rtl::Exception&) {
        block.Records.clear(); // one loop leaves the block before in it
        block.Long = false;
        block.Error = CannotRead(AName, reader.Errno());
        return emit(std::move(block));
      }
      number += count;
      if (!emit(std::move(block))) return false;
    }
  };

  if (AOperands.empty() && AOptions.Files.empty()) {
    stream(stdin, nullptr, false, AFiles.Stdin);
    return;
  }
  for (std::size_t i = 0; i < AOperands.size();) {
    if (AOperands[i] == "-") {
      if (!stream(stdin, nullptr, false, AFiles.Stdin)) return;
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
  for (std::size_t k = 0; k < AOptions.Files.size(); ++k) {
    const std::string& name = AOptions.Files[k];
    if (name == "-") {
      if (!stream(stdin, nullptr, false, AFiles.Stdin)) return;
      continue;
    }
    std::FILE* file = OpenFile(name);
    if (file == nullptr) {
      if (!error(CannotRead(&name, errno))) return;
      continue;
    }
    if (!stream(file, &name, true, AFiles.Files[k])) return;
  }
}

} // namespace urlkit
