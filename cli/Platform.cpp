#include "cli/Platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "rtl/Utf.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace urlkit {

void InitStreams() {
#ifdef _WIN32
  // Bytes pass unchanged: no CRLF translation, UTF-8 both ways, and error
  // lines end in LF as the output's lines do.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StdinIsTerminal() {
#ifdef _WIN32
  // _isatty is true for every character device, NUL among them, and
  // "urlkit parents < NUL" would be taken for a user at a console.
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

std::vector<std::string> Utf8Arguments(int AArgc, wchar_t** AArgv) {
  std::vector<std::string> args;
  for (int i = 1; i < AArgc; ++i) {
#ifdef _WIN32
    args.push_back(
        rtl::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(AArgv[i]), std::wcslen(AArgv[i]))));
#else
    std::string arg; // wchar_t holds whole code points here
    for (const wchar_t* at = AArgv[i]; *at != 0; ++at) rtl::AppendUtf8(arg, static_cast<char32_t>(*at));
    args.push_back(std::move(arg));
#endif
  }
  return args;
}

std::FILE* OpenFile(const std::string& AName) {
#ifdef _WIN32
  // The name came in as UTF-16 and is UTF-8 here; the narrow fopen would
  // read it in the ANSI code page.
  const std::u16string name = rtl::Utf8ToUtf16(AName).value_or(u"");
  return _wfopen(reinterpret_cast<const wchar_t*>(name.c_str()), L"rb");
#else
  return std::fopen(AName.c_str(), "rb");
#endif
}

std::optional<TFileFacts> RegularFile(std::FILE* AFile) {
  TFileFacts facts;
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(AFile)));
  FILE_STANDARD_INFO standard;
  FILE_ID_INFO id;
  // Not GetFileInformationByHandle: under Wine it fails for the standard
  // handles that come from a Unix descriptor, whose volume is unknown.
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) || standard.Directory ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id))
    return std::nullopt;
  facts.Id[0] = id.VolumeSerialNumber;
  std::memcpy(&facts.Id[1], &id.FileId, sizeof id.FileId);
  facts.Size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  const long long at = _ftelli64(AFile);
#else
  struct stat st;
  if (fstat(fileno(AFile), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  facts.Id[0] = static_cast<std::uint64_t>(st.st_dev);
  facts.Id[1] = static_cast<std::uint64_t>(st.st_ino);
  facts.Size = static_cast<std::uint64_t>(st.st_size);
  const off_t at = ftello(AFile);
#endif
  if (at < 0) return std::nullopt;
  facts.Position = static_cast<std::uint64_t>(at);
  return facts;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& AName) {
#ifdef _WIN32
  const std::u16string name = rtl::Utf8ToUtf16(AName).value_or(u"");
  struct _stat64 st;
  if (_wstat64(reinterpret_cast<const wchar_t*>(name.c_str()), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
    return std::nullopt;
#else
  struct stat st;
  if (stat(AName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
#endif
  return static_cast<std::uint64_t>(st.st_size);
}

void SeekTo(std::FILE* AFile, std::uint64_t AAt) {
#ifdef _WIN32
  _fseeki64(AFile, static_cast<long long>(AAt), SEEK_SET);
#else
  fseeko(AFile, static_cast<off_t>(AAt), SEEK_SET);
#endif
}

long long ReadAt(std::FILE* AFile, std::uint64_t AOffset, char* ADst, std::size_t ASize) {
  std::size_t done = 0;
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(AFile)));
  while (done < ASize) {
    OVERLAPPED at{};
    const std::uint64_t offset = AOffset + done;
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(ASize - done, 1U << 30));
    if (!ReadFile(handle, ADst + done, want, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      errno = EIO;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
#else
  const int fd = fileno(AFile);
  while (done < ASize) {
    const ssize_t got = pread(fd, ADst + done, ASize - done, static_cast<off_t>(AOffset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break; // the file got shorter since the run came to it
    done += static_cast<std::size_t>(got);
  }
#endif
  return static_cast<long long>(done);
}

int WriteAll(std::FILE* AFile, std::string_view ABytes) {
  auto failure = [](int AErrno) { return AErrno != 0 ? AErrno : EIO; };
#ifdef _WIN32
  // At most 64 KiB per write, as before the workers came: under Wine, two
  // runs that wrote larger pieces to a pipe ended early as if it had closed.
  constexpr std::size_t kPiece = 64 * 1024;
  while (!ABytes.empty()) {
    const std::string_view piece = ABytes.substr(0, kPiece);
    ABytes.remove_prefix(piece.size());
    errno = 0; // a value left by an earlier call must not pass for a closed pipe
    const std::size_t n = std::fwrite(piece.data(), 1, piece.size(), AFile);
    if (n == piece.size() && std::fflush(AFile) == 0) continue;
    if (errno == EINVAL) return EPIPE; // a closed pipe, on Windows
    return failure(errno);
  }
#else
  // Straight to the descriptor, in one call however large: through stdio's
  // 4 KiB buffer a block became two writes, and with several workers the
  // one writing thread spent more time in calls than copying.
  if (std::fflush(AFile) != 0) return failure(errno);
  const int fd = fileno(AFile);
  while (!ABytes.empty()) {
    const ssize_t n = ::write(fd, ABytes.data(), ABytes.size());
    if (n >= 0) {
      ABytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    return failure(errno);
  }
#endif
  return 0;
}

std::filesystem::path ProgramFolder() {
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2); // cut short: a longer path
  }
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
#endif
}

} // namespace urlkit
