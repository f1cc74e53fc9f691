// The RFC 3986 reading: Normalize never throws and gives its own normal
// form; the split recomposes to the text it was made of; a resolved target
// resolves to itself, against the section 5.4 base and against the text
// itself when it has a scheme.
#include "fuzz/FuzzText.h"
#include "uri/Rfc3986.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::u16string text = fuzz::TextFromBytes(AData, ASize);
  const std::u16string once =
      fuzz::MustNotThrow("Normalize", text, [](const std::u16string& t) { return IdURI::Normalize(t); });
  const std::u16string twice = IdURI::Normalize(once);
  fuzz::Check(twice == once, "normalising twice changes the text", text,
              fuzz::Show(once) + " then " + fuzz::Show(twice));
  fuzz::Check(once.size() <= text.size() + 2, "normalising grew the text by more than \"/.\"", text, fuzz::Show(once));

  fuzz::Check(IdURI::Recompose(IdURI::SplitReference(text)) == text, "the split does not recompose to its text", text);

  static const IdURI::TResolver kBase(u"http://a/b/c/d;p?q");
  std::u16string target, again;
  kBase.Resolve(text, target);
  kBase.Resolve(target, again);
  fuzz::Check(again == target, "a target does not resolve to itself", text,
              fuzz::Show(target) + " then " + fuzz::Show(again));
  if (IdURI::SplitReference(text).HasScheme) {
    const IdURI::TResolver self(text);
    self.Resolve(u"./x/../y?z", target);
    self.Resolve(target, again);
    fuzz::Check(again == target, "a target does not resolve to itself against the text", text, fuzz::Show(target));
  }
  return 0;
}
