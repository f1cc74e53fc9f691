// The main window: a URL field, a button and the list of the URL's
// enclosing directories. Its layout is the form definition Unit1.form,
// compiled in as the resource TFORM1.
#pragma once

#include <cstddef>

#include "forms/Forms.h"
#include "listing/ParentURL.h"

class TForm1 : public forms::TForm {
public:
  // Bound by name from the definition.
  forms::TButton* Button1 = nullptr;
  forms::TMemo* Memo1 = nullptr;
  forms::TEdit* Edit1 = nullptr;

  explicit TForm1(forms::TComponent* AOwner);

  // Lists the enclosing directory URLs of the field's trimmed text, one
  // per line, nearest first; the memo's previous content goes. The memo
  // gets its text in one go at the end. Past kMemoLineLimit or
  // kMemoLimit it stops with EListingTooLong: the lines before stay.
  void Button1Click(forms::TObject* Sender);
  // Puts the example URL into the field.
  void FormCreate(forms::TObject* Sender);
};

// The one main window; set as soon as the object exists.
extern TForm1* Form1;

// What the field holds when the window first shows.
inline constexpr char16_t kExampleURL[] = u"http://www.example.com/docs/guide/index.html";

// What one press may put into the memo, in UTF-16 code units. Real URLs
// stay within both (servers refuse request lines of a few thousand
// characters; a 2,000-character URL of short segments lists about half a
// million units), but a pasted megabyte of slashes lists about a million
// lines of up to a million characters each.
//
// The line limit guards the memo's word wrap: it costs time in proportion
// to the square of a line's length (about 1.6 s for one line of 20,000
// units under Wine), so one long line alone would freeze the window. The
// total, which counts each line's CR LF, bounds the rest: at these limits
// a press stays within about half a minute under Wine in the worst case,
// and takes a few seconds for a 2,000-character URL of short segments.
inline constexpr std::size_t kMemoLineLimit = std::size_t{8} << 10; // 8 Ki
inline constexpr std::size_t kMemoLimit = std::size_t{1} << 20;     // 1 Mi
