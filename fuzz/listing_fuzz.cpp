// The listing ends, and from its second call on each result is shorter than
// the text it came from. Every result holds "://", and the result without
// the trailing slash is the one with it, less that slash.
#include <exception>
#include <string>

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
    current = std::move(with);
  }

  // ListParentURLs gives exactly those lines.
  std::size_t lines = 0;
  std::u16string again(start);
  ListParentURLs(text, [&](std::u16string_view ALine) {
    again = GetParentURL(again, true);
    fuzz::Check(ALine == again, "ListParentURLs differs from the loop", text);
    ++lines;
  });
  fuzz::Check(lines + 1 == calls, "ListParentURLs gave another number of lines", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::u16string text = fuzz::TextFromBytes(AData, ASize);
  try {
    Run(text);
  } catch (const std::exception& e) {
    fuzz::Fail("the listing threw", text, e.what());
  } catch (...) {
    fuzz::Fail("the listing threw a non-standard exception", text);
  }
  return 0;
}
