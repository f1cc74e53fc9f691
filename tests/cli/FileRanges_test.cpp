// The blocks that workers read at offsets must hold the same records as
// one reader going through the file, wherever the block edges fall: on a
// CRLF, between CR and LF, inside a long record, at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Io.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class FileRanges : public ::testing::Test {
protected:
  void TearDown() override {
    CloseAll();
    std::error_code ignored;
    fs::remove(Path, ignored);
  }

  // The file holding AContent, open for reading at AAt; open until
  // CloseAll.
  std::FILE* Open(const std::string& AContent, long AAt = 0) {
    if (std::FILE* out = std::fopen(Path.string().c_str(), "wb")) {
      std::fwrite(AContent.data(), 1, AContent.size(), out);
      std::fclose(out);
    }
    std::FILE* f = std::fopen(Path.string().c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot open " + Path.string());
    Files.push_back(f);
    std::fseek(f, AAt, SEEK_SET);
    return f;
  }
  void CloseAll() {
    for (std::FILE* f : Files) std::fclose(f);
    Files.clear();
  }

  // The records of the stream as one reader cuts them.
  std::vector<std::string> ReadThrough(std::FILE* AFile, bool ANull) {
    std::vector<std::string> records;
    urlkit::TRecordReader reader(AFile, ANull);
    std::string block;
    std::size_t count = 0;
    while (reader.Next(block, count)) {
      urlkit::ForEachRecord(block, ANull, [&](std::string_view r) { records.emplace_back(r); });
    }
    return records;
  }

  // One file per test: the tests may run at once, each in its own process.
  fs::path Path = fs::temp_directory_path() /
                  (std::string("urlkit-ranges-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<std::FILE*> Files;
};

// Checks every block edge of AContent against one reader: the blocks cut
// the file into consecutive pieces, each of whole records, with the same
// records and counts.
void ExpectSameRecords(std::FILE* ARanged, const std::string& ARest, bool ANull, std::size_t ABlock,
                       const std::vector<std::string>& AExpected) {
  SCOPED_TRACE("block " + std::to_string(ABlock));
  const auto ranges = urlkit::TFileRanges::Open(ARanged, false, nullptr, ANull, ABlock, 1);
  ASSERT_NE(ranges, nullptr);
  EXPECT_EQ(ranges->Blocks(), (ARest.size() + ABlock - 1) / ABlock);
  std::string joined;
  std::vector<std::string> records;
  for (std::size_t k = 0; k < ranges->Blocks(); ++k) {
    std::string block = "left over";
    std::string error;
    std::size_t count = 99;
    ASSERT_TRUE(ranges->Read(k, block, count, error)) << error;
    std::size_t seen = 0;
    urlkit::ForEachRecord(block, ANull, [&](std::string_view r) {
      records.emplace_back(r);
      ++seen;
    });
    EXPECT_EQ(count, seen) << "block " << k;
    joined += block;
  }
  EXPECT_EQ(joined, ARest);
  EXPECT_EQ(records, AExpected);
}

TEST_F(FileRanges, CutTheRecordsOfOneReaderWhereverTheBlockEdgesFall) {
  struct Case {
    std::string Content;
    bool Null;
  } const cases[] = {
      {"a", false},
      {"a\n", false},
      {"\n", false},
      {"\r", false},
      {"\r\n", false},
      {"a\r\nb", false},
      {"a\rb\nc\r\n\r\nd", false},
      {"\n\n\r\r\n\r", false},
      {"abc\r", false},
      {"\r\r\r\n\n", false},
      {std::string(50, 'x') + "\n" + "y" + "\r\n" + std::string(30, 'z'), false},
      {std::string("a\0b\0\0c", 6), true},
      {std::string("a\r\n\0b\n\0", 7), true},
      {std::string("\0", 1), true},
      {std::string(40, 'q') + std::string("\0", 1) + "r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Content));
    const std::vector<std::string> expected = ReadThrough(Open(c.Content), c.Null);
    for (std::size_t block : {1, 2, 3, 4, 5, 7, 64}) {
      ExpectSameRecords(Open(c.Content), c.Content, c.Null, block, expected);
    }
    CloseAll(); // a Windows program has 512 streams at most
  }
}

TEST_F(FileRanges, CutRandomTextsOfLineEndsAndNulsLikeOneReader) {
  std::mt19937 random(20261221);
  const char alphabet[] = {'a', '\r', '\n', '\0'};
  for (int i = 0; i < 300; ++i) {
    std::string content(1 + random() % 40, ' ');
    for (char& ch : content) ch = alphabet[random() % 4];
    const bool null = i % 2 == 1;
    SCOPED_TRACE(testing::PrintToString(content) + (null ? " -z" : ""));
    const std::vector<std::string> expected = ReadThrough(Open(content), null);
    const std::size_t block = 1 + random() % 9;
    ExpectSameRecords(Open(content), content, null, block, expected);
    CloseAll();
  }
}

TEST_F(FileRanges, StartWhereTheRunFoundTheStreamAndLeaveItAtTheEnd) {
  const std::string content = "skip\nab\r\ncd\nef";
  std::FILE* through = Open(content, 5);
  const std::vector<std::string> expected = ReadThrough(through, false);
  ASSERT_EQ(expected, (std::vector<std::string>{"ab", "cd", "ef"}));
  std::FILE* ranged = Open(content, 5);
  ExpectSameRecords(ranged, content.substr(5), false, 3, expected);
  // What reads the descriptor next, after urlkit, finds its end.
#ifdef _WIN32
  EXPECT_EQ(_lseeki64(_fileno(ranged), 0, SEEK_CUR), static_cast<long long>(content.size()));
#else
  EXPECT_EQ(lseek(fileno(ranged), 0, SEEK_CUR), static_cast<off_t>(content.size()));
#endif
}

TEST_F(FileRanges, LeaveShortFilesAndStreamsWithoutOffsetsToOneReader) {
  EXPECT_EQ(urlkit::TFileRanges::Open(Open(""), false, nullptr, false, 4, 1), nullptr);
  EXPECT_EQ(urlkit::TFileRanges::Open(Open("abc\n", 4), false, nullptr, false, 4, 1), nullptr);   // at its end
  EXPECT_EQ(urlkit::TFileRanges::Open(Open("abcdefgh\n"), false, nullptr, false, 4, 4), nullptr); // 3 blocks
  EXPECT_NE(urlkit::TFileRanges::Open(Open("abcdefgh\n"), false, nullptr, false, 4, 3), nullptr);
  int fds[2];
#ifdef _WIN32
  ASSERT_EQ(_pipe(fds, 4096, _O_BINARY), 0);
  std::FILE* pipe = _fdopen(fds[0], "rb");
  _close(fds[1]);
#else
  ASSERT_EQ(::pipe(fds), 0);
  std::FILE* pipe = fdopen(fds[0], "rb");
  ::close(fds[1]);
#endif
  ASSERT_NE(pipe, nullptr);
  Files.push_back(pipe);
  EXPECT_EQ(urlkit::TFileRanges::Open(pipe, false, nullptr, false, 4, 1), nullptr);
}

TEST_F(FileRanges, EndTheRecordsWhereAFileThatGotShorterEnds) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "line" + std::to_string(i) + "\n";
  std::FILE* f = Open(content);
  const auto ranges = urlkit::TFileRanges::Open(f, false, nullptr, false, 16, 1);
  ASSERT_NE(ranges, nullptr);
  fs::resize_file(Path, 100);
  std::string joined;
  for (std::size_t k = 0; k < ranges->Blocks(); ++k) {
    std::string block;
    std::string error;
    std::size_t count = 0;
    ASSERT_TRUE(ranges->Read(k, block, count, error)) << error;
    joined += block;
  }
  EXPECT_EQ(joined, content.substr(0, 100));
}

TEST_F(FileRanges, ReportAFileThatCannotBeReadAndLeaveOutTheBlocksAfter) {
  Open("aaaa\nbbbb\ncccc\n");
  // Open for writing only: reading it fails.
  std::FILE* f = std::fopen(Path.string().c_str(), "ab");
  ASSERT_NE(f, nullptr);
  Files.push_back(f);
  std::fseek(f, 0, SEEK_SET);
  const std::string name = "urls.txt";
  const auto ranges = urlkit::TFileRanges::Open(f, false, &name, false, 5, 1);
  ASSERT_NE(ranges, nullptr);
  std::string block = "old";
  std::string error;
  std::size_t count = 7;
  EXPECT_FALSE(ranges->Read(1, block, count, error));
  EXPECT_EQ(block, "");
  EXPECT_EQ(count, 0U);
  EXPECT_EQ(error.rfind("urls.txt: cannot read: ", 0), 0U) << error;
  EXPECT_FALSE(ranges->FailedBefore(0));
  EXPECT_FALSE(ranges->FailedBefore(1));
  EXPECT_TRUE(ranges->FailedBefore(2));
}

} // namespace
