// The edge of urlkit that differs between Windows and the others: the
// standard streams, files by name, reads at offsets, writes to the output
// descriptor, the command line. Every #ifdef _WIN32 of urlkit is in
// Platform.cpp; the rest of cli/ is written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace urlkit {

// Prepares the standard streams: binary mode for all three (no CRLF
// translation, LF on stderr as on stdout) and UTF-8 on Windows consoles,
// a quiet EPIPE instead of SIGPIPE elsewhere.
void InitStreams();

// Whether stdin is a user at a terminal. On Windows only a console is:
// "urlkit parents < NUL" reads an empty input, as "< /dev/null" does.
bool StdinIsTerminal();

// The arguments of wmain after the program's name, as UTF-8: Windows hands
// them over as UTF-16.
std::vector<std::string> Utf8Arguments(int AArgc, wchar_t** AArgv);

// The file AName (UTF-8) opened for reading bytes, or nullptr with errno
// set.
std::FILE* OpenFile(const std::string& AName);

// What a run needs to know of an open regular file: which file it is (the
// device or volume, then the file on it), its size now, and the position
// of the stream in it.
struct TFileFacts {
  std::uint64_t Id[3] = {};
  std::uint64_t Size = 0;
  std::uint64_t Position = 0;
  // Two streams on one file. A volume of 0 is not known (Wine's, for a
  // handle it made from a Unix descriptor): the file alone tells then.
  bool SameFile(const TFileFacts& AOther) const noexcept {
    return (Id[0] == AOther.Id[0] || Id[0] == 0 || AOther.Id[0] == 0) && Id[1] == AOther.Id[1] && Id[2] == AOther.Id[2];
  }
};

// Nothing for a pipe, a terminal, a device or a directory.
std::optional<TFileFacts> RegularFile(std::FILE* AFile);

// The size of the regular file AName, or nothing (no such file, or not a
// regular one).
std::optional<std::uint64_t> RegularFileSize(const std::string& AName);

// Moves AFile to AAt, where its next read starts.
void SeekTo(std::FILE* AFile, std::uint64_t AAt);

// Up to ASize bytes of AFile at AOffset into ADst, fewer only where the
// file ends; -1 on failure, with errno. Safe on several threads at once.
// On Windows it moves the stream's position too (SeekTo puts it back).
long long ReadAt(std::FILE* AFile, std::uint64_t AOffset, char* ADst, std::size_t ASize);

// Writes all of ABytes to AFile, past its stdio buffer: 0, or the errno of
// the failure, EPIPE when the reader of a pipe has gone.
int WriteAll(std::FILE* AFile, std::string_view ABytes);

// The folder that holds the running program (urlkit.exe's on Windows);
// empty when the system does not tell.
std::filesystem::path ProgramFolder();

} // namespace urlkit
