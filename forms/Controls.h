// The controls of a form: child windows over the system's BUTTON and EDIT
// classes, each built as its kind says (TControlClass), and the lines of
// a memo.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "forms/Component.h"
#include "forms/FormDef.h"
#include "forms/Win32.h"

namespace forms {

class TForm;
class TControl;

// How each kind of control is built on Win32; the portable side of the
// kind (its section class and properties) is TControlKindDef.
struct TControlClass {
  const wchar_t* WindowClass; // the system class
  DWORD Style, ExStyle;       // beside WS_CHILD | WS_VISIBLE | WS_TABSTOP
  bool Unlimited;             // the text has no length limit
  bool AutoSize;              // the height follows the font
  // The control's object, owning no window yet.
  std::unique_ptr<TControl> (*Make)(TForm* AForm, TControlDef& ADef);

  // The Win32 build of AKind.
  static const TControlClass& Of(TControlKind AKind);

private:
  template <class T>
  static std::unique_ptr<TControl> New(TForm* AForm, TControlDef& ADef);
};

// A child window over a system control class.
class TControl : public TComponent {
public:
  HWND Handle() const { return FHandle; }
  TForm* Form() const { return FForm; }
  // The control's definition: the one in its form's scaled definition,
  // so the height AutoSize sets is the one the form arranges with.
  const TControlDef& Definition() const { return FDef; }

protected:
  TControl(TForm* AForm, TControlDef& ADef);
  // Messages to the control, before the system class sees them.
  virtual LRESULT WndProc(UINT AMsg, WPARAM AW, LPARAM AL);
  LRESULT Inherited(UINT AMsg, WPARAM AW, LPARAM AL);

private:
  friend class TForm;
  friend struct TControlClass;
  // Creates the window in AParent as the control's kind says, with AFont
  // and the text of the definition; a kind with AutoSize sets the height
  // of the definition from the font. Throws rtl::Exception when the
  // window cannot be created.
  void CreateHandle(HWND AParent, int AId, HFONT AFont);
  static LRESULT CALLBACK ControlProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL);

  TForm* FForm;
  TControlDef& FDef;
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
  TMemo(TForm* AForm, TControlDef& ADef) : TControl(AForm, ADef), FLines(*this) {}
  LRESULT WndProc(UINT AMsg, WPARAM AW, LPARAM AL) override;

private:
  friend struct TControlClass;
  TStrings FLines;
};

} // namespace forms
