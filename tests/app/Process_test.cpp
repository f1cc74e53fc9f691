// urllist.exe end to end: started as a process, found by its window,
// driven by posted messages, closed, and its exit code read.
#include <gtest/gtest.h>

#include <string>

#include "GuiTest.h"

namespace {

using guitest::TextOf;
using guitest::U8;

// A path from the build, as this process can open it (under Wine a Unix
// path lives on drive Z:).
std::u16string BuildPath(const char* APath) {
  std::u16string path = *rtl::Utf8ToUtf16(APath);
  if (!path.empty() && path.front() == u'/') path = u"Z:" + path;
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

class Child {
public:
  // Starts AExe; with AShow >= 0 the start-up information asks for that
  // show command.
  explicit Child(const std::u16string& AExe, int AShow = -1, const std::u16string& AArgs = u"") {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (AShow >= 0) {
      si.dwFlags = STARTF_USESHOWWINDOW;
      si.wShowWindow = static_cast<WORD>(AShow);
    }
    std::u16string cmd = u"\"" + AExe + u"\"" + (AArgs.empty() ? u"" : u" " + AArgs);
    started = CreateProcessW(forms::W(AExe), reinterpret_cast<wchar_t*>(cmd.data()), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &si, &pi) != FALSE;
  }
  ~Child() {
    if (!started) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi.hProcess, 99); // a failed test left it running
      WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The main window once it is shown.
  HWND Window(int ATimeoutMs = 20000) {
    struct Search {
      DWORD pid;
      HWND found;
    } s{pi.dwProcessId, nullptr};
    for (int waited = 0; !s.found && waited < ATimeoutMs; waited += 20) {
      EnumWindows(
          [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            wchar_t cls[32];
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == s->pid && IsWindowVisible(w) && GetClassNameW(w, cls, 32) &&
                lstrcmpW(cls, L"urllist.TForm1") == 0) {
              s->found = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&s));
      if (!s.found) Sleep(20);
    }
    return s.found;
  }

  // The exit code, or STILL_ACTIVE when it has not ended in time.
  DWORD ExitCode(int ATimeoutMs = 20000) {
    WaitForSingleObject(pi.hProcess, static_cast<DWORD>(ATimeoutMs));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }

  bool started = false;
  PROCESS_INFORMATION pi{};
};

std::u16string Exe() { return BuildPath(URLLIST_EXE); }

bool WaitFor(const std::function<bool()>& APred, int ATimeoutMs = 10000) {
  for (int waited = 0; waited < ATimeoutMs; waited += 20) {
    if (APred()) return true;
    Sleep(20);
  }
  return APred();
}

TEST(Urllist, StartsListsOnAClickAndExitsWithZeroWhenClosed) {
  Child app(Exe());
  ASSERT_TRUE(app.started);
  const HWND wnd = app.Window();
  ASSERT_TRUE(wnd);
  EXPECT_EQ(U8(TextOf(wnd)), "Form1");
  const HWND button = GetDlgItem(wnd, 100), memo = GetDlgItem(wnd, 101), edit = GetDlgItem(wnd, 102);
  EXPECT_EQ(U8(TextOf(button)), "Button1");
  EXPECT_EQ(U8(TextOf(memo)), "Memo1\r\n");
  EXPECT_EQ(U8(TextOf(edit)), "http://www.example.com/docs/guide/index.html");

  PostMessageW(button, BM_CLICK, 0, 0);
  const std::string list = "http://www.example.com/docs/guide/\r\nhttp://www.example.com/docs/\r\n"
                           "http://www.example.com/\r\n";
  EXPECT_TRUE(WaitFor([&] { return U8(TextOf(memo)) == list; })) << U8(TextOf(memo));

  PostMessageW(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.ExitCode(), 0u);
}

} // namespace
