// urllist.exe end to end: started as a process, found by its window,
// driven by posted messages, closed, and its exit code read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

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
    return guitest::FindProcessWindow(pi.dwProcessId, L"urllist.TForm1", ATimeoutMs);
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
  const std::string list =
      "http://www.example.com/docs/guide/\r\nhttp://www.example.com/docs/\r\n"
      "http://www.example.com/\r\n";
  EXPECT_TRUE(WaitFor([&] { return U8(TextOf(memo)) == list; })) << U8(TextOf(memo));

  PostMessageW(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.ExitCode(), 0u);
}

// The visible top-level windows of a process.
std::vector<HWND> TopLevelWindows(DWORD APid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } s{APid, {}};
  EnumWindows(
      [](HWND w, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && IsWindowVisible(w)) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

TEST(Urllist, OneTaskbarWindowWithTheIcon) {
  Child app(Exe());
  const HWND wnd = app.Window();
  ASSERT_TRUE(wnd);
  Sleep(200);
  const std::vector<HWND> windows = TopLevelWindows(app.pi.dwProcessId);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], wnd);
  // A taskbar button: unowned, not a tool window.
  EXPECT_EQ(GetWindow(wnd, GW_OWNER), nullptr);
  EXPECT_FALSE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // The icon is checked in process: Wine answers WM_GETICON from another
  // process with no icon.
  PostMessageW(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.ExitCode(), 0u);
}

TEST(Urllist, ShowCommandOfTheStarter) {
  struct Case {
    int show; // -1: none given
    const char* state;
  } cases[] = {
      {SW_SHOWMAXIMIZED, "maximized"},
      {SW_SHOWMINNOACTIVE, "minimized"},
      {SW_SHOWMINIMIZED, "normal"},
      {SW_SHOWNORMAL, "normal"},
      {SW_HIDE, "normal"},
      {-1, "normal"},
  };
  for (const Case& c : cases) {
    Child app(Exe(), c.show);
    const HWND wnd = app.Window();
    ASSERT_TRUE(wnd) << c.show;
    Sleep(200);
    const char* state = IsZoomed(wnd) ? "maximized" : IsIconic(wnd) ? "minimized" : "normal";
    EXPECT_STREQ(state, c.state) << "show command " << c.show;
    if (c.show == SW_SHOWMINNOACTIVE) {
      EXPECT_NE(GetForegroundWindow(), wnd); // not activated
    }
    if (std::string(c.state) == "normal") {
      // At the designed place: centred.
      RECT r;
      GetWindowRect(wnd, &r);
      EXPECT_EQ(r.left, std::max((GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(r.right - r.left)) / 2, 0))
          << c.show;
    }
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.ExitCode(), 0u) << c.show;
  }
}

TEST(Urllist, EndingTheSessionEndsTheProcessWithZero) {
  Child app(Exe());
  const HWND wnd = app.Window();
  ASSERT_TRUE(wnd);
  SendMessageTimeoutW(wnd, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 5000, nullptr);
  SendMessageTimeoutW(wnd, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 5000, nullptr);
  EXPECT_EQ(app.ExitCode(), 0u);
}

// A window of this process brought to the front, on a thread of its own
// that answers its messages: every window of another process is inactive.
class FrontWindow {
public:
  FrontWindow() {
    FThread = std::thread([this] {
      const HWND w = CreateWindowExW(0, L"STATIC", L"front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
      SetForegroundWindow(w);
      wnd = w;
      FThreadId = GetCurrentThreadId(); // last: the constructor waits for it
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(w);
    });
    while (!FThreadId) Sleep(10);
  }
  ~FrontWindow() {
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    FThread.join();
  }
  FrontWindow(const FrontWindow&) = delete;
  FrontWindow& operator=(const FrontWindow&) = delete;

  std::atomic<HWND> wnd{nullptr};

private:
  std::thread FThread;
  std::atomic<DWORD> FThreadId{0};
};

// A press that another program posts while its own window is in front
// finds no active window in urllist: the box is still owned by the main
// window, which stays disabled until OK, so it cannot be pressed again.
TEST(Urllist, ErrorBoxOwnsTheMainWindowWhileAnotherProgramIsInFront) {
  Child app(Exe());
  const HWND wnd = app.Window();
  ASSERT_TRUE(wnd);
  const HWND button = GetDlgItem(wnd, 100), edit = GetDlgItem(wnd, 102);
  // Its first parent is longer than a memo line may be: the press stops
  // at once with the error box.
  std::u16string url = u"http://h/";
  for (int i = 0; i < 5000; ++i) url += u"a/";
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(forms::W(url)));

  FrontWindow front;
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == front.wnd; }));
  // The button's notification, as a click posted from outside gives it;
  // nothing activates urllist.
  PostMessageW(wnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  const HWND box = guitest::FindMessageBox(app.pi.dwProcessId);
  ASSERT_TRUE(box);
  const guitest::BoxInfo info = guitest::ReadMessageBox(box);
  EXPECT_NE(U8(info.text).find("8192"), std::string::npos) << U8(info.text);
  EXPECT_EQ(info.owner, wnd);
  EXPECT_FALSE(info.ownerEnabled);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box) && IsWindowEnabled(wnd); }));
  PostMessageW(wnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.ExitCode(), 0u);
}

std::u16string TempDir(std::u16string_view AName) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::u16string dir = reinterpret_cast<const char16_t*>(base);
  dir += AName;
  CreateDirectoryW(forms::W(dir), nullptr);
  return dir;
}

std::u16string FaultsExe() { return BuildPath(URLLIST_FAULTS_EXE); }

// The test build raises a fault in FormCreate: the application's error
// box shows, captioned with the title, and start-up goes on.
TEST(Urllist, TitleFollowsTheExecutableName) {
  const std::u16string dir = TempDir(u"urllist-title-" + *rtl::Utf8ToUtf16(std::to_string(GetCurrentProcessId())));
  struct Case {
    std::u16string path;
    const char* title;
  } cases[] = {
      {dir + u"\\URLLIST.EXE", "Urllist"},
      {dir + u"\\Url.Lister.exe", "Url"},
      {dir + u"\\\u00C4RGER.exe", "\u00C4rger"}, // the system's lower-casing, not ASCII only
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyFileW(forms::W(FaultsExe()), forms::W(c.path), FALSE)) << U8(c.path);
    Child app(c.path, -1, u"--fault=FormCreate");
    ASSERT_TRUE(app.started) << U8(c.path);
    const HWND box = guitest::FindMessageBox(app.pi.dwProcessId);
    ASSERT_TRUE(box) << U8(c.path);
    const guitest::BoxInfo info = guitest::ReadMessageBox(box);
    EXPECT_EQ(U8(info.caption), c.title) << U8(c.path);
    EXPECT_EQ(U8(info.text), "Fault in FormCreate.");
    EXPECT_TRUE(info.hasIcon); // which one is checked in process
    EXPECT_EQ(info.buttons, 1);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Start-up went on and the window shows; the fault came before
    // FormCreate could set the field.
    const HWND wnd = app.Window();
    ASSERT_TRUE(wnd);
    EXPECT_EQ(U8(TextOf(GetDlgItem(wnd, 102))), "Edit1");
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.ExitCode(), 0u);
    DeleteFileW(forms::W(c.path));
  }
}

// A fault in a start-up step itself: the last-chance box, exit code 1.
TEST(Urllist, StartupFailureShowsTheFatalBoxAndExitsWithOne) {
  for (const char16_t* step : {u"Application", u"Initialize", u"CreateForm", u"Run"}) {
    Child app(FaultsExe(), -1, u"--fault=" + std::u16string(step));
    ASSERT_TRUE(app.started);
    const HWND box = guitest::FindMessageBox(app.pi.dwProcessId);
    ASSERT_TRUE(box) << U8(step);
    const guitest::BoxInfo info = guitest::ReadMessageBox(box);
    EXPECT_EQ(U8(info.caption), "\u30A2\u30D7\u30EA\u30B1\u30FC\u30B7\u30E7\u30F3 \u30A8\u30E9\u30FC");
    const std::string text = U8(info.text);
    EXPECT_EQ(text.rfind("Exception EArgumentException in module urllist_faults.exe at ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\r\nFault in " + U8(step) + "."), std::string::npos) << text;
    EXPECT_TRUE(info.hasIcon); // which one is checked in process
    EXPECT_EQ(info.buttons, 1);
    EXPECT_EQ(info.owner, nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(app.ExitCode(), 1u) << U8(step);
  }
}

} // namespace
