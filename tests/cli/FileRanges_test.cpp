// The blocks that workers read at offsets must hold the same records as
// one reader going through the file, wherever the block edges fall: on a
// CRLF, between CR and LF, inside a long record, at the end; and both
// leave out the same records that are longer than the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Records.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Stands for a record that is longer than the limit.
const std::string kLong = "<too long>";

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

  // The records of the stream as one reader cuts them, with kLong for each
  // record it left out, and each held one longer than AMax (as RunBlock
  // tells them apart).
  std::vector<std::string> ReadThrough(std::FILE* AFile, bool ANull, std::size_t AMax = SIZE_MAX,
                                       std::uint64_t ALimit = UINT64_MAX) {
    std::vector<std::string> records;
    urlkit::TRecordReader reader(AFile, ANull, AMax, ALimit);
    std::string block;
    std::size_t count = 0;
    bool isLong = false;
    while (reader.Next(block, count, isLong)) {
      std::size_t seen = 0;
      urlkit::ForEachRecord(block, ANull, [&](std::string_view r) {
        records.emplace_back(r.size() > AMax ? kLong : std::string(r));
        ++seen;
      });
      if (isLong) records.emplace_back(kLong);
      EXPECT_EQ(count, seen + isLong);
      EXPECT_TRUE(!isLong || block.empty());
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
// records and counts. With a limit AMax the pieces leave out the records
// too long to hold, so only the records are compared.
void ExpectSameRecords(std::FILE* ARanged, const std::string& ARest, bool ANull, std::size_t ABlock,
                       const std::vector<std::string>& AExpected, std::size_t AMax = SIZE_MAX,
                       std::uint64_t AEnd = UINT64_MAX) {
  SCOPED_TRACE("block " + std::to_string(ABlock) + ", limit " + std::to_string(AMax));
  const auto ranges = urlkit::TFileRanges::Open(ARanged, false, ANull, AMax, AEnd, ABlock, 1);
  ASSERT_NE(ranges, nullptr);
  EXPECT_EQ(ranges->Blocks(), (ARest.size() + ABlock - 1) / ABlock);
  std::string joined;
  std::vector<std::string> records;
  for (std::size_t k = 0; k < ranges->Blocks(); ++k) {
    std::string block = "left over";
    int error = 0;
    std::size_t count = 99;
    bool isLong = true;
    ASSERT_TRUE(ranges->Read(k, block, count, isLong, error)) << std::strerror(error);
    std::size_t seen = 0;
    urlkit::ForEachRecord(block, ANull, [&](std::string_view r) {
      records.emplace_back(r.size() > AMax ? kLong : std::string(r));
      ++seen;
    });
    if (isLong) records.emplace_back(kLong);
    EXPECT_EQ(count, seen + isLong) << "block " << k;
    joined += block;
  }
  if (AMax == SIZE_MAX) {
    EXPECT_EQ(joined, ARest);
  }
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

TEST_F(FileRanges, LeaveOutTheRecordsLongerThanTheLimitLikeOneReader) {
  // Small texts: the reader holds them whole, and the blocks at offsets
  // leave a record out once it runs past its block by more than the limit.
  std::mt19937 random(20261222);
  const char alphabet[] = {'a', 'a', 'a', '\r', '\n', '\0'};
  for (int i = 0; i < 400; ++i) {
    std::string content(1 + random() % 60, ' ');
    for (char& ch : content) ch = alphabet[random() % 6];
    const bool null = i % 2 == 1;
    const std::size_t max = random() % 5;
    SCOPED_TRACE(testing::PrintToString(content) + (null ? " -z" : "") + " limit " + std::to_string(max));
    const std::vector<std::string> expected = ReadThrough(Open(content), null, max);
    ExpectSameRecords(Open(content), content, null, 1 + random() % 9, expected, max);
    CloseAll();
  }
}

TEST_F(FileRanges, SkipARecordLongerThanTheLimitWithoutHoldingIt) {
  // Records of several reads, so that the reader skips them too: at the
  // start, with a CR last in a read and its LF in the next, between short
  // ones, and last without an end.
  const std::size_t read = urlkit::TRecordReader::kBlock;
  const std::size_t max = 1000;
  const std::string big(3 * read, 'x');
  const struct Case {
    std::string Content;
    bool Null;
  } cases[] = {
      {big + "\nshort\n" + std::string(max, 'y') + "\r\n" + std::string(max + 1, 'z') + "\nend", false},
      {"a\n" + std::string(2 * read - 3, 'x') + "\r\nb\r" + big + "\r" + "\n", false},
      {"a\r" + big + "\r\r\n" + big, false},
      {big + std::string("\0b\n\0", 4) + big + std::string("\0", 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content.substr(0, 40));
    std::FILE* through = Open(c.Content);
    std::vector<std::string> expected;
    std::size_t skipped = 0;
    {
      urlkit::TRecordReader reader(through, c.Null, max);
      std::string block;
      std::size_t count = 0;
      bool isLong = false;
      while (reader.Next(block, count, isLong)) {
        EXPECT_LE(block.size(), read + max + 2); // never a whole long record
        urlkit::ForEachRecord(
            block, c.Null, [&](std::string_view r) { expected.emplace_back(r.size() > max ? kLong : std::string(r)); });
        if (isLong) expected.emplace_back(kLong);
        skipped += isLong;
      }
    }
    EXPECT_GT(skipped, 0U);
    // The same records as without a limit, where the long ones are whole.
    std::vector<std::string> whole = ReadThrough(Open(c.Content), c.Null);
    for (std::string& r : whole)
      if (r.size() > max) r = kLong;
    EXPECT_TRUE(expected == whole);
    for (std::size_t block : {std::size_t(100), std::size_t(4096), read}) {
      ExpectSameRecords(Open(c.Content), c.Content, c.Null, block, expected, max);
    }
    CloseAll();
  }
}

TEST_F(FileRanges, DropAByteOrderMarkAtTheStartOnly) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct Case {
    std::string Content;
    std::vector<std::string> Records;
  } cases[] = {
      {bom + "http://h/\n" + bom + "x\n", {"http://h/", bom + "x"}},
      {bom, {}},
      {bom + "\n", {""}},
      {"\xEF\xBB\n", {"\xEF\xBB"}},
      {"a" + bom, {"a" + bom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Content));
    const std::vector<std::string> records = ReadThrough(Open(c.Content), false);
    EXPECT_EQ(records, c.Records);
    const bool mark = c.Content.compare(0, 3, bom) == 0;
    const std::string rest = c.Content.substr(mark ? 3 : 0);
    if (rest.empty()) continue;
    for (std::size_t block : {1, 2, 5}) ExpectSameRecords(Open(c.Content), rest, false, block, records);
    CloseAll();
  }
}

TEST_F(FileRanges, ReadNoFurtherThanTheEndTheRunStartedWith) {
  const std::string content = "ab\ncd\nef\ngh";
  // The file as it was at the start: up to "ef", or into it.
  for (std::size_t end : {9, 7}) {
    SCOPED_TRACE(end);
    const std::vector<std::string> expected = ReadThrough(Open(content), false, SIZE_MAX, end);
    EXPECT_EQ(expected, ReadThrough(Open(content.substr(0, end)), false));
    ExpectSameRecords(Open(content), content.substr(0, end), false, 2, expected, SIZE_MAX, end);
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
  EXPECT_EQ(urlkit::TFileRanges::Open(Open(""), false, false, SIZE_MAX, UINT64_MAX, 4, 1), nullptr);
  EXPECT_EQ(urlkit::TFileRanges::Open(Open("abc\n", 4), false, false, SIZE_MAX, UINT64_MAX, 4, 1),
            nullptr); // at its end
  EXPECT_EQ(urlkit::TFileRanges::Open(Open("abcdefgh\n"), false, false, SIZE_MAX, UINT64_MAX, 4, 4),
            nullptr); // 3 blocks
  EXPECT_NE(urlkit::TFileRanges::Open(Open("abcdefgh\n"), false, false, SIZE_MAX, UINT64_MAX, 4, 3), nullptr);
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
  EXPECT_EQ(urlkit::TFileRanges::Open(pipe, false, false, SIZE_MAX, UINT64_MAX, 4, 1), nullptr);
}

TEST_F(FileRanges, EndTheRecordsWhereAFileThatGotShorterEnds) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "line" + std::to_string(i) + "\n";
  std::FILE* f = Open(content);
  const auto ranges = urlkit::TFileRanges::Open(f, false, false, SIZE_MAX, UINT64_MAX, 16, 1);
  ASSERT_NE(ranges, nullptr);
  fs::resize_file(Path, 100);
  std::string joined;
  for (std::size_t k = 0; k < ranges->Blocks(); ++k) {
    std::string block;
    int error = 0;
    std::size_t count = 0;
    bool isLong = false;
    ASSERT_TRUE(ranges->Read(k, block, count, isLong, error)) << std::strerror(error);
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
  const auto ranges = urlkit::TFileRanges::Open(f, false, false, SIZE_MAX, UINT64_MAX, 5, 1);
  ASSERT_NE(ranges, nullptr);
  std::string block = "old";
  int error = 0;
  std::size_t count = 7;
  bool isLong = true;
  EXPECT_FALSE(ranges->Read(1, block, count, isLong, error));
  EXPECT_EQ(block, "");
  EXPECT_EQ(count, 0U);
  EXPECT_NE(error, 0); // for the run's "urls.txt: cannot read: <why>"
  EXPECT_FALSE(ranges->FailedBefore(0));
  EXPECT_FALSE(ranges->FailedBefore(1));
  EXPECT_TRUE(ranges->FailedBefore(2));
}

} // namespace
