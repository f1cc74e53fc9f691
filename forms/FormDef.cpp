/*
 * Reads the text of a form definition, scales it to a screen resolution and computes where its
 * controls go. The reader takes one line at a time: a heading selects the form or a new control,
 * and each setting after it is split into typed items and applied to what is selected, where the
 * expected kind of value is checked. Anything it does not accept throws EFormDefError with the
 * source and line. Scaling returns a changed copy and arranging only reads, so both can be
 * repeated; arranging expects the definition and the client size in the same pixels.
 */
#include "forms/FormDef.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "rtl/Utf.h"

namespace forms {

namespace {

// In the order of TControlKind.
constexpr TControlKindDef kControlKinds[] = {
    {TControlKind::ckButton, u"TButton", "Caption", false, true},
    {TControlKind::ckEdit, u"TEdit", "Text", false, false},
    {TControlKind::ckMemo, u"TMemo", {}, true, false},
};
// ControlKindDef uses the kind as an index, so a row out of place stops the build here.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kControlKinds); ++i)
    if (static_cast<std::size_t>(kControlKinds[i].Kind) != i) return false;
  return true;
}());

} // namespace

const TControlKindDef* FindControlKind(std::u16string_view AClassName) {
  for (const TControlKindDef& k : kControlKinds)
    if (k.ClassName == AClassName) return &k;
  return nullptr;
}

// Plain indexing: AKind must have a row in the table.
const TControlKindDef& ControlKindDef(TControlKind AKind) { return kControlKinds[static_cast<std::size_t>(AKind)]; }

namespace {

// One item of a value: a number, a quoted text or a name.
struct TItem {
  enum Kind { Number, Text, Name } kind;
  long long number = 0;
  std::u16string text; // the text, or the name
};

// One Name = value line. items is empty when nothing follows the '='.
struct TSetting {
  std::string name;
  std::vector<TItem> items;
  int line;
};

// Keeps only views of the text and the source name, so both must outlive the reader.
class TReader {
public:
  TReader(std::string_view AText, std::u16string_view ASource) : FText(AText), FSource(ASource) {}

  [[noreturn]] void Fail(int ALine, std::string_view AWhat) const {
    std::u16string msg(FSource);
    msg += u" line ";
    msg += rtl::Utf8ToUtf16(std::to_string(ALine)).value_or(u"");
    msg += u": ";
    msg += rtl::Utf8ToUtf16(AWhat).value_or(u"?");
    throw EFormDefError(msg);
  }

  TFormDef Read();

private:
  // ASCII letters are compared directly, so the result does not depend on the locale, and names
  // consist of ASCII alone.
  static bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

  std::vector<TItem> ParseValue(std::string_view AValue, int ALine) const;
  void ApplyForm(TFormDef& AForm, const TSetting& ASetting) const;
  void ApplyControl(TControlDef& AControl, const TSetting& ASetting) const;
  bool ApplyFont(TFontDef& AFont, const TSetting& ASetting) const;

  long long Int(const TSetting& ASetting) const;
  std::u16string Text(const TSetting& ASetting) const;
  std::u16string Name(const TSetting& ASetting) const;
  bool Bool(const TSetting& ASetting) const;
  // The value of the one name in ASetting, looked up in AConsts (name,
  // value); an unknown name is an error.
  template <class T>
  T Const(const TSetting& ASetting, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const;
  // The values of the names in ASetting, each looked up in AConsts, or-ed
  // together; no names give T{}.
  template <class T>
  T Set(const TSetting& ASetting, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const;

  std::string_view FText;
  std::u16string_view FSource;
};

// A blank value yields no items. Otherwise items are separated by commas: 12, "a", akLeft gives a
// Number, a Text and a Name.
std::vector<TItem> TReader::ParseValue(std::string_view AValue, int ALine) const {
  std::vector<TItem> items;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < AValue.size() && (AValue[i] == ' ' || AValue[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i == AValue.size()) return items;
  for (;;) {
    skipBlanks();
    // Reached only after a comma, since a blank value has already returned.
    if (i == AValue.size()) Fail(ALine, "value expected after ','");
    TItem item{TItem::Number, 0, {}};
    if (AValue[i] == '"') {
      std::string bytes;
      for (++i;; ++i) {
        if (i == AValue.size()) Fail(ALine, "unterminated text");
        if (AValue[i] == '"') {
          // Two quotes in a row stand for one quote in the text, so "a""b" reads as a"b.
          if (i + 1 < AValue.size() && AValue[i + 1] == '"') {
            bytes += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        bytes += AValue[i];
      }
      // Decoded only when complete, because a character may take several bytes.
      auto text = rtl::Utf8ToUtf16(bytes);
      if (!text) Fail(ALine, "text is not UTF-8");
      item.kind = TItem::Text;
      item.text = std::move(*text);
    } else if (AValue[i] == '-' || (AValue[i] >= '0' && AValue[i] <= '9')) {
      const std::size_t start = i;
      if (AValue[i] == '-') ++i;
      if (i == AValue.size() || AValue[i] < '0' || AValue[i] > '9') Fail(ALine, "digit expected");
      while (i < AValue.size() && AValue[i] >= '0' && AValue[i] <= '9') ++i;
      if (i - start > 10) Fail(ALine, "number out of range");
      // strtoll needs a terminated string, which a view into the line is not.
      item.number = std::strtoll(std::string(AValue.substr(start, i - start)).c_str(), nullptr, 10);
      if (item.number < -2147483647LL || item.number > 2147483647LL) Fail(ALine, "number out of range");
    } else if (IsNameStart(AValue[i])) {
      const std::size_t start = i;
      while (i < AValue.size() && IsNameChar(AValue[i])) ++i;
      item.kind = TItem::Name;
      // The conversion cannot fail, as a name holds only ASCII characters.
      item.text = *rtl::Utf8ToUtf16(AValue.substr(start, i - start));
    } else {
      Fail(ALine, "value expected");
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (i == AValue.size()) return items;
    if (AValue[i] != ',') Fail(ALine, "',' or end of line expected");
    ++i;
  }
}

// ParseValue lets no number beyond plus or minus 2147483647 through, so callers may cast the
// result to int without loss.
long long TReader::Int(const TSetting& ASetting) const {
  if (ASetting.items.size() != 1 || ASetting.items[0].kind != TItem::Number)
    Fail(ASetting.line, ASetting.name + ": integer expected");
  return ASetting.items[0].number;
}

std::u16string TReader::Text(const TSetting& ASetting) const {
  if (ASetting.items.size() != 1 || ASetting.items[0].kind != TItem::Text)
    Fail(ASetting.line, ASetting.name + ": quoted text expected");
  return ASetting.items[0].text;
}

std::u16string TReader::Name(const TSetting& ASetting) const {
  if (ASetting.items.size() != 1 || ASetting.items[0].kind != TItem::Name)
    Fail(ASetting.line, ASetting.name + ": name expected");
  return ASetting.items[0].text;
}

// Only the bare names false and true pass; 1 or a quoted "true" is refused.
bool TReader::Bool(const TSetting& ASetting) const {
  return Const<bool>(ASetting, {{u"false", false}, {u"true", true}});
}

template <class T>
T TReader::Const(const TSetting& ASetting, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const {
  const std::u16string name = Name(ASetting);
  for (const auto& [n, value] : AConsts)
    if (name == n) return value;
  Fail(ASetting.line, ASetting.name + ": unknown value " + rtl::Utf16ToUtf8(name));
}

template <class T>
T TReader::Set(const TSetting& ASetting, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const {
  // Starting from nothing, an empty value clears the set instead of keeping an earlier one: a bare
  // Anchors = leaves no anchor. Repeating a name changes nothing, as the values are or-ed.
  T result{};
  for (const TItem& item : ASetting.items) {
    if (item.kind != TItem::Name) Fail(ASetting.line, ASetting.name + ": names expected");
    bool known = false;
    for (const auto& [n, value] : AConsts)
      if (item.text == n) {
        result |= value;
        known = true;
      }
    if (!known) Fail(ASetting.line, ASetting.name + ": unknown value " + rtl::Utf16ToUtf8(item.text));
  }
  return result;
}

// False means that the name is no font property and nothing was changed; the callers then report
// it as unknown. A bad value of a known property throws instead.
bool TReader::ApplyFont(TFontDef& AFont, const TSetting& ASetting) const {
  if (ASetting.name == "Font.Name") AFont.Name = Text(ASetting);
  else if (ASetting.name == "Font.Height") AFont.Height = static_cast<int>(Int(ASetting));
  else if (ASetting.name == "Font.Charset")
    AFont.Charset = Const<int>(ASetting, {{u"DEFAULT_CHARSET", 1}, {u"ANSI_CHARSET", 0}});
  else if (ASetting.name == "Font.Color")
    AFont.Color = Const<int>(ASetting, {{u"clWindowText", clWindowText}, {u"clBtnText", clBtnText}});
  else if (ASetting.name == "Font.Style")
    AFont.Style = Set<unsigned>(
        ASetting,
        {{u"fsBold", fsBold}, {u"fsItalic", fsItalic}, {u"fsUnderline", fsUnderline}, {u"fsStrikeOut", fsStrikeOut}});
  else return false;
  return true;
}

const std::initializer_list<std::pair<const char16_t*, int>> kColors = {{u"clBtnFace", clBtnFace},
                                                                        {u"clWindow", clWindow}};

void TReader::ApplyForm(TFormDef& AForm, const TSetting& ASetting) const {
  const std::string& n = ASetting.name;
  if (n == "Caption") AForm.Caption = Text(ASetting);
  else if (n == "ClientWidth") AForm.ClientWidth = static_cast<int>(Int(ASetting));
  else if (n == "ClientHeight") AForm.ClientHeight = static_cast<int>(Int(ASetting));
  else if (n == "DesignSize") {
    const std::vector<TItem>& items = ASetting.items;
    if (items.size() != 2 || items[0].kind != TItem::Number || items[1].kind != TItem::Number)
      Fail(ASetting.line, "DesignSize: width, height expected");
    AForm.DesignWidth = static_cast<int>(items[0].number);
    AForm.DesignHeight = static_cast<int>(items[1].number);
  } else if (n == "Left") AForm.Left = static_cast<int>(Int(ASetting));
  else if (n == "Top") AForm.Top = static_cast<int>(Int(ASetting));
  else if (n == "Position")
    AForm.Position = Const<TPosition>(ASetting, {{u"poDesigned", TPosition::poDesigned},
                                                 {u"poScreenCenter", TPosition::poScreenCenter},
                                                 {u"poMainFormCenter", TPosition::poMainFormCenter}});
  else if (n == "BorderIcons")
    AForm.BorderIcons = Set<unsigned>(
        ASetting, {{u"biSystemMenu", biSystemMenu}, {u"biMinimize", biMinimize}, {u"biMaximize", biMaximize}});
  else if (n == "Color") AForm.Color = Const<int>(ASetting, kColors);
  else if (n == "OldCreateOrder") {
    AForm.OldCreateOrder = Bool(ASetting);
    // Only the new order is built: OnCreate once every control exists.
    if (AForm.OldCreateOrder) Fail(ASetting.line, "OldCreateOrder: only false is supported");
  } else if (n == "PixelsPerInch") {
    AForm.PixelsPerInch = static_cast<int>(Int(ASetting));
    // ScaleFormDef divides by this value, so zero must not get through.
    if (AForm.PixelsPerInch <= 0) Fail(ASetting.line, "PixelsPerInch: must be positive");
  } else if (n == "TextHeight") AForm.TextHeight = static_cast<int>(Int(ASetting));
  else if (n == "OnCreate") {
    AForm.OnCreate = Name(ASetting);
    // The handler is looked up after parsing, so its line is kept for the error message.
    AForm.OnCreateLine = ASetting.line;
  } else if (!ApplyFont(AForm.Font, ASetting))
    Fail(ASetting.line, "unknown property " + n + " of " + rtl::Utf16ToUtf8(AForm.ClassName));
}

// The control's kind, fixed by its heading, decides which properties exist: Text is accepted for a
// TEdit and is an unknown property for a TMemo, whose content comes from Lines.
void TReader::ApplyControl(TControlDef& AControl, const TSetting& ASetting) const {
  const std::string& n = ASetting.name;
  const TControlKindDef& kind = ControlKindDef(AControl.Kind);
  if (n == "Left") AControl.Bounds.Left = static_cast<int>(Int(ASetting));
  else if (n == "Top") AControl.Bounds.Top = static_cast<int>(Int(ASetting));
  else if (n == "Width") AControl.Bounds.Width = static_cast<int>(Int(ASetting));
  else if (n == "Height") AControl.Bounds.Height = static_cast<int>(Int(ASetting));
  else if (n == "Align")
    AControl.Align = Const<TAlign>(ASetting, {{u"alNone", TAlign::alNone},
                                              {u"alTop", TAlign::alTop},
                                              {u"alBottom", TAlign::alBottom},
                                              {u"alClient", TAlign::alClient}});
  else if (n == "Anchors")
    AControl.Anchors = Set<unsigned>(
        ASetting, {{u"akLeft", akLeft}, {u"akTop", akTop}, {u"akRight", akRight}, {u"akBottom", akBottom}});
  else if (n == "TabOrder") {
    AControl.TabOrder = static_cast<int>(Int(ASetting));
    // Negative values are left to mean no tab order; the check for equal orders in Read skips
    // them.
    if (AControl.TabOrder < 0) Fail(ASetting.line, "TabOrder: must not be negative");
  } else if (n == "ParentFont") AControl.ParentFont = Bool(ASetting);
  else if (!kind.TextProperty.empty() && n == kind.TextProperty) AControl.Text = Text(ASetting);
  else if (n == "Lines" && kind.TakesLines) {
    AControl.Lines.clear();
    for (const TItem& item : ASetting.items) {
      if (item.kind != TItem::Text) Fail(ASetting.line, "Lines: quoted texts expected");
      AControl.Lines.push_back(item.text);
    }
  } else if (n == "OnClick" && kind.TakesOnClick) {
    AControl.OnClick = Name(ASetting);
    AControl.OnClickLine = ASetting.line;
  } else if (!ApplyFont(AControl.Font, ASetting))
    Fail(ASetting.line, "unknown property " + n + " of " + rtl::Utf16ToUtf8(kind.ClassName));
}

// control is null until the first control heading, so settings up to there go to the form. A
// heading also starts a new list of seen names, which lets the form and each control have their
// own Left or Caption.
TFormDef TReader::Read() {
  TFormDef form;
  bool haveForm = false;
  TControlDef* control = nullptr;
  std::vector<std::string> seen; // property names of the current section
  int line = 0;
  std::size_t pos = 0;
  // Skips a UTF-8 byte order mark, which would otherwise hide the first heading.
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < FText.size()) {
    std::size_t end = FText.find('\n', pos);
    if (end == std::string_view::npos) end = FText.size();
    std::string_view raw = FText.substr(pos, end - pos);
    // After a last line without a line break this is one past the size, which ends the loop.
    pos = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
    // Only a # at the start of a line makes a comment; after a setting it belongs to the value.
    if (raw.empty() || raw.front() == '#') continue;

    if (raw.front() == '[') {
      // [Name: Class]
      if (raw.back() != ']') Fail(line, "']' expected");
      // A lone [ failed the test above, so both brackets are there and the size minus 2 cannot
      // wrap around.
      std::string_view inner = raw.substr(1, raw.size() - 2);
      const std::size_t colon = inner.find(':');
      if (colon == std::string_view::npos) Fail(line, "[Name: Class] expected");
      auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
      };
      const std::string_view name = trim(inner.substr(0, colon)), cls = trim(inner.substr(colon + 1));
      auto isName = [](std::string_view s) {
        return !s.empty() && IsNameStart(s.front()) && std::all_of(s.begin(), s.end(), IsNameChar);
      };
      if (!isName(name) || !isName(cls)) Fail(line, "[Name: Class] expected");
      const std::u16string uname = *rtl::Utf8ToUtf16(name), ucls = *rtl::Utf8ToUtf16(cls);
      seen.clear();
      if (!haveForm) {
        form.Name = uname;
        form.ClassName = ucls;
        haveForm = true;
        continue;
      }
      const TControlKindDef* kind = FindControlKind(ucls);
      if (!kind) Fail(line, "unknown control class " + std::string(cls));
      // Names are unique over the form and all controls, since TForm binds its fields by name.
      if (uname == form.Name || std::any_of(form.Controls.begin(), form.Controls.end(),
                                            [&](const TControlDef& c) { return c.Name == uname; }))
        Fail(line, "duplicate name " + std::string(name));
      TControlDef& c = form.Controls.emplace_back();
      c.Name = uname;
      c.Kind = kind->Kind;
      c.Line = line;
      // Points into form.Controls, which may move its elements when it grows. The emplace_back
      // above is followed by this assignment before the pointer is used again.
      control = &c;
      continue;
    }

    if (!haveForm) Fail(line, "a [Name: Class] section must come first");
    // The first = splits the line, so a quoted text may contain more of them.
    const std::size_t eq = raw.find('=');
    if (eq == std::string_view::npos) Fail(line, "Name = value expected");
    std::string_view key = raw.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    if (key.empty() || !IsNameStart(key.front()) ||
        !std::all_of(key.begin(), key.end(), [](char c) { return IsNameChar(c) || c == '.'; }))
      Fail(line, "property name expected");
    TSetting s{std::string(key), ParseValue(raw.substr(eq + 1), line), line};
    // A property given twice in a section is an error rather than a silent override.
    if (std::find(seen.begin(), seen.end(), s.name) != seen.end()) Fail(line, "duplicate property " + s.name);
    seen.push_back(s.name);
    if (control) ApplyControl(*control, s);
    else ApplyForm(form, s);
  }
  if (!haveForm) Fail(line, "no [Name: Class] section");
  // Without DesignSize the client size counts as the design size, so at that size nothing is
  // shifted or stretched.
  if (form.DesignWidth == 0 && form.DesignHeight == 0) {
    form.DesignWidth = form.ClientWidth;
    form.DesignHeight = form.ClientHeight;
  }
  // Distinct tab orders, so that the cycle is well defined.
  for (std::size_t i = 0; i < form.Controls.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (form.Controls[i].TabOrder >= 0 && form.Controls[i].TabOrder == form.Controls[j].TabOrder)
        Fail(form.Controls[i].Line, "TabOrder: same as " + rtl::Utf16ToUtf8(form.Controls[j].Name));
  return form;
}

} // namespace

TFormDef ParseFormDef(std::string_view AText, std::u16string_view ASource) { return TReader(AText, ASource).Read(); }

// Rounds to the nearest, halves away from zero, alike for both signs: Scale(5, 144, 96) is (720 +
// 48) / 96 = 8 for an exact 7.5, and Scale(-5, 144, 96) is -8. The 64-bit product cannot overflow.
// ADen must be positive.
int Scale(int AValue, int ANum, int ADen) {
  const long long p = static_cast<long long>(AValue) * ANum;
  const long long half = ADen / 2;
  return static_cast<int>(p >= 0 ? (p + half) / ADen : -((-p + half) / ADen));
}

TFormDef ScaleFormDef(const TFormDef& AForm, int ADpi) {
  TFormDef f = AForm;
  const int den = f.PixelsPerInch;
  auto s = [&](int& v) { v = Scale(v, ADpi, den); };
  s(f.ClientWidth), s(f.ClientHeight), s(f.DesignWidth), s(f.DesignHeight), s(f.Left), s(f.Top);
  s(f.Font.Height), s(f.TextHeight);
  for (TControlDef& c : f.Controls) {
    s(c.Bounds.Left), s(c.Bounds.Top), s(c.Bounds.Width), s(c.Bounds.Height);
    s(c.Font.Height);
  }
  // Records the new resolution, so scaling again to the same one changes nothing.
  f.PixelsPerInch = ADpi;
  return f;
}

std::vector<TRect> ArrangeControls(const TFormDef& AForm, int AClientWidth, int AClientHeight) {
  // Growth over the design size, negative when the client is smaller. With DesignWidth 400 and a
  // client 500 wide, dw is 100: an unaligned control anchored left and right gets 100 wider, one
  // anchored only right moves by 100, and one with neither moves by 50.
  const int dw = AClientWidth - AForm.DesignWidth, dh = AClientHeight - AForm.DesignHeight;
  // The area that edge-aligned controls have not yet taken.
  int freeLeft = 0, freeTop = 0, freeRight = AClientWidth, freeBottom = AClientHeight;
  std::vector<TRect> rects;
  rects.reserve(AForm.Controls.size());
  // Order matters: each alTop or alBottom control takes its strip from what earlier ones left.
  // alClient fills the remainder at its turn without reducing it, so edge-aligned controls listed
  // after it would overlap it.
  for (const TControlDef& c : AForm.Controls) {
    TRect r = c.Bounds;
    // Along an axis with both edges anchored the size follows the client.
    const bool stretchX = (c.Anchors & akLeft) && (c.Anchors & akRight);
    const bool stretchY = (c.Anchors & akTop) && (c.Anchors & akBottom);
    switch (c.Align) {
    case TAlign::alNone:
      if (stretchX) r.Width += dw;
      else if (c.Anchors & akRight) r.Left += dw;
      else if (!(c.Anchors & akLeft)) r.Left += dw / 2;
      if (stretchY) r.Height += dh;
      else if (c.Anchors & akBottom) r.Top += dh;
      else if (!(c.Anchors & akTop)) r.Top += dh / 2;
      break;
    case TAlign::alTop:
    case TAlign::alBottom:
      if (stretchY) r.Height += dh;
      // std::clamp needs an upper bound not below the lower one, hence the inner max. In a client
      // 100 high, an alTop control of 30 and an alBottom one of 20 leave 30 to 80 for alClient.
      r.Height = std::clamp(r.Height, 0, std::max(0, freeBottom - freeTop));
      r.Left = freeLeft;
      r.Width = freeRight - freeLeft;
      if (c.Align == TAlign::alTop) {
        r.Top = freeTop;
        freeTop += r.Height;
      } else {
        r.Top = freeBottom - r.Height;
        freeBottom -= r.Height;
      }
      break;
    case TAlign::alClient: r = {freeLeft, freeTop, freeRight - freeLeft, freeBottom - freeTop}; break;
    }
    // An anchored control can shrink past nothing: width 200 with dw -250 gives -50, which becomes
    // 0.
    r.Width = std::max(r.Width, 0);
    r.Height = std::max(r.Height, 0);
    // One rectangle per control, in definition order, which TForm::Arrange relies on.
    rects.push_back(r);
  }
  return rects;
}

} // namespace forms
