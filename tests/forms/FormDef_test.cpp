/*
 * Checks form definitions from text to geometry: ParseFormDef reads the text, ArrangeControls
 * computes control rectangles for a client size, and ScaleFormDef adapts a definition to a screen
 * resolution. Several tests share one parsed copy of the application's own form, so an edit to
 * that form can change their expected values; the others parse small texts written in place.
 * Controls, fonts and rectangles are flattened into strings, so one comparison covers many fields.
 */
#include "forms/FormDef.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rtl/Utf.h"

namespace {

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// The window's real definition, read from the source tree.
std::string ReadSource(std::string path) {
#ifdef _WIN32
  if (!path.empty() && path.front() == '/') path = "Z:" + path; // Wine's drive for the Unix root
#endif
  // Binary mode keeps CR LF as it stands in the file. A file that cannot be opened gives an empty
  // string, which then makes ParseFormDef throw for lack of a section.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const forms::TFormDef& MainForm() {
  // Parsed on the first call and then shared by the tests, which get it const. If parsing throws,
  // nothing is kept and the next call tries again.
  static const forms::TFormDef def =
      forms::ParseFormDef(ReadSource(URLLIST_SOURCE_DIR "/app/Unit1.form"), u"Unit1.form");
  return def;
}

std::string Font(const forms::TFontDef& f) {
  return U8(f.Name) + " " + std::to_string(f.Height) + " cs" + std::to_string(f.Charset) + " c" +
         std::to_string(f.Color) + " s" + std::to_string(f.Style);
}

// Brackets around each line keep a memo with one empty line, "[]", apart from one with no lines.
// Align appears as its enumerator's number, so reordering that enum changes the expected rows.
std::string Row(const forms::TControlDef& c) {
  const forms::TRect& b = c.Bounds;
  std::string anchors;
  for (auto [bit, ch] :
       {std::pair{forms::akLeft, 'L'}, {forms::akTop, 'T'}, {forms::akRight, 'R'}, {forms::akBottom, 'B'}})
    if (c.Anchors & bit) anchors += ch;
  std::string lines;
  for (const auto& l : c.Lines) lines.append("[").append(U8(l)).append("]");
  return U8(c.Name) + "|" + U8(forms::ControlKindDef(c.Kind).ClassName) + "|" + std::to_string(b.Left) + "," +
         std::to_string(b.Top) + "|" + std::to_string(b.Width) + "x" + std::to_string(b.Height) + "|al" +
         std::to_string(static_cast<int>(c.Align)) + "|" + anchors + "|tab" + std::to_string(c.TabOrder) + "|" +
         (c.ParentFont ? "parent" : Font(c.Font)) + "|" + U8(c.Text) + lines + "|" + U8(c.OnClick);
}

TEST(FormDef, MainWindowSettings) {
  const forms::TFormDef& f = MainForm();
  EXPECT_EQ(U8(f.Name), "Form1");
  EXPECT_EQ(U8(f.ClassName), "TForm1");
  EXPECT_EQ(U8(f.Caption), "Form1");
  EXPECT_EQ(f.ClientWidth, 334);
  EXPECT_EQ(f.ClientHeight, 162);
  EXPECT_EQ(f.DesignWidth, 334);
  EXPECT_EQ(f.DesignHeight, 162);
  EXPECT_EQ(f.Left, 394);
  EXPECT_EQ(f.Top, 186);
  EXPECT_EQ(f.Position, forms::TPosition::poMainFormCenter);
  EXPECT_EQ(f.BorderIcons, forms::biSystemMenu);
  EXPECT_EQ(f.Color, forms::clBtnFace);
  EXPECT_EQ(Font(f.Font), "Tahoma -11 cs1 c8 s0");
  EXPECT_FALSE(f.OldCreateOrder);
  EXPECT_EQ(f.PixelsPerInch, 96);
  EXPECT_EQ(f.TextHeight, 13);
  EXPECT_EQ(U8(f.OnCreate), "FormCreate");

  const char* expected[] = {
      "Button1|TButton|4,4|75x25|al0|LT|tab0|parent|Button1|Button1Click",
      "Memo1|TMemo|0,33|334x129|al2|LTRB|tab1|Courier New -12 cs1 c8 s0|[Memo1]|",
      "Edit1|TEdit|81,6|247x23|al0|LTR|tab2|Courier New -12 cs1 c8 s0|Edit1|",
  };
  // A wrong count has to end the test here, because the loop below uses the control's index to
  // read expected.
  ASSERT_EQ(f.Controls.size(), std::size(expected));
  for (std::size_t i = 0; i < f.Controls.size(); ++i) EXPECT_EQ(Row(f.Controls[i]), expected[i]);
}

// The rectangles carry no names, so only their order ties each one to its control.
std::string Rects(const std::vector<forms::TRect>& rs) {
  std::string s;
  for (const auto& r : rs) {
    if (!s.empty()) s += ' ';
    s.append(std::to_string(r.Left)).append(",").append(std::to_string(r.Top)).append(",");
    s.append(std::to_string(r.Width)).append("x").append(std::to_string(r.Height));
  }
  return s;
}

// An edge anchored on both sides stretches the control. Edit1 lies 334 - 81 - 247 = 6 from the
// right, so at width 434 it becomes 434 - 81 - 6 = 347 wide. At width 50 the same sum is negative
// and the width stops at 0, while Left stays 81. Memo1 at height 20 also shrinks to 0, and its top
// moves up from 33 to 20.
TEST(FormDef, ArrangeKeepsAnchoredDistances) {
  struct Case {
    int width, height;
    const char* expected; // Button1 Memo1 Edit1
  } cases[] = {
      {334, 162, "4,4,75x25 0,33,334x129 81,6,247x23"},
      {434, 212, "4,4,75x25 0,33,434x179 81,6,347x23"}, // +100, +50
      {334, 262, "4,4,75x25 0,33,334x229 81,6,247x23"},
      {1024, 740, "4,4,75x25 0,33,1024x707 81,6,937x23"},
      // Smaller than the distances allow: sizes stop at 0.
      {50, 20, "4,4,75x25 0,20,50x0 81,6,0x23"},
      {0, 0, "4,4,75x25 0,0,0x0 81,6,0x23"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rects(forms::ArrangeControls(MainForm(), c.width, c.height)), c.expected) << c.width << "x" << c.height;
}

// Rest gets what Top1 and Bottom1 leave: 100 - 10 - 20 = 70 high, or 120 when the height is 150.
// Right is anchored only right and bottom, so it moves without stretching: its distances of 10 and
// 5 put it at 200 - 10 - 10 = 180 and 150 - 5 - 5 = 140.
TEST(FormDef, ArrangeStacksAlignedControls) {
  const forms::TFormDef f = forms::ParseFormDef(R"(
[F: TF]
ClientWidth = 100
ClientHeight = 100
[Top1: TMemo]
Height = 10
Align = alTop
[Bottom1: TMemo]
Height = 20
Align = alBottom
[Rest: TMemo]
Align = alClient
[Right: TButton]
Left = 80
Top = 90
Width = 10
Height = 5
Anchors = akRight, akBottom
)",
                                                u"test");
  EXPECT_EQ(Rects(forms::ArrangeControls(f, 100, 100)), "0,0,100x10 0,80,100x20 0,10,100x70 80,90,10x5");
  EXPECT_EQ(Rects(forms::ArrangeControls(f, 200, 150)), "0,0,200x10 0,130,200x20 0,10,200x120 180,140,10x5");
}

// Values scale by dpi / 96 and halves round away from zero, for negative font heights too. At 120
// the client width is 334 * 1.25 = 417.5, giving 418; at 144 the form's font is -11 * 1.5 = -16.5,
// giving -17.
TEST(FormDef, ScalesWithTheScreen) {
  struct Case {
    int dpi;
    const char* expected; // client, Button1 rect, fonts of form and memo
  } cases[] = {
      {96, "334x162 4,4,75x25 -11 -12"},
      {120, "418x203 5,5,94x31 -14 -15"},
      {144, "501x243 6,6,113x38 -17 -18"},
      {192, "668x324 8,8,150x50 -22 -24"},
  };
  for (const Case& c : cases) {
    const forms::TFormDef f = forms::ScaleFormDef(MainForm(), c.dpi);
    const forms::TRect& b = f.Controls[0].Bounds;
    EXPECT_EQ(std::to_string(f.ClientWidth) + "x" + std::to_string(f.ClientHeight) + " " + std::to_string(b.Left) +
                  "," + std::to_string(b.Top) + "," + std::to_string(b.Width) + "x" + std::to_string(b.Height) + " " +
                  std::to_string(f.Font.Height) + " " + std::to_string(f.Controls[1].Font.Height),
              c.expected)
        << c.dpi;
    EXPECT_EQ(f.PixelsPerInch, c.dpi);
  }
}

// One text mixes a byte order mark, a comment, indentation, trailing blanks and both line endings.
// A doubled quote stands for one quote, a comma inside quotes does not split the list, and a set
// with nothing after "=" is read as empty.
TEST(FormDef, ReadsTextsNumbersAndLists) {
  const forms::TFormDef f = forms::ParseFormDef(
      "\xEF\xBB\xBF# comment\r\n[F: TF]\r\n  Caption = \"say \"\"hi\"\" \xE3\x81\x82\"  \r\n"
      "Left = -5\nBorderIcons =\n[M: TMemo]\nLines = \"a\", \"\", \"b,c\"\n",
      u"test");
  EXPECT_EQ(f.Caption, u"say \"hi\" \u3042");
  EXPECT_EQ(f.Left, -5);
  EXPECT_EQ(f.BorderIcons, 0u);
  ASSERT_EQ(f.Controls.size(), 1u);
  EXPECT_EQ(f.Controls[0].Lines, (std::vector<std::u16string>{u"a", u"", u"b,c"}));
}

TEST(FormDef, EachKindTakesItsOwnProperties) {
  // Each kind, with the kind-specific properties it takes; the others are
  // unknown to it.
  const std::pair<const char*, const char*> expected[] = {
      {"TButton", "Caption OnClick"}, {"TEdit", "Text"}, {"TMemo", "Lines"}};
  const std::pair<const char*, const char*> properties[] = {
      {"Caption", "\"c\""}, {"Text", "\"t\""}, {"Lines", "\"a\", \"b\""}, {"OnClick", "Click"}};
  for (const auto& [cls, taken] : expected) {
    std::string accepted;
    for (const auto& [name, value] : properties) {
      // The property sits on the third line, which is the line number the error below has to give.
      const std::string text = std::string("[F: TF]\n[C: ") + cls + "]\n" + name + " = " + value;
      try {
        const forms::TFormDef f = forms::ParseFormDef(text, u"test");
        EXPECT_EQ(U8(forms::ControlKindDef(f.Controls.at(0).Kind).ClassName), cls);
        if (!accepted.empty()) accepted += ' ';
        accepted += name;
      } catch (const forms::EFormDefError& e) {
        // Refusal is accepted only with this message, so a value rejected for another reason fails
        // the test. The names that parse are collected in the order of properties, which the
        // expected lists follow.
        EXPECT_EQ(e.what(), "test line 3: unknown property " + std::string(name) + " of " + cls) << text;
      }
    }
    EXPECT_EQ(accepted, taken) << cls;
  }
}

TEST(FormDef, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "test line 0: no [Name: Class] section"},
      {"Caption = \"x\"", "test line 1: a [Name: Class] section must come first"},
      {"[F TF]", "test line 1: [Name: Class] expected"},
      {"[F: TF", "test line 1: ']' expected"},
      {"[F: TF]\nColour = clBtnFace", "test line 2: unknown property Colour of TF"},
      {"[F: TF]\nColor = clRed", "test line 2: Color: unknown value clRed"},
      {"[F: TF]\nBorderIcons = biSystemMenu, biHelp", "test line 2: BorderIcons: unknown value biHelp"},
      {"[F: TF]\nClientWidth = \"334\"", "test line 2: ClientWidth: integer expected"},
      {"[F: TF]\nClientWidth = 3x", "test line 2: ',' or end of line expected"},
      {"[F: TF]\nClientWidth = 99999999999", "test line 2: number out of range"},
      {"[F: TF]\nCaption = \"open", "test line 2: unterminated text"},
      {"[F: TF]\nCaption = \"\xFF\"", "test line 2: text is not UTF-8"},
      {"[F: TF]\nCaption = \"a\",", "test line 2: value expected after ','"},
      {"[F: TF]\nCaption", "test line 2: Name = value expected"},
      {"[F: TF]\nLeft = 1\nLeft = 2", "test line 3: duplicate property Left"},
      {"[F: TF]\nOldCreateOrder = true", "test line 2: OldCreateOrder: only false is supported"},
      {"[F: TF]\nPixelsPerInch = 0", "test line 2: PixelsPerInch: must be positive"},
      {"[F: TF]\n[L: TLabel]", "test line 2: unknown control class TLabel"},
      {"[F: TF]\n[B: TButton]\n[B: TEdit]", "test line 3: duplicate name B"},
      {"[F: TF]\n[E: TEdit]\nCaption = \"x\"", "test line 3: unknown property Caption of TEdit"},
      {"[F: TF]\n[B: TButton]\nLines = \"x\"", "test line 3: unknown property Lines of TButton"},
      {"[F: TF]\n[B: TButton]\nOnClick = \"x\"", "test line 3: OnClick: name expected"},
      {"[F: TF]\n[B: TButton]\nAlign = alLeft", "test line 3: Align: unknown value alLeft"},
      {"[F: TF]\n[A: TButton]\nTabOrder = 1\n[B: TButton]\nTabOrder = 1", "test line 4: TabOrder: same as A"},
  };
  for (const Case& c : cases) {
    try {
      forms::ParseFormDef(c.text, u"test");
      // Reached only when parsing succeeds, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const forms::EFormDefError& e) {
      EXPECT_EQ(e.what(), std::string(c.message)) << c.text;
    }
  }
}

} // namespace
