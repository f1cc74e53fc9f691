// The main window: a URL field, a button and the list of the URL's
// enclosing directories. Its layout is the form definition Unit1.form,
// compiled in as the resource TFORM1.
#pragma once

#include "forms/Forms.h"

class TForm1 : public forms::TForm {
public:
  // Bound by name from the definition.
  forms::TButton* Button1 = nullptr;
  forms::TMemo* Memo1 = nullptr;
  forms::TEdit* Edit1 = nullptr;

  explicit TForm1(forms::TComponent* AOwner);

  // Lists the enclosing directory URLs of the field's trimmed text, one
  // per line, nearest first; the memo's previous content goes.
  void Button1Click(forms::TObject* Sender);
  // Puts the example URL into the field.
  void FormCreate(forms::TObject* Sender);
};

// The one main window; set as soon as the object exists.
extern TForm1* Form1;

// What the field holds when the window first shows.
inline constexpr char16_t kExampleURL[] = u"http://www.example.com/docs/guide/index.html";
