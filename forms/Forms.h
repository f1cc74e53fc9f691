// forms: the small Win32 layer under urllist's window. An application
// object, forms built from a form definition (forms/FormDef.h) held as an
// RCDATA resource named after the form class in upper case, and three
// controls over the system's BUTTON and EDIT classes.
//
//   class TForm1 : public forms::TForm {
//   public:
//     forms::TButton* Button1 = nullptr;
//     explicit TForm1(forms::TComponent* AOwner) : TForm(AOwner, u"TForm1") {
//       Publish(u"Button1", Button1);
//       Publish(u"Button1Click", &TForm1::Button1Click);
//     }
//     void Button1Click(forms::TObject* Sender);
//   };
//
// Event handlers run inside the message loop. No C++ exception crosses a
// window procedure: the layer catches it where it calls the handler (and
// again in every window procedure) and hands it to
// Application->HandleException.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/FormDef.h"

namespace forms {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 text is UTF-16");
inline const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }
inline const wchar_t* W(const char16_t* AText) { return reinterpret_cast<const wchar_t*>(AText); }

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Owns the components created with it as owner and destroys them, last
// created first, when it is destroyed.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner) : FOwner(AOwner) {}
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::u16string& Name() const { return FName; }

protected:
  // Takes AComponent into this component's ownership.
  void InsertComponent(std::unique_ptr<TComponent> AComponent);
  // Destroys the owned components now, last created first.
  void DestroyComponents();
  std::u16string FName;

private:
  TComponent* FOwner;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};

class TForm;

// A child window over a system control class.
class TControl : public TComponent {
public:
  HWND Handle() const { return FHandle; }
  TForm* Form() const { return FForm; }
  const TControlDef& Definition() const { return FDef; }

protected:
  TControl(TForm* AForm, const TControlDef& ADef);
  // Messages to the control, before the system class sees them.
  virtual LRESULT WndProc(UINT AMsg, WPARAM AW, LPARAM AL);
  LRESULT Inherited(UINT AMsg, WPARAM AW, LPARAM AL);

private:
  friend class TForm;
  void CreateHandle(HWND AParent, int AId, const wchar_t* AClass, DWORD AStyle, DWORD AExStyle);
  static LRESULT CALLBACK ControlProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL);

  TForm* FForm;
  TControlDef FDef;
  HWND FHandle = nullptr;
  WNDPROC FOldProc = nullptr;
};

class TButton : public TControl {
public:
  TNotifyEvent OnClick;
  // Runs OnClick, as a mouse click, Space or Enter on the button does.
  void Click();

protected:
  using TControl::TControl;
  LRESULT WndProc(UINT AMsg, WPARAM AW, LPARAM AL) override;
};

// A one-line field. Its text has no length limit; entering it with Tab
// selects the whole text.
class TEdit : public TControl {
public:
  std::u16string Text() const;
  void SetText(std::u16string_view AText);

protected:
  using TControl::TControl;
};

class TMemo;

// The lines of a memo. The memo's text is each line followed by CR LF.
// Between BeginUpdate and EndUpdate, Clear and Add work on a copy that
// EndUpdate sets in one go, so a long listing redraws once; what the memo
// shows afterwards is the same.
class TStrings {
public:
  // No lines at all.
  void Clear();
  // S becomes the new last line, followed by a line break. A last line
  // that the user left without a line break is ended first.
  void Add(std::u16string_view S);
  std::u16string Text() const;
  void BeginUpdate();
  void EndUpdate();

private:
  friend class TMemo;
  explicit TStrings(TMemo& AMemo) : FMemo(AMemo) {}
  void Flush();

  TMemo& FMemo;
  int FUpdateCount = 0;
  bool FPending = false; // FText holds the memo's new content
  std::u16string FText;
};

// Keeps a TStrings update open for its lifetime, so the memo gets what
// was added even when an exception ends the listing.
class TStringsUpdate {
public:
  explicit TStringsUpdate(TStrings& ALines) : FLines(ALines) { FLines.BeginUpdate(); }
  ~TStringsUpdate() { FLines.EndUpdate(); }
  TStringsUpdate(const TStringsUpdate&) = delete;
  TStringsUpdate& operator=(const TStringsUpdate&) = delete;

private:
  TStrings& FLines;
};

// A multi-line field that wraps words and has no scroll bars. Enter
// starts a new line; Tab and Escape are left to the window.
class TMemo : public TControl {
public:
  TStrings& Lines() { return FLines; }

protected:
  TMemo(TForm* AForm, const TControlDef& ADef) : TControl(AForm, ADef), FLines(*this) {}
  LRESULT WndProc(UINT AMsg, WPARAM AW, LPARAM AL) override;

private:
  friend class TForm;
  TStrings FLines;
};

// A top-level window built from its form definition.
class TForm : public TComponent {
public:
  HWND Handle() const { return FHandle; }
  const TFormDef& Definition() const { return FDef; } // scaled to the screen
  TNotifyEvent OnCreate;

  // Reads the definition from the resource named after the class, binds
  // controls and events, creates the hidden window and its controls and
  // runs OnCreate. Throws EFormDefError for a definition that does not
  // fit the class; an exception out of OnCreate goes to HandleException.
  void Load();
  // The same from definition text (ASource names it in errors).
  void LoadFromText(std::string_view AText, std::u16string_view ASource);

  // Shows the window for the first time with ACmdShow (SW_SHOWNORMAL,
  // SW_SHOWMAXIMIZED or SW_SHOWMINNOACTIVE), placed as its Position says,
  // and sees that it ends up visible in that state (KeepShowState).
  void Show(int ACmdShow = SW_SHOWNORMAL);

  ~TForm() override;

protected:
  TForm(TComponent* AOwner, std::u16string_view AClassName);

  // Names the definition binds to. A field is set when its control is made.
  void Publish(std::u16string_view AName, TButton*& AField);
  void Publish(std::u16string_view AName, TEdit*& AField);
  void Publish(std::u16string_view AName, TMemo*& AField);
  template <class TSelf>
  void Publish(std::u16string_view AName, void (TSelf::*AMethod)(TObject*)) {
    TSelf* self = static_cast<TSelf*>(this);
    FMethods.push_back({std::u16string(AName), [self, AMethod](TObject* Sender) { (self->*AMethod)(Sender); }});
  }

  virtual LRESULT WndProc(UINT AMsg, WPARAM AW, LPARAM AL);

  // Part of Show: shows the window again with ACmdShow (SW_RESTORE for a
  // normal state) when it is hidden, or not maximized, minimized or normal
  // as ACmdShow asks.
  void KeepShowState(int ACmdShow);

private:
  struct TFieldBinding {
    std::u16string Name, ClassName;
    std::function<TControl*(const TControlDef&)> Make; // creates, owns and sets the field
    bool Bound = false;
  };
  struct TMethodBinding {
    std::u16string Name;
    TNotifyEvent Call;
  };
  template <class T>
  void PublishField(std::u16string_view AName, std::u16string_view AClass, T*& AField);
  const TNotifyEvent& Method(std::u16string_view AName, int ALine) const;
  void Bind(const TFormDef& ADef, std::u16string_view ASource);
  void CreateHandle();
  void Arrange();
  void SaveFocus();
  void RestoreFocus();
  TControl* FindControl(HWND AWnd) const;
  static LRESULT CALLBACK FormProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL);

  std::u16string FClassName, FSource;
  TFormDef FDef;
  std::vector<TFieldBinding> FFields;
  std::vector<TMethodBinding> FMethods;
  std::vector<TControl*> FControls; // creation order; owned as components
  HWND FHandle = nullptr;
  HWND FFocused = nullptr;          // focused control while inactive
  HFONT FFont = nullptr;            // the form's; controls with ParentFont use it
  std::vector<HFONT> FControlFonts;
  bool FShown = false;

  friend class TApplication;
};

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
  bool Terminated() const { return FTerminated; }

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

private:
  friend class TForm;
  void AdoptForm(std::unique_ptr<TForm> AForm);
  void NoteStep(std::u16string_view AStep, const void* AAddress = nullptr);
  void Dispatch(MSG& AMsg);
  TForm* FormOf(HWND AWnd) const;

  std::u16string FTitle;
  TForm* FMainForm = nullptr;
  std::vector<TForm*> FForms;
  bool FTerminated = false;
};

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
