// Times one press of Button1 in the real TForm1: Button1Click with the
// URL in the field, and the memo laid out and painted afterwards.
//
//   window_bench [--repetitions N]
//
// Prints the best of N presses (default 20) for each URL, in nanoseconds,
// and beside it the best of the listing alone (the same lines, no memo),
// which shows how much of a press is the memo's layout.
#include "app/Unit1.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

namespace {

long long Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

double Nanoseconds(long long ATicks) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(ATicks) * 1e9 / static_cast<double>(f.QuadPart);
}

// A 2,000-character URL of many short segments: about 490 lines of up to
// 2,000 characters, the long end of what real URLs reach.
std::u16string ManySegments() {
  std::u16string url = u"http://www.example.com/";
  while (url.size() + 4 + 9 <= 2000) url += u"abc/";
  url += std::u16string(2000 - url.size() - 5, u'x') + u".html";
  return url;
}

void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  int repetitions = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--repetitions") == 0 && i + 1 < argc) {
      repetitions = std::max(1, static_cast<int>(std::wcstol(argv[++i], nullptr, 10)));
    } else {
      std::fputs("usage: window_bench [--repetitions N]\n", stderr);
      return 2;
    }
  }

  forms::TApplication app;
  Application = &app;
  auto form = std::make_unique<TForm1>(nullptr);
  form->Load();
  form->Show();
  Drain();

  const struct {
    const char* name;
    std::u16string url;
  } cases[] = {{"example URL", kExampleURL}, {"2,000-character URL", ManySegments()}};
  std::printf("%-22s %6s %6s %16s %16s\n", "press with", "lines", "reps", "best ns/press", "listing only");
  for (const auto& c : cases) {
    form->Edit1->SetText(c.url);
    long long best = -1;
    for (int r = 0; r < repetitions; ++r) {
      const long long start = Now();
      form->Button1Click(form->Button1);
      UpdateWindow(form->Memo1->Handle()); // the memo painted, as the user sees it
      const long long took = Now() - start;
      if (best < 0 || took < best) best = took;
      Drain();
    }
    long long listing = -1;
    std::size_t lines = 0;
    for (int r = 0; r < repetitions; ++r) {
      lines = 0;
      const long long start = Now();
      ListParentURLsLimited(c.url, kMemoLineLimit, kMemoLimit, [&](std::u16string_view) { ++lines; });
      const long long took = Now() - start;
      if (listing < 0 || took < listing) listing = took;
    }
    std::printf("%-22s %6zu %6d %16.0f %16.0f\n", c.name, lines, repetitions, Nanoseconds(best), Nanoseconds(listing));
  }
  form.reset();
  Application = nullptr;
  return 0;
}
