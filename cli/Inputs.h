// RunInputs, what every command runs its inputs through: in one loop, or
// on the workers of a pipeline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/Output.h"
#include "cli/Run.h"

namespace urlkit {

// How the results of a command line up with its inputs: what stands
// between the results of two inputs, and what a failed input writes in
// place of its result. parents separates its listings by an empty line,
// and a failed input has an empty listing; every other command writes one
// line per input, and an empty line for a failed one.
struct TLayout {
  std::string_view Between;
  std::string_view Failed;
};

// Runs AEach on every input text in turn: each operand, with "-" standing
// for the records of stdin, then the records of each file of AOptions;
// with neither operands nor files, the records of stdin unless it is a
// terminal. An input that is not valid UTF-8, that is longer than
// AOptions.MaxRecord, or for which AEach throws rtl::Exception, is
// reported on stderr with its place, and the rest still runs; so is a file
// that cannot be opened or read ("urls.txt: cannot read: ..."), a stdin
// that cannot be read ("cannot read standard input"), and a file that is
// the one stdout writes to ("urls.txt: input file is output file"), which
// is not read. A regular file is read up to the size it had when the run
// started, with any number of jobs. ALayout.Between is written to AOut
// before each input but the first, and ALayout.Failed in place of a failed
// input's result, so that the output lines up with the inputs; their LFs
// become NULs under -z, and under -u both are left out (the results merge
// into one list). AOut's records already end as AOptions.Null says.
//
// AEach writes its result to the TOutput it is given, never to another one,
// and throws, if it does, before it writes. It keeps no state between
// calls that another input could see: with more than one job, inputs run
// at the same time on several threads, each with a TOutput of its own and
// a copy of AEach, and what they write comes out in input order, byte for
// byte as with one job, errors included. A copy may keep buffers for the
// inputs after it (a mutable lambda), as long as no result depends on what
// they held.
//
// Returns the exit status: 0, 1 when any input failed, 2 when there is no
// input to read (no operands or files, and stdin is a terminal). A failed
// write to stdout ends the run at once: EOutputClosed or EOutputFailed
// leaves it.
int RunInputs(const std::vector<std::string>& AOperands, const TInputOptions& AOptions, TOutput& AOut,
              const TLayout& ALayout, const TEachInput& AEach);

} // namespace urlkit
