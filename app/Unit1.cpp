#include "app/Unit1.h"

#include <string>

#include "app/ParentURL.h"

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
  Memo1->Lines().Clear();
  ListParentURLsLimited(text, kMemoLineLimit, kMemoLimit,
                        [this](std::u16string_view ALine) { Memo1->Lines().Add(ALine); });
}

void TForm1::FormCreate(forms::TObject* /*Sender*/) { Edit1->SetText(kExampleURL); }

namespace {

std::u16string Decimal(std::size_t AValue) {
  const std::string digits = std::to_string(AValue);
  return std::u16string(digits.begin(), digits.end());
}

} // namespace

EListingTooLong::EListingTooLong(std::size_t ALineLimit, std::size_t ALimit)
    : rtl::Exception(u"一覧が長すぎるため、途中で打ち切りました (1 行は " + Decimal(ALineLimit) + u" 文字まで、全体で " +
                     Decimal(ALimit) + u" 文字まで)") {}

void ListParentURLsLimited(std::u16string_view AText, std::size_t ALineLimit, std::size_t ALimit,
                           const std::function<void(std::u16string_view)>& AOnLine) {
  std::size_t total = 0;
  // The throw leaves ListParentURLs before it computes the next parent,
  // so a stopped press costs no more than what it listed plus one step.
  ListParentURLs(AText, [&](std::u16string_view ALine) {
    if (ALine.size() > ALineLimit || ALine.size() + 2 > ALimit - total) throw EListingTooLong(ALineLimit, ALimit);
    total += ALine.size() + 2;
    AOnLine(ALine);
  });
}
