// The listing ends, and from its second call on each result is shorter than
// the text it came from. Every result holds "://", and the result without
// the trailing slash is the one with it, less that slash.
#include <exception>
#include <string>
#include <vector>

#include "app/ParentURL.h"
#include "fuzz/FuzzText.h"
#include "rtl/Utf.h"

namespace {

void Run(const std::u16string& text) {
  const std::u16string_view start = rtl::Trim(text);

  // The window's loop, with the bound that termination promises: the first
  // result may be two units longer than the trimmed text (relative form),
  // and each later one is at least one shorter.
  std::u16string current(start);
  std::vector<std::u16string> lines;
  std::size_t calls = 0;
  for (;;) {
    std::u16string with = GetParentURL(current, true);
    const std::u16string without = GetParentURL(current, false);
    ++calls;
    fuzz::Check(without == with || (!with.empty() && with.back() == u'/' &&
                                    std::u16string_view(with).substr(0, with.size() - 1) == without),
                "the result without the slash is not the one with it less the slash", text);
    if (with.empty()) break;
    fuzz::Check(with.find(u"://") != std::u16string::npos, "a result without ://", text);
    if (calls == 1)
      fuzz::Check(with.size() <= current.size() + 2, "the first result grew by more than 2", text);
    else
      fuzz::Check(with.size() < current.size(), "a later result is not shorter", text);
    fuzz::Check(calls <= start.size() + 3, "the listing does not end", text);
    lines.push_back(with);
    current = std::move(with);
  }

  // ListParentURLs gives exactly those lines.
  std::size_t seen = 0;
  ListParentURLs(text, [&](std::u16string_view ALine) {
    fuzz::Check(seen < lines.size() && ALine == lines[seen], "ListParentURLs differs from the loop", text);
    ++seen;
  });
  fuzz::Check(seen == lines.size(), "ListParentURLs gave fewer lines", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::u16string text = fuzz::TextFromBytes(AData, ASize);
  fuzz::MustNotThrow("the listing", text, Run);
  return 0;
}
