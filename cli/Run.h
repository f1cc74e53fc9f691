// The run of a command over its inputs, as blocks: the options that say
// where the inputs come from, the blocks they are cut into, and what runs
// one block, in one loop or on a worker of the pipeline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Output.h"
#include "cli/Platform.h"
#include "cli/Records.h"

namespace urlkit {

// How a run reads its inputs and writes its results: the options that every
// subcommand takes (-j, -f, -z, -u, --max-record).
struct TInputOptions {
  // Far beyond any URL, and small enough that a stream without a record
  // end (/dev/zero) cannot take the machine's memory.
  static constexpr std::size_t kMaxRecord = std::size_t(64) << 20;

  unsigned Jobs = 0;                  // workers; 0 means one per core, 1 a plain loop
  std::vector<std::string> Files;     // read after the operands, in this order; "-" is stdin
  bool Null = false;                  // records end at NUL, in and out, instead of lines
  bool Unique = false;                // each distinct output record once
  std::size_t MaxRecord = kMaxRecord; // bytes; a longer input is an error, and is not held
};

// What a command does with one input; see RunInputs.
using TEachInput = std::function<void(std::u16string_view, const TInputPlace&, TOutput&)>;

// A run of consecutive inputs of one source: whole records of a stream, or
// operands, or a block of a file that its worker reads. Place is the place
// of the first; the others count on from it.
struct TInputBlock {
  std::string Records;                   // a block from TRecordReader
  bool Long = false;                     // and after them one record too long to be held
  const std::string* Operands = nullptr; // or these
  std::size_t OperandCount = 0;
  // Or block RangeIndex of this file, read into Records by the worker. Its
  // Place numbers its records from 0 within the block: the writer adds the
  // number of its first one, once the blocks before are counted.
  std::shared_ptr<const TFileRanges> Range;
  std::size_t RangeIndex = 0;
  TInputPlace Place{false, 0};
  bool First = false; // holds the run's first input
  std::string Error;  // a failure after the inputs, reported after them
};

// What RunBlock writes besides the results, as RunInputs sets it up from
// the command's layout and the options: NULs for LFs under -z, nothing
// under -u.
struct TBlockRules {
  std::string Between; // before each input but the run's first
  std::string Failed;  // in place of a failed input's result
  std::size_t MaxRecord = 0;
  std::string TooLong; // the error for a longer input
};

// Where RunBlock reports a failed input: its place, or none for a failure
// of the block (Error), and the words after it.
using TReportInput = std::function<void(const TInputPlace*, std::string_view)>;

// Runs AEach on every input of ABlock, as ARules says, and passes each
// failure to AReport. Returns whether any input failed. An input that is
// longer than ARules.MaxRecord, that is not valid UTF-8, or for which
// AEach throws rtl::Exception fails; AEach throws, if it does, before it
// writes.
bool RunBlock(const TInputBlock& ABlock, TOutput& AOut, const TBlockRules& ARules, const TEachInput& AEach,
              const TReportInput& AReport);

// What the run found when it started: the file stdout writes to, and the
// sizes of the regular files among its inputs (stdin, then AOptions.Files
// one by one), which it reads no further than that, whatever the number
// of jobs: one thread reading a growing file through would otherwise read
// what was added meanwhile, and workers at offsets would not.
struct TRunFiles {
  std::optional<TFileFacts> Stdout;
  std::optional<std::uint64_t> Stdin;
  std::vector<std::optional<std::uint64_t>> Files;
};
TRunFiles TakeRunFiles(const TInputOptions& AOptions);

// Hands the inputs to AEmit in blocks, in input order: operands ("-"
// reading stdin in their place), then each file; with neither, stdin.
// Stops when AEmit returns false. With AAtOffsets, a regular file goes out
// as blocks of TFileRanges, which the workers read. A file that cannot be
// opened or read, or that is stdout's, goes out as a block with the Error
// for it. Files are closed when read, or with their last block.
void ProduceBlocks(const std::vector<std::string>& AOperands, const TInputOptions& AOptions, const TRunFiles& AFiles,
                   bool AAtOffsets, const std::function<bool(TInputBlock&&)>& AEmit);

} // namespace urlkit
