#include "cli/Output.h"

#include <cerrno>
#include <cstring>

#include "cli/Errors.h"
#include "cli/Platform.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace urlkit {

TOutput::TOutput(std::function<void(std::string_view)> ASink, bool ANull) : FSink(std::move(ASink)), FNull(ANull) {
  FBuffer.reserve(kBlock);
}

TOutput::~TOutput() {
  try {
    Flush();
  } catch (...) {
    // Nowhere left to report a failed final write.
  }
}

void TOutput::Write(std::string_view ABytes) {
  if (FBuffer.size() + ABytes.size() > kBlock) Flush();
  if (ABytes.size() >= kBlock) {
    Deliver(ABytes); // a block of its own, without copying it into the buffer
    return;
  }
  FBuffer.append(ABytes);
}

void TOutput::Write(std::u16string_view AText) {
  // Converts straight into the block; a text longer than the block is
  // written through on its own.
  if (FBuffer.size() + AText.size() * 3 > kBlock) Flush();
  rtl::AppendUtf8(FBuffer, AText);
  if (FBuffer.size() >= kBlock) Flush();
}

void TOutput::Record(std::u16string_view AText) {
  // One branch-free pass, which the compiler vectorizes (it does not with
  // a bool to gather in).
  char16_t ends = 0;
  if (FNull) {
    for (const char16_t ch : AText) ends |= char16_t(ch == u'\0');
  } else {
    for (const char16_t ch : AText) ends |= char16_t(ch == u'\n') | char16_t(ch == u'\r');
  }
  if (ends != 0) {
    if (FNull) throw EUrlkitError("holds-nul", u"decoded text holds a NUL");
    throw EUrlkitError("holds-line-break", u"decoded text holds a line break; use -z");
  }
  Line(AText);
}

void TOutput::Flush() {
  if (FBuffer.empty()) return;
  struct TClear {
    std::string& Buffer;
    ~TClear() { Buffer.clear(); } // empty even when the delivery throws
  } clear{FBuffer};
  Deliver(FBuffer);
}

void TOutput::StartUnique() {
  if (!FSeen) FSeen = std::make_unique<std::unordered_set<std::string>>();
}

void TOutput::Deliver(std::string_view ABytes) {
  if (FSink) {
    FSink(ABytes);
    return;
  }
  if (!FSeen) {
    WriteFile(ABytes);
    return;
  }
  // Only records seen for the first time pass; a record cut by the end of
  // a block waits for the rest of it.
  const char end = FNull ? '\0' : '\n';
  std::string fresh;
  while (!ABytes.empty()) {
    const std::size_t at = ABytes.find(end);
    if (at == std::string_view::npos) {
      FPartial.append(ABytes);
      break;
    }
    std::string_view record = ABytes.substr(0, at);
    ABytes.remove_prefix(at + 1);
    if (!FPartial.empty()) {
      FPartial.append(record);
      record = FPartial;
    }
    if (FSeen->insert(std::string(record)).second) fresh.append(record).push_back(end);
    FPartial.clear();
    if (fresh.size() >= kBlock) {
      WriteFile(fresh);
      fresh.clear();
    }
  }
  WriteFile(fresh);
}

void TOutput::WriteFile(std::string_view ABytes) {
  if (FFailed || ABytes.empty()) return; // a failure is reported once, by whoever caught it
  const int error = WriteAll(FFile, ABytes);
  if (error == 0) return;
  FFailed = true;
  if (error == EPIPE) throw EOutputClosed{};
  throw EOutputFailed{error};
}

std::string TInputPlace::Describe() const {
  std::string place;
  if (File != nullptr) place.append(*File).append(": ");
  place.append(!FromStdin ? "argument " : Null ? "record " : "line ");
  return place.append(std::to_string(Number));
}

std::string ErrorLine(const TInputPlace* APlace, std::string_view AWhat) {
  std::string line = "urlkit: error: ";
  if (APlace != nullptr) line.append(APlace->Describe()).append(": ");
  line.append(AWhat).push_back('\n');
  return line;
}

void ReportError(const TInputPlace* APlace, std::string_view AWhat) {
  const std::string line = ErrorLine(APlace, AWhat);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ReportError(std::string_view AWhat) { ReportError(nullptr, AWhat); }

std::string CannotRead(const std::string* AName, int AErrno) {
  return WithCode(AName == nullptr ? std::string("cannot read standard input")
                                   : *AName + ": cannot read: " + std::strerror(AErrno),
                  "cannot-read");
}

} // namespace urlkit
