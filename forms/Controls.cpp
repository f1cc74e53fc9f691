/*
 * Wraps native button and edit windows as control objects. CreateHandle makes the window from the
 * class table's row for the control's kind, ties the object to it and replaces its window
 * procedure with ControlProc. Messages then pass from ControlProc to the virtual WndProc and,
 * where a class does not answer them itself, through Inherited to the original procedure. The
 * window holds the text, except that TStrings keeps a pending copy between a change and its flush.
 */
#include "forms/Controls.h"

#include <algorithm>

#include "forms/Application.h"
#include "forms/Form.h"
#include "rtl/Exception.h"

namespace forms {

namespace {

std::u16string WindowText(HWND AWnd) {
  // WM_GETTEXT works across processes and on edits of any length.
  const LRESULT length = SendMessageW(AWnd, WM_GETTEXTLENGTH, 0, 0);
  // The reported length leaves out the closing null, but the size given to WM_GETTEXT includes it:
  // "abc" needs 4 and the answer is 3. The reported length may also be larger than the real text,
  // so the final size comes from the answer.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT got = SendMessageW(AWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
  return text;
}

void SetWindowTextAll(HWND AWnd, const std::u16string& AText) {
  SendMessageW(AWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(W(AText)));
}

} // namespace

// ------------------------------------------------------------- TControlClass

template <class T>
std::unique_ptr<TControl> TControlClass::New(TForm* AForm, TControlDef& ADef) {
  // The control classes' constructors are protected: only a form makes
  // controls, through this table.
  return std::unique_ptr<TControl>(new T(AForm, ADef));
}

const TControlClass& TControlClass::Of(TControlKind AKind) {
  // In the order of TControlKind.
  static const TControlClass classes[] = {
      {L"BUTTON", BS_PUSHBUTTON, 0, false, false, &New<TButton>},
      {L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, true, true, &New<TEdit>},
      // Word wrap (no ES_AUTOHSCROLL) and no scroll bars.
      {L"EDIT", ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE, true, false, &New<TMemo>},
  };
  return classes[static_cast<std::size_t>(AKind)];
}

// ------------------------------------------------------------------ TControl

TControl::TControl(TForm* AForm, TControlDef& ADef) : TComponent(AForm), FForm(AForm), FDef(ADef) { FName = ADef.Name; }

void TControl::CreateHandle(HWND AParent, int AId, HFONT AFont) {
  const TControlClass& cls = TControlClass::Of(FDef.Kind);
  const TRect& b = FDef.Bounds;
  FHandle = CreateWindowExW(cls.ExStyle, cls.WindowClass, L"", cls.Style | WS_CHILD | WS_VISIBLE | WS_TABSTOP, b.Left,
                            b.Top, b.Width, b.Height, AParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)),
                            GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) throw rtl::Exception(u"Cannot create the control " + FDef.Name);
  // The pointer goes in before the procedure is swapped, because ControlProc finds its object
  // there. Without it, messages would go to DefWindowProcW and miss the button's or edit's own
  // behaviour.
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::ControlProc)));

  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(AFont), FALSE);
  // Zero means the largest limit the edit supports, in place of its smaller default for typed
  // text.
  if (cls.Unlimited) SendMessageW(FHandle, EM_LIMITTEXT, 0, 0);
  if (ControlKindDef(FDef.Kind).TakesLines) {
    std::u16string text;
    // Every line gets a CRLF, the last one too, which is the form TStrings::Add keeps: "a" and "b"
    // give "a\r\nb\r\n".
    for (const std::u16string& line : FDef.Lines) text.append(line).append(u"\r\n");
    SetWindowTextAll(FHandle, text);
  } else {
    SetWindowTextAll(FHandle, FDef.Text);
  }
  if (cls.AutoSize) {
    // The designed 23 pixels of a field hold a 14-pixel line; the 9 for
    // frame and margins scale.
    HDC dc = GetDC(FHandle);
    // A DC from GetDC does not carry the font set by WM_SETFONT, so the font is selected for
    // measuring and the old one restored before the release.
    HGDIOBJ old = SelectObject(dc, AFont);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(FHandle, dc);
    // Only the height in FDef changes; no call here resizes the window.
    FDef.Bounds.Height = tm.tmHeight + Scale(9, FForm->Definition().PixelsPerInch, 96);
  }
}

LRESULT CALLBACK TControl::ControlProc(HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) {
  auto* self = reinterpret_cast<TControl*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(AWnd, AMsg, AW, AL);
  // This is the last message a window gets. The old procedure and an empty user pointer are put
  // back first, and FHandle is cleared so that the object does not keep a dead handle; WndProc
  // never sees this message.
  if (AMsg == WM_NCDESTROY) {
    const WNDPROC old = self->FOldProc;
    SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    SetWindowLongPtrW(AWnd, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    return CallWindowProcW(old, AWnd, AMsg, AW, AL);
  }
  try {
    return self->WndProc(AMsg, AW, AL);
  } catch (...) {
    HandleCurrent(self);
    return 0;
  }
}

LRESULT TControl::WndProc(UINT AMsg, WPARAM AW, LPARAM AL) { return Inherited(AMsg, AW, AL); }

LRESULT TControl::Inherited(UINT AMsg, WPARAM AW, LPARAM AL) {
  // The stored procedure may be a special handle instead of a plain address, so it has to go
  // through CallWindowProcW.
  return CallWindowProcW(FOldProc, FHandle, AMsg, AW, AL);
}

// ------------------------------------------------------------------- TButton

void TButton::Click() { CallEvent(OnClick, this); }

LRESULT TButton::WndProc(UINT AMsg, WPARAM AW, LPARAM AL) {
  switch (AMsg) {
  case WM_GETDLGCODE: {
    // Dialog navigation would turn Enter into IDOK for the window; the
    // focused button takes it itself instead.
    LRESULT code = Inherited(AMsg, AW, AL);
    const auto* msg = reinterpret_cast<const MSG*>(AL);
    // AL is null when the query is not about a particular message. For an Enter press, the added
    // flag makes IsDialogMessageW deliver the key here, to the WM_KEYDOWN case below.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
  }
  case WM_KEYDOWN:
    if (AW == VK_RETURN) {
      // Bit 30 tells that the key was already down, so holding Enter clicks once.
      if (!(AL & (1 << 30))) Click(); // not on auto-repeat
      return 0;
    }
    break;
  case WM_CHAR:
    // TranslateMessage also makes a character from the Enter press; it is dropped because the key
    // press has already been handled.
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
  FText.clear();
  // The empty text counts as pending, so an Add before the flush builds on it and does not read
  // the old text back from the window.
  FPending = true;
  if (FUpdateCount == 0) Flush();
}

void TStrings::Add(std::u16string_view S) {
  // The first change after a flush starts from what the window shows, including what the user
  // typed; later ones build on FText.
  if (!FPending) {
    FText = WindowText(FMemo.Handle());
    FPending = true;
  }
  // Text that the user left without a line end gets one first: "a" plus Add of "b" gives
  // "a\r\nb\r\n", not "ab\r\n".
  if (!FText.empty() && FText.back() != u'\n') FText += u"\r\n";
  FText.append(S).append(u"\r\n");
  if (FUpdateCount == 0) Flush();
}

std::u16string TStrings::Text() const { return FPending ? FText : WindowText(FMemo.Handle()); }

// Calls nest. While the count is above zero, Clear and Add change only FText, and the outermost
// EndUpdate writes everything with one WM_SETTEXT.
void TStrings::BeginUpdate() { ++FUpdateCount; }

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate does nothing, so the count cannot go negative.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Flush();
}

void TStrings::Flush() {
  if (!FPending) return;
  // Cleared before the write, so a Text call made while it runs reads the window.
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
    // VK_TAB and VK_ESCAPE have the same values as the characters Tab (9) and Escape (27), so one
    // test serves both the key code and the character. All three flags are removed, as any one
    // left would still claim the key.
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
        (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE))
      code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return code;
  }
  return Inherited(AMsg, AW, AL);
}

} // namespace forms
