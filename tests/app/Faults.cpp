// Linked only into urllist_faults.exe, a test build of the real main
// routine: with --fault=STEP on its command line it raises
// EArgumentException("Fault in STEP") when that start-up step begins
// (see forms::StartupProbe). urllist.exe has no such switch.
#include <cwchar>
#include <string>

#include "forms/Forms.h"
#include "rtl/Exception.h"

namespace {

std::u16string g_Step;

void Probe(std::u16string_view AStep) {
  if (AStep == g_Step) throw rtl::EArgumentException(u"Fault in " + g_Step);
}

const bool g_Installed = [] {
  const wchar_t* arg = std::wcsstr(GetCommandLineW(), L"--fault=");
  if (!arg) return false;
  arg += 8;
  const wchar_t* end = arg;
  while (*end && *end != L' ') ++end;
  g_Step.assign(reinterpret_cast<const char16_t*>(arg), static_cast<std::size_t>(end - arg));
  forms::StartupProbe = &Probe;
  return true;
}();

} // namespace
