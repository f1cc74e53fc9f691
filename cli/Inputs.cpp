/*
 * Runs a command's function over all its inputs and turns the outcome into an exit status. The
 * layout and the -z and -u options are first settled into one set of block rules, which the plain
 * loop and the worker pipeline then both follow.
 */
#include "cli/Inputs.h"

#include <algorithm>
#include <thread>

#include "cli/Errors.h"
#include "cli/Pipeline.h"

namespace urlkit {

int RunInputs(const std::vector<std::string>& AOperands, const TInputOptions& AOptions, TOutput& AOut,
              const TLayout& ALayout, const TEachInput& AEach) {
  if (AOperands.empty() && AOptions.Files.empty() && StdinIsTerminal()) return 2;

  TBlockRules rules;
  // Under -u the results merge into one list, with nothing between them
  // and nothing for a failed input.
  if (!AOptions.Unique) {
    rules.Between = ALayout.Between;
    rules.Failed = ALayout.Failed;
  }
  if (AOptions.Null) {
    std::replace(rules.Between.begin(), rules.Between.end(), '\n', '\0');
    std::replace(rules.Failed.begin(), rules.Failed.end(), '\n', '\0');
  }
  rules.MaxRecord = AOptions.MaxRecord;
  rules.TooLong =
      WithCode("longer than " + std::to_string(AOptions.MaxRecord) + " bytes (--max-record)", "record-too-long");
  if (AOptions.Unique) AOut.StartUnique();
  const TRunFiles files = TakeRunFiles(AOptions);
  // hardware_concurrency may return 0 when it cannot tell; max turns that into one job.
  const unsigned jobs = AOptions.Jobs != 0 ? AOptions.Jobs : std::max(1U, std::thread::hardware_concurrency());

  bool failed = false;
  if (jobs == 1) {
    ProduceBlocks(AOperands, AOptions, files, false, [&](TInputBlock&& ABlock) {
      // RunBlock stands left of the || so that it still runs after an earlier failure; the other
      // way round, the first failed block would keep later ones from running.
      failed = RunBlock(ABlock, AOut, rules, AEach,
                        [](const TInputPlace* APlace, std::string_view AWhat) { ReportError(APlace, AWhat); }) ||
               failed;
      return true;
    });
  } else {
    TPipeline pipeline(jobs, TPipeline::OwnWriter(jobs), AOut, rules, AEach);
    ProduceBlocks(AOperands, AOptions, files, true,
                  [&](TInputBlock&& ABlock) { return pipeline.Push(std::move(ABlock)); });
    failed = pipeline.Finish();
  }
  return failed ? 1 : 0;
}

} // namespace urlkit
