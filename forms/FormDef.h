// Form definitions: the text that describes a window and its controls,
// and the arrangement of controls when the window is resized. Portable;
// the Win32 layer (forms/Forms.h) builds real windows from the result.
//
// The format, UTF-8 text, one setting per line:
//
//   # comment                 blank lines and lines starting with # are skipped
//   [Form1: TForm1]           the first section is the window: name, class
//   Caption = "Form1"         a quoted text; "" inside stands for one "
//   ClientWidth = 334         an integer, optionally negative
//   BorderIcons = biSystemMenu, biMinimize
//                             a comma-separated list (a set, a pair)
//   Font.Style =              an empty list: the empty set
//   OnCreate = FormCreate     a name: a constant or a published method
//   [Button1: TButton]        each further section is a control, in
//   Left = 4                  creation order
//
// Every name must be known: an unknown property, class, constant, field
// or handler is an error that names the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"

namespace forms {

// Raised for a definition that cannot be read or bound. The message names
// the definition's source and the line.
class EFormDefError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EFormDefError"; }
};

enum class TAlign { alNone, alTop, alBottom, alClient };

// Anchor bits; the default is akLeft | akTop.
enum : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };

enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Colours are system colour indexes (the Win32 COLOR_* values).
enum : int { clBtnFace = 15, clWindow = 5, clWindowText = 8, clBtnText = 18 };

struct TFontDef {
  std::u16string Name = u"Tahoma";
  int Height = -11; // negative: character height in pixels
  int Charset = 1;  // DEFAULT_CHARSET
  int Color = clWindowText;
  unsigned Style = 0; // fs* bits
};

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The kinds of control a definition may hold. The Win32 layer builds
// each kind with its own system class and styles (forms/Controls.h).
enum class TControlKind { ckButton, ckEdit, ckMemo };

// What a definition says about one kind: the class of its sections and
// the properties it takes beside the ones every control takes (bounds,
// Align, Anchors, TabOrder, ParentFont, Font.*).
struct TControlKindDef {
  TControlKind Kind;
  std::u16string_view ClassName; // "TButton"
  std::string_view TextProperty; // the one that sets TControlDef::Text ("Caption"), or empty
  bool TakesLines;               // Lines
  bool TakesOnClick;             // OnClick
};

// The kind whose sections are of class AClassName; nullptr when no kind is.
const TControlKindDef* FindControlKind(std::u16string_view AClassName);
// What a definition says about AKind.
const TControlKindDef& ControlKindDef(TControlKind AKind);

struct TControlDef {
  std::u16string Name;
  TControlKind Kind = TControlKind::ckButton;
  TRect Bounds;
  TAlign Align = TAlign::alNone;
  unsigned Anchors = akLeft | akTop;
  int TabOrder = -1; // -1: after the others, in creation order
  bool ParentFont = true;
  TFontDef Font;                     // used when ParentFont is false
  std::u16string Text;               // Caption of a button, Text of an edit
  std::vector<std::u16string> Lines; // Lines of a memo
  std::u16string OnClick;            // handler name, or empty
  int Line = 0;                      // where the section starts
  int OnClickLine = 0;
};

struct TFormDef {
  std::u16string Name, ClassName;
  std::u16string Caption;
  int ClientWidth = 0, ClientHeight = 0;
  int DesignWidth = 0, DesignHeight = 0; // 0: the client size
  int Left = 0, Top = 0;
  TPosition Position = TPosition::poDesigned;
  unsigned BorderIcons = biSystemMenu | biMinimize | biMaximize;
  int Color = clBtnFace;
  TFontDef Font;
  bool OldCreateOrder = false;
  int PixelsPerInch = 96, TextHeight = 13;
  std::u16string OnCreate;
  int OnCreateLine = 0;
  std::vector<TControlDef> Controls; // in creation order
};

// Reads a definition. ASource names it in error messages ("TFORM1").
// Throws EFormDefError for a syntax error, an unknown section class,
// property or constant, a duplicate name, or a value of the wrong kind.
TFormDef ParseFormDef(std::string_view AText, std::u16string_view ASource);

// Where each control goes in a client area of AClientWidth x
// AClientHeight, given a definition already scaled to the screen:
// controls aligned to an edge take it in creation order and shrink the
// free area; the others keep their distances to the edges of the design
// client area that their anchors name (both edges anchored: the size
// follows). Sizes that would go negative are 0.
std::vector<TRect> ArrangeControls(const TFormDef& AForm, int AClientWidth, int AClientHeight);

// Multiplies by ANum / ADen, rounded half away from zero; the scaling of
// sizes and font heights from the definition's pixels per inch.
int Scale(int AValue, int ANum, int ADen);

// A copy of AForm with positions, sizes and font heights scaled from its
// PixelsPerInch to ADpi.
TFormDef ScaleFormDef(const TFormDef& AForm, int ADpi);

} // namespace forms
