#include "forms/FormDef.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "rtl/Utf.h"

namespace forms {

namespace {

// One item of a value: a number, a quoted text or a name.
struct TItem {
  enum Kind { Number, Text, Name } kind;
  long long number = 0;
  std::u16string text; // the text, or the name
};

struct TSetting {
  std::string name;
  std::vector<TItem> items;
  int line;
};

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
  static bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

  std::vector<TItem> ParseValue(std::string_view AValue, int ALine) const;
  void ApplyForm(TFormDef& AForm, const TSetting& S) const;
  void ApplyControl(TControlDef& AControl, const TSetting& S) const;
  bool ApplyFont(TFontDef& AFont, const TSetting& S) const;

  long long Int(const TSetting& S) const;
  std::u16string Text(const TSetting& S) const;
  std::u16string Name(const TSetting& S) const;
  bool Bool(const TSetting& S) const;
  // The value of the one name in S among ANames, whose values are AValues.
  template <class T>
  T Const(const TSetting& S, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const;
  template <class T>
  T Set(const TSetting& S, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const;

  std::string_view FText;
  std::u16string_view FSource;
};

std::vector<TItem> TReader::ParseValue(std::string_view v, int ALine) const {
  std::vector<TItem> items;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i == v.size()) return items;
  for (;;) {
    skipBlanks();
    if (i == v.size()) Fail(ALine, "value expected after ','");
    TItem item{TItem::Number, 0, {}};
    if (v[i] == '"') {
      std::string bytes;
      for (++i;; ++i) {
        if (i == v.size()) Fail(ALine, "unterminated text");
        if (v[i] == '"') {
          if (i + 1 < v.size() && v[i + 1] == '"') {
            bytes += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        bytes += v[i];
      }
      auto text = rtl::Utf8ToUtf16(bytes);
      if (!text) Fail(ALine, "text is not UTF-8");
      item.kind = TItem::Text;
      item.text = std::move(*text);
    } else if (v[i] == '-' || (v[i] >= '0' && v[i] <= '9')) {
      const std::size_t start = i;
      if (v[i] == '-') ++i;
      if (i == v.size() || v[i] < '0' || v[i] > '9') Fail(ALine, "digit expected");
      while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
      if (i - start > 10) Fail(ALine, "number out of range");
      item.number = std::strtoll(std::string(v.substr(start, i - start)).c_str(), nullptr, 10);
      if (item.number < -2147483647LL || item.number > 2147483647LL) Fail(ALine, "number out of range");
    } else if (IsNameStart(v[i])) {
      const std::size_t start = i;
      while (i < v.size() && IsNameChar(v[i])) ++i;
      item.kind = TItem::Name;
      item.text = *rtl::Utf8ToUtf16(v.substr(start, i - start));
    } else {
      Fail(ALine, "value expected");
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (i == v.size()) return items;
    if (v[i] != ',') Fail(ALine, "',' or end of line expected");
    ++i;
  }
}

long long TReader::Int(const TSetting& S) const {
  if (S.items.size() != 1 || S.items[0].kind != TItem::Number) Fail(S.line, S.name + ": integer expected");
  return S.items[0].number;
}

std::u16string TReader::Text(const TSetting& S) const {
  if (S.items.size() != 1 || S.items[0].kind != TItem::Text) Fail(S.line, S.name + ": quoted text expected");
  return S.items[0].text;
}

std::u16string TReader::Name(const TSetting& S) const {
  if (S.items.size() != 1 || S.items[0].kind != TItem::Name) Fail(S.line, S.name + ": name expected");
  return S.items[0].text;
}

bool TReader::Bool(const TSetting& S) const {
  return Const<bool>(S, {{u"false", false}, {u"true", true}});
}

template <class T>
T TReader::Const(const TSetting& S, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const {
  const std::u16string name = Name(S);
  for (const auto& [n, value] : AConsts)
    if (name == n) return value;
  Fail(S.line, S.name + ": unknown value " + rtl::Utf16ToUtf8(name));
}

template <class T>
T TReader::Set(const TSetting& S, std::initializer_list<std::pair<const char16_t*, T>> AConsts) const {
  T result{};
  for (const TItem& item : S.items) {
    if (item.kind != TItem::Name) Fail(S.line, S.name + ": names expected");
    bool known = false;
    for (const auto& [n, value] : AConsts)
      if (item.text == n) {
        result |= value;
        known = true;
      }
    if (!known) Fail(S.line, S.name + ": unknown value " + rtl::Utf16ToUtf8(item.text));
  }
  return result;
}

bool TReader::ApplyFont(TFontDef& F, const TSetting& S) const {
  if (S.name == "Font.Name") F.Name = Text(S);
  else if (S.name == "Font.Height") F.Height = static_cast<int>(Int(S));
  else if (S.name == "Font.Charset") F.Charset = Const<int>(S, {{u"DEFAULT_CHARSET", 1}, {u"ANSI_CHARSET", 0}});
  else if (S.name == "Font.Color") F.Color = Const<int>(S, {{u"clWindowText", clWindowText}, {u"clBtnText", clBtnText}});
  else if (S.name == "Font.Style")
    F.Style = Set<unsigned>(S, {{u"fsBold", fsBold}, {u"fsItalic", fsItalic}, {u"fsUnderline", fsUnderline},
                                {u"fsStrikeOut", fsStrikeOut}});
  else return false;
  return true;
}

const std::initializer_list<std::pair<const char16_t*, int>> kColors = {
    {u"clBtnFace", clBtnFace}, {u"clWindow", clWindow}};

void TReader::ApplyForm(TFormDef& F, const TSetting& S) const {
  const std::string& n = S.name;
  if (n == "Caption") F.Caption = Text(S);
  else if (n == "ClientWidth") F.ClientWidth = static_cast<int>(Int(S));
  else if (n == "ClientHeight") F.ClientHeight = static_cast<int>(Int(S));
  else if (n == "DesignSize") {
    if (S.items.size() != 2 || S.items[0].kind != TItem::Number || S.items[1].kind != TItem::Number)
      Fail(S.line, "DesignSize: width, height expected");
    F.DesignWidth = static_cast<int>(S.items[0].number);
    F.DesignHeight = static_cast<int>(S.items[1].number);
  } else if (n == "Left") F.Left = static_cast<int>(Int(S));
  else if (n == "Top") F.Top = static_cast<int>(Int(S));
  else if (n == "Position")
    F.Position = Const<TPosition>(S, {{u"poDesigned", TPosition::poDesigned},
                                      {u"poScreenCenter", TPosition::poScreenCenter},
                                      {u"poMainFormCenter", TPosition::poMainFormCenter}});
  else if (n == "BorderIcons")
    F.BorderIcons = Set<unsigned>(S, {{u"biSystemMenu", biSystemMenu}, {u"biMinimize", biMinimize},
                                      {u"biMaximize", biMaximize}});
  else if (n == "Color") F.Color = Const<int>(S, kColors);
  else if (n == "OldCreateOrder") {
    F.OldCreateOrder = Bool(S);
    // Only the new order is built: OnCreate once every control exists.
    if (F.OldCreateOrder) Fail(S.line, "OldCreateOrder: only false is supported");
  } else if (n == "PixelsPerInch") {
    F.PixelsPerInch = static_cast<int>(Int(S));
    if (F.PixelsPerInch <= 0) Fail(S.line, "PixelsPerInch: must be positive");
  } else if (n == "TextHeight") F.TextHeight = static_cast<int>(Int(S));
  else if (n == "OnCreate") {
    F.OnCreate = Name(S);
    F.OnCreateLine = S.line;
  }
  else if (!ApplyFont(F.Font, S)) Fail(S.line, "unknown property " + n + " of " + rtl::Utf16ToUtf8(F.ClassName));
}

void TReader::ApplyControl(TControlDef& C, const TSetting& S) const {
  const std::string& n = S.name;
  const bool isButton = C.ClassName == u"TButton", isEdit = C.ClassName == u"TEdit",
             isMemo = C.ClassName == u"TMemo";
  if (n == "Left") C.Bounds.Left = static_cast<int>(Int(S));
  else if (n == "Top") C.Bounds.Top = static_cast<int>(Int(S));
  else if (n == "Width") C.Bounds.Width = static_cast<int>(Int(S));
  else if (n == "Height") C.Bounds.Height = static_cast<int>(Int(S));
  else if (n == "Align")
    C.Align = Const<TAlign>(S, {{u"alNone", TAlign::alNone}, {u"alTop", TAlign::alTop},
                                {u"alBottom", TAlign::alBottom}, {u"alClient", TAlign::alClient}});
  else if (n == "Anchors")
    C.Anchors = Set<unsigned>(S, {{u"akLeft", akLeft}, {u"akTop", akTop}, {u"akRight", akRight},
                                  {u"akBottom", akBottom}});
  else if (n == "TabOrder") {
    C.TabOrder = static_cast<int>(Int(S));
    if (C.TabOrder < 0) Fail(S.line, "TabOrder: must not be negative");
  } else if (n == "ParentFont") C.ParentFont = Bool(S);
  else if (n == "Caption" && isButton) C.Text = Text(S);
  else if (n == "Text" && isEdit) C.Text = Text(S);
  else if (n == "Lines" && isMemo) {
    C.Lines.clear();
    for (const TItem& item : S.items) {
      if (item.kind != TItem::Text) Fail(S.line, "Lines: quoted texts expected");
      C.Lines.push_back(item.text);
    }
  } else if (n == "OnClick" && isButton) {
    C.OnClick = Name(S);
    C.OnClickLine = S.line;
  }
  else if (!ApplyFont(C.Font, S)) Fail(S.line, "unknown property " + n + " of " + rtl::Utf16ToUtf8(C.ClassName));
}

TFormDef TReader::Read() {
  TFormDef form;
  bool haveForm = false;
  TControlDef* control = nullptr;
  std::vector<std::string> seen; // property names of the current section
  int line = 0;
  std::size_t pos = 0;
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < FText.size()) {
    std::size_t end = FText.find('\n', pos);
    if (end == std::string_view::npos) end = FText.size();
    std::string_view raw = FText.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
    if (raw.empty() || raw.front() == '#') continue;

    if (raw.front() == '[') {
      // [Name: Class]
      if (raw.back() != ']') Fail(line, "']' expected");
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
      if (ucls != u"TButton" && ucls != u"TEdit" && ucls != u"TMemo")
        Fail(line, "unknown control class " + std::string(cls));
      if (uname == form.Name ||
          std::any_of(form.Controls.begin(), form.Controls.end(),
                      [&](const TControlDef& c) { return c.Name == uname; }))
        Fail(line, "duplicate name " + std::string(name));
      TControlDef& c = form.Controls.emplace_back();
      c.Name = uname;
      c.ClassName = ucls;
      c.Line = line;
      control = &c;
      continue;
    }

    if (!haveForm) Fail(line, "a [Name: Class] section must come first");
    const std::size_t eq = raw.find('=');
    if (eq == std::string_view::npos) Fail(line, "Name = value expected");
    std::string_view key = raw.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    if (key.empty() || !IsNameStart(key.front()) ||
        !std::all_of(key.begin(), key.end(), [](char c) { return IsNameChar(c) || c == '.'; }))
      Fail(line, "property name expected");
    TSetting s{std::string(key), ParseValue(raw.substr(eq + 1), line), line};
    if (std::find(seen.begin(), seen.end(), s.name) != seen.end()) Fail(line, "duplicate property " + s.name);
    seen.push_back(s.name);
    if (control) ApplyControl(*control, s);
    else ApplyForm(form, s);
  }
  if (!haveForm) Fail(line, "no [Name: Class] section");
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

TFormDef ParseFormDef(std::string_view AText, std::u16string_view ASource) {
  return TReader(AText, ASource).Read();
}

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
  f.PixelsPerInch = ADpi;
  return f;
}

std::vector<TRect> ArrangeControls(const TFormDef& AForm, int AClientWidth, int AClientHeight) {
  const int dw = AClientWidth - AForm.DesignWidth, dh = AClientHeight - AForm.DesignHeight;
  // The area that edge-aligned controls have not yet taken.
  int freeLeft = 0, freeTop = 0, freeRight = AClientWidth, freeBottom = AClientHeight;
  std::vector<TRect> rects;
  rects.reserve(AForm.Controls.size());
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
    case TAlign::alClient:
      r = {freeLeft, freeTop, freeRight - freeLeft, freeBottom - freeTop};
      break;
    }
    r.Width = std::max(r.Width, 0);
    r.Height = std::max(r.Height, 0);
    rects.push_back(r);
  }
  return rects;
}

} // namespace forms
