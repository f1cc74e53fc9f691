// One press in the window, timed: Button1Click with the example URL and
// with a URL of 2,000 characters and many segments, the memo update
// included. Runs under Wine in the windows preset; it reports, and checks
// no threshold.
//
//   window_press_bench [PRESSES]   (default 200 presses per URL)
//
// For each URL it prints microseconds per call of the listing alone
// (ListParentURLs, no window), of the handler (Button1Click called
// directly: the listing, the memo's Clear and Add) and of a press as the
// system delivers one (BM_CLICK sent to the button, then the window
// repainted before the next). Each is repeated up to PRESSES times or for
// half a second.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "app/Unit1.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// 2,000 code units: a host and some 400 short directories, then a page.
std::u16string LongURL() {
  std::u16string url = u"http://www.example.com/";
  url.reserve(2000);
  for (int i = 0; url.size() < 1992; ++i) {
    url.push_back(u'd');
    url += rtl::Decimal(static_cast<std::size_t>(i));
    url.push_back(u'/');
  }
  url.resize(1992);
  url.back() = u'/';
  url.append(u"page.htm");
  return url;
}

std::size_t LineCount(const std::u16string& AText) {
  return static_cast<std::size_t>(std::count(AText.begin(), AText.end(), u'\n'));
}

// Seconds per call of AWork: repeated until half a second has passed or
// AMost calls are done, whichever comes first.
template <class F>
double PerCall(int AMost, F&& AWork) {
  const double start = Now();
  int calls = 0;
  double elapsed = 0;
  do {
    AWork();
    ++calls;
    elapsed = Now() - start;
  } while (calls < AMost && elapsed < 0.5);
  return elapsed / calls;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  const int presses = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
  Application = new forms::TApplication(); // lives to the end of the process
  TForm1 form(nullptr);
  form.Load();
  form.Show();
  Pump();

  const struct {
    const char* name;
    std::u16string url;
  } cases[] = {{"example URL", kExampleURL}, {"2,000-character URL", LongURL()}};

  for (const auto& c : cases) {
    form.Edit1->SetText(c.url);
    form.Button1Click(nullptr);
    Pump();
    const std::size_t lines = LineCount(form.Memo1->Lines().Text());

    const double listing = PerCall(presses, [&] {
      std::size_t n = 0;
      ListParentURLs(c.url, [&](std::u16string_view) { ++n; });
      if (n != lines) std::abort();
    });
    const double handler = PerCall(presses, [&] { form.Button1Click(nullptr); });
    const double press = PerCall(presses, [&] {
      SendMessageW(form.Button1->Handle(), BM_CLICK, 0, 0);
      RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      Pump();
    });
    std::printf(
        "%s (%zu code units, %zu lines): listing alone %.1f us, Button1Click %.1f us, "
        "press with repaint %.1f us\n",
        c.name, c.url.size(), lines, listing * 1e6, handler * 1e6, press * 1e6);
  }
  return 0;
}
