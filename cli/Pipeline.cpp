#include "cli/Pipeline.h"

#include <cstdio>

namespace urlkit {

namespace {

void WriteErrors(std::string_view ALines) {
  if (ALines.empty()) return;
  std::fwrite(ALines.data(), 1, ALines.size(), stderr);
  std::fflush(stderr);
}

} // namespace

TPipeline::TPipeline(unsigned AWorkers, bool AOwnWriter, TOutput& AOut, const TBlockRules& ARules,
                     const TEachInput& AEach)
    : FWorkers(AWorkers), FMaxHeld(2 * std::size_t(AWorkers) + 2), FOwnWriter(AOwnWriter), FOut(AOut),
      FNull(AOut.Null()), FRules(ARules), FEach(AEach) {}

TPipeline::~TPipeline() {
  if (FThreads.empty() && !FWriter.joinable()) return;
  Stop(nullptr);
  JoinAll();
}

bool TPipeline::Push(TInputBlock&& ABlock) {
  std::unique_lock lock(FMutex);
  FRoom.wait(lock, [&] { return FStop || FSlots.size() < FMaxHeld; });
  if (FStop) return false;
  std::unique_ptr<TSlot> slot;
  if (FFree.empty()) {
    slot = std::make_unique<TSlot>();
    // Room at once for what a block holds before it streams: grown by
    // doubling, the first blocks touched about twice as many new pages,
    // and a new page is dear while every worker is starting.
    slot->Out.reserve(kHeld + TOutput::kBlock);
  } else {
    slot = std::move(FFree.back());
    FFree.pop_back();
  }
  // The caller gets the emptied block of an earlier slot back: buffers go
  // round instead of being freed by one thread and allocated by another.
  std::swap(slot->In, ABlock);
  ABlock.Records.clear();
  ABlock.Long = false;
  ABlock.Error.clear();
  ABlock.Operands = nullptr;
  ABlock.OperandCount = 0;
  ABlock.Range.reset(); // a file is closed with its last block
  slot->Seq = FHead + FSlots.size();
  FSlots.push_back(std::move(slot));
  ++FPushed;
  if (FOwnWriter && !FWriter.joinable()) FWriter = std::thread([this] { Write(); });
  // Workers start as the blocks come: a run of a few operands takes one.
  if (FIdle == 0 && FThreads.size() < FWorkers) FThreads.emplace_back([this] { Work(); });
  lock.unlock();
  FWork.notify_one();
  return true;
}

bool TPipeline::Finish() {
  {
    std::lock_guard lock(FMutex);
    FClosed = true;
  }
  FWork.notify_all();
  FHeadDone.notify_all();
  JoinAll();
  if (FError) std::rethrow_exception(FError);
  return FFailed;
}

void TPipeline::JoinAll() {
  for (std::thread& t : FThreads) t.join();
  FThreads.clear();
  if (FWriter.joinable()) FWriter.join();
}

void TPipeline::Stop(std::exception_ptr AError) {
  {
    std::lock_guard lock(FMutex);
    if (!FError) FError = AError;
    FStop = true;
  }
  FWork.notify_all();
  FHeadDone.notify_all();
  FTurn.notify_all();
  FRoom.notify_all();
}

void TPipeline::Work() {
  try {
    // One TOutput per worker, pointed at the block at hand, and a copy of
    // what runs on each input, with whatever buffers it keeps.
    TSlot* slot = nullptr;
    const TEachInput each = FEach;
    TOutput out([&](std::string_view ABytes) { Emit(*slot, ABytes); }, FNull);
    for (;;) {
      {
        std::unique_lock lock(FMutex);
        ++FIdle;
        FWork.wait(lock, [&] { return FStop || FTaken < FPushed || FClosed; });
        --FIdle;
        if (FStop || FTaken == FPushed) return;
        slot = FSlots[FTaken - FHead].get();
        ++FTaken;
      }
      Run(*slot, out, each);
    }
  } catch (const EStopped&) {
    // Another thread stopped the run and holds its cause.
  } catch (...) {
    Stop(std::current_exception());
  }
}

void TPipeline::Write() {
  try {
    std::unique_lock lock(FMutex);
    for (;;) {
      FHeadDone.wait(lock,
                     [&] { return FStop || (!FSlots.empty() && FSlots.front()->Done) || (FClosed && FSlots.empty()); });
      if (FStop || FSlots.empty()) return;
      WriteDone(lock);
    }
  } catch (...) {
    Stop(std::current_exception());
  }
}

// The head block, the oldest one not yet written, is written once it is
// done, and then the next one becomes the head, as long as it is done too.
// The head moves under the lock, so the writes of one block happen before
// those of the next, and only one thread writes: the others see that
// their block is not the head. Called and returns with ALock held, unless
// a write throws.
void TPipeline::WriteDone(std::unique_lock<std::mutex>& ALock) {
  while (!FStop && !FSlots.empty() && FSlots.front()->Done) {
    TSlot& head = *FSlots.front();
    ALock.unlock();
    Drain(head);
    if (head.In.Range) FNextNumber = FirstNumber(head) + head.Count;
    ALock.lock();
    head.Done = false;
    head.FirstNumber = 0;
    FFree.push_back(std::move(FSlots.front()));
    FSlots.pop_front();
    ++FHead;
    FTurn.notify_all();
    FRoom.notify_one();
  }
}

void TPipeline::Run(TSlot& ASlot, TOutput& AOut, const TEachInput& AEach) {
  TInputBlock& in = ASlot.In;
  ASlot.Count = 0;
  int error = 0;
  if (in.Range && !in.Range->Read(in.RangeIndex, in.Records, ASlot.Count, in.Long, error))
    in.Error = CannotRead(in.Place.File, error);
  const bool failed = RunBlock(in, AOut, FRules, AEach, [&](const TInputPlace* APlace, std::string_view AWhat) {
    Report(ASlot, APlace, AWhat);
  });
  AOut.Flush();
  Complete(ASlot, failed);
}

// Until the block is done only its own worker touches what it holds, so
// results are kept without the lock. Where the workers write, the head
// block, every block before it written, streams as it comes: no one else
// writes until it is done, and the writing, which holds up a run on every
// core, starts with the run's first results instead of after its first
// block and goes on while a late head block is still at work. A writer
// thread has the time to wait for the head: there the workers only list.
void TPipeline::Emit(TSlot& ASlot, std::string_view ABytes) {
  ASlot.Out.append(ABytes);
  if (!FOwnWriter && ASlot.Seq == FHead.load(std::memory_order_acquire)) {
    if (FStop) throw EStopped{};
    Drain(ASlot);
    return;
  }
  if (ASlot.Out.size() < kHeld) return;
  // Held long enough: the rest streams once the blocks before are out. The
  // writer waits for this block to be done, so the worker writes itself.
  std::unique_lock lock(FMutex);
  FTurn.wait(lock, [&] { return FStop || ASlot.Seq == FHead; });
  if (FStop) throw EStopped{};
  lock.unlock();
  Drain(ASlot);
}

void TPipeline::Report(TSlot& ASlot, const TInputPlace* APlace, std::string_view AWhat) {
  ASlot.Errs.push_back({APlace != nullptr, APlace != nullptr ? *APlace : TInputPlace{false, 0}, std::string(AWhat)});
}

void TPipeline::Complete(TSlot& ASlot, bool AFailed) {
  std::unique_lock lock(FMutex);
  FFailed = FFailed || AFailed;
  ASlot.Done = true;
  if (ASlot.Seq != FHead) return; // the blocks before are not all written yet
  if (!FOwnWriter) {
    WriteDone(lock); // its results are still in this core's cache
    return;
  }
  lock.unlock();
  FHeadDone.notify_one();
}

// Called by the thread that writes the head block: every block before it
// has been written, and counted.
std::size_t TPipeline::FirstNumber(TSlot& ASlot) {
  if (ASlot.FirstNumber == 0) ASlot.FirstNumber = ASlot.In.RangeIndex == 0 ? 1 : FNextNumber;
  return ASlot.FirstNumber;
}

void TPipeline::Drain(TSlot& ASlot) {
  if (ASlot.In.Range && ASlot.In.Range->FailedBefore(ASlot.In.RangeIndex)) {
    // Read past a block that could not be read: one thread would have
    // stopped there.
    ASlot.Out.clear();
    ASlot.Errs.clear();
    return;
  }
  if (!ASlot.Out.empty()) {
    FOut.Write(ASlot.Out);
    ASlot.Out.clear();
  }
  if (ASlot.Errs.empty()) return;
  const std::size_t first = ASlot.In.Range ? FirstNumber(ASlot) : 0;
  std::string lines;
  for (TError& e : ASlot.Errs) {
    e.Place.Number += first;
    lines.append(ErrorLine(e.HasPlace ? &e.Place : nullptr, e.What));
  }
  WriteErrors(lines);
  ASlot.Errs.clear();
}

} // namespace urlkit
