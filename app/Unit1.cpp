/*
 * Fills the memo with the enclosing URLs of the edit field's text when the button handler runs;
 * the constructor first publishes the controls and handlers under their names.
 */
#include "app/Unit1.h"

#include <string>

TForm1* Form1 = nullptr;

TForm1::TForm1(forms::TComponent* AOwner) : TForm(AOwner, u"TForm1") {
  Publish(u"Button1", Button1);
  Publish(u"Memo1", Memo1);
  Publish(u"Edit1", Edit1);
  Publish(u"Button1Click", &TForm1::Button1Click);
  Publish(u"FormCreate", &TForm1::FormCreate);
}

void TForm1::Button1Click(forms::TObject* /*Sender*/) {
  const std::u16string text = Edit1->Text();
  // One redraw per press; lines added before an exception still show.
  forms::TStringsUpdate update(Memo1->Lines());
  // Cleared before the listing starts, so text without a parent leaves the memo empty.
  Memo1->Lines().Clear();
  ListParentURLsLimited(text, kMemoLineLimit, kMemoLimit,
                        [this](std::u16string_view ALine) { Memo1->Lines().Add(ALine); });
}

void TForm1::FormCreate(forms::TObject* /*Sender*/) { Edit1->SetText(kExampleURL); }
