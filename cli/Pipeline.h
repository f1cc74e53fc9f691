// The blocks of a run on several threads, with the results written in
// input order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/Output.h"
#include "cli/Run.h"

namespace urlkit {

// Blocks processed by up to AWorkers threads, started as blocks come, and
// written to AOut, and their errors to stderr, in the order they were
// pushed. With AOwnWriter, one writer thread writes them: a worker never
// waits for the sink, and the writing of one block overlaps the work on
// the next ones. Without, the worker that finishes the oldest block writes
// it, with each finished block after it. OwnWriter says which a run takes:
// a writer thread while a core is spare (with two workers it saves about a
// tenth of the time), and the workers with a worker on every core, where a
// writer thread would take a core from a worker whenever it woke. At
// most a few blocks per worker are held at a time: Push waits for room.
// Without a writer thread, the oldest block's worker writes its results
// straight through as they come, once every block before it is written.
// Any other block's results wait in memory only up to kHeld bytes; past
// that its worker waits until the blocks before it are written.
class TPipeline {
public:
  TPipeline(unsigned AWorkers, bool AOwnWriter, TOutput& AOut, const TBlockRules& ARules, const TEachInput& AEach);
  static bool OwnWriter(unsigned AWorkers) noexcept { return AWorkers < std::thread::hardware_concurrency(); }
  ~TPipeline(); // stops and joins the workers when Finish was not reached
  TPipeline(const TPipeline&) = delete;
  TPipeline& operator=(const TPipeline&) = delete;

  // False when the run has stopped (a write failed, or a worker threw
  // something other than rtl::Exception): push no more, call Finish.
  bool Push(TInputBlock&& ABlock);
  // Waits for every block to be written and returns whether an input
  // failed. Rethrows what stopped the run: EOutputClosed, EOutputFailed,
  // or the worker's exception.
  bool Finish();

  static constexpr std::size_t kHeld = 1024 * 1024;

private:
  struct TError {
    bool HasPlace;
    TInputPlace Place;
    std::string What;
  };
  struct TSlot {
    TInputBlock In;
    std::size_t Seq = 0;
    std::string Out;             // results not yet written
    std::vector<TError> Errs;    // failures not yet written
    std::size_t Count = 0;       // records in a file's block (In.Range)
    std::size_t FirstNumber = 0; // and the number of its first one, once known
    bool Done = false;
  };
  struct EStopped {};

  void Work();
  void Write();
  void WriteDone(std::unique_lock<std::mutex>& ALock);
  void Run(TSlot& ASlot, TOutput& AOut, const TEachInput& AEach);
  void Emit(TSlot& ASlot, std::string_view ABytes);
  void Report(TSlot& ASlot, const TInputPlace* APlace, std::string_view AWhat);
  void Complete(TSlot& ASlot, bool AFailed);
  void Drain(TSlot& ASlot);
  std::size_t FirstNumber(TSlot& ASlot);
  void Stop(std::exception_ptr AError);
  void JoinAll();

  const unsigned FWorkers;
  const std::size_t FMaxHeld; // blocks pushed and not yet written
  const bool FOwnWriter;      // a writer thread, or the workers write
  TOutput& FOut;
  const bool FNull;
  const TBlockRules& FRules;
  const TEachInput& FEach;

  std::mutex FMutex;
  std::condition_variable FWork;             // a block to take, or the end
  std::condition_variable FHeadDone;         // the head block is done, or the end
  std::condition_variable FTurn;             // the head moved, or the run stopped
  std::condition_variable FRoom;             // a block was written
  std::deque<std::unique_ptr<TSlot>> FSlots; // from the head, the oldest unwritten block
  std::vector<std::unique_ptr<TSlot>> FFree; // written, to be used again
  // Seq of FSlots.front(), moved under the lock once its block is written;
  // read without it by the worker of the head block.
  std::atomic<std::size_t> FHead = 0;
  std::size_t FPushed = 0;         // blocks pushed
  std::size_t FTaken = 0;          // blocks taken by a worker
  unsigned FIdle = 0;              // workers waiting for a block
  bool FClosed = false;            // no more blocks
  std::atomic<bool> FStop = false; // set under the lock; the head block's worker reads it without
  bool FFailed = false;
  std::exception_ptr FError;
  // The number of the next record of the file being written (In.Range):
  // only the thread writing the head block uses it.
  std::size_t FNextNumber = 1;
  std::vector<std::thread> FThreads; // the workers
  std::thread FWriter;
};

} // namespace urlkit
