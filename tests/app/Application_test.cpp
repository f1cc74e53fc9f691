// The application object in process: title, show state mapping, and the
// error box for exceptions out of event handlers.
#include "forms/Forms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "GuiTest.h"
#include "rtl/Exception.h"

namespace {

using guitest::Pump;
using guitest::PumpUntil;
using guitest::TextOf;
using guitest::U8;

TEST(Title, FileNameUpToTheFirstFullStopLowerCasedAfterTheFirst) {
  struct Case {
    std::u16string path;
    const char* title;
  } cases[] = {
      {u"C:\\Tools\\URLLIST.EXE", "Urllist"},
      {u"C:\\Tools\\Url.Lister.exe", "Url"},
      {u"C:\\a.b\\NoExt", "Noext"},
      {u"urllist.exe", "urllist"},
      {u"C:\\d\\aBC.exe", "abc"}, // the first character stays as it is
      {u"C:\\d\\\u00C4RGER.EXE", "\u00C4rger"},
      {u"C:\\d\\\u00C9COLE.exe", "\u00C9cole"},
      {u"C:\\d\\.hidden.exe", ""},
      {u"C:\\d\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(forms::TitleFromPath(c.path)), c.title) << U8(c.path);
}

TEST(Title, OfThisProcess) { EXPECT_EQ(U8(guitest::App().Title()), "application_test"); }

// A module path longer than 256 characters comes back whole.
TEST(Title, LongModulePathIsReadWhole) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::u16string dir = reinterpret_cast<const char16_t*>(temp);
  dir += u"urllist-long-" + *rtl::Utf8ToUtf16(std::to_string(GetCurrentProcessId()));
  CreateDirectoryW(forms::W(dir), nullptr);
  for (int i = 0; dir.size() < 300; ++i) {
    dir += u"\\" + std::u16string(40, static_cast<char16_t>(u'a' + i));
    CreateDirectoryW(forms::W(dir), nullptr);
  }
  const std::u16string path = dir + u"\\URLLIST.EXE";
  ASSERT_TRUE(CopyFileW(self, forms::W(path), FALSE));
  // Loaded as a module (not run), so that its file name can be asked for.
  const HMODULE module = LoadLibraryExW(forms::W(path), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_TRUE(module);
  const std::u16string got = forms::ModulePath(module);
  FreeLibrary(module);
  DeleteFileW(forms::W(path));
  EXPECT_GT(got.size(), 300u);
  EXPECT_EQ(U8(got.substr(got.size() - 12)), "\\URLLIST.EXE");
  EXPECT_EQ(U8(forms::TitleFromPath(got)), "Urllist");
}

TEST(ShowState, StarterCommandsMapToTheThreeStates) {
  struct Case {
    int startup, shown;
  } cases[] = {
      {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
      {SW_SHOWMINNOACTIVE, SW_SHOWMINNOACTIVE},
      {SW_SHOWMINIMIZED, SW_SHOWNORMAL},
      {SW_MINIMIZE, SW_SHOWNORMAL},
      {SW_HIDE, SW_SHOWNORMAL},
      {SW_SHOWNORMAL, SW_SHOWNORMAL},
      {SW_SHOWNOACTIVATE, SW_SHOWNORMAL},
      {SW_SHOWDEFAULT, SW_SHOWNORMAL},
      {SW_FORCEMINIMIZE, SW_SHOWNORMAL},
  };
  for (const Case& c : cases) EXPECT_EQ(forms::MainFormShowCommand(c.startup), c.shown) << c.startup;
}

// A small form whose handlers raise what a test asks for.
class TFaultForm : public forms::TForm {
public:
  forms::TButton* Button1 = nullptr;
  forms::TMemo* Memo1 = nullptr;
  forms::TEdit* Edit1 = nullptr;
  std::function<void()> OnPress, OnMake;
  using TForm::KeepShowState;

  TFaultForm() : TForm(nullptr, u"TFaultForm") {
    Publish(u"Button1", Button1);
    Publish(u"Memo1", Memo1);
    Publish(u"Edit1", Edit1);
    Publish(u"Button1Click", &TFaultForm::Button1Click);
    Publish(u"FormCreate", &TFaultForm::FormCreate);
  }
  void Button1Click(forms::TObject*) {
    forms::TStringsUpdate update(Memo1->Lines());
    Memo1->Lines().Add(u"before");
    if (OnPress) OnPress();
    Memo1->Lines().Add(u"after");
  }
  void FormCreate(forms::TObject*) {
    if (OnMake) OnMake();
  }
};

const char kFaultForm[] = R"(
[Fault1: TFaultForm]
Caption = "Fault1"
ClientWidth = 300
ClientHeight = 120
OnCreate = FormCreate
[Button1: TButton]
Left = 4
Top = 4
Width = 75
Height = 25
Caption = "Button1"
OnClick = Button1Click
[Memo1: TMemo]
Top = 40
Width = 300
Height = 80
[Edit1: TEdit]
Left = 81
Top = 6
Width = 200
Height = 23
Text = "kept"
)";

// On Windows the first show of a process may take the starter's show
// command instead of the one asked for (a 0 hides the window); the form
// then shows itself again in the state it asked for.
TEST(ShowState, TheFirstShowEndsInTheStateAskedFor) {
  guitest::App();
  struct Case {
    int asked, system; // the command asked for, and the one the system used
    const char* state;
  } cases[] = {
      {SW_SHOWNORMAL, SW_HIDE, "normal"},
      {SW_SHOWNORMAL, SW_SHOWMAXIMIZED, "normal"},
      {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, "normal"},
      {SW_SHOWNORMAL, SW_SHOWNORMAL, "normal"},
      {SW_SHOWMAXIMIZED, SW_HIDE, "maximized"},
      {SW_SHOWMAXIMIZED, SW_SHOWNORMAL, "maximized"},
      {SW_SHOWMINNOACTIVE, SW_HIDE, "minimized"},
      {SW_SHOWMINNOACTIVE, SW_SHOWNORMAL, "minimized"},
  };
  for (const Case& c : cases) {
    TFaultForm form;
    form.LoadFromText(kFaultForm, u"test");
    ShowWindow(form.Handle(), c.system);
    Pump(20);
    form.KeepShowState(c.asked);
    Pump(20);
    const HWND w = form.Handle();
    const char* state = !IsWindowVisible(w) ? "hidden"
                        : IsZoomed(w)       ? "maximized"
                        : IsIconic(w)       ? "minimized"
                                            : "normal";
    EXPECT_STREQ(state, c.state) << "asked " << c.asked << ", shown " << c.system;
  }
}

// Waits on another thread for this process's message box, reads it while
// it is up, then presses OK.
class BoxWatch {
public:
  explicit BoxWatch(int ATimeoutMs = 10000) {
    FThread = std::thread([this, ATimeoutMs] {
      const HWND box = guitest::FindMessageBox(GetCurrentProcessId(), ATimeoutMs);
      if (box) {
        info = guitest::ReadMessageBox(box);
        seen = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
      done = true;
    });
  }
  ~BoxWatch() { Join(); }
  void Join() {
    if (FThread.joinable()) {
      PumpUntil([this] { return done.load(); }, 15000);
      FThread.join();
    }
    Pump(100);
  }

  guitest::BoxInfo info;
  std::atomic<bool> seen{false}, done{false};

private:
  std::thread FThread;
};

class ErrorBox : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::App();
    form = std::make_unique<TFaultForm>();
    form->LoadFromText(kFaultForm, u"test");
    form->Show();
    SetForegroundWindow(form->Handle());
    Pump(100);
  }
  // A click as the button reports it, delivered through the loop; the
  // focus stays where it is.
  void PostClick() {
    PostMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(form->Button1->Handle()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(form->Button1->Handle()));
  }
  std::unique_ptr<TFaultForm> form;
};

TEST_F(ErrorBox, ShowsTheMessageOwnedByTheWindowAndTheLoopGoesOn) {
  struct Case {
    std::function<void()> raise;
    const char* text;
  } cases[] = {
      {[] { throw rtl::Exception(u"Failed"); }, "Failed."},
      {[] { throw rtl::Exception(u"Done!"); }, "Done!"},
      {[] { throw rtl::Exception(u""); }, ""},
      {[] { throw rtl::Exception(u"\u5931\u6557"); }, "\u5931\u6557."},
      {[] { throw std::runtime_error("from the library"); }, "from the library."},
      {[] {
         try {
           throw rtl::Exception(u"inner cause");
         } catch (...) {
           std::throw_with_nested(rtl::Exception(u"outer"));
         }
       },
       "inner cause."},
      {[] { throw 42; }, "Unknown exception."},
  };
  for (const Case& c : cases) {
    SetWindowTextW(form->Memo1->Handle(), L"");
    SetFocus(form->Edit1->Handle());
    form->OnPress = [&] {
      SetCapture(form->Button1->Handle());
      c.raise();
    };
    BoxWatch watch;
    PostClick();
    watch.Join();
    ASSERT_TRUE(watch.seen) << c.text;
    EXPECT_EQ(U8(watch.info.text), c.text);
    EXPECT_EQ(U8(watch.info.caption), U8(Application->Title()));
    EXPECT_TRUE(watch.info.stopIcon);
    EXPECT_EQ(watch.info.buttons, 1);
    EXPECT_EQ(watch.info.owner, form->Handle());
    EXPECT_FALSE(watch.info.ownerEnabled); // disabled while the box is up
    // Afterwards: enabled again, capture released, the focus back on the
    // control that had it, and the lines added before the fault kept.
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), form->Edit1->Handle()) << c.text;
    EXPECT_EQ(U8(TextOf(form->Memo1->Handle())), "before\r\n");
    EXPECT_EQ(U8(form->Edit1->Text()), "kept");
  }
  // The next press works as usual.
  form->OnPress = nullptr;
  SetWindowTextW(form->Memo1->Handle(), L"");
  SendMessageW(form->Button1->Handle(), BM_CLICK, 0, 0);
  Pump(50);
  EXPECT_EQ(U8(TextOf(form->Memo1->Handle())), "before\r\nafter\r\n");
}

TEST_F(ErrorBox, AbortIsSilent) {
  SetFocus(form->Edit1->Handle());
  form->OnPress = [] { throw rtl::EAbort(); };
  BoxWatch watch(1500);
  PostClick();
  watch.Join();
  EXPECT_FALSE(watch.seen);
  EXPECT_EQ(U8(TextOf(form->Memo1->Handle())), "before\r\n");
  EXPECT_EQ(GetFocus(), form->Edit1->Handle());
}

TEST_F(ErrorBox, KeyboardPressAfterTheBoxWorks) {
  SetFocus(form->Button1->Handle());
  form->OnPress = [] { throw rtl::Exception(u"once"); };
  {
    BoxWatch watch;
    guitest::PressKey(VK_SPACE);
    watch.Join();
    EXPECT_TRUE(watch.seen);
  }
  EXPECT_EQ(GetFocus(), form->Button1->Handle());
  form->OnPress = nullptr;
  SetWindowTextW(form->Memo1->Handle(), L"");
  guitest::PressKey(VK_SPACE);
  EXPECT_EQ(U8(TextOf(form->Memo1->Handle())), "before\r\nafter\r\n");
}

TEST(ErrorBoxOnCreate, IsShownAndTheWindowIsStillMade) {
  guitest::App();
  TFaultForm form;
  form.OnMake = [] { throw rtl::Exception(u"create failed"); };
  BoxWatch watch;
  form.LoadFromText(kFaultForm, u"test"); // does not throw
  watch.Join();
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(U8(watch.info.text), "create failed.");
  ASSERT_TRUE(form.Handle());
  EXPECT_EQ(U8(form.Edit1->Text()), "kept");
  form.Show();
  Pump(50);
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

} // namespace
