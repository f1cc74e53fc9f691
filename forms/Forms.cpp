/*
 * Turns a parsed form definition into live Win32 windows and runs the program's message loop
 * around them. RunProgram creates the application object and calls the program's main function; a
 * form then binds its controls and handlers by name in LoadFromText, and only after that creates
 * its window and the child controls. Messages flow from Run or ProcessMessages through Dispatch to
 * the static window procedures, which find the C++ object in the window's user data and call its
 * WndProc. Exceptions in handlers are caught at those borders and shown by the application object,
 * while a failure during start-up ends in the last-chance box of ShowFatal. The global Application
 * pointer ties the parts together, and forms read it even while they are being destroyed.
 */
#include "forms/Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "forms/ErrorText.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

#if defined(_MSC_VER)
#include <intrin.h>
// The return address tells where a function was called from only while that function has a frame
// of its own, so functions that use FORMS_CALLER need FORMS_NOINLINE to report the address
// reliably.
#define FORMS_NOINLINE __declspec(noinline)
#define FORMS_CALLER() _ReturnAddress()
#else
#define FORMS_NOINLINE __attribute__((noinline))
#define FORMS_CALLER() __builtin_return_address(0)
#endif

// Does not own the object: RunProgram holds it and sets this back to null only after the object is
// destroyed, because form destructors still reach the form list through it.
forms::TApplication* Application = nullptr;

namespace forms {

namespace {

// The control at index i gets the id 100 + i, so the third control is 102.
constexpr int kFirstControlId = 100; // clear of IDOK and IDCANCEL
const wchar_t kFormClassPrefix[] = L"urllist.";

// The code address of the start-up call in progress, for the last-chance box.
const void* g_StepAddress = nullptr;

// Hands the exception in flight to the application object; never throws.
void HandleCurrent(TObject* ASender) noexcept {
  // HandleException rethrows the current exception with a bare throw, so this must be called from
  // inside a catch block. Nothing may escape from here: an exception leaving a noexcept function
  // ends the process.
  try {
    if (Application) {
      Application->HandleException(ASender);
      return;
    }
  } catch (...) {
  }
  // No application object, or its display failed: nothing sensible is left.
}

// Runs a handler and keeps its exception from reaching the caller. A failing OnCreate or OnClick
// is reported, and the code that raised the event carries on as if the handler had returned.
void CallEvent(const TNotifyEvent& AEvent, TObject* ASender) {
  if (!AEvent) return;
  try {
    AEvent(ASender);
  } catch (...) {
    HandleCurrent(ASender);
  }
}

// Falls back to 96 when there is no screen device context or it reports no usable value, so the
// scaling never gets a zero or negative factor.
int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// The caller owns the returned font; the form keeps its fonts and deletes them in its destructor.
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
  // The face name holds LF_FACESIZE characters including the terminator, so a longer name is cut
  // to 31. The zeroed structure supplies the terminator.
  const std::size_t n = std::min<std::size_t>(AFont.Name.size(), LF_FACESIZE - 1);
  std::copy_n(AFont.Name.data(), n, reinterpret_cast<char16_t*>(lf.lfFaceName));
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) throw rtl::Exception(u"Cannot create the font " + AFont.Name);
  return font;
}

std::u16string WindowText(HWND AWnd) {
  // WM_GETTEXT works across processes and on edits of any length.
  const LRESULT length = SendMessageW(AWnd, WM_GETTEXTLENGTH, 0, 0);
  // The extra character is room for the terminator that WM_GETTEXT writes. The count it returns
  // leaves the terminator out, so the resize below drops it again.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT got = SendMessageW(AWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
  return text;
}

void SetWindowTextAll(HWND AWnd, const std::u16string& AText) {
  SendMessageW(AWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(W(AText)));
}

} // namespace

// ---------------------------------------------------------------- TComponent

TComponent::~TComponent() { DestroyComponents(); }

// Removing from the back destroys the components in reverse order of insertion, the last one
// created first.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) FComponents.pop_back();
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
  FComponents.push_back(std::move(AComponent));
}

// ------------------------------------------------------------------ TControl

TControl::TControl(TForm* AForm, const TControlDef& ADef) : TComponent(AForm), FForm(AForm), FDef(ADef) {
  FName = ADef.Name;
}

// Creates the system control and then subclasses it, so messages sent during creation still go to
// the system's own procedure. The user data must be set before the procedure is replaced, since
// ControlProc finds its object there.
void TControl::CreateHandle(HWND AParent, int AId, const wchar_t* AClass, DWORD AStyle, DWORD AExStyle) {
  const TRect& b = FDef.Bounds;
  FHandle = CreateWindowExW(AExStyle, AClass, L"", AStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, b.Left, b.Top,
                            b.Width, b.Height, AParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)),
                            GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) throw rtl::Exception(u"Cannot create the control " + FDef.Name);
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::ControlProc)));
}

LRESULT CALLBACK TControl::ControlProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  auto* self = reinterpret_cast<TControl*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(AWnd, AMsg, AW, AL);
  // The last message a window gets. The object is unlinked from the window before the message goes
  // on to the system procedure, and the null FHandle shows that the window is gone. The old
  // procedure is read first because self is not used after this point.
  if (AMsg == WM_NCDESTROY) {
    const WNDPROC old = self->FOldProc;
    SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    SetWindowLongPtrW(AWnd, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    return CallWindowProcW(old, AWnd, AMsg, AW, AL);
  }
  // An exception must not travel through the system code that called this procedure, so it is
  // reported here and the message counts as answered with 0.
  try {
    return self->WndProc(AMsg, AW, AL);
  } catch (...) {
    HandleCurrent(self);
    return 0;
  }
}

LRESULT TControl::WndProc(UINT AMsg, WPARAM AW, LPARAM AL) { return Inherited(AMsg, AW, AL); }

LRESULT TControl::Inherited(UINT AMsg, WPARAM AW, LPARAM AL) {
  return CallWindowProcW(FOldProc, FHandle, AMsg, AW, AL);
}

// ------------------------------------------------------------------- TButton

void TButton::Click() { CallEvent(OnClick, this); }

// Enter is handled here and calls Click directly. Space and the mouse are left to the system
// button, which reports them as BN_CLICKED to the form's WndProc, and that calls the same Click.
LRESULT TButton::WndProc(UINT AMsg, WPARAM AW, LPARAM AL) {
  switch (AMsg) {
  case WM_GETDLGCODE: {
    // Dialog navigation would turn Enter into IDOK for the window; the
    // focused button takes it itself instead.
    LRESULT code = Inherited(AMsg, AW, AL);
    // Dialog navigation passes the message it is asking about in AL, but AL can also be null when
    // the question is a general one.
    const auto* msg = reinterpret_cast<const MSG*>(AL);
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
  }
  case WM_KEYDOWN:
    if (AW == VK_RETURN) {
      // Bit 30 of AL is set when the key was already down, so holding Enter clicks once.
      if (!(AL & (1 << 30))) Click(); // not on auto-repeat
      return 0;
    }
    break;
  // The key press was used up above; the character made from it is dropped too, so that the system
  // button never sees it.
  case WM_CHAR:
    if (AW == u'\r') return 0;
    break;
  }
  return Inherited(AMsg, AW, AL);
}

// --------------------------------------------------------------------- TEdit

std::u16string TEdit::Text() const { return WindowText(Handle()); }

void TEdit::SetText(std::u16string_view AText) { SetWindowTextAll(Handle(), std::u16string(AText)); }

// ------------------------------------------------------------------ TStrings

void TStrings::Clear() {
  // FPending means that FText, not the window, holds the current text. Setting it with an empty
  // FText makes a following Add start from nothing instead of reading the old text back.
  FText.clear();
  FPending = true;
  if (FUpdateCount == 0) Flush();
}

// Outside BeginUpdate and EndUpdate each call reads the whole memo text and writes it back. Inside
// such a pair the text is read at most once and written once at the end, so many additions belong
// between the two.
void TStrings::Add(std::u16string_view S) {
  if (!FPending) {
    FText = WindowText(FMemo.Handle());
    FPending = true;
  }
  // Ends an unfinished last line first. With "a" in the memo, adding "b" gives "a", a line break,
  // "b" and a line break.
  if (!FText.empty() && FText.back() != u'\n') FText += u"\r\n";
  FText.append(S).append(u"\r\n");
  if (FUpdateCount == 0) Flush();
}

// Returns the buffered text while an update is open, so a caller sees its own additions before
// they reach the window.
std::u16string TStrings::Text() const { return FPending ? FText : WindowText(FMemo.Handle()); }

void TStrings::BeginUpdate() { ++FUpdateCount; }

// Calls may nest, and only the outermost one writes to the window. An extra call without a
// matching BeginUpdate is ignored, so the count never drops below 0.
void TStrings::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Flush();
}

void TStrings::Flush() {
  if (!FPending) return;
  FPending = false;
  SetWindowTextAll(FMemo.Handle(), FText);
  FText.clear();
  FText.shrink_to_fit();
}

// --------------------------------------------------------------------- TMemo

LRESULT TMemo::WndProc(UINT AMsg, WPARAM AW, LPARAM AL) {
  if (AMsg == WM_GETDLGCODE) {
    // A multi-line edit claims every key. Tab must move the focus on, and
    // Escape must not close the window, so those two go to the window's
    // navigation; Enter stays here and starts a new line.
    LRESULT code = Inherited(AMsg, AW, AL);
    const auto* msg = reinterpret_cast<const MSG*>(AL);
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
        (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE))
      code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return code;
  }
  return Inherited(AMsg, AW, AL);
}

// --------------------------------------------------------------------- TForm

TForm::TForm(TComponent* AOwner, std::u16string_view AClassName) : TComponent(AOwner), FClassName(AClassName) {}

// The order matters. Destroying the window first lets ControlProc see the last message of each
// child while the control objects still exist; the base class frees those afterwards. The fonts go
// after the windows that use them. The form also leaves the application's list, so that FormOf
// cannot return a dead object.
TForm::~TForm() {
  if (FHandle) DestroyWindow(FHandle);
  if (Application) {
    auto& forms = Application->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application->FMainForm == this) Application->FMainForm = nullptr;
  }
  if (FFont) DeleteObject(FFont);
  for (HFONT f : FControlFonts) DeleteObject(f);
}

template <class T>
void TForm::PublishField(std::u16string_view AName, std::u16string_view AClass, T*& AField) {
  // The binding keeps the address of the caller's pointer, not its value, and fills it when
  // LoadFromText reaches the control of that name. Fields must therefore be published before the
  // form is loaded.
  T** field = &AField;
  FFields.push_back({std::u16string(AName), std::u16string(AClass), [this, field](const TControlDef& ADef) {
                       // Constructed with new because std::make_unique has no access to a
                       // protected constructor. The component list takes ownership; the field and
                       // the returned pointer only refer to the control.
                       auto control = std::unique_ptr<T>(new T(this, ADef));
                       *field = control.get();
                       TControl* raw = control.get();
                       InsertComponent(std::move(control));
                       return raw;
                     }});
}

// The control classes' constructors are protected; the form makes them.
void TForm::Publish(std::u16string_view AName, TButton*& AField) { PublishField(AName, u"TButton", AField); }
void TForm::Publish(std::u16string_view AName, TEdit*& AField) { PublishField(AName, u"TEdit", AField); }
void TForm::Publish(std::u16string_view AName, TMemo*& AField) { PublishField(AName, u"TMemo", AField); }

// Compares names exactly, including case, and throws instead of returning an empty handler, so a
// misspelt name fails at load time and not at the first click.
const TNotifyEvent& TForm::Method(std::u16string_view AName, int ALine) const {
  for (const TMethodBinding& m : FMethods)
    if (m.Name == AName) return m.Call;
  throw EFormDefError(FSource + u" line " + rtl::Utf8ToUtf16(std::to_string(ALine)).value_or(u"") +
                      u": unknown handler " + std::u16string(AName) + u" (" + FClassName +
                      u" publishes no such method)");
}

// The resource is named after the form's class in upper case, and that name also stands for the
// source in error messages. Resource data has no terminator, so its length comes from
// SizeofResource. It stays mapped with the module and needs no release.
void TForm::Load() {
  std::u16string resource = FClassName;
  CharUpperBuffW(reinterpret_cast<wchar_t*>(resource.data()), static_cast<DWORD>(resource.size()));
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, W(resource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EFormDefError(u"The form definition resource " + resource + u" is missing");
  LoadFromText(std::string_view(static_cast<const char*>(data), SizeofResource(module, found)), resource);
}

// Names, classes and handlers are all checked before CreateHandle, so a faulty definition throws
// without a window having been made. The checks run both ways: each control needs a field, and
// each published field needs a control.
void TForm::LoadFromText(std::string_view AText, std::u16string_view ASource) {
  FSource = ASource;
  const TFormDef def = ParseFormDef(AText, ASource);
  auto fail = [&](int ALine, const std::u16string& AWhat) {
    throw EFormDefError(FSource + u" line " + rtl::Utf8ToUtf16(std::to_string(ALine)).value_or(u"") + u": " +
                        AWhat);
  };
  if (def.ClassName != FClassName) fail(1, u"the definition is of class " + def.ClassName + u", not " + FClassName);
  FName = def.Name;
  // Scaled before the controls are made, so positions, sizes and font heights are in screen pixels
  // from here on.
  FDef = ScaleFormDef(def, ScreenDpi());

  // Controls to fields, by name and class.
  for (const TControlDef& c : FDef.Controls) {
    auto field = std::find_if(FFields.begin(), FFields.end(), [&](const TFieldBinding& f) { return f.Name == c.Name; });
    if (field == FFields.end()) fail(c.Line, u"unknown control " + c.Name + u" (" + FClassName + u" has no such field)");
    if (field->ClassName != c.ClassName)
      fail(c.Line, u"control " + c.Name + u" is a " + c.ClassName + u" but the field is a " + field->ClassName);
    if (field->Bound) fail(c.Line, u"control " + c.Name + u" is defined twice");
    field->Bound = true;
    // Keeps FControls in the order of FDef.Controls. CreateHandle and Arrange rely on the same
    // index meaning the same control in both lists.
    FControls.push_back(field->Make(c));
  }
  for (const TFieldBinding& f : FFields)
    if (!f.Bound) fail(1, u"the definition has no control for the field " + f.Name);

  // Events to handlers, by name.
  if (!FDef.OnCreate.empty()) OnCreate = Method(FDef.OnCreate, FDef.OnCreateLine);
  // The cast is not checked at run time, so OnClick may be set only in the section of a button.
  for (TControl* c : FControls)
    if (!c->FDef.OnClick.empty()) static_cast<TButton*>(c)->OnClick = Method(c->FDef.OnClick, c->FDef.OnClickLine);

  // The form joins the application's list only once its window exists; from then on Dispatch can
  // find it and apply dialog navigation.
  CreateHandle();
  if (Application) Application->FForms.push_back(this);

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
  // A window class is registered once per process. A second form of the same class finds it here
  // and skips the registration.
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
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.lpszClassName = className.c_str();
    if (!RegisterClassExW(&wc)) throw rtl::Exception(u"Cannot register the window class of " + FClassName);
  }

  // WS_VISIBLE is left out, so the window stays hidden until Show.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (FDef.BorderIcons & biSystemMenu) style |= WS_SYSMENU;
  if (FDef.BorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
  if (FDef.BorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
  const DWORD exStyle = WS_EX_APPWINDOW;
  // The definition gives the client size, while CreateWindowExW wants the outer size, so the
  // rectangle is widened by caption and borders. Its left and top become negative, which is why
  // width and height are taken as differences.
  RECT r{0, 0, FDef.ClientWidth, FDef.ClientHeight};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  FHandle = CreateWindowExW(exStyle, className.c_str(), W(FDef.Caption), style, FDef.Left, FDef.Top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, instance, this);
  if (!FHandle) throw rtl::Exception(u"Cannot create the window " + FName);
  // The application icon, also for whoever asks the window (WM_GETICON).
  SendMessageW(FHandle, WM_SETICON, ICON_BIG, static_cast<LPARAM>(GetClassLongPtrW(FHandle, GCLP_HICON)));
  SendMessageW(FHandle, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(GetClassLongPtrW(FHandle, GCLP_HICONSM)));

  FFont = MakeFont(FDef.Font);
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    TControl* c = FControls[i];
    const TControlDef& d = c->FDef;
    const int id = kFirstControlId + static_cast<int>(i);
    if (d.ClassName == u"TButton") c->CreateHandle(FHandle, id, L"BUTTON", BS_PUSHBUTTON, 0);
    else if (d.ClassName == u"TEdit") c->CreateHandle(FHandle, id, L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    else // TMemo: word wrap (no ES_AUTOHSCROLL) and no scroll bars
      c->CreateHandle(FHandle, id, L"EDIT", ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                      WS_EX_CLIENTEDGE);
    HFONT font = FFont;
    if (!d.ParentFont) {
      font = MakeFont(d.Font);
      FControlFonts.push_back(font);
    }
    SendMessageW(c->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (d.ClassName != u"TButton") SendMessageW(c->Handle(), EM_LIMITTEXT, 0, 0); // no length limit
    if (d.ClassName == u"TMemo") {
      std::u16string text;
      // Every line ends with a line break, the last one too, which is the form TStrings::Add
      // leaves behind.
      for (const std::u16string& line : d.Lines) text.append(line).append(u"\r\n");
      SetWindowTextAll(c->Handle(), text);
    } else {
      SetWindowTextAll(c->Handle(), d.Text);
    }
    if (d.ClassName == u"TEdit") {
      // AutoSize: the field's height follows its font. The designed 23
      // pixels hold a 14-pixel line; the 9 for frame and margins scale.
      HDC dc = GetDC(c->Handle());
      HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRICW tm{};
      GetTextMetricsW(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(c->Handle(), dc);
      // At 144 pixels per inch Scale(9, 144, 96) rounds 13.5 up to 14, so a 21-pixel line gives a
      // field 35 pixels high.
      const int height = tm.tmHeight + Scale(9, FDef.PixelsPerInch, 96);
      // Arrange computes from FDef.Controls, so the new height must be stored there; set only in
      // the control's own definition, it would be lost at the next layout.
      FDef.Controls[i].Bounds.Height = height;
      c->FDef.Bounds.Height = height;
    }
  }

  // Tab order is the z-order of the children.
  std::vector<TControl*> order = FControls;
  // As unsigned, -1 becomes the largest value. Tab orders 2, -1, 0, -1 sort to 0, 2 and then the
  // two -1 controls, which keep their creation order because the sort is stable.
  std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
    const unsigned ta = static_cast<unsigned>(a->FDef.TabOrder), tb = static_cast<unsigned>(b->FDef.TabOrder);
    return ta < tb; // -1 sorts last
  });
  // Each control is placed directly behind the previous one, so the z-order ends up equal to the
  // sorted order.
  HWND after = HWND_TOP;
  for (TControl* c : order) {
    SetWindowPos(c->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = c->Handle();
  }
  Arrange();
}

// Runs once at creation and again on each WM_SIZE that is not a minimize. A client rectangle
// starts at 0, 0, so right and bottom are its width and height.
void TForm::Arrange() {
  RECT client;
  if (!FHandle || !GetClientRect(FHandle, &client)) return;
  const std::vector<TRect> rects = ArrangeControls(FDef, client.right, client.bottom);
  // Moves the controls in one step. DeferWindowPos returns null when it fails, and the batch is
  // then lost: the remaining controls are skipped, EndDeferWindowPos must not be called, and the
  // controls keep their places.
  HDWP batch = BeginDeferWindowPos(static_cast<int>(FControls.size()));
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    const TRect& r = rects[i];
    if (batch)
      batch = DeferWindowPos(batch, FControls[i]->Handle(), nullptr, r.Left, r.Top, r.Width, r.Height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (batch) EndDeferWindowPos(batch);
}

// Centring happens only on the first call, so a form shown again stays where the user moved it.
void TForm::Show(int ACmdShow) {
  if (!FShown && FDef.Position != TPosition::poDesigned) {
    // Centred on the primary screen by the outer size, each coordinate
    // halved with the remainder dropped, never above or left of the desktop.
    RECT r;
    GetWindowRect(FHandle, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // On a screen 1920 wide, a window 401 wide goes to 1519 / 2 = 759. One 2000 wide would give
    // -40 and is held at the left edge of the desktop instead.
    const int left = std::max((GetSystemMetrics(SM_CXSCREEN) - w) / 2, GetSystemMetrics(SM_XVIRTUALSCREEN));
    const int top = std::max((GetSystemMetrics(SM_CYSCREEN) - h) / 2, GetSystemMetrics(SM_YVIRTUALSCREEN));
    SetWindowPos(FHandle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FShown = true;
  ShowWindow(FHandle, ACmdShow);
  KeepShowState(ACmdShow);
  UpdateWindow(FHandle);
}

// ACmdShow must ask for a visible state, since a window found hidden here is shown.
void TForm::KeepShowState(int ACmdShow) {
  // On Windows the first ShowWindow of a process whose starter set
  // STARTF_USESHOWWINDOW takes the starter's value in place of ours (Wine
  // does not); a starter's 0 would leave the window hidden, with no
  // taskbar button. So insist once on the state asked for.
  const bool wantMax = ACmdShow == SW_SHOWMAXIMIZED || ACmdShow == SW_MAXIMIZE;
  const bool wantMin = ACmdShow == SW_SHOWMINNOACTIVE || ACmdShow == SW_SHOWMINIMIZED || ACmdShow == SW_MINIMIZE;
  if (!IsWindowVisible(FHandle) || wantMax != (IsZoomed(FHandle) != FALSE) ||
      wantMin != (IsIconic(FHandle) != FALSE))
    ShowWindow(FHandle, wantMax || wantMin ? ACmdShow : SW_RESTORE);
}

TControl* TForm::FindControl(HWND AWnd) const {
  for (TControl* c : FControls)
    if (c->Handle() == AWnd) return c;
  return nullptr;
}

// Keeps the earlier value when the focus is outside this form, so the last control used here is
// remembered.
void TForm::SaveFocus() {
  HWND focus = GetFocus();
  if (focus && IsChild(FHandle, focus)) FFocused = focus;
}

void TForm::RestoreFocus() {
  // The remembered window may have been destroyed since, so it is checked before use.
  HWND target = (FFocused && IsWindow(FFocused) && IsChild(FHandle, FFocused)) ? FFocused : nullptr;
  // With no active control named, the first in the tab order takes it.
  if (!target) target = GetNextDlgTabItem(FHandle, nullptr, FALSE);
  if (target) SetFocus(target);
}

LRESULT CALLBACK TForm::FormProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  // Arrives before CreateWindowExW returns. FHandle is set here because WndProc already needs it
  // for the messages sent during creation. Messages that come even earlier find no object and get
  // the default treatment.
  if (AMsg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(AL);
    SetWindowLongPtrW(AWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<TForm*>(cs->lpCreateParams)->FHandle = AWnd;
  }
  auto* self = reinterpret_cast<TForm*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(AWnd, AMsg, AW, AL);
  if (AMsg == WM_NCDESTROY) {
    SetWindowLongPtrW(AWnd, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    return DefWindowProcW(AWnd, AMsg, AW, AL);
  }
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
    // BN_CLICKED is 0, the same as the high word of a command from dialog navigation; a non-zero
    // AL, the control's handle, tells the two apart.
    if (HIWORD(AW) == BN_CLICKED && AL) {
      if (auto* button = dynamic_cast<TButton*>(FindControl(reinterpret_cast<HWND>(AL)))) button->Click();
      return 0;
    }
    // IDOK and IDCANCEL from dialog navigation (Enter or Escape in a field):
    // no button is the default or the cancel button, so they do nothing.
    if (AL == 0 && (LOWORD(AW) == IDOK || LOWORD(AW) == IDCANCEL)) return 0;
    break;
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
  case WM_ACTIVATE:
    if (LOWORD(AW) == WA_INACTIVE) SaveFocus();
    else if (!HIWORD(AW)) RestoreFocus();
    return 0;
  case WM_SETFOCUS:
    RestoreFocus();
    return 0;
  case WM_SIZE:
    // A minimized window has an empty client area, and arranging for it would squeeze the
    // controls.
    if (AW != SIZE_MINIMIZED) Arrange();
    return 0;
  case WM_ERASEBKGND: {
    RECT r;
    GetClientRect(FHandle, &r);
    // The brush belongs to the system and must not be deleted. Returning 1 says that the
    // background is done.
    FillRect(reinterpret_cast<HDC>(AW), &r, GetSysColorBrush(FDef.Color));
    return 1;
  }
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(FFont);
  case WM_DESTROY:
    // Closing the main form ends the program: the quit message makes Run or ProcessMessages stop.
    if (Application && Application->MainForm() == this) Application->Terminate();
    return 0;
  case WM_ENDSESSION:
    // AW is zero when the end of the session was called off, and the program then goes on.
    if (AW && Application && Application->MainForm() == this) Application->EndSession();
    return 0;
  }
  return DefWindowProcW(FHandle, AMsg, AW, AL);
}

// -------------------------------------------------------------- TApplication

std::u16string ModulePath(HMODULE AModule) {
  // A path of 300 characters fills the first buffer of 260, so the size doubles to 520 and the
  // second call fits. The upper limit on the size keeps the loop from growing forever; a failed
  // call gives an empty path.
  std::u16string path(260, u'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(AModule, reinterpret_cast<wchar_t*>(path.data()), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A full buffer may mean a cut path: grow until the path fits.
    if (n < path.size() - 1 || path.size() >= 32768 * 2) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Takes the file name up to its first dot and lowers everything after the first letter, so
// "C:\BIN\SAMPLE.EXE" gives "Sample". The first letter keeps its case.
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

// Only maximized and minimized-without-activation are taken over from the starter. Anything else,
// a request to hide included, gives a normal window, so the main form never starts invisible.
int MainFormShowCommand(int AStartupCmd) {
  switch (AStartupCmd) {
  case SW_SHOWMAXIMIZED: return SW_SHOWMAXIMIZED;
  case SW_SHOWMINNOACTIVE: return SW_SHOWMINNOACTIVE;
  default: return SW_SHOWNORMAL;
  }
}

TApplication::TApplication() : TComponent(nullptr), FTitle(TitleFromPath(ModulePath(nullptr))) {}

TApplication::~TApplication() {
  // The forms go while this object is whole: they unregister themselves.
  FMainForm = nullptr;
  DestroyComponents();
}

// Records the address for ShowFatal. Initialize and Run pass their own caller's address, since the
// default here would point into them and not into the start-up code.
FORMS_NOINLINE void TApplication::NoteStep(std::u16string_view AStep, const void* AAddress) {
  g_StepAddress = AAddress ? AAddress : FORMS_CALLER();
  if (StartupProbe) StartupProbe(AStep);
}

FORMS_NOINLINE void TApplication::Initialize() { NoteStep(u"Initialize", FORMS_CALLER()); }

// The first form adopted becomes the main form, so the order of creation decides which window Run
// shows and whose closing ends the program.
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
  // FTerminated is tested as well because a handler may call ProcessMessages, which can remove the
  // quit message itself; waiting in GetMessageW after that would block.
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

// Lets a long-running handler keep the windows alive. False means that the program is ending and
// the caller should stop its work.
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
  // std::exit does not unwind the stack, so the application object held by RunProgram is not
  // destroyed; the forms are therefore freed here explicitly.
  DestroyComponents();
  std::exit(0);
}

void TApplication::HandleException(TObject* /*Sender*/) {
  // A control that still holds the mouse, such as a button being pressed, would keep the clicks
  // meant for the message box.
  if (GetCapture()) ReleaseCapture();
  try {
    // Rethrows the exception being handled in order to sort it by type, so this may be called only
    // while one is being handled; otherwise the bare throw ends the process.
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
  if (!owner && FMainForm && FMainForm->Handle() && IsWindowVisible(FMainForm->Handle()))
    owner = FMainForm->Handle();
  // The box takes the focus, so the earlier window gets it back afterwards, provided that it still
  // exists and is visible.
  HWND focus = GetFocus();
  MessageBoxW(owner, W(text), W(FTitle), MB_OK | MB_ICONSTOP);
  if (focus && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
}

// ----------------------------------------------------------------- RunProgram

namespace {

// E is null for an exception that is not a std::exception. The address is that of the last
// start-up step noted, not the place of the throw.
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

// Returns 0 after a normal run and 1 when an exception gets past AMain, such as an EFormDefError
// from loading a form.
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
  // The forms are destroyed here while Application still points to the object, because their
  // destructors remove them from its list.
  app.reset();
  Application = nullptr;
  return code;
}

} // namespace forms
