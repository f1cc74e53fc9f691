// Helpers for the window tests: pumping messages, real keyboard input
// and reading windows, shared by the in-process and end-to-end tests.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "forms/Forms.h"
#include "rtl/Utf.h"

namespace guitest {

inline std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// The application object the in-process tests share; made once.
inline forms::TApplication& App() {
  static forms::TApplication* app = [] {
    auto* a = new forms::TApplication(); // lives to the end of the process
    Application = a;
    return a;
  }();
  return *app;
}

// Runs the message loop until APred holds or ATimeoutMs pass; true if it held.
inline bool PumpUntil(const std::function<bool()>& APred, int ATimeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
  for (;;) {
    if (Application) Application->ProcessMessages();
    if (APred && APred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Runs the message loop for AMs.
inline void Pump(int AMs = 50) { PumpUntil(nullptr, AMs); }

// A key press and release through the system's input queue. With
// AShift the Shift key is held around it.
inline void PressKey(WORD AVk, bool AShift = false) {
  INPUT in[4]{};
  int n = 0;
  auto key = [&](WORD vk, bool up) {
    in[n].type = INPUT_KEYBOARD;
    in[n].ki.wVk = vk;
    in[n].ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in[n].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ++n;
  };
  if (AShift) key(VK_SHIFT, false);
  key(AVk, false);
  key(AVk, true);
  if (AShift) key(VK_SHIFT, true);
  SendInput(static_cast<UINT>(n), in, sizeof(INPUT));
  Pump(150);
}

// Text of any window, also of another process's edit.
inline std::u16string TextOf(HWND AWnd) {
  const LRESULT n = SendMessageW(AWnd, WM_GETTEXTLENGTH, 0, 0);
  std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
  const LRESULT got = SendMessageW(AWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

// A rectangle in the client coordinates of AParent, as "x,y,WxH".
inline std::string ChildRect(HWND AChild, HWND AParent) {
  RECT r;
  GetWindowRect(AChild, &r);
  MapWindowPoints(HWND_DESKTOP, AParent, reinterpret_cast<POINT*>(&r), 2);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// A visible top-level window of class AClass in the process APid; waits up
// to ATimeoutMs, and gives null when none has come up by then.
inline HWND FindProcessWindow(DWORD APid, const wchar_t* AClass, int ATimeoutMs) {
  struct Search {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
  } s{APid, AClass, nullptr};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
  while (!s.found && std::chrono::steady_clock::now() < end) {
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
          auto* s = reinterpret_cast<Search*>(l);
          wchar_t cls[64];
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == s->pid && IsWindowVisible(w) && GetClassNameW(w, cls, 64) && lstrcmpW(cls, s->cls) == 0) {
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

// A message box (#32770) of the process APid.
inline HWND FindMessageBox(DWORD APid, int ATimeoutMs = 10000) {
  return FindProcessWindow(APid, L"#32770", ATimeoutMs);
}

// What a message box shows: caption, text, whether it has the stop icon.
struct BoxInfo {
  std::u16string caption, text;
  HWND owner = nullptr;
  bool ownerEnabled = true;
  bool hasIcon = false;
  bool stopIcon = false; // the icon is this process's IDI_HAND: in process only
  int buttons = 0;       // push buttons
};

inline BoxInfo ReadMessageBox(HWND ABox) {
  BoxInfo info;
  info.caption = TextOf(ABox);
  info.text = TextOf(GetDlgItem(ABox, 0xFFFF));
  info.owner = GetWindow(ABox, GW_OWNER);
  info.ownerEnabled = info.owner && IsWindowEnabled(info.owner);
  for (HWND c = GetWindow(ABox, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[16];
    GetClassNameW(c, cls, 16);
    const LONG style = GetWindowLongW(c, GWL_STYLE);
    if (lstrcmpiW(cls, L"Button") == 0 && IsWindowVisible(c)) ++info.buttons;
    if (lstrcmpiW(cls, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
      const HICON icon = reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0));
      info.hasIcon = icon != nullptr;
      info.stopIcon = icon && icon == LoadIconW(nullptr, IDI_HAND);
    }
  }
  return info;
}

} // namespace guitest
