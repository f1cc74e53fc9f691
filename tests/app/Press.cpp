// Drives a running urllist from outside, for screenshots:
//
//   urllist_press press   click Button1 and wait until the memo changes
//   urllist_press close   close the window
//
// Exits 1 when no urllist window shows within 20 s.
#include <cstdio>
#include <string>

#include "GuiTest.h"

int wmain(int argc, wchar_t** argv) {
  const std::wstring what = argc > 1 ? argv[1] : L"press";
  HWND wnd = nullptr;
  for (int waited = 0; !wnd && waited < 20000; waited += 50) {
    wnd = FindWindowW(L"urllist.TForm1", nullptr);
    if (!wnd || !IsWindowVisible(wnd)) wnd = nullptr, Sleep(50);
  }
  if (!wnd) {
    std::fputs("urllist_press: no urllist window\n", stderr);
    return 1;
  }
  if (what == L"close") {
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    return 0;
  }
  const HWND memo = GetDlgItem(wnd, 101);
  const std::u16string before = guitest::TextOf(memo);
  PostMessageW(GetDlgItem(wnd, 100), BM_CLICK, 0, 0);
  for (int waited = 0; guitest::TextOf(memo) == before && waited < 10000; waited += 20) Sleep(20);
  Sleep(300); // let it paint
  return 0;
}
