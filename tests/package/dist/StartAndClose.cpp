// Starts a urllist.exe the way Explorer would, from its own folder, waits
// for its main window, closes it and passes on the exit code:
//
//   start_and_close PATH\urllist.exe
//
// Prints what it saw. Exits with the program's exit code, or 90 when it
// cannot be started, 91 when no window shows within 20 s, 92 when it does
// not end within 20 s of the close.
#include <cstdio>
#include <string>

#include "tests/app/GuiTest.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: start_and_close PATH\\urllist.exe\n", stderr);
    return 2;
  }
  wchar_t full[MAX_PATH];
  wchar_t* name = nullptr;
  if (GetFullPathNameW(argv[1], MAX_PATH, full, &name) == 0 || !name) return 90;
  const std::wstring dir(full, name);
  std::wstring cmd = L"\"" + std::wstring(full) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(full, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
    std::fprintf(stderr, "start_and_close: cannot start it (error %lu)\n", GetLastError());
    return 90;
  }
  int result = 0;
  const HWND wnd = guitest::FindProcessWindow(pi.dwProcessId, L"urllist.TForm1", 20000);
  if (!wnd) {
    std::fputs("start_and_close: no window within 20 s\n", stderr);
    TerminateProcess(pi.hProcess, 99);
    result = 91;
  } else {
    std::printf("window: %s\n", guitest::U8(guitest::TextOf(wnd)).c_str());
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code)) {
      std::printf("exit code: %lu\n", code);
      result = static_cast<int>(code);
    } else {
      std::fputs("start_and_close: still running 20 s after the close\n", stderr);
      TerminateProcess(pi.hProcess, 99);
      result = 92;
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}
