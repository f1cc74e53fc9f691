// The pipeline against one loop: the same output and the same error lines,
// byte for byte, in both of its modes (a writer thread of its own, or the
// workers writing) and with any number of workers. A run picks the mode by
// the machine's core count; here both run on every machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/Pipeline.h"
#include "cli/Run.h"
#include "rtl/Exception.h"

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// What a run wrote, and whether an input failed.
struct TWritten {
  std::string Out;
  std::string Err;
  bool Failed = false;
};

std::string ReadAll(std::FILE* AFile) {
  std::string all;
  std::rewind(AFile);
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, AFile)) > 0;) all.append(buffer, n);
  std::fclose(AFile);
  return all;
}

// Lists each input as parents would, more or less: every prefix of it that
// ends at a "/", so that an input with many of them has a listing longer
// than the results a block holds. One in ten of the generated inputs, those
// that end in "7/c", fails.
void EachInput(std::u16string_view AText, const urlkit::TInputPlace&, urlkit::TOutput& AOut) {
  if (AText.size() > 3 && AText.substr(AText.size() - 3) == u"7/c") throw rtl::Exception(u"a seven");
  for (std::size_t i = 0; i < AText.size(); ++i)
    if (AText[i] == u'/') AOut.Line(AText.substr(0, i + 1));
}

// Runs the files of AOptions through one loop (AWorkers 0) or a pipeline,
// with stdout in a temporary file and stderr sent to one for the while.
TWritten RunFiles(const urlkit::TInputOptions& AOptions, unsigned AWorkers, bool AOwnWriter, bool AAtOffsets) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) throw std::runtime_error("no temporary file");
  std::fflush(stderr);
  const int saved = dup(fileno(stderr));
  dup2(fileno(err), fileno(stderr));
  TWritten written;
  {
    urlkit::TOutput output(out);
    const urlkit::TBlockRules rules{"\n", "", AOptions.MaxRecord, "too long"};
    const urlkit::TEachInput each = EachInput;
    const urlkit::TRunFiles files = urlkit::TakeRunFiles(AOptions);
    if (AWorkers == 0) {
      urlkit::ProduceBlocks({}, AOptions, files, false, [&](urlkit::TInputBlock&& ABlock) {
        written.Failed = urlkit::RunBlock(ABlock, output, rules, each,
                                          [](const urlkit::TInputPlace* APlace, std::string_view AWhat) {
                                            urlkit::ReportError(APlace, AWhat);
                                          }) ||
                         written.Failed;
        return true;
      });
    } else {
      urlkit::TPipeline pipeline(AWorkers, AOwnWriter, output, rules, each);
      urlkit::ProduceBlocks({}, AOptions, files, AAtOffsets,
                            [&](urlkit::TInputBlock&& ABlock) { return pipeline.Push(std::move(ABlock)); });
      written.Failed = pipeline.Finish();
    }
    output.Flush();
  }
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  written.Out = ReadAll(out);
  written.Err = ReadAll(err);
  return written;
}

TEST(Pipeline, WritesWhatOneLoopWritesInEitherModeWithAnyNumberOfWorkers) {
  // About 24 blocks of the readers' 128 KiB: lines that fail, in many
  // blocks; one that is not UTF-8 every so often; a record longer than a
  // block; and one whose listing (4.5 MB) outgrows what a block holds.
  const fs::path path = fs::temp_directory_path() / "urlkit-pipeline-input.txt";
  {
    std::string content;
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; content.size() < 3'000'000; ++i) {
      if (i % 500 == 250) content += "http://bad/\xE9/" + std::to_string(i);
      else if (i == 9000) content += "http://long/" + std::string(300'000, 'r');
      else if (i == 30000) {
        content += "http://deep/";
        for (int k = 0; k < 1000; ++k) content += "abcdefgh/";
      } else content += "http://h" + std::to_string(i % 89) + "/a/b" + std::to_string(i) + "/c";
      content += ends[i % 3];
    }
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  urlkit::TInputOptions options;
  options.Files = {path.string()};

  const TWritten loop = RunFiles(options, 0, false, false);
  EXPECT_TRUE(loop.Failed);
  EXPECT_GT(loop.Out.size(), 10'000'000U);
  EXPECT_NE(loop.Err.find("invalid UTF-8"), std::string::npos);
  EXPECT_NE(loop.Err.find("a seven"), std::string::npos);
  for (const bool ownWriter : {true, false}) {
    for (const unsigned workers : {1U, 2U, 3U, 8U}) {
      for (const bool atOffsets : {false, true}) {
        SCOPED_TRACE(std::string(ownWriter ? "a writer thread, " : "the workers write, ") + std::to_string(workers) +
                     (atOffsets ? " workers reading at offsets" : " workers"));
        const TWritten piped = RunFiles(options, workers, ownWriter, atOffsets);
        EXPECT_EQ(piped.Failed, loop.Failed);
        EXPECT_TRUE(piped.Out == loop.Out) << piped.Out.size() << " bytes out, " << loop.Out.size() << " expected";
        EXPECT_EQ(piped.Err, loop.Err);
      }
    }
  }
  std::error_code ignored;
  fs::remove(path, ignored);
}

} // namespace
