// The application object, the message loop, the error boxes and the
// start-up of the program.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Component.h"
#include "forms/Form.h"
#include "forms/Win32.h"

namespace forms {

// The one application object.
class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Has no work to do: there is no late-initialisation hook to run. It
  // stays the first call of the main routine.
  void Initialize();

  // Always true in effect: there is no hidden application window, so the
  // main form, which has no owner, carries the only taskbar button.
  bool MainFormOnTaskBar = false;

  // Creates a form owned by the application, sets AReference as soon as
  // the object exists, then loads it (TForm::Load). The first form made
  // becomes the main form.
  template <class T>
  void CreateForm(T*& AReference) {
    NoteStep(u"CreateForm");
    auto form = std::make_unique<T>(this);
    T* raw = form.get();
    AReference = raw;
    AdoptForm(std::move(form));
    raw->Load();
  }

  // Shows the main form as the starter asked (show command 3 maximized,
  // 7 minimized without activation, anything else normal) and runs the
  // message loop until Terminate; blocks while no message is waiting.
  void Run();
  // Asks the loop to end. Called when the main form is destroyed.
  void Terminate();
  // The user's logon is ending: destroys the forms and ends the process
  // with exit code 0 at once, without returning to the loop.
  [[noreturn]] void EndSession();

  // Handles the exception in flight (call it inside a catch block):
  // releases mouse capture, drops EAbort silently, shows the others.
  void HandleException(TObject* Sender);
  // The error box: stop icon, one OK button, captioned Title, owned by
  // the active window, text ErrorBoxText(E). When no window of this
  // thread is active (a click posted by another program), the main form
  // owns it while the main form is visible, and is disabled while the box
  // is up. The control that had the focus gets it back after OK.
  void ShowException(const std::exception& E);

  // The file name of the executable up to its first ".", every character
  // after the first lower-cased.
  const std::u16string& Title() const { return FTitle; }
  TForm* MainForm() const { return FMainForm; }

  // Takes and dispatches the messages waiting, without blocking; returns
  // false once the loop has been asked to end.
  bool ProcessMessages();

  // Called by a form once its window exists: from then on the loop gives
  // the form's messages dialog navigation. Once per form.
  void RegisterForm(TForm* AForm);
  // Called by a form that is going: the loop forgets it, and when it is
  // the main form there is no main form any more. An unknown form is
  // ignored.
  void UnregisterForm(TForm* AForm);

private:
  void AdoptForm(std::unique_ptr<TForm> AForm);
  void NoteStep(std::u16string_view AStep, const void* AAddress = nullptr);
  void Dispatch(MSG& AMsg);
  TForm* FormOf(HWND AWnd) const;

  std::u16string FTitle;
  TForm* FMainForm = nullptr;
  std::vector<TForm*> FForms;
  bool FTerminated = false;
};

// For the layer's window procedures: hands the exception in flight (call
// it inside a catch block) to Application->HandleException. Never throws;
// without an application object, or when showing fails, it drops it.
void HandleCurrent(TObject* ASender) noexcept;

// Runs AEvent, when set, with ASender; an exception out of it goes to
// HandleCurrent.
void CallEvent(const TNotifyEvent& AEvent, TObject* ASender);

// The title for an executable path: see TApplication::Title.
std::u16string TitleFromPath(std::u16string_view APath);

// The full path of the running executable, however long.
std::u16string ModulePath(HMODULE AModule);

// The show command the starter asked for: wShowWindow from
// GetStartupInfoW when given, else SW_SHOWDEFAULT.
int StartupShowCommand();

// Maps the starter's show command to the one the main form opens with.
int MainFormShowCommand(int AStartupCmd);

// Runs AMain, the main routine, with the application object made first:
// returns 0 when it ends normally. An exception out of it shows the
// task-modal box captioned "アプリケーション エラー", naming the
// exception's class, the module and the code address of the start-up
// call that raised it, and returns 1.
int RunProgram(void (*AMain)());

// Test seam: when set, called with the name of each start-up step as it
// begins ("Application", "Initialize", "CreateForm", "FormCreate", "Run");
// a test-only build sets it to raise a fault there. The program never
// sets it. A plain pointer, so that a static initialiser of a test build
// can set it whatever the order of initialisation.
inline void (*StartupProbe)(std::u16string_view AStep) = nullptr;

} // namespace forms

extern forms::TApplication* Application;
