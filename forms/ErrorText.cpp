/*
 * Turns a caught exception into UTF-16 text for display. ErrorBoxText starts from the message of
 * the exception it is given and follows the chain of nested exceptions inwards, taking each
 * message the same way, while ExceptionClassName names only the outer type. Plain C++ strings pass
 * through a lenient decoder, so ill-formed bytes still give readable text.
 */
#include "forms/ErrorText.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>
#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace forms {

namespace {

std::u16string Utf8Lenient(std::string_view ABytes) {
  std::u16string out;
  while (!ABytes.empty()) {
    const std::size_t bad = rtl::FindInvalidUtf8(ABytes);
    rtl::AppendUtf16(out, ABytes.substr(0, bad));
    if (bad == std::string_view::npos) break;
    out += u'\uFFFD';
    // Skipping just the one bad byte keeps what follows it: the bytes a, FF, b become a, U+FFFD,
    // b.
    ABytes.remove_prefix(bad + 1);
  }
  return out;
}

} // namespace

std::u16string ExceptionMessage(const std::exception& E) {
  if (const auto* e = dynamic_cast<const rtl::Exception*>(&E)) return e->Message();
  return Utf8Lenient(E.what());
}

std::u16string ErrorBoxText(const std::exception& E) {
  std::u16string text = ExceptionMessage(E);
  // Walk to the innermost exception; each exception_ptr keeps its object
  // alive while the next one is read.
  std::exception_ptr inner;
  std::u16string innerMessage;
  const std::exception* current = &E;
  for (;;) {
    const auto* nested = dynamic_cast<const std::nested_exception*>(current);
    // A nested_exception made while nothing was being handled holds a null pointer, which must not
    // be rethrown.
    if (!nested || !nested->nested_ptr()) break;
    inner = nested->nested_ptr();
    try {
      std::rethrow_exception(inner);
    } catch (const std::exception& next) {
      current = &next; // lives as long as `inner` holds it
      innerMessage = ExceptionMessage(next);
      continue;
    } catch (...) {
      break; // not a std::exception: no message to take
    }
  }
  // An empty innermost message leaves the outer one in place.
  if (current != &E && !innerMessage.empty()) text = std::move(innerMessage);
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

std::u16string ExceptionClassName(const std::exception& E) {
  if (const auto* e = dynamic_cast<const rtl::Exception*>(&E))
    return rtl::Utf8ToUtf16(e->ClassName()).value_or(u"Exception");
  const char* mangled = typeid(E).name();
#if defined(__GNUC__)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled) return Utf8Lenient(demangled.get());
#endif
  return Utf8Lenient(mangled);
}

} // namespace forms
