// urlkit's byte-level input and output: UTF-8 lines in, UTF-8 lines out,
// streamed in blocks so that memory stays flat however long the input is.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace urlkit {

// Standard output, buffered in blocks; no flush per line. A closed pipe
// (EPIPE) throws OutputClosed so that main can end quietly.
class Output {
public:
  explicit Output(std::FILE* AFile) : FFile(AFile) { FBuffer.reserve(kBlock); }
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view ABytes);
  void Write(std::u16string_view AText); // as UTF-8
  void Line(std::u16string_view AText) { Write(AText); Write(std::string_view("\n")); }
  void Line(std::string_view ABytes) { Write(ABytes); Write(std::string_view("\n")); }
  void Flush();

private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::FILE* FFile;
  std::string FBuffer;
};

struct OutputClosed {};

// Lines of a stream: a line ends at LF, CRLF or a CR alone (files with
// classic Mac line ends would otherwise run together into one input). A
// last line without a line end counts; an empty stream has no lines. NUL
// bytes and invalid UTF-8 are kept in the line as bytes.
class LineReader {
public:
  explicit LineReader(std::FILE* AFile) : FFile(AFile) {}
  // The next line without its line end, or false at the end of the stream.
  // Throws rtl::Exception when the stream cannot be read.
  bool Next(std::string& ALine);
  std::size_t LineNumber() const noexcept { return FLine; }

private:
  bool Fill();
  std::FILE* FFile;
  std::vector<char> FBuffer = std::vector<char>(64 * 1024);
  std::size_t FBegin = 0, FEnd = 0;
  std::size_t FLine = 0;
  bool FEof = false;
};

bool StdinIsTerminal();

// Prepares the standard streams: binary mode and UTF-8 on Windows consoles,
// a quiet EPIPE instead of SIGPIPE elsewhere.
void InitStreams();

// "urlkit: error: <AWhat>" on stderr, flushed at once.
void ReportError(std::string_view AWhat);

// Where an input came from, for error messages: "argument 2", "line 17".
struct InputPlace {
  bool FromStdin;
  std::size_t Number;
  std::string Describe() const;
};

// Runs AEach on every input text in turn: each operand, with "-" standing
// for the lines of stdin; with no operands, the lines of stdin unless it is
// a terminal. An input that is not valid UTF-8, or for which AEach throws,
// is reported on stderr with its place, and the rest still runs. ABetween
// is written to AOut before each input but the first, failed ones too, so
// that output blocks line up with inputs. AEach writes its result to the
// Output it is given, never to another one, and keeps no state between
// calls that another input could see.
//
// Returns the exit status: 0, 1 when any input failed, 2 when there is no
// input to read (no operands and stdin is a terminal).
int RunInputs(const std::vector<std::string>& AOperands, Output& AOut, std::string_view ABetween,
              const std::function<void(std::u16string_view, const InputPlace&, Output&)>& AEach);

} // namespace urlkit
