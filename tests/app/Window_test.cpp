// The real TForm1, built from the real TFORM1 resource, driven through
// messages and real keyboard input.
#include "app/Unit1.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "GuiTest.h"
#include "forms/ErrorText.h"
#include "listing/ParentURL.h"

namespace {

using guitest::ChildRect;
using guitest::PressKey;
using guitest::Pump;
using guitest::PumpUntil;
using guitest::TextOf;
using guitest::U8;

class Window : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::App();
    form = std::make_unique<TForm1>(nullptr);
    form->Load();
    form->Show();
    SetForegroundWindow(form->Handle());
    Pump(100);
  }
  void TearDown() override {
    form.reset();
    Pump(20);
  }

  HWND Wnd() const { return form->Handle(); }
  std::u16string Memo() const { return TextOf(form->Memo1->Handle()); }
  // A press as the system delivers one: BN_CLICKED from the button.
  void Press() {
    SendMessageW(form->Button1->Handle(), BM_CLICK, 0, 0);
    Pump(20);
  }
  static int Px(int v) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return MulDiv(v, dpi, 96);
  }

  std::unique_ptr<TForm1> form;
};

TEST_F(Window, FirstShowHoldsTheExampleAndMemo1WithFocusOnTheButton) {
  EXPECT_EQ(U8(form->Edit1->Text()), U8(kExampleURL));
  EXPECT_EQ(U8(Memo()), "Memo1\r\n");
  EXPECT_EQ(U8(TextOf(Wnd())), "Form1");
  EXPECT_EQ(U8(TextOf(form->Button1->Handle())), "Button1");
  EXPECT_EQ(GetFocus(), form->Button1->Handle());
  EXPECT_TRUE(IsWindowVisible(Wnd()));
}

TEST_F(Window, PressListsWhatTheDerivationReturns) {
  struct Case {
    std::u16string field;
    std::string memo;
  } cases[] = {
      {kExampleURL,
       "http://www.example.com/docs/guide/\r\nhttp://www.example.com/docs/\r\nhttp://www.example.com/\r\n"},
      {u"http://host/a/b/c.htm", "http://host/a/b/\r\nhttp://host/a/\r\nhttp://host/\r\n"},
      {u"http://host/a/b/", "http://host/a/\r\nhttp://host/\r\n"},
      {u"http://host/", ""},
      {u"http://host", ""},
      {u"", ""},
      {u" \t\r\n \x01", ""},
      // Blanks at both ends do not change the list.
      {u"  \thttp://host/a/b/c.htm \r\n", "http://host/a/b/\r\nhttp://host/a/\r\nhttp://host/\r\n"},
      // The parents keep the server: its port, and an IPv6 host's brackets.
      {u"http://localhost:8080/app/page.htm", "http://localhost:8080/app/\r\nhttp://localhost:8080/\r\n"},
      {u"http://[::1]/a/b.htm", "http://[::1]/a/\r\nhttp://[::1]/\r\n"},
      // Not a URL at all: still exactly what the derivation gives.
      {u"dir1/dir2/page.htm", "://dir1/dir2/\r\n://dir1/\r\n"},
  };
  for (const Case& c : cases) {
    form->Edit1->SetText(c.field);
    Press();
    EXPECT_EQ(U8(Memo()), c.memo) << U8(c.field);
    // The field keeps its text, blanks and all.
    EXPECT_EQ(U8(form->Edit1->Text()), U8(c.field));
  }
}

TEST_F(Window, MemoMatchesTheListingForEveryLine) {
  form->Edit1->SetText(u"http://u:p@host:81/a/b/c/d/e.htm?q=/x#f");
  Press();
  std::string expected;
  for (const auto& line : ListParentURLs(u"http://u:p@host:81/a/b/c/d/e.htm?q=/x#f")) expected += U8(line) + "\r\n";
  EXPECT_EQ(U8(Memo()), expected);
}

TEST_F(Window, SecondPressShowsTheListOnceAndTypedTextGoes) {
  form->Edit1->SetText(u"http://host/a/b/c.htm");
  Press();
  const std::u16string once = Memo();
  Press();
  EXPECT_EQ(U8(Memo()), U8(once));
  // Text typed into the memo, with and without a line break at its end.
  SendMessageW(form->Memo1->Handle(), EM_SETSEL, 0, -1);
  SendMessageW(form->Memo1->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed\r\nmore"));
  Press();
  EXPECT_EQ(U8(Memo()), U8(once));
}

TEST_F(Window, LinesAddEndsAnOpenLastLineFirst) {
  auto& lines = form->Memo1->Lines();
  SetWindowTextW(form->Memo1->Handle(), L"typed");
  lines.Add(u"x");
  EXPECT_EQ(U8(Memo()), "typed\r\nx\r\n");
  lines.Clear();
  EXPECT_EQ(U8(Memo()), "");
  {
    forms::TStringsUpdate update(lines);
    lines.Add(u"a");
    lines.Add(u"b");
    EXPECT_EQ(U8(Memo()), ""); // not yet shown
    EXPECT_EQ(U8(lines.Text()), "a\r\nb\r\n");
  }
  EXPECT_EQ(U8(Memo()), "a\r\nb\r\n");
}

// The window's limits in the message, which the box shows as is.
TEST(ListingLimits, TheBoxShowsTheMessageAsIs) {
  const EListingTooLong e(kMemoLineLimit, kMemoLimit);
  EXPECT_EQ(U8(e.Message()),
            "\u4E00\u89A7\u304C\u9577\u3059\u304E\u308B\u305F\u3081\u3001"
            "\u9014\u4E2D\u3067\u6253\u3061\u5207\u308A\u307E\u3057\u305F"
            " (1 \u884C\u306F 8192 \u6587\u5B57\u307E\u3067\u3001"
            "\u5168\u4F53\u3067 1048576 \u6587\u5B57\u307E\u3067)");
  EXPECT_EQ(U8(forms::ErrorBoxText(e)), U8(e.Message())); // ends in ")": no full stop added
}

// Pathological fields under the real limits. Each press runs while
// another thread keeps sending to the window; the window must answer
// during the press, while the error box is up, and after it.
class Pathological : public Window {
protected:
  struct Outcome {
    std::u16string box; // the error box's text, empty when none showed
    bool boxOwnerDisabled = false;
    int unanswered = 0; // sends that timed out or failed
    int answered = 0;
  };

  Outcome PressWatched(const std::u16string& AField) {
    form->Edit1->SetText(AField);
    Outcome out;
    std::atomic<bool> done{false}, finished{false};
    const HWND wnd = Wnd();
    auto ask = [&] {
      DWORD_PTR result = 0;
      // A long wait: this checks that the window answers, not how fast.
      if (SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result)) {
        ++out.answered;
      } else {
        ++out.unanswered;
      }
    };
    std::thread watcher([&] {
      while (!done) {
        ask();
        if (const HWND box = guitest::FindMessageBox(GetCurrentProcessId(), 20)) {
          const guitest::BoxInfo info = guitest::ReadMessageBox(box);
          out.box = info.text;
          out.boxOwnerDisabled = info.owner == wnd && !info.ownerEnabled;
          ask(); // with the box up
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          break;
        }
      }
      finished = true;
    });
    SendMessageW(form->Button1->Handle(), BM_CLICK, 0, 0); // returns once the box is gone
    done = true;
    PumpUntil([&] { return finished.load(); }, 130000); // answers the watcher's last send
    watcher.join();
    ask();
    Pump(20);
    return out;
  }

  // The press goes on working afterwards.
  void ExpectAnOrdinaryPressWorks() {
    EXPECT_TRUE(IsWindowEnabled(Wnd()));
    form->Edit1->SetText(u"http://host/a/b/c.htm");
    Press();
    EXPECT_EQ(U8(Memo()), "http://host/a/b/\r\nhttp://host/a/\r\nhttp://host/\r\n");
  }
};

// What the memo holds after a press stopped at the limits: the chain of
// parents of AField (which has no blanks to trim) for as long as both
// limits hold. Step by step, since the whole chain may be quadratic.
std::u16string WithinLimits(const std::u16string& AField) {
  std::u16string text;
  for (std::u16string line = GetParentURL(AField, true); !line.empty(); line = GetParentURL(line, true)) {
    if (line.size() > kMemoLineLimit || text.size() + line.size() + 2 > kMemoLimit) break;
    text += line + u"\r\n";
  }
  return text;
}

TEST_F(Pathological, HugeFieldsStopWithTheBoxAndTheWindowGoesOn) {
  std::u16string segments = u"http://h";
  for (int i = 0; i < 100000; ++i) segments += u"/a";
  const std::u16string lineAtLimit = u"http://h/" + std::u16string(kMemoLineLimit - 10, u'x') + u"/";
  struct Case {
    const char* what;
    std::u16string field;
    bool stopped;
    std::size_t memoAtLeast, memoAtMost; // units the memo holds after it
  } cases[] = {
      // Stopped at the first line: the memo is left empty.
      {"1 MB of slashes", std::u16string(1 << 20, u'/'), true, 0, 0},
      {"100,000 segments", segments, true, 0, 0},
      // The line at the limit and http://h/, each with its CR LF.
      {"first line at the line limit", lineAtLimit + u"doc.htm", false, kMemoLineLimit + 13, kMemoLineLimit + 13},
      {"first line one over it", lineAtLimit + u"x/doc.htm", true, 0, 0},
      // Lines of about 1,500 units, each one shorter: the total stops it,
      // with the memo filled to within one line of the limit.
      {"the total", u"http://h" + std::u16string(1500, u'/'), true, kMemoLimit - 1600, kMemoLimit},
  };
  const std::u16string message = EListingTooLong(kMemoLineLimit, kMemoLimit).Message();
  for (const Case& c : cases) {
    SetWindowTextW(form->Memo1->Handle(), L"before");
    const Outcome out = PressWatched(c.field);
    EXPECT_EQ(U8(out.box), c.stopped ? U8(message) : "") << c.what;
    if (c.stopped) {
      EXPECT_TRUE(out.boxOwnerDisabled) << c.what;
    }
    EXPECT_EQ(out.unanswered, 0) << c.what;
    EXPECT_GE(out.answered, c.stopped ? 3 : 2) << c.what;
    // The lines before the stop stay; the field keeps its text.
    const std::u16string memo = Memo();
    EXPECT_TRUE(memo == WithinLimits(c.field)) << c.what << ": " << memo.size() << " units";
    EXPECT_LE(memo.size(), kMemoLimit) << c.what;
    EXPECT_GE(memo.size(), c.memoAtLeast) << c.what;
    EXPECT_LE(memo.size(), c.memoAtMost) << c.what;
    EXPECT_EQ(form->Edit1->Text().size(), c.field.size()) << c.what;
    ExpectAnOrdinaryPressWorks();
  }
}

TEST_F(Window, LongURLWrapsButStaysOneLine) {
  const std::u16string url = u"http://host/" + std::u16string(80, u'x') + u"/" + std::u16string(60, u'y') + u"/z.htm";
  form->Edit1->SetText(url);
  Press();
  const std::string memo = U8(Memo());
  EXPECT_EQ(memo, U8(u"http://host/" + std::u16string(80, u'x') + u"/" + std::u16string(60, u'y') + u"/\r\n" +
                     u"http://host/" + std::u16string(80, u'x') + u"/\r\nhttp://host/\r\n"));
  // Three lines of text, more lines on screen.
  EXPECT_GT(SendMessageW(form->Memo1->Handle(), EM_GETLINECOUNT, 0, 0), 4);
}

TEST_F(Window, StylesGiveWrapNoScrollBarsAndOnlyTheCloseBox) {
  const LONG memo = GetWindowLongW(form->Memo1->Handle(), GWL_STYLE);
  EXPECT_TRUE(memo & ES_MULTILINE);
  EXPECT_TRUE(memo & ES_WANTRETURN);
  EXPECT_FALSE(memo & (WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_READONLY));
  const LONG edit = GetWindowLongW(form->Edit1->Handle(), GWL_STYLE);
  EXPECT_TRUE(edit & ES_AUTOHSCROLL);
  EXPECT_FALSE(edit & ES_MULTILINE);
  const LONG button = GetWindowLongW(form->Button1->Handle(), GWL_STYLE);
  EXPECT_EQ(button & BS_TYPEMASK, BS_PUSHBUTTON); // not the default button
  for (HWND c : {form->Button1->Handle(), form->Memo1->Handle(), form->Edit1->Handle()}) {
    EXPECT_TRUE(GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP);
    EXPECT_GE(GetDlgCtrlID(c), 100); // clear of IDOK
  }
  const LONG style = GetWindowLongW(Wnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  // No length limit on either field.
  EXPECT_GE(SendMessageW(form->Edit1->Handle(), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  EXPECT_GE(SendMessageW(form->Memo1->Handle(), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

struct FontInfo {
  std::string face;
  LONG height;
  TEXTMETRICW tm;
  std::string realFace;
};

FontInfo FontOf(HWND AWnd) {
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(AWnd, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  FontInfo info{};
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return info;
  info.face = U8(reinterpret_cast<const char16_t*>(lf.lfFaceName));
  info.height = lf.lfHeight;
  HDC dc = GetDC(AWnd);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextMetricsW(dc, &info.tm);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  info.realFace = U8(reinterpret_cast<const char16_t*>(face));
  SelectObject(dc, old);
  ReleaseDC(AWnd, dc);
  return info;
}

TEST_F(Window, FontsAreTahomaAndCourierNewAtTheirPixelHeights) {
  for (HWND w : {Wnd(), form->Button1->Handle()}) {
    const FontInfo f = FontOf(w);
    EXPECT_EQ(f.face, "Tahoma");
    EXPECT_EQ(f.height, -Px(11));
    // Internal leading excluded: the cell is taller than 11 pixels.
    EXPECT_EQ(f.tm.tmHeight - f.tm.tmInternalLeading, Px(11));
    EXPECT_EQ(f.realFace, "Tahoma"); // the real face, not a stand-in
  }
  for (HWND w : {form->Edit1->Handle(), form->Memo1->Handle()}) {
    const FontInfo f = FontOf(w);
    EXPECT_EQ(f.face, "Courier New");
    EXPECT_EQ(f.height, -Px(12));
    EXPECT_EQ(f.tm.tmHeight - f.tm.tmInternalLeading, Px(12));
    // Fixed pitch (the bit set means variable pitch).
    EXPECT_FALSE(f.tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << f.realFace;
  }
  EXPECT_NE(SendMessageW(Wnd(), WM_GETFONT, 0, 0), SendMessageW(form->Memo1->Handle(), WM_GETFONT, 0, 0));
}

TEST_F(Window, CentredOnThePrimaryScreenAtTheDesignedClientSize) {
  RECT client, outer;
  GetClientRect(Wnd(), &client);
  GetWindowRect(Wnd(), &outer);
  EXPECT_EQ(client.right, Px(334));
  EXPECT_EQ(client.bottom, Px(162));
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  EXPECT_EQ(outer.left, std::max((GetSystemMetrics(SM_CXSCREEN) - w) / 2, 0));
  EXPECT_EQ(outer.top, std::max((GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0));
  EXPECT_NE(outer.left, Px(394)); // the designed place is never seen
}

std::string Rect(int x, int y, int w, int h) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "x" + std::to_string(h);
}

TEST_F(Window, ResizingKeepsTheAnchoredDistances) {
  RECT client;
  GetClientRect(Wnd(), &client);
  const int editHeight = [&] {
    RECT r;
    GetWindowRect(form->Edit1->Handle(), &r);
    return static_cast<int>(r.bottom - r.top);
  }();
  // The designed places, scaled to the screen.
  EXPECT_EQ(ChildRect(form->Button1->Handle(), Wnd()), Rect(Px(4), Px(4), Px(75), Px(25)));
  // Aligned to the bottom edge: its top follows from the scaled height.
  EXPECT_EQ(ChildRect(form->Memo1->Handle(), Wnd()), Rect(0, client.bottom - Px(129), Px(334), Px(129)));
  EXPECT_EQ(ChildRect(form->Edit1->Handle(), Wnd()), Rect(Px(81), Px(6), Px(247), editHeight));

  RECT outer;
  GetWindowRect(Wnd(), &outer);
  SetWindowPos(Wnd(), nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 50,
               SWP_NOMOVE | SWP_NOZORDER);
  Pump(20);
  RECT grown;
  GetClientRect(Wnd(), &grown);
  ASSERT_EQ(grown.right, client.right + 100);
  ASSERT_EQ(grown.bottom, client.bottom + 50);
  EXPECT_EQ(ChildRect(form->Button1->Handle(), Wnd()), Rect(Px(4), Px(4), Px(75), Px(25)));
  EXPECT_EQ(ChildRect(form->Memo1->Handle(), Wnd()), Rect(0, client.bottom - Px(129), Px(334) + 100, Px(129) + 50));
  EXPECT_EQ(ChildRect(form->Edit1->Handle(), Wnd()), Rect(Px(81), Px(6), Px(247) + 100, editHeight));
  if (Px(96) == 96) {
    // At the design resolution: the numbers as designed.
    EXPECT_EQ(ChildRect(form->Memo1->Handle(), Wnd()), "0,33,434x179");
    EXPECT_EQ(ChildRect(form->Edit1->Handle(), Wnd()), Rect(81, 6, grown.right - 87, editHeight));
  }
}

TEST_F(Window, EnterInTheFieldDoesNotListButSpaceAndEnterOnTheButtonDo) {
  form->Edit1->SetText(u"http://host/a/b/c.htm");
  const std::string list = "http://host/a/b/\r\nhttp://host/a/\r\nhttp://host/\r\n";
  SetFocus(form->Edit1->Handle());
  PressKey(VK_RETURN);
  EXPECT_EQ(U8(Memo()), "Memo1\r\n");
  EXPECT_EQ(GetFocus(), form->Edit1->Handle());
  EXPECT_EQ(U8(form->Edit1->Text()), "http://host/a/b/c.htm");
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(IsWindowVisible(Wnd()));
  EXPECT_EQ(U8(Memo()), "Memo1\r\n");

  SetFocus(form->Button1->Handle());
  PressKey(VK_SPACE);
  EXPECT_EQ(U8(Memo()), list);

  SetWindowTextW(form->Memo1->Handle(), L"");
  PressKey(VK_RETURN);
  EXPECT_EQ(U8(Memo()), list);
  EXPECT_EQ(GetFocus(), form->Button1->Handle());
}

TEST_F(Window, EnterInTheMemoStartsALineAndEscapeLeavesTheWindowOpen) {
  SetFocus(form->Memo1->Handle());
  SendMessageW(form->Memo1->Handle(), EM_SETSEL, 5, 5); // after "Memo1"
  PressKey(VK_RETURN);
  EXPECT_EQ(U8(Memo()), "Memo1\r\n\r\n");
  PressKey(VK_ESCAPE);
  Pump(100);
  EXPECT_TRUE(IsWindow(Wnd()) && IsWindowVisible(Wnd()));
  EXPECT_EQ(GetFocus(), form->Memo1->Handle());
}

TEST_F(Window, TabCyclesButtonMemoFieldAndShiftTabGoesBack) {
  const HWND button = form->Button1->Handle(), memo = form->Memo1->Handle(), edit = form->Edit1->Handle();
  ASSERT_EQ(GetFocus(), button);
  PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), memo);
  PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), edit);
  // Entered from the keyboard, the field selects its whole text.
  DWORD from = 1, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, static_cast<DWORD>(form->Edit1->Text().size()));
  PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), button);
  PressKey(VK_TAB, true);
  EXPECT_EQ(GetFocus(), edit);
  PressKey(VK_TAB, true);
  EXPECT_EQ(GetFocus(), memo);
  PressKey(VK_TAB, true);
  EXPECT_EQ(GetFocus(), button);
  // Tab moved on from the memo without typing into it.
  EXPECT_EQ(U8(Memo()), "Memo1\r\n");
}

TEST_F(Window, FocusComesBackAfterDeactivation) {
  SetFocus(form->Edit1->Handle());
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  Pump(50);
  SetForegroundWindow(Wnd());
  Pump(50);
  EXPECT_EQ(GetFocus(), form->Edit1->Handle());
  DestroyWindow(other);
}

int IconWidth(HICON AIcon) {
  ICONINFO ii{};
  if (!AIcon || !GetIconInfo(AIcon, &ii)) return 0;
  BITMAP bm{};
  GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return bm.bmWidth;
}

TEST_F(Window, BackgroundIsTheButtonFaceColour) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, Px(334), Px(162));
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, Px(334), Px(162)};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_TRUE(SendMessageW(Wnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
  EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(dc, Px(330), Px(30)), GetSysColor(COLOR_BTNFACE));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST_F(Window, TitleBarShowsTheApplicationIcon) {
  const auto small = reinterpret_cast<HICON>(SendMessageW(Wnd(), WM_GETICON, ICON_SMALL, 0));
  const auto big = reinterpret_cast<HICON>(SendMessageW(Wnd(), WM_GETICON, ICON_BIG, 0));
  EXPECT_EQ(IconWidth(small), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(IconWidth(big), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(Wnd(), GCLP_HICONSM)), small);
}

// With the manifest the controls are common controls version 6, which
// alone know BCM_GETIDEALSIZE.
TEST_F(Window, ControlsAreCommonControlsSix) {
  SIZE ideal{};
  EXPECT_TRUE(SendMessageW(form->Button1->Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  EXPECT_GT(ideal.cx, 0);
}

// A definition that does not fit the class is rejected with a clear message.
TEST(WindowDefinition, MismatchesAreReported) {
  guitest::App();
  const std::string head = "[Form1: TForm1]\n";
  const std::string controls = "[Button1: TButton]\n[Memo1: TMemo]\n[Edit1: TEdit]\n";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"[Form1: TForm2]\n" + controls, "t line 1: the definition is of class TForm2, not TForm1"},
      {head + controls + "[Edit2: TEdit]\n", "t line 5: unknown control Edit2 (TForm1 has no such field)"},
      {head + "[Button1: TButton]\n[Memo1: TEdit]\n[Edit1: TEdit]\n",
       "t line 3: control Memo1 is a TEdit but the field is a TMemo"},
      {head + "[Button1: TButton]\n[Memo1: TMemo]\n", "t line 1: the definition has no control for the field Edit1"},
      {head + "OnCreate = FormShow\n" + controls,
       "t line 2: unknown handler FormShow (TForm1 publishes no such method)"},
      {head + "[Button1: TButton]\nOnClick = Button2Click\n[Memo1: TMemo]\n[Edit1: TEdit]\n",
       "t line 3: unknown handler Button2Click (TForm1 publishes no such method)"},
  };
  for (const Case& c : cases) {
    TForm1 f(nullptr);
    try {
      f.LoadFromText(c.text, u"t");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const forms::EFormDefError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

} // namespace
