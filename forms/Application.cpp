#include "forms/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "forms/ErrorText.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

#if defined(_MSC_VER)
#include <intrin.h>
#define FORMS_NOINLINE __declspec(noinline)
#define FORMS_CALLER() _ReturnAddress()
#else
#define FORMS_NOINLINE __attribute__((noinline))
#define FORMS_CALLER() __builtin_return_address(0)
#endif

forms::TApplication* Application = nullptr;

namespace forms {

namespace {

// The code address of the start-up call in progress, for the last-chance box.
const void* g_StepAddress = nullptr;

} // namespace

void HandleCurrent(TObject* ASender) noexcept {
  try {
    if (Application) {
      Application->HandleException(ASender);
      return;
    }
  } catch (...) {}
  // No application object, or its display failed: nothing sensible is left.
}

void CallEvent(const TNotifyEvent& AEvent, TObject* ASender) {
  if (!AEvent) return;
  try {
    AEvent(ASender);
  } catch (...) {
    HandleCurrent(ASender);
  }
}

// -------------------------------------------------------------- TApplication

std::u16string ModulePath(HMODULE AModule) {
  std::u16string path(260, u'\0');
  for (;;) {
    const DWORD n =
        GetModuleFileNameW(AModule, reinterpret_cast<wchar_t*>(path.data()), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A full buffer may mean a cut path: grow until the path fits.
    if (n < path.size() - 1 || path.size() >= 32768 * 2) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::u16string TitleFromPath(std::u16string_view APath) {
  const std::size_t slash = APath.rfind(u'\\');
  std::u16string title(slash == std::u16string_view::npos ? APath : APath.substr(slash + 1));
  const std::size_t dot = title.find(u'.');
  if (dot != std::u16string::npos) title.resize(dot);
  if (title.size() > 1)
    CharLowerBuffW(reinterpret_cast<wchar_t*>(title.data() + 1), static_cast<DWORD>(title.size() - 1));
  return title;
}

int StartupShowCommand() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT;
}

int MainFormShowCommand(int AStartupCmd) {
  switch (AStartupCmd) {
  case SW_SHOWMAXIMIZED: return SW_SHOWMAXIMIZED;
  case SW_SHOWMINNOACTIVE: return SW_SHOWMINNOACTIVE;
  default: return SW_SHOWNORMAL;
  }
}

void TApplication::RegisterForm(TForm* AForm) { FForms.push_back(AForm); }

void TApplication::UnregisterForm(TForm* AForm) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), AForm), FForms.end());
  if (FMainForm == AForm) FMainForm = nullptr;
}

TApplication::TApplication() : TComponent(nullptr), FTitle(TitleFromPath(ModulePath(nullptr))) {}

TApplication::~TApplication() {
  // The forms go while this object is whole: they unregister themselves.
  FMainForm = nullptr;
  DestroyComponents();
}

FORMS_NOINLINE void TApplication::NoteStep(std::u16string_view AStep, const void* AAddress) {
  g_StepAddress = AAddress ? AAddress : FORMS_CALLER();
  if (StartupProbe) StartupProbe(AStep);
}

FORMS_NOINLINE void TApplication::Initialize() { NoteStep(u"Initialize", FORMS_CALLER()); }

void TApplication::AdoptForm(std::unique_ptr<TForm> AForm) {
  if (!FMainForm) FMainForm = AForm.get();
  InsertComponent(std::move(AForm));
}

TForm* TApplication::FormOf(HWND AWnd) const {
  if (!AWnd) return nullptr;
  HWND root = GetAncestor(AWnd, GA_ROOT);
  for (TForm* f : FForms)
    if (f->Handle() == root) return f;
  return nullptr;
}

void TApplication::Dispatch(MSG& AMsg) {
  // Dialog navigation gives Tab, Shift+Tab, Enter and Space their meaning
  // inside a form.
  if (TForm* form = FormOf(AMsg.hwnd); form && IsDialogMessageW(form->Handle(), &AMsg)) return;
  TranslateMessage(&AMsg);
  DispatchMessageW(&AMsg);
}

FORMS_NOINLINE void TApplication::Run() {
  NoteStep(u"Run", FORMS_CALLER());
  if (FMainForm) FMainForm->Show(MainFormShowCommand(StartupShowCommand()));
  MSG msg;
  while (!FTerminated) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0); // blocks while idle
    if (got == 0 || got == -1) break;
    try {
      Dispatch(msg);
    } catch (...) {
      HandleException(this);
    }
  }
  FTerminated = true;
}

bool TApplication::ProcessMessages() {
  MSG msg;
  while (!FTerminated && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      break;
    }
    try {
      Dispatch(msg);
    } catch (...) {
      HandleException(this);
    }
  }
  return !FTerminated;
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::EndSession() {
  // Called from the main form's window procedure, which never returns
  // now: the system ends the process once the message is answered.
  FTerminated = true;
  DestroyComponents();
  std::exit(0);
}

void TApplication::HandleException(TObject* /*Sender*/) {
  if (GetCapture()) ReleaseCapture();
  try {
    throw;
  } catch (const rtl::EAbort&) {
    // The silent exception.
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(rtl::Exception(u"Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& E) {
  const std::u16string text = ErrorBoxText(E);
  HWND owner = GetActiveWindow();
  // A click posted by another program comes while no window of ours is
  // active; a box without owner would leave the main window enabled behind
  // it, to be pressed again. While the main form is still hidden (a fault
  // in its creation handler) the box stays unowned and keeps a taskbar
  // button of its own.
  if (!owner && FMainForm && FMainForm->Handle() && IsWindowVisible(FMainForm->Handle())) owner = FMainForm->Handle();
  HWND focus = GetFocus();
  MessageBoxW(owner, W(text), W(FTitle), MB_OK | MB_ICONSTOP);
  if (focus && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
}

// ----------------------------------------------------------------- RunProgram

namespace {

void ShowFatal(const std::exception* E) {
  const std::u16string path = ModulePath(nullptr);
  const std::size_t slash = path.rfind(u'\\');
  const std::u16string file = slash == std::u16string::npos ? path : path.substr(slash + 1);
  char address[32];
  std::snprintf(address, sizeof address, "%p", g_StepAddress);
  std::u16string text = u"Exception ";
  text += E ? ExceptionClassName(*E) : u"(unknown)";
  text += u" in module " + file + u" at " + *rtl::Utf8ToUtf16(address) + u".\r\n\r\n";
  text += E ? ErrorBoxText(*E) : u"";
  MessageBoxW(nullptr, W(text), W(u"アプリケーション エラー"), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

} // namespace

int RunProgram(void (*AMain)()) {
  int code = 0;
  std::unique_ptr<TApplication> app;
  try {
    g_StepAddress = FORMS_CALLER();
    app = std::make_unique<TApplication>();
    Application = app.get();
    if (StartupProbe) StartupProbe(u"Application");
    AMain();
  } catch (const std::exception& e) {
    ShowFatal(&e);
    code = 1;
  } catch (...) {
    ShowFatal(nullptr);
    code = 1;
  }
  app.reset();
  Application = nullptr;
  return code;
}

} // namespace forms
