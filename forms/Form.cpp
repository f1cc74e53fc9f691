/*
 * Builds a window from a form definition and runs its messages. A derived class first publishes
 * its fields and handlers; loading then parses and scales the definition, pairs its names with the
 * published ones, creates the windows and runs OnCreate last. The controls refer to their entries
 * in FDef, so that list must keep its place in memory while they live, and FControls follows the
 * same order. Messages enter through the static FormProc, which finds the form through the
 * window's user data and keeps exceptions from leaving.
 */
#include "forms/Form.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "forms/Application.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace forms {

namespace {

constexpr int kFirstControlId = 100; // clear of IDOK and IDCANCEL
const wchar_t kFormClassPrefix[] = L"urllist.";

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

HFONT MakeFont(const TFontDef& AFont) {
  LOGFONTW lf{};
  lf.lfHeight = AFont.Height;
  lf.lfWeight = (AFont.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (AFont.Style & fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = (AFont.Style & fsUnderline) ? TRUE : FALSE;
  lf.lfStrikeOut = (AFont.Style & fsStrikeOut) ? TRUE : FALSE;
  lf.lfCharSet = static_cast<BYTE>(AFont.Charset);
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // lfFaceName has room for LF_FACESIZE units including the terminating zero. The structure starts
  // out zeroed, so a name cut to LF_FACESIZE - 1 units still ends properly.
  const std::size_t n = std::min<std::size_t>(AFont.Name.size(), LF_FACESIZE - 1);
  std::copy_n(AFont.Name.data(), n, reinterpret_cast<char16_t*>(lf.lfFaceName));
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) throw rtl::Exception(u"Cannot create the font " + AFont.Name);
  return font;
}

} // namespace

TForm::TForm(TComponent* AOwner, std::u16string_view AClassName) : TComponent(AOwner), FClassName(AClassName) {}

// DestroyWindow sends WM_DESTROY, whose handler compares this form with the main form, so it runs
// before the form is unregistered. The child windows go with it while their control objects still
// exist, and the fonts are deleted only when no window uses them.
TForm::~TForm() {
  if (FHandle) DestroyWindow(FHandle);
  if (Application) Application->UnregisterForm(this);
  // The controls go while the definitions they refer to are whole.
  DestroyComponents();
  if (FFont) DeleteObject(FFont);
  for (HFONT f : FControlFonts) DeleteObject(f);
}

template <class T>
void TForm::PublishField(std::u16string_view AName, TControlKind AKind, T*& AField) {
  T** field = &AField;
  // TControlClass makes a T for AKind: the Publish overloads pair them.
  FFields.push_back(
      {std::u16string(AName), AKind, [field](TControl* AControl) { *field = static_cast<T*>(AControl); }});
}

void TForm::Publish(std::u16string_view AName, TButton*& AField) {
  PublishField(AName, TControlKind::ckButton, AField);
}
void TForm::Publish(std::u16string_view AName, TEdit*& AField) { PublishField(AName, TControlKind::ckEdit, AField); }
void TForm::Publish(std::u16string_view AName, TMemo*& AField) { PublishField(AName, TControlKind::ckMemo, AField); }

const TNotifyEvent& TForm::Method(std::u16string_view AName, int ALine) const {
  for (const TMethodBinding& m : FMethods)
    if (m.Name == AName) return m.Call;
  throw EFormDefError(FSource + u" line " + rtl::Utf8ToUtf16(std::to_string(ALine)).value_or(u"") +
                      u": unknown handler " + std::u16string(AName) + u" (" + FClassName +
                      u" publishes no such method)");
}

void TForm::Load() {
  std::u16string resource = FClassName;
  CharUpperBuffW(reinterpret_cast<wchar_t*>(resource.data()), static_cast<DWORD>(resource.size()));
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, W(resource), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EFormDefError(u"The form definition resource " + resource + u" is missing");
  // A resource has no terminating zero, so its length comes from SizeofResource. The data stays
  // mapped with the module and needs no release.
  LoadFromText(std::string_view(static_cast<const char*>(data), SizeofResource(module, found)), resource);
}

void TForm::LoadFromText(std::string_view AText, std::u16string_view ASource) {
  FSource = ASource;
  const TFormDef def = ParseFormDef(AText, ASource);
  auto fail = [&](int ALine, const std::u16string& AWhat) {
    throw EFormDefError(FSource + u" line " + rtl::Utf8ToUtf16(std::to_string(ALine)).value_or(u"") + u": " + AWhat);
  };
  if (def.ClassName != FClassName) fail(1, u"the definition is of class " + def.ClassName + u", not " + FClassName);
  FName = def.Name;
  // FDef gets its final value before any control is made, because each control keeps a reference
  // to its own entry in FDef.Controls.
  FDef = ScaleFormDef(def, ScreenDpi());

  // Controls to fields, by name and kind.
  for (TControlDef& c : FDef.Controls) {
    auto field = std::find_if(FFields.begin(), FFields.end(), [&](const TFieldBinding& f) { return f.Name == c.Name; });
    if (field == FFields.end())
      fail(c.Line, u"unknown control " + c.Name + u" (" + FClassName + u" has no such field)");
    if (field->Kind != c.Kind)
      fail(c.Line, u"control " + c.Name + u" is a " + std::u16string(ControlKindDef(c.Kind).ClassName) +
                       u" but the field is a " + std::u16string(ControlKindDef(field->Kind).ClassName));
    if (field->Bound) fail(c.Line, u"control " + c.Name + u" is defined twice");
    field->Bound = true;
    std::unique_ptr<TControl> control = TControlClass::Of(c.Kind).Make(this, c);
    field->Set(control.get());
    // FControls holds a plain pointer, taken before the move hands ownership to the component
    // list.
    FControls.push_back(control.get());
    InsertComponent(std::move(control));
  }
  for (const TFieldBinding& f : FFields)
    if (!f.Bound) fail(1, u"the definition has no control for the field " + f.Name);

  // Events to handlers, by name.
  if (!FDef.OnCreate.empty()) OnCreate = Method(FDef.OnCreate, FDef.OnCreateLine);
  // The cast to TButton relies on the parser, which accepts OnClick only for kinds whose
  // TakesOnClick is set, and that is ckButton alone.
  for (TControl* c : FControls)
    if (const TControlDef& d = c->Definition(); !d.OnClick.empty())
      static_cast<TButton*>(c)->OnClick = Method(d.OnClick, d.OnClickLine);

  CreateHandle();
  if (Application) Application->RegisterForm(this);

  // Every control exists now; OnCreate runs while the window is hidden.
  CallEvent(
      [this](TObject* Sender) {
        if (StartupProbe) StartupProbe(u"FormCreate");
        if (OnCreate) OnCreate(Sender);
      },
      this);
}

void TForm::CreateHandle() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring className = kFormClassPrefix + std::wstring(W(FClassName));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A window class is registered once per process; a second form of the same class finds it here.
  // The failed query may have touched wc, so it is filled afresh.
  if (!GetClassInfoExW(instance, className.c_str(), &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &TForm::FormProc;
    wc.hInstance = instance;
    // The application icon, in the title bar and on the taskbar button.
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = className.c_str();
    if (!RegisterClassExW(&wc)) throw rtl::Exception(u"Cannot register the window class of " + FClassName);
  }

  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (FDef.BorderIcons & biSystemMenu) style |= WS_SYSMENU;
  if (FDef.BorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
  if (FDef.BorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
  const DWORD exStyle = WS_EX_APPWINDOW;
  // The wanted size is that of the client area. AdjustWindowRectEx grows the rectangle outwards,
  // making left and top negative, so the outer size is the difference of the edges: with borders
  // of 8, a client width of 400 becomes -8 to 408, which is 416.
  RECT r{0, 0, FDef.ClientWidth, FDef.ClientHeight};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  // Passing this lets FormProc attach the form at WM_NCCREATE, so FHandle is already set for the
  // messages sent before this call returns.
  FHandle = CreateWindowExW(exStyle, className.c_str(), W(FDef.Caption), style, FDef.Left, FDef.Top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, instance, this);
  if (!FHandle) throw rtl::Exception(u"Cannot create the window " + FName);
  // The application icon, also for whoever asks the window (WM_GETICON).
  SendMessageW(FHandle, WM_SETICON, ICON_BIG, static_cast<LPARAM>(GetClassLongPtrW(FHandle, GCLP_HICON)));
  SendMessageW(FHandle, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(GetClassLongPtrW(FHandle, GCLP_HICONSM)));

  FFont = MakeFont(FDef.Font);
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    TControl* c = FControls[i];
    const TControlDef& d = c->Definition();
    HFONT font = FFont;
    if (!d.ParentFont) {
      font = MakeFont(d.Font);
      FControlFonts.push_back(font);
    }
    c->CreateHandle(FHandle, kFirstControlId + static_cast<int>(i), font);
  }

  // Tab order is the z-order of the children.
  std::vector<TControl*> order = FControls;
  // As unsigned, -1 is the largest value, so tab orders 1, -1, 0 come out as 0, 1, -1. The stable
  // sort leaves several -1 in definition order.
  std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
    const unsigned ta = static_cast<unsigned>(a->Definition().TabOrder);
    const unsigned tb = static_cast<unsigned>(b->Definition().TabOrder);
    return ta < tb; // -1 sorts last
  });
  HWND after = HWND_TOP;
  for (TControl* c : order) {
    SetWindowPos(c->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = c->Handle();
  }
  // Last, because creating an AutoSize control has just changed the height in its definition.
  Arrange();
}

void TForm::Arrange() {
  RECT client;
  if (!FHandle || !GetClientRect(FHandle, &client)) return;
  // rects[i] belongs to FControls[i]: loading makes one control per definition entry, in the same
  // order.
  const std::vector<TRect> rects = ArrangeControls(FDef, client.right, client.bottom);
  // The batch moves the children together. DeferWindowPos may return a different handle, or null
  // on failure, after which the batch must be neither extended nor ended.
  HDWP batch = BeginDeferWindowPos(static_cast<int>(FControls.size()));
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    const TRect& r = rects[i];
    if (batch)
      batch = DeferWindowPos(batch, FControls[i]->Handle(), nullptr, r.Left, r.Top, r.Width, r.Height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (batch) EndDeferWindowPos(batch);
}

void TForm::Show(int ACmdShow) {
  if (!FShown && FDef.Position != TPosition::poDesigned) {
    // Centred on the primary screen by the outer size, each coordinate
    // halved with the remainder dropped, never above or left of the desktop.
    RECT r;
    GetWindowRect(FHandle, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A window 801 wide on a 1920 screen gets (1920 - 801) / 2 = 559; one 2000 wide gives -40 and,
    // with the desktop starting at 0, is held at 0.
    const int left = std::max((GetSystemMetrics(SM_CXSCREEN) - w) / 2, GetSystemMetrics(SM_XVIRTUALSCREEN));
    const int top = std::max((GetSystemMetrics(SM_CYSCREEN) - h) / 2, GetSystemMetrics(SM_YVIRTUALSCREEN));
    SetWindowPos(FHandle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FShown = true;
  ShowWindow(FHandle, ACmdShow);
  KeepShowState(ACmdShow);
  UpdateWindow(FHandle);
}

void TForm::KeepShowState(int ACmdShow) {
  // On Windows the first ShowWindow of a process whose starter set
  // STARTF_USESHOWWINDOW takes the starter's value in place of ours (Wine
  // does not); a starter's 0 would leave the window hidden, with no
  // taskbar button. So insist once on the state asked for.
  const bool wantMax = ACmdShow == SW_SHOWMAXIMIZED || ACmdShow == SW_MAXIMIZE;
  const bool wantMin = ACmdShow == SW_SHOWMINNOACTIVE || ACmdShow == SW_SHOWMINIMIZED || ACmdShow == SW_MINIMIZE;
  if (!IsWindowVisible(FHandle) || wantMax != (IsZoomed(FHandle) != FALSE) || wantMin != (IsIconic(FHandle) != FALSE))
    ShowWindow(FHandle, wantMax || wantMin ? ACmdShow : SW_RESTORE);
}

// Null for a handle that is no control of this form; callers pass the result to dynamic_cast,
// which keeps null as null.
TControl* TForm::FindControl(HWND AWnd) const {
  for (TControl* c : FControls)
    if (c->Handle() == AWnd) return c;
  return nullptr;
}

void TForm::SaveFocus() {
  HWND focus = GetFocus();
  if (focus && IsChild(FHandle, focus)) FFocused = focus;
}

void TForm::RestoreFocus() {
  // The remembered window may have been destroyed, or its handle reused elsewhere, since it was
  // saved.
  HWND target = (FFocused && IsWindow(FFocused) && IsChild(FHandle, FFocused)) ? FFocused : nullptr;
  // With no active control named, the first in the tab order takes it.
  if (!target) target = GetNextDlgTabItem(FHandle, nullptr, FALSE);
  if (target) SetFocus(target);
}

LRESULT CALLBACK TForm::FormProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  if (AMsg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(AL);
    SetWindowLongPtrW(AWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<TForm*>(cs->lpCreateParams)->FHandle = AWnd;
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
  // Some messages, WM_GETMINMAXINFO among them, arrive before WM_NCCREATE, when no form is
  // attached yet.
  if (!self) return DefWindowProcW(AWnd, AMsg, AW, AL);
  // The last message a window gets. Clearing FHandle here keeps the destructor from destroying the
  // window a second time.
  if (AMsg == WM_NCDESTROY) {
    SetWindowLongPtrW(AWnd, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    return DefWindowProcW(AWnd, AMsg, AW, AL);
  }
  // C++ exceptions must not unwind through the system's code that called this procedure.
  try {
    return self->WndProc(AMsg, AW, AL);
  } catch (...) {
    HandleCurrent(self);
    return 0;
  }
}

LRESULT TForm::WndProc(UINT AMsg, WPARAM AW, LPARAM AL) {
  switch (AMsg) {
  case WM_COMMAND:
    if (HIWORD(AW) == BN_CLICKED && AL) {
      if (auto* button = dynamic_cast<TButton*>(FindControl(reinterpret_cast<HWND>(AL)))) button->Click();
      return 0;
    }
    // IDOK and IDCANCEL from dialog navigation (Enter or Escape in a field):
    // no button is the default or the cancel button, so they do nothing.
    if (AL == 0 && (LOWORD(AW) == IDOK || LOWORD(AW) == IDCANCEL)) return 0;
    break;
  // When LOWORD(AL) is nonzero, AW is the window to focus; otherwise a nonzero AW asks for the
  // previous control and zero for the next.
  case WM_NEXTDLGCTL: {
    // Sent by dialog navigation for Tab and Shift+Tab; a plain window
    // would ignore it and leave the focus stuck.
    HWND target = LOWORD(AL) ? reinterpret_cast<HWND>(AW) : GetNextDlgTabItem(FHandle, GetFocus(), AW != 0);
    if (target) {
      SetFocus(target);
      // AutoSelect: a field entered from the keyboard selects its text.
      if (dynamic_cast<TEdit*>(FindControl(target))) SendMessageW(target, EM_SETSEL, 0, -1);
    }
    return 0;
  }
  // HIWORD(AW) is nonzero for a minimized window, where the focus is not restored. Returning 0
  // skips DefWindowProcW, which would put the focus on the form itself.
  case WM_ACTIVATE:
    if (LOWORD(AW) == WA_INACTIVE) SaveFocus();
    else if (!HIWORD(AW)) RestoreFocus();
    return 0;
  case WM_SETFOCUS: RestoreFocus(); return 0;
  case WM_SIZE:
    // A minimized window has an empty client area, to which the controls should not be fitted.
    if (AW != SIZE_MINIMIZED) Arrange();
    return 0;
  case WM_ERASEBKGND: {
    RECT r;
    GetClientRect(FHandle, &r);
    // The system owns this brush, so it is not deleted. Returning 1 says the background is done.
    FillRect(reinterpret_cast<HDC>(AW), &r, GetSysColorBrush(FDef.Color));
    return 1;
  }
  case WM_GETFONT: return reinterpret_cast<LRESULT>(FFont);
  case WM_DESTROY:
    if (Application && Application->MainForm() == this) Application->Terminate();
    return 0;
  case WM_ENDSESSION:
    // AW is zero when the session end was called off.
    if (AW && Application && Application->MainForm() == this) Application->EndSession();
    return 0;
  }
  return DefWindowProcW(FHandle, AMsg, AW, AL);
}

} // namespace forms
