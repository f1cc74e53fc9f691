// A top-level window built from its form definition (forms/FormDef.h),
// held as an RCDATA resource named after the form class in upper case.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Component.h"
#include "forms/Controls.h"
#include "forms/FormDef.h"
#include "forms/Win32.h"

namespace forms {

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
    std::u16string Name;
    TControlKind Kind;
    std::function<void(TControl*)> Set; // sets the field to the control made for it
    bool Bound = false;
  };
  struct TMethodBinding {
    std::u16string Name;
    TNotifyEvent Call;
  };
  template <class T>
  void PublishField(std::u16string_view AName, TControlKind AKind, T*& AField);
  const TNotifyEvent& Method(std::u16string_view AName, int ALine) const;
  void CreateHandle();
  void Arrange();
  void SaveFocus();
  void RestoreFocus();
  TControl* FindControl(HWND AWnd) const;
  static LRESULT CALLBACK FormProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL);

  std::u16string FClassName, FSource;
  TFormDef FDef; // holds the controls' definitions
  std::vector<TFieldBinding> FFields;
  std::vector<TMethodBinding> FMethods;
  std::vector<TControl*> FControls; // creation order; owned as components
  HWND FHandle = nullptr;
  HWND FFocused = nullptr; // focused control while inactive
  HFONT FFont = nullptr;   // the form's; controls with ParentFont use it
  std::vector<HFONT> FControlFonts;
  bool FShown = false;
};

} // namespace forms
